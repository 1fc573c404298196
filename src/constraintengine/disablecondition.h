// DisableCondition: the values of one feature (or, with an empty set, the
// whole feature) that a constraint disables.
#pragma once

#include "constraintengine/constrainablefeature.h"
#include "constraintengine/iconditionmkii.h"
#include "constraintengine/valset.h"

/// As a target it changes no setting: rectifying it marks or unmarks the
/// values at the feature state. As a trigger it asks whether they are
/// disabled now. One thread at a time.
class QDENGINE_API DisableCondition final : public IConditionMkII
{
public:
    DisableCondition(const ConstrainableFeature& oFeature,
                     DataModelIds::tagSetIncludeOrExcludeEnum eMode, const ValSet& oValues);
    DisableCondition(const DisableCondition& oOther) = default;
    ~DisableCondition() override = default;

    const ConstrainableFeature& GetConstrainableFeature() const { return *m_poFeature; }
    const SharedPtr<FeatureInfo>& GetFeatureInfo() const { return m_poState; }
    DataModelIds::tagSetIncludeOrExcludeEnum GetIncludeOrExcludeEnum() const { return m_eMode; }
    const ValSet& GetValSet() const { return m_oValues; }

    bool DoesFeatureParticipate(const FeatureIdWithContext& oPath) const override;
    bool DoesContextParticipate(const FeatureIdWithContext& oContext) const override;
    bool IsConditionInvalidDueToUnsupportedFeatures() override;
    bool DoesConditionReferenceUnsupportedFeatures() const override;
    ConditionExecutableStateEnum GetConditionExecutableState() override;
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
    bool CanCapabilityConstraintIncludeThisCondition(ConstraintEngineMkII&) const override
    {
        return false;
    }
    bool AreFeaturesApplicable() const override;
    ValueChangeEnum IsValueChanged() override;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const override;
    void Initialize(ConstraintEngineMkII* poEngine,
                    DataModelIds::ObserverPriorityEnum ePriority) override;
    DataModelIds::ConditionStateEnum EvaluateCondition() override;
    /// Marks for the requests 2 to 4, unmarks for the others; always 20.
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
    SharedPtr<ConstrainableFeature> m_poFeature;
    SharedPtr<FeatureInfo> m_poState;
    DataModelIds::tagSetIncludeOrExcludeEnum m_eMode;
    ValSet m_oValues;
    bool m_fTarget = false;
};
