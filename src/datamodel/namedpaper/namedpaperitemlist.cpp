#include "datamodel/namedpaper/namedpaperitemlist.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/settings/settings.h"

#include <algorithm>

// --- SelectedNamedPaperItems ---

SelectedNamedPaperItems& SelectedNamedPaperItems::operator=(const SelectedNamedPaperItems& oOther)
{
    m_vpoItems = oOther.m_vpoItems;
    m_uPosition = 0;
    return *this;
}

bool SelectedNamedPaperItems::IsSelected(const NamedPaperItem& oItem) const
{
    return std::find(m_vpoItems.begin(), m_vpoItems.end(), &oItem) != m_vpoItems.end();
}

void SelectedNamedPaperItems::DeselectItem(const NamedPaperItem* poItem)
{
    if (poItem == nullptr)
        return;
    const auto it = std::find(m_vpoItems.begin(), m_vpoItems.end(), poItem);
    if (it == m_vpoItems.end())
        return;
    const auto uErased = static_cast<std::size_t>(it - m_vpoItems.begin());
    m_vpoItems.erase(it);
    if (uErased < m_uPosition)
        --m_uPosition;
}

void SelectedNamedPaperItems::Empty()
{
    m_vpoItems.clear();
    m_uPosition = 0;
}

// --- NamedPaperItemList ---

NamedPaperItemList::NamedPaperItemList(FeatureServices& oServices, Settings& oSettings,
                                       bool fUserList)
    : m_poServices(&oServices),
      m_poSettings(&oSettings),
      m_fUserList(fUserList),
      m_oRoot(NamedPaperItem::GetRootPath(fUserList))
{
}

NamedPaperItemList::NamedPaperItemList(const NamedPaperItemList& oOther)
    : m_poServices(oOther.m_poServices),
      m_poSettings(oOther.m_poSettings),
      m_fUserList(oOther.m_fUserList),
      m_oRoot(oOther.m_oRoot)
{
    AssignNamedPaperItems(oOther);
}

NamedPaperItemList::~NamedPaperItemList() = default;

NamedPaperItemList& NamedPaperItemList::operator=(const NamedPaperItemList& oOther)
{
    if (this != &oOther)
        AssignNamedPaperItems(oOther);
    return *this;
}

void NamedPaperItemList::AssignNamedPaperItems(const NamedPaperItemList& oOther)
{
    m_vpoItems.clear();
    for (const ItemPtr& po : oOther.m_vpoItems)
        m_vpoItems.push_back(std::make_shared<NamedPaperItem>(*po));
    m_uPosition = 0;
}

bool NamedPaperItemList::operator==(const NamedPaperItemList& oOther) const
{
    if (m_vpoItems.size() != oOther.m_vpoItems.size())
        return false;
    for (std::size_t u = 0; u < m_vpoItems.size(); ++u)
        if (!(*m_vpoItems[u] == *oOther.m_vpoItems[u]))
            return false;
    return true;
}

bool NamedPaperItemList::ContainsItem(const NamedPaperItem& oItem) const
{
    return std::any_of(m_vpoItems.begin(), m_vpoItems.end(),
                       [&oItem](const ItemPtr& po) { return po.get() == &oItem; });
}

NamedPaperItem* NamedPaperItemList::GetNextItemPtr() const
{
    if (m_uPosition >= m_vpoItems.size())
        return nullptr;
    return m_vpoItems[m_uPosition++].get();
}

void NamedPaperItemList::ReinitializeFromSettings()
{
    RemoveAllListItems();
    if (!m_poSettings->IsSettingSpecified(m_oRoot))
        return;
    const std::uint32_t uCount = m_poSettings->GetNumberOfListItems(m_oRoot);
    for (std::uint32_t u = 0; u < uCount; ++u)
        m_vpoItems.push_back(std::make_shared<NamedPaperItem>(*m_poSettings, u, m_fUserList));
    SortList();
}

void NamedPaperItemList::SortList()
{
    std::stable_sort(m_vpoItems.begin(), m_vpoItems.end(), &NamedPaperItemList::LessPaper);
}

void NamedPaperItemList::AddNamedPaper(const NamedPaperItem& oItem)
{
    InsertItemInSortedOrder(std::make_shared<NamedPaperItem>(oItem));
}

NamedPaperItem& NamedPaperItemList::AddItemToEndOfList(ItemPtr poItem)
{
    m_vpoItems.push_back(std::move(poItem));
    return *m_vpoItems.back();
}

NamedPaperItem& NamedPaperItemList::InsertItemInSortedOrder(ItemPtr poItem)
{
    for (auto it = m_vpoItems.begin(); it != m_vpoItems.end(); ++it)
    {
        if ((*it)->IsTemporary())
            continue;
        if (LessPaper(poItem, *it))
        {
            const auto uAt = static_cast<std::size_t>(it - m_vpoItems.begin());
            if (uAt < m_uPosition)
                ++m_uPosition;
            return **m_vpoItems.insert(it, std::move(poItem));
        }
    }
    return AddItemToEndOfList(std::move(poItem));
}

NamedPaperItemList::ItemVector::iterator NamedPaperItemList::RemoveItemFromList(
    const NamedPaperItem* poItem)
{
    if (poItem == nullptr)
        return m_vpoItems.end();
    const auto it = std::find_if(m_vpoItems.begin(), m_vpoItems.end(),
                                 [poItem](const ItemPtr& po) { return po.get() == poItem; });
    if (it == m_vpoItems.end())
        return it;
    const auto uErased = static_cast<std::size_t>(it - m_vpoItems.begin());
    // Every element before the cursor moves it back, so that it still
    // designates the same next item.
    if (uErased < m_uPosition)
        --m_uPosition;
    return m_vpoItems.erase(it);
}

void NamedPaperItemList::RemoveItemsFromList(SelectedNamedPaperItems& oSelected,
                                             std::vector<FeatureIdWithContext>& voPaths)
{
    oSelected.ResetIndex();
    while (oSelected.HasMoreSelectedItems())
    {
        NamedPaperItem& oItem = oSelected.GetNextSelectedItem();
        voPaths.push_back(oItem.GetFeatureIdWithContext());
        RemoveItemFromList(&oItem);
    }
}

void NamedPaperItemList::RemoveAllListItems()
{
    m_vpoItems.clear();
    m_uPosition = 0;
}

std::uint32_t NamedPaperItemList::GetItemIndex(const FeatureIdWithContext& oPath)
{
    SharedListOfValuesItemIdPtr poItem;
    oPath.GetSetting(poItem);
    return poItem.Get() != nullptr ? poItem->GetItemIndex() : 0;
}

void NamedPaperItemList::DeleteItemsFromSettings(const std::vector<FeatureIdWithContext>& voPaths)
{
    std::vector<ListOfValuesItemId> voItems;
    voItems.reserve(voPaths.size());
    for (const FeatureIdWithContext& o : voPaths)
        voItems.emplace_back(GetItemIndex(o));
    if (!voItems.empty())
        m_poSettings->DeleteListItems(m_oRoot, voItems);
}

void NamedPaperItemList::DeleteAllItemsFromSettings()
{
    m_poSettings->DeleteAllListItems(m_oRoot);
}

void NamedPaperItemList::FixItemMappings(std::uint32_t uStart, ItemVector::iterator itFirst,
                                         ItemVector::iterator itLast)
{
    for (auto it = itFirst; it != itLast; ++it, ++uStart)
    {
        FeatureIdWithContext oPath = m_oRoot;
        oPath.PushListOfValuesItemId(ListOfValuesItemId(uStart));
        (*it)->SetFeatureIdWithContext(oPath);
    }
}

void NamedPaperItemList::FixItemMappingsDueToDelete(std::uint32_t uDeleted)
{
    for (const ItemPtr& po : m_vpoItems)
    {
        const std::uint32_t uIndex = GetItemIndex(po->GetFeatureIdWithContext());
        if (uIndex > uDeleted)
        {
            FeatureIdWithContext oPath = m_oRoot;
            oPath.PushListOfValuesItemId(ListOfValuesItemId(uIndex - 1));
            po->SetFeatureIdWithContext(oPath);
        }
    }
}

void NamedPaperItemList::EditAndCreateNamedPaper(SelectedNamedPaperItems& oSelected,
                                                 const ValueId& oName,
                                                 const std::shared_ptr<NamedPaperItem>& poItem)
{
    if (oSelected.GetNumberSelected() != 1 || poItem == nullptr)
        return;
    std::vector<FeatureIdWithContext> voPaths;
    RemoveItemsFromList(oSelected, voPaths);
    poItem->SetNameInSettings(oName);
    AddNamedPaper(*poItem);
    if (!voPaths.empty())
    {
        DeleteItemsFromSettings(voPaths);
        FixItemMappings(0, m_vpoItems.begin(), m_vpoItems.end());
    }
}

void NamedPaperItemList::DeleteItem(const NamedPaperItem* poItem)
{
    if (poItem == nullptr)
        return;
    const FeatureIdWithContext oPath = poItem->GetFeatureIdWithContext();
    RemoveItemFromList(poItem);
    m_poSettings->DeleteListItem(oPath);
    FixItemMappingsDueToDelete(GetItemIndex(oPath));
}

void NamedPaperItemList::DeleteItems(SelectedNamedPaperItems& oSelected)
{
    std::vector<FeatureIdWithContext> voPaths;
    RemoveItemsFromList(oSelected, voPaths);
    if (voPaths.empty())
        return;
    DeleteItemsFromSettings(voPaths);
    FixAllItemMappings();
}

void NamedPaperItemList::DeleteAllItems()
{
    RemoveAllListItems();
    DeleteAllItemsFromSettings();
}
