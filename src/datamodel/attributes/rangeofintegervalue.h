// RangeOfIntegerValue: a setting that holds a range of 32-bit integers.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/pools/coredllmemory.h"

#include <cstdint>

/// Kind 7: lower and upper bound, lower <= upper after construction and
/// after `SetValue` (assignment copies a range as it is). CPSS text
/// "<lower>x<upper>". Ordered by the lower bound, then the upper. Objects
/// come from the "RangeOfIntegerValue" pool.
class QDENGINE_API RangeOfIntegerValue final : public AttributeValue
{
    QD_CORE_DLL_POOLED_CLASS(RangeOfIntegerValue, RangeOfIntegerValue)

public:
    /// Specified; the bounds swapped when `iB` < `iA`.
    RangeOfIntegerValue(std::int32_t iA, std::int32_t iB);
    RangeOfIntegerValue(const RangeOfIntegerValue& oOther) = default;
    RangeOfIntegerValue& operator=(const RangeOfIntegerValue&) = delete;
    ~RangeOfIntegerValue() override = default;

    CVString GetAsCpssString() const override;
    std::unique_ptr<AttributeValue> Clone() const override;
    std::unique_ptr<AttributeValue> ShallowClone() const override { return Clone(); }
    bool IsEqual(const AttributeValue& oOther) const override;
    bool Assign(const AttributeValue& oOther) override;
    bool LessThan(const AttributeValue& oOther) const override;
    /// "<base>: (<lower>, <upper>)".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    std::int32_t GetLowerBound() const { return m_iLower; }
    std::int32_t GetUpperBound() const { return m_iUpper; }
    /// Stores the bounds in order and makes the value specified, inside one change.
    void SetValue(std::int32_t iLower, std::int32_t iUpper);

private:
    friend class AttributeValueFactory;
    /// Unspecified 0 to 0, for the factory.
    RangeOfIntegerValue() : AttributeValue(AVTE_RANGEOFINTEGER, false) {}

    std::int32_t m_iLower = 0;
    std::int32_t m_iUpper = 0;
};
