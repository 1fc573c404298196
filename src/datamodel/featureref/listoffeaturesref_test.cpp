// Tests of the list references: members of collections by feature and by
// relative path, the kind checks, defaults, and adding, deleting and moving
// list items.
#include "datamodel/featureref/listoffeaturesref.h"

#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

namespace
{
using namespace DataModelIds;

// Exercises collection and list references against a test data model that each test gets fresh
// from the fixture. Tests start at the root reference, go down to a member or a list, and check
// the resulting path, the reference class or the stored value. Kind errors are observed through a
// helper that turns the exception into the name of the throwing function, so an empty text means
// that nothing was thrown. The list tests build on their own earlier steps, so the order of
// statements within them matters.
constexpr tagFeatureEnum FEAT_OBJECT_TYPE = FEAT_CUSTOM_OBJECT_TYPE;      // list of options
constexpr tagFeatureEnum FEAT_COLOR_COLS = FEAT_ADJUST_CUSTOM_COLOR_COL;  // list of collections

// Features are pushed from the outermost level to the leaf, so the last one named is the setting
// the path stands for.
FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> aeFeatures)
{
    FeatureIdWithContext oPath;
    for (const tagFeatureEnum eFeature : aeFeatures)
        oPath.PushFeature(FeatureId(eFeature));
    return oPath;
}

ValueId Value(tagFeatureEnum eFeature, const char16_t* pszKeyword)
{
    return ValueId(FeatureId(eFeature), CVString(pszKeyword));
}

/// The function text of the exception `fnCall` raises, or an empty text.
template <class Fn>
CVString ThrowingFunction(Fn&& fnCall)
{
    // Only the kind exception is caught; any other passes through and fails the test instead of
    // looking like an empty result.
    try
    {
        fnCall();
    }
    catch (const ExceptionFeatureIsOfADifferentType& oException)
    {
        return oException.GetExceptionLocationFunctionName();
    }
    return CVString();
}

class ListReferencesTest : public ::testing::Test
{
protected:
    const FeatureRefComponents& Components() { return m_oModel.GetFeatureRefComponents(); }
    // The empty path stands for the job root. Each call makes a new reference on the same model,
    // so values written through one are visible through another.
    ListOfFeaturesRef Root() { return ListOfFeaturesRef(Components(), FeatureIdWithContext()); }

    TestDataModel m_oModel;
};

TEST_F(ListReferencesTest, GetFeatureReachesMediaMembersThroughMediaCol)
{
    const std::unique_ptr<FeatureRef> poSize = Root().GetFeature(FeatureId(FEAT_MEDIA_SIZE));
    EXPECT_EQ(poSize->GetFeatureRefType(), FEATURE_REF_LIST_OF_FEATURES);
    // Compares the whole path, because the class alone would not show whether the "media-col"
    // level was inserted.
    EXPECT_TRUE(
        poSize->GetFeatureIdWithContextRef().IsEqual(Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE})));
    // Typed access appends the member directly.
    EXPECT_TRUE(Root()
                    .GetOptionFeature(FeatureId(FEAT_MEDIA_TYPE))
                    .GetFeatureIdWithContextRef()
                    .IsEqual(Path({FEAT_MEDIA_TYPE})));
    // A non-media member is appended as it is.
    EXPECT_TRUE(Root()
                    .GetFeature(FeatureId(FEAT_COPIES))
                    ->GetFeatureIdWithContextRef()
                    .IsEqual(Path({FEAT_COPIES})));
}

// The list and the wildcard rows cover the two branches taken before the switch on syntax; the
// other rows go through the switch.
TEST_F(ListReferencesTest, GetFeatureMakesTheReferenceTheSyntaxNeeds)
{
    static const struct
    {
        tagFeatureEnum eFeature;
        FeatureRefEnum eKind;
    } s_aCases[] = {
        {FEAT_COPIES, FEATURE_REF_INTEGER_FEATURE},
        {FEAT_SIDES, FEATURE_REF_OPTION_FEATURE},
        {FEAT_CHARGE_NUMBER, FEATURE_REF_BYTES_FEATURE},
        {FEAT_OBJECT_TYPE, FEATURE_REF_LIST_OF_VALUES},
        {FEAT_MEDIA_COL, FEATURE_REF_LIST_OF_FEATURES},
        {FEAT_ANY, FEATURE_REF_OPTION_FEATURE},
    };
    for (const auto& oCase : s_aCases)
    {
        // Adds the feature's number to a failure message, since all rows share one expectation.
        SCOPED_TRACE(oCase.eFeature);
        EXPECT_EQ(Root().GetFeature(FeatureId(oCase.eFeature))->GetFeatureRefType(), oCase.eKind);
    }
}

TEST_F(ListReferencesTest, TypedMemberAccessOfAnotherSyntaxNamesTheOperation)
{
    const ListOfFeaturesRef oMediaCol = Root().GetListOfFeatures(FeatureId(FEAT_MEDIA_COL));
    // The exact name matters: it would change if the check moved out of the accessor into a common
    // helper.
    EXPECT_EQ(ThrowingFunction([&] { oMediaCol.GetIntegerFeature(FeatureId(FEAT_X_DIMENSION)); }),
              CVString(u"ListOfFeaturesRef::GetIntegerFeature"));
    EXPECT_EQ(ThrowingFunction([&] { Root().GetListOfValues(FeatureId(FEAT_SIDES)); }),
              CVString(u"ListOfFeaturesRef::GetListOfValues"));
    // The same member asked for in its own kind, which shows that the first failure came from the
    // accessor and not from the path.
    EXPECT_EQ(ThrowingFunction([&] { oMediaCol.GetDimensionFeature(FeatureId(FEAT_X_DIMENSION)); }),
              CVString());
    // A relative path that ends at an item of the list is no list.
    FeatureIdWithContext oItem = Path({FEAT_OBJECT_TYPE});
    // Now the path goes one step past the list, to its item 1.
    oItem.PushListOfValuesItemId(ListOfValuesItemId(1));
    EXPECT_EQ(ThrowingFunction([&] { Root().GetListOfValues(oItem); }),
              CVString(u"ListOfFeaturesRef::GetListOfValues"));
    EXPECT_EQ(ThrowingFunction([&] { Root().GetListOfValues(Path({FEAT_OBJECT_TYPE})); }),
              CVString());
}

TEST_F(ListReferencesTest, CollectionDefaults)
{
    const ListOfFeaturesRef oMediaCol = Root().GetListOfFeatures(FeatureId(FEAT_MEDIA_COL));
    // No default has been set yet, so this takes the branch that makes a new empty collection.
    const std::unique_ptr<AttributeValue> poEmpty = oMediaCol.GetDefaultAttributeValue();
    // Has to be an ASSERT: it leaves the test on another kind, before the static cast below relies
    // on it.
    ASSERT_EQ(poEmpty->GetAttributeValueType(), AVTE_LISTOFATTRIBUTES);
    EXPECT_EQ(static_cast<const ListOfAttributes&>(*poEmpty).GetNumberOfAttributes(), 0u);

    // With a default for a member, the collection's default holds it.
    m_oModel.GetStandardDefaults().SetOptionValue(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                                                  Value(FEAT_MEDIA_TYPE, u"stationery"));
    // The same reference is asked again and finds the new default, so a default must not be
    // remembered between calls.
    const std::unique_ptr<AttributeValue> poDefault = oMediaCol.GetDefaultAttributeValue();
    ASSERT_EQ(poDefault->GetAttributeValueType(), AVTE_LISTOFATTRIBUTES);
    EXPECT_EQ(static_cast<const ListOfAttributes&>(*poDefault).GetNumberOfAttributes(), 1u);
}

TEST_F(ListReferencesTest, RestoreToDefaultValueReplacesTheWholeCollection)
{
    m_oModel.GetStandardDefaults().SetValue(
        Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
        std::make_unique<OptionValue>(Value(FEAT_MEDIA_TYPE, u"stationery")));
    ListOfFeaturesRef oMediaCol = Root().GetListOfFeatures(FeatureId(FEAT_MEDIA_COL));
    // Made before the restore on purpose: reading through it afterwards shows that a reference
    // follows the store and keeps no value of its own.
    OptionFeatureRef oType = oMediaCol.GetOptionFeature(FeatureId(FEAT_MEDIA_TYPE));
    // Differs from the default, so that the last check can't pass unless the restore really wrote
    // something.
    oType.SetValue(Value(FEAT_MEDIA_TYPE, u"transparency"));
    oMediaCol.RestoreToDefaultValue();
    EXPECT_EQ(oType.GetValue(), Value(FEAT_MEDIA_TYPE, u"stationery"));
}

TEST_F(ListReferencesTest, ListItemsAreAddedDeletedAndMoved)
{
    ListOfValuesRef oList = Root().GetListOfValues(FeatureId(FEAT_OBJECT_TYPE));
    EXPECT_EQ(oList.GetNumItems(), 0u);
    EXPECT_EQ(oList.GetContainedFeatureRefType(), FEATURE_REF_OPTION_FEATURE);
    // The repeated "images" checks that a list keeps duplicates.
    const char16_t* apszValues[] = {u"images", u"text-and-graphics", u"images"};
    // Each new reference points just past the current end, and its write adds the item: lengths
    // run 1, 2, 3.
    for (const char16_t* pszValue : apszValues)
        oList.CreateOptionFeature().SetValue(Value(FEAT_OBJECT_TYPE, pszValue));
    ASSERT_EQ(oList.GetNumItems(), 3u);
    // The reference to the next item names index 3; a write makes the list longer.
    OptionFeatureRef oFourth = oList.CreateOptionFeature();
    SharedListOfValuesItemIdPtr poItem;
    // Reads the item id at the end of the path; asking for the reference has not made the list
    // longer yet.
    oFourth.GetFeatureIdWithContextRef().GetSetting(poItem);
    EXPECT_EQ(poItem->GetItemIndex(), 3u);
    oFourth.SetValue(Value(FEAT_OBJECT_TYPE, u"text-and-graphics"));
    EXPECT_EQ(oList.GetNumItems(), 4u);

    // The list is images, text-and-graphics, images, text-and-graphics before the swap, and
    // text-and-graphics, images, images, text-and-graphics after it.
    oList.SwapItems(ListOfValuesItemId(0), ListOfValuesItemId(1));
    EXPECT_EQ(oList.GetOptionFeature(0).GetValue(), Value(FEAT_OBJECT_TYPE, u"text-and-graphics"));
    EXPECT_EQ(oList.GetOptionFeature(1).GetValue(), Value(FEAT_OBJECT_TYPE, u"images"));
    // A swap with an index past the end changes nothing.
    oList.SwapItems(ListOfValuesItemId(0), ListOfValuesItemId(4));
    EXPECT_EQ(oList.GetOptionFeature(0).GetValue(), Value(FEAT_OBJECT_TYPE, u"text-and-graphics"));

    // An empty selection deletes nothing; it does not mean the whole list.
    oList.DeleteSpecificItems({});
    EXPECT_EQ(oList.GetNumItems(), 4u);
    // Indexes refer to the list as it was before the call. Removing 0 and 2 together leaves
    // images, text-and-graphics; removing 0 first and then 2 from the shortened list would leave
    // images twice.
    oList.DeleteSpecificItems({0, 2});
    ASSERT_EQ(oList.GetNumItems(), 2u);
    EXPECT_EQ(oList.GetOptionFeature(0).GetValue(), Value(FEAT_OBJECT_TYPE, u"images"));
    EXPECT_EQ(oList.GetOptionFeature(1).GetValue(), Value(FEAT_OBJECT_TYPE, u"text-and-graphics"));
    oList.DeleteItem(0u);
    ASSERT_EQ(oList.GetNumItems(), 1u);
    EXPECT_EQ(oList.GetOptionFeature(0).GetValue(), Value(FEAT_OBJECT_TYPE, u"text-and-graphics"));
    oList.DeleteAllItems();
    EXPECT_EQ(oList.GetNumItems(), 0u);
}

TEST_F(ListReferencesTest, ListChangesAreUndoneAsOneStepEach)
{
    // Recording must be on before the changes, or there would be no transaction to undo.
    m_oModel.RecordTransactions();
    ListOfValuesRef oList = Root().GetListOfValues(FeatureId(FEAT_OBJECT_TYPE));
    oList.CreateOptionFeature().SetValue(Value(FEAT_OBJECT_TYPE, u"images"));
    oList.CreateOptionFeature().SetValue(Value(FEAT_OBJECT_TYPE, u"text-and-graphics"));
    oList.DeleteItem(0u);
    ASSERT_EQ(oList.GetNumItems(), 1u);
    ASSERT_TRUE(m_oModel.CanUndo());
    // Takes back the deletion alone. The two additions are steps of their own, so both items are
    // there again, with "images" back at index 0.
    m_oModel.UndoLastTransaction();
    ASSERT_EQ(oList.GetNumItems(), 2u);
    EXPECT_EQ(oList.GetOptionFeature(0).GetValue(), Value(FEAT_OBJECT_TYPE, u"images"));
}

TEST_F(ListReferencesTest, ItemAccessChecksTheElementKind)
{
    const ListOfValuesRef oList = Root().GetListOfValues(FeatureId(FEAT_OBJECT_TYPE));
    // The list holds options, so the integer accessor throws in its own name even though there is
    // no item 0 yet.
    EXPECT_EQ(ThrowingFunction([&] { oList.GetIntegerFeature(0); }),
              CVString(u"ListOfValuesRef::GetIntegerFeature"));
    // The index is not checked against the length.
    EXPECT_EQ(ThrowingFunction([&] { oList.GetOptionFeature(17); }), CVString());
}

TEST_F(ListReferencesTest, AListOfCollectionsGivesCollectionReferences)
{
    const ListOfValuesRef oList = Root().GetListOfValues(FeatureId(FEAT_COLOR_COLS));
    EXPECT_EQ(oList.GetContainedFeatureRefType(), FEATURE_REF_LIST_OF_FEATURES);
    // No item exists at index 1; the class follows from the kind of the list's elements.
    const std::unique_ptr<FeatureRef> poItem = oList.GetFeature(1);
    EXPECT_EQ(poItem->GetFeatureRefType(), FEATURE_REF_LIST_OF_FEATURES);
    SharedListOfValuesItemIdPtr poItemId;
    poItem->GetFeatureIdWithContextRef().GetSetting(poItemId);
    // Stops the test before the pointer is used if the path carries no item id.
    ASSERT_NE(poItemId.Get(), nullptr);
    EXPECT_EQ(poItemId->GetItemIndex(), 1u);
}

TEST_F(ListReferencesTest, ListDefaultWithoutDefaultIsAnEmptySpecifiedList)
{
    const ListOfValuesRef oList = Root().GetListOfValues(FeatureId(FEAT_OBJECT_TYPE));
    const std::unique_ptr<AttributeValue> poDefault = oList.GetDefaultAttributeValue();
    ASSERT_EQ(poDefault->GetAttributeValueType(), AVTE_LISTOFVALUES);
    // An empty list still counts as a specified value, which the length check alone would not
    // show.
    EXPECT_TRUE(poDefault->IsSpecified());
    EXPECT_EQ(static_cast<const ListOfValues&>(*poDefault).GetNumberOfAttributes(), 0u);
}
}  // namespace
