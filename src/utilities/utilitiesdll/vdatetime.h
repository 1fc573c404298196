// VDateTime: a local date-time with day arithmetic and formatting.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <ctime>

/// Months as the calendar numbers them.
enum VLK_MONTH_ENUM : int
{
    VLK_JANUARY = 1,
    VLK_FEBRUARY = 2,
    VLK_MARCH = 3,
    VLK_APRIL = 4,
    VLK_MAY = 5,
    VLK_JUNE = 6,
    VLK_JULY = 7,
    VLK_AUGUST = 8,
    VLK_SEPTEMBER = 9,
    VLK_OCTOBER = 10,
    VLK_NOVEMBER = 11,
    VLK_DECEMBER = 12,
};

/// One broken-down time, in the machine's local time unless a caller put UTC
/// fields in it. Conversions go through `UtcTime`'s thread-safe wrappers.
/// A plain value; nothing here throws except `std::bad_alloc`.
class QDSUPPORT_API VDateTime
{
public:
    /// The current local time.
    VDateTime();
    explicit VDateTime(const std::tm& tmFields) : m_tmTime(tmFields) {}
    /// The local fields of the instant; the current local time when that fails.
    explicit VDateTime(const time64& tTime);
    VDateTime(const VDateTime&) = default;
    VDateTime& operator=(const VDateTime&) = default;

    void SetCurrentTime();
    /// The UTC fields of the instant. False for 0, and false with the fields
    /// untouched when the instant cannot be broken down.
    bool SetTime(const time64& tTime);
    /// Clears the fields and fills them with the local fields of the instant.
    /// False for 0 (nothing changed) and when the conversion fails.
    bool SetTimeAsLocalTime(const time64& tTime);

    /// The instant of the local fields (daylight worked out by the zone rules).
    time64 GetTimeInUTC() const;
    std::tm GetTimeStruct() const { return m_tmTime; }
    /// The current local fields.
    static std::tm GetTickCount();

    /// Days in the month (1-12) of the year: 31, 28 or 29 (`VIsLeapYear`), 31,
    /// 30, 31, 30, 31, 31, 30, 31, 30, 31; -1 for any other month.
    static int VDaysInMonth(int iYear, VLK_MONTH_ENUM eMonth);
    /// 1 for a leap year of the Gregorian calendar (divisible by 4, and not by
    /// 100 unless by 400: 2000 is one, 2100 is not), else 0.
    static int VIsLeapYear(int iYear);

    /// Moves the date one day on, into the next month and year as needed;
    /// returns 1. Hours, minutes, weekday and day of year are not touched.
    /// Requires: day and month within their ranges.
    int AddOneDay();

    /// The fields formatted as `UtcTime::FormatTmStruct` formats them.
    CVString FormatTime(const char16_t* pszFormat) const;

private:
    std::tm m_tmTime{};
};
