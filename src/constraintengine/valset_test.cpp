/*
 * Checks ValSet from the outside: building it from enums and lists, its order, containment,
 * editing and the dump, and last the iterator's behaviour at the end. Several tests flatten a set
 * into plain numbers through one helper, so they check the ascending order along with the
 * contents. Numbers and named constants are mixed for the same enums: 5001 is the unspecified
 * value, 6001 is VAL_TRAPPING_OFF and 6732 is VAL_MIXED_SIZES. Each test builds its own objects,
 * so the tests do not depend on their order.
 */
#include "constraintengine/valset.h"

#include "constraintengine/valsetiterator.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<std::int32_t> Enums(const ValSet& oSet)
{
    std::vector<std::int32_t> viEnums;
    ValSetIterator oIterator = oSet.GetIterator();
    // HasMoreItems has to be asked before each step, because stepping past the last value throws.
    while (oIterator.HasMoreItems())
        viEnums.push_back(oIterator.GetItemThenIncrement().GetValueEnum());
    return viEnums;
}

TEST(ValSetTest, EnumListStopsAtTheFirstEndMarkerAndCollapsesRepeats)
{
    EXPECT_EQ(Enums(ValSet(5001, 6732)), (std::vector<std::int32_t>{5001, 6732}));
    EXPECT_EQ(Enums(ValSet(7365, 7363, 7364)), (std::vector<std::int32_t>{7363, 7364, 7365}));
    // The marker in first place ends the list before 7363 is reached.
    EXPECT_EQ(ValSet(-1, 7363).GetSize(), 0u);
    EXPECT_EQ(ValSet(5001, 6732, 6732).GetSize(), 2u);
    EXPECT_EQ(ValSet(5001, -1, 6732).GetSize(), 1u);
    // All 35 places are read.
    const ValSet oFull(6001, 6002, 6003, 6004, 6005, 6006, 6007, 6008, 6009, 6010, 6011, 6012, 6013,
                       6014, 6015, 6016, 6017, 6018, 6019, 6020, 6021, 6022, 6023, 6024, 6025, 6026,
                       6027, 6028, 6029, 6030, 6031, 6032, 6033, 6034, 6035);
    // The 35 enums are all different, so an argument left out of the constructor's list would
    // lower the count.
    EXPECT_EQ(oFull.GetSize(), 35u);
    EXPECT_TRUE(oFull.Contains(DataModelIds::VAL_VDRV_CUSTOM_VCD_15));
}

TEST(ValSetTest, OrderAndEqualityFollowTheAscendingEnums)
{
    // Each row gives two sets and the expected results of < and ==. In the fourth row 6001 against
    // 5001 decides at once, so the larger 7001 further on does not matter.
    const struct
    {
        ValSet oLeft;
        ValSet oRight;
        bool fLess;
        bool fEqual;
    } s_aCases[] = {
        {ValSet(), ValSet(5001), true, false},
        {ValSet(5001, 6001), ValSet(5001, 6002), true, false},
        {ValSet(5001, 6001), ValSet(5001, 6001, 7001), true, false},
        {ValSet(6001), ValSet(5001, 7001), false, false},
        {ValSet(7001, 5001), ValSet(5001, 7001), false, true},
        {ValSet(), ValSet(), false, true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(::testing::Message()
                     << oCase.oLeft.GetSize() << " vs " << oCase.oRight.GetSize());
        EXPECT_EQ(oCase.oLeft < oCase.oRight, oCase.fLess);
        EXPECT_EQ(oCase.oLeft == oCase.oRight, oCase.fEqual);
        if (oCase.fEqual)
        {
            // Together with the check of fLess above, this shows that neither of two equal sets is
            // less than the other.
            EXPECT_FALSE(oCase.oRight < oCase.oLeft);
        }
    }
}

TEST(ValSetTest, ContainmentAndCommonValuesTreatTheEmptyArgumentAsTheirRulesSay)
{
    const ValSet oEmpty;
    const ValSet oAb(6001, 6002);
    EXPECT_TRUE(oEmpty.Contains(oEmpty));
    EXPECT_TRUE(oAb.Contains(oEmpty));
    EXPECT_FALSE(oAb.AreAnyValuesCommon(oEmpty));
    EXPECT_FALSE(oEmpty.AreAnyValuesCommon(oAb));
    EXPECT_TRUE(oAb.Contains(ValSet(6002)));
    // The same argument, {6002, 6003}, fails here and passes in the next check: Contains needs all
    // of its values, AreAnyValuesCommon just one.
    EXPECT_FALSE(oAb.Contains(ValSet(6002, 6003)));
    EXPECT_TRUE(oAb.AreAnyValuesCommon(ValSet(6002, 6003)));
    EXPECT_FALSE(oEmpty.Contains(ValSet(6001)));
}

TEST(ValSetTest, EditsChangeOnlyWhatTheyName)
{
    ValSet oSet(6001, 6002);
    // 6009 is absent and the value added next is 6001, which is already present, so neither edit
    // may change the set.
    oSet.Erase(ValueId(static_cast<DataModelIds::tagValueEnum>(6009)));
    oSet.Add(ValueId(DataModelIds::VAL_TRAPPING_OFF));
    EXPECT_EQ(Enums(oSet), (std::vector<std::int32_t>{6001, 6002}));
    oSet.AddSet(ValSet(6003, 6001));
    EXPECT_EQ(Enums(oSet), (std::vector<std::int32_t>{6001, 6002, 6003}));
    oSet.RemoveSet(ValSet(6002, 6009));
    EXPECT_EQ(Enums(oSet), (std::vector<std::int32_t>{6001, 6003}));
    // From here the set is its own argument: adding must leave 6001 and 6003 in place, and
    // removing must empty the set.
    oSet.AddSet(oSet);
    EXPECT_EQ(oSet.GetSize(), 2u);
    oSet.RemoveSet(oSet);
    EXPECT_EQ(oSet.GetSize(), 0u);

    ValSet oCopy(6004);
    // Assignment replaces the contents, so 6004 must be gone and not merged with the new values.
    oCopy = ValSet(6005, 6006);
    EXPECT_EQ(Enums(oCopy), (std::vector<std::int32_t>{6005, 6006}));
    const SharedPtr<std::vector<ValueId>> poVector = oCopy.GetValuesAsVectorOfValueId();
    // An assertion that ends the test is needed here, since the next line indexes the second
    // element.
    ASSERT_EQ(poVector->size(), 2u);
    EXPECT_EQ((*poVector)[1].GetValueEnum(), 6006);
}

TEST(ValSetTest, ListsGiveTheirOptionValuesOrUnspecified)
{
    ListOfValues oList;
    // A newly built list counts as specified, so it gives no values at all instead of 5001.
    EXPECT_EQ(ValSet(oList).GetSize(), 0u) << "a specified empty list";
    oList.AddAttributeValue(std::make_unique<OptionValue>(ValueId(DataModelIds::VAL_MIXED_SIZES)));
    oList.AddAttributeValue(std::make_unique<OptionValue>(ValueId(DataModelIds::VAL_TRAPPING_OFF)));
    EXPECT_EQ(Enums(ValSet(oList)), (std::vector<std::int32_t>{6001, 6732}));
    // The two options are still in the list; the flag alone turns the result into 5001.
    oList.SetIsSpecified(false);
    EXPECT_EQ(Enums(ValSet(oList)), (std::vector<std::int32_t>{5001}));
}

TEST(ValSetTest, AnOptionHoldingAFeatureIsATypeMismatch)
{
    ListOfValues oList;
    oList.AddAttributeValue(std::make_unique<OptionValue>(FeatureId(DataModelIds::FEAT_JOB)));
    // The element is an OptionValue, so it passes the constructor's type test and the exception
    // comes from reading its value. The braces matter: with parentheses the statement would
    // declare a variable named oList.
    EXPECT_THROW(ValSet{oList}, ExceptionAttributeValueTypeMismatch);
}

TEST(ValSetTest, DumpNamesTheValuesInOrderBetweenBraces)
{
    EXPECT_EQ(std::u16string(ValSet().GetDumpDisplayString(false)), u"{}");
    const std::u16string sOne(ValSet(6001).GetDumpDisplayString(false));
    EXPECT_EQ(sOne.front(), u'{');
    EXPECT_EQ(sOne.back(), u'}');
    EXPECT_EQ(sOne.find(u", "), std::u16string::npos);
    const std::u16string sThree(ValSet(6003, 6001, 6002).GetDumpDisplayString(true));
    std::size_t uSeparators = 0;
    // Each search starts one place after the last hit, so every separator is counted once and the
    // loop ends at npos.
    for (std::size_t i = sThree.find(u", "); i != std::u16string::npos;
         i = sThree.find(u", ", i + 1))
        ++uSeparators;
    EXPECT_EQ(uSeparators, 2u);
    // Dropping the last character of sOne removes its closing brace and leaves the opening brace
    // and the name of 6001, which must also open the longer dump. The two dumps differ in
    // fVerbose, so this also needs the flag to leave the name unchanged.
    EXPECT_EQ(sThree.substr(0, sOne.size() - 1), sOne.substr(0, sOne.size() - 1))
        << "the smallest value comes first";
}

TEST(ValSetTest, IteratorPastTheEndThrows)
{
    const ValSet oEmpty;
    ValSetIterator oIterator = oEmpty.GetIterator();
    EXPECT_FALSE(oIterator.HasMoreItems());
    // A plain try block is used because the exception's own fields are checked, which EXPECT_THROW
    // does not allow.
    try
    {
        oIterator.GetItemThenIncrement();
        // Reached only when the call above returns, so a missing exception cannot pass unnoticed.
        ADD_FAILURE() << "no exception";
    }
    catch (const ExceptionIteratorOutOfBounds& oException)
    {
        EXPECT_TRUE(oException.GetExceptionMesage().IsEmpty());
        EXPECT_EQ(oException.GetExceptionLocationFunctionName(),
                  CVString(u"ValSetIterator::GetItemThenIncrement"));
        // The expected line is a fixed number, so the iterator has to go on reporting 58 even when
        // lines move in its source.
        EXPECT_EQ(oException.GetExceptionLocationLineNumber(), 58u);
    }
}

}  // namespace
