/*
 * Checks the time class by comparing fixed instants, ISO 8601 texts and broken-down fields with
 * one another under a zone with known rules. A fixture sets Central European time for each test
 * and supplies two builders, one from seconds since 1970 and one from calendar numbers. The tests
 * go from reading and writing text through conversion, moving, comparing and formatting to the
 * locked runtime wrappers and their C forms. Tests that need other offsets switch the zone through
 * the fixture before they convert anything. Only two tests depend on the real clock for their
 * bounds, and they read it before and after the call under test.
 */
#include "utilities/utilitiesdll/utctime.h"

#include "support/scopedtimezone.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <time.h>

namespace
{

// Narrows the 16-bit text so that expectations compare with plain literals and a failure prints
// readable characters.
std::string Utf8(const CVString& s)
{
    return s.ToUtf8();
}

// Central European rules for one test, the process's own zone afterwards.
class ZoneTest : public testing::Test
{
protected:
    // Changes the zone through the one member that already governs it, so a test never has a
    // second object competing over the process's zone.
    void UseZone(const char* pszZone) { m_oZone.Use(pszZone); }

    // Gives a time whose original zone is offset 0 and not known, a state the wall-clock delta and
    // offset tests build on. If the setter failed, the object would still hold the current time,
    // so the failure is reported here.
    static UtcTime AtInstant(time64 tInstant)
    {
        UtcTime oTime;
        EXPECT_TRUE(oTime.SetWithTime64(tInstant));
        return oTime;
    }

    // Takes calendar numbers as people write them and stores them the way std::tm counts: June
    // 2009 becomes tm_year 109 and tm_mon 5. Weekday, day of year and daylight mark stay 0, so a
    // test that depends on one of them must set it itself.
    static std::tm Fields(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond)
    {
        std::tm tmFields{};
        tmFields.tm_year = iYear - 1900;
        tmFields.tm_mon = iMonth - 1;
        tmFields.tm_mday = iDay;
        tmFields.tm_hour = iHour;
        tmFields.tm_min = iMinute;
        tmFields.tm_sec = iSecond;
        return tmFields;
    }

private:
    // GoogleTest builds a new fixture object for each test, so a zone chosen with UseZone does not
    // carry over into the next test.
    testzone::ScopedTimeZone m_oZone{testzone::kpszCentralEurope};
};

using UtcTimeTest = ZoneTest;

TEST_F(UtcTimeTest, AcceptsTheIso8601Forms)
{
    static const struct
    {
        const char16_t* pszText;
        const char* pszUtc;  // the parsed time converted to UTC
        bool bKnown;
        // Filled even when the zone is not known: a text without a zone reports the machine's
        // offset for its own date, 120 in June and 60 in January.
        int iOffsetMinutes;
    } s_aCases[] = {
        {u"2009-06-15T14:30:05+02:00", "2009-06-15T12:30:05Z", true, 120},
        {u"2009-06-15T14:30:05+00:00", "2009-06-15T14:30:05Z", false, 0},
        {u"2009-06-15T14:30:05-00:00", "2009-06-15T14:30:05Z", false, 0},
        {u"2009-06-15T14:30:05Z", "2009-06-15T14:30:05Z", true, 0},
        {u"2009-06-15T14:30Z", "2009-06-15T14:30:00Z", true, 0},
        {u"2009-06-15T14:30-05", "2009-06-15T19:30:00Z", true, -300},
        {u"2009-06-15T14:30:05+05:30", "2009-06-15T09:00:05Z", true, 330},
        {u"2009-06-15T14:30:05-03:30", "2009-06-15T18:00:05Z", true, -210},
        // An offset under one hour keeps its sign.
        {u"2009-06-15T14:30:05-00:30", "2009-06-15T15:00:05Z", true, -30},
        {u"2009-06-15T14:30:05+00:30", "2009-06-15T14:00:05Z", true, 30},
        // A fraction of at least one half rounds up one second, after conversion.
        {u"2009-06-15T14:30:05.7+02:00", "2009-06-15T12:30:06Z", true, 120},
        {u"2009-06-15T14:30:05.4999+02:00", "2009-06-15T12:30:05Z", true, 120},
        {u"2009-12-31T23:59:59.5Z", "2010-01-01T00:00:00Z", true, 0},
        // 24:00 is 00:00 of the next day.
        {u"2009-06-15T24:00Z", "2009-06-16T00:00:00Z", true, 0},
        {u"2009-12-31T24:00:00Z", "2010-01-01T00:00:00Z", true, 0},
        {u"2009-06-15T24:00:00.000+02:00", "2009-06-15T22:00:00Z", true, 120},
        // Without a zone: the machine's zone at that date, daylight or not.
        {u"2009-06-15T14:30", "2009-06-15T12:30:00Z", false, 120},
        {u"2009-06-15 14:30:05", "2009-06-15T12:30:05Z", false, 120},
        {u"2009-01-15T14:30:05", "2009-01-15T13:30:05Z", false, 60},
        {u"2012-02-29T12:00Z", "2012-02-29T12:00:00Z", true, 0},
        {u"2000-02-29T12:00Z", "2000-02-29T12:00:00Z", true, 0},
        {u"9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z", true, 0},
        {u"1900-01-01T00:00Z", "1900-01-01T00:00:00Z", true, 0},
        {u"02009-006-015T014:030Z", "2009-06-15T14:30:00Z", true, 0},  // any number of digits
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Utf8(CVString(oCase.pszText)));
        std::tm tmOut{};
        // The outputs start with the opposite flag and an offset no row expects, so a value the
        // parser forgot to write cannot pass by chance.
        bool bKnown = !oCase.bKnown;
        int iOffset = 12345;
        ASSERT_TRUE(UtcTime::ConvertIso8601StringToTmStructInUtc(CVString(oCase.pszText), tmOut,
                                                                 bKnown, iOffset, true));
        // Offsets 0 and 0 only append "Z"; the fields themselves must already be UTC. For
        // 14:30:05-03:30 that means 18:00:05.
        EXPECT_EQ(Utf8(UtcTime::BuildIso8601String(tmOut, 0, 0)), oCase.pszUtc);
        EXPECT_EQ(bKnown, oCase.bKnown);
        EXPECT_EQ(iOffset, oCase.iOffsetMinutes);
        // Stays 0 even for the June texts without a zone, which are read with a daylight offset,
        // because the resulting fields are UTC.
        EXPECT_EQ(tmOut.tm_isdst, 0);
    }
}

TEST_F(UtcTimeTest, RejectsEverythingElseAndLeavesTheOutputs)
{
    // Most rows break one rule of an otherwise readable text, so a row that starts to pass points
    // to the check that was lost.
    static const char16_t* const s_apszTexts[] = {
        u"1899-12-31T23:59Z",  // year below 1900
        u"2009-13-15T14:30Z",  // month 13
        u"2009-06-32T14:30Z",  // day 32
        u"2009-06-15T25:00Z",  // hour 25
        u"2009-06-15T24:30Z",  // 24 only as 24:00
        u"2009-06-15T24:00:01Z",
        u"2009-06-15T24:00:00.5Z",
        u"2009-06-15T14:60Z",       // minute 60
        u"2009-06-15T14:30:60Z",    // second 60
        u"2009-06-15T14:30+24:00",  // zone hour 24
        u"2009-06-15T14:30+05:60",  // zone minute 60
        u"2009-06-15T14:30Zx",      // anything after Z
        u"2009-06-15T14:30:05x",
        u"2009-06-15T14:30:05+02:00 ",  // trailing space
        u"2009-06-15T14:30:05+02:00:00",
        u"2009-06-15T14:30:05.",  // a point without digits
        u"2009-06-15T14:30:05.5.5",
        u"2009-06-15T14:30+",
        u"2009-06-15T14:30-",
        u"2009-06-15T14:30+02:",
        u"2009-06-15T14:30--02",
        u"2009-06-15T14:30:",
        u"2009-06-15T14",
        u"2009-06-15T",
        u"2009-06-15",  // a date alone
        u"2009-06",
        u"2009",  // a year alone
        u"2009Z",
        u"2009x",
        u"2009-06-15X14:30",
        u"-2009-06-15T14:30Z",
        u"2009-06--15T14:30Z",
        u"T14:30Z",
        u"",
        // Numbers past their fields: none is read as another date.
        u"99999999999999999999-06-15T14:30Z",
        u"2147483647-12-31T23:59:59.9Z",
        u"10000-01-01T00:00Z",
        u"2009-99999999999-15T14:30Z",
        u"2024-00-15T10:00Z",
        u"2024-00-00T10:00Z",
        u"2024-01-00T10:00Z",
        u"1900-01-00T00:05Z",
        u"1900-01-01T00:05+01:00",  // 1899 in UTC
        u"2024-02-30T10:00Z",
        u"2023-02-29T10:00Z",
        u"1900-02-29T10:00Z",
        u"2024-04-31T10:00Z",
        u"2024-02-31",
    };
    for (const char16_t* pszText : s_apszTexts)
    {
        SCOPED_TRACE(Utf8(CVString(pszText)));
        std::tm tmOut{};
        // Marker values: the outputs must still hold them after the refusal. Of the fields, only
        // the year is looked at.
        tmOut.tm_year = 77;
        bool bKnown = true;
        int iOffset = 12345;
        EXPECT_FALSE(UtcTime::ConvertIso8601StringToTmStructInUtc(CVString(pszText), tmOut, bKnown,
                                                                  iOffset, true));
        EXPECT_EQ(tmOut.tm_year, 77);
        EXPECT_TRUE(bKnown);
        EXPECT_EQ(iOffset, 12345);
    }
}

// The last instants of 9999 are read; what the end of the day, a rounded
// second or a zone carries into 10000 is refused, as what a zone carries into
// 1899 is, so that every time read can be written out and read back.
TEST_F(UtcTimeTest, RefusesWhatLandsPastTheYear9999)
{
    const struct
    {
        const char16_t* pszText;
        const char* pszUtc;  ///< null: refused
    } aoCases[] = {
        {u"9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z"},
        {u"9999-12-31T23:59:59.4Z", "9999-12-31T23:59:59Z"},
        {u"9999-12-31T23:30:00+01:00", "9999-12-31T22:30:00Z"},
        {u"9999-12-31T24:00:00Z", nullptr},
        {u"9999-12-31T23:59:59.9Z", nullptr},
        {u"9999-12-31T23:30:00-01:00", nullptr},
    };
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(Utf8(CVString(oCase.pszText)));
        std::tm tmOut{};
        bool bKnown = false;
        int iOffset = 0;
        // The limit applies to the converted time: 23:30 at -01:00 is 00:30 UTC on 1 January 10000
        // and is refused, while 23:30 at +01:00 is 22:30 UTC and is read.
        const bool bRead = UtcTime::ConvertIso8601StringToTmStructInUtc(
            CVString(oCase.pszText), tmOut, bKnown, iOffset, true);
        // A null expected text stands for refusal, so this one comparison covers both kinds of
        // row.
        ASSERT_EQ(bRead, oCase.pszUtc != nullptr);
        if (!bRead)
            continue;
        // Large enough for any field values: six ints of up to 11 characters, six separators and
        // the terminator make 73.
        char szUtc[80];
        // Formatted by hand and not with BuildIso8601String, so the parser's fields are judged
        // without the class's own writer.
        std::snprintf(szUtc, sizeof szUtc, "%04d-%02d-%02dT%02d:%02d:%02dZ", tmOut.tm_year + 1900,
                      tmOut.tm_mon + 1, tmOut.tm_mday, tmOut.tm_hour, tmOut.tm_min, tmOut.tm_sec);
        EXPECT_STREQ(szUtc, oCase.pszUtc);
        // What was read must be readable again from its written form, including the last second of
        // 9999.
        std::tm tmAgain{};
        EXPECT_TRUE(UtcTime::ConvertIso8601StringToTmStructInUtc(CVString(szUtc), tmAgain, bKnown,
                                                                 iOffset, true));
    }
}

TEST_F(UtcTimeTest, WithoutConversionTheFieldsStayAsWritten)
{
    std::tm tmOut{};
    bool bKnown = false;
    int iOffset = 0;
    // Rounding happens without conversion too: 05.6 seconds become 06, while the hour stays 14 as
    // written.
    ASSERT_TRUE(UtcTime::ConvertIso8601StringToTmStructInUtc(
        CVString(u"2009-06-15T14:30:05.6+02:00"), tmOut, bKnown, iOffset, false));
    EXPECT_EQ(Utf8(UtcTime::BuildIso8601String(tmOut, 2, 0)), "2009-06-15T14:30:06+02:00");
    EXPECT_TRUE(bKnown);
    EXPECT_EQ(iOffset, 120);

    // 24:00 carries across the end of the month, from 30 June to 1 July. The flag is still true
    // from the call before, so finding it false shows that this call wrote it.
    ASSERT_TRUE(UtcTime::ConvertIso8601StringToTmStructInUtc(CVString(u"2009-06-30T24:00"), tmOut,
                                                             bKnown, iOffset, false));
    // The "Z" comes only from passing offset 0; the fields are still wall-clock time of the
    // machine's zone.
    EXPECT_EQ(Utf8(UtcTime::BuildIso8601String(tmOut, 0, 0)), "2009-07-01T00:00:00Z");
    EXPECT_FALSE(bKnown);
    EXPECT_EQ(iOffset, 120);
}

TEST_F(UtcTimeTest, OriginalZoneTextRoundTrips)
{
    // The last text also crosses a year on its way: 23:59:59-11:45 is stored as 11:44:59 UTC on 1
    // January 2000 and must come back as 1999.
    static const char16_t* const s_apszTexts[] = {
        u"2009-06-15T14:30:05+02:00", u"2009-06-15T14:30:05-05:00", u"2009-06-15T14:30:05+05:30",
        u"2009-06-15T14:30:05-00:30", u"2009-06-15T14:30:05Z",      u"1999-12-31T23:59:59-11:45",
    };
    for (const char16_t* pszText : s_apszTexts)
    {
        SCOPED_TRACE(Utf8(CVString(pszText)));
        // This constructor falls back to the current time when it cannot read the text, so a
        // parsing failure shows up below as a different date.
        const UtcTime oTime{CVString(pszText)};
        bool bKnown = false;
        int iOffset = 0;
        // Starts true because a time read from text carries no daylight mark, and the getter has
        // to clear it.
        bool bDaylight = true;
        EXPECT_EQ(Utf8(oTime.GetAsIso8601StringInOriginalTimeZone(bKnown, iOffset, bDaylight)),
                  Utf8(CVString(pszText)));
        EXPECT_TRUE(bKnown);
        EXPECT_FALSE(bDaylight);
    }
}

TEST_F(UtcTimeTest, UnreadableTextGivesTheCurrentTime)
{
    // The fallback time cannot be known exactly, so it is enclosed between two readings of the
    // clock. Equality would fail whenever a second ticks over in between.
    const time64 tBefore = std::time(nullptr);
    const UtcTime oTime{CVString(u"2009-13-15T14:30Z")};
    const time64 tAfter = std::time(nullptr);
    EXPECT_GE(oTime.GetAsTime64(), tBefore);
    EXPECT_LE(oTime.GetAsTime64(), tAfter);
}

TEST_F(UtcTimeTest, BuildsIso8601Text)
{
    // The offset affects only the ending: each row prints 04:03:02 unchanged. Hours 0 with minutes
    // -30 covers the case where the hours cannot carry the sign.
    static const struct
    {
        long lHours;
        long lMinutes;
        const char* pszExpected;
    } s_aCases[] = {
        {0, 0, "2009-06-05T04:03:02Z"},       {-5, 30, "2009-06-05T04:03:02-05:30"},
        {5, 45, "2009-06-05T04:03:02+05:45"}, {0, -30, "2009-06-05T04:03:02-00:30"},
        {0, 30, "2009-06-05T04:03:02+00:30"}, {12, 0, "2009-06-05T04:03:02+12:00"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszExpected);
        EXPECT_EQ(Utf8(UtcTime::BuildIso8601String(Fields(2009, 6, 5, 4, 3, 2), oCase.lHours,
                                                   oCase.lMinutes)),
                  oCase.pszExpected);
    }
}

TEST_F(UtcTimeTest, InstantOfUtcFieldsIsExact)
{
    // 18642 whole days and 12 hours after the epoch: 18642 × 86400 + 43200 = 1610712000.
    EXPECT_EQ(UtcTime(CVString(u"2021-01-15T12:00:00Z")).GetAsTime64(), 1610712000);
    EXPECT_EQ(UtcTime(CVString(u"2009-06-15T14:30:05+02:00")).GetAsTime64(), 1245069005);
    EXPECT_EQ(UtcTime(CVString(u"1970-01-01T00:00Z")).GetAsTime64(), 0);
    // One second before the epoch is an ordinary instant here, although -1 is also what mktime
    // returns on failure.
    EXPECT_EQ(UtcTime(CVString(u"1969-12-31T23:59:59Z")).GetAsTime64(), -1);
    // The same fields with different zone arguments must give the same instant, since those
    // arguments take no part in the calculation.
    EXPECT_EQ(UtcTime::GetTime64FromUtcTmStruct(Fields(2021, 7, 1, 0, 0, 0), 1, 0, false),
              UtcTime::GetTime64FromUtcTmStruct(Fields(2021, 7, 1, 0, 0, 0), 2, 0, true));
}

// Instants on both sides of the changes to and from daylight time, shown in
// the machine's zone with that zone's offset at each instant.
TEST_F(UtcTimeTest, MachineZoneFollowsDaylightChanges)
{
    // The rows come in pairs one second apart around each change: in March the clock jumps from
    // 01:59:59 to 03:00:00, in October it falls from 02:59:59 back to 02:00:00.
    static const struct
    {
        time64 tInstant;
        const char* pszLocal;
        int iDaylight;
    } s_aCases[] = {
        {1616893199, "2021-03-28T01:59:59+01:00", 0},  // 2021-03-28T00:59:59Z
        {1616893200, "2021-03-28T03:00:00+02:00", 1},  // 2021-03-28T01:00:00Z
        {1635641999, "2021-10-31T02:59:59+02:00", 1},  // 2021-10-31T00:59:59Z
        {1635642000, "2021-10-31T02:00:00+01:00", 0},  // 2021-10-31T01:00:00Z
        {1610712000, "2021-01-15T13:00:00+01:00", 0}, {1625140800, "2021-07-01T14:00:00+02:00", 1},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszLocal);
        const UtcTime oTime = AtInstant(oCase.tInstant);
        EXPECT_EQ(Utf8(oTime.GetAsIso8601String()), oCase.pszLocal);
        EXPECT_EQ(oTime.GetTimeInCurrentTimeZone().tm_isdst, oCase.iDaylight);
        EXPECT_EQ(oTime.GetAsTime64(), oCase.tInstant);
        // Read back as text without a zone, the wall clock maps to the same instant.
        bool bKnown = true;
        int iOffset = 0;
        std::tm tmUtc{};
        // The first 19 characters are the date and time without the offset, which makes the parser
        // look up the machine's zone for that wall-clock time.
        const CVString sLocal = CVString::FromUtf8(std::string(oCase.pszLocal).substr(0, 19));
        // Asserted ahead of the skip below, so the repeated hour must still be accepted. Only its
        // instant is left open: 02:00:00 that day could be 1635638400 or 1635642000.
        ASSERT_TRUE(
            UtcTime::ConvertIso8601StringToTmStructInUtc(sLocal, tmUtc, bKnown, iOffset, true));
        if (std::string(oCase.pszLocal).starts_with("2021-10-31T02:"))
            continue;  // the hour that occurs twice is read in one of its two seasons
        EXPECT_EQ(UtcTime::GetTime64FromUtcTmStruct(tmUtc, 0, 0, false), oCase.tInstant);
    }
}

TEST_F(UtcTimeTest, LocalFieldsTakeTheOffsetOfTheirSeason)
{
    // The rows lie close to the changes but outside the missing hour in March and the repeated one
    // in October, so each wall-clock time has exactly one instant. The daylight mark passed in is
    // 0 throughout; the July row shows that the season is worked out from the date.
    static const struct
    {
        std::tm tmLocal;
        const char* pszUtc;
        int iOffset;
        bool bDaylight;
    } s_aCases[] = {
        {Fields(2021, 1, 1, 12, 0, 0), "2021-01-01T11:00:00Z", 60, false},
        {Fields(2021, 7, 1, 12, 0, 0), "2021-07-01T10:00:00Z", 120, true},
        {Fields(2021, 3, 28, 1, 30, 0), "2021-03-28T00:30:00Z", 60, false},
        {Fields(2021, 3, 28, 3, 30, 0), "2021-03-28T01:30:00Z", 120, true},
        {Fields(2021, 10, 31, 3, 30, 0), "2021-10-31T02:30:00Z", 60, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszUtc);
        UtcTime oTime;
        ASSERT_TRUE(oTime.SetWithTmStructInCurrentTimeZone(oCase.tmLocal));
        EXPECT_EQ(Utf8(oTime.GetAsIso8601StringInUTC()), oCase.pszUtc);
        bool bKnown = false;
        int iOffset = 0;
        bool bDaylight = !oCase.bDaylight;
        // Called only for its three outputs; the wall-clock fields it returns are not needed.
        oTime.GetTimeInOriginalTimeZone(bKnown, iOffset, bDaylight);
        EXPECT_TRUE(bKnown);
        EXPECT_EQ(iOffset, oCase.iOffset);
        EXPECT_EQ(bDaylight, oCase.bDaylight);
    }
}

TEST_F(UtcTimeTest, TheInstantMinusOneSecondIsAValidLocalTime)
{
    // With offset 0 the local fields equal UTC. Under the fixture's own zone the same fields would
    // be -3601 and miss the case.
    UseZone("UTC0");
    UtcTime oTime;
    // The result equals mktime's failure value, so the setter must tell a valid -1 from an error
    // and still return true.
    ASSERT_TRUE(oTime.SetWithTmStructInCurrentTimeZone(Fields(1969, 12, 31, 23, 59, 59)));
    EXPECT_EQ(oTime.GetAsTime64(), -1);
}

TEST_F(UtcTimeTest, MovingTheTimeCountsRealSecondsAcrossDaylightChanges)
{
    UtcTime oTime = AtInstant(1616891400);  // 2021-03-28T00:30:00Z, 01:30 CET
    // One real hour takes the local clock from 01:30 to 03:30, because the hour from 02:00 does
    // not exist that day. Each later step starts from the result of the one before.
    oTime.ModifyTimeInHours(1);
    EXPECT_EQ(Utf8(oTime.GetAsIso8601StringInUTC()), "2021-03-28T01:30:00Z");
    EXPECT_EQ(Utf8(oTime.GetAsIso8601String()), "2021-03-28T03:30:00+02:00");
    oTime.ModifyTimeInDays(-1);
    EXPECT_EQ(Utf8(oTime.GetAsIso8601StringInUTC()), "2021-03-27T01:30:00Z");
    oTime.ModifyTimeInMinutes(-90);
    EXPECT_EQ(Utf8(oTime.GetAsIso8601StringInUTC()), "2021-03-27T00:00:00Z");
    oTime.ModifyTimeInSeconds(-1);
    EXPECT_EQ(Utf8(oTime.GetAsIso8601StringInUTC()), "2021-03-26T23:59:59Z");
    // 40000 × 86400 is 3456000000, more than a 32-bit int holds, so the multiplication has to be
    // done in 64 bits.
    oTime.ModifyTimeInDays(40000);  // 40000 days do not overflow the seconds
    EXPECT_EQ(Utf8(oTime.GetAsIso8601StringInUTC()), "2130-10-01T23:59:59Z");
}

TEST_F(UtcTimeTest, WallClockDeltaUsesEachTimesOwnOffset)
{
    // Both zones unknown: each counts with the machine zone's offset at its
    // own instant, +01:00 before the change and +02:00 after it.
    const UtcTime oBefore = AtInstant(1616891400);  // 00:30Z, 01:30 local
    const UtcTime oAfter = AtInstant(1616895000);   // 01:30Z, 03:30 local
    // The sign follows "other minus this": the later time as argument gives a positive result.
    EXPECT_EQ(oBefore.GetDeltaInSecondsBetweenTwoClocksUsingUTC(oAfter), 3600);
    // The clocks read 01:30 and 03:30, so they differ by two hours although only one has passed.
    EXPECT_EQ(oBefore.GetDeltaInSecondsBetweenTwoClocks(oAfter), 7200);
    EXPECT_EQ(oAfter.GetDeltaInSecondsBetweenTwoClocks(oBefore), -7200);

    // Known zones count with their own offsets.
    const UtcTime oTokyo{CVString(u"2021-03-28T09:30:00+09:00")};    // 00:30Z
    const UtcTime oNewYork{CVString(u"2021-03-27T20:30:00-04:00")};  // 00:30Z
    EXPECT_EQ(oTokyo.GetDeltaInSecondsBetweenTwoClocksUsingUTC(oNewYork), 0);
    // The same instant reads 09:30 on the 28th on one clock and 20:30 on the 27th on the other, 13
    // hours behind.
    EXPECT_EQ(oTokyo.GetDeltaInSecondsBetweenTwoClocks(oNewYork), -13 * 3600);
}

TEST_F(UtcTimeTest, SettingTheOriginalOffsetKeepsTheWallClock)
{
    UtcTime oTime = AtInstant(1245060000);  // 2009-06-15T10:00:00Z, offset 0, unknown
    // The wall clock stays at 10:00 while its offset goes from 0 to 60, so the instant moves by 0
    // - 60 minutes, to 09:00 UTC.
    EXPECT_TRUE(oTime.SetOriginalTimeZoneOffset(60));
    EXPECT_EQ(Utf8(oTime.GetAsIso8601StringInUTC()), "2009-06-15T09:00:00Z");
    bool bKnown = false;
    int iOffset = 0;
    bool bDaylight = false;
    EXPECT_EQ(Utf8(oTime.GetAsIso8601StringInOriginalTimeZone(bKnown, iOffset, bDaylight)),
              "2009-06-15T10:00:00+01:00");
    EXPECT_TRUE(bKnown);
    EXPECT_EQ(iOffset, 60);
    EXPECT_FALSE(oTime.SetOriginalTimeZoneOffset(60));  // the same offset, already known

    UtcTime oUnknown = AtInstant(1245060000);
    // Turning an unknown zone into a known one counts as a change and returns true, even though
    // the instant does not move.
    EXPECT_TRUE(oUnknown.SetOriginalTimeZoneOffset(0));  // the same offset, now known
    EXPECT_EQ(Utf8(oUnknown.GetAsIso8601StringInUTC()), "2009-06-15T10:00:00Z");
    EXPECT_FALSE(oUnknown.SetOriginalTimeZoneOffset(0));
}

TEST_F(UtcTimeTest, ComparesUtcFields)
{
    const UtcTime oA{CVString(u"2009-06-15T14:30:05+02:00")};
    const UtcTime oB{CVString(u"2009-06-15T12:30:05Z")};
    const UtcTime oC{CVString(u"2009-06-15T12:30:06Z")};
    EXPECT_TRUE(oA == oB);  // zone fields are not compared
    EXPECT_FALSE(oA == oC);
    EXPECT_TRUE(oA < oC);
    EXPECT_FALSE(oC < oA);
    // The order is by instant, so two equal times with different zones are not less than each
    // other.
    EXPECT_FALSE(oA < oB);
}

TEST_F(UtcTimeTest, DumpShowsTheMachineZoneTextAndTheStoredOffset)
{
    const UtcTime oTime{CVString(u"2009-06-15T14:30:05+02:00")};
    EXPECT_EQ(Utf8(oTime.GetDumpDisplayString()),
              "2009-06-15T14:30:05+02:00 [time zone minutes: 120 (known)]");
    // The text follows the machine's zone, +01:00 in January, while the bracket shows the stored
    // offset, so the two can differ within one dump.
    const UtcTime oUtc{CVString(u"2009-01-15T14:30:05+00:00")};
    EXPECT_EQ(Utf8(oUtc.GetDumpDisplayString(true)),
              "2009-01-15T15:30:05+01:00 [time zone minutes: 0 (unknown)]");
}

TEST_F(UtcTimeTest, CurrentZoneInformationFollowsTZ)
{
    // TZ strings count offsets west of Greenwich as positive, so "-5:30" means five and a half
    // hours east.
    UseZone("IST-5:30");
    long lHours = 0;
    long lMinutes = 0;
    bool bDaylight = true;
    UtcTime::GetCurrentTimeZoneInformation(lHours, lMinutes, bDaylight);
    EXPECT_EQ(lHours, 5);
    EXPECT_EQ(lMinutes, 30);
    EXPECT_FALSE(bDaylight);

    UseZone("NST3:30");
    UtcTime::GetCurrentTimeZoneInformation(lHours, lMinutes, bDaylight);
    // The hours alone carry the sign: -3 and 30 together mean -210 minutes.
    EXPECT_EQ(lHours, -3);
    EXPECT_EQ(lMinutes, 30);

    UseZone("XMT0:30");  // half an hour west keeps its sign
    UtcTime::GetCurrentTimeZoneInformation(lHours, lMinutes, bDaylight);
    EXPECT_EQ(lHours, 0);
    EXPECT_EQ(lMinutes, -30);
    // A default-constructed time takes the machine's zone as its original zone, so the offset of
    // -30 must reach the stored fields and the text.
    UtcTime oNow;
    bool bKnown = false;
    int iOffset = 0;
    EXPECT_NE(
        Utf8(oNow.GetAsIso8601StringInOriginalTimeZone(bKnown, iOffset, bDaylight)).find("-00:30"),
        std::string::npos);
    EXPECT_EQ(iOffset, -30);
}

TEST_F(UtcTimeTest, ConvertsToAFixedZone)
{
    const std::tm tmUtc = Fields(2009, 12, 31, 22, 30, 0);
    // 22:30 plus 5:30 is 04:00 on the next day, which carries day, month and year at once.
    const std::tm tmEast =
        UtcTime::ConvertUtcTmStructToTmStructForSpecificTimeZone(tmUtc, 5, 30, false);
    EXPECT_EQ(Utf8(UtcTime::BuildIso8601String(tmEast, 5, 30)), "2010-01-01T04:00:00+05:30");
    EXPECT_EQ(tmEast.tm_yday, 0);
    // The input left the weekday at 0, so a 5 here proves that normalising recomputed it.
    EXPECT_EQ(tmEast.tm_wday, 5);  // a Friday
    EXPECT_EQ(tmEast.tm_isdst, 0);
    // The daylight argument only sets the mark. The clock moves by the offset alone, from 22:30 to
    // 22:00, with no extra hour.
    const std::tm tmWest =
        UtcTime::ConvertUtcTmStructToTmStructForSpecificTimeZone(tmUtc, 0, -30, true);
    EXPECT_EQ(Utf8(UtcTime::BuildIso8601String(tmWest, 0, -30)), "2009-12-31T22:00:00-00:30");
    EXPECT_EQ(tmWest.tm_isdst, 1);

    std::tm tmMoved = tmUtc;
    // 5400 seconds are 90 minutes, just enough to reach midnight of the new year.
    UtcTime::ModifyTimeInSeconds(tmMoved, 0, 0, 5400);
    EXPECT_EQ(Utf8(UtcTime::BuildIso8601String(tmMoved, 0, 0)), "2010-01-01T00:00:00Z");
}

TEST_F(UtcTimeTest, EnsureMovesAPastClockTimeIntoTheComingDay)
{
    // A zone without daylight changes keeps every day at 86400 seconds, which the bounds below
    // count on.
    UseZone("UTC0");
    const time64 tNow = std::time(nullptr);

    // Inside the coming day: left alone.
    UtcTime oSoon = AtInstant(tNow + 3600);
    const UtcTime oSoonBefore = oSoon;
    EXPECT_FALSE(oSoon.EnsureTimeIsWithinOneDayAfterCurrentTime());
    EXPECT_TRUE(oSoon == oSoonBefore);

    // Days ago, or days ahead: moved to the next occurrence of its clock time.
    for (const time64 tThen : {tNow - time64{3} * 86400 - 600, tNow + time64{5} * 86400 + 600})
    {
        // Labels a failure with the distance from now, since the instants themselves differ from
        // run to run.
        SCOPED_TRACE(tThen - tNow);
        UtcTime oThen = AtInstant(tThen);
        const std::tm tmClock = oThen.GetTimeInCurrentTimeZone();
        // The ten minutes added or taken off reach both outcomes. Run at noon, the first time
        // reads 11:50, which has passed and goes to tomorrow; the second reads 12:10 and stays
        // today.
        EXPECT_TRUE(oThen.EnsureTimeIsWithinOneDayAfterCurrentTime());
        const time64 tMoved = oThen.GetAsTime64();
        const time64 tCheckedNow = std::time(nullptr);
        // The move sets the seconds to 0, so a result may lie up to 59 seconds before the moment
        // it was worked out from; the 60 seconds allow for that.
        EXPECT_GE(tMoved, tNow - 60);
        // Uses the clock as read after the move, so a second passing during the call cannot break
        // the upper bound.
        EXPECT_LE(tMoved, tCheckedNow + 86400);
        const std::tm tmMoved = oThen.GetTimeInCurrentTimeZone();
        EXPECT_EQ(tmMoved.tm_hour, tmClock.tm_hour);
        EXPECT_EQ(tmMoved.tm_min, tmClock.tm_min);
        EXPECT_EQ(tmMoved.tm_sec, 0);
    }
}

TEST_F(UtcTimeTest, RuntimeWrappersReportFailureAndNulls)
{
    std::tm tmOut{};
    tmOut.tm_year = 55;
    // The cast comes before the shift because shifting a plain int by 62 places is undefined.
    const time64 tHuge = static_cast<time64>(1) << 62;  // far beyond any year the fields hold
    EXPECT_FALSE(UtcTime::ThreadSafe_gmtime(tHuge, tmOut));
    EXPECT_FALSE(UtcTime::ThreadSafe_localtime64(tHuge, tmOut));
    // Both failed calls were given this same structure, so one marker covers the two.
    EXPECT_EQ(tmOut.tm_year, 55);

    const time64 tInstant = 1616893200;
    EXPECT_EQ(C_ThreadSafe_gmtime(nullptr, &tmOut), 0);
    EXPECT_EQ(C_ThreadSafe_gmtime64(&tInstant, nullptr), 0);
    EXPECT_EQ(C_ThreadSafe_localtime(nullptr, nullptr), 0);
    // The null result 0 is also the epoch as an instant, so a C caller cannot tell the two apart
    // by the value alone.
    EXPECT_EQ(C_ThreadSafe_mktime(nullptr), 0);
    EXPECT_EQ(C_ThreadSafe_mktime64(nullptr), 0);

    // The instant is the first second of daylight time, 01:00 UTC and 03:00 local. The hour
    // therefore shows which of the two conversions ran, although both write to the same structure.
    ASSERT_EQ(C_ThreadSafe_localtime64(&tInstant, &tmOut), 1);
    EXPECT_EQ(tmOut.tm_hour, 3);
    EXPECT_EQ(tmOut.tm_isdst, 1);
    ASSERT_EQ(C_ThreadSafe_gmtime(&tInstant, &tmOut), 1);
    EXPECT_EQ(tmOut.tm_hour, 1);

    // mktime normalises its fields: 2021-03-28 02:30 does not exist and
    // becomes 03:30 daylight time.
    std::tm tmGap = Fields(2021, 3, 28, 2, 30, 0);
    // Asks mktime to work out daylight time itself; the 0 left by Fields would claim standard
    // time.
    tmGap.tm_isdst = -1;
    EXPECT_EQ(C_ThreadSafe_mktime(&tmGap), 1616895000);
    EXPECT_EQ(tmGap.tm_hour, 3);
}

TEST_F(UtcTimeTest, FormattingUsesALocaleObjectAndLeavesTheProcessLocale)
{
    const char* pszSavedLcAll = std::getenv("LC_ALL");
    // Copied at once, because a later setenv may invalidate the pointer from getenv. The optional
    // keeps an unset variable apart from an empty one.
    const std::optional<std::string> osSavedLcAll =
        pszSavedLcAll == nullptr ? std::nullopt : std::optional<std::string>(pszSavedLcAll);
    // Fixes the user's locale for the formatter, so that the day and month names and the long date
    // below do not depend on the machine.
    setenv("LC_ALL", "C.UTF-8", 1);
    // A null argument only queries the locale. The string is copied because later setlocale calls
    // may overwrite it.
    const std::string sLocaleBefore = std::setlocale(LC_ALL, nullptr);
    static const struct
    {
        const char16_t* pszFormat;
        const char* pszExpected;
    } s_aCases[] = {
        {u"%Y-%m-%d %H:%M:%S", "2009-06-05 09:03:02"},
        {u"%#I:%M%p", "9:03AM"},  // '#' drops the leading zero
        {u"%#I%p", "9AM"},
        {u"%#d.%#m.%y", "5.6.09"},
        {u"%A, %B", "Friday, June"},
        {u"%#x", "Friday, June 5, 2009"},
        {u"100%%", "100%"},
        {u"", ""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszExpected);
        std::tm tmFields = Fields(2009, 6, 5, 9, 3, 2);
        // "%A" prints this field and does not derive it from the date; without the line the 0 from
        // Fields would print Sunday.
        tmFields.tm_wday = 5;
        EXPECT_EQ(Utf8(UtcTime::FormatTmStruct(tmFields, CVString(oCase.pszFormat))),
                  oCase.pszExpected);
    }
    // 260 units hold 259 characters and the terminator; more gives nothing.
    EXPECT_EQ(UtcTime::FormatTmStruct(Fields(2009, 6, 5, 9, 3, 2), CVString(u'x', 259)).GetLength(),
              259);
    EXPECT_TRUE(
        UtcTime::FormatTmStruct(Fields(2009, 6, 5, 9, 3, 2), CVString(u'x', 260)).IsEmpty());

    // One instant in three zones: 14:30 at +05:30 is 09:00 UTC and 11:00 in the machine's summer
    // time. The "%z" below must show the original offset and not the machine's.
    const UtcTime oTime{CVString(u"2009-06-15T14:30:05+05:30")};
    EXPECT_EQ(Utf8(oTime.FormatTimeInUtc(CVString(u"%H:%M"))), "09:00");
    EXPECT_EQ(Utf8(oTime.FormatTimeInCurrentTimeZone(CVString(u"%H:%M"))), "11:00");
    EXPECT_EQ(Utf8(oTime.FormatTimeInOriginalTimeZone(CVString(u"%H:%M %z"))), "14:30 +0530");

    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), sLocaleBefore);
    // The environment belongs to the whole process, so later tests would see the change. The
    // checks above use EXPECT, which carries on after a failure, so control still arrives here.
    if (osSavedLcAll)
        setenv("LC_ALL", osSavedLcAll->c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}  // namespace
