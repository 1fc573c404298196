// AttributeBytesStringValue: a text.
#include "utilities/attributebytes/attributebytesstringvalue.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesStringValue::~AttributeBytesStringValue() = default;

AttributeBytesValue* AttributeBytesStringValue::Clone() const
{
    return new AttributeBytesStringValue(*this);
}

bool AttributeBytesStringValue::IsEqual(const AttributeBytesValue& oOther) const
{
    // The type test guards the static downcast. Because texts compare as zero-terminated, two that
    // differ only after an embedded 0 count as equal.
    return oOther.GetAttributeBytesValueType() == ABVTE_STRING &&
           *this == static_cast<const AttributeBytesStringValue&>(oOther);
}

bool AttributeBytesStringValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    // Against another type the type numbers decide, so the cast below is reached only for strings.
    if (eOther != ABVTE_STRING)
        return ABVTE_STRING < eOther;
    return *this < static_cast<const AttributeBytesStringValue&>(oOther);
}

CVString AttributeBytesStringValue::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: Value='%s'", GetBaseDumpDisplayString(), m_sValue);
}

void AttributeBytesStringValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    WriteStringValuePart(oWriter, m_sValue, IsSpecified());
}

// Static, so a string value part can be written from a bare text without building a value object;
// `WriteValuePart` shares it.
void AttributeBytesStringValue::WriteStringValuePart(AttributeBytesWriter& oWriter,
                                                     const CVString& sValue, bool bSpecified)
{
    // Must come before the count is narrowed to 16 bits below, where a longer text would get a
    // wrong count.
    AttributeBytesWire::CheckCountedStringLength(sValue);
    const auto nUnits = static_cast<std::size_t>(sValue.GetLength());
    BYTE* pbOut =
        AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_STRING, bSpecified, 2 + 2 * nUnits);
    // The count is in code units, not bytes: "abc" stores 3 and takes 2 + 2 * 3 = 8 bytes.
    pbOut = AttributeBytesWire::Put(pbOut, static_cast<std::int16_t>(nUnits));
    AttributeBytesWire::PutUtf16Units(pbOut, sValue.GetString(), nUnits);
}

void AttributeBytesStringValue::WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    m_sValue = ByteBuffer::WalkBufferToGetCountedString(pbCursor, dwRemaining);
}
