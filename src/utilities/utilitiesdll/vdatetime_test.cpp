/*
 * Checks the calendar rules, the day-by-day stepping, the conversions and the formatting of
 * VDateTime. The calendar and stepping tests run tables of cases and need no time zone. Tests that
 * turn instants into local fields use a fixture that holds a Central European zone, so their
 * expected hours do not depend on the machine's setting. Date builds the input fields from
 * ordinary calendar numbers for both groups.
 */
#include "utilities/utilitiesdll/vdatetime.h"

#include "support/scopedtimezone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <time.h>

namespace
{

TEST(VDateTimeTest, LeapYearsFollowTheGregorianRule)
{
    static const struct
    {
        int iYear;
        int iLeap;
    } s_aCases[] = {
        {2008, 1}, {2009, 0}, {2000, 1}, {1900, 0}, {2100, 0}, {2400, 1}, {1600, 1}, {2024, 1},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iYear);
        EXPECT_EQ(VDateTime::VIsLeapYear(oCase.iYear), oCase.iLeap);
    }
}

TEST(VDateTimeTest, DaysInMonth)
{
    static const struct
    {
        int iYear;
        int iMonth;
        int iDays;
    } s_aCases[] = {
        {2009, 1, 31},  {2009, 2, 28}, {2008, 2, 29},  {2100, 2, 28},  {2000, 2, 29},
        {2009, 3, 31},  {2009, 4, 30}, {2009, 5, 31},  {2009, 6, 30},  {2009, 7, 31},
        {2009, 8, 31},  {2009, 9, 30}, {2009, 10, 31}, {2009, 11, 30}, {2009, 12, 31},
        {2009, 13, -1}, {2009, 0, -1}, {2009, -1, -1},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.iYear) + "-" + std::to_string(oCase.iMonth));
        // The enum has int as its fixed underlying type, so casting 13, 0 or -1 is well defined
        // and really reaches the range check.
        EXPECT_EQ(VDateTime::VDaysInMonth(oCase.iYear, static_cast<VLK_MONTH_ENUM>(oCase.iMonth)),
                  oCase.iDays);
    }
}

// Takes calendar numbers and shifts them to std::tm's bases: 2009, 12, 31 is stored as year 109,
// month 11, day 31. Weekday, day of year and the daylight flag stay 0.
std::tm Date(int iYear, int iMonth, int iDay, int iHour = 0, int iMinute = 0)
{
    std::tm tmFields{};
    tmFields.tm_year = iYear - 1900;
    tmFields.tm_mon = iMonth - 1;
    tmFields.tm_mday = iDay;
    tmFields.tm_hour = iHour;
    tmFields.tm_min = iMinute;
    return tmFields;
}

TEST(VDateTimeTest, AddOneDayRollsMonthsAndYears)
{
    static const struct
    {
        std::tm tmFrom;
        int iYear, iMonth, iDay;
    } s_aCases[] = {
        {Date(2009, 12, 31), 2010, 1, 1}, {Date(2009, 1, 31), 2009, 2, 1},
        {Date(2009, 2, 28), 2009, 3, 1},  {Date(2008, 2, 28), 2008, 2, 29},
        {Date(2008, 2, 29), 2008, 3, 1},  {Date(2100, 2, 28), 2100, 3, 1},
        {Date(2000, 2, 28), 2000, 2, 29}, {Date(2009, 4, 30), 2009, 5, 1},
        {Date(2009, 6, 15), 2009, 6, 16},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.iYear) + "-" + std::to_string(oCase.iMonth) + "-" +
                     std::to_string(oCase.iDay));
        std::tm tmFrom = oCase.tmFrom;
        // Marker values that a date step must leave alone. The weekday need not fit the date,
        // because AddOneDay does not recompute it.
        tmFrom.tm_hour = 17;
        tmFrom.tm_min = 45;
        tmFrom.tm_wday = 3;
        VDateTime oDate(tmFrom);
        EXPECT_EQ(oDate.AddOneDay(), 1);
        const std::tm tmTo = oDate.GetTimeStruct();
        EXPECT_EQ(tmTo.tm_year + 1900, oCase.iYear);
        EXPECT_EQ(tmTo.tm_mon + 1, oCase.iMonth);
        EXPECT_EQ(tmTo.tm_mday, oCase.iDay);
        EXPECT_EQ(tmTo.tm_hour, 17);
        EXPECT_EQ(tmTo.tm_min, 45);
        EXPECT_EQ(tmTo.tm_wday, 3);  // not touched
    }
}

class VDateTimeZoneTest : public testing::Test
{
private:
    // A new fixture object is built for each test, so this member lives just as long as one test.
    testzone::ScopedTimeZone m_oZone{testzone::kpszCentralEurope};
};

TEST_F(VDateTimeZoneTest, InstantsBecomeLocalOrUtcFields)
{
    const time64 tSummer = 1625140800;  // 2021-07-01T12:00:00Z
    const VDateTime oLocal(tSummer);
    // Noon UTC is 14:00 here because summer time is two hours ahead.
    EXPECT_EQ(oLocal.GetTimeStruct().tm_hour, 14);
    EXPECT_EQ(oLocal.GetTimeStruct().tm_isdst, 1);
    EXPECT_EQ(oLocal.GetTimeInUTC(), tSummer);

    // The starting hour is 0, so the 12 expected below can only come from SetTime.
    VDateTime oUtc(Date(2000, 1, 1));
    EXPECT_TRUE(oUtc.SetTime(tSummer));
    EXPECT_EQ(oUtc.GetTimeStruct().tm_hour, 12);

    // 0 is refused and changes nothing.
    EXPECT_FALSE(oUtc.SetTime(0));
    EXPECT_FALSE(oUtc.SetTimeAsLocalTime(0));
    EXPECT_EQ(oUtc.GetTimeStruct().tm_hour, 12);

    const time64 tWinter = 1610712000;  // 2021-01-15T12:00:00Z
    EXPECT_TRUE(oUtc.SetTimeAsLocalTime(tWinter));
    // Winter time is one hour ahead, so noon UTC reads 13; the way back must pick that offset too.
    EXPECT_EQ(oUtc.GetTimeStruct().tm_hour, 13);
    EXPECT_EQ(oUtc.GetTimeInUTC(), tWinter);
}

TEST_F(VDateTimeZoneTest, CurrentTimeIsLocal)
{
    // The two clock readings bracket the construction, so the instant recovered from the local
    // fields must lie between them, both ends included.
    const time64 tBefore = std::time(nullptr);
    const VDateTime oNow;
    const time64 tAfter = std::time(nullptr);
    EXPECT_GE(oNow.GetTimeInUTC(), tBefore);
    EXPECT_LE(oNow.GetTimeInUTC(), tAfter);
    std::tm tmTick = VDateTime::GetTickCount();
    tmTick.tm_isdst = -1;
    // GetTickCount ran after tAfter was read, so a small difference is allowed.
    EXPECT_LE(std::abs(mktime(&tmTick) - tAfter), 2);
}

TEST_F(VDateTimeZoneTest, FormatsWithTheTimePattern)
{
    const VDateTime oTime(Date(2009, 6, 5, 21, 7));
    EXPECT_EQ(oTime.FormatTime(u"%#I:%M%p").ToUtf8(), "9:07PM");
    EXPECT_EQ(oTime.FormatTime(u"%#I%p").ToUtf8(), "9PM");
}

}  // namespace
