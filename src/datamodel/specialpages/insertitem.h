// InsertItem: one element of "insert-sheet" (one kind of insert) with its
// page entries, registered with the insert list's page mapper.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/specialpages/insertpagemapper.h"
#include "datamodel/specialpages/specialpageitem.h"
#include "platform/exports.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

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

    std::uint32_t GetPageCount() const { return static_cast<std::uint32_t>(m_lpoEntries.size()); }
    const std::list<InsertPageMappingItemPtr>& GetEntries() const { return m_lpoEntries; }
    /// One entry per page, each last at its page, written to the settings.
    void AddPages(const std::vector<std::uint32_t>& vuPages, std::uint32_t uQuantity);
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
    FeatureIdWithContext PagesColPath() const;
    FeatureIdWithContext EntryPath(std::uint32_t uSettingsIndex) const;
    /// Appends the entry as the next element of the item's page list.
    void AddPageDataToSettings(InsertPageMappingItem& oEntry);

    InsertPageMapper* m_poMapper;
    std::list<InsertPageMappingItemPtr> m_lpoEntries;
};
