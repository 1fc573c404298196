// TonerSaverHandler: the core driver's graphics, TrueType and print
// optimisation settings follow the toner saver on PCL 5 jobs of products
// whose driver does PCL 5 custom halftoning.
#pragma once

#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ICapabilitiesIntegrator;
class ProductData;

/// Watches `toner-saver` only for such products. `standard` sets
/// `vdrv-ms-uni-graphics-mode` `ms-raster`, `vdrv-ms-uni-true-type-dl-option`
/// `ms-none` and `vdrv-ms-uni-print-opt` `ms-off`; any other value
/// `ms-vector`, `ms-true-type` and `ms-on`. The job's page description
/// language is read at the first change and kept. One thread at a time.
class QDENGINE_API TonerSaverHandler final : public IObserver, public DataSource
{
public:
    /// `poProductData` may be null: the handler then watches nothing.
    explicit TonerSaverHandler(ProductData* poProductData) : m_poProductData(poProductData) {}

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ProductData* m_poProductData;
    ValueId m_eDriverPdl;
};
