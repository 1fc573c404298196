// UtcTime: the system's point in time, kept as UTC fields together with the
// offset of the zone it was first given in; ISO 8601 reading and writing and
// the thread-safe wrappers of the runtime's time conversions.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <ctime>

class StaticLibCriticalResource;

/// A point in time: broken-down UTC fields, the offset in minutes east of UTC
/// of the zone where the time was first given, whether that offset is known,
/// and whether that zone was on daylight time. The time can be read in UTC, in
/// the machine's zone (by the zone rules of the C library, TZ and tzset, in
/// effect at that instant, so times in another daylight season convert
/// exactly), or in its original zone.
///
/// Zone offsets passed as two longs: hours carries the sign and minutes the
/// remainder, offset = hours × 60 + (hours < 0 ? −minutes : minutes). An offset
/// under one hour west of UTC ("-00:30") is passed as hours 0 and negative
/// minutes, so its sign is kept.
///
/// Objects are plain values; the static conversions are safe from any thread
/// (the runtime calls run under one process-wide lock). Nothing here throws
/// except `std::bad_alloc`.
class QDSUPPORT_API UtcTime
{
public:
    /// The current time (`SetToCurrentTime`).
    UtcTime();
    /// The text read as ISO 8601 and converted to UTC; the current time when
    /// the text is not ISO 8601 as `ConvertIso8601StringToTmStructInUtc` reads it.
    explicit UtcTime(const CVString& sText);
    UtcTime(const UtcTime&) = default;
    UtcTime& operator=(const UtcTime&) = default;

    // Zone information and conversions of the runtime.
    /// The machine's zone now: hours and minutes east of UTC and whether it is
    /// on daylight time.
    static void GetCurrentTimeZoneInformation(long& lHours, long& lMinutes, bool& bDaylight);
    /// Seconds since 1970-01-01 00:00 UTC of the UTC fields (exact in every
    /// season; the zone arguments name the zone the caller formed the fields
    /// in and do not change the result).
    static time64 GetTime64FromUtcTmStruct(const std::tm& tmUtc, long lHours, long lMinutes,
                                           bool bDaylight);
    /// The wall-clock fields in the zone of the given offset: the UTC fields
    /// moved by the offset and normalised (date, weekday and day of year
    /// follow); the daylight mark is 1 when `bDaylight`, else 0.
    static std::tm ConvertUtcTmStructToTmStructForSpecificTimeZone(const std::tm& tmUtc,
                                                                   long lHours, long lMinutes,
                                                                   bool bDaylight);
    /// "YYYY-MM-DDThh:mm:ss" and the zone: "Z" for offset 0, else "+hh:mm" or
    /// "-hh:mm" (hours -5 and minutes 30 end in "-05:30"; hours 0 and minutes
    /// -30 in "-00:30").
    static CVString BuildIso8601String(const std::tm& tmFields, long lHours, long lMinutes);
    /// The fields formatted with a strftime pattern in the user's default
    /// locale (the flag '#' removes leading zeros from numbers, as "%#I"),
    /// at most 259 characters (empty when the result is longer). The process
    /// locale is not changed.
    static CVString FormatTmStruct(const std::tm& tmFields, const CVString& sFormat);
    /// Adds seconds to wall-clock fields of the zone of the given offset
    /// (nothing for 0); the daylight mark stays.
    static void ModifyTimeInSeconds(std::tm& tmFields, long lHours, long lMinutes, int iSeconds);

    /// The runtime's conversions under the process-wide lock: true and `tmOut`
    /// filled on success, false and `tmOut` untouched otherwise.
    static bool ThreadSafe_gmtime(const time64& tTime, std::tm& tmOut);
    static bool ThreadSafe_gmtime64(const time64& tTime, std::tm& tmOut);
    static bool ThreadSafe_localtime(const time64& tTime, std::tm& tmOut);
    static bool ThreadSafe_localtime64(const time64& tTime, std::tm& tmOut);
    /// Local fields to an instant under the lock, normalising the fields; -1
    /// on failure.
    static time64 ThreadSafe_mktime(std::tm& tmFields);
    static time64 ThreadSafe_mktime64(std::tm& tmFields);

    // Setting the time.
    /// Now in UTC fields; the original zone is the machine's zone now (known).
    void SetToCurrentTime();
    /// The UTC fields of the instant; offset 0, not known, no daylight. False
    /// and nothing changed when the instant cannot be broken down.
    bool SetWithTime64(const time64& tTime);
    /// Takes wall-clock fields of the machine's zone (the daylight mark is
    /// worked out); the original zone becomes the machine's zone at that time.
    /// False and nothing changed when the fields cannot be converted.
    bool SetWithTmStructInCurrentTimeZone(const std::tm& tmLocal);
    /// `ConvertIso8601StringToTmStructInUtc` into this time (no daylight mark);
    /// false and nothing changed when the text is not accepted.
    bool SetWithIso8601String(const CVString& sText, bool bConvertToUtc);
    /// Reads ISO 8601 "YYYY-MM-DD" 'T' or ' ' "hh:mm", optionally ":ss" with a
    /// fraction, then optionally "Z" or a zone "+hh", "-hh", "+hh:mm", "-hh:mm".
    /// Year at least 1900; month up to 12, day up to 31, hour up to 24 (24:00
    /// only as 24:00 or 24:00:00, meaning 00:00 of the next day), minutes and
    /// seconds up to 59, zone hours up to 23 and zone minutes up to 59; a
    /// fraction of 0.5 or more rounds up one second. Without a zone the
    /// machine's zone at that wall-clock time applies and the zone is not known;
    /// a zone of +00:00 (or -00:00) gives offset 0, not known; "Z" gives offset
    /// 0, known. With `bConvertToUtc` the fields become UTC, otherwise they stay
    /// as written. The outputs change only on success.
    static bool ConvertIso8601StringToTmStructInUtc(const CVString& sText, std::tm& tmOut,
                                                    bool& bZoneKnown, int& iOffsetMinutes,
                                                    bool bConvertToUtc);
    /// Makes `iMinutes` the original zone's offset, keeping the wall-clock time
    /// in that zone: the time moves by (old offset - new offset) minutes. True,
    /// except when the offset was already this one and known.
    bool SetOriginalTimeZoneOffset(int iMinutes);

    /// Move the time (nothing for 0); the zone fields stay.
    void ModifyTimeInSeconds(int iSeconds);
    void ModifyTimeInMinutes(int iMinutes);
    void ModifyTimeInHours(int iHours);
    void ModifyTimeInDays(int iDays);

    // Reading the time.
    /// Seconds since 1970-01-01 00:00 UTC.
    time64 GetAsTime64() const;
    std::tm GetTimeInUtc() const { return m_tmTime; }
    /// The wall-clock fields in the machine's zone at this instant.
    std::tm GetTimeInCurrentTimeZone() const;
    /// The stored zone fields, and the wall-clock fields in the original zone.
    std::tm GetTimeInOriginalTimeZone(bool& bKnown, int& iOffsetMinutes, bool& bDaylight) const;
    /// ISO 8601 in the machine's zone with that zone's offset at this instant.
    CVString GetAsIso8601String() const;
    /// ISO 8601 of the UTC fields, ending in "Z".
    CVString GetAsIso8601StringInUTC() const;
    /// ISO 8601 in the original zone with its offset (the stored offset also
    /// when the zone is not known).
    CVString GetAsIso8601StringInOriginalTimeZone(bool& bKnown, int& iOffsetMinutes,
                                                  bool& bDaylight) const;
    CVString FormatTimeInUtc(const CVString& sFormat) const;
    CVString FormatTimeInCurrentTimeZone(const CVString& sFormat) const;
    CVString FormatTimeInOriginalTimeZone(const CVString& sFormat) const;

    /// Other's instant minus this one, in seconds (32 bits).
    int GetDeltaInSecondsBetweenTwoClocksUsingUTC(const UtcTime& oOther) const;
    /// The difference of the two wall clocks in seconds (32 bits): each instant
    /// plus its original offset, or plus the machine zone's offset at that
    /// instant when its zone is not known.
    int GetDeltaInSecondsBetweenTwoClocks(const UtcTime& oOther) const;
    /// Leaves a time between now and 24 hours from now alone (false); otherwise
    /// moves it to the next occurrence of its wall-clock hour and minute in the
    /// machine's zone, seconds 0: today, or tomorrow when today's has passed (true).
    bool EnsureTimeIsWithinOneDayAfterCurrentTime();

    /// Seconds, minutes, hours, day, month, year and daylight mark of the UTC
    /// fields equal (weekday, day of year and the zone fields are not compared).
    bool operator==(const UtcTime& oOther) const;
    bool operator<(const UtcTime& oOther) const { return GetAsTime64() < oOther.GetAsTime64(); }
    /// "<ISO 8601 text> [time zone minutes: <offset> (known|unknown)]"; the
    /// flag has no effect.
    CVString GetDumpDisplayString(bool bUnused = false) const;

private:
    void ModifyTimeBy(std::int64_t llSeconds);
    /// `m_StaticLibCriticalResource`, initialised on first use.
    static StaticLibCriticalResource& GetTimeConversionLock();

    /// The process-wide lock around the runtime's time conversions: plain
    /// zero-filled storage, initialised once by `GetTimeConversionLock` and
    /// never deleted, so that conversions stay safe during process exit.
    static StaticLibCriticalResource m_StaticLibCriticalResource;

    std::tm m_tmTime{};                          ///< the time in UTC
    int m_iOriginalTimeZoneOffsetInMinutes = 0;  ///< minutes east of UTC
    bool m_bOriginalTimeZoneKnown = false;
    bool m_bDaylight = false;  ///< the original zone was on daylight time
};

extern "C"
{
    /// 0 when either pointer is null, else 1 or 0 as the member reports.
    QDSUPPORT_API int C_ThreadSafe_gmtime(const time64* ptTime, std::tm* ptmOut);
    QDSUPPORT_API int C_ThreadSafe_gmtime64(const time64* ptTime, std::tm* ptmOut);
    QDSUPPORT_API int C_ThreadSafe_localtime(const time64* ptTime, std::tm* ptmOut);
    QDSUPPORT_API int C_ThreadSafe_localtime64(const time64* ptTime, std::tm* ptmOut);
    /// 0 for null, else the member's result.
    QDSUPPORT_API time64 C_ThreadSafe_mktime(std::tm* ptmFields);
    QDSUPPORT_API time64 C_ThreadSafe_mktime64(std::tm* ptmFields);
}
