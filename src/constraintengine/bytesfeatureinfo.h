// BytesFeatureInfo: the state of a feature whose value is a byte string.
#pragma once

#include "constraintengine/valuebasefeatureinfo.h"
#include "utilities/utilitiesdll/bytebuffer.h"

/// Used on the data model's thread; reports no errors of its own.
class QDENGINE_API BytesFeatureInfo final : public SimpleValueBaseFeatureInfo
{
public:
    BytesFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~BytesFeatureInfo() override;

    void InvalidateCachedValue() override;
    std::int32_t TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                   DataModelIds::tagComparisonEnum eComparison,
                                   const ConditionOptions& oOptions,
                                   SharedPtr<AttributeValue>& poFound,
                                   bool fWithDefaultRestrictions) override;
    AttributeValueEnum GetValueKind() const override { return AVTE_BYTES; }
    void RecordUnspecifiedPreviousValue() override;

protected:
    bool AreEqualValues(const AttributeValue& oA, const AttributeValue& oB) override;
    SharedPtr<AttributeValue> GetCurrentKindValue() override;
    SharedPtr<AttributeValue> MakeEmptyKindValue() const override;

private:
    SharedPtr<ByteBuffer> m_poCurrentValue;
};
