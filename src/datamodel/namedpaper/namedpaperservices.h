// The named-paper catalogue of one data model: the printer's and the user's
// paper lists, the edit area of the paper being defined, copying a paper
// into a job, the capability declaration of the named-paper collections,
// and the two stock files through which the lists persist.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/namedpaper/namedpaperitemlist.h"
#include "datamodel/settings/featurerefcomponents.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <memory>
#include <vector>

class DataModelFeatureServices;
class FeatureServices;
class ListOfFeaturesRef;
class NamedPaperServices;
class OptionCapability;
class Settings;

/// The papers of the catalogue's active list for display; the pointers do
/// not own their papers, which live in the catalogue's list.
class QDENGINE_API NamedPaperSummaryItemList
{
public:
    NamedPaperSummaryItemList() = default;
    /// Imports the stock files first when that was not done yet.
    void PopulateFromNamedPaperServices(NamedPaperServices& oServices);
    const std::vector<const NamedPaperItem*>& GetItemList() const { return m_vpoItems; }

private:
    std::vector<const NamedPaperItem*> m_vpoItems;
};

/// The two paper lists are views onto the current settings
/// ("media-col-database" and "vdrv-user-paper-col" / "media-col-database");
/// the active one follows "vdrv-active-named-paper-list". Every change takes
/// the catalogue's own observer off, changes the settings, puts it back and
/// has the data model deliver the pending notifications; the active list is
/// rebuilt from the settings before its next use. One thread, the data
/// model's.
class QDENGINE_API NamedPaperServices final : public IObserver
{
public:
    /// Without translators: nothing is ever imported or exported.
    explicit NamedPaperServices(const FeatureRefComponents& oComponents);
    NamedPaperServices(const FeatureRefComponents& oComponents, OwnedVcapTranslator poPrinterStocks,
                       OwnedVcapTranslator poUserStocks);
    ~NamedPaperServices() override;
    NamedPaperServices(const NamedPaperServices&) = delete;
    NamedPaperServices& operator=(const NamedPaperServices&) = delete;

    const FeatureRefComponents& GetFeatureRefComponents() const { return m_oComponents; }
    /// Null when the services were made without translators.
    VcapTranslator* GetUserStocksTranslator() const { return m_poUserStocks.get(); }
    VcapTranslator* GetPrinterStocksTranslator() const { return m_poPrinterStocks.get(); }

    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;
    void Dump(bool) const override {}

    /// The active list, imported and rebuilt where needed.
    NamedPaperItemList* GetNamedPaperItemList();
    void ReinitializeFromSettings();
    /// The first user paper named `oName`, or null. The active list stays
    /// the one chosen before.
    NamedPaperItem* FindUserDefinedPaper(const ValueId& oName);
    ListOfFeaturesRef GetNamedPaperFeatureRef(const NamedPaperItem& oItem) const;
    bool DeviceNeedsToBeQueried() const { return m_fDeviceNeedsToBeQueried; }
    bool IsUserListActive() const { return m_fUserListActive; }
    bool HaveUserPapersChanged() const { return m_fUserPapersChanged; }

    /// A new unnamed user paper, a copy of the first selected one when
    /// there is a selection; the caller owns the item.
    std::shared_ptr<NamedPaperItem> CreateTemporaryNamedPaperItem(
        const SelectedNamedPaperItems& oSelected);
    /// A copy of the item goes into the user list; nothing before the user
    /// list is built.
    void AddNamedPaper(const std::shared_ptr<NamedPaperItem>& poItem);
    void EditAndCreateNamedPaper(SelectedNamedPaperItems& oSelected, const ValueId& oName,
                                 const std::shared_ptr<NamedPaperItem>& poItem);
    void DeleteItem(NamedPaperItem& oItem);
    void DeleteItems(SelectedNamedPaperItems& oSelected);
    void DeleteAllItems();
    void CopyPrinterPapersToUserList(SelectedNamedPaperItems& oSelected);
    /// The edit area gets the paper, or its defaults without one.
    void InitializeNewEditNamedPaper(const NamedPaperItem* poItem);
    /// The edit area is stored into the paper, or becomes a new user paper.
    void SaveNewEditNamedPaper(const NamedPaperItem* poItem);
    /// Copies the paper into a media collection of the job.
    void UseInJob(const NamedPaperItem& oItem, const FeatureIdWithContext& oDestination);

    // Stock files and device checks.
    void RefreshPrinterPapers();
    /// Writes the user stocks file when user papers changed; a failure is
    /// dropped and the next call tries again.
    void ExportUserPaperChanges();
    void UpdateFlagForNamedPapersCurrentlyUsedInJob();
    const CVString& GetPrinterStocksPath() const { return m_sPrinterStocksPath; }
    const CVString& GetUserStocksPath() const { return m_sUserStocksPath; }
    /// The file-name part of a printer's network address: every character
    /// other than a letter, digit, "-" or "_" becomes "_".
    static CVString AddressForFileName(const CVString& sAddress);

private:
    friend class NamedPaperSummaryItemList;

    /// Takes the catalogue's observer off for its lifetime and puts it back
    /// on every exit.
    class ObserversOff
    {
    public:
        explicit ObserversOff(NamedPaperServices& oServices) : m_oServices(oServices)
        {
            m_oServices.UnregisterForChangeNotifications();
        }
        ~ObserversOff() { m_oServices.RegisterForChangeNotifications(); }
        ObserversOff(const ObserversOff&) = delete;
        ObserversOff& operator=(const ObserversOff&) = delete;

    private:
        NamedPaperServices& m_oServices;
    };

    void Register();
    NamedPaperItemList* GetOrCreateNamedPaperItemList();
    /// Builds the user list afresh; the active list stays the one chosen.
    void BuildUserListKeepingPrinterListCurrent();
    void CopyNamedPaperSettings(const FeatureIdWithContext& oSource,
                                const FeatureIdWithContext& oDestination);
    void UpdateNamedPaperCapabilities();
    void RegisterForChangeNotifications();
    void UnregisterForChangeNotifications();
    void NotifyNamedPaperChanges();
    FeatureServices& GetFeatureServices() const;
    DataModelFeatureServices& GetDataModelFeatureServices() const;
    Settings& GetSettings() const { return *m_oComponents.poSettings; }

    void InitializeNamedPaperVcapPaths();
    void ValidateNamedPapersImported();
    void ImportStocks(VcapTranslator& oTranslator, const CVString& sPath, bool fUser);
    void ValidateUserPapersAgainstCurrentDevice();
    /// Records the feature at `oPath` as unsupported (no capability) or as
    /// having an unsupported value.
    static void ValidateUserPaperOptionFeature(NamedPaperItem& oPaper,
                                               const FeatureIdWithContext& oPath,
                                               const OptionCapability* poCapability);

    FeatureRefComponents m_oComponents;
    OwnedVcapTranslator m_poPrinterStocks;
    OwnedVcapTranslator m_poUserStocks;
    std::unique_ptr<NamedPaperItemList> m_poPrinterList;
    std::unique_ptr<NamedPaperItemList> m_poUserList;
    CVString m_sPrinterStocksPath;
    CVString m_sUserStocksPath;
    bool m_fUserListActive = false;
    NamedPaperItemList* m_poCurrentList = nullptr;
    bool m_fMediaSupported = false;
    bool m_fUserPapersChanged = false;
    bool m_fImported = false;
    bool m_fListStale = true;
    bool m_fDeviceNeedsToBeQueried = false;
};
