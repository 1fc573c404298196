/*
 * Reads paper size, measurement system and calling code from the C library's locale data, each
 * time through a temporary locale_t. The user-level queries hand a category variable and a reader
 * to Remembered, which finds the locale name in the environment, turns plain names away and keeps
 * what the reader answers. GetLocalePaper can be called directly, without that cache, and is also
 * the reader behind GetUserLocalePaper.
 */
#include "platform/clock/localeconventions.h"

#include <cstdint>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <map>
#include <mutex>
#include <utility>

namespace platform
{

namespace
{

/// The numeric items of LC_PAPER and LC_MEASUREMENT: LC_PAPER's are numbers
/// carried in the pointer that nl_langinfo_l returns, LC_MEASUREMENT's one a
/// byte of the string it points to.
int GetNumericItem(nl_item eItem, locale_t hLocale)
{
    const char* pszItem = ::nl_langinfo_l(eItem, hLocale);
    // The pointer is itself the number, so it must not be dereferenced: a width of 210 arrives as
    // the pointer value 210.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(pszItem));
}

/// One answer per category and locale name for the process: loading a locale
/// reads its files.
template <typename T, typename Read>
std::optional<T> Remembered(const char* pszCategoryVariable, Read&& fnRead)
{
    // Each caller passes a lambda of its own type, so each gets a separate instantiation with its
    // own lock and map.
    static std::mutex s_oLock;
    static std::map<std::pair<std::string, std::string>, std::optional<T>> s_oAnswers;
    // The environment is read on each call, so a changed variable selects another key instead of a
    // stale answer.
    const std::string sName = GetUserLocaleName(pszCategoryVariable);
    if (IsPlainLocaleName(sName))
        return std::nullopt;
    // The lock is held while fnRead runs, so threads asking for the same name at once load it a
    // single time. fnRead must not re-enter this instantiation, because std::mutex is not
    // recursive.
    const std::lock_guard<std::mutex> oGuard(s_oLock);
    const auto oKey = std::make_pair(std::string(pszCategoryVariable), sName);
    const auto it = s_oAnswers.find(oKey);
    if (it != s_oAnswers.end())
        return it->second;
    // An empty answer is stored too, so a locale that failed to load is not tried again.
    const std::optional<T> oAnswer = fnRead(sName.c_str());
    s_oAnswers.emplace(oKey, oAnswer);
    return oAnswer;
}

}  // namespace

std::string GetUserLocaleName(const char* pszCategoryVariable)
{
    for (const char* pszVariable : {"LC_ALL", pszCategoryVariable, "LANG"})
    {
        const char* pszValue = std::getenv(pszVariable);
        // A variable set to an empty text counts as unset, and the search goes on to the next one.
        if (pszValue != nullptr && *pszValue != '\0')
            return pszValue;
    }
    return std::string();
}

bool IsPlainLocaleName(const std::string& sName)
{
    // Searching backwards from position 0 tests the prefix alone: "C.UTF-8" is plain,
    // "ca_ES.UTF-8" is not.
    return sName.empty() || sName == "C" || sName == "POSIX" || sName.rfind("C.", 0) == 0;
}

std::optional<LocalePaper> GetLocalePaper(const char* pszLocale)
{
    const locale_t hLocale = ::newlocale(LC_PAPER_MASK, pszLocale != nullptr ? pszLocale : "",
                                         static_cast<locale_t>(nullptr));
    if (hLocale == static_cast<locale_t>(nullptr))
        return std::nullopt;
    LocalePaper oPaper;
    oPaper.iWidthMm = GetNumericItem(_NL_PAPER_WIDTH, hLocale);
    oPaper.iHeightMm = GetNumericItem(_NL_PAPER_HEIGHT, hLocale);
    ::freelocale(hLocale);
    return oPaper;
}

std::optional<LocalePaper> GetUserLocalePaper()
{
    return Remembered<LocalePaper>("LC_PAPER",
                                   [](const char* pszName) { return GetLocalePaper(pszName); });
}

std::optional<bool> UserLocaleMeasuresInMetric()
{
    return Remembered<bool>(
        "LC_MEASUREMENT",
        [](const char* pszName) -> std::optional<bool>
        {
            const locale_t hLocale =
                ::newlocale(LC_MEASUREMENT_MASK, pszName, static_cast<locale_t>(nullptr));
            if (hLocale == static_cast<locale_t>(nullptr))
                return std::nullopt;
            // The text belongs to the locale object, so its first byte is taken before freelocale.
            // A null pointer becomes 0, which the test for 1 or 2 turns into an empty answer.
            const char* pszMeasurement = ::nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, hLocale);
            const int iMeasurement =
                pszMeasurement != nullptr ? static_cast<unsigned char>(pszMeasurement[0]) : 0;
            ::freelocale(hLocale);
            if (iMeasurement != 1 && iMeasurement != 2)
                return std::nullopt;
            return iMeasurement == 1;
        });
}

std::optional<int> GetUserLocaleCallingCode()
{
    return Remembered<int>(
        "LC_TELEPHONE",
        [](const char* pszName) -> std::optional<int>
        {
            const locale_t hLocale =
                ::newlocale(LC_TELEPHONE_MASK, pszName, static_cast<locale_t>(nullptr));
            if (hLocale == static_cast<locale_t>(nullptr))
                return std::nullopt;
            const char* pszPrefix = ::nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, hLocale);
            // A calling code has one to four digits ("1", "36", "420").
            int iCode = 0;
            int cDigits = 0;
            // Reading up to five digits, one more than allowed, lets the check below refuse a
            // longer prefix while iCode stays at 99999 or less. For "36" it goes 3, then 3 * 10 +
            // 6 = 36; a null or non-numeric prefix leaves cDigits at 0.
            for (const char* psz = pszPrefix;
                 psz != nullptr && *psz >= '0' && *psz <= '9' && cDigits < 5; ++psz, ++cDigits)
                iCode = iCode * 10 + (*psz - '0');
            ::freelocale(hLocale);
            if (cDigits == 0 || cDigits > 4)
                return std::nullopt;
            return iCode;
        });
}

}  // namespace platform
