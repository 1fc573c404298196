// RangeOfInteger: a closed range of 32-bit integers, the element of the range
// capabilities and of the engine's range comparisons; and the answers of
// comparing two ranges.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

namespace DataModelIds
{
/// How one range lies against another ("equal" meaning equal integers, or
/// equivalent dimensions for ranges of dimensions).
enum RangeCompareEnum : std::int32_t
{
    RANGE_COMPARE_EQUAL = 0,           ///< both bounds equal
    RANGE_COMPARE_CONTAINS = 1,        ///< begins before or with the other, ends with or after it
    RANGE_COMPARE_INSIDE = 2,          ///< begins after the other, ends with or before it
    RANGE_COMPARE_OVERLAPS_BELOW = 3,  ///< begins before or with the other, ends before it
    RANGE_COMPARE_OVERLAPS_ABOVE = 4,  ///< begins after the other, ends after it
    RANGE_COMPARE_UNORDERED = 5,       ///< lower bounds neither equivalent nor ordered
};
}  // namespace DataModelIds

/// Lower and upper bound; the constructor from two bounds and `SetValue` put
/// the smaller first, copies keep the order they are given. A plain value.
class QDENGINE_API RangeOfInteger
{
public:
    /// 0 to 0.
    RangeOfInteger() = default;
    /// The smaller of the two becomes the lower bound.
    RangeOfInteger(std::int32_t iA, std::int32_t iB) { SetValue(iA, iB); }
    RangeOfInteger(const RangeOfInteger&) = default;
    RangeOfInteger& operator=(const RangeOfInteger&) = default;
    ~RangeOfInteger() = default;

    void SetValue(std::int32_t iA, std::int32_t iB);
    std::int32_t GetLowerBound() const { return m_iLower; }
    std::int32_t GetUpperBound() const { return m_iUpper; }

    bool operator==(const RangeOfInteger& oOther) const
    {
        return m_iLower == oOther.m_iLower && m_iUpper == oOther.m_iUpper;
    }
    /// By lower bound, then by upper bound.
    bool operator<(const RangeOfInteger& oOther) const;
    /// lower <= i <= upper.
    bool IsInRange(std::int32_t i) const { return m_iLower <= i && i <= m_iUpper; }
    /// Never `RANGE_COMPARE_UNORDERED`.
    DataModelIds::RangeCompareEnum Compare(const RangeOfInteger& oOther) const;
    /// "(<lower>, <upper>)"; the flag has no effect.
    CVString GetDumpDisplayString(bool fVerbose) const;

private:
    std::int32_t m_iLower = 0;
    std::int32_t m_iUpper = 0;
};
