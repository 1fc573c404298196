// The feature handlers that the data model builds for itself. Each is a data
// source of the model's population; until a handler's behaviour is built it
// supplies nothing and changes nothing, so that the model's population order
// and ownership already hold.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"

#include <vector>

class ApplicationFeatureServicesBase;
class DataModelFeatureServices;
class FeatureChangeObserverManager;
class FeatureId;
class FeatureIdWithContext;
class ProductData;
class ProductStringLoader;

/// A data source that supplies nothing.
class QDENGINE_API InertDataSource : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
};

/// Tracks the contexts in which features are used; it tracks none yet.
class QDENGINE_API FeatureContextTracker final : public InertDataSource
{
public:
    explicit FeatureContextTracker(FeatureChangeObserverManager& oChanges);
    /// Appends the tracked contexts of `oFeature` (of every feature for the
    /// wildcard feature 1).
    void GetTrackedContextsForFeature(const FeatureId& oFeature,
                                      std::vector<FeatureIdWithContext>& voContexts) const;
    FeatureChangeObserverManager& GetFeatureChangeObserverManager() const { return *m_poChanges; }

private:
    FeatureChangeObserverManager* m_poChanges;
};

class QDENGINE_API MediaHandler final : public InertDataSource
{
public:
    MediaHandler(ProductStringLoader& oStrings, DataModelFeatureServices& oServices,
                 FeatureChangeObserverManager& oChanges, ApplicationFeatureServicesBase* poApp);
    /// Brings the output size back to the application's page size.
    void ResetOutputSizeToMatchApplicationSize();
};

class QDENGINE_API MediaWeightHandler final : public InertDataSource
{
public:
    explicit MediaWeightHandler(ProductStringLoader& oStrings);
};

class QDENGINE_API LumaraR8DefaultCorvelModelHandler final : public InertDataSource
{
public:
    explicit LumaraR8DefaultCorvelModelHandler(ProductData* poProductData);
};

class QDENGINE_API LanFaxPasscodeHandler final : public InertDataSource
{
public:
    explicit LanFaxPasscodeHandler(ProductData* poProductData);
};

class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;
class TrayMediaTypeHandler;

/// Creates the condition handlers; it creates none yet, so its three getters
/// answer null.
class QDENGINE_API HandlerController final : public InertDataSource
{
public:
    HandlerController(ProductStringLoader& oStrings, ApplicationFeatureServicesBase* poApp);
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpoDataSources) override;
    MediaSizeRangeConditionHandler* GetMediaSizeRangeConditionHandler() const { return nullptr; }
    MediaSizeTypeConditionHandler* GetMediaSizeTypeConditionHandler() const { return nullptr; }
    TrayMediaTypeHandler* GetTrayMediaTypeHandler() const { return nullptr; }
};

class QDENGINE_API ResolutionHandler final : public InertDataSource
{
};

class QDENGINE_API ImageOverlayHandler final : public InertDataSource
{
};

class QDENGINE_API UpgradeImportedDataHandler final : public InertDataSource
{
};

class QDENGINE_API JobTypeHandler final : public InertDataSource
{
};

class QDENGINE_API QFAFinisherProfileHandler final : public InertDataSource
{
};

class QDENGINE_API PerfectBindingHandler final : public InertDataSource
{
public:
    explicit PerfectBindingHandler(ApplicationFeatureServicesBase* poApp);
};

class QDENGINE_API BypassMediaTypeImageShiftHandler final : public InertDataSource
{
};

class QDENGINE_API VpifCapabilitiesHandler final : public InertDataSource
{
public:
    explicit VpifCapabilitiesHandler(ProductData* poProductData);
};

/// Enforces the features that must always have a value.
class QDENGINE_API RequiredFeatureHandler final : public InertDataSource
{
public:
    /// Called once, during population.
    void StartEnforcingRequiredFeatures() { m_fEnforcing = true; }
    bool IsEnforcingRequiredFeatures() const { return m_fEnforcing; }

private:
    bool m_fEnforcing = false;
};
