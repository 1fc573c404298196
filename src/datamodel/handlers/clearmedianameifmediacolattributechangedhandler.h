// ClearMediaNameIfMediaColAttributeChangedHandler: a paper chosen by name
// loses its name when one of its attributes is changed apart from it.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ICapabilitiesIntegrator;

/// Once the capabilities say `media` is supported, it watches nine
/// attributes of every media collection (order count, colour, holes,
/// weight, coated sides, coating, grain, tooth, description), the media
/// name and the effective size and type. After each bundle, context by
/// context: a media name that did not change itself, is not `unspecified`
/// and is not backed by a specified `media` is cleared to `unspecified`,
/// except for a paper edited as a new named paper; then the job's effective
/// size option is marked specified. Nothing is done before the current
/// settings were handed over. One thread at a time; exceptions pass out.
class QDENGINE_API ClearMediaNameIfMediaColAttributeChangedHandler final : public IObserver,
                                                                           public DataSource
{
public:
    ClearMediaNameIfMediaColAttributeChangedHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    void RegisterForMediaColAttributeChanges();

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    DataModelObserverInterfaces* m_poDataModelObserverInterfaces = nullptr;
};
