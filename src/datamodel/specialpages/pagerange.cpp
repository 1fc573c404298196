/*
 * Passes the bounds given to the constructor, or computed by combining, through the check in
 * `SetRange`, and formats a range as text.
 */
#include "datamodel/specialpages/pagerange.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>

PageRange::PageRange(std::uint32_t uFrom, std::uint32_t uTo)
{
    SetRange(uFrom, uTo);
}

void PageRange::SetRange(std::uint32_t uFrom, std::uint32_t uTo)
{
    if (uFrom > uTo)
        QD_THROW(ExceptionFromGreaterThanToRange);
    m_uFrom = uFrom;
    m_uTo = uTo;
}

CVString PageRange::GetRange() const
{
    if (m_uFrom == m_uTo)
        return CVString::Format(u"%lu", m_uFrom);
    return CVString::Format(u"%lu-%lu", m_uFrom, m_uTo);
}

PageRange PageRange::Combine(const PageRange& oOther) const
{
    // A gap between the two is filled: 1-3 with 7-9 gives 1-9.
    return PageRange(std::min(m_uFrom, oOther.m_uFrom), std::max(m_uTo, oOther.m_uTo));
}
