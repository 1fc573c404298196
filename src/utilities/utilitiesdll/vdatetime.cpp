// VDateTime: local date-time over UtcTime's conversions.
#include "utilities/utilitiesdll/vdatetime.h"

#include "platform/clock/clock.h"
#include "utilities/utilitiesdll/utctime.h"

VDateTime::VDateTime()
{
    SetCurrentTime();
}

VDateTime::VDateTime(const time64& tTime)
{
    // The conversion clears the fields before it tries, so a failure can leave them blank; the
    // current time is filled in instead. An instant of 0 also ends up here and gives now, not
    // 1970.
    if (!SetTimeAsLocalTime(tTime))
        SetCurrentTime();
}

void VDateTime::SetCurrentTime()
{
    m_tmTime = GetTickCount();
}

bool VDateTime::SetTime(const time64& tTime)
{
    if (tTime == 0)
        return false;
    return UtcTime::ThreadSafe_gmtime(tTime, m_tmTime);
}

bool VDateTime::SetTimeAsLocalTime(const time64& tTime)
{
    if (tTime == 0)
        return false;
    m_tmTime = std::tm{};
    return UtcTime::ThreadSafe_localtime(tTime, m_tmTime);
}

time64 VDateTime::GetTimeInUTC() const
{
    std::tm tmCopy = m_tmTime;
    // -1 makes mktime work out daylight saving for the date itself, since AddOneDay can carry an
    // old flag across a clock change. The copy is needed because mktime rewrites its argument.
    tmCopy.tm_isdst = -1;
    return UtcTime::ThreadSafe_mktime(tmCopy);
}

std::tm VDateTime::GetTickCount()
{
    std::tm tmNow{};
    UtcTime::ThreadSafe_localtime(platform::IClock::Default().Now(), tmNow);
    return tmNow;
}

int VDateTime::VDaysInMonth(int iYear, VLK_MONTH_ENUM eMonth)
{
    static constexpr int s_aiDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (eMonth < VLK_JANUARY || eMonth > VLK_DECEMBER)
        return -1;
    if (eMonth == VLK_FEBRUARY && VIsLeapYear(iYear) != 0)
        return 29;
    return s_aiDays[eMonth - 1];
}

int VDateTime::VIsLeapYear(int iYear)
{
    return (iYear % 4 == 0 && (iYear % 100 != 0 || iYear % 400 == 0)) ? 1 : 0;
}

int VDateTime::AddOneDay()
{
    ++m_tmTime.tm_mday;
    // std::tm counts years from 1900 and months from 0, while VDaysInMonth wants the full year and
    // 1 to 12.
    const int iDaysInMonth =
        VDaysInMonth(m_tmTime.tm_year + 1900, static_cast<VLK_MONTH_ENUM>(m_tmTime.tm_mon + 1));
    // For 2009-12-31 the day becomes 32, so the month goes to 12 and the day to 1; the month then
    // wraps to 0 and the year becomes 2010.
    if (m_tmTime.tm_mday > iDaysInMonth)
    {
        ++m_tmTime.tm_mon;
        m_tmTime.tm_mday -= iDaysInMonth;
        if (m_tmTime.tm_mon > 11)
        {
            ++m_tmTime.tm_year;
            m_tmTime.tm_mon -= 12;
        }
    }
    return 1;
}

CVString VDateTime::FormatTime(const char16_t* pszFormat) const
{
    return UtcTime::FormatTmStruct(m_tmTime, CVString(pszFormat));
}
