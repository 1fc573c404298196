// The special-pages facade (covers, exception pages and inserts of one
// settings store), the sorted summary of its lines, and the data source that
// declares, defaults and upgrades special pages in the data model.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/settings/driverversionattributes.h"
#include "datamodel/settings/featurerefcomponents.h"
#include "datamodel/specialpages/covers.h"
#include "datamodel/specialpages/exceptionlist.h"
#include "datamodel/specialpages/insertlist.h"
#include "datamodel/specialpages/specialpagesummaryitem.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <memory>
#include <vector>

class ListOfFeaturesRef;
class SpecialPagesServices;

/// The summary lines of a job's special pages, sorted by page.
class QDENGINE_API SpecialPagesSummaryItemList
{
public:
    using ItemVector = std::vector<std::shared_ptr<SpecialPageSummaryItem>>;

    SpecialPagesSummaryItemList() = default;
    const ItemVector& GetItemList() const { return m_vpoItems; }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_vpoItems.size()); }
    bool IsEmpty() const { return m_vpoItems.empty(); }
    void AddSummaryItem(std::unique_ptr<SpecialPageSummaryItem> poItem);
    /// The lines of the chosen kinds, sorted by `LessPage`; the position is
    /// not moved. The lines refer to items of `oServices`.
    void PopulateFromSpecialPages(SpecialPagesServices& oServices, bool fCovers, bool fExceptions,
                                  bool fInserts);
    static bool LessPage(const std::shared_ptr<SpecialPageSummaryItem>& po1,
                         const std::shared_ptr<SpecialPageSummaryItem>& po2);
    void ResetIndex() { m_uPosition = 0; }
    bool HasMoreItems() const { return m_uPosition < m_vpoItems.size(); }
    /// The line at the position, which then moves on; null at the end.
    SpecialPageSummaryItem* GetNextItem();
    const SpecialPageSummaryItem* GetNextItem() const;

private:
    ItemVector m_vpoItems;
    mutable std::size_t m_uPosition = 0;
};

/// The one entrance through which covers, exceptions and inserts of one
/// settings store are read and changed. Every change takes the facade's
/// three observers off, changes the settings, puts them back and has the
/// data model deliver the collected notifications.
class QDENGINE_API SpecialPagesServices
{
public:
    /// On the components' current settings; the lists and the covers are
    /// made at once.
    explicit SpecialPagesServices(const FeatureRefComponents& oComponents);
    /// On the given settings; nothing is made until first use.
    SpecialPagesServices(const FeatureRefComponents& oComponents, Settings& oSettings);
    ~SpecialPagesServices();
    SpecialPagesServices(const SpecialPagesServices&) = delete;
    SpecialPagesServices& operator=(const SpecialPagesServices&) = delete;

    const FeatureRefComponents& GetFeatureRefComponents() const { return m_oComponents; }
    Settings& GetSettings() const { return *m_poSettings; }
    ExceptionList& GetExceptions() const { return GetOrCreateExceptions(); }
    InsertList& GetInserts() const { return GetOrCreateInserts(); }
    Covers& GetCovers() const { return GetOrCreateCovers(); }

    ListOfFeaturesRef GetSpecialPageFeatureRef(const SpecialPageItem& oItem) const;
    ListOfFeaturesRef GetSpecialPageFeatureRef(const SpecialPageSummaryItem& oItem) const;

    /// The temporary collection gets what all selected exceptions share, or
    /// its defaults when none is selected.
    void InitializeTempExceptionCollectionForAddOrEdit(SelectedSpecialPageItems& oSelected);
    /// The temporary collection gets the first selected insert without its
    /// pages and with its sheet count, or its defaults when none is selected.
    void InitializeTempInsertCollectionForAddOrEdit(SelectedSpecialPageItems& oSelected);

    /// Raises `ExceptionMaximumSpecialPageItemsExceeded` after the change
    /// when the ranges then exceed the maximum; the change stays.
    void AddExceptions(const std::vector<PageRange>& voRanges, std::uint32_t uMaximum);
    void EditAndCreateExceptions(const SelectedSpecialPageItems& oSelected,
                                 const std::vector<PageRange>& voRanges, std::uint32_t uMaximum);
    /// Raises `ExceptionMaximumSpecialPageItemsExceeded` before anything is
    /// changed when the inserts would exceed the maximum.
    void AddInserts(const std::vector<std::uint32_t>& vuPages, std::uint32_t uMaximum);
    void EditAndCreateInserts(const SelectedSpecialPageItems& oSelected,
                              const std::vector<std::uint32_t>& vuPages, std::uint32_t uMaximum);

    void DeleteCover(const CoverItem& oCover);
    void DeleteItems(SelectedSpecialPageItems& oSelected);
    void DeleteAllItems();

    bool AreSelectedInsertsPromotable(const SelectedSpecialPageItems& oSelected) const;
    bool AreSelectedInsertsDemotable(const SelectedSpecialPageItems& oSelected) const;
    void PromoteInserts(const SelectedSpecialPageItems& oSelected);
    void DemoteInserts(const SelectedSpecialPageItems& oSelected);

    void AddExceptionFeaturesToExcludeFromUICopy(const std::vector<FeatureId>& voFeatures);
    void AddInsertFeaturesToExcludeFromUICopy(const std::vector<FeatureId>& voFeatures);

    void ReinitializeFromSettings();
    void ProcessUndo();
    /// Merge duplicate elements of old settings; nobody is notified.
    void UpgradeExceptionsInSettingsAndDoNotNotify();
    void UpgradeInsertsInSettingsAndDoNotNotify();

    /// A facade on `oServices`' components and `oSettings`; for the exception
    /// kind the list gets the exceptions, for the insert kind the inserts,
    /// for any other kind nothing. The caller keeps the facade while it
    /// reads the list.
    static std::unique_ptr<SpecialPagesServices> PopulateSummaryList(
        const SpecialPagesServices& oServices, Settings& oSettings,
        SpecialPageSummaryItem::OrderEnum eKind, SpecialPagesSummaryItemList& oList);

    /// The adjustments made to a job's settings before it prints: a booklet
    /// keeps one cover, and special pages without paper get the job's size.
    void MakePrintInstructionAdjustments();

private:
    /// Takes the observers off for its lifetime and puts them back on every
    /// exit, so that a throw leaves no observer unregistered.
    class ObserversOff
    {
    public:
        explicit ObserversOff(const SpecialPagesServices& oServices) : m_oServices(oServices)
        {
            m_oServices.UnregisterForChangeNotifications();
        }
        ~ObserversOff() { m_oServices.RegisterForChangeNotifications(); }
        ObserversOff(const ObserversOff&) = delete;
        ObserversOff& operator=(const ObserversOff&) = delete;

    private:
        const SpecialPagesServices& m_oServices;
    };

    ExceptionList& GetOrCreateExceptions() const;
    InsertList& GetOrCreateInserts() const;
    Covers& GetOrCreateCovers() const;
    void RegisterForChangeNotifications() const;
    void UnregisterForChangeNotifications() const;
    void NotifySpecialPagesChanges() const;
    FeatureServices& GetFeatureServices() const;
    bool IsBooklet() const;
    bool IsCoverPaperSizeSupported() const;
    static bool IsInsertSelection(const SelectedSpecialPageItems& oSelected);

    FeatureRefComponents m_oComponents;
    Settings* m_poSettings;
    mutable std::unique_ptr<ExceptionList> m_poExceptions;
    mutable std::unique_ptr<InsertList> m_poInserts;
    mutable std::unique_ptr<Covers> m_poCovers;
};

/// Plugs special pages into the population of the data model: declares the
/// capabilities and defaults of exceptions, inserts and covers once they are
/// supported, keeps the summary flags in step with the lists, and merges
/// duplicate elements of settings imported from older drivers.
class QDENGINE_API SpecialPagesDataSource final : public DataSource, public IObserver
{
public:
    SpecialPagesDataSource() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& oServices) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// Whether settings of this driver version are upgraded on import: not
    /// for the running build, versions strictly between 5125.300.0.0 and
    /// 5126.0.0.0, or 5130.0.0.0 and later.
    static bool IsUpgradeNeeded(const DriverVersionAttributes* poImported);

private:
    void ProcessSupportChange(const FeatureId& oFeature);
    void ProcessUpgrade(DataModelIds::SettingsEnum eSettings, const FeatureId& oFeature);
    void RefreshExceptionsFlag();
    void RefreshInsertFlags();

    SourceDataIntegratorInterfaces* m_poInterfaces = nullptr;
    FeatureServices* m_poServices = nullptr;
    bool m_fExceptionsSupported = false;
    bool m_fInsertsSupported = false;
};
