// MultiOptionFeatureInfo: set comparisons with job-level substitution, the
// candidate test, direct and search rectification, release with roll-back,
// the record maps and the capability steps.
#include "constraintengine/multioptionfeatureinfo.h"

#include "constraintengine/constraintmkii.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluessettingsreference.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/settings/settingscontext.h"

using namespace DataModelIds;

namespace
{

// One shared instance, built on the first call. It is handed out by const reference, so a caller
// that needs a set of its own copies it first, as GetCurrentValSet does.
const ValSet& UnspecifiedSet()
{
    static const ValSet oSet(VAL_UNSPECIFIED);
    return oSet;
}

// Narrower than the tests elsewhere: RecordPreference also accepts CONDITION_ALWAYS_TRUE, and
// AttemptToRectify also accepts CONDITION_TRUE_BY_JOB_LEVEL_VALUE. Restriction records use this
// strict form.
bool IsInForce(ConditionStateEnum e)
{
    return e == CONDITION_TRUE;
}

// Operators outside the four set comparisons belong to neither kind, so the negation of this test
// is not the same as IsNotEqualKind.
bool IsEqualKind(tagComparisonEnum e)
{
    return e == EQUAL_TO || e == CONTAINS;
}

bool IsNotEqualKind(tagComparisonEnum e)
{
    return e == NOT_EQUAL_TO || e == DOES_NOT_CONTAIN;
}

// Negating a condition also negates its clause about unspecified: "contains A, or is unspecified"
// becomes "does not contain A, and is not unspecified". A treatment that is neither constant comes
// back as OR_VALUE_IS_UNSPECIFIED.
std::int32_t Flip(std::int32_t iTreatment)
{
    return iTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED
               ? ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED
               : ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
}

}  // namespace

MultiOptionFeatureInfo::MultiOptionFeatureInfo(const FeatureIdWithContext& oPath,
                                               ConstraintEngineMkII* poEngine)
    : FeatureInfo(FIK_MULTI_OPTION, oPath, poEngine)
{
}

MultiOptionFeatureInfo::~MultiOptionFeatureInfo() = default;

// Sets.

SharedPtr<ValSet> MultiOptionFeatureInfo::ValSetOf(const AttributeValue* poValue)
{
    // A null value gives a null set, not an empty one. Callers rely on this to tell "no such
    // value" from "a value without options", for example when Release looks for a previous value.
    if (!poValue)
        return SharedPtr<ValSet>();
    if (poValue->GetAttributeValueType() == AVTE_LISTOFVALUES)
        return SharedPtr<ValSet>(new ValSet(static_cast<const ListOfValues&>(*poValue)));
    // A single option becomes a set of one element. An unspecified option is mapped to
    // VAL_UNSPECIFIED without reading its value id.
    if (poValue->GetAttributeValueType() == AVTE_OPTION)
        return SharedPtr<ValSet>(new ValSet(std::vector<ValueId>{
            poValue->IsSpecified()
                ? static_cast<const OptionValue&>(*poValue).GetValueIdValueIncludeUnspecified()
                : ValueId(VAL_UNSPECIFIED)}));
    // Other value types have no set form. Each caller picks its own fallback: the comparison and
    // rectification overloads use an empty set, GetCurrentValSet the unspecified one.
    return SharedPtr<ValSet>();
}

// Unspecified has two spellings, the empty set and {VAL_UNSPECIFIED}, and both must be accepted. A
// set that holds VAL_UNSPECIFIED beside another value does not count.
bool MultiOptionFeatureInfo::IsUnspecifiedSet(const ValSet& oValues)
{
    return oValues.GetSize() == 0 || (oValues.GetSize() == 1 && oValues.Contains(VAL_UNSPECIFIED));
}

// The set is built on first use and kept until InvalidateCachedValue drops it. The returned
// reference points into that cache, so code that edits the set or writes a new value must work on
// a copy.
const ValSet& MultiOptionFeatureInfo::GetCurrentValSet()
{
    if (!m_poCurrentValSet.Get())
    {
        const SharedPtr<AttributeValue> poValue = GetSpecifiedValue();
        m_poCurrentValSet = ValSetOf(poValue.Get());
        if (!m_poCurrentValSet.Get())
            m_poCurrentValSet = SharedPtr<ValSet>(new ValSet(UnspecifiedSet()));
        // Reading the set also updates the cached answer to whether a value is specified, so this
        // getter has a side effect on the base class state.
        if (m_poCurrentValSet->GetSize() == 1 && m_poCurrentValSet->Contains(VAL_UNSPECIFIED))
            m_uiValueSpecified = TRI_NO;
    }
    return *m_poCurrentValSet;
}

// Asks the host once and keeps the answer until ResetCapabilityCaches. If the feature's required
// state or its options change, that reset has to run before the new answer is seen.
const ValSet& MultiOptionFeatureInfo::GetSupportedValSet()
{
    if (!m_poSupportedValSet.Get())
    {
        ListOfValuesSettingsReference oSupported;
        GetHost().GetSupportedValues(oSupported, GetFeatureIdWithContext());
        std::vector<ValueId> voValues;
        oSupported.GetVectorOfValues(voValues);
        m_poSupportedValSet = SharedPtr<ValSet>(new ValSet(voValues));
        // For an optional feature unspecified is a legal choice, so it joins the set and plain
        // membership tests cover it too.
        if (!IsFeatureRequired())
            m_poSupportedValSet->Add(VAL_UNSPECIFIED);
    }
    return *m_poSupportedValSet;
}

// Must follow every write to the host. Otherwise GetCurrentValSet keeps returning the set from
// before the write, and later candidate tests work from stale options.
void MultiOptionFeatureInfo::InvalidateCachedValue()
{
    m_poCurrentValSet = SharedPtr<ValSet>();
    FeatureInfo::InvalidateCachedValue();
}

// Questions.

bool MultiOptionFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& poValue)
{
    // No value at all is treated like unspecified, which is acceptable only where the feature is
    // optional.
    if (!poValue.Get())
        return !IsFeatureRequired();
    // Only single options are judged here. Whole sets go through AreAllValSetValuesSupported.
    if (poValue->GetAttributeValueType() != AVTE_OPTION)
        return false;
    const ValueId oValue =
        poValue->IsSpecified()
            ? static_cast<const OptionValue&>(*poValue).GetValueIdValueIncludeUnspecified()
            : ValueId(VAL_UNSPECIFIED);
    if (GetSupportedValSet().Contains(oValue))
        return true;
    if (oValue.GetValueEnum() == VAL_UNSPECIFIED)
        return !IsFeatureRequired();
    // A generated id that is absent from the host's list can still be valid, provided the feature
    // takes user-defined values.
    if (oValue.IsDynamicallyGeneratedAttributeId())
        return SupportsUserDefinedValues();
    return false;
}

// An empty set passes, because there is no element that could fail.
bool MultiOptionFeatureInfo::AreAllValSetValuesSupported(const ValSet& oValues)
{
    for (const ValueId& oValue : oValues.GetValues())
        if (!GetSupportedValSet().Contains(oValue) &&
            !(oValue.IsDynamicallyGeneratedAttributeId() && SupportsUserDefinedValues()))
            return false;
    return true;
}

// Excluding comparisons are taken as satisfiable without looking at the value. For the other
// operators the answer depends on whether the named options, or unspecified, can be had on this
// feature.
bool MultiOptionFeatureInfo::CanComparisonBeSatisfied(tagComparisonEnum eComparison,
                                                      const SharedPtr<AttributeValue>& poValue,
                                                      const ConditionOptions&)
{
    if (IsNotEqualKind(eComparison))
        return true;
    // A null value or one without a set form becomes an empty set here, which then passes the
    // support test.
    const SharedPtr<ValSet> poSet = ValSetOf(poValue.Get());
    const ValSet oSet = poSet.Get() ? *poSet : ValSet();
    if (oSet.Contains(VAL_UNSPECIFIED))
        return !IsFeatureRequired();
    return AreAllValSetValuesSupported(oSet);
}

// Comparison.

bool MultiOptionFeatureInfo::SatisfiesComparison(const ValSet& oValues,
                                                 tagComparisonEnum eComparison,
                                                 const ValSet& oRecord)
{
    // DOES_NOT_CONTAIN is the exact negation of CONTAINS, and NOT_EQUAL_TO that of EQUAL_TO, so
    // for a given pair of sets exactly one of each couple holds.
    switch (eComparison)
    {
        case EQUAL_TO:
            return oValues == oRecord;
        case NOT_EQUAL_TO:
            return !(oValues == oRecord);
        case CONTAINS:
            return oValues.Contains(oRecord);
        case DOES_NOT_CONTAIN:
            return !oValues.Contains(oRecord);
        // An operator that sets do not know counts as satisfied, so a record holding one never
        // blocks a candidate.
        default:
            return true;
    }
}

// Picks the set to compare, then reports how the result came about. With no own value, a job-level
// set {A} and USE_JOB_LEVEL_VALUE, EQUAL_TO {A} gives CMP_TRUE_BY_JOB_LEVEL and NOT_EQUAL_TO {A}
// gives CMP_FALSE.
std::int32_t MultiOptionFeatureInfo::EvaluateComparison(tagComparisonEnum eComparison,
                                                        const SharedPtr<ValSet>& poValues,
                                                        const ConditionOptions& oOptions)
{
    bool fJobLevel = false;
    const ValSet* poCurrent = nullptr;
    const SharedPtr<FeatureInfo>& poJob = GetJobLevelFeatureInfo();
    // The job-level set stands in only if this feature has no value of its own. The kind check
    // must come before the cast below, which is unchecked.
    if (poJob.Get() && !IsValueSpecified() && poJob->GetFeatureInfoKindEnum() == FIK_MULTI_OPTION &&
        oOptions.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() ==
            ConditionOptions::USE_JOB_LEVEL_VALUE)
    {
        poCurrent = &static_cast<MultiOptionFeatureInfo&>(*poJob).GetCurrentValSet();
        fJobLevel = true;
    }
    else
        poCurrent = &GetCurrentValSet();
    // Operators without a set meaning end here as plain CMP_TRUE, even if the job-level set was
    // picked or the feature is immutable.
    if (eComparison != EQUAL_TO && eComparison != NOT_EQUAL_TO && eComparison != CONTAINS &&
        eComparison != DOES_NOT_CONTAIN)
        return CMP_TRUE;
    const ValSet oEmpty;
    if (!SatisfiesComparison(*poCurrent, eComparison, poValues.Get() ? *poValues : oEmpty))
        return CMP_FALSE;
    // Tested before immutability, so a match found through the job-level set is reported as such
    // even on an immutable feature.
    if (fJobLevel)
        return CMP_TRUE_BY_JOB_LEVEL;
    return IsImmutable() ? CMP_TRUE_FIXED : CMP_TRUE;
}

// A null value is true without any comparison, whereas a value of an unsuitable type is compared
// as an empty set and can therefore be false.
std::int32_t MultiOptionFeatureInfo::EvaluateComparison(tagComparisonEnum eComparison,
                                                        const SharedPtr<AttributeValue>& poValue,
                                                        const ConditionOptions& oOptions)
{
    if (!poValue.Get())
        return CMP_TRUE;
    SharedPtr<ValSet> poSet = ValSetOf(poValue.Get());
    if (!poSet.Get())
        poSet = SharedPtr<ValSet>(new ValSet());
    return EvaluateComparison(eComparison, poSet, oOptions);
}

// Tests used by rectification.

bool MultiOptionFeatureInfo::ViolatesRecords(const ValSet& oValues, const RecordMap& oMap)
{
    // Each record's set is dereferenced without a check, so a record with a null set must never
    // enter these maps. An empty map blocks nothing.
    for (const auto& oEntry : oMap)
        if (!SatisfiesComparison(oValues, oEntry.second.eComparison, *oEntry.second.poValues))
            return true;
    return false;
}

// Returns 1 for a restriction, 2 for a default restriction and 0 for none. Restrictions are tested
// first, so a set that violates both kinds reports 1.
std::int32_t MultiOptionFeatureInfo::GetBlockingKind(const ValSet& oValues) const
{
    if (ViolatesRecords(oValues, m_oRestrictionRecords))
        return 1;
    return ViolatesRecords(oValues, m_oDefaultRestrictionRecords) ? 2 : 0;
}

// Gathers the constraints whose records the set violates and rates them together, so the result
// tells how strong the opposition to this set is. It is meant for sets already found to be
// blocked.
FeaturePriority MultiOptionFeatureInfo::GetBlockingPriority(const ValSet& oValues,
                                                            const RecordMap& oMap)
{
    ConstraintSet oViolated;
    for (const auto& oEntry : oMap)
        if (!SatisfiesComparison(oValues, oEntry.second.eComparison, *oEntry.second.poValues))
            oViolated.insert(oEntry.first);
    return GetLowestTriggerPriority(oViolated);
}

// Grades a set in two stages: whether it meets the comparison at all (else CAND_FAILS), and then
// whether other constraints object to it. It changes no records, so candidates can be tried in any
// number.
std::int32_t MultiOptionFeatureInfo::CheckCandidate(const ValSet& oCandidate, const ValSet& oValues,
                                                    tagComparisonEnum eComparison,
                                                    std::int32_t iTreatment)
{
    const ValSet* poTested = &oCandidate;
    const SharedPtr<FeatureInfo>& poJob = GetJobLevelFeatureInfo();
    const bool fOr = iTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
    // With the OR treatment, leaving the feature unspecified means that the job-level set takes
    // effect, so that set is graded instead. For an unspecified candidate, job-level {A} and
    // EQUAL_TO {A}, the tested set is {A}: it satisfies the comparison and then has to pass the
    // record maps.
    if (IsUnspecifiedSet(oCandidate) && poJob.Get() && fOr &&
        poJob->GetFeatureInfoKindEnum() == FIK_MULTI_OPTION && poJob->IsValueSpecified())
        poTested = &static_cast<MultiOptionFeatureInfo&>(*poJob).GetCurrentValSet();
    const bool fTUnspecified = IsUnspecifiedSet(oValues);
    if (!IsUnspecifiedSet(*poTested))
    {
        // If the condition names unspecified, a real set can only meet the excluding comparisons.
        // This is decided apart from SatisfiesComparison because the unspecified operand may be
        // either empty or {VAL_UNSPECIFIED}.
        const bool fSatisfies = fTUnspecified
                                    ? !IsEqualKind(eComparison)
                                    : SatisfiesComparison(*poTested, eComparison, oValues);
        if (!fSatisfies)
            return CAND_FAILS;
        const std::int32_t iKind = GetBlockingKind(*poTested);
        return iKind == 1 ? CAND_RESTRICTED : iKind == 2 ? CAND_DEFAULT_RESTRICTED : CAND_FREE;
    }
    // Unspecified is accepted in three cases: the condition asks for it, the condition excludes
    // something else, or the OR treatment allows it outright.
    const bool fSatisfies = (fTUnspecified && IsEqualKind(eComparison)) ||
                            (!fTUnspecified && IsNotEqualKind(eComparison)) || fOr;
    // A required feature can never be left unspecified, whatever the comparison says.
    if (!fSatisfies || IsFeatureRequired())
        return CAND_FAILS;
    // Objections to unspecified are kept in two constraint sets, not in the record maps, so
    // GetBlockingKind is not asked here. RecordRestriction fills these sets.
    if (!GetUnspecifiedDisablingConstraints().empty())
        return CAND_RESTRICTED;
    if (!GetLightUnspecifiedConstraints().empty())
        return CAND_DEFAULT_RESTRICTED;
    return CAND_FREE;
}

// Returns true and fills poResult only for a free candidate. A restricted one is remembered in
// oAlternatives as a fallback, and one that fails the comparison leaves no trace. The same
// oAlternatives must be passed for a whole search.
bool MultiOptionFeatureInfo::TryCandidate(const ValSet& oCandidate, const ValSet& oValues,
                                          tagComparisonEnum eComparison, std::int32_t iTreatment,
                                          SharedPtr<ValSet>& poResult, Alternatives& oAlternatives)
{
    const std::int32_t iClass = CheckCandidate(oCandidate, oValues, eComparison, iTreatment);
    const bool fUnspecified = IsUnspecifiedSet(oCandidate);
    if (iClass == CAND_FREE)
    {
        poResult = SharedPtr<ValSet>(new ValSet(oCandidate));
        return true;
    }
    if (iClass == CAND_RESTRICTED)
    {
        const FeaturePriority o =
            fUnspecified ? GetLowestTriggerPriority(GetUnspecifiedDisablingConstraints())
                         : GetBlockingPriority(oCandidate, m_oRestrictionRecords);
        // The comparison is strict, so between candidates of equal priority the one tried first
        // stays. The order of the attempts thus acts as a tie-breaker.
        if (!oAlternatives.poRestricted.Get() ||
            FeaturePriority::IsHigherThan(o, oAlternatives.oRestrictedPriority))
        {
            oAlternatives.poRestricted = SharedPtr<ValSet>(new ValSet(oCandidate));
            oAlternatives.oRestrictedPriority = o;
        }
    }
    else if (iClass == CAND_DEFAULT_RESTRICTED)
    {
        const FeaturePriority o =
            fUnspecified ? GetLowestTriggerPriority(GetLightUnspecifiedConstraints())
                         : GetBlockingPriority(oCandidate, m_oDefaultRestrictionRecords);
        // Default restrictions keep a separate best candidate, so the caller can prefer it to one
        // that breaks a real restriction.
        if (!oAlternatives.poDefaultRestricted.Get() ||
            FeaturePriority::IsHigherThan(o, oAlternatives.oDefaultRestrictedPriority))
        {
            oAlternatives.poDefaultRestricted = SharedPtr<ValSet>(new ValSet(oCandidate));
            oAlternatives.oDefaultRestrictedPriority = o;
        }
    }
    return false;
}

// Tells whether the preference record of some other constraint speaks for the given set, in which
// case Release leaves the value alone. A record NOT_EQUAL_TO {A} from another constraint, for
// example, protects a current set {B}.
bool MultiOptionFeatureInfo::IsCurrentValueOtherwisePreferred(const ConstraintMkII* poConstraint,
                                                              const ValSet& oValues)
{
    for (const auto& oEntry : m_oPreferenceRecords)
    {
        // The constraint being released must not protect its own value, and a record without
        // options expresses no preference.
        if (oEntry.first == poConstraint || !oEntry.second.poValues.Get() ||
            oEntry.second.poValues->GetSize() == 0)
            continue;
        const ValSet& oRecord = *oEntry.second.poValues;
        switch (oEntry.second.eComparison)
        {
            case EQUAL_TO:
                if (oRecord == oValues)
                    return true;
                break;
            case NOT_EQUAL_TO:
                if (!(oRecord == oValues))
                    return true;
                break;
            case CONTAINS:
                if (oRecord.Contains(oValues))
                    return true;
                break;
            case DOES_NOT_CONTAIN:
                if (!oRecord.Contains(oValues))
                    return true;
                break;
            default:
                break;
        }
    }
    return false;
}

// Uses the sets named by the default restriction records as candidates. Returns 1 if one is free,
// 3 if the best was blocked by default restrictions only, 2 if only restricted ones were found and
// 0 if none qualified. poFound is set only with 1.
std::int32_t MultiOptionFeatureInfo::TryRecordedDefaultRestrictionValues(
    const ValSet& oValues, tagComparisonEnum eComparison, const ConditionOptions& oOptions,
    SharedPtr<ValSet>& poFound)
{
    const std::int32_t iTreatment = oOptions.GetInterpretedTreatmentOfUnspecified();
    Alternatives oAlternatives;
    for (const auto& oEntry : m_oDefaultRestrictionRecords)
        if (TryCandidate(*oEntry.second.poValues, oValues, eComparison, iTreatment, poFound,
                         oAlternatives))
            return 1;
    if (oAlternatives.poDefaultRestricted.Get())
        return 3;
    return oAlternatives.poRestricted.Get() ? 2 : 0;
}

// Rectification.

void MultiOptionFeatureInfo::RecordPreference(ConditionStateEnum eState,
                                              tagComparisonEnum eComparison,
                                              const SharedPtr<ValSet>& poValues,
                                              std::int32_t iTreatment,
                                              const ConstraintMkII* poConstraint)
{
    // Old records of this constraint go first. The emplace calls below do not overwrite an
    // existing entry, so a record with outdated values would otherwise survive.
    ClearCachedFeatureAndValueStates(poConstraint, false);
    const bool fInForce = eState == CONDITION_TRUE || eState == CONDITION_ALWAYS_TRUE;
    ConstraintSet& oPreferredUnspecified = MutablePreferredUnspecified();
    // A preference about unspecified is split by operator. NOT_EQUAL_TO becomes an ordinary
    // record, while EQUAL_TO goes into the set of constraints preferring unspecified, which
    // Release consults when the feature has no value. The two containing operators leave nothing
    // behind.
    if (IsUnspecifiedSet(*poValues))
    {
        if (eComparison == NOT_EQUAL_TO)
        {
            if (fInForce)
                m_oPreferenceRecords.emplace(poConstraint, ValSetRecord{NOT_EQUAL_TO, poValues});
            else
                m_oPreferenceRecords.erase(poConstraint);
        }
        else if (eComparison == EQUAL_TO)
        {
            if (fInForce)
                oPreferredUnspecified.insert(poConstraint);
            else
                oPreferredUnspecified.erase(poConstraint);
        }
        return;
    }
    // With the OR treatment both the named options and unspecified please the constraint, so it is
    // entered in both places and has to be taken out of both.
    const bool fOr = iTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
    if (fInForce)
    {
        if (m_oPreferenceRecords.emplace(poConstraint, ValSetRecord{eComparison, poValues})
                .second &&
            fOr)
            oPreferredUnspecified.insert(poConstraint);
    }
    else
    {
        m_oPreferenceRecords.erase(poConstraint);
        if (fOr)
            oPreferredUnspecified.erase(poConstraint);
    }
}

void MultiOptionFeatureInfo::WriteValSet(const ValSet& oValues)
{
    std::vector<ValueId> voValues(oValues.GetValues().begin(), oValues.GetValues().end());
    // The host is never given an empty list; an empty set is written as the single value
    // VAL_UNSPECIFIED.
    if (voValues.empty())
        voValues.push_back(ValueId(VAL_UNSPECIFIED));
    GetHost().SetListOfOptionValues(GetFeatureIdWithContext(), voValues, true);
}

// Writes a set on behalf of a constraint and remembers what was there before, so that Release can
// put it back. If the value already matches, it returns early and neither a previous value nor a
// post-run constraint is recorded.
void MultiOptionFeatureInfo::Apply(const ValSet& oValues, const ConstraintMkII* poConstraint,
                                   bool fTransient)
{
    const SharedPtr<AttributeValue> poBefore = GetSpecifiedValue();
    const bool fHadValue = poBefore.Get() && IsValueSpecified();
    const bool fUnspecified =
        oValues.GetSize() == 0 ||
        static_cast<std::int32_t>(oValues.GetValues().begin()->GetValueEnum()) ==
            static_cast<std::int32_t>(VAL_UNSPECIFIED);
    // Only a real change is written: rewriting the current set would start
    // another cycle for nothing.
    if (fHadValue ? (!fUnspecified && GetCurrentValSet() == oValues) : fUnspecified)
        return;
    // Cloned before the write, so the remembered value does not depend on the object that
    // represents the current one.
    const SharedPtr<AttributeValue> poCopy(fHadValue ? poBefore->Clone().release() : nullptr);
    if (fUnspecified)
        GetHost().SetSpecified(GetFeatureIdWithContext(), false,
                               poConstraint->GetConstraintNumber(), false);
    else
        WriteValSet(oValues);
    // Has to come after the write and before anything reads the set again, or the old options
    // would be cached past the change.
    InvalidateCachedValue();
    if (fTransient)
        AddPostRunConstraint(poConstraint);
    // Only the first change is remembered. If constraints move the feature from {A} to {B} and
    // then to {C} while this record stands, the previous value stays {A}, the state before any of
    // them acted.
    if (!GetPreviousValue().Get())
    {
        if (poCopy.Get())
            RecordPreviousValue(poCopy);
        else
        {
            // An unspecified list stands for "there was no value". A null would look as if nothing
            // had been recorded, and Release would then refuse to roll back.
            SharedPtr<AttributeValue> poEmpty(new ListOfValues());
            poEmpty->SetIsSpecified(false);
            RecordPreviousValue(poEmpty);
        }
    }
}

// Runs when the constraint no longer applies. It withdraws the constraint's records and, if nobody
// else has a claim on the current value, restores the previous one or a substitute. Each early
// return leaves the value as it is.
void MultiOptionFeatureInfo::Release(tagComparisonEnum eComparison,
                                     const SharedPtr<ValSet>& poValues,
                                     const ConditionOptions& oOptions,
                                     const ConstraintMkII* poConstraint, bool fTransient)
{
    // Done first, so that the constraint's own restriction cannot block the previous value in the
    // candidate test below. It takes effect even if no roll-back follows.
    ClearCachedFeatureAndValueStates(poConstraint, false);
    const SharedPtr<FeatureInfo> poParent = GetParentFeatureInfo();
    const SharedPtr<ValSet> poPrevious = ValSetOf(GetPreviousValue().Get());
    // A roll-back needs all three: a parent that is absent, the job, or specified; a constraint
    // that allows roll-back; and a recorded previous value.
    if (!(!poParent.Get() || poParent->GetFeatureIdWithContext().IsFeatJob() ||
          poParent->IsValueSpecified()) ||
        poConstraint->GetOptions().GetAllowOrPreventRollbackEnum() !=
            ConstraintMkIIOptions::RB_ALLOW_ROLLBACK ||
        !poPrevious.Get())
        return;
    // A value changed since the record was taken is the user's: it stays.
    if (GetValueChanged() || IsRollbackBlocked())
        return;
    // Another constraint may want the present state. With a value, the preference records are
    // asked; without one, the constraints that prefer unspecified.
    if (IsValueSpecified() ? IsCurrentValueOtherwisePreferred(poConstraint, GetCurrentValSet())
                           : !GetPreferredUnspecifiedConstraints().empty())
        return;
    // The previous value returns only if it meets the opposite of what the constraint demanded. If
    // EQUAL_TO {B} had replaced {A}, then {A} is tested against NOT_EQUAL_TO {B} and qualifies.
    // The treatment of unspecified is flipped to match.
    const tagComparisonEnum eInverse = GetInverseComparisonEnum(eComparison);
    const std::int32_t iFlipped = Flip(oOptions.GetInterpretedTreatmentOfUnspecified());
    SharedPtr<ValSet> poChosen;
    const std::int32_t iClass = CheckCandidate(*poPrevious, *poValues, eInverse, iFlipped);
    if (iClass == CAND_FREE)
        poChosen = poPrevious;
    else if (iClass != CAND_DEFAULT_RESTRICTED)
    {
        // Reached if the previous value fails the inverse comparison or is restricted. Substitutes
        // are sought only if default restrictions stand against that value; a set blocked by a
        // real restriction reports kind 1 and ends the search. A previous value graded
        // CAND_DEFAULT_RESTRICTED never gets here and is not restored.
        const bool fGoOn = IsUnspecifiedSet(*poPrevious) ? !GetLightUnspecifiedConstraints().empty()
                                                         : GetBlockingKind(*poPrevious) == 2;
        SharedPtr<ValSet> poFound;
        if (fGoOn &&
            TryRecordedDefaultRestrictionValues(*poValues, eInverse, oOptions, poFound) == 1)
            poChosen = poFound;
    }
    if (!poChosen.Get())
        return;
    // Held until the function returns, so the write and the bookkeeping after it all happen while
    // notifications are deferred.
    const std::unique_ptr<DeferSettingsNotifications> poDefer =
        GetHost().GetDeferSettingsNotifications();
    // Written directly and not through Apply, so a roll-back does not record the value it replaces
    // as a new previous value.
    WriteValSet(*poChosen);
    InvalidateCachedValue();
    if (fTransient)
        AddPostRunConstraint(poConstraint);
}

bool MultiOptionFeatureInfo::AttemptToRectify(ConditionStateEnum eState,
                                              tagComparisonEnum eComparison,
                                              const SharedPtr<AttributeValue>& poValue,
                                              const ConditionOptions& oOptions,
                                              const ConstraintMkII* poConstraint, bool fKeepValue,
                                              bool fMustRectify, bool fTransient,
                                              FeaturePriority& oBlockingPriority)
{
    // This overload serves only the two containing operators. For others it returns false and
    // leaves oBlockingPriority untouched.
    if (eComparison != CONTAINS && eComparison != DOES_NOT_CONTAIN)
        return false;
    SharedPtr<ValSet> poSet = ValSetOf(poValue.Get());
    if (!poSet.Get())
        poSet = SharedPtr<ValSet>(new ValSet());
    return AttemptToRectify(eState, eComparison, poSet, oOptions, poConstraint, fKeepValue,
                            fMustRectify, fTransient, oBlockingPriority);
}

// Works in three steps: record a preference, change or release the value, then record a
// restriction. False means the constraint gave way and the value was not changed.
// oBlockingPriority is filled only where fMustRectify is false and restrictions block the change.
bool MultiOptionFeatureInfo::AttemptToRectify(
    ConditionStateEnum eState, tagComparisonEnum eComparison, const SharedPtr<ValSet>& poValues,
    const ConditionOptions& oOptions, const ConstraintMkII* poConstraint, bool fKeepValue,
    bool fMustRectify, bool fTransient, FeaturePriority& oBlockingPriority)
{
    const bool fInTarget = IsInTarget(poConstraint);
    const auto eType = poConstraint->GetOptions().GetConstraintType();
    const bool fDefaultRestriction =
        eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION;
    std::int32_t iTreatment = oOptions.GetInterpretedTreatmentOfUnspecified();
    RecordMap& oRecordMap =
        fDefaultRestriction ? m_oDefaultRestrictionRecords : m_oRestrictionRecords;
    // Recorded before the search, so that the constraint's own preferred set is among the
    // candidates taken from the preference records.
    if (fInTarget && eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE)
        RecordPreference(eState, eComparison, poValues, iTreatment, poConstraint);
    // With fKeepValue neither a release nor a change takes place, and only the records are brought
    // up to date.
    if (!fKeepValue && eState == CONDITION_NOT_APPLICABLE)
        Release(eComparison, poValues, oOptions, poConstraint, fTransient);
    else if (!fKeepValue)
    {
        const ValSet& oT = *poValues;
        const bool fTUnspecified = IsUnspecifiedSet(oT);
        const bool fWantEqual =
            eState == CONDITION_TRUE || eState == CONDITION_TRUE_BY_JOB_LEVEL_VALUE;
        SharedPtr<ValSet> poNew;
        // Direct mode applies if the condition leaves one target: an equal-kind comparison that
        // must hold and does not also admit unspecified, or an excluding one that must be false.
        // EQUAL_TO {A} with the AND treatment is direct; with the OR treatment unspecified would
        // do as well, so it goes to the search.
        if (((fTUnspecified || iTreatment == ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED) &&
             fWantEqual && IsEqualKind(eComparison)) ||
            (eState == CONDITION_FALSE && IsNotEqualKind(eComparison)))
        {
            // Direct mode: the set the condition names, or the current set
            // with it added. It is tested against what it must satisfy.
            ValSet oS;
            if (eComparison == EQUAL_TO || eComparison == NOT_EQUAL_TO)
                oS = oT;
            else if (fTUnspecified)
                oS = UnspecifiedSet();
            else
            {
                // A containing comparison keeps the options already chosen: current {A} with {B}
                // demanded gives {A, B}. This is a copy, so the cached set is not altered.
                oS = GetCurrentValSet();
                // Without this, a feature that was unspecified would end up with VAL_UNSPECIFIED
                // beside the added option, and Apply could take the whole set for unspecified.
                oS.Erase(ValueId(VAL_UNSPECIFIED));
                oS.AddSet(oT);
            }
            const tagComparisonEnum eSatisfied =
                eState == CONDITION_FALSE ? GetInverseComparisonEnum(eComparison) : eComparison;
            const std::int32_t iClass = CheckCandidate(oS, oT, eSatisfied, iTreatment);
            if (iClass == CAND_RESTRICTED)
            {
                // A default restriction does not override a real one. It is still recorded, so
                // that later candidate tests take it into account.
                if (fDefaultRestriction)
                {
                    RecordRestriction(eState, eComparison, poValues, oOptions, poConstraint,
                                      m_oDefaultRestrictionRecords);
                    return false;
                }
                if (!fMustRectify)
                {
                    // Tells the caller how strong the blocking constraints are. Unspecified and
                    // real sets are blocked from different places, hence the two sources.
                    oBlockingPriority =
                        IsUnspecifiedSet(oS)
                            ? GetLowestTriggerPriority(GetUnspecifiedDisablingConstraints())
                            : GetBlockingPriority(oS, m_oRestrictionRecords);
                    return false;
                }
            }
            else if (iClass == CAND_DEFAULT_RESTRICTED && fDefaultRestriction &&
                     FeaturePriority::IsLowerThan(
                         GetBlockingPriority(oS, m_oDefaultRestrictionRecords),
                         poConstraint->GetTrigger().GetLowestNaturalPriority()))
            {
                // Between two default restrictions priority decides: if the blockers rank lower
                // than this constraint's lowest natural trigger priority, the constraint only
                // leaves its record and the value stays.
                RecordRestriction(eState, eComparison, poValues, oOptions, poConstraint,
                                  m_oDefaultRestrictionRecords);
                return false;
            }
            poNew = SharedPtr<ValSet>(new ValSet(oS));
        }
        else
        {
            tagComparisonEnum eSought = eComparison;
            if (eState == CONDITION_FALSE)
            {
                // A condition that must be false is turned into one that must hold. CONTAINS {A}
                // with the AND treatment becomes DOES_NOT_CONTAIN {A} with the OR treatment, so
                // unspecified is now an acceptable answer.
                eSought = GetInverseComparisonEnum(eComparison);
                iTreatment = Flip(iTreatment);
            }
            Alternatives oAlternatives;
            bool fAccepted = false;
            // Once a candidate is accepted, further calls do nothing, so the order of the calls
            // below is the order of precedence. Rejected candidates compete for the fallback
            // places in oAlternatives.
            const auto fnTry = [&](const ValSet& oCandidate, tagComparisonEnum e)
            {
                if (!fAccepted)
                    fAccepted = TryCandidate(oCandidate, oT, e, iTreatment, poNew, oAlternatives);
            };
            if (const SharedPtr<ValSet> po = ValSetOf(oOptions.GetPreferredAlternateValue().Get());
                po.Get())
                fnTry(*po, eSought);
            for (const auto& oEntry : m_oPreferenceRecords)
                fnTry(*oEntry.second.poValues, eSought);
            if (const SharedPtr<ValSet> po = ValSetOf(GetPreviousValue().Get()); po.Get())
                fnTry(*po, eSought);
            // The smallest change that helps is to drop the unwanted options: {A, B} without {B}
            // leaves {A}. If nothing is left, the empty set is graded as unspecified.
            if (eSought == DOES_NOT_CONTAIN)
            {
                ValSet oRemoved = GetCurrentValSet();
                oRemoved.RemoveSet(oT);
                fnTry(oRemoved, DOES_NOT_CONTAIN);
            }
            if (const SharedPtr<ValSet> po = ValSetOf(GetDefaultValue().Get()); po.Get())
                fnTry(*po, eSought);
            if (const SharedPtr<ValSet> po = ValSetOf(GetSupplementalDefaultValue().Get());
                po.Get())
                fnTry(*po, eSought);
            // Tried last, so an actual set wins whenever one is free. On a required feature this
            // candidate fails.
            fnTry(UnspecifiedSet(), eSought);
            if (!fAccepted)
            {
                // Without a fallback blocked by default restrictions alone, the constraint gives
                // way unless it must rectify. Then a restricted set is taken, or unspecified if
                // there is not even that.
                if (!oAlternatives.poDefaultRestricted.Get())
                {
                    if (!fMustRectify)
                    {
                        oBlockingPriority = oAlternatives.oRestrictedPriority;
                        return false;
                    }
                    poNew = oAlternatives.poRestricted.Get()
                                ? oAlternatives.poRestricted
                                : SharedPtr<ValSet>(new ValSet(UnspecifiedSet()));
                }
                else if (fDefaultRestriction &&
                         FeaturePriority::IsLowerThan(
                             GetBlockingPriority(*oAlternatives.poDefaultRestricted,
                                                 m_oDefaultRestrictionRecords),
                             poConstraint->GetTrigger().GetLowestNaturalPriority()))
                {
                    // The same priority rule as in direct mode, here applied to the best fallback
                    // of the search.
                    RecordRestriction(eState, eComparison, poValues, oOptions, poConstraint,
                                      m_oDefaultRestrictionRecords);
                    return false;
                }
                else
                    poNew = oAlternatives.poDefaultRestricted;
            }
        }
        // Every path that arrives here has set poNew, so a new branch above must either set it or
        // return.
        Apply(*poNew, poConstraint, fTransient);
    }
    // Recorded after the value is settled, so the candidate tests above ran before this call's
    // record was added. A transient run that keeps the value leaves no record, and preferences
    // were already handled at the top.
    if (fInTarget && !(fTransient && fKeepValue) &&
        (eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION || fDefaultRestriction))
        RecordRestriction(eState, eComparison, poValues, oOptions, poConstraint, oRecordMap);
    return true;
}

// Records.

void MultiOptionFeatureInfo::RecordRestriction(ConditionStateEnum eState,
                                               tagComparisonEnum eComparison,
                                               const SharedPtr<ValSet>& poValues,
                                               const ConditionOptions& oOptions,
                                               const ConstraintMkII* poConstraint, RecordMap& oMap)
{
    const ConstraintMkIIOptions& oConstraintOptions = poConstraint->GetOptions();
    const auto eBehavior = oConstraintOptions.GetDisableBehaviorEnum();
    const bool fInTarget = IsInTarget(poConstraint);
    // Some disable behaviours switch off the feature as a whole, but only where it is in the
    // constraint's target. The cases below can add further reasons.
    bool fWholeFeature =
        fInTarget && (eBehavior == ConstraintMkIIOptions::DBE_DISABLE_CONTROLS ||
                      eBehavior == ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE ||
                      eBehavior == ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR);
    const bool fRestriction = oConstraintOptions.GetConstraintType() ==
                              ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION;
    // The sense depends on the side. A target feature is restricted while the condition is true, a
    // feature outside the target while it is false. Any other state removes the record.
    const bool fAdd = fInTarget ? IsInForce(eState) : eState == CONDITION_FALSE;
    // Announces only real changes. Adding a constraint that is already present leaves its entry as
    // it is and stays silent, so repeated evaluations cause no extra notifications.
    const auto fnMap = [&](bool fIn)
    {
        const bool fChanged =
            fIn ? oMap.emplace(poConstraint, ValSetRecord{eComparison, poValues}).second
                : oMap.erase(poConstraint) != 0;
        if (fChanged)
            AnnounceOptionsStateChanged();
    };
    // Real restrictions and default ones keep separate sets of objections to unspecified.
    // CheckCandidate later turns them into CAND_RESTRICTED and CAND_DEFAULT_RESTRICTED.
    const auto fnUnspecifiedSet = [&](bool fIn)
    {
        if (fRestriction)
            fIn ? AddUnspecifiedDisablingConstraint(poConstraint)
                : RemoveUnspecifiedDisablingConstraint(poConstraint);
        else
            fIn ? AddLightUnspecifiedConstraint(poConstraint)
                : RemoveLightUnspecifiedConstraint(poConstraint);
    };
    const bool fAnd = oOptions.GetInterpretedTreatmentOfUnspecified() ==
                      ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED;
    // If unspecified is demanded, the record blocks real sets, since EQUAL_TO {VAL_UNSPECIFIED}
    // fails for {A}. A target feature then has nothing left to choose and is disabled. If
    // unspecified is excluded, only that one state is barred and the map is not touched.
    if (IsUnspecifiedSet(*poValues))
    {
        if (IsEqualKind(eComparison))
        {
            fnMap(fAdd);
            if (fInTarget)
                fWholeFeature = true;
        }
        else
            fnUnspecifiedSet(fAdd);
    }
    else
    {
        // An equal-kind condition that also rules out unspecified fixes the outcome for a target
        // feature, so the whole feature is disabled.
        if (fInTarget && IsEqualKind(eComparison) && fAnd)
            fWholeFeature = true;
        fnMap(fAdd);
        // The record map is not consulted for an unspecified candidate, so the AND treatment needs
        // this separate entry to bar that state.
        if (!IsNotEqualKind(eComparison) && fAnd)
            fnUnspecifiedSet(fAdd);
    }
    // Follows the condition state and not fAdd: every state except CONDITION_TRUE lifts the
    // constraint's hold on the feature.
    if (fWholeFeature)
    {
        if (IsInForce(eState))
            AddFeatureDisablingConstraint(poConstraint);
        else
            RemoveFeatureDisablingConstraint(poConstraint);
    }
}

void MultiOptionFeatureInfo::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                                              bool fFlag)
{
    // With fFlag set, the records stay as long as the constraint's trigger is not released.
    // Without it, as in Release and RecordPreference, they are cleared unconditionally.
    if (fFlag && !IsTriggerReleased(poConstraint))
        return;
    EraseConstraintRecords(poConstraint, m_oRestrictionRecords, m_oDefaultRestrictionRecords,
                           m_oPreferenceRecords);
    FeatureInfo::ClearCachedFeatureAndValueStates(poConstraint, fFlag);
}

// Drops the supported set together with the records of all constraints, so the next query asks the
// host anew and the constraints have to be recorded again.
void MultiOptionFeatureInfo::ResetCapabilityCaches()
{
    m_poSupportedValSet = SharedPtr<ValSet>();
    ClearConstraintRecords(m_oRestrictionRecords, m_oDefaultRestrictionRecords,
                           m_oPreferenceRecords);
    FeatureInfo::ResetCapabilityCaches();
}

// Capabilities.

void MultiOptionFeatureInfo::ApplyCapabilityConstraint(tagComparisonEnum,
                                                       const SharedPtr<AttributeValue>&,
                                                       const ConditionOptions&,
                                                       const ConstraintMkII*)
{
}

// Turns a condition about unspecified into a lasting capability change. A feature that has to be
// unspecified is removed, and one that must not be is registered as required with its parent.
void MultiOptionFeatureInfo::ApplyCapabilityRemoval(tagComparisonEnum eComparison,
                                                    const SharedPtr<ValSet>& poValues,
                                                    const ConditionOptions&,
                                                    const ConstraintMkII* poConstraint)
{
    // The comparison is with {VAL_UNSPECIFIED} exactly. Unlike in IsUnspecifiedSet, an empty set
    // does not qualify, so it triggers no removal.
    if (poConstraint->GetOptions().GetAllowOrPreventCapabilityRemovalEnum() !=
            ConstraintMkIIOptions::CRE_ALLOW_CAPABILITY_REMOVAL ||
        !(*poValues == UnspecifiedSet()))
        return;
    if (IsEqualKind(eComparison))
    {
        // Skips the removal if the feature is already unsupported. After a removal the cached
        // states describe a feature that is gone, hence the reset.
        if (IsFeatureSupported())
        {
            GetHost().RemoveFeatureCapability(GetFeatureIdWithContext());
            ResetCachedStatesAndPriority();
        }
    }
    else if (IsNotEqualKind(eComparison))
        GetHost().AddRequiredFeatureToParent(GetFeatureIdWithContext());
}
