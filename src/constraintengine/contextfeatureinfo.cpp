// ContextFeatureInfo: the specified state of a collection, its rectification
// and roll-back, and the records of the constraints that restrict it.
#include "constraintengine/contextfeatureinfo.h"

#include "constraintengine/constraintmkii.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/settings/settingscontext.h"

using namespace DataModelIds;

namespace
{

/// Whether the value is a list of values (the value of a list of collections).
bool IsListValue(const SharedPtr<AttributeValue>& poValue)
{
    // The null test must come first, as the type is read through the pointer.
    return poValue.Get() && poValue->GetAttributeValueType() == AVTE_LISTOFVALUES;
}

}  // namespace

ContextFeatureInfo::ContextFeatureInfo(const FeatureIdWithContext& oPath,
                                       ConstraintEngineMkII* poEngine)
    : FeatureInfo(FIK_CONTEXT, oPath, poEngine)
{
}

bool ContextFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& poValue)
{
    // A null value and an option holding VAL_UNSPECIFIED both mean unspecified. The type is tested
    // before the cast, since the static_cast is valid only for an option value.
    const bool fUnspecified = !poValue.Get() || (poValue->GetAttributeValueType() == AVTE_OPTION &&
                                                 static_cast<const OptionValue&>(*poValue)
                                                         .GetValueIdValueIncludeUnspecified()
                                                         .GetValueEnum() == VAL_UNSPECIFIED);
    // Unspecified is the only value accepted here, and a required feature refuses even that.
    return fUnspecified && !IsFeatureRequired();
}

std::int32_t ContextFeatureInfo::EvaluateComparison(tagComparisonEnum eComparison,
                                                    const SharedPtr<AttributeValue>& poValue,
                                                    const ConditionOptions& oOptions)
{
    // Only the unspecified state can decide a comparison here; whatever the helper leaves
    // undecided counts as true.
    const std::int32_t i = EvaluateUnspecifiedComparison(eComparison, poValue, oOptions);
    return i == CMP_NOT_DECIDED ? CMP_TRUE : i;
}

// Files the constraint under the state it enforces, or takes it out when it is no longer in force.
// EQUAL_TO goes into the set passed in, whose members hold the feature unspecified; other
// comparisons go into the sets that disable the unspecified state.
void ContextFeatureInfo::RecordRestriction(ConditionStateEnum eState, tagComparisonEnum eComparison,
                                           const ConstraintMkII* poConstraint,
                                           ConstraintSet& oSpecifiedBy)
{
    // Covers every type except a plain restriction, so it is wider than the flag of the same name
    // in AttemptToRectify.
    const bool fDefault = poConstraint->GetOptions().GetConstraintType() !=
                          ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION;
    // Folded into one state so that the test for being in force needs a single comparison.
    if (eState == CONDITION_ALWAYS_TRUE)
        eState = CONDITION_TRUE;
    const bool fInTarget = IsInTarget(poConstraint);
    // The sides mirror each other: a target is held when the condition is true, a feature outside
    // the target when it is false. Any other state, such as not applicable, counts as not in force
    // and removes the record.
    const bool fInForce =
        (fInTarget && eState == CONDITION_TRUE) || (!fInTarget && eState == CONDITION_FALSE);
    if (eComparison != EQUAL_TO)
    {
        if (fDefault)
            fInForce ? AddLightUnspecifiedConstraint(poConstraint)
                     : RemoveLightUnspecifiedConstraint(poConstraint);
        else
            fInForce ? AddUnspecifiedDisablingConstraint(poConstraint)
                     : RemoveUnspecifiedDisablingConstraint(poConstraint);
        return;
    }
    bool fChanged = false;
    UpdateConstraintSet(oSpecifiedBy, poConstraint, fInForce, fChanged);
    // Listeners are told only when the set really changed, so recording the same constraint again
    // stays silent.
    if (fChanged)
        GetHost().NotifyFeatureChange(
            SharedSettingIdWithContextPtr(GetFeatureIdWithContext().Clone().release()),
            FeatureChangeId(FEAT_CHANGE_OPTIONS_STATE_CHANGED));
}

// Moves the feature to the state the constraint asks for, or rolls an earlier change back when the
// condition is not applicable. It returns false only when fnDecide refuses a change, and then
// neither the host call nor the final recording happens. With fRecordOnly the specified state is
// left alone.
bool ContextFeatureInfo::AttemptToRectify(ConditionStateEnum eState, tagComparisonEnum eComparison,
                                          const SharedPtr<AttributeValue>&, const ConditionOptions&,
                                          const ConstraintMkII* poConstraint, bool fRecordOnly,
                                          bool fForce, bool fNoteChange,
                                          FeaturePriority& oBlockingPriority)
{
    const bool fInTarget = IsInTarget(poConstraint);
    const auto eType = poConstraint->GetOptions().GetConstraintType();
    const bool fDefault = eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION;
    if (fInTarget && eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE)
    {
        // The old preference is dropped first, so a constraint whose condition no longer holds
        // does not linger in either preference set.
        ClearCachedFeatureAndValueStates(poConstraint, false);
        const bool fAdd = eState == CONDITION_TRUE || eState == CONDITION_ALWAYS_TRUE;
        bool fChanged = false;
        UpdateConstraintSet(
            eComparison == NOT_EQUAL_TO ? m_oSpecifiedPreferring : MutablePreferredUnspecified(),
            poConstraint, fAdd, fChanged);
    }
    // Decides whether a change may go ahead against the constraints that hold the current state.
    // Strong blockers are looked at first, default ones only when there are no strong ones.
    auto fnDecide = [&](const ConstraintSet& oBlocking, const ConstraintSet& oDefaultBlocking,
                        ConstraintSet& oRecordInto) -> int
    {
        // 1: go on and apply; 0: return false.
        if (oBlocking.empty())
        {
            // Only a default restriction can yield to other defaults, and only when the priority
            // comparison says so. It is then recorded without being applied.
            if (!oDefaultBlocking.empty() && fDefault &&
                FeaturePriority::IsLowerThan(GetLowestTriggerPriority(oDefaultBlocking),
                                             poConstraint->GetTrigger().GetLowestNaturalPriority()))
            {
                RecordRestriction(eState, eComparison, poConstraint, oRecordInto);
                return 0;
            }
            return 1;
        }
        // A default restriction never overrides a strong blocker, not even with fForce; it is only
        // recorded.
        if (fDefault)
        {
            RecordRestriction(eState, eComparison, poConstraint, oRecordInto);
            return 0;
        }
        // The caller learns the blocking priority only on this path. The other refusals leave
        // oBlockingPriority as it was.
        if (!fForce)
        {
            oBlockingPriority = GetLowestTriggerPriority(oBlocking);
            return 0;
        }
        return 1;
    };
    if (!fRecordOnly)
    {
        if (eState == CONDITION_NOT_APPLICABLE)
        {
            const SharedPtr<FeatureInfo> poParent = GetParentFeatureInfo();
            const SharedPtr<AttributeValue>& poPrevious = GetPreviousValue();
            // Roll-back needs a recorded previous value, a constraint that allows it and no block
            // on the feature. A parent, if there is one, must be a feature job or be specified
            // itself.
            if ((!poParent.Get() || poParent->GetFeatureIdWithContext().IsFeatJob() ||
                 poParent->IsValueSpecified()) &&
                poConstraint->GetOptions().GetAllowOrPreventRollbackEnum() ==
                    ConstraintMkIIOptions::RB_ALLOW_ROLLBACK &&
                poPrevious.Get() && !IsRollbackBlocked())
            {
                // Held until the end of this block, so it spans the host changes made below.
                const std::unique_ptr<DeferSettingsNotifications> poDefer =
                    GetHost().GetDeferSettingsNotifications();
                // A previous value that is not a boolean counts as not having been specified. The
                // type test must precede the cast.
                const bool fWasSpecified = poPrevious->GetAttributeValueType() == AVTE_BOOLEAN &&
                                           static_cast<const BooleanValue&>(*poPrevious).GetValue();
                const FeatureIdWithContext& oPath = GetFeatureIdWithContext();
                // Go to unspecified if that was the earlier state, or if recorded constraints
                // still hold the feature unspecified, whatever the earlier state was.
                if (!fWasSpecified || !m_oSpecifiedByRestriction.empty() ||
                    !m_oSpecifiedByDefaultRestriction.empty())
                {
                    // Constraints that disable the unspecified state, strong or default, stop this
                    // direction.
                    if (IsValueSpecified() && GetUnspecifiedDisablingConstraints().empty() &&
                        GetLightUnspecifiedConstraints().empty())
                    {
                        const SharedPtr<AttributeValue> poCurrent = GetSpecifiedValue();
                        if (IsListValue(poCurrent))
                        {
                            // A list of collections is unspecified by having no
                            // item: the host stores the emptied list.
                            const std::unique_ptr<AttributeValue> poEmpty = poCurrent->Clone();
                            static_cast<ListOfValues&>(*poEmpty).DeleteAllAttributes();
                            GetHost().SetCurrentValue(oPath, *poEmpty,
                                                      poConstraint->GetConstraintNumber());
                            // The host's value has just changed, so the cached value, the item
                            // count and the records made for the old state no longer apply.
                            InvalidateCachedValue();
                            if (fNoteChange)
                                MutableChangedBy().insert(poConstraint);
                        }
                        else
                        {
                            GetHost().SetSpecified(oPath, false,
                                                   poConstraint->GetConstraintNumber(), true);
                            InvalidateCachedValue();
                        }
                    }
                }
                else if (!IsValueSpecified() && !IsListValue(GetSpecifiedValue()))
                {
                    // A list is left out of this direction: its specified state comes from its
                    // items, which a boolean previous value cannot bring back.
                    GetHost().SetSpecified(oPath, true, poConstraint->GetConstraintNumber(), true);
                    InvalidateCachedValue();
                }
            }
        }
        else
        {
            // EQUAL_TO stands for "is unspecified". A true EQUAL_TO and a false NOT_EQUAL_TO
            // therefore ask for the same state. CONDITION_ALWAYS_TRUE matches neither flag, so it
            // changes nothing here.
            const bool fTowardsUnspecified =
                (eState == CONDITION_TRUE && eComparison == EQUAL_TO) ||
                (eState == CONDITION_FALSE && eComparison == NOT_EQUAL_TO);
            const bool fTowardsSpecified =
                (eState == CONDITION_FALSE && eComparison == EQUAL_TO) ||
                (eState == CONDITION_TRUE && eComparison == NOT_EQUAL_TO);
            bool fApply = false;
            if (fTowardsUnspecified && IsValueSpecified())
            {
                // Leaving the specified state is blocked by constraints that disable unspecified;
                // the opposite direction below is blocked by those that hold the feature
                // unspecified.
                if (!fnDecide(GetUnspecifiedDisablingConstraints(),
                              GetLightUnspecifiedConstraints(), m_oSpecifiedByDefaultRestriction))
                    return false;
                fApply = true;
            }
            else if (fTowardsSpecified && !IsValueSpecified())
            {
                if (!fnDecide(m_oSpecifiedByRestriction, m_oSpecifiedByDefaultRestriction,
                              m_oSpecifiedByDefaultRestriction))
                    return false;
                fApply = true;
            }
            if (fApply)
            {
                // Read before the host call, because it supplies both the new state and the one to
                // remember. An unspecified feature gives false: the host is told true, and
                // BooleanValue(false) is kept for a later roll-back.
                const bool fSpecifiedNow = IsValueSpecified();
                GetHost().SetSpecified(GetFeatureIdWithContext(), !fSpecifiedNow,
                                       poConstraint->GetConstraintNumber(), true);
                // Only the first change stores a previous value, so roll-back returns to the state
                // before the first rectification, not to one in between.
                if (!GetPreviousValue().Get())
                    RecordPreviousValue(SharedPtr<AttributeValue>(new BooleanValue(fSpecifiedNow)));
            }
        }
    }
    // Comes after the roll-back, whose InvalidateCachedValue empties the record sets; recorded
    // earlier, the entry would be lost. Plain restrictions are recorded here, except when
    // fNoteChange and fRecordOnly are both set.
    if (fInTarget && !(fNoteChange && fRecordOnly) &&
        eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION)
        RecordRestriction(eState, eComparison, poConstraint, m_oSpecifiedByRestriction);
    return true;
}

void ContextFeatureInfo::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                                          bool fFlag)
{
    // With the flag set, the records stay as long as the trigger is not released. Without it they
    // are dropped unconditionally.
    if (fFlag && !IsTriggerReleased(poConstraint))
        return;
    // The erase counts are added rather than joined with ||, which would skip the second erase
    // once the first had removed something.
    const bool fChanged = (m_oSpecifiedByRestriction.erase(poConstraint) +
                           m_oSpecifiedByDefaultRestriction.erase(poConstraint)) != 0;
    if (fChanged)
        GetHost().NotifyFeatureChange(
            SharedSettingIdWithContextPtr(GetFeatureIdWithContext().Clone().release()),
            FeatureChangeId(FEAT_CHANGE_OPTIONS_STATE_CHANGED));
    m_oSpecifiedPreferring.erase(poConstraint);
    FeatureInfo::ClearCachedFeatureAndValueStates(poConstraint, fFlag);
}

void ContextFeatureInfo::ApplyCapabilityConstraint(tagComparisonEnum eComparison,
                                                   const SharedPtr<AttributeValue>&,
                                                   const ConditionOptions&,
                                                   const ConstraintMkII* poConstraint)
{
    // A constraint that prevents capability removal changes nothing here, neither removing the
    // feature nor making it required.
    if (poConstraint->GetOptions().GetAllowOrPreventCapabilityRemovalEnum() !=
        ConstraintMkIIOptions::CRE_ALLOW_CAPABILITY_REMOVAL)
        return;
    // EQUAL_TO asks for unspecified, which takes the capability away; NOT_EQUAL_TO makes the
    // feature required instead. The support and requirement tests keep a repeated call from doing
    // the work twice.
    if (eComparison == EQUAL_TO && IsFeatureSupported())
    {
        GetHost().RemoveFeatureCapability(GetFeatureIdWithContext());
        ResetCachedStatesAndPriority();
    }
    else if (eComparison == NOT_EQUAL_TO && !IsFeatureRequired())
        GetHost().AddRequiredFeatureToParent(GetFeatureIdWithContext());
}

bool ContextFeatureInfo::CanComparisonBeSatisfied(tagComparisonEnum,
                                                  const SharedPtr<AttributeValue>&,
                                                  const ConditionOptions&)
{
    // Any comparison is taken as satisfiable, without looking at the value or the options.
    return true;
}

void ContextFeatureInfo::InvalidateCachedValue()
{
    // Keeps the last count that was really read. With 3 items known, the first call stores 3 as
    // the previous count; a second call without a read in between leaves it at 3.
    if (m_fItemsKnown)
        m_uiPreviousItems = m_uiItems;
    m_fItemsKnown = false;
    // Records belong to the value being dropped and have to be made again, so a caller that
    // records must do so after this call.
    m_oSpecifiedByRestriction.clear();
    m_oSpecifiedByDefaultRestriction.clear();
    m_oSpecifiedPreferring.clear();
    FeatureInfo::InvalidateCachedValue();
}

// The count is read on first use and kept until InvalidateCachedValue clears the known flag.
std::uint32_t ContextFeatureInfo::GetNumberOfListItems()
{
    if (!m_fItemsKnown)
    {
        // The feature job test comes first, so the setting is not asked for its syntax on such a
        // path. Anything but a list of values counts as 0 without a call to the host.
        m_uiItems =
            GetFeatureIdWithContext().IsFeatJob() ||
                    GetFeatureIdWithContext().GetSetting().GetUniqueSyntax() != AVTE_LISTOFVALUES
                ? 0
                : GetHost().GetNumberOfListItems(GetFeatureIdWithContext());
        m_fItemsKnown = true;
    }
    return m_uiItems;
}
