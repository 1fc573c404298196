/*
 * Keeps two lists of papers, the printer's and the user's, as views of data held in the settings,
 * and copies papers between those lists, an edit collection and the job. Callers and notifications
 * meet in GetOrCreateNamedPaperItemList, which builds the active list when there is none and
 * refills it when m_fListStale is set. Adding, editing, deleting or saving a paper marks the list
 * stale and then notifies the observers. Copies go through CopyNamedPaperSettings, which writes
 * only features the destination supports. UpdateNamedPaperCapabilities declares such features for
 * the lists and the edit collection once media itself is supported.
 */
#include "datamodel/namedpaper/namedpaperservices.h"

#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/rangecapability.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/settings.h"
#include "datamodel/transactions/transactionref.h"
#include "datamodel/translators/vcaptranslator.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace
{

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

using DataModelIds::FEAT_MEDIA;
using DataModelIds::FEAT_MEDIA_KEY;
using DataModelIds::FEAT_MEDIA_SIZE;
// A using-declaration cannot rename an enumerator, so the identifiers that get a shorter name here
// are constexpr copies instead.
constexpr auto FEAT_MEDIA_SIZE_OPTION = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;
using DataModelIds::FEAT_MEDIA_BACK_COATING;
using DataModelIds::FEAT_MEDIA_COL;
using DataModelIds::FEAT_MEDIA_COLOR;
using DataModelIds::FEAT_MEDIA_DESCRIPTION;
using DataModelIds::FEAT_MEDIA_FRONT_COATING;
using DataModelIds::FEAT_MEDIA_GRAIN;
using DataModelIds::FEAT_MEDIA_HOLE_COUNT;
using DataModelIds::FEAT_MEDIA_ORDER_COUNT;
using DataModelIds::FEAT_MEDIA_PRE_PRINTED;
using DataModelIds::FEAT_MEDIA_RECYCLED;
using DataModelIds::FEAT_MEDIA_TOOTH;
using DataModelIds::FEAT_MEDIA_TYPE;
using DataModelIds::FEAT_MEDIA_WEIGHT_METRIC;
using DataModelIds::FEAT_X_DIMENSION;
using DataModelIds::FEAT_Y_DIMENSION;
constexpr auto FEAT_MEDIA_SIZE_UNITS = DataModelIds::FEAT_VDRV_MEDIA_SIZE_UNITS;
constexpr auto FEAT_CUSTOM_WIDTH = DataModelIds::FEAT_VDRV_MEDIA_SIZE_CUSTOM_WIDTH;
constexpr auto FEAT_CUSTOM_LENGTH = DataModelIds::FEAT_VDRV_MEDIA_SIZE_CUSTOM_LENGTH;
constexpr auto FEAT_CUSTOM_UNITS = DataModelIds::FEAT_VDRV_MEDIA_SIZE_CUSTOM_UNITS;
constexpr auto FEAT_SIDES_COATED = DataModelIds::FEAT_VDRV_MEDIA_SIDES_COATED;
constexpr auto FEAT_MEDIA_COATING = DataModelIds::FEAT_VDRV_MEDIA_COATING;
constexpr auto FEAT_EFFECTIVE_COL = DataModelIds::FEAT_VDRV_EFFECTIVE_COL;
constexpr auto FEAT_MEDIA_WEIGHT_OPTION = DataModelIds::FEAT_VDRV_MEDIA_WEIGHT_OPTION;
using DataModelIds::FEAT_MEDIA_COL_DATABASE;
constexpr auto FEAT_USER_PAPER_COL = DataModelIds::FEAT_VDRV_USER_PAPER_COL;
constexpr auto FEAT_USE_MEDIA_BY_NAME = DataModelIds::FEAT_VDRV_USE_MEDIA_BY_NAME;
constexpr auto FEAT_MEDIA_OR_KEY_NAME = DataModelIds::FEAT_VDRV_MEDIA_OR_MEDIA_KEY_NAME;
constexpr auto FEAT_ACTIVE_LIST = DataModelIds::FEAT_VDRV_ACTIVE_NAMED_PAPER_LIST;
using DataModelIds::FEAT_MEDIA_INFO;
constexpr auto FEAT_LIST_ORIGIN = DataModelIds::FEAT_VDRV_NAMED_PAPER_LIST_ORIGIN;
constexpr auto FEAT_NEW_EDIT_COL = DataModelIds::FEAT_VDRV_NEW_EDIT_NAMED_PAPER_COL;
constexpr auto FEAT_TRAY_TEMP_COL = DataModelIds::FEAT_VDRV_UI_PCL_TRAY_TEMP_COL;
using DataModelIds::FEAT_MEDIA_INFO_PRIV;

using DataModelIds::VAL_BLANK;
constexpr auto VAL_RECYCLED_NONE = DataModelIds::VAL_MEDIA_RECYCLED_NONE;
constexpr auto VAL_RECYCLED_STANDARD = DataModelIds::VAL_MEDIA_RECYCLED_STANDARD;
using DataModelIds::VAL_UNCOATED;
constexpr auto VAL_ORDERED_STOCK = DataModelIds::VAL_MEDIA_TYPE_VDRV_ORDERED_STOCK;
constexpr auto VAL_PRINTER_LIST = DataModelIds::VAL_NAMED_PAPER_PRINTER;
constexpr auto VAL_USER_LIST = DataModelIds::VAL_NAMED_PAPER_USER;

/// The media types a user paper may take as its effective type, in the
/// order they are offered.
constexpr tagValueEnum kaeUserPaperTypes[] = {
    DataModelIds::VAL_MEDIA_TYPE_STATIONERY,              // stationery
    DataModelIds::VAL_MEDIA_TYPE_TRANSPARENCY,            // transparency
    DataModelIds::VAL_MEDIA_TYPE_PRE_CUT_TABS,            // pre-cut-tabs
    DataModelIds::VAL_MEDIA_TYPE_FULL_CUT_TABS,           // full-cut-tabs
    DataModelIds::VAL_MEDIA_TYPE_LABELS,                  // labels
    DataModelIds::VAL_MEDIA_TYPE_ENVELOPE,                // envelope
    DataModelIds::VAL_MEDIA_TYPE_STATIONERY_PRE_PRINTED,  // stationery-pre-printed
    DataModelIds::VAL_MEDIA_TYPE_STATIONERY_RECYCLED,     // stationery-recycled
    VAL_ORDERED_STOCK,                                    // vdrv-ordered-stock
    DataModelIds::VAL_MEDIA_TYPE_STATIONERY_LETTERHEAD,   // stationery-letterhead
    DataModelIds::VAL_MEDIA_TYPE_PRE_CUT_TABS_TEXTURED,   // pre-cut-tabs-textured
    DataModelIds::VAL_MEDIA_TYPE_FULL_CUT_TABS_TEXTURED,  // full-cut-tabs-textured
    DataModelIds::VAL_MEDIA_TYPE_ORDERED_TEXTURED,        // ordered-textured
    DataModelIds::VAL_MEDIA_TYPE_SYNTHETIC,               // synthetic
    DataModelIds::VAL_MEDIA_TYPE_TEXTURED,                // textured
};

// The features are pushed from the outermost inwards, so their order is the path:
// Path({FEAT_NEW_EDIT_COL, FEAT_MEDIA_INFO_PRIV}) names the text inside the edit collection, and
// the reverse order would name something else.
FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> le)
{
    FeatureIdWithContext oPath;
    for (tagFeatureEnum e : le)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

// The path is taken by value and extended as a copy, so one base path can be used again for many
// features.
FeatureIdWithContext Below(FeatureIdWithContext oPath, std::initializer_list<tagFeatureEnum> le)
{
    for (tagFeatureEnum e : le)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

FeatureIdList ListOf(std::initializer_list<tagFeatureEnum> le)
{
    FeatureIdList oList;
    for (tagFeatureEnum e : le)
        oList.AddFeature(e);
    return oList;
}

// The job path is ruled out before GetSetting is asked, so a destination that is the job itself
// answers false for every feature.
bool EndsIn(const FeatureIdWithContext& oPath, tagFeatureEnum eFeature)
{
    return !oPath.IsFeatJob() && oPath.GetSetting().GetFeatureEnum() == eFeature;
}

// True wherever on the path the feature stands, while EndsIn looks only at the setting the path
// leads to. A media feature inside a paper list element therefore still counts as belonging to the
// list.
bool PathContains(const FeatureIdWithContext& oPath, tagFeatureEnum eFeature)
{
    return oPath.Contains(FeatureId(eFeature));
}

/// The option value at the path, unspecified when there is none.
ValueId ReadOption(const Settings& oSettings, const FeatureIdWithContext& oPath)
{
    // A status other than SETTING_SPECIFIED discards whatever the call left in the variable, so
    // callers can test the result alone and need no status.
    ValueId oValue;
    if (oSettings.GetOptionValue(oPath, oValue) != SETTING_SPECIFIED)
        return ValueId();
    return oValue;
}

// The caller must check the result before using u, because a status other than SETTING_SPECIFIED
// gives false and u then carries no meaning.
bool ReadInteger(const Settings& oSettings, const FeatureIdWithContext& oPath, std::uint32_t& u)
{
    return oSettings.GetIntegerValue(oPath, u) == SETTING_SPECIFIED;
}

}  // namespace

// ---- The summary

void NamedPaperSummaryItemList::PopulateFromNamedPaperServices(NamedPaperServices& oServices)
{
    // The entries are plain pointers to items that the list holds, so the summary has to be
    // populated again once that list is rebuilt or loses items. Clearing first keeps a second call
    // from doubling the entries, and the import check comes before the list is fetched so that the
    // list is read after it.
    m_vpoItems.clear();
    oServices.ValidateNamedPapersImported();
    const NamedPaperItemList* poList = oServices.GetOrCreateNamedPaperItemList();
    if (poList == nullptr)
        return;
    poList->ResetIndex();
    for (const NamedPaperItemList::ItemPtr& po : poList->GetItems())
        m_vpoItems.push_back(po.get());
}

// ---- Construction

namespace
{

// Does nothing with its argument; it fills the function slot that an OwnedVcapTranslator takes
// beside its null pointer.
void NoTranslator(VcapTranslator*) {}

}  // namespace

NamedPaperServices::NamedPaperServices(const FeatureRefComponents& oComponents)
    : NamedPaperServices(oComponents, OwnedVcapTranslator(nullptr, &NoTranslator),
                         OwnedVcapTranslator(nullptr, &NoTranslator))
{
}

// Takes over both translators. Either may hold null, which is what the shorter constructor passes
// for both.
NamedPaperServices::NamedPaperServices(const FeatureRefComponents& oComponents,
                                       OwnedVcapTranslator poPrinterStocks,
                                       OwnedVcapTranslator poUserStocks)
    : m_oComponents(oComponents),
      m_poPrinterStocks(std::move(poPrinterStocks)),
      m_poUserStocks(std::move(poUserStocks))
{
    // Anything but the user value, an unspecified setting included, selects the printer list. No
    // list is built here; the first call that needs one does that.
    m_fUserListActive =
        ReadOption(GetSettings(), Path({FEAT_ACTIVE_LIST})) == ValueId(VAL_USER_LIST);
    // The observers report later changes only, so the capabilities are brought up to date once by
    // a direct call after registering.
    Register();
    UpdateNamedPaperCapabilities();
}

NamedPaperServices::~NamedPaperServices() = default;

// poFeatureServices is dereferenced unchecked here and in GetDataModelFeatureServices, so it must
// be set before the constructor runs, since the constructor already registers observers through
// it.
FeatureServices& NamedPaperServices::GetFeatureServices() const
{
    return *m_oComponents.poFeatureServices;
}

DataModelFeatureServices& NamedPaperServices::GetDataModelFeatureServices() const
{
    return *m_oComponents.poFeatureServices;
}

// Every registration here leads to ProcessNotification, which sorts them by notification type and
// feature. A feature or event added here needs a branch there before it has an effect.
void NamedPaperServices::Register()
{
    using namespace DataModelIds;
    FeatureServices& oServices = GetFeatureServices();
    oServices.RegisterObserver(*this, SETTINGS_CAPABILITIES, Path({FEAT_JOB}),
                               FeatureChangeId(FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED),
                               OBSERVER_PRIORITY_FEATURE_SYNC);
    oServices.RegisterObserver(*this, SETTINGS_CURRENT, Path({FEAT_MEDIA}),
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                               OBSERVER_PRIORITY_FEATURE_SYNC);
    oServices.RegisterObserver(*this, SETTINGS_CURRENT, Path({FEAT_ACTIVE_LIST}),
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                               OBSERVER_PRIORITY_FEATURE_SYNC);
    for (EventEnum e :
         {DataModelIds::EVENT_DRIVER_UI_MAIN_OK, DataModelIds::EVENT_DRIVER_UI_MAIN_CANCEL,
          DataModelIds::EVENT_DRIVER_UI_MAIN_APPLY})
        oServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    oServices.RegisterObserver(*this, EventId(DataModelIds::EVENT_DRIVER_UI_NAMED_PAPER_REFRESH),
                               OBSERVER_PRIORITY_EVENT_PRIVILEGED);
}

// FEAT_ANY stands where the parent collection would be, so the registration is not tied to one
// collection. It is kept apart from Register so that it can be switched on and off while the
// object lives.
void NamedPaperServices::RegisterForChangeNotifications()
{
    GetFeatureServices().RegisterObserver(*this, DataModelIds::SETTINGS_CURRENT,
                                          Path({DataModelIds::FEAT_ANY, FEAT_MEDIA_OR_KEY_NAME}),
                                          FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                          DataModelIds::OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

// The arguments repeat those of RegisterForChangeNotifications one for one; settings instance,
// path, change and priority have to be altered in both places together.
void NamedPaperServices::UnregisterForChangeNotifications()
{
    GetFeatureServices().UnregisterObserver(
        *this, DataModelIds::SETTINGS_CURRENT,
        Path({DataModelIds::FEAT_ANY, FEAT_MEDIA_OR_KEY_NAME}),
        FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
        DataModelIds::OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void NamedPaperServices::NotifyNamedPaperChanges()
{
    GetFeatureServices().NotifyObservers();
}

// ---- Notifications

void NamedPaperServices::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    // An event arrives as a single notification and feature changes arrive in a bundle, so the
    // dynamic type decides which half runs. A notification that is neither is ignored.
    if (const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification))
    {
        switch (poEvent->GetEventId().GetEventEnum())
        {
            case DataModelIds::EVENT_DRIVER_UI_MAIN_OK:
            // Cancel is handled exactly like OK and Apply: papers are changed in the settings as
            // the user works, not held back until the dialog closes.
            case DataModelIds::EVENT_DRIVER_UI_MAIN_CANCEL:
            case DataModelIds::EVENT_DRIVER_UI_MAIN_APPLY:
                ExportUserPaperChanges();
                break;
            case DataModelIds::EVENT_DRIVER_UI_NAMED_PAPER_REFRESH:
                RefreshPrinterPapers();
                break;
            default:
                break;
        }
        return;
    }
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle == nullptr)
        return;
    NotificationBundleIterator it = poBundle->GetIterator();
    while (it.MoreNotifications())
    {
        // GetNext is called once per round and moves the iterator on, so the continue below cannot
        // meet the same entry again.
        const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (poChange == nullptr)
            continue;
        const DataModelIds::SettingsEnum eSettings =
            poChange->GetSettingsInstanceId().GetSettingsEnum();
        // This may come often; UpdateNamedPaperCapabilities returns at once unless support for
        // media has switched.
        if (eSettings == DataModelIds::SETTINGS_CAPABILITIES)
            UpdateNamedPaperCapabilities();
        else if (eSettings == DataModelIds::SETTINGS_CURRENT &&
                 poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum() ==
                     FEAT_ACTIVE_LIST)
        {
            // The choice is read afresh from the settings, not taken from the notification, so
            // several changes in one bundle all end at the present value.
            m_fUserListActive =
                ReadOption(GetSettings(), Path({FEAT_ACTIVE_LIST})) == ValueId(VAL_USER_LIST);
            // Without clearing the pointer the next call would return the list of the former
            // choice. Since it is null, a new list is built even if one for the new choice exists,
            // and item pointers taken from that older list end with it.
            m_poCurrentList = nullptr;
            GetOrCreateNamedPaperItemList();
        }
    }
}

// ---- The lists

NamedPaperItemList* NamedPaperServices::GetOrCreateNamedPaperItemList()
{
    // Works in two steps that can occur apart: with no current list one is created, and a stale
    // list, new or old, is filled from the settings. After a switch to user papers both happen;
    // after an added paper only the second does, so the list object stays the same.
    if (m_poCurrentList == nullptr)
    {
        auto poList = std::make_unique<NamedPaperItemList>(GetFeatureServices(), GetSettings(),
                                                           m_fUserListActive);
        // A reference to the owning member, so that the assignment below replaces the right list.
        // m_poCurrentList only points at one of the two and owns nothing.
        std::unique_ptr<NamedPaperItemList>& poSlot =
            m_fUserListActive ? m_poUserList : m_poPrinterList;
        poSlot = std::move(poList);
        m_poCurrentList = poSlot.get();
        // The new list must pass through the filling step below before it is handed out.
        m_fListStale = true;
    }
    if (m_fListStale)
    {
        m_poCurrentList->ReinitializeFromSettings();
        // Needs the refilled list, so it comes after ReinitializeFromSettings.
        UpdateFlagForNamedPapersCurrentlyUsedInJob();
        // Only user papers are checked against the device; the printer list skips this step.
        if (m_poCurrentList == m_poUserList.get())
            ValidateUserPapersAgainstCurrentDevice();
        // Cleared last, so that an exception in a step above leaves the list due for another fill.
        // It also means that a call back into this method from one of those steps would start the
        // fill again.
        m_fListStale = false;
    }
    return m_poCurrentList;
}

// Differs from GetOrCreateNamedPaperItemList only in checking the import first. Code that may run
// before the papers have been imported should come in here.
NamedPaperItemList* NamedPaperServices::GetNamedPaperItemList()
{
    ValidateNamedPapersImported();
    return GetOrCreateNamedPaperItemList();
}

// Refills the current list at once instead of waiting for the next access. Without a current list
// there is nothing to refill, but observers are notified all the same.
void NamedPaperServices::ReinitializeFromSettings()
{
    ValidateNamedPapersImported();
    {
        // The guard lives only in this block, so it is gone before NotifyNamedPaperChanges runs.
        // The methods below that change papers keep the same order.
        const ObserversOff oOff(*this);
        if (m_poCurrentList != nullptr)
        {
            m_fListStale = true;
            GetOrCreateNamedPaperItemList();
        }
    }
    NotifyNamedPaperChanges();
}

// Always builds a new user list, so pointers to items of the former one are void afterwards. Which
// list is active does not change for callers.
void NamedPaperServices::BuildUserListKeepingPrinterListCurrent()
{
    // The user list is built as the current one; then the choice made
    // before comes back, so that the active list still follows the setting.
    const bool fWasUserListActive = m_fUserListActive;
    // One flag serves both lists and describes whichever is current, so the printer list's mark
    // has to be set aside while the user list is built.
    const bool fWasStale = m_fListStale;
    // The null pointer forces a build and the flag below steers it into m_poUserList. Both are
    // needed: with the old pointer in place the printer list would simply be returned.
    m_poCurrentList = nullptr;
    m_fUserListActive = true;
    GetOrCreateNamedPaperItemList();
    m_fUserListActive = fWasUserListActive;
    // If the user list was active, the new one stays current and is freshly filled. Otherwise the
    // printer list returns with its own mark: if it was stale before, filling the user list has
    // cleared the flag, and without restoring it the printer list would pass for up to date. If no
    // printer list was built yet, the pointer becomes null and the next access creates it.
    if (!fWasUserListActive)
    {
        m_poCurrentList = m_poPrinterList.get();
        m_fListStale = fWasStale;
    }
}

// The result belongs to m_poUserList and must not be kept across calls. While the printer list is
// current, each call rebuilds the user list, so a second search already ends the pointer that the
// first one returned. Returns null when no user paper has the name.
NamedPaperItem* NamedPaperServices::FindUserDefinedPaper(const ValueId& oName)
{
    ValidateNamedPapersImported();
    // Only a current user list is known to agree with the settings.
    if (m_poUserList == nullptr || m_poCurrentList != m_poUserList.get() || m_fListStale)
        BuildUserListKeepingPrinterListCurrent();
    // Names are compared by their enum value alone, and the first match wins if two papers share
    // one.
    for (const NamedPaperItemList::ItemPtr& po : m_poUserList->GetItems())
        if (po->GetName().GetValueEnum() == oName.GetValueEnum())
            return po.get();
    return nullptr;
}

ListOfFeaturesRef NamedPaperServices::GetNamedPaperFeatureRef(const NamedPaperItem& oItem) const
{
    return ListOfFeaturesRef(m_oComponents, oItem.GetFeatureIdWithContext());
}

// ---- Changing papers

std::shared_ptr<NamedPaperItem> NamedPaperServices::CreateTemporaryNamedPaperItem(
    const SelectedNamedPaperItems& oSelected)
{
    // With nothing selected the paper starts empty; otherwise it is a copy of the first selected
    // paper and the rest of the selection is ignored. Either way it has no name yet, and
    // m_fUserPapersChanged is left as it was, since a temporary paper alone is no change to the
    // user's papers.
    std::shared_ptr<NamedPaperItem> poItem;
    {
        const ObserversOff oOff(*this);
        if (!oSelected.AreAnySelected())
            poItem = NamedPaperItem::CreateNewItem(GetSettings(), ValueId());
        else
        {
            poItem = NamedPaperItem::CreateCopyButWithDifferentName(
                oSelected.GetFirstSelectedItem(), ValueId());
            poItem->SetNameInSettings(ValueId());
        }
        // Written explicitly because CopyNamedPaperSettings copies little more than the name when
        // this setting is true, and derives an answer from the paper itself when it is absent.
        GetSettings().SetBooleanValue(
            Below(poItem->GetFeatureIdWithContext(), {FEAT_USE_MEDIA_BY_NAME}), false);
    }
    // The settings now hold a paper that the list does not show, so the next access has to read
    // them again.
    m_fListStale = true;
    NotifyNamedPaperChanges();
    return poItem;
}

// The user list must have been built before, for instance by FindUserDefinedPaper; without it, or
// with a null item, the call does nothing and tells the caller nothing.
void NamedPaperServices::AddNamedPaper(const std::shared_ptr<NamedPaperItem>& poItem)
{
    if (m_poUserList == nullptr || poItem == nullptr)
        return;
    {
        const ObserversOff oOff(*this);
        m_poUserList->AddNamedPaper(*poItem);
    }
    m_fUserPapersChanged = true;
    m_fListStale = true;
    NotifyNamedPaperChanges();
}

// The work on the settings is left to the list, while this method adds the marks and the
// notification. As with AddNamedPaper, a user list has to exist.
void NamedPaperServices::EditAndCreateNamedPaper(SelectedNamedPaperItems& oSelected,
                                                 const ValueId& oName,
                                                 const std::shared_ptr<NamedPaperItem>& poItem)
{
    if (m_poUserList == nullptr)
        return;
    {
        const ObserversOff oOff(*this);
        m_poUserList->EditAndCreateNamedPaper(oSelected, oName, poItem);
    }
    m_fUserPapersChanged = true;
    m_fListStale = true;
    NotifyNamedPaperChanges();
}

// Wraps the item in a selection of one, so that single and multiple deletion follow the same
// checks and marks.
void NamedPaperServices::DeleteItem(NamedPaperItem& oItem)
{
    SelectedNamedPaperItems oSelected;
    oSelected.AddSelectedItem(oItem);
    DeleteItems(oSelected);
}

void NamedPaperServices::DeleteItems(SelectedNamedPaperItems& oSelected)
{
    if (m_poUserList == nullptr)
        return;
    // Remembers whether anything was removed. A selection made up only of papers outside the user
    // list then causes neither a refill nor a notification.
    bool fDeleted = false;
    {
        const ObserversOff oOff(*this);
        // The selection keeps its own reading position, so an earlier pass over it would otherwise
        // make this loop skip papers.
        oSelected.ResetIndex();
        while (oSelected.HasMoreSelectedItems())
        {
            NamedPaperItem& oItem = oSelected.GetNextSelectedItem();
            // Printer papers may be part of the selection; they are passed over and the remaining
            // ones are still handled.
            if (!m_poUserList->ContainsItem(oItem))
                continue;
            m_poUserList->DeleteItem(&oItem);
            fDeleted = true;
        }
    }
    if (!fDeleted)
        return;
    m_fListStale = true;
    m_fUserPapersChanged = true;
    NotifyNamedPaperChanges();
}

// Works on whichever list is active, unlike DeleteItems, which looks only at the user list.
void NamedPaperServices::DeleteAllItems()
{
    NamedPaperItemList* poList = GetOrCreateNamedPaperItemList();
    {
        const ObserversOff oOff(*this);
        poList->DeleteAllItems();
    }
    m_fListStale = true;
    m_fUserPapersChanged = true;
    NotifyNamedPaperChanges();
}

// Appends the selected papers to the user papers in the settings and then rebuilds the user list
// from them. The active list stays the active one, so a user looking at printer papers continues
// to see them.
void NamedPaperServices::CopyPrinterPapersToUserList(SelectedNamedPaperItems& oSelected)
{
    ValidateNamedPapersImported();
    FeatureServices& oServices = GetFeatureServices();
    {
        // The transaction encloses the mass set and is closed after it, so all the papers go in
        // together. Each CopyNamedPaperSettings call opens a mass set of its own inside this one.
        const std::unique_ptr<TransactionRef> poTransaction = oServices.GetOpenTransactionRef();
        oServices.BeginMassSet();
        const FeatureIdWithContext oRoot = NamedPaperItem::GetRootPath(true);
        // Element numbers start at 0, so the count is also the first free number: with three user
        // papers present, two selected ones become elements 3 and 4. The count is asked only when
        // the list is specified; otherwise numbering begins at 0.
        std::uint32_t uNext =
            GetSettings().IsSettingSpecified(oRoot) ? GetSettings().GetNumberOfListItems(oRoot) : 0;
        oSelected.ResetIndex();
        while (oSelected.HasMoreSelectedItems())
        {
            const NamedPaperItem& oPaper = oSelected.GetNextSelectedItem();
            FeatureIdWithContext oTarget = oRoot;
            oTarget.PushListOfValuesItemId(ListOfValuesItemId(uNext++));
            CopyNamedPaperSettings(oPaper.GetFeatureIdWithContext(), oTarget);
        }
        m_fUserPapersChanged = true;
        oServices.EndMassSet();
        poTransaction->Close(true);
    }
    // Reads what the loop has written, so it has to follow the closing of the transaction.
    BuildUserListKeepingPrinterListCurrent();
}

// Fills the edit collection from a paper, or with defaults when poItem is null.
// SaveNewEditNamedPaper is the other half and takes the values back out.
void NamedPaperServices::InitializeNewEditNamedPaper(const NamedPaperItem* poItem)
{
    FeatureServices& oServices = GetFeatureServices();
    oServices.BeginMassSet();
    if (poItem != nullptr)
        CopyNamedPaperSettings(poItem->GetFeatureIdWithContext(), Path({FEAT_NEW_EDIT_COL}));
    else
    {
        ListOfFeaturesRef(m_oComponents, Path({FEAT_NEW_EDIT_COL})).RestoreToDefaultValue();
        m_fListStale = true;
    }
    oServices.EndMassSet();
    // Done after both branches, since neither restoring defaults nor a copy of a name-only paper
    // marks the collection as specified by itself here.
    GetSettings().SetIsSpecified(Path({FEAT_NEW_EDIT_COL}), true);
}

void NamedPaperServices::SaveNewEditNamedPaper(const NamedPaperItem* poItem)
{
    // An existing paper is overwritten in place. A null item means a new paper, which is appended
    // and requires that the user list has been built.
    if (poItem != nullptr)
        CopyNamedPaperSettings(Path({FEAT_NEW_EDIT_COL}), poItem->GetFeatureIdWithContext());
    else if (m_poUserList != nullptr)
    {
        // The new paper goes behind the papers of the list value; the
        // settings may hold papers the list has not yet been rebuilt with.
        const FeatureIdWithContext oRoot = NamedPaperItem::GetRootPath(true);
        const std::uint32_t uNext =
            GetSettings().IsSettingSpecified(oRoot) ? GetSettings().GetNumberOfListItems(oRoot) : 0;
        FeatureIdWithContext oTarget = oRoot;
        oTarget.PushListOfValuesItemId(ListOfValuesItemId(uNext));
        // The settings are written before the NamedPaperItem is made, because that item is built
        // on the target path and stands for what is stored there.
        CopyNamedPaperSettings(Path({FEAT_NEW_EDIT_COL}), oTarget);
        m_poUserList->AddNamedPaper(NamedPaperItem(GetSettings(), oTarget));
    }
    // Only cleared once the copies are finished, as the collection is their source.
    GetSettings().SetIsSpecified(Path({FEAT_NEW_EDIT_COL}), false);
    m_fListStale = true;
    NotifyNamedPaperChanges();
    m_fUserPapersChanged = true;
}

// The copy, the event about the changed data model and the notification all happen before the
// transaction closes, so observers react to the new paper within the same transaction.
void NamedPaperServices::UseInJob(const NamedPaperItem& oItem,
                                  const FeatureIdWithContext& oDestination)
{
    FeatureServices& oServices = GetFeatureServices();
    const std::unique_ptr<TransactionRef> poTransaction = oServices.GetOpenTransactionRef();
    CopyNamedPaperSettings(oItem.GetFeatureIdWithContext(), oDestination);
    oServices.ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_USER_CHANGED_DATA_MODEL)));
    oServices.NotifyObservers();
    poTransaction->Close(true);
}

// ---- Copying a paper

namespace
{

/// The writes of one copy, each only where the destination's feature is
/// supported. The elements of a paper list share the capabilities declared
/// for the first element; a new element has none of its own yet.
struct PaperWriter
{
    // Both are references, so a writer must not outlive the services and settings it was made
    // from.
    FeatureServices& oServices;
    Settings& oSettings;

    bool Supported(const FeatureIdWithContext& oPath) const
    {
        // Outside a paper list the path is asked as it stands. Inside one the element numbers are
        // set to zero first, so a write to element 3 is judged by what element 0 supports.
        if (!PathContains(oPath, FEAT_MEDIA_COL_DATABASE))
            return oServices.IsFeatureSupported(oPath, true);
        FeatureIdWithContext oFirst;
        oPath.GetCopyWithZeroedListOfValueItemIds(oFirst);
        return oServices.IsFeatureSupported(oFirst, true);
    }
    void Option(const FeatureIdWithContext& oPath, const ValueId& oValue) const
    {
        // A wildcard is not skipped but written with false as the last argument. A value that the
        // source lacks thus replaces the destination's old value instead of letting it survive the
        // copy.
        if (Supported(oPath))
            oSettings.SetOptionValue(oPath, oValue, !oValue.IsWildcard());
    }
    void Boolean(const FeatureIdWithContext& oPath, bool f) const
    {
        if (Supported(oPath))
            oSettings.SetBooleanValue(oPath, f);
    }
    void String(const FeatureIdWithContext& oPath, const CVString& s) const
    {
        if (Supported(oPath))
            oSettings.SetStringValue(oPath, s);
    }
};

/// What a copy reads from the source paper, all before it writes.
struct PaperReading
{
    ValueId oName;
    ValueId oColor;
    std::uint32_t uOrderCount = 0;
    // Also false for a stored count of 0, which is treated like no count at all.
    bool fOrderCount = false;
    ValueId oHoleCount;
    std::uint32_t uWeight = 0;
    bool fWeight = false;
    ValueId oFrontCoating;
    ValueId oBackCoating;
    ValueId oSidesCoated;
    ValueId oCoating;
    ValueId oGrain;
    ValueId oTooth;
    ValueId oDescription;
    ValueId oPrePrinted;
    ValueId oRecycled;
    ValueId oType;
    // Paths, not values: the two dimensions are copied straight from the source while the
    // destination is being written, so the source must still be intact then.
    FeatureIdWithContext oSourceX;
    FeatureIdWithContext oSourceY;
    bool fX = false;
    bool fY = false;
    CVString sText;
    ValueId oEffectiveSize;
    ValueId oEffectiveType;
    bool fNameOnly = false;
};

// Gathers the values of the paper first, so that writing cannot disturb what is still to be read.
// A missing value comes back unspecified and is carried along as such.
PaperReading ReadPaper(Settings& oSettings, const FeatureIdWithContext& oSource,
                       const FeatureIdWithContext& oSourceMedia, bool fSourceIsItem)
{
    const auto Source = [&](tagFeatureEnum e)
    { return ReadOption(oSettings, Below(oSourceMedia, {e})); };
    PaperReading r;
    // A list element keeps its name in the key of its media; other sources, such as the job or the
    // edit collection, keep it in the combined media or key name directly below them.
    r.oName = fSourceIsItem ? ReadOption(oSettings, Below(oSourceMedia, {FEAT_MEDIA_KEY}))
                            : ReadOption(oSettings, Below(oSource, {FEAT_MEDIA_OR_KEY_NAME}));
    r.oColor = Source(FEAT_MEDIA_COLOR);
    r.fOrderCount =
        ReadInteger(oSettings, Below(oSourceMedia, {FEAT_MEDIA_ORDER_COUNT}), r.uOrderCount) &&
        r.uOrderCount != 0;
    r.oHoleCount = Source(FEAT_MEDIA_HOLE_COUNT);
    r.fWeight = ReadInteger(oSettings, Below(oSourceMedia, {FEAT_MEDIA_WEIGHT_METRIC}), r.uWeight);
    r.oFrontCoating = Source(FEAT_MEDIA_FRONT_COATING);
    r.oBackCoating = Source(FEAT_MEDIA_BACK_COATING);
    r.oSidesCoated = Source(FEAT_SIDES_COATED);
    // A coating counts only when some side is coated. If the sides are uncoated or unspecified, a
    // coating value still stored in the source is dropped.
    r.oCoating = r.oSidesCoated.IsWildcard() || r.oSidesCoated == ValueId(VAL_UNCOATED)
                     ? ValueId()
                     : Source(FEAT_MEDIA_COATING);
    r.oGrain = Source(FEAT_MEDIA_GRAIN);
    r.oTooth = Source(FEAT_MEDIA_TOOTH);
    r.oDescription = Source(FEAT_MEDIA_DESCRIPTION);
    r.oPrePrinted = Source(FEAT_MEDIA_PRE_PRINTED);
    r.oRecycled = Source(FEAT_MEDIA_RECYCLED);
    // A recycled paper names no media type of its own.
    r.oType = r.oRecycled.IsWildcard() ? Source(FEAT_MEDIA_TYPE) : ValueId();
    r.oSourceX = Below(oSourceMedia, {FEAT_MEDIA_SIZE, FEAT_X_DIMENSION});
    r.oSourceY = Below(oSourceMedia, {FEAT_MEDIA_SIZE, FEAT_Y_DIMENSION});
    r.fX = oSettings.IsSettingSpecified(r.oSourceX);
    r.fY = oSettings.IsSettingSpecified(r.oSourceY);
    // The edit collection has its text in a separate private setting, which CopyNamedPaperSettings
    // fills on each copy; other sources have it with their media.
    if (PathContains(oSource, FEAT_NEW_EDIT_COL))
        oSettings.GetStringValue(Path({FEAT_NEW_EDIT_COL, FEAT_MEDIA_INFO_PRIV}), r.sText);
    else
        oSettings.GetStringValue(Below(oSourceMedia, {FEAT_MEDIA_INFO}), r.sText);
    const FeatureIdWithContext oSourceEffective =
        Below(oSource, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL});
    r.oEffectiveSize = ReadOption(oSettings, Below(oSourceEffective, {FEAT_MEDIA_SIZE_OPTION}));
    r.oEffectiveType = ReadOption(oSettings, Below(oSourceEffective, {FEAT_MEDIA_TYPE}));

    // Only SETTING_ABSENT leads to asking the paper itself. With another status the flag keeps
    // what the call left in it, starting from false.
    if (oSettings.GetBooleanValue(Below(oSource, {FEAT_USE_MEDIA_BY_NAME}), r.fNameOnly) ==
        SETTING_ABSENT)
        r.fNameOnly = NamedPaperItem(oSettings, oSource).IsNameOnly();
    return r;
}

/// The whole paper written to the destination: its media's values, size and
/// effective media.
void WritePaper(const PaperWriter& w, const PaperReading& r,
                const FeatureIdWithContext& oDestination,
                const FeatureIdWithContext& oDestinationMedia, bool fDestinationIsTrayTemp)
{
    Settings& oSettings = w.oSettings;
    // The job is the root and is not marked; a collection or list element has to count as
    // specified itself, not just the values below it.
    if (!oDestination.IsFeatJob() && w.Supported(oDestination))
        oSettings.SetIsSpecified(oDestination, true);
    w.Option(Below(oDestinationMedia, {FEAT_MEDIA_KEY}), r.oName);
    w.Option(Below(oDestination, {FEAT_MEDIA_OR_KEY_NAME}), r.oName);
    w.Option(Below(oDestinationMedia, {FEAT_MEDIA_COLOR}), r.oColor);
    const FeatureIdWithContext oCount = Below(oDestinationMedia, {FEAT_MEDIA_ORDER_COUNT});
    // Without a count the destination's old count stays, whereas a missing weight further down
    // clears the old weight.
    if (r.fOrderCount && w.Supported(oCount))
        oSettings.SetIntegerValue(oCount, r.uOrderCount);
    w.Option(Below(oDestinationMedia, {FEAT_MEDIA_HOLE_COUNT}), r.oHoleCount);
    const FeatureIdWithContext oWeight = Below(oDestinationMedia, {FEAT_MEDIA_WEIGHT_METRIC});
    if (w.Supported(oWeight))
    {
        if (r.fWeight)
            oSettings.SetIntegerValue(oWeight, r.uWeight);
        else if (oSettings.IsSettingSpecified(oWeight))
            oSettings.SetIsSpecified(oWeight, false);
    }
    // Support for the coated sides decides for the whole group, so a destination without that
    // feature gets none of the coating values. Option still checks each one for itself.
    if (w.Supported(Below(oDestinationMedia, {FEAT_SIDES_COATED})))
    {
        w.Option(Below(oDestinationMedia, {FEAT_SIDES_COATED}), r.oSidesCoated);
        w.Option(Below(oDestinationMedia, {FEAT_MEDIA_FRONT_COATING}), r.oFrontCoating);
        w.Option(Below(oDestinationMedia, {FEAT_MEDIA_BACK_COATING}), r.oBackCoating);
        w.Option(Below(oDestinationMedia, {FEAT_MEDIA_COATING}), r.oCoating);
    }
    w.Option(Below(oDestinationMedia, {FEAT_MEDIA_GRAIN}), r.oGrain);
    w.Option(Below(oDestinationMedia, {FEAT_MEDIA_TOOTH}), r.oTooth);
    w.Option(Below(oDestinationMedia, {FEAT_MEDIA_DESCRIPTION}), r.oDescription);
    // An explicit none here, or blank just below, is not written and leaves the destination alone.
    // An unspecified value does go through Option and replaces the old one.
    if (r.oRecycled != ValueId(VAL_RECYCLED_NONE))
        w.Option(Below(oDestinationMedia, {FEAT_MEDIA_RECYCLED}), r.oRecycled);
    if (r.oPrePrinted != ValueId(VAL_BLANK))
        w.Option(Below(oDestinationMedia, {FEAT_MEDIA_PRE_PRINTED}), r.oPrePrinted);
    w.Option(Below(oDestinationMedia, {FEAT_MEDIA_TYPE}), r.oType);

    const FeatureIdWithContext oDestinationEffective =
        Below(oDestination, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL});
    const bool fSizeSupported = w.Supported(Below(oDestinationMedia, {FEAT_MEDIA_SIZE}));
    const FeatureIdWithContext oSizeOption = Below(oDestinationMedia, {FEAT_MEDIA_SIZE_OPTION});
    // Each dimension is handled alone. If only the X dimension is present, the first round copies
    // it to the media size and, where supported, to the effective size; the second round finds no
    // Y dimension and clears the destination's size option.
    for (const auto& [fPresent, oFrom, eDimension] :
         {std::tuple{r.fX, r.oSourceX, FEAT_X_DIMENSION},
          std::tuple{r.fY, r.oSourceY, FEAT_Y_DIMENSION}})
    {
        if (fSizeSupported && fPresent)
        {
            oSettings.CopyValue(oFrom, Below(oDestinationMedia, {FEAT_MEDIA_SIZE, eDimension}));
            const FeatureIdWithContext oEffective =
                Below(oDestinationEffective, {FEAT_MEDIA_SIZE, eDimension});
            if (w.Supported(oEffective))
                oSettings.CopyValue(oFrom, oEffective);
        }
        else if (w.Supported(oSizeOption) && oSettings.IsSettingSpecified(oSizeOption))
            oSettings.SetIsSpecified(oSizeOption, false);
    }
    // A type made at run time is replaced by the ordered stock value when the paper has a count.
    // With a count of 5 ordered stock is written; with 0 fOrderCount is false and the type goes
    // over unchanged.
    const bool fOrderedStock =
        r.oEffectiveType.IsDynamicallyGeneratedAttributeId() && r.fOrderCount;
    w.Option(Below(oDestinationEffective, {FEAT_MEDIA_TYPE}),
             fOrderedStock ? ValueId(VAL_ORDERED_STOCK) : r.oEffectiveType);
    // The tray collection gets no effective size here. A destination ending in FEAT_MEDIA_COL gets
    // it only when the source has one, so its old size option is kept; elsewhere an unspecified
    // size is written too and replaces the old one.
    if (!fDestinationIsTrayTemp &&
        (!r.oEffectiveSize.IsWildcard() || !EndsIn(oDestination, FEAT_MEDIA_COL)))
        w.Option(Below(oDestinationEffective, {FEAT_MEDIA_SIZE_OPTION}), r.oEffectiveSize);
}

}  // namespace

// The one route by which a paper's values move, whether into a list, the edit collection or the
// job. The paths themselves tell what kind of place each end is, so callers pass nothing more.
void NamedPaperServices::CopyNamedPaperSettings(const FeatureIdWithContext& oSource,
                                                const FeatureIdWithContext& oDestination)
{
    FeatureServices& oServices = GetFeatureServices();
    Settings& oSettings = GetSettings();
    const PaperWriter w{oServices, oSettings};

    oServices.BeginMassSet();
    // The destructor ends the mass set on every way out, exceptions included. Being built first,
    // it is destroyed after the locals below, once all writes are done.
    struct MassSetEnd
    {
        FeatureServices& oServices;
        ~MassSetEnd() { oServices.EndMassSet(); }
    } const oEnd{oServices};

    const bool fSourceIsItem = EndsIn(oSource, FEAT_MEDIA_COL_DATABASE);
    const bool fDestinationIsItem = EndsIn(oDestination, FEAT_MEDIA_COL_DATABASE);
    const bool fDestinationIsTrayTemp = EndsIn(oDestination, FEAT_TRAY_TEMP_COL);

    const FeatureIdWithContext oSourceMedia = Below(oSource, {FEAT_MEDIA_COL});
    const FeatureIdWithContext oDestinationMedia = Below(oDestination, {FEAT_MEDIA_COL});
    // Must stay ahead of the writes: when the edit collection is the source, its private text is
    // both read here and written again below.
    const PaperReading r = ReadPaper(oSettings, oSource, oSourceMedia, fSourceIsItem);

    w.Boolean(Below(oDestination, {FEAT_USE_MEDIA_BY_NAME}), r.fNameOnly);
    w.String(Below(oDestinationMedia, {FEAT_MEDIA_INFO}), r.sText);
    // Written whatever the destination is, because ReadPaper takes the text from this place when
    // the edit collection is the source.
    w.String(Path({FEAT_NEW_EDIT_COL, FEAT_MEDIA_INFO_PRIV}), r.sText);

    // Such a paper consists of its name, so size, colour and the rest are not copied. The name
    // goes to the media setting where that is supported and to the media key otherwise.
    if (r.fNameOnly)
    {
        if (w.Supported(Below(oDestination, {FEAT_MEDIA})))
            oSettings.SetOptionValue(Below(oDestination, {FEAT_MEDIA}), r.oName);
        else
            w.Option(Below(oDestinationMedia, {FEAT_MEDIA_KEY}), r.oName);
    }
    else
        WritePaper(w, r, oDestination, oDestinationMedia, fDestinationIsTrayTemp);

    // Records which list a paper came from when it leaves the lists. A copy from one list element
    // to another records nothing, and a source outside the user collection counts as a printer
    // paper.
    if (fSourceIsItem && !fDestinationIsItem)
        w.Option(
            Below(oDestination, {FEAT_LIST_ORIGIN}),
            ValueId(PathContains(oSource, FEAT_USER_PAPER_COL) ? VAL_USER_LIST : VAL_PRINTER_LIST));

    // The job's effective media is recomputed by its observers, whether or
    // not it was specified before; like every write here, only where the
    // printer supports it.
    const FeatureIdWithContext oJobEffective = Path({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL});
    if (w.Supported(oJobEffective))
    {
        oSettings.SetIsSpecified(oJobEffective, false);
        oSettings.SetIsSpecified(oJobEffective, true);
    }
}

// ---- Capabilities

void NamedPaperServices::UpdateNamedPaperCapabilities()
{
    // A missing capabilities manager is allowed; the flag is then left alone as well.
    CapabilitiesManager* poCaps = m_oComponents.poCapabilitiesManager;
    if (poCaps == nullptr)
        return;
    // Only the step from unsupported to supported goes on to the declarations. A repeated call
    // with the same answer ends here, and when support is lost only the flag changes, so its
    // return runs the declarations again.
    const bool fSupported = poCaps->IsFeatureSupported(Path({FEAT_MEDIA}), true, true);
    if (fSupported == m_fMediaSupported)
        return;
    // Set before anything is added, so that a nested call caused by the additions finds nothing
    // changed and returns.
    m_fMediaSupported = fSupported;
    if (!fSupported)
        return;

    // The three places that hold papers: the printer list, the user list and the edit collection.
    // They share most declarations, hence the loops over them.
    const FeatureIdWithContext oP = Path({FEAT_MEDIA_COL_DATABASE});
    const FeatureIdWithContext oU = Path({FEAT_USER_PAPER_COL, FEAT_MEDIA_COL_DATABASE});
    const FeatureIdWithContext oE = Path({FEAT_NEW_EDIT_COL});
    const auto Supports =
        [poCaps](const FeatureIdWithContext& oCollection, std::initializer_list<tagFeatureEnum> le)
    { poCaps->AddListOfFeaturesSupportedCapability(oCollection, ListOf(le), true); };

    // The empty path is the job itself. Collections are declared from the outside inwards, and
    // several calls add to the same collection, which counts on earlier additions being kept.
    Supports(FeatureIdWithContext(),
             {FEAT_MEDIA_COL_DATABASE, FEAT_USER_PAPER_COL, FEAT_ACTIVE_LIST, FEAT_NEW_EDIT_COL});
    Supports(oE, {FEAT_CUSTOM_LENGTH, FEAT_CUSTOM_WIDTH, FEAT_CUSTOM_UNITS});
    Supports(Path({FEAT_USER_PAPER_COL}), {FEAT_MEDIA_COL_DATABASE});
    for (const FeatureIdWithContext& o : {oP, oU, oE})
        Supports(o, {FEAT_MEDIA_COL, FEAT_EFFECTIVE_COL});
    Supports(oE, {FEAT_MEDIA_INFO_PRIV});
    for (const FeatureIdWithContext& o : {oP, oU, oE})
    {
        // CopyNamedPaperSettings asks for support before each write, so a media value that it is
        // to carry into these places has to be declared here too, or the copy leaves it out
        // silently.
        Supports(Below(o, {FEAT_MEDIA_COL}),
                 {FEAT_MEDIA_KEY,          FEAT_MEDIA_SIZE_OPTION,   FEAT_MEDIA_SIZE,
                  FEAT_MEDIA_SIZE_UNITS,   FEAT_MEDIA_COLOR,         FEAT_MEDIA_TYPE,
                  FEAT_MEDIA_PRE_PRINTED,  FEAT_MEDIA_RECYCLED,      FEAT_MEDIA_ORDER_COUNT,
                  FEAT_MEDIA_HOLE_COUNT,   FEAT_MEDIA_WEIGHT_METRIC, FEAT_MEDIA_WEIGHT_OPTION,
                  FEAT_SIDES_COATED,       FEAT_MEDIA_COATING,       FEAT_MEDIA_FRONT_COATING,
                  FEAT_MEDIA_BACK_COATING, FEAT_MEDIA_TOOTH,         FEAT_MEDIA_GRAIN,
                  FEAT_MEDIA_INFO,         FEAT_MEDIA_DESCRIPTION});
        Supports(Below(o, {FEAT_MEDIA_COL, FEAT_MEDIA_SIZE}), {FEAT_X_DIMENSION, FEAT_Y_DIMENSION});
    }
    Supports(oE, {FEAT_MEDIA, FEAT_USE_MEDIA_BY_NAME});
    for (const FeatureIdWithContext& o : {oP, oU, oE})
    {
        Supports(Below(o, {FEAT_EFFECTIVE_COL}), {FEAT_MEDIA_COL});
        Supports(Below(o, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL}),
                 {FEAT_MEDIA_PRE_PRINTED, FEAT_MEDIA_SIZE, FEAT_MEDIA_TYPE, FEAT_MEDIA_SIZE_OPTION,
                  FEAT_MEDIA_SIZE_UNITS, FEAT_MEDIA_RECYCLED});
        Supports(Below(o, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE}),
                 {FEAT_X_DIMENSION, FEAT_Y_DIMENSION});
    }

    // Taken from the job's own media type and applied to the edit collection alone. Both lists
    // accept user-defined types regardless, so papers with such a type can still be listed when
    // they cannot be entered.
    const bool fTypeUserDefinable =
        poCaps->IsUserDefinable(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), true);
    const auto UserDefined = [poCaps](const FeatureIdWithContext& oCollection,
                                      const FeatureIdList& oFeatures) {
        poCaps->AddListOfFeaturesSupportingUserDefinedValuesCapability(oCollection, oFeatures,
                                                                       true);
    };
    for (const FeatureIdWithContext& o : {oP, oU})
    {
        UserDefined(Below(o, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL}),
                    ListOf({FEAT_MEDIA_TYPE, FEAT_MEDIA_SIZE_OPTION}));
        UserDefined(Below(o, {FEAT_MEDIA_COL}),
                    ListOf({FEAT_MEDIA_TYPE, FEAT_MEDIA_SIZE_OPTION, FEAT_MEDIA_DESCRIPTION,
                            FEAT_MEDIA_KEY, FEAT_MEDIA_COLOR}));
        UserDefined(o, ListOf({FEAT_MEDIA}));
    }
    UserDefined(Below(oE, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL}),
                fTypeUserDefinable ? ListOf({FEAT_MEDIA_TYPE, FEAT_MEDIA_SIZE_OPTION})
                                   : ListOf({FEAT_MEDIA_SIZE_OPTION}));
    UserDefined(Below(oE, {FEAT_MEDIA_COL}),
                fTypeUserDefinable
                    ? ListOf({FEAT_MEDIA_TYPE, FEAT_MEDIA_SIZE_OPTION, FEAT_MEDIA_DESCRIPTION,
                              FEAT_MEDIA_KEY, FEAT_MEDIA_COLOR})
                    : ListOf({FEAT_MEDIA_SIZE_OPTION, FEAT_MEDIA_DESCRIPTION, FEAT_MEDIA_KEY,
                              FEAT_MEDIA_COLOR}));
    UserDefined(oE, ListOf({FEAT_MEDIA, FEAT_MEDIA_OR_KEY_NAME}));

    poCaps->AddOptionsCapability(Path({FEAT_ACTIVE_LIST}),
                                 {ValueId(VAL_PRINTER_LIST), ValueId(VAL_USER_LIST)}, true);
    poCaps->AddOptionsCapability(Below(oP, {FEAT_MEDIA_COL, FEAT_MEDIA_RECYCLED}),
                                 {ValueId(VAL_RECYCLED_STANDARD), ValueId(VAL_RECYCLED_NONE)},
                                 true);
    std::vector<ValueId> voTypes;
    for (tagValueEnum e : kaeUserPaperTypes)
        voTypes.emplace_back(e);
    // Limits the effective type to the fixed table, for the user list only.
    poCaps->AddOptionsCapability(Below(oU, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                                 voTypes, true);

    const FeatureIdWithContext oTopCount = Path({FEAT_MEDIA_COL, FEAT_MEDIA_ORDER_COUNT});
    if (poCaps->IsFeatureSupported(oTopCount, true, true))
    {
        // Null when the printer declares no range for the count; the user list and the edit
        // collection then get none either.
        const std::unique_ptr<const RangeCapability> poRange =
            IntegerFeatureRef(m_oComponents, oTopCount).GetRangeCapabilities();
        if (poRange != nullptr)
        {
            const RangeOfInteger oBounds = poRange->GetLargestAndSmallestRangeValues();
            // The two bounds may come in either order, so they are sorted: 50 and 1 become the
            // range 1 to 50. The result is a single range from smallest to largest, so gaps are
            // lost: 1 to 10 and 20 to 50 also give 1 to 50.
            const int iLower = std::min(oBounds.GetLowerBound(), oBounds.GetUpperBound());
            const int iUpper = std::max(oBounds.GetLowerBound(), oBounds.GetUpperBound());
            const std::vector<RangeOfInteger> voRange{RangeOfInteger(iLower, iUpper)};
            for (const FeatureIdWithContext& o : {oU, oE})
                poCaps->AddListOfRangesCapability(
                    Below(o, {FEAT_MEDIA_COL, FEAT_MEDIA_ORDER_COUNT}), voRange, true);
        }
    }
}
