/*
 * Exercises the list base, the item base and the summary selection through small concrete
 * subclasses. Test elements consist of a sides value, which decides equality, and page ranges,
 * which are the location left out of the comparison. The tests write elements into the current
 * settings, run a list operation or deliver notifications, and then check the list or read the
 * elements back. The summary test needs no settings, because its lines carry their page, kind and
 * text themselves.
 */
#include "datamodel/specialpages/specialpageitemlist.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpageitem.h"
#include "datamodel/specialpages/specialpagesummaryitem.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace
{

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

using DataModelIds::FEAT_MEDIA_SIZE;
using DataModelIds::FEAT_PAGE_OVERRIDES;
using DataModelIds::FEAT_PAGES;
using DataModelIds::FEAT_SIDES;
using DataModelIds::FEAT_X_DIMENSION;
using DataModelIds::FEAT_Y_DIMENSION;
constexpr auto VAL_ONE_SIDED = DataModelIds::VAL_SIDES_ONE_SIDED;
using DataModelIds::VAL_TWO_SIDED_LONG_EDGE;

// Gives the path of one list element. It is the starting point for the values written, read and
// compared below.
FeatureIdWithContext Element(std::uint32_t u)
{
    FeatureIdWithContext oPath{FeatureId(FEAT_PAGE_OVERRIDES)};
    oPath.PushListOfValuesItemId(ListOfValuesItemId(u));
    return oPath;
}

// The path is taken by value, so the features are pushed onto a copy and the caller's path can be
// used again.
FeatureIdWithContext Under(FeatureIdWithContext oPath, std::initializer_list<tagFeatureEnum> ae)
{
    for (tagFeatureEnum e : ae)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

// The least an item needs to be concrete: a path, an index and the page feature as its location.
// It holds no values of its own, so rereading has nothing to do.
class PagesItem final : public SpecialPageItem
{
public:
    // Path and index are both made from uIndex, so they agree from the start.
    PagesItem(Settings& oSettings, std::uint32_t uIndex)
        : SpecialPageItem(oSettings, Element(uIndex), uIndex)
    {
    }
    void Dump(bool) const override {}
    FeatureIdWithContext GetRootFeatureIdWithContext() const override
    {
        return FeatureIdWithContext(FeatureId(FEAT_PAGE_OVERRIDES));
    }
    FeatureId GetRootFeatureId() const override { return FeatureId(FEAT_PAGE_OVERRIDES); }
    std::unique_ptr<FeatureId> GetLocationFeatureIdPtr() const override
    {
        return std::make_unique<FeatureId>(FEAT_PAGES);
    }
    FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const override
    {
        return FeatureIdWithContext(FeatureId(FEAT_PAGES));
    }
    void ReinitializeFromSettings() override {}
};

/// Exception-like elements: an element with pages makes an item; handing
/// over appends the element's pages to the item's element.
class PagesList final : public SpecialPageItemList
{
public:
    PagesList(FeatureServices& oServices, Settings& oSettings)
        : SpecialPageItemList(oServices, oSettings)
    {
        // Registered in the derived constructor, where the call for the root path already reaches
        // this class's override.
        RegisterForChangeNotifications();
    }
    std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(m_vo.size()); }
    FeatureIdWithContext GetRootFeatureIdWithContext() const override
    {
        return FeatureIdWithContext(FeatureId(FEAT_PAGE_OVERRIDES));
    }
    std::vector<FeatureId> GetFeaturesToIgnoreWhenComparing() const override
    {
        return {FeatureId(FEAT_PAGES)};
    }
    void EnsurePaperSizeIsSpecified(const Dimension&, const Dimension&) override {}
    FeatureId GetRootFeatureId() const override { return FeatureId(FEAT_PAGE_OVERRIDES); }
    FeatureId GetLocationFeatureIdPtr() const override { return FeatureId(FEAT_PAGES); }
    FeatureIdWithContext GetLocationFeatureRelativeIdWithContext() const override
    {
        return FeatureIdWithContext(FeatureId(FEAT_PAGES));
    }
    void GetFeaturesToObserve(std::vector<FeatureIdWithContext>& vo) const override
    {
        vo.push_back(GetRootFeatureIdWithContext());
    }
    void CreateAndAddSpecialPageItemFromSettings(std::uint32_t u) override
    {
        // Stands for an exception without pages: nothing is appended and the size stays as it was,
        // which is how the upgrade notices that no item was made.
        if (!Pages(u).empty())
            m_vo.emplace_back(GetSettings(), u);
    }
    void AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(std::uint32_t uSettings,
                                                                   std::uint32_t uItem) override
    {
        // An empty optional equals no index, so without a refused index only an item index out of
        // range throws. The throw comes before any write, so a refused element keeps its pages.
        if (m_ouRefusedIndex == uSettings || uItem >= m_vo.size())
            QD_THROW(ExceptionIndexOutOfBounds);
        // The item's own pages come first and those handed over follow, so 1-1 and 5-6 are stored
        // in that order. The expected results depend on it.
        std::vector<PageRange> vo = Pages(m_vo[uItem].GetIndexInSettings());
        for (const PageRange& o : Pages(uSettings))
            vo.push_back(o);
        GetSettings().SetListOfRangeValues(
            Under(m_vo[uItem].GetFeatureIdWithContext(), {FEAT_PAGES}), vo);
    }
    void RemoveAllListItems() override { m_vo.clear(); }

    // The return status is not looked at: an element without the feature is expected to give an
    // empty vector, which the callers take as "no pages".
    std::vector<PageRange> Pages(std::uint32_t u) const
    {
        std::vector<PageRange> vo;
        GetSettings().GetListOfRangesValue(Under(Element(u), {FEAT_PAGES}), vo);
        return vo;
    }
    using SpecialPageItemList::IdentifyDuplicateItems;

    std::vector<PagesItem> m_vo;
    // The settings index for which the hand-over is made to fail; empty when none is to fail.
    std::optional<std::uint32_t> m_ouRefusedIndex;
};

/// One element as the tests write it: its sides value and its pages.
struct Elem
{
    tagValueEnum eSides;
    std::vector<PageRange> voPages;

    // Lets whole vectors of elements be compared, page order included.
    bool operator==(const Elem&) const = default;
};

class SpecialPageItemListTest : public ::testing::Test
{
protected:
    Settings& Current() { return m_oModel.m_oCurrent; }

    // Elements are written by index over what is there, so a longer list from before is not
    // shortened. Empty pages are not written at all, and such an element exists through its sides
    // alone.
    void Write(const std::vector<Elem>& voElems)
    {
        for (std::uint32_t u = 0; u < voElems.size(); ++u)
        {
            Current().SetOptionValue(Under(Element(u), {FEAT_SIDES}), ValueId(voElems[u].eSides));
            if (!voElems[u].voPages.empty())
                Current().SetListOfRangeValues(Under(Element(u), {FEAT_PAGES}), voElems[u].voPages);
        }
    }

    std::vector<Elem> Read(const PagesList& oList)
    {
        std::vector<Elem> vo;
        // The count is taken from the settings rather than from the list, so merged elements that
        // were deleted are seen to be gone.
        const std::uint32_t uCount =
            Current().GetNumberOfListItems(FeatureIdWithContext(FeatureId(FEAT_PAGE_OVERRIDES)));
        for (std::uint32_t u = 0; u < uCount; ++u)
        {
            ValueId oSides;
            Current().GetOptionValue(Under(Element(u), {FEAT_SIDES}), oSides);
            vo.push_back({static_cast<tagValueEnum>(oSides.GetValueEnum()), oList.Pages(u)});
        }
        return vo;
    }

    TestDataModel m_oModel;
};

TEST_F(SpecialPageItemListTest, DuplicatesDifferOnlyInTheirLocation)
{
    PagesList oList(m_oModel, Current());
    // The 7 must be gone after the call even though no list exists yet.
    std::vector<std::int32_t> vi{7};
    oList.IdentifyDuplicateItems(vi);
    EXPECT_TRUE(vi.empty());

    Write({{VAL_ONE_SIDED, {PageRange(1, 1)}}});
    oList.IdentifyDuplicateItems(vi);
    EXPECT_EQ(vi, (std::vector<std::int32_t>{-1}));

    Write({{VAL_ONE_SIDED, {PageRange(1, 1)}},
           {VAL_TWO_SIDED_LONG_EDGE, {PageRange(2, 2)}},
           {VAL_ONE_SIDED, {PageRange(5, 6)}},
           {VAL_TWO_SIDED_LONG_EDGE, {PageRange(8, 9)}}});
    oList.IdentifyDuplicateItems(vi);
    // Elements 2 and 3 name the first of their group by index, although their pages differ from
    // it.
    EXPECT_EQ(vi, (std::vector<std::int32_t>{-1, -1, 0, 1}));
}

TEST_F(SpecialPageItemListTest, UpgradeMergesEachGroupIntoTheFirstElementThatMakesAnItem)
{
    struct Case
    {
        const char* pszName;
        std::vector<Elem> voBefore;
        // Set only in the case where one element's hand-over is to fail.
        std::optional<std::uint32_t> ouRefused;
        std::vector<Elem> voAfter;
    };
    const Case aCases[] = {
        {"two groups, deleted in one call",
         {{VAL_ONE_SIDED, {PageRange(1, 1)}},
          {VAL_TWO_SIDED_LONG_EDGE, {PageRange(2, 2)}},
          {VAL_ONE_SIDED, {PageRange(5, 6)}},
          {VAL_TWO_SIDED_LONG_EDGE, {PageRange(8, 9)}}},
         std::nullopt,
         {{VAL_ONE_SIDED, {PageRange(1, 1), PageRange(5, 6)}},
          {VAL_TWO_SIDED_LONG_EDGE, {PageRange(2, 2), PageRange(8, 9)}}}},
        // The first element of the group has no pages and makes no item: the
        // next equal element heads the group, and no pages go to the other
        // group's item or are lost.
        {"first of a group without pages",
         {{VAL_ONE_SIDED, {}},
          {VAL_TWO_SIDED_LONG_EDGE, {PageRange(7, 7)}},
          {VAL_ONE_SIDED, {PageRange(3, 3)}},
          {VAL_ONE_SIDED, {PageRange(5, 5)}}},
         std::nullopt,
         {{VAL_ONE_SIDED, {}},
          {VAL_TWO_SIDED_LONG_EDGE, {PageRange(7, 7)}},
          {VAL_ONE_SIDED, {PageRange(3, 3), PageRange(5, 5)}}}},
        {"the first group element alone without pages",
         {{VAL_ONE_SIDED, {}}, {VAL_ONE_SIDED, {PageRange(4, 4)}}},
         std::nullopt,
         {{VAL_ONE_SIDED, {}}, {VAL_ONE_SIDED, {PageRange(4, 4)}}}},
        // An element whose pages could not be handed over stays.
        {"hand-over refused",
         {{VAL_ONE_SIDED, {PageRange(1, 1)}},
          {VAL_ONE_SIDED, {PageRange(2, 2)}},
          {VAL_ONE_SIDED, {PageRange(3, 3)}}},
         1u,
         {{VAL_ONE_SIDED, {PageRange(1, 1), PageRange(3, 3)}}, {VAL_ONE_SIDED, {PageRange(2, 2)}}}},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // The cases share one model, so the elements left by the case before are removed first.
        Current().DeleteAllListItems(FeatureIdWithContext(FeatureId(FEAT_PAGE_OVERRIDES)));
        PagesList oList(m_oModel, Current());
        Write(c.voBefore);
        oList.m_ouRefusedIndex = c.ouRefused;
        oList.UpgradeListDataInSettings();
        // The upgrade leaves no items behind, so its result can only be read from the settings.
        EXPECT_EQ(oList.GetSize(), 0u);
        EXPECT_EQ(Read(oList), c.voAfter);
    }
}

TEST_F(SpecialPageItemListTest, ListRebuildsOnChangesOfItsOwnFeature)
{
    PagesList oList(m_oModel, Current());
    Write({{VAL_ONE_SIDED, {PageRange(1, 2)}},
           {VAL_TWO_SIDED_LONG_EDGE, {}},
           {VAL_ONE_SIDED, {PageRange(4, 4)}}});
    // The writes are delivered to the list here; the expectations after it depend on this call.
    m_oModel.NotifyObservers();
    // Three elements give two items, because element 1 has no pages. The second item therefore
    // carries settings index 2, not its place in the list.
    ASSERT_EQ(oList.GetSize(), 2u);
    EXPECT_EQ(oList.m_vo[1].GetIndexInSettings(), 2u);

    // A deletion renumbers the elements; the rebuilt items follow.
    Current().DeleteListItem(Element(0));
    m_oModel.NotifyObservers();
    ASSERT_EQ(oList.GetSize(), 1u);
    // With element 0 gone, the old elements 1 and 2 are now 0 and 1, and only the latter has
    // pages.
    EXPECT_EQ(oList.m_vo[0].GetIndexInSettings(), 1u);
    EXPECT_EQ(oList.m_vo[0].GetProcessingStatus(), SpecialPageItem::PROCESSING_UNCHANGED);

    // Unregistered, the list no longer follows.
    oList.UnregisterForChangeNotifications();
    Current().DeleteAllListItems(FeatureIdWithContext(FeatureId(FEAT_PAGE_OVERRIDES)));
    m_oModel.NotifyObservers();
    // The settings are empty by now, but the item read earlier remains until the list is
    // explicitly reread.
    EXPECT_EQ(oList.GetSize(), 1u);
    oList.ReinitializeFromSettings();
    EXPECT_EQ(oList.GetSize(), 0u);
}

TEST_F(SpecialPageItemListTest, ItemPathIndexAndPaperSize)
{
    PagesItem oItem(Current(), 0);
    // The item was made for element 0; setting the path has to bring the index along.
    oItem.SetFeatureIdWithContext(Element(3));
    EXPECT_EQ(oItem.GetIndexInSettings(), 3u);
    EXPECT_EQ(SpecialPageItem::DeriveIndexInSettingsFromFeatureIdWithContext(
                  FeatureIdWithContext(FeatureId(FEAT_PAGE_OVERRIDES))),
              0u);
    EXPECT_TRUE(oItem == PagesItem(Current(), 3));
    EXPECT_FALSE(oItem == PagesItem(Current(), 2));
    oItem.SetProcessingStatus(SpecialPageItem::PROCESSING_TO_BE_DELETED);
    // Position 0 shows that the text starts with the index, and the next check that the status
    // comes after it.
    EXPECT_TRUE(oItem.GetDumpDisplayString(false).Find(u"Settings Index: 3, ") == 0);
    EXPECT_GT(oItem.GetDumpDisplayString(false).Find(u" [TO BE DELETED]"), 0);

    // 210 by 297 millimetres, given in hundredths.
    const Dimension oWidth(21000.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS);
    const Dimension oHeight(29700.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS);
    // Gives element 0 a value without naming any paper.
    Write({{VAL_ONE_SIDED, {}}});
    oItem.SetFeatureIdWithContext(Element(0));
    const FeatureIdWithContext oX =
        Under(Element(0), {DataModelIds::FEAT_MEDIA_COL, FEAT_MEDIA_SIZE, FEAT_X_DIMENSION});
    const FeatureIdWithContext oY =
        Under(Element(0), {DataModelIds::FEAT_MEDIA_COL, FEAT_MEDIA_SIZE, FEAT_Y_DIMENSION});
    // Only the width: both are overwritten.
    Current().SetDimensionValue(oX, Dimension(1000.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
    EXPECT_FALSE(oItem.EnsurePaperSizeIsSpecified(oWidth, oHeight));
    Dimension oRead;
    Current().GetDimensionValue(oX, oRead);
    EXPECT_EQ(oRead, oWidth);
    Current().GetDimensionValue(oY, oRead);
    EXPECT_EQ(oRead, oHeight);
    // Both dimensions are specified by now, so the swapped size passed here must not be stored,
    // and the width stays 21000.
    EXPECT_TRUE(oItem.EnsurePaperSizeIsSpecified(oHeight, oWidth));
    Current().GetDimensionValue(oX, oRead);
    EXPECT_EQ(oRead, oWidth);
}

// A summary line with freely chosen page, kind and text. There is no item behind it, so a code
// path that asks for one ends the test run with an abort.
class Line final : public SpecialPageSummaryItem
{
public:
    Line(std::uint32_t uPage, OrderEnum eOrder, const char16_t* pszPages)
        : m_uPage(uPage), m_eOrder(eOrder), m_sPages(pszPages)
    {
    }
    std::uint32_t GetStartingPage() const override { return m_uPage; }
    OrderEnum GetSamePageOrderEnum() const override { return m_eOrder; }
    const SpecialPageItem& GetSpecialPageItem() const override { std::abort(); }
    CVString GetPagesControlString() const override { return m_sPages; }
    std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override
    {
        return std::make_unique<Line>(*this);
    }
    bool IsEqual(const SpecialPageSummaryItem&) const override { return false; }
    // Goes through operator<, so sorting by LessThan and a direct comparison give the same order.
    bool LessThan(const SpecialPageSummaryItem& o) const override { return *this < o; }

private:
    std::uint32_t m_uPage;
    OrderEnum m_eOrder;
    CVString m_sPages;
};

// Has the same kind as an insert line but is another class, which separates the two notions of
// "type" in the selection test.
class OtherLine final : public SpecialPageSummaryItem
{
public:
    std::uint32_t GetStartingPage() const override { return 1; }
    OrderEnum GetSamePageOrderEnum() const override { return ORDER_INSERT; }
    const SpecialPageItem& GetSpecialPageItem() const override { std::abort(); }
    std::unique_ptr<SpecialPageSummaryItem> CloneItem() const override
    {
        return std::make_unique<OtherLine>(*this);
    }
    bool IsEqual(const SpecialPageSummaryItem&) const override { return false; }
    bool LessThan(const SpecialPageSummaryItem& o) const override { return *this < o; }
};

TEST(SpecialPageSummaryTest, LinesOrderByPageThenKindAndSelectionsWalkCopies)
{
    const Line oFront(1, SpecialPageSummaryItem::ORDER_FRONT_COVER, u"");
    const Line oException(1, SpecialPageSummaryItem::ORDER_EXCEPTION, u"1-3");
    const Line oInsert(3, SpecialPageSummaryItem::ORDER_INSERT, u"3");
    // On the same page the kind decides: the front cover comes before the exception. The insert on
    // page 3 follows both.
    EXPECT_TRUE(oFront < oException);
    EXPECT_FALSE(oException < oFront);
    EXPECT_TRUE(oException < oInsert);
    // IsEqual of this class answers false even for the same object, and the comparison is expected
    // to be false as well.
    EXPECT_FALSE(oFront == oFront);

    SelectedSpecialPageItems oSelection;
    // An empty selection counts as being of one type, so callers that need an item must also check
    // for null.
    EXPECT_TRUE(oSelection.AreItemsOfOneType());
    EXPECT_EQ(oSelection.GetFirstSelectedItem(), nullptr);
    oSelection.AddSelectedItem(oException);
    oSelection.AddSelectedItem(oInsert);
    // The two lines differ in kind, exception and insert, but not in class: the class is what
    // counts.
    EXPECT_TRUE(oSelection.AreItemsOfOneType());
    EXPECT_EQ(oSelection.GetPagesControlString(), CVString(u"1-3, 3"));
    EXPECT_EQ(oSelection.GetNumberSelected(), 2u);
    // A selection holds copies, so the address differs from that of the line added.
    EXPECT_NE(oSelection.GetFirstSelectedItem(), &oException);
    // Asking for the first item has not moved the walk: the next one is still the line on page 1.
    EXPECT_EQ(oSelection.GetNextSelectedItem()->GetStartingPage(), 1u);
    // Copied in the middle of the walk. The original then runs to its end while the copy still has
    // items, so each keeps its own position.
    const SelectedSpecialPageItems oCopy(oSelection);
    EXPECT_EQ(oSelection.GetNextSelectedItem()->GetStartingPage(), 3u);
    EXPECT_FALSE(oSelection.HasMoreSelectedItems());
    EXPECT_EQ(oSelection.GetNextSelectedItem(), nullptr);
    EXPECT_TRUE(oCopy.HasMoreSelectedItems());
    oSelection.AddSelectedItem(OtherLine());
    // The added line is an insert like the one before it, but of another class, and that is enough
    // to make the selection mixed.
    EXPECT_FALSE(oSelection.AreItemsOfOneType());
    oSelection.Empty();
    EXPECT_FALSE(oSelection.AreAnySelected());
}

}  // namespace
