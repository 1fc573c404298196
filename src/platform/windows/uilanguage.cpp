// The user-interface language: a test's choice, else the environment's, else
// English (United States).
#include "platform/windows/uilanguage.h"

#include <atomic>
#include <cstdlib>

namespace platform
{

namespace
{

constexpr WORD s_wEnglishUnitedStates = 0x0409;

// Constant-initialised, so that it can be read before other globals live.
std::atomic<WORD> g_wTestingLanguage{0};

}  // namespace

WORD GetUserDefaultUILanguage()
{
    if (const WORD wTesting = g_wTestingLanguage.load(std::memory_order_relaxed); wTesting != 0)
        return wTesting;
    const char* pszValue = std::getenv("QD_UI_LANGUAGE");
    if (pszValue == nullptr || *pszValue == 0)
        return s_wEnglishUnitedStates;
    char* pszEnd = nullptr;
    const unsigned long ulValue = std::strtoul(pszValue, &pszEnd, 0);
    if (*pszEnd != 0 || ulValue == 0 || ulValue > 0xFFFF)
        return s_wEnglishUnitedStates;
    return static_cast<WORD>(ulValue);
}

void SetUserDefaultUILanguageForTesting(WORD wLanguage)
{
    g_wTestingLanguage.store(wLanguage, std::memory_order_relaxed);
}

}  // namespace platform
