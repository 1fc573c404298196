// IDefaultSettings: the default sets of the data model as the feature
// references and the data model see them, and the numbers of the sets.
#pragma once

#include "datamodel/settings/featureservicesenums.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>

class AttributeBytesIndexedList;
class ListOfFeaturesRef;
class SettingIdWithContext;
class Settings;

/// The default sets. Stored in contexts; never renumber.
enum DefaultSettingsEnum : std::int32_t
{
    DEFAULT_SETTINGS_ACTIVE = 0,  ///< whichever of 1 and 2 is active
    DEFAULT_SETTINGS_STANDARD = 1,
    DEFAULT_SETTINGS_OVERRIDDEN = 2,
    DEFAULT_SETTINGS_SUPPLEMENTAL = 3,
    DEFAULT_SETTINGS_PRINTER = 4,
};

/// The interface of `DefaultSettings`.
class QDENGINE_API IDefaultSettings
{
public:
    virtual ~IDefaultSettings() = default;
    /// 1 or 2.
    virtual DefaultSettingsEnum GetActiveDefaultSettings() const = 0;
    /// Activates set 1 or 2; other sets and the active one change nothing.
    virtual void SetActiveDefaultSettings(DefaultSettingsEnum eSet) = 0;
    /// Imports an attribute-bytes list into the overridden set and activates it.
    virtual void ImportOverriddenDefaults(FeaturesParticipatingInFormatEnum eChannel,
                                          AttributeBytesIndexedList& oList) = 0;
    /// Assigns the current settings to the overridden set and activates it.
    virtual void MakeCurrentSettingsTheActiveDefaults(
        FeaturesParticipatingInFormatEnum eChannel) = 0;
    /// Copies the specified defaults at `oFrom` to `oTo` in the sets that answer.
    virtual void CopyDefaultValue(const SettingIdWithContext& oFrom,
                                  const SettingIdWithContext& oTo) = 0;
    virtual CVString GetActiveDefaultSettingsDebugDisplayString() const = 0;
    virtual void Dump() const = 0;
    virtual const Settings& GetSettings(DefaultSettingsEnum eSet) const = 0;
    virtual Settings& GetSettings(DefaultSettingsEnum eSet) = 0;

    /// "DEFAULT_SETTINGS_ACTIVE", ...; "UNKNOWN!" for other numbers.
    static CVString GetDebugDisplayString(DefaultSettingsEnum eSet);
};
