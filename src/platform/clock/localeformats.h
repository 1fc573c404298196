// The user's date and time formats: a calendar time written with the short
// date, the time format and the abbreviated weekday of the user's locale, as
// the print path's time stamps show them.
#pragma once

#include "platform/exports.h"

#include <ctime>
#include <string>

namespace platform
{

/// The parts of a calendar time in the user's locale formats. The user's
/// locale is the one the settings of the user's environment name for time
/// (LC_ALL, else LC_TIME, else LANG, as the C library reads them), its data
/// read through its own `locale_t`: the process's locale is never set or
/// read. A user without a locale ("C", "POSIX" or none), or whose locale is
/// not installed or not UTF-8, has the user default locale's formats: US
/// English ("1/2/2027", "3:04:05 PM", "3:04 PM", "Sat"). Texts are UTF-8.
struct QDPLATFORM_API UserTimeTexts
{
    std::string sShortDate;       ///< the short date
    std::string sTime;            ///< the time, with seconds
    std::string sShortTime;       ///< the short time: the time without its seconds
    std::string sAbbreviatedDay;  ///< the abbreviated weekday
};

/// `oTime` (broken down, local time) in the user's locale formats.
QDPLATFORM_API UserTimeTexts FormatUserTime(const std::tm& oTime);

/// The name of the user's time locale as the environment gives it; empty for
/// none.
QDPLATFORM_API std::string GetUserTimeLocaleName();

}  // namespace platform
