// SupportedFeatureNotificationManager: turns changes of which features a
// collection may contain into ordinary value changes of the current and
// default settings, so that observers hear of features that became
// available or went away.
#pragma once

#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/iobserver.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <vector>

class AttributeFilter;
class FeatureServices;
class ICapabilitiesIntegrator;
class SharedFeatureIdIndexedSets;
class FeaturePolicies;
class ListValue;
class Settings;
class SettingsContext;
class SettingsNotificationManager;

/// Made by the data model on first request and owned by it. Only the current
/// (23002) and default (23003) settings take part. It reports, with kind
/// 22003 through the settings' notification managers: at population, every
/// supported feature that has no setting yet; when the capabilities manager
/// says the supported features of a collection changed, the added features
/// (once per existing item of every list of collections on the way) and it
/// revokes the removed ones; during an import, every supported feature under
/// a managed collection that was created or became specified. Missing
/// settings, unspecified or unsupported parents and empty results end an
/// operation quietly; exceptions of the settings, the capabilities manager
/// and the observers pass through. Used on the data model's thread.
class QDENGINE_API SupportedFeatureNotificationManager : public IObserver
{
public:
    /// Neither is owned; the services are the data model's feature services.
    SupportedFeatureNotificationManager(FeatureServices* poServices,
                                        const FeaturePolicies* poPolicies);
    SupportedFeatureNotificationManager(const SupportedFeatureNotificationManager&) = delete;
    SupportedFeatureNotificationManager& operator=(const SupportedFeatureNotificationManager&) =
        delete;
    ~SupportedFeatureNotificationManager() override;

    /// Reports the supported features of the instance's settings that have no
    /// setting yet. When the store's `MayLeaveOutUnheardPaths` allows it, a
    /// feature whose path it could not deliver to anyone is left out without
    /// building its path (the walk is made again, whole, if the audience
    /// changed during it).
    void NotifySupportedFeatures(const SettingsInstanceId& oInstance);
    /// Links the capabilities manager to this manager (once) and adds the
    /// instance to those that hear of supported-feature changes.
    void EnableSupportedFeatureNotifications(const SettingsInstanceId& oInstance);
    /// The supported features of the collection at `oParent` changed.
    void SupportedFeaturesHaveChanged(const SettingIdWithContext& oParent,
                                      const SetOfSettingIds& oAdded,
                                      const SetOfSettingIds& oRemoved);
    /// Unless the filter passes every feature, registers this manager for
    /// created or newly specified parents in the imported settings.
    void BeginImport(SettingsContext& oContext, const AttributeFilter& oFilter);
    /// Undoes `BeginImport`.
    void EndImport(SettingsContext& oContext, const AttributeFilter& oFilter);
    /// The second pass of an import: a bundle of created or newly specified
    /// managed collections.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;
    void ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents(
        const SettingsInstanceId& oInstance, const SetOfSettingIds& oParents);
    /// Adds to `oOut` the paths of the supported features under one managed
    /// parent (per item when the parent is a list of collections, which
    /// `fParentIsList` tells). With `poAudience`, the store that will report
    /// `oOut` as value changes and whose `MayLeaveOutUnheardPaths` allowed
    /// it, a supported feature whose path it could not deliver to anyone
    /// (`CouldPathBeHeard`) is left out, without building its path.
    void ProcessParticipatingParentLists(const SettingIdWithContext& oParent, bool fParentSpecified,
                                         const ListValue& oParentList,
                                         const AttributeFilter& oFilter, SetOfSettingIds& oOut,
                                         bool& fParentIsList,
                                         const SettingsNotificationManager* poAudience = nullptr);

    const std::vector<SettingsInstanceId>& GetRegisteredInstances() const
    {
        return m_voRegisteredInstances;
    }
    bool IsImporting() const { return m_fImporting; }

protected:
    /// The current (23002) or default (23003) settings of the data model;
    /// null for other instances and without feature services.
    virtual Settings* FindSettings(const SettingsInstanceId& oInstance) const;
    /// The supported-feature sets of the collection at the path, from the
    /// data model's capabilities manager; none without feature services.
    virtual SharedPtr<SharedFeatureIdIndexedSets> GetSupportedFeatureSets(
        const SettingIdWithContext& oCollection) const;
    /// Whether the capabilities manager supports the feature at the path;
    /// false without feature services.
    virtual bool IsFeatureSupported(const SettingIdWithContext& oPath) const;
    /// Registers (or unregisters) this manager for created or newly specified
    /// parents in the instance, through the feature services.
    virtual void RegisterForSecondPass(const SettingsInstanceId& oInstance, bool fRegister);

private:
    class Collector;

    /// Whether the import's filter lets every feature through.
    static bool PassesEverything(const AttributeFilter& oFilter);
    /// Reports `oAdded` and revokes `oRemoved` (kind 22003) in one store.
    static void ReportAndRevoke(SettingsContext& oContext, const SetOfSettingIds& oAdded,
                                const SetOfSettingIds& oRemoved);
    /// The per-item expansion along the lists of collections of `oParent`.
    void ExpandPerItem(Settings& oSettings, const SettingIdWithContext& oParent,
                       std::uint32_t uiLevel, std::uint32_t uiLevels, const SetOfSettingIds& oAdded,
                       const SetOfSettingIds& oRemoved);

    FeatureServices* m_poServices;
    const FeaturePolicies* m_poPolicies;
    std::vector<SettingsInstanceId> m_voRegisteredInstances;
    bool m_fImporting = false;
    bool m_fLinked = false;  ///< the capabilities manager knows this manager
};
