// CalculatedCondition: support, evaluation against the expression's result,
// and rectification of the feature or of an operand.
#include "constraintengine/calculatedcondition.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/optionvalue.h"

using namespace DataModelIds;

namespace
{

// An expression or feature may yield no value; the default option put in its place lets the
// comparisons treat that as unspecified instead of meeting a null pointer.
SharedPtr<AttributeValue> OrUnspecified(const SharedPtr<AttributeValue>& po)
{
    return po.Get() ? po : SharedPtr<AttributeValue>(new OptionValue());
}

}  // namespace

CalculatedCondition::CalculatedCondition(const ConstrainableFeature& oFeature,
                                         tagComparisonEnum eComparison,
                                         const Expression& oExpression,
                                         const ConditionOptions& oOptions, DerivedClassEnum eClass)
    : SimpleCondition(oFeature, eComparison, oOptions, eClass), m_oExpression(oExpression)
{
}

bool CalculatedCondition::DoesFeatureParticipate(const FeatureIdWithContext& oPath) const
{
    if (m_oExpression.DoesFeatureParticipate(oPath))
        return true;
    // Once a state is bound the path must match it exactly. Before that there is just the feature
    // description, which is asked whether it represents the path.
    if (m_poState.Get())
        return m_poState->GetFeatureIdWithContext().IsEqual(oPath);
    return m_poFeature->IsRepresented(oPath);
}

bool CalculatedCondition::DoesContextParticipate(const FeatureIdWithContext& oContext) const
{
    return m_poFeature->IsContextInvolved(oContext) ||
           m_oExpression.DoesContextParticipate(oContext);
}

IConditionMkII::ConditionExecutableStateEnum CalculatedCondition::GetConditionExecutableState()
{
    // Clears what an earlier check left behind, since EvaluateCondition lets an override win over
    // the real comparison. The expression's support is judged next, and the base class looks at
    // the left feature only if the operands are supported.
    SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    if (m_oExpression.AreFeaturesSupported())
        return SimpleCondition::GetConditionExecutableState();
    return GetStateForUnsupportedSecondFeature();
}

bool CalculatedCondition::IsConditionInvalidDueToUnsupportedFeatures()
{
    // Although it reads as a plain question, this call resets the override just as
    // GetConditionExecutableState does.
    SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    if (m_oExpression.AreFeaturesSupported())
        return SimpleCondition::IsConditionInvalidDueToUnsupportedFeatures();
    return GetStateForUnsupportedSecondFeature() == CES_INVALID_FEATURE_UNSUPPORTED;
}

bool CalculatedCondition::DoesConditionReferenceUnsupportedFeatures() const
{
    // Reads m_poState without a null check, so the condition must already be bound to its feature
    // state.
    return !(m_oExpression.AreFeaturesSupported() && m_poState->IsFeatureSupported());
}

bool CalculatedCondition::AreFeaturesApplicable() const
{
    return SimpleCondition::AreFeaturesApplicable() && m_oExpression.AreFeaturesApplicable();
}

IConditionMkII::ValueChangeEnum CalculatedCondition::IsValueChanged()
{
    // Adds one for each side that changed, which relies on the enum values being consecutive from
    // VCE_NOT_CHANGED. One changed side gives +1, whichever it is, and both give +2.
    return static_cast<ValueChangeEnum>(VCE_NOT_CHANGED + (m_poState->GetValueChanged() ? 1 : 0) +
                                        (m_oExpression.IsValueChanged() ? 1 : 0));
}

void CalculatedCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const
{
    SimpleCondition::GetParticipatingFeatureIds(voFeatures);
    m_oExpression.GetParticipatingFeatureIds(voFeatures);
}

void CalculatedCondition::Initialize(ConstraintEngineMkII* poEngine, ObserverPriorityEnum e)
{
    SimpleCondition::Initialize(poEngine, e);
    m_oExpression.Initialize(poEngine, e);
}

ConditionStateEnum CalculatedCondition::EvaluateCondition()
{
    // Overrides are settled before anything else, so the expression is not evaluated when one is
    // set.
    if (GetConditionEvaluationOverrideEnum() == CEO_EVALUATE_AS_TRUE)
        return CONDITION_ALWAYS_TRUE;
    if (GetConditionEvaluationOverrideEnum() == CEO_EVALUATE_AS_FALSE)
        return CONDITION_ALWAYS_FALSE;
    // The left feature's current value is compared with the expression's result. A fixed match
    // counts as an ordinary true, a match by a job-level value keeps its own state, and any other
    // outcome is false.
    switch (m_poState->EvaluateComparison(
        m_eComparison, OrUnspecified(m_oExpression.EvaluateExpression()), *m_poOptions))
    {
        case FeatureInfo::CMP_TRUE:
        case FeatureInfo::CMP_TRUE_FIXED:
            return CONDITION_TRUE;
        case FeatureInfo::CMP_TRUE_BY_JOB_LEVEL:
            return CONDITION_TRUE_BY_JOB_LEVEL_VALUE;
        default:
            return CONDITION_FALSE;
    }
}

// Decides which side AttemptToRectifyCondition adapts: true for the expression's operands, false
// for the left feature. The basic rule spares a left feature that has changed, so the expression
// has to follow it.
bool CalculatedCondition::ChangesExpression()
{
    const bool fL = m_poState->GetValueChanged();
    const Expression::ValueChangeEnum eE = m_oExpression.HasValueChanged();
    if (m_poOptions->GetInterpretedFeatureRelationBehavior() !=
        ConditionOptions::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE)
        return fL;
    // Under the lowest-priority behaviour, priorities decide when both sides changed or neither
    // did. The side for which IsHigherThan holds is the one to give way, matching
    // GetLowestPriority, which returns that same side as the lowest. On a tie the left feature is
    // changed. If only one side changed, or the expression reports some other state, the basic
    // rule applies.
    if ((fL && eE == Expression::EVC_CHANGED) || (!fL && eE == Expression::EVC_NOT_CHANGED))
        return FeaturePriority::IsHigherThan(m_oExpression.GetLowestPriority(),
                                             m_poState->GetPriority());
    return fL;
}

IConditionMkII::RectifyConditionResultEnum CalculatedCondition::AttemptToRectifyCondition(
    ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool fFlag,
    RectifyConditionEnum eHow, FeaturePriority& oPriority, SharedPtr<IConditionMkII>&)
{
    const bool fForce = eHow == RCE_FORCE;
    // The two "always" states are results of evaluation; as requests they are handled like plain
    // true and false.
    if (eRequest == CONDITION_ALWAYS_TRUE)
        eRequest = CONDITION_TRUE;
    else if (eRequest == CONDITION_ALWAYS_FALSE)
        eRequest = CONDITION_FALSE;
    ConstraintEngineMkII* poEngine = GetConstraintEngineMkII();
    if (eRequest == CONDITION_NOT_APPLICABLE)
    {
        // For "not applicable" both sides receive the request and their results are ignored, so
        // this branch reports success in every case.
        m_poState->AttemptToRectify(eRequest, m_eComparison, m_poState->GetSpecifiedValue(),
                                    *m_poOptions, poConstraint, false, fForce, true, oPriority);
        m_oExpression.AttemptToSatisfyExpression(poEngine, eRequest, m_eComparison,
                                                 m_poState->GetSpecifiedValue(), *m_poOptions,
                                                 poConstraint, false, fForce, oPriority);
        return RCR_RECTIFIED;
    }
    if (!ChangesExpression())
    {
        // The left feature is to follow the expression. With "equal to", a left value of 5 and an
        // expression yielding 7, the target here is 7; on the other path the expression is asked
        // to meet 5. If the left feature cannot comply, the method returns before the operands are
        // touched.
        const SharedPtr<AttributeValue> poValue = OrUnspecified(m_oExpression.EvaluateExpression());
        if (!m_poState->AttemptToRectify(eRequest, m_eComparison, poValue, *m_poOptions,
                                         poConstraint, fFlag, fForce, true, oPriority))
            return RCR_NOT_RECTIFIED;
        // The expression is then given the same target, with the flag fixed to true. Its result is
        // ignored, as the left feature has already been rectified.
        m_oExpression.AttemptToSatisfyExpression(poEngine, eRequest, m_eComparison, poValue,
                                                 *m_poOptions, poConstraint, true, fForce,
                                                 oPriority);
        return RCR_RECTIFIED;
    }
    // The reverse direction: the left feature's present value is the target, with null standing
    // for unspecified.
    const SharedPtr<AttributeValue> poTarget = OrUnspecified(m_poState->GetSpecifiedValue());
    if (!m_oExpression.AttemptToSatisfyExpression(poEngine, eRequest, m_eComparison, poTarget,
                                                  *m_poOptions, poConstraint, fFlag, fForce,
                                                  oPriority))
        return RCR_NOT_RECTIFIED;
    // The expression is evaluated again because its operands may just have changed; a result taken
    // before the previous call could be stale.
    m_poState->AttemptToRectify(eRequest, m_eComparison,
                                OrUnspecified(m_oExpression.EvaluateExpression()), *m_poOptions,
                                poConstraint, fFlag, fForce, true, oPriority);
    return RCR_RECTIFIED;
}

// Where the behaviour sets just the left feature, the operands' priorities do not count. Otherwise
// the operands' lowest is weighed against the left feature's, and IsHigherThan picks the one
// returned.
FeaturePriority CalculatedCondition::GetLowestNaturalPriority()
{
    FeaturePriority oP = m_poState->GetNaturalPriority();
    if (m_poOptions->GetInterpretedFeatureRelationBehavior() ==
        ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)
        return oP;
    const FeaturePriority oQ = m_oExpression.GetLowestNaturalPriority();
    return FeaturePriority::IsHigherThan(oP, oQ) ? oP : oQ;
}

FeaturePriority CalculatedCondition::GetLowestPriority()
{
    FeaturePriority oP = m_poState->GetPriority();
    const auto eBehavior = m_poOptions->GetInterpretedFeatureRelationBehavior();
    if (eBehavior == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)
        return oP;
    // When the left feature is preferred, its priority is returned if both sides changed or
    // neither did. An expression state other than EVC_NOT_CHANGED counts as changed here. If just
    // one side changed, the two priorities are compared below.
    if (eBehavior == ConditionOptions::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE &&
        m_poState->GetValueChanged() ==
            (m_oExpression.HasValueChanged() != Expression::EVC_NOT_CHANGED))
        return oP;
    const FeaturePriority oQ = m_oExpression.GetLowestPriority();
    return FeaturePriority::IsHigherThan(oP, oQ) ? oP : oQ;
}

void CalculatedCondition::GetRepresentedFeatures(
    std::vector<SharedRepresentedFeature>& vpoFeatures) const
{
    // The left feature comes before the expression's features, the same order in which Specialize
    // hands out the states.
    SimpleCondition::GetRepresentedFeatures(vpoFeatures);
    m_oExpression.GetRepresentedFeatures(vpoFeatures);
}

void CalculatedCondition::Specialize(ConstraintMkII* poConstraint,
                                     const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                     std::uint32_t& uIndex, bool fIsTrigger)
{
    // uIndex is shared by reference: the base class deals with the left feature first and the
    // expression carries on from the index it leaves. Swapping the two calls would bind states to
    // the wrong features.
    SimpleCondition::Specialize(poConstraint, vpoStates, uIndex, fIsTrigger);
    m_oExpression.Specialize(poConstraint, vpoStates, uIndex);
}

SharedPtr<IConditionMkII> CalculatedCondition::Clone() const
{
    auto* po = new CalculatedCondition(*this);
    // The copy keeps the rest of the condition, but an override belongs to the evaluation of the
    // original and must not decide the clone's result.
    po->SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    return SharedPtr<IConditionMkII>(po);
}

SharedPtr<IConditionMkII> CalculatedCondition::CloneToPreSpecializeState() const
{
    // Built anew from the feature description, comparison, expression and options rather than
    // copied, so the bound state is not carried over and the result can be specialized again.
    return SharedPtr<IConditionMkII>(new CalculatedCondition(
        *m_poFeature, m_eComparison, *m_oExpression.CloneToPreSpecializeState(), *m_poOptions));
}

bool CalculatedCondition::IsEqual(const IConditionMkII& oOther) const
{
    if (this == &oOther)
        return true;
    // The class check must come before the cast below, which is unchecked.
    if (oOther.GetDerivedClassEnum() != DCE_CALCULATED_CONDITION ||
        !SimpleCondition::IsEqual(oOther))
        return false;
    return m_oExpression.IsEqual(static_cast<const CalculatedCondition&>(oOther).m_oExpression);
}

void CalculatedCondition::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                                           bool fFlag)
{
    // Both sides cache, so both must be cleared; otherwise the comparison could mix a fresh value
    // with an outdated one.
    SimpleCondition::ClearCachedFeatureAndValueStates(poConstraint, fFlag);
    m_oExpression.ClearCachedFeatureAndValueStates(poConstraint, fFlag);
}
