/*
 * Holds raw bytes as a setting value; comparison and assignment test the type tag first, then read
 * the other object's buffer through a static downcast.
 */
#include "datamodel/attributes/bytesvalue.h"

#include <algorithm>

CVString BytesValue::GetAsCpssString() const
{
    return ByteBuffer::ConvertByteBufferToHexBinaryString(m_oValue);
}

std::unique_ptr<AttributeValue> BytesValue::Clone() const
{
    return std::make_unique<BytesValue>(*this);
}

bool BytesValue::IsEqual(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_BYTES || oOther.IsSpecified() != IsSpecified())
        return false;
    const ByteBuffer& oBytes = static_cast<const BytesValue&>(oOther).m_oValue;
    // The sizes must match first: this form of std::equal reads as many bytes from the second
    // buffer as the first one holds, and would run past a shorter one.
    return oBytes.size() == m_oValue.size() &&
           std::equal(m_oValue.begin(), m_oValue.end(), oBytes.begin());
}

bool BytesValue::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_BYTES)
        return false;
    if (&oOther == this)
        return true;
    const auto& oBytes = static_cast<const BytesValue&>(oOther);
    // Both writes below happen within this scope; the early returns leave before it opens.
    const ChangeScope oChange(*this);
    StoreIsSpecified(oBytes.IsSpecified());
    m_oValue = oBytes.m_oValue;
    return true;
}

bool BytesValue::LessThan(const AttributeValue& oOther) const
{
    if (oOther.GetAttributeValueType() != AVTE_BYTES)
        return GetAttributeValueType() < oOther.GetAttributeValueType();
    const ByteBuffer& oBytes = static_cast<const BytesValue&>(oOther).m_oValue;
    // 01 sorts before 01 00, and 01 FF before 02, since the first differing byte decides ahead of
    // length.
    return std::lexicographical_compare(m_oValue.begin(), m_oValue.end(), oBytes.begin(),
                                        oBytes.end());
}

CVString BytesValue::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"%s: '%s'", AttributeValue::GetDumpDisplayString(fVerbose),
                            GetAsCpssString());
}
