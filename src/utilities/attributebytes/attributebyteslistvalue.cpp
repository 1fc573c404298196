// AttributeBytesListValue: a whole list of items nested inside one item.
#include "utilities/attributebytes/attributebyteslistvalue.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesListValue::~AttributeBytesListValue() = default;

AttributeBytesValue* AttributeBytesListValue::Clone() const
{
    return new AttributeBytesListValue(*this);
}

bool AttributeBytesListValue::IsEqual(const AttributeBytesValue& oOther) const
{
    return oOther.GetAttributeBytesValueType() == ABVTE_LIST &&
           *this == static_cast<const AttributeBytesListValue&>(oOther);
}

bool AttributeBytesListValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    if (eOther != ABVTE_LIST)
        return ABVTE_LIST < eOther;
    return *this < static_cast<const AttributeBytesListValue&>(oOther);
}

CVString AttributeBytesListValue::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: Value is a list (of type %d / 0x%lx)", GetBaseDumpDisplayString(),
                            m_byKindOfList, m_byKindOfList);
}

void AttributeBytesListValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    WriteListValueHead(oWriter, m_byKindOfList, 4 + static_cast<std::size_t>(m_oList.GetLength()),
                       IsSpecified());
    m_oList.WriteAttributeBytesRawListState(oWriter);
}

void AttributeBytesListValue::WriteListValueHead(AttributeBytesWriter& oWriter,
                                                 std::uint8_t byKindOfList, std::size_t nStateSize,
                                                 bool bSpecified)
{
    AttributeBytesWire::CheckFitsU32(nStateSize);
    BYTE* pbOut = AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_LIST, bSpecified, 5);
    *pbOut = byKindOfList;
    AttributeBytesWire::Put(pbOut + 1, static_cast<std::uint32_t>(nStateSize));
}

void AttributeBytesListValue::WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    const BYTE byKindOfList = ByteBuffer::WalkBufferToGetByte(pbCursor, dwRemaining);
    const DWORD dwLength = AttributeBytesWire::WalkBufferToGetBoundedCount(pbCursor, dwRemaining);
    // The depth was set by the value reader before the body is read.
    m_oList.ImportState(pbCursor, dwLength, m_oList.GetListNestingDepth());
    m_byKindOfList = byKindOfList;
    pbCursor += dwLength;
    dwRemaining -= dwLength;
}
