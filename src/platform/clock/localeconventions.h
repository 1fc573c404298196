// The user's locale conventions that paper and units follow: the locale's
// paper, its measurement system and its country's calling code, read from the
// C library's locale data of the categories that hold them.
#pragma once

#include "platform/exports.h"

#include <optional>
#include <string>

namespace platform
{

/// The name of the user's locale for one category as the C library chooses
/// it: LC_ALL, else the category's own variable (`pszCategoryVariable`, such
/// as "LC_PAPER"), else LANG; empty when none is set.
QDPLATFORM_API std::string GetUserLocaleName(const char* pszCategoryVariable);

/// Whether a locale name names no locale of its own: empty, "C", "POSIX" or
/// "C.<codeset>". Such a user has the conventions of the user default locale,
/// US English.
QDPLATFORM_API bool IsPlainLocaleName(const std::string& sName);

/// A paper in whole millimetres, as LC_PAPER gives it.
struct QDPLATFORM_API LocalePaper
{
    int iWidthMm = 0;
    int iHeightMm = 0;
    /// Whether it is Letter (216 x 279 mm), the paper of the inch-based sizes.
    bool IsLetter() const { return iWidthMm == 216 && iHeightMm == 279; }
};

/// The paper of the locale named `pszLocale` ("" for the one the environment
/// chooses), through a locale object of its own: the process's locale is
/// never set or read. Empty when the locale cannot be loaded.
QDPLATFORM_API std::optional<LocalePaper> GetLocalePaper(const char* pszLocale);

/// The paper of the user's paper locale (LC_ALL, LC_PAPER, LANG). Empty for a
/// plain locale or one that is not installed. Each locale name is loaded once
/// per process (a load reads files, and the C library keeps a little of each).
QDPLATFORM_API std::optional<LocalePaper> GetUserLocalePaper();

/// Whether the user's measurement locale (LC_ALL, LC_MEASUREMENT, LANG)
/// measures in the metric system (LC_MEASUREMENT's `measurement` 1) rather
/// than in US units (2). Empty for a plain locale or one that is not installed.
QDPLATFORM_API std::optional<bool> UserLocaleMeasuresInMetric();

/// The international calling code of the country of the user's telephone
/// locale (LC_ALL, LC_TELEPHONE, LANG): LC_TELEPHONE's `int_prefix`, 36 for
/// hu_HU, 1 for en_US. Empty for a plain locale, one that is not installed or
/// one that gives no number.
QDPLATFORM_API std::optional<int> GetUserLocaleCallingCode();

}  // namespace platform
