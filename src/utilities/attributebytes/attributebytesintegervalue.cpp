// AttributeBytesIntegerValue: a signed 32-bit number.
#include "utilities/attributebytes/attributebytesintegervalue.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesIntegerValue::~AttributeBytesIntegerValue() = default;

AttributeBytesValue* AttributeBytesIntegerValue::Clone() const
{
    return new AttributeBytesIntegerValue(*this);
}

bool AttributeBytesIntegerValue::IsEqual(const AttributeBytesValue& oOther) const
{
    return oOther.GetAttributeBytesValueType() == ABVTE_INTEGER &&
           *this == static_cast<const AttributeBytesIntegerValue&>(oOther);
}

bool AttributeBytesIntegerValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    if (eOther != ABVTE_INTEGER)
        return ABVTE_INTEGER < eOther;
    return *this < static_cast<const AttributeBytesIntegerValue&>(oOther);
}

CVString AttributeBytesIntegerValue::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: Value=%ld (0x%lx)", GetBaseDumpDisplayString(), m_iValue,
                            m_iValue);
}

void AttributeBytesIntegerValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    WriteIntegerValuePart(oWriter, m_iValue, IsSpecified());
}

void AttributeBytesIntegerValue::WriteIntegerValuePart(AttributeBytesWriter& oWriter,
                                                       std::int32_t iValue, bool bSpecified)
{
    AttributeBytesWire::Put(
        AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_INTEGER, bSpecified, 4), iValue);
}

void AttributeBytesIntegerValue::WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    m_iValue = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
}
