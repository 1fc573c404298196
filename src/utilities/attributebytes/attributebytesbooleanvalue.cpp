// AttributeBytesBooleanValue: a flag.
#include "utilities/attributebytes/attributebytesbooleanvalue.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesBooleanValue::~AttributeBytesBooleanValue() = default;

AttributeBytesValue* AttributeBytesBooleanValue::Clone() const
{
    return new AttributeBytesBooleanValue(*this);
}

bool AttributeBytesBooleanValue::IsEqual(const AttributeBytesValue& oOther) const
{
    return oOther.GetAttributeBytesValueType() == ABVTE_BOOLEAN &&
           *this == static_cast<const AttributeBytesBooleanValue&>(oOther);
}

bool AttributeBytesBooleanValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    if (eOther != ABVTE_BOOLEAN)
        return ABVTE_BOOLEAN < eOther;
    return *this < static_cast<const AttributeBytesBooleanValue&>(oOther);
}

CVString AttributeBytesBooleanValue::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: Value=%s", GetBaseDumpDisplayString(),
                            m_bValue ? u"TRUE" : u"FALSE");
}

void AttributeBytesBooleanValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    WriteBooleanValuePart(oWriter, m_bValue, IsSpecified());
}

void AttributeBytesBooleanValue::WriteBooleanValuePart(AttributeBytesWriter& oWriter, bool bValue,
                                                       bool bSpecified)
{
    *AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_BOOLEAN, bSpecified, 1) = bValue ? 1 : 0;
}

void AttributeBytesBooleanValue::WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    m_bValue = ByteBuffer::WalkBufferToGetByte(pbCursor, dwRemaining) != 0;
}
