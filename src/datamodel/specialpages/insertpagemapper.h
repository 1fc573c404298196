// InsertPageMapper: every page entry of the inserts of one insert list,
// grouped by the page after which it goes, in the order of the sheets there.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

class InsertItem;

/// One place of one insert: after which page, how many sheets, where its
/// collection is in the item's page list, and its position among the entries
/// after the same page (-1: no place yet).
class QDENGINE_API InsertPageMappingItem
{
public:
    InsertPageMappingItem(InsertItem& oItem, std::uint32_t uAfterPage, std::uint32_t uQuantity,
                          std::uint32_t uSettingsIndex, std::int32_t iOrder)
        : m_poItem(&oItem),
          m_uAfterPage(uAfterPage),
          m_uQuantity(uQuantity),
          m_uSettingsIndex(uSettingsIndex),
          m_iOrder(iOrder)
    {
    }
    InsertItem& GetInsertItem() const { return *m_poItem; }
    std::uint32_t GetAfterPage() const { return m_uAfterPage; }
    std::uint32_t GetQuantity() const { return m_uQuantity; }
    std::uint32_t GetSettingsIndex() const { return m_uSettingsIndex; }
    void SetSettingsIndex(std::uint32_t u) { m_uSettingsIndex = u; }
    std::int32_t GetOrder() const { return m_iOrder; }
    void SetOrder(std::int32_t i) { m_iOrder = i; }
    /// After-page, quantity and order; not the item, not the settings index.
    bool operator==(const InsertPageMappingItem& o) const
    {
        return m_uAfterPage == o.m_uAfterPage && m_uQuantity == o.m_uQuantity &&
               m_iOrder == o.m_iOrder;
    }
    bool operator<(const InsertPageMappingItem& o) const
    {
        return m_uAfterPage != o.m_uAfterPage ? m_uAfterPage < o.m_uAfterPage
                                              : m_iOrder < o.m_iOrder;
    }
    CVString GetDumpDisplayString(bool fVerbose) const;
    void Dump(bool) const {}

private:
    InsertItem* m_poItem;
    std::uint32_t m_uAfterPage;
    std::uint32_t m_uQuantity;
    std::uint32_t m_uSettingsIndex;
    std::int32_t m_iOrder;
};

using InsertPageMappingItemPtr = std::shared_ptr<InsertPageMappingItem>;

/// Between list operations the entries after each page carry the orders 0,
/// 1, 2, ... in list order; a page whose entries were all deleted keeps its
/// empty list. A copy shares the entries.
class QDENGINE_API InsertPageMapper
{
public:
    /// Entries, not sheets; 0 for a page not in the map.
    std::uint32_t GetTotalInsertsAfterPage(std::uint32_t uPage) const;
    /// Places the entry (an entry without order goes last) and answers its
    /// order; the other entries keep theirs.
    std::int32_t AddInsert(const InsertPageMappingItemPtr& poEntry);
    /// Removes the first entry equal to the given one; unless the orders are
    /// kept, those after it move up one and are written through their items.
    void DeleteInsert(const InsertPageMappingItem& oEntry, bool fKeepOrders);
    void DeleteAllInserts() { m_oPages.clear(); }
    /// Swap the entry with the one before or after it at its page; nothing
    /// at either end of the page's list.
    void PromoteInsert(const InsertPageMappingItem& oEntry);
    void DemoteInsert(const InsertPageMappingItem& oEntry);
    /// Closes the gaps in the orders at every page (shared orders stay
    /// shared); whether any order changed.
    bool RationalizeOrderPositionsForAllEntries();
    /// Gives every entry its position at its page as its order, in memory
    /// only (nothing is written through the items); the entries whose order
    /// changed, in page and list order.
    std::vector<InsertPageMappingItemPtr> NumberOrdersByPosition();
    CVString GetDumpDisplayString(bool fVerbose) const;
    void Dump(bool) const {}

private:
    using EntryList = std::list<InsertPageMappingItemPtr>;
    /// Swaps the entry at its order's position with the one `iStep` away.
    void Swap(const InsertPageMappingItem& oEntry, int iStep);

    std::map<std::uint32_t, EntryList> m_oPages;
};
