// OptionFeatureInfo: comparison of a single option value, the choice of a
// replacement in its fixed candidate order, release and roll-back, and the
// capability steps.
#include "constraintengine/optionfeatureinfo.h"

#include "constraintengine/constraintmkii.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/settings/settingscontext.h"

using namespace DataModelIds;

namespace
{

// Accepts null and answers false for it, so callers can pass the result of a getter directly. A
// true answer is what permits the cast in IdOf.
bool IsOption(const AttributeValue* po)
{
    return po && po->GetAttributeValueType() == AVTE_OPTION;
}

// The cast is unchecked, so the caller must first have established through IsOption that the value
// is an option, or have created it as an OptionValue itself.
ValueId IdOf(const AttributeValue& o)
{
    return static_cast<const OptionValue&>(o).GetValueIdValueIncludeUnspecified();
}

// Separates the two constraint types that mark values as restricted from the others. A preference
// is not among them; its marks are kept by UpdatePreferredValues.
bool IsRestriction(ConstraintMkIIOptions::ConstraintType e)
{
    return e == ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION ||
           e == ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION;
}

}  // namespace

OptionFeatureInfo::OptionFeatureInfo(const FeatureIdWithContext& oPath,
                                     ConstraintEngineMkII* poEngine)
    : OptionBaseFeatureInfo(oPath, poEngine)
{
}

// Reads the value through GetSpecifiedValue on first use and keeps the id until
// InvalidateCachedValue drops it. A missing, non-option or unspecified value yields
// VAL_UNSPECIFIED, so callers get an id in every case. The id is returned by value and therefore
// stays usable after the cache is dropped.
ValueId OptionFeatureInfo::GetCurrentValueId()
{
    if (!m_poCurrentValueId.Get())
    {
        const SharedPtr<AttributeValue> poValue = GetSpecifiedValue();
        if (IsOption(poValue.Get()))
        {
            ValueId oId = poValue->IsSpecified() ? IdOf(*poValue) : ValueId(VAL_UNSPECIFIED);
            // An option can count as specified and still carry the unspecified id. It is then
            // treated as having no value too.
            if (oId.GetValueEnum() == VAL_UNSPECIFIED)
                m_uiValueSpecified = TRI_NO;
            m_poCurrentValueId = SharedPtr<ValueId>(new ValueId(oId));
        }
        else
            m_poCurrentValueId = SharedPtr<ValueId>(new ValueId(VAL_UNSPECIFIED));
    }
    return *m_poCurrentValueId;
}

// Compares ids only. An unspecified feature may borrow the job-level value when the options ask
// for it, and the result then says so. For example, with no value here and 12 at job level,
// EQUAL_TO 12 gives CMP_TRUE_BY_JOB_LEVEL, while NOT_EQUAL_TO 12 gives CMP_FALSE.
std::int32_t OptionFeatureInfo::EvaluateComparison(tagComparisonEnum eComparison,
                                                   const SharedPtr<AttributeValue>& poValue,
                                                   const ConditionOptions& oOptions)
{
    // Options have no order, so a comparison other than equality or inequality counts as
    // fulfilled, whatever poValue holds. This test comes before the check of the value's type.
    if (eComparison != EQUAL_TO && eComparison != NOT_EQUAL_TO)
        return CMP_TRUE;
    ValueId oCompared = GetCurrentValueId();
    bool fJobLevel = false;
    const SharedPtr<FeatureInfo>& poJob = GetJobLevelFeatureInfo();
    if (poJob.Get() && !IsValueSpecified() &&
        oOptions.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() ==
            ConditionOptions::USE_JOB_LEVEL_VALUE &&
        poJob->GetFeatureInfoKindEnum() == FIK_OPTION)
    {
        // The cast relies on the FIK_OPTION test in the condition above; a job-level feature of
        // another kind must not get here.
        oCompared = static_cast<OptionFeatureInfo&>(*poJob).GetCurrentValueId();
        fJobLevel = true;
    }
    if (!IsOption(poValue.Get()))
        return CMP_FALSE;
    const ValueId oValue = IdOf(*poValue);
    const bool fEqual = oCompared.GetValueEnum() == oValue.GetValueEnum();
    // Leaves when the comparison does not hold: for EQUAL_TO when the ids differ, for NOT_EQUAL_TO
    // when they match. Everything below deals with a comparison that holds.
    if (eComparison == EQUAL_TO ? !fEqual : fEqual)
        return CMP_FALSE;
    // Tested before fixedness, so a result that rests on the job-level value is not reported as
    // CMP_TRUE_FIXED.
    if (fJobLevel)
        return CMP_TRUE_BY_JOB_LEVEL;
    return IsValueFixed(oValue) ? CMP_TRUE_FIXED : CMP_TRUE;
}

// Wraps the single value in a set so that one implementation serves both forms. A value that is
// null or not an option leaves the set empty, and the set method then takes its search path
// instead of the single-value one.
bool OptionFeatureInfo::AttemptToRectify(ConditionStateEnum eState, tagComparisonEnum eComparison,
                                         const SharedPtr<AttributeValue>& poValue,
                                         const ConditionOptions& oOptions,
                                         const ConstraintMkII* poConstraint, bool fRecordOnly,
                                         bool fForce, bool fNoteChange,
                                         FeaturePriority& oBlockingPriority)
{
    SharedPtr<ValSet> poSet(new ValSet());
    if (IsOption(poValue.Get()))
        poSet->Add(IdOf(*poValue));
    return AttemptToRectifyToValSet(eState, eComparison, poSet, oOptions, poConstraint, fRecordOnly,
                                    fForce, fNoteChange, oBlockingPriority);
}

// Ranks one candidate by tests in a fixed order: membership in the set, support, hard restriction,
// default restriction. The first test that applies decides, so a value with both kinds of mark
// counts as CAND_RESTRICTED. With the set {3, 4} and fWantInSet false, candidate 3 fails at once,
// and an unmarked, supported 5 is CAND_FREE.
std::int32_t OptionFeatureInfo::ClassifyCandidate(
    const ValueId& oCandidate, const ValSet& oValues, bool fWantInSet,
    ConditionOptions::TreatmentOfUnspecifiedInSpecialPagesEnum eTreatment)
{
    ValueId oTested = oCandidate;
    const SharedPtr<FeatureInfo>& poJob = GetJobLevelFeatureInfo();
    // Under this treatment an unspecified candidate stands for whatever the job level holds, so
    // the job's value is the one tested. The caller still keeps the unspecified candidate itself
    // as its result.
    if (oCandidate.GetValueEnum() == VAL_UNSPECIFIED && poJob.Get() &&
        eTreatment == ConditionOptions::USE_JOB_LEVEL_VALUE &&
        poJob->GetFeatureInfoKindEnum() == FIK_OPTION)
        oTested = static_cast<OptionFeatureInfo&>(*poJob).GetCurrentValueId();
    if (oValues.Contains(oTested) != fWantInSet)
        return CAND_FAILS;
    ValueStateMap& oStates = GetValueStates();
    const auto it = oStates.find(oTested);
    // A value without an entry is unsupported, unless the feature takes user-defined values. Those
    // have no entry and thus no marks to look up.
    if (it == oStates.end())
        return SupportsUserDefinedValues() ? CAND_FREE : CAND_FAILS;
    // An entry alone only means that the value is supported. It is the constraints in its set that
    // restrict it, hence the test for emptiness.
    if (!it->second.empty())
        return CAND_RESTRICTED;
    const auto itDefault = GetDefaultRestrictedValues().find(oTested);
    if (itDefault != GetDefaultRestrictedValues().end() && !itDefault->second.empty())
        return CAND_DEFAULT_RESTRICTED;
    return CAND_FREE;
}

// Gathers candidates in order of desirability and returns true with the first free one. On false,
// poRestricted holds the restricted candidate whose disabling priority ranks highest, and
// poDefaultRestricted the first default-restricted one met; either may stay null. On true those
// two can also be filled from earlier candidates, so they only matter on false. A value listed
// twice does no harm, since the search stops at the first free hit.
bool OptionFeatureInfo::FindReplacementValue(const ValSet& oValues,
                                             const ConditionOptions& oOptions, bool fWantInSet,
                                             SharedPtr<OptionValue>& poResult,
                                             SharedPtr<OptionValue>& poRestricted,
                                             SharedPtr<OptionValue>& poDefaultRestricted,
                                             FeaturePriority& oRestrictedPriority)
{
    const auto eTreatment = oOptions.GetInterpretedTreatmentOfUnspecifiedInSpecialPages();
    std::vector<ValueId> voCandidates;
    const SharedPtr<AttributeValue> poPreferred = oOptions.GetPreferredAlternateValue();
    if (IsOption(poPreferred.Get()))
        voCandidates.push_back(IdOf(*poPreferred));
    for (const auto& oEntry : GetPreferredValues())
        voCandidates.push_back(oEntry.first);
    for (const SharedPtr<AttributeValue>& po :
         {GetPreviousValue(), GetDefaultValue(), GetSupplementalDefaultValue()})
        if (IsOption(po.Get()))
            voCandidates.push_back(IdOf(*po));
    // The complete value map comes last and in map order, so a value known only from here is taken
    // only if no preferred, previous or default value was free.
    for (const auto& oEntry : GetValueStates())
        voCandidates.push_back(oEntry.first);
    bool fHeld = false;
    for (const ValueId& oCandidate : voCandidates)
    {
        switch (ClassifyCandidate(oCandidate, oValues, fWantInSet, eTreatment))
        {
            case CAND_FREE:
                poResult = SharedPtr<OptionValue>(new OptionValue(oCandidate));
                return true;
            case CAND_RESTRICTED:
            {
                const FeaturePriority o = GetDisablingPriority(oCandidate);
                // The first restricted candidate is always kept. A later one replaces it when its
                // priority is higher or when the held priority is empty, so an empty priority does
                // not block a real one.
                if (!fHeld || oRestrictedPriority.IsEmpty() ||
                    FeaturePriority::IsHigherThan(o, oRestrictedPriority))
                {
                    poRestricted = SharedPtr<OptionValue>(new OptionValue(oCandidate));
                    oRestrictedPriority = o;
                    fHeld = true;
                }
                break;
            }
            case CAND_DEFAULT_RESTRICTED:
                // Only the first hit is kept, which preserves the candidate order: a
                // default-restricted previous value wins over one found in the value map.
                if (!poDefaultRestricted.Get())
                    poDefaultRestricted = SharedPtr<OptionValue>(new OptionValue(oCandidate));
                break;
            default:
                break;
        }
    }
    return false;
}

// Gives an empty priority for a value that has no entry, so callers need not check for support
// first.
FeaturePriority OptionFeatureInfo::GetDisablingPriority(const ValueId& oValue)
{
    const auto& oStates = GetValueStates();
    const auto it = oStates.find(oValue);
    return it == oStates.end() ? FeaturePriority() : GetLowestTriggerPriority(it->second);
}

FeaturePriority OptionFeatureInfo::GetDefaultRestrictionPriority(const ValueId& oValue)
{
    const auto it = GetDefaultRestrictedValues().find(oValue);
    return it == GetDefaultRestrictedValues().end() ? FeaturePriority()
                                                    : GetLowestTriggerPriority(it->second);
}

// Writes the value under the constraint's number. The cache is dropped after the write, because
// InvalidateCachedValue reads the value again at once for an immutable feature and would otherwise
// pick up the old one. poConstraint must not be null.
void OptionFeatureInfo::Apply(const OptionValue& oValue, const ConstraintMkII* poConstraint,
                              bool fNoteChange)
{
    GetHost().SetCurrentValue(GetFeatureIdWithContext(), oValue,
                              poConstraint->GetConstraintNumber());
    InvalidateCachedValue();
    if (fNoteChange)
        MutableChangedBy().insert(poConstraint);
}

// Runs in stages: record preferences, then either bring the value into line or release it, and
// finally update the restriction marks. False means the constraint could not be carried out or
// gave way to a stronger mark; these returns skip the last stage. With fRecordOnly the value is
// left alone and the result is true. poValues and poConstraint must not be null.
bool OptionFeatureInfo::AttemptToRectifyToValSet(
    ConditionStateEnum eState, tagComparisonEnum eComparison, const SharedPtr<ValSet>& poValues,
    const ConditionOptions& oOptions, const ConstraintMkII* poConstraint, bool fRecordOnly,
    bool fForce, bool fNoteChange, FeaturePriority& oBlockingPriority)
{
    const bool fInTarget = IsInTarget(poConstraint);
    const auto eType = poConstraint->GetOptions().GetConstraintType();
    const bool fDefaultRestriction =
        eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION;
    // Must come before the value is chosen, since FindReplacementValue takes its early candidates
    // from the preferred values and the roll-back test reads them as well.
    if (fInTarget && eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE)
        UpdatePreferredValues(eState, eComparison, poValues, poConstraint);
    const auto eTreatment = oOptions.GetInterpretedTreatmentOfUnspecifiedInSpecialPages();
    if (!fRecordOnly && eState != CONDITION_NOT_APPLICABLE)
    {
        // Says on which side of the set the new value must lie. A true condition with EQUAL_TO and
        // a false one with NOT_EQUAL_TO both need a member; a false condition with EQUAL_TO {3}
        // needs a value other than 3.
        const bool fWantInSet =
            ((eState == CONDITION_TRUE || eState == CONDITION_TRUE_BY_JOB_LEVEL_VALUE) &&
             eComparison == EQUAL_TO) ||
            (eState == CONDITION_FALSE && eComparison == NOT_EQUAL_TO);
        SharedPtr<OptionValue> poResult;
        bool fDecided = false;
        // With one permitted value there is nothing to search for, so preferred, previous and
        // default values are not consulted.
        if (fWantInSet && poValues->GetSize() == 1)
        {
            const ValueId oOnly = *poValues->GetValues().begin();
            const std::int32_t iClass = ClassifyCandidate(oOnly, *poValues, true, eTreatment);
            if (iClass == CAND_RESTRICTED)
            {
                // A default restriction does not override a hard one. The marks are updated here
                // because the return bypasses the common update at the end.
                if (fDefaultRestriction)
                {
                    UpdateRestrictedValues(eState, eComparison, poValues, poConstraint);
                    return false;
                }
                // Without force the hard restriction stands, and the caller learns the priority
                // that blocked the change. With fForce the value is written despite its marks.
                if (!fForce)
                {
                    oBlockingPriority = GetDisablingPriority(oOnly);
                    return false;
                }
            }
            else if (iClass == CAND_DEFAULT_RESTRICTED && fDefaultRestriction &&
                     FeaturePriority::IsLowerThan(
                         GetDefaultRestrictionPriority(oOnly),
                         poConstraint->GetTrigger().GetLowestNaturalPriority()))
            {
                UpdateRestrictedValues(eState, eComparison, poValues, poConstraint);
                return false;
            }
            poResult = SharedPtr<OptionValue>(new OptionValue(oOnly));
            fDecided = true;
        }
        if (!fDecided)
        {
            SharedPtr<OptionValue> poRestricted, poDefaultRestricted;
            FeaturePriority oHeld;
            if (!FindReplacementValue(*poValues, oOptions, fWantInSet, poResult, poRestricted,
                                      poDefaultRestricted, oHeld))
            {
                // No free and no default-restricted value was found. Only force helps now: it
                // takes the best restricted candidate, or a default-constructed OptionValue if
                // there was none. Otherwise the held priority is reported, which is empty when no
                // restricted candidate was met.
                if (!poDefaultRestricted.Get())
                {
                    if (!fForce)
                    {
                        oBlockingPriority = oHeld;
                        return false;
                    }
                    poResult = poRestricted.Get() ? poRestricted
                                                  : SharedPtr<OptionValue>(new OptionValue());
                }
                else if (fDefaultRestriction &&
                         FeaturePriority::IsLowerThan(
                             GetDefaultRestrictionPriority(IdOf(*poDefaultRestricted)),
                             poConstraint->GetTrigger().GetLowestNaturalPriority()))
                {
                    UpdateRestrictedValues(eState, eComparison, poValues, poConstraint);
                    return false;
                }
                else
                    poResult = poDefaultRestricted;
            }
        }
        if (!poResult.Get() && IsRestriction(eType))
            poResult = SharedPtr<OptionValue>(new OptionValue());
        if (poResult.Get())
        {
            const SharedPtr<AttributeValue> poBefore = GetSpecifiedValue();
            // Cloned before the write, so that the value recorded below is the one in place before
            // this change.
            SharedPtr<AttributeValue> poCopy(poBefore.Get() ? poBefore->Clone().release()
                                                            : nullptr);
            // Only a real change is written: rewriting the current value
            // would start another cycle for nothing.
            if (!poBefore.Get() || !IsValueSpecified() ||
                GetCurrentValueId().GetValueEnum() != IdOf(*poResult).GetValueEnum())
            {
                Apply(*poResult, poConstraint, fNoteChange);
                // Only the first change records a previous value. If constraints move the feature
                // from 1 to 2 and then to 3, the record stays at 1, and a roll-back returns there
                // and not to 2.
                if (!GetPreviousValue().Get())
                {
                    if (!poCopy.Get())
                    {
                        // A feature that had no value gets an unspecified option as its record.
                        // Roll-back accepts only an option, so without this there would be nothing
                        // to return to.
                        poCopy = SharedPtr<AttributeValue>(new OptionValue());
                        poCopy->SetIsSpecified(false);
                    }
                    RecordPreviousValue(poCopy);
                }
            }
        }
    }
    else if (!fRecordOnly)
    {
        // Release: roll back to the previous value when nothing speaks
        // against it.
        const SharedPtr<FeatureInfo> poParent = GetParentFeatureInfo();
        const SharedPtr<AttributeValue> poPrevious = GetPreviousValue();
        const ValueId oCurrent = GetCurrentValueId();
        // Every condition must hold: the parent is absent, is the job or has a value; the
        // constraint allows roll-back; a previous option is recorded; roll-back is not blocked;
        // and the current value is not a preferred one.
        if ((!poParent.Get() || poParent->GetFeatureIdWithContext().IsFeatJob() ||
             poParent->IsValueSpecified()) &&
            poConstraint->GetOptions().GetAllowOrPreventRollbackEnum() ==
                ConstraintMkIIOptions::RB_ALLOW_ROLLBACK &&
            IsOption(poPrevious.Get()) && !IsRollbackBlocked() &&
            !GetPreferredValues().count(oCurrent))
        {
            const ValueId oPrevious = IdOf(*poPrevious);
            SharedPtr<OptionValue> poChosen;
            if (oPrevious.GetValueEnum() != oCurrent.GetValueEnum())
            {
                // The sides are reversed compared with enforcing: the previous value must be one
                // that the constraint ruled out while it applied. After EQUAL_TO {5}, a previous 3
                // qualifies if it is free, whereas a previous 5 fails the membership test.
                if (ClassifyCandidate(oPrevious, *poValues, eComparison == NOT_EQUAL_TO,
                                      eTreatment) == CAND_FREE)
                    poChosen = SharedPtr<OptionValue>(new OptionValue(oPrevious));
            }
            else
            {
                const auto& oStates = GetValueStates();
                const auto it = oStates.find(oPrevious);
                // The feature already holds its previous value, so there is nothing to go back to.
                // If that value is free of hard restrictions but listed as default-restricted, a
                // free replacement is looked for instead.
                if (it != oStates.end() && it->second.empty() &&
                    GetDefaultRestrictedValues().count(oPrevious))
                {
                    SharedPtr<OptionValue> poR, poD;
                    FeaturePriority oHeld;
                    if (FindReplacementValue(*poValues, oOptions, eComparison == NOT_EQUAL_TO,
                                             poChosen, poR, poD, oHeld) == false)
                        poChosen = SharedPtr<OptionValue>();
                }
            }
            if (poChosen.Get())
            {
                // Lives until the end of this block and so spans the write and the cache reset in
                // Apply.
                const std::unique_ptr<DeferSettingsNotifications> poDefer =
                    GetHost().GetDeferSettingsNotifications();
                Apply(*poChosen, poConstraint, fNoteChange);
            }
        }
    }
    // Comes after the value has been settled, so the classification above works with the marks as
    // they were on entry. A call that both notes changes and only records leaves the marks alone.
    if (fInTarget && !(fNoteChange && fRecordOnly) && IsRestriction(eType))
        UpdateRestrictedValues(eState, eComparison, poValues, poConstraint);
    return true;
}

// Capabilities are cut only if the constraint expressly allows it; otherwise the call has no
// effect.
void OptionFeatureInfo::ApplyCapabilityConstraint(tagComparisonEnum eComparison,
                                                  const SharedPtr<AttributeValue>& poValue,
                                                  const ConditionOptions&,
                                                  const ConstraintMkII* poConstraint)
{
    if (poConstraint->GetOptions().GetAllowOrPreventCapabilityRemovalEnum() ==
        ConstraintMkIIOptions::CRE_ALLOW_CAPABILITY_REMOVAL)
        RestrictCapabilitiesToValue(eComparison, poValue);
}

// Turns a comparison into lasting capability changes. With 1, 2 and 3 supported, EQUAL_TO 2
// removes 1 and 3 and makes the feature required, while NOT_EQUAL_TO 2 removes just 2. An
// unspecified value concerns the feature as a whole: equality removes it, inequality makes it
// required.
void OptionFeatureInfo::RestrictCapabilitiesToValue(tagComparisonEnum eComparison,
                                                    const SharedPtr<AttributeValue>& poValue)
{
    if ((eComparison != EQUAL_TO && eComparison != NOT_EQUAL_TO) || !IsOption(poValue.Get()))
        return;
    const ValueId oValue = IdOf(*poValue);
    const bool fUnspecified = oValue.GetValueEnum() == VAL_UNSPECIFIED;
    const FeatureIdWithContext& oPath = GetFeatureIdWithContext();
    if (eComparison == EQUAL_TO)
    {
        if (fUnspecified)
        {
            // Once the feature is gone, a repeated call neither removes it again nor resets the
            // cached states.
            if (IsFeatureSupported())
            {
                GetHost().RemoveFeatureCapability(oPath);
                ResetCachedStatesAndPriority();
            }
            return;
        }
        // The ids are collected first and removed in one call, so the value map is not being
        // walked while the host changes capabilities.
        std::vector<ValueId> voRemove;
        for (const auto& oEntry : GetValueStates())
            if (oEntry.first.GetValueEnum() != oValue.GetValueEnum())
                voRemove.push_back(oEntry.first);
        GetHost().RemoveOptionsCapability(oPath, voRemove);
        // Removing the other options is not enough, because the feature could still be left
        // unspecified; requiring it closes that way out.
        GetHost().AddRequiredFeatureToParent(oPath);
        return;
    }
    if (fUnspecified)
        GetHost().AddRequiredFeatureToParent(oPath);
    else
        GetHost().RemoveOptionsCapability(oPath, {oValue});
}

// Set form of the same restriction. With 1, 2 and 3 supported, EQUAL_TO {1, 2} removes 3, and
// NOT_EQUAL_TO {1, 2} removes 1 and 2. The host is not called with an empty list.
void OptionFeatureInfo::RestrictCapabilitiesToValSet(tagComparisonEnum eComparison,
                                                     const SharedPtr<ValSet>& poValues)
{
    const FeatureIdWithContext& oPath = GetFeatureIdWithContext();
    std::vector<ValueId> voRemove;
    if (eComparison == EQUAL_TO)
    {
        for (const auto& oEntry : GetValueStates())
            if (!poValues->Contains(oEntry.first))
                voRemove.push_back(oEntry.first);
        if (!voRemove.empty())
            GetHost().RemoveOptionsCapability(oPath, voRemove);
        // A set without the unspecified value means that some value must be present. The feature
        // is made required unless it already is.
        if (!poValues->Contains(VAL_UNSPECIFIED) && !IsFeatureRequired())
            GetHost().AddRequiredFeatureToParent(oPath);
    }
    else if (eComparison == NOT_EQUAL_TO)
    {
        // The unspecified value is no option that could be removed. Ruling it out is expressed
        // below by making the feature required.
        for (const ValueId& oValue : poValues->GetValues())
            if (oValue.GetValueEnum() != VAL_UNSPECIFIED)
                voRemove.push_back(oValue);
        if (!voRemove.empty())
            GetHost().RemoveOptionsCapability(oPath, voRemove);
        if (poValues->Contains(VAL_UNSPECIFIED))
            GetHost().AddRequiredFeatureToParent(oPath);
    }
}

// The cached id has to go first, because GetCurrentValueId reads the value anew only when the
// cache is empty. For an immutable feature the value map is then rebuilt from the fresh id, so
// that it keeps holding just the current value.
void OptionFeatureInfo::InvalidateCachedValue()
{
    m_poCurrentValueId = SharedPtr<ValueId>();
    FeatureInfo::InvalidateCachedValue();
    if (IsImmutable())
        ReplaceValueStatesBy(GetCurrentValueId());
}

// Evaluates the target at the time of the call and keeps no result. Only the two plain true states
// count, so a target that is true by the job-level value does not.
bool OptionFeatureInfo::IsDefaultRestrictionInForce(const ConstraintMkII* poConstraint)
{
    const ConditionStateEnum e = poConstraint->GetTarget().EvaluateCondition();
    return e == CONDITION_TRUE || e == CONDITION_ALWAYS_TRUE;
}

// Asks whether some supported value could fulfil the comparison. Restriction marks are not
// consulted, so a restricted value still counts. Comparisons other than equality and inequality
// give false here, unlike in EvaluateComparison.
bool OptionFeatureInfo::IsComparisonSatisfiableForValSet(tagComparisonEnum eComparison,
                                                         const SharedPtr<ValSet>& poValues)
{
    if (eComparison == NOT_EQUAL_TO)
    {
        if (SupportsUserDefinedValues())
            return true;
        // Leaving the feature unspecified is itself a way to differ from the whole set, provided
        // the set does not name the unspecified value.
        if (!IsFeatureRequired() && !poValues->Contains(VAL_UNSPECIFIED))
            return true;
        // One supported value outside the set is enough. For a required feature supporting 1 and
        // 2, the set {1} passes because of 2, while {1, 2} fails.
        for (const auto& oEntry : GetValueStates())
            if (!poValues->Contains(oEntry.first))
                return true;
        return false;
    }
    if (eComparison == EQUAL_TO)
    {
        // One reachable member is enough, and an empty set gives false. The unspecified value
        // counts as reachable whenever the feature is not required, even without an entry in the
        // map.
        for (const ValueId& oValue : poValues->GetValues())
            if ((oValue.GetValueEnum() == VAL_UNSPECIFIED && !IsFeatureRequired()) ||
                GetValueStates().count(oValue))
                return true;
        return false;
    }
    return false;
}
