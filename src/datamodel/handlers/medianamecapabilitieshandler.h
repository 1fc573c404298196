// MediaNameCapabilitiesHandler: the features that choose a paper by name, in
// every media collection that can take a media.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class FeatureChangeNotification;
class ICapabilitiesIntegrator;
class SharedFeatureIdIndexedSets;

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

    /// The collection that holds the media of the notification's setting.
    FeatureIdWithContext GetMediaColContextFromNotification(
        const FeatureChangeNotification* poNotification) const;
    /// The collection that holds the media of the path.
    FeatureIdWithContext GetMediaColContext(const FeatureIdWithContext& oPath) const;
    bool IsFeaturePartOfEffectiveApplicationOrFitToCollection(
        const FeatureIdWithContext& oPath) const;
    /// Whether the last feature of the path is a context-parent feature.
    bool IsFeatureIdAContextParent(const FeatureIdWithContext& oPath) const;
    /// Whether a collection's supported sets hold `media`,
    /// vdrv-media-or-media-key-name, vdrv-named-paper-list-origin or
    /// vdrv-use-media-by-name.
    bool IsMediaNameSupported(const SharedFeatureIdIndexedSets& oSets) const;
    bool IsMediaOrMediaKeyNameSupported(const SharedFeatureIdIndexedSets& oSets) const;
    bool IsMediaOrMediaKeyNameOriginSupported(const SharedFeatureIdIndexedSets& oSets) const;
    bool IsUseMediaByNameSupported(const SharedFeatureIdIndexedSets& oSets) const;
    /// Adds to the collection's supported features those of the three that
    /// its supported sets `oSets` lack (use-by-name only where its `media`
    /// is supported).
    void AddSupportForMediaNameRelatedFeatures(const SharedFeatureIdIndexedSets& oSets,
                                               const FeatureIdWithContext& oContext);
    void AddSupportedValuesForMediaOrMediaKeyNameOrigin(const FeatureIdWithContext& oContext);
    void AddDefaultValuesForMediaNameRelatedFeatures(const FeatureIdWithContext& oContext);
    /// Removes the feature's capability (the name is spelled so).
    void RemoveSupportForFeatureCapabilty(const FeatureIdWithContext& oPath);

private:
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
};
