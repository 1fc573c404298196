/*
 * Maps a kind to the class that carries it and returns a default-constructed value, owned by the
 * caller through the base type. The virtual destructor of `AttributeValue` makes deletion through
 * that pointer correct. A kind without a class ends in an exception, so callers need no null
 * check.
 */
#include "datamodel/attributes/attributevaluefactory.h"

#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/pagesizevalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/resolutionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

std::unique_ptr<AttributeValue> AttributeValueFactory::CreateAttributeValue(
    AttributeValueEnum eKind)
{
    // Default constructors are essential here: `IntegerValue()` is unspecified, whereas
    // `IntegerValue(0)` would hold the same 0 but count as specified. A new kind needs a case here
    // as well as a name and a new upper limit in `AttributeValue::GetDebugDisplayString`.
    switch (eKind)
    {
        case AVTE_OPTION:
            // Stays unspecified until it receives a value, because `OkToSetToSpecified` refuses an
            // unset option.
            return std::unique_ptr<AttributeValue>(new OptionValue());
        case AVTE_INTEGER:
            return std::unique_ptr<AttributeValue>(new IntegerValue());
        case AVTE_DIMENSION:
            return std::unique_ptr<AttributeValue>(new DimensionValue());
        case AVTE_STRING:
            return std::unique_ptr<AttributeValue>(new StringValue());
        case AVTE_BOOLEAN:
            return std::unique_ptr<AttributeValue>(new BooleanValue());
        case AVTE_RANGEOFINTEGER:
            return std::unique_ptr<AttributeValue>(new RangeOfIntegerValue());
        case AVTE_RANGEOFDIMENSION:
            return std::unique_ptr<AttributeValue>(new RangeOfDimensionValue());
        case AVTE_PAGESIZE:
            return std::unique_ptr<AttributeValue>(new PageSizeValue());
        case AVTE_RESOLUTION:
            return std::unique_ptr<AttributeValue>(new ResolutionValue());
        case AVTE_LISTOFVALUES:
            return std::unique_ptr<AttributeValue>(new ListOfValues());
        case AVTE_LISTOFATTRIBUTES:
            return std::unique_ptr<AttributeValue>(new ListOfAttributes());
        case AVTE_BYTES:
            return std::unique_ptr<AttributeValue>(new BytesValue());
        case AVTE_DATETIME:
            return std::unique_ptr<AttributeValue>(new DateTimeValue());
        // Also takes AVTE_UNSPECIFIED, which is a valid enumerator but has no class.
        default:
            QD_THROW(ExceptionUnhandledSyntax);
    }
}
