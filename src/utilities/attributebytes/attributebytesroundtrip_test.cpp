// Random trees of attribute-bytes items go to bytes and back through every
// container and come back equal, item by item and byte by byte.
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytescapabilityid.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesdatetimevalue.h"
#include "utilities/attributebytes/attributebytesdimensionvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesnewcapabilityid.h"
#include "utilities/attributebytes/attributebytesnewfeatureid.h"
#include "utilities/attributebytes/attributebytesnewvalueid.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrangeofdimensionvalue.h"
#include "utilities/attributebytes/attributebytesrangevalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesresolutionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace
{

/// Makes random identifiers, values and lists from one seed.
class RandomTree
{
public:
    // One seed gives one sequence of draws, so a failure can be repeated. The engine's output is
    // fixed by the standard but the distribution's is not, so another standard library may build a
    // different tree from the same seed.
    explicit RandomTree(std::uint32_t uiSeed) : m_oEngine(uiSeed) {}

    // Uses all 32 bits of a draw, so negative numbers are as likely as the others.
    std::int32_t Int() { return static_cast<std::int32_t>(m_oEngine()); }
    std::int32_t Below(std::int32_t iLimit)
    {
        // The distribution's bounds are inclusive, hence the minus one: `Below(5)` gives 0 to 4.
        // `iLimit` must be at least 1.
        return std::uniform_int_distribution<std::int32_t>(0, iLimit - 1)(m_oEngine);
    }
    bool Coin() { return Below(2) == 0; }

    CVString Text()
    {
        // Any code unit, unpaired surrogates and 0 included.
        const std::int32_t iLength = Below(4) == 0 ? Below(300) : Below(12);
        // One text in four has up to 299 units and the rest have at most 11, far below the 32767
        // that a counted string can hold. Two units in three are printable ASCII, 0x20 to 0x7E.
        CVString sText;
        for (std::int32_t i = 0; i < iLength; ++i)
            sText += static_cast<char16_t>(Below(3) == 0 ? Below(0x10000) : 0x20 + Below(0x5F));
        return sText;
    }

    AttributeBytesId* Id()
    {
        // Each case allocates a new object that the caller must pass on to an owner. The eight
        // kinds are equally likely, so lists mix identifiers with number and text keys.
        switch (Below(8))
        {
            case 0:
                return new AttributeBytesFeatureId(Int());
            case 1:
                return new AttributeBytesNewFeatureId(Text());
            case 2:
                return new AttributeBytesValueId(Int());
            case 3:
                return new AttributeBytesNewValueId(Text());
            case 4:
                // The small range makes repeats likely: of 300 items about 37 are of this kind,
                // drawn from only 50 numbers. The indexed list test has to cope with such repeats.
                return new AttributeBytesListOfValuesItemId(Below(50));
            case 5:
                return new AttributeBytesCapabilityId(Int(), static_cast<std::int16_t>(Int()));
            case 6:
                return new AttributeBytesNewCapabilityId(Text(), static_cast<std::int16_t>(Int()));
            default:
                return new AttributeBytesNameSpacesId(Int());
        }
    }

    Dimension Length()
    {
        // A double holds every 32-bit integer exactly, so the length starts out as a whole number
        // of this unit, negative ones included.
        return Dimension(static_cast<double>(Int()), Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    }

    AttributeBytesValue* Value(std::uint32_t uiDepth)
    {
        // About one value in five is flagged unspecified but still carries random contents, so the
        // flag and the body are both put through the round trip.
        const bool bSpecified = Below(5) != 0;
        // Kind 10 is the list, the only case that recurses. From depth 4 on it can't be drawn,
        // which ends the recursion: starting at depth 0, lists can nest inside items at depths 0
        // to 3, and items at depth 4 hold plain values.
        const std::int32_t iKind = Below(uiDepth < 4 ? 11 : 10);
        switch (iKind)
        {
            case 0:
                // The option wraps an identifier of any of the eight kinds, not only the value
                // kinds.
                return new AttributeBytesOptionValue(Id(), bSpecified);
            case 1:
                return new AttributeBytesIntegerValue(Int(), bSpecified);
            case 2:
                return new AttributeBytesStringValue(Text(), bSpecified);
            case 3:
                return new AttributeBytesBooleanValue(Coin(), bSpecified);
            case 4:
                // The two numbers are independent draws, so they come in no particular order.
                return new AttributeBytesRangeValue(Int(), Int(), bSpecified);
            case 5:
                return new AttributeBytesRangeOfDimensionValue(Length(), Length(), bSpecified);
            case 6:
                return new AttributeBytesDimensionValue(Length(), bSpecified);
            case 7:
                return new AttributeBytesResolutionValue(
                    Int(), Int(), static_cast<std::int16_t>(Int()), bSpecified);
            case 8:
            {
                // The size runs from 0 to 99, so empty blocks occur too.
                ByteBuffer oBlob(static_cast<std::size_t>(Below(100)));
                for (BYTE& b : oBlob)
                    b = static_cast<BYTE>(Int());
                return new AttributeBytesDataBlobValue(oBlob, bSpecified);
            }
            case 9:
            {
                // Widening the draw keeps its sign and the mask then keeps the low 34 bits, so the
                // amount added to the base is never negative: a draw of 5 adds 5, a draw of -1
                // adds 17179869183.
                UtcTime oTime;
                // 1900 to 2400, where the time conversion accepts every number.
                oTime.SetWithTime64(-2208988800LL +
                                    (static_cast<std::int64_t>(Int()) & 0x3FFFFFFFF));
                return new AttributeBytesDateTimeValue(oTime, bSpecified);
            }
            default:
            {
                // The nested list has 0 to 5 items, so empty lists are covered. Passing `uiDepth +
                // 1` is what brings the recursion to its limit.
                auto* poList = new AttributeBytesListValue(static_cast<std::uint8_t>(Below(2)),
                                                           RawList(uiDepth + 1, Below(6)));
                // The flag is set afterwards because it is not among the constructor arguments
                // used here.
                poList->SetIsSpecified(bSpecified);
                return poList;
            }
        }
    }

    AttributeBytes Item(std::uint32_t uiDepth) { return AttributeBytes(Id(), Value(uiDepth)); }

    /// `iCount` items in the order made; identifiers may repeat.
    AttributeBytesRawList RawList(std::uint32_t uiDepth, std::int32_t iCount)
    {
        AttributeBytesRawList oList;
        for (std::int32_t i = 0; i < iCount; ++i)
            oList.AddAttributeBytes(Item(uiDepth));
        return oList;
    }

private:
    std::mt19937 m_oEngine;
};

std::vector<SharedPtr<AttributeBytes>> Walk(const AttributeBytesRawList& oList)
{
    std::vector<SharedPtr<AttributeBytes>> vItems;
    AttributeBytesRawListIterator oIterator = oList.GetRawListIterator();
    // Fetching an item also moves the iterator past it, so the loop needs no step of its own and
    // ends once the offset reaches the end of the list.
    while (oList.IsValidRawListIterator(oIterator))
        vItems.push_back(oList.GetNextAttributeBytesFromRawListIterator(oIterator));
    return vItems;
}

/// Compares two trees item by item, descending into list values.
void ExpectSameTree(const AttributeBytesRawList& oExpected, const AttributeBytesRawList& oActual)
{
    const auto vExpected = Walk(oExpected);
    const auto vActual = Walk(oActual);
    // Stops here on unequal sizes, because the loop indexes both vectors with one counter. It
    // leaves only this call; the calling test goes on.
    ASSERT_EQ(vExpected.size(), vActual.size());
    for (std::size_t i = 0; i < vExpected.size(); ++i)
    {
        // In nested calls these traces add up, so a failure shows the path of positions down to
        // the item.
        SCOPED_TRACE(i);
        EXPECT_TRUE(*vExpected[i] == *vActual[i]) << vExpected[i]->GetDumpDisplayString().ToUtf8();
        const AttributeBytesValue& oValue = vExpected[i]->GetAttributeBytesValue();
        // The comparison above already takes in the whole item; descending adds a report of which
        // nested item differs.
        if (oValue.IsList())
            ExpectSameTree(oValue.GetListValue().GetListRef(),
                           vActual[i]->GetAttributeBytesValue().GetListValue().GetListRef());
    }
}

// Fixed seeds keep runs repeatable; a new one can be added here and all three tests will use it.
constexpr std::uint32_t s_auiSeeds[] = {1, 2, 3, 42, 2024, 65537, 0xC0FFEE, 0xDEADBEEF};

}  // namespace

TEST(AttributeBytesRoundTripTest, RawListsComeBackItemByItem)
{
    for (std::uint32_t uiSeed : s_auiSeeds)
    {
        SCOPED_TRACE(uiSeed);
        RandomTree oRandom(uiSeed);
        const AttributeBytesRawList oTree = oRandom.RawList(0, 40);
        const ByteBuffer oState = oTree.GetAttributeBytesRawListState();
        const AttributeBytesRawList oRead(oState);
        EXPECT_TRUE(oRead == oTree);
        // Comparing bytes is stricter than comparing lists: string values compare as
        // zero-terminated, so a change after an embedded 0 shows up only here.
        EXPECT_EQ(oRead.GetAttributeBytesRawListState(), oState);
        ExpectSameTree(oTree, oRead);

        // Each item also goes through its own byte form.
        for (const SharedPtr<AttributeBytes>& poItem : Walk(oTree))
            EXPECT_TRUE(AttributeBytes(poItem->GetAttributeBytesState()) == *poItem);
    }
}

TEST(AttributeBytesRoundTripTest, IndexedListsComeBackInKeyOrder)
{
    for (std::uint32_t uiSeed : s_auiSeeds)
    {
        SCOPED_TRACE(uiSeed);
        RandomTree oRandom(uiSeed);
        AttributeBytesIndexedList oList;
        for (int i = 0; i < 300; ++i)
        {
            const AttributeBytes oItem = oRandom.Item(0);
            // Random identifiers may repeat, so only the first item for each is added. The list
            // can therefore end up with fewer than 300 items, and later checks use its own count.
            if (oList.GetAttributeBytesPtr(oItem.GetAttributeBytesId()) == nullptr)
                oList.AddAttributeBytes(oItem);
        }
        ByteBuffer oState;
        oList.GetAttributeBytesIndexedListState(oState);
        const AttributeBytesIndexedList oRead(oState);
        ASSERT_EQ(oRead.GetNumberOfAttributeBytes(), oList.GetNumberOfAttributeBytes());
        ByteBuffer oAgain;
        oRead.GetAttributeBytesIndexedListState(oAgain);
        // Writing the list that was read must give the same bytes again, which also covers the
        // order of the items.
        EXPECT_EQ(oAgain, oState);

        // Needs a list with at least one item, which holds because the first item drawn can't be a
        // repeat. The copy only gives the variable a starting value.
        AttributeBytes oPrevious =
            oRead.GetAttributeBytesRefFromIndexedListIterator(oRead.GetIndexedListIterator());
        bool bFirst = true;
        for (AttributeBytesIndexedListIterator oIterator = oRead.GetIndexedListIterator();
             oRead.IsValidIndexedListIterator(oIterator);
             oRead.IncrementIndexedListIterator(oIterator))
        {
            const AttributeBytes& oItem =
                oRead.GetAttributeBytesRefFromIndexedListIterator(oIterator);
            // Looks the item up by identifier in the original list, so this check does not depend
            // on position.
            EXPECT_TRUE(oItem == oList.GetAttributeBytesRef(oItem.GetAttributeBytesId()));
            // On the first pass `oPrevious` is a copy of the same item, which is not less than
            // itself, so the order check is skipped.
            if (!bFirst)
            {
                // Strictly less, so two neighbours that compare equal fail as well as two in the
                // wrong order.
                EXPECT_TRUE(oPrevious < oItem);
            }
            oPrevious = oItem;
            bFirst = false;
        }
    }
}

TEST(AttributeBytesRoundTripTest, NameSpacesComeBackWithTheirLists)
{
    for (std::uint32_t uiSeed : s_auiSeeds)
    {
        SCOPED_TRACE(uiSeed);
        RandomTree oRandom(uiSeed);
        AttributeBytesNameSpaces oNameSpaces;
        // Keeps a copy of each list that goes in, as the expected result for the comparison at the
        // end.
        std::vector<std::pair<std::int32_t, AttributeBytesRawList>> vLists;
        // The numbers are distinct but out of order and include a negative one, so the lists have
        // to be matched by number, not by position.
        for (std::int32_t iNumber : {3, -1, 1, 2, 1000})
        {
            // Starting at depth 1 allows one level of nesting less than in the other tests.
            vLists.emplace_back(iNumber, oRandom.RawList(1, 10));
            oNameSpaces.SetNameSpaceAttributes(AttributeBytesNameSpacesId(iNumber),
                                               vLists.back().second);
        }
        ByteBuffer oState;
        oNameSpaces.GetAttributeBytesNameSpacesState(oState);
        DriverVersion oVersion;
        // Reading also hands back a version found with the bytes. None was given when writing, and
        // the next check expects the current build's.
        const AttributeBytesNameSpaces oRead(oState, &oVersion);
        EXPECT_EQ(oVersion, gkoCurrentBuildDriverVersion);
        ASSERT_EQ(oRead.GetNumberOfNameSpaces(), vLists.size());
        for (const auto& [iNumber, oList] : vLists)
        {
            SCOPED_TRACE(iNumber);
            // A fresh list on each pass, so nothing from the previous name space can make the
            // comparison succeed.
            AttributeBytesRawList oReadList;
            oRead.GetNameSpaceAttributes(AttributeBytesNameSpacesId(iNumber), oReadList);
            EXPECT_TRUE(oReadList == oList);
            ExpectSameTree(oList, oReadList);
        }
    }
}
