// FeatureRelationCondition: the two sides' participation and support, the
// comparison with the right side's value, and the choice of the side that
// gives way.
#include "constraintengine/featurerelationcondition.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/optionvalue.h"

using namespace DataModelIds;

FeatureRelationCondition::FeatureRelationCondition(const ConstrainableFeature& oLeft,
                                                   tagComparisonEnum eComparison,
                                                   const ConstrainableFeature& oRight,
                                                   const ConditionOptions& oOptions)
    : SimpleCondition(oLeft, eComparison, oOptions, DCE_FEATURE_RELATION_CONDITION),
      m_poRight(new ConstrainableFeature(oRight))
{
}

bool FeatureRelationCondition::DoesFeatureParticipate(const FeatureIdWithContext& oPath) const
{
    if (m_poState.Get() && m_poRightState.Get())
        return m_poRightState->GetFeatureIdWithContext().IsEqual(oPath) ||
               m_poState->GetFeatureIdWithContext().IsEqual(oPath);
    return m_poFeature->IsRepresented(oPath) || m_poRight->IsRepresented(oPath);
}

bool FeatureRelationCondition::DoesContextParticipate(const FeatureIdWithContext& oContext) const
{
    return m_poFeature->IsContextInvolved(oContext) || m_poRight->IsContextInvolved(oContext);
}

IConditionMkII::ConditionExecutableStateEnum FeatureRelationCondition::GetConditionExecutableState()
{
    SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    if (m_poRightState->IsFeatureSupported())
        return SimpleCondition::GetConditionExecutableState();
    return GetStateForUnsupportedSecondFeature();
}

bool FeatureRelationCondition::IsConditionInvalidDueToUnsupportedFeatures()
{
    SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    if (m_poRightState->IsFeatureSupported())
        return SimpleCondition::IsConditionInvalidDueToUnsupportedFeatures();
    return GetStateForUnsupportedSecondFeature() == CES_INVALID_FEATURE_UNSUPPORTED;
}

bool FeatureRelationCondition::DoesConditionReferenceUnsupportedFeatures() const
{
    return !(m_poState->IsFeatureSupported() && m_poRightState->IsFeatureSupported());
}

bool FeatureRelationCondition::CanCapabilityConstraintIncludeThisCondition(
    ConstraintEngineMkII& oEngine) const
{
    return oEngine.GetHost().IsNotStatusFeature(m_poFeature->GetFeatureId()) &&
           oEngine.GetHost().IsNotStatusFeature(m_poRight->GetFeatureId());
}

bool FeatureRelationCondition::AreFeaturesApplicable() const
{
    return SimpleCondition::AreFeaturesApplicable() && m_poRightState->AreConstraintsAllowed() &&
           m_poRightState->IsContainerSpecified();
}

IConditionMkII::ValueChangeEnum FeatureRelationCondition::IsValueChanged()
{
    const bool fL = m_poState->GetValueChanged(), fR = m_poRightState->GetValueChanged();
    if (fL && fR)
        return VCE_CHANGED;
    return fL || fR ? VCE_PARTLY_CHANGED : VCE_NOT_CHANGED;
}

void FeatureRelationCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const
{
    voFeatures.push_back(m_poFeature->GetFeatureId());
    voFeatures.push_back(m_poRight->GetFeatureId());
}

void FeatureRelationCondition::Initialize(ConstraintEngineMkII* poEngine, ObserverPriorityEnum e)
{
    SimpleCondition::Initialize(poEngine, e);
    poEngine->GetHost().RegisterConstrainableFeature(m_poRight);
}

SharedPtr<AttributeValue> FeatureRelationCondition::ValueOf(FeatureInfo& oState)
{
    const SharedPtr<AttributeValue> poValue = oState.GetSpecifiedValue();
    if (!poValue.Get())
        return SharedPtr<AttributeValue>(new OptionValue());
    return SharedPtr<AttributeValue>(poValue->Clone().release());
}

ConditionStateEnum FeatureRelationCondition::EvaluateCondition()
{
    if (GetConditionEvaluationOverrideEnum() == CEO_EVALUATE_AS_TRUE)
        return CONDITION_ALWAYS_TRUE;
    if (GetConditionEvaluationOverrideEnum() == CEO_EVALUATE_AS_FALSE)
        return CONDITION_ALWAYS_FALSE;
    switch (m_poState->EvaluateComparison(m_eComparison, ValueOf(*m_poRightState), *m_poOptions))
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

IConditionMkII::RectifyConditionResultEnum FeatureRelationCondition::AttemptToRectifyCondition(
    ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool fFlag,
    RectifyConditionEnum eHow, FeaturePriority& oPriority, SharedPtr<IConditionMkII>&)
{
    const bool fForce = eHow == RCE_FORCE;
    ConditionStateEnum eD = eRequest;
    if (eD == CONDITION_ALWAYS_TRUE)
        eD = CONDITION_TRUE;
    else if (eD == CONDITION_ALWAYS_FALSE)
        eD = CONDITION_FALSE;
    if (eD == CONDITION_NOT_APPLICABLE)
    {
        m_poState->AttemptToRectify(eD, m_eComparison, ValueOf(*m_poState), *m_poOptions,
                                    poConstraint, false, fForce, true, oPriority);
        m_poRightState->AttemptToRectify(eD, m_eComparison, ValueOf(*m_poRightState), *m_poOptions,
                                         poConstraint, false, fForce, true, oPriority);
        return RCR_RECTIFIED;
    }
    const bool fLc = m_poState->GetValueChanged(), fRc = m_poRightState->GetValueChanged();
    bool fRightGives = false;
    switch (m_poOptions->GetInterpretedFeatureRelationBehavior())
    {
        case ConditionOptions::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE:
            fRightGives = fLc && !fRc;
            break;
        case ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE:
            if (poConstraint->GetOptions().GetConstraintType() ==
                    ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE &&
                fLc && !fRc)
                return RCR_NOT_RECTIFIED;
            fRightGives = false;
            break;
        default:
            if (fLc != fRc)
                fRightGives = fLc;
            else
                fRightGives = FeaturePriority::IsHigherThan(m_poRightState->GetPriority(),
                                                            m_poState->GetPriority());
            break;
    }
    FeatureInfo& oGiving = fRightGives ? *m_poRightState : *m_poState;
    FeatureInfo& oOther = fRightGives ? *m_poState : *m_poRightState;
    const SharedPtr<AttributeValue> poValue = ValueOf(oOther);
    if (!oGiving.AttemptToRectify(eD, m_eComparison, poValue, *m_poOptions, poConstraint, fFlag,
                                  fForce, true, oPriority))
        return RCR_NOT_RECTIFIED;
    oOther.AttemptToRectify(eD, m_eComparison, poValue, *m_poOptions, poConstraint, true, fForce,
                            true, oPriority);
    return RCR_RECTIFIED;
}

FeaturePriority FeatureRelationCondition::Larger(const FeaturePriority& oLeft,
                                                 const FeaturePriority& oRight)
{
    return FeaturePriority::IsHigherThan(oLeft, oRight) ? oLeft : oRight;
}

FeaturePriority FeatureRelationCondition::GetLowestNaturalPriority()
{
    if (m_poOptions->GetInterpretedFeatureRelationBehavior() ==
        ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)
        return m_poState->GetNaturalPriority();
    return Larger(m_poState->GetNaturalPriority(), m_poRightState->GetNaturalPriority());
}

FeaturePriority FeatureRelationCondition::GetLowestPriority()
{
    const auto eBehavior = m_poOptions->GetInterpretedFeatureRelationBehavior();
    if (eBehavior == ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)
        return m_poState->GetPriority();
    if (eBehavior == ConditionOptions::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE &&
        (m_poRightState->GetValueChanged() || !m_poState->GetValueChanged()))
        return m_poState->GetPriority();
    return Larger(m_poState->GetPriority(), m_poRightState->GetPriority());
}

void FeatureRelationCondition::GetRepresentedFeatures(
    std::vector<SharedRepresentedFeature>& vpoFeatures) const
{
    SimpleCondition::GetRepresentedFeatures(vpoFeatures);
    SharedRepresentedFeature poEntry(new RepresentedFeature());
    m_poRight->GetAllRepresentedFeatures(poEntry->vpoStates);
    vpoFeatures.push_back(poEntry);
}

void FeatureRelationCondition::Specialize(ConstraintMkII* poConstraint,
                                          const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                          std::uint32_t& uIndex, bool fIsTrigger)
{
    SimpleCondition::Specialize(poConstraint, vpoStates, uIndex, fIsTrigger);
    m_poRightState = vpoStates[uIndex];
    m_poRightState->RegisterConstraint(poConstraint);
    ++uIndex;
}

SharedPtr<IConditionMkII> FeatureRelationCondition::Clone() const
{
    auto* poCopy = new FeatureRelationCondition(*this);
    poCopy->SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    return SharedPtr<IConditionMkII>(poCopy);
}

SharedPtr<IConditionMkII> FeatureRelationCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(
        new FeatureRelationCondition(*m_poFeature, m_eComparison, *m_poRight, *m_poOptions));
}

bool FeatureRelationCondition::IsEqual(const IConditionMkII& oOther) const
{
    if (oOther.GetDerivedClassEnum() != DCE_FEATURE_RELATION_CONDITION ||
        !SimpleCondition::IsEqual(oOther))
        return false;
    const auto& o = static_cast<const FeatureRelationCondition&>(oOther);
    if (m_poRightState.Get() && o.m_poRightState.Get())
        return m_poRightState->GetFeatureIdWithContext().IsEqual(
            o.m_poRightState->GetFeatureIdWithContext());
    return *m_poRight == *o.m_poRight;
}

void FeatureRelationCondition::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                                                bool fFlag)
{
    SimpleCondition::ClearCachedFeatureAndValueStates(poConstraint, fFlag);
    if (m_poRightState.Get())
        m_poRightState->ClearCachedFeatureAndValueStates(poConstraint, fFlag);
}
