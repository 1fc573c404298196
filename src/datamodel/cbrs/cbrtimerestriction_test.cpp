/*
 * Checks how time slots merge, shift, join, compare, hash and turn into text. Most tests run a
 * table of cases, with the case named in the failure trace, and build restrictions directly from
 * slots instead of reading settings. The fixture replaces product texts by their ids, sets the C
 * locale and fixes the clock, then puts the text source and the locale back, so expected strings
 * don't depend on the machine's language. Times are seconds from midnight, 0 to 86400, and both
 * ends of a period belong to it. The last test takes its expected texts from the date command.
 */
#include "datamodel/cbrs/cbrtimerestriction.h"

#include "environment/productdata.h"
#include "platform/testing/fixedclock.h"
#include "support/requiredtool.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/vdatetime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

using Periods = std::vector<CbrTimePeriod>;

// The values 0 to 6 are both the day index of CbrTimeSlot and the tm_wday of std::tm, so one name
// serves for slots and for times.
enum Day
{
    SUN,
    MON,
    TUE,
    WED,
    THU,
    FRI,
    SAT
};

// Order and repeats are kept: Days({WED, WED}) lists Wednesday twice, which the test of many slots
// relies on.
std::vector<ValueId> Days(std::initializer_list<int> aiDays)
{
    std::vector<ValueId> vo;
    for (int i : aiDays)
        vo.push_back(CbrTimeSlot::GetDayValue(i));
    return vo;
}

// A set, so the checks don't depend on where a joined run starts or on the order of its days.
std::set<int> DayIndexes(const CbrTimeSlot& oSlot)
{
    std::set<int> o;
    for (const ValueId& oDay : oSlot.GetDays())
        o.insert(CbrTimeSlot::GetDayIndex(oDay));
    return o;
}

// Only the weekday and the time are set. The date fields stay zero and are not matched to the
// weekday, so a case can name a day without finding a date for it.
std::tm At(int iDay, int iHour, int iMinute, int iSecond)
{
    std::tm tm{};
    tm.tm_wday = iDay;
    tm.tm_hour = iHour;
    tm.tm_min = iMinute;
    tm.tm_sec = iSecond;
    return tm;
}

// The product texts of these tests: "[id]" for every string id; the day
// names are then "[1422]" (Sunday) to "[2452]" (Saturday).
class CbrTimeRestrictionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId) { return CVString::Format(u"[%I64u]", uiId); });
        // The value is copied before setenv, which may make the pointer from getenv invalid.
        const char* pszLocale = std::getenv("LC_ALL");
        m_sLocale = pszLocale != nullptr ? pszLocale : "";
        // Kept apart from the text, since a variable set to an empty string must be restored as
        // empty, not removed.
        m_fHadLocale = pszLocale != nullptr;
        setenv("LC_ALL", "C", 1);
    }
    void TearDown() override
    {
        // The source was set for the thread, not for the fixture, so it would otherwise stay in
        // place for the next test on this thread.
        TextResourceLoader::SetTextSourceForThisThread(nullptr);
        if (m_fHadLocale)
            setenv("LC_ALL", m_sLocale.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

    // Declared before m_oStrings, which is built from it: members are initialised in the order of
    // declaration.
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
    std::string m_sLocale;
    bool m_fHadLocale = false;
    // 20819 whole days of 86400 seconds, hence midnight in UTC.
    platform::FixedClock m_oClock{1798761600};  // 2027-01-01 00:00:00 UTC
};

TEST_F(CbrTimeRestrictionTest, PeriodsAreSortedAndMerged)
{
    struct Case
    {
        const char* pszName;
        Periods voIn;
        Periods voOut;
    };
    // As both ends count, 0-3600 and 3601-7200 leave no second between them and merge. 0-10 and
    // 12-20 leave second 11 out and stay apart.
    const Case aCases[] = {
        {"one second apart", {{3601, 7200}, {0, 3600}}, {{0, 7200}}},
        {"contained", {{0, 7200}, {100, 200}}, {{0, 7200}}},
        {"two seconds apart stay", {{0, 10}, {12, 20}}, {{0, 10}, {12, 20}}},
        {"overlapping chain", {{50, 100}, {0, 60}, {90, 200}}, {{0, 200}}},
        {"same start, shorter first", {{10, 20}, {10, 15}}, {{10, 20}}},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        // SortAndMerge works in place and the case is const, so it gets a copy.
        Periods vo = o.voIn;
        CbrTimeSlot::SortAndMerge(vo);
        EXPECT_EQ(vo, o.voOut);
    }
}

TEST_F(CbrTimeRestrictionTest, ShiftMovesPeriodsAcrossMidnight)
{
    struct Slot
    {
        std::set<int> oDays;
        Periods voPeriods;
    };
    struct Case
    {
        const char* pszName;
        std::vector<int> viDays;
        Periods voPeriods;
        std::int32_t iDelta;
        std::vector<Slot> voExpected;  // in the normalised order: Saturday first
    };
    // In the first case 82801 + 3600 = 86401, which is second 1 of the next day. In the second,
    // 82800 + 3600 is exactly 86400, which still belongs to Monday, so one second stays there.
    // Backwards, 3600 - 5400 = -1800 becomes 84600 on Sunday, while 7200 - 5400 = 1800 stays on
    // Monday. A delta of 86450 acts as 50 and keeps the day.
    const Case aCases[] = {
        {"whole period to the next day", {MON}, {{82801, 86400}}, 3600, {{{TUE}, {{1, 3600}}}}},
        {"end of day stays, rest moves",
         {MON},
         {{82800, 86400}},
         3600,
         {{{MON}, {{86400, 86400}}}, {{TUE}, {{0, 3600}}}}},
        {"split at midnight",
         {MON},
         {{79200, 86000}},
         3600,
         {{{MON}, {{82800, 86400}}}, {{TUE}, {{0, 3200}}}}},
        {"backwards to the day before", {MON}, {{0, 3600}}, -7200, {{{SUN}, {{79200, 82800}}}}},
        {"backwards split",
         {MON},
         {{3600, 7200}},
         -5400,
         {{{SUN}, {{84600, 86400}}}, {{MON}, {{0, 1800}}}}},
        {"Saturday wraps to Sunday", {SAT}, {{86000, 86400}}, 1000, {{{SUN}, {{600, 1000}}}}},
        {"days only become a whole day split",
         {MON},
         {},
         3600,
         {{{MON}, {{3600, 86400}}}, {{TUE}, {{0, 3600}}}}},
        {"delta above a day is reduced", {MON}, {{0, 100}}, 86400 + 50, {{{MON}, {{50, 150}}}}},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        std::vector<ValueId> voDays;
        for (int i : o.viDays)
            voDays.push_back(CbrTimeSlot::GetDayValue(i));
        // One slot goes in. Where two are expected, the second comes from the split at midnight.
        CbrTimeRestriction oRestriction({CbrTimeSlot(voDays, o.voPeriods)});
        oRestriction.Shift(o.iDelta);
        // A wrong count ends the test here, because GetSlot throws for an index past the end.
        ASSERT_EQ(oRestriction.GetSlotCount(), o.voExpected.size());
        for (std::size_t i = 0; i < o.voExpected.size(); ++i)
        {
            EXPECT_EQ(DayIndexes(oRestriction.GetSlot(i)), o.voExpected[i].oDays) << i;
            EXPECT_EQ(oRestriction.GetSlot(i).GetPeriods(), o.voExpected[i].voPeriods) << i;
        }
    }
}

TEST_F(CbrTimeRestrictionTest, ShiftLeavesAnAllDaysWholeDaySlotAndZeroDelta)
{
    // A slot with neither days nor periods covers the whole of every day, so moving it must change
    // nothing and must not split it.
    CbrTimeRestriction oAll({CbrTimeSlot()});
    oAll.Shift(3600);
    ASSERT_EQ(oAll.GetSlotCount(), 1u);
    EXPECT_TRUE(oAll.GetSlot(0).IsAllDays());
    EXPECT_FALSE(oAll.GetSlot(0).HasPeriods());

    // A zero delta returns before any slot is touched. Any other small shift would split this
    // Monday in two, as the table above shows.
    CbrTimeRestriction oMonday({CbrTimeSlot(Days({MON}), {})});
    oMonday.Shift(0);
    EXPECT_FALSE(oMonday.GetSlot(0).HasPeriods());

    // Every day from 23:00 to midnight, an hour later: midnight to 01:00
    // every day, and the end-of-day second that stayed.
    CbrTimeRestriction oEvening({CbrTimeSlot({}, {{82800, 86400}})});
    oEvening.Shift(3600);
    ASSERT_EQ(oEvening.GetSlotCount(), 1u);
    EXPECT_TRUE(oEvening.GetSlot(0).IsAllDays());
    EXPECT_EQ(oEvening.GetSlot(0).GetPeriods(), (Periods{{0, 3600}, {86400, 86400}}));
}

TEST_F(CbrTimeRestrictionTest, InForceAtThePeriodsEndsOnTheListedDays)
{
    // 32400 is 9:00 and 61200 is 17:00. The Saturday slot has no periods and so holds all day.
    const CbrTimeRestriction oRestriction(
        {CbrTimeSlot(Days({MON, WED}), {{32400, 61200}}), CbrTimeSlot(Days({SAT}), {})});
    struct Case
    {
        std::tm tmAt;
        bool fInForce;
    };
    // 9:00:00 and 17:00:00 are the ends themselves and hold; 8:59:59 is 32399 and 17:00:01 is
    // 61201, each one second outside. Tuesday lies between two listed days and must not count.
    const Case aCases[] = {
        {At(MON, 9, 0, 0), true},    {At(MON, 8, 59, 59), false}, {At(WED, 17, 0, 0), true},
        {At(WED, 17, 0, 1), false},  {At(TUE, 12, 0, 0), false},  {At(SAT, 0, 0, 0), true},
        {At(SAT, 23, 59, 59), true}, {At(SUN, 12, 0, 0), false},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(std::to_string(o.tmAt.tm_wday) + " " + std::to_string(o.tmAt.tm_hour) + ":" +
                     std::to_string(o.tmAt.tm_min) + ":" + std::to_string(o.tmAt.tm_sec));
        EXPECT_EQ(oRestriction.IsInForce(o.tmAt), o.fInForce);
    }
    EXPECT_FALSE(CbrTimeRestriction().IsInForce(At(MON, 9, 0, 0)));
}

TEST_F(CbrTimeRestrictionTest, UnionJoinsDaysIntoRunsAndKeepsWholeDays)
{
    CbrTimeRestriction oRestriction({CbrTimeSlot(Days({MON}), {{32400, 61200}})});
    // Sunday is given after Tuesday, yet the slots are made in the order 0, 1, 2 and join into one
    // run. The text below therefore reads from Sunday to Tuesday.
    oRestriction += CbrTimeRestriction({CbrTimeSlot(Days({TUE, SUN}), {{32400, 61200}})});
    ASSERT_EQ(oRestriction.GetSlotCount(), 1u);
    EXPECT_EQ(DayIndexes(oRestriction.GetSlot(0)), (std::set<int>{SUN, MON, TUE}));
    EXPECT_EQ(oRestriction.GetDescription(m_oStrings), u"[3878] [1422]-[4142]/9AM-5PM");

    // A day with periods joined to the same day without them is the whole day.
    CbrTimeRestriction oWhole({CbrTimeSlot(Days({FRI}), {{0, 60}})});
    oWhole += CbrTimeRestriction({CbrTimeSlot(Days({FRI}), {})});
    ASSERT_EQ(oWhole.GetSlotCount(), 1u);
    EXPECT_FALSE(oWhole.GetSlot(0).HasPeriods());

    // Different periods on one day are concatenated and merged.
    CbrTimeRestriction oTwo({CbrTimeSlot(Days({FRI}), {{0, 60}})});
    // 0-60 and 61-120 touch and become 0-120, while 500-600 stays by itself.
    oTwo += CbrTimeRestriction({CbrTimeSlot(Days({FRI}), {{61, 120}, {500, 600}})});
    EXPECT_EQ(oTwo.GetSlot(0).GetPeriods(), (Periods{{0, 120}, {500, 600}}));

    CbrTimeRestriction oEmpty;
    // An empty left side takes a copy of the other restriction.
    oEmpty += oTwo;
    EXPECT_TRUE(oEmpty == oTwo);

    // Many slots of one day, in no order, some overlapping, some touching
    // within a second, one repeated: the union of their periods, merged.
    CbrTimeRestriction oMany(
        {CbrTimeSlot(Days({WED}), {{7000, 8000}}), CbrTimeSlot(Days({WED}), {{100, 200}}),
         CbrTimeSlot(Days({WED, WED}), {{7500, 9000}}), CbrTimeSlot(Days({WED}), {{201, 300}}),
         CbrTimeSlot(Days({WED}), {{100, 200}}), CbrTimeSlot(Days({WED}), {{5000, 5000}})});
    oMany += CbrTimeRestriction({CbrTimeSlot(Days({WED}), {{9002, 9100}})});
    ASSERT_EQ(oMany.GetSlotCount(), 1u);
    // 100-200, given twice, joins 201-300; 7000-8000 overlaps 7500-9000. Second 9001 is in no
    // period, so 9002-9100 stays separate, and 5000-5000 is a valid period of one second.
    EXPECT_EQ(oMany.GetSlot(0).GetPeriods(),
              (Periods{{100, 300}, {5000, 5000}, {7000, 9000}, {9002, 9100}}));
    // The same union given the other way round hashes and compares alike.
    const CbrTimeRestriction oReversed({CbrTimeSlot(Days({WED}), {{9002, 9100}, {7000, 9000}}),
                                        CbrTimeSlot(Days({WED}), {{5000, 5000}, {100, 300}})});
    EXPECT_TRUE(oMany == oReversed);
    EXPECT_EQ(oMany.GetHash(), oReversed.GetHash());
}

TEST_F(CbrTimeRestrictionTest, EqualityComparesNormalisedForms)
{
    // Tuesday stands before Monday here, and normalising joins them into one run. In oJoined the
    // periods meet at 5000 and 5001, so both come to 3600-7200 on the same two days.
    const CbrTimeRestriction oSplit(
        {CbrTimeSlot(Days({TUE}), {{3600, 7200}}), CbrTimeSlot(Days({MON}), {{3600, 7200}})});
    const CbrTimeRestriction oJoined({CbrTimeSlot(Days({MON, TUE}), {{3600, 5000}, {5001, 7200}})});
    // One second longer at the end, which must be enough to differ.
    const CbrTimeRestriction oLonger({CbrTimeSlot(Days({MON, TUE}), {{3600, 7201}})});
    // Naming all seven days must equal naming none.
    const CbrTimeRestriction oAllDays({CbrTimeSlot(Days({SUN, MON, TUE, WED, THU, FRI, SAT}), {})});
    EXPECT_TRUE(oSplit == oJoined);
    EXPECT_FALSE(oSplit == oLonger);
    EXPECT_TRUE(oAllDays == CbrTimeRestriction({CbrTimeSlot()}));
    EXPECT_FALSE(oAllDays == oSplit);
}

TEST_F(CbrTimeRestrictionTest, DescriptionsOfSlots)
{
    struct Case
    {
        const char* pszName;
        CbrTimeSlot oSlot;
        const char16_t* pszText;
    };
    // 63000 is 17:30, and minutes are written only when they are not zero. Friday, Saturday and
    // Sunday read as one run across the week's end, and 0-86400 gets the same text as a day
    // without periods. 32459 is 9:00:59 and is written as 9AM; 32460 is 9:01. A period from 100 to
    // 100 gives no text.
    const Case aCases[] = {
        {"every day, whole day", CbrTimeSlot(), u""},
        {"every day, a period", CbrTimeSlot({}, {{32400, 63000}}), u"[982]/9AM-5:30PM"},
        {"one day, whole day", CbrTimeSlot(Days({WED}), {}), u"[2908]/[2879]"},
        {"wrapping run", CbrTimeSlot(Days({SUN, FRI, SAT}), {{0, 86400}}), u"[2023]-[1422]/[2879]"},
        {"two runs", CbrTimeSlot(Days({MON, TUE, THU}), {{0, 1800}}),
         u"[2291]-[4142], [1782]/12AM-12:30AM"},
        {"empty period skipped, noon and midnight",
         CbrTimeSlot(Days({SAT}), {{100, 100}, {43200, 86400}}), u"[2452]/12PM-12AM"},
        {"seconds truncated", CbrTimeSlot(Days({MON}), {{32459, 32460}}), u"[2291]/9AM-9:01AM"},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        CbrTimeSlotTexts oTexts(m_oStrings, VDateTime::GetTickCount());
        EXPECT_EQ(o.oSlot.GetDescription(oTexts), o.pszText);
    }
    // The slot's text is empty, so the lead-in text must not appear alone.
    EXPECT_EQ(CbrTimeRestriction({CbrTimeSlot()}).GetDescription(m_oStrings), u"");
    // Slots that share days and times each keep their own: the texts made
    // once for the first are not taken for a neighbouring minute.
    EXPECT_EQ(
        CbrTimeRestriction(
            {CbrTimeSlot(Days({MON}), {{32400, 61200}}), CbrTimeSlot(Days({MON}), {{32400, 61260}}),
             CbrTimeSlot(Days({TUE}), {{32459, 86400}}), CbrTimeSlot(Days({MON}), {{0, 61200}})})
            .GetDescription(m_oStrings),
        u"[3878] [2291]/9AM-5PM, [2291]/9AM-5:01PM, [4142]/9AM-12AM, [2291]/12AM-5PM");
    // Nothing has normalised this restriction, so Monday is written first, although joining would
    // put the slot for every day in front.
    EXPECT_EQ(CbrTimeRestriction({CbrTimeSlot(Days({MON}), {}), CbrTimeSlot({}, {{0, 3600}})})
                  .GetDescription(m_oStrings),
              u"[3878] [2291]/[2879], [982]/12AM-1AM");
}

// The time texts match coreutils' date in the C locale.
TEST_F(CbrTimeRestrictionTest, TimesOfDayMatchDate)
{
    struct Case
    {
        const char* pszTime;
        std::int32_t iSeconds;
        const char* pszFormat;
    };
    // The format is chosen per case, as whole hours are written without minutes: 43500 is 12:05
    // and needs %M, 32400 is 9:00 and does not. The hyphen in %-I drops the leading zero.
    const Case aCases[] = {
        {"09:00", 32400, "+%-I%p"},    {"17:30", 63000, "+%-I:%M%p"}, {"00:00", 0, "+%-I%p"},
        {"12:05", 43500, "+%-I:%M%p"}, {"23:59", 86399, "+%-I:%M%p"},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszTime);
        const std::string sCommand =
            std::string("LC_ALL=C date -d ") + o.pszTime + " '" + o.pszFormat + "' 2>/dev/null";
        // The shell starts even if date can't run, so popen may succeed and the failure shows only
        // as nothing to read.
        FILE* pFile = popen(sCommand.c_str(), "r");
        ASSERT_NE(pFile, nullptr);
        char achLine[64] = {};
        const bool fRead = fgets(achLine, sizeof achLine, pFile) != nullptr;
        // Closed before the result is looked at, so the pipe is released whether or not a line
        // came.
        pclose(pFile);
        if (!fRead)
        {
            QD_TOOL_MISSING("date is not available");
        }
        std::string sExpected(achLine);
        // date ends its output with a line break, which the formatted time does not have.
        while (!sExpected.empty() && (sExpected.back() == '\n' || sExpected.back() == '\r'))
            sExpected.pop_back();
        EXPECT_EQ(CbrTimeSlot::FormatTimeOfDay(o.iSeconds, VDateTime::GetTickCount()),
                  CVString(sExpected.c_str()));
    }
}

}  // namespace
