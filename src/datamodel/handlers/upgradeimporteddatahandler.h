// UpgradeImportedDataHandler: settings that older drivers saved, converted
// to the present features and values when an import brings them in.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <set>
#include <vector>

class FeatureId;
class FeatureIdWithContext;
class ListOfFeaturesRef;
class UpgradeServices;

/// Watches seventeen settings in the default and the current settings
/// through the upgrade services, never unregistering. One-option conversions
/// run as the import's bundle is walked; the colour, input-tray and scaling
/// conversions once per bundle and instance, after the walk. A converted
/// value is specified when the old one was. The colour rule applies to data
/// of drivers before 5092.0.0.0 of every controller family but
/// `vdrv-pendrix`. Keeps nothing between notifications. One thread at a time.
class QDENGINE_API UpgradeImportedDataHandler final : public DataSource, public IObserver
{
public:
    UpgradeImportedDataHandler() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& oServices) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    struct FeatureLess
    {
        bool operator()(const FeatureId& a, const FeatureId& b) const;
    };
    using FeatureSet = std::set<FeatureId, FeatureLess>;

    void Register(DataModelObserverInterfaces& oInterfaces, bool fCurrent);
    void ProcessColorUpgradeInParticularSettings(UpgradeServices& oUpgrades,
                                                 const FeatureSet& oColorFeatures,
                                                 ListOfFeaturesRef& oSettings);
    void ProcessInputTrayUpgradeInParticularSettings(
        const std::vector<FeatureIdWithContext>& voTrays, ListOfFeaturesRef& oSettings);
    void ProcessJobSheetUpgradeInParticularSettings(ListOfFeaturesRef& oSettings);
    void ProcessDraftModeUpgradeInParticularSettings(ListOfFeaturesRef& oSettings);
    void ProcessPersonalSavedAndPrintUpgradeInParticularSettings(ListOfFeaturesRef& oSettings);
    void ProcessBlackEnhancementUpgradeInParticularSettings(ListOfFeaturesRef& oSettings);
    void ProcessEdgeEnhancementUpgradeInParticularSettings(ListOfFeaturesRef& oSettings);
    void ProcessColorTrappingUpgradeInParticularSettings(ListOfFeaturesRef& oSettings);
    void ProcessFinishingBindingEdgeUpgradeInParticularSettings(ListOfFeaturesRef& oSettings);
    void ProcessFeedEdgeUpgradeInParticularSettings(ListOfFeaturesRef& oSettings);
    void ProcessScalingAndFitToSizeInParticularSettings(ListOfFeaturesRef& oSettings);

    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
};
