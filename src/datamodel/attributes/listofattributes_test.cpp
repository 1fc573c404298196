/*
 * Builds lists of attributes from numbered features and integer values and checks that look-up by
 * id, iteration and access by index agree while a list grows, shrinks or is prepared for bulk
 * additions. F and Int supply ids and values, often with the same number for both, so that a
 * look-up reaching the wrong element shows in the value read. AddSpread and IdsInOrder serve the
 * tests that compare two lists by their exact order of iteration. Further tests cover equality
 * with unspecified or ignored elements, deep and shallow clones, and behaviour shared with
 * ListOfValues through the ListValue interface.
 */
#include "datamodel/attributes/listofattributes.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace
{

// The cast goes through the enumeration without a range check, so the tests can use numbers for
// which they name no enumerator, such as the 11007 that AddSpread reaches for u = 1000.
FeatureId F(std::int32_t i)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(i));
}

// With `fSpecified` false the value is still built from `i`, so two unspecified values can differ
// in payload, as 10 and 99 do in the equality cases.
std::unique_ptr<AttributeValue> Int(std::int32_t i, bool fSpecified = true)
{
    auto po = std::make_unique<IntegerValue>(i);
    po->SetIsSpecified(fSpecified);
    return po;
}

// The features 2, 5, 8 up to 1397 make 466 elements, and the value id 5 beside them makes 467.
// Each feature holds its own number as value, so a look-up shows not just that something is found
// but that it is the right element.
TEST(ListOfAttributesTest, EveryElementIsFoundAndVisitedOnceWhileTheSetGrows)
{
    ListOfAttributes oList;
    std::set<std::int32_t> setAdded;
    for (std::int32_t i = 2; i < 1400; i += 3)
    {
        oList.SetAttributeValue(F(i), Int(i));
        setAdded.insert(i);
    }
    // Values of other kinds with colliding checksums live beside the features.
    oList.SetAttributeValue(ValueId(static_cast<DataModelIds::tagValueEnum>(5)), Int(-1));
    ASSERT_EQ(oList.GetNumberOfAttributes(), setAdded.size() + 1);
    for (const std::int32_t i : setAdded)
    {
        const Attribute* poElement = oList.GetAttribute(F(i));
        ASSERT_NE(poElement, nullptr) << i;
        EXPECT_EQ(static_cast<const IntegerValue*>(poElement->GetAttributeValuePtr())->GetValue(),
                  i);
        // The features added leave the remainder 2 when divided by 3 and i + 1 leaves 0, so this
        // id is absent at each step, including 1398 behind the last one.
        EXPECT_EQ(oList.GetAttribute(F(i + 1)), nullptr) << i;
    }
    // Feature 5 and value id 5 collide in their checksum, so only the kind of the id keeps them
    // apart: the value id must give -1 and the feature must still give 5. Had one replaced the
    // other, the count above would be one too small.
    EXPECT_EQ(static_cast<const IntegerValue*>(
                  oList.GetAttribute(ValueId(static_cast<DataModelIds::tagValueEnum>(5)))
                      ->GetAttributeValuePtr())
                  ->GetValue(),
              -1);
    EXPECT_EQ(oList.GetAttribute(F(DataModelIds::FEAT_VDRV_MS_COPIES))
                  ->GetAttributeValuePtr()
                  ->GetAsCpssString()
                  .ToUtf8(),
              "5");

    // `insert().second` is false for a pointer seen before, so an element visited twice fails at
    // once; the size check after the loop catches one that was left out.
    std::set<const Attribute*> setVisited;
    for (auto poIterator = oList.GetIterator(); oList.IsValid(*poIterator);
         oList.Increment(*poIterator))
        EXPECT_TRUE(setVisited.insert(oList.GetAttribute(*poIterator)).second);
    EXPECT_EQ(setVisited.size(), oList.GetNumberOfAttributes());
    for (std::uint32_t i = 0; i < oList.GetNumberOfAttributes(); ++i)
        EXPECT_EQ(setVisited.count(oList.GetAttributeByIndex(i)), 1u);
    // One past the last index the two ways differ by contract: the Find form answers null, the Get
    // form throws.
    EXPECT_EQ(oList.FindAttributeByIndex(oList.GetNumberOfAttributes()), nullptr);
    EXPECT_THROW(oList.GetAttributeByIndex(oList.GetNumberOfAttributes()),
                 ExceptionIndexOutOfBounds);
}

// GetFeatureAttribute must give the same pointer as GetAttribute for each id from 0 to 409,
// whether present (2, 5, up to 398) or absent. Comparing the pointers, null included, makes the
// general look-up the measure.
TEST(ListOfAttributesTest, AFeatureLookUpAnswersAsTheGeneralLookUp)
{
    ListOfAttributes oList;
    for (std::int32_t i = 2; i < 400; i += 3)
        oList.SetAttributeValue(F(i), Int(i));
    // Value ids under the checksums of a feature present (5) and of one
    // absent (6) share their buckets.
    oList.SetAttributeValue(ValueId(static_cast<DataModelIds::tagValueEnum>(5)), Int(-5));
    // For 6 only the value id exists: a feature look-up that compared the checksum alone would
    // return the element holding -6 instead of null.
    oList.SetAttributeValue(ValueId(static_cast<DataModelIds::tagValueEnum>(6)), Int(-6));
    for (std::int32_t i = 0; i < 410; ++i)
        EXPECT_EQ(oList.GetFeatureAttribute(F(i)), oList.GetAttribute(F(i))) << i;
    EXPECT_EQ(oList.GetFeatureAttribute(F(DataModelIds::FEAT_VDRV_MS_COLLATION)), nullptr);
    const Attribute* poFive = oList.GetFeatureAttribute(F(DataModelIds::FEAT_VDRV_MS_COPIES));
    ASSERT_NE(poFive, nullptr);
    // Here both kinds exist, and the feature must win its own element with 5, not the value id's
    // with -5.
    EXPECT_EQ(static_cast<const IntegerValue*>(poFive->GetAttributeValuePtr())->GetValue(), 5);
}

/// The ids in the order of iteration, as (kind, checksum value).
std::vector<std::pair<int, std::uint32_t>> IdsInOrder(const ListOfAttributes& oList)
{
    // The kind is part of each pair because a feature and a value id may have the same checksum
    // value; without it, two lists holding such a pair in swapped order would compare equal.
    std::vector<std::pair<int, std::uint32_t>> v;
    for (auto poIterator = oList.GetIterator(); oList.IsValid(*poIterator);
         oList.Increment(*poIterator))
    {
        const AttributeId& oId = oList.GetAttribute(*poIterator)->GetAttributeId();
        v.emplace_back(oId.GetAttributeIdEnum(), oId.GetValueForChecksum());
    }
    return v;
}

/// Adds the features 7, 18, 29, ... (every fourth one a value id of the same
/// checksum) from the `uFrom`th to before the `uTo`th.
void AddSpread(ListOfAttributes& oList, std::uint32_t uFrom, std::uint32_t uTo)
{
    // The number depends on `u` alone, not on where a call starts: u = 0, 1, 2 give the features
    // 7, 18, 29 and u = 3 gives the value id 40. Calls with adjoining ranges, such as 0 to 5 and 5
    // to 30, therefore build the same sequence as one call from 0 to 30.
    for (std::uint32_t u = uFrom; u < uTo; ++u)
    {
        const auto i = static_cast<std::int32_t>(7 + 11 * u);
        if (u % 4 == 3)
            oList.SetAttributeValue(ValueId(static_cast<DataModelIds::tagValueEnum>(i)), Int(i));
        else
            oList.SetAttributeValue(F(i), Int(i));
    }
}

// Two lists get the same additions, one singly and one between PrepareForAdditions and
// EndAdditions, and must iterate in the same order. The prepared count is only an expectation: the
// cases add exactly as many, far fewer, one more (64 prepared, 65 added), one fewer or none at
// all.
TEST(ListOfAttributesTest, AdditionsPreparedAtOnceEndInTheBucketsAndOrderOfSingleAdditions)
{
    static const struct
    {
        std::uint32_t uPrepared;  ///< the count given to the preparation
        std::uint32_t uAdded;     ///< additions before the end
        std::uint32_t uLater;     ///< additions after it
        std::uint32_t uEmptied;   ///< elements added and removed one by one first
    } s_aCases[] = {
        {300, 300, 0, 0}, {300, 120, 0, 0}, {300, 0, 0, 0},   {300, 1, 5, 0},
        {17, 17, 40, 0},  {64, 65, 0, 0},   {65, 64, 0, 0},   {300, 150, 3, 0},
        {9, 4, 0, 0},     {40, 12, 0, 30},  {40, 40, 0, 100}, {3, 3, 1, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(::testing::Message()
                     << oCase.uPrepared << " prepared, " << oCase.uAdded << " added, "
                     << oCase.uLater << " later, " << oCase.uEmptied << " emptied");
        // Both lists go through the emptying below, so they enter the comparison with the same
        // past. The cases with 30 and 100 emptied elements test the preparation of a list that is
        // empty but has held elements before.
        ListOfAttributes oSingle;
        ListOfAttributes oPrepared;
        for (ListOfAttributes* po : {&oSingle, &oPrepared})
        {
            // Starting at 1000 gives numbers from 11007 up, clear of those added later, which end
            // at 7 + 11 * 299 = 3296.
            AddSpread(*po, 1000, 1000 + oCase.uEmptied);
            // Each of the two passes removes one kind. GetAttribute gives null for an id of the
            // other kind (u = 1003 is a value id, for example), so the passes rely on
            // DeleteAttribute accepting null without effect.
            for (std::uint32_t u = 1000; u < 1000 + oCase.uEmptied; ++u)
                po->DeleteAttribute(po->GetAttribute(F(static_cast<std::int32_t>(7 + 11 * u))));
            for (std::uint32_t u = 1000; u < 1000 + oCase.uEmptied; ++u)
                po->DeleteAttribute(
                    po->GetAttribute(ValueId(static_cast<DataModelIds::tagValueEnum>(7 + 11 * u))));
            ASSERT_TRUE(po->IsEmpty());
        }
        AddSpread(oSingle, 0, oCase.uAdded);
        oPrepared.PrepareForAdditions(oCase.uPrepared);
        AddSpread(oPrepared, 0, oCase.uAdded);
        // The preparation is closed before the order is read. The first comparison checks the
        // state straight after the end, the second that both lists also go on growing alike.
        oPrepared.EndAdditions();
        EXPECT_EQ(IdsInOrder(oPrepared), IdsInOrder(oSingle));
        AddSpread(oSingle, oCase.uAdded, oCase.uAdded + oCase.uLater);
        AddSpread(oPrepared, oCase.uAdded, oCase.uAdded + oCase.uLater);
        EXPECT_EQ(IdsInOrder(oPrepared), IdsInOrder(oSingle));
        ASSERT_EQ(oPrepared.GetNumberOfAttributes(), oCase.uAdded + oCase.uLater);
        // Iteration alone would not show an element that sits where a look-up cannot find it, so
        // each id is also looked up, with the kind that AddSpread gave it.
        for (std::uint32_t u = 0; u < oCase.uAdded + oCase.uLater; ++u)
        {
            const auto i = static_cast<std::int32_t>(7 + 11 * u);
            const Attribute* po =
                u % 4 == 3
                    ? oPrepared.GetAttribute(ValueId(static_cast<DataModelIds::tagValueEnum>(i)))
                    : oPrepared.GetAttribute(F(i));
            ASSERT_NE(po, nullptr) << u;
        }
    }
}

// With 5 elements present, a preparation for 200 must have no effect: the 25 added after it have
// to land as in the list that was never prepared, and EndAdditions must leave that order alone.
TEST(ListOfAttributesTest, APreparationOfASetThatIsNotEmptyChangesNothing)
{
    ListOfAttributes oSingle;
    ListOfAttributes oPrepared;
    AddSpread(oSingle, 0, 5);
    AddSpread(oPrepared, 0, 5);
    oPrepared.PrepareForAdditions(200);
    AddSpread(oSingle, 5, 30);
    AddSpread(oPrepared, 5, 30);
    oPrepared.EndAdditions();
    EXPECT_EQ(IdsInOrder(oPrepared), IdsInOrder(oSingle));
    // An end without a preparation merges nothing.
    ListOfAttributes oGrown;
    // Eighty elements go in and the one at index 0 is deleted 40 times (`u` only counts), which
    // leaves 40 in a list that had grown for 80. This gives an unprepared EndAdditions something
    // it could wrongly merge.
    AddSpread(oGrown, 0, 80);
    for (std::uint32_t u = 0; u < 80; u += 2)
        oGrown.DeleteAttribute(oGrown.FindAttributeByIndex(0));
    const auto vBefore = IdsInOrder(oGrown);
    oGrown.EndAdditions();
    EXPECT_EQ(IdsInOrder(oGrown), vBefore);
}

// Of the 38 elements 2 to 39, the 19 even ones are deleted in passing. The loop header has no
// increment because the deletion itself moves the iterator on; a further step would skip the
// element behind each deleted one, and `nVisited` would fall below 38.
TEST(ListOfAttributesTest, DeletingThroughAnIteratorMovesItOn)
{
    ListOfAttributes oList;
    for (std::int32_t i = 2; i < 40; ++i)
        oList.SetAttributeValue(F(i), Int(i));
    std::uint32_t nVisited = 0;
    for (auto poIterator = oList.GetIterator(); oList.IsValid(*poIterator);)
    {
        const auto* poValue = static_cast<const IntegerValue*>(
            oList.GetAttribute(*poIterator)->GetAttributeValuePtr());
        ++nVisited;
        if (poValue->GetValue() % 2 == 0)
            oList.DeleteAttribute(*poIterator);
        else
            oList.Increment(*poIterator);
    }
    EXPECT_EQ(nVisited, 38u);
    EXPECT_EQ(oList.GetNumberOfAttributes(), 19u);
    EXPECT_EQ(oList.GetAttribute(F(DataModelIds::FEAT_VDRV_MS_SCALE)), nullptr);
    EXPECT_NE(oList.GetAttribute(F(DataModelIds::FEAT_VDRV_MS_COPIES)), nullptr);
    // An emptied list has to stay usable: a new iterator is invalid from the start, and an element
    // added afterwards is found again.
    oList.DeleteAllAttributes();
    EXPECT_TRUE(oList.IsEmpty());
    EXPECT_FALSE(oList.IsValid(*oList.GetIterator()));
    oList.SetAttributeValue(F(7), Int(7));
    EXPECT_NE(oList.GetAttribute(F(7)), nullptr);
}

// The three refused additions must leave the list as it was, hence the count of 1 after them.
// AddAttribute refuses an id already present, whereas SetAttributeValue replaces the value under
// it and returns true.
TEST(ListOfAttributesTest, IdsAreUniqueAndNeverListItems)
{
    ListOfAttributes oList;
    oList.AddAttribute(Attribute(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE), IntegerValue(1)));
    EXPECT_THROW(
        oList.AddAttribute(Attribute(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE), IntegerValue(2))),
        ExceptionDuplicateAttributeId);
    EXPECT_THROW(oList.AddAttribute(Attribute(ListOfValuesItemId(0), IntegerValue(2))),
                 ExceptionInappropriateAttributeId);
    EXPECT_THROW(oList.AddAttribute(std::unique_ptr<Attribute>()),
                 ExceptionInvalidAttributeOperationParamter);
    EXPECT_EQ(oList.GetNumberOfAttributes(), 1u);
    EXPECT_TRUE(oList.SetAttributeValue(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE), Int(3)));
    EXPECT_EQ(oList.GetAttribute(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE))
                  ->GetAttributeValuePtr()
                  ->GetAsCpssString()
                  .ToUtf8(),
              "3");
    const ListOfValues oOther;
    // An iterator belongs to one kind of list; that of a ListOfValues must be refused here, not
    // taken for one of this list's own.
    EXPECT_THROW(oList.Increment(*oOther.GetIterator()), ExceptionAttributeValueTypeMismatch);
}

// The lookalike has the same id and an equal value but another address. Deletion goes by address,
// so nothing is removed until the call gets the pointer that the list itself returns.
TEST(ListOfAttributesTest, DeleteByPointerRemovesOnlyThatObject)
{
    ListOfAttributes oList;
    oList.SetAttributeValue(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE), Int(1));
    const Attribute oLookalike(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE), IntegerValue(1));
    oList.DeleteAttribute(&oLookalike);
    EXPECT_EQ(oList.GetNumberOfAttributes(), 1u);
    oList.DeleteAttribute(oList.GetAttribute(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE)));
    EXPECT_TRUE(oList.IsEmpty());
}

// An unspecified element counts as absent when the other side lacks its id, but it differs from a
// specified one under the same id, and two unspecified ones are equal whatever they carry. Each
// case runs in both directions, so a comparison that walks the elements of one side only would
// miss the extras of the other.
TEST(ListOfAttributesTest, UnspecifiedAttributesOfOneSideDoNotBreakEquality)
{
    const auto fnList = [](std::initializer_list<std::pair<std::int32_t, bool>> aElements)
    {
        ListOfAttributes oList;
        for (const auto& [i, fSpecified] : aElements)
            oList.SetAttributeValue(F(i), Int(i, fSpecified));
        return oList;
    };
    ListOfAttributes oNested;
    // `oNested` is cloned once with 1 and once with 2 inside, so the two collections under feature
    // 20 differ only one level down. The clone has to be deep, or the later change could reach the
    // first collection.
    oNested.SetAttributeValue(F(DataModelIds::FEAT_Y_IMAGE_SHIFT), Int(1));
    ListOfAttributes oWithCollection = fnList({{10, true}});
    oWithCollection.SetAttributeValue(F(20), oNested.Clone());
    ListOfAttributes oOtherCollection = fnList({{10, true}});
    oNested.SetAttributeValue(F(DataModelIds::FEAT_Y_IMAGE_SHIFT), Int(2));
    oOtherCollection.SetAttributeValue(F(20), oNested.Clone());
    // Under the same id one side holds the number 11 and the other the text 11, which read alike
    // as text, so the kinds of the values must decide.
    ListOfAttributes oOtherKind = fnList({{10, true}});
    oOtherKind.SetAttributeValue(F(DataModelIds::FEAT_VDRV_MS_TRUE_TYPE_OPT),
                                 std::make_unique<StringValue>(CVString(u"11")));

    const struct
    {
        const char* pszCase;
        ListOfAttributes oFirst;
        ListOfAttributes oSecond;
        AttributeIdIgnoreList voIgnore;
        bool fEqual;
    } s_aCases[] = {
        {"the same elements",
         fnList({{10, true}, {11, true}}),
         fnList({{11, true}, {10, true}}),
         {},
         true},
        {"one extra unspecified element",
         fnList({{10, true}, {11, false}}),
         fnList({{10, true}}),
         {},
         true},
        {"one extra specified element",
         fnList({{10, true}, {11, true}}),
         fnList({{10, true}}),
         {},
         false},
        {"an extra specified element that is ignored",
         fnList({{10, true}, {11, true}}),
         fnList({{10, true}}),
         {SharedAttributeIdPtr(new FeatureId(F(DataModelIds::FEAT_VDRV_MS_TRUE_TYPE_OPT)))},
         true},
        {"unspecified on one side, specified on the other",
         fnList({{10, false}}),
         fnList({{10, true}}),
         {},
         false},
        {"both unspecified with other payloads",
         fnList({{10, false}}),
         []
         {
             ListOfAttributes o;
             o.SetAttributeValue(F(10), Int(99, false));
             return o;
         }(),
         {},
         true},
        {"the same id with values of other kinds",
         fnList({{10, true}, {11, true}}),
         oOtherKind,
         {},
         false},
        {"nested collections that differ", oWithCollection, oOtherCollection, {}, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(oCase.oFirst.IsEqualIgnoringIds(oCase.oSecond, oCase.voIgnore, true),
                  oCase.fEqual);
        EXPECT_EQ(oCase.oSecond.IsEqualIgnoringIds(oCase.oFirst, oCase.voIgnore, true),
                  oCase.fEqual);
    }
}

// A shallow clone must share its attributes with the source, while a deep one has its own. The
// change is made on the Attribute object and not through the list, because that object is what the
// two are meant to have in common.
TEST(ListOfAttributesTest, AShallowCloneSeesChangesMadeThroughItsSource)
{
    ListOfAttributes oList;
    oList.SetAttributeValue(F(10), Int(1));
    const std::unique_ptr<AttributeValue> poShallow = oList.ShallowClone();
    const std::unique_ptr<AttributeValue> poDeep = oList.Clone();
    oList.GetAttribute(F(10))->SetAttributeValue(Int(2));
    EXPECT_EQ(static_cast<ListOfAttributes&>(*poShallow)
                  .GetAttribute(F(10))
                  ->GetAttributeValuePtr()
                  ->GetAsCpssString()
                  .ToUtf8(),
              "2");
    EXPECT_EQ(static_cast<ListOfAttributes&>(*poDeep)
                  .GetAttribute(F(10))
                  ->GetAttributeValuePtr()
                  ->GetAsCpssString()
                  .ToUtf8(),
              "1");
    EXPECT_FALSE(poDeep->IsEqual(oList));
}

// The caller's id goes in as 7 and comes back as 1, the place behind the one element present. In a
// ListOfAttributes the feature id is the key instead, and the list returned is the very object
// stored under it.
TEST(ListValueTest, AddListAttributeGivesTheCallersItemIdItsPlace)
{
    ListOfValues oList;
    oList.AddAttributeValue(std::make_unique<ListOfAttributes>());
    ListOfValuesItemId oId(7);
    ListValue& oAdded = oList.AddListAttribute(oId, AVTE_LISTOFATTRIBUTES);
    EXPECT_EQ(oId.GetItemIndex(), 1u);
    // A value in a list has the attribute that holds it as its transactor, which is how the new
    // list is matched to its element.
    EXPECT_EQ(oAdded.GetTransactor(), oList.GetAttributeByIndex(1));
    EXPECT_THROW(oList.AddListAttribute(oId, AVTE_INTEGER), ExceptionAttributeValueTypeMismatch);
    EXPECT_EQ(oList.GetNumberOfAttributes(), 2u);

    ListOfAttributes oCollection;
    FeatureId oFeature(F(DataModelIds::FEAT_VDRV_MS_UNI_PRINT_OPT));
    ListValue& oNested = oCollection.AddListAttribute(oFeature, AVTE_LISTOFVALUES);
    EXPECT_EQ(oNested.GetAttributeValueType(), AVTE_LISTOFVALUES);
    EXPECT_EQ(oCollection.GetAttribute(oFeature)->GetAttributeValuePtr(), &oNested);
}

}  // namespace

// Readers of a whole list take its elements in one pass, appended or
// visited: the same elements in the same order as the iterator visits, after
// deletions too.
TEST(ListValueTest, AppendedAndVisitedElementsFollowTheIteratorsOrder)
{
    ListOfAttributes oAttributes;
    for (std::int32_t i = 2; i < 300; i += 7)
        oAttributes.SetAttributeValue(F(i), Int(i));
    oAttributes.DeleteAttribute(oAttributes.GetAttribute(F(DataModelIds::FEAT_VDRV_MS_COLOR_MODE)));
    ListOfValues oValues;
    for (std::int32_t i = 0; i < 5; ++i)
        oValues.AddAttributeValue(Int(i));
    // Deleting index 1 leaves 0, 2, 3, 4, so the order is also checked after elements have moved
    // up.
    oValues.DeleteAttribute(oValues.GetAttributeByIndex(1));
    const ListOfValues oEmpty;
    // The casts give the three pointers one common type, without which the braced list has no
    // element type to deduce. The empty list checks that nothing is appended or visited.
    for (const ListValue* poList :
         {static_cast<const ListValue*>(&oAttributes), static_cast<const ListValue*>(&oValues),
          static_cast<const ListValue*>(&oEmpty)})
    {
        // The leading null stands for content the caller already has: an AppendElements that
        // cleared or overwrote the vector would lose it, and the comparison would fail.
        std::vector<const Attribute*> vpoIterated{nullptr};
        for (auto poIterator = poList->GetIterator(); poList->IsValid(*poIterator);
             poList->Increment(*poIterator))
            vpoIterated.push_back(poList->GetAttribute(*poIterator));
        // Appended behind what the vector holds already.
        std::vector<const Attribute*> vpoAppended{nullptr};
        poList->AppendElements(vpoAppended);
        EXPECT_EQ(vpoAppended, vpoIterated);
        std::vector<const Attribute*> vpoVisited{nullptr};
        poList->ForEachAttribute([&vpoVisited](const Attribute& o) { vpoVisited.push_back(&o); });
        EXPECT_EQ(vpoVisited, vpoIterated);
    }
}
