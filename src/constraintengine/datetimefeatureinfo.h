// DateTimeFeatureInfo: the state of a feature whose value is a time.
#pragma once

#include "constraintengine/valuebasefeatureinfo.h"
#include "utilities/utilitiesdll/utctime.h"

/// Used on the data model's thread; reports no errors of its own.
class QDENGINE_API DateTimeFeatureInfo final : public SimpleValueBaseFeatureInfo
{
public:
    DateTimeFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~DateTimeFeatureInfo() override;

    void InvalidateCachedValue() override;
    std::int32_t TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                   DataModelIds::tagComparisonEnum eComparison,
                                   const ConditionOptions& oOptions,
                                   SharedPtr<AttributeValue>& poFound,
                                   bool fWithDefaultRestrictions) override;
    AttributeValueEnum GetValueKind() const override { return AVTE_DATETIME; }
    void RecordUnspecifiedPreviousValue() override;

protected:
    bool AreEqualValues(const AttributeValue& oA, const AttributeValue& oB) override;
    SharedPtr<AttributeValue> GetCurrentKindValue() override;
    SharedPtr<AttributeValue> MakeEmptyKindValue() const override;

private:
    SharedPtr<UtcTime> m_poCurrentValue;
};
