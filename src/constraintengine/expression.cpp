// Expression: participation, evaluation and solving over two operand states.
#include "constraintengine/expression.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/integervalue.h"
#include "utilities/utilitiesdll/number.h"

#include <cmath>
#include <limits>

using namespace DataModelIds;

namespace
{

// A double rounded to the nearest whole number, halves away from zero, or
// nothing when it is not finite or leaves 32 bits.
std::optional<std::int32_t> ToInt32(double d)
{
    // Must come first: NaN compares false against both limits below and would reach the cast,
    // whose result would then be undefined.
    if (!std::isfinite(d))
        return std::nullopt;
    const double dRounded = Number::Round(d, 0, 0.499999);
    // The limits are tested after rounding, because rounding can carry a value past them:
    // 2147483647.6 becomes 2147483648 and gives nothing. Both limits are exact as doubles.
    if (dRounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        dRounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(dRounded);
}

std::optional<std::int32_t> FromInt64(std::int64_t i)
{
    // Callers widen to 64 bits before they calculate, so the sum, difference or product of two
    // 32-bit numbers is exact here and only the narrowing can fail. For example, 2147483647 * 2
    // arrives as 4294967294 and gives nothing.
    if (i < std::numeric_limits<std::int32_t>::min() ||
        i > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(i);
}

std::optional<std::int32_t> Divide(double dNumerator, double dDenominator)
{
    // Dividing as doubles keeps the fraction for rounding, and lets the smallest integer divided
    // by -1 come out as 2147483648, which ToInt32 rejects, where an integer division would
    // overflow.
    if (dDenominator == 0.0)
        return std::nullopt;
    return ToInt32(dNumerator / dDenominator);
}

// The integer of a specified integer value.
std::optional<std::int32_t> IntegerOf(const SharedPtr<AttributeValue>& po)
{
    // The type test guards the static_cast below, so it has to stay ahead of it.
    if (!po.Get() || !po->IsSpecified() || po->GetAttributeValueType() != AVTE_INTEGER)
        return std::nullopt;
    return static_cast<const IntegerValue&>(*po).GetValue();
}

SharedPtr<AttributeValue> Unspecified()
{
    // The 0 is only a filler. Callers must look at IsSpecified to tell this from a calculated 0,
    // as IntegerOf does.
    auto* po = new IntegerValue(0);
    po->SetIsSpecified(false);
    return SharedPtr<AttributeValue>(po);
}

}  // namespace

// Gives both operands an empty description, so that methods which dereference them before
// Specialize, such as IsEqual and CloneToPreSpecializeState, have an object to work on.
Expression::Expression()
    : m_poLeft(new ConstrainableFeature()), m_poRight(new ConstrainableFeature())
{
}

Expression::Expression(const ConstrainableFeature& oLeft, OperatorEnum eOperator,
                       const ConstrainableFeature& oRight)
    : m_poLeft(new ConstrainableFeature(oLeft)),
      m_poRight(new ConstrainableFeature(oRight)),
      m_eOperator(eOperator)
{
}

SharedPtr<Expression> Expression::CloneToPreSpecializeState() const
{
    // Copies the descriptions into new objects and leaves both states unbound, while Clone shares
    // descriptions and states alike.
    return SharedPtr<Expression>(new Expression(*m_poLeft, m_eOperator, *m_poRight));
}

bool Expression::IsEqual(const Expression& o) const
{
    if (this == &o)
        return true;
    if (m_eOperator != o.m_eOperator)
        return false;
    // Paths are compared only when all four states are bound; otherwise the descriptions decide.
    // Operands are matched by position, so A + B does not equal B + A.
    if (m_poLeftState.Get() && o.m_poLeftState.Get() && m_poRightState.Get() &&
        o.m_poRightState.Get())
        return m_poLeftState->GetFeatureIdWithContext().IsEqual(
                   o.m_poLeftState->GetFeatureIdWithContext()) &&
               m_poRightState->GetFeatureIdWithContext().IsEqual(
                   o.m_poRightState->GetFeatureIdWithContext());
    return *m_poLeft == *o.m_poLeft && *m_poRight == *o.m_poRight;
}

bool Expression::DoesFeatureParticipate(const FeatureIdWithContext& oPath) const
{
    // Once both operands are bound, only their two exact paths count. Before that, each
    // description is asked whether it represents the path.
    if (m_poLeftState.Get() && m_poRightState.Get())
        return m_poRightState->GetFeatureIdWithContext().IsEqual(oPath) ||
               m_poLeftState->GetFeatureIdWithContext().IsEqual(oPath);
    return m_poLeft->IsRepresented(oPath) || m_poRight->IsRepresented(oPath);
}

bool Expression::DoesContextParticipate(const FeatureIdWithContext& oContext) const
{
    return m_poLeft->IsContextInvolved(oContext) || m_poRight->IsContextInvolved(oContext);
}

bool Expression::AreFeaturesSupported() const
{
    return m_poLeftState->IsFeatureSupported() && m_poRightState->IsFeatureSupported();
}

bool Expression::AreFeaturesApplicable() const
{
    // Unlike a disable condition used as a target, an expression needs the containers of both
    // operands specified, whichever role it serves.
    return m_poLeftState->AreConstraintsAllowed() && m_poRightState->AreConstraintsAllowed() &&
           m_poLeftState->IsContainerSpecified() && m_poRightState->IsContainerSpecified();
}

bool Expression::IsValueChanged() const
{
    return m_poLeftState->GetValueChanged() || m_poRightState->GetValueChanged();
}

Expression::ValueChangeEnum Expression::HasValueChanged() const
{
    const int i =
        (m_poLeftState->GetValueChanged() ? 1 : 0) + (m_poRightState->GetValueChanged() ? 1 : 0);
    // Tells one changed operand from two: a change on the left only gives EVC_PARTLY_CHANGED,
    // where IsValueChanged would just say true.
    return i == 2 ? EVC_CHANGED : (i == 1 ? EVC_PARTLY_CHANGED : EVC_NOT_CHANGED);
}

void Expression::GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const
{
    // Appends without clearing or removing duplicates, so an expression over the same feature
    // twice adds its id twice.
    voFeatures.push_back(m_poLeft->GetFeatureId());
    voFeatures.push_back(m_poRight->GetFeatureId());
}

void Expression::Initialize(ConstraintEngineMkII* poEngine, ObserverPriorityEnum)
{
    poEngine->GetHost().RegisterConstrainableFeature(m_poLeft);
    poEngine->GetHost().RegisterConstrainableFeature(m_poRight);
}

void Expression::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint, bool fFlag)
{
    if (m_poLeftState.Get())
        m_poLeftState->ClearCachedFeatureAndValueStates(poConstraint, fFlag);
    if (m_poRightState.Get())
        m_poRightState->ClearCachedFeatureAndValueStates(poConstraint, fFlag);
}

void Expression::GetRepresentedFeatures(std::vector<SharedRepresentedFeature>& vpoFeatures) const
{
    // Left goes before right, the same order in which Specialize takes the states; changing one
    // without the other would swap the operands of a subtraction, division or percentage.
    for (const auto* po : {&m_poLeft, &m_poRight})
    {
        SharedRepresentedFeature poEntry(new RepresentedFeature());
        (*po)->GetAllRepresentedFeatures(poEntry->vpoStates);
        vpoFeatures.push_back(poEntry);
    }
}

void Expression::Specialize(ConstraintMkII* poConstraint,
                            const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                            std::uint32_t& uIndex)
{
    // Takes two consecutive states: starting at index 3, left is 3, right is 4 and the caller
    // continues at 5. vpoStates must hold both.
    m_poLeftState = vpoStates[uIndex++];
    m_poLeftState->RegisterConstraint(poConstraint);
    m_poRightState = vpoStates[uIndex++];
    m_poRightState->RegisterConstraint(poConstraint);
}

FeaturePriority Expression::GetLowestNaturalPriority() const
{
    const FeaturePriority oL = m_poLeftState->GetNaturalPriority();
    const FeaturePriority oR = m_poRightState->GetNaturalPriority();
    // Uses the same test as the choice of operand in AttemptToSatisfyExpression, with the right
    // operand taken on a tie.
    return FeaturePriority::IsHigherThan(oL, oR) ? oL : oR;
}

FeaturePriority Expression::GetLowestPriority() const
{
    const FeaturePriority oL = m_poLeftState->GetPriority();
    const FeaturePriority oR = m_poRightState->GetPriority();
    // This is the priority of the operand that AttemptToSatisfyExpression would solve for, so the
    // two tests must stay alike.
    return FeaturePriority::IsHigherThan(oL, oR) ? oL : oR;
}

std::optional<std::int32_t> Expression::Compute(OperatorEnum e, std::int32_t l, std::int32_t r)
{
    switch (e)
    {
        case OPERATOR_ADD:
            // Widening the left operand first makes the whole addition run in 64 bits; the same
            // holds for the two cases below.
            return FromInt64(std::int64_t{l} + r);
        case OPERATOR_SUBTRACT:
            return FromInt64(std::int64_t{l} - r);
        case OPERATOR_MULTIPLY:
            return FromInt64(std::int64_t{l} * r);
        case OPERATOR_DIVIDE:
            return Divide(l, r);
        case OPERATOR_PERCENT:
            if (r == 0)
                return std::nullopt;
            // The cast prevents an integer division, which would turn 1 of 3 into 0 instead of 33.
            return ToInt32(static_cast<double>(l) / r * 100.0);
        default:
            // An unknown operator yields the number 0, not an empty result, so callers treat it as
            // a valid answer.
            return 0;
    }
}

std::optional<std::int32_t> Expression::Solve(OperatorEnum e, bool fSolveLeft, std::int32_t k,
                                              std::int32_t t)
{
    switch (e)
    {
        case OPERATOR_ADD:
            // Addition is symmetric, so the side being solved makes no difference; multiplication
            // below is the same.
            return FromInt64(std::int64_t{t} - k);
        case OPERATOR_SUBTRACT:
            // From l - r = t follow l = t + r and r = l - t. With k = 4 and t = 10 that is 14 for
            // the left side and -6 for the right.
            return fSolveLeft ? FromInt64(std::int64_t{t} + k) : FromInt64(std::int64_t{k} - t);
        case OPERATOR_MULTIPLY:
            return Divide(t, k);
        case OPERATOR_DIVIDE:
            // From l / r = t follow l = t * r and r = l / t. With k = 9 and t = 2 the right side
            // is 4.5, rounded to 5.
            return fSolveLeft ? ToInt32(static_cast<double>(t) * k) : Divide(k, t);
        case OPERATOR_PERCENT:
            if (fSolveLeft)
                return ToInt32(static_cast<double>(t) * k / 100.0);
            if (t == 0)
                return std::nullopt;
            // The reverse of the case above: a known left side of 15 and a target of 50 give 30
            // for the right.
            return ToInt32(static_cast<double>(k) / t * 100.0);
        default:
            return 0;
    }
}

SharedPtr<AttributeValue> Expression::EvaluateExpression() const
{
    // Both states must be bound. An unsupported feature, an unspecified or non-integer operand and
    // a calculation without a 32-bit result all end in the same unspecified value.
    if (!AreFeaturesSupported() || !m_poLeftState->IsValueSpecified() ||
        !m_poRightState->IsValueSpecified())
        return Unspecified();
    const auto oL = IntegerOf(m_poLeftState->GetSpecifiedValue());
    const auto oR = IntegerOf(m_poRightState->GetSpecifiedValue());
    if (!oL || !oR)
        return Unspecified();
    const auto oResult = Compute(m_eOperator, *oL, *oR);
    if (!oResult)
        return Unspecified();
    return SharedPtr<AttributeValue>(new IntegerValue(*oResult));
}

bool Expression::AttemptToSatisfyExpression(ConstraintEngineMkII*, ConditionStateEnum eDesired,
                                            tagComparisonEnum eComparison,
                                            const SharedPtr<AttributeValue>& poTarget,
                                            const ConditionOptions& oOptions,
                                            const ConstraintMkII* poConstraint, bool,
                                            bool fMustRectify, FeaturePriority& oPriority)
{
    // Handled ahead of the support test, so both states receive this request even when a feature
    // is unsupported. No operand is solved and the outcome of the two calls is not consulted.
    if (eDesired == CONDITION_NOT_APPLICABLE)
    {
        m_poLeftState->AttemptToRectify(eDesired, eComparison, poTarget, oOptions, poConstraint,
                                        false, true, true, oPriority);
        m_poRightState->AttemptToRectify(eDesired, eComparison, poTarget, oOptions, poConstraint,
                                         false, true, true, oPriority);
        return true;
    }
    if (!AreFeaturesSupported())
        return false;
    const SharedPtr<AttributeValue> poLeft = m_poLeftState->GetSpecifiedValue();
    const SharedPtr<AttributeValue> poRight = m_poRightState->GetSpecifiedValue();
    // Only one operand is changed to reach the target and the other keeps its value. With A + B, a
    // target of 10, B at 4 and A chosen, A is asked to become 6. On a tie the right operand is
    // solved.
    const bool fSolveLeft =
        FeaturePriority::IsHigherThan(m_poLeftState->GetPriority(), m_poRightState->GetPriority());
    FeatureInfo& oSolved = fSolveLeft ? *m_poLeftState : *m_poRightState;
    FeatureInfo& oKept = fSolveLeft ? *m_poRightState : *m_poLeftState;
    const SharedPtr<AttributeValue>& poKept = fSolveLeft ? poRight : poLeft;
    const SharedPtr<AttributeValue>& poSolved = fSolveLeft ? poLeft : poRight;
    const auto oK = IntegerOf(poKept);
    const auto oT = IntegerOf(poTarget);
    // Without an integer for both the kept operand and the target there is nothing to solve, and
    // the method returns true without asking either state for a change.
    if (!oK || !oT)
        return true;
    const auto oX = Solve(m_eOperator, fSolveLeft, *oK, *oT);
    if (!oX)
        return false;
    const SharedPtr<AttributeValue> poNew(new IntegerValue(*oX));
    // Tells the state whether the solved number is the value it already has.
    const bool fSame = poSolved.Get() && poSolved->IsEqual(*poNew);
    // The solved operand goes first, so that a refusal leaves the kept one without a request.
    if (!oSolved.AttemptToRectify(eDesired, eComparison, poNew, oOptions, poConstraint, fSame,
                                  fMustRectify, true, oPriority))
        return false;
    // The kept operand is passed its own current value, hence the fixed true where the solved one
    // passes fSame.
    oKept.AttemptToRectify(eDesired, eComparison, poKept, oOptions, poConstraint, true,
                           fMustRectify, true, oPriority);
    return true;
}

CVString Expression::GetDebugDisplayStringForOperatorEnum(OperatorEnum e)
{
    // The names match the enumerators; a value outside them gets the fixed text that the tests
    // also expect.
    switch (e)
    {
        case OPERATOR_ADD:
            return CVString(u"OPERATOR_ADD");
        case OPERATOR_SUBTRACT:
            return CVString(u"OPERATOR_SUBTRACT");
        case OPERATOR_MULTIPLY:
            return CVString(u"OPERATOR_MULTIPLY");
        case OPERATOR_DIVIDE:
            return CVString(u"OPERATOR_DIVIDE");
        case OPERATOR_PERCENT:
            return CVString(u"OPERATOR_PERCENT");
        default:
            return CVString(u"[not cached]!");
    }
}
