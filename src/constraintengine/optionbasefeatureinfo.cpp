// OptionBaseFeatureInfo: per-value marks of restrictions, default
// restrictions and preferences, and the per-value interpreted states.
#include "constraintengine/optionbasefeatureinfo.h"

#include "constraintengine/constraintmkii.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "constraintengine/iconstraintmsgrequest.h"
#include "datamodel/attributes/listofvaluessettingsreference.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/notifications/featurechangeid.h"
#include "utilities/utilitiesdll/textresourceloader.h"

using namespace DataModelIds;

namespace
{

// Enums from here on belong to values made at run time. The supported values need not list them;
// they are accepted where the feature supports user-defined values.
constexpr std::int32_t kFirstRunTimeValueEnum = VAL_FIRST_DYNAMIC;

std::int32_t EnumOf(const ValueId& o)
{
    return static_cast<std::int32_t>(o.GetValueEnum());
}

}  // namespace

// No capability is read here. GetValueStates does that on first use.
OptionBaseFeatureInfo::OptionBaseFeatureInfo(const FeatureIdWithContext& oPath,
                                             ConstraintEngineMkII* poEngine)
    : FeatureInfo(FIK_OPTION, oPath, poEngine)
{
}

// Maps each supported value to the constraints that restrict it. It is built on first use and kept
// until ResetCapabilityCaches or ReplaceValueStatesBy puts another in its place, after which a
// reference returned earlier must not be used. The marks live in this map, so building it anew
// also loses them.
OptionBaseFeatureInfo::ValueStateMap& OptionBaseFeatureInfo::GetValueStates()
{
    if (!m_poValueStates.Get())
    {
        m_poValueStates = SharedPtr<ValueStateMap>(new ValueStateMap());
        ListOfValuesSettingsReference oSupported;
        GetHost().GetSupportedValues(oSupported, GetFeatureIdWithContext());
        std::vector<ValueId> voValues;
        oSupported.GetVectorOfValues(voValues);
        // The index expression alone creates the entry, with an empty set of constraints. Presence
        // in the map means supported, and an empty set means not restricted.
        for (const ValueId& oValue : voValues)
            (*m_poValueStates)[oValue];
        // For an optional feature, being unspecified counts as one more value: three supported
        // options give four entries. The size checks in this class depend on that.
        if (!IsFeatureRequired())
            (*m_poValueStates)[ValueId(VAL_UNSPECIFIED)];
    }
    return *m_poValueStates;
}

// Narrows the supported values to this one, with no marks. The unspecified entry goes as well,
// even on an optional feature. Marks of default restrictions and preferences are held elsewhere
// and stay.
void OptionBaseFeatureInfo::ReplaceValueStatesBy(const ValueId& oValue)
{
    m_poValueStates = SharedPtr<ValueStateMap>(new ValueStateMap());
    (*m_poValueStates)[oValue];
}

bool OptionBaseFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& poValue)
{
    // No value at all is treated like the unspecified value.
    if (!poValue.Get())
        return !IsFeatureRequired();
    if (poValue->GetAttributeValueType() != AVTE_OPTION)
        return false;
    // An unspecified attribute is turned into VAL_UNSPECIFIED, so that the lookup below serves
    // both cases.
    const ValueId oValue =
        poValue->IsSpecified()
            ? static_cast<const OptionValue&>(*poValue).GetValueIdValueIncludeUnspecified()
            : ValueId(VAL_UNSPECIFIED);
    if (GetValueStates().count(oValue))
        return true;
    // Asked again apart from the map, because after ReplaceValueStatesBy the map of an optional
    // feature may lack the unspecified entry.
    if (oValue.GetValueEnum() == VAL_UNSPECIFIED)
        return !IsFeatureRequired();
    // A predefined value has to be in the map. Only a value made at run time can still be accepted
    // without an entry.
    if (EnumOf(oValue) < kFirstRunTimeValueEnum)
        return false;
    return SupportsUserDefinedValues();
}

bool OptionBaseFeatureInfo::CanComparisonBeSatisfied(tagComparisonEnum eComparison,
                                                     const SharedPtr<AttributeValue>& poValue,
                                                     const ConditionOptions&)
{
    // A missing value, an unspecified one and one that is not an option are all treated as
    // unspecified here.
    const ValueId oValue =
        poValue.Get() && poValue->IsSpecified() && poValue->GetAttributeValueType() == AVTE_OPTION
            ? static_cast<const OptionValue&>(*poValue).GetValueIdValueIncludeUnspecified()
            : ValueId(VAL_UNSPECIFIED);
    ValueStateMap& oStates = GetValueStates();
    // Every comparison except NOT_EQUAL_TO is handled as a demand to take the value itself.
    if (eComparison != NOT_EQUAL_TO)
    {
        if (oValue.GetValueEnum() == VAL_UNSPECIFIED)
            return !IsFeatureRequired();
        return oStates.count(oValue) != 0;
    }
    // With user-defined values a different value can be found whatever the map lists.
    if (SupportsUserDefinedValues())
        return true;
    if (oStates.empty())
        return false;
    // Of two or more distinct values at least one differs from oValue. With a single entry X, the
    // demand "not X" fails and "not Y" holds.
    if (oStates.size() > 1)
        return true;
    return EnumOf(oStates.begin()->first) != EnumOf(oValue);
}

// With SET_INCLUDE, asks whether all the given values are supported and disabled; otherwise,
// whether all supported values outside the set are disabled. Both answers are true when there is
// no value to check.
bool OptionBaseFeatureInfo::AreValuesDisabled(const ValSet& oValues,
                                              tagSetIncludeOrExcludeEnum eMode)
{
    ValueStateMap& oStates = GetValueStates();
    // An entry with an empty set is not disabled: unmarking removes the constraint but leaves the
    // entry. A default restriction counts here as soon as it is marked, whereas
    // GetValueInterpretedStates also asks whether it is in force.
    auto fDisabled = [&](const ValueId& oValue)
    {
        const auto it = oStates.find(oValue);
        if (it != oStates.end() && !it->second.empty())
            return true;
        const auto itDefault = m_oDefaultRestricted.find(oValue);
        return itDefault != m_oDefaultRestricted.end() && !itDefault->second.empty();
    };
    if (eMode == SET_INCLUDE)
    {
        // A value that is not supported makes the answer false, since it cannot count as disabled
        // by a constraint.
        for (const ValueId& oValue : oValues.GetValues())
            if (!oStates.count(oValue) || !fDisabled(oValue))
                return false;
        return true;
    }
    for (const auto& oEntry : oStates)
        if (!oValues.Contains(oEntry.first) && !fDisabled(oEntry.first))
            return false;
    return true;
}

// Adds or removes one constraint on one value and tells whether the marks changed. It sends no
// notification itself, so that a caller can mark many values and announce them once.
bool OptionBaseFeatureInfo::MarkValue(const ValueId& oValue, const ConstraintMkII* poConstraint,
                                      bool fMark, bool fDefaultRestriction)
{
    bool fChanged = false;
    if (fDefaultRestriction)
    {
        // Default restrictions may mark a value that has no entry among the supported ones. An
        // entry is created only for marking; unmarking a value never marked leaves the map as it
        // is.
        auto it = m_oDefaultRestricted.find(oValue);
        if (fMark)
            UpdateConstraintSet(m_oDefaultRestricted[oValue], poConstraint, true, fChanged);
        else if (it != m_oDefaultRestricted.end())
            UpdateConstraintSet(it->second, poConstraint, false, fChanged);
    }
    else
    {
        auto& oStates = GetValueStates();
        auto it = oStates.find(oValue);
        // An ordinary restriction on an unsupported value is ignored, because adding an entry
        // would make the value count as supported.
        if (it != oStates.end())
            UpdateConstraintSet(it->second, poConstraint, fMark, fChanged);
    }
    // The unspecified value is also tracked by the base class. This is done even when no entry was
    // found above, and it does not influence the returned flag.
    if (oValue.GetValueEnum() == VAL_UNSPECIFIED)
    {
        if (fMark)
            AddUnspecifiedDisablingConstraint(poConstraint);
        else
            RemoveUnspecifiedDisablingConstraint(poConstraint);
    }
    return fChanged;
}

void OptionBaseFeatureInfo::ApplyDisableCondition(ConditionStateEnum eState,
                                                  const ConstraintMkII* poConstraint,
                                                  const ValSet& oValues,
                                                  tagSetIncludeOrExcludeEnum eMode)
{
    // Only constraints that disable single values are handled here; the other scopes concern the
    // feature and go to the base class.
    if (poConstraint->GetDisableScope() != ConstraintMkII::DS_VALUES)
    {
        FeatureInfo::ApplyDisableCondition(eState, poConstraint, oValues, eMode);
        return;
    }
    // A constraint disables values only on the features in its target, not on those in its
    // trigger.
    if (!IsInTarget(poConstraint))
        return;
    // The requests that make the condition hold mark; the others unmark.
    const bool fMark = eState == CONDITION_TRUE || eState == CONDITION_ALWAYS_TRUE ||
                       eState == CONDITION_TRUE_BY_JOB_LEVEL_VALUE;
    bool fAny = false;
    std::vector<ValueId> voAffected;
    // With supported values X, Y, Z and the set {X}, SET_INCLUDE selects X and the other mode
    // selects Y and Z. The values are collected first, so that the map is not being walked while
    // MarkValue works on it.
    for (const auto& oEntry : GetValueStates())
        if (oValues.Contains(oEntry.first) == (eMode == SET_INCLUDE))
            voAffected.push_back(oEntry.first);
    // The |= form calls MarkValue for each value. A short-circuit || would stop marking after the
    // first change.
    for (const ValueId& oValue : voAffected)
        fAny |= MarkValue(oValue, poConstraint, fMark, false);
    // One notification covers all the values, and none is sent when the marks stayed as they were.
    if (fAny)
        GetHost().NotifyFeatureChange(
            SharedSettingIdWithContextPtr(GetFeatureIdWithContext().Clone().release()),
            FeatureChangeId(FEAT_CHANGE_OPTIONS_STATE_CHANGED));
}

// Removes the marks of one constraint from all values. With fFlag set this happens only if its
// trigger is released; otherwise nothing is touched, and the base class is not called either.
void OptionBaseFeatureInfo::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                                             bool fFlag)
{
    if (fFlag && !IsTriggerReleased(poConstraint))
        return;
    // Most values are restricted by no constraint: their empty sets are
    // passed without a search.
    bool fAny = false;
    // If the map has not been built there are no marks in it, so it is not built just for this.
    if (m_poValueStates.Get())
        for (auto& oEntry : *m_poValueStates)
            fAny |= !oEntry.second.empty() && oEntry.second.erase(poConstraint) != 0;
    for (auto& oEntry : m_oDefaultRestricted)
        fAny |= !oEntry.second.empty() && oEntry.second.erase(poConstraint) != 0;
    // Preference marks do not set fAny: the notification below concerns only restrictions and
    // default restrictions.
    for (auto& oEntry : m_oPreferred)
        if (!oEntry.second.empty())
            oEntry.second.erase(poConstraint);
    if (fAny)
        GetHost().NotifyFeatureChange(
            SharedSettingIdWithContextPtr(GetFeatureIdWithContext().Clone().release()),
            FeatureChangeId(FEAT_CHANGE_OPTIONS_STATE_CHANGED));
    FeatureInfo::ClearCachedFeatureAndValueStates(poConstraint, fFlag);
}

// The next GetValueStates reads the capabilities again. All marks are lost with the maps, so the
// constraints have to be applied anew before the values show as restricted.
void OptionBaseFeatureInfo::ResetCapabilityCaches()
{
    m_poValueStates = SharedPtr<ValueStateMap>();
    m_oPreferred.clear();
    m_oDefaultRestricted.clear();
    FeatureInfo::ResetCapabilityCaches();
}

// One supported value is enough, and an empty set gives false. A run-time value counts without an
// entry if the feature takes user-defined values.
bool OptionBaseFeatureInfo::IsAnyValSetValueSupported(const ValSet& oValues)
{
    ValueStateMap& oStates = GetValueStates();
    for (const ValueId& oValue : oValues.GetValues())
        if (oStates.count(oValue) ||
            (EnumOf(oValue) >= kFirstRunTimeValueEnum && SupportsUserDefinedValues()))
            return true;
    return false;
}

bool OptionBaseFeatureInfo::AreAllPossibleValuesInValSet(const ValSet& oValues)
{
    // A current value made at run time need not appear among the supported values, so the walk
    // below could overlook it. The answer is then no, without a look at the set.
    if (SupportsUserDefinedValues())
    {
        const SharedPtr<AttributeValue> poCurrent = GetSpecifiedValue();
        if (poCurrent.Get() && IsValueSpecified() &&
            poCurrent->GetAttributeValueType() == AVTE_OPTION &&
            static_cast<const OptionValue&>(*poCurrent)
                .GetValue()
                .IsDynamicallyGeneratedAttributeId())
            return false;
    }
    // For an optional feature the set has to contain VAL_UNSPECIFIED too, since that is one of the
    // entries.
    for (const auto& oEntry : GetValueStates())
        if (!oValues.Contains(oEntry.first))
            return false;
    return true;
}

// Returns 1 when the feature leaves no choice and 0 otherwise. The answer concerns the feature as
// a whole, so the value passed in plays no part.
int OptionBaseFeatureInfo::IsValueFixed(const ValueId&)
{
    if (IsImmutable())
        return 1;
    ValueStateMap& oStates = GetValueStates();
    if (oStates.empty())
        return 1;
    // An optional feature with one real option has two entries, that option and unspecified, and
    // so does not reach this case. A required feature with one entry is fixed.
    if (oStates.size() == 1)
        return IsFeatureRequired() ? 1 : 0;
    return 0;
}

// Marks the values that a restriction or default restriction rules out, or takes the marks off
// again when the state no longer calls for them. Other kinds of constraint, and conditions that
// are always true, leave the marks alone.
void OptionBaseFeatureInfo::UpdateRestrictedValues(ConditionStateEnum eState,
                                                   tagComparisonEnum eComparison,
                                                   const SharedPtr<ValSet>& poValues,
                                                   const ConstraintMkII* poConstraint)
{
    const auto eType = poConstraint->GetOptions().GetConstraintType();
    if (eState == CONDITION_ALWAYS_TRUE ||
        (eType != ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION &&
         eType != ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION))
        return;
    const bool fDefault = eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION;
    // On the target side the marks are set while the condition is to be true, on the trigger side
    // while it is to be false. Any other state removes them.
    const bool fD = eState == CONDITION_TRUE || eState == CONDITION_TRUE_BY_JOB_LEVEL_VALUE;
    const bool fZ = eState == CONDITION_FALSE;
    const bool fInTarget = IsInTarget(poConstraint);
    bool fAny = false;
    if (eComparison == EQUAL_TO || eComparison == NOT_EQUAL_TO)
    {
        std::vector<std::pair<ValueId, bool>> voMarks;
        // With values X, Y, Z and EQUAL_TO {X}, a feature in the target has Y and Z marked, as
        // only X satisfies the demand. In the trigger it has X marked, as choosing X would make
        // the trigger true. NOT_EQUAL_TO swaps the two results.
        for (const auto& oEntry : GetValueStates())
        {
            const bool fIn = poValues->Contains(oEntry.first);
            // Which values the comparison excludes, seen from the target or
            // the trigger.
            const bool fConcerned = (eComparison == EQUAL_TO) == fInTarget ? !fIn : fIn;
            if (fConcerned)
                voMarks.emplace_back(oEntry.first, fInTarget ? fD : fZ);
        }
        // Each pair carries the mark to set or remove, so the same loop serves both applying and
        // releasing.
        for (const auto& oMark : voMarks)
            fAny |= MarkValue(oMark.first, poConstraint, oMark.second, fDefault);
    }
    // Equality with a single value leaves nothing to choose, so the whole feature is disabled as
    // well, as it is for a constraint with feature scope. This does not depend on whether a value
    // mark changed.
    if (fInTarget && (poConstraint->GetDisableScope() == ConstraintMkII::DS_FEATURE ||
                      (eComparison == EQUAL_TO && poValues->GetSize() == 1)))
    {
        if (fD)
            AddFeatureDisablingConstraint(poConstraint);
        else
            RemoveFeatureDisablingConstraint(poConstraint);
    }
    if (fAny)
        GetHost().NotifyFeatureChange(
            SharedSettingIdWithContextPtr(GetFeatureIdWithContext().Clone().release()),
            FeatureChangeId(FEAT_CHANGE_OPTIONS_STATE_CHANGED));
}

void OptionBaseFeatureInfo::UpdatePreferredValues(ConditionStateEnum eState,
                                                  tagComparisonEnum eComparison,
                                                  const SharedPtr<ValSet>& poValues,
                                                  const ConstraintMkII* poConstraint)
{
    // The earlier marks of this constraint go first, whatever its trigger says, since false is
    // passed. This precedes the check of the comparison, so a comparison that marks nothing still
    // clears them.
    ClearCachedFeatureAndValueStates(poConstraint, false);
    // The three kinds of true are treated alike here, whereas UpdateRestrictedValues skips a
    // condition that is always true.
    const ConditionStateEnum eS =
        (eState == CONDITION_ALWAYS_TRUE || eState == CONDITION_TRUE_BY_JOB_LEVEL_VALUE)
            ? CONDITION_TRUE
            : eState;
    if (eComparison != EQUAL_TO && eComparison != NOT_EQUAL_TO)
        return;
    const bool fInTarget = IsInTarget(poConstraint);
    const bool fInTrigger =
        poConstraint->DoesFeatureParticipate(GetFeatureIdWithContext()) == FEATURE_IN_TRIGGER;
    // The same rule of sides as for restrictions: true marks in the target and false in the
    // trigger. Here a feature that is in neither gets no marks.
    const bool fMark = (fInTarget && eS == CONDITION_TRUE) || (fInTrigger && eS == CONDITION_FALSE);
    for (const auto& oEntry : GetValueStates())
    {
        // EQUAL_TO {X} concerns X, and NOT_EQUAL_TO {X} concerns all the other supported values.
        // Unlike for restrictions, the side of the constraint does not change which values are
        // meant.
        if (poValues->Contains(oEntry.first) != (eComparison == EQUAL_TO))
            continue;
        bool fChanged = false;
        if (fMark)
            UpdateConstraintSet(m_oPreferred[oEntry.first], poConstraint, true, fChanged);
        else
        {
            // An entry that loses its last constraint is erased, so the map lists only values with
            // a preference.
            auto it = m_oPreferred.find(oEntry.first);
            if (it != m_oPreferred.end())
            {
                it->second.erase(poConstraint);
                if (it->second.empty())
                    m_oPreferred.erase(it);
            }
        }
        // Preference for the unspecified value is recorded a second time, in the set obtained
        // through MutablePreferredUnspecified, and the two must agree.
        if (oEntry.first.GetValueEnum() == VAL_UNSPECIFIED)
            UpdateConstraintSet(MutablePreferredUnspecified(), poConstraint, fMark, fChanged);
    }
}

// Appends one state per value, in the order given, and gathers the constraints found on all of
// them for the two common texts. With fPlaceholder, a disabled value carries marker texts that
// show which kinds of message exist.
void OptionBaseFeatureInfo::GetValueInterpretedStates(const std::vector<ValueId>& voValues,
                                                      std::vector<InterpretedState>& voStates,
                                                      bool fPlaceholder, CVString& sInfoText,
                                                      CVString& sCbrText)
{
    ConstraintSet oMet;
    ValueStateMap& oStates = GetValueStates();
    for (const ValueId& oValue : voValues)
    {
        const auto it = oStates.find(oValue);
        // An unsupported value is reported as not disabled and without text. It still needs its
        // state, or the later ones would shift against their values.
        if (it == oStates.end())
        {
            voStates.emplace_back(false, CVString(), CVString());
            continue;
        }
        // A copy, because the default restrictions in force are added to it for this answer only.
        // Added to the original, they would remain as ordinary marks.
        ConstraintSet oDisabling = it->second;
        const auto itDefault = m_oDefaultRestricted.find(oValue);
        if (itDefault != m_oDefaultRestricted.end())
            for (const ConstraintMkII* po : itDefault->second)
                if (IsDefaultRestrictionInForce(po))
                    oDisabling.insert(po);
        bool fDisabled = false, fInfo = false, fCbr = false;
        for (const ConstraintMkII* po : oDisabling)
        {
            // Marks that come from the trigger side take part neither in the state nor in the
            // messages.
            if (!IsInTarget(po))
                continue;
            oMet.insert(po);
            const ConstraintMkIIOptions& oOptions = po->GetOptions();
            // A constraint may carry a message and yet disable nothing, so being marked does not
            // by itself make the value disabled.
            fDisabled |=
                oOptions.GetDisableBehaviorEnum() != ConstraintMkIIOptions::DBE_DISABLE_NOTHING;
            fInfo |= oOptions.GetInfoBtnMsgId() != 0;
            fCbr |= oOptions.GetConstraintMsgRequest().Get() != nullptr;
        }
        // One state per value always: a caller pairs them with its values
        // by index.
        if (!fDisabled || !fPlaceholder)
            voStates.emplace_back(fDisabled, CVString(), CVString());
        else
            voStates.emplace_back(true, CVString(fInfo ? u"TESTING: INFO BTN MSG" : u""),
                                  CVString(fCbr ? u"TESTING: CBR MSG" : u""));
    }
    // With no constraint met, both texts keep what the caller passed in. Otherwise both are
    // overwritten below.
    if (oMet.empty())
        return;
    CVString sInfo;
    MsgRequestMap oRequests;
    // The set holds each constraint once, so one that restricts several of the values contributes
    // its text a single time.
    for (const ConstraintMkII* po : oMet)
    {
        const ConstraintMkIIOptions& oOptions = po->GetOptions();
        if (oOptions.GetConstraintMsgRequest().Get())
            oRequests.emplace(oOptions.GetConstraintMsgRequest()->GetConstraintMsgTypeEnum(),
                              oOptions.GetConstraintMsgRequest());
        if (oOptions.GetInfoBtnMsgId() != 0)
            AppendText(sInfo, TextResourceLoader::LoadStringW(oOptions.GetInfoBtnMsgId()));
    }
    CVString sCbr, sExtra;
    CombineConstraintMessages(oRequests, sCbr, sExtra);
    sCbrText = sCbr;
    // The additional text from the combined requests follows the information texts of the
    // constraints.
    sInfo += sExtra;
    sInfoText = sInfo;
}
