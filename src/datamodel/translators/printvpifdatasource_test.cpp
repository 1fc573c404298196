// The print job-ticket data source with the real data model and engine.
#include "datamodel/translators/printvpifdatasource.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconditionmkii.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/translators/vcaptranslator_testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vcaptest;

namespace
{

constexpr auto FEAT_PRINT_VPIF = DataModelIds::FEAT_VDRV_PRINT_VPIF;
using DataModelIds::FEAT_INSERT_SHEET;
using DataModelIds::FEAT_MEDIA_COL_DATABASE;
using DataModelIds::FEAT_REQUESTING_USER_NAME;
constexpr auto FEAT_ONE_OR_MORE_INSERTS = DataModelIds::FEAT_VDRV_ONE_OR_MORE_INSERTS;
using DataModelIds::FEAT_HOLD_FOR_AUTHENTICATION;
constexpr auto VAL_STATIONERY = DataModelIds::VAL_MEDIA_TYPE_STATIONERY;
constexpr auto VAL_HOLD_NONE = DataModelIds::VAL_HOLD_FOR_AUTHENTICATION_NONE;
constexpr auto VAL_HOLD_USER_ID = DataModelIds::VAL_HOLD_FOR_AUTHENTICATION_USER_ID;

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

// ---- With the real population and engine ----------------------------------

/// Integration in steps: after each step the changes gathered so far are
/// delivered, as the model's own sources see them when they come after the
/// printer, and the default of "vdrv-print-vpif" is recorded.
class IntegrationSteps final : public DataSource
{
public:
    using Step = std::function<void(SourceDataIntegratorInterfaces&)>;

    IntegrationSteps(DataModelManager& oModel, std::vector<Step> voSteps)
        : m_poModel(&oModel), m_voSteps(std::move(voSteps))
    {
    }

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        Deliver();
        for (const Step& o : m_voSteps)
        {
            o(oInterfaces);
            Deliver();
            m_vsDefaults.push_back(TicketIn(
                m_poModel->GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_STANDARD)));
        }
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

    /// The default after each step.
    std::vector<std::string> m_vsDefaults;

private:
    void Deliver()
    {
        FeatureChangeObserverManager& oManager = m_poModel->GetFeatureChangeObserverManager();
        const int iDepth = oManager.GetNotificationDisableDepth();
        for (int i = 0; i < iDepth; ++i)
            oManager.EnableObserverNotification();
        for (int i = 0; i < iDepth; ++i)
            oManager.DisableObserverNotification();
    }

    DataModelManager* m_poModel;
    std::vector<Step> m_voSteps;
};

/// A printer whose job supports "sides", "media-type",
/// "vdrv-one-or-more-inserts", "hold-for-authentication", the user name and the media database; it
/// hands the rest of its integration to steps that run after the model's sources.
class SteppedPrinterSource final : public DataSource
{
public:
    using Step = IntegrationSteps::Step;

    SteppedPrinterSource(DataModelManager& oModel, std::vector<Step> voSteps)
        : m_oSteps(oModel, std::move(voSteps))
    {
    }

    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpo) override
    {
        vpo.push_back(&m_oSteps);
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (tagFeatureEnum e :
             {FEAT_SIDES, FEAT_MEDIA_TYPE, FEAT_ONE_OR_MORE_INSERTS, FEAT_HOLD_FOR_AUTHENTICATION,
              FEAT_REQUESTING_USER_NAME, FEAT_MEDIA_COL_DATABASE})
            oRoot.AddFeature(e);
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddOptionsCapability(Path({FEAT_SIDES}),
                                   {ValueId(VAL_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG)}, false);
        oCaps.AddOptionsCapability(Path({FEAT_MEDIA_TYPE}), {ValueId(VAL_STATIONERY)}, false);
        oCaps.AddOptionsCapability(Path({FEAT_HOLD_FOR_AUTHENTICATION}),
                                   {ValueId(VAL_HOLD_NONE), ValueId(VAL_HOLD_USER_ID)}, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

    IntegrationSteps m_oSteps;
};

SteppedPrinterSource::Step Support(bool f)
{
    return [f](SourceDataIntegratorInterfaces& o)
    {
        if (f)
            o.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
                FeatureIdWithContext(), FeatureId(FEAT_PRINT_VPIF), true);
        else
            o.GetCapabilitiesIntegrator().RemoveFeatureCapability(Path({FEAT_PRINT_VPIF}));
    };
}

SteppedPrinterSource::Step Sets(const std::vector<tagFeatureEnum>& ve)
{
    return [ve](SourceDataIntegratorInterfaces& o)
    {
        FeatureIdList oList;
        for (tagFeatureEnum e : ve)
            oList.AddFeature(e);
        o.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(Path({FEAT_PRINT_VPIF}),
                                                                           oList, true);
    };
}

/// The default of the ticket changed by hand.
SteppedPrinterSource::Step HandSet(bool f)
{
    return [f](SourceDataIntegratorInterfaces& o)
    { o.GetDefaultSettings()->GetBooleanFeature(FeatureId(FEAT_PRINT_VPIF)).SetValue(f); };
}

/// A data model populated with its own sources and the stepped printer; the
/// engine runs once the population is over.
class PrintVpifEngineTest : public testing::Test
{
protected:
    void Populate(std::vector<SteppedPrinterSource::Step> voSteps)
    {
        m_poPrinter = std::make_unique<SteppedPrinterSource>(m_oModel.m_oModel, std::move(voSteps));
        std::vector<DataSource*> vpo{m_poPrinter.get()};
        m_oModel.m_oModel.PopulateFromSourceData(vpo, true);
    }
    /// The ticket in the current settings, once the changes made to the
    /// store have been delivered to the engine.
    std::string Ticket()
    {
        m_oModel.m_oModel.NotifyObservers();
        return TicketIn(m_oModel.Current());
    }
    /// Sets a feature of the job, or unsets it: the switch of the inserts
    /// false, the hold "none", any other feature unspecified.
    void Set(tagFeatureEnum eFeature, bool fSet)
    {
        Settings& oCurrent = m_oModel.Current();
        const FeatureIdWithContext oPath = Path({eFeature});
        if (eFeature == FEAT_ONE_OR_MORE_INSERTS)
            oCurrent.SetBooleanValue(oPath, fSet);
        else if (eFeature == FEAT_HOLD_FOR_AUTHENTICATION)
            oCurrent.SetOptionValue(oPath, ValueId(fSet ? VAL_HOLD_USER_ID : VAL_HOLD_NONE));
        else if (!fSet)
            oCurrent.SetIsSpecified(oPath, false);
        else if (eFeature == FEAT_SIDES)
            oCurrent.SetOptionValue(oPath, ValueId(VAL_ONE_SIDED));
        else if (eFeature == FEAT_MEDIA_TYPE)
            oCurrent.SetOptionValue(oPath, ValueId(VAL_STATIONERY));
        else if (eFeature == FEAT_REQUESTING_USER_NAME)
            oCurrent.SetStringValue(oPath, CVString(u"alice"));
        else
            FAIL() << "no value for feature " << eFeature;
    }

    Model m_oModel;
    std::unique_ptr<SteppedPrinterSource> m_poPrinter;
};

TEST_F(PrintVpifEngineTest, TheDefaultFollowsSupportAndSetsDuringIntegration)
{
    struct Case
    {
        const char* pszName;
        std::vector<SteppedPrinterSource::Step> voSteps;
        std::vector<std::string> vsDefaults;
    };
    const Case aoCases[] = {
        {"support before the sets", {Support(true), Sets({FEAT_SIDES})}, {"true", "false"}},
        {"sets before support", {Sets({FEAT_SIDES}), Support(true)}, {"unspecified", "false"}},
        {"a second batch",
         {Support(true), Sets({FEAT_SIDES}), Sets({FEAT_MEDIA_TYPE})},
         {"true", "false", "false"}},
        {"only user names and collections",
         {Support(true), Sets({FEAT_REQUESTING_USER_NAME, FEAT_MEDIA_COL_DATABASE})},
         {"true", "false"}},
        {"a hand change before the sets", {Support(true), HandSet(false)}, {"true", "true"}},
        {"a hand change after the sets",
         {Support(true), Sets({FEAT_SIDES}), HandSet(true)},
         {"true", "false", "false"}},
        {"losing support",
         {Support(true), Sets({FEAT_SIDES}), Support(false)},
         {"true", "false", "unspecified"}},
        {"losing support, then a hand change",
         {Support(true), Sets({FEAT_SIDES}), Support(false), HandSet(true)},
         {"true", "false", "unspecified", "unspecified"}},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        Model oModel;
        SteppedPrinterSource oPrinter(oModel.m_oModel, o.voSteps);
        std::vector<DataSource*> vpo{&oPrinter};
        oModel.m_oModel.PopulateFromSourceData(vpo, true);
        EXPECT_EQ(oPrinter.m_oSteps.m_vsDefaults, o.vsDefaults);
        // The current settings start from the defaults.
        EXPECT_EQ(TicketIn(oModel.Current()), o.vsDefaults.back());
    }
}

TEST_F(PrintVpifEngineTest, WithoutSupportTheDefaultIsFalseAndUnspecified)
{
    // Read during the integration: the validation of the defaults at its end
    // drops the unsupported feature altogether.
    SettingStateEnum eState = SETTING_SPECIFIED;
    bool fValue = true;
    const SteppedPrinterSource::Step oRead = [&](SourceDataIntegratorInterfaces& o)
    {
        eState = o.GetAdvancedDefaultSettingsInterface()
                     .GetSettings(DEFAULT_SETTINGS_STANDARD)
                     .GetBooleanValue(Path({FEAT_PRINT_VPIF}), fValue);
    };
    Populate({Support(true), Sets({FEAT_SIDES}), HandSet(true), Support(false), oRead});
    EXPECT_EQ(eState, SETTING_UNSPECIFIED);
    EXPECT_FALSE(fValue);
}

TEST_F(PrintVpifEngineTest, ListedFeaturesSwitchTheTicketOnAndAllUnsetSwitchItOff)
{
    const std::vector<tagFeatureEnum> veSwitches{FEAT_SIDES, FEAT_ONE_OR_MORE_INSERTS,
                                                 FEAT_HOLD_FOR_AUTHENTICATION};
    Populate({Support(true), Sets({FEAT_SIDES, FEAT_INSERT_SHEET, FEAT_HOLD_FOR_AUTHENTICATION})});
    EXPECT_EQ(Ticket(), "false");
    for (const tagFeatureEnum e : veSwitches)
        Set(e, false);
    EXPECT_EQ(Ticket(), "false");
    for (const tagFeatureEnum e : veSwitches)
    {
        SCOPED_TRACE(e);
        Set(e, true);
        EXPECT_EQ(Ticket(), "true");
        Set(e, false);
        EXPECT_EQ(Ticket(), "false");
    }
    // Off only once every one of them is unset.
    for (const tagFeatureEnum e : veSwitches)
        Set(e, true);
    EXPECT_EQ(Ticket(), "true");
    for (std::size_t u = 0; u < veSwitches.size(); ++u)
    {
        SCOPED_TRACE(veSwitches[u]);
        Set(veSwitches[u], false);
        EXPECT_EQ(Ticket(), u + 1 < veSwitches.size() ? "true" : "false");
    }
}

TEST_F(PrintVpifEngineTest, AfterASecondBatchANewOrOnlyAnEarlierFeatureSwitchesTheTicketOn)
{
    Populate({Support(true), Sets({FEAT_SIDES}), Sets({FEAT_MEDIA_TYPE})});
    EXPECT_EQ(Ticket(), "false");
    Set(FEAT_MEDIA_TYPE, true);
    EXPECT_EQ(Ticket(), "true");
    Set(FEAT_MEDIA_TYPE, false);
    EXPECT_EQ(Ticket(), "false");
    Set(FEAT_SIDES, true);
    EXPECT_EQ(Ticket(), "true");
    // With only the feature of the first batch set, the new feature going
    // back to unset must not switch the ticket off: a preference over the
    // second batch alone would.
    Set(FEAT_MEDIA_TYPE, true);
    Set(FEAT_MEDIA_TYPE, false);
    EXPECT_EQ(Ticket(), "true");
    Set(FEAT_SIDES, false);
    EXPECT_EQ(Ticket(), "false");
}

TEST_F(PrintVpifEngineTest, UserNamesAndCollectionsTakeNoPart)
{
    Populate(
        {Support(true), Sets({FEAT_REQUESTING_USER_NAME, FEAT_MEDIA_COL_DATABASE, FEAT_SIDES})});
    EXPECT_EQ(Ticket(), "false");
    Set(FEAT_REQUESTING_USER_NAME, true);
    EXPECT_EQ(Ticket(), "false");
    Set(FEAT_SIDES, true);
    EXPECT_EQ(Ticket(), "true");
    // The user name set does not keep the ticket on.
    Set(FEAT_SIDES, false);
    EXPECT_EQ(Ticket(), "false");
}

}  // namespace
