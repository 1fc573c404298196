// AttributeBytesDataBlobValue: a block of bytes.
#include "utilities/attributebytes/attributebytesdatablobvalue.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesDataBlobValue::~AttributeBytesDataBlobValue() = default;

AttributeBytesValue* AttributeBytesDataBlobValue::Clone() const
{
    return new AttributeBytesDataBlobValue(*this);
}

bool AttributeBytesDataBlobValue::IsEqual(const AttributeBytesValue& oOther) const
{
    return oOther.GetAttributeBytesValueType() == ABVTE_DATABLOB &&
           *this == static_cast<const AttributeBytesDataBlobValue&>(oOther);
}

bool AttributeBytesDataBlobValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    if (eOther != ABVTE_DATABLOB)
        return ABVTE_DATABLOB < eOther;
    return *this < static_cast<const AttributeBytesDataBlobValue&>(oOther);
}

CVString AttributeBytesDataBlobValue::GetDumpDisplayString(bool /*bFlag*/) const
{
    // Never the bytes themselves: blocks can hold passcodes, and dumps go to logs.
    return CVString::Format(u"%s: Value=%ld bytes", GetBaseDumpDisplayString(),
                            static_cast<std::uint32_t>(m_oValue.size()));
}

void AttributeBytesDataBlobValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    AttributeBytesWire::CheckFitsU32(m_oValue.size());
    BYTE* pbOut = AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_DATABLOB, IsSpecified(),
                                                       4 + m_oValue.size());
    pbOut = AttributeBytesWire::Put(pbOut, static_cast<std::uint32_t>(m_oValue.size()));
    if (!m_oValue.empty())
        std::memcpy(pbOut, m_oValue.data(), m_oValue.size());
}

void AttributeBytesDataBlobValue::WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    const DWORD dwCount = AttributeBytesWire::WalkBufferToGetBoundedCount(pbCursor, dwRemaining);
    m_oValue.assign(pbCursor, pbCursor + dwCount);
    pbCursor += dwCount;
    dwRemaining -= dwCount;
}
