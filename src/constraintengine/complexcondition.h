// ComplexCondition: the conjunction of several conditions.
#pragma once

#include "constraintengine/complexconditionoptions.h"
#include "constraintengine/iconditionmkii.h"

#include <vector>

/// Holds when every member holds. Members are shared with the operands they
/// came from and with every Clone; complex operands are flattened, so a
/// member is never complex. One thread at a time.
class QDENGINE_API ComplexCondition final : public IConditionMkII
{
public:
    /// Complex operands contribute their members (shared), others themselves;
    /// empty operands are skipped.
    ComplexCondition(const SharedPtr<IConditionMkII>& poFirst,
                     const SharedPtr<IConditionMkII>& poSecond,
                     const ComplexConditionOptions& oOptions);
    /// The same, but a non-complex operand is appended as its Clone.
    ComplexCondition(const IConditionMkII& oFirst, const IConditionMkII& oSecond,
                     const ComplexConditionOptions& oOptions);
    ComplexCondition(const ComplexCondition& oOther);
    ~ComplexCondition() override = default;

    const std::vector<SharedPtr<IConditionMkII>>& GetConditions() const { return m_vpoMembers; }
    const ComplexConditionOptions& GetOptions() const { return m_oOptions; }

    bool DoesFeatureParticipate(const FeatureIdWithContext& oPath) const override;
    bool DoesContextParticipate(const FeatureIdWithContext& oContext) const override;
    bool IsConditionInvalidDueToUnsupportedFeatures() override;
    bool DoesConditionReferenceUnsupportedFeatures() const override;
    ConditionExecutableStateEnum GetConditionExecutableState() override;
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override;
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
    explicit ComplexCondition(const ComplexConditionOptions& oOptions);
    void Append(const SharedPtr<IConditionMkII>& poOperand, bool fClone);
    /// The member of lowest priority (ties keep the earlier one), or null;
    /// `fNatural` chooses natural priorities over all members, otherwise
    /// current priorities over members that reference no unsupported feature.
    /// `fAllMembers` lets members that reference unsupported features take
    /// part in the search by current priorities too.
    SharedPtr<IConditionMkII> FindLowestPriorityMember(bool fNatural, FeaturePriority& oChosen,
                                                       bool fAllMembers = false);

    std::vector<SharedPtr<IConditionMkII>> m_vpoMembers;
    ComplexConditionOptions m_oOptions;
};
