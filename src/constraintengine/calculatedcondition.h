// CalculatedCondition: a feature compared with the result of an expression
// over two other features.
#pragma once

#include "constraintengine/expression.h"
#include "constraintengine/simplecondition.h"

/// The simple condition's feature is compared with the expression's current
/// result; rectification sets the feature or an operand. One thread at a
/// time.
class QDENGINE_API CalculatedCondition final : public SimpleCondition
{
public:
    CalculatedCondition(const ConstrainableFeature& oFeature,
                        DataModelIds::tagComparisonEnum eComparison, const Expression& oExpression,
                        const ConditionOptions& oOptions,
                        DerivedClassEnum eClass = DCE_CALCULATED_CONDITION);
    // Memberwise copying gives the copy its own Expression object, made by Expression's copy
    // constructor, while SimpleCondition copies the base part.
    CalculatedCondition(const CalculatedCondition& oOther) = default;
    ~CalculatedCondition() override = default;

    bool DoesFeatureParticipate(const FeatureIdWithContext& oPath) const override;
    bool DoesContextParticipate(const FeatureIdWithContext& oContext) const override;
    bool IsConditionInvalidDueToUnsupportedFeatures() override;
    bool DoesConditionReferenceUnsupportedFeatures() const override;
    ConditionExecutableStateEnum GetConditionExecutableState() override;
    // Because of this fixed answer, a calculated member never makes a ComplexCondition report true
    // from the method of the same name.
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
    bool AreFeaturesApplicable() const override;
    // As a member of a ComplexCondition, an answer of VCE_PARTLY_CHANGED settles the answer of the
    // whole conjunction at once.
    ValueChangeEnum IsValueChanged() override;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const override;
    void Initialize(ConstraintEngineMkII* poEngine,
                    DataModelIds::ObserverPriorityEnum ePriority) override;
    // CONDITION_NOT_APPLICABLE from here becomes the result of an enclosing ComplexCondition,
    // whatever its other members say.
    DataModelIds::ConditionStateEnum EvaluateCondition() override;
    // When a ComplexCondition retries a failed repair, it compares the oPriority left here with
    // its own, and may report a non-null poFailed instead of this condition.
    RectifyConditionResultEnum AttemptToRectifyCondition(
        DataModelIds::ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool fFlag,
        RectifyConditionEnum eHow, FeaturePriority& oPriority,
        SharedPtr<IConditionMkII>& poFailed) override;
    FeaturePriority GetLowestNaturalPriority() override;
    FeaturePriority GetLowestPriority() override;
    void GetRepresentedFeatures(std::vector<SharedRepresentedFeature>& vpoFeatures) const override;
    // uIndex is passed by reference: a ComplexCondition hands the same variable to each member in
    // turn, so a change made here is seen by the next member.
    void Specialize(ConstraintMkII* poConstraint,
                    const std::vector<SharedPtr<FeatureInfo>>& vpoStates, std::uint32_t& uIndex,
                    bool fIsTrigger) override;
    SharedPtr<IConditionMkII> Clone() const override;
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override;
    bool IsEqual(const IConditionMkII& oOther) const override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint, bool fFlag) override;

private:
    /// Whether rectification changes the expression rather than the feature.
    bool ChangesExpression();

    // Held by value, so it lives exactly as long as the condition and there is no null expression
    // to handle.
    Expression m_oExpression;
};
