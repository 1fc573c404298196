// StringFeatureInfo: the state of a text feature: its case-sensitive
// comparison, the fallback texts and the case-insensitive preference match.
#pragma once

#include "constraintengine/valuebasefeatureinfo.h"

/// Used on the data model's thread; reports no errors of its own (a
/// condition value naming an option without a dictionary entry raises the
/// dictionary's exception).
class QDENGINE_API StringFeatureInfo final : public SimpleValueBaseFeatureInfo
{
public:
    StringFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~StringFeatureInfo() override;

    /// The current text; empty when the feature has no value.
    CVString GetCurrentString();

    bool AreValuesDisabled(const ValSet& oValues,
                           DataModelIds::tagSetIncludeOrExcludeEnum eMode) override;
    void InvalidateCachedValue() override;
    std::int32_t TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                   DataModelIds::tagComparisonEnum eComparison,
                                   const ConditionOptions& oOptions,
                                   SharedPtr<AttributeValue>& poFound,
                                   bool fWithDefaultRestrictions) override;
    AttributeValueEnum GetValueKind() const override { return AVTE_STRING; }
    /// An option value other than the unspecified one becomes its keyword.
    void NormalizeValue(SharedPtr<AttributeValue>& poValue) override;
    void RecordUnspecifiedPreviousValue() override;

protected:
    bool AreEqualValues(const AttributeValue& oA, const AttributeValue& oB) override;
    bool ArePreferenceEqual(const AttributeValue& oA, const AttributeValue& oB) override;
    SharedPtr<AttributeValue> GetCurrentKindValue() override;
    /// An option value compares by its keyword.
    SharedPtr<AttributeValue> ReadConditionValue(const SharedPtr<AttributeValue>& poValue) override;
    SharedPtr<AttributeValue> MakeEmptyKindValue() const override;

private:
    SharedPtr<CVString> m_poCurrentString;
};
