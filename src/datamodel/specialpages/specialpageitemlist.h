// SpecialPageItemList: the base of the exception and insert lists, which
// mirror a list-valued feature of the job settings as items, rebuild when the
// feature changes and merge duplicates when old settings are upgraded.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <memory>
#include <vector>

class FeatureServices;
class Settings;

class QDENGINE_API SpecialPageItemList : public IObserver
{
public:
    ~SpecialPageItemList() override;

    /// Rebuilds the list for every change of the list feature in its own
    /// settings instance; an element without pages ends the rebuild quietly.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;
    void Dump(bool) const override {}

    virtual std::uint32_t GetSize() const = 0;
    virtual FeatureIdWithContext GetRootFeatureIdWithContext() const = 0;
    /// The features left out when two elements are compared for duplicates.
    virtual std::vector<FeatureId> GetFeaturesToIgnoreWhenComparing() const = 0;
    virtual void EnsurePaperSizeIsSpecified(const Dimension& oWidth, const Dimension& oHeight) = 0;
    virtual FeatureId GetRootFeatureId() const = 0;
    virtual FeatureId GetLocationFeatureIdPtr() const = 0;
    virtual FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const = 0;
    virtual void GetFeaturesToObserve(std::vector<FeatureIdWithContext>& voPaths) const = 0;
    /// Makes the item of element `uIndex` and appends it; an element that
    /// makes no item (an exception without pages) appends nothing.
    virtual void CreateAndAddSpecialPageItemFromSettings(std::uint32_t uIndex) = 0;
    /// Hands the location entries of element `uSettingsIndex` to the item at
    /// `uItemIndex`.
    virtual void AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(
        std::uint32_t uSettingsIndex, std::uint32_t uItemIndex) = 0;
    /// Releases the items; the settings are not touched.
    virtual void RemoveAllListItems() = 0;

    /// Items for the elements of the list, in list order.
    void ReinitializeFromSettings();
    /// Merges elements that differ only in their location into the first of
    /// them that makes an item, deletes the merged ones at once and leaves
    /// the list empty.
    void UpgradeListDataInSettings();
    void RegisterForChangeNotifications();
    void UnregisterForChangeNotifications();
    Settings& GetSettings() const { return *m_poSettings; }

protected:
    SpecialPageItemList(FeatureServices& oServices, Settings& oSettings);
    /// -1 for the first element of each group of equal elements, the index
    /// of that first element for each later one.
    void IdentifyDuplicateItems(std::vector<std::int32_t>& viDuplicates) const;
    /// Called at the end of every rebuild from the settings.
    virtual void OnReinitializedFromSettings() {}
    FeatureServices& GetFeatureServices() const { return *m_poServices; }

private:
    FeatureServices* m_poServices;
    Settings* m_poSettings;
    SettingsInstanceId m_oInstance;
};
