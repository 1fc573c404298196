// DisableCondition: evaluation from the feature state's disabling marks, and
// rectification that sets or removes them.
#include "constraintengine/disablecondition.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintenginemkiihost.h"

using namespace DataModelIds;

// Answers whether a constraint disables values of one feature, and applies or withdraws that
// disabling; the marks themselves live in the shared feature state, not here. Construction copies
// the feature description and leaves m_poState empty. Initialize registers the description with
// the host, and Specialize then binds the state that evaluation, rectification and the priority
// queries dereference without a test, so those calls need a specialized condition. An empty
// m_oValues switches evaluation from the listed values to the feature as a whole.
DisableCondition::DisableCondition(const ConstrainableFeature& oFeature,
                                   tagSetIncludeOrExcludeEnum eMode, const ValSet& oValues)
    : IConditionMkII(DCE_DISABLE_CONDITION),
      m_poFeature(new ConstrainableFeature(oFeature)),
      m_eMode(eMode),
      m_oValues(oValues)
{
}

bool DisableCondition::DoesFeatureParticipate(const FeatureIdWithContext& oPath) const
{
    // Asks the feature description rather than the bound state, so this also works before
    // Specialize.
    return m_poFeature->IsRepresented(oPath);
}

bool DisableCondition::DoesContextParticipate(const FeatureIdWithContext& oContext) const
{
    return m_poFeature->IsContextInvolved(oContext);
}

bool DisableCondition::IsConditionInvalidDueToUnsupportedFeatures()
{
    return !m_poState->IsFeatureSupported();
}

bool DisableCondition::DoesConditionReferenceUnsupportedFeatures() const
{
    return !m_poState->IsFeatureSupported();
}

IConditionMkII::ConditionExecutableStateEnum DisableCondition::GetConditionExecutableState()
{
    return m_poState->IsFeatureSupported() ? CES_EXECUTABLE : CES_INVALID_FEATURE_UNSUPPORTED;
}

bool DisableCondition::AreFeaturesApplicable() const
{
    // Both roles need constraints to be allowed on the feature. Only a trigger also needs its
    // container specified; a target can be applied without it.
    if (!m_poState->AreConstraintsAllowed())
        return false;
    return m_fTarget || m_poState->IsContainerSpecified();
}

IConditionMkII::ValueChangeEnum DisableCondition::IsValueChanged()
{
    return m_poState->GetValueChanged() ? VCE_CHANGED : VCE_NOT_CHANGED;
}

void DisableCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const
{
    voFeatures.push_back(m_poFeature->GetFeatureId());
}

void DisableCondition::Initialize(ConstraintEngineMkII* poEngine, ObserverPriorityEnum)
{
    SetConstraintEngineMkII(poEngine);
    poEngine->GetHost().RegisterConstrainableFeature(m_poFeature);
}

ConditionStateEnum DisableCondition::EvaluateCondition()
{
    // With values listed, the state judges them together with the include or exclude mode. With
    // none, one disabling constraint recorded on the feature is enough for true, and the mode
    // plays no part.
    if (m_oValues.GetSize() != 0)
        return m_poState->AreValuesDisabled(m_oValues, m_eMode) ? CONDITION_TRUE : CONDITION_FALSE;
    return m_poState->GetFeatureDisablingConstraints().empty() ? CONDITION_FALSE : CONDITION_TRUE;
}

IConditionMkII::RectifyConditionResultEnum DisableCondition::AttemptToRectifyCondition(
    ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool, RectifyConditionEnum,
    FeaturePriority&, SharedPtr<IConditionMkII>&)
{
    // The request is passed on unchanged and the state decides between marking and unmarking. The
    // constraint goes along with it, and the priority and failed-condition outputs are left
    // untouched.
    m_poState->ApplyDisableCondition(eRequest, poConstraint, m_oValues, m_eMode);
    return RCR_RECTIFIED;
}

FeaturePriority DisableCondition::GetLowestNaturalPriority()
{
    return m_poState->GetNaturalPriority();
}

FeaturePriority DisableCondition::GetLowestPriority()
{
    return m_poState->GetPriority();
}

void DisableCondition::GetRepresentedFeatures(
    std::vector<SharedRepresentedFeature>& vpoFeatures) const
{
    // Adds one entry to the list, in step with the single state that Specialize takes.
    SharedRepresentedFeature poEntry(new RepresentedFeature());
    m_poFeature->GetAllRepresentedFeatures(poEntry->vpoStates);
    vpoFeatures.push_back(poEntry);
}

void DisableCondition::Specialize(ConstraintMkII* poConstraint,
                                  const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                  std::uint32_t& uIndex, bool fIsTrigger)
{
    // vpoStates must hold an entry at uIndex. The index is shared with the caller and moves on by
    // one, so a following reader starts at the next state.
    m_poState = vpoStates[uIndex];
    m_poState->RegisterConstraint(poConstraint);
    // The role is fixed here and is read by AreFeaturesApplicable.
    m_fTarget = !fIsTrigger;
    ++uIndex;
}

SharedPtr<IConditionMkII> DisableCondition::Clone() const
{
    return SharedPtr<IConditionMkII>(new DisableCondition(*this));
}

SharedPtr<IConditionMkII> DisableCondition::CloneToPreSpecializeState() const
{
    // Builds from the description, mode and values only, so the copy has no state and must be
    // specialized again; Clone keeps the bound state and the role.
    return SharedPtr<IConditionMkII>(new DisableCondition(*m_poFeature, m_eMode, m_oValues));
}

bool DisableCondition::IsEqual(const IConditionMkII& oOther) const
{
    if (this == &oOther)
        return true;
    if (oOther.GetDerivedClassEnum() != DCE_DISABLE_CONDITION)
        return false;
    const auto& o = static_cast<const DisableCondition&>(oOther);
    // Two bound conditions are compared by the exact path of their states. If either is unbound,
    // the descriptions decide instead.
    if (m_poState.Get() && o.m_poState.Get())
    {
        if (!m_poState->GetFeatureIdWithContext().IsEqual(o.m_poState->GetFeatureIdWithContext()))
            return false;
    }
    else if (!(*m_poFeature == *o.m_poFeature))
        return false;
    return m_eMode == o.m_eMode && m_oValues == o.m_oValues;
}

void DisableCondition::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                                        bool fFlag)
{
    // May be called before Specialize, hence the test for a state.
    if (m_poState.Get())
        m_poState->ClearCachedFeatureAndValueStates(poConstraint, fFlag);
}
