// DataModelObserverInterfaces: the registration half of the feature services,
// the part that data sources are handed while they register for changes.
#pragma once

#include "datamodel/attributes/settingsinstanceid.h"
#include "platform/exports.h"

#include <cstdint>

class EventId;
class FeatureChangeId;
class IObserver;
class SettingIdWithContext;

/// Registration of observers for events, feature changes and imported
/// settings. Implemented by the data model's feature services.
class QDENGINE_API DataModelObserverInterfaces
{
public:
    virtual ~DataModelObserverInterfaces() = default;

    virtual void RegisterObserver(IObserver& oObserver, const EventId& oEvent,
                                  std::uint32_t uPriority) = 0;
    virtual void RegisterObserver(IObserver& oObserver, SettingsInstanceId oInstance,
                                  const SettingIdWithContext& oPath, const FeatureChangeId& oChange,
                                  std::uint32_t uPriority) = 0;
    /// Change id 22013 (any change but a parent becoming specified or created).
    virtual void RegisterObserver(IObserver& oObserver, SettingsInstanceId oInstance,
                                  const SettingIdWithContext& oPath, std::uint32_t uPriority) = 0;
    virtual void UnregisterObserver(IObserver& oObserver, const EventId& oEvent,
                                    std::uint32_t uPriority) = 0;
    virtual void UnregisterObserver(IObserver& oObserver, SettingsInstanceId oInstance,
                                    const SettingIdWithContext& oPath,
                                    const FeatureChangeId& oChange, std::uint32_t uPriority) = 0;
    virtual void UnregisterObserver(IObserver& oObserver, SettingsInstanceId oInstance,
                                    const SettingIdWithContext& oPath, std::uint32_t uPriority) = 0;
    /// Forwarded to the data model's upgrade services.
    virtual void RegisterUpgradeObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                         const SettingIdWithContext& oSetting,
                                         std::uint32_t uPriority) = 0;
    virtual void UnregisterUpgradeObserver(IObserver& oObserver,
                                           const SettingsInstanceId& oInstance,
                                           const SettingIdWithContext& oSetting,
                                           std::uint32_t uPriority) = 0;
    virtual void RegisterForUpgradeEvent(IObserver& oObserver, std::uint32_t uPriority) = 0;
    virtual void UnregisterForUpgradeEvent(IObserver& oObserver, std::uint32_t uPriority) = 0;
};
