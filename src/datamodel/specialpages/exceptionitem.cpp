/*
 * Keeps the page ranges of an exception, one element of the page-overrides list, in step between
 * memory and the settings. An item either reads its ranges from an existing element or appends a
 * new element copied from another collection. Changes go through ExceptionItemPageRangeList, which
 * merges on adding and splits on removing, and are then written back as a whole, with the
 * processing status recording what happened. For display, an item yields one summary line per
 * range.
 */
#include "datamodel/specialpages/exceptionitem.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpages.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstdint>

namespace
{

using DataModelIds::FEAT_PAGE_OVERRIDES;
using DataModelIds::FEAT_PAGES;

// Gives the path of one list element; PagesOf extends it to that element's page ranges.
FeatureIdWithContext ElementPath(std::uint32_t uIndex)
{
    FeatureIdWithContext oPath{FeatureId(FEAT_PAGE_OVERRIDES)};
    oPath.PushListOfValuesItemId(ListOfValuesItemId(uIndex));
    return oPath;
}

FeatureIdWithContext PagesOf(const FeatureIdWithContext& oElement)
{
    FeatureIdWithContext oPath(oElement);
    oPath.PushSetting(FeatureId(FEAT_PAGES));
    return oPath;
}

}  // namespace

// --- ExceptionItemPageRangeList ---

ExceptionItemPageRangeList::ExceptionItemPageRangeList(const std::vector<PageRange>& voRanges)
    : ExceptionItemPageRangeList()
{
    AddPageRanges(voRanges);
    m_itPosition = m_loRanges.end();
}

// The position is an iterator and cannot be copied: the other's would refer to the other's list.
// The copy starts at its own end.
ExceptionItemPageRangeList::ExceptionItemPageRangeList(const ExceptionItemPageRangeList& oOther)
    : m_loRanges(oOther.m_loRanges), m_itPosition(m_loRanges.end())
{
}

ExceptionItemPageRangeList& ExceptionItemPageRangeList::operator=(
    const ExceptionItemPageRangeList& oOther)
{
    m_loRanges = oOther.m_loRanges;
    // Assigning the list may drop or reuse its nodes, so an earlier position could be left
    // dangling.
    m_itPosition = m_loRanges.end();
    return *this;
}

void ExceptionItemPageRangeList::AddPageRanges(const std::vector<PageRange>& voRanges)
{
    for (const PageRange& o : voRanges)
        AddPageRange(o);
}

void ExceptionItemPageRangeList::AddPageRanges(const std::vector<RangeOfInteger>& voRanges)
{
    for (const RangeOfInteger& o : voRanges)
    {
        // No page is negative: such a bound counts as page 0.
        const auto ToPage = [](std::int32_t i)
        { return static_cast<std::uint32_t>(i < 0 ? 0 : i); };
        // For example, bounds -3 and 5 become pages 0 to 5.
        PageRange oRange;
        oRange.SetRange(ToPage(o.GetLowerBound()), ToPage(o.GetUpperBound()));
        AddPageRange(oRange);
    }
}

// Ranges that merely touch count too, so that adding joins them: 1-3 and 4-6 give true since 3 + 1
// >= 4, while 1-3 and 5-6 give false because page 4 lies between.
bool ExceptionItemPageRangeList::OverlapForAdd(const PageRange& oA, const PageRange& oB)
{
    // In 64 bits, so that neither page 0 nor the last page wraps.
    return std::uint64_t{oA.GetTo()} + 1 >= oB.GetFrom() &&
           std::uint64_t{oB.GetTo()} + 1 >= oA.GetFrom();
}

bool ExceptionItemPageRangeList::HaveValuesInCommon(const PageRange& oA, const PageRange& oB)
{
    return oA.Overlaps(oB);
}

// Keeps the list in ascending order with at least one free page between neighbours. The new range
// grows to take in each stored range it meets, and that one is erased. Adding 4-7 to 1-3 and 7-9:
// 1-3 touches, so the range becomes 1-7; 7-9 then extends it to 1-9, which is stored alone.
void ExceptionItemPageRangeList::AddPageRange(const PageRange& oRange)
{
    std::uint32_t uA = oRange.GetFrom();
    std::uint32_t uB = oRange.GetTo();
    for (auto it = m_loRanges.begin(); it != m_loRanges.end();)
    {
        const std::uint32_t uF = it->GetFrom();
        const std::uint32_t uT = it->GetTo();
        // Apart with at least one page between: t + 1 < a or b + 1 < f.
        if (!OverlapForAdd(*it, PageRange(uA, uB)))
        {
            ++it;
            continue;
        }
        // Already covered. Nothing has been erased at this point, because a range that has
        // absorbed an earlier one starts before the later ones and cannot lie inside them.
        if (uA >= uF && uB <= uT)
            return;
        // The new range starts inside or just after this one and ends beyond it, so it takes over
        // the lower start and goes on, as it may reach further ranges.
        if (uA >= uF)
        {
            uA = uF;
            it = m_loRanges.erase(it);
            continue;
        }
        // The new range ends inside or just before this one. Taking over its end finishes the
        // walk: in an ordered list the next range begins more than one page after uT.
        if (uB < uT)
        {
            uB = uT;
            m_loRanges.erase(it);
            break;
        }
        // Swallowed whole by the new range.
        it = m_loRanges.erase(it);
    }
    m_loRanges.emplace_back(uA, uB);
    m_loRanges.sort();
    // The old position may refer to an erased range.
    m_itPosition = m_loRanges.end();
}

// Cuts the pages out of the ranges they meet, keeping up to two pieces of each: removing 4-6 from
// 1-10 leaves 1-3 and 7-10. Returns whether a stored range was affected.
bool ExceptionItemPageRangeList::RemovePageRange(const PageRange& oRange)
{
    const std::uint32_t uA = oRange.GetFrom();
    const std::uint32_t uB = oRange.GetTo();
    // Pieces are collected apart and added after the loop, so the walk meets just the ranges that
    // were stored before.
    std::vector<PageRange> voLeft;
    bool fRemoved = false;
    for (auto it = m_loRanges.begin(); it != m_loRanges.end();)
    {
        if (!it->Overlaps(oRange))
        {
            ++it;
            continue;
        }
        const std::uint32_t uF = it->GetFrom();
        const std::uint32_t uT = it->GetTo();
        // The two comparisons also keep the arithmetic in range: uA is above uF and so at least 1,
        // and uB is below uT and so not the largest value.
        if (uA > uF)
            voLeft.emplace_back(uF, uA - 1);
        if (uB < uT)
            voLeft.emplace_back(uB + 1, uT);
        it = m_loRanges.erase(it);
        fRemoved = true;
    }
    m_loRanges.insert(m_loRanges.end(), voLeft.begin(), voLeft.end());
    m_loRanges.sort();
    m_itPosition = m_loRanges.end();
    return fRemoved;
}

bool ExceptionItemPageRangeList::RemovePages(const std::vector<PageRange>& voRanges)
{
    bool fRemoved = false;
    // The call stands before the || on purpose; the other way round, the first success would
    // short-circuit it and leave the remaining ranges unremoved.
    for (const PageRange& o : voRanges)
        fRemoved = RemovePageRange(o) || fRemoved;
    return fRemoved;
}

CVString ExceptionItemPageRangeList::GetDumpDisplayString(bool) const
{
    CVString s(u"{ ");
    for (const PageRange& o : m_loRanges)
    {
        s += u"[";
        s += o.GetRange();
        s += u"], ";
    }
    s += u" }";
    return s;
}

// --- ExceptionItem ---

ExceptionItem::ExceptionItem(Settings& oSettings, const FeatureIdWithContext& oPath)
    : SpecialPageItem(oSettings, oPath, DeriveIndexInSettingsFromFeatureIdWithContext(oPath))
{
    // An empty path or one for another setting is refused before the settings are read.
    if (oPath.GetNumberOfElements() == 0 ||
        oPath.GetSetting().GetFeatureEnum() != FEAT_PAGE_OVERRIDES)
        QD_THROW(ExceptionInappropriateAttributeId);
    ReinitializeFromSettings();
}

ExceptionItem::ExceptionItem(Settings& oSettings, std::uint32_t uIndex)
    : SpecialPageItem(oSettings, ElementPath(uIndex), uIndex)
{
    ReinitializeFromSettings();
}

ExceptionItem::ExceptionItem(const FeatureIdWithContext& oSource, Settings& oSettings,
                             const std::vector<PageRange>& voRanges,
                             const std::vector<FeatureId>& voExcluded)
    : SpecialPageItem(oSettings, FeatureIdWithContext()), m_oRanges(voRanges)
{
    // Indexes count from 0, so the present count is the index of the new element: with three
    // elements, 0 to 2, it is 3. The base was given an empty path because this is not known
    // earlier.
    const std::uint32_t uIndex = oSettings.GetNumberOfListItems(GetRootFeatureIdWithContextRef());
    SetFeatureIdWithContext(ElementPath(uIndex));
    // The copy comes before the ranges are written; in the reverse order, a pages value in the
    // source could be copied over them unless voExcluded names it.
    oSettings.CopyCollectionValue(oSource, GetFeatureIdWithContext(), voExcluded);
    oSettings.SetListOfRangeValues(PagesPath(), m_oRanges.GetPageRanges());
}

ExceptionItem::~ExceptionItem() = default;

std::shared_ptr<ExceptionItem> ExceptionItem::CreateCopyButWithDifferentRanges(
    const FeatureIdWithContext& oSource, Settings& oSettings,
    const std::vector<PageRange>& voRanges, const std::vector<FeatureId>& voExcluded)
{
    return std::shared_ptr<ExceptionItem>(
        new ExceptionItem(oSource, oSettings, voRanges, voExcluded));
}

FeatureId ExceptionItem::GetRootFeatureIdRef()
{
    return FeatureId(FEAT_PAGE_OVERRIDES);
}

FeatureIdWithContext ExceptionItem::GetRootFeatureIdWithContextRef()
{
    return FeatureIdWithContext(FeatureId(FEAT_PAGE_OVERRIDES));
}

FeatureId ExceptionItem::GetPageRangeFeatureIdRef()
{
    return FeatureId(FEAT_PAGES);
}

FeatureIdWithContext ExceptionItem::GetLocationFeatureRelativeIdWithContextRef()
{
    return FeatureIdWithContext(FeatureId(FEAT_PAGES));
}

void ExceptionItem::GetFeaturesToObserveRef(std::vector<FeatureIdWithContext>& voPaths)
{
    voPaths.clear();
    FeatureIdWithContext oPath{FeatureId(FEAT_PAGE_OVERRIDES)};
    // An empty id stands where ElementPath puts an item's index, so the path names no particular
    // element.
    oPath.PushSetting(FeatureId());
    oPath.PushSetting(FeatureId(FEAT_PAGES));
    voPaths.push_back(oPath);
}

// Reads an element's ranges without building an item. If they are not specified the result is an
// empty vector, whereas ReinitializeFromSettings throws.
void ExceptionItem::GetPagesFromSettingsItem(const Settings& oSettings, std::uint32_t uIndex,
                                             std::vector<PageRange>& voPages)
{
    voPages.clear();
    std::vector<PageRange> voStored;
    if (oSettings.GetListOfRangesValue(PagesOf(ElementPath(uIndex)), voStored) == SETTING_SPECIFIED)
        voPages = voStored;
}

FeatureIdWithContext ExceptionItem::PagesPath() const
{
    return PagesOf(GetFeatureIdWithContext());
}

// Throws before touching m_oRanges, so a failed reread leaves the former ranges in place. Stored
// ranges that touch are merged in memory, 1-3 and 4-6 to 1-6, without being written back.
void ExceptionItem::ReinitializeFromSettings()
{
    std::vector<PageRange> voStored;
    if (GetSettings().GetListOfRangesValue(PagesPath(), voStored) != SETTING_SPECIFIED)
        QD_THROW(ExceptionFeatureNotFound);
    m_oRanges = ExceptionItemPageRangeList(voStored);
    SetProcessingStatus(PROCESSING_UNCHANGED);
}

CVString ExceptionItem::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"ExceptionItem - Page Range(s) %s for %s",
                            m_oRanges.GetDumpDisplayString(fVerbose),
                            SpecialPageItem::GetDumpDisplayString(fVerbose));
}

void ExceptionItem::UpdatePageRangesInSettings()
{
    // Cleared first because a change can leave fewer ranges than are stored: adding 4-6 to 1-3 and
    // 7-9 leaves the single range 1-9.
    GetSettings().DeleteAllListItems(PagesPath());
    GetSettings().SetListOfRangeValues(PagesPath(), m_oRanges.GetPageRanges());
}

void ExceptionItem::AddPageRanges(const std::vector<PageRange>& voRanges)
{
    m_oRanges.AddPageRanges(voRanges);
    UpdatePageRangesInSettings();
    // Set even when the pages were already covered and the ranges stay the same.
    SetProcessingStatus(PROCESSING_MODIFIED);
}

// If no page is hit, neither the settings nor the status change. Once the last page goes, as when
// 1-5 is removed from 2-4, the item is marked for deletion; its list element is not removed here.
bool ExceptionItem::RemovePages(const std::vector<PageRange>& voRanges)
{
    if (!m_oRanges.RemovePages(voRanges))
        return false;
    UpdatePageRangesInSettings();
    SetProcessingStatus(m_oRanges.GetCount() > 0 ? PROCESSING_MODIFIED : PROCESSING_TO_BE_DELETED);
    return true;
}

bool ExceptionItem::AreSettingsTheSameExceptFor(const FeatureIdWithContext& oOther,
                                                const std::vector<FeatureId>& voIgnored) const
{
    std::vector<FeatureId> voLeftOut(voIgnored);
    // The pages are left out whatever the caller ignores, so two exceptions that differ just in
    // their pages compare as the same.
    voLeftOut.push_back(GetPageRangeFeatureIdRef());
    return GetSettings().AreValuesEqualExceptFor(GetFeatureIdWithContext(), oOther, voLeftOut);
}

void ExceptionItem::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& oList) const
{
    for (const PageRange& o : m_oRanges.GetPageRanges())
        oList.AddSummaryItem(std::make_unique<ExceptionSummaryItem>(*this, o));
}

// --- ExceptionSummaryItem ---

bool ExceptionSummaryItem::IsEqual(const SpecialPageSummaryItem& oOther) const
{
    const auto* po = dynamic_cast<const ExceptionSummaryItem*>(&oOther);
    // A line of another kind gives a null pointer and is unequal.
    return po != nullptr && *this == *po;
}

bool ExceptionSummaryItem::LessThan(const SpecialPageSummaryItem& oOther) const
{
    if (const auto* po = dynamic_cast<const ExceptionSummaryItem*>(&oOther))
        return *this < *po;
    // The static type of oOther selects the comparison for lines in general, where *po above
    // selects the one between exceptions.
    return *this < oOther;
}

CVString ExceptionSummaryItem::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"ExceptionSummaryItem - Page(s) %s for %s", m_oRange.GetRange(),
                            SpecialPageSummaryItem::GetDumpDisplayString(fVerbose));
}
