// PaperPreference: whether the user's locale prefers Letter-based or A4-based
// paper sizes, from the C library's LC_PAPER category.
#pragma once

#include "platform/exports.h"

#include <string>

/// Reads the paper size of a locale through a locale object of its own
/// (`newlocale` and `nl_langinfo_l`), so the process's locale is never
/// changed. Letter-based locales give a paper of 216 x 279 mm; every other
/// paper (A4 is 210 x 297 mm) counts as metric. Safe from any thread;
/// nothing throws.
class QDENGINE_API PaperPreference final
{
public:
    PaperPreference() = delete;

    /// Whether the user's locale prefers Letter-based sizes; false when the
    /// locale cannot be loaded. Each locale name is loaded once per process.
    static bool UseEnglishPaperSizes();
    /// The locale of the paper category as the C library chooses it: LC_ALL,
    /// else LC_PAPER, else LANG, else "C".
    static std::string GetUserPaperLocaleName();
    /// The same for the locale named `pszLocale` ("" for the user's locale).
    static bool DoesLocalePreferLetterSizes(const char* pszLocale);
    /// The paper of the locale named `pszLocale` in whole millimetres; false
    /// (outputs unchanged) when the locale cannot be loaded.
    static bool GetLocalePaperSize(const char* pszLocale, int& iWidthMm, int& iHeightMm);
};
