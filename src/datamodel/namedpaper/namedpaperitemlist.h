// NamedPaperItemList: the papers of the printer's or the user's list, sorted
// by name; and SelectedNamedPaperItems, the papers the user selected.
#pragma once

#include "datamodel/namedpaper/namedpaperitem.h"
#include "platform/exports.h"

#include <cstddef>
#include <memory>
#include <vector>

class FeatureServices;
class ListOfValuesItemId;
class Settings;

/// The papers the user selected (not owned) and a cursor over them.
class QDENGINE_API SelectedNamedPaperItems
{
public:
    SelectedNamedPaperItems() = default;
    /// The copy's cursor is at the first element.
    SelectedNamedPaperItems(const SelectedNamedPaperItems& oOther) : m_vpoItems(oOther.m_vpoItems)
    {
    }
    SelectedNamedPaperItems& operator=(const SelectedNamedPaperItems& oOther);

    bool AreAnySelected() const { return !m_vpoItems.empty(); }
    std::size_t GetNumberSelected() const { return m_vpoItems.size(); }
    bool IsSelected(const NamedPaperItem& oItem) const;
    void AddSelectedItem(NamedPaperItem& oItem) { m_vpoItems.push_back(&oItem); }
    /// Removes the first occurrence; null does nothing.
    void DeselectItem(const NamedPaperItem* poItem);
    void Empty();
    NamedPaperItem& GetFirstSelectedItem() { return *m_vpoItems.front(); }
    const NamedPaperItem& GetFirstSelectedItem() const { return *m_vpoItems.front(); }
    void ResetIndex() { m_uPosition = 0; }
    bool HasMoreSelectedItems() const { return m_uPosition < m_vpoItems.size(); }
    NamedPaperItem& GetNextSelectedItem() { return *m_vpoItems[m_uPosition++]; }

private:
    std::vector<NamedPaperItem*> m_vpoItems;
    std::size_t m_uPosition = 0;
};

/// The papers of one list, sorted by name without regard to case; papers
/// of equal names keep their order in the settings. After a change the list
/// agrees with the settings again once rebuilt.
class QDENGINE_API NamedPaperItemList
{
public:
    using ItemPtr = std::shared_ptr<NamedPaperItem>;
    using ItemVector = std::vector<ItemPtr>;

    /// Empty; reads nothing yet.
    NamedPaperItemList(FeatureServices& oServices, Settings& oSettings, bool fUserList);
    /// Copies of the items in the same order; the cursor at the start.
    NamedPaperItemList(const NamedPaperItemList& oOther);
    virtual ~NamedPaperItemList();

    bool IsEmpty() const { return m_vpoItems.empty(); }
    std::size_t GetSize() const { return m_vpoItems.size(); }
    bool IsUserList() const { return m_fUserList; }
    const FeatureIdWithContext& GetRootPath() const { return m_oRoot; }
    bool ContainsItem(const NamedPaperItem& oItem) const;
    void ResetIndex() const { m_uPosition = 0; }
    bool HasMoreItems() const { return m_uPosition < m_vpoItems.size(); }
    NamedPaperItem& GetNextItem() const { return *m_vpoItems[m_uPosition++]; }
    /// Null at the end, where the cursor stays.
    NamedPaperItem* GetNextItemPtr() const;
    const ItemVector& GetItems() const { return m_vpoItems; }

    /// The items of the list in the settings, sorted.
    void ReinitializeFromSettings();
    /// Stable.
    void SortList();
    /// A copy of the item goes in at its place by name.
    void AddNamedPaper(const NamedPaperItem& oItem);
    /// With exactly one paper selected, `oItem` under `oName` takes its
    /// place; otherwise nothing changes. `oItem` is released in every case.
    void EditAndCreateNamedPaper(SelectedNamedPaperItems& oSelected, const ValueId& oName,
                                 const std::shared_ptr<NamedPaperItem>& poItem);
    /// From the list and the settings; null does nothing.
    void DeleteItem(const NamedPaperItem* poItem);
    void DeleteItems(SelectedNamedPaperItems& oSelected);
    void DeleteAllItems();
    /// The same number of papers, pairwise equal names.
    bool IsEqual(const NamedPaperItemList& oOther) const { return *this == oOther; }

protected:
    NamedPaperItemList& operator=(const NamedPaperItemList& oOther);
    bool operator==(const NamedPaperItemList& oOther) const;
    /// The index of the path's last element when it is a list item, else 0.
    static std::uint32_t GetItemIndex(const FeatureIdWithContext& oPath);
    static bool LessPaper(const ItemPtr& po1, const ItemPtr& po2) { return *po1 < *po2; }
    NamedPaperItem& AddItemToEndOfList(ItemPtr poItem);
    /// Before the first non-temporary item the new one is less than;
    /// temporary items are passed over.
    NamedPaperItem& InsertItemInSortedOrder(ItemPtr poItem);
    /// The position after the erased element; the cursor keeps designating
    /// the same next item.
    ItemVector::iterator RemoveItemFromList(const NamedPaperItem* poItem);
    void RemoveItemsFromList(SelectedNamedPaperItems& oSelected,
                             std::vector<FeatureIdWithContext>& voPaths);
    void RemoveAllListItems();
    void DeleteItemsFromSettings(const std::vector<FeatureIdWithContext>& voPaths);
    void DeleteAllItemsFromSettings();
    void FixItemMappings(std::uint32_t uStart, ItemVector::iterator itFirst,
                         ItemVector::iterator itLast);
    void FixItemMappingsDueToDelete(std::uint32_t uDeleted);
    void FixAllItemMappings() { FixItemMappings(0, m_vpoItems.begin(), m_vpoItems.end()); }

private:
    void AssignNamedPaperItems(const NamedPaperItemList& oOther);

    FeatureServices* m_poServices;
    Settings* m_poSettings;
    ItemVector m_vpoItems;
    mutable std::size_t m_uPosition = 0;
    bool m_fUserList;
    FeatureIdWithContext m_oRoot;
};
