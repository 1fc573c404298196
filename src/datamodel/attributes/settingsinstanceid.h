// SettingsInstanceId: which of the data model's settings sets an operation
// addresses: current settings, defaults, capabilities, ... or any of them.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

namespace DataModelIds
{

/// A settings set of the data model. Stored with notifications and
/// observers; never renumber.
enum SettingsEnum : std::int32_t
{
    SETTINGS_ANY = 23001,  ///< the wildcard, parent of every other set
    SETTINGS_CURRENT = 23002,
    SETTINGS_DEFAULT = 23003,
    SETTINGS_CAPABILITIES = 23004,
    SETTINGS_SUPPLEMENTAL_DEFAULT = 23005,
    SETTINGS_PRINTER_DEFAULT = 23006,
    SETTINGS_CBRS = 23007,  ///< the context-based restrictions
    SETTINGS_TEMP = 23008,
};

}  // namespace DataModelIds

/// A small value: one `SettingsEnum`, the wildcard 23001 by default. Nothing
/// throws.
class QDENGINE_API SettingsInstanceId
{
public:
    SettingsInstanceId() = default;
    SettingsInstanceId(DataModelIds::SettingsEnum eSettings)  // NOLINT(google-explicit-constructor)
        : m_eSettings(eSettings)
    {
    }

    bool IsWildcard() const { return m_eSettings == DataModelIds::SETTINGS_ANY; }
    bool HasParent() const { return !IsWildcard(); }
    /// The wildcard, whatever this set is.
    SettingsInstanceId GetParent() const { return SettingsInstanceId(); }
    /// Equal, or either side is the wildcard.
    bool IsEqualWithWildcards(const SettingsInstanceId& oOther) const
    {
        return m_eSettings == oOther.m_eSettings || IsWildcard() || oOther.IsWildcard();
    }
    /// Equal, or the argument is the wildcard.
    bool IsEqualWithWildcardsOnlyOnRight(const SettingsInstanceId& oOther) const
    {
        return m_eSettings == oOther.m_eSettings || oOther.IsWildcard();
    }

    bool operator==(const SettingsInstanceId& oOther) const
    {
        return m_eSettings == oOther.m_eSettings;
    }
    bool operator!=(const SettingsInstanceId& oOther) const { return !(*this == oOther); }
    bool operator<(const SettingsInstanceId& oOther) const
    {
        return m_eSettings < oOther.m_eSettings;
    }

    DataModelIds::SettingsEnum GetSettingsEnum() const { return m_eSettings; }
    /// "SETTINGS_ANY", "SETTINGS_CURRENT", ...; "UNKNOWN!" for other numbers.
    static CVString GetDebugDisplayString(DataModelIds::SettingsEnum eSettings);
    CVString GetEnumDebugDisplayString() const { return GetDebugDisplayString(m_eSettings); }

private:
    DataModelIds::SettingsEnum m_eSettings = DataModelIds::SETTINGS_ANY;
};
