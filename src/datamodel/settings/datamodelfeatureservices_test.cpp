/*
 * Checks the data model's feature services against a small fake that owns real stores, observer
 * managers, a capabilities manager and transactions. Each test that needs a model builds its own,
 * drives it through the public getters and operations, and then looks at the fake's public members
 * to see what reached the stores. The tests cover the choice of reference kind, notification
 * scopes and mass sets, the mapping of paths to their defaults, resetting to defaults, and which
 * store validation runs on.
 */
#include "datamodel/settings/datamodelfeatureservices.h"

#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/featurecontexttracker.h"
#include "datamodel/observermanager/observermanager.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings_testsupport.h"
#include "datamodel/transactions/transactionmanager.h"
#include "datamodel/transactions/transactionref.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

using namespace settingstest;

namespace
{

using DataModelIds::FEAT_CHARGE_NUMBER;  // bytes
using DataModelIds::FEAT_INSERT_SHEET_CONTEXT;

/// The least of a data model: its stores, managers and policies, with no
/// filters, translators or tracked contexts.
class FakeDataModel final : public DataModelFeatureServices
{
public:
    // The default settings get `this` as their feature services, and their constructor already
    // calls `GetUpgradeServicesRef()` on it for each of their stores. That virtual call reaches
    // the override below because the base is complete by then, and it returns `m_oUpgrades`, which
    // therefore has to be built before `m_oDefaults`. The filter creator and the defaults provider
    // are passed as null.
    FakeDataModel()
        : m_oChanges(CVString(u"feature changes"), true),
          m_oEvents(CVString(u"events"), true),
          m_oUpgrades(m_oEvents),
          m_oCapabilities(*this, DataModelIds::DM_MODE_DOCUMENT, false, m_oChanges, m_oEvents),
          m_oCurrent(SettingsContext(DataModelIds::SETTINGS_CURRENT, &m_oChanges, &m_oEvents,
                                     nullptr, nullptr, nullptr, &m_oCapabilities, nullptr, true,
                                     IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE)),
          m_oDefaults(this, nullptr, nullptr, &m_oCapabilities, &m_oChanges, &m_oEvents),
          m_oTransactions(nullptr, &m_oChanges, &m_oCapabilities)
    {
    }

    void ClearPrevious() override { ++m_nClearPrevious; }
    DataModelIds::DataModelModeEnum GetDataModelMode() const override
    {
        return DataModelIds::DM_MODE_DOCUMENT;
    }
    Settings& GetCurrentSettingsRef() override { return m_oCurrent; }
    CapabilitiesManager& GetCapabilitiesManagerRef() override { return m_oCapabilities; }
    DefaultSettings& GetDefaultSettingsRef() override { return m_oDefaults; }
    const FeaturePolicies& GetFeaturePolicies() override { return m_oCapabilities; }
    EventObserverManager& GetEventObserverManager() override { return m_oEvents; }
    FeatureChangeObserverManager& GetFeatureChangeObserverManager() override { return m_oChanges; }
    TransactionManager& GetTransactionManager() override { return m_oTransactions; }
    UpgradeServices& GetUpgradeServicesRef() override { return m_oUpgrades; }
    // Records the call instead of validating: the address of the store, so that a test can tell
    // which one was chosen, and the mode. The last argument is dropped, so no test here can
    // observe it.
    void ExecuteCapabilitiesValidationOnSettings(Settings& oSettings, std::int32_t iMode,
                                                 std::int32_t) override
    {
        m_poValidated = &oSettings;
        m_iValidationMode = iMode;
    }
    std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
        std::unique_ptr<AttributeFilter>, Settings&) override
    {
        return nullptr;
    }
    FeatureContextTracker& GetFeatureContextTrackerRef() override
    {
        return m_oFeatureContextTracker;
    }
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(FeaturesParticipatingInFormatEnum,
                                                           IncludeOrExcludeContextsEnum,
                                                           IncludeOrExcludeFeaturesEnum) override
    {
        return nullptr;
    }

    // The declaration order is the construction order, whatever the initializer list says. The two
    // observer managers come first because the members below are given their addresses or
    // references; being destroyed last, they also outlive those members. Keep `m_oUpgrades` and
    // `m_oCapabilities` above the stores for the same reason.
    FeatureChangeObserverManager m_oChanges;
    EventObserverManager m_oEvents;
    TranslatorUpgradeServices m_oUpgrades;
    CapabilitiesManager m_oCapabilities;
    Settings m_oCurrent;
    DefaultSettings m_oDefaults;
    TransactionManager m_oTransactions;
    FeatureContextTracker m_oFeatureContextTracker;
    int m_nClearPrevious = 0;
    Settings* m_poValidated = nullptr;
    std::int32_t m_iValidationMode = 0;
};

}  // namespace

// The kind depends on the whole path and not just on the feature. `FEAT_FINISHINGS` alone is a
// list of values, kind 2, but with `Item(1)` behind it the path names one option, kind 3.
// `FEAT_INSERT_SHEET` likewise goes from 2 to 1 once an item is given, because an item of a list
// of collections is itself a collection. No data model is needed, as the function is static.
TEST(DataModelFeatureServicesTest, TheSettingsKindChoosesTheReference)
{
    struct Case
    {
        const char* pszName;
        FeatureIdWithContext oPath;
        std::int32_t iKind;
    };
    const Case aoCases[] = {
        {"wildcard", Path({Feat(DataModelIds::FEAT_ANY)}), 3},
        {"list of options, whole", Path({Feat(FEAT_FINISHINGS)}), 2},
        {"list of options, one item", Path({Feat(FEAT_FINISHINGS), Item(1)}), 3},
        {"integer", Path({Feat(FEAT_COPIES)}), 4},
        {"dimension", Path({Feat(FEAT_X_DIMENSION)}), 5},
        {"string", Path({Feat(FEAT_JOB_NAME)}), 6},
        {"resolution", Path({Feat(FEAT_RESOLUTION)}), 7},
        {"boolean", Path({Feat(FEAT_COLOR_SUPPORTED)}), 10},
        {"bytes", Path({Feat(FEAT_CHARGE_NUMBER)}), 11},
        {"date-time", Path({Feat(FEAT_CREATION_TIME)}), 12},
        {"collection", Path({Feat(FEAT_COVER_FRONT)}), 1},
        {"list of collections, whole", Path({Feat(FEAT_INSERT_SHEET)}), 2},
        {"list of collections, one item", Path({Feat(FEAT_INSERT_SHEET), Item(0)}), 1},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(DataModelFeatureServices::GetFeatureRefKind(oCase.oPath), oCase.iKind);
    }
}

// A typed getter throws when the path's kind is not its own, rather than returning null. The two
// list getters are told apart as well: one item of a list of options is no list of values, and the
// whole list is no list of features. `GetFeature` accepts each kind and returns the base type, so
// the test needs a cast to see that a boolean reference was made.
TEST(DataModelFeatureServicesTest, TypedGettersRefuseSettingsOfAnotherKind)
{
    FakeDataModel oModel;
    EXPECT_THROW(oModel.GetIntegerFeature(Path({Feat(FEAT_COLOR_SUPPORTED)})),
                 ExceptionFeatureIsOfADifferentType);
    EXPECT_THROW(oModel.GetStringFeature(Path({Feat(FEAT_COPIES)})),
                 ExceptionFeatureIsOfADifferentType);
    EXPECT_THROW(oModel.GetListOfValues(Path({Feat(FEAT_FINISHINGS), Item(1)})),
                 ExceptionFeatureIsOfADifferentType);
    EXPECT_THROW(oModel.GetListOfFeatures(Path({Feat(FEAT_FINISHINGS)})),
                 ExceptionFeatureIsOfADifferentType);
    std::unique_ptr<FeatureRef> poRef = oModel.GetFeature(Path({Feat(FEAT_COLOR_SUPPORTED)}));
    EXPECT_NE(dynamic_cast<BooleanFeatureRef*>(poRef.get()), nullptr);
}

// A caller has to expect null from both functions for a store other than the current settings. The
// returned object holds the state by its lifetime: notifications stay disabled until `reset()`
// destroys it, so dropping the pointer at once would end the effect at once.
TEST(DataModelFeatureServicesTest, ScopeObjectsExistForTheCurrentSettingsOnly)
{
    FakeDataModel oModel;
    EXPECT_EQ(oModel.GetDeferSettingsNotificationsAutoPtr(DataModelIds::SETTINGS_DEFAULT), nullptr);
    EXPECT_EQ(oModel.GetDisableSettingsNotificationsAutoPtr(DataModelIds::SETTINGS_CAPABILITIES),
              nullptr);
    std::unique_ptr<DisableSettingsNotifications> poDisable =
        oModel.GetDisableSettingsNotificationsAutoPtr(DataModelIds::SETTINGS_CURRENT);
    ASSERT_NE(poDisable, nullptr);
    EXPECT_TRUE(oModel.m_oCurrent.GetSettingsContext().IsNotificationDisabled());
    poDisable.reset();
    EXPECT_FALSE(oModel.m_oCurrent.GetSettingsContext().IsNotificationDisabled());
}

// Mass sets count their nesting. Two begins raise the depth to 2, so the first end leaves it at 1
// and the change to copies stays pending; the second end brings it to 0 and delivers the change
// once. The surplus third end must neither deliver again nor push the depth below zero, which
// would upset the next begin.
TEST(DataModelFeatureServicesTest, NestedMassSetsDeliverOnceAtTheOuterEnd)
{
    FakeDataModel oModel;
    RecordingObserver oObserver;
    const FeatureIdWithContext oAny{FeatureId(DataModelIds::FEAT_ANY)};
    oModel.RegisterObserver(oObserver, SettingsInstanceId(), oAny,
                            FeatureChangeId(DataModelIds::FEAT_CHANGE_ANY),
                            DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    oModel.BeginMassSet();
    oModel.BeginMassSet();
    oModel.m_oCurrent.SetIntegerValue(oCopies, 2);
    oModel.EndMassSet();
    EXPECT_EQ(oObserver.Count(oCopies), 0u);
    oModel.EndMassSet();
    EXPECT_EQ(oObserver.Count(oCopies), 1u);
    oModel.EndMassSet();  // one too many: nothing to deliver, no underflow
    EXPECT_EQ(oObserver.Count(oCopies), 1u);
}

// Defaults are kept per list and not per item, so the item index disappears from the path: insert
// sheet, item 2, copies becomes insert sheet context, copies. A plain collection has no index to
// drop and stays as it is, and the empty path of the job maps to itself.
TEST(DataModelFeatureServicesTest, DefaultsOfListItemsLieUnderTheListsContextFeature)
{
    FakeDataModel oModel;
    struct Case
    {
        const char* pszName;
        FeatureIdWithContext oPath;
        FeatureIdWithContext oExpected;
    };
    const Case aoCases[] = {
        {"an item of a list of collections",
         Path({Feat(FEAT_INSERT_SHEET), Item(2), Feat(FEAT_COPIES)}),
         Path({Feat(FEAT_INSERT_SHEET_CONTEXT), Feat(FEAT_COPIES)})},
        {"a collection keeps its place", Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)}),
         Path({Feat(FEAT_COVER_FRONT), Feat(FEAT_COPIES)})},
        {"the job", Path({}), Path({})},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_TRUE(oModel.GetAppropriateFeatureForDefaults(oCase.oPath)->IsEqual(oCase.oExpected));
    }
}

// With an empty set of paths no value changes, yet `ClearPrevious()` still runs once. The disable
// depth must be back at 0 afterwards, since a disable without its matching enable would keep later
// feature changes silent.
TEST(DataModelFeatureServicesTest, SettingNothingToDefaultsStillBracketsTheWork)
{
    FakeDataModel oModel;
    oModel.SetToDefaultValues(SetOfSettingIds(), FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                              IOEFE_INCLUSIVE);
    EXPECT_EQ(oModel.m_nClearPrevious, 1);
    EXPECT_EQ(oModel.m_oChanges.GetNotificationDisableDepth(), 0);
}

// Copies goes from 5 to the standard default 3 and counts as specified afterwards. The job name is
// not among the paths, so it keeps its value; this shows that the reset is limited to the set it
// was given. The wildcard entry names no single setting and must not widen the reset to
// everything.
TEST(DataModelFeatureServicesTest, SettingToDefaultsTakesEachPathsDefault)
{
    FakeDataModel oModel;
    const FeatureIdWithContext oCopies = Path({Feat(FEAT_COPIES)});
    const FeatureIdWithContext oName = Path({Feat(FEAT_JOB_NAME)});
    oModel.m_oDefaults.GetSettings(DEFAULT_SETTINGS_STANDARD).SetIntegerValue(oCopies, 3);
    oModel.m_oCurrent.SetIntegerValue(oCopies, 5);
    oModel.m_oCurrent.SetStringValue(oName, CVString(u"kept"));
    SetOfSettingIds oPaths;
    oPaths.InsertSetting(oCopies);
    oPaths.InsertSetting(FeatureIdWithContext(FeatureId(DataModelIds::FEAT_ANY)));  // passed over
    oModel.SetToDefaultValues(oPaths, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    std::uint32_t u = 0;
    EXPECT_EQ(oModel.m_oCurrent.GetIntegerValue(oCopies, u), SETTING_SPECIFIED);
    EXPECT_EQ(u, 3u);
    CVString s;
    oModel.m_oCurrent.GetStringValue(oName, s);
    EXPECT_EQ(s, CVString(u"kept"));
}

// The stores are compared by address, so a copy handed to validation would fail the test. The
// expected 1 is the mode the services choose themselves, not the 1 passed in, which arrives as the
// argument the fake ignores. The overridden set is activated first so that a fixed choice of the
// standard set would be noticed.
TEST(DataModelFeatureServicesTest, ValidationRunsOnTheCurrentOrTheActiveDefaultSettings)
{
    FakeDataModel oModel;
    oModel.ExecuteCapabilitiesValidationOnCurrentSettings(1);
    EXPECT_EQ(oModel.m_poValidated, &oModel.m_oCurrent);
    EXPECT_EQ(oModel.m_iValidationMode, 1);
    oModel.m_oDefaults.SetActiveDefaultSettings(DEFAULT_SETTINGS_OVERRIDDEN);
    oModel.ExecuteCapabilitiesValidationOnDefaults(1);
    EXPECT_EQ(oModel.m_poValidated, &oModel.m_oDefaults.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN));
}

// `GetFeatures` casts its feature services to `DataModelFeatureServices` to build the reference.
// The fake passes that cast, while the bare object holds a null pointer, for which the cast gives
// null and the result is null too.
TEST(DataModelFeatureServicesTest, TheFeaturesOfADefaultSetAreReadFromItsStore)
{
    FakeDataModel oModel;
    std::unique_ptr<ListOfFeaturesRef> poRef =
        oModel.m_oDefaults.GetFeatures(DEFAULT_SETTINGS_PRINTER);
    ASSERT_NE(poRef, nullptr);
    EXPECT_EQ(poRef->GetFeatureRefType(), FEATURE_REF_LIST_OF_FEATURES);
    // Defaults without the data model's services have no references.
    DefaultSettings oBare(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(oBare.GetFeatures(DEFAULT_SETTINGS_STANDARD), nullptr);
}
