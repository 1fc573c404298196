/*
 * Checks the range list on its own with tables of ranges, then the item that mirrors such a list
 * into a settings store, and last the summary lines made from an item. The table tests build a
 * list, add or remove ranges and compare the resulting sorted ranges. The item tests write pages
 * into element 0 or 1 of "page-overrides", construct items over them and read the store back, so
 * both the in-memory list and the stored pages are checked. Pages have to be stored before an item
 * is constructed, since the constructor raises without them.
 */
#include "datamodel/specialpages/exceptionitem.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpages.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;
using Ranges = std::vector<PageRange>;

using DataModelIds::FEAT_PAGE_OVERRIDES;
using DataModelIds::FEAT_PAGES;
using DataModelIds::FEAT_SIDES;
using DataModelIds::VAL_TWO_SIDED_LONG_EDGE;

PageRange R(std::uint32_t uFrom, std::uint32_t uTo)
{
    return PageRange(uFrom, uTo);
}

TEST(ExceptionItemPageRangeListTest, AddingMergesSharedAndTouchingRanges)
{
    // The ranges of `voAdded` go in one after another, so their order is part of the case;
    // `voAfter` is the sorted, merged outcome.
    struct Case
    {
        const char* pszName;
        Ranges voAdded;
        Ranges voAfter;
    };
    // In "a gap filled", 1-3 and 5-7 stay apart because page 4 lies between them; adding 4-4
    // touches both, which leaves 1-7. In "over several", 1-11 shares pages with all three earlier
    // ranges and ends at 12, the highest bound among them. The two "last page" cases guard the
    // upper limit: one past 0xFFFFFFFF wraps to 0 in 32 bits, which would make the last page look
    // adjacent to page 0.
    const Case aCases[] = {
        {"a gap filled", {R(1, 3), R(5, 7), R(4, 4)}, {R(1, 7)}},
        {"inside another", {R(1, 7), R(2, 3)}, {R(1, 7)}},
        {"touching merges, a gap stays", {R(1, 2), R(6, 9), R(3, 4)}, {R(1, 4), R(6, 9)}},
        {"over several", {R(2, 3), R(6, 7), R(10, 12), R(1, 11)}, {R(1, 12)}},
        {"extends the end", {R(4, 6), R(5, 9)}, {R(4, 9)}},
        {"extends the start", {R(4, 6), R(1, 5)}, {R(1, 6)}},
        {"unsorted input", {R(9, 9), R(1, 1), R(5, 5)}, {R(1, 1), R(5, 5), R(9, 9)}},
        // Page 0 and page 1 touch; a range at page 0 must not wrap to the
        // last page and swallow everything.
        {"page 0 touches page 1", {R(0, 0), R(1, 1)}, {R(0, 1)}},
        {"page 0 apart from page 2", {R(2, 2), R(0, 0)}, {R(0, 0), R(2, 2)}},
        {"page 0 apart from later ranges",
         {R(5, 6), R(0, 0), R(9, 9)},
         {R(0, 0), R(5, 6), R(9, 9)}},
        {"the last page",
         {R(0xFFFFFFFFu, 0xFFFFFFFFu), R(0, 0)},
         {R(0, 0), R(0xFFFFFFFFu, 0xFFFFFFFFu)}},
        {"the last page touches",
         {R(0xFFFFFFFEu, 0xFFFFFFFEu), R(0xFFFFFFFFu, 0xFFFFFFFFu)},
         {R(0xFFFFFFFEu, 0xFFFFFFFFu)}},
    };
    for (const Case& c : aCases)
    {
        // Names the failing row in the output; the EXPECT checks let the remaining rows run after
        // a failure.
        SCOPED_TRACE(c.pszName);
        ExceptionItemPageRangeList oList;
        oList.AddPageRanges(c.voAdded);
        EXPECT_EQ(oList.GetPageRanges(), c.voAfter);
    }
}

TEST(ExceptionItemPageRangeListTest, RemovingCutsAndSplits)
{
    // `fRemoved` is the result for the whole call: true as soon as one element of `voRemoved` took
    // a page away.
    struct Case
    {
        const char* pszName;
        Ranges voBefore;
        Ranges voRemoved;
        bool fRemoved;
        Ranges voAfter;
    };
    // In the last row, removing 2 from 1-9 leaves 1 and 3-9, 30-31 changes nothing, and 5-6 splits
    // 3-9 into 3-4 and 7-9. The "page 0" row has no left remainder; computing its end as 0 - 1
    // would wrap around.
    const Case aCases[] = {
        {"splits one", {R(1, 9)}, {R(3, 5)}, true, {R(1, 2), R(6, 9)}},
        {"nothing in common", {R(1, 9)}, {R(20, 30)}, false, {R(1, 9)}},
        {"all of two", {R(2, 3), R(5, 8)}, {R(1, 9)}, true, {}},
        {"the start", {R(2, 6)}, {R(1, 3)}, true, {R(4, 6)}},
        {"the end", {R(2, 6)}, {R(5, 9)}, true, {R(2, 4)}},
        {"page 0", {R(0, 4)}, {R(0, 0)}, true, {R(1, 4)}},
        {"across ranges", {R(1, 3), R(5, 7), R(9, 11)}, {R(3, 9)}, true, {R(1, 2), R(10, 11)}},
        {"several, one without effect",
         {R(1, 9)},
         {R(2, 2), R(30, 31), R(5, 6)},
         true,
         {R(1, 1), R(3, 4), R(7, 9)}},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        ExceptionItemPageRangeList oList(c.voBefore);
        EXPECT_EQ(oList.RemovePages(c.voRemoved), c.fRemoved);
        EXPECT_EQ(oList.GetPageRanges(), c.voAfter);
    }
}

TEST(ExceptionItemPageRangeListTest, IterationTextAndCopies)
{
    ExceptionItemPageRangeList oList({R(5, 5), R(1, 2)});
    // A list built from ranges also has nothing to iterate until it is reset.
    EXPECT_FALSE(oList.HasMorePageRanges());
    oList.ResetIterator();
    EXPECT_EQ(oList.GetNextPageRange(), R(1, 2));
    // The copy is taken while the original stands at 5. It must not take over that position,
    // because a list iterator belongs to the list it came from; the original then carries on
    // undisturbed.
    const ExceptionItemPageRangeList oCopy(oList);
    EXPECT_FALSE(oCopy.HasMorePageRanges());
    EXPECT_EQ(oList.GetNextPageRange(), R(5, 5));
    EXPECT_FALSE(oList.HasMorePageRanges());
    // A one-page range prints without a dash, and the separator follows the last range too.
    EXPECT_EQ(oList.GetDumpDisplayString(false), CVString(u"{ [1-2], [5],  }"));
    // No page is negative: a negative bound counts as page 0.
    oList.AddPageRanges(std::vector<RangeOfInteger>{RangeOfInteger(-4, 0)});
    // The bounds -4 to 0 become page 0, which touches 1-2 and merges into 0-2.
    EXPECT_EQ(oList.GetPageRanges(), (Ranges{R(0, 2), R(5, 5)}));
    // The same neighbouring pair answers differently: adding joins ranges that merely touch, while
    // removing needs a shared page.
    EXPECT_TRUE(ExceptionItemPageRangeList::OverlapForAdd(R(1, 2), R(3, 4)));
    EXPECT_FALSE(ExceptionItemPageRangeList::HaveValuesInCommon(R(1, 2), R(3, 4)));
}

class ExceptionItemTest : public ::testing::Test
{
protected:
    // The path of one element of "page-overrides", by its index.
    static FeatureIdWithContext Element(std::uint32_t u)
    {
        FeatureIdWithContext oPath{FeatureId(FEAT_PAGE_OVERRIDES)};
        oPath.PushListOfValuesItemId(ListOfValuesItemId(u));
        return oPath;
    }
    static FeatureIdWithContext Pages(std::uint32_t u)
    {
        FeatureIdWithContext oPath = Element(u);
        oPath.PushSetting(FeatureId(FEAT_PAGES));
        return oPath;
    }
    Settings& Current() { return m_oModel.m_oCurrent; }

    // Each test gets a new fixture and with it a new model, so no settings carry over between
    // tests.
    TestDataModel m_oModel;
};

TEST_F(ExceptionItemTest, ReadsMergedPagesAndWritesThemBack)
{
    Current().SetOptionValue(FeatureIdWithContext(Element(0), FeatureId(FEAT_SIDES)),
                             ValueId(VAL_TWO_SIDED_LONG_EDGE));
    Current().SetListOfRangeValues(Pages(0), {R(5, 6), R(1, 2), R(2, 4)});
    ExceptionItem oItem(Current(), 0);
    // 1-2 and 2-4 share page 2 and give 1-4, which touches 5-6.
    EXPECT_EQ(oItem.GetPageRangeList().GetPageRanges(), (Ranges{R(1, 6)}));
    oItem.AddPageRanges({R(9, 9)});
    EXPECT_EQ(oItem.GetProcessingStatus(), SpecialPageItem::PROCESSING_MODIFIED);
    Ranges voStored;
    Current().GetListOfRangesValue(Pages(0), voStored);
    // Pages 7 and 8 keep the ranges apart; the store now holds the merged form, not the three
    // ranges first written.
    EXPECT_EQ(voStored, (Ranges{R(1, 6), R(9, 9)}));

    // Removing pages the item doesn't have reports false.
    EXPECT_FALSE(oItem.RemovePages({R(20, 30)}));
    EXPECT_TRUE(oItem.RemovePages({R(1, 9)}));
    EXPECT_EQ(oItem.GetProcessingStatus(), SpecialPageItem::PROCESSING_TO_BE_DELETED);
    Current().GetListOfRangesValue(Pages(0), voStored);
    // The vector still held two ranges from the earlier read, so reading the emptied pages has to
    // clear it.
    EXPECT_TRUE(voStored.empty());
}

TEST_F(ExceptionItemTest, PathsAreCheckedAndCopiesGoToTheEnd)
{
    // NOLINTNEXTLINE(bugprone-throw-keyword-missing): the constructor throws
    EXPECT_THROW(ExceptionItem(Current(), FeatureIdWithContext(FeatureId(FEAT_SIDES))),
                 ExceptionInappropriateAttributeId);
    // No pages: nothing to read.
    Current().SetOptionValue(FeatureIdWithContext(Element(0), FeatureId(FEAT_SIDES)),
                             ValueId(VAL_TWO_SIDED_LONG_EDGE));
    // NOLINTNEXTLINE(bugprone-throw-keyword-missing): the constructor throws
    EXPECT_THROW(ExceptionItem(Current(), Element(0)), ExceptionFeatureNotFound);

    Current().SetListOfRangeValues(Pages(0), {R(1, 2)});
    // The ranges come unsorted and touching, so the new element reads back as 4-8.
    const auto poCopy = ExceptionItem::CreateCopyButWithDifferentRanges(Element(0), Current(),
                                                                        {R(7, 8), R(4, 6)}, {});
    EXPECT_EQ(poCopy->GetIndexInSettings(), 1u);
    const ExceptionItem oRead(Current(), Element(1));
    EXPECT_EQ(oRead.GetPageRangeList().GetPageRanges(), (Ranges{R(4, 8)}));
    // Sides were copied along, so the two elements differ in their pages alone.
    EXPECT_TRUE(oRead.AreSettingsTheSameExceptFor(Element(0), {}));
    // The pages differ; the comparison of the item leaves them out.
    EXPECT_FALSE(Current().AreValuesEqualExceptFor(Element(0), Element(1), {}));
    SpecialPagesSummaryItemList oLines;
    ExceptionItem oTwo(Current(), 0);
    // Page 5 doesn't touch 1-2, so this item yields two lines.
    oTwo.AddPageRanges({R(5, 5)});
    oTwo.AddSummaryItemsToSummaryItemList(oLines);
    const SpecialPagesSummaryItemList::ItemVector& vpoLines = oLines.GetItemList();
    ASSERT_EQ(vpoLines.size(), 2u);
    EXPECT_EQ(vpoLines[0]->GetPagesControlString(), CVString(u"1-2"));
    EXPECT_EQ(vpoLines[1]->GetPagesControlString(), CVString(u"5"));
    EXPECT_TRUE(vpoLines[0]->LessThan(*vpoLines[1]));
    // Equal by range alone, whatever the item.
    EXPECT_TRUE(ExceptionSummaryItem(oRead, R(1, 2)).IsEqual(*vpoLines[0]));
    // The clone keeps its dynamic type behind the base pointer.
    EXPECT_TRUE(ExceptionSummaryItem::IsAnInstanceOf(*vpoLines[0]->CloneItem()));
}

TEST_F(ExceptionItemTest, ExceptionSummariesCompareByTheirRangeAlone)
{
    Current().SetListOfRangeValues(Pages(0), {R(1, 2)});
    Current().SetListOfRangeValues(Pages(1), {R(7, 8)});
    const ExceptionItem oOne(Current(), Element(0));
    const ExceptionItem oTwo(Current(), Element(1));
    // The lower bound decides first: 3-3 is not less than 1-9 although it ends earlier. With equal
    // lower bounds the upper one decides, as in 1-2 before 1-3.
    static const struct
    {
        PageRange oFirst;
        PageRange oSecond;
        bool fEqual;
        bool fLess;
    } s_aCases[] = {{R(1, 2), R(1, 2), true, false},
                    {R(1, 2), R(1, 3), false, true},
                    {R(3, 3), R(1, 9), false, false},
                    {R(2, 2), R(3, 3), false, true}};
    for (const auto& o : s_aCases)
    {
        // The lines belong to different items: only the ranges count.
        const ExceptionSummaryItem oFirst(oOne, o.oFirst);
        const ExceptionSummaryItem oSecond(oTwo, o.oSecond);
        EXPECT_EQ(oFirst == oSecond, o.fEqual);
        EXPECT_EQ(oFirst < oSecond, o.fLess);
        // The virtual comparisons, called with a line of the same kind, have to agree with the
        // typed operators.
        EXPECT_EQ(oFirst.IsEqual(oSecond), o.fEqual);
        EXPECT_EQ(oFirst.LessThan(oSecond), o.fLess);
    }
}

}  // namespace
