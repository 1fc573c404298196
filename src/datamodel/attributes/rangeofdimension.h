// RangeOfDimension: a closed range of lengths, compared to half a thousandth of
// a millimetre.
#pragma once

#include "datamodel/attributes/rangeofinteger.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"

/// Lower and upper bound. The constructor from two bounds and `SetValue`
/// swap them when the second is the smaller; copies keep them as they are.
/// Two bounds are equal when they are equivalent in thousandths of a
/// millimetre with the rounding 0.499999. A plain value.
class QDENGINE_API RangeOfDimension
{
public:
    /// Both bounds 0 millimetres.
    RangeOfDimension();
    RangeOfDimension(const Dimension& oA, const Dimension& oB) { SetValue(oA, oB); }
    RangeOfDimension(const RangeOfDimension&) = default;
    RangeOfDimension& operator=(const RangeOfDimension&) = default;
    ~RangeOfDimension() = default;

    void SetValue(const Dimension& oA, const Dimension& oB);
    Dimension GetLowerBound() const { return m_oLower; }
    Dimension GetUpperBound() const { return m_oUpper; }

    /// Both bounds equivalent.
    bool operator==(const RangeOfDimension& oOther) const;
    /// By the upper bounds when the lower ones are equivalent, else by the lower.
    bool operator<(const RangeOfDimension& oOther) const;
    /// Equivalent to or above the lower bound and equivalent to or below the upper.
    bool IsInRange(const Dimension& oValue) const;
    DataModelIds::RangeCompareEnum Compare(const RangeOfDimension& oOther) const;
    /// From the larger lower bound to the smaller upper bound (for ranges that
    /// do not overlap, the gap between them); a default range when `Compare`
    /// answers `RANGE_COMPARE_UNORDERED`.
    RangeOfDimension Intersect(const RangeOfDimension& oOther) const;
    /// "(<lower>, <upper>)" with the bounds' dump texts.
    CVString GetDumpDisplayString(bool fVerbose) const;

    /// Whether two lengths agree to half a thousandth of a millimetre.
    static bool AreEquivalent(const Dimension& oA, const Dimension& oB);

private:
    Dimension m_oLower;
    Dimension m_oUpper;
};
