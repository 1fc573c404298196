// StringFeatureInfo: texts compared as they stand, the fallback order
// (unspecified, the empty text, the texts of default restrictions) and the
// preference test that ignores case.
#include "constraintengine/stringfeatureinfo.h"

#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valueid.h"

using namespace DataModelIds;

namespace
{

// The cast is unchecked: callers must have found the type to be AVTE_STRING first, as both
// comparisons below do.
const CVString& TextOf(const AttributeValue& o)
{
    return static_cast<const StringValue&>(o).GetValue();
}

}  // namespace

StringFeatureInfo::StringFeatureInfo(const FeatureIdWithContext& oPath,
                                     ConstraintEngineMkII* poEngine)
    : SimpleValueBaseFeatureInfo(FIK_STRING, oPath, poEngine)
{
}

StringFeatureInfo::~StringFeatureInfo() = default;

CVString StringFeatureInfo::GetCurrentString()
{
    // An empty pointer means not yet read, which differs from a cached empty text. A feature
    // without a value is therefore also read just once until the next invalidation.
    if (!m_poCurrentString.Get())
    {
        const SharedPtr<AttributeValue> poValue = GetSpecifiedValue();
        m_poCurrentString = SharedPtr<CVString>(
            new CVString(poValue.Get() ? poValue->GetAsCpssString() : CVString()));
    }
    return *m_poCurrentString;
}

// The answer is true whatever the set and the mode, so neither argument is looked at.
bool StringFeatureInfo::AreValuesDisabled(const ValSet&, tagSetIncludeOrExcludeEnum)
{
    return true;
}

void StringFeatureInfo::InvalidateCachedValue()
{
    // This class's own copy of the text must go together with what the base caches; otherwise
    // GetCurrentString would keep returning the old text.
    m_poCurrentString = SharedPtr<CVString>();
    SimpleValueBaseFeatureInfo::InvalidateCachedValue();
}

bool StringFeatureInfo::AreEqualValues(const AttributeValue& oA, const AttributeValue& oB)
{
    // Values of different kinds are unequal, not converted. The test also protects the unchecked
    // cast in TextOf.
    if (oA.GetAttributeValueType() != AVTE_STRING || oB.GetAttributeValueType() != AVTE_STRING)
        return false;
    return TextOf(oA).GetView() == TextOf(oB).GetView();
}

bool StringFeatureInfo::ArePreferenceEqual(const AttributeValue& oA, const AttributeValue& oB)
{
    if (oA.GetAttributeValueType() != AVTE_STRING || oB.GetAttributeValueType() != AVTE_STRING)
        return false;
    // Here "Draft" and "DRAFT" match, while AreEqualValues tells them apart.
    return TextOf(oA).CompareNoCase(TextOf(oB).GetString()) == 0;
}

SharedPtr<AttributeValue> StringFeatureInfo::GetCurrentKindValue()
{
    // Built from the cached text, so a feature without a value gives a StringValue with an empty
    // text, not an empty pointer.
    return SharedPtr<AttributeValue>(new StringValue(GetCurrentString()));
}

SharedPtr<AttributeValue> StringFeatureInfo::ReadConditionValue(
    const SharedPtr<AttributeValue>& poValue)
{
    // An option must become text here because AreEqualValues refuses mixed kinds. The unspecified
    // option is converted too, unlike in NormalizeValue; an empty pointer and the other kinds go
    // to the base.
    if (poValue.Get() && poValue->GetAttributeValueType() == AVTE_OPTION)
        return SharedPtr<AttributeValue>(new StringValue(static_cast<const OptionValue&>(*poValue)
                                                             .GetValueIdValueIncludeUnspecified()
                                                             .GetValueName()));
    return SimpleValueBaseFeatureInfo::ReadConditionValue(poValue);
}

SharedPtr<AttributeValue> StringFeatureInfo::MakeEmptyKindValue() const
{
    return SharedPtr<AttributeValue>(new StringValue(CVString()));
}

void StringFeatureInfo::NormalizeValue(SharedPtr<AttributeValue>& poValue)
{
    // The unspecified option stays an option, so that IsUnspecifiedValue can still recognise it
    // afterwards. An empty pointer is left alone.
    if (poValue.Get() && poValue->GetAttributeValueType() == AVTE_OPTION &&
        !IsUnspecifiedValue(poValue.Get()))
        poValue = ReadConditionValue(poValue);
}

std::int32_t StringFeatureInfo::TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                                  tagComparisonEnum eComparison,
                                                  const ConditionOptions& oOptions,
                                                  SharedPtr<AttributeValue>& poFound, bool)
{
    // The order of this list is the fallback order, so new candidates must be placed with care.
    // With two default restriction values the list is unspecified, empty text, first restriction,
    // second restriction.
    std::vector<SharedPtr<AttributeValue>> vpoCandidates{MakeUnspecifiedOption(),
                                                         MakeEmptyKindValue()};
    for (const SharedPtr<AttributeValue>& po : GetDefaultRestrictionValues())
        vpoCandidates.push_back(po);
    return TryCandidates(vpoCandidates, poValue, eComparison, oOptions, poFound);
}

void StringFeatureInfo::RecordUnspecifiedPreviousValue()
{
    SharedPtr<AttributeValue> poPrevious(new StringValue(CVString()));
    // An empty text alone would look like a value that was set; the flag marks it as unspecified
    // and has to be cleared before the value is recorded.
    poPrevious->SetIsSpecified(false);
    RecordPreviousValue(poPrevious);
}
