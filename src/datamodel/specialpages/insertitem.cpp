/*
 * Keeps the page entries of one kind of insert in step across three places: the item's own list,
 * the page mapper shared with other items, and the settings. A new entry goes to the mapper first,
 * which settles its order among the inserts at the same page, and is then written to the settings,
 * which gives it its settings index. Deleting takes an entry out of the mapper and the list, and
 * the settings catch up when the modified item is written again. Summary lines share the entries,
 * so they show later changes too.
 */
#include "datamodel/specialpages/insertitem.h"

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
using DataModelIds::FEAT_INSERT_SHEET;
constexpr auto FEAT_PAGE_INSERTS_PAGES_COL = DataModelIds::FEAT_VDRV_PAGE_INSERTS_PAGES_COL;
constexpr auto FEAT_PAGE_INSERTS_AFTER_INDEX = DataModelIds::FEAT_VDRV_PAGE_INSERTS_AFTER_INDEX;

FeatureIdWithContext Child(const FeatureIdWithContext& oParent, tagFeatureEnum e)
{
    FeatureIdWithContext oPath(oParent);
    oPath.PushSetting(FeatureId(e));
    return oPath;
}

FeatureIdWithContext Element(const FeatureIdWithContext& oList, std::uint32_t u)
{
    FeatureIdWithContext oPath(oList);
    oPath.PushListOfValuesItemId(ListOfValuesItemId(u));
    return oPath;
}

}  // namespace

InsertItem::InsertItem(Settings& oSettings, const FeatureIdWithContext& oPath,
                       InsertPageMapper& oMapper)
    : SpecialPageItem(oSettings, oPath, DeriveIndexInSettingsFromFeatureIdWithContext(oPath)),
      m_poMapper(&oMapper)
{
    // The length is tested first, so an empty path is refused before its setting is looked at.
    if (oPath.GetNumberOfElements() == 0 ||
        oPath.GetSetting().GetFeatureEnum() != FEAT_INSERT_SHEET)
        QD_THROW(ExceptionInappropriateAttributeId);
    ReinitializeFromSettings();
}

// Needs no check of the path, since it is built here from the root feature and the index.
InsertItem::InsertItem(Settings& oSettings, std::uint32_t uIndex, InsertPageMapper& oMapper)
    : SpecialPageItem(oSettings, Element(GetRootFeatureIdWithContextRef(), uIndex), uIndex),
      m_poMapper(&oMapper)
{
    ReinitializeFromSettings();
}

// Copies the collection but makes no entries, so the caller has to add pages next.
// AddPageDataToSettings appends to whatever page list the copy contains, so the page list belongs
// among the excluded features when the source's places are not wanted.
InsertItem::InsertItem(const FeatureIdWithContext& oSource, Settings& oSettings,
                       InsertPageMapper& oMapper, const std::vector<FeatureId>& voExcluded)
    : SpecialPageItem(oSettings, FeatureIdWithContext()), m_poMapper(&oMapper)
{
    // The count is the index just past the last element: with one element present, the copy
    // becomes element 1. The base is built with an empty path because this index is not known
    // until now.
    const std::uint32_t uIndex = oSettings.GetNumberOfListItems(GetRootFeatureIdWithContextRef());
    SetFeatureIdWithContext(Element(GetRootFeatureIdWithContextRef(), uIndex));
    oSettings.CopyCollectionValue(oSource, GetFeatureIdWithContext(), voExcluded);
}

InsertItem::~InsertItem() = default;

std::shared_ptr<InsertItem> InsertItem::CreateCopyButWithDifferentPages(
    const FeatureIdWithContext& oSource, Settings& oSettings,
    const std::vector<std::uint32_t>& vuPages, std::uint32_t uQuantity, InsertPageMapper& oMapper,
    const std::vector<FeatureId>& voExcluded)
{
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<InsertItem> po(new InsertItem(oSource, oSettings, oMapper, voExcluded));
    po->AddPages(vuPages, uQuantity);
    return po;
}

std::shared_ptr<InsertItem> InsertItem::CreateCopyButWithDifferentPages(
    const FeatureIdWithContext& oSource, Settings& oSettings,
    const SelectedSpecialPageItems& oSelected, std::uint32_t uQuantity, InsertPageMapper& oMapper,
    const std::vector<FeatureId>& voExcluded)
{
    std::shared_ptr<InsertItem> po(new InsertItem(oSource, oSettings, oMapper, voExcluded));
    po->AddPages(oSelected, uQuantity);
    return po;
}

void InsertItem::GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& voPaths)
{
    voPaths.clear();
    FeatureIdWithContext oPath = GetRootFeatureIdWithContextRef();
    oPath.PushSetting(FeatureId());
    oPath.PushSetting(FeatureId(FEAT_INSERT_AFTER_PAGE_NUMBER));
    voPaths.push_back(oPath);
}

void InsertItem::AddPages(const SelectedSpecialPageItems& oSelected, std::uint32_t uQuantity)
{
    // Stepping through a selection changes its position, so a copy is walked and the caller's
    // selection stays as it was.
    SelectedSpecialPageItems oWalk(oSelected);
    while (oWalk.HasMoreSelectedItems())
    {
        const auto* poLine = dynamic_cast<const InsertSummaryItem*>(oWalk.GetNextSelectedItem());
        // Lines of other kinds are passed over. The walk has already moved on, so continuing
        // cannot repeat the same line.
        if (poLine == nullptr)
            continue;
        // The old order is passed on so that the entry returns to its place. If order 1 was
        // deleted from 0, 1, 2 with orders kept, the new entry goes back between 0 and 2. The
        // settings index 0 is a placeholder until the entry is written.
        auto poEntry = std::make_shared<InsertPageMappingItem>(
            *this, poLine->GetAfterPage(), uQuantity, 0, poLine->GetMappingItem()->GetOrder());
        m_poMapper->AddInsert(poEntry);
        m_lpoEntries.push_back(poEntry);
        AddPageDataToSettings(*poEntry);
    }
    SetProcessingStatus(PROCESSING_MODIFIED);
}

void InsertItem::AddLocationFeaturesForItemInSettings(std::uint32_t uSettingsIndex)
{
    Settings& oSettings = GetSettings();
    const FeatureIdWithContext oOther = Element(GetRootFeatureIdWithContextRef(), uSettingsIndex);
    const FeatureIdWithContext oOtherPages = Child(oOther, FEAT_PAGE_INSERTS_PAGES_COL);
    // All places are collected before the first entry is made, so an exception for missing numbers
    // leaves the item, the mapper and the page list untouched.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> voPlaces;
    if (!oSettings.IsSettingSpecified(oOtherPages))
    {
        std::uint32_t uAfter = 0;
        std::uint32_t uQuantity = 0;
        if (oSettings.GetIntegerValue(Child(oOther, FEAT_INSERT_AFTER_PAGE_NUMBER), uAfter) !=
                SETTING_SPECIFIED ||
            oSettings.GetIntegerValue(Child(oOther, FEAT_INSERT_COUNT), uQuantity) !=
                SETTING_SPECIFIED)
            QD_THROW(ExceptionFeatureNotFound);
        voPlaces.emplace_back(uAfter, uQuantity);
    }
    else
    {
        const std::uint32_t uCount = oSettings.GetNumberOfListItems(oOtherPages);
        for (std::uint32_t u = 0; u < uCount; ++u)
        {
            std::uint32_t uAfter = 0;
            std::uint32_t uQuantity = 0;
            const FeatureIdWithContext oEntry = Element(oOtherPages, u);
            oSettings.GetIntegerValue(Child(oEntry, FEAT_INSERT_AFTER_PAGE_NUMBER), uAfter);
            oSettings.GetIntegerValue(Child(oEntry, FEAT_INSERT_COUNT), uQuantity);
            voPlaces.emplace_back(uAfter, uQuantity);
        }
    }
    for (const auto& [uAfter, uQuantity] : voPlaces)
    {
        // The order stored with the other element is not read. With -1 the mapper puts the entry
        // last: after orders 0, 1 and 2 at a page it becomes 3.
        auto poEntry = std::make_shared<InsertPageMappingItem>(*this, uAfter, uQuantity, 0, -1);
        m_poMapper->AddInsert(poEntry);
        m_lpoEntries.push_back(poEntry);
        AddPageDataToSettings(*poEntry);
    }
    SetProcessingStatus(PROCESSING_UNCHANGED);
}

bool InsertItem::AreSettingsTheSameExceptFor(const FeatureIdWithContext& oOther,
                                             const std::vector<FeatureId>& voIgnored) const
{
    // The features of both forms are left out, so an element still in the one-place form can equal
    // one that has a page list.
    std::vector<FeatureId> voLeftOut(voIgnored);
    voLeftOut.emplace_back(FEAT_INSERT_AFTER_PAGE_NUMBER);
    voLeftOut.emplace_back(FEAT_INSERT_COUNT);
    voLeftOut.emplace_back(FEAT_PAGE_INSERTS_PAGES_COL);
    return GetSettings().AreValuesEqualExceptFor(GetFeatureIdWithContext(), oOther, voLeftOut);
}

// Each line gets the shared pointer and not a copy of the entry, so a line keeps its entry alive
// even after the item has dropped it.
void InsertItem::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& oList) const
{
    for (const auto& po : m_lpoEntries)
        oList.AddSummaryItem(std::make_unique<InsertSummaryItem>(po));
}

FeatureId InsertItem::GetRootFeatureIdRef()
{
    return FeatureId(FEAT_INSERT_SHEET);
}

FeatureIdWithContext InsertItem::GetRootFeatureIdWithContextRef()
{
    return FeatureIdWithContext(FeatureId(FEAT_INSERT_SHEET));
}

FeatureId InsertItem::GetAfterPageFeatureIdRef()
{
    return FeatureId(FEAT_INSERT_AFTER_PAGE_NUMBER);
}

FeatureIdWithContext InsertItem::PagesColPath() const
{
    return Child(GetFeatureIdWithContext(), FEAT_PAGE_INSERTS_PAGES_COL);
}

FeatureIdWithContext InsertItem::EntryPath(std::uint32_t uSettingsIndex) const
{
    return Element(PagesColPath(), uSettingsIndex);
}

void InsertItem::ReinitializeFromSettings()
{
    Settings& oSettings = GetSettings();
    const FeatureIdWithContext oPagesCol = PagesColPath();
    // The page list takes precedence: when it is specified, an after-page or count stored directly
    // in the element is not read.
    if (oSettings.IsSettingSpecified(oPagesCol))
    {
        const std::uint32_t uCount = oSettings.GetNumberOfListItems(oPagesCol);
        for (std::uint32_t u = 0; u < uCount; ++u)
        {
            // A missing number reads as 0; the entry is made all the same.
            std::uint32_t uAfter = 0;
            std::uint32_t uQuantity = 0;
            std::uint32_t uOrder = 0;
            const FeatureIdWithContext oEntry = EntryPath(u);
            oSettings.GetIntegerValue(Child(oEntry, FEAT_INSERT_AFTER_PAGE_NUMBER), uAfter);
            oSettings.GetIntegerValue(Child(oEntry, FEAT_INSERT_COUNT), uQuantity);
            oSettings.GetIntegerValue(Child(oEntry, FEAT_PAGE_INSERTS_AFTER_INDEX), uOrder);
            // Unlike a new entry, this one brings its stored order and already has its settings
            // index u, so it is not written again.
            auto poEntry = std::make_shared<InsertPageMappingItem>(
                *this, uAfter, uQuantity, u, static_cast<std::int32_t>(uOrder));
            m_poMapper->AddInsert(poEntry);
            m_lpoEntries.push_back(std::move(poEntry));
        }
    }
    else
    {
        // In the one-place form both numbers are required, because without them the element has no
        // place at all.
        std::uint32_t uAfter = 0;
        std::uint32_t uQuantity = 0;
        const FeatureIdWithContext& oItem = GetFeatureIdWithContext();
        if (oSettings.GetIntegerValue(Child(oItem, FEAT_INSERT_AFTER_PAGE_NUMBER), uAfter) !=
                SETTING_SPECIFIED ||
            oSettings.GetIntegerValue(Child(oItem, FEAT_INSERT_COUNT), uQuantity) !=
                SETTING_SPECIFIED)
            QD_THROW(ExceptionFeatureNotFound);
        // Turns the single place into the first entry of a page list. After page 4 with quantity 2
        // becomes entry 0 with 4, 2 and order 0, and the next read takes the page-list branch.
        auto poEntry = std::make_shared<InsertPageMappingItem>(*this, uAfter, uQuantity, 0, -1);
        m_poMapper->AddInsert(poEntry);
        m_lpoEntries.push_back(poEntry);
        AddPageDataToSettings(*poEntry);
    }
    SetProcessingStatus(PROCESSING_UNCHANGED);
}

CVString InsertItem::GetDumpDisplayString(bool fVerbose) const
{
    CVString s = CVString::Format(u"InsertItem page data for %s:\n",
                                  SpecialPageItem::GetDumpDisplayString(fVerbose));
    for (const auto& po : m_lpoEntries)
        s += CVString::Format(u"\t%s\n", po->GetDumpDisplayString(fVerbose));
    return s;
}

// The entry must already be in the mapper: a new one starts with order -1, and its real order is
// known after AddInsert.
void InsertItem::AddPageDataToSettings(InsertPageMappingItem& oEntry)
{
    Settings& oSettings = GetSettings();
    // With one entry stored the next index is 1; without a page list it is 0.
    const std::uint32_t uNext = oSettings.IsSettingSpecified(PagesColPath())
                                    ? oSettings.GetNumberOfListItems(PagesColPath())
                                    : 0;
    const FeatureIdWithContext oPath = EntryPath(uNext);
    oSettings.SetIntegerValue(Child(oPath, FEAT_INSERT_AFTER_PAGE_NUMBER), oEntry.GetAfterPage());
    oSettings.SetIntegerValue(Child(oPath, FEAT_INSERT_COUNT), oEntry.GetQuantity());
    // A negative order is stored as 0, since converting -1 to unsigned would give 4294967295.
    oSettings.SetIntegerValue(Child(oPath, FEAT_PAGE_INSERTS_AFTER_INDEX),
                              static_cast<std::uint32_t>(std::max(oEntry.GetOrder(), 0)));
    // UpdatePageIndex uses this index to find the element again, so it has to match the place just
    // written.
    oEntry.SetSettingsIndex(uNext);
}

void InsertItem::AddPages(const std::vector<std::uint32_t>& vuPages, std::uint32_t uQuantity)
{
    for (std::uint32_t uPage : vuPages)
    {
        // Repeated pages are allowed and get one entry each: pages 3 and 3 on an otherwise unused
        // page receive orders 0 and 1.
        auto poEntry = std::make_shared<InsertPageMappingItem>(*this, uPage, uQuantity, 0, -1);
        m_poMapper->AddInsert(poEntry);
        m_lpoEntries.push_back(poEntry);
        AddPageDataToSettings(*poEntry);
    }
    SetProcessingStatus(PROCESSING_MODIFIED);
}

// Overwrites the order alone, at the entry's known index, so the stored entries keep their
// positions in the list when two of them swap orders.
void InsertItem::UpdatePageIndex(const InsertPageMappingItem& oEntry)
{
    GetSettings().SetIntegerValue(
        Child(EntryPath(oEntry.GetSettingsIndex()), FEAT_PAGE_INSERTS_AFTER_INDEX),
        static_cast<std::uint32_t>(std::max(oEntry.GetOrder(), 0)));
    SetProcessingStatus(PROCESSING_MODIFIED);
}

void InsertItem::DeletePageEntry(const InsertPageMappingItem& oEntry, bool fKeepOrders)
{
    // The mapper may hold the caller's entry alone: compare with a copy.
    const InsertPageMappingItem oCopy(oEntry);
    m_poMapper->DeleteInsert(oCopy, fKeepOrders);
    for (auto it = m_lpoEntries.begin(); it != m_lpoEntries.end(); ++it)
        if (**it == oCopy)
        {
            // Erasing invalidates the iterator, so the loop has to end here.
            m_lpoEntries.erase(it);
            break;
        }
    // An item without entries is marked for deletion, and UpdatePagesInSettings then leaves it
    // alone. Otherwise the stored list still holds the removed entry until that method runs, and
    // the indices of the remaining entries stay valid meanwhile.
    SetProcessingStatus(m_lpoEntries.empty() ? PROCESSING_TO_BE_DELETED : PROCESSING_MODIFIED);
}

bool InsertItem::UpdatePagesInSettings()
{
    if (GetProcessingStatus() != PROCESSING_MODIFIED)
        return false;
    // Entries are appended below, so the old list has to be emptied first or they would be stored
    // twice. Writing again also renumbers the settings indices from 0, closing the gaps left by
    // deletions.
    GetSettings().DeleteAllListItems(PagesColPath());
    for (const auto& po : m_lpoEntries)
        AddPageDataToSettings(*po);
    return true;
}

CVString InsertSummaryItem::GetPagesControlString() const
{
    if (m_poEntry->GetAfterPage() == 0)
        return CVString();
    return CVString::Format(u"%lu", m_poEntry->GetAfterPage());
}

bool InsertSummaryItem::IsEqual(const SpecialPageSummaryItem& oOther) const
{
    // A line of another kind gives a null pointer here and so is never equal to an insert.
    const auto* po = dynamic_cast<const InsertSummaryItem*>(&oOther);
    return po != nullptr && *this == *po;
}

bool InsertSummaryItem::LessThan(const SpecialPageSummaryItem& oOther) const
{
    // Two inserts are compared by their entries, so order 0 comes before order 1 at the same page.
    if (const auto* po = dynamic_cast<const InsertSummaryItem*>(&oOther))
        return *this < *po;
    // The static type of oOther selects the base's operator, which the class makes visible beside
    // its own with a using declaration.
    return *this < oOther;
}

CVString InsertSummaryItem::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"InsertItem - %s for %s", m_poEntry->GetDumpDisplayString(fVerbose),
                            SpecialPageSummaryItem::GetDumpDisplayString(fVerbose));
}
