// User: the per-user locations of the driver's data in the registry and the
// operations on the values kept there.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

/// A small value object created on the caller's stack for one piece of work.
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
/// answer), removals are silent.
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

    /// The key path of a subpath in the user's area, or in the spooler's
    /// low-integrity area.
    CVString BuildRegistryPath(const CVString& sSubPath, bool fVersionFolder,
                               bool fSpoolersArea) const;

    /// The bytes of the value, or a copy of the default when the key cannot be
    /// opened or the value read.
    ByteBuffer GetUserDataBytesFromRegistry(const CVString& sSubPath, const CVString& sName,
                                            const ByteBuffer& oDefault, bool fVersionFolder,
                                            bool fSpoolersArea) const;
    /// The first four bytes of the value as a number, or the default.
    LONG GetUserDataLongFromRegistry(const CVString& sSubPath, const CVString& sName, LONG lDefault,
                                     bool fVersionFolder) const;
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

    /// Removes the value; silent.
    void DeleteUserDataInRegistry(const CVString& sSubPath, const CVString& sName,
                                  bool fVersionFolder) const;
    /// Removes the key when it has no subkeys; silent.
    void DeleteUserKeyInRegistry(const CVString& sSubPath, bool fVersionFolder) const;

private:
    CVString m_sRegComponent;
    HKEY m_hCurrentHive;
    HKEY m_hSavedHive;
    bool m_bUseLowIntegrityKey = false;
};
