// Time-zone rules for the tests of local times: TZ set for a scope, the
// process's own setting (or its absence) restored afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testzone
{

/// Central European rules written out, so that tests do not depend on the
/// machine's zone database: UTC+1, daylight time UTC+2 from the last Sunday of
/// March 01:00 UTC to the last Sunday of October 01:00 UTC.
inline constexpr const char* kpszCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

/// Sets TZ while it lives; Use switches to other rules within the scope.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char* pszZone)
    {
        if (const char* pszSaved = std::getenv("TZ"))
            m_osSavedZone = pszSaved;
        Use(pszZone);
    }
    ~ScopedTimeZone()
    {
        if (m_osSavedZone)
            setenv("TZ", m_osSavedZone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

    void Use(const char* pszZone)
    {
        setenv("TZ", pszZone, 1);
        tzset();
    }

private:
    std::optional<std::string> m_osSavedZone;  ///< none: TZ was not set
};

}  // namespace testzone
