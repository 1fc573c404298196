// UserDefinableFeaturesChangedHandler: where media accepts user-defined
// values, the media name accepts them too.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ApplicationFeatureServicesBase;
class FeatureIdWithContext;
class ICapabilitiesIntegrator;

/// A collection (other than an effective, application, media-size or media
/// collection) whose media accepts user-defined values gets the same for
/// vdrv-media-or-media-key-name. Only adds. One thread at a time;
/// exceptions of the capabilities pass out.
class QDENGINE_API UserDefinableFeaturesChangedHandler final : public IObserver, public DataSource
{
public:
    UserDefinableFeaturesChangedHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
};
