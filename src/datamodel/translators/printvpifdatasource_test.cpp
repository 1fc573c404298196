// The print job-ticket data source with the real data model and engine.
#include "datamodel/translators/printvpifdatasource.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconditionmkii.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/translators/vcaptranslator_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vcaptest;

namespace
{

constexpr auto FEAT_PRINT_VPIF = static_cast<tagFeatureEnum>(286);
constexpr auto FEAT_REQUESTING_USER_NAME = static_cast<tagFeatureEnum>(82);
constexpr auto FEAT_INSERT_SHEET = static_cast<tagFeatureEnum>(200);
constexpr auto FEAT_MEDIA_COL_DATABASE = static_cast<tagFeatureEnum>(567);

/// The default of "vdrv-print-vpif" in a store: "true", "false", or
/// "unspecified".
std::string TicketIn(const Settings& oSettings)
{
    bool f = false;
    if (oSettings.GetBooleanValue(Path({FEAT_PRINT_VPIF}), f) != SETTING_SPECIFIED)
        return "unspecified";
    return f ? "true" : "false";
}

/// One definition as "<type>: trigger features > target features".
std::string Describe(const ConstraintMkIIDefinition& o)
{
    std::vector<FeatureId> voTrigger;
    std::vector<FeatureId> voTarget;
    o.GetTriggerCondition().GetParticipatingFeatureIds(voTrigger);
    o.GetTargetCondition().GetParticipatingFeatureIds(voTarget);
    std::string s = std::to_string(o.GetConstraintOptions().GetConstraintType()) + ":";
    for (const FeatureId& oFeature : voTrigger)
        s += " " + oFeature.GetUniqueName().ToUtf8();
    s += " >";
    for (const FeatureId& oFeature : voTarget)
        s += " " + oFeature.GetUniqueName().ToUtf8();
    return s;
}

/// A data model whose capabilities change one at a time (no population, so
/// every change reaches the source at once), with the source registered and
/// integrating; the engine has not started and keeps what it is handed.
class PrintVpifDataSourceTest : public testing::Test
{
protected:
    PrintVpifDataSourceTest()
    {
        m_oSource.RegisterForIntegrateSourceDataChanges(m_oModel.m_oModel);
        m_oSource.IntegrateSourceData(m_oModel.m_oModel);
        FeatureIdList oRoot;
        for (tagFeatureEnum e : {FEAT_COPIES, FEAT_SIDES, FEAT_MEDIA_TYPE})
            oRoot.AddFeature(e);
        Caps().AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
    }
    ~PrintVpifDataSourceTest() override
    {
        m_oSource.UnregisterForIntegrateSourceDataChanges(m_oModel.m_oModel);
    }

    ICapabilitiesIntegrator& Caps() { return m_oModel.m_oModel.GetCapabilitiesIntegrator(); }
    void Support(bool f)
    {
        if (f)
            Caps().AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                        FeatureId(FEAT_PRINT_VPIF), true);
        else
            Caps().RemoveFeatureCapability(Path({FEAT_PRINT_VPIF}));
    }
    void Sets(std::initializer_list<tagFeatureEnum> ae)
    {
        FeatureIdList o;
        for (tagFeatureEnum e : ae)
            o.AddFeature(e);
        Caps().AddListOfFeaturesSupportedCapability(Path({FEAT_PRINT_VPIF}), o, true);
    }
    std::string Default() { return TicketIn(m_oModel.Defaults()); }
    /// The definitions handed to the engine, in the order handed over.
    std::vector<std::string> Definitions()
    {
        auto& oEngine =
            dynamic_cast<ConstraintEngineMkII&>(m_oModel.m_oModel.GetConstraintsIntegrator());
        std::vector<std::string> vs;
        for (const auto& oEntry : oEngine.GetDefinitions())
            vs.push_back(Describe(*oEntry.second));
        return vs;
    }

    Model m_oModel;
    PrintVpifDataSource m_oSource;
};

TEST_F(PrintVpifDataSourceTest, SupportBeforeTheSetsGivesTrueAndTheSetsGiveFalse)
{
    EXPECT_EQ(Default(), "unspecified");
    Support(true);
    EXPECT_EQ(Default(), "true");
    EXPECT_TRUE(Definitions().empty());
    Sets({FEAT_INSERT_SHEET, FEAT_MEDIA_TYPE});
    EXPECT_EQ(Default(), "false");
    // In the order of the set ("media-type" 175 before "insert-sheet" 200).
    EXPECT_EQ(Definitions(), (std::vector<std::string>{
                                 "11: media-type > vdrv-print-vpif",
                                 "10: vdrv-one-or-more-inserts > vdrv-print-vpif",
                                 "11: media-type vdrv-one-or-more-inserts > vdrv-print-vpif",
                             }));
}

TEST_F(PrintVpifDataSourceTest, SetsBeforeSupportWaitForIt)
{
    Sets({FEAT_SIDES});
    EXPECT_TRUE(Definitions().empty());
    Support(true);
    EXPECT_EQ(Default(), "false");
    EXPECT_EQ(Definitions(), (std::vector<std::string>{"11: sides > vdrv-print-vpif",
                                                       "11: sides > vdrv-print-vpif"}));
}

TEST_F(PrintVpifDataSourceTest, ASecondBatchAddsTheNewFeaturesAndOneAllUnsetPreferenceOverAll)
{
    Support(true);
    Sets({FEAT_SIDES});
    Sets({FEAT_MEDIA_TYPE});
    // The first all-unset preference (over "sides" alone) is gone: with it,
    // "sides" set and "media-type" unset would pull the ticket both ways.
    EXPECT_EQ(Definitions(), (std::vector<std::string>{
                                 "11: sides > vdrv-print-vpif",
                                 "11: media-type > vdrv-print-vpif",
                                 "11: sides media-type > vdrv-print-vpif",
                             }));
    EXPECT_EQ(Default(), "false");
}

TEST_F(PrintVpifDataSourceTest, UserNamesAndCollectionsTakeNoPart)
{
    Support(true);
    Sets({FEAT_REQUESTING_USER_NAME, FEAT_MEDIA_COL_DATABASE});
    EXPECT_TRUE(Definitions().empty());
    Sets({FEAT_SIDES});
    EXPECT_EQ(Definitions(), (std::vector<std::string>{"11: sides > vdrv-print-vpif",
                                                       "11: sides > vdrv-print-vpif"}));
}

TEST_F(PrintVpifDataSourceTest, AHandChangeOfTheDefaultIsTurnedBack)
{
    Support(true);
    Sets({FEAT_SIDES});
    m_oModel.m_oModel.GetDefaultSettings()
        ->GetBooleanFeature(FeatureId(FEAT_PRINT_VPIF))
        .SetValue(true);
    EXPECT_EQ(Default(), "false");
}

TEST_F(PrintVpifDataSourceTest, LosingSupportLeavesTheDefaultUnspecifiedAndTheConstraints)
{
    Support(true);
    Sets({FEAT_SIDES});
    Support(false);
    EXPECT_EQ(Default(), "unspecified");
    EXPECT_EQ(Definitions().size(), 2u);
}

}  // namespace
