/*
 * Exercises insert items together with a page mapper on real settings. WriteEntries stores page
 * entries, an item is built from them, and after each operation Places shows the entries in memory
 * while Stored shows what the settings hold. Comparing the two reveals which operations write at
 * once and which leave the settings for a later update. Some tests also hand entries straight to
 * the mapper, to check how it assigns, keeps and closes orders.
 */
#include "datamodel/specialpages/insertitem.h"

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

using DataModelIds::FEAT_SIDES;
constexpr auto FEAT_AFTER = DataModelIds::FEAT_INSERT_AFTER_PAGE_NUMBER;
constexpr auto FEAT_COUNT = DataModelIds::FEAT_INSERT_COUNT;
using DataModelIds::FEAT_INSERT_SHEET;
constexpr auto FEAT_PAGES_COL = DataModelIds::FEAT_VDRV_PAGE_INSERTS_PAGES_COL;
constexpr auto FEAT_AFTER_INDEX = DataModelIds::FEAT_VDRV_PAGE_INSERTS_AFTER_INDEX;

FeatureIdWithContext Item(std::uint32_t u)
{
    FeatureIdWithContext oPath{FeatureId(FEAT_INSERT_SHEET)};
    oPath.PushListOfValuesItemId(ListOfValuesItemId(u));
    return oPath;
}

FeatureIdWithContext Child(FeatureIdWithContext oPath, tagFeatureEnum e)
{
    oPath.PushSetting(FeatureId(e));
    return oPath;
}

// Leads to one element of the page list inside one insert, so two indices are needed.
FeatureIdWithContext Entry(std::uint32_t uItem, std::uint32_t uEntry)
{
    FeatureIdWithContext oPath = Child(Item(uItem), FEAT_PAGES_COL);
    oPath.PushListOfValuesItemId(ListOfValuesItemId(uEntry));
    return oPath;
}

/// (after-page, quantity, order) of an entry.
struct Place
{
    std::uint32_t uAfter;
    std::uint32_t uQuantity;
    // The place among the inserts at the same page, counted from 0.
    std::int32_t iOrder;
    bool operator==(const Place&) const = default;
};

void PrintTo(const Place& o, std::ostream* poStream)
{
    *poStream << "{after " << o.uAfter << ", " << o.uQuantity << " sheets, order " << o.iOrder
              << "}";
}

class InsertItemTest : public ::testing::Test
{
protected:
    Settings& Current() { return m_oModel.m_oCurrent; }

    /// Item `uItem` with its entries in the page-list form.
    void WriteEntries(std::uint32_t uItem, const std::vector<Place>& voPlaces)
    {
        // Gives the element a setting besides its page data, so that copying and comparing inserts
        // have something to work on.
        Current().SetOptionValue(Child(Item(uItem), FEAT_SIDES),
                                 ValueId(DataModelIds::VAL_SIDES_ONE_SIDED));
        for (std::uint32_t u = 0; u < voPlaces.size(); ++u)
        {
            Current().SetIntegerValue(Child(Entry(uItem, u), FEAT_AFTER), voPlaces[u].uAfter);
            Current().SetIntegerValue(Child(Entry(uItem, u), FEAT_COUNT), voPlaces[u].uQuantity);
            // Settings hold unsigned integers, so the order is converted here and converted back
            // in Stored.
            Current().SetIntegerValue(Child(Entry(uItem, u), FEAT_AFTER_INDEX),
                                      static_cast<std::uint32_t>(voPlaces[u].iOrder));
        }
    }

    // Lists the entries by their position in the settings, not by order, so a swap of orders shows
    // up as changed numbers in unchanged places.
    std::vector<Place> Stored(std::uint32_t uItem)
    {
        std::vector<Place> vo;
        const std::uint32_t uCount =
            Current().GetNumberOfListItems(Child(Item(uItem), FEAT_PAGES_COL));
        for (std::uint32_t u = 0; u < uCount; ++u)
        {
            std::uint32_t uAfter = 0, uCountValue = 0, uOrder = 0;
            Current().GetIntegerValue(Child(Entry(uItem, u), FEAT_AFTER), uAfter);
            Current().GetIntegerValue(Child(Entry(uItem, u), FEAT_COUNT), uCountValue);
            Current().GetIntegerValue(Child(Entry(uItem, u), FEAT_AFTER_INDEX), uOrder);
            vo.push_back({uAfter, uCountValue, static_cast<std::int32_t>(uOrder)});
        }
        return vo;
    }

    // Uses the item's own list order, the order in which the entries were added.
    static std::vector<Place> Places(const InsertItem& oItem)
    {
        std::vector<Place> vo;
        for (const auto& po : oItem.GetEntries())
            vo.push_back({po->GetAfterPage(), po->GetQuantity(), po->GetOrder()});
        return vo;
    }

    TestDataModel m_oModel;
    // Shared by all items of a test, so its totals count entries across them. Items keep a pointer
    // to it, and as a fixture member it outlives the items made in the test bodies.
    InsertPageMapper m_oMapper;
};

TEST_F(InsertItemTest, PromoteAndDemoteSwapNeighboursAndWriteBoth)
{
    WriteEntries(0, {{2, 1, 0}, {2, 1, 1}, {2, 1, 2}, {2, 1, 3}});
    InsertItem oItem(Current(), 0, m_oMapper);
    // The shared pointers are copied into a vector to reach entries by position, which std::list
    // does not offer.
    const std::vector<InsertPageMappingItemPtr> vpo(oItem.GetEntries().begin(),
                                                    oItem.GetEntries().end());
    // The third entry goes from order 2 to 1 and the second from 1 to 2. Both new orders must be
    // in the settings at once, without a call to UpdatePagesInSettings.
    oItem.PromoteInsert(*vpo[2]);
    EXPECT_EQ(vpo[2]->GetOrder(), 1);
    EXPECT_EQ(vpo[1]->GetOrder(), 2);
    EXPECT_EQ(Stored(0), (std::vector<Place>{{2, 1, 0}, {2, 1, 2}, {2, 1, 1}, {2, 1, 3}}));
    EXPECT_EQ(oItem.GetProcessingStatus(), SpecialPageItem::PROCESSING_MODIFIED);
    // Demoting E3 again, then past E4.
    oItem.DemoteInsert(*vpo[2]);
    // The first call takes the entry from order 1 back to 2, the second from 2 to 3, which pushes
    // the fourth entry down to 2.
    oItem.DemoteInsert(*vpo[2]);
    EXPECT_EQ(vpo[2]->GetOrder(), 3);
    EXPECT_EQ(vpo[3]->GetOrder(), 2);
    // At either end nothing moves.
    oItem.DemoteInsert(*vpo[2]);
    oItem.PromoteInsert(*vpo[0]);
    EXPECT_EQ(vpo[2]->GetOrder(), 3);
    EXPECT_EQ(vpo[0]->GetOrder(), 0);
}

TEST_F(InsertItemTest, StoredGapsAndRepeatsNeverMoveOutsideThePageList)
{
    // Orders as another program may have stored them: a gap and a repeat.
    WriteEntries(0, {{5, 1, 7}, {5, 1, 7}, {5, 1, 2}});
    InsertItem oItem(Current(), 0, m_oMapper);
    EXPECT_EQ(m_oMapper.GetTotalInsertsAfterPage(5), 3u);
    // Stepping every entry both ways would expose a move that used a stored order such as 7 as a
    // position in a list of three.
    for (const auto& po : oItem.GetEntries())
    {
        oItem.PromoteInsert(*po);
        oItem.DemoteInsert(*po);
    }
    EXPECT_EQ(m_oMapper.GetTotalInsertsAfterPage(5), 3u);
    // Every move gave the entries positions inside the page's list.
    for (const auto& po : oItem.GetEntries())
    {
        EXPECT_GE(po->GetOrder(), 0);
        EXPECT_LE(po->GetOrder(), 2);
    }
    // False means there was nothing left to renumber, so the moves themselves have closed the
    // gaps.
    EXPECT_FALSE(m_oMapper.RationalizeOrderPositionsForAllEntries());
}

TEST_F(InsertItemTest, MapperOrdersNewDeletedAndRenumberedEntries)
{
    // The item needs at least one entry, or its constructor would throw. Page 9 keeps that entry
    // apart from pages 2, 3 and 7 used below.
    WriteEntries(0, {{9, 1, 0}});
    InsertItem oItem(Current(), 0, m_oMapper);
    // These entries refer to the item but are not in its list, so the calls below test the mapper
    // by itself.
    const auto Make = [&](std::uint32_t uAfter, std::int32_t iOrder)
    { return std::make_shared<InsertPageMappingItem>(oItem, uAfter, 1, 0, iOrder); };

    // New entries go last; a new page starts at 0.
    const auto poA = Make(2, -1);
    const auto poB = Make(2, -1);
    const auto poC = Make(2, -1);
    EXPECT_EQ(m_oMapper.AddInsert(poA), 0);
    EXPECT_EQ(m_oMapper.AddInsert(poB), 1);
    EXPECT_EQ(m_oMapper.AddInsert(poC), 2);
    // A given order on a new page stays until renumbered.
    const auto poLone = Make(3, 3);
    EXPECT_EQ(m_oMapper.AddInsert(poLone), 3);
    // The lone entry at page 3 drops from order 3 to 0, and the result is true because an order
    // changed.
    EXPECT_TRUE(m_oMapper.RationalizeOrderPositionsForAllEntries());
    EXPECT_EQ(poLone->GetOrder(), 0);

    // Deleting order 1 of 0..2 moves the later one up.
    m_oMapper.DeleteInsert(*poB, false);
    EXPECT_EQ(poC->GetOrder(), 1);
    EXPECT_EQ(m_oMapper.GetTotalInsertsAfterPage(2), 2u);
    // Keeping orders leaves a gap that renumbering closes.
    const auto poD = Make(2, -1);
    // Page 2 now has A at 0, C at 1 and D at 2. Removing C with orders kept leaves 0 and 2, and
    // renumbering turns D's 2 into 1.
    m_oMapper.AddInsert(poD);
    m_oMapper.DeleteInsert(*poC, true);
    EXPECT_EQ(poD->GetOrder(), 2);
    EXPECT_TRUE(m_oMapper.RationalizeOrderPositionsForAllEntries());
    EXPECT_EQ(poD->GetOrder(), 1);
    // An entry with an order goes before the first not lower.
    const auto poE = Make(2, 1);
    m_oMapper.AddInsert(poE);
    // A, E and D are all removed with their orders kept, so the total for page 2 has to fall to
    // zero.
    m_oMapper.DeleteInsert(*poA, true);
    m_oMapper.DeleteInsert(*poE, true);
    m_oMapper.DeleteInsert(*poD, true);
    EXPECT_EQ(m_oMapper.GetTotalInsertsAfterPage(2), 0u);
    EXPECT_GE(m_oMapper.GetDumpDisplayString(false).Find(u'2'), 0);

    // Shared orders stay shared.
    std::vector<InsertPageMappingItemPtr> vpo;
    for (std::int32_t i : {0, 2, 2, 5})
    {
        vpo.push_back(Make(7, i));
        m_oMapper.AddInsert(vpo.back());
    }
    // Each distinct order is replaced by its rank: 0 stays 0, both 2s become 1 and 5 becomes 2.
    EXPECT_TRUE(m_oMapper.RationalizeOrderPositionsForAllEntries());
    std::vector<std::int32_t> viOrders;
    viOrders.reserve(vpo.size());
    for (const auto& po : vpo)
        viOrders.push_back(po->GetOrder());
    EXPECT_EQ(viOrders, (std::vector<std::int32_t>{0, 1, 1, 2}));
}

TEST_F(InsertItemTest, ReadingBothFormsAndWritingEntries)
{
    // The one-place form becomes an entry of the page list.
    Current().SetIntegerValue(Child(Item(0), FEAT_AFTER), 4);
    Current().SetIntegerValue(Child(Item(0), FEAT_COUNT), 2);
    // Built from a path, where the other tests pass an index; both ways lead to the same reading
    // code.
    InsertItem oOld(Current(), Item(0), m_oMapper);
    EXPECT_EQ(Places(oOld), (std::vector<Place>{{4, 2, 0}}));
    EXPECT_EQ(Stored(0), (std::vector<Place>{{4, 2, 0}}));

    // Both new entries are written immediately. They get orders 0 and 1 because page 3 had no
    // inserts, while the entry at page 4 keeps its own order 0.
    oOld.AddPages({3, 3}, 2);
    EXPECT_EQ(Places(oOld), (std::vector<Place>{{4, 2, 0}, {3, 2, 0}, {3, 2, 1}}));
    EXPECT_EQ(Stored(0).size(), 3u);

    // Holding the shared pointer by value keeps the entry alive after the item and the mapper have
    // let go of it.
    const InsertPageMappingItemPtr poLast = oOld.GetEntries().back();
    oOld.DeletePageEntry(*poLast, false);
    EXPECT_EQ(oOld.GetPageCount(), 2u);
    EXPECT_EQ(oOld.GetProcessingStatus(), SpecialPageItem::PROCESSING_MODIFIED);
    // Still three, because deleting leaves the settings alone; the update that follows reduces
    // them to two.
    EXPECT_EQ(Stored(0).size(), 3u);
    EXPECT_TRUE(oOld.UpdatePagesInSettings());
    EXPECT_EQ(Stored(0), (std::vector<Place>{{4, 2, 0}, {3, 2, 0}}));

    // Neither form, or another feature: refused.
    Current().SetOptionValue(Child(Item(1), FEAT_SIDES),
                             ValueId(DataModelIds::VAL_SIDES_ONE_SIDED));
    // Element 1 has sides but neither a page list nor a single place, so there is nothing to build
    // entries from.
    EXPECT_THROW(InsertItem(Current(), 1, m_oMapper), ExceptionFeatureNotFound);
    EXPECT_THROW(InsertItem(Current(), FeatureIdWithContext(FeatureId(FEAT_SIDES)), m_oMapper),
                 ExceptionInappropriateAttributeId);
}

TEST_F(InsertItemTest, CopiesSelectionsTakeOversAndSummaryLines)
{
    // Orders count separately for each page: 0 to 2 at page 5, and 0 for the single entries at
    // pages 0 and 12.
    WriteEntries(0, {{5, 1, 0}, {5, 1, 1}, {5, 1, 2}, {0, 3, 0}, {12, 1, 0}});
    InsertItem oItem(Current(), 0, m_oMapper);
    SpecialPagesSummaryItemList oLines;
    oItem.AddSummaryItemsToSummaryItemList(oLines);
    const SpecialPagesSummaryItemList::ItemVector& vpoLines = oLines.GetItemList();
    ASSERT_EQ(vpoLines.size(), 5u);
    // Lines follow entry order, so index 3 is the entry before page one, which shows no page
    // number.
    EXPECT_EQ(vpoLines[3]->GetPagesControlString(), CVString());
    EXPECT_EQ(vpoLines[4]->GetPagesControlString(), CVString(u"12"));
    EXPECT_TRUE(vpoLines[0]->LessThan(*vpoLines[1]));
    EXPECT_EQ(vpoLines[0]->GetSamePageOrderEnum(), SpecialPageSummaryItem::ORDER_INSERT);

    // The entry with order 1 after page 5 is edited into a new insert kind:
    // it leaves the mapper and comes back between orders 0 and 2.
    SelectedSpecialPageItems oSelected;
    // The selection is made before the deletion. The summary line shares the entry, so its page
    // and order can still be read afterwards.
    oSelected.AddSelectedItem(*vpoLines[1]);
    oItem.DeletePageEntry(*static_cast<const InsertSummaryItem&>(*vpoLines[1]).GetMappingItem(),
                          true);
    // The page list is excluded, so the copy starts with no places and receives just the selected
    // one, with quantity 4 and its old order 1.
    const auto poCopy = InsertItem::CreateCopyButWithDifferentPages(
        Item(0), Current(), oSelected, 4, m_oMapper, {FeatureId(FEAT_PAGES_COL)});
    EXPECT_EQ(poCopy->GetIndexInSettings(), 1u);
    EXPECT_EQ(Places(*poCopy), (std::vector<Place>{{5, 4, 1}}));
    // The two differ in their page data alone, which the comparison leaves out, so an empty ignore
    // list is enough.
    EXPECT_TRUE(poCopy->AreSettingsTheSameExceptFor(Item(0), {}));
    // Two entries stayed with the first item and one came back through the copy.
    EXPECT_EQ(m_oMapper.GetTotalInsertsAfterPage(5), 3u);

    // Taking over the entries of the copy: they go last at their page.
    oItem.AddLocationFeaturesForItemInSettings(1);
    EXPECT_EQ(oItem.GetEntries().back()->GetAfterPage(), 5u);
    EXPECT_EQ(oItem.GetEntries().back()->GetOrder(), 3);
    EXPECT_EQ(oItem.GetProcessingStatus(), SpecialPageItem::PROCESSING_UNCHANGED);
    // The deletion left the settings alone; the taken-over entry is appended.
    EXPECT_EQ(Stored(0).size(), 6u);
}

TEST_F(InsertItemTest, InsertSummariesCompareByTheirEntries)
{
    // Mapping entries need an insert item to refer to; its own entry plays no part in the
    // comparisons.
    WriteEntries(0, {{5, 1, 0}});
    InsertItem oItem(Current(), 0, m_oMapper);
    // Quantity counts for equality but not for order, so in the second case the lines are neither
    // equal nor less. The page decides before the order: page 4 with order 3 comes before page 5
    // with order 0.
    static const struct
    {
        std::uint32_t auFirst[3];  // after-page, quantity, order
        std::uint32_t auSecond[3];
        bool fEqual;
        bool fLess;
    } s_aCases[] = {{{5, 1, 0}, {5, 1, 0}, true, false},
                    {{5, 1, 0}, {5, 2, 0}, false, false},
                    {{5, 1, 0}, {5, 1, 1}, false, true},
                    {{4, 1, 3}, {5, 1, 0}, false, true},
                    {{6, 1, 0}, {5, 1, 0}, false, false}};
    for (const auto& o : s_aCases)
    {
        const InsertSummaryItem oFirst(std::make_shared<InsertPageMappingItem>(
            oItem, o.auFirst[0], o.auFirst[1], 0u, static_cast<int>(o.auFirst[2])));
        const InsertSummaryItem oSecond(std::make_shared<InsertPageMappingItem>(
            oItem, o.auSecond[0], o.auSecond[1], 0u, static_cast<int>(o.auSecond[2])));
        EXPECT_EQ(oFirst == oSecond, o.fEqual);
        EXPECT_EQ(oFirst < oSecond, o.fLess);
        // The virtual methods must agree with the typed operators when both lines are inserts.
        EXPECT_EQ(oFirst.IsEqual(oSecond), o.fEqual);
        EXPECT_EQ(oFirst.LessThan(oSecond), o.fLess);
    }
}

}  // namespace
