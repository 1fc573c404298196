// The user's locale for the tests of locale formats: LC_ALL (and LOCPATH, the
// folder of locales built for the test) set for a scope, the process's own
// settings restored afterwards; and a locale built from the C library's
// locale sources with localedef, so that tests need no locale installed.
#pragma once

#include "support/toolrunner.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testlocale
{

/// Builds `sName` ("de_DE") in UTF-8 into `oFolder` (as "de_DE.UTF-8");
/// false when localedef is missing or cannot build it.
inline bool BuildLocale(const std::filesystem::path& oFolder, const std::string& sName)
{
    if (!toolrunner::IsToolInstalled("localedef"))
        return false;
    std::filesystem::create_directories(oFolder);
    const std::filesystem::path oOut = oFolder / (sName + ".UTF-8");
    // localedef warns (and exits 1) over details of some sources; what it
    // wrote is what counts.
    toolrunner::RunTool("localedef -i '" + sName + "' -f UTF-8 " + toolrunner::Quoted(oOut) +
                        " >/dev/null 2>&1");
    return std::filesystem::exists(oOut / "LC_TIME");
}

/// Sets LC_ALL (and LOCPATH when given) while it lives.
class ScopedUserLocale
{
public:
    explicit ScopedUserLocale(const char* pszLocale, const char* pszLocalePath = nullptr)
        : m_osAll(Saved("LC_ALL")), m_osPath(Saved("LOCPATH"))
    {
        Set("LC_ALL", pszLocale);
        Set("LOCPATH", pszLocalePath);
    }
    ~ScopedUserLocale()
    {
        Set("LC_ALL", m_osAll ? m_osAll->c_str() : nullptr);
        Set("LOCPATH", m_osPath ? m_osPath->c_str() : nullptr);
    }
    ScopedUserLocale(const ScopedUserLocale&) = delete;
    ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

private:
    static std::optional<std::string> Saved(const char* pszName)
    {
        const char* psz = std::getenv(pszName);
        return psz != nullptr ? std::optional<std::string>(psz) : std::nullopt;
    }
    static void Set(const char* pszName, const char* pszValue)
    {
        if (pszValue != nullptr)
            setenv(pszName, pszValue, 1);
        else
            unsetenv(pszName);
    }

    std::optional<std::string> m_osAll;
    std::optional<std::string> m_osPath;
};

}  // namespace testlocale
