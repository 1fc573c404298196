#include "platform/clock/localeformats.h"

#include "platform/clock/localeconventions.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <utility>

namespace platform
{

namespace
{

/// The user's time locale in UTF-8, or null: the locale named, its UTF-8
/// form first ("de_DE" and "de_DE.ISO-8859-1" read as "de_DE.UTF-8").
locale_t OpenUserLocale(const std::string& sName)
{
    const std::size_t iAt = sName.find('@');
    const std::string sModifier = iAt == std::string::npos ? std::string() : sName.substr(iAt);
    const std::string sBase = sName.substr(0, std::min(sName.find('.'), iAt));
    for (const std::string& sTry : {sBase + ".UTF-8" + sModifier, sName})
    {
        locale_t h =
            ::newlocale(LC_TIME_MASK | LC_CTYPE_MASK, sTry.c_str(), static_cast<locale_t>(nullptr));
        if (h == static_cast<locale_t>(nullptr))
            continue;
        const char* pszCodeset = ::nl_langinfo_l(CODESET, h);
        if (pszCodeset != nullptr && std::strcmp(pszCodeset, "UTF-8") == 0)
            return h;
        ::freelocale(h);
    }
    return static_cast<locale_t>(nullptr);
}

std::string Format(const char* pszFormat, const std::tm& oTime, locale_t h)
{
    if (pszFormat == nullptr || *pszFormat == '\0')
        return std::string();
    char ach[256];
    const std::size_t cch = ::strftime_l(ach, sizeof ach, pszFormat, &oTime, h);
    return std::string(ach, cch);
}

/// The locale's time format without its seconds: "%T" and "%r" written
/// out, then "%S" taken away with the separator before it (":" or "."), or
/// with the text that follows it up to the next field where none stands
/// before it.
std::string WithoutSeconds(std::string sFormat)
{
    for (const auto& [pszShort, pszLong] :
         {std::pair{"%T", "%H:%M:%S"}, std::pair{"%r", "%I:%M:%S %p"}})
        for (std::size_t i = sFormat.find(pszShort); i != std::string::npos;
             i = sFormat.find(pszShort, i))
            sFormat.replace(i, 2, pszLong);
    const std::size_t iSeconds = sFormat.find("%S");
    if (iSeconds == std::string::npos)
        return sFormat;
    if (iSeconds > 0 && (sFormat[iSeconds - 1] == ':' || sFormat[iSeconds - 1] == '.'))
        return sFormat.erase(iSeconds - 1, 3);
    std::size_t iEnd = iSeconds + 2;
    while (iEnd < sFormat.size() && sFormat[iEnd] != '%' && sFormat[iEnd] != ' ')
        ++iEnd;
    return sFormat.erase(iSeconds, iEnd - iSeconds);
}

/// The user default locale's formats: "M/d/yyyy", "h:mm:ss tt", "h:mm tt"
/// and "ddd".
UserTimeTexts DefaultTexts(const std::tm& oTime)
{
    static const char* const s_apszDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    UserTimeTexts o;
    char ach[64];
    std::snprintf(ach, sizeof ach, "%d/%d/%d", oTime.tm_mon + 1, oTime.tm_mday,
                  oTime.tm_year + 1900);
    o.sShortDate = ach;
    const int iHour12 = oTime.tm_hour % 12 == 0 ? 12 : oTime.tm_hour % 12;
    std::snprintf(ach, sizeof ach, "%d:%02d:%02d %s", iHour12, oTime.tm_min, oTime.tm_sec,
                  oTime.tm_hour < 12 ? "AM" : "PM");
    o.sTime = ach;
    std::snprintf(ach, sizeof ach, "%d:%02d %s", iHour12, oTime.tm_min,
                  oTime.tm_hour < 12 ? "AM" : "PM");
    o.sShortTime = ach;
    if (oTime.tm_wday >= 0 && oTime.tm_wday < 7)
        o.sAbbreviatedDay = s_apszDays[oTime.tm_wday];
    return o;
}

}  // namespace

std::string GetUserTimeLocaleName()
{
    return GetUserLocaleName("LC_TIME");
}

UserTimeTexts FormatUserTime(const std::tm& oTime)
{
    const std::string sName = GetUserTimeLocaleName();
    if (IsPlainLocaleName(sName))
        return DefaultTexts(oTime);
    const locale_t h = OpenUserLocale(sName);
    if (h == static_cast<locale_t>(nullptr))
        return DefaultTexts(oTime);
    UserTimeTexts o;
    o.sShortDate = Format(::nl_langinfo_l(D_FMT, h), oTime, h);
    // A locale without a 24-hour time format writes its 12-hour one.
    const char* pszTime = ::nl_langinfo_l(T_FMT, h);
    if (pszTime == nullptr || *pszTime == '\0')
        pszTime = ::nl_langinfo_l(T_FMT_AMPM, h);
    o.sTime = Format(pszTime, oTime, h);
    o.sShortTime = Format(WithoutSeconds(pszTime != nullptr ? pszTime : "").c_str(), oTime, h);
    o.sAbbreviatedDay = Format("%a", oTime, h);
    ::freelocale(h);
    if (o.sShortDate.empty() && o.sTime.empty())
        return DefaultTexts(oTime);
    return o;
}

}  // namespace platform
