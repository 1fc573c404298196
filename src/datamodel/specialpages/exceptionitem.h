// Exception pages: the merged page ranges of one exception, the exception
// item (one element of "page-overrides") and its summary lines.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/specialpages/pagerange.h"
#include "datamodel/specialpages/specialpageitem.h"
#include "datamodel/specialpages/specialpagesummaryitem.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class SpecialPagesSummaryItemList;
class Settings;

/// Sorted by (from, to); no two ranges share or touch a page. A copy starts
/// with nothing left to iterate until `ResetIterator`.
class QDENGINE_API ExceptionItemPageRangeList
{
public:
    ExceptionItemPageRangeList() : m_itPosition(m_loRanges.end()) {}
    explicit ExceptionItemPageRangeList(const std::vector<PageRange>& voRanges);
    ExceptionItemPageRangeList(const ExceptionItemPageRangeList& oOther);
    ExceptionItemPageRangeList& operator=(const ExceptionItemPageRangeList& oOther);

    void AddPageRanges(const std::vector<PageRange>& voRanges);
    /// Raises `ExceptionFromGreaterThanToRange` for a range whose lower bound
    /// is greater than its upper.
    void AddPageRanges(const std::vector<RangeOfInteger>& voRanges);
    /// Merges the range with those it shares or touches a page with.
    void AddPageRange(const PageRange& oRange);
    /// Cuts the range's pages out; whether any range had one of them.
    bool RemovePageRange(const PageRange& oRange);
    /// Every element applied; whether any removed something.
    bool RemovePages(const std::vector<PageRange>& voRanges);
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(m_loRanges.size()); }
    void ResetIterator() { m_itPosition = m_loRanges.begin(); }
    bool HasMorePageRanges() const { return m_itPosition != m_loRanges.end(); }
    /// The range at the position; then the position moves on.
    PageRange GetNextPageRange() { return *m_itPosition++; }
    std::vector<PageRange> GetPageRanges() const { return {m_loRanges.begin(), m_loRanges.end()}; }

    /// The two share a page or touch.
    static bool OverlapForAdd(const PageRange& oA, const PageRange& oB);
    /// The two share a page.
    static bool HaveValuesInCommon(const PageRange& oA, const PageRange& oB);
    /// "{ [1-2], [5],  }".
    CVString GetDumpDisplayString(bool fVerbose) const;

private:
    std::list<PageRange> m_loRanges;
    std::list<PageRange>::iterator m_itPosition;
};

/// One element of "page-overrides": its overriding settings live in the
/// store, its pages are mirrored in the range list.
class QDENGINE_API ExceptionItem final : public SpecialPageItem
{
public:
    /// Raises `ExceptionInappropriateAttributeId` when the path does not name
    /// "page-overrides", `ExceptionFeatureNotFound` when its "pages" is not
    /// specified.
    ExceptionItem(Settings& oSettings, const FeatureIdWithContext& oPath);
    ExceptionItem(Settings& oSettings, std::uint32_t uIndex);
    ExceptionItem(const ExceptionItem& oOther) = default;
    ~ExceptionItem() override;

    /// A new element at the end of "page-overrides": a copy of the collection
    /// at `oSource` without the excluded features, with the given pages.
    static std::shared_ptr<ExceptionItem> CreateCopyButWithDifferentRanges(
        const FeatureIdWithContext& oSource, Settings& oSettings,
        const std::vector<PageRange>& voRanges, const std::vector<FeatureId>& voExcluded);

    CVString GetDumpDisplayString(bool fVerbose) const override;
    void Dump(bool) const override {}
    FeatureIdWithContext GetRootFeatureIdWithContext() const override
    {
        return GetRootFeatureIdWithContextRef();
    }
    FeatureId GetRootFeatureId() const override { return GetRootFeatureIdRef(); }
    std::unique_ptr<FeatureId> GetLocationFeatureIdPtr() const override
    {
        return std::make_unique<FeatureId>(GetPageRangeFeatureIdRef());
    }
    FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const override
    {
        return GetLocationFeatureRelativeIdWithContextRef();
    }
    /// Rereads the pages; raises `ExceptionFeatureNotFound` when they are
    /// not specified.
    void ReinitializeFromSettings() override;

    static FeatureId GetRootFeatureIdRef();
    static FeatureIdWithContext GetRootFeatureIdWithContextRef();
    static FeatureId GetLocationFeatureIdPtrRef() { return GetPageRangeFeatureIdRef(); }
    static FeatureId GetPageRangeFeatureIdRef();
    static FeatureIdWithContext GetLocationFeatureRelativeIdWithContextRef();
    /// "page-overrides" / any item / "pages".
    static void GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& voPaths);
    /// The pages of element `uIndex` in stored order; empty unless specified.
    static void GetPagesFromSettingsItem(const Settings& oSettings, std::uint32_t uIndex,
                                         std::vector<PageRange>& voPages);

    std::uint32_t GetNumberOfRanges() const { return m_oRanges.GetCount(); }
    const ExceptionItemPageRangeList& GetPageRangeList() const { return m_oRanges; }
    /// Adds, rewrites the pages and marks the item modified.
    void AddPageRanges(const std::vector<PageRange>& voRanges);
    /// When something was removed: rewrites the pages and marks the item
    /// modified, or to be deleted when no page is left.
    bool RemovePages(const std::vector<PageRange>& voRanges);
    /// The two collections are equal but for "pages" and the ignored features.
    bool AreSettingsTheSameExceptFor(const FeatureIdWithContext& oOther,
                                     const std::vector<FeatureId>& voIgnored) const;
    /// One summary line per range, in range order.
    void AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& oList) const;

protected:
    void UpdatePageRangesInSettings();

private:
    ExceptionItem(const FeatureIdWithContext& oSource, Settings& oSettings,
                  const std::vector<PageRange>& voRanges, const std::vector<FeatureId>& voExcluded);
    FeatureIdWithContext PagesPath() const;

    ExceptionItemPageRangeList m_oRanges;
};

/// One range of one exception; refers to the item, which must outlive it.
class QDENGINE_API ExceptionSummaryItem final : public SpecialPageSummaryItem
{
public:
    ExceptionSummaryItem(const ExceptionItem& oItem, const PageRange& oRange)
        : m_poItem(&oItem), m_oRange(oRange)
    {
    }
    std::uint32_t GetStartingPage() const override { return m_oRange.GetFrom(); }
    OrderEnum GetSamePageOrderEnum() const override { return ORDER_EXCEPTION; }
    const SpecialPageItem& GetSpecialPageItem() const override { return *m_poItem; }
    const ExceptionItem& GetExceptionItem() const { return *m_poItem; }
    CVString GetPagesControlString() const override { return m_oRange.GetRange(); }
    std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override
    {
        return std::make_unique<ExceptionSummaryItem>(*this);
    }
    /// Another exception line with the same range, whatever its item.
    bool IsEqual(const SpecialPageSummaryItem& oOther) const override;
    bool LessThan(const SpecialPageSummaryItem& oOther) const override;
    CVString GetDumpDisplayString(bool fVerbose) const override;

    const PageRange& GetPageRange() const { return m_oRange; }
    // Against a line of another kind, the base's comparisons.
    using SpecialPageSummaryItem::operator==;
    using SpecialPageSummaryItem::operator<;
    /// The same range, whatever the item.
    bool operator==(const ExceptionSummaryItem& oOther) const
    {
        return m_oRange == oOther.m_oRange;
    }
    /// By the range's from, then its to.
    bool operator<(const ExceptionSummaryItem& oOther) const { return m_oRange < oOther.m_oRange; }
    static bool IsAnInstanceOf(const SpecialPageSummaryItem& oItem)
    {
        return dynamic_cast<const ExceptionSummaryItem*>(&oItem) != nullptr;
    }

private:
    const ExceptionItem* m_poItem;
    PageRange m_oRange;
};
