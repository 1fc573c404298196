// Calendar arithmetic of the proleptic Gregorian calendar on broken-down
// times, without time zones: the exact instant of UTC fields, and fixed-offset
// field arithmetic. Pure functions; no runtime state, no locks.
#pragma once

#include <cstdint>
#include <ctime>

namespace datetimecalendar
{

/// Days from 1970-01-01 to the given date (month 1-12, day 1-31).
constexpr std::int64_t DaysFromCivil(std::int64_t llYear, unsigned uMonth, unsigned uDay)
{
    llYear -= uMonth <= 2 ? 1 : 0;
    const std::int64_t llEra = (llYear >= 0 ? llYear : llYear - 399) / 400;
    const auto uYearOfEra = static_cast<unsigned>(llYear - llEra * 400);  // 0..399
    const unsigned uDayOfYear = (153 * (uMonth > 2 ? uMonth - 3 : uMonth + 9) + 2) / 5 + uDay - 1;
    const unsigned uDayOfEra = uYearOfEra * 365 + uYearOfEra / 4 - uYearOfEra / 100 + uDayOfYear;
    return llEra * 146097 + static_cast<std::int64_t>(uDayOfEra) - 719468;
}

/// Seconds since 1970-01-01 00:00 UTC of the fields taken as UTC. Fields out of
/// their ranges (month 12, day 0, hour 24, negative values) count on into the
/// neighbouring units, as the runtime's conversions normalise them. The daylight
/// mark, weekday and day of year are ignored.
constexpr std::int64_t InstantFromUtcFields(const std::tm& tmFields)
{
    std::int64_t llYear = static_cast<std::int64_t>(tmFields.tm_year) + 1900;
    std::int64_t llMonth = tmFields.tm_mon;
    llYear += llMonth / 12;
    llMonth %= 12;
    if (llMonth < 0)
    {
        llMonth += 12;
        --llYear;
    }
    const std::int64_t llDays = DaysFromCivil(llYear, static_cast<unsigned>(llMonth + 1), 1) +
                                (static_cast<std::int64_t>(tmFields.tm_mday) - 1);
    return llDays * 86400 + static_cast<std::int64_t>(tmFields.tm_hour) * 3600 +
           static_cast<std::int64_t>(tmFields.tm_min) * 60 + tmFields.tm_sec;
}

}  // namespace datetimecalendar
