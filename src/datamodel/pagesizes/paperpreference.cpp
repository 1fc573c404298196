#include "datamodel/pagesizes/paperpreference.h"

#include <cstdint>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <map>
#include <mutex>
#include <string>

namespace
{

/// LC_PAPER items are numbers carried in the pointer that nl_langinfo_l returns.
int GetPaperItem(nl_item eItem, locale_t hLocale)
{
    const char* pszItem = nl_langinfo_l(eItem, hLocale);
    return static_cast<int>(reinterpret_cast<std::intptr_t>(pszItem));
}

}  // namespace

bool PaperPreference::GetLocalePaperSize(const char* pszLocale, int& iWidthMm, int& iHeightMm)
{
    locale_t hLocale = newlocale(LC_PAPER_MASK, pszLocale != nullptr ? pszLocale : "", nullptr);
    if (hLocale == nullptr)
        return false;
    iWidthMm = GetPaperItem(_NL_PAPER_WIDTH, hLocale);
    iHeightMm = GetPaperItem(_NL_PAPER_HEIGHT, hLocale);
    freelocale(hLocale);
    return true;
}

bool PaperPreference::DoesLocalePreferLetterSizes(const char* pszLocale)
{
    int iWidth = 0;
    int iHeight = 0;
    if (!GetLocalePaperSize(pszLocale, iWidth, iHeight))
        return false;
    return iWidth == 216 && iHeight == 279;
}

std::string PaperPreference::GetUserPaperLocaleName()
{
    // The order in which the C library chooses a category's locale.
    for (const char* pszVariable : {"LC_ALL", "LC_PAPER", "LANG"})
    {
        const char* pszValue = std::getenv(pszVariable);
        if (pszValue != nullptr && *pszValue != '\0')
            return pszValue;
    }
    return "C";
}

bool PaperPreference::UseEnglishPaperSizes()
{
    // Loading a locale costs file reads (and the C library keeps a little of
    // every load), so each locale name is asked once per process.
    static std::mutex s_oLock;
    static std::map<std::string, bool> s_oAnswers;
    const std::string sLocale = GetUserPaperLocaleName();
    const std::lock_guard<std::mutex> oGuard(s_oLock);
    const auto it = s_oAnswers.find(sLocale);
    if (it != s_oAnswers.end())
        return it->second;
    const bool fLetter = DoesLocalePreferLetterSizes(sLocale.c_str());
    s_oAnswers.emplace(sLocale, fLetter);
    return fLetter;
}
