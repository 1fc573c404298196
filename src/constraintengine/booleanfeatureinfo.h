// BooleanFeatureInfo: the state of a flag feature, with the constraints whose
// capability removal excluded true or false.
#pragma once

#include "constraintengine/valuebasefeatureinfo.h"

/// Used on the data model's thread; reports no errors of its own.
class QDENGINE_API BooleanFeatureInfo final : public SimpleValueBaseFeatureInfo
{
public:
    BooleanFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~BooleanFeatureInfo() override;

    // Answers from the two constraint sets, so the result is only as current as the last reset and
    // the constraints applied since.
    bool IsValueSupported(const SharedPtr<AttributeValue>& poValue) override;
    void ResetCapabilityCaches() override;
    void ApplyCapabilityConstraint(DataModelIds::tagComparisonEnum eComparison,
                                   const SharedPtr<AttributeValue>& poValue,
                                   const ConditionOptions& oOptions,
                                   const ConstraintMkII* poConstraint) override;
    /// Judged with the treatment of unspecified left unset.
    bool CanComparisonBeSatisfied(DataModelIds::tagComparisonEnum eComparison,
                                  const SharedPtr<AttributeValue>& poValue,
                                  const ConditionOptions& oOptions) override;
    // Must be called when the feature's value changes, or GetCurrentKindValue goes on returning
    // the cached flag.
    void InvalidateCachedValue() override;
    std::int32_t TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                   DataModelIds::tagComparisonEnum eComparison,
                                   const ConditionOptions& oOptions,
                                   SharedPtr<AttributeValue>& poFound,
                                   bool fWithDefaultRestrictions) override;
    AttributeValueEnum GetValueKind() const override { return AVTE_BOOLEAN; }
    void RecordUnspecifiedPreviousValue() override;

protected:
    bool AreEqualValues(const AttributeValue& oA, const AttributeValue& oB) override;
    SharedPtr<AttributeValue> GetCurrentKindValue() override;
    SharedPtr<AttributeValue> MakeEmptyKindValue() const override;

private:
    // Constraints that exclude true; while it is empty, true is supported.
    // ApplyCapabilityConstraint fills it and ResetCapabilityCaches empties it.
    ConstraintSet m_setTrueDisablingConstraints;
    // The same for false. Both sets can be filled at once; then neither flag is supported, and
    // unspecified is left only if the feature is not required.
    ConstraintSet m_setFalseDisablingConstraints;
    // Null until the value is first read, and again after InvalidateCachedValue.
    SharedPtr<bool> m_poCurrentValue;
};
