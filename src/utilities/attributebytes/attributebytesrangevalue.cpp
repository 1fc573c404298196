// AttributeBytesRangeValue: a range of signed 32-bit numbers.
#include "utilities/attributebytes/attributebytesrangevalue.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

// Stores two signed numbers and moves them to and from an 8-byte body, low first. The polymorphic
// comparisons check the value type and then defer to the typed operators in the header, so a
// change of ordering belongs there.
AttributeBytesRangeValue::~AttributeBytesRangeValue() = default;

AttributeBytesValue* AttributeBytesRangeValue::Clone() const
{
    return new AttributeBytesRangeValue(*this);
}

bool AttributeBytesRangeValue::IsEqual(const AttributeBytesValue& oOther) const
{
    return oOther.GetAttributeBytesValueType() == ABVTE_RANGE &&
           *this == static_cast<const AttributeBytesRangeValue&>(oOther);
}

bool AttributeBytesRangeValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    if (eOther != ABVTE_RANGE)
        return ABVTE_RANGE < eOther;
    return *this < static_cast<const AttributeBytesRangeValue&>(oOther);
}

CVString AttributeBytesRangeValue::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: Low Value=%ld High Value=%ld", GetBaseDumpDisplayString(), m_iLow,
                            m_iHigh);
}

void AttributeBytesRangeValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    BYTE* pbOut = AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_RANGE, IsSpecified(), 8);
    // `Put` returns the position after what it stored, which is where high goes: low takes body
    // bytes 0 to 3, high 4 to 7.
    pbOut = AttributeBytesWire::Put(pbOut, m_iLow);
    AttributeBytesWire::Put(pbOut, m_iHigh);
}

void AttributeBytesRangeValue::WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    // Low waits in a local until high has been read, so a throw from either read changes neither
    // member.
    const std::int32_t iLow = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
    m_iHigh = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
    m_iLow = iLow;
}
