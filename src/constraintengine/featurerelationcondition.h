// FeatureRelationCondition: compares one feature with another feature's
// current value; when it must be rectified one side takes the other's value.
#pragma once

#include "constraintengine/simplecondition.h"

/// The simple condition's feature is the left side. A Clone shares both
/// sides, the options and the states. One thread at a time.
class QDENGINE_API FeatureRelationCondition final : public SimpleCondition
{
public:
    FeatureRelationCondition(const ConstrainableFeature& oLeft,
                             DataModelIds::tagComparisonEnum eComparison,
                             const ConstrainableFeature& oRight, const ConditionOptions& oOptions);
    FeatureRelationCondition(const FeatureRelationCondition& oOther) = default;
    ~FeatureRelationCondition() override = default;

    const ConstrainableFeature& GetRightConstrainableFeature() const { return *m_poRight; }

    bool DoesFeatureParticipate(const FeatureIdWithContext& oPath) const override;
    bool DoesContextParticipate(const FeatureIdWithContext& oContext) const override;
    bool IsConditionInvalidDueToUnsupportedFeatures() override;
    bool DoesConditionReferenceUnsupportedFeatures() const override;
    ConditionExecutableStateEnum GetConditionExecutableState() override;
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
    bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII& oEngine) const override;
    bool AreFeaturesApplicable() const override;
    ValueChangeEnum IsValueChanged() override;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const override;
    void Initialize(ConstraintEngineMkII* poEngine,
                    DataModelIds::ObserverPriorityEnum ePriority) override;
    DataModelIds::ConditionStateEnum EvaluateCondition() override;
    RectifyConditionResultEnum AttemptToRectifyCondition(
        DataModelIds::ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool fFlag,
        RectifyConditionEnum eHow, FeaturePriority& oPriority,
        SharedPtr<IConditionMkII>& poFailed) override;
    FeaturePriority GetLowestNaturalPriority() override;
    FeaturePriority GetLowestPriority() override;
    void GetRepresentedFeatures(std::vector<SharedRepresentedFeature>& vpoFeatures) const override;
    void Specialize(ConstraintMkII* poConstraint,
                    const std::vector<SharedPtr<FeatureInfo>>& vpoStates, std::uint32_t& uIndex,
                    bool fIsTrigger) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    bool IsEqual(const IConditionMkII& oOther) const override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint, bool fFlag) override;

private:
    /// The state's current value, or the unspecified option value; a copy.
    static SharedPtr<AttributeValue> ValueOf(FeatureInfo& oState);
    /// The larger of two priorities under IsHigherThan (the left on a tie
    /// when it is higher, else the right).
    static FeaturePriority Larger(const FeaturePriority& oLeft, const FeaturePriority& oRight);

    SharedPtr<ConstrainableFeature> m_poRight;
    SharedPtr<FeatureInfo> m_poRightState;
};
