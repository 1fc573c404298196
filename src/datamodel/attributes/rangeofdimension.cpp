// RangeOfDimension: ordering, comparison, intersection and the dump text.
#include "datamodel/attributes/rangeofdimension.h"

RangeOfDimension::RangeOfDimension()
    : m_oLower(0.0, Dimension::UNITS_MILLIMETERS), m_oUpper(0.0, Dimension::UNITS_MILLIMETERS)
{
}

bool RangeOfDimension::AreEquivalent(const Dimension& oA, const Dimension& oB)
{
    return Dimension::IsEquivalent(oA, oB, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS, 0,
                                   0.499999);
}

void RangeOfDimension::SetValue(const Dimension& oA, const Dimension& oB)
{
    // One comparison decides both bounds, so they cannot both come from the same argument. Given
    // 300 and 100, the range becomes 100 to 300; equal lengths stay in the order given.
    const bool fSwap = oB < oA;
    m_oLower = fSwap ? oB : oA;
    m_oUpper = fSwap ? oA : oB;
}

bool RangeOfDimension::operator==(const RangeOfDimension& oOther) const
{
    return AreEquivalent(m_oLower, oOther.m_oLower) && AreEquivalent(m_oUpper, oOther.m_oUpper);
}

bool RangeOfDimension::operator<(const RangeOfDimension& oOther) const
{
    // Equivalence is tested before `<`, otherwise a tiny difference in the lower bounds would
    // decide. Lower bounds of 100.0 and 100.4 thousandths count as the same, and the upper bounds
    // settle the order.
    if (AreEquivalent(m_oLower, oOther.m_oLower))
        return m_oUpper < oOther.m_oUpper;
    return m_oLower < oOther.m_oLower;
}

bool RangeOfDimension::IsInRange(const Dimension& oValue) const
{
    // The tolerance widens the range slightly at both ends: 100 to 300 thousandths admits 300.4
    // but not 301.
    return (AreEquivalent(oValue, m_oLower) || oValue > m_oLower) &&
           (AreEquivalent(oValue, m_oUpper) || oValue < m_oUpper);
}

DataModelIds::RangeCompareEnum RangeOfDimension::Compare(const RangeOfDimension& oOther) const
{
    const bool fSameLower = AreEquivalent(m_oLower, oOther.m_oLower);
    const bool fSameUpper = AreEquivalent(m_oUpper, oOther.m_oUpper);
    if (fSameLower && fSameUpper)
        return DataModelIds::RANGE_COMPARE_EQUAL;
    // An equivalent lower bound counts as beginning before. Thus 100 to 400 against 100 to 1000 is
    // `RANGE_COMPARE_OVERLAPS_BELOW`, not `RANGE_COMPARE_INSIDE`.
    const bool fBeginsBefore = fSameLower || m_oLower < oOther.m_oLower;
    const bool fBeginsAfter = !fSameLower && m_oLower > oOther.m_oLower;
    // This is decided on the lower bounds alone; the upper bounds are not consulted.
    if (!fBeginsBefore && !fBeginsAfter)
        return DataModelIds::RANGE_COMPARE_UNORDERED;
    const bool fEndsNotBefore = fSameUpper || m_oUpper > oOther.m_oUpper;
    if (fBeginsBefore)
        return fEndsNotBefore ? DataModelIds::RANGE_COMPARE_CONTAINS
                              : DataModelIds::RANGE_COMPARE_OVERLAPS_BELOW;
    const bool fEndsNotAfter = fSameUpper || m_oUpper < oOther.m_oUpper;
    return fEndsNotAfter ? DataModelIds::RANGE_COMPARE_INSIDE
                         : DataModelIds::RANGE_COMPARE_OVERLAPS_ABOVE;
}

RangeOfDimension RangeOfDimension::Intersect(const RangeOfDimension& oOther) const
{
    if (Compare(oOther) == DataModelIds::RANGE_COMPARE_UNORDERED)
        return RangeOfDimension();
    // With 100 to 200 and 500 to 600 this picks 500 as the lower and 200 as the upper bound. The
    // constructor then swaps them, which yields the gap from 200 to 500 instead of an empty range.
    const Dimension& oLower = m_oLower < oOther.m_oLower ? oOther.m_oLower : m_oLower;
    const Dimension& oUpper = oOther.m_oUpper < m_oUpper ? oOther.m_oUpper : m_oUpper;
    return RangeOfDimension(oLower, oUpper);
}

CVString RangeOfDimension::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"(%s, %s)", m_oLower.GetDumpDisplayString(fVerbose),
                            m_oUpper.GetDumpDisplayString(fVerbose));
}
