// AttributeBytesRangeOfDimensionValue: a range of lengths.
#include "utilities/attributebytes/attributebytesrangeofdimensionvalue.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

// Stores a pair of lengths as two 32-bit integers and restores them from that form. Writing
// converts both lengths before reserving space, and reading takes the integers in the same order,
// low then high, so the two methods must change together. Comparison through the base class checks
// the value type first and only then casts and uses the typed operators.
AttributeBytesRangeOfDimensionValue::~AttributeBytesRangeOfDimensionValue() = default;

AttributeBytesValue* AttributeBytesRangeOfDimensionValue::Clone() const
{
    return new AttributeBytesRangeOfDimensionValue(*this);
}

bool AttributeBytesRangeOfDimensionValue::IsEqual(const AttributeBytesValue& oOther) const
{
    return oOther.GetAttributeBytesValueType() == ABVTE_RANGEOFDIMENSION &&
           *this == static_cast<const AttributeBytesRangeOfDimensionValue&>(oOther);
}

bool AttributeBytesRangeOfDimensionValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    // A value of another type is ranked by type enumerator alone; the lengths matter only between
    // two ranges of dimensions.
    if (eOther != ABVTE_RANGEOFDIMENSION)
        return ABVTE_RANGEOFDIMENSION < eOther;
    return *this < static_cast<const AttributeBytesRangeOfDimensionValue&>(oOther);
}

CVString AttributeBytesRangeOfDimensionValue::GetDumpDisplayString(bool bFlag) const
{
    return CVString::Format(u"%s: [%s, %s]", GetBaseDumpDisplayString(),
                            m_oLow.GetDumpDisplayString(bFlag),
                            m_oHigh.GetDumpDisplayString(bFlag));
}

void AttributeBytesRangeOfDimensionValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    // Both converted first, so that a refused length writes nothing.
    const std::int32_t iLow = AttributeBytesWire::GetStoredThousandthsOfMillimetre(m_oLow);
    const std::int32_t iHigh = AttributeBytesWire::GetStoredThousandthsOfMillimetre(m_oHigh);
    // The 8 is the body only, two integers of 4 bytes; the type and specified state are passed
    // separately for the head.
    BYTE* pbOut =
        AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_RANGEOFDIMENSION, IsSpecified(), 8);
    pbOut = AttributeBytesWire::Put(pbOut, iLow);
    AttributeBytesWire::Put(pbOut, iHigh);
}

void AttributeBytesRangeOfDimensionValue::WalkBufferToSetValue(const BYTE*& pbCursor,
                                                               DWORD& dwRemaining)
{
    // Both integers are read into locals before a member changes, so a read that throws leaves the
    // old range whole.
    const std::int32_t iLow = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
    const std::int32_t iHigh = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
    m_oLow = AttributeBytesWire::GetDimensionFromStoredForm(iLow);
    m_oHigh = AttributeBytesWire::GetDimensionFromStoredForm(iHigh);
}
