// MediaHandler: the data model's media rules and its page-size and tray
// queries, which it answers through the application feature services.
#pragma once

#include "datamodel/pagesizes/pagesize.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ApplicationFeatureServicesBase;
class DataModelFeatureServices;
class FeatureChangeObserverManager;
class ProductStringLoader;
class ValueId;

/// Made by the data model on first request and kept for its life. Its media
/// rules are not built yet: it registers nothing and changes nothing; its
/// queries forward to the application feature services. One thread at a time.
class QDENGINE_API MediaHandler final : public IObserver, public DataSource
{
public:
    MediaHandler(ProductStringLoader& oStrings, DataModelFeatureServices& oServices,
                 FeatureChangeObserverManager& oChanges, ApplicationFeatureServicesBase* poApp);

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// Whether page sizes can be asked: only with application services.
    bool CanGetPageSizes() const { return m_poApplicationFeatureServices != nullptr; }
    /// The page size of a page-size option, from the application services;
    /// `ExceptionInvalidArgument` without them.
    PageSize GetPageSize(const ValueId& oValue);
    /// Brings the output size back to the application's page size.
    void ResetOutputSizeToMatchApplicationSize();

private:
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
};
