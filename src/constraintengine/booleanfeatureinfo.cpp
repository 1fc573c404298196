// BooleanFeatureInfo: flags compared by equality, the candidates true, false
// and unspecified, and the values that capability removal excluded.
#include "constraintengine/booleanfeatureinfo.h"

#include "constraintengine/constraintmkii.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/booleanvalue.h"

using namespace DataModelIds;

namespace
{

// The cast is unchecked, so callers must first have established that the value's type is
// AVTE_BOOLEAN.
bool FlagOf(const AttributeValue& o)
{
    return static_cast<const BooleanValue&>(o).GetValue();
}

}  // namespace

BooleanFeatureInfo::BooleanFeatureInfo(const FeatureIdWithContext& oPath,
                                       ConstraintEngineMkII* poEngine)
    : SimpleValueBaseFeatureInfo(FIK_BOOLEAN, oPath, poEngine)
{
}

BooleanFeatureInfo::~BooleanFeatureInfo() = default;

// Values of another kind compare as unequal here, even two identical ones.
bool BooleanFeatureInfo::AreEqualValues(const AttributeValue& oA, const AttributeValue& oB)
{
    return oA.GetAttributeValueType() == AVTE_BOOLEAN &&
           oB.GetAttributeValueType() == AVTE_BOOLEAN && FlagOf(oA) == FlagOf(oB);
}

SharedPtr<AttributeValue> BooleanFeatureInfo::GetCurrentKindValue()
{
    // A null pointer means "not yet read", which keeps it apart from a cached false. A missing
    // value, or one that is not a flag, is cached as false and stays so until
    // InvalidateCachedValue.
    if (!m_poCurrentValue.Get())
    {
        const SharedPtr<AttributeValue> poValue = GetSpecifiedValue();
        m_poCurrentValue = SharedPtr<bool>(new bool(
            poValue.Get() && poValue->GetAttributeValueType() == AVTE_BOOLEAN && FlagOf(*poValue)));
    }
    return SharedPtr<AttributeValue>(new BooleanValue(*m_poCurrentValue));
}

SharedPtr<AttributeValue> BooleanFeatureInfo::MakeEmptyKindValue() const
{
    return SharedPtr<AttributeValue>(new BooleanValue(false));
}

void BooleanFeatureInfo::InvalidateCachedValue()
{
    m_poCurrentValue = SharedPtr<bool>();
    SimpleValueBaseFeatureInfo::InvalidateCachedValue();
}

// A specified flag is supported while no constraint stands in the set that excludes it. Null, an
// unspecified flag and the unspecified option all mean "not set", which is supported unless the
// feature is required. Anything else, such as a specified option, is refused.
bool BooleanFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>& poValue)
{
    if (poValue.Get() && poValue->GetAttributeValueType() == AVTE_BOOLEAN && poValue->IsSpecified())
        return FlagOf(*poValue) ? m_setTrueDisablingConstraints.empty()
                                : m_setFalseDisablingConstraints.empty();
    if (!poValue.Get() || poValue->GetAttributeValueType() == AVTE_BOOLEAN ||
        (poValue->GetAttributeValueType() == AVTE_OPTION && IsUnspecifiedValue(poValue.Get())))
        return !IsFeatureRequired();
    return false;
}

void BooleanFeatureInfo::ResetCapabilityCaches()
{
    // Both sets must be emptied before capability constraints are applied afresh, or exclusions
    // from the previous round would stay in force.
    m_setTrueDisablingConstraints.clear();
    m_setFalseDisablingConstraints.clear();
    SimpleValueBaseFeatureInfo::ResetCapabilityCaches();
}

void BooleanFeatureInfo::ApplyCapabilityConstraint(tagComparisonEnum eComparison,
                                                   const SharedPtr<AttributeValue>& poValue,
                                                   const ConditionOptions& oOptions,
                                                   const ConstraintMkII* poConstraint)
{
    if (!StartCapabilityConstraint(eComparison, poValue, poConstraint) ||
        poValue->GetAttributeValueType() != AVTE_BOOLEAN)
        return;
    const bool f = FlagOf(*poValue);
    // A constraint excludes the flag that would break its comparison. "Equal to false" and "not
    // equal to true" both exclude true; "equal to true" and "not equal to false" both exclude
    // false.
    if ((eComparison == EQUAL_TO && !f) || (eComparison == NOT_EQUAL_TO && f))
        m_setTrueDisablingConstraints.insert(poConstraint);
    else
        m_setFalseDisablingConstraints.insert(poConstraint);
    // Equality that also demands a specified value cannot be met by leaving the feature unset, so
    // the host is asked to make the feature required. This is skipped when it is required already.
    if (eComparison == EQUAL_TO &&
        oOptions.GetInterpretedTreatmentOfUnspecified() ==
            ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED &&
        !IsFeatureRequired())
        GetHost().AddRequiredFeatureToParent(GetFeatureIdWithContext());
}

bool BooleanFeatureInfo::CanComparisonBeSatisfied(tagComparisonEnum eComparison,
                                                  const SharedPtr<AttributeValue>& poValue,
                                                  const ConditionOptions& oOptions)
{
    const bool fUnspecified = IsEmptyOrOption(poValue.Get());
    if (!fUnspecified && poValue->GetAttributeValueType() != AVTE_BOOLEAN)
        return false;
    // One constraint in the set is enough to exclude the flag.
    const auto fnExcluded = [this](bool f) {
        return f ? !m_setTrueDisablingConstraints.empty() : !m_setFalseDisablingConstraints.empty();
    };
    // With "or the value is unspecified" an unset feature satisfies a
    // comparison that a value cannot; with "and the value is specified" only
    // a value that is not excluded does.
    const ConditionOptions::TreatmentOfUnspecifiedEnum eTreatment =
        oOptions.GetInterpretedTreatmentOfUnspecified();
    if (eComparison == NOT_EQUAL_TO)
    {
        // To differ from unspecified the feature needs a value, so at least one of the two flags
        // must remain.
        if (fUnspecified)
            return !fnExcluded(true) || !fnExcluded(false);
        if (!IsFeatureRequired() && eTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED)
            return true;
        // With two possible flags, differing from one means being the other: "not equal to true"
        // can be met only while false is not excluded.
        return !fnExcluded(!FlagOf(*poValue));
    }
    if (eComparison == EQUAL_TO)
    {
        if (fUnspecified)
            return !IsFeatureRequired();
        // The exclusions are consulted only under the treatment that demands a specified value;
        // under the others the answer is true at once.
        return eTreatment != ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED ||
               !fnExcluded(FlagOf(*poValue));
    }
    // Flags have no order, so comparisons other than equal and not equal cannot be satisfied.
    return false;
}

std::int32_t BooleanFeatureInfo::TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                                   tagComparisonEnum eComparison,
                                                   const ConditionOptions& oOptions,
                                                   SharedPtr<AttributeValue>& poFound, bool)
{
    // The unnamed last parameter, the one for default restrictions, is not used: true, false and
    // unspecified already cover whatever a flag feature can hold.
    return TryCandidates(
        {SharedPtr<AttributeValue>(new BooleanValue(true)),
         SharedPtr<AttributeValue>(new BooleanValue(false)), MakeUnspecifiedOption()},
        poValue, eComparison, oOptions, poFound);
}

void BooleanFeatureInfo::RecordUnspecifiedPreviousValue()
{
    // The previous value keeps the feature's own kind, and the cleared specified mark tells it
    // from a real false.
    SharedPtr<AttributeValue> poPrevious(new BooleanValue(false));
    poPrevious->SetIsSpecified(false);
    RecordPreviousValue(poPrevious);
}
