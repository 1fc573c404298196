// ExceptionList: the exceptions of "page-overrides" as items, and the add,
// edit and delete operations of the special-pages facade. A page belongs to
// one exception only.
#pragma once

#include "datamodel/specialpages/exceptionitem.h"
#include "datamodel/specialpages/specialpageitemlist.h"
#include "platform/exports.h"

#include <memory>
#include <vector>

class SpecialPagesSummaryItemList;
class SelectedSpecialPageItems;

class QDENGINE_API ExceptionList final : public SpecialPageItemList
{
public:
    /// Registers for changes of "page-overrides"; builds no items yet.
    ExceptionList(FeatureServices& oServices, Settings& oSettings);
    ~ExceptionList() override;

    std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(m_vpoItems.size()); }
    FeatureIdWithContext GetRootFeatureIdWithContext() const override
    {
        return ExceptionItem::GetRootFeatureIdWithContextRef();
    }
    std::vector<FeatureId> GetFeaturesToIgnoreWhenComparing() const override
    {
        return GetExceptionFeaturesToIgnoreWhenComparing();
    }
    static std::vector<FeatureId> GetExceptionFeaturesToIgnoreWhenComparing()
    {
        return {ExceptionItem::GetPageRangeFeatureIdRef()};
    }
    void EnsurePaperSizeIsSpecified(const Dimension& oWidth, const Dimension& oHeight) override;
    FeatureId GetRootFeatureId() const override { return ExceptionItem::GetRootFeatureIdRef(); }
    FeatureId GetLocationFeatureIdPtr() const override
    {
        return ExceptionItem::GetPageRangeFeatureIdRef();
    }
    FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const override
    {
        return ExceptionItem::GetLocationFeatureRelativeIdWithContextRef();
    }
    void GetFeaturesToObserve(std::vector<FeatureIdWithContext>& voPaths) const override
    {
        ExceptionItem::GetFeaturesToObserveRef(voPaths);
    }
    /// An element without specified pages makes no item.
    void CreateAndAddSpecialPageItemFromSettings(std::uint32_t uIndex) override;
    /// Raises `ExceptionIndexOutOfBounds` for an item index past the end.
    void AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(
        std::uint32_t uSettingsIndex, std::uint32_t uItemIndex) override;
    void RemoveAllListItems() override { m_vpoItems.clear(); }

    /// The pages get the settings of the temporary collection and leave
    /// every other exception.
    void AddExceptions(const std::vector<PageRange>& voRanges);
    /// The selected ranges leave their exceptions; one selected range gets
    /// the given pages with the temporary collection's settings, several
    /// each get their old settings overlaid with the temporary collection's.
    void EditAndCreateExceptions(const SelectedSpecialPageItems& oSelected,
                                 const std::vector<PageRange>& voRanges);
    /// Whether any of the ranges was still there to remove.
    bool DeleteItems(const std::vector<const ExceptionSummaryItem*>& vpoSelected);
    void DeleteAllItems();
    void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& oList) const;
    /// Features never copied from the temporary collection and left out when
    /// it is compared with an exception.
    void AddFeaturesToExcludeFromUICopy(const std::vector<FeatureId>& voFeatures);
    std::uint32_t GetTotalPageRanges() const;
    const std::vector<std::shared_ptr<ExceptionItem>>& GetItems() const { return m_vpoItems; }

    /// "vdrv-ui-page-overrides-temp-col".
    static FeatureIdWithContext GetTemporaryCollectionId();

private:
    /// One deletion of every item to be deleted, then the rebuild.
    void DeleteMarkedItemsAndRebuild();

    std::vector<std::shared_ptr<ExceptionItem>> m_vpoItems;
    std::vector<FeatureId> m_voUiCopyExclusions;
};
