// DimensionFeatureInfo: the state of a length feature: comparisons in the
// unit of the value compared against, the window search for a length and
// the narrowing of the supported range by capability constraints.
#pragma once

#include "constraintengine/rangefeatureinfo.h"
#include "datamodel/attributes/rangeofdimension.h"
#include "utilities/utilitiesdll/dimension.h"

#include <vector>

/// Used on the data model's thread; reports no errors of its own.
class QDENGINE_API DimensionFeatureInfo final
    : public RangeFeatureInfo<DimensionFeatureInfo, Dimension>
{
public:
    DimensionFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~DimensionFeatureInfo() override;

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
    AttributeValueEnum GetValueKind() const override { return AVTE_DIMENSION; }
    void RecordUnspecifiedPreviousValue() override;

    const RangeOfDimension& GetSupportedRange();
    Dimension GetCurrentDimension();
    bool IsFixedValue(const Dimension& oValue);
    /// 0 free, 1 disabled by a restriction, 2 only by default restrictions.
    std::int32_t GetRestrictionLevel(const Dimension& oValue);
    /// Lengths compared to the nearest whole unit `eUnit`.
    static bool CompareDimensions(const Dimension& oA, DataModelIds::tagComparisonEnum eComparison,
                                  const Dimension& oB, Dimension::UnitsEnum eUnit);
    /// Narrows the window by one entry; false when nothing can meet it.
    static bool NarrowWindow(RangeOfDimension& oWindow, std::vector<RangeOfDimension>& voExcluded,
                             const ConstrainedValue& oEntry);
    /// The least length of the window outside the excluded ranges, stepping
    /// by whole units `eUnit`.
    static Dimension PickValue(const RangeOfDimension& oWindow,
                               const std::vector<RangeOfDimension>& voExcluded,
                               Dimension::UnitsEnum eUnit);

private:
    friend class RangeFeatureInfo<DimensionFeatureInfo, Dimension>;
    // The value tests of the range base (see rangefeatureinfo.h).
    static bool ReadCandidate(const AttributeValue* po, Dimension& v);
    static bool IsSingleValue(const AttributeValue* po);
    static bool IsRangeValue(const AttributeValue* po);
    static bool IsInRangeValue(const AttributeValue& oRange, const Dimension& v);
    static bool CompareWithValue(const Dimension& v, DataModelIds::tagComparisonEnum e,
                                 const AttributeValue& oValue);
    bool IsSupported(const Dimension& v);
    void ApplyRangeCapability(DataModelIds::tagComparisonEnum eComparison,
                              const AttributeValue& oValue);

    SharedPtr<RangeOfDimension> m_poSupportedRange;
    SharedPtr<Dimension> m_poCurrentDimension;
};
