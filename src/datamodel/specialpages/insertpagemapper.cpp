/*
 * Maps each page to the list of entries placed after it, and edits both list positions and the
 * order numbers stored in the entries. Adding sorts an entry in by its order, while deleting and
 * swapping look an entry up and renumber by list position. Those two and the closing of gaps pass
 * each entry they renumber to `UpdatePageIndex` of its item; adding and numbering by position make
 * no such call. Entries are shared pointers, so every holder of an entry sees its new order.
 */
#include "datamodel/specialpages/insertpagemapper.h"

#include "datamodel/specialpages/insertitem.h"

#include <iterator>
#include <set>

CVString InsertPageMappingItem::GetDumpDisplayString(bool) const
{
    // The entry holds a plain pointer to its item, which must still exist here because its index
    // is read.
    return CVString::Format(
        u"After page %ld, Order = %d, Settings Index = %d, Quantity = %d, for InsertItem with "
        u"index %d",
        m_uAfterPage, m_iOrder, m_uSettingsIndex, m_uQuantity, m_poItem->GetIndexInSettings());
}

std::uint32_t InsertPageMapper::GetTotalInsertsAfterPage(std::uint32_t uPage) const
{
    const auto it = m_oPages.find(uPage);
    return it == m_oPages.end() ? 0 : static_cast<std::uint32_t>(it->second.size());
}

std::int32_t InsertPageMapper::AddInsert(const InsertPageMappingItemPtr& poEntry)
{
    const auto it = m_oPages.find(poEntry->GetAfterPage());
    // A page emptied by deletions is still in the map and takes the path below, where a list size
    // of 0 gives the same first order.
    if (it == m_oPages.end())
    {
        if (poEntry->GetOrder() == -1)
            poEntry->SetOrder(0);
        m_oPages[poEntry->GetAfterPage()].push_back(poEntry);
        return poEntry->GetOrder();
    }
    EntryList& lpoEntries = it->second;
    if (poEntry->GetOrder() == -1)
    {
        poEntry->SetOrder(static_cast<std::int32_t>(lpoEntries.size()));
        lpoEntries.push_back(poEntry);
        return poEntry->GetOrder();
    }
    // Stops at the first order that is not smaller, so a new entry goes in front of an equal one:
    // adding order 1 to 0, 1, 2 gives 0, 1 (new), 1, 2.
    auto itBefore = lpoEntries.begin();
    while (itBefore != lpoEntries.end() && (*itBefore)->GetOrder() < poEntry->GetOrder())
        ++itBefore;
    lpoEntries.insert(itBefore, poEntry);
    return poEntry->GetOrder();
}

void InsertPageMapper::DeleteInsert(const InsertPageMappingItem& oEntry, bool fKeepOrders)
{
    const auto it = m_oPages.find(oEntry.GetAfterPage());
    if (it == m_oPages.end())
        return;
    EntryList& lpoEntries = it->second;
    auto itFound = lpoEntries.begin();
    while (itFound != lpoEntries.end() && !(**itFound == oEntry))
        ++itFound;
    if (itFound == lpoEntries.end())
        return;
    // The entry is kept alive until its successors are renumbered.
    const InsertPageMappingItemPtr poKept = *itFound;
    if (!fKeepOrders)
    {
        // Counts from the deleted entry's position, not its order: deleting position 1 of four
        // entries gives those at positions 2 and 3 the orders 1 and 2.
        std::int32_t iPosition =
            static_cast<std::int32_t>(std::distance(lpoEntries.begin(), itFound));
        for (auto itAfter = std::next(itFound); itAfter != lpoEntries.end(); ++itAfter)
        {
            ++iPosition;
            (*itAfter)->SetOrder(iPosition - 1);
            (*itAfter)->GetInsertItem().UpdatePageIndex(**itAfter);
        }
    }
    lpoEntries.erase(itFound);
}

void InsertPageMapper::Swap(const InsertPageMappingItem& oEntry, int iStep)
{
    const auto it = m_oPages.find(oEntry.GetAfterPage());
    if (it == m_oPages.end())
        return;
    EntryList& lpoEntries = it->second;
    // The entry's own position, not its stored order: orders read from the
    // settings may have gaps or be negative, and must not index outside the
    // list.
    auto itA = lpoEntries.begin();
    // Identity is tried first because equality ignores the item, so entries of two inserts can
    // compare equal and the wrong one would move.
    while (itA != lpoEntries.end() && itA->get() != &oEntry)
        ++itA;
    if (itA == lpoEntries.end())
    {
        itA = lpoEntries.begin();
        while (itA != lpoEntries.end() && !(**itA == oEntry))
            ++itA;
    }
    if (itA == lpoEntries.end())
        return;
    if ((iStep < 0 && itA == lpoEntries.begin()) ||
        (iStep > 0 && std::next(itA) == lpoEntries.end()))
        return;
    const auto itB = iStep < 0 ? std::prev(itA) : std::next(itA);
    const std::int32_t iPosition =
        static_cast<std::int32_t>(std::distance(lpoEntries.begin(), itA));
    // Held by pointer because the iterators stay with their positions: after `iter_swap`, `itA`
    // refers to the other entry.
    const InsertPageMappingItemPtr poA = *itA;
    const InsertPageMappingItemPtr poB = *itB;
    poA->SetOrder(iPosition + iStep);
    poB->SetOrder(iPosition);
    std::iter_swap(itA, itB);
    poA->GetInsertItem().UpdatePageIndex(*poA);
    poB->GetInsertItem().UpdatePageIndex(*poB);
}

void InsertPageMapper::PromoteInsert(const InsertPageMappingItem& oEntry)
{
    Swap(oEntry, -1);
}

void InsertPageMapper::DemoteInsert(const InsertPageMappingItem& oEntry)
{
    Swap(oEntry, 1);
}

bool InsertPageMapper::RationalizeOrderPositionsForAllEntries()
{
    bool fChanged = false;
    for (auto& [uPage, lpoEntries] : m_oPages)
    {
        std::set<std::int32_t> oOrders;
        for (const auto& po : lpoEntries)
            oOrders.insert(po->GetOrder());
        // Maps each distinct old order to its rank, before any order changes: 2, 5, 5, 9 become 0,
        // 1, 1, 2.
        std::map<std::int32_t, std::int32_t> oNumbers;
        std::int32_t iNext = 0;
        for (std::int32_t i : oOrders)
            oNumbers[i] = iNext++;
        for (const auto& po : lpoEntries)
        {
            const std::int32_t iNumber = oNumbers[po->GetOrder()];
            if (iNumber == po->GetOrder())
                continue;
            po->SetOrder(iNumber);
            po->GetInsertItem().UpdatePageIndex(*po);
            fChanged = true;
        }
    }
    return fChanged;
}

std::vector<InsertPageMappingItemPtr> InsertPageMapper::NumberOrdersByPosition()
{
    std::vector<InsertPageMappingItemPtr> vpoChanged;
    for (auto& [uPage, lpoEntries] : m_oPages)
    {
        std::int32_t iPosition = 0;
        for (const auto& po : lpoEntries)
        {
            // Unlike ranking, this separates shared orders: 2, 5, 5, 9 become 0, 1, 2, 3.
            if (po->GetOrder() != iPosition)
            {
                po->SetOrder(iPosition);
                vpoChanged.push_back(po);
            }
            ++iPosition;
        }
    }
    return vpoChanged;
}

CVString InsertPageMapper::GetDumpDisplayString(bool fVerbose) const
{
    CVString s(u"InsertPageMapper contents:\n");
    for (const auto& [uPage, lpoEntries] : m_oPages)
    {
        s += CVString::Format(u"\tAfter Page %ld:\n", uPage);
        for (const auto& po : lpoEntries)
            s += CVString::Format(u"\t\t%s\n", po->GetDumpDisplayString(fVerbose));
    }
    return s;
}
