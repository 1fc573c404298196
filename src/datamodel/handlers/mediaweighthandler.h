// MediaWeightHandler: keeps media-weight-metric and its option feature
// vdrv-media-weight-option in step in every media collection.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <map>
#include <vector>

class ICapabilitiesIntegrator;
class ProductStringLoader;

/// The option feature is supported wherever the weight is and offers one
/// value per single weight that the capabilities allow (its keyword the
/// weight in grams per square metre); in the current settings a change of
/// either feature sets the other. The printers whose product code is named
/// by the product data entry "MEDIAWEIGHTGROUPPRODUCTS" (codes separated by
/// commas) group the weights into light, medium and heavy when their
/// productivity pack is installed. The product is checked when the current
/// settings are handed over and again whenever its code changes, so that a
/// printer that names no product code is served too (as not of the grouped
/// family). One thread at a time.
class QDENGINE_API MediaWeightHandler final : public DataSource, public IObserver
{
public:
    explicit MediaWeightHandler(ProductStringLoader& oStrings);

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    ValueId MakeWeightOptionValue(std::int32_t iWeight);
    std::int32_t GetWeightForOptionValue(const ValueId& oValue);
    void CheckProduct();
    bool IsGroupedWeightsProduct();
    void SynchroniseWeight(const FeatureIdWithContext& oContext, bool fWeightChanged,
                           bool fOptionChanged);
    /// Adds, for each context inside an item of a list, the same context in
    /// every other item the list holds, where the weight is supported.
    void ExpandListItemContexts(std::vector<FeatureIdWithContext>& voContexts);
    ICapabilitiesIntegrator& Capabilities();

    ProductStringLoader* m_poProductStringLoader;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
    bool m_fGroupedWeights = false;
    bool m_fWeightsRegistered = false;
    /// The product's display text of each group value as first read: the
    /// format that every later product check fills again, as the loader
    /// then answers with the filled text.
    std::map<std::int32_t, CVString> m_mapGroupTemplates;
};
