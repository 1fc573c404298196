#include "datamodel/attributes/supportedfeaturefunctions.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/settings/settings_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

using namespace settingstest;
using namespace DataModelIds;

TEST(SupportedFeatureFunctionsTest, ValuesAcrossItemsBecomeOneList)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    const FeatureIdWithContext oPath = Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_SIDES)});
    bool fFound = true;
    EXPECT_EQ(BuildSupportedFeaturesListForParent(oSettings, oPath, fFound).GetSize(), 0u);
    EXPECT_FALSE(fFound);

    for (int i = 0; i < 3; ++i)
        oSettings.SetOptionValue(
            Path({Feat(FEAT_INSERT_SHEET), Item(i), Feat(FEAT_SIDES)}),
            ValueId(static_cast<DataModelIds::tagValueEnum>(VAL_ONE_SIDED + (i == 2 ? 0 : i))));
    fFound = true;
    const ListOfValuesSettingsReference oReference =
        BuildSupportedFeaturesListForParent(oSettings, oPath, fFound);
    EXPECT_TRUE(fFound);
    EXPECT_EQ(oReference.GetSize(), 2u);
    EXPECT_TRUE(oReference.IsValueIdInList(ValueId(VAL_ONE_SIDED)));
    EXPECT_TRUE(oReference.GetListOfValues().IsSpecified());
}

TEST(SupportedFeatureFunctionsTest, BoundsCoverEveryKindThatHasANumber)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    std::int32_t iLow = 1;
    std::int32_t iHigh = 1;
    const FeatureIdWithContext oCopies =
        Path({Feat(FEAT_INSERT_SHEET), Item(0), Feat(FEAT_COPIES)});
    EXPECT_FALSE(CollectSupportedFeaturesForParent(oSettings, oCopies, iLow, iHigh));
    EXPECT_EQ(std::make_pair(iLow, iHigh), std::make_pair(1, 1));

    const std::uint32_t auCopies[] = {7, 3, 12};
    for (int i = 0; i < 3; ++i)
        oSettings.SetIntegerValue(Path({Feat(FEAT_INSERT_SHEET), Item(i), Feat(FEAT_COPIES)}),
                                  auCopies[i]);
    EXPECT_TRUE(CollectSupportedFeaturesForParent(oSettings, oCopies, iLow, iHigh));
    EXPECT_EQ(std::make_pair(iLow, iHigh), std::make_pair(3, 12));

    // A string gives 0 and its length.
    const FeatureIdWithContext oName = Path({Feat(FEAT_JOB_NAME)});
    oSettings.SetStringValue(oName, CVString(u"five!"));
    EXPECT_TRUE(CollectSupportedFeaturesForParent(oSettings, oName, iLow, iHigh));
    EXPECT_EQ(std::make_pair(iLow, iHigh), std::make_pair(0, 5));

    // A kind without a number leaves the bounds at their extremes.
    const FeatureIdWithContext oResolution = Path({Feat(FEAT_RESOLUTION)});
    oSettings.SetResolutionValue(oResolution, 600, 600, 3);
    EXPECT_TRUE(CollectSupportedFeaturesForParent(oSettings, oResolution, iLow, iHigh));
    EXPECT_EQ(iLow, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(iHigh, std::numeric_limits<std::int32_t>::min());
}

TEST(SupportedFeatureFunctionsTest, StatusFeaturesAreGroupedByTheirParentAndOthersPassedOver)
{
    // "administrator-location" (876) and "installable-options-change-counter"
    // are status features; "copies" and "sides" are not.
    const tagFeatureEnum eLocation = FEAT_ADMINISTRATOR_LOCATION;
    const tagFeatureEnum eCounter = FEAT_INSTALLABLE_OPTIONS_CHANGE_COUNTER;
    ASSERT_EQ(FeatureId(eLocation).GetStatusFlagEnum(), E_IS_STATUS);
    ASSERT_EQ(FeatureId(eCounter).GetStatusFlagEnum(), E_IS_STATUS);
    ASSERT_NE(FeatureId(FEAT_COPIES).GetStatusFlagEnum(), E_IS_STATUS);
    SetOfSettingIds oPaths;
    oPaths.InsertSetting(Path({Feat(FEAT_COVER_FRONT), Feat(eLocation)}));
    oPaths.InsertSetting(Path({Feat(FEAT_COPIES)}));
    oPaths.InsertSetting(Path({Feat(eCounter)}));
    oPaths.InsertSetting(Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}));
    oPaths.InsertSetting(Path({Feat(eLocation)}));
    oPaths.InsertSetting(Path({Feat(FEAT_SIDES)}));
    std::vector<std::pair<std::size_t, std::int32_t>> voSeen;  // parent length, feature
    NotifySupportedFeaturesByParentList(
        oPaths, [&](const SettingIdWithContext& oParent, const FeatureId& oFeature)
        { voSeen.emplace_back(oParent.GetNumberOfElements(), oFeature.GetFeatureEnum()); });
    const std::vector<std::pair<std::size_t, std::int32_t>> voExpected = {
        {0, std::min(eLocation, eCounter)}, {0, std::max(eLocation, eCounter)}, {1, eLocation}};
    EXPECT_EQ(voSeen, voExpected);
}
