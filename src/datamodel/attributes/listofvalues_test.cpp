/*
 * Exercises the list through its public calls, comparing the value texts in list order after each
 * edit. The helpers build integer and option values and short lists, and the text helper also
 * checks each element's id while it reads, so a test that compares texts tests the numbering too.
 * Two tests run a table of cases in a loop: one applies an edit to a new list per row, the other
 * compares two lists in both directions. The rest follow one list through a sequence of calls,
 * where later expectations depend on the state left by earlier ones.
 */
#include "datamodel/attributes/listofvalues.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevaluelesscomparison.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

std::unique_ptr<AttributeValue> Int(std::int32_t i)
{
    return std::make_unique<IntegerValue>(i);
}

// The cast lets a test pass a plain number as the enum value, so the option holds a `ValueId` and
// not a `FeatureId`; the feature extraction test relies on that difference.
std::unique_ptr<AttributeValue> Option(std::int32_t i)
{
    return std::make_unique<OptionValue>(ValueId(static_cast<DataModelIds::tagValueEnum>(i)));
}

ListOfValues Ints(std::initializer_list<std::int32_t> aiValues)
{
    ListOfValues oList;
    for (const std::int32_t i : aiValues)
        oList.AddAttributeValue(Int(i));
    // The class declares a copy constructor and so gets no implicit move. If the return is not
    // elided the elements are deep-copied, and the caller sees the same values and positions
    // either way.
    return oList;
}

// Each pointer owns its new object until a list takes the value over, which the tests observe
// through `OwnsObject`.
std::vector<SharedPtr<AttributeValue>> Shared(std::initializer_list<std::int32_t> aiValues)
{
    std::vector<SharedPtr<AttributeValue>> vpo;
    for (const std::int32_t i : aiValues)
        vpo.emplace_back(new IntegerValue(i));
    return vpo;
}

/// The values' texts in list order; every element's id must be its position.
std::vector<std::string> Texts(const ListOfValues& oList)
{
    std::vector<std::string> vs;
    for (std::uint32_t i = 0; i < oList.GetNumberOfAttributes(); ++i)
    {
        const Attribute* poElement = oList.GetAttributeByIndex(i);
        // The unchecked cast holds because the list refuses an attribute whose id is not a list
        // item id.
        const auto& oId = static_cast<const ListOfValuesItemId&>(poElement->GetAttributeId());
        // A non-fatal check, so the loop goes on and reports each wrong id along with the texts.
        EXPECT_EQ(oId.GetItemIndex(), i);
        vs.push_back(poElement->GetAttributeValuePtr()->GetAsCpssString().ToUtf8());
    }
    return vs;
}

TEST(ListOfValuesTest, EditsKeepThePositionsAsIds)
{
    const struct
    {
        const char* pszCase;
        std::function<void(ListOfValues&)> fnEdit;
        std::vector<std::string> vsExpected;
    } s_aCases[] = {
        {"delete the middle element",
         [](ListOfValues& o) { o.DeleteAttributeByIndex(1); },
         {"10", "30"}},
        {"delete the first element",
         [](ListOfValues& o) { o.DeleteAttributeByIndex(0); },
         {"20", "30"}},
        {"delete an element by pointer",
         [](ListOfValues& o) { o.DeleteAttribute(o.GetAttributeByIndex(2)); },
         {"10", "20"}},
        {"delete something that is no element",
         [](ListOfValues& o)
         {
             // The stranger carries id 0, the same as the element holding 10. The list must stay
             // whole, so the element to remove has to be found by address; matching by id would
             // drop the 10.
             const Attribute oStranger(ListOfValuesItemId(0), IntegerValue(1));
             o.DeleteAttribute(&oStranger);
         },
         {"10", "20", "30"}},
        {"swap the ends",
         [](ListOfValues& o) { o.SwapAttributesByIndex(0, 2); },
         {"30", "20", "10"}},
        {"swap with an index past the end does nothing",
         [](ListOfValues& o) { o.SwapAttributesByIndex(0, 3); },
         {"10", "20", "30"}},
        {"append a copy of an attribute with a stale id",
         [](ListOfValues& o) { o.AddAttribute(Attribute(ListOfValuesItemId(7), IntegerValue(5))); },
         {"10", "20", "30", "5"}},
        {"add if absent skips an equal value",
         [](ListOfValues& o)
         {
             EXPECT_EQ(o.AddAttributeValueIfAbsent(Int(20)), nullptr);
             EXPECT_NE(o.AddAttributeValueIfAbsent(Int(40)), nullptr);
         },
         {"10", "20", "30", "40"}},
        {"merge fewer than five values adds the new ones in their order",
         [](ListOfValues& o)
         {
             // Four values still take the comparison by equality. 40 is new, 20 is held, 5 is new,
             // and the second 40 equals the one just added, so 40 and 5 are appended in the order
             // given.
             auto vpo = Shared({40, 20, 5, 40});
             EXPECT_TRUE(o.MergeValues(vpo));
         },
         {"10", "20", "30", "40", "5"}},
        {"merge five values of which two exist adds three in order",
         [](ListOfValues& o)
         {
             // Five values take the path by order. 10 and 30 are held; the remaining 50, 45 and 15
             // are appended sorted, as 15, 45, 50.
             auto vpo = Shared({50, 10, 45, 30, 15});
             EXPECT_TRUE(o.MergeValues(vpo));
         },
         {"10", "20", "30", "15", "45", "50"}},
        {"merge of known values adds nothing",
         [](ListOfValues& o)
         {
             // Five values again, this time with repeats among them; each is already held, so the
             // result is false.
             auto vpo = Shared({30, 10, 20, 10, 30});
             EXPECT_FALSE(o.MergeValues(vpo));
         },
         {"10", "20", "30"}},
        {"shared values are appended without a duplicate test",
         [](ListOfValues& o)
         {
             auto vpo = Shared({10, 10});
             o.AddSharedAttributeValues(vpo);
             // The list now owns the value. The pointer still refers to it but must not delete it
             // when the vector goes out of scope.
             EXPECT_FALSE(vpo[0].OwnsObject());
         },
         {"10", "20", "30", "10", "10"}},
        {"sorting renumbers",
         [](ListOfValues& o)
         {
             o.SwapAttributesByIndex(0, 2);
             ListOfValues::RenumberedIds voPairs;
             EXPECT_TRUE(o.SortElements(AttributeValueLessComparison(), voPairs));
             // After the swap the list reads 30, 20, 10. Sorting moves 10 from position 2 to 0 and
             // 30 from 0 to 2, while 20 stays at 1 and is not reported.
             EXPECT_EQ(voPairs.size(), 2u);
         },
         {"10", "20", "30"}},
        {"removal through an iterator, then renumbering",
         [](ListOfValues& o)
         {
             auto poIterator = o.GetIterator();
             // This removal leaves the ids alone: 20 and 30 keep the ids 1 and 2. The iterator
             // then stands on the element that followed the removed one.
             o.DeleteAttribute(*poIterator);
             EXPECT_EQ(
                 o.GetAttribute(*poIterator)->GetAttributeValuePtr()->GetAsCpssString().ToUtf8(),
                 "20");
             // Without this call the id check in `Texts` would fail, as 20 would still have id 1
             // at position 0.
             o.RenumberItemIds();
         },
         {"20", "30"}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        ListOfValues oList = Ints({10, 20, 30});
        oCase.fnEdit(oList);
        EXPECT_EQ(Texts(oList), oCase.vsExpected);
    }
}

TEST(ListOfValuesTest, TheFirstElementFixesTheKindForGood)
{
    ListOfValues oList;
    EXPECT_EQ(oList.GetElementKind(), AVTE_UNSPECIFIED);
    oList.AddAttributeValue(Int(1));
    EXPECT_EQ(oList.GetElementKind(), AVTE_INTEGER);
    EXPECT_THROW(oList.AddAttributeValue(std::make_unique<StringValue>(CVString(u"x"))),
                 ExceptionAttributeValueTypeMismatch);
    EXPECT_EQ(oList.GetNumberOfAttributes(), 1u);
    oList.DeleteAllAttributes();
    EXPECT_EQ(oList.GetElementKind(), AVTE_INTEGER);
    // The list is empty here, yet a string is still refused because the kind outlives the
    // elements.
    EXPECT_THROW(oList.AddAttributeValue(std::make_unique<StringValue>(CVString(u"x"))),
                 ExceptionAttributeValueTypeMismatch);
    EXPECT_TRUE(oList.IsEmpty());
}

TEST(ListOfValuesTest, WrongArgumentsAreRefusedAndChangeNothing)
{
    ListOfValues oList = Ints({1, 2});
    EXPECT_THROW(oList.AddAttributeValue(nullptr), ExceptionInvalidAttributeOperationParamter);
    EXPECT_THROW(oList.AddAttribute(std::unique_ptr<Attribute>()),
                 ExceptionInvalidAttributeOperationParamter);
    EXPECT_THROW(oList.AddAttribute(Attribute(FeatureId(DataModelIds::FEAT_JOB), IntegerValue(3))),
                 ExceptionInappropriateAttributeId);
    EXPECT_THROW(oList.GetAttributeByIndex(2), ExceptionIndexOutOfBounds);
    EXPECT_THROW(oList.GetAttributeValueByIndex(2), ExceptionIndexOutOfBounds);
    EXPECT_THROW(oList.DeleteAttributeByIndex(2), ExceptionIndexOutOfBounds);
    // The find variant answers null for the same index at which the get variant throws.
    EXPECT_EQ(oList.FindAttributeByIndex(2), nullptr);
    const ListOfAttributes oOther;
    // An iterator from another kind of list raises an exception instead of counting as invalid.
    EXPECT_THROW(oList.IsValid(*oOther.GetIterator()), ExceptionAttributeValueTypeMismatch);
    auto vpo = Shared({5, 6, 7, 8, 9});
    // The string comes last, after five integers that would fit. The merge must refuse the whole
    // batch before taking any value, so the first pointer still owns its object afterwards.
    vpo.emplace_back(new StringValue(CVString(u"x")));
    EXPECT_THROW(oList.MergeValues(vpo), ExceptionAttributeValueTypeMismatch);
    EXPECT_TRUE(vpo[0].OwnsObject());
    EXPECT_EQ(Texts(oList), (std::vector<std::string>{"1", "2"}));

    ListOfValues oEmpty;
    EXPECT_THROW(oEmpty.GetAttributeByIndex(0), ExceptionIndexOutOfBounds);
    EXPECT_EQ(oEmpty.FindAttributeByIndex(0), nullptr);
}

TEST(ListOfValuesTest, EqualityIgnoresTheOrderOfTheElements)
{
    const auto fnOptions = [](std::initializer_list<std::int32_t> ai)
    {
        ListOfValues oList;
        for (const std::int32_t i : ai)
            oList.AddAttributeValue(Option(i));
        return oList;
    };
    const auto fnUnspecified = [](std::int32_t i)
    {
        auto po = Int(i);
        // Clears the flag but leaves the number in place, so a set and an unset 5 differ in the
        // flag alone.
        po->SetIsSpecified(false);
        return po;
    };
    ListOfValues oMixedA;
    oMixedA.AddAttributeValue(Int(5));
    oMixedA.AddAttributeValue(fnUnspecified(5));
    oMixedA.AddAttributeValue(Int(1));
    ListOfValues oMixedB;
    oMixedB.AddAttributeValue(Int(1));
    oMixedB.AddAttributeValue(fnUnspecified(5));
    oMixedB.AddAttributeValue(Int(5));
    // Same count and same numbers as the first mixed list, but with the flag cleared on both 5s.
    // Equality has to pair elements one to one, flag included.
    ListOfValues oMixedC;
    oMixedC.AddAttributeValue(fnUnspecified(5));
    oMixedC.AddAttributeValue(fnUnspecified(5));
    oMixedC.AddAttributeValue(Int(1));
    // Emptied, but its element kind is still integer, while a fresh list has the unspecified kind;
    // that makes the two unequal.
    ListOfValues oEmptied = Ints({1});
    oEmptied.DeleteAllAttributes();
    ListOfValues oUnspecified;
    oUnspecified.SetIsSpecified(false);
    ListOfValues oOtherUnspecified = Ints({1, 2});
    oOtherUnspecified.SetIsSpecified(false);

    const struct
    {
        const char* pszCase;
        // Brace initialization of this aggregate extends the life of the temporary lists bound to
        // these references to that of the array. Building the rows through a constructor or a
        // function would leave them dangling.
        const ListOfValues& oFirst;
        const ListOfValues& oSecond;
        bool fEqual;
    } s_aCases[] = {
        {"options A, B and B, A", fnOptions({6430, 6436}), fnOptions({6436, 6430}), true},
        {"options A, B and A, A", fnOptions({6430, 6436}), fnOptions({6430, 6430}), false},
        {"integers in another order", Ints({3, 1, 2}), Ints({2, 3, 1}), true},
        {"another count", Ints({1, 2}), Ints({1, 2, 2}), false},
        {"a set and an unset 5 in any order", oMixedA, oMixedB, true},
        {"two unset 5s are not a set and an unset one", oMixedA, oMixedC, false},
        {"two fresh empty lists", ListOfValues(), ListOfValues(), true},
        {"a fresh empty list and an emptied list of integers", ListOfValues(), oEmptied, false},
        {"two unspecified lists whatever they hold", oUnspecified, oOtherUnspecified, true},
        {"an unspecified and a specified empty list", oUnspecified, ListOfValues(), false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(oCase.oFirst.IsEqual(oCase.oSecond), oCase.fEqual);
        // The reverse direction matters for rows such as A, B against A, A: every element of the
        // second occurs in the first, so a one-sided containment test would call them equal.
        EXPECT_EQ(oCase.oSecond.IsEqual(oCase.oFirst), oCase.fEqual);
    }
    // Comparing does not reorder.
    EXPECT_EQ(Texts(oMixedB), (std::vector<std::string>{"1", "5", "5"}));
}

TEST(ListOfValuesTest, ListsOfListsCompareByPosition)
{
    const auto fnNested = [](std::int32_t iFirst, std::int32_t iSecond)
    {
        ListOfValues oOuter;
        ListOfValues oA = Ints({iFirst});
        ListOfValues oB = Ints({iSecond});
        // The outer list stores a clone, so the local inner lists may go out of scope.
        oOuter.AppendAttributeValue(oA);
        oOuter.AppendAttributeValue(oB);
        return oOuter;
    };
    EXPECT_TRUE(fnNested(1, 2).IsEqual(fnNested(1, 2)));
    // Both sides hold the same inner lists, {1} and {2}, and differ in their order alone; a flat
    // list would compare equal here.
    EXPECT_FALSE(fnNested(1, 2).IsEqual(fnNested(2, 1)));
}

TEST(ListOfValuesTest, ClonesAreDeepAndShallowClonesShareTheElements)
{
    ListOfValues oList = Ints({1, 2});
    const std::unique_ptr<AttributeValue> poDeep = oList.Clone();
    const std::unique_ptr<AttributeValue> poShallow = oList.ShallowClone();
    // Replaces the value inside the existing element. The shallow clone holds that same element
    // and shows 99, while the deep clone has its own and keeps 1.
    oList.GetAttributeByIndex(0)->SetAttributeValue(Int(99));
    EXPECT_EQ(Texts(static_cast<ListOfValues&>(*poDeep)), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Texts(static_cast<ListOfValues&>(*poShallow)), (std::vector<std::string>{"99", "2"}));
    EXPECT_EQ(static_cast<ListOfValues&>(*poShallow).GetElementKind(), AVTE_INTEGER);
}

TEST(ListOfValuesTest, AssignReplacesTheElementsAndTheKind)
{
    ListOfValues oTarget = Ints({1});
    ListOfValues oSource;
    oSource.AddAttributeValue(std::make_unique<StringValue>(CVString(u"a")));
    // A value that is not a list is refused with false, not with an exception.
    EXPECT_FALSE(oTarget.Assign(IntegerValue(3)));
    EXPECT_TRUE(oTarget.Assign(oSource));
    // Assigning takes over the source's kind, so an integer list becomes a string list, which
    // adding an element could never do.
    EXPECT_EQ(oTarget.GetElementKind(), AVTE_STRING);
    EXPECT_EQ(Texts(oTarget), (std::vector<std::string>{"a"}));
    EXPECT_NE(oTarget.GetAttributeByIndex(0), oSource.GetAttributeByIndex(0));
}

TEST(ListOfValuesTest, ExtractFeatureIdsEmptiesAListOfFeatures)
{
    ListOfValues oFeatures;
    oFeatures.AddAttributeValue(
        std::make_unique<OptionValue>(FeatureId(DataModelIds::FEAT_MEDIA_COL)));
    oFeatures.AddAttributeValue(std::make_unique<OptionValue>(FeatureId(DataModelIds::FEAT_JOB)));
    FeatureIdPtrSet oSet;
    oFeatures.ExtractFeatureIds(oSet);
    EXPECT_TRUE(oFeatures.IsEmpty());
    // Fatal on failure, because the next check dereferences the first entry of the set.
    ASSERT_EQ(oSet.size(), 2u);
    // The job feature was added second but comes first, so the set's own ordering decides and not
    // the list's.
    EXPECT_EQ(FeatureIdPtrLess::GetEnum(*oSet.begin()), DataModelIds::FEAT_JOB);

    ListOfValues oValues;
    // Holds a value id, so the call must leave both this list and the two features already in the
    // set untouched.
    oValues.AddAttributeValue(Option(6430));
    oValues.ExtractFeatureIds(oSet);
    EXPECT_EQ(oValues.GetNumberOfAttributes(), 1u);
    EXPECT_EQ(oSet.size(), 2u);
}

TEST(ListOfValuesTest, ContainsSpecifiedValueLooksIntoUnspecifiedNestedLists)
{
    auto poUnset = Int(0);
    poUnset->SetIsSpecified(false);
    ListOfValues oOnlyUnset;
    oOnlyUnset.AddAttributeValue(std::move(poUnset));
    EXPECT_FALSE(oOnlyUnset.ContainsSpecifiedValue());

    ListOfValues oOuter;
    ListOfValues oInner = Ints({1});
    // The inner list itself is unspecified but holds a specified 1, and its clone in the outer
    // list keeps both. The search must descend despite the cleared flag.
    oInner.SetIsSpecified(false);
    oOuter.AppendAttributeValue(oInner);
    EXPECT_TRUE(oOuter.ContainsSpecifiedValue());
    // Empties the clone owned by the outer list; clearing `oInner` would have no effect on it.
    // With the 1 gone, nothing specified is left to find.
    static_cast<ListOfValues*>(oOuter.GetAttributeValueByIndex(0))->DeleteAllAttributes();
    EXPECT_FALSE(oOuter.ContainsSpecifiedValue());
}

}  // namespace
