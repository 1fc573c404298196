// OperatingSystem: what the driver needs to know about the machine and the
// process it runs in (version, locale conventions, sessions, lowered rights)
// and the file, folder and module operations its callers share.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <vector>

class StaticLibCriticalResource;

/// A facade created on the caller's stack around one question; many of its
/// operations are static. The system reports itself as Windows 10.0 (build
/// 19045), a 64-bit workstation without a service pack text, whose behaviour
/// the libraries' version tests then select.
///
/// The per-object caches are unlocked (one object, one thread); the
/// process-wide answers are computed once. Only LoadModule (raising form) and
/// GetFileLanguage throw, `ExceptionOperatingSystemFailure` with an empty
/// message; everything else answers false, 0, -1, an empty text or null.
///
/// Version information of a file is the custom resource of integer type 16,
/// integer name 1 of the module (platform/windows/moduleresources.h), laid
/// out as: offset 0, 4 bytes: signature 0xFEEF04BD; 4, 4 bytes: file version,
/// most significant double word (major << 16 | minor); 8, 4 bytes: least
/// significant double word (build << 16 | revision); 12, 4 bytes: the first
/// translation (language in the low, code page in the high 16 bits). All
/// little-endian. A module without it has no version information.
class QDSUPPORT_API OperatingSystem
{
public:
    /// The version the platform reports.
    static constexpr DWORD s_dwMajorVersion = 10;
    static constexpr DWORD s_dwMinorVersion = 0;
    static constexpr DWORD s_dwBuildNumber = 19045;

    /// The operating systems `GetCurrentOS` tells apart; stored by callers;
    /// never renumber.
    enum OperatingSystemType
    {
        OS_UNKNOWN = 0,  ///< also: ask for the current one
        OS_WIN2000 = 3,
        OS_WINXP32 = 4,
        OS_WINXP64 = 5,
        OS_WINSERVER2003_32 = 6,
        OS_WINSERVER2003_64 = 7,
        OS_VISTA32 = 8,
        OS_VISTA64 = 9,
        OS_WIN7_32 = 10,
        OS_WIN7_64 = 11,
        OS_WINSERVER2008_32 = 12,
        OS_WINSERVER2008_64 = 13,
        OS_WIN8_32 = 14,
        OS_WIN8_64 = 15,
        OS_WINSERVER2012_32 = 16,
        OS_WINSERVER2012_64 = 17,
        OS_NEWER = 18,
        OS_OTHER = 19,
    };

    /// Product types of the extended version information.
    static constexpr BYTE VER_NT_WORKSTATION = 1;
    static constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
    static constexpr BYTE VER_NT_SERVER = 3;

    /// Records the ANSI code page and the user's default language; cannot fail.
    OperatingSystem();
    /// Releases the object's module (UnloadModule).
    virtual ~OperatingSystem();
    OperatingSystem(const OperatingSystem&) = delete;
    OperatingSystem& operator=(const OperatingSystem&) = delete;

    // ---- versions -----------------------------------------------------------

    /// Whether the running version is later than major.minor in its major
    /// number, or equal in it with a minor number of at least `dwMinor`.
    static bool IsOsVersionGreaterThanOrEqual(DWORD dwMajor, DWORD dwMinor);
    /// Tests only: the version the version tests see (major 0 gives back the
    /// platform's). The current OS type is not recomputed.
    static void SetVersionForTesting(DWORD dwMajor, DWORD dwMinor);
    /// Tests only: the type `GetCurrentOS` answers (OS_UNKNOWN computes it
    /// again).
    static void SetCurrentOsForTesting(OperatingSystemType eType);
    static bool IsOsVersionVistaOrLater() { return IsOsVersionGreaterThanOrEqual(6, 0); }
    static bool IsOsVersionWin7OrLater() { return IsOsVersionGreaterThanOrEqual(6, 1); }
    static bool IsOsVersionWin8OrLater() { return IsOsVersionGreaterThanOrEqual(6, 2); }
    static bool IsOsVersionWinXPorOnwards() { return IsOsVersionGreaterThanOrEqual(5, 0); }
    static bool IsOsVersionXPSP3OrLater();
    static bool IsOsVersionXP64BitSP2();
    /// Whether the service-pack text contains `sText` (there is none here).
    static bool CSDVersionContainsString(const CVString& sText);
    /// "Windows %d.%d, build %u (%d bit)" (with " with %s" and the service
    /// pack when there is one).
    static CVString GetDisplayableOsVersion();
    /// True on a 64-bit operating system (also in a 32-bit process).
    static bool Is64BitProcess();
    /// Whether the product type is a server or domain controller.
    static bool IsServerOS(bool fDefault = false);
    /// The current operating system, computed once per process.
    static OperatingSystemType GetCurrentOS();
    /// The type of a version: major, minor, product type, 64-bit.
    static OperatingSystemType ComputeOsType(DWORD dwMajor, DWORD dwMinor, BYTE bProductType,
                                             bool f64Bit);
    /// The name of the type ("Win7_64"); 0 names the current one; "Other" for
    /// numbers without a name.
    static CVString GetOSEnumAsString(OperatingSystemType eType);
    /// Whether the name of the type (0: the current one) occurs in `sList`;
    /// with `fListed` false, whether it does not.
    static bool IsOSSupported(const CVString& sList, bool fListed, OperatingSystemType eType);
    /// The Internet Explorer version from HKLM "Software\Microsoft\Internet
    /// Explorer\" "Version", read once per object; true when all four parts
    /// were there.
    bool GetInternetExplorerVersion(WORD& wMajor, WORD& wMinor, WORD& wBuild, WORD& wSubBuild);

    // ---- the user's conventions ---------------------------------------------

    /// True when the user prints on Letter-based sizes: the paper of the
    /// user's paper locale (LC_PAPER) is Letter; for a user without a locale,
    /// or whose locale is not installed, the country rule of
    /// IsEnglishPaperSizeCountry on GetUserCountryCode. Cached per object.
    bool UseEnglishPaperSizes();
    /// The answer of UseEnglishPaperSizes, not cached.
    static bool IsEnglishPaperSizeLocale();
    /// The country rule: calling codes 0 to 2, 50 to 59 and 500 to 599 (the
    /// Americas) use Letter-based sizes.
    static bool IsEnglishPaperSizeCountry(int iCountryCode);
    /// True when the user's measurement locale (LC_MEASUREMENT) is metric;
    /// without a locale, or with one not installed, every country but the
    /// United States, Liberia and Myanmar. Cached per object.
    bool IsMetricCountry();
    /// The answer of IsMetricCountry, not cached.
    static bool IsMetricLocale();
    bool IsHighContrastAccessibilityEnabled();  ///< no accessibility settings here: false
    bool IsUiThemeEnabled();                    ///< the theme library's answer; false without it
    /// The country calling code of the user's locale: LC_TELEPHONE's
    /// international prefix of the locale of LC_ALL, LC_TELEPHONE or LANG
    /// (POSIX precedence); 1 when none can be had (no locale, "C", a locale
    /// not installed), as a failing locale query counts. A code set with
    /// OverrideUserCountryCode wins.
    static int GetUserCountryCode();
    /// Makes GetUserCountryCode answer `iCode` in every thread, and the paper
    /// and measurement answers follow that country instead of the locale (for
    /// tests); a negative code returns to the locale.
    static void OverrideUserCountryCode(int iCode);
    /// True when the user's time format (LC_TIME's `T_FMT`, the locale of
    /// LC_ALL, LC_TIME and LANG) shows the hour on a 24-hour clock ("%H",
    /// "%k", "%T" or "%R"); false for a 12-hour format or when the locale
    /// cannot be had. A choice set with OverrideTwentyFourHourClock wins.
    static bool UsesTwentyFourHourClock();
    /// Makes UsesTwentyFourHourClock answer 0 (false) or 1 (true) in every
    /// thread (for tests); a negative choice returns to the locale.
    static void OverrideTwentyFourHourClock(int iChoice);

    // ---- sessions and rights ------------------------------------------------

    /// The client protocol of the process's session (0 console, 1 ICA, 2
    /// RDP); -1 when the session cannot be asked.
    static int GetTerminalServicesClientProtocol();
    /// The process's session id; -1 when it cannot be asked.
    static long GetTerminalServicesSessionId();
    static bool IsTerminalServicesOrCitrixSession()
    {
        return GetTerminalServicesClientProtocol() >= 0;
    }
    static bool IsRdpTerminalServicesConsoleSession()
    {
        return GetTerminalServicesClientProtocol() == 0;
    }
    static bool IsIcaCitrixSession() { return GetTerminalServicesClientProtocol() == 1; }
    static bool IsRdpTerminalServicesSession() { return GetTerminalServicesClientProtocol() == 2; }
    /// Whether the executable is "cpsvc.exe", ignoring case.
    static bool IsCitrixCpsvcProcess();
    /// True when the calling thread may not write HKEY_CURRENT_USER: the
    /// registry refuses it, or the thread's token is below the hive's
    /// integrity level.
    static bool IsThreadWithLowPermissions();
    /// The thread may write HKEY_CURRENT_USER and is no protected-mode browser.
    static bool IsOkToWriteToHkcu();
    /// Whether the process is a browser in protected mode; computed once.
    static bool IsIeProtectedModeProcess();

    /// Brings the window to the top (with `iTopmost` non-zero: makes it
    /// topmost, neither moved nor sized) and makes it the foreground window;
    /// answers whether that succeeded. Input queues are not shared between
    /// threads here, so there is nothing to attach for a window of another
    /// thread.
    static BOOL SetForegroundWindowAcrossProcesses(HWND hWindow, int iTopmost);

    // ---- modules ------------------------------------------------------------

    /// Releases the current module, then loads `sName`; raising: a module
    /// still in use by another holder, or a load that fails, throws.
    HINSTANCE LoadModule(const CVString& sName, bool fRaise);
    HINSTANCE LoadModule(const CVString& sName) { return LoadModule(sName, true); }
    /// For the object's own module: one use less, freed at 0; another handle
    /// is freed at once.
    void UnloadModule(HINSTANCE hModule);
    void UnloadModule();
    /// The module, with one use more.
    HINSTANCE GetCurrentModule();
    /// One use less, without freeing.
    void ReleaseModule();
    int GetModuleUseCount() const { return m_iModuleUseCount; }

    /// The file name of the module (null: the process's executable), the full
    /// path or only the file name. Empty when it cannot be had.
    static CVString GetNameOfModule(HINSTANCE hModule, bool bFullPath);
    /// GetNameOfModule of the object's module (the executable when it has none).
    CVString GetNameOfModule(bool bFullPath) const;
    /// The full name up to, not including, the last "\".
    static CVString GetModulePath(HINSTANCE hModule);

    /// Reads the file's version record into the object, from the file's bytes
    /// (platform/modules/versionrecord.h: the file is never loaded, none of
    /// its code runs); null when it has none.
    const std::vector<BYTE>* GetFileVersionBlock(const CVString& sFile);
    /// The first translation (language low, code page high); throws
    /// `ExceptionOperatingSystemFailure` when there is none.
    DWORD GetFileLanguage(const CVString& sFile);
    /// The fixed file version as one number (major, minor, build, revision
    /// from the highest 16 bits down); false and 0 when there is none.
    bool GetFileVersion(const CVString& sFile, std::uint64_t& uiVersion);
    /// The same of a loaded module's file.
    bool GetFileVersion(HINSTANCE hModule, std::uint64_t& uiVersion);
    bool GetFileVersion(std::uint64_t& uiVersion);
    /// "a.b.c.d" of the version, or "??.??.??.??".
    CVString GetDisplayableFileVersion(const CVString& sFile);
    CVString GetDisplayableFileVersion(HINSTANCE hModule);

    // ---- files ------------------------------------------------------------

    static bool FileExists(const CVString& sPath);
    /// True when the path names a folder.
    static bool FolderExists(const CVString& sPath);
    /// True when the file cannot be opened for reading and writing.
    static bool IsFileInUse(const CVString& sPath);
    static bool DeleteFileW(const CVString& sPath);
    /// Sets or clears the read-only attribute (the hidden one does not exist here).
    static bool SetFileReadonlyHidden(const CVString& sPath, bool fSet);
    static bool FileIsReadOnly(const CVString& sPath);
    /// The time of the file's creation (the platform keeps the last write
    /// time only, which stands for it), of its last write, its size; false
    /// for a null output or a file that cannot be reached.
    static bool GetFileCreationTime(const CVString& sPath, FILETIME* pftTime);
    static bool GetFileModifiedTime(const CVString& sPath, FILETIME* pftTime);
    static bool GetFileSize(const CVString& sPath, ULARGE_INTEGER* puiSize);

    // ---- paths ------------------------------------------------------------

    static CVString GetTempPathW();  ///< ends in "\"
    static CVString GetWindowsDirectoryW();
    /// The Windows system folder ("C:\Windows\System32").
    static CVString GetSystemDirectoryW();
    /// The process's current folder in Windows form; the system folder when
    /// it lies outside the machine's drives.
    static CVString GetCurrentDirectoryW();
    static CVString GetComputerNameW();
    static CVString GetColorDirectoryPath();
    /// Adds "\" to a non-empty path that does not end in one.
    static void MakeSurePathEndsWithBackslash(CVString& sPath);
    /// Removes the last character when it is a backslash.
    static void RemoveTrailingBackslashIfPresent(CVString& sPath);
    /// folder + prefix + a new GUID in registry form + ".tmp".
    static CVString GetTempFileNameW(const CVString& sFolder, const CVString& sPrefix,
                                     UINT uiUnique);
    static CVString GetTempFileNameW(const CVString& sPrefix, UINT uiUnique);

    // ---- folders ------------------------------------------------------------

    /// True when the folder is created or exists; otherwise every level below
    /// the drive is created in turn; false at the first that cannot be made,
    /// and for a path that leads out of the machine root through a link.
    static bool CreateDirectoryW(const CVString& sPath);
    /// 1 on success, 0 on failure, -1 when only the final removal failed. A
    /// path of 3 characters or fewer, or one whose real folder lies outside
    /// the machine root, gives 0 and touches nothing. A link inside is
    /// removed as a link; what it points to is never touched. With
    /// `fSubfolders` false, subfolders stay (and so does the folder).
    static int DeleteDirectoryRecursively(CVString sFolder, bool fSubfolders);
    /// Deletes the entries matching `sPattern` and every subfolder, then the
    /// folder; refuses "." and ".." and folders outside the machine root.
    static bool DeleteDirectory(const CVString& sFolder, const CVString& sPattern);
    /// Deletes the folder or file with everything inside, silently; a link
    /// as a link; nothing whose real place lies outside the machine root.
    static bool DeleteDirectoryUsingShell(const CVString& sFolder);
    /// Copies a file or a folder with its contents, replacing what is there;
    /// links are copied as links; false for a target outside the machine root.
    static bool CopyFileOrDirectoryUsingShell(const CVString& sFrom, const CVString& sTo);
    /// Copies everything inside `sFrom` into `sTo`.
    static bool CopyDirectoryUsingShell(const CVString& sFrom, const CVString& sTo);
    /// Removes the folder after the caller has let go of it, even when the
    /// caller has ended: a process of its own waits two seconds, then removes
    /// the folder with everything inside (links as links). True when that
    /// process was started; false for a folder the remover refuses. The
    /// remover is a shell of the host rather than a library written to the
    /// temporary folder and run by a loader program, which this system has
    /// neither of.
    static bool DeleteDirUsingSelfDeletingDll(const CVString& sFolder);

    // ---- accessors ------------------------------------------------------------

    UINT GetAnsiCodePage() const { return m_uiAnsiCodePage; }
    UINT GetCodePage() const { return m_uiAnsiCodePage; }
    WORD GetLanguagePage() const { return m_wUserDefaultLanguage; }

private:
    static StaticLibCriticalResource& StaticLibLock();

    WORD m_awIeVersion[4] = {0, 0, 0, 0};  ///< major, minor, build, sub-build
    bool m_fIeVersionRead = false;
    bool m_fIeVersionComplete = false;
    int m_iEnglishPaperSizes = 0;  ///< 0 not yet asked, 1 no, 2 yes (and so the next three)
    int m_iMetricCountry = 0;
    int m_iHighContrast = 0;
    int m_iUiTheme = 0;
    HINSTANCE m_hModule = nullptr;
    int m_iModuleUseCount = 0;
    std::vector<BYTE> m_vbVersionInfo;
    UINT m_uiAnsiCodePage;        ///< 1252: Windows-1252 is the ANSI code page
    WORD m_wUserDefaultLanguage;  ///< 0x0409, English (United States)
};
