// User: the per-user locations of the driver's data in the registry and the
// operations on the values kept there.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <vector>

/// A small value object created on the caller's stack for one piece of work.
/// Also names the per-user and low-integrity folders and the per-printer cache
/// locations, and answers the user's name, domain, logon time and the
/// administrator tests.
/// Holds the registry component (the key below "Software\Velkor\",
/// "PrinterDriver" unless named), the hive the operations use, the hive
/// chosen at construction or by `SetHKEY`, and whether versioned paths lead to
/// the low-integrity key. Never throws except `std::bad_alloc`.
///
/// The data operations work on the key "Software\Velkor\" + component + "\"
/// (+ "V5.0\" with the version folder) + subpath under the current hive, or,
/// with the spooler's area, the spooler's low-integrity key + subpath.
/// Registry failures never escape: reads answer their default or false, writes
/// answer whether they succeeded (the callers that must not be told drop the
/// answer), removals are silent; the enumerations raise `ExceptionUserFailure`.
/// While the current hive is HKEY_LOCAL_MACHINE and the library runs in the
/// spooler, every operation drops the client's impersonation for its own
/// length (RevertToPrinterSelfWrapper) and puts it back before it returns.
class QDSUPPORT_API User
{
public:
    /// The hive is the one `VelkorUtilities::GetRegistryHiveByContext` chooses.
    explicit User(const CVString& sComponent = CVString(u"PrinterDriver"));
    User(HKEY hHive, const CVString& sComponent);
    virtual ~User() = default;

    /// The current and the saved hive both become `hHive`; the low-integrity
    /// mode stays as it is.
    void SetHKEY(HKEY hHive);
    void SetRegComponent(const CVString& sComponent) { m_sRegComponent = sComponent; }
    /// True makes HKEY_LOCAL_MACHINE the current hive; false restores the saved one.
    void SetUseLowIntegrityAccessibleRegistryKey(bool bUse);
    bool GetUseLowIntegrityAccessibleRegistryKey() const { return m_bUseLowIntegrityKey; }
    HKEY GetHKEY() const { return m_hCurrentHive; }
    const CVString& GetRegComponent() const { return m_sRegComponent; }

    /// "Software\Velkor\PrinterDriver\", with "V5.0\" after it when versioned.
    static CVString GetUserBasePathFromRegistry(bool bWithVersion);
    /// "Software\Velkor\" + component + "\", with "V5.0\" after it when versioned.
    CVString GetCurrentUserBasePath(bool bVersionFolder) const;
    /// "Software\Velkor\PrinterDriver\V5.0\Low\S-1-5-XX\": the low-integrity
    /// area of the system accounts the spooler runs as.
    static CVString GetSpoolersLowIntegrityRegKeyName();

    /// "Software\Velkor\PrinterDriver\V5.0\Low\" + the thread owner's key
    /// name + "\": the low-integrity area of the user the thread acts for.
    static CVString GetCurrentUsersLowIntegrityRegKeyName();
    /// The common application-data folder + "\Velkor\PrinterDriver\V5.0\Low\"
    /// + the thread owner's key name + "\"; with `fCreate` the base folder is
    /// set up first when missing and the user's folder made.
    static CVString GetCurrentUsersLowIntegrityFolderPath(bool fCreate);

    /// The key path of a subpath: the spooler's low-integrity area; else, with
    /// the low-integrity mode on and the version folder, the current user's
    /// low-integrity area; else the user's area (versioned as asked).
    CVString BuildRegistryPath(const CVString& sSubPath, bool fVersionFolder,
                               bool fSpoolersArea) const;

    /// The per-printer key in the current user's low-integrity area, always
    /// under HKEY_LOCAL_MACHINE; the printer's name is read through the
    /// handle when `pszPrinterName` is null or empty.
    static void GetCurrentUsersRegKeyNameForPrinter(HANDLE hPrinter, const char16_t* pszPrinterName,
                                                    HKEY& hHive, CVString& sKeyName);
    /// That key + "\PtPcCache".
    static void GetCurrentUsersRegKeyForPtPcCache(HANDLE hPrinter, const char16_t* pszPrinterName,
                                                  HKEY& hHive, CVString& sKeyName);
    /// That key + "\MergedDms" (both DEVMODE caches share it).
    static void GetCurrentUsersRegKeyForDevmode1stLevelCache(HANDLE hPrinter,
                                                             const char16_t* pszPrinterName,
                                                             HKEY& hHive, CVString& sKeyName);
    static void GetCurrentUsersRegKeyForDevmodeMergeCache(HANDLE hPrinter,
                                                          const char16_t* pszPrinterName,
                                                          HKEY& hHive, CVString& sKeyName);
    static CVString GetPtPcCacheEntriesRegSubKeyName() { return u"Entries"; }
    static CVString GetDevmode1stLevelCacheEntriesRegSubKeyName() { return u"1stLevel"; }
    static CVString GetDevmodeMergeCacheEntriesRegSubKeyName() { return u"2ndLevel"; }
    /// The print-ticket cache folder: `pszFolder` (or, when null or empty,
    /// the current user's low-integrity folder) + the converted printer name
    /// + "\ptpc\"; made when `fCreate`. `lError` is set to 0.
    static CVString GetCurrentUsersFolderPathForPtPcCache(HANDLE hPrinter,
                                                          const CVString& sPrinterName,
                                                          bool fCreate, long& lError,
                                                          const char16_t* pszFolder);
    /// The merge cache file of a cache key: the folder (the low-integrity base
    /// folder + `pszFolderName` + "\", else the current user's low-integrity
    /// folder) + key + "\2ndLevelDm\" + "l2c_<hash in hex>.tmp". The user name
    /// and the reserved text take no part.
    static CVString GetCurrentUsersDevmodeMergeCacheFileName(const CVString& sCacheKey,
                                                             const char16_t* pszUserName,
                                                             const char16_t* pszFolderName,
                                                             const char16_t* pszReserved,
                                                             bool fCreate);

    /// Set up at installation: the low-integrity base folder (emptied and
    /// made again) and the base key, each granting the built-in Users and
    /// the network service their rights at low integrity. True only when all
    /// of it succeeded.
    static bool CreateBaseLowIntegrityFolderPathAndSetAccessControl();
    static bool CreateBaseLowIntegrityRegSubkeyAndSetAccessControl();

    /// The bytes of the value, or a copy of the default when the key cannot be
    /// opened or the value read.
    ByteBuffer GetUserDataBytesFromRegistry(const CVString& sSubPath, const CVString& sName,
                                            const ByteBuffer& oDefault, bool fVersionFolder,
                                            bool fSpoolersArea) const;
    /// The first four bytes of the value as a number, or the default.
    LONG GetUserDataLongFromRegistry(const CVString& sSubPath, const CVString& sName, LONG lDefault,
                                     bool fVersionFolder) const;
    /// The string, or the default when the key or value is missing.
    CVString GetUserDataStringFromRegistry(const CVString& sSubPath, const CVString& sName,
                                           const CVString& sDefault, bool fVersionFolder) const;
    /// The Boolean, or the default.
    bool GetUserDataBooleanFromRegistry(const CVString& sSubPath, const CVString& sName,
                                        bool fDefault, bool fVersionFolder) const;
    /// Whether the value exists; false when the key cannot be opened.
    bool DoesUserDataExistInRegistry(const CVString& sSubPath, const CVString& sName,
                                     bool fVersionFolder, bool fSpoolersArea) const;

    /// Create the key when missing and write the value (REG_BINARY, REG_SZ,
    /// REG_DWORD); false when that fails. The third argument has no effect.
    bool StoreUserDataBytesInRegistry(const CVString& sSubPath, const CVString& sName, bool fUnused,
                                      const ByteBuffer& oData, bool fVersionFolder) const;
    bool StoreUserDataStringInRegistry(const CVString& sSubPath, const CVString& sName,
                                       bool fUnused, const CVString& sData,
                                       bool fVersionFolder) const;
    bool StoreUserDataLongInRegistry(const CVString& sSubPath, const CVString& sName, bool fUnused,
                                     LONG lData, bool fVersionFolder) const;

    bool StoreUserDataBooleanInRegistry(const CVString& sSubPath, const CVString& sName,
                                        bool fUnused, bool fData, bool fVersionFolder) const;

    /// The machine-hive twins: under HKEY_LOCAL_MACHINE whatever the current
    /// hive, the path built the same way (not the spooler's area).
    bool StoreDataStringInHklmRegistry(const CVString& sSubPath, const CVString& sName,
                                       bool fUnused, const CVString& sData,
                                       bool fVersionFolder) const;
    bool StoreDataLongInHklmRegistry(const CVString& sSubPath, const CVString& sName, bool fUnused,
                                     LONG lData, bool fVersionFolder) const;
    CVString GetDataStringFromHklmRegistry(const CVString& sSubPath, const CVString& sName,
                                           const CVString& sDefault, bool fVersionFolder) const;
    LONG GetDataLongFromHklmRegistry(const CVString& sSubPath, const CVString& sName, LONG lDefault,
                                     bool fVersionFolder) const;

    /// The names of the key's subkeys or values (the vector cleared first;
    /// empty when the key does not open). A failing enumeration raises
    /// `ExceptionUserFailure`.
    void EnumUserKeyNames(const CVString& sSubPath, std::vector<CVString>& vsNames,
                          bool fVersionFolder) const;
    void EnumUserValueNames(const CVString& sSubPath, std::vector<CVString>& vsNames,
                            bool fVersionFolder) const;

    /// Removes the value; silent.
    void DeleteUserDataInRegistry(const CVString& sSubPath, const CVString& sName,
                                  bool fVersionFolder) const;
    /// Removes the key when it has no subkeys; silent.
    void DeleteUserKeyInRegistry(const CVString& sSubPath, bool fVersionFolder) const;

    // ---- names and folders ----------------------------------------------------

    /// The name or logon domain of the user the thread acts for; true on
    /// success, the output unchanged on failure.
    static bool GetCurrentUserName(CVString& sName);
    static bool GetCurrentUsersDomain(CVString& sDomain);
    /// The user's name; empty on failure.
    static CVString GetUserNameW();
    /// The DNS domain of the user's canonical name; false when the user has
    /// none (local accounts).
    static bool GetFullyQualifyDomainName(CVString& sName);
    /// What GetFullyQualifyDomainName keeps of a canonical name: the part
    /// before the first "/" when one stands after the first character.
    static CVString DomainOfCanonicalName(const CVString& sCanonicalName);
    /// The shell folder of a CSIDL (personal 5, application data 0x1A, local
    /// application data 0x1C, common application data 0x23); the Windows
    /// folder for any other.
    CVString GetPersonalFolderPath(int iCsidl) const;
    CVString GetPersonalFolder() const { return GetPersonalFolderPath(0x0005); }
    CVString GetUserApplicationDirectory() const { return GetPersonalFolderPath(0x001A); }
    static CVString GetTempFolderPath();
    /// A new, empty, unique file in the temporary folder ("OBT" and a unique
    /// part); empty when none can be made.
    static CVString GetTempFileNameW();
    static CVString GetFullComputerName();
    /// The profile folder of the process's user; raises `ExceptionUserFailure`
    /// when it cannot be had.
    CVString GetUserProfileDirectory() const;
    /// The logon time of the current user's interactive session; false for a
    /// null output, an unknown user, or no session of that user.
    static bool GetCurrentUserLogonTime(FILETIME* pftLogonTime);
    /// Whether the thread's effective token is in the built-in Administrators.
    static bool IsThreadRunningAsAdmin();
    /// Whether the process's user is an administrator, also behind a split
    /// (filtered) logon.
    static bool IsUserAdmin();

private:
    CVString m_sRegComponent;
    HKEY m_hCurrentHive;
    HKEY m_hSavedHive;
    bool m_bUseLowIntegrityKey = false;
};
