#include "datamodel/pagesizes/paperpreference.h"

#include <cstdint>
#include <langinfo.h>
#include <locale.h>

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

bool PaperPreference::UseEnglishPaperSizes()
{
    return DoesLocalePreferLetterSizes("");
}
