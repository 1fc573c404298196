// AttributeBytesValueFactory: makes the default value of each type.
#include "utilities/attributebytes/attributebytesvaluefactory.h"

#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesdatetimevalue.h"
#include "utilities/attributebytes/attributebytesdimensionvalue.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrangeofdimensionvalue.h"
#include "utilities/attributebytes/attributebytesrangevalue.h"
#include "utilities/attributebytes/attributebytesresolutionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

AttributeBytesValue* AttributeBytesValueFactory::CreateAttributeBytesValue(
    AttributeBytesValue::AttributeBytesValueEnum eType) const
{
    switch (eType)
    {
        case AttributeBytesValue::ABVTE_OPTION:
            return new AttributeBytesOptionValue();
        case AttributeBytesValue::ABVTE_INTEGER:
            return new AttributeBytesIntegerValue();
        case AttributeBytesValue::ABVTE_STRING:
            return new AttributeBytesStringValue();
        case AttributeBytesValue::ABVTE_BOOLEAN:
            return new AttributeBytesBooleanValue();
        case AttributeBytesValue::ABVTE_RANGE:
            return new AttributeBytesRangeValue();
        case AttributeBytesValue::ABVTE_RANGEOFDIMENSION:
            return new AttributeBytesRangeOfDimensionValue();
        case AttributeBytesValue::ABVTE_DIMENSION:
            return new AttributeBytesDimensionValue();
        case AttributeBytesValue::ABVTE_RESOLUTION:
            return new AttributeBytesResolutionValue();
        case AttributeBytesValue::ABVTE_DATABLOB:
            return new AttributeBytesDataBlobValue();
        case AttributeBytesValue::ABVTE_LIST:
            return new AttributeBytesListValue();
        case AttributeBytesValue::ABVTE_DATETIME:
            return new AttributeBytesDateTimeValue();
        case AttributeBytesValue::ABVTE_UNSPECIFIED:
            break;
    }
    QD_THROW(ExceptionUnhandledSyntax);
}
