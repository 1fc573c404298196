// OperatingSystem: the questions about the running system that the support
// library's text utilities and printing-environment facades ask.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// A facade created on the caller's stack around one question. The system
/// reports itself as Windows 10.0 (build 19045), whose behaviour the
/// libraries' version tests then select.
class QDSUPPORT_API OperatingSystem
{
public:
    /// The version the platform reports.
    static constexpr DWORD s_dwMajorVersion = 10;
    static constexpr DWORD s_dwMinorVersion = 0;

    /// Records the ANSI code page and the user's default language; cannot fail.
    OperatingSystem();
    virtual ~OperatingSystem() = default;

    /// Whether the running version is later than major.minor in its major
    /// number, or equal in it with a minor number of at least `dwMinor`.
    static bool IsOsVersionGreaterThanOrEqual(DWORD dwMajor, DWORD dwMinor);

    /// The file name of the calling process's executable; with `bFullPath`
    /// its full path. Empty when it cannot be had.
    CVString GetNameOfModule(bool bFullPath) const;

    /// Removes the last character when it is a backslash.
    static void RemoveTrailingBackslashIfPresent(CVString& sPath);

    /// The Windows system folder ("C:\Windows\System32").
    static CVString GetSystemDirectoryW();

    UINT GetAnsiCodePage() const { return m_uiAnsiCodePage; }
    WORD GetUserDefaultLanguage() const { return m_wUserDefaultLanguage; }

private:
    UINT m_uiAnsiCodePage;        ///< 1252: Windows-1252 is the ANSI code page
    WORD m_wUserDefaultLanguage;  ///< 0x0409, English (United States)
};
