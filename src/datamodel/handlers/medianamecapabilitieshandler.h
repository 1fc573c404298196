// MediaNameCapabilitiesHandler: the features that choose a paper by name, in
// every media collection that can take a media.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class FeatureChangeNotification;
class ICapabilitiesIntegrator;

/// When a collection comes to support `media`, it gets
/// vdrv-use-media-by-name, vdrv-media-or-media-key-name and
/// vdrv-named-paper-list-origin (with the two origins, and the use-by-name
/// default false); a context collection that loses `media` loses them.
/// Collections of the effective and application media are left alone.
/// One thread at a time.
class QDENGINE_API MediaNameCapabilitiesHandler final : public IObserver, public DataSource
{
public:
    MediaNameCapabilitiesHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The collection that holds the media of the path.
    FeatureIdWithContext GetMediaColContext(const FeatureIdWithContext& oPath) const;
    bool IsFeaturePartOfEffectiveApplicationOrFitToCollection(
        const FeatureIdWithContext& oPath) const;
    void AddSupportForMediaNameRelatedFeatures(const FeatureIdWithContext& oContext);
    void AddSupportedValuesForMediaOrMediaKeyNameOrigin(const FeatureIdWithContext& oContext);
    void AddDefaultValuesForMediaNameRelatedFeatures(const FeatureIdWithContext& oContext);

private:
    bool Supports(const FeatureIdWithContext& oContext, FeatureKeyword oFeature) const;

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
};
