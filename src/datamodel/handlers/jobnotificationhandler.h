// JobNotificationHandler: the user's job-notification preferences, kept in
// the user's registry data and shown in the current settings.
//
// The store: the user's driver data, versioned, subkey "JobTracker", Boolean
// values "NotifyOnCompletedJobs", "NotifyOnOtherJobs" and "PlaySound"; a
// missing value reads as true.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ICapabilitiesIntegrator;

/// Where the product supports `vdrv-job-notification`, offers the three
/// preference features (defaults enabled), fills them from the store at
/// population and, while the switch was last turned on, writes each change
/// back. `vdrv-display-link-to-online-help` is offered and enabled for every
/// product. One thread at a time.
class QDENGINE_API JobNotificationHandler final : public IObserver, public DataSource
{
public:
    JobNotificationHandler() = default;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    bool IsJobNotificationSupported() const;

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    bool m_fJobNotificationOn = false;
};
