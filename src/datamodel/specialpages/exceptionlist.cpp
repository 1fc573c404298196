/*
 * Keeps the in-memory exception items and the "page-overrides" elements in step while pages are
 * added, edited or deleted. An operation first changes items, which write their pages to the store
 * and mark themselves modified or to be deleted; elements leave the store only at the end, in one
 * deletion followed by a rebuild from settings. Until then element indexes hold, and they are what
 * ties a summary line to its item. New settings arrive through a temporary collection, which is
 * compared with existing exceptions so that equal settings share one element.
 */
#include "datamodel/specialpages/exceptionlist.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpages.h"
#include "datamodel/specialpages/specialpagesummaryitem.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

namespace
{

using DataModelIds::FEAT_MEDIA;
using DataModelIds::FEAT_PAGES;
constexpr auto FEAT_PAGE_OVERRIDES_TEMP_COL = DataModelIds::FEAT_VDRV_UI_PAGE_OVERRIDES_TEMP_COL;

FeatureIdWithContext Child(const FeatureIdWithContext& oParent, DataModelIds::tagFeatureEnum e)
{
    FeatureIdWithContext oPath(oParent);
    oPath.PushSetting(FeatureId(e));
    return oPath;
}

}  // namespace

ExceptionList::ExceptionList(FeatureServices& oServices, Settings& oSettings)
    : SpecialPageItemList(oServices, oSettings)
{
    // In this body the overrides of this class are already in effect, which they would not be in
    // the base constructor.
    RegisterForChangeNotifications();
}

ExceptionList::~ExceptionList() = default;

FeatureIdWithContext ExceptionList::GetTemporaryCollectionId()
{
    return FeatureIdWithContext(FeatureId(FEAT_PAGE_OVERRIDES_TEMP_COL));
}

void ExceptionList::EnsurePaperSizeIsSpecified(const Dimension& oWidth, const Dimension& oHeight)
{
    for (const auto& poItem : m_vpoItems)
        poItem->EnsurePaperSizeIsSpecified(oWidth, oHeight);
}

// Because elements can be skipped, an item's position in `m_vpoItems` may be lower than its
// settings index. Code that needs the element has to ask the item for `GetIndexInSettings`.
void ExceptionList::CreateAndAddSpecialPageItemFromSettings(std::uint32_t uIndex)
{
    try
    {
        m_vpoItems.push_back(std::make_shared<ExceptionItem>(GetSettings(), uIndex));
    }
    catch (const ExceptionFeatureNotFound&)
    {
        // An element without pages applies to no page: no item.
    }
}

// The two indexes count different things: `uSettingsIndex` names the stored element that supplies
// the pages, `uItemIndex` the item that receives them. An element without specified pages supplies
// an empty list.
void ExceptionList::AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(
    std::uint32_t uSettingsIndex, std::uint32_t uItemIndex)
{
    if (uItemIndex >= m_vpoItems.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    std::vector<PageRange> voPages;
    ExceptionItem::GetPagesFromSettingsItem(GetSettings(), uSettingsIndex, voPages);
    m_vpoItems[uItemIndex]->AddPageRanges(voPages);
}

void ExceptionList::AddFeaturesToExcludeFromUICopy(const std::vector<FeatureId>& voFeatures)
{
    // Repeated calls add to the exclusions; earlier ones stay.
    m_voUiCopyExclusions.insert(m_voUiCopyExclusions.end(), voFeatures.begin(), voFeatures.end());
}

// Counts ranges, not exceptions: items with 1-2, 5 and with 9 give 3, the number of summary lines
// they produce.
std::uint32_t ExceptionList::GetTotalPageRanges() const
{
    std::uint32_t uTotal = 0;
    for (const auto& poItem : m_vpoItems)
        uTotal += poItem->GetNumberOfRanges();
    return uTotal;
}

void ExceptionList::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& oList) const
{
    // Lines come out grouped by item, and each refers to its item, so they must not be used after
    // this list has let go of the items.
    for (const auto& poItem : m_vpoItems)
        poItem->AddSummaryItemsToSummaryItemList(oList);
}

void ExceptionList::DeleteMarkedItemsAndRebuild()
{
    // Deleting renumbers the elements after the deleted one: every index is
    // collected first and the store deletes them in one call.
    std::vector<ListOfValuesItemId> voDelete;
    for (const auto& poItem : m_vpoItems)
        if (poItem->GetProcessingStatus() == SpecialPageItem::PROCESSING_TO_BE_DELETED)
            voDelete.emplace_back(poItem->GetIndexInSettings());
    if (!voDelete.empty())
        GetSettings().DeleteListItems(GetRootFeatureIdWithContext(), voDelete);
    // Runs even when nothing was marked; summary lines taken earlier should not be used after this
    // point.
    ReinitializeFromSettings();
}

// Takes the pages away from the other exceptions so that a page stays in one only. Example: A has
// 1-4, B has 5-9 and B's settings equal the temporary collection's. Adding 3-6 turns B into 3-9
// and cuts A down to 1-2.
void ExceptionList::AddExceptions(const std::vector<PageRange>& voRanges)
{
    const FeatureIdWithContext oTemporary = GetTemporaryCollectionId();
    bool fMatched = false;
    for (const auto& poItem : m_vpoItems)
        if (poItem->AreSettingsTheSameExceptFor(oTemporary, m_voUiCopyExclusions))
        {
            // This also marks the item modified, which keeps the removal loop below from taking
            // the pages out again. An item already marked for deletion is revived the same way.
            poItem->AddPageRanges(voRanges);
            fMatched = true;
            break;
        }
    if (!fMatched)
    {
        std::shared_ptr<ExceptionItem> poNew = ExceptionItem::CreateCopyButWithDifferentRanges(
            oTemporary, GetSettings(), voRanges, m_voUiCopyExclusions);
        // The status shields the new item from the removal loop below.
        poNew->SetProcessingStatus(SpecialPageItem::PROCESSING_NEW);
        m_vpoItems.push_back(std::move(poNew));
    }
    // An item that loses its last page here is marked to be deleted and goes with the rebuild.
    for (const auto& poItem : m_vpoItems)
        if (poItem->GetProcessingStatus() == SpecialPageItem::PROCESSING_UNCHANGED)
            poItem->RemovePages(voRanges);
    DeleteMarkedItemsAndRebuild();
}

void ExceptionList::EditAndCreateExceptions(const SelectedSpecialPageItems& oSelected,
                                            const std::vector<PageRange>& voRanges)
{
    // Only exception lines take part; a line of another kind is passed over.
    std::vector<const ExceptionSummaryItem*> vpoLines;
    // Walking moves the selection's position, so a copy is walked and the caller's selection stays
    // as it was.
    SelectedSpecialPageItems oWalk(oSelected);
    while (oWalk.HasMoreSelectedItems())
        if (const auto* po = dynamic_cast<const ExceptionSummaryItem*>(oWalk.GetNextSelectedItem()))
            vpoLines.push_back(po);

    // The lines refer to the items of this list; find them by index.
    const auto ItemOf = [this](const ExceptionSummaryItem& oLine) -> ExceptionItem*
    {
        for (const auto& poItem : m_vpoItems)
            if (poItem->GetIndexInSettings() == oLine.GetExceptionItem().GetIndexInSettings())
                return poItem.get();
        return nullptr;
    };
    for (const ExceptionSummaryItem* poLine : vpoLines)
        if (ExceptionItem* poItem = ItemOf(*poLine))
        {
            std::vector<PageRange> voRemoved(voRanges);
            voRemoved.push_back(poLine->GetPageRange());
            poItem->RemovePages(voRemoved);
        }
    if (oSelected.GetNumberSelected() == 1)
    {
        AddExceptions(voRanges);
        return;
    }

    Settings& oSettings = GetSettings();
    const FeatureIdWithContext oTemporary = GetTemporaryCollectionId();
    const FeatureIdWithContext oRoot = GetRootFeatureIdWithContext();
    for (const ExceptionSummaryItem* poLine : vpoLines)
    {
        const PageRange oRange = poLine->GetPageRange();
        const FeatureIdWithContext oSource = poLine->GetExceptionItem().GetFeatureIdWithContext();
        // Read again for every line, since an earlier pass may have appended an element.
        const std::uint32_t uNew = oSettings.GetNumberOfListItems(oRoot);
        FeatureIdWithContext oNew(oRoot);
        oNew.PushListOfValuesItemId(ListOfValuesItemId(uNew));
        // The source is still in the store even if its item has lost all pages, because deletion
        // waits until the end. Its settings go in first, without pages, so that the temporary
        // collection's values win.
        oSettings.CopyCollectionValue(oSource, oNew, GetFeaturesToIgnoreWhenComparing());
        oSettings.CopySettingValue(oTemporary, oNew, m_voUiCopyExclusions);
        // Media that only the source specified must not survive the overlay, so it is unspecified
        // in the new element.
        if (oSettings.IsSettingSpecified(Child(oSource, FEAT_MEDIA)) &&
            !oSettings.IsSettingSpecified(Child(oTemporary, FEAT_MEDIA)))
            oSettings.SetIsSpecified(Child(oNew, FEAT_MEDIA), false);
        bool fMatched = false;
        // Items created for earlier lines are searched too, so lines that end up with equal
        // settings share one exception.
        for (const auto& poItem : m_vpoItems)
            if (poItem->AreSettingsTheSameExceptFor(oNew, {}))
            {
                poItem->AddPageRanges({oRange});
                // The unneeded element is the last one, so deleting it now shifts no other index.
                oSettings.DeleteListItem(oNew);
                fMatched = true;
                break;
            }
        if (fMatched)
            continue;
        // Pages have to be stored before the item is constructed, as its constructor raises
        // without them.
        oSettings.SetListOfRangeValues(Child(oNew, FEAT_PAGES), {oRange});
        auto poNew = std::make_shared<ExceptionItem>(oSettings, uNew);
        poNew->SetProcessingStatus(SpecialPageItem::PROCESSING_NEW);
        m_vpoItems.push_back(std::move(poNew));
    }
    DeleteMarkedItemsAndRebuild();
}

bool ExceptionList::DeleteItems(const std::vector<const ExceptionSummaryItem*>& vpoSelected)
{
    bool fRemoved = false;
    for (const ExceptionSummaryItem* poLine : vpoSelected)
        for (const auto& poItem : m_vpoItems)
            if (poItem->GetIndexInSettings() == poLine->GetExceptionItem().GetIndexInSettings())
            {
                // The removal stands left of the `||` so that it runs even when an earlier line
                // has already removed something.
                fRemoved = poItem->RemovePages({poLine->GetPageRange()}) || fRemoved;
                break;
            }
    DeleteMarkedItemsAndRebuild();
    return fRemoved;
}

void ExceptionList::DeleteAllItems()
{
    m_vpoItems.clear();
    GetSettings().DeleteAllListItems(GetRootFeatureIdWithContext());
}
