// InsertList: the inserts of "insert-sheet" as items, the page mapper that
// orders the inserts after each page, and the add, edit, move and delete
// operations of the special-pages facade.
#pragma once

#include "datamodel/specialpages/insertitem.h"
#include "datamodel/specialpages/insertpagemapper.h"
#include "datamodel/specialpages/specialpageitemlist.h"
#include "platform/exports.h"

#include <list>
#include <memory>
#include <vector>

class SpecialPagesSummaryItemList;
class SelectedSpecialPageItems;

class QDENGINE_API InsertList final : public SpecialPageItemList
{
public:
    /// Registers for changes of "insert-sheet"; builds no items yet.
    InsertList(FeatureServices& oServices, Settings& oSettings);
    ~InsertList() override;

    std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(m_vpoItems.size()); }
    FeatureIdWithContext GetRootFeatureIdWithContext() const override
    {
        return InsertItem::GetRootFeatureIdWithContextRef();
    }
    std::vector<FeatureId> GetFeaturesToIgnoreWhenComparing() const override
    {
        return GetInsertFeaturesToIgnoreWhenComparing();
    }
    /// "insert-after-page-number", "insert-count", "vdrv-page-inserts-pages-col".
    static std::vector<FeatureId> GetInsertFeaturesToIgnoreWhenComparing();
    void EnsurePaperSizeIsSpecified(const Dimension& oWidth, const Dimension& oHeight) override;
    FeatureId GetRootFeatureId() const override { return InsertItem::GetRootFeatureIdRef(); }
    FeatureId GetLocationFeatureIdPtr() const override
    {
        return InsertItem::GetAfterPageFeatureIdRef();
    }
    FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const override
    {
        return FeatureIdWithContext(InsertItem::GetAfterPageFeatureIdRef());
    }
    void GetFeaturesToObserve(std::vector<FeatureIdWithContext>& voPaths) const override
    {
        InsertItem::GetFeaturesToObserveRef(voPaths);
    }
    /// An element without entries in either form raises
    /// `ExceptionFeatureNotFound`, which stops the rebuild.
    void CreateAndAddSpecialPageItemFromSettings(std::uint32_t uIndex) override;
    /// Raises `ExceptionIndexOutOfBounds` for an item index past the end.
    void AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(
        std::uint32_t uSettingsIndex, std::uint32_t uItemIndex) override;
    /// Releases the items and empties the mapper; the settings are not touched.
    void RemoveAllListItems() override;

    /// Inserts with the temporary collection's settings after each page, each
    /// last at its page; other inserts keep their pages.
    void AddInserts(const std::vector<std::uint32_t>& vuPages);
    /// The selected inserts get the temporary collection's settings. One
    /// selected insert moves to the given pages (keeping its place when the
    /// page stays the same); several keep their pages and places.
    void EditAndCreateInserts(const SelectedSpecialPageItems& oSelected,
                              const std::vector<std::uint32_t>& vuPages);
    /// Something is selected, all after one page, none first there.
    bool AreSelectedInsertsPromotable(const SelectedSpecialPageItems& oSelected) const;
    /// Something is selected, all after one page, none last there.
    bool AreSelectedInsertsDemotable(const SelectedSpecialPageItems& oSelected) const;
    /// Moves the selected inserts one place towards the front of their page.
    void PromoteInserts(const SelectedSpecialPageItems& oSelected);
    void DemoteInserts(const SelectedSpecialPageItems& oSelected);
    /// Whether anything was selected.
    bool DeleteItems(const SelectedSpecialPageItems& oSelected);
    void DeleteAllItems();
    void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& oList) const;
    /// Features never copied from the temporary collection and left out when
    /// it is compared with an insert.
    void AddFeaturesToExcludeFromUICopy(const std::vector<FeatureId>& voFeatures);
    /// Entries, not sheets.
    std::uint32_t GetTotalInserts() const;
    bool ArePagesInsertedBeforePageOne() const { return m_oMapper.GetTotalInsertsAfterPage(0) > 0; }
    const std::vector<std::shared_ptr<InsertItem>>& GetItems() const { return m_vpoItems; }

    /// "vdrv-ui-insert-sheet-temp-col".
    static FeatureIdWithContext GetTemporaryCollectionId();

protected:
    /// The entries of the selected insert lines of this list, ascending by
    /// order; equal orders keep selection order.
    void GenerateSortedMappingItemList(const SelectedSpecialPageItems& oSelected,
                                       std::list<InsertPageMappingItemPtr>& lpoEntries) const;
    /// Stored orders may have gaps, repeats or negative values: the orders
    /// after each page become 0, 1, 2, ... in memory.
    void OnReinitializedFromSettings() override;

private:
    void AddInserts(const std::vector<std::uint32_t>& vuPages,
                    const SelectedSpecialPageItems* poSelected, bool fRebuild);
    /// Writes the orders renumbered at the last rebuild before an operation
    /// writes any other, so that stored and new orders agree.
    void StoreRenumberedOrders();
    /// "vdrv-page-inserts-after-index" of the entry in the settings.
    static FeatureIdWithContext OrderPath(const InsertPageMappingItem& oEntry);
    std::uint32_t TemporaryQuantity() const;
    /// One deletion of every item to be deleted, then the rebuild.
    void DeleteMarkedItemsAndRebuild();

    InsertPageMapper m_oMapper;
    std::vector<std::shared_ptr<InsertItem>> m_vpoItems;
    std::vector<FeatureId> m_voUiCopyExclusions;
    std::vector<InsertPageMappingItemPtr> m_vpoRenumbered;
};
