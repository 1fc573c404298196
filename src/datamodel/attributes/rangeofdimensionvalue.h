// RangeOfDimensionValue: a setting that holds a range of lengths.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/pools/coredllmemory.h"
#include "utilities/utilitiesdll/dimension.h"

/// Kind 8: lower and upper bound, never upper < lower after construction and
/// after `SetValue` (assignment copies a range as it is). CPSS text
/// "<lower>x<upper>", each in whole hundredths of a millimetre. Ordered by
/// the lower bound, then the upper. Objects come from the
/// "RangeOfDimensionValue" pool.
class QDENGINE_API RangeOfDimensionValue final : public AttributeValue
{
    QD_CORE_DLL_POOLED_CLASS(RangeOfDimensionValue, RangeOfDimensionValue)

public:
    /// Specified; the bounds ordered.
    RangeOfDimensionValue(const Dimension& oA, const Dimension& oB);
    RangeOfDimensionValue(const RangeOfDimensionValue& oOther) = default;
    RangeOfDimensionValue& operator=(const RangeOfDimensionValue&) = delete;
    ~RangeOfDimensionValue() override = default;

    CVString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: (<lower dump>, <upper dump>)".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    Dimension GetLowerBound() const { return m_oLower; }
    Dimension GetUpperBound() const { return m_oUpper; }
    /// The upper bound's CPSS text.
    CVString GetUpperBoundString() const;
    /// Stores the bounds in order and makes the value specified, inside one change.
    void SetValue(const Dimension& oLower, const Dimension& oUpper);

private:
    friend class AttributeValueFactory;
    /// Unspecified, two default lengths, for the factory.
    RangeOfDimensionValue() : AttributeValue(AVTE_RANGEOFDIMENSION, false) {}
    /// Swaps the bounds when the upper is less than the lower.
    void OrderBounds();

    Dimension m_oLower;
    Dimension m_oUpper;
};
