// ValueBaseFeatureInfo: the records of what constraints ask of a value
// feature, the rectification with its fixed candidate order, release and
// roll-back; SimpleValueBaseFeatureInfo: the bodies of the unordered kinds.
#include "constraintengine/valuebasefeatureinfo.h"

#include "constraintengine/constraintmkii.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/settings/settingscontext.h"

using namespace DataModelIds;

namespace
{

bool IsInForce(ConditionStateEnum e)
{
    return e == CONDITION_TRUE;
}

}  // namespace

ValueBaseFeatureInfo::ValueBaseFeatureInfo(FeatureInfoKindEnum eKind,
                                           const FeatureIdWithContext& oPath,
                                           ConstraintEngineMkII* poEngine)
    : FeatureInfo(eKind, oPath, poEngine)
{
}

ValueBaseFeatureInfo::~ValueBaseFeatureInfo() = default;

// Helpers.

bool ValueBaseFeatureInfo::IsUnspecifiedValue(const AttributeValue* poValue)
{
    if (!poValue || !poValue->IsSpecified())
        return true;
    return poValue->GetAttributeValueType() == AVTE_OPTION &&
           static_cast<const OptionValue&>(*poValue)
                   .GetValueIdValueIncludeUnspecified()
                   .GetValueEnum() == VAL_UNSPECIFIED;
}

bool ValueBaseFeatureInfo::IsEmptyOrOption(const AttributeValue* poValue)
{
    return !poValue || poValue->GetAttributeValueType() == AVTE_OPTION;
}

SharedPtr<AttributeValue> ValueBaseFeatureInfo::MakeUnspecifiedOption()
{
    return SharedPtr<AttributeValue>(new OptionValue(ValueId(VAL_UNSPECIFIED)));
}

std::int32_t ValueBaseFeatureInfo::InvertTreatment(std::int32_t iTreatment)
{
    return iTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED
               ? ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED
               : ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
}

std::int32_t ValueBaseFeatureInfo::ClassFromLevel(std::int32_t iLevel)
{
    return iLevel == 1 ? CAND_RESTRICTED : iLevel == 2 ? CAND_DEFAULT_RESTRICTED : CAND_FREE;
}

std::int32_t ValueBaseFeatureInfo::ClassifyUnspecifiedCandidate()
{
    if (IsFeatureRequired())
        return CAND_FAILS;
    if (!GetUnspecifiedDisablingConstraints().empty())
        return CAND_RESTRICTED;
    if (!GetLightUnspecifiedConstraints().empty())
        return CAND_DEFAULT_RESTRICTED;
    return CAND_FREE;
}

SharedPtr<AttributeValue> ValueBaseFeatureInfo::SubstituteJobLevelCandidate(
    const SharedPtr<AttributeValue>& poCandidate, std::int32_t iTreatment)
{
    const SharedPtr<FeatureInfo>& poJob = GetJobLevelFeatureInfo();
    if (IsUnspecifiedValue(poCandidate.Get()) && poJob.Get() &&
        iTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED && poJob->IsValueSpecified())
        return poJob->GetSpecifiedValue();
    return poCandidate;
}

bool ValueBaseFeatureInfo::UsesJobLevelValue(const ConditionOptions& oOptions)
{
    const SharedPtr<FeatureInfo>& poJob = GetJobLevelFeatureInfo();
    return poJob.Get() && !IsValueSpecified() &&
           poJob->GetFeatureInfoKindEnum() == GetFeatureInfoKindEnum() &&
           oOptions.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() ==
               ConditionOptions::USE_JOB_LEVEL_VALUE;
}

std::int32_t ValueBaseFeatureInfo::ComparisonAnswer(bool fHolds, bool fJobLevel, bool fFixed) const
{
    if (!fHolds)
        return CMP_FALSE;
    if (fJobLevel)
        return CMP_TRUE_BY_JOB_LEVEL;
    return fFixed ? CMP_TRUE_FIXED : CMP_TRUE;
}

void ValueBaseFeatureInfo::NormalizeValue(SharedPtr<AttributeValue>&) {}

FeaturePriority ValueBaseFeatureInfo::GetRestrictionPriority(
    const SharedPtr<AttributeValue>& poValue)
{
    return GetBlockingPriority(poValue, m_mapRestrictedValues);
}

FeaturePriority ValueBaseFeatureInfo::GetDefaultRestrictionPriority(
    const SharedPtr<AttributeValue>& poValue)
{
    if (IsUnspecifiedValue(poValue.Get()))
        return GetLowestTriggerPriority(GetLightUnspecifiedConstraints());
    return GetBlockingPriority(poValue, m_mapDefaultRestrictedValues);
}

// Candidates.

void ValueBaseFeatureInfo::OfferAlternative(std::int32_t iClass,
                                            const SharedPtr<AttributeValue>& poCandidate,
                                            Alternatives& oAlternatives)
{
    const bool fUnspecified = IsUnspecifiedValue(poCandidate.Get());
    SharedPtr<AttributeValue> poOffered =
        poCandidate.Get() ? AdoptCandidate(poCandidate) : MakeUnspecifiedOption();
    if (iClass == CAND_RESTRICTED)
    {
        const FeaturePriority o =
            fUnspecified ? GetLowestTriggerPriority(GetUnspecifiedDisablingConstraints())
                         : GetRestrictionPriority(poCandidate);
        if (!oAlternatives.poRestricted.Get() || oAlternatives.oRestrictedPriority.IsEmpty() ||
            FeaturePriority::IsHigherThan(o, oAlternatives.oRestrictedPriority))
        {
            oAlternatives.poRestricted = poOffered;
            oAlternatives.oRestrictedPriority = o;
        }
    }
    else if (iClass == CAND_DEFAULT_RESTRICTED)
    {
        const FeaturePriority o = GetDefaultRestrictionPriority(poCandidate);
        if (!oAlternatives.poDefaultRestricted.Get() ||
            oAlternatives.oDefaultRestrictedPriority.IsEmpty() ||
            FeaturePriority::IsHigherThan(o, oAlternatives.oDefaultRestrictedPriority))
        {
            oAlternatives.poDefaultRestricted = poOffered;
            oAlternatives.oDefaultRestrictedPriority = o;
        }
    }
}

bool ValueBaseFeatureInfo::TryCandidate(const SharedPtr<AttributeValue>& poCandidate,
                                        const SharedPtr<AttributeValue>& poValue,
                                        tagComparisonEnum eComparison, std::int32_t iTreatment,
                                        SharedPtr<AttributeValue>& poResult,
                                        Alternatives& oAlternatives)
{
    const std::int32_t iClass = CheckCandidate(poCandidate, poValue, eComparison, iTreatment);
    if (iClass == CAND_FREE)
    {
        poResult = AdoptCandidate(poCandidate);
        return true;
    }
    OfferAlternative(iClass, poCandidate, oAlternatives);
    return false;
}

// Rectification.

void ValueBaseFeatureInfo::RecordPreference(ConditionStateEnum eState,
                                            tagComparisonEnum eComparison,
                                            const SharedPtr<AttributeValue>& poValue,
                                            std::int32_t iTreatment,
                                            const ConstraintMkII* poConstraint)
{
    ClearCachedFeatureAndValueStates(poConstraint, false);
    const bool fInForce = eState == CONDITION_TRUE || eState == CONDITION_ALWAYS_TRUE;
    ConstraintSet& oPreferredUnspecified = MutablePreferredUnspecified();
    if (IsEmptyOrOption(poValue.Get()))
    {
        if (eComparison == NOT_EQUAL_TO)
        {
            if (fInForce)
                m_mapPreferredValues.emplace(poConstraint, ConstrainedValue{NOT_EQUAL_TO, poValue});
            else
                m_mapPreferredValues.erase(poConstraint);
        }
        else if (fInForce)
            oPreferredUnspecified.insert(poConstraint);
        else
            oPreferredUnspecified.erase(poConstraint);
        return;
    }
    const bool fOr = iTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
    if (fInForce)
    {
        m_mapPreferredValues.emplace(poConstraint, ConstrainedValue{eComparison, poValue});
        if (fOr)
            oPreferredUnspecified.insert(poConstraint);
    }
    else
    {
        m_mapPreferredValues.erase(poConstraint);
        if (fOr)
            oPreferredUnspecified.erase(poConstraint);
    }
}

bool ValueBaseFeatureInfo::AttemptToRectify(ConditionStateEnum eState,
                                            tagComparisonEnum eComparison,
                                            const SharedPtr<AttributeValue>& poValue,
                                            const ConditionOptions& oOptions,
                                            const ConstraintMkII* poConstraint, bool fRecordOnly,
                                            bool fForce, bool fNoteChange,
                                            FeaturePriority& oBlockingPriority)
{
    const bool fInTarget = IsInTarget(poConstraint);
    const auto eType = poConstraint->GetOptions().GetConstraintType();
    const bool fDefaultRestriction =
        eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION;
    const bool fRestriction =
        eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION || fDefaultRestriction;
    std::int32_t iTreatment = oOptions.GetInterpretedTreatmentOfUnspecified();
    if (fInTarget && eType == ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE)
        RecordPreference(eState, eComparison, poValue, iTreatment, poConstraint);
    ConstrainedValueMap& oRecordMap =
        fDefaultRestriction ? m_mapDefaultRestrictedValues : m_mapRestrictedValues;
    tagComparisonEnum eRecorded = eComparison;
    if (!fRecordOnly && eState == CONDITION_NOT_APPLICABLE)
        ReleaseAndRollBack(eComparison, poValue, oOptions, poConstraint, iTreatment, fNoteChange);
    else if (!fRecordOnly)
    {
        SharedPtr<AttributeValue> poResult;
        const bool fWantEqual =
            eState == CONDITION_TRUE || eState == CONDITION_TRUE_BY_JOB_LEVEL_VALUE;
        if (((IsEmptyOrOption(poValue.Get()) ||
              iTreatment == ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED) &&
             fWantEqual && eComparison == EQUAL_TO) ||
            (eState == CONDITION_FALSE && eComparison == NOT_EQUAL_TO))
        {
            // Direct path: the condition's own value. It is tested against
            // what the feature must become, equality with it.
            poResult = poValue.Get() ? AdoptCandidate(poValue) : MakeUnspecifiedOption();
            const std::int32_t iClass = CheckCandidate(poResult, poValue, EQUAL_TO, iTreatment);
            if (iClass == CAND_RESTRICTED)
            {
                if (fDefaultRestriction)
                {
                    RecordRestriction(eState, eComparison, poValue, oOptions, poConstraint,
                                      m_mapDefaultRestrictedValues);
                    return false;
                }
                if (!fForce)
                {
                    oBlockingPriority =
                        IsUnspecifiedValue(poResult.Get())
                            ? GetLowestTriggerPriority(GetUnspecifiedDisablingConstraints())
                            : GetRestrictionPriority(poResult);
                    return false;
                }
            }
            else if (iClass == CAND_DEFAULT_RESTRICTED && fDefaultRestriction &&
                     FeaturePriority::IsLowerThan(
                         GetDefaultRestrictionPriority(poResult),
                         poConstraint->GetTrigger().GetLowestNaturalPriority()))
            {
                RecordRestriction(eState, eComparison, poValue, oOptions, poConstraint, oRecordMap);
                return false;
            }
        }
        else
        {
            // Candidate path.
            tagComparisonEnum eSought = eComparison;
            if (eState == CONDITION_FALSE)
            {
                eSought = GetInverseComparisonEnum(eComparison);
                iTreatment = InvertTreatment(iTreatment);
            }
            eRecorded = eSought;
            Alternatives oAlternatives;
            bool fAccepted = false;
            const AttributeValueEnum eKind = GetValueKind();
            const SharedPtr<AttributeValue> poPreferred = oOptions.GetPreferredAlternateValue();
            if (poPreferred.Get())
                fAccepted = TryCandidate(poPreferred, poValue, eSought, iTreatment, poResult,
                                         oAlternatives);
            for (auto it = m_mapPreferredValues.begin();
                 !fAccepted && it != m_mapPreferredValues.end(); ++it)
                if (it->second.poValue.Get() &&
                    it->second.poValue->GetAttributeValueType() == eKind)
                    fAccepted = TryCandidate(it->second.poValue, poValue, eSought, iTreatment,
                                             poResult, oAlternatives);
            for (const SharedPtr<AttributeValue>& poCandidate :
                 {GetPreviousValue(), GetDefaultValue(), GetSupplementalDefaultValue(),
                  MakeUnspecifiedOption()})
                if (!fAccepted && poCandidate.Get())
                    fAccepted = TryCandidate(poCandidate, poValue, eSought, iTreatment, poResult,
                                             oAlternatives);
            if (!fAccepted)
            {
                SharedPtr<AttributeValue> poFound;
                const std::int32_t iCode =
                    TryFallbackValues(poValue, eSought, oOptions, poFound, true);
                if (iCode == SEARCH_FOUND && poFound.Get())
                {
                    poResult = AdoptCandidate(poFound);
                    fAccepted = true;
                }
                else
                    RecordFallbackCandidate(iCode, poValue, eSought, oOptions, poFound,
                                            oAlternatives);
            }
            if (!fAccepted)
            {
                if (!oAlternatives.poDefaultRestricted.Get())
                {
                    if (!fForce)
                    {
                        oBlockingPriority = oAlternatives.oRestrictedPriority;
                        return false;
                    }
                    poResult = oAlternatives.poRestricted.Get() ? oAlternatives.poRestricted
                                                                : MakeUnspecifiedOption();
                }
                else if (fDefaultRestriction &&
                         FeaturePriority::IsLowerThan(
                             GetDefaultRestrictionPriority(oAlternatives.poDefaultRestricted),
                             poConstraint->GetTrigger().GetLowestNaturalPriority()))
                {
                    RecordRestriction(eState, eSought, poValue, oOptions, poConstraint, oRecordMap);
                    return false;
                }
                else
                    poResult = oAlternatives.poDefaultRestricted;
            }
            if (!poResult.Get())
                poResult = MakeUnspecifiedOption();
        }
        Apply(poResult, poConstraint, fNoteChange);
    }
    if (fInTarget && !(fNoteChange && fRecordOnly) && fRestriction)
        RecordRestriction(eState, eRecorded, poValue, oOptions, poConstraint, oRecordMap);
    return true;
}

void ValueBaseFeatureInfo::WriteValue(const AttributeValue* poValue,
                                      const ConstraintMkII* poConstraint)
{
    if (IsUnspecifiedValue(poValue))
        GetHost().SetSpecified(GetFeatureIdWithContext(), false,
                               poConstraint->GetConstraintNumber(), false);
    else
        GetHost().SetCurrentValue(GetFeatureIdWithContext(), *poValue,
                                  poConstraint->GetConstraintNumber());
}

void ValueBaseFeatureInfo::Apply(SharedPtr<AttributeValue> poResult,
                                 const ConstraintMkII* poConstraint, bool fNoteChange)
{
    const SharedPtr<AttributeValue> poBefore = GetSpecifiedValue();
    const bool fHadValue = poBefore.Get() && IsValueSpecified();
    const SharedPtr<AttributeValue> poCopy(fHadValue ? poBefore->Clone().release() : nullptr);
    NormalizeValue(poResult);
    // Only a real change is written: rewriting the current value would start
    // another cycle for nothing. A value of another kind (an option named by
    // a condition on a number) is never written into the setting.
    const bool fUnspecifiedResult = IsUnspecifiedValue(poResult.Get());
    if (!fUnspecifiedResult && poResult->GetAttributeValueType() != GetValueKind())
        return;
    if (fHadValue ? (!fUnspecifiedResult && poResult->IsEqual(*poBefore)) : fUnspecifiedResult)
        return;
    WriteValue(poResult.Get(), poConstraint);
    InvalidateCachedValue();
    if (fNoteChange)
        MutableChangedBy().insert(poConstraint);
    if (!GetPreviousValue().Get())
    {
        if (poCopy.Get())
            RecordPreviousValue(poCopy);
        else
            RecordUnspecifiedPreviousValue();
    }
}

void ValueBaseFeatureInfo::ReleaseAndRollBack(tagComparisonEnum eComparison,
                                              const SharedPtr<AttributeValue>& poValue,
                                              const ConditionOptions& oOptions,
                                              const ConstraintMkII* poConstraint,
                                              std::int32_t iTreatment, bool fNoteChange)
{
    ClearCachedFeatureAndValueStates(poConstraint, false);
    const SharedPtr<FeatureInfo> poParent = GetParentFeatureInfo();
    const SharedPtr<AttributeValue> poPrevious = GetPreviousValue();
    if (!(!poParent.Get() || poParent->GetFeatureIdWithContext().IsFeatJob() ||
          poParent->IsValueSpecified()) ||
        poConstraint->GetOptions().GetAllowOrPreventRollbackEnum() !=
            ConstraintMkIIOptions::RB_ALLOW_ROLLBACK ||
        !poPrevious.Get() || IsRollbackBlocked())
        return;
    if (IsValueSpecified() ? IsCurrentValueOtherwisePreferred(poConstraint)
                           : !GetPreferredUnspecifiedConstraints().empty())
        return;
    const std::int32_t iInverted = InvertTreatment(iTreatment);
    const tagComparisonEnum eInverse = GetInverseComparisonEnum(eComparison);
    SharedPtr<AttributeValue> poChosen;
    const std::int32_t iClass = CheckCandidate(poPrevious, poValue, eInverse, iInverted);
    if (iClass == CAND_FREE)
        poChosen = poPrevious;
    else if (iClass != CAND_DEFAULT_RESTRICTED)
    {
        const bool fUnspecified = IsUnspecifiedValue(poPrevious.Get());
        if ((fUnspecified && !GetLightUnspecifiedConstraints().empty()) ||
            (!fUnspecified && IsBlockedByDefaultRestriction(poPrevious)))
        {
            SharedPtr<AttributeValue> poFound;
            if (TryFallbackValues(poValue, eInverse, oOptions, poFound, true) == SEARCH_FOUND)
                poChosen = poFound;
        }
    }
    if (!poChosen.Get())
        return;
    const std::unique_ptr<DeferSettingsNotifications> poDefer =
        GetHost().GetDeferSettingsNotifications();
    NormalizeValue(poChosen);
    if (!IsUnspecifiedValue(poChosen.Get()) && poChosen->GetAttributeValueType() != GetValueKind())
        return;
    WriteValue(poChosen.Get(), poConstraint);
    InvalidateCachedValue();
    if (fNoteChange)
        MutableChangedBy().insert(poConstraint);
}

// Records.

void ValueBaseFeatureInfo::RecordRestriction(ConditionStateEnum eState,
                                             tagComparisonEnum eComparison,
                                             const SharedPtr<AttributeValue>& poValue,
                                             const ConditionOptions& oOptions,
                                             const ConstraintMkII* poConstraint,
                                             ConstrainedValueMap& oMap)
{
    const ConstraintMkIIOptions& oConstraintOptions = poConstraint->GetOptions();
    const auto eBehavior = oConstraintOptions.GetDisableBehaviorEnum();
    bool fControlLevel = eBehavior == ConstraintMkIIOptions::DBE_DISABLE_CONTROLS ||
                         eBehavior == ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE ||
                         eBehavior == ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_CLEAR;
    const bool fDefault = oConstraintOptions.GetConstraintType() !=
                          ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION;
    const bool fInForce = IsInForce(eState);
    const auto fnUnspecifiedSet = [&](bool fAdd)
    {
        if (fDefault)
            fAdd ? AddLightUnspecifiedConstraint(poConstraint)
                 : RemoveLightUnspecifiedConstraint(poConstraint);
        else
            fAdd ? AddUnspecifiedDisablingConstraint(poConstraint)
                 : RemoveUnspecifiedDisablingConstraint(poConstraint);
    };
    const auto fnMap = [&](bool fAdd)
    {
        const bool fChanged =
            fAdd ? oMap.emplace(poConstraint, ConstrainedValue{eComparison, poValue}).second
                 : oMap.erase(poConstraint) != 0;
        if (fChanged)
            AnnounceOptionsStateChanged();
    };
    const auto fnControl = [&](bool fAdd)
    {
        fAdd ? AddFeatureDisablingConstraint(poConstraint)
             : RemoveFeatureDisablingConstraint(poConstraint);
    };
    if (IsEmptyOrOption(poValue.Get()))
    {
        if (eComparison != EQUAL_TO)
        {
            fnUnspecifiedSet(fInForce);
            if (fControlLevel)
                fnControl(fInForce);
        }
        else
        {
            fnMap(fInForce);
            fnControl(fInForce);
        }
        return;
    }
    const bool fAnd = oOptions.GetInterpretedTreatmentOfUnspecified() ==
                      ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED;
    if (eComparison == EQUAL_TO && fAnd)
        fControlLevel = true;
    fnMap(fInForce);
    if (eComparison != NOT_EQUAL_TO && fAnd)
        fnUnspecifiedSet(fInForce);
    if (fControlLevel)
        fnControl(fInForce);
}

void ValueBaseFeatureInfo::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                                            bool fOnlyIfTriggerReleased)
{
    if (fOnlyIfTriggerReleased && !IsTriggerReleased(poConstraint))
        return;
    EraseConstraintRecords(poConstraint, m_mapRestrictedValues, m_mapDefaultRestrictedValues,
                           m_mapPreferredValues);
    FeatureInfo::ClearCachedFeatureAndValueStates(poConstraint, fOnlyIfTriggerReleased);
}

void ValueBaseFeatureInfo::ResetCapabilityCaches()
{
    ClearConstraintRecords(m_mapRestrictedValues, m_mapDefaultRestrictedValues,
                           m_mapPreferredValues);
    FeatureInfo::ResetCapabilityCaches();
}

// SimpleValueBaseFeatureInfo.

SimpleValueBaseFeatureInfo::SimpleValueBaseFeatureInfo(FeatureInfoKindEnum eKind,
                                                       const FeatureIdWithContext& oPath,
                                                       ConstraintEngineMkII* poEngine)
    : ValueBaseFeatureInfo(eKind, oPath, poEngine)
{
}

SimpleValueBaseFeatureInfo::~SimpleValueBaseFeatureInfo() = default;

bool SimpleValueBaseFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& poValue)
{
    if (!poValue.Get())
        return !IsFeatureRequired();
    if (poValue->GetAttributeValueType() == GetValueKind())
        return poValue->IsSpecified() || !IsFeatureRequired();
    if (IsUnspecifiedValue(poValue.Get()) && poValue->GetAttributeValueType() == AVTE_OPTION)
        return !IsFeatureRequired();
    return false;
}

void ValueBaseFeatureInfo::ApplyUnspecifiedCapability(tagComparisonEnum eComparison)
{
    if (eComparison == EQUAL_TO)
    {
        if (IsFeatureSupported())
        {
            GetHost().RemoveFeatureCapability(GetFeatureIdWithContext());
            ResetCachedStatesAndPriority();
        }
    }
    else if (eComparison == NOT_EQUAL_TO && !IsFeatureRequired())
        GetHost().AddRequiredFeatureToParent(GetFeatureIdWithContext());
}

bool ValueBaseFeatureInfo::StartCapabilityConstraint(tagComparisonEnum eComparison,
                                                     const SharedPtr<AttributeValue>& poValue,
                                                     const ConstraintMkII* poConstraint)
{
    if (poConstraint->GetOptions().GetAllowOrPreventCapabilityRemovalEnum() !=
            ConstraintMkIIOptions::CRE_ALLOW_CAPABILITY_REMOVAL ||
        !poValue.Get())
        return false;
    if (poValue->GetAttributeValueType() != AVTE_OPTION)
        return true;
    if (IsUnspecifiedValue(poValue.Get()))
        ApplyUnspecifiedCapability(eComparison);
    return false;
}

void SimpleValueBaseFeatureInfo::ApplyCapabilityConstraint(tagComparisonEnum eComparison,
                                                           const SharedPtr<AttributeValue>& poValue,
                                                           const ConditionOptions&,
                                                           const ConstraintMkII* poConstraint)
{
    // A simple value has no step of its own: only the unspecified option acts.
    StartCapabilityConstraint(eComparison, poValue, poConstraint);
}

bool SimpleValueBaseFeatureInfo::CanComparisonBeSatisfied(tagComparisonEnum,
                                                          const SharedPtr<AttributeValue>&,
                                                          const ConditionOptions&)
{
    return true;
}

void SimpleValueBaseFeatureInfo::RecordFallbackCandidate(std::int32_t iCode,
                                                         const SharedPtr<AttributeValue>&,
                                                         tagComparisonEnum, const ConditionOptions&,
                                                         const SharedPtr<AttributeValue>& poFound,
                                                         Alternatives& oAlternatives)
{
    if (iCode == SEARCH_DEFAULT_RESTRICTED)
        OfferAlternative(CAND_DEFAULT_RESTRICTED, poFound, oAlternatives);
    else if (iCode == SEARCH_MEETS_CONDITION_ONLY)
        OfferAlternative(CAND_RESTRICTED, poFound, oAlternatives);
}

// The equality bodies of the unordered kinds.

SharedPtr<AttributeValue> SimpleValueBaseFeatureInfo::ReadConditionValue(
    const SharedPtr<AttributeValue>& poValue)
{
    if (!poValue.Get())
        return MakeEmptyKindValue();
    if (poValue->GetAttributeValueType() == GetValueKind())
        return poValue;
    return SharedPtr<AttributeValue>();
}

std::int32_t SimpleValueBaseFeatureInfo::EvaluateComparison(
    tagComparisonEnum eComparison, const SharedPtr<AttributeValue>& poValue,
    const ConditionOptions& oOptions)
{
    const std::int32_t iPre = EvaluateUnspecifiedComparison(eComparison, poValue, oOptions);
    if (iPre != CMP_NOT_DECIDED)
        return iPre;
    if (eComparison != EQUAL_TO && eComparison != NOT_EQUAL_TO)
        return CMP_TRUE;
    const bool fJobLevel = UsesJobLevelValue(oOptions);
    const SharedPtr<AttributeValue> poCurrent =
        fJobLevel ? static_cast<SimpleValueBaseFeatureInfo&>(*GetJobLevelFeatureInfo())
                        .GetCurrentKindValue()
                  : GetCurrentKindValue();
    const SharedPtr<AttributeValue> poCompared = ReadConditionValue(poValue);
    const bool fEqual = poCompared.Get() && AreEqualValues(*poCurrent, *poCompared);
    return ComparisonAnswer(eComparison == EQUAL_TO ? fEqual : !fEqual, fJobLevel, IsImmutable());
}

bool SimpleValueBaseFeatureInfo::IsDisabledByEntry(const AttributeValue& oValue,
                                                   const ConstrainedValue& oEntry)
{
    if (IsEmptyOrOption(oEntry.poValue.Get()))
        return oEntry.eComparison == EQUAL_TO;
    if (oEntry.poValue->GetAttributeValueType() != GetValueKind())
        return false;
    const bool fEqual = AreEqualValues(oValue, *oEntry.poValue);
    return (oEntry.eComparison == EQUAL_TO && !fEqual) ||
           (oEntry.eComparison == NOT_EQUAL_TO && fEqual);
}

bool SimpleValueBaseFeatureInfo::IsDisabledByMap(const AttributeValue& oValue,
                                                 const ConstrainedValueMap& oMap)
{
    for (const auto& oEntry : oMap)
        if (IsDisabledByEntry(oValue, oEntry.second))
            return true;
    return false;
}

std::int32_t SimpleValueBaseFeatureInfo::GetRestrictionLevel(const AttributeValue& oValue)
{
    if (IsDisabledByMap(oValue, m_mapRestrictedValues))
        return 1;
    return IsDisabledByMap(oValue, m_mapDefaultRestrictedValues) ? 2 : 0;
}

std::int32_t SimpleValueBaseFeatureInfo::CheckCandidate(
    const SharedPtr<AttributeValue>& poCandidate, const SharedPtr<AttributeValue>& poValue,
    tagComparisonEnum eComparison, std::int32_t iTreatment)
{
    const SharedPtr<AttributeValue> poTested = SubstituteJobLevelCandidate(poCandidate, iTreatment);
    const bool fConditionUnspecified = IsEmptyOrOption(poValue.Get());
    if (!IsUnspecifiedValue(poTested.Get()))
    {
        if (fConditionUnspecified)
        {
            if (eComparison == EQUAL_TO)
                return CAND_FAILS;
        }
        else if (eComparison == EQUAL_TO || eComparison == NOT_EQUAL_TO)
        {
            const SharedPtr<AttributeValue> poCompared = ReadConditionValue(poValue);
            const bool fEqual = poCompared.Get() && AreEqualValues(*poTested, *poCompared);
            if (fEqual != (eComparison == EQUAL_TO))
                return CAND_FAILS;
        }
        return ClassFromLevel(GetRestrictionLevel(*poTested));
    }
    const bool fConsidered = (!fConditionUnspecified && eComparison == NOT_EQUAL_TO) ||
                             (fConditionUnspecified && eComparison == EQUAL_TO) ||
                             iTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
    return fConsidered ? ClassifyUnspecifiedCandidate() : CAND_FAILS;
}

FeaturePriority SimpleValueBaseFeatureInfo::GetBlockingPriority(
    const SharedPtr<AttributeValue>& poValue, const ConstrainedValueMap& oMap)
{
    if (IsUnspecifiedValue(poValue.Get()))
        return FeaturePriority();
    ConstraintSet oDisabling;
    for (const auto& oEntry : oMap)
        if (IsDisabledByEntry(*poValue, oEntry.second))
            oDisabling.insert(oEntry.first);
    return GetLowestTriggerPriority(oDisabling);
}

bool SimpleValueBaseFeatureInfo::IsCurrentValueOtherwisePreferred(
    const ConstraintMkII* poConstraint)
{
    const SharedPtr<AttributeValue> poCurrent = GetCurrentKindValue();
    for (const auto& oEntry : m_mapPreferredValues)
    {
        if (oEntry.first == poConstraint || !oEntry.second.poValue.Get() ||
            oEntry.second.poValue->GetAttributeValueType() != GetValueKind())
            continue;
        const bool fEqual = ArePreferenceEqual(*poCurrent, *oEntry.second.poValue);
        if ((oEntry.second.eComparison == EQUAL_TO && fEqual) ||
            (oEntry.second.eComparison == NOT_EQUAL_TO && !fEqual))
            return true;
    }
    return false;
}

bool SimpleValueBaseFeatureInfo::IsBlockedByDefaultRestriction(
    const SharedPtr<AttributeValue>& poValue)
{
    return !IsUnspecifiedValue(poValue.Get()) && GetRestrictionLevel(*poValue) == 2;
}

std::int32_t SimpleValueBaseFeatureInfo::TryCandidates(
    const std::vector<SharedPtr<AttributeValue>>& vpoCandidates,
    const SharedPtr<AttributeValue>& poValue, tagComparisonEnum eComparison,
    const ConditionOptions& oOptions, SharedPtr<AttributeValue>& poFound)
{
    const std::int32_t iTreatment = oOptions.GetInterpretedTreatmentOfUnspecified();
    Alternatives oAlternatives;
    for (const SharedPtr<AttributeValue>& poCandidate : vpoCandidates)
        if (TryCandidate(poCandidate, poValue, eComparison, iTreatment, poFound, oAlternatives))
            return SEARCH_FOUND;
    poFound = SharedPtr<AttributeValue>();
    if (oAlternatives.poDefaultRestricted.Get())
        return SEARCH_DEFAULT_RESTRICTED;
    return oAlternatives.poRestricted.Get() ? SEARCH_MEETS_CONDITION_ONLY : SEARCH_NONE;
}

std::vector<SharedPtr<AttributeValue>> SimpleValueBaseFeatureInfo::GetDefaultRestrictionValues()
    const
{
    std::vector<SharedPtr<AttributeValue>> vpo;
    for (const auto& oEntry : m_mapDefaultRestrictedValues)
        if (oEntry.second.poValue.Get() &&
            oEntry.second.poValue->GetAttributeValueType() == GetValueKind())
            vpo.push_back(oEntry.second.poValue);
    return vpo;
}

void ValueBaseFeatureInfo::RecordRangeFallbackCandidate(std::int32_t iCode,
                                                        const SharedPtr<AttributeValue>& poValue,
                                                        tagComparisonEnum eComparison,
                                                        const ConditionOptions& oOptions,
                                                        Alternatives& oAlternatives)
{
    if (iCode != SEARCH_MEETS_CONDITION_ONLY)
        return;
    SharedPtr<AttributeValue> poFound;
    const std::int32_t iAgain = TryFallbackValues(poValue, eComparison, oOptions, poFound, false);
    if (iAgain == SEARCH_FOUND && !oAlternatives.poDefaultRestricted.Get())
    {
        oAlternatives.poDefaultRestricted = poFound;
        oAlternatives.oDefaultRestrictedPriority = GetDefaultRestrictionPriority(poFound);
    }
    else if (iAgain == SEARCH_MEETS_CONDITION_ONLY)
        OfferAlternative(CAND_RESTRICTED, poFound, oAlternatives);
}
