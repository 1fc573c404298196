// User: the per-user locations of the driver's data. For now the registry
// path builders; the registry operations join them with the registry keys.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// A small value object created on the caller's stack for one piece of work.
/// Holds the registry component (the key below "Software\Velkor\",
/// "PrinterDriver" unless named), the hive the operations use, the hive
/// chosen at construction or by `SetHKEY`, and whether versioned paths lead to
/// the low-integrity key. Never throws except `std::bad_alloc`.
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

private:
    CVString m_sRegComponent;
    HKEY m_hCurrentHive;
    HKEY m_hSavedHive;
    bool m_bUseLowIntegrityKey = false;
};
