// Tests of the capability views: what they copy when built, their index
// checks and their fallbacks.
#include "datamodel/featureref/optioncapability.h"

#include "constraintengine/istateinfomanager.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/featureref/listoffeaturescapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/rangecapability.h"
#include "datamodel/featureref/stringcapability.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace DataModelIds;

constexpr tagFeatureEnum FEAT_ORDER_COUNT = FEAT_MEDIA_ORDER_COUNT;
constexpr tagFeatureEnum FEAT_PRINT_VPIF = FEAT_VDRV_PRINT_VPIF;
constexpr tagFeatureEnum FEAT_SHEET_EMAIL = FEAT_CONFIRMATION_SHEET_EMAIL;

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

class CapabilityViewsTest : public ::testing::Test
{
protected:
    /// The job supports the features of the tests.
    CapabilityViewsTest()
    {
        FeatureIdList oTop;
        for (const tagFeatureEnum eFeature :
             {FEAT_COPIES, FEAT_SIDES, FEAT_ORDER_COUNT, FEAT_SHEET_EMAIL, FEAT_MEDIA_COL})
            oTop.AddFeature(eFeature);
        Capabilities().AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oTop, false);
    }

    CapabilitiesManager& Capabilities() { return m_oModel.m_oCapabilities; }
    template <class View>
    View Make(const FeatureIdWithContext& oPath)
    {
        return View(oPath, Capabilities(), Capabilities(), nullptr);
    }

    TestDataModel m_oModel;
};

TEST_F(CapabilityViewsTest, OptionViewIsASnapshotWithEveryValueEnabled)
{
    const FeatureIdWithContext oSides = Path({FEAT_SIDES});
    Capabilities().AddOptionsCapability(
        oSides, {Value(FEAT_SIDES, u"one-sided"), Value(FEAT_SIDES, u"two-sided-long-edge")},
        false);
    const OptionCapability oView = Make<OptionCapability>(oSides);
    Capabilities().AddOptionsCapability(oSides, {Value(FEAT_SIDES, u"one-sided")}, false);

    ASSERT_EQ(oView.GetNumberOfValues(), 2);
    EXPECT_TRUE(oView.ValueIsSupported(Value(FEAT_SIDES, u"two-sided-long-edge")));
    EXPECT_FALSE(oView.ValueIsSupported(Value(FEAT_SIDES, u"two-sided-short-edge")));
    for (unsigned int u = 0; u < 2; ++u)
        EXPECT_FALSE(oView.GetOptionWithState(u).GetInterpretedState().IsDisabled());
    EXPECT_TRUE(oView.GetCombinedOptionInfoButtonMsg().IsEmpty());
    EXPECT_TRUE(oView.GetCombinedOptionCbrButtonMsg().IsEmpty());
    EXPECT_THROW(oView.GetOptionWithState(2), ExceptionIndexOutOfBounds);
    EXPECT_EQ(Make<OptionCapability>(oSides).GetNumberOfValues(), 1);
    EXPECT_EQ(Make<OptionCapability>(Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})).GetNumberOfValues(),
              0);
}

TEST_F(CapabilityViewsTest, CollectionViewCountsMembersSetBySet)
{
    FeatureIdList oMembers;
    oMembers.AddFeature(FEAT_MEDIA_TYPE);
    oMembers.AddFeature(FEAT_MEDIA_COLOR);
    Capabilities().AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}), oMembers, false);
    const ListOfFeaturesCapability oView = Make<ListOfFeaturesCapability>(Path({FEAT_MEDIA_COL}));
    ASSERT_EQ(oView.GetNumberOfFeatures(), 2u);
    // The sets keep their features in number order: media-color (174) first.
    EXPECT_EQ(oView.GetFeatureId(0).GetFeatureEnum(), FEAT_MEDIA_COLOR);
    EXPECT_EQ(oView.GetFeatureId(1).GetFeatureEnum(), FEAT_MEDIA_TYPE);
    EXPECT_THROW(oView.GetFeatureId(2), ExceptionIndexOutOfBounds);
    EXPECT_TRUE(oView.IsSupported(FeatureId(FEAT_MEDIA_TYPE)));
    EXPECT_FALSE(oView.IsSupported(FeatureId(FEAT_ORDER_COUNT)));
    // "vdrv-print-vpif" is not supported: no member takes part in the job ticket.
    for (const tagFeatureEnum eMember : {FEAT_MEDIA_TYPE, FEAT_MEDIA_COLOR})
    {
        SCOPED_TRACE(eMember);
        EXPECT_FALSE(oView.IsLoadedFromVpif(FeatureId(eMember)));
        EXPECT_FALSE(oView.IsSavedInVpif(FeatureId(eMember)));
        EXPECT_FALSE(oView.IsPrintedInVpif(FeatureId(eMember)));
    }
    // A later change of the capabilities does not reach the view.
    Capabilities().AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                        FeatureId(FEAT_ORDER_COUNT), true);
    EXPECT_FALSE(oView.IsSupported(FeatureId(FEAT_ORDER_COUNT)));
}

TEST_F(CapabilityViewsTest, CollectionViewNamesJobTicketMembersWhenPrintVpifIsSupported)
{
    Capabilities().AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                        FeatureId(FEAT_PRINT_VPIF), true);
    Capabilities().AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                        FeatureId(FEAT_MEDIA_TYPE), true);
    const ListOfFeaturesCapability oView = Make<ListOfFeaturesCapability>(Path({FEAT_MEDIA_COL}));
    // media-type takes part in printing, export and import (participation 48).
    EXPECT_TRUE(oView.IsLoadedFromVpif(FeatureId(FEAT_MEDIA_TYPE)));
    EXPECT_TRUE(oView.IsSavedInVpif(FeatureId(FEAT_MEDIA_TYPE)));
}

TEST_F(CapabilityViewsTest, RangeViewFallsBackToTheWholeIntegerRange)
{
    const RangeCapability oNone = Make<RangeCapability>(Path({FEAT_COPIES}));
    ASSERT_EQ(oNone.GetNumberOfValues(), 1u);
    EXPECT_EQ(oNone.GetRangeValueByIndex(0),
              RangeOfInteger(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    EXPECT_THROW(oNone.GetRangeValueByIndex(1), ExceptionIndexOutOfBounds);

    Capabilities().AddIntegerRangeCapability(Path({FEAT_COPIES}), 9, 3);
    int iLower = 0;
    int iUpper = 0;
    Make<RangeCapability>(Path({FEAT_COPIES})).GetRangeValues(iLower, iUpper);
    EXPECT_EQ(iLower, 3);
    EXPECT_EQ(iUpper, 9);
}

TEST_F(CapabilityViewsTest, RangeViewOfSeveralRanges)
{
    Capabilities().AddListOfRangesCapability(Path({FEAT_ORDER_COUNT}),
                                             {RangeOfInteger(1, 5), RangeOfInteger(3, 10)}, false);
    const RangeCapability oView = Make<RangeCapability>(Path({FEAT_ORDER_COUNT}));
    EXPECT_EQ(oView.GetNumberOfValues(), 2u);
    EXPECT_EQ(oView.GetLargestAndSmallestRangeValues(), RangeOfInteger(1, 10));
    Dimension oLower;
    Dimension oUpper;
    oView.GetDimensionRangeValuesByIndex(oLower, oUpper, 1);
    EXPECT_DOUBLE_EQ(oLower.GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS), 3.0);
    EXPECT_DOUBLE_EQ(oUpper.GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS), 10.0);
    EXPECT_THROW(oView.GetDimensionRangeValuesByIndex(oLower, oUpper, 2),
                 ExceptionIndexOutOfBounds);
}

TEST_F(CapabilityViewsTest, StringViewLimitsComeFromTheIntegerRange)
{
    const FeatureIdWithContext oEmail = Path({FEAT_SHEET_EMAIL});
    const StringCapability oDefaults = Make<StringCapability>(oEmail);
    EXPECT_EQ(oDefaults.GetMinCharacters(), 0);
    EXPECT_EQ(oDefaults.GetMaxCharacters(), 1024);
    EXPECT_TRUE(oDefaults.GetSupportedCharacters().IsEmpty());
    Capabilities().AddIntegerRangeCapability(oEmail, 1, 64);
    Capabilities().AddSupportedCharactersCapability(oEmail, CVString(u"abc@."));
    const StringCapability oView = Make<StringCapability>(oEmail);
    EXPECT_EQ(oView.GetMinCharacters(), 1);
    EXPECT_EQ(oView.GetMaxCharacters(), 64);
    EXPECT_EQ(oView.GetSupportedCharacters(), CVString(u"abc@."));
}

/// Shows the feature disabled, its unspecified value with an info text, and
/// every value but the first disabled; it knows one state fewer than asked
/// when `m_fShort` is set.
class FakeStateInfoManager final : public IStateInfoManager
{
public:
    SharedPtr<InterpretedState> GetFeatureInterpretedState(
        const FeatureIdWithContext&) const override
    {
        return SharedPtr<InterpretedState>(new InterpretedState(true, CVString(u"f"), CVString()));
    }
    SharedPtr<InterpretedState> GetUnspecifiedInterpretedState(
        const FeatureIdWithContext&) const override
    {
        return SharedPtr<InterpretedState>(new InterpretedState(false, CVString(u"u"), CVString()));
    }
    void GetOptionInterpretedStates(const FeatureIdWithContext&,
                                    const std::vector<ValueId>& voValues,
                                    std::vector<InterpretedState>& voStates, bool, CVString& sInfo,
                                    CVString& sCbr) const override
    {
        const std::size_t uCount = m_fShort ? voValues.size() - 1 : voValues.size();
        for (std::size_t u = 0; u < uCount; ++u)
            voStates.emplace_back(u != 0, CVString(), CVString());
        sInfo = CVString(u"info");
        sCbr = CVString(u"restriction");
    }
    void AddOptionConstrAlias(const FeatureIdWithContext&, const ValueId&,
                              const FeatureIdWithContext&, const ValueId&) override
    {
    }

    bool m_fShort = false;
};

TEST_F(CapabilityViewsTest, ViewsTakeTheStatesOfTheStateInfoManager)
{
    const FeatureIdWithContext oSides = Path({FEAT_SIDES});
    Capabilities().AddOptionsCapability(
        oSides,
        {Value(FEAT_SIDES, u"one-sided"), Value(FEAT_SIDES, u"two-sided-long-edge"),
         Value(FEAT_SIDES, u"two-sided-short-edge")},
        false);
    FakeStateInfoManager oStates;
    for (const bool fShort : {false, true})
    {
        SCOPED_TRACE(fShort ? "one state short" : "a state per value");
        oStates.m_fShort = fShort;
        const OptionCapability oView(oSides, Capabilities(), Capabilities(), &oStates);
        EXPECT_TRUE(oView.GetInterpretedState().IsDisabled());
        EXPECT_EQ(oView.GetUnspecifiedInterpretedState().GetInfoBtnMsg(), CVString(u"u"));
        // Values and states are paired up to the shorter of the two lists.
        ASSERT_EQ(oView.GetNumberOfValues(), fShort ? 2 : 3);
        EXPECT_FALSE(oView.GetOptionWithState(0).GetInterpretedState().IsDisabled());
        EXPECT_TRUE(oView.GetOptionWithState(1).GetInterpretedState().IsDisabled());
        EXPECT_EQ(oView.GetCombinedOptionInfoButtonMsg(), CVString(u"info"));
        EXPECT_EQ(oView.GetCombinedOptionCbrButtonMsg(), CVString(u"restriction"));
    }
    // References hand their views the manager the capabilities carry.
    Capabilities().SetStateInfoManager(&oStates);
    oStates.m_fShort = false;
    const OptionFeatureRef oRef(m_oModel.GetFeatureRefComponents(), oSides);
    EXPECT_TRUE(oRef.GetOptionCapabilities()->GetInterpretedState().IsDisabled());
    Capabilities().SetStateInfoManager(nullptr);
}
}  // namespace
