/*
 * Turns page lists and selected summary lines into changes of the insert settings and keeps the
 * items and the order after each page in step with them. A rebuild fills the list with items that
 * share one mapper, numbers the orders by position and notes the entries whose stored order
 * differs. Adding, editing, moving and deleting a selection first write those noted orders, then
 * change entries through their items, and finish with another rebuild. Selections and entries
 * taken before a rebuild belong to the old items, so a caller needs a new selection for each
 * operation.
 */
#include "datamodel/specialpages/insertlist.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpages.h"
#include "datamodel/specialpages/specialpagesummaryitem.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>

namespace
{

using DataModelIds::tagFeatureEnum;

using DataModelIds::FEAT_INSERT_AFTER_PAGE_NUMBER;
using DataModelIds::FEAT_INSERT_COUNT;
using DataModelIds::FEAT_MEDIA;
constexpr auto FEAT_INSERT_SHEET_TEMP_COL = DataModelIds::FEAT_VDRV_UI_INSERT_SHEET_TEMP_COL;
constexpr auto FEAT_PAGE_INSERTS_PAGES_COL = DataModelIds::FEAT_VDRV_PAGE_INSERTS_PAGES_COL;
constexpr auto FEAT_PAGE_INSERTS_AFTER_INDEX = DataModelIds::FEAT_VDRV_PAGE_INSERTS_AFTER_INDEX;

// Extends a copy, so one parent path can serve for several children, as oNew does in
// EditAndCreateInserts.
FeatureIdWithContext Child(const FeatureIdWithContext& oParent, tagFeatureEnum e)
{
    FeatureIdWithContext oPath(oParent);
    oPath.PushSetting(FeatureId(e));
    return oPath;
}

// The index is a position in the stored list. It names the same element only until a deletion in
// front of it renumbers the list.
FeatureIdWithContext Element(const FeatureIdWithContext& oList, std::uint32_t u)
{
    FeatureIdWithContext oPath(oList);
    oPath.PushListOfValuesItemId(ListOfValuesItemId(u));
    return oPath;
}

}  // namespace

InsertList::InsertList(FeatureServices& oServices, Settings& oSettings)
    : SpecialPageItemList(oServices, oSettings)
{
    // Registration stands in this constructor's body because virtual calls made while the base is
    // being constructed would not reach the overrides of this class.
    RegisterForChangeNotifications();
}

// Members are destroyed in reverse order of declaration, so the list lets go of its items while
// the mapper they were built with still exists.
InsertList::~InsertList() = default;

FeatureIdWithContext InsertList::GetTemporaryCollectionId()
{
    return FeatureIdWithContext(FeatureId(FEAT_INSERT_SHEET_TEMP_COL));
}

// These features tell where an insert goes and how many sheets it has, not what kind it is. An
// edit leaves them out when it copies a source element, so the new element does not take over the
// pages of the old one.
std::vector<FeatureId> InsertList::GetInsertFeaturesToIgnoreWhenComparing()
{
    return {FeatureId(FEAT_INSERT_AFTER_PAGE_NUMBER), FeatureId(FEAT_INSERT_COUNT),
            FeatureId(FEAT_PAGE_INSERTS_PAGES_COL)};
}

void InsertList::EnsurePaperSizeIsSpecified(const Dimension& oWidth, const Dimension& oHeight)
{
    for (const auto& poItem : m_vpoItems)
        poItem->EnsurePaperSizeIsSpecified(oWidth, oHeight);
}

void InsertList::CreateAndAddSpecialPageItemFromSettings(std::uint32_t uIndex)
{
    // Every item gets the same mapper, which is how inserts of different kinds share one order
    // after a page. If the constructor throws, nothing has been added to the list.
    m_vpoItems.push_back(std::make_shared<InsertItem>(GetSettings(), uIndex, m_oMapper));
}

void InsertList::AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(
    std::uint32_t uSettingsIndex, std::uint32_t uItemIndex)
{
    // The item index counts positions in m_vpoItems, while uSettingsIndex names a stored element.
    // With three items, 2 is the last valid item index and 3 throws.
    if (uItemIndex >= m_vpoItems.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    m_vpoItems[uItemIndex]->AddLocationFeaturesForItemInSettings(uSettingsIndex);
}

void InsertList::RemoveAllListItems()
{
    // Noted entries must go together with the items: StoreRenumberedOrders reaches through each
    // entry to its item to build the path, and that item would be gone.
    m_vpoRenumbered.clear();
    m_vpoItems.clear();
    m_oMapper.DeleteAllInserts();
}

void InsertList::OnReinitializedFromSettings()
{
    // Promote and demote take an entry's order for its position at its page;
    // orders as stored (gaps, repeats, negative values) would point outside
    // the page's list. The settings are written only by the next operation.
    // An entry read with order -1 got its place from the mapper, so the
    // stored value is compared, not only the renumbered ones.
    m_oMapper.NumberOrdersByPosition();
    // Notes from the previous rebuild refer to old entries, so the list starts empty each time.
    m_vpoRenumbered.clear();
    const Settings& oSettings = GetSettings();
    for (const auto& poItem : m_vpoItems)
        for (const auto& po : poItem->GetEntries())
        {
            std::uint32_t uStored = 0;
            // An entry is noted when its order is unspecified or differs from its position. Stored
            // orders 0, 7, 8 after one page become 0, 1, 2, and only the last two are noted. The
            // cast restores the sign: a stored -2 is held as 4294967294.
            if (oSettings.GetIntegerValue(OrderPath(*po), uStored) != SETTING_SPECIFIED ||
                static_cast<std::int32_t>(uStored) != po->GetOrder())
                m_vpoRenumbered.push_back(po);
        }
}

// Built from the indexes the entry and its item have now, so the path is right only while the
// stored elements are still where those indexes say.
FeatureIdWithContext InsertList::OrderPath(const InsertPageMappingItem& oEntry)
{
    const FeatureIdWithContext oCol =
        Child(oEntry.GetInsertItem().GetFeatureIdWithContext(), FEAT_PAGE_INSERTS_PAGES_COL);
    return Child(Element(oCol, oEntry.GetSettingsIndex()), FEAT_PAGE_INSERTS_AFTER_INDEX);
}

// Runs before an operation changes any entry, because GetOrder is read here and not at the time of
// the rebuild. It covers all pages, also those the operation does not touch. Clearing the list
// makes a second call do nothing.
void InsertList::StoreRenumberedOrders()
{
    Settings& oSettings = GetSettings();
    for (const auto& po : m_vpoRenumbered)
        oSettings.SetIntegerValue(OrderPath(*po), static_cast<std::uint32_t>(po->GetOrder()));
    m_vpoRenumbered.clear();
}

std::uint32_t InsertList::TemporaryQuantity() const
{
    std::uint32_t uQuantity = 1;
    // Without a specified count one sheet is used, whatever the call left in the variable.
    if (GetSettings().GetIntegerValue(Child(GetTemporaryCollectionId(), FEAT_INSERT_COUNT),
                                      uQuantity) != SETTING_SPECIFIED)
        uQuantity = 1;
    return uQuantity;
}

void InsertList::AddInserts(const std::vector<std::uint32_t>& vuPages)
{
    // Stored here and not in the private overload, because EditAndCreateInserts has already done
    // it before removing entries.
    StoreRenumberedOrders();
    AddInserts(vuPages, nullptr, true);
}

// With a selection the inserts take the pages and places of the selected lines and vuPages is not
// used; without one they go to vuPages. The caller that passes false for fRebuild has to finish
// with a rebuild itself.
void InsertList::AddInserts(const std::vector<std::uint32_t>& vuPages,
                            const SelectedSpecialPageItems* poSelected, bool fRebuild)
{
    const FeatureIdWithContext oTemporary = GetTemporaryCollectionId();
    const std::uint32_t uQuantity = TemporaryQuantity();
    bool fMatched = false;
    // Only the first item of the same kind takes the inserts; going on would add them again to any
    // further match. With one-sided at order 0 and two-sided at order 1 after page 5, adding
    // one-sided there extends the first item with order 2.
    for (const auto& poItem : m_vpoItems)
        if (poItem->AreSettingsTheSameExceptFor(oTemporary, m_voUiCopyExclusions))
        {
            if (poSelected != nullptr)
                poItem->AddPages(*poSelected, uQuantity);
            else
                poItem->AddPages(vuPages, uQuantity);
            // This replaces any earlier status. An item marked for deletion would otherwise still
            // be collected by DeleteMarkedItemsAndRebuild although it has pages again.
            poItem->SetProcessingStatus(SpecialPageItem::PROCESSING_MODIFIED);
            fMatched = true;
            break;
        }
    if (!fMatched)
    {
        std::shared_ptr<InsertItem> poNew = poSelected != nullptr
                                                ? InsertItem::CreateCopyButWithDifferentPages(
                                                      oTemporary, GetSettings(), *poSelected,
                                                      uQuantity, m_oMapper, m_voUiCopyExclusions)
                                                : InsertItem::CreateCopyButWithDifferentPages(
                                                      oTemporary, GetSettings(), vuPages, uQuantity,
                                                      m_oMapper, m_voUiCopyExclusions);
        // The status is set before the move, which leaves poNew empty.
        poNew->SetProcessingStatus(SpecialPageItem::PROCESSING_NEW);
        m_vpoItems.push_back(std::move(poNew));
    }
    // An edit skips this rebuild: it still has to write pages and orders and delete the marked
    // elements, and the statuses that steer this live in the items.
    if (fRebuild)
        ReinitializeFromSettings();
}

void InsertList::GenerateSortedMappingItemList(
    const SelectedSpecialPageItems& oSelected,
    std::list<InsertPageMappingItemPtr>& lpoEntries) const
{
    lpoEntries.clear();
    // Walking advances a position inside the selection. The copy leaves the caller's selection at
    // its start, so it can be walked again.
    SelectedSpecialPageItems oWalk(oSelected);
    while (oWalk.HasMoreSelectedItems())
    {
        const auto* poLine = dynamic_cast<const InsertSummaryItem*>(oWalk.GetNextSelectedItem());
        // Lines that are not insert lines are passed over.
        if (poLine == nullptr)
            continue;
        InsertPageMappingItemPtr poEntry = poLine->GetMappingItem();
        // A line of an earlier rebuild names an item that is gone.
        const bool fOwn =
            std::any_of(m_vpoItems.begin(), m_vpoItems.end(),
                        [&](const auto& po) { return po.get() == &poEntry->GetInsertItem(); });
        if (!fOwn)
            continue;
        auto it = lpoEntries.begin();
        // Walking past equal orders puts the entry behind them. Only the order counts, not the
        // page: lines with orders 2 and 1 come out as 1, 2 even when they belong to different
        // pages.
        while (it != lpoEntries.end() && (*it)->GetOrder() <= poEntry->GetOrder())
            ++it;
        lpoEntries.insert(it, std::move(poEntry));
    }
}

void InsertList::EditAndCreateInserts(const SelectedSpecialPageItems& oSelected,
                                      const std::vector<std::uint32_t>& vuPages)
{
    StoreRenumberedOrders();
    std::list<InsertPageMappingItemPtr> lpoEntries;
    // The list shares ownership of the entries, so they can still be read after their items have
    // dropped them.
    GenerateSortedMappingItemList(oSelected, lpoEntries);
    // The vacated places stay free, so that edited inserts can take them again.
    for (const auto& po : lpoEntries)
        po->GetInsertItem().DeletePageEntry(*po, true);

    Settings& oSettings = GetSettings();
    if (oSelected.GetNumberSelected() == 1)
    {
        const auto* poLine =
            dynamic_cast<const InsertSummaryItem*>(oSelected.GetFirstSelectedItem());
        // The old place is kept only when the single given page is the insert's own. An insert
        // after page 5 edited with {5} takes its place back; with {6}, or with {5, 6}, it is added
        // behind the others at each page.
        if (poLine != nullptr && vuPages.size() == 1 && vuPages.front() == poLine->GetAfterPage())
            AddInserts(vuPages, &oSelected, false);
        else
            AddInserts(vuPages, nullptr, false);
    }
    else
    {
        const FeatureIdWithContext oTemporary = GetTemporaryCollectionId();
        const FeatureIdWithContext oRoot = GetRootFeatureIdWithContext();
        const std::uint32_t uQuantity = TemporaryQuantity();
        SelectedSpecialPageItems oWalk(oSelected);
        while (oWalk.HasMoreSelectedItems())
        {
            const auto* poLine =
                dynamic_cast<const InsertSummaryItem*>(oWalk.GetNextSelectedItem());
            if (poLine == nullptr)
                continue;
            const InsertPageMappingItemPtr poEntry = poLine->GetMappingItem();
            const FeatureIdWithContext oSource = poEntry->GetInsertItem().GetFeatureIdWithContext();
            // The count is the first free index: with elements 0 to 2 the new one is 3. Being
            // last, it can be deleted again below without renumbering the others.
            const std::uint32_t uNew = oSettings.GetNumberOfListItems(oRoot);
            const FeatureIdWithContext oNew = Element(oRoot, uNew);
            // The source's settings come first and the temporary collection's on top, so the
            // latter win where both have a value.
            oSettings.CopyCollectionValue(oSource, oNew, GetFeaturesToIgnoreWhenComparing());
            oSettings.CopySettingValue(oTemporary, oNew, m_voUiCopyExclusions);
            // Media left unspecified in the temporary collection is taken as a choice too, so the
            // source's media is not carried over.
            if (oSettings.IsSettingSpecified(Child(oSource, FEAT_MEDIA)) &&
                !oSettings.IsSettingSpecified(Child(oTemporary, FEAT_MEDIA)))
                oSettings.SetIsSpecified(Child(oNew, FEAT_MEDIA), false);
            SelectedSpecialPageItems oOne;
            oOne.AddSelectedItem(*poLine);
            bool fMatched = false;
            // Items created earlier in this walk are compared as well, so several edited inserts
            // that end up with equal settings gather in one element.
            for (const auto& poItem : m_vpoItems)
                if (poItem->AreSettingsTheSameExceptFor(oNew, {}))
                {
                    poItem->AddPages(oOne, uQuantity);
                    poItem->SetProcessingStatus(SpecialPageItem::PROCESSING_MODIFIED);
                    oSettings.DeleteListItem(oNew);
                    fMatched = true;
                    break;
                }
            if (fMatched)
                continue;
            const FeatureIdWithContext oPlace =
                Element(Child(oNew, FEAT_PAGE_INSERTS_PAGES_COL), 0);
            // The entry is written before the item is built, because InsertItem reads it from the
            // settings and raises an exception for an element without entries.
            oSettings.SetIntegerValue(Child(oPlace, FEAT_INSERT_AFTER_PAGE_NUMBER),
                                      poEntry->GetAfterPage());
            oSettings.SetIntegerValue(Child(oPlace, FEAT_INSERT_COUNT), uQuantity);
            // A negative order is written as 0; order 1 stays 1, which gives the new element the
            // vacated place.
            oSettings.SetIntegerValue(Child(oPlace, FEAT_PAGE_INSERTS_AFTER_INDEX),
                                      static_cast<std::uint32_t>(std::max(poEntry->GetOrder(), 0)));
            auto poNew = std::make_shared<InsertItem>(oSettings, uNew, m_oMapper);
            poNew->SetProcessingStatus(SpecialPageItem::PROCESSING_NEW);
            m_vpoItems.push_back(std::move(poNew));
        }
    }
    // Items just created from an element already have their entry stored, and marked ones are
    // about to go, so only modified items write their pages.
    for (const auto& poItem : m_vpoItems)
        if (poItem->GetProcessingStatus() == SpecialPageItem::PROCESSING_MODIFIED)
            poItem->UpdatePagesInSettings();
    // The orders are written through the items while their indexes still
    // name their elements; the deletion renumbers the elements after it.
    m_oMapper.RationalizeOrderPositionsForAllEntries();
    DeleteMarkedItemsAndRebuild();
}

bool InsertList::AreSelectedInsertsPromotable(const SelectedSpecialPageItems& oSelected) const
{
    std::list<InsertPageMappingItemPtr> lpoEntries;
    GenerateSortedMappingItemList(oSelected, lpoEntries);
    // An empty selection must return here, since front() needs an element.
    if (lpoEntries.empty())
        return false;
    const std::uint32_t uPage = lpoEntries.front()->GetAfterPage();
    return std::all_of(lpoEntries.begin(), lpoEntries.end(),
                       [&](const auto& po)
                       { return po->GetAfterPage() == uPage && po->GetOrder() > 0; });
}

bool InsertList::AreSelectedInsertsDemotable(const SelectedSpecialPageItems& oSelected) const
{
    std::list<InsertPageMappingItemPtr> lpoEntries;
    GenerateSortedMappingItemList(oSelected, lpoEntries);
    if (lpoEntries.empty())
        return false;
    const std::uint32_t uPage = lpoEntries.front()->GetAfterPage();
    // The count covers the inserts of all kinds after the page. With three of them iLast is 2, so
    // orders 0 and 1 may move and 2 may not.
    const auto iLast = static_cast<std::int32_t>(m_oMapper.GetTotalInsertsAfterPage(uPage)) - 1;
    return std::all_of(lpoEntries.begin(), lpoEntries.end(),
                       [&](const auto& po)
                       { return po->GetAfterPage() == uPage && po->GetOrder() < iLast; });
}

void InsertList::PromoteInserts(const SelectedSpecialPageItems& oSelected)
{
    StoreRenumberedOrders();
    std::list<InsertPageMappingItemPtr> lpoEntries;
    GenerateSortedMappingItemList(oSelected, lpoEntries);
    // Ascending order lets a block move as a whole. With orders 1 and 2 selected, 1 goes to 0,
    // then 2 goes to 1, and the unselected first ends at 2. The other way round the two would only
    // swap with each other twice.
    for (const auto& po : lpoEntries)
        po->GetInsertItem().PromoteInsert(*po);
    ReinitializeFromSettings();
}

void InsertList::DemoteInserts(const SelectedSpecialPageItems& oSelected)
{
    StoreRenumberedOrders();
    std::list<InsertPageMappingItemPtr> lpoEntries;
    GenerateSortedMappingItemList(oSelected, lpoEntries);
    // Descending for the same reason as promoting is ascending: with orders 0 and 1 selected, 1
    // goes to 2 first and 0 then follows to 1.
    for (auto it = lpoEntries.rbegin(); it != lpoEntries.rend(); ++it)
        (*it)->GetInsertItem().DemoteInsert(**it);
    ReinitializeFromSettings();
}

bool InsertList::DeleteItems(const SelectedSpecialPageItems& oSelected)
{
    StoreRenumberedOrders();
    std::list<InsertPageMappingItemPtr> lpoEntries;
    GenerateSortedMappingItemList(oSelected, lpoEntries);
    // The highest order goes first, so closing its gap does not shift the selected entries still
    // to be deleted.
    for (auto it = lpoEntries.rbegin(); it != lpoEntries.rend(); ++it)
        (*it)->GetInsertItem().DeletePageEntry(**it, false);
    for (const auto& poItem : m_vpoItems)
        poItem->UpdatePagesInSettings();
    DeleteMarkedItemsAndRebuild();
    // Only emptiness is looked at, because the items behind these entries were replaced by the
    // rebuild.
    return !lpoEntries.empty();
}

void InsertList::DeleteMarkedItemsAndRebuild()
{
    // Deleting renumbers the elements after the deleted one: every index is
    // collected first and the store deletes them in one call.
    std::vector<ListOfValuesItemId> voDelete;
    // With elements 0 and 1 marked, deleting 0 on its own would turn 1 into 0, and the collected
    // index 1 would then name the old element 2.
    for (const auto& poItem : m_vpoItems)
        if (poItem->GetProcessingStatus() == SpecialPageItem::PROCESSING_TO_BE_DELETED)
            voDelete.emplace_back(poItem->GetIndexInSettings());
    if (!voDelete.empty())
        GetSettings().DeleteListItems(GetRootFeatureIdWithContext(), voDelete);
    ReinitializeFromSettings();
}

void InsertList::DeleteAllItems()
{
    // The noted orders are dropped unwritten, as their elements are deleted next. Nothing here
    // needs a completed rebuild, so the list can also be emptied after one stopped with an
    // exception.
    RemoveAllListItems();
    GetSettings().DeleteAllListItems(GetRootFeatureIdWithContext());
    ReinitializeFromSettings();
}

void InsertList::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& oList) const
{
    for (const auto& poItem : m_vpoItems)
        poItem->AddSummaryItemsToSummaryItemList(oList);
}

void InsertList::AddFeaturesToExcludeFromUICopy(const std::vector<FeatureId>& voFeatures)
{
    // Exclusions add up over calls and survive a rebuild, since RemoveAllListItems leaves them
    // alone.
    m_voUiCopyExclusions.insert(m_voUiCopyExclusions.end(), voFeatures.begin(), voFeatures.end());
}

std::uint32_t InsertList::GetTotalInserts() const
{
    std::uint32_t uTotal = 0;
    for (const auto& poItem : m_vpoItems)
        uTotal += poItem->GetPageCount();
    return uTotal;
}
