// AttributeBytesDimensionValue: a length.
#include "utilities/attributebytes/attributebytesdimensionvalue.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

// Holds a length as an item's value and moves it between memory and a 4-byte count of thousandths
// of a millimetre. Both directions go through the AttributeBytesWire conversions, which have to
// agree on that unit. Comparisons look at the type number first and reach the Dimension only when
// the other value is a length too.
AttributeBytesDimensionValue::~AttributeBytesDimensionValue() = default;

AttributeBytesValue* AttributeBytesDimensionValue::Clone() const
{
    return new AttributeBytesDimensionValue(*this);
}

bool AttributeBytesDimensionValue::IsEqual(const AttributeBytesValue& oOther) const
{
    return oOther.GetAttributeBytesValueType() == ABVTE_DIMENSION &&
           *this == static_cast<const AttributeBytesDimensionValue&>(oOther);
}

bool AttributeBytesDimensionValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    if (eOther != ABVTE_DIMENSION)
        return ABVTE_DIMENSION < eOther;
    return *this < static_cast<const AttributeBytesDimensionValue&>(oOther);
}

CVString AttributeBytesDimensionValue::GetDumpDisplayString(bool bFlag) const
{
    return CVString::Format(u"%s: Value=%s", GetBaseDumpDisplayString(),
                            m_oValue.GetDumpDisplayString(bFlag));
}

void AttributeBytesDimensionValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    // The conversion comes before the reservation, so a length out of range throws with no bytes
    // reserved for it. A length of 2.5 mm gives 2500.
    const std::int32_t iValue = AttributeBytesWire::GetStoredThousandthsOfMillimetre(m_oValue);
    AttributeBytesWire::Put(
        AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_DIMENSION, IsSpecified(), 4), iValue);
}

void AttributeBytesDimensionValue::WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    m_oValue = AttributeBytesWire::GetDimensionFromStoredForm(
        ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining));
}
