// Expression: an integer computed from two features' current values by one
// operator, and solved backwards to meet a target.
#pragma once

#include "constraintengine/constrainablefeature.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconditionmkii.h"

#include <cstdint>
#include <optional>

/// Copies share the two features and the two bound states. The arithmetic
/// runs in 64-bit integers and doubles; a zero divisor, a result that is not
/// finite or one outside 32 bits gives no number: the unspecified result
/// when evaluating, false when solving. Used on the data model's thread.
class QDENGINE_API Expression
{
public:
    /// Stored with conditions; never renumber.
    enum OperatorEnum : std::int32_t
    {
        OPERATOR_ADD = 100,
        OPERATOR_SUBTRACT = 101,
        OPERATOR_MULTIPLY = 102,
        OPERATOR_DIVIDE = 103,
        OPERATOR_PERCENT = 104,
    };
    enum ValueChangeEnum : std::int32_t
    {
        EVC_NOT_CHANGED = 200,
        EVC_PARTLY_CHANGED = 201,
        EVC_CHANGED = 202,
    };

    Expression();
    Expression(const ConstrainableFeature& oLeft, OperatorEnum eOperator,
               const ConstrainableFeature& oRight);
    Expression(const Expression& oOther) = default;
    Expression& operator=(const Expression& oOther) = default;
    ~Expression() = default;

    SharedPtr<Expression> Clone() const { return SharedPtr<Expression>(new Expression(*this)); }
    SharedPtr<Expression> CloneToPreSpecializeState() const;
    bool IsEqual(const Expression& oOther) const;
    bool operator==(const Expression& oOther) const { return IsEqual(oOther); }

    bool DoesFeatureParticipate(const FeatureIdWithContext& oPath) const;
    bool DoesContextParticipate(const FeatureIdWithContext& oContext) const;
    bool AreFeaturesSupported() const;
    bool AreFeaturesApplicable() const;
    bool IsValueChanged() const;
    ValueChangeEnum HasValueChanged() const;
    void GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const;
    void Initialize(ConstraintEngineMkII* poEngine, DataModelIds::ObserverPriorityEnum ePriority);
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint, bool fFlag);
    void GetRepresentedFeatures(std::vector<SharedRepresentedFeature>& vpoFeatures) const;
    void Specialize(ConstraintMkII* poConstraint,
                    const std::vector<SharedPtr<FeatureInfo>>& vpoStates, std::uint32_t& uIndex);
    FeaturePriority GetLowestNaturalPriority() const;
    FeaturePriority GetLowestPriority() const;
    /// A new integer value: the result, or unspecified 0.
    SharedPtr<AttributeValue> EvaluateExpression() const;
    bool AttemptToSatisfyExpression(ConstraintEngineMkII* poEngine,
                                    DataModelIds::ConditionStateEnum eDesired,
                                    DataModelIds::tagComparisonEnum eComparison,
                                    const SharedPtr<AttributeValue>& poTarget,
                                    const ConditionOptions& oOptions,
                                    const ConstraintMkII* poConstraint, bool fKeepValue,
                                    bool fMustRectify, FeaturePriority& oPriority);
    void Dump(bool /*fVerbose*/, std::uint64_t /*uiIndent*/) const {}

    static CVString GetDebugDisplayStringForOperatorEnum(OperatorEnum eOperator);
    /// l operator r; empty when there is no 32-bit result.
    static std::optional<std::int32_t> Compute(OperatorEnum eOperator, std::int32_t l,
                                               std::int32_t r);
    /// The operand that makes the result t, the other operand being k:
    /// the left one when `fSolveLeft`; empty when there is no 32-bit answer.
    static std::optional<std::int32_t> Solve(OperatorEnum eOperator, bool fSolveLeft,
                                             std::int32_t k, std::int32_t t);

private:
    SharedPtr<ConstrainableFeature> m_poLeft;
    SharedPtr<ConstrainableFeature> m_poRight;
    SharedPtr<FeatureInfo> m_poLeftState;
    SharedPtr<FeatureInfo> m_poRightState;
    OperatorEnum m_eOperator = OPERATOR_ADD;
};
