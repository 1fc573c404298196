/*
 * Runs the insert list against a test data model and compares the settings it leaves behind. Each
 * test writes elements with Write, builds a list, and calls operations on lines found by Select;
 * Read then turns the settings back into plain values for the comparison. One table covers the
 * operations, another the limits of promoting and demoting, and a last test covers merging,
 * deleting and a rebuild that fails. Selections name orders as the list numbers them, not as they
 * were stored.
 */
#include "datamodel/specialpages/insertlist.h"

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
using Pages = std::vector<std::uint32_t>;

using DataModelIds::FEAT_SIDES;
constexpr auto FEAT_AFTER = DataModelIds::FEAT_INSERT_AFTER_PAGE_NUMBER;
constexpr auto FEAT_COUNT = DataModelIds::FEAT_INSERT_COUNT;
using DataModelIds::FEAT_INSERT_SHEET;
constexpr auto FEAT_PAGES_COL = DataModelIds::FEAT_VDRV_PAGE_INSERTS_PAGES_COL;
constexpr auto FEAT_AFTER_INDEX = DataModelIds::FEAT_VDRV_PAGE_INSERTS_AFTER_INDEX;
constexpr auto ONE = DataModelIds::VAL_SIDES_ONE_SIDED;
constexpr auto TWO = DataModelIds::VAL_TWO_SIDED_LONG_EDGE;
// Marks sides as unspecified in these tables. The helpers check for it and never store it as an
// option value.
constexpr auto NONE = static_cast<tagValueEnum>(0);

/// (after-page, sheets, order) of one entry.
struct Place
{
    std::uint32_t uAfter;
    std::uint32_t uQuantity;
    // Signed, so that a case can store a negative order such as -2.
    std::int32_t iOrder;
    bool operator==(const Place&) const = default;
};

/// One element of "insert-sheet": its sides value (NONE: unspecified) and
/// its entries in settings order.
struct Elem
{
    tagValueEnum eSides;
    std::vector<Place> voPlaces;
    // Compares the entries in sequence, so an expected element must list them in settings order
    // and not by page.
    bool operator==(const Elem&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to be in the namespace of
// Elem. An entry after page 3 with one sheet and order 0 is shown as (3,1,0).
void PrintTo(const Elem& o, std::ostream* poStream)
{
    *poStream << "{" << o.eSides << ":";
    for (const Place& p : o.voPlaces)
        *poStream << " (" << p.uAfter << "," << p.uQuantity << "," << p.iOrder << ")";
    *poStream << "}";
}

/// A selected line: the element's index, the after-page and the order.
struct Line
{
    std::uint32_t uElement;
    std::uint32_t uAfter;
    // The order after renumbering: with -1, 4 and 9 stored after a page, the last line is named by
    // 2.
    std::int32_t iOrder;
};

enum class Op
{
    Add,
    Edit,
    Promote,
    Demote,
    Delete,
};

FeatureIdWithContext Item(std::uint32_t u)
{
    FeatureIdWithContext oPath{FeatureId(FEAT_INSERT_SHEET)};
    oPath.PushListOfValuesItemId(ListOfValuesItemId(u));
    return oPath;
}

// The path is taken by value, so the caller's own path is not extended.
FeatureIdWithContext Child(FeatureIdWithContext oPath, tagFeatureEnum e)
{
    oPath.PushSetting(FeatureId(e));
    return oPath;
}

FeatureIdWithContext Entry(std::uint32_t uItem, std::uint32_t uEntry)
{
    FeatureIdWithContext oPath = Child(Item(uItem), FEAT_PAGES_COL);
    oPath.PushListOfValuesItemId(ListOfValuesItemId(uEntry));
    return oPath;
}

// Each test gets a fresh model, but the cases of a table run inside one test and share it. What
// one case stores is still there for the next unless it is cleared.
class InsertListTest : public ::testing::Test
{
protected:
    Settings& Current() { return m_oModel.m_oCurrent; }

    // Writes elements from index 0 upwards and does not remove elements already there, so the
    // stored list must be empty beforehand if it is to match voElems.
    void Write(const std::vector<Elem>& voElems)
    {
        for (std::uint32_t u = 0; u < voElems.size(); ++u)
        {
            // Every element needs a setting of its own besides its entries.
            Current().SetIsSpecified(Child(Item(u), FEAT_SIDES), false);
            if (voElems[u].eSides != NONE)
                Current().SetOptionValue(Child(Item(u), FEAT_SIDES), ValueId(voElems[u].eSides));
            const auto& vo = voElems[u].voPlaces;
            if (vo.empty())
                continue;
            for (std::uint32_t j = 0; j < vo.size(); ++j)
            {
                Current().SetIntegerValue(Child(Entry(u, j), FEAT_AFTER), vo[j].uAfter);
                Current().SetIntegerValue(Child(Entry(u, j), FEAT_COUNT), vo[j].uQuantity);
                // The setting holds an unsigned value: -2 is written as 4294967294, and Read casts
                // it back.
                Current().SetIntegerValue(Child(Entry(u, j), FEAT_AFTER_INDEX),
                                          static_cast<std::uint32_t>(vo[j].iOrder));
            }
        }
    }

    std::vector<Elem> Read()
    {
        std::vector<Elem> vo;
        const FeatureIdWithContext oRoot = InsertItem::GetRootFeatureIdWithContextRef();
        // After the last element has been deleted the list may be unspecified, which counts as no
        // elements.
        if (!Current().IsSettingSpecified(oRoot))
            return vo;
        const std::uint32_t uCount = Current().GetNumberOfListItems(oRoot);
        for (std::uint32_t u = 0; u < uCount; ++u)
        {
            ValueId oSides;
            const bool fSides =
                Current().GetOptionValue(Child(Item(u), FEAT_SIDES), oSides) == SETTING_SPECIFIED;
            // The returned status decides, so an element without specified sides reads as NONE and
            // can be compared with a table entry.
            Elem oElem{fSides ? oSides.GetValueEnum() : NONE, {}};
            const FeatureIdWithContext oCol = Child(Item(u), FEAT_PAGES_COL);
            const std::uint32_t uEntries =
                Current().IsSettingSpecified(oCol) ? Current().GetNumberOfListItems(oCol) : 0;
            for (std::uint32_t j = 0; j < uEntries; ++j)
            {
                // A value that is not specified reads as 0.
                std::uint32_t uAfter = 0, uQuantity = 0, uOrder = 0;
                Current().GetIntegerValue(Child(Entry(u, j), FEAT_AFTER), uAfter);
                Current().GetIntegerValue(Child(Entry(u, j), FEAT_COUNT), uQuantity);
                Current().GetIntegerValue(Child(Entry(u, j), FEAT_AFTER_INDEX), uOrder);
                oElem.voPlaces.push_back({uAfter, uQuantity, static_cast<std::int32_t>(uOrder)});
            }
            vo.push_back(oElem);
        }
        return vo;
    }

    /// The temporary collection: sides (NONE: unspecified) and sheet count
    /// (0: unspecified).
    void SetTemporary(tagValueEnum eSides, std::uint32_t uCount)
    {
        const FeatureIdWithContext oTemporary = InsertList::GetTemporaryCollectionId();
        // Sides and count are cleared first because the collection outlives a case: a case with
        // NONE would otherwise still see the two-sided value of the one before it.
        Current().SetIsSpecified(Child(oTemporary, FEAT_SIDES), false);
        if (eSides != NONE)
            Current().SetOptionValue(Child(oTemporary, FEAT_SIDES), ValueId(eSides));
        Current().SetIsSpecified(Child(oTemporary, FEAT_COUNT), false);
        // Leaving the count unspecified makes the list fall back to one sheet.
        if (uCount != 0)
            Current().SetIntegerValue(Child(oTemporary, FEAT_COUNT), uCount);
    }

    // Lines are selected in the sequence of voLines, so a case can select order 2 before order 1
    // and check that the list sorts them itself.
    static SelectedSpecialPageItems Select(const InsertList& oList,
                                           const std::vector<Line>& voLines)
    {
        SpecialPagesSummaryItemList oLines;
        oList.AddSummaryItemsToSummaryItemList(oLines);
        const SpecialPagesSummaryItemList::ItemVector& vpoLines = oLines.GetItemList();
        SelectedSpecialPageItems oSelected;
        for (const Line& oLine : voLines)
        {
            bool fFound = false;
            for (const auto& po : vpoLines)
            {
                // The cast needs no check, as InsertList alone has filled these lines.
                const auto& oInsert = static_cast<const InsertSummaryItem&>(*po);
                // All three values are needed, since one element can have several entries after
                // the same page, for example orders 0 and 2 after page 5.
                if (oInsert.GetInsertItem().GetIndexInSettings() == oLine.uElement &&
                    oInsert.GetAfterPage() == oLine.uAfter &&
                    oInsert.GetMappingItem()->GetOrder() == oLine.iOrder)
                {
                    oSelected.AddSelectedItem(oInsert);
                    fFound = true;
                    break;
                }
            }
            // EXPECT is used because the ASSERT macros return without a value and cannot stand in
            // a function that returns one.
            EXPECT_TRUE(fFound) << "no line " << oLine.uElement << " after " << oLine.uAfter
                                << " order " << oLine.iOrder;
        }
        return oSelected;
    }

    /// The list follows the settings: one unchanged item per element, at its
    /// index, and orders 0, 1, 2, ... after each page.
    void ExpectListFollowsSettings(const InsertList& oList)
    {
        const std::vector<Elem> voElems = Read();
        // The loop below indexes both lists with the same u, so differing sizes must end the check
        // here.
        ASSERT_EQ(oList.GetSize(), voElems.size());
        std::uint32_t uEntries = 0;
        for (std::uint32_t u = 0; u < oList.GetSize(); ++u)
        {
            EXPECT_EQ(oList.GetItems()[u]->GetIndexInSettings(), u);
            // Operations mark items as new, modified or to be deleted. Finding them unchanged
            // shows that the list was rebuilt afterwards.
            EXPECT_EQ(oList.GetItems()[u]->GetProcessingStatus(),
                      SpecialPageItem::PROCESSING_UNCHANGED);
            uEntries += static_cast<std::uint32_t>(voElems[u].voPlaces.size());
        }
        // Entries are counted, so one entry of three sheets adds 1.
        EXPECT_EQ(oList.GetTotalInserts(), uEntries);
    }

    // As a member of the fixture it outlives the lists in the test bodies, which register with it
    // for changes.
    TestDataModel m_oModel;
};

// Each case gives the settings before and after one operation. The expected orders run 0, 1, 2,
// ... after each page, also for inserts that were not selected.
TEST_F(InsertListTest, OperationsKeepTheOrderAfterEachPage)
{
    struct Case
    {
        const char* pszName;
        std::vector<Elem> voBefore;
        Op eOp;
        tagValueEnum eTemporary;
        // Count 0 leaves the temporary count unspecified. The temporary values matter only to
        // adding and editing; the other cases pass NONE and 0.
        std::uint32_t uTemporaryCount;
        std::vector<Line> voSelected;
        // Used by Add and Edit only. It stays empty in the edit of two inserts, because several
        // edited inserts keep their own pages.
        Pages vuPages;
        std::vector<Elem> voAfter;
    };
    // In the first case page 3 already has an insert with order 0. Pages {3, 3} with a count of 2
    // give two entries of two sheets each, with orders 1 and 2: a repeated page gives an entry of
    // its own and is not added up. They form a new element because no two-sided one exists.
    const Case aCases[] = {
        {"add of a new kind goes behind the inserts already at the page",
         {{ONE, {{3, 1, 0}}}},
         Op::Add,
         TWO,
         2,
         {},
         {3, 3},
         {{ONE, {{3, 1, 0}}}, {TWO, {{3, 2, 1}, {3, 2, 2}}}}},
        {"add of an existing kind extends it with one sheet by default",
         {{ONE, {{5, 1, 0}}}, {TWO, {{5, 3, 1}}}},
         Op::Add,
         ONE,
         0,
         {},
         {5, 8},
         {{ONE, {{5, 1, 0}, {5, 1, 2}, {8, 1, 0}}}, {TWO, {{5, 3, 1}}}}},
        {"edit of the second of three at the same page keeps it second",
         {{ONE, {{5, 1, 0}}}, {TWO, {{5, 1, 1}}}, {NONE, {{5, 1, 2}}}},
         Op::Edit,
         ONE,
         0,
         {{1, 5, 1}},
         {5},
         // The emptied kind is deleted; the third keeps its order.
         {{ONE, {{5, 1, 0}, {5, 1, 1}}}, {NONE, {{5, 1, 2}}}}},
        {"edit of the second of three to another page closes the gap",
         {{ONE, {{5, 1, 0}}}, {TWO, {{5, 1, 1}}}, {NONE, {{5, 1, 2}}}},
         Op::Edit,
         ONE,
         0,
         {{1, 5, 1}},
         {6},
         // The third's new order is written at its old index, then the
         // element before it is deleted.
         {{ONE, {{5, 1, 0}, {6, 1, 0}}}, {NONE, {{5, 1, 1}}}}},
        {"edit of two inserts whose settings end up equal gathers them in place",
         {{ONE, {{2, 1, 0}}}, {TWO, {{4, 1, 0}}}, {NONE, {{2, 1, 1}}}},
         Op::Edit,
         TWO,
         0,
         {{0, 2, 0}, {2, 2, 1}},
         {},
         {{TWO, {{4, 1, 0}, {2, 1, 0}, {2, 1, 1}}}}},
        {"promote of orders 1 and 2 moves the first behind them",
         {{ONE, {{7, 1, 0}}}, {TWO, {{7, 1, 1}}}, {NONE, {{7, 1, 2}}}},
         Op::Promote,
         NONE,
         0,
         {{2, 7, 2}, {1, 7, 1}},
         {},
         {{ONE, {{7, 1, 2}}}, {TWO, {{7, 1, 0}}}, {NONE, {{7, 1, 1}}}}},
        {"demote of orders 0 and 1 moves the last in front of them",
         {{ONE, {{7, 1, 0}}}, {TWO, {{7, 1, 1}}}, {NONE, {{7, 1, 2}}}},
         Op::Demote,
         NONE,
         0,
         {{0, 7, 0}, {1, 7, 1}},
         {},
         {{ONE, {{7, 1, 1}}}, {TWO, {{7, 1, 2}}}, {NONE, {{7, 1, 0}}}}},
        {"delete of two whole kinds removes both elements in one deletion",
         {{ONE, {{3, 1, 0}}}, {TWO, {{3, 1, 1}}}, {NONE, {{3, 1, 2}, {4, 1, 0}}}},
         Op::Delete,
         NONE,
         0,
         {{0, 3, 0}, {1, 3, 1}},
         {},
         {{NONE, {{3, 1, 0}, {4, 1, 0}}}}},
        {"delete of one entry of a kind keeps the kind and moves the others up",
         {{ONE, {{3, 1, 0}, {9, 2, 0}}}, {TWO, {{3, 1, 1}}}},
         Op::Delete,
         NONE,
         0,
         {{0, 3, 0}},
         {},
         {{ONE, {{9, 2, 0}}}, {TWO, {{3, 1, 0}}}}},
        {"promote over stored gaps and negative orders",
         {{ONE, {{7, 1, -2}}}, {TWO, {{7, 1, 7}}}, {NONE, {{7, 1, 8}}}},
         Op::Promote,
         NONE,
         0,
         // Renumbered when read: -2, 7, 8 are 0, 1, 2.
         {{2, 7, 2}},
         {},
         {{ONE, {{7, 1, 0}}}, {TWO, {{7, 1, 2}}}, {NONE, {{7, 1, 1}}}}},
        {"demote over stored gaps",
         {{ONE, {{7, 1, 3}}}, {TWO, {{7, 1, 9}}}, {NONE, {{7, 1, 20}}}},
         Op::Demote,
         NONE,
         0,
         {{0, 7, 0}},
         {},
         {{ONE, {{7, 1, 1}}}, {TWO, {{7, 1, 0}}}, {NONE, {{7, 1, 2}}}}},
        {"promote over a repeated stored order",
         {{ONE, {{1, 1, 4}}}, {TWO, {{1, 1, 4}}}},
         Op::Promote,
         NONE,
         0,
         // The later of two equal orders is read in front of the earlier.
         {{0, 1, 1}},
         {},
         {{ONE, {{1, 1, 0}}}, {TWO, {{1, 1, 1}}}}},
        {"add after a page with stored gaps takes the next place",
         {{ONE, {{4, 1, 5}}}, {TWO, {{4, 1, 11}}}},
         Op::Add,
         NONE,
         1,
         {},
         {4},
         {{ONE, {{4, 1, 0}}}, {TWO, {{4, 1, 1}}}, {NONE, {{4, 1, 2}}}}},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        // Without this, elements of a longer previous case would stay behind the ones written now
        // and show up in the comparison.
        Current().DeleteAllListItems(InsertItem::GetRootFeatureIdWithContextRef());
        Write(c.voBefore);
        SetTemporary(c.eTemporary, c.uTemporaryCount);
        InsertList oList(m_oModel, Current());
        // The constructor builds no items, so the list is empty until this call. It also renumbers
        // the orders that Select looks for.
        oList.ReinitializeFromSettings();
        const SelectedSpecialPageItems oSelected = Select(oList, c.voSelected);
        switch (c.eOp)
        {
            case Op::Add:
                oList.AddInserts(c.vuPages);
                break;
            case Op::Edit:
                oList.EditAndCreateInserts(oSelected, c.vuPages);
                break;
            case Op::Promote:
                // A case whose selection may not move ends the whole test, since the comparison
                // after it would say nothing about promoting.
                ASSERT_TRUE(oList.AreSelectedInsertsPromotable(oSelected));
                // In the case with orders 1 and 2 selected, both move one place forward and the
                // unselected first insert ends at 2. The elements keep their indexes, as only
                // orders change.
                oList.PromoteInserts(oSelected);
                break;
            case Op::Demote:
                ASSERT_TRUE(oList.AreSelectedInsertsDemotable(oSelected));
                oList.DemoteInserts(oSelected);
                break;
            case Op::Delete:
                // Each delete case selects at least one line, so the result has to be true.
                EXPECT_TRUE(oList.DeleteItems(oSelected));
                break;
        }
        // The whole stored list is compared, so an emptied element left behind or an entry at the
        // wrong element fails as well. EXPECT lets the remaining cases run.
        EXPECT_EQ(Read(), c.voAfter);
        ExpectListFollowsSettings(oList);
    }
}

TEST_F(InsertListTest, MovesAreRefusedAtTheEndsAndAcrossPages)
{
    struct Case
    {
        const char* pszName;
        std::vector<Line> voSelected;
        // Both answers are given for one selection, as they are independent: the middle insert can
        // move both ways, while the only one at its page has order 0, which is first and last at
        // once.
        bool fPromotable;
        bool fDemotable;
    };
    // Stored orders -1, 4, 9 after page 2 read as 0, 1, 2.
    Write({{ONE, {{2, 1, -1}, {6, 1, 0}}}, {TWO, {{2, 1, 4}}}, {NONE, {{2, 1, 9}}}});
    InsertList oList(m_oModel, Current());
    oList.ReinitializeFromSettings();
    // The selection over two pages is refused in both directions although the insert after page 2
    // could move on its own, because all selected inserts must share a page.
    const Case aCases[] = {
        {"nothing selected", {}, false, false},
        {"first at its page", {{0, 2, 0}}, false, true},
        {"last at its page", {{2, 2, 2}}, true, false},
        {"middle", {{1, 2, 1}}, true, true},
        {"two pages", {{1, 2, 1}, {0, 6, 0}}, false, false},
        {"only one at its page", {{0, 6, 0}}, false, false},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        const SelectedSpecialPageItems oSelected = Select(oList, c.voSelected);
        EXPECT_EQ(oList.AreSelectedInsertsPromotable(oSelected), c.fPromotable);
        EXPECT_EQ(oList.AreSelectedInsertsDemotable(oSelected), c.fDemotable);
    }

    // A move the caller did not check stays inside the page's list.
    oList.DemoteInserts(Select(oList, {{2, 2, 2}}));
    // The selection is made anew because the demotion before it rebuilt the list, and lines from
    // before a rebuild are ignored.
    oList.PromoteInserts(Select(oList, {{0, 2, 0}}));
    // Neither call moved anything, yet the stored orders changed from -1, 4, 9 to 0, 1, 2: an
    // operation writes the renumbered orders even when no insert moves.
    EXPECT_EQ(Read(), (std::vector<Elem>{
                          {ONE, {{2, 1, 0}, {6, 1, 0}}}, {TWO, {{2, 1, 1}}}, {NONE, {{2, 1, 2}}}}));
    ExpectListFollowsSettings(oList);
}

TEST_F(InsertListTest, RebuildUpgradeAndDeleteAll)
{
    // Elements 0 and 2 have the same sides on purpose, so that the upgrade below has something to
    // merge.
    Write({{ONE, {{0, 1, 0}}}, {TWO, {{3, 1, 0}}}, {ONE, {{3, 2, 1}}}});
    InsertList oList(m_oModel, Current());
    oList.ReinitializeFromSettings();
    // Page 0 as the after-page stands for a place in front of page one.
    EXPECT_TRUE(oList.ArePagesInsertedBeforePageOne());
    // Three entries are counted, although they hold four sheets together.
    EXPECT_EQ(oList.GetTotalInserts(), 3u);
    // The list has items 0 to 2, so 3 is the first index out of range.
    EXPECT_THROW(oList.AddLocationFeaturesForItemInSettingsToThisSpecialPageItem(0, 3),
                 ExceptionIndexOutOfBounds);

    // Equal kinds are merged into the first; the merged one is deleted.
    oList.UpgradeListDataInSettings();
    // The entry of element 2 moves to element 0 with its page, its two sheets and its order 1.
    // Element 1 keeps order 0 after page 3, so the order across kinds survives the merge.
    EXPECT_EQ(Read(), (std::vector<Elem>{{ONE, {{0, 1, 0}, {3, 2, 1}}}, {TWO, {{3, 1, 0}}}}));

    oList.DeleteItems(Select(oList, {}));
    oList.ReinitializeFromSettings();
    // With nothing selected the call still rebuilds the list but reports false.
    EXPECT_FALSE(oList.DeleteItems(Select(oList, {})));
    // Removes the only insert after page 0. Element 0 stays because it still has its entry after
    // page 3, so two elements remain.
    oList.DeleteItems(Select(oList, {{0, 0, 0}}));
    EXPECT_FALSE(oList.ArePagesInsertedBeforePageOne());

    // An element without either page form stops the rebuild.
    Current().SetOptionValue(Child(Item(2), FEAT_SIDES), ValueId(ONE));
    // Index 2 is the next free element and has only sides, no entries.
    EXPECT_THROW(oList.ReinitializeFromSettings(), ExceptionFeatureNotFound);

    // Deleting everything works although the rebuild before it was stopped, and it removes the
    // element without entries too.
    oList.DeleteAllItems();
    EXPECT_EQ(oList.GetSize(), 0u);
    EXPECT_TRUE(Read().empty());
}

}  // namespace
