// BytesFeatureInfo: byte strings compared by length and bytes, and the
// candidates unspecified, the empty buffer and the default restrictions'
// values.
#include "constraintengine/bytesfeatureinfo.h"

#include "datamodel/attributes/bytesvalue.h"

#include <algorithm>

using namespace DataModelIds;

BytesFeatureInfo::BytesFeatureInfo(const FeatureIdWithContext& oPath,
                                   ConstraintEngineMkII* poEngine)
    : SimpleValueBaseFeatureInfo(FIK_BYTES, oPath, poEngine)
{
}

BytesFeatureInfo::~BytesFeatureInfo() = default;

bool BytesFeatureInfo::AreEqualValues(const AttributeValue& oA, const AttributeValue& oB)
{
    if (oA.GetAttributeValueType() != AVTE_BYTES || oB.GetAttributeValueType() != AVTE_BYTES)
        return false;
    const ByteBuffer& oBytesA = static_cast<const BytesValue&>(oA).GetValue();
    const ByteBuffer& oBytesB = static_cast<const BytesValue&>(oB).GetValue();
    // The sizes must be compared first: std::equal in this form takes its length from the first
    // range and would read past the end of a shorter second one. Two empty buffers are equal.
    return oBytesA.size() == oBytesB.size() &&
           std::equal(oBytesA.begin(), oBytesA.end(), oBytesB.begin());
}

SharedPtr<AttributeValue> BytesFeatureInfo::GetCurrentKindValue()
{
    // The bytes are copied once and kept until InvalidateCachedValue. A missing value or one of
    // another kind is cached as an empty buffer, so through this method it looks the same as a
    // value that is really empty.
    if (!m_poCurrentValue.Get())
    {
        const SharedPtr<AttributeValue> poValue = GetSpecifiedValue();
        m_poCurrentValue = SharedPtr<ByteBuffer>(
            poValue.Get() && poValue->GetAttributeValueType() == AVTE_BYTES
                ? new ByteBuffer(static_cast<const BytesValue&>(*poValue).GetValue())
                : new ByteBuffer());
    }
    return SharedPtr<AttributeValue>(new BytesValue(*m_poCurrentValue));
}

SharedPtr<AttributeValue> BytesFeatureInfo::MakeEmptyKindValue() const
{
    return SharedPtr<AttributeValue>(new BytesValue(ByteBuffer()));
}

void BytesFeatureInfo::InvalidateCachedValue()
{
    // Without this the next read would return the bytes of the old value.
    m_poCurrentValue = SharedPtr<ByteBuffer>();
    SimpleValueBaseFeatureInfo::InvalidateCachedValue();
}

std::int32_t BytesFeatureInfo::TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                                 tagComparisonEnum eComparison,
                                                 const ConditionOptions& oOptions,
                                                 SharedPtr<AttributeValue>& poFound, bool)
{
    std::vector<SharedPtr<AttributeValue>> vpoCandidates{MakeUnspecifiedOption(),
                                                         MakeEmptyKindValue()};
    // Byte strings cannot be listed exhaustively as flags can, so the default restrictions supply
    // further candidates. They are added whatever the unnamed last parameter says.
    for (const SharedPtr<AttributeValue>& po : GetDefaultRestrictionValues())
        vpoCandidates.push_back(po);
    return TryCandidates(vpoCandidates, poValue, eComparison, oOptions, poFound);
}

void BytesFeatureInfo::RecordUnspecifiedPreviousValue()
{
    // Recorded as an empty buffer marked unspecified, which keeps it distinct from an empty byte
    // string that was really set.
    SharedPtr<AttributeValue> poPrevious(new BytesValue(ByteBuffer()));
    poPrevious->SetIsSpecified(false);
    RecordPreviousValue(poPrevious);
}
