/*
 * Checks that a list of page exceptions stays consistent with the settings it is built from. Each
 * case writes elements into the current settings, rebuilds the list from them, runs one operation,
 * then reads the settings back and compares them with the expected elements. New settings for an
 * add or edit reach the list through a temporary collection, while pages are passed as ranges or
 * as selected summary lines. Rebuilding has to come after writing and before selecting, because
 * the lines are taken from the rebuilt items.
 */
#include "datamodel/specialpages/exceptionlist.h"

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpages.h"
#include "datamodel/specialpages/specialpagesummaryitem.h"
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
constexpr auto ONE = DataModelIds::VAL_SIDES_ONE_SIDED;
constexpr auto TWO = DataModelIds::VAL_TWO_SIDED_LONG_EDGE;
// Zero serves as a marker for "no sides value": Write then sets no sides, and Read returns it when
// the setting is not specified, so such an element survives the round trip.
constexpr auto NONE = static_cast<tagValueEnum>(0);

PageRange R(std::uint32_t uFrom, std::uint32_t uTo)
{
    return PageRange(uFrom, uTo);
}

/// One element of "page-overrides": its sides value (NONE: unspecified) and
/// its pages.
struct Elem
{
    tagValueEnum eSides;
    Ranges voPages;
    // Ranges are compared in order, so an expected element must list them in the order in which
    // they are stored.
    bool operator==(const Elem&) const = default;
};

// GoogleTest finds this overload by argument type and uses it to show an element in a failed
// comparison.
void PrintTo(const Elem& o, std::ostream* poStream)
{
    *poStream << "{" << o.eSides << ":";
    for (const PageRange& oRange : o.voPages)
        *poStream << " " << oRange.GetFrom() << "-" << oRange.GetTo();
    *poStream << "}";
}

/// A selected line: the element's index and the range.
struct Line
{
    std::uint32_t uElement;
    PageRange oRange;
};

enum class Op
{
    Add,
    Edit,
    Delete,
};

FeatureIdWithContext Element(std::uint32_t u)
{
    FeatureIdWithContext oPath{FeatureId(FEAT_PAGE_OVERRIDES)};
    oPath.PushListOfValuesItemId(ListOfValuesItemId(u));
    return oPath;
}

// The path is taken by value, so extending it leaves the caller's path as it was.
FeatureIdWithContext Child(FeatureIdWithContext oPath, tagFeatureEnum e)
{
    oPath.PushSetting(FeatureId(e));
    return oPath;
}

class ExceptionListTest : public ::testing::Test
{
protected:
    Settings& Current() { return m_oModel.m_oCurrent; }

    // Element u of the vector goes to index u. Nothing is cleared first, so a sides value already
    // stored at an index would survive a NONE element there; callers start from an empty list.
    void Write(const std::vector<Elem>& voElems)
    {
        for (std::uint32_t u = 0; u < voElems.size(); ++u)
        {
            if (voElems[u].eSides != NONE)
                Current().SetOptionValue(Child(Element(u), FEAT_SIDES), ValueId(voElems[u].eSides));
            Current().SetListOfRangeValues(Child(Element(u), FEAT_PAGES), voElems[u].voPages);
        }
    }

    // Reads every element in index order, including those without pages, so the result shows
    // exactly which elements an operation left behind and where.
    std::vector<Elem> Read()
    {
        std::vector<Elem> vo;
        const std::uint32_t uCount =
            Current().GetNumberOfListItems(ExceptionItem::GetRootFeatureIdWithContextRef());
        for (std::uint32_t u = 0; u < uCount; ++u)
        {
            ValueId oSides;
            const bool fSides = Current().GetOptionValue(Child(Element(u), FEAT_SIDES), oSides) ==
                                SETTING_SPECIFIED;
            Ranges voPages;
            ExceptionItem::GetPagesFromSettingsItem(Current(), u, voPages);
            vo.push_back({fSides ? oSides.GetValueEnum() : NONE, voPages});
        }
        return vo;
    }

    // Must run before the operation, which compares and creates exceptions with the settings found
    // in this collection.
    void SetTemporary(tagValueEnum eSides)
    {
        Current().SetOptionValue(Child(ExceptionList::GetTemporaryCollectionId(), FEAT_SIDES),
                                 ValueId(eSides));
    }

    /// The list's line of the given element and range.
    static const ExceptionSummaryItem& FindLine(
        const SpecialPagesSummaryItemList::ItemVector& vpoLines, const Line& oLine)
    {
        for (const auto& po : vpoLines)
        {
            // The cast is unchecked and relies on the lines having been added by an ExceptionList
            // alone.
            const auto& oException = static_cast<const ExceptionSummaryItem&>(*po);
            if (oException.GetExceptionItem().GetIndexInSettings() == oLine.uElement &&
                oException.GetPageRange() == oLine.oRange)
                return oException;
        }
        // A wrong table entry is reported as a test failure. The first line is returned merely to
        // satisfy the return type, so the list must hold at least one line.
        ADD_FAILURE() << "no line " << oLine.uElement << " " << oLine.oRange.GetFrom();
        return static_cast<const ExceptionSummaryItem&>(*vpoLines.front());
    }

    TestDataModel m_oModel;
};

TEST_F(ExceptionListTest, OperationsKeepEachPageInOneException)
{
    struct Case
    {
        const char* pszName;
        std::vector<Elem> voBefore;
        Op eOp;
        tagValueEnum eTemporary;
        // Lines are named by their element index in voBefore, before the operation shifts any
        // indices.
        std::vector<Line> voSelected;
        Ranges voRanges;
        std::vector<Elem> voAfter;
        bool fDeleteResult;
    };
    // In the first case pages 4-6 are added with ONE. Page 4 leaves element 0 and pages 5-6 leave
    // element 2, so both become empty and are removed. The old element 1 moves to index 0 and now
    // holds 1-2 and 4-6; the element with page 9 follows at index 1.
    const Case aCases[] = {
        {"add extends the equal exception and empties two others in one deletion",
         {{TWO, {R(4, 4)}}, {ONE, {R(1, 2)}}, {TWO, {R(5, 6)}}, {NONE, {R(9, 9)}}},
         Op::Add,
         ONE,
         {},
         {R(4, 6)},
         {{ONE, {R(1, 2), R(4, 6)}}, {NONE, {R(9, 9)}}},
         false},
        {"add with new settings makes an element at the end and moves pages",
         {{ONE, {R(1, 9)}}},
         Op::Add,
         TWO,
         {},
         {R(4, 6)},
         {{ONE, {R(1, 3), R(7, 9)}}, {TWO, {R(4, 6)}}},
         false},
        {"edit of one range moves it to the exception of the new settings",
         {{ONE, {R(10, 12), R(20, 20)}}, {TWO, {R(1, 1)}}},
         Op::Edit,
         TWO,
         {{0, R(10, 12)}},
         {R(10, 12)},
         {{ONE, {R(20, 20)}}, {TWO, {R(1, 1), R(10, 12)}}},
         false},
        {"edit of one range to other pages",
         {{ONE, {R(10, 12)}}, {TWO, {R(20, 25)}}},
         Op::Edit,
         ONE,
         {{0, R(10, 12)}},
         {R(20, 21)},
         // The emptied exception has the temporary settings and takes the pages.
         {{ONE, {R(20, 21)}}, {TWO, {R(22, 25)}}},
         false},
        {"edit of three ranges gathers them in one exception",
         {{ONE, {R(1, 1)}}, {TWO, {R(3, 3)}}, {ONE, {R(5, 5), R(7, 7)}}},
         Op::Edit,
         TWO,
         {{0, R(1, 1)}, {1, R(3, 3)}, {2, R(5, 5)}},
         {},
         {{TWO, {R(1, 1), R(3, 3), R(5, 5)}}, {ONE, {R(7, 7)}}},
         false},
        {"delete the last range of an exception removes it",
         {{ONE, {R(1, 1)}}, {TWO, {R(3, 4)}}, {ONE, {R(6, 6)}}},
         Op::Delete,
         NONE,
         {{0, R(1, 1)}, {2, R(6, 6)}},
         {},
         {{TWO, {R(3, 4)}}},
         true},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // All cases share one model, so the elements left by the previous case have to go before
        // the next ones are written.
        Current().DeleteAllListItems(ExceptionItem::GetRootFeatureIdWithContextRef());
        Write(c.voBefore);
        if (c.eTemporary != NONE)
            SetTemporary(c.eTemporary);
        ExceptionList oList(m_oModel, Current());
        oList.ReinitializeFromSettings();
        SpecialPagesSummaryItemList oLines;
        oList.AddSummaryItemsToSummaryItemList(oLines);
        // The selected pointers below refer to items held by oLines, so oLines has to stay alive
        // and unchanged until the operation is done.
        const SpecialPagesSummaryItemList::ItemVector& vpoLines = oLines.GetItemList();
        SelectedSpecialPageItems oSelected;
        std::vector<const ExceptionSummaryItem*> vpoSelected;
        for (const Line& o : c.voSelected)
        {
            // Both selection forms are filled because editing takes the selection object and
            // deleting takes plain pointers.
            oSelected.AddSelectedItem(FindLine(vpoLines, o));
            vpoSelected.push_back(&FindLine(vpoLines, o));
        }
        switch (c.eOp)
        {
            case Op::Add:
                oList.AddExceptions(c.voRanges);
                break;
            case Op::Edit:
                oList.EditAndCreateExceptions(oSelected, c.voRanges);
                break;
            case Op::Delete:
                EXPECT_EQ(oList.DeleteItems(vpoSelected), c.fDeleteResult);
                break;
        }
        EXPECT_EQ(Read(), c.voAfter);
        // The items follow the settings again.
        ASSERT_EQ(oList.GetSize(), c.voAfter.size());
        // Removing an element shifts the later ones down, so each item's index must have been
        // renewed to match its new place.
        for (std::uint32_t u = 0; u < oList.GetSize(); ++u)
        {
            EXPECT_EQ(oList.GetItems()[u]->GetIndexInSettings(), u);
            EXPECT_EQ(oList.GetItems()[u]->GetProcessingStatus(),
                      SpecialPageItem::PROCESSING_UNCHANGED);
        }
    }
}

TEST_F(ExceptionListTest, RebuildSkipsElementsWithoutPagesAndUpgradeMerges)
{
    Write({{ONE, {R(1, 2)}}, {TWO, {R(4, 4)}}, {ONE, {R(6, 6)}}});
    // Setting the sides alone creates a fourth element without pages. The rebuild passes over it,
    // which is why the size below is 3 and not 4.
    Current().SetOptionValue(Child(Element(3), FEAT_SIDES), ValueId(TWO));
    ExceptionList oList(m_oModel, Current());
    oList.ReinitializeFromSettings();
    EXPECT_EQ(oList.GetSize(), 3u);
    EXPECT_EQ(oList.GetTotalPageRanges(), 3u);
    // Element 3 exists but has no pages to hand over, so taking them into item 0 is refused.
    EXPECT_THROW(oList.AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(0, 3),
                 ExceptionIndexOutOfBounds);

    // Elements 0 and 2 share ONE, so 1-2 and 6 come together in the first element.
    oList.UpgradeListDataInSettings();
    // The element without pages equals the second but for its pages: merged.
    EXPECT_EQ(Read(), (std::vector<Elem>{{ONE, {R(1, 2), R(6, 6)}}, {TWO, {R(4, 4)}}}));

    // Empties the settings as well as the items, as the two checks below show.
    oList.DeleteAllItems();
    EXPECT_EQ(oList.GetSize(), 0u);
    EXPECT_TRUE(Read().empty());
}

}  // namespace
