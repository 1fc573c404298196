// IntegerFeatureInfo: the state of a number feature: its comparisons, the
// search over the supported intervals and the narrowing of the supported
// range by capability constraints.
#pragma once

#include "constraintengine/rangefeatureinfo.h"
#include "datamodel/attributes/rangeofinteger.h"

#include <vector>

/// Used on the data model's thread; reports no errors of its own.
class QDENGINE_API IntegerFeatureInfo final
    : public RangeFeatureInfo<IntegerFeatureInfo, std::int64_t>
{
public:
    /// An interval of candidates, in 64 bits so that one step past either end
    /// of the 32-bit range stays exact.
    struct Interval
    {
        std::int64_t iLower;
        std::int64_t iUpper;
    };

    IntegerFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~IntegerFeatureInfo() override;

    bool IsValueSupported(const SharedPtr<AttributeValue>& poValue) override;
    void ResetCapabilityCaches() override;
    std::int32_t EvaluateComparison(DataModelIds::tagComparisonEnum eComparison,
                                    const SharedPtr<AttributeValue>& poValue,
                                    const ConditionOptions& oOptions) override;
    bool CanComparisonBeSatisfied(DataModelIds::tagComparisonEnum eComparison,
                                  const SharedPtr<AttributeValue>& poValue,
                                  const ConditionOptions& oOptions) override;
    void InvalidateCachedValue() override;
    void NormalizeValue(SharedPtr<AttributeValue>& poValue) override;
    std::int32_t TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                   DataModelIds::tagComparisonEnum eComparison,
                                   const ConditionOptions& oOptions,
                                   SharedPtr<AttributeValue>& poFound,
                                   bool fWithDefaultRestrictions) override;
    bool IsCurrentValueOtherwisePreferred(const ConstraintMkII* poConstraint) override;
    AttributeValueEnum GetValueKind() const override { return AVTE_INTEGER; }
    void RecordUnspecifiedPreviousValue() override;

    /// The supported ranges (cached); empty means no limit.
    const std::vector<RangeOfInteger>& GetSupportedRanges();
    std::int32_t GetCurrentInteger();
    bool IsInSupportedRanges(std::int64_t i);
    bool IsFixedValue(std::int64_t i);
    /// 0 free, 1 disabled by a restriction, 2 only by default restrictions.
    std::int32_t GetRestrictionLevel(std::int64_t i);
    static bool CompareIntegers(std::int64_t iA, DataModelIds::tagComparisonEnum eComparison,
                                std::int64_t iB);
    /// Narrows the candidate intervals by one entry.
    static void NarrowIntervals(std::vector<Interval>& voList, const ConstrainedValue& oEntry);
    /// The pick from the first interval: 0 when it holds 0, else its lower
    /// bound, unless that is the least 32-bit number, then its upper.
    static std::int32_t PickInteger(const std::vector<Interval>& voList);

private:
    friend class RangeFeatureInfo<IntegerFeatureInfo, std::int64_t>;
    // The value tests of the range base (see rangefeatureinfo.h).
    static bool ReadCandidate(const AttributeValue* po, std::int64_t& v);
    static bool IsSingleValue(const AttributeValue* po);
    static bool IsRangeValue(const AttributeValue* po);
    static bool IsInRangeValue(const AttributeValue& oRange, const std::int64_t& v);
    static bool CompareWithValue(const std::int64_t& v, DataModelIds::tagComparisonEnum e,
                                 const AttributeValue& oValue);
    bool IsSupported(const std::int64_t& v);
    void ApplyRangeCapability(DataModelIds::tagComparisonEnum eComparison,
                              const AttributeValue& oValue);

    SharedPtr<std::vector<RangeOfInteger>> m_poSupportedRanges;
    SharedPtr<std::int32_t> m_poCurrentInteger;
};
