// The stapling capability over a real data model: a scripted printer (its
// finishing values, its installed output delivery unit and its model family)
// with the feature as a second data source, and the feature's unit test
// against the value lists.
#include "complugins/verticalfeatures/finishingverticalfeature.h"

#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace handlerstest;

constexpr auto FEAT_STAPLE = DataModelIds::FEAT_VDRV_DEVICE_STAPLE;
constexpr auto FEAT_INSTALLED = DataModelIds::FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL;
constexpr auto FEAT_UNIT = DataModelIds::FEAT_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL;
constexpr auto FEAT_FAMILY = DataModelIds::FEAT_VDRV_UNIVERSAL_DRIVER_MODELS;

ValueId Value(int i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

/// A printer of the given finishing values, with every unit value used below
/// and the three model families, set to the unit and family given.
ScriptedCapabilitiesSource Printer(std::vector<std::int32_t> viFinishings)
{
    // Feature 252 is absent from this script on purpose: the value the tests read can then come
    // only from the feature that joins the model as second data source. The unit 263 sits under
    // 926, while 144 and 574 are at the top level, so their paths differ in length.
    return ScriptedCapabilitiesSource({
        {Path({}), Capability::SupportedFeatures, {144, 926, 574}},
        {Path({FEAT_FINISHINGS}), Capability::Options, std::move(viFinishings)},
        {Path({FEAT_INSTALLED}), Capability::SupportedFeatures, {263}},
        {Path({FEAT_INSTALLED, FEAT_UNIT}),
         Capability::Options,
         {7788, 7787, 7789, 7793, 7799, 7800, 7802, 7803, 9890, 11060, 11061}},
        {Path({FEAT_FAMILY}), Capability::Options, {8840, 8841, 8843}},
    });
}

class StaplingCapabilityTest : public HandlersTest
{
protected:
    /// The model of the printer with the feature, then the unit and family
    /// set as the user interface would.
    int Staple(std::vector<std::int32_t> viFinishings, int iUnit, int iFamily)
    {
        // The source is held by the fixture because the model is handed a bare pointer to it.
        // Replacing it here destroys the previous one, so a model from an earlier call has to be
        // gone before this line runs.
        m_poSource = std::make_unique<ScriptedCapabilitiesSource>(Printer(std::move(viFinishings)));
        m_poModel = NewModel();
        std::vector<DataSource*> vpo{m_poSource.get(), &m_oFeature};
        m_poModel->PopulateFromSourceData(vpo, false);
        FeatureServices& oServices = m_poModel->GetFeatureServices();
        // Two separate changes, family first and unit second. The result is read after both, so
        // the state in between, the new family with the old unit, doesn't affect what is returned.
        oServices.GetOptionFeature(Path({FEAT_FAMILY}))->SetValue(Value(iFamily), true, false);
        oServices.GetOptionFeature(Path({FEAT_INSTALLED, FEAT_UNIT}))
            ->SetValue(Value(iUnit), true, false);
        return Current();
    }
    int Current()
    {
        // Reads 252 afresh from the current settings, so it shows the last value written there, or
        // the default 7721 if nothing was written.
        return static_cast<int>(m_poModel->GetFeatureServices()
                                    .GetOptionFeature(Path({FEAT_STAPLE}))
                                    ->GetValue()
                                    .GetValueEnum());
    }

    // Members are destroyed in reverse order: the model goes first, while the feature and the
    // scripted source it was populated from still exist. Keep the model last.
    FinishingVerticalFeature m_oFeature;
    std::unique_ptr<ScriptedCapabilitiesSource> m_poSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(StaplingCapabilityTest, TheUnitTheFinishingValuesAndTheFamilyDecide)
{
    // Holds one stapling value, 6254, among others. It is paired with units that must not staple,
    // to show that finishing values alone don't make a listed-out unit capable.
    const std::vector<std::int32_t> viStapling = {3, 6254, 4};
    // Holds no stapling value, though 6266 and 6290 lie right beside stapling ones. Paired with
    // units such as 7793 it shows that a listed unit staples without help from the finishing
    // values.
    const std::vector<std::int32_t> viPlain = {3, 4, 6266, 6290};
    const struct
    {
        const char* pszCase;
        std::vector<std::int32_t> viFinishings;
        int iUnit;
        int iFamily;
        int iStaple;
    } aCases[] = {
        {"a stapling unit", viPlain, 7793, 8841, 7720},
        {"the last of a range", viPlain, 7799, 8841, 7720},
        {"a unit between ranges", viStapling, 7800, 8841, 7721},
        {"a single-id row", viPlain, 9890, 8841, 7720},
        {"the last row", viPlain, 11060, 8841, 7720},
        {"past the last row", viStapling, 11061, 8841, 7721},
        {"no unit", viStapling, 7788, 8841, 7721},
        {"a catch tray", viStapling, 7789, 8841, 7721},
        {"installed, stapling finishings", viStapling, 7787, 8841, 7720},
        {"installed, 6285 alone", {6285}, 7787, 8841, 7720},
        {"installed, 6298 alone", {6298}, 7787, 8841, 7720},
        {"installed, no stapling finishing", viPlain, 7787, 8841, 7721},
        {"family m with a stapling unit", viPlain, 7793, 8840, 7721},
        {"family d with a stapling unit", viPlain, 7793, 8843, 7721},
        {"family m, installed, stapling finishings", viStapling, 7787, 8840, 7721},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(Staple(oCase.viFinishings, oCase.iUnit, oCase.iFamily), oCase.iStaple);
        // Drops the model before the next `Staple` call replaces its source.
        m_poModel.reset();
    }
}

// Walks one model through a chain of changes rather than building a new one for each state, so the
// values seen here come from notifications.
TEST_F(StaplingCapabilityTest, TheFeatureFollowsAChangedUnitBothWays)
{
    EXPECT_EQ(Staple({3}, 7793, 8841), 7720);
    FeatureServices& oServices = m_poModel->GetFeatureServices();
    oServices.GetOptionFeature(Path({FEAT_INSTALLED, FEAT_UNIT}))
        ->SetValue(Value(DataModelIds::VAL_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL_NOT_INSTALLED),
                   true, false);
    EXPECT_EQ(Current(), 7721);
    oServices.GetOptionFeature(Path({FEAT_FAMILY}))
        ->SetValue(Value(DataModelIds::VAL_VDRV_UPD_FAMILY_M), true, false);
    oServices.GetOptionFeature(Path({FEAT_INSTALLED, FEAT_UNIT}))
        ->SetValue(Value(DataModelIds::VAL_HCSS), true, false);
    EXPECT_EQ(Current(), 7721) << "family m never staples";
    // Only the family changes in this step, with the stapling unit already set. The move from 7721
    // to 7720 therefore proves that a family change by itself triggers the update.
    oServices.GetOptionFeature(Path({FEAT_FAMILY}))
        ->SetValue(Value(DataModelIds::VAL_VDRV_UPD_FAMILY_G), true, false);
    EXPECT_EQ(Current(), 7720);
}

TEST_F(StaplingCapabilityTest, TheFeatureIsAddedWithItsValuesAndDefault)
{
    // Called to build the model; its result is not needed. Unit 7788 doesn't staple, so the last
    // check expects 7721.
    Staple({3}, 7788, 8841);
    std::vector<ValueId> vo;
    m_poModel->GetFeatureServices().GetCapabilitiesManagerRef().GetOptions(Path({FEAT_STAPLE}), vo);
    ASSERT_EQ(vo.size(), 2u);
    EXPECT_EQ(vo[0].GetValueEnum(), 7720);
    EXPECT_EQ(vo[1].GetValueEnum(), 7721);
    EXPECT_EQ(Current(), 7721);
}

TEST(FinishingKindTest, TheValueListsOfTheFinisherTest)
{
    // Every row of the unit list, its neighbours outside it, and 7787 without
    // capabilities to read.
    const struct
    {
        int iFirst;
        int iLast;
    } aRows[] = {{7793, 7799},   {7803, 7805},   {7807, 7812},   {7815, 7815},   {7817, 7817},
                 {7820, 7820},   {7822, 7822},   {7824, 7825},   {7827, 7829},   {7864, 7866},
                 {7872, 7872},   {7874, 7875},   {7942, 7942},   {7944, 7944},   {7946, 7948},
                 {7951, 7951},   {7956, 7963},   {8886, 8893},   {8895, 8896},   {9890, 9890},
                 {10287, 10289}, {10292, 10293}, {10341, 10342}, {10609, 10609}, {11015, 11016},
                 {11059, 11060}};
    // Zero means that no row has been seen yet. It keeps the gap loop from running over everything
    // below 7793; the neighbour 7792 is checked on its own after the loop.
    int iPrevious = 0;
    for (const auto& oRow : aRows)
    {
        SCOPED_TRACE(oRow.iFirst);
        for (int i = oRow.iFirst; i <= oRow.iLast; ++i)
            EXPECT_TRUE(FinishingVerticalFeature::IsFinishingKindAvailable(i, nullptr)) << i;
        // Covers the ids between two rows. After 7793 to 7799 the next row starts at 7803, so
        // 7800, 7801 and 7802 must be refused.
        for (int i = iPrevious + 1; i < oRow.iFirst && iPrevious != 0; ++i)
            EXPECT_FALSE(FinishingVerticalFeature::IsFinishingKindAvailable(i, nullptr)) << i;
        iPrevious = oRow.iLast;
    }
    EXPECT_FALSE(FinishingVerticalFeature::IsFinishingKindAvailable(7792, nullptr));
    EXPECT_FALSE(FinishingVerticalFeature::IsFinishingKindAvailable(11061, nullptr));
    EXPECT_FALSE(FinishingVerticalFeature::IsFinishingKindAvailable(7787, nullptr));

    // Tests the edges of the stapling values: 6254 and 6265 with 6253 and 6266 outside them, 6285
    // alone between 6284 and 6286, and 6291 and 6298 with 6290 and 6299 outside.
    for (int i : {6254, 6260, 6265, 6285, 6291, 6298})
        EXPECT_TRUE(FinishingVerticalFeature::IsStaplingFinishing(i)) << i;
    for (int i : {6253, 6266, 6284, 6286, 6290, 6299})
        EXPECT_FALSE(FinishingVerticalFeature::IsStaplingFinishing(i)) << i;
}

TEST(FinishingKindTest, TheProviderMakesTheFeatureInPlaceNine)
{
    DataSourceProviderWithDataSources oProvider;
    WorkflowDataSourceList vo;
    oProvider.GetDataSources(vo);
    // The cast gives null for an empty place as well as for an object of another class, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<FinishingVerticalFeature*>(
                  oProvider.GetDataSource(DataSourceProviderWithDataSources::DS_FINISHING)),
              nullptr);
}

}  // namespace
namespace
{

// Here the unit and family arrive as defaults while the model is populated, and no value is set
// afterwards. Since 252 defaults to 7721, the 7720 expected for unit 7793 shows that the feature
// also works out its value during the build.
TEST_F(StaplingCapabilityTest, TheConfiguredUnitCountsAsTheModelIsBuilt)
{
    for (const auto& [iUnit, iStaple] : {std::pair{7793, 7720}, std::pair{7788, 7721}})
    {
        SCOPED_TRACE(iUnit);
        m_poSource = std::make_unique<ScriptedCapabilitiesSource>(Printer({3}));
        // The capture needs its own initializer because `iUnit` is a structured binding, which
        // C++17 doesn't let a lambda capture by plain name.
        m_poSource->m_fnDefaults = [iUnit = iUnit](Settings& o)
        {
            o.SetOptionValue(Path({FEAT_INSTALLED, FEAT_UNIT}), Value(iUnit));
            o.SetOptionValue(Path({FEAT_FAMILY}), Value(DataModelIds::VAL_VDRV_UPD_FAMILY_G));
        };
        m_poModel = NewModel();
        std::vector<DataSource*> vpo{m_poSource.get(), &m_oFeature};
        m_poModel->PopulateFromSourceData(vpo, false);
        EXPECT_EQ(Current(), iStaple);
        m_poModel.reset();
    }
}

}  // namespace
