// VpifCapabilitiesHandler: how much of the job ticket in the print stream the
// printer accepts ("VCPTPARTIALSUPPORT" of the product data), as capabilities
// of `vdrv-print-vpif`.
#pragma once

#include "environment/productdata.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ICapabilitiesIntegrator;

/// Acts once per population while source data is integrated; observes
/// nothing. Without product data, or for a kind it does not know, it adds
/// nothing. One thread at a time.
class QDENGINE_API VpifCapabilitiesHandler final : public DataSource, public IObserver
{
public:
    /// `poProductData` may be null.
    explicit VpifCapabilitiesHandler(ProductData* poProductData) : m_poProductData(poProductData) {}

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The capabilities of one kind of support: `vdrv-print-vpif` for the job,
    /// the kind's features for `vdrv-print-vpif`, and for the job-order-count
    /// kinds `media-order-count` for `media-col` / `vdrv-print-vpif`.
    static void AddSupportForKind(ICapabilitiesIntegrator& oCaps,
                                  ProductData::PrintVcptAttributesEnum eKind);

private:
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ProductData* m_poProductData;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
};
