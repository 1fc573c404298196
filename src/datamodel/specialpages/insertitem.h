// InsertItem: one element of "insert-sheet" (one kind of insert) with its
// page entries, registered with the insert list's page mapper.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/specialpages/insertpagemapper.h"
#include "datamodel/specialpages/specialpageitem.h"
#include "datamodel/specialpages/specialpagesummaryitem.h"
#include "platform/exports.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class SpecialPagesSummaryItemList;
class SelectedSpecialPageItems;
class Settings;

class QDENGINE_API InsertItem final : public SpecialPageItem
{
public:
    /// Raises `ExceptionInappropriateAttributeId` when the path does not name
    /// "insert-sheet", `ExceptionFeatureNotFound` when the element has no
    /// page entries in either form.
    InsertItem(Settings& oSettings, const FeatureIdWithContext& oPath, InsertPageMapper& oMapper);
    InsertItem(Settings& oSettings, std::uint32_t uIndex, InsertPageMapper& oMapper);
    ~InsertItem() override;
    InsertItem(const InsertItem&) = delete;
    InsertItem& operator=(const InsertItem&) = delete;

    CVString GetDumpDisplayString(bool fVerbose) const override;
    void Dump(bool) const override {}
    FeatureIdWithContext GetRootFeatureIdWithContext() const override
    {
        return GetRootFeatureIdWithContextRef();
    }
    FeatureId GetRootFeatureId() const override { return GetRootFeatureIdRef(); }
    std::unique_ptr<FeatureId> GetLocationFeatureIdPtr() const override
    {
        return std::make_unique<FeatureId>(GetAfterPageFeatureIdRef());
    }
    FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const override
    {
        return FeatureIdWithContext(GetAfterPageFeatureIdRef());
    }
    void ReinitializeFromSettings() override;

    static FeatureId GetRootFeatureIdRef();
    static FeatureIdWithContext GetRootFeatureIdWithContextRef();
    static FeatureId GetAfterPageFeatureIdRef();
    /// "insert-sheet" / any item / "insert-after-page-number".
    static void GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& voPaths);

    /// A new element at the end of "insert-sheet": a copy of the collection
    /// at `oSource` without the excluded features, with the given pages.
    static std::shared_ptr<InsertItem> CreateCopyButWithDifferentPages(
        const FeatureIdWithContext& oSource, Settings& oSettings,
        const std::vector<std::uint32_t>& vuPages, std::uint32_t uQuantity,
        InsertPageMapper& oMapper, const std::vector<FeatureId>& voExcluded);
    /// The same with the places of the selected insert lines.
    static std::shared_ptr<InsertItem> CreateCopyButWithDifferentPages(
        const FeatureIdWithContext& oSource, Settings& oSettings,
        const SelectedSpecialPageItems& oSelected, std::uint32_t uQuantity,
        InsertPageMapper& oMapper, const std::vector<FeatureId>& voExcluded);

    std::uint32_t GetPageCount() const { return static_cast<std::uint32_t>(m_lpoEntries.size()); }
    const std::list<InsertPageMappingItemPtr>& GetEntries() const { return m_lpoEntries; }
    /// One entry per page, each last at its page, written to the settings.
    void AddPages(const std::vector<std::uint32_t>& vuPages, std::uint32_t uQuantity);
    /// One entry per selected insert line, in its old place at its page.
    void AddPages(const SelectedSpecialPageItems& oSelected, std::uint32_t uQuantity);
    /// Takes over the entries of element `uSettingsIndex` of "insert-sheet";
    /// raises `ExceptionFeatureNotFound` when it has no entries in either form.
    void AddLocationFeaturesForItemInSettings(std::uint32_t uSettingsIndex);
    /// The collections are equal but for the page features and the ignored ones.
    bool AreSettingsTheSameExceptFor(const FeatureIdWithContext& oOther,
                                     const std::vector<FeatureId>& voIgnored) const;
    /// One summary line per entry, in entry order.
    void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& oList) const;
    /// Writes the entry's order into the settings; the item is modified.
    void UpdatePageIndex(const InsertPageMappingItem& oEntry);
    /// Removes the entry from the mapper and the item; the settings are not
    /// touched.
    void DeletePageEntry(const InsertPageMappingItem& oEntry, bool fKeepOrders);
    void PromoteInsert(const InsertPageMappingItem& oEntry) { m_poMapper->PromoteInsert(oEntry); }
    void DemoteInsert(const InsertPageMappingItem& oEntry) { m_poMapper->DemoteInsert(oEntry); }
    /// Only when modified: rewrites every entry; whether it did.
    bool UpdatePagesInSettings();

private:
    /// A new element of "insert-sheet" copied from `oSource`, without entries.
    InsertItem(const FeatureIdWithContext& oSource, Settings& oSettings, InsertPageMapper& oMapper,
               const std::vector<FeatureId>& voExcluded);
    FeatureIdWithContext PagesColPath() const;
    FeatureIdWithContext EntryPath(std::uint32_t uSettingsIndex) const;
    /// Appends the entry as the next element of the item's page list.
    void AddPageDataToSettings(InsertPageMappingItem& oEntry);

    InsertPageMapper* m_poMapper;
    std::list<InsertPageMappingItemPtr> m_lpoEntries;
};

/// One entry of one insert; shares the entry with its item and the mapper.
class QDENGINE_API InsertSummaryItem final : public SpecialPageSummaryItem
{
public:
    explicit InsertSummaryItem(InsertPageMappingItemPtr poEntry) : m_poEntry(std::move(poEntry)) {}
    std::uint32_t GetStartingPage() const override { return m_poEntry->GetAfterPage(); }
    std::uint32_t GetAfterPage() const { return m_poEntry->GetAfterPage(); }
    std::uint32_t GetQuantity() const { return m_poEntry->GetQuantity(); }
    OrderEnum GetSamePageOrderEnum() const override { return ORDER_INSERT; }
    const SpecialPageItem& GetSpecialPageItem() const override
    {
        return m_poEntry->GetInsertItem();
    }
    InsertItem& GetInsertItem() const { return m_poEntry->GetInsertItem(); }
    InsertPageMappingItemPtr GetMappingItem() const { return m_poEntry; }
    /// The after-page; empty before page one.
    CVString GetPagesControlString() const override;
    std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override
    {
        return std::make_unique<InsertSummaryItem>(*this);
    }
    bool IsEqual(const SpecialPageSummaryItem& oOther) const override;
    bool LessThan(const SpecialPageSummaryItem& oOther) const override;
    CVString GetDumpDisplayString(bool fVerbose) const override;
    static bool IsAnInstanceOf(const SpecialPageSummaryItem& oItem)
    {
        return dynamic_cast<const InsertSummaryItem*>(&oItem) != nullptr;
    }

    // Against a line of another kind, the base's comparisons.
    using SpecialPageSummaryItem::operator==;
    using SpecialPageSummaryItem::operator<;
    /// Entries with the same after-page, quantity and order.
    bool operator==(const InsertSummaryItem& oOther) const
    {
        return *m_poEntry == *oOther.m_poEntry;
    }
    /// By after-page, then by order.
    bool operator<(const InsertSummaryItem& oOther) const { return *m_poEntry < *oOther.m_poEntry; }

private:
    InsertPageMappingItemPtr m_poEntry;
};
