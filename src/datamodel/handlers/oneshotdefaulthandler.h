// OneShotDefaultHandler: the shared work of the handlers that correct one
// default once, at its first change while the data model integrates its
// source data.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ListOfFeaturesRef;
class ProductData;

/// Watches the default of one feature path for the products the derived
/// handler names; at the first change of that default (a bundle of default
/// changes whose leaf is the watched feature) it lets the derived handler set
/// the defaults, then stops watching. Without product data, or for another
/// product, nothing is watched. One thread at a time; what the derived
/// handler throws passes out, and the handler then stays registered.
class QDENGINE_API OneShotDefaultHandler : public DataSource, public IObserver
{
public:
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) final;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) final;
    void UpdateCurrentSettings(FeatureServices& oServices) final;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) final;

protected:
    /// `poProductData` may be null.
    OneShotDefaultHandler(ProductData* poProductData, const FeatureIdWithContext& oWatched);
    ~OneShotDefaultHandler() override;

    ProductData& GetProductData() const { return *m_poProductData; }
    /// Whether the product is one whose default is corrected.
    virtual bool IsProductWatched(ProductData& oProductData) const = 0;
    /// Corrects the defaults, once.
    virtual void SetDefaults(ListOfFeaturesRef& oDefaults) = 0;

private:
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    DataModelObserverInterfaces* m_poDataModelObserverInterfaces = nullptr;
    ProductData* m_poProductData;
    FeatureIdWithContext m_oWatched;
    bool m_fRegistered = false;
};
