// LumaraR8DefaultCorvelModelHandler: the default installable options of one
// model line, which depend on the model: the corvel module installed and,
// for two models, the high-capacity tray set.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ListOfFeaturesRef;
class ProductData;

/// For the models of the line, the first change of the default corvel
/// module while source data is integrated is corrected once: "Velkor Lumara
/// R8X" gets `x`; "Velkor Lumara R8XF" `xf` and `5-trays-high-capacity`;
/// "QUILLET Q4 series" `Q4 Series` and `5-trays-high-capacity`; then the
/// handler stops watching. Other products are never watched. One thread at
/// a time.
class QDENGINE_API LumaraR8DefaultCorvelModelHandler final : public DataSource, public IObserver
{
public:
    /// `poProductData` may be null: the handler then watches nothing.
    explicit LumaraR8DefaultCorvelModelHandler(ProductData* poProductData)
        : m_poProductData(poProductData)
    {
    }

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// Whether the model name is one of the line's.
    static bool IsLumaraR8Model(const CVString& sModelName);

private:
    void SetDefaultCorvelModule(ListOfFeaturesRef& oDefaults);

    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    DataModelObserverInterfaces* m_poDataModelObserverInterfaces = nullptr;
    ProductData* m_poProductData;
    FeatureServices* m_poFeatureServices = nullptr;
    bool m_fRegistered = false;
};
