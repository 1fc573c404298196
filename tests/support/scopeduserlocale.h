// The user's locale for the tests of locale formats: LC_ALL set for a scope,
// the process's own setting restored afterwards; LOCPATH, the folder of the
// locales a test built from the C library's locale sources with localedef,
// so that tests need no locale installed.
#pragma once

#include "support/toolrunner.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

/// Sets LOCPATH to `oFolder` while it lives. With LOCPATH set, each
/// newlocale of the C library keeps its own copy of it, a few bytes never
/// freed: leak detection leaves out what is allocated meanwhile.
class ScopedLocalePath
{
public:
    explicit ScopedLocalePath(const std::filesystem::path& oFolder)
    {
        if (const char* psz = std::getenv("LOCPATH"))
            m_osSaved = psz;
        setenv("LOCPATH", oFolder.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~ScopedLocalePath()
    {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        if (m_osSaved)
            setenv("LOCPATH", m_osSaved->c_str(), 1);
        else
            unsetenv("LOCPATH");
    }
    ScopedLocalePath(const ScopedLocalePath&) = delete;
    ScopedLocalePath& operator=(const ScopedLocalePath&) = delete;

private:
    std::optional<std::string> m_osSaved;
};

/// Sets LC_ALL while it lives.
class ScopedUserLocale
{
public:
    explicit ScopedUserLocale(const std::string& sLocale) : m_osAll(Saved("LC_ALL"))
    {
        Set("LC_ALL", sLocale.c_str());
    }
    ~ScopedUserLocale() { Set("LC_ALL", m_osAll ? m_osAll->c_str() : nullptr); }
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
};

}  // namespace testlocale
