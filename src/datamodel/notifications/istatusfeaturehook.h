// IStatusFeatureHook: what a settings notification manager hands its value
// changes to before sending them, so that the supported features of the
// collections holding status features can follow.
#pragma once

class SetOfSettingIds;
class SettingsInstanceId;

/// Implemented by the settings store's context. Called on the thread that
/// changes the settings, before the changes are sent.
class IStatusFeatureHook
{
public:
    virtual ~IStatusFeatureHook() = default;
    /// Groups the changed status features of `oChanged` by parent and updates
    /// the supported features of those parents.
    virtual void NotifySupportedFeaturesByParentList(const SettingsInstanceId& oInstance,
                                                     const SetOfSettingIds& oChanged) = 0;
};
