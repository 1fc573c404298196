// RangeOfInteger: ordering, comparison and the dump text.
#include "datamodel/attributes/rangeofinteger.h"

void RangeOfInteger::SetValue(std::int32_t iA, std::int32_t iB)
{
    // Both lines test the same condition, so 7 and 2 become 2 and 7, and no value is lost or
    // doubled.
    m_iLower = iB < iA ? iB : iA;
    m_iUpper = iB < iA ? iA : iB;
}

bool RangeOfInteger::operator<(const RangeOfInteger& oOther) const
{
    if (m_iLower != oOther.m_iLower)
        return m_iLower < oOther.m_iLower;
    return m_iUpper < oOther.m_iUpper;
}

DataModelIds::RangeCompareEnum RangeOfInteger::Compare(const RangeOfInteger& oOther) const
{
    if (*this == oOther)
        return DataModelIds::RANGE_COMPARE_EQUAL;
    // A shared lower bound counts as beginning before, so 1 to 3 against 1 to 10 overlaps below.
    // Overlap itself is not tested: 1 to 2 against 5 to 6 gets the same answer.
    const bool fBeginsNotAfter = m_iLower <= oOther.m_iLower;
    if (fBeginsNotAfter)
        return m_iUpper >= oOther.m_iUpper ? DataModelIds::RANGE_COMPARE_CONTAINS
                                           : DataModelIds::RANGE_COMPARE_OVERLAPS_BELOW;
    // Here the range begins later, so the upper bound alone decides: 3 to 4 lies inside 1 to 10,
    // while 3 to 10 overlaps 1 to 4 from above.
    return m_iUpper <= oOther.m_iUpper ? DataModelIds::RANGE_COMPARE_INSIDE
                                       : DataModelIds::RANGE_COMPARE_OVERLAPS_ABOVE;
}

CVString RangeOfInteger::GetDumpDisplayString(bool /*fVerbose*/) const
{
    return CVString::Format(u"(%ld, %ld)", m_iLower, m_iUpper);
}
