/*
 * Reads a slot of weekdays and periods from a settings item, tests a local time against it, shifts
 * it by seconds and writes it as text. The setters derive `m_fAllDays` and `m_fHasPeriods` from
 * the lists, and the tests, the shift and the description branch on these flags, so a list may
 * bypass its setter only where its flag is set alongside or cannot change. A shift can split one
 * slot in two. Descriptions take their words from a CbrTimeSlotTexts, which keeps them for the
 * next slot.
 */
#include "datamodel/cbrs/cbrtimeslot.h"

#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/cbrs/cbrsettingsnode.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/utctime.h"
#include "utilities/utilitiesdll/vdatetime.h"

#include <algorithm>
#include <utility>

namespace
{

constexpr auto kFeatDaysOfWeek = DataModelIds::FEAT_DAYS_OF_WEEK;
constexpr auto kFeatDayTimePeriods = DataModelIds::FEAT_DAY_TIME_PERIODS;
constexpr std::int32_t kValSunday =
    DataModelIds::VAL_SUNDAY;  // "sunday" to "saturday" follow in order
constexpr unsigned int kTextAllDays = 982;
constexpr unsigned int kTextAllDay = 2879;

int NextDay(int iDay)
{
    return iDay == 6 ? 0 : iDay + 1;
}

// The listed days, each counted once, all seven or none meaning every day.
bool ListsEveryDay(const std::vector<ValueId>& voDays)
{
    if (voDays.empty())
        return true;
    bool afSeen[7] = {};
    for (const ValueId& o : voDays)
    {
        // A value that is no day comes back as 9, which without the range test would write past
        // the seven flags.
        const int i = CbrTimeSlot::GetDayIndex(o);
        if (i >= 0 && i <= 6)
            afSeen[i] = true;
    }
    return std::all_of(std::begin(afSeen), std::end(afSeen), [](bool f) { return f; });
}

// Reversed ends are swapped, not read as running over midnight: 7200 and 3600 give 3600-7200.
CbrTimePeriod Ascending(std::int32_t i1, std::int32_t i2)
{
    return i1 <= i2 ? CbrTimePeriod{i1, i2} : CbrTimePeriod{i2, i1};
}

}  // namespace

CbrTimeSlot::CbrTimeSlot(std::vector<ValueId> voDays, std::vector<CbrTimePeriod> voPeriods)
{
    SetDays(std::move(voDays));
    SetPeriods(std::move(voPeriods));
}

void CbrTimeSlot::SetDays(std::vector<ValueId> voDays)
{
    m_fAllDays = ListsEveryDay(voDays);
    m_voDays = std::move(voDays);
}

void CbrTimeSlot::SetPeriods(std::vector<CbrTimePeriod> voPeriods)
{
    SortAndMerge(voPeriods);
    m_fHasPeriods = !voPeriods.empty();
    m_voPeriods = std::move(voPeriods);
}

std::shared_ptr<CbrTimeSlot> CbrTimeSlot::Create(const CbrSettingsNode& oItem)
{
    auto poSlot = std::make_shared<CbrTimeSlot>();
    // Needed beside the slot's own flag: `m_fAllDays` is true both when no days were given and
    // when all seven were, and only the first counts as missing.
    bool fHasDays = false;
    std::vector<ValueId> voDays;
    if (oItem.Child(kFeatDaysOfWeek).GetListOfOptionValues(voDays) == SETTING_SPECIFIED &&
        !voDays.empty())
    {
        fHasDays = true;
        poSlot->SetDays(std::move(voDays));
    }

    std::vector<RangeOfInteger> voRanges;
    std::vector<CbrTimePeriod> voPeriods;
    if (oItem.Child(kFeatDayTimePeriods).GetListOfIntegerRangesValue(voRanges) == SETTING_SPECIFIED)
    {
        voPeriods.reserve(voRanges.size());
        for (const RangeOfInteger& o : voRanges)
        {
            // Ends are compared unsigned, so a negative end counts as too large.
            if (static_cast<std::uint32_t>(o.GetLowerBound()) > kSecondsPerDay ||
                static_cast<std::uint32_t>(o.GetUpperBound()) > kSecondsPerDay)
                continue;
            voPeriods.push_back(Ascending(o.GetLowerBound(), o.GetUpperBound()));
        }
    }
    poSlot->SetPeriods(std::move(voPeriods));

    if (!fHasDays && !poSlot->m_fHasPeriods)
        return nullptr;
    return poSlot;
}

void CbrTimeSlot::SortAndMerge(std::vector<CbrTimePeriod>& voPeriods)
{
    // One period (a slot's usual) is sorted and merged as it stands.
    if (voPeriods.size() < 2)
        return;
    std::sort(voPeriods.begin(), voPeriods.end(),
              [](const CbrTimePeriod& o1, const CbrTimePeriod& o2)
              {
                  const auto uStart1 = static_cast<std::uint32_t>(o1.iStart);
                  const auto uStart2 = static_cast<std::uint32_t>(o2.iStart);
                  if (uStart1 != uStart2)
                      return uStart1 < uStart2;
                  return static_cast<std::uint32_t>(o1.iEnd) < static_cast<std::uint32_t>(o2.iEnd);
              });
    std::vector<CbrTimePeriod> voMerged;
    for (const CbrTimePeriod& o : voPeriods)
    {
        // Both ends are inclusive, so 0-100 and 101-200 join to 0-200, while 0-100 and 102-200
        // stay apart. The sum is taken in 64 bits so that a large end cannot overflow. Keeping the
        // larger end stops 100-200 from shortening 0-500.
        if (!voMerged.empty() && static_cast<std::int64_t>(o.iStart) <=
                                     static_cast<std::int64_t>(voMerged.back().iEnd) + 1)
            voMerged.back().iEnd = std::max(voMerged.back().iEnd, o.iEnd);
        else
            voMerged.push_back(o);
    }
    voPeriods = std::move(voMerged);
}

int CbrTimeSlot::GetDayIndex(const ValueId& oDay)
{
    const std::int32_t i = static_cast<std::int32_t>(oDay.GetValueEnum()) - kValSunday;
    return i >= 0 && i <= 6 ? i : kNoDay;
}

ValueId CbrTimeSlot::GetDayValue(int iIndex)
{
    if (iIndex < 0 || iIndex > 6)
        return ValueId(DataModelIds::VAL_UNSPECIFIED);
    return ValueId(static_cast<DataModelIds::tagValueEnum>(kValSunday + iIndex));
}

bool CbrTimeSlot::HoldsOnDay(int iIndex) const
{
    if (m_fAllDays)
        return true;
    return std::any_of(m_voDays.begin(), m_voDays.end(),
                       [iIndex](const ValueId& o) { return GetDayIndex(o) == iIndex; });
}

bool CbrTimeSlot::IsInForce(const std::tm& tmLocal) const
{
    if (!HoldsOnDay(tmLocal.tm_wday))
        return false;
    if (!m_fHasPeriods)
        return true;
    // 17:30:00 gives (17 * 60 + 30) * 60 = 63000; a period ending at 63000 still holds during that
    // second.
    const std::int32_t iSeconds = (tmLocal.tm_hour * 60 + tmLocal.tm_min) * 60 + tmLocal.tm_sec;
    return std::any_of(m_voPeriods.begin(), m_voPeriods.end(),
                       [iSeconds](const CbrTimePeriod& o)
                       { return o.iStart <= iSeconds && iSeconds <= o.iEnd; });
}

// Only the sign of `iStep` counts. The move is one-to-one on the seven days, so `m_fAllDays` stays
// right without SetDays. Entries that are no day stay as they are; moving them would turn them
// into "unspecified".
void CbrTimeSlot::MoveDays(int iStep)
{
    for (ValueId& o : m_voDays)
    {
        const int i = GetDayIndex(o);
        if (i == kNoDay)
            continue;
        o = GetDayValue(iStep > 0 ? NextDay(i) : (i == 0 ? 6 : i - 1));
    }
}

// Moves both ends of each period, then sorts the results into those still on their day and those
// past midnight. The slot is changed in place. A non-null result is a second slot that the caller
// must use along with this one, which no longer holds the part pushed over; null means this slot
// alone holds the result.
std::shared_ptr<CbrTimeSlot> CbrTimeSlot::Shift(std::int32_t iDelta)
{
    // Listed days without periods need explicit ends before they can cross midnight: Monday moved
    // by 3600 becomes Monday 3600-86400 plus Tuesday 0-3600. The period is stored before the test
    // for 0, so it stays even then.
    if (!m_fAllDays && !m_fHasPeriods)
    {
        m_voPeriods = {{0, kSecondsPerDay}};
        m_fHasPeriods = true;
    }
    if (!m_fHasPeriods || iDelta == 0)
        return nullptr;

    // Once reduced, the move is at most one day either way and keeps its sign, so a period within
    // the day reaches no further than a neighbouring day, and adding or subtracting 86400 once
    // brings it back into range.
    std::int64_t iMove = iDelta;
    if (iMove > kSecondsPerDay || iMove < -kSecondsPerDay)
        iMove %= kSecondsPerDay;

    std::vector<CbrTimePeriod> voKept;
    std::vector<CbrTimePeriod> voOverflow;
    for (const CbrTimePeriod& o : m_voPeriods)
    {
        const std::int64_t iStart = o.iStart + iMove;
        const std::int64_t iEnd = o.iEnd + iMove;
        const auto Narrow = [](std::int64_t i) { return static_cast<std::int32_t>(i); };
        if (iStart < 0 && iEnd < 0)
            voOverflow.push_back(
                Ascending(Narrow(iStart + kSecondsPerDay), Narrow(iEnd + kSecondsPerDay)));
        else if (iStart < 0)
        {
            // Over the midnight before: 0-7200 moved by -3600 runs from -3600 to 3600 and splits
            // into 82800-86400 there and 0-3600 here.
            voOverflow.push_back(Ascending(Narrow(iStart + kSecondsPerDay), kSecondsPerDay));
            voKept.push_back(Ascending(0, Narrow(iEnd)));
        }
        else if (iStart <= kSecondsPerDay && iEnd > kSecondsPerDay)
        {
            // Over the midnight after: 79200-86400 moved by 3600 runs from 82800 to 90000 and
            // splits into 0-3600 there and 82800-86400 here. An end at exactly 86400 does not
            // cross.
            voOverflow.push_back(Ascending(0, Narrow(iEnd - kSecondsPerDay)));
            voKept.push_back(Ascending(Narrow(iStart), kSecondsPerDay));
        }
        else if (iStart > kSecondsPerDay)
            voOverflow.push_back(
                Ascending(Narrow(iStart - kSecondsPerDay), Narrow(iEnd - kSecondsPerDay)));
        else
            voKept.push_back(Ascending(Narrow(iStart), Narrow(iEnd)));
    }

    const int iStep = iMove > 0 ? 1 : -1;
    if (voOverflow.empty())
    {
        SetPeriods(std::move(voKept));
        return nullptr;
    }
    if (voKept.empty())
    {
        SetPeriods(std::move(voOverflow));
        // A slot of every day also holds on the neighbouring day, so only listed days move along
        // with their periods.
        if (!m_fAllDays)
            MoveDays(iStep);
        return nullptr;
    }
    SetPeriods(std::move(voKept));
    auto poExtra = std::make_shared<CbrTimeSlot>();
    poExtra->m_voDays = m_voDays;
    poExtra->MoveDays(iStep);
    // The by-value parameter takes the list out of the member before SetDays stores it again. The
    // call is needed because `m_fAllDays` starts as true in a new slot, whatever days were copied
    // in.
    poExtra->SetDays(std::move(poExtra->m_voDays));
    poExtra->SetPeriods(std::move(voOverflow));
    return poExtra;
}

CVString CbrTimeSlot::FormatTimeOfDay(std::int32_t iSeconds, const std::tm& tmNow)
{
    std::int32_t iMinutes = iSeconds / 60;
    if (iMinutes * 60 == kSecondsPerDay)
        iMinutes = 0;
    const int iHour = iMinutes / 60;
    const int iMinute = iMinutes % 60;
    std::tm tmAt = tmNow;
    tmAt.tm_hour = iHour;
    tmAt.tm_min = iMinute;
    tmAt.tm_sec = 0;
    // The twelve-hour number is written here: the C library's "%I" always
    // gives two digits.
    const int iTwelve = iHour % 12 == 0 ? 12 : iHour % 12;
    const VDateTime oAt(tmAt);
    // For 63000 the hour is 17 and the minute 30, so "5" is followed by ":30" and the marker.
    CVString sText = CVString::Format(u"%d", iTwelve);
    sText += oAt.FormatTime(iMinute == 0 ? u"%p" : u":%M%p");
    return sText;
}

CbrTimeSlotTexts::CbrTimeSlotTexts(const ProductStringLoader& oStrings, const std::tm& tmNow)
    : m_oStrings(oStrings), m_tmNow(tmNow)
{
}

const CVString& CbrTimeSlotTexts::DayName(int iIndex)
{
    const std::size_t u = iIndex >= 0 && iIndex <= 6 ? static_cast<std::size_t>(iIndex) : 7;
    if (!m_afDays[u])
    {
        m_asDays[u] = m_oStrings.GetStringForValue(CbrTimeSlot::GetDayValue(iIndex).GetValueEnum());
        m_afDays[u] = true;
    }
    return m_asDays[u];
}

const CVString& CbrTimeSlotTexts::WholeText(bool fAllDays)
{
    const std::size_t u = fAllDays ? 0 : 1;
    if (!m_afWhole[u])
    {
        m_asWhole[u] = m_oStrings.LoadStringW(fAllDays ? kTextAllDays : kTextAllDay);
        m_afWhole[u] = true;
    }
    return m_asWhole[u];
}

CVString CbrTimeSlotTexts::TimeOfDay(std::int32_t iSeconds)
{
    // The text depends on the minute of the day alone (the end of the day
    // is written as midnight); a time outside the day is written each time.
    std::int32_t iMinutes = iSeconds / 60;
    if (iMinutes * 60 == CbrTimeSlot::kSecondsPerDay)
        iMinutes = 0;
    constexpr std::int32_t kMinutesPerDay = CbrTimeSlot::kSecondsPerDay / 60;
    // Negative seconds need their own test, since -30 / 60 is 0 and would pass for the first
    // minute.
    if (iSeconds < 0 || iMinutes >= kMinutesPerDay)
        return CbrTimeSlot::FormatTimeOfDay(iSeconds, m_tmNow);
    if (m_vsTimes.empty())
        m_vsTimes.resize(kMinutesPerDay);
    CVString& sTime = m_vsTimes[static_cast<std::size_t>(iMinutes)];
    // A written time is never empty: it starts with the hour.
    if (sTime.IsEmpty())
        sTime = CbrTimeSlot::FormatTimeOfDay(iSeconds, m_tmNow);
    return sTime;
}

CVString CbrTimeSlot::GetDescription(CbrTimeSlotTexts& oTexts) const
{
    CVString sDays;
    bool fAllDaysText = false;
    if (!m_fAllDays && !m_voDays.empty())
    {
        std::vector<int> viDays;
        for (const ValueId& o : m_voDays)
            viDays.push_back(GetDayIndex(o));
        std::sort(viDays.begin(), viDays.end());
        viDays.erase(std::unique(viDays.begin(), viDays.end()), viDays.end());
        // A week that wraps (Friday to Sunday) starts after its one gap.
        std::size_t uGaps = 0;
        std::size_t uGapAt = 0;
        // Counts the days whose successor is not listed, comparing the last with the first. Friday
        // to Sunday is sorted as 0, 5, 6; only 0 has a gap after it, so rotating by one gives 5,
        // 6, 0, a single run. With more gaps the sorted order stays.
        for (std::size_t i = 0; i < viDays.size(); ++i)
            if (NextDay(viDays[i]) != viDays[(i + 1) % viDays.size()])
            {
                ++uGaps;
                uGapAt = i;
            }
        if (uGaps == 1)
            std::rotate(viDays.begin(),
                        viDays.begin() + static_cast<std::ptrdiff_t>((uGapAt + 1) % viDays.size()),
                        viDays.end());
        std::size_t i = 0;
        while (i < viDays.size())
        {
            std::size_t j = i;
            while (j + 1 < viDays.size() && NextDay(viDays[j]) == viDays[j + 1])
                ++j;
            if (!sDays.IsEmpty())
                sDays += u", ";
            sDays += oTexts.DayName(viDays[i]);
            if (j > i)
            {
                sDays += u"-";
                sDays += oTexts.DayName(viDays[j]);
            }
            i = j + 1;
        }
    }
    else if (m_fAllDays)
    {
        sDays = oTexts.WholeText(true);
        fAllDaysText = true;
    }

    CVString sTimes;
    bool fAllDayText = false;
    if (!m_fHasPeriods)
    {
        sTimes = oTexts.WholeText(false);
        fAllDayText = true;
    }
    else
    {
        for (const CbrTimePeriod& o : m_voPeriods)
        {
            // A single instant, such as the 0-0 left when Shift moves 0-3600 by -3600, gets no
            // text.
            if (o.iStart == o.iEnd)
                continue;
            if (!sTimes.IsEmpty())
                sTimes += u", ";
            const auto IsDayEnd = [](std::int32_t i) { return i == 0 || i == kSecondsPerDay; };
            // The ends differ here, so two day ends can only mean the whole day, not midnight to
            // midnight.
            if (IsDayEnd(o.iStart) && IsDayEnd(o.iEnd))
                sTimes += oTexts.WholeText(false);
            else
            {
                sTimes += oTexts.TimeOfDay(o.iStart);
                sTimes += u"-";
                sTimes += oTexts.TimeOfDay(o.iEnd);
            }
        }
    }
    if (fAllDaysText && fAllDayText)
        return CVString();
    return sDays + u"/" + sTimes;
}
