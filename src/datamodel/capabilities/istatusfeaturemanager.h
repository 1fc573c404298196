// IStatusFeatureManager: what the capabilities manager asks about status
// features, which have no capabilities of their own.
#pragma once

#include "datamodel/attributes/listofvaluessettingsreference.h"

class SettingIdWithContext;
class Settings;

/// The data model's record of the values observed for status features.
/// Used on the thread of the data model.
class IStatusFeatureManager
{
public:
    virtual ~IStatusFeatureManager() = default;
    /// The settings that hold the status features seen so far.
    virtual const Settings& GetStatusSettings() const = 0;
    /// The range of the values observed for an integer status feature; false
    /// (outputs unchanged) when none was observed.
    virtual bool GetObservedRange(const SettingIdWithContext& oPath, int& iMin,
                                  int& iMax) const = 0;
    /// The option values observed for an option status feature.
    virtual ListOfValuesSettingsReference GetObservedOptions(const SettingIdWithContext& oPath,
                                                             bool* pfFound) const = 0;
};
