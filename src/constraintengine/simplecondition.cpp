// The simple, single-value and multi-value conditions: support, executable
// state, binding, evaluation and rectification through the feature state.
#include "constraintengine/simplecondition.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "constraintengine/multioptionfeatureinfo.h"
#include "constraintengine/optionfeatureinfo.h"
#include "constraintengine/stringfeatureinfo.h"
#include "constraintengine/valset.h"
#include "constraintengine/valsetiterator.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valueid.h"

using namespace DataModelIds;

namespace
{

struct ComparisonRow
{
    tagComparisonEnum eComparison;
    const char16_t* pszText;
    tagComparisonEnum eInverse;
};
constexpr ComparisonRow kComparisons[] = {
    {EQUAL_TO, u"EQUAL_TO", NOT_EQUAL_TO},
    {NOT_EQUAL_TO, u"NOT_EQUAL_TO", EQUAL_TO},
    {LESS_THAN, u"LESS_THAN", GREATER_THAN_OR_EQUAL_TO},
    {GREATER_THAN, u"GREATER_THAN", LESS_THAN_OR_EQUAL_TO},
    {LESS_THAN_OR_EQUAL_TO, u"LESS_THAN_OR_EQUAL_TO", GREATER_THAN},
    {GREATER_THAN_OR_EQUAL_TO, u"GREATER_THAN_OR_EQUAL_TO", LESS_THAN},
    {EQUAL_TO_INVERSE_OF, u"EQUAL_TO_INVERSE_OF", NOT_EQUAL_TO_INVERSE_OF},
    {NOT_EQUAL_TO_INVERSE_OF, u"NOT_EQUAL_TO_INVERSE_OF", EQUAL_TO_INVERSE_OF},
    {CONTAINS, u"CONTAINS", DOES_NOT_CONTAIN},
    {DOES_NOT_CONTAIN, u"DOES_NOT_CONTAIN", CONTAINS},
};

const ComparisonRow* FindComparison(tagComparisonEnum e)
{
    for (const ComparisonRow& oRow : kComparisons)
        if (oRow.eComparison == e)
            return &oRow;
    return nullptr;
}

// A feature state's per-value answer as a condition state.
ConditionStateEnum FromComparison(std::int32_t iAnswer)
{
    switch (iAnswer)
    {
        case FeatureInfo::CMP_TRUE_FIXED:
            return CONDITION_ALWAYS_TRUE;
        case FeatureInfo::CMP_TRUE:
            return CONDITION_TRUE;
        case FeatureInfo::CMP_TRUE_BY_JOB_LEVEL:
            return CONDITION_TRUE_BY_JOB_LEVEL_VALUE;
        default:
            return CONDITION_FALSE;
    }
}

bool IsOptionValueUnspecified(const AttributeValue* poValue)
{
    return poValue && poValue->GetAttributeValueType() == AVTE_OPTION &&
           static_cast<const OptionValue*>(poValue)
                   ->GetValueIdValueIncludeUnspecified()
                   .GetValueEnum() == VAL_UNSPECIFIED;
}

}  // namespace

// SimpleCondition.

SimpleCondition::SimpleCondition(const ConstrainableFeature& oFeature,
                                 tagComparisonEnum eComparison, const ConditionOptions& oOptions,
                                 DerivedClassEnum eClass)
    : IConditionMkII(eClass),
      m_poFeature(new ConstrainableFeature(oFeature)),
      m_poState(),
      m_poOptions(oOptions.Clone().release()),
      m_eComparison(eComparison)
{
}

tagComparisonEnum SimpleCondition::GetInverseComparisonEnum(tagComparisonEnum eComparison)
{
    const ComparisonRow* poRow = FindComparison(eComparison);
    return poRow ? poRow->eInverse : NOT_EQUAL_TO;
}

CVString SimpleCondition::GetDebugDisplayStringForComparisonEnum(tagComparisonEnum eComparison)
{
    const ComparisonRow* poRow = FindComparison(eComparison);
    return CVString(poRow ? poRow->pszText : u"[not cached]!");
}

bool SimpleCondition::IsCapabilityConstraint(ConditionStateEnum eRequest,
                                             const ConstraintMkII* poConstraint)
{
    const ConstraintMkIIOptions& oOptions = poConstraint->GetOptions();
    return oOptions.GetConstraintType() == ConstraintMkIIOptions::CT_INTERATTRIBUTE_RESTRICTION &&
           oOptions.GetAllowOrPreventCapabilityRemovalEnum() !=
               ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL &&
           (eRequest == CONDITION_ALWAYS_FALSE || eRequest == CONDITION_ALWAYS_TRUE);
}

bool SimpleCondition::DoesFeatureParticipate(const FeatureIdWithContext& oPath) const
{
    return m_poFeature->IsRepresented(oPath);
}

bool SimpleCondition::DoesContextParticipate(const FeatureIdWithContext& oContext) const
{
    return m_poFeature->IsContextInvolved(oContext);
}

bool SimpleCondition::DoesConditionReferenceUnsupportedFeatures() const
{
    return !m_poState->IsFeatureSupported();
}

bool SimpleCondition::IsConditionInvalidDueToUnsupportedFeatures()
{
    SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    if (m_poState->IsFeatureSupported())
        return false;
    const auto poTreatment = m_poOptions->GetTreatmentOfUnsupportedFeature();
    if (!poTreatment.Get())
        return true;
    switch (*poTreatment)
    {
        case ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED:
            SetConditionEvaluationOverrideEnum(CEO_EVALUATE_AS_TRUE);
            return false;
        case ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED:
            SetConditionEvaluationOverrideEnum(CEO_EVALUATE_AS_FALSE);
            return false;
        default:
            return true;
    }
}

IConditionMkII::ConditionExecutableStateEnum SimpleCondition::GetConditionExecutableState()
{
    SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    if (m_poState->IsFeatureSupported())
    {
        if (!IsConditionInvalidDueToInvolvingOnlyUnsupportedValues())
            return CES_EXECUTABLE;
        const auto poTreatment = m_poOptions->GetTreatmentIfOnlyInvolvesUnsupportedValues();
        const std::int32_t e = poTreatment.Get() ? *poTreatment : 0;
        if (e == ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED)
        {
            SetConditionEvaluationOverrideEnum(CEO_EVALUATE_AS_TRUE);
            return CES_OVERRIDDEN_ONLY_UNSUPPORTED_VALUES;
        }
        if (e == ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED)
        {
            SetConditionEvaluationOverrideEnum(CEO_EVALUATE_AS_FALSE);
            return CES_OVERRIDDEN_ONLY_UNSUPPORTED_VALUES;
        }
        SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
        return CES_INVALID_ONLY_UNSUPPORTED_VALUES;
    }
    const auto poTreatment = m_poOptions->GetTreatmentOfUnsupportedFeature();
    const std::int32_t e = poTreatment.Get() ? *poTreatment : 0;
    if (e == ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED)
    {
        SetConditionEvaluationOverrideEnum(CEO_EVALUATE_AS_TRUE);
        return CES_OVERRIDDEN_FEATURE_UNSUPPORTED;
    }
    if (e == ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED)
    {
        SetConditionEvaluationOverrideEnum(CEO_EVALUATE_AS_FALSE);
        return CES_OVERRIDDEN_FEATURE_UNSUPPORTED;
    }
    return CES_INVALID_FEATURE_UNSUPPORTED;
}

bool SimpleCondition::ApplyOnlyUnsupportedValuesTreatment(bool fOnlyUnsupported)
{
    if (!fOnlyUnsupported)
        return false;
    const auto poTreatment = m_poOptions->GetTreatmentIfOnlyInvolvesUnsupportedValues();
    const std::int32_t e = poTreatment.Get() ? *poTreatment : 0;
    if (e == ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED)
    {
        SetConditionEvaluationOverrideEnum(CEO_EVALUATE_AS_TRUE);
        return false;
    }
    if (e == ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED)
    {
        SetConditionEvaluationOverrideEnum(CEO_EVALUATE_AS_FALSE);
        return false;
    }
    return true;
}

IConditionMkII::ConditionExecutableStateEnum SimpleCondition::GetStateForUnsupportedSecondFeature()
{
    switch (m_poOptions->GetInterpretedTreatmentOfUnsupportedFeature())
    {
        case ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED:
            SetConditionEvaluationOverrideEnum(CEO_EVALUATE_AS_TRUE);
            return CES_OVERRIDDEN_FEATURE_UNSUPPORTED;
        case ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED:
            SetConditionEvaluationOverrideEnum(CEO_EVALUATE_AS_FALSE);
            return CES_OVERRIDDEN_FEATURE_UNSUPPORTED;
        default:
            return CES_INVALID_FEATURE_UNSUPPORTED;
    }
}

bool SimpleCondition::CanCapabilityConstraintIncludeThisCondition(
    ConstraintEngineMkII& oEngine) const
{
    return oEngine.GetHost().IsNotStatusFeature(m_poFeature->GetFeatureId());
}

bool SimpleCondition::AreFeaturesApplicable() const
{
    return m_poState->AreConstraintsAllowed() && m_poState->IsContainerSpecified();
}

IConditionMkII::ValueChangeEnum SimpleCondition::IsValueChanged()
{
    return m_poState->GetValueChanged() ? VCE_CHANGED : VCE_NOT_CHANGED;
}

void SimpleCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const
{
    voFeatures.push_back(m_poFeature->GetFeatureId());
}

void SimpleCondition::Initialize(ConstraintEngineMkII* poEngine, ObserverPriorityEnum)
{
    SetConstraintEngineMkII(poEngine);
    poEngine->GetHost().RegisterConstrainableFeature(m_poFeature);
}

FeaturePriority SimpleCondition::GetLowestNaturalPriority()
{
    return m_poState->GetNaturalPriority();
}

FeaturePriority SimpleCondition::GetLowestPriority()
{
    return m_poState->GetPriority();
}

void SimpleCondition::GetRepresentedFeatures(
    std::vector<SharedRepresentedFeature>& vpoFeatures) const
{
    SharedRepresentedFeature poEntry(new RepresentedFeature());
    m_poFeature->GetAllRepresentedFeatures(poEntry->vpoStates);
    vpoFeatures.push_back(poEntry);
}

void SimpleCondition::Specialize(ConstraintMkII* poConstraint,
                                 const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                 std::uint32_t& uIndex, bool)
{
    m_poState = vpoStates[uIndex];
    m_poState->RegisterConstraint(poConstraint);
    ++uIndex;
}

bool SimpleCondition::IsEqual(const IConditionMkII& oOther) const
{
    const auto& oSimple = static_cast<const SimpleCondition&>(oOther);
    if (m_poState.Get() && oSimple.m_poState.Get())
    {
        if (!m_poState->GetFeatureIdWithContext().IsEqual(
                oSimple.m_poState->GetFeatureIdWithContext()))
            return false;
    }
    else if (!(*m_poFeature == *oSimple.m_poFeature))
        return false;
    return m_eComparison == oSimple.m_eComparison && *m_poOptions == *oSimple.m_poOptions;
}

void SimpleCondition::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                                       bool fFlag)
{
    if (m_poState.Get())
        m_poState->ClearCachedFeatureAndValueStates(poConstraint, fFlag);
}

void SimpleCondition::SetTreatmentOfUnspecified(
    ConditionOptions::TreatmentOfUnspecifiedEnum eTreatment)
{
    m_poOptions->SetTreatmentOfUnspecifiedEnum(eTreatment);
}

void SimpleCondition::SetDefaultTreatmentOfUnspecified(bool fValuesHoldUnspecified)
{
    if (m_poOptions->GetTreatmentOfUnspecified().Get())
        return;
    const bool fEqualKind = m_eComparison == EQUAL_TO || m_eComparison == CONTAINS;
    // Asking for the unspecified value with an equality accepts it; asking
    // for a real value with an equality does not.
    const bool fOr = fValuesHoldUnspecified ? fEqualKind : !fEqualKind;
    SetTreatmentOfUnspecified(fOr ? ConditionOptions::OR_VALUE_IS_UNSPECIFIED
                                  : ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED);
}

// SingleValueCondition.

SingleValueCondition::SingleValueCondition(const ConstrainableFeature& oFeature,
                                           tagComparisonEnum eComparison,
                                           const SharedPtr<AttributeValue>& poValue,
                                           const ConditionOptions& oOptions)
    : SimpleCondition(oFeature, eComparison, oOptions, DCE_SIMPLE_CONDITION), m_poValue(poValue)
{
}

void SingleValueCondition::Specialize(ConstraintMkII* poConstraint,
                                      const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                      std::uint32_t& uIndex, bool fIsTrigger)
{
    SimpleCondition::Specialize(poConstraint, vpoStates, uIndex, fIsTrigger);
    SetDefaultTreatmentOfUnspecified(IsOptionValueUnspecified(m_poValue.Get()));
}

bool SingleValueCondition::IsConditionInvalidDueToInvolvingOnlyUnsupportedValues()
{
    SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    bool fOnly = false;
    const std::int32_t eKind = m_poState->GetFeatureInfoKindEnum();
    const bool fOptionValue = m_poValue->GetAttributeValueType() == AVTE_OPTION;
    if ((m_eComparison == EQUAL_TO || m_eComparison == CONTAINS) &&
        eKind != FeatureInfo::FIK_STRING)
    {
        if (m_poState->IsValueSupported(m_poValue))
            fOnly = false;
        else
        {
            const auto poTreatment = m_poOptions->GetTreatmentOfUnspecified();
            fOnly = (poTreatment.Get() && *poTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED)
                        ? m_poState->IsFeatureRequired()
                        : true;
        }
    }
    else if (eKind == FeatureInfo::FIK_MULTI_OPTION && fOptionValue)
    {
        auto& oMulti = static_cast<MultiOptionFeatureInfo&>(*m_poState);
        ValSet oSet;
        oSet.Add(static_cast<const OptionValue&>(*m_poValue).GetValueIdValueIncludeUnspecified());
        fOnly =
            oSet.Contains(oMulti.GetSupportedValSet()) && oSet.Contains(oMulti.GetCurrentValSet());
    }
    else if (eKind == FeatureInfo::FIK_OPTION && fOptionValue)
    {
        ValSet oSet;
        oSet.Add(static_cast<const OptionValue&>(*m_poValue).GetValueIdValueIncludeUnspecified());
        fOnly = static_cast<OptionBaseFeatureInfo&>(*m_poState).AreAllPossibleValuesInValSet(oSet);
    }
    return ApplyOnlyUnsupportedValuesTreatment(fOnly);
}

ConditionStateEnum SingleValueCondition::EvaluateCondition()
{
    if (GetConditionEvaluationOverrideEnum() == CEO_EVALUATE_AS_TRUE)
        return CONDITION_ALWAYS_TRUE;
    if (GetConditionEvaluationOverrideEnum() == CEO_EVALUATE_AS_FALSE)
        return CONDITION_ALWAYS_FALSE;
    return FromComparison(m_poState->EvaluateComparison(m_eComparison, m_poValue, *m_poOptions));
}

IConditionMkII::RectifyConditionResultEnum SingleValueCondition::AttemptToRectifyCondition(
    ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool fFlag,
    RectifyConditionEnum eHow, FeaturePriority& oPriority, SharedPtr<IConditionMkII>&)
{
    if (IsCapabilityConstraint(eRequest, poConstraint))
    {
        ConditionOptions oTemporary(m_poOptions->GetInterpretedTreatmentOfUnspecified());
        const tagComparisonEnum eComparison = eRequest == CONDITION_ALWAYS_TRUE
                                                  ? m_eComparison
                                                  : GetInverseComparisonEnum(m_eComparison);
        m_poState->ApplyCapabilityConstraint(eComparison, m_poValue, oTemporary, poConstraint);
        if (m_poState->IsFeatureSupported())
            m_poState->AttemptToRectify(
                eRequest == CONDITION_ALWAYS_TRUE ? CONDITION_TRUE : CONDITION_FALSE, m_eComparison,
                m_poValue, *m_poOptions, poConstraint, fFlag, true, false, oPriority);
        return RCR_RECTIFIED;
    }
    return m_poState->AttemptToRectify(eRequest, m_eComparison, m_poValue, *m_poOptions,
                                       poConstraint, fFlag, eHow == RCE_FORCE, false, oPriority)
               ? RCR_RECTIFIED
               : RCR_NOT_RECTIFIED;
}

SharedPtr<IConditionMkII> SingleValueCondition::Clone() const
{
    auto* poCopy = new SingleValueCondition(*this);
    poCopy->SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    return SharedPtr<IConditionMkII>(poCopy);
}

SharedPtr<IConditionMkII> SingleValueCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(new SingleValueCondition(
        *m_poFeature, m_eComparison, SharedPtr<AttributeValue>(m_poValue->Clone().release()),
        *m_poOptions));
}

bool SingleValueCondition::IsEqual(const IConditionMkII& oOther) const
{
    if (oOther.GetDerivedClassEnum() != GetDerivedClassEnum() || !SimpleCondition::IsEqual(oOther))
        return false;
    return m_poValue->IsEqual(*static_cast<const SingleValueCondition&>(oOther).m_poValue);
}

CVString SingleValueCondition::GetValueToCompareDumpDisplayString(bool fVerbose)
{
    return m_poValue->GetDumpDisplayString(fVerbose);
}

// MultiValueCondition.

MultiValueCondition::MultiValueCondition(const ConstrainableFeature& oFeature,
                                         tagComparisonEnum eComparison, const ValSet& oValues,
                                         const ConditionOptions& oOptions, DerivedClassEnum eClass)
    : SimpleCondition(oFeature, eComparison, oOptions, eClass), m_poValues(new ValSet(oValues))
{
    const auto poTreatment = m_poOptions->GetTreatmentOfUnspecified();
    if (oFeature.GetFeatureId().GetUniqueSyntax() == AVTE_OPTION && poTreatment.Get() &&
        ((eComparison == NOT_EQUAL_TO &&
          *poTreatment == ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED) ||
         (eComparison == EQUAL_TO && *poTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED)))
        m_poValues->Add(VAL_UNSPECIFIED);
}

void MultiValueCondition::Specialize(ConstraintMkII* poConstraint,
                                     const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                     std::uint32_t& uIndex, bool fIsTrigger)
{
    SimpleCondition::Specialize(poConstraint, vpoStates, uIndex, fIsTrigger);
    SetDefaultTreatmentOfUnspecified(m_poValues->Contains(VAL_UNSPECIFIED));
}

bool MultiValueCondition::IsConditionInvalidDueToInvolvingOnlyUnsupportedValues()
{
    SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    const std::int32_t eKind = m_poState->GetFeatureInfoKindEnum();
    bool fOnly = false;
    if (m_eComparison == EQUAL_TO || m_eComparison == CONTAINS)
    {
        if (eKind == FeatureInfo::FIK_OPTION)
            fOnly = !static_cast<OptionBaseFeatureInfo&>(*m_poState)
                         .IsAnyValSetValueSupported(*m_poValues);
        else if (eKind == FeatureInfo::FIK_STRING)
            fOnly = false;
        else if (eKind == FeatureInfo::FIK_MULTI_OPTION)
        {
            auto& oMulti = static_cast<MultiOptionFeatureInfo&>(*m_poState);
            if (m_eComparison == EQUAL_TO)
                fOnly = !oMulti.AreAllValSetValuesSupported(*m_poValues);
            else if (m_poValues->AreAnyValuesCommon(oMulti.GetSupportedValSet()))
                fOnly = false;
            else
            {
                bool fUserDefined = false;
                for (const ValueId& oValue : m_poValues->GetValues())
                    fUserDefined |= oValue.IsDynamicallyGeneratedAttributeId();
                fOnly = !(oMulti.SupportsUserDefinedValues() && fUserDefined);
            }
        }
        else
            fOnly = true;
    }
    else if (eKind == FeatureInfo::FIK_OPTION)
        fOnly = static_cast<OptionBaseFeatureInfo&>(*m_poState)
                    .AreAllPossibleValuesInValSet(*m_poValues);
    else if (eKind == FeatureInfo::FIK_MULTI_OPTION)
    {
        auto& oMulti = static_cast<MultiOptionFeatureInfo&>(*m_poState);
        fOnly = m_poValues->Contains(oMulti.GetSupportedValSet()) &&
                m_poValues->Contains(oMulti.GetCurrentValSet());
    }
    else if (eKind == FeatureInfo::FIK_STRING)
    {
        const CVString sCurrent = static_cast<StringFeatureInfo&>(*m_poState).GetCurrentString();
        for (const ValueId& oValue : m_poValues->GetValues())
            fOnly |= oValue.GetValueName().GetView() == sCurrent.GetView();
    }
    return ApplyOnlyUnsupportedValuesTreatment(fOnly);
}

ConditionStateEnum MultiValueCondition::EvaluateCondition()
{
    if (GetConditionEvaluationOverrideEnum() == CEO_EVALUATE_AS_TRUE)
        return CONDITION_ALWAYS_TRUE;
    if (GetConditionEvaluationOverrideEnum() == CEO_EVALUATE_AS_FALSE)
        return CONDITION_ALWAYS_FALSE;
    const std::int32_t eKind = m_poState->GetFeatureInfoKindEnum();
    if (eKind == FeatureInfo::FIK_MULTI_OPTION)
        return FromComparison(static_cast<MultiOptionFeatureInfo&>(*m_poState)
                                  .EvaluateComparison(m_eComparison, m_poValues, *m_poOptions));
    if (eKind == FeatureInfo::FIK_STRING)
    {
        if (m_poValues->GetSize() == 0)
            return CONDITION_ALWAYS_FALSE;
        ConditionStateEnum eResult = CONDITION_FALSE;
        for (const ValueId& oValue : m_poValues->GetValues())
        {
            const SharedPtr<AttributeValue> poText(new StringValue(oValue.GetValueName()));
            const std::int32_t i =
                m_poState->EvaluateComparison(m_eComparison, poText, *m_poOptions);
            eResult = i == FeatureInfo::CMP_TRUE_FIXED ? CONDITION_ALWAYS_TRUE
                      : i == FeatureInfo::CMP_TRUE     ? CONDITION_TRUE
                                                       : CONDITION_FALSE;
            if (m_eComparison == EQUAL_TO && eResult != CONDITION_FALSE)
                break;
            if (m_eComparison == NOT_EQUAL_TO && eResult == CONDITION_FALSE)
                break;
        }
        return eResult;
    }
    if (eKind != FeatureInfo::FIK_OPTION)
        return CONDITION_TRUE;
    if (m_poValues->GetSize() == 0)
        return (m_eComparison == NOT_EQUAL_TO || m_eComparison == DOES_NOT_CONTAIN)
                   ? CONDITION_ALWAYS_TRUE
                   : CONDITION_ALWAYS_FALSE;
    ConditionStateEnum eResult = CONDITION_FALSE;
    for (const ValueId& oValue : m_poValues->GetValues())
    {
        const SharedPtr<AttributeValue> poValue(new OptionValue(oValue));
        eResult =
            FromComparison(m_poState->EvaluateComparison(m_eComparison, poValue, *m_poOptions));
        if (m_eComparison == EQUAL_TO && eResult != CONDITION_FALSE)
            break;
        if (m_eComparison == NOT_EQUAL_TO && eResult == CONDITION_FALSE)
            break;
    }
    return eResult;
}

IConditionMkII::RectifyConditionResultEnum MultiValueCondition::AttemptToRectifyCondition(
    ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool fFlag,
    RectifyConditionEnum eHow, FeaturePriority& oPriority, SharedPtr<IConditionMkII>&)
{
    if (m_poState->GetFeatureInfoKindEnum() == FeatureInfo::FIK_MULTI_OPTION)
    {
        auto& oMulti = static_cast<MultiOptionFeatureInfo&>(*m_poState);
        if (IsCapabilityConstraint(eRequest, poConstraint))
        {
            oMulti.ApplyCapabilityRemoval(m_eComparison, m_poValues, *m_poOptions, poConstraint);
            if (oMulti.IsFeatureSupported())
                oMulti.AttemptToRectify(
                    eRequest == CONDITION_ALWAYS_TRUE ? CONDITION_TRUE : CONDITION_FALSE,
                    m_eComparison, m_poValues, *m_poOptions, poConstraint, fFlag, true, false,
                    oPriority);
            return RCR_RECTIFIED;
        }
        return oMulti.AttemptToRectify(eRequest, m_eComparison, m_poValues, *m_poOptions,
                                       poConstraint, fFlag, eHow == RCE_FORCE, false, oPriority)
                   ? RCR_RECTIFIED
                   : RCR_NOT_RECTIFIED;
    }
    if (m_poState->GetFeatureInfoKindEnum() != FeatureInfo::FIK_OPTION)
        return RCR_RECTIFIED;
    auto& oOption = static_cast<OptionFeatureInfo&>(*m_poState);
    if (IsCapabilityConstraint(eRequest, poConstraint))
    {
        if (poConstraint->GetOptions().GetAllowOrPreventCapabilityRemovalEnum() ==
            ConstraintMkIIOptions::CRE_ALLOW_CAPABILITY_REMOVAL)
            oOption.RestrictCapabilitiesToValSet(eRequest == CONDITION_ALWAYS_TRUE
                                                     ? m_eComparison
                                                     : GetInverseComparisonEnum(m_eComparison),
                                                 m_poValues);
        if (oOption.IsFeatureSupported())
            oOption.AttemptToRectifyToValSet(
                eRequest == CONDITION_ALWAYS_TRUE ? CONDITION_TRUE : CONDITION_FALSE, m_eComparison,
                m_poValues, *m_poOptions, poConstraint, fFlag, true, false, oPriority);
        return RCR_RECTIFIED;
    }
    return oOption.AttemptToRectifyToValSet(eRequest, m_eComparison, m_poValues, *m_poOptions,
                                            poConstraint, fFlag, eHow == RCE_FORCE, false,
                                            oPriority)
               ? RCR_RECTIFIED
               : RCR_NOT_RECTIFIED;
}

SharedPtr<IConditionMkII> MultiValueCondition::Clone() const
{
    auto* poCopy = new MultiValueCondition(*this);
    poCopy->SetConditionEvaluationOverrideEnum(CEO_NO_OVERRIDE);
    return SharedPtr<IConditionMkII>(poCopy);
}

SharedPtr<IConditionMkII> MultiValueCondition::CloneToPreSpecializeState() const
{
    return SharedPtr<IConditionMkII>(new MultiValueCondition(
        *m_poFeature, m_eComparison, *m_poValues, *m_poOptions, DCE_MULTI_VALUE_CONDITION));
}

bool MultiValueCondition::IsEqual(const IConditionMkII& oOther) const
{
    if (oOther.GetDerivedClassEnum() != GetDerivedClassEnum() || !SimpleCondition::IsEqual(oOther))
        return false;
    return *m_poValues == *static_cast<const MultiValueCondition&>(oOther).m_poValues;
}

CVString MultiValueCondition::GetValueToCompareDumpDisplayString(bool)
{
    return m_poValues->GetDumpDisplayString(false);
}
