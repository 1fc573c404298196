// One window of a context-based restriction's job-creation times: the days of
// the week it holds on and the periods of those days, in seconds since
// midnight on the local clock.
#pragma once

#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

class CbrSettingsNode;
class CbrTimeSlotTexts;
class ProductStringLoader;

/// A period of one day, both ends inclusive, 0 to 86400 (the end of the day).
struct CbrTimePeriod
{
    std::int32_t iStart = 0;
    std::int32_t iEnd = 0;
    bool operator==(const CbrTimePeriod& oOther) const = default;
};

/// Plain value; copies are independent. Used on one thread at a time; throws
/// only what the settings store throws while it is read.
class QDENGINE_API CbrTimeSlot final
{
public:
    static constexpr std::int32_t kSecondsPerDay = 86400;
    /// The index of a day that is none of the seven; it matches no day.
    static constexpr int kNoDay = 9;

    /// Every day, no periods (the whole day).
    CbrTimeSlot() = default;
    /// The given days (none, or all seven, make an all-days slot) and
    /// periods (sorted and merged; none means the whole day).
    CbrTimeSlot(std::vector<ValueId> voDays, std::vector<CbrTimePeriod> voPeriods);

    /// The slot of one item of "job-creation-times"; null when it gives
    /// neither days nor periods. Periods with an end beyond 86400 (negative
    /// ones included) are dropped.
    static std::shared_ptr<CbrTimeSlot> Create(const CbrSettingsNode& oItem);

    /// Sorts by start, then end, and joins periods that overlap or that
    /// follow each other within one second.
    static void SortAndMerge(std::vector<CbrTimePeriod>& voPeriods);
    /// 0 for "sunday" to 6 for "saturday"; `kNoDay` for any other value.
    static int GetDayIndex(const ValueId& oDay);
    /// The day of an index; "unspecified" outside 0 to 6.
    static ValueId GetDayValue(int iIndex);

    bool IsAllDays() const { return m_fAllDays; }
    bool HasPeriods() const { return m_fHasPeriods; }
    const std::vector<ValueId>& GetDays() const { return m_voDays; }
    const std::vector<CbrTimePeriod>& GetPeriods() const { return m_voPeriods; }
    /// Whether the slot holds on the day of `iIndex` (all days, or listed).
    bool HoldsOnDay(int iIndex) const;

    /// Whether the local time falls in the slot.
    bool IsInForce(const std::tm& tmLocal) const;

    /// Moves the slot by `iDelta` seconds (not 0). Periods pushed over
    /// midnight go to the neighbouring day: when all of them moved, the slot
    /// itself moves there; otherwise the slot returned holds them.
    std::shared_ptr<CbrTimeSlot> Shift(std::int32_t iDelta);

    /// The days, "/", and the periods, as the report writes them; empty for
    /// a slot of every day and the whole day. The texts are those kept for
    /// all the slots the caller describes, written for the present local
    /// time that it read once (`VDateTime::GetTickCount`).
    CVString GetDescription(CbrTimeSlotTexts& oTexts) const;
    /// A time of day: the hour without a leading zero, the minutes when not
    /// 0, and the locale's marker ("9AM", "5:30PM"), written as the present
    /// local time `tmNow` at that hour and minute.
    static CVString FormatTimeOfDay(std::int32_t iSeconds, const std::tm& tmNow);

private:
    friend class CbrTimeRestriction;

    void SetDays(std::vector<ValueId> voDays);
    void SetPeriods(std::vector<CbrTimePeriod> voPeriods);
    /// Each listed day one day later (`iStep` 1) or earlier (-1).
    void MoveDays(int iStep);

    bool m_fAllDays = true;
    std::vector<ValueId> m_voDays;
    bool m_fHasPeriods = false;
    std::vector<CbrTimePeriod> m_voPeriods;  ///< sorted by start, merged
};

/// The texts that the descriptions of a restriction's slots share, each made
/// once for all of them: the names of the days, the texts of every day and
/// of the whole day, and the times of day written for one present moment. A
/// restriction of many slots names the same days and times again and again.
/// Used on one thread, while the string loader lives.
class QDENGINE_API CbrTimeSlotTexts final
{
public:
    CbrTimeSlotTexts(const ProductStringLoader& oStrings, const std::tm& tmNow);

    /// `ProductStringLoader::GetStringForValue` of the day of `iIndex`
    /// (`CbrTimeSlot::GetDayValue`).
    const CVString& DayName(int iIndex);
    /// `ProductStringLoader::LoadStringW` of the text of every day (`fAllDays`)
    /// or of the whole day.
    const CVString& WholeText(bool fAllDays);
    /// `CbrTimeSlot::FormatTimeOfDay` of `iSeconds` at the present moment.
    CVString TimeOfDay(std::int32_t iSeconds);

private:
    const ProductStringLoader& m_oStrings;
    std::tm m_tmNow;
    /// The seven days, then the name of a value that is none of them.
    CVString m_asDays[8];
    bool m_afDays[8] = {};
    CVString m_asWhole[2];
    bool m_afWhole[2] = {};
    /// The times by minute of the day, filled as they are asked for.
    std::vector<CVString> m_vsTimes;
};
