#include "datamodel/attributes/listofvaluessettingsreference.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/optionvalue.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

namespace
{

ValueId V(std::int32_t i)
{
    return ValueId(static_cast<DataModelIds::tagValueEnum>(i));
}

TEST(ListOfValuesSettingsReferenceTest, WalksTheValuesInListOrder)
{
    ListOfValues oList;
    oList.AddAttributeValue(
        std::make_unique<OptionValue>(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4)));
    oList.AddAttributeValue(
        std::make_unique<OptionValue>(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER)));
    const ListOfValuesSettingsReference oReference(&oList, false);
    std::vector<std::int32_t> viSeen;
    for (auto poIterator = oReference.GetIterator(); oReference.IsValid(*poIterator);
         oReference.Increment(*poIterator))
        viSeen.push_back(oReference.GetValue(*poIterator).GetValueEnum());
    EXPECT_EQ(viSeen, (std::vector<std::int32_t>{6436, 6430}));
    EXPECT_EQ(oReference.GetSize(), 2u);
    EXPECT_TRUE(oReference.IsValueIdInList(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER)));
    EXPECT_FALSE(oReference.IsValueIdInList(V(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_LEDGER)));
    EXPECT_EQ(oReference.GetSharedVectorOfValues()->size(), 2u);
    std::set<ValueId> oSet;
    oReference.GetSetOfValues(oSet);
    EXPECT_EQ(oSet.begin()->GetValueEnum(), 6430);
    EXPECT_EQ(oReference.GetCpssDisplayStringForValueList().ToUtf8(), "iso-a4, na-letter");

    // A copy views the same list.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
    const ListOfValuesSettingsReference oCopy(oReference);
    EXPECT_EQ(&oCopy.GetListOfValues(), &oList);
}

TEST(ListOfValuesSettingsReferenceTest, WithoutAListItViewsItsOwnEmptyOne)
{
    const ListOfValuesSettingsReference oDefault;
    EXPECT_EQ(oDefault.GetSize(), 0u);
    EXPECT_FALSE(oDefault.IsValid(*oDefault.GetIterator()));
    const ListOfValuesSettingsReference oNull(static_cast<const ListOfValues*>(nullptr), true);
    EXPECT_TRUE(oNull.GetFlag());
    EXPECT_TRUE(oNull.GetListOfValues().IsSpecified());
    ListOfValuesSettingsReference oCopy(oNull);
    EXPECT_NE(&oCopy.GetListOfValues(), &oNull.GetListOfValues());
    oCopy = oDefault;
    EXPECT_NE(&oCopy.GetListOfValues(), &oDefault.GetListOfValues());
    EXPECT_TRUE(oCopy.GetCpssDisplayStringForValueList().IsEmpty());
}

TEST(ListOfValuesSettingsReferenceTest, ASharedListIsKeptAlive)
{
    SharedPtr<ListOfValues> poList(new ListOfValues());
    poList->AddAttributeValue(std::make_unique<OptionValue>(FeatureId(DataModelIds::FEAT_JOB)));
    const ListOfValuesSettingsReference oReference(poList, false);
    poList.Reset();
    EXPECT_EQ(oReference.GetSize(), 1u);
    // An element that holds a feature has no value id.
    EXPECT_THROW(oReference.GetValue(*oReference.GetIterator()),
                 ExceptionAttributeValueTypeMismatch);
    std::vector<ValueId> voValues;
    oReference.GetVectorOfValues(voValues);
    EXPECT_TRUE(voValues.empty());
}

}  // namespace
