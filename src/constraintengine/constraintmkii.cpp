// ConstraintMkII: construction and binding, and the run with its passes.
#include "constraintengine/constraintmkii.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/settings/settingscontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

#include <atomic>
#include <iostream>

using namespace DataModelIds;

namespace
{

// Library-wide: data models live on several threads.
std::atomic<std::uint32_t> g_uiNextConstraintNumber{1};

// Closes the host's mass-set bracket however the run ends.
class MassSetScope
{
public:
    // If BeginMassSet throws, the object was never constructed and EndMassSet is not called. The
    // host must outlive the scope, which holds only a reference.
    explicit MassSetScope(IConstraintEngineMkIIHost& oHost) : m_oHost(oHost)
    {
        m_oHost.BeginMassSet();
    }
    // A copy would close the same bracket a second time.
    MassSetScope(const MassSetScope&) = delete;
    MassSetScope& operator=(const MassSetScope&) = delete;
    ~MassSetScope() { m_oHost.EndMassSet(); }

private:
    IConstraintEngineMkIIHost& m_oHost;
};

}  // namespace

// Works on clones of both conditions and of the options, so specialising this constraint leaves
// the caller's objects alone. The number comes from a counter shared by all engines: it is unique
// across threads, but one engine's numbers can have gaps.
ConstraintMkII::ConstraintMkII(ConstraintEngineMkII* poEngine, const IConditionMkII& oTrigger,
                               const IConditionMkII& oTarget, const ConstraintMkIIOptions& oOptions,
                               const CVString& sLocation, const CVString& sMacro,
                               const CVString& sXml,
                               const std::vector<SharedPtr<FeatureInfo>>& vpoCombination)
    : m_poEngine(poEngine),
      m_poTrigger(oTrigger.CloneToPreSpecializeState()),
      m_poTarget(oTarget.CloneToPreSpecializeState()),
      m_poOptions(oOptions.Clone()),
      m_sLocation(sLocation),
      m_sMacro(sMacro),
      m_sXml(sXml),
      m_uiNumber(g_uiNextConstraintNumber.fetch_add(1))
{
    std::uint32_t uIndex = 0;
    // Both sides receive the same index variable, the trigger first. Keep this order and do not
    // reset the index between the calls.
    m_poTrigger->Specialize(this, vpoCombination, uIndex, true);
    m_poTarget->Specialize(this, vpoCombination, uIndex, false);
    // The sides' natural priorities are asked here, the trigger's first:
    // asking hands out the order indexes of features outside the compiled
    // order, which must not depend on which constraint runs first. A
    // restriction acts whichever side comes first in the order: the
    // enforcing pass picks the side that gives way, so a trigger that gives
    // way more readily than its target (copies before output-bin) still
    // restricts the target while it holds.
    m_poTrigger->GetLowestNaturalPriority();
    m_poTarget->GetLowestNaturalPriority();
    m_poTarget->GetLowestPriority();
}

// The trigger is asked first, so a feature that occurs on both sides is reported as part of the
// trigger.
FeatureParticipationInConstraintEnum ConstraintMkII::DoesFeatureParticipate(
    const FeatureIdWithContext& oPath) const
{
    if (m_poTrigger->DoesFeatureParticipate(oPath))
        return FEATURE_IN_TRIGGER;
    if (m_poTarget->DoesFeatureParticipate(oPath))
        return FEATURE_IN_TARGET;
    return FEATURE_NOT_PARTICIPATING;
}

ConstraintMkII::DisableScopeEnum ConstraintMkII::GetDisableScope() const
{
    // The comparison relies on the enumerators between these two bounds being contiguous; a new
    // one placed between them would also count as disabling the whole feature. Whatever is neither
    // in the range nor "nothing" falls back to disabling values.
    const std::int32_t e = m_poOptions->GetDisableBehaviorEnum();
    if (e >= ConstraintMkIIOptions::DBE_DISABLE_CONTROLS &&
        e <= ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR)
        return DS_FEATURE;
    if (e == ConstraintMkIIOptions::DBE_DISABLE_NOTHING)
        return DS_NOTHING;
    return DS_VALUES;
}

// A count made in an earlier cycle reads as 0 here without being reset; Run does the actual reset
// when it first executes in the new cycle.
std::uint32_t ConstraintMkII::GetRunCount() const
{
    return m_uiRunCycle == m_poEngine->GetCycle() ? m_uiRunCount : 0;
}

// Counts the run, checks the cap, opens the mass-set bracket, asks whether the constraint is
// applicable and hands over to the pass for its type. The outcome is stored only when the pass has
// returned.
void ConstraintMkII::Run()
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_EXECUTE_CONSTRAINT);
    if (const std::uint64_t uiCycle = m_poEngine->GetCycle(); m_uiRunCycle != uiCycle)
    {
        m_uiRunCycle = uiCycle;
        m_uiRunCount = 0;
    }
    ++m_uiRunCount;
    // The first run of a cycle re-arms the log entry, so reaching the cap is reported once per
    // cycle rather than once per constraint.
    if (m_uiRunCount == 1)
        m_fCapLogged = false;
    // Limits how often constraints that keep setting each other off can run in one cycle. Exactly
    // kMaxRunsPerCycle runs do work; the next one logs and returns, and later ones return
    // silently. The results of the last full run stay in place.
    if (m_uiRunCount > kMaxRunsPerCycle)
    {
        if (!m_fCapLogged)
        {
            m_fCapLogged = true;
            std::clog << "ConstraintMkII: constraint " << m_uiNumber << " reached "
                      << kMaxRunsPerCycle << " runs in one cycle\n";
        }
        return;
    }
    // Opened before IsApplicable because that call can itself withdraw the constraint and so touch
    // the target. Every return below closes the bracket through the destructor.
    MassSetScope oBracket(m_poEngine->GetHost());
    if (!IsApplicable())
        return;
    // The passes only ever lower fApplied and only ever raise fCapability, so these starting
    // values stand unless a pass says otherwise.
    bool fApplied = true, fCapability = false;
    switch (m_poOptions->GetConstraintType())
    {
        case ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION:
            RestrictionPass(fApplied, fCapability, false);
            break;
        case ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION:
            RestrictionPass(fApplied, fCapability, true);
            break;
        case ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE:
            PreferencePass(fApplied);
            break;
        case ConstraintMkIIOptions::CT_INTERATTRIBUTE_SYNCHRONIZATION:
            SynchronizationPass(fApplied);
            break;
        default:
            break;
    }
    // Stored after the pass on purpose: while a pass runs, m_fHasRun and m_fApplied still describe
    // the previous run, and the passes use them to decide whether there is something to withdraw.
    m_fHasRun = true;
    m_fApplied = fApplied;
    m_fCapabilityLevel = fCapability;
}

// Adds this constraint as the originator of the request. The priority and the failed condition are
// passed by reference, and EnforcingPass reads them afterwards to decide which side to force.
IConditionMkII::RectifyConditionResultEnum ConstraintMkII::AttemptOn(
    IConditionMkII& oCondition, ConditionStateEnum eRequest, bool fForce,
    IConditionMkII::RectifyConditionEnum eHow, FeaturePriority& oPriority,
    SharedPtr<IConditionMkII>& poFailed)
{
    return oCondition.AttemptToRectifyCondition(eRequest, this, fForce, eHow, oPriority, poFailed);
}

// Takes back this constraint's effect by asking the target for the "not applicable" state;
// priority and failed condition are discarded. The flags m_fApplied and m_fEngaged are left to the
// callers.
void ConstraintMkII::Withdraw()
{
    FeaturePriority o;
    SharedPtr<IConditionMkII> po;
    AttemptOn(*m_poTarget, CONDITION_NOT_APPLICABLE, false, IConditionMkII::RCE_TRY, o, po);
}

// Not a pure query: when the trigger's feature or all its values are unsupported, it withdraws
// what an earlier run applied.
bool ConstraintMkII::IsApplicable()
{
    const auto s = m_poTrigger->GetConditionExecutableState();
    if (s == IConditionMkII::CES_INVALID_FEATURE_UNSUPPORTED ||
        s == IConditionMkII::CES_INVALID_ONLY_UNSUPPORTED_VALUES)
    {
        if (m_fHasRun && m_fApplied)
        {
            Withdraw();
            // Clearing the flag keeps the next run from withdrawing the same effect again.
            m_fApplied = false;
        }
        return false;
    }
    const auto t = m_poTarget->GetConditionExecutableState();
    if (t == IConditionMkII::CES_INVALID_FEATURE_UNSUPPORTED)
        return false;
    if (t == IConditionMkII::CES_INVALID_ONLY_UNSUPPORTED_VALUES)
    {
        // A target with only unsupported values is still worth a pass if the trigger's lowest
        // priority starts with the fixed-feature component. The emptiness test must come first, as
        // it protects the access to element 0.
        const FeaturePriority o = m_poTrigger->GetLowestPriority();
        return !o.IsEmpty() && o.GetComponents()[0] == FeaturePriority::kFixedFeature;
    }
    return true;
}

// Needs both sides applicable; if either is not, an engaged constraint is withdrawn. Otherwise the
// trigger's state picks the action: false withdraws, true enforces, always true may restrict the
// target for good. With fDefault the target is never restricted for good.
void ConstraintMkII::RestrictionPass(bool& fApplied, bool& fCapability, bool fDefault)
{
    const bool fA2 = m_poTarget->AreFeaturesApplicable();
    bool fA1 = false;
    if (!fA2)
    {
        if (m_fEngaged)
        {
            Withdraw();
            m_fEngaged = false;
        }
    }
    else
    {
        // The trigger is asked only once the target is known to be applicable.
        fA1 = m_poTrigger->AreFeaturesApplicable();
        if (!fA1 && m_fEngaged)
        {
            Withdraw();
            m_fEngaged = false;
        }
    }
    bool fActive = false;
    ConditionStateEnum eS1 = CONDITION_NOT_APPLICABLE, eS2 = CONDITION_FALSE;
    Pass oPass;
    if (fA1 && fA2)
    {
        eS1 = m_poTrigger->EvaluateCondition();
        fActive = eS1 != CONDITION_ALWAYS_FALSE;
        if (fActive)
        {
            eS2 = m_poTarget->EvaluateCondition();
            // The target can never hold, so the only way to satisfy the restriction is a trigger
            // that never holds either. For a trigger that is true and a target that is always
            // false, the trigger is asked to become always false. A trigger that is always true
            // cannot yield and goes on to the switch.
            if (eS2 == CONDITION_ALWAYS_FALSE && eS1 != CONDITION_NOT_APPLICABLE &&
                eS1 != CONDITION_ALWAYS_TRUE && eS1 != CONDITION_ALWAYS_FALSE)
            {
                AttemptOn(*m_poTrigger, CONDITION_ALWAYS_FALSE, eS1 == CONDITION_FALSE,
                          IConditionMkII::RCE_FORCE, oPass.oP1, oPass.poF1);
                return;
            }
        }
        else
            eS1 = CONDITION_NOT_APPLICABLE;
    }
    if (fActive)
    {
        switch (eS1)
        {
            case CONDITION_FALSE:
                // Only an effect left by the previous run needs withdrawing; a trigger that stays
                // false does this once, because this run then records the constraint as not
                // applied.
                if (m_fHasRun && m_fApplied)
                    Withdraw();
                fApplied = false;
                break;
            case CONDITION_TRUE:
            case CONDITION_TRUE_BY_JOB_LEVEL_VALUE:
                EnforcingPass(oPass, eS1, eS2, fApplied, fCapability, fDefault);
                break;
            case CONDITION_ALWAYS_TRUE:
                // A default restriction passes on plain true instead of always true, so it acts as
                // it would for an ordinary true trigger.
                if (fDefault)
                    EnforcingPass(oPass, CONDITION_TRUE, eS2, fApplied, fCapability, true);
                else if (eS2 != CONDITION_ALWAYS_TRUE)
                {
                    // The target is asked for always true unless capability removal is prevented
                    // or the target is a disable condition; then it is asked for plain true. A
                    // target that is already always true needs no request and is just reported as
                    // capability level.
                    const bool fPlain =
                        m_poOptions->GetAllowOrPreventCapabilityRemovalEnum() ==
                            ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL ||
                        m_poTarget->GetDerivedClassEnum() == IConditionMkII::DCE_DISABLE_CONDITION;
                    AttemptOn(*m_poTarget, fPlain ? CONDITION_TRUE : CONDITION_ALWAYS_TRUE,
                              eS2 != CONDITION_FALSE, IConditionMkII::RCE_FORCE, oPass.oP2,
                              oPass.poF2);
                    fCapability = true;
                }
                else
                    fCapability = true;
                break;
            default:
                break;
        }
    }
    // Engaged means that both sides were applicable and the trigger could still hold, not that the
    // target is restricted. With a false trigger the constraint is engaged but not applied.
    m_fEngaged = fActive;
    if (!fActive)
        fApplied = false;
}

// Settles a true trigger against its target. The side expected to give way is tried first, then
// the other, and force is used only when trying has failed. In these priority comparisons the side
// that ranks higher is the one that yields.
void ConstraintMkII::EnforcingPass(Pass& oPass, ConditionStateEnum eRequest, ConditionStateEnum eS2,
                                   bool& fApplied, bool& fCapability, bool fDefault)
{
    using R = IConditionMkII;
    // The target does not contradict the trigger, so nobody has to give way. The request is
    // repeated with the caller's state, which keeps the distinction of a trigger that is true by a
    // job-level value.
    if (eS2 != CONDITION_FALSE)
    {
        AttemptOn(*m_poTarget, eRequest, true, R::RCE_TRY, oPass.oP2, oPass.poF2);
        fCapability = true;
        return;
    }
    // A disable condition gives way whatever the priorities are. For other targets the trigger
    // yields only if it ranks strictly higher; on equal priorities the target does.
    bool fTargetGivesWay = true;
    if (m_poTarget->GetDerivedClassEnum() != R::DCE_DISABLE_CONDITION &&
        FeaturePriority::IsHigherThan(m_poTrigger->GetLowestPriority(),
                                      m_poTarget->GetLowestPriority()))
        fTargetGivesWay = false;
    // Used whenever the trigger gave way: the restriction no longer holds, so the target's cached
    // states are dropped and the run counts as not applied.
    auto ClearTarget = [&]()
    {
        m_poTarget->ClearCachedFeatureAndValueStates(this, false);
        fApplied = false;
    };
    if (fTargetGivesWay)
    {
        if (AttemptOn(*m_poTarget, CONDITION_TRUE, false, R::RCE_TRY, oPass.oP2, oPass.poF2) !=
            R::RCR_NOT_RECTIFIED)
        {
            fCapability = true;
            return;
        }
        // A default restriction stops after the attempt; it neither forces the target nor changes
        // the trigger.
        if (fDefault)
            return;
        // The failed attempt may not have named a condition, and the calls below dereference this
        // pointer, so the whole target stands in.
        if (!oPass.poF2.Get())
            oPass.poF2 = m_poTarget;
        // The trigger gets a chance only if it ranks above the priority that blocked the target.
        // On a tie, or with no priority reported, the target is forced.
        if (oPass.oP2.IsEmpty() ||
            !FeaturePriority::IsHigherThan(m_poTrigger->GetLowestPriority(), oPass.oP2))
        {
            AttemptOn(*oPass.poF2, CONDITION_TRUE, false, R::RCE_FORCE, oPass.oP2, oPass.poF2);
            fCapability = true;
            return;
        }
        if (AttemptOn(*m_poTrigger, CONDITION_FALSE, false, R::RCE_TRY, oPass.oP1, oPass.poF1) !=
            R::RCR_NOT_RECTIFIED)
        {
            ClearTarget();
            return;
        }
        // Both sides have refused, so their blocking priorities decide. If the trigger's ranks
        // lower, the target is forced; if they are equal, the trigger is.
        if (oPass.oP2.IsEmpty() || FeaturePriority::IsLowerThan(oPass.oP1, oPass.oP2))
        {
            AttemptOn(*oPass.poF2, CONDITION_TRUE, false, R::RCE_FORCE, oPass.oP2, oPass.poF2);
            fCapability = true;
        }
        else
        {
            if (!oPass.poF1.Get())
                oPass.poF1 = m_poTrigger;
            AttemptOn(*oPass.poF1, CONDITION_FALSE, false, R::RCE_FORCE, oPass.oP1, oPass.poF1);
            ClearTarget();
        }
        return;
    }
    // Here the trigger would have to give way, which a default restriction does not ask for, so it
    // leaves both sides alone.
    if (fDefault)
        return;
    if (AttemptOn(*m_poTrigger, CONDITION_FALSE, false, R::RCE_TRY, oPass.oP1, oPass.poF1) !=
        R::RCR_NOT_RECTIFIED)
    {
        ClearTarget();
        return;
    }
    // Set before the branches because both forced trigger attempts below dereference it.
    if (!oPass.poF1.Get())
        oPass.poF1 = m_poTrigger;
    // The trigger is forced straight away if it reported no priority or its blocking priority
    // ranks above the target's lowest; otherwise the target is tried first.
    if (oPass.oP1.IsEmpty() ||
        FeaturePriority::IsHigherThan(oPass.oP1, m_poTarget->GetLowestPriority()))
    {
        AttemptOn(*oPass.poF1, CONDITION_FALSE, false, R::RCE_FORCE, oPass.oP1, oPass.poF1);
        ClearTarget();
        return;
    }
    if (AttemptOn(*m_poTarget, CONDITION_TRUE, false, R::RCE_TRY, oPass.oP2, oPass.poF2) !=
        R::RCR_NOT_RECTIFIED)
    {
        fCapability = true;
        return;
    }
    // Same tie rule as in the other branch: equal blocking priorities force the trigger, and only
    // a strictly lower one on the trigger's side forces the target.
    if (FeaturePriority::IsLowerThan(oPass.oP1, oPass.oP2))
    {
        if (!oPass.poF2.Get())
            oPass.poF2 = m_poTarget;
        AttemptOn(*oPass.poF2, CONDITION_TRUE, false, R::RCE_FORCE, oPass.oP2, oPass.poF2);
        fCapability = true;
    }
    else
    {
        AttemptOn(*oPass.poF1, CONDITION_FALSE, false, R::RCE_FORCE, oPass.oP1, oPass.poF1);
        ClearTarget();
    }
}

// Only tries and never forces, so a preference can go unmet. It has no capability result either.
void ConstraintMkII::PreferencePass(bool& fApplied)
{
    // Held in a local so that the deferral lasts until the pass returns, on whichever path.
    const std::unique_ptr<DeferSettingsNotifications> poDefer =
        m_poEngine->GetHost().GetDeferSettingsNotifications();
    if (!m_poTarget->AreFeaturesApplicable() || !m_poTrigger->AreFeaturesApplicable())
    {
        if (m_fEngaged)
        {
            Withdraw();
            m_fEngaged = false;
        }
        return;
    }
    const auto c1 = m_poTrigger->IsValueChanged();
    const auto c2 = m_poTarget->IsValueChanged();
    const ConditionStateEnum s1 = m_poTrigger->EvaluateCondition();
    const ConditionStateEnum s2 = m_poTarget->EvaluateCondition();
    Pass oPass;
    // The flag is false only if the target is currently false, was not itself changed and the
    // trigger is not reported as unchanged. Unlike a restriction, a trigger that is true by a
    // job-level value takes the other branch.
    if (s1 == CONDITION_TRUE || s1 == CONDITION_ALWAYS_TRUE)
        AttemptOn(*m_poTarget, s1,
                  c2 == IConditionMkII::VCE_CHANGED || c1 == IConditionMkII::VCE_NOT_CHANGED ||
                      s2 != CONDITION_FALSE,
                  IConditionMkII::RCE_TRY, oPass.oP2, oPass.poF2);
    else
    {
        fApplied = false;
        // Withdraws only if the trigger may have changed and the target was not changed itself,
        // and only what the previous run applied.
        if (c2 != IConditionMkII::VCE_CHANGED && c1 != IConditionMkII::VCE_NOT_CHANGED &&
            m_fHasRun && m_fApplied)
            Withdraw();
    }
    m_fEngaged = true;
}

// Pushes the trigger's truth to a target that is false, using force. It makes no withdrawal,
// neither when a side is inapplicable nor when the trigger turns false.
void ConstraintMkII::SynchronizationPass(bool& fApplied)
{
    if (!m_poTarget->AreFeaturesApplicable() || !m_poTrigger->AreFeaturesApplicable())
    {
        m_fEngaged = false;
        return;
    }
    // With neither side changed there is nothing to bring into line, so the conditions are not
    // even evaluated. A change on one side is enough to go on: if only the target moved to false
    // while the trigger is true, the target is forced back.
    if (m_poTrigger->IsValueChanged() == IConditionMkII::VCE_NOT_CHANGED &&
        m_poTarget->IsValueChanged() == IConditionMkII::VCE_NOT_CHANGED)
    {
        m_fEngaged = true;
        return;
    }
    const ConditionStateEnum s1 = m_poTrigger->EvaluateCondition();
    const ConditionStateEnum s2 = m_poTarget->EvaluateCondition();
    Pass oPass;
    if (s1 == CONDITION_TRUE || s1 == CONDITION_ALWAYS_TRUE)
    {
        if (s2 == CONDITION_FALSE)
            AttemptOn(*m_poTarget, s1, false, IConditionMkII::RCE_FORCE, oPass.oP2, oPass.poF2);
    }
    else
        fApplied = false;
    m_fEngaged = true;
}
