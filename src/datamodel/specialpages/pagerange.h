// PageRange: a closed range of page numbers, the element of the page lists of
// exception pages and of the store's list-of-ranges settings of pages.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// From and to, from never greater than to; 0-0 by default. Every change goes
/// through `SetRange`, which refuses a from greater than to and keeps the old
/// bounds.
class QDENGINE_API PageRange
{
public:
    PageRange() = default;
    /// Raises `ExceptionFromGreaterThanToRange` when from is greater than to.
    PageRange(std::uint32_t uFrom, std::uint32_t uTo);
    PageRange(const PageRange&) = default;
    PageRange& operator=(const PageRange&) = default;
    ~PageRange() = default;

    /// Raises `ExceptionFromGreaterThanToRange` (empty message) when from is
    /// greater than to; the range is then unchanged.
    void SetRange(std::uint32_t uFrom, std::uint32_t uTo);
    void SetFrom(std::uint32_t uFrom) { SetRange(uFrom, m_uTo); }
    void SetTo(std::uint32_t uTo) { SetRange(m_uFrom, uTo); }
    std::uint32_t GetFrom() const { return m_uFrom; }
    std::uint32_t GetTo() const { return m_uTo; }
    void GetRange(std::uint32_t& uFrom, std::uint32_t& uTo) const
    {
        uFrom = m_uFrom;
        uTo = m_uTo;
    }
    /// "7" for 7-7, "3-9" for 3-9.
    CVString GetRange() const;
    /// Whether the two share at least one page.
    bool Overlaps(const PageRange& oOther) const
    {
        return m_uFrom <= oOther.m_uTo && m_uTo >= oOther.m_uFrom;
    }
    /// From the smaller from to the larger to, whether or not the two overlap.
    PageRange Combine(const PageRange& oOther) const;

    bool operator==(const PageRange& oOther) const
    {
        return m_uFrom == oOther.m_uFrom && m_uTo == oOther.m_uTo;
    }
    /// By from, then by to.
    bool operator<(const PageRange& oOther) const
    {
        return m_uFrom != oOther.m_uFrom ? m_uFrom < oOther.m_uFrom : m_uTo < oOther.m_uTo;
    }

private:
    std::uint32_t m_uFrom = 0;
    std::uint32_t m_uTo = 0;
};
