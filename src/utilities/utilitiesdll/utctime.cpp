// UtcTime: zone conversions over the C library's TZ rules, ISO 8601 reading
// and writing, and date formatting.
//
// Instants of UTC fields are computed by calendar arithmetic
// (datetimecalendar), so they are exact whatever the season of the fields and
// of the present moment. Only the machine's zone needs the runtime (tzset,
// localtime_r, mktime); those calls run under the process-wide lock.
#include "utilities/utilitiesdll/utctime.h"

#include "platform/clock/clock.h"
#include "utilities/utilitiesdll/datetimecalendar_internal.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"
#include "utilities/utilitiesdll/vdatetime.h"

#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <string_view>
#include <time.h>
#include <wchar.h>

static_assert(sizeof(time_t) == sizeof(time64), "the runtime's time_t is 64 bits");

StaticLibCriticalResource UtcTime::m_StaticLibCriticalResource;

StaticLibCriticalResource& UtcTime::GetTimeConversionLock()
{
    static const bool s_bInitialized = []
    {
        m_StaticLibCriticalResource.Initialize();
        return true;
    }();
    static_cast<void>(s_bInitialized);
    return m_StaticLibCriticalResource;
}

namespace
{

/// Units of the formatted text, the terminator included.
constexpr std::size_t kcchFormatBuffer = 260;

long JoinOffset(long lHours, long lMinutes)
{
    return lHours * 60 + (lHours < 0 ? -lMinutes : lMinutes);
}

// Hours carry the sign; minutes are the remainder, negative only for an offset
// under one hour west of UTC.
void SplitOffset(long lOffsetMinutes, long& lHours, long& lMinutes)
{
    lHours = lOffsetMinutes / 60;
    lMinutes = lOffsetMinutes % 60;
    if (lHours != 0 && lMinutes < 0)
        lMinutes = -lMinutes;
}

// The machine zone's offset (minutes east of UTC) and daylight mark at an instant.
bool MachineZoneAt(time64 tInstant, int& iOffsetMinutes, bool& bDaylight)
{
    std::tm tmLocal{};
    if (!UtcTime::ThreadSafe_localtime(tInstant, tmLocal))
        return false;
    iOffsetMinutes = static_cast<int>(tmLocal.tm_gmtoff / 60);
    bDaylight = tmLocal.tm_isdst > 0;
    return true;
}

// Wall-clock fields of a fixed-offset zone at an instant.
bool FieldsInZone(time64 tInstant, long lOffsetMinutes, bool bDaylight, std::tm& tmOut)
{
    std::tm tmFields{};
    if (!UtcTime::ThreadSafe_gmtime(tInstant + static_cast<time64>(lOffsetMinutes) * 60, tmFields))
        return false;
    tmFields.tm_isdst = bDaylight ? 1 : 0;
    tmFields.tm_gmtoff = lOffsetMinutes * 60;
    tmFields.tm_zone = nullptr;
    tmOut = tmFields;
    return true;
}

// The runtime's local-fields-to-instant conversion, telling a failure from the
// valid instant -1 (1969-12-31 23:59:59 UTC). Normalises `tmFields` on success.
bool MachineLocalToInstant(std::tm& tmFields, time64& tOut)
{
    std::tm tmWork = tmFields;
    const time_t tInstant = mktime(&tmWork);
    if (tInstant == static_cast<time_t>(-1))
    {
        std::tm tmCheck{};
        if (localtime_r(&tInstant, &tmCheck) == nullptr || tmCheck.tm_year != tmWork.tm_year ||
            tmCheck.tm_mon != tmWork.tm_mon || tmCheck.tm_mday != tmWork.tm_mday ||
            tmCheck.tm_hour != tmWork.tm_hour || tmCheck.tm_min != tmWork.tm_min ||
            tmCheck.tm_sec != tmWork.tm_sec)
            return false;
    }
    tmFields = tmWork;
    tOut = tInstant;
    return true;
}

// UTF-16 to the runtime's wide characters (UTF-32); a lone surrogate becomes U+FFFD.
std::wstring ToWide(std::u16string_view sText)
{
    std::wstring sOut;
    sOut.reserve(sText.size());
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        const char32_t ch = sText[i];
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < sText.size() && sText[i + 1] >= 0xDC00 &&
            sText[i + 1] <= 0xDFFF)
        {
            sOut += static_cast<wchar_t>(0x10000 + ((ch - 0xD800) << 10) + (sText[i + 1] - 0xDC00));
            ++i;
        }
        else if (ch >= 0xD800 && ch <= 0xDFFF)
            sOut += static_cast<wchar_t>(0xFFFD);
        else
            sOut += static_cast<wchar_t>(ch);
    }
    return sOut;
}

CVString FromWide(std::wstring_view sText)
{
    std::u16string sOut;
    sOut.reserve(sText.size());
    for (const wchar_t chWide : sText)
    {
        const auto ch = static_cast<char32_t>(chWide);
        if (ch >= 0x10000 && ch <= 0x10FFFF)
        {
            sOut += static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
            sOut += static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
        }
        else
            sOut += static_cast<char16_t>(ch > 0x10FFFF ? 0xFFFD : ch);
    }
    return CVString(std::u16string_view(sOut));
}

// The pattern in the runtime's conventions. The system's patterns use the
// flag '#' as the platform it came from defines it: no leading zeros for
// numbers, the long form of %c and %x, no effect elsewhere.
std::wstring TranslatePattern(std::u16string_view sPattern)
{
    std::wstring sOut;
    const std::wstring sWide = ToWide(sPattern);
    for (std::size_t i = 0; i < sWide.size(); ++i)
    {
        sOut += sWide[i];
        if (sWide[i] != L'%' || i + 1 >= sWide.size())
            continue;
        if (sWide[i + 1] != L'#' || i + 2 >= sWide.size())
        {
            sOut += sWide[++i];  // the conversion letter (or "%%"), copied as it is
            continue;
        }
        const wchar_t chConversion = sWide[i + 2];
        i += 2;
        switch (chConversion)
        {
            case L'd':
            case L'H':
            case L'I':
            case L'j':
            case L'm':
            case L'M':
            case L'S':
            case L'U':
            case L'w':
            case L'W':
            case L'y':
            case L'Y':
                sOut += L'-';
                sOut += chConversion;
                break;
            case L'c':
                sOut.pop_back();
                sOut += L"%A, %B %-d, %Y, %X";
                break;
            case L'x':
                sOut.pop_back();
                sOut += L"%A, %B %-d, %Y";
                break;
            default:
                sOut += chConversion;
                break;
        }
    }
    return sOut;
}

// Reads the ISO 8601 forms of UtcTime, one field at a time.
class Iso8601Reader
{
public:
    explicit Iso8601Reader(std::u16string_view sText) : m_sText(sText) {}

    bool AtEnd() const { return m_uAt >= m_sText.size(); }
    char16_t Peek() const { return AtEnd() ? u'\0' : m_sText[m_uAt]; }
    bool Take(char16_t ch)
    {
        if (AtEnd() || m_sText[m_uAt] != ch)
            return false;
        ++m_uAt;
        return true;
    }
    bool PeekDigit() const { return !AtEnd() && Peek() >= u'0' && Peek() <= u'9'; }

    // An optional plus, then one or more decimal digits; saturated at INT_MAX,
    // so that any number of digits is read without overflow.
    bool ReadNumber(int& iValue)
    {
        Take(u'+');
        if (!PeekDigit())
            return false;
        std::int64_t llValue = 0;
        while (PeekDigit())
        {
            llValue = llValue * 10 + (m_sText[m_uAt++] - u'0');
            // A number past the range of its field is no date of this
            // reader, not the field's largest value.
            if (llValue > std::numeric_limits<int>::max())
                return false;
        }
        iValue = static_cast<int>(llValue);
        return true;
    }

    // A fraction of a second after '.': at least one digit. Reports whether it
    // rounds up (first digit 5 to 9) and whether any digit is not 0.
    bool ReadFraction(bool& bRoundsUp, bool& bNonZero)
    {
        if (!PeekDigit())
            return false;
        bRoundsUp = Peek() >= u'5';
        bNonZero = false;
        while (PeekDigit())
            bNonZero = m_sText[m_uAt++] != u'0' || bNonZero;
        return true;
    }

private:
    std::u16string_view m_sText;
    std::size_t m_uAt = 0;
};

// How the zone of a text was given.
enum class ZoneFormEnum
{
    None,     ///< no zone: the machine's zone, not known
    Utc,      ///< "Z": offset 0, known
    Numeric,  ///< "+hh[:mm]" or "-hh[:mm]"; known unless it is zero
};

// The zone part: nothing, "Z", or a signed hour up to 23 with optional ":mm".
bool ReadZone(Iso8601Reader& oReader, ZoneFormEnum& eForm, int& iOffsetMinutes)
{
    if (oReader.AtEnd())
    {
        eForm = ZoneFormEnum::None;
        return true;
    }
    if (oReader.Take(u'Z'))
    {
        eForm = ZoneFormEnum::Utc;
        iOffsetMinutes = 0;
        return true;
    }
    const bool bNegative = oReader.Take(u'-');
    if (bNegative && !oReader.PeekDigit())
        return false;
    int iHours = 0;
    if (!oReader.ReadNumber(iHours) || iHours > 23)
        return false;
    int iMinutes = 0;
    if (oReader.Take(u':'))
    {
        if (!oReader.PeekDigit() || !oReader.ReadNumber(iMinutes) || iMinutes > 59)
            return false;
    }
    // The sign belongs to the whole offset, so "-00:30" is 30 minutes west.
    eForm = ZoneFormEnum::Numeric;
    iOffsetMinutes = (bNegative ? -1 : 1) * (iHours * 60 + iMinutes);
    return true;
}

}  // namespace

// ---- Runtime conversions under the lock ----

bool UtcTime::ThreadSafe_gmtime(const time64& tTime, std::tm& tmOut)
{
    OwnedCriticalResource oLock(GetTimeConversionLock(), __FILE__, __LINE__, false);
    const time_t tInstant = tTime;
    std::tm tmResult{};
    if (gmtime_r(&tInstant, &tmResult) == nullptr)
        return false;
    tmOut = tmResult;
    return true;
}

bool UtcTime::ThreadSafe_gmtime64(const time64& tTime, std::tm& tmOut)
{
    return ThreadSafe_gmtime(tTime, tmOut);
}

bool UtcTime::ThreadSafe_localtime(const time64& tTime, std::tm& tmOut)
{
    OwnedCriticalResource oLock(GetTimeConversionLock(), __FILE__, __LINE__, false);
    tzset();  // follow a TZ that changed since the last conversion
    const time_t tInstant = tTime;
    std::tm tmResult{};
    if (localtime_r(&tInstant, &tmResult) == nullptr)
        return false;
    tmOut = tmResult;
    return true;
}

bool UtcTime::ThreadSafe_localtime64(const time64& tTime, std::tm& tmOut)
{
    return ThreadSafe_localtime(tTime, tmOut);
}

time64 UtcTime::ThreadSafe_mktime(std::tm& tmFields)
{
    OwnedCriticalResource oLock(GetTimeConversionLock(), __FILE__, __LINE__, false);
    time64 tInstant = -1;
    if (!MachineLocalToInstant(tmFields, tInstant))
        return -1;
    return tInstant;
}

time64 UtcTime::ThreadSafe_mktime64(std::tm& tmFields)
{
    return ThreadSafe_mktime(tmFields);
}

// ---- Static zone helpers ----

void UtcTime::GetCurrentTimeZoneInformation(long& lHours, long& lMinutes, bool& bDaylight)
{
    int iOffsetMinutes = 0;
    bool bDaylightNow = false;
    if (!MachineZoneAt(platform::IClock::Default().Now(), iOffsetMinutes, bDaylightNow))
    {
        iOffsetMinutes = 0;
        bDaylightNow = false;
    }
    SplitOffset(iOffsetMinutes, lHours, lMinutes);
    bDaylight = bDaylightNow;
}

time64 UtcTime::GetTime64FromUtcTmStruct(const std::tm& tmUtc, long /*lHours*/, long /*lMinutes*/,
                                         bool /*bDaylight*/)
{
    return datetimecalendar::InstantFromUtcFields(tmUtc);
}

std::tm UtcTime::ConvertUtcTmStructToTmStructForSpecificTimeZone(const std::tm& tmUtc, long lHours,
                                                                 long lMinutes, bool bDaylight)
{
    std::tm tmResult = tmUtc;
    FieldsInZone(datetimecalendar::InstantFromUtcFields(tmUtc), JoinOffset(lHours, lMinutes),
                 bDaylight, tmResult);
    return tmResult;
}

CVString UtcTime::BuildIso8601String(const std::tm& tmFields, long lHours, long lMinutes)
{
    CVString sZone(u"Z");
    if (lHours != 0 || lMinutes != 0)
    {
        const bool bWest = lHours < 0 || (lHours == 0 && lMinutes < 0);
        sZone = CVString::Format(u"%s%02d:%02d", bWest ? u"-" : u"+",
                                 static_cast<int>(std::labs(lHours)),
                                 static_cast<int>(std::labs(lMinutes)));
    }
    return CVString::Format(u"%4d-%02d-%02dT%02d:%02d:%02d%s", tmFields.tm_year + 1900,
                            tmFields.tm_mon + 1, tmFields.tm_mday, tmFields.tm_hour,
                            tmFields.tm_min, tmFields.tm_sec, sZone);
}

namespace
{

/// The user's default locale as a locale object of the calling thread: made
/// again only when the environment that names it changed, since making one
/// reads the locale's files. The process locale, which the string functions
/// rely on, stays as it is.
class ThreadLocale
{
public:
    ThreadLocale() = default;
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;
    ~ThreadLocale() { Free(); }

    /// Null when neither the user's default nor "C" can be made.
    locale_t Get()
    {
        std::string sNames;
        for (const char* pszVariable : {"LC_ALL", "LC_TIME", "LANG"})
        {
            const char* pszValue = std::getenv(pszVariable);
            sNames += pszValue == nullptr ? std::string("\x01") : std::string(pszValue);
            sNames += '\0';
        }
        if (m_hLocale != static_cast<locale_t>(nullptr) && sNames == m_sNames)
            return m_hLocale;
        Free();
        m_hLocale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
        if (m_hLocale == static_cast<locale_t>(nullptr))
            m_hLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        m_sNames = sNames;
        return m_hLocale;
    }

private:
    void Free()
    {
        if (m_hLocale != static_cast<locale_t>(nullptr))
            freelocale(m_hLocale);
        m_hLocale = static_cast<locale_t>(nullptr);
    }

    locale_t m_hLocale = static_cast<locale_t>(nullptr);
    std::string m_sNames;
};

}  // namespace

CVString UtcTime::FormatTmStruct(const std::tm& tmFields, const CVString& sFormat)
{
    thread_local ThreadLocale s_oLocale;
    const locale_t hLocale = s_oLocale.Get();
    if (hLocale == static_cast<locale_t>(nullptr))
        return CVString();

    const std::wstring sPattern = TranslatePattern(sFormat.GetView());
    wchar_t achOut[kcchFormatBuffer] = {};
    const std::size_t cchOut =
        wcsftime_l(achOut, kcchFormatBuffer, sPattern.c_str(), &tmFields, hLocale);
    return FromWide(std::wstring_view(achOut, cchOut));
}

void UtcTime::ModifyTimeInSeconds(std::tm& tmFields, long /*lHours*/, long /*lMinutes*/,
                                  int iSeconds)
{
    if (iSeconds == 0)
        return;
    // Wall-clock fields of a fixed offset move like UTC fields.
    std::tm tmMoved{};
    if (!ThreadSafe_gmtime(datetimecalendar::InstantFromUtcFields(tmFields) + iSeconds, tmMoved))
        return;
    tmMoved.tm_isdst = tmFields.tm_isdst;
    tmMoved.tm_gmtoff = tmFields.tm_gmtoff;
    tmMoved.tm_zone = tmFields.tm_zone;
    tmFields = tmMoved;
}

// ---- ISO 8601 ----

bool UtcTime::ConvertIso8601StringToTmStructInUtc(const CVString& sText, std::tm& tmOut,
                                                  bool& bZoneKnown, int& iOffsetMinutes,
                                                  bool bConvertToUtc)
{
    Iso8601Reader oReader(sText.GetView());
    int iYear = 0;
    int iMonth = 0;
    int iDay = 0;
    int iHour = 0;
    int iMinute = 0;
    int iSecond = 0;
    // Years of four digits: a longer one (ISO 8601's expanded form) is no
    // date of a printer's, and its instant would overrun the fields.
    if (!oReader.ReadNumber(iYear) || iYear < 1900 || iYear > 9999 || !oReader.Take(u'-'))
        return false;  // a year alone is not accepted
    if (!oReader.ReadNumber(iMonth) || iMonth < 1 || iMonth > 12 || !oReader.Take(u'-'))
        return false;
    // A day the month does not have is refused, never rolled into the next
    // month (February 31st is no March 2nd).
    if (!oReader.ReadNumber(iDay) || iDay < 1 ||
        iDay > VDateTime::VDaysInMonth(iYear, static_cast<VLK_MONTH_ENUM>(iMonth)) ||
        !(oReader.Take(u'T') || oReader.Take(u' ')))
        return false;
    if (!oReader.ReadNumber(iHour) || iHour > 24 || !oReader.Take(u':'))
        return false;
    if (!oReader.ReadNumber(iMinute) || iMinute > 59)
        return false;

    bool bRoundsUp = false;
    bool bFractionNonZero = false;
    ZoneFormEnum eZone = ZoneFormEnum::None;
    int iZoneMinutes = 0;
    if (oReader.Take(u'Z'))
        eZone = ZoneFormEnum::Utc;
    else if (!oReader.AtEnd())
    {
        if (oReader.Take(u':'))
        {
            if (!oReader.ReadNumber(iSecond) || iSecond > 59)
                return false;
            if (oReader.Take(u'.') && !oReader.ReadFraction(bRoundsUp, bFractionNonZero))
                return false;
        }
        if (!ReadZone(oReader, eZone, iZoneMinutes))
            return false;
    }
    if (!oReader.AtEnd())
        return false;

    // 24:00 is the end of the day, that is 00:00 of the next one.
    const bool bEndOfDay = iHour == 24;
    if (bEndOfDay && (iMinute != 0 || iSecond != 0 || bFractionNonZero))
        return false;

    std::tm tmFields{};
    tmFields.tm_year = iYear - 1900;
    tmFields.tm_mon = iMonth - 1;
    tmFields.tm_mday = iDay;
    tmFields.tm_hour = bEndOfDay ? 0 : iHour;
    tmFields.tm_min = iMinute;
    tmFields.tm_sec = iSecond;
    if (bEndOfDay)
    {
        if (!ThreadSafe_gmtime(datetimecalendar::InstantFromUtcFields(tmFields) + 86400, tmFields))
            return false;
        tmFields.tm_zone = nullptr;
    }

    // The instant of the fields, and the offset of their zone. Without a zone
    // the fields are wall-clock time of the machine's zone, whose offset at
    // that time (daylight or not) the runtime works out.
    const std::int64_t llAsUtc = datetimecalendar::InstantFromUtcFields(tmFields);
    time64 tInstant = 0;
    int iOffset = 0;
    bool bKnown = false;
    if (eZone == ZoneFormEnum::None)
    {
        std::tm tmLocal = tmFields;
        tmLocal.tm_isdst = -1;
        {
            OwnedCriticalResource oLock(GetTimeConversionLock(), __FILE__, __LINE__, false);
            if (!MachineLocalToInstant(tmLocal, tInstant))
                return false;
        }
        iOffset = static_cast<int>((llAsUtc - tInstant) / 60);
    }
    else
    {
        iOffset = iZoneMinutes;
        bKnown = eZone == ZoneFormEnum::Utc || iZoneMinutes != 0;
        tInstant = llAsUtc - static_cast<time64>(iOffset) * 60;
    }

    if (bConvertToUtc)
    {
        if (!ThreadSafe_gmtime(tInstant, tmFields))
            return false;
        tmFields.tm_isdst = 0;
    }
    if (bRoundsUp)
        ModifyTimeInSeconds(tmFields, 0, 0, 1);
    // A zone can carry the first minutes of 1900 into 1899, and the end of
    // a day, a rounded second or a zone the last minutes of 9999 into 10000,
    // years this reader refuses: what it gives, it must take again.
    if (tmFields.tm_year < 0 || tmFields.tm_year > 9999 - 1900)
        return false;

    tmOut = tmFields;
    bZoneKnown = bKnown;
    iOffsetMinutes = iOffset;
    return true;
}

// ---- Members ----

UtcTime::UtcTime()
{
    SetToCurrentTime();
}

UtcTime::UtcTime(const CVString& sText)
{
    if (!SetWithIso8601String(sText, true))
        SetToCurrentTime();
}

void UtcTime::SetToCurrentTime()
{
    const time64 tNow = platform::IClock::Default().Now();
    std::tm tmNow{};
    if (!ThreadSafe_gmtime(tNow, tmNow))
        return;
    int iOffset = 0;
    bool bDaylight = false;
    MachineZoneAt(tNow, iOffset, bDaylight);
    m_tmTime = tmNow;
    m_iOriginalTimeZoneOffsetInMinutes = iOffset;
    m_bOriginalTimeZoneKnown = true;
    m_bDaylight = bDaylight;
}

bool UtcTime::SetWithTime64(const time64& tTime)
{
    std::tm tmUtc{};
    if (!ThreadSafe_gmtime(tTime, tmUtc))
        return false;
    m_tmTime = tmUtc;
    m_iOriginalTimeZoneOffsetInMinutes = 0;
    m_bOriginalTimeZoneKnown = false;
    m_bDaylight = false;
    return true;
}

bool UtcTime::SetWithTmStructInCurrentTimeZone(const std::tm& tmLocal)
{
    std::tm tmWork = tmLocal;
    tmWork.tm_isdst = -1;
    time64 tInstant = 0;
    {
        OwnedCriticalResource oLock(GetTimeConversionLock(), __FILE__, __LINE__, false);
        if (!MachineLocalToInstant(tmWork, tInstant))
            return false;
    }
    std::tm tmUtc{};
    if (!ThreadSafe_gmtime(tInstant, tmUtc))
        return false;
    m_tmTime = tmUtc;
    m_iOriginalTimeZoneOffsetInMinutes = static_cast<int>(tmWork.tm_gmtoff / 60);
    m_bOriginalTimeZoneKnown = true;
    m_bDaylight = tmWork.tm_isdst > 0;
    return true;
}

bool UtcTime::SetWithIso8601String(const CVString& sText, bool bConvertToUtc)
{
    std::tm tmParsed{};
    bool bKnown = false;
    int iOffset = 0;
    if (!ConvertIso8601StringToTmStructInUtc(sText, tmParsed, bKnown, iOffset, bConvertToUtc))
        return false;
    m_tmTime = tmParsed;
    m_bOriginalTimeZoneKnown = bKnown;
    m_iOriginalTimeZoneOffsetInMinutes = iOffset;
    m_bDaylight = false;
    return true;
}

bool UtcTime::SetOriginalTimeZoneOffset(int iMinutes)
{
    if (iMinutes == m_iOriginalTimeZoneOffsetInMinutes)
    {
        const bool bWasUnknown = !m_bOriginalTimeZoneKnown;
        m_bOriginalTimeZoneKnown = true;
        return bWasUnknown;
    }
    ModifyTimeBy((static_cast<std::int64_t>(m_iOriginalTimeZoneOffsetInMinutes) - iMinutes) * 60);
    m_iOriginalTimeZoneOffsetInMinutes = iMinutes;
    m_bOriginalTimeZoneKnown = true;
    return true;
}

void UtcTime::ModifyTimeBy(std::int64_t llSeconds)
{
    if (llSeconds == 0)
        return;
    std::tm tmMoved{};
    if (ThreadSafe_gmtime(GetAsTime64() + llSeconds, tmMoved))
        m_tmTime = tmMoved;
}

void UtcTime::ModifyTimeInSeconds(int iSeconds)
{
    ModifyTimeBy(iSeconds);
}

void UtcTime::ModifyTimeInMinutes(int iMinutes)
{
    ModifyTimeBy(static_cast<std::int64_t>(iMinutes) * 60);
}

void UtcTime::ModifyTimeInHours(int iHours)
{
    ModifyTimeBy(static_cast<std::int64_t>(iHours) * 3600);
}

void UtcTime::ModifyTimeInDays(int iDays)
{
    ModifyTimeBy(static_cast<std::int64_t>(iDays) * 86400);
}

time64 UtcTime::GetAsTime64() const
{
    return datetimecalendar::InstantFromUtcFields(m_tmTime);
}

std::tm UtcTime::GetTimeInCurrentTimeZone() const
{
    std::tm tmLocal{};
    if (!ThreadSafe_localtime(GetAsTime64(), tmLocal))
        return m_tmTime;
    return tmLocal;
}

std::tm UtcTime::GetTimeInOriginalTimeZone(bool& bKnown, int& iOffsetMinutes, bool& bDaylight) const
{
    bKnown = m_bOriginalTimeZoneKnown;
    iOffsetMinutes = m_iOriginalTimeZoneOffsetInMinutes;
    bDaylight = m_bDaylight;
    std::tm tmResult = m_tmTime;
    FieldsInZone(GetAsTime64(), m_iOriginalTimeZoneOffsetInMinutes, m_bDaylight, tmResult);
    return tmResult;
}

CVString UtcTime::GetAsIso8601String() const
{
    std::tm tmLocal{};
    if (!ThreadSafe_localtime(GetAsTime64(), tmLocal))
        return GetAsIso8601StringInUTC();
    long lHours = 0;
    long lMinutes = 0;
    SplitOffset(tmLocal.tm_gmtoff / 60, lHours, lMinutes);
    return BuildIso8601String(tmLocal, lHours, lMinutes);
}

CVString UtcTime::GetAsIso8601StringInUTC() const
{
    return BuildIso8601String(m_tmTime, 0, 0);
}

CVString UtcTime::GetAsIso8601StringInOriginalTimeZone(bool& bKnown, int& iOffsetMinutes,
                                                       bool& bDaylight) const
{
    const std::tm tmOriginal = GetTimeInOriginalTimeZone(bKnown, iOffsetMinutes, bDaylight);
    long lHours = 0;
    long lMinutes = 0;
    SplitOffset(iOffsetMinutes, lHours, lMinutes);
    return BuildIso8601String(tmOriginal, lHours, lMinutes);
}

CVString UtcTime::FormatTimeInUtc(const CVString& sFormat) const
{
    return FormatTmStruct(m_tmTime, sFormat);
}

CVString UtcTime::FormatTimeInCurrentTimeZone(const CVString& sFormat) const
{
    return FormatTmStruct(GetTimeInCurrentTimeZone(), sFormat);
}

CVString UtcTime::FormatTimeInOriginalTimeZone(const CVString& sFormat) const
{
    bool bKnown = false;
    int iOffset = 0;
    bool bDaylight = false;
    return FormatTmStruct(GetTimeInOriginalTimeZone(bKnown, iOffset, bDaylight), sFormat);
}

int UtcTime::GetDeltaInSecondsBetweenTwoClocksUsingUTC(const UtcTime& oOther) const
{
    return static_cast<int>(oOther.GetAsTime64() - GetAsTime64());
}

int UtcTime::GetDeltaInSecondsBetweenTwoClocks(const UtcTime& oOther) const
{
    const auto WallClock = [](const UtcTime& oTime)
    {
        const time64 tInstant = oTime.GetAsTime64();
        int iOffset = oTime.m_iOriginalTimeZoneOffsetInMinutes;
        if (!oTime.m_bOriginalTimeZoneKnown)
        {
            bool bDaylight = false;
            if (!MachineZoneAt(tInstant, iOffset, bDaylight))
                iOffset = 0;
        }
        return tInstant + static_cast<time64>(iOffset) * 60;
    };
    return static_cast<int>(WallClock(oOther) - WallClock(*this));
}

bool UtcTime::EnsureTimeIsWithinOneDayAfterCurrentTime()
{
    const UtcTime oNow;
    const time64 tNow = oNow.GetAsTime64();
    const time64 tThis = GetAsTime64();
    if (tThis >= tNow && tThis <= tNow + 86400)
        return false;

    // Today's date with this time's wall-clock hour and minute; tomorrow's
    // when that has passed. Days are counted on the wall clock, so the hour
    // stays the same across a change to or from daylight time.
    const std::tm tmThisLocal = GetTimeInCurrentTimeZone();
    std::tm tmTarget = oNow.GetTimeInCurrentTimeZone();
    tmTarget.tm_hour = tmThisLocal.tm_hour;
    tmTarget.tm_min = tmThisLocal.tm_min;
    tmTarget.tm_sec = 0;
    UtcTime oCandidate(*this);
    if (oCandidate.SetWithTmStructInCurrentTimeZone(tmTarget) && oCandidate.GetAsTime64() < tNow)
    {
        ++tmTarget.tm_mday;
        oCandidate.SetWithTmStructInCurrentTimeZone(tmTarget);
    }
    *this = oCandidate;
    return true;
}

bool UtcTime::operator==(const UtcTime& oOther) const
{
    const std::tm& a = m_tmTime;
    const std::tm& b = oOther.m_tmTime;
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour &&
           a.tm_mday == b.tm_mday && a.tm_mon == b.tm_mon && a.tm_year == b.tm_year &&
           a.tm_isdst == b.tm_isdst;
}

CVString UtcTime::GetDumpDisplayString(bool /*bUnused*/) const
{
    return CVString::Format(u"%s [time zone minutes: %ld (%s)]", GetAsIso8601String(),
                            m_iOriginalTimeZoneOffsetInMinutes,
                            m_bOriginalTimeZoneKnown ? u"known" : u"unknown");
}

// ---- Exported plain functions ----

extern "C"
{
    int C_ThreadSafe_gmtime(const time64* ptTime, std::tm* ptmOut)
    {
        if (ptTime == nullptr || ptmOut == nullptr)
            return 0;
        return UtcTime::ThreadSafe_gmtime(*ptTime, *ptmOut) ? 1 : 0;
    }

    int C_ThreadSafe_gmtime64(const time64* ptTime, std::tm* ptmOut)
    {
        if (ptTime == nullptr || ptmOut == nullptr)
            return 0;
        return UtcTime::ThreadSafe_gmtime64(*ptTime, *ptmOut) ? 1 : 0;
    }

    int C_ThreadSafe_localtime(const time64* ptTime, std::tm* ptmOut)
    {
        if (ptTime == nullptr || ptmOut == nullptr)
            return 0;
        return UtcTime::ThreadSafe_localtime(*ptTime, *ptmOut) ? 1 : 0;
    }

    int C_ThreadSafe_localtime64(const time64* ptTime, std::tm* ptmOut)
    {
        if (ptTime == nullptr || ptmOut == nullptr)
            return 0;
        return UtcTime::ThreadSafe_localtime64(*ptTime, *ptmOut) ? 1 : 0;
    }

    time64 C_ThreadSafe_mktime(std::tm* ptmFields)
    {
        return ptmFields == nullptr ? 0 : UtcTime::ThreadSafe_mktime(*ptmFields);
    }

    time64 C_ThreadSafe_mktime64(std::tm* ptmFields)
    {
        return ptmFields == nullptr ? 0 : UtcTime::ThreadSafe_mktime64(*ptmFields);
    }

}  // extern "C"
