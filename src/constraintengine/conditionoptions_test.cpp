/*
 * Checks the options through their public interface: defaults of unset fields, joins, equality,
 * conversion of values, sharing and the dump text. Most expectations rest on the difference
 * between an unset field and one set to its default, which read alike through the interpreted
 * getters but differ in equality and in joins. Each test builds its own options, so the tests need
 * no fixture and no order. Changing a default, the order of the dump or the winner of a join has
 * to be matched here.
 */
#include "constraintengine/conditionoptions.h"

#include "constraintengine/valset.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using O = ConditionOptions;

TEST(ConditionOptionsTest, UnsetChoicesReadAsTheirDefaults)
{
    const O oDefault;
    // The pointer stays null while the next line reads a default from the same field: reading a
    // default does not store it.
    EXPECT_EQ(oDefault.GetTreatmentOfUnspecified().Get(), nullptr);
    EXPECT_EQ(oDefault.GetInterpretedTreatmentOfUnspecified(), O::AND_VALUE_IS_NOT_UNSPECIFIED);
    EXPECT_EQ(oDefault.GetInterpretedTreatmentOfUnspecifiedInSpecialPages(),
              O::USE_JOB_LEVEL_VALUE);
    EXPECT_EQ(oDefault.GetInterpretedTreatmentOfUnsupportedFeature(),
              O::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED);
    EXPECT_EQ(oDefault.GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues(),
              O::CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED);
    EXPECT_EQ(oDefault.GetInterpretedFeatureRelationBehavior(),
              O::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE);
    EXPECT_EQ(oDefault.GetInterpretedTreatmentOfMixedSizeValueEnum(),
              O::ENABLE_MIXED_SIZE_ASSERTION);
    EXPECT_EQ(oDefault.GetPreferredAlternateValue().Get(), nullptr);
}

TEST(ConditionOptionsTest, TheLeftChoiceWinsAJoinAndDifferentFieldsCombine)
{
    const O oTrue(O::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED);
    const O oFalse(O::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED);
    EXPECT_EQ((oTrue | oFalse).GetInterpretedTreatmentOfUnsupportedFeature(),
              O::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED);
    EXPECT_EQ((oFalse | oTrue).GetInterpretedTreatmentOfUnsupportedFeature(),
              O::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED);

    // Each operand leaves the other's field unset, so both choices survive. The left one has the
    // number 0, which would be lost if a join took 0 for unset.
    const O oBoth =
        O(O::DISABLE_MIXED_SIZE_ASSERTION) | O(O::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE);
    EXPECT_EQ(oBoth.GetInterpretedTreatmentOfMixedSizeValueEnum(), O::DISABLE_MIXED_SIZE_ASSERTION);
    EXPECT_EQ(oBoth.GetInterpretedFeatureRelationBehavior(),
              O::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE);

    // A chain keeps the first choice of each field.
    const O oChain = O(O::USE_UNSPECIFIED) | O(static_cast<std::int32_t>(5)) |
                     O(O::USE_JOB_LEVEL_VALUE) | O(static_cast<std::int32_t>(9));
    // The later USE_JOB_LEVEL_VALUE finds the field taken by USE_UNSPECIFIED, and 9 finds it taken
    // by 5. The integers between the two treatments do not disturb them, as each field is joined
    // on its own.
    EXPECT_EQ(oChain.GetInterpretedTreatmentOfUnspecifiedInSpecialPages(), O::USE_UNSPECIFIED);
    EXPECT_TRUE(oChain.GetPreferredAlternateValue()->IsEqual(IntegerValue(5)));
}

TEST(ConditionOptionsTest, EqualityLooksAtEveryField)
{
    EXPECT_TRUE(O() == O());
    EXPECT_FALSE(O(O::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE) ==
                 O(O::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE));
    // The treatments agree and only the right side has a value, so this covers the case of one
    // missing value.
    EXPECT_FALSE(O(O::USE_UNSPECIFIED) == (O(O::USE_UNSPECIFIED) | O(true)));
    // An explicitly chosen default is still a choice.
    EXPECT_FALSE(O() == O(O::AND_VALUE_IS_NOT_UNSPECIFIED));
    // No field is chosen twice, so swapping the operands makes no difference.
    EXPECT_TRUE((O(true) | O(O::USE_UNSPECIFIED)) == (O(O::USE_UNSPECIFIED) | O(true)));
}

TEST(ConditionOptionsTest, ValuesBecomeTheirAttributeValues)
{
    const O oSet(ValSet(6002, 6001));
    const auto* poList = dynamic_cast<const ListOfValues*>(oSet.GetPreferredAlternateValue().Get());
    // Stops the test here, since the lines below dereference the list and index into it.
    ASSERT_NE(poList, nullptr);
    ASSERT_EQ(poList->GetNumberOfAttributes(), 2u);
    // The set was given 6002 first, yet 6001 is expected at index 0: the list follows the order of
    // the set, not of the arguments.
    EXPECT_EQ(dynamic_cast<const OptionValue*>(poList->GetAttributeValueByIndex(0))
                  ->GetValueIdValue()
                  .GetValueEnum(),
              6001);
    const O oValue(DataModelIds::VAL_MIXED_SIZES);
    const auto* poOption =
        dynamic_cast<const OptionValue*>(oValue.GetPreferredAlternateValue().Get());
    ASSERT_NE(poOption, nullptr);
    EXPECT_EQ(poOption->GetValueIdValue().GetValueEnum(), 6732);
    EXPECT_TRUE(oValue.GetPreferredAlternateValue()->IsSpecified());
}

TEST(ConditionOptionsTest, SettingTheTreatmentIsSeenThroughEverySharer)
{
    SharedPtr<O> poShared(new O(O::USE_UNSPECIFIED));
    SharedPtr<O> poOtherHolder = poShared;
    // The treatment of unspecified was unset until now, so the setter also fills an empty field,
    // not just replaces a choice.
    poShared->SetTreatmentOfUnspecifiedEnum(O::OR_VALUE_IS_UNSPECIFIED);
    EXPECT_EQ(poOtherHolder->GetInterpretedTreatmentOfUnspecified(), O::OR_VALUE_IS_UNSPECIFIED);
    // A copy made before shares nothing that the setter changes afterwards.
    O oCopy(*poShared);
    // The copy shared the treatment with the original up to this call. It keeps the old choice
    // because the setter exchanges the original's pointer.
    poShared->SetTreatmentOfUnspecifiedEnum(O::AND_VALUE_IS_NOT_UNSPECIFIED);
    EXPECT_EQ(oCopy.GetInterpretedTreatmentOfUnspecified(), O::OR_VALUE_IS_UNSPECIFIED);
    EXPECT_TRUE(*oCopy.Clone() == oCopy);
}

TEST(ConditionOptionsTest, DumpListsTheSetChoicesInFieldOrder)
{
    // The joined row names its choices out of field order, so its text shows that the dump sorts
    // by field, not by join. The last row casts 7, which has no enumerator, and expects nothing,
    // not even the heading.
    const struct
    {
        O oOptions;
        const char16_t* pszDump;
    } s_aCases[] = {
        {O(), u""},
        {O(O::USE_UNSPECIFIED), u"Condition Options: USE_UNSPECIFIED, "},
        {O(O::DISABLE_MIXED_SIZE_ASSERTION), u""},
        {O(O::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE) | O(O::OR_VALUE_IS_UNSPECIFIED) |
             O(O::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED),
         u"Condition Options: OR_VALUE_IS_UNSPECIFIED, CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED, "
         u"FEATURE_RELATION_ONLY_SET_LEFT_FEATURE, "},
        {O(static_cast<O::TreatmentOfUnsupportedFeatureEnum>(7)), u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(&oCase - s_aCases);
        EXPECT_EQ(std::u16string(oCase.oOptions.GetDumpDisplayString(false)), oCase.pszDump);
    }
    // Only the heading and the closing separator are checked, which leaves the wording of the
    // value to its own class.
    const std::u16string sWithValue(O(true).GetDumpDisplayString(true));
    EXPECT_EQ(sWithValue.rfind(u"Condition Options: ", 0), 0u);
    EXPECT_EQ(sWithValue.substr(sWithValue.size() - 2), u", ");
}

}  // namespace
