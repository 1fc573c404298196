/*
 * Drives a DataModelManager through its life and checks what its callers can observe. Small data
 * sources declare a printer's capabilities, defaults and, for one of them, constraints.
 * PopulateFromSourceData runs their phases, after which the tests change values through feature
 * objects, undo them, and export and import them as state bytes, attribute bytes or job tickets.
 * Recording observers hear what the model reports, so a test registers them before the step it
 * watches and reads their counts after delivery. The upgrade services are also tested alone, on an
 * EventObserverManager without a model, and the last group shows constraints moving one setting
 * when another changes.
 */
#include "datamodel/datamodeldll/datamodelmanager.h"

#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/interpretedstate.h"
#include "constraintengine/istateinfomanager.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/masssetscope.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settings_testsupport.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "datamodel/translators/attributetranslator.h"
#include "datamodel/translators/vpiftranslator.h"
#include "environment/productdata.h"
#include "platform/paths/windowspath.h"
#include "support/hextext_testsupport.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace DataModelIds;

// Short names for vocabulary values the tests repeat; the stacker values are used below under
// their own names.
constexpr auto VAL_ONE_SIDED = VAL_SIDES_ONE_SIDED;
constexpr auto VAL_TWO_SIDED_LONG = VAL_TWO_SIDED_LONG_EDGE;
constexpr auto VAL_TWO_SIDED_SHORT = VAL_TWO_SIDED_SHORT_EDGE;
constexpr auto VAL_NA_LETTER = VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;
constexpr auto VAL_ISO_A4 = VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4;

// Builds a path from the outermost feature inwards: Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_NAME})
// pushes media-col first and names media-size-name inside it. The order of the list therefore
// matters, and an empty list gives the same empty path that stands for the root elsewhere in these
// tests.
FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> aeFeatures)
{
    FeatureIdWithContext oPath;
    for (tagFeatureEnum e : aeFeatures)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

/// Integrates a small printer: "sides", "copies" 1..999 and "media-col"
/// with "media-size-name", and their standard defaults; records the phases.
class PrinterDataSource final : public DataSource
{
public:
    // Records that the phase ran and leaves the vector as it is, so this source brings no others
    // into a population.
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>&) override
    {
        m_vsPhases.push_back("provide");
    }
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override
    {
        m_vsPhases.push_back("register-integrate");
    }
    // Works from the outside in: the root list of features, the list inside media-col, the values
    // each leaf accepts, and last the defaults, which have to lie within those values.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        m_vsPhases.push_back("integrate");
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (tagFeatureEnum e : {FEAT_COPIES, FEAT_SIDES, FEAT_MEDIA_COL})
            oRoot.AddFeature(e);
        // The empty path is the root, so this list says which features the printer has at its top
        // level.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        // media-size-name is supported inside media-col and not at the root. A later test relies
        // on this when it adds the same feature to the root list and counts it as new there.
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                   FeatureId(FEAT_MEDIA_SIZE_NAME), false);
        oCaps.AddOptionsCapability(Path({FEAT_SIDES}),
                                   {ValueId(VAL_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG)}, false);
        oCaps.AddIntegerRangeCapability(Path({FEAT_COPIES}), 1, 999);
        oCaps.AddOptionsCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_NAME}),
                                   {ValueId(VAL_NA_LETTER), ValueId(VAL_ISO_A4)}, false);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        // Both option defaults are the second entry of their lists above. Reading back
        // two-sided-long-edge or the A4 size thus shows that the default was used, not the first
        // supported value.
        oDefaults.SetOptionValue(Path({FEAT_SIDES}), ValueId(VAL_TWO_SIDED_LONG));
        oDefaults.SetIntegerValue(Path({FEAT_COPIES}), 1);
        oDefaults.SetOptionValue(Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_NAME}), ValueId(VAL_ISO_A4));
    }
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override
    {
        m_vsPhases.push_back("register-update");
    }
    void UpdateCurrentSettings(FeatureServices&) override { m_vsPhases.push_back("update"); }
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override
    {
        m_vsPhases.push_back("unregister-update");
    }

    // Phase names in the order of the calls. The vector is not cleared between populations, so a
    // source shared by several models collects the phases of each of them.
    std::vector<std::string> m_vsPhases;
};

/// Integrates "sides" and "output-bin", both required at the job, and adds
/// during the integration the constraints
/// sides = two-sided-long-edge => output-bin != stacker and
/// sides = two-sided-short-edge => output-bin != stacker2.
class ConstrainedPrinterDataSource final : public DataSource
{
public:
    /// Without `fConstraints`, the same printer with no constraints.
    explicit ConstrainedPrinterDataSource(bool fConstraints = true) : m_fConstraints(fConstraints)
    {
    }
    // Declares the capabilities, makes both features required, sets the defaults and then adds the
    // constraints. Calling GetConstraintsIntegrator in here is what brings the model's constraint
    // engine into being; with m_fConstraints false that call is not made.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        oRoot.AddFeature(FEAT_SIDES);
        oRoot.AddFeature(FEAT_OUTPUT_BIN);
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddOptionsCapability(
            Path({FEAT_SIDES}),
            {ValueId(VAL_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG), ValueId(VAL_TWO_SIDED_SHORT)},
            false);
        oCaps.AddOptionsCapability(
            Path({FEAT_OUTPUT_BIN}),
            {ValueId(VAL_STACKER), ValueId(VAL_STACKER1), ValueId(VAL_STACKER2)}, false);
        // Passes the same root list again as the required list, so a job must hold a value for
        // both features. A constraint that forbids the present output bin therefore has to pick
        // another value for it.
        oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), oRoot, false);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        // one-sided matches the condition of neither constraint, so the defaults one-sided and
        // stacker are allowed together and population has nothing to correct.
        oDefaults.SetOptionValue(Path({FEAT_SIDES}), ValueId(VAL_ONE_SIDED));
        oDefaults.SetOptionValue(Path({FEAT_OUTPUT_BIN}), ValueId(VAL_STACKER));
        // The unconstrained variant stops after the defaults. Its capabilities and default values
        // equal those of the constrained one, so data exported from one fits the other.
        if (!m_fConstraints)
            return;
        // Each pair reads as "when sides is the first, output-bin must not be the second". With
        // sides two-sided-long-edge the bin may be stacker1 or stacker2; with two-sided-short-edge
        // it may be stacker or stacker1.
        for (auto [eSides, eBin] : {std::pair{VAL_TWO_SIDED_LONG, VAL_STACKER},
                                    std::pair{VAL_TWO_SIDED_SHORT, VAL_STACKER2}})
            oInterfaces.GetConstraintsIntegrator().AddConstraintDefinition(
                SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                    Condition(FEAT_SIDES, EQUAL_TO, eSides, ConditionOptions()),
                    Condition(FEAT_OUTPUT_BIN, NOT_EQUAL_TO, eBin, ConditionOptions()),
                    ConstraintMkIIOptions())));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    // Read during IntegrateSourceData, so its value matters only up to the population.
    bool m_fConstraints;
};

/// Adds `m_nMore` further sources, each of which adds one more once.
class AddingDataSource final : public DataSource
{
public:
    explicit AddingDataSource(int nMore) : m_nMore(nMore) {}
    // Creates one child whose count is one lower, which ends the chain at 0: AddingDataSource(2)
    // adds a source with 1, which adds a source with 0, which adds nothing. The chain grows only
    // if the population also asks the newly added sources.
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpo) override
    {
        if (m_nMore > 0)
        {
            // The child is owned here and the caller's vector gets a plain pointer, so this object
            // must live as long as that vector is used. Holding children by unique_ptr keeps their
            // addresses fixed when m_vpoOwned grows.
            m_vpoOwned.push_back(std::make_unique<AddingDataSource>(m_nMore - 1));
            vpo.push_back(m_vpoOwned.back().get());
        }
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override { ++m_nIntegrated; }
    void UpdateCurrentSettings(FeatureServices&) override {}

    int m_nMore;
    // Shows whether an added source took part in the integration, and how often.
    int m_nIntegrated = 0;
    std::vector<std::unique_ptr<AddingDataSource>> m_vpoOwned;
};

/// Records events and counts the bundles of feature changes.
class Recorder final : public IObserver
{
public:
    // Sorts notifications by their dynamic type: events are kept in order of arrival, bundles are
    // counted, and other kinds are ignored. A bundle counts once however many feature changes it
    // carries, so m_nBundles measures deliveries and not changed features.
    void ProcessNotification(const INotification& oNotification, std::uint32_t) override
    {
        if (const auto* po = dynamic_cast<const EventNotification*>(&oNotification))
            m_veEvents.push_back(po->GetEventId().GetEventEnum());
        else if (dynamic_cast<const NotificationBundle*>(&oNotification) != nullptr)
            ++m_nBundles;
    }
    std::vector<EventEnum> m_veEvents;
    int m_nBundles = 0;
};

// Supplies the string loader that every model in these tests is built with. googletest creates a
// new fixture for each test, so nothing in it carries over from one test to the next.
class DataModelManagerTest : public testing::Test
{
protected:
    // Declared before m_oStrings because members are initialised in order of declaration and the
    // loader is constructed from the product data.
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
};

// Reads "copies" without looking at the result code. An untouched u comes back as 0, which lies
// below the printer's range 1..999 and equals none of the literal counts the tests expect, so a
// value that was not delivered shows up as a mismatch.
std::int32_t Copies(const Settings& oSettings)
{
    std::uint32_t u = 0;
    oSettings.GetIntegerValue(Path({FEAT_COPIES}), u);
    return static_cast<std::int32_t>(u);
}

// Follows one model from population through a recorded change and its undo to a saved state and a
// read-only copy of it.
TEST_F(DataModelManagerTest, PopulationFromADataSourceGivesTheDefaultsAndAnnouncesIt)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(u"/data"), m_oStrings, nullptr, false,
                            false);
    // The observers are registered before the population because the three events and the first
    // bundle are sent while it runs.
    Recorder oRecorder;
    for (EventEnum e : {EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT,
                        EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED,
                        EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT})
        oModel.RegisterObserver(oRecorder, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    // FEAT_ANY together with FEAT_CHANGE_ANY subscribes to every kind of change on every feature
    // of the current settings.
    oModel.RegisterObserver(oRecorder, SETTINGS_CURRENT, FeatureIdWithContext(FeatureId(FEAT_ANY)),
                            FeatureChangeId(FEAT_CHANGE_ANY), OBSERVER_PRIORITY_FEATURE_SYNC);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);

    Settings& oCurrent = oModel.GetCurrentSettingsRef();
    // These values were set by the source in the standard defaults and not in the current
    // settings, so finding them here shows that the population carried the defaults over.
    ValueId oSides;
    EXPECT_EQ(oCurrent.GetOptionValue(Path({FEAT_SIDES}), oSides), SETTING_SPECIFIED);
    EXPECT_EQ(oSides.GetValueEnum(), VAL_TWO_SIDED_LONG);
    EXPECT_EQ(Copies(oCurrent), 1);
    ValueId oSize;
    EXPECT_EQ(oCurrent.GetOptionValue(Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_NAME}), oSize),
              SETTING_SPECIFIED);
    EXPECT_EQ(oSize.GetValueEnum(), VAL_ISO_A4);
    // The initial values reach the observer together, as one bundle, and not as one notification
    // per feature.
    EXPECT_EQ(oRecorder.m_nBundles, 1);
    // The comparison covers the order as well as the presence of the events: the status update
    // comes first, then the report that the current settings are complete, then the one that they
    // may be updated.
    EXPECT_EQ(oRecorder.m_veEvents,
              (std::vector<EventEnum>{EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT,
                                      EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED,
                                      EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT}));
    std::vector<ValueId> voSides;
    oModel.GetCapabilitiesManagerRef().GetOptions(Path({FEAT_SIDES}), voSides);
    EXPECT_EQ(voSides, (std::vector<ValueId>{ValueId(VAL_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG)}));
    EXPECT_EQ(oModel.GetDefaultSettingsSet(), DEFAULT_SETTINGS_ACTIVE);

    // Recording starts after the population, so the undo stack holds the change to 5 and not the
    // setting of the defaults.
    oModel.RecordTransactions();
    oModel.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(5);
    EXPECT_EQ(Copies(oCurrent), 5);
    // Asserted, not merely expected, so that the undo below is not attempted without a transaction
    // to take back.
    ASSERT_TRUE(oModel.CanUndo());
    oModel.UndoLastTransaction();
    EXPECT_EQ(Copies(oCurrent), 1);

    // Saved state gives a read-only model with the same stores.
    oModel.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(7);
    // The channel, context and extension choices given to the export have to be given again when
    // the copy is made, since both sides filter the same stores by them.
    ByteBuffer oState;
    oModel.ExportDataModelState(oState, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    std::unique_ptr<DataModelManager> poCopy =
        DataModelManager::CreateReadOnlyDataModelFromStateData(
            oState, DM_MODE_DOCUMENT, CVString(u"/data"), m_oStrings, nullptr,
            E_INTERNAL_DATA_CURRENT_VERSION, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
            IOEFE_INCLUSIVE);
    ByteBuffer oCopyState;
    poCopy->ExportDataModelState(oCopyState, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                                 IOEFE_INCLUSIVE);
    // Exporting the copy must give the same bytes, which compares the filtered stores as a whole.
    // The check on 7 then shows that the current value came across, because the default of copies
    // is 1.
    EXPECT_EQ(oCopyState, oState);
    EXPECT_EQ(Copies(poCopy->GetCurrentSettingsRef()), 7);
}

// A model can be populated once. The second call must throw before it touches the caller's list or
// runs a source again, also when it is asked to include the model's own sources.
TEST_F(DataModelManagerTest, ASecondPopulationIsRefusedByEitherRoad)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    // Measured after the first population because that call may itself lengthen the vector, as the
    // next test shows.
    const std::size_t nSources = vpoSources.size();
    EXPECT_THROW(oModel.PopulateFromSourceData(vpoSources, true), ExceptionInvalidArgument);
    EXPECT_EQ(vpoSources.size(), nSources);
    // The source stood in both calls, so a second "integrate" entry would mean that the refusal
    // came too late.
    EXPECT_EQ(std::count(oSource.m_vsPhases.begin(), oSource.m_vsPhases.end(), "integrate"), 1);
}

// Checks the order of the phases for one source, that sources added during the "provide" phase go
// through the later ones, and how many sources the model brings of its own.
TEST_F(DataModelManagerTest, PhasesRunInOrderAndAddedSourcesTakePart)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    PrinterDataSource oSource;
    // Starts a chain of two added sources: a child with a count of 1 and its own child with a
    // count of 0.
    AddingDataSource oAdding(2);
    std::vector<DataSource*> vpoSources{&oSource, &oAdding};
    oModel.PopulateFromSourceData(vpoSources, false);
    // The update stands between registering for the current settings and unregistering from them,
    // and integration is over before either begins.
    EXPECT_EQ(oSource.m_vsPhases,
              (std::vector<std::string>{"provide", "register-integrate", "integrate",
                                        "register-update", "update", "unregister-update"}));
    // Two own sources, then the added one and the one that it added.
    ASSERT_EQ(vpoSources.size(), 6u);
    // Of the 6 entries, two were passed in and two belong to the AddingDataSource chain, which
    // leaves two that the population adds itself. The chain lands at 4 and 5, in the order in
    // which its members were provided.
    EXPECT_EQ(vpoSources[4], oAdding.m_vpoOwned.at(0).get());
    EXPECT_EQ(vpoSources[5], oAdding.m_vpoOwned.at(0)->m_vpoOwned.at(0).get());
    // The last source was added by a source that was itself added, so its count of 1 shows that
    // the whole extended list was integrated, and once.
    EXPECT_EQ(oAdding.m_vpoOwned.at(0)->m_vpoOwned.at(0)->m_nIntegrated, 1);

    DataModelManager oOwn(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    std::vector<DataSource*> vpoNone;
    // No source is passed in, so the resulting entries all come from the model. The number 45 has
    // to be changed together with the model's own set of sources.
    oOwn.PopulateFromSourceData(vpoNone, true);
    EXPECT_EQ(vpoNone.size(), 45u);
}

// The last constructor argument selects deferred mode here. The population then fills the stores
// without telling anyone, and FinishDeferredPopulation releases the single bundle that the direct
// mode sends at once.
TEST_F(DataModelManagerTest, DeferredModeDeliversNothingUntilFinished)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, true);
    Recorder oRecorder;
    oModel.RegisterObserver(oRecorder, SETTINGS_CURRENT, FeatureIdWithContext(FeatureId(FEAT_ANY)),
                            FeatureChangeId(FEAT_CHANGE_ANY), OBSERVER_PRIORITY_FEATURE_SYNC);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    EXPECT_EQ(oRecorder.m_nBundles, 0);
    oModel.FinishDeferredPopulation();
    EXPECT_EQ(oRecorder.m_nBundles, 1);
    // A depth of 0 means that each disabling of notifications was matched by an enabling, so later
    // changes are heard again.
    EXPECT_EQ(oModel.GetFeatureChangeObserverManager().GetNotificationDisableDepth(), 0);
}

// Asks for a translator for each kind of settings in the table. Five of them have a store to
// translate; the other three must end in ExceptionIndexOutOfBounds and not in a null pointer that
// a caller could overlook.
TEST_F(DataModelManagerTest, TranslatorsExistForTheStoresOnly)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    struct Row
    {
        SettingsEnum eSettings;
        bool fThrows;
    };
    for (const Row& o :
         {Row{SETTINGS_ANY, true}, Row{SETTINGS_CURRENT, false}, Row{SETTINGS_DEFAULT, false},
          Row{SETTINGS_CAPABILITIES, false}, Row{SETTINGS_SUPPLEMENTAL_DEFAULT, false},
          Row{SETTINGS_PRINTER_DEFAULT, false}, Row{SETTINGS_CBRS, true}, Row{SETTINGS_TEMP, true}})
    {
        // Adds the row to a failure message, as the expectations below are the same two for every
        // row.
        SCOPED_TRACE(o.eSettings);
        if (o.fThrows)
            EXPECT_THROW(oModel.CreateAttributeBytesListTranslator(
                             o.eSettings, DEFAULT_SETTINGS_ACTIVE, FPE_ALL_FEATURES,
                             IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
                         ExceptionIndexOutOfBounds);
        else
            EXPECT_NE(oModel.CreateAttributeBytesListTranslator(
                          o.eSettings, DEFAULT_SETTINGS_ACTIVE, FPE_ALL_FEATURES,
                          IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
                      nullptr);
    }
}

// Calls services on a model that was not populated. Input that cannot be read must leave it
// without an exception and without new content.
TEST_F(DataModelManagerTest, SlotsWithoutTheirServicesRefuseAndNeverSucceedSilently)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    // The capabilities document has its translator.
    EXPECT_NE(oModel.GetVcapTranslator(EVCAP_DRIVER), nullptr);
    // Has to stand before the imports below, because importing constraints makes the engine, and
    // the pointer is null only while there is none.
    EXPECT_EQ(oModel.GetStateInfoManagerPtr(), nullptr);
    // Constraint files are read now (through the engine, made for them);
    // what cannot be read adds nothing.
    EXPECT_NO_THROW(oModel.ImportXmlConstraints(ByteBuffer()));
    // The same call with a path where no file is found: a constraint file that cannot be opened is
    // not an error for the caller.
    EXPECT_NO_THROW(oModel.ImportXmlConstraints(CVString(u"C:\\no\\such\\c.xml")));
    // A restrictions document that does not parse changes nothing.
    EXPECT_NO_THROW(oModel.ImportCBRs(ByteBuffer()));
    EXPECT_TRUE(oModel.GetCbrServices().GetCbrList().IsEmpty());
}

// Saved states hold these bytes (after the mark and the build's version):
// every name space, the capabilities' ids and lists of features included,
// through the pass-all filter and through filters that ask about each path.
TEST_F(DataModelManagerTest, TheSavedStateKeepsItsBytes)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    // 7 differs from the default of 1, so the current settings in the saved bytes can be told
    // apart from the defaults.
    oModel.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(7);
    // Every channel and context choice below writes the same bytes.
    static constexpr const char* s_pszSaved =
        "4142494c4142524c09000000000b00000f0000004142524c020000000003000100000009"
        "010000000b0000370000004142524c022e0000000200042d15000002d20000000b000110"
        "0000004142524c02dc02000002000424190000022b00000003000100000009020000000b"
        "0000040000004142524c09030000000b0000040000004142524c09040000000b00000400"
        "00004142524c09da5900000b0000370000004142524c022e0000000200042d15000002d2"
        "0000000b0001100000004142524c02dc02000002000424190000022b0000000300070000"
        "0009dc5900000b0000cd0000004142524c07c25d2b000000060001000000e703000002d2"
        "0000000b00012e0000004142524c07c55ddc0200000b00001c0000004142524c06000000"
        "000200041e19000006010000000200042419000007c45d020000000b0000280000004142"
        "524c06000000000200022b00000006010000000200022e0000000602000000020002d200"
        "000007c55d2e0000000b00001c0000004142524c06000000000200042c15000006010000"
        "000200042d15000007c45dd20000000b0000100000004142524c0600000000020002dc02"
        "0000";
    struct Case
    {
        FeaturesParticipatingInFormatEnum eChannel;
        IncludeOrExcludeContextsEnum eContexts;
    };
    // The second row changes the context choice and the third the channel as well, which takes the
    // export through different filters. This model's content passes all three alike, so one
    // expected text serves them all.
    const Case aCases[] = {
        {FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE},
        {FPE_ALL_FEATURES, IOECONTEXT_EXCLUSIVE},
        {FPE_ALL_SAVED_SETTINGS_FEATURES, IOECONTEXT_EXCLUSIVE},
    };
    for (const Case& oCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << oCase.eChannel << " " << oCase.eContexts);
        ByteBuffer oState;
        oModel.ExportDataModelState(oState, oCase.eChannel, oCase.eContexts, IOEFE_INCLUSIVE);
        // The first 12 bytes hold the mark and the version and are left out of the comparison. The
        // assertion makes sure that something follows them.
        ASSERT_GT(oState.size(), 12u);
        // A difference means that newly written states no longer have the layout of those already
        // saved, so the expected text should change only along with a deliberate change of format.
        EXPECT_EQ(hextext::HexText(oState, 12), s_pszSaved);
    }
}

// Cuts a state short at two places and expects the factory to throw both times, so that no
// half-filled model is handed out.
TEST_F(DataModelManagerTest, DamagedStateChangesNothing)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    ByteBuffer oState;
    oModel.ExportDataModelState(oState, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // Half the state loses whole sections, while the second cut takes just three bytes off the
    // end. The latter shows that reading notices a missing tail even after nearly everything has
    // been read.
    for (std::size_t uCut : {oState.size() / 2, oState.size() - 3})
    {
        // Works on a copy, so the second cut again starts from the complete state.
        ByteBuffer oDamaged(oState);
        oDamaged.resize(uCut);
        EXPECT_ANY_THROW(DataModelManager::CreateReadOnlyDataModelFromStateData(
            oDamaged, DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr,
            E_INTERNAL_DATA_CURRENT_VERSION, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
            IOEFE_INCLUSIVE));
    }
}

// Exports the capabilities of one printer and imports them into a model populated as another. The
// observer must then hear about features that were added, about those that went away, and about
// those that are in both lists.
TEST_F(DataModelManagerTest, AnImportOfListsOfFeaturesReportsTheFeaturesConcerned)
{
    // The other printer supports "job-name" in place of "media-col", requires
    // "copies" and lets the user define "sides".
    DataModelManager oOther(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    {
        // The inner block lets the names oSource and vpoSources be used again below. It also ends
        // the life of this source before oOther is exported, so the export works from the model's
        // stores alone.
        PrinterDataSource oSource;
        std::vector<DataSource*> vpoSources{&oSource};
        oOther.PopulateFromSourceData(vpoSources, false);
        ICapabilitiesIntegrator& oCaps = oOther.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (tagFeatureEnum e : {FEAT_COPIES, FEAT_SIDES, FEAT_JOB_NAME})
            oRoot.AddFeature(e);
        // Gives the root a new list in place of the one from the population, so media-col is no
        // longer among the supported features.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), FeatureId(FEAT_COPIES),
                                                  false);
        // The user-definable list is written straight into the capabilities store, under the
        // identifier made from the empty path and CAPTYPE_USER_DEFINABLE.
        oOther.GetCapabilitiesManagerRef().GetCapabilitiesStore().AddToListOfFeatures(
            *CapabilitiesManager::MakeListOfFeaturesCapabilityId(FeatureIdWithContext(),
                                                                 CAPTYPE_USER_DEFINABLE),
            {FeatureId(FEAT_SIDES)});
    }
    const AttributeBytesRawList oCapabilities =
        oOther.ExportAttributeBytesRawList(SETTINGS_CAPABILITIES, DEFAULT_SETTINGS_ACTIVE,
                                           FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);

    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    // Registered after the population, so what it counts stems from the import alone.
    settingstest::RecordingObserver oSeen;
    oModel.RegisterObserver(oSeen, SETTINGS_CAPABILITIES, FeatureIdWithContext(FeatureId(FEAT_ANY)),
                            FeatureChangeId(FEAT_CHANGE_ANY), OBSERVER_PRIORITY_FEATURE_SYNC);
    oModel.ImportAttributeBytesList(
        oCapabilities, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE, SETTINGS_CAPABILITIES,
        DEFAULT_SETTINGS_ACTIVE, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    // Delivers what is still waiting for observers at this priority; the counts below are not to
    // be read before it.
    oModel.NotifyObservers();

    // The root's supported list existed in the model before and now has other content, which makes
    // it a changed value. The required and user-definable lists did not exist, so they are
    // reported as created.
    EXPECT_GT(oSeen.CountOfKind(FEAT_CHANGE_VALUE_CHANGED), 0u);
    EXPECT_GT(oSeen.CountOfKind(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED), 0u)
        << "the required and user-definable lists are new";
    // job-name is new, media-col has gone, and sides is in the old and the new list. Each gets one
    // report of changed support, so a receiver cannot conclude from such a report that the support
    // really differs.
    EXPECT_EQ(oSeen.Count(Path({FEAT_JOB_NAME}), FEAT_CHANGE_SUPPORTED_CHANGED), 1u);
    EXPECT_EQ(oSeen.Count(Path({FEAT_MEDIA_COL}), FEAT_CHANGE_SUPPORTED_CHANGED), 1u);
    EXPECT_EQ(oSeen.Count(Path({FEAT_SIDES}), FEAT_CHANGE_SUPPORTED_CHANGED), 1u)
        << "every feature of an imported list is reported";
    EXPECT_EQ(oSeen.Count(Path({FEAT_COPIES}), FEAT_CHANGE_REQUIRED_CHANGED), 1u);
    EXPECT_EQ(oSeen.Count(Path({FEAT_SIDES}), FEAT_CHANGE_USER_DEFINABLE_CHANGED), 1u);
    // The reports must agree with the store: after the import the model answers for the other
    // printer's list.
    EXPECT_TRUE(
        oModel.GetCapabilitiesManagerRef().IsFeatureSupported(Path({FEAT_JOB_NAME}), false, false));
    EXPECT_FALSE(oModel.GetCapabilitiesManagerRef().IsFeatureSupported(Path({FEAT_MEDIA_COL}),
                                                                       false, false));
}

/// An observer that runs a reaction on its first notification.
class ReactingObserver final : public IObserver
{
public:
    explicit ReactingObserver(std::function<void()> fnReaction)
        : m_fnReaction(std::move(fnReaction))
    {
    }
    // Empties m_fnReaction before running what it held. A notification that arrives while the
    // reaction runs therefore finds it empty and does not start it again, and the exchanged
    // function stays alive until its call has ended.
    void ProcessNotification(const INotification&, std::uint32_t) override
    {
        if (m_fnReaction)
            std::exchange(m_fnReaction, nullptr)();
    }

private:
    std::function<void()> m_fnReaction;
};

// Reports of a changed feature list may leave out kinds that nobody observes. This test checks
// that such skipping is not noticeable: observers of one kind, observers registered late, and
// observers registered in the middle of a report hear the same paths in the same order.
TEST_F(DataModelManagerTest, ListOfFeaturesReportsReachWhoeverCanHearThemAsBefore)
{
    const FeatureIdWithContext oAnyFeature{FeatureId(FEAT_ANY)};
    // Sets the root list to the three features of the population plus the given ones. The list is
    // replaced as a whole, so an empty argument takes away what an earlier call added.
    const auto fnSupportRoot =
        [](DataModelManager& oModel, const std::vector<tagFeatureEnum>& veAdded)
    {
        FeatureIdList oRoot;
        for (tagFeatureEnum e : {FEAT_COPIES, FEAT_SIDES, FEAT_MEDIA_COL})
            oRoot.AddFeature(e);
        for (tagFeatureEnum e : veAdded)
            oRoot.AddFeature(e);
        oModel.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), oRoot, false);
    };
    // Asks the settings context of the capabilities store whether a report of this kind has a
    // possible listener. A wrong "no" would lose notifications, while a wrong "yes" would cost
    // just the work of building them.
    const auto fnCould = [](DataModelManager& oModel, FeatureChangeEnum eChange)
    {
        return oModel.GetCapabilitiesManagerRef()
            .GetCapabilitiesStore()
            .GetSettingsContext()
            .CouldReportReachAnObserver(eChange);
    };
    // Picks the paths of one kind from everything an observer heard and keeps their order, so two
    // observers can be compared for sequence as well as content.
    const auto fnOfKind = [](const settingstest::RecordingObserver& oSeen, FeatureChangeEnum e)
    {
        std::vector<std::vector<std::uint32_t>> vvuiPaths;
        for (const settingstest::Change& o : oSeen.Changes())
            if (o.eChange == e)
                vvuiPaths.push_back(o.vuiLevels);
        return vvuiPaths;
    };
    // One source and one vector serve all the models of this test. Entries that a population
    // appends to the vector are still in it for the next one, and the models made earlier live on
    // until the test ends.
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    // Two features that the populated root list lacks; media-size-name was supported there only
    // inside media-col.
    const std::vector<tagFeatureEnum> veAdded{FEAT_JOB_NAME, FEAT_MEDIA_SIZE_NAME};

    // An observer of one kind, served at once, hears that kind's paths in
    // the order an observer of every kind hears them, while the kinds
    // nobody observes are left out.
    // An observer of one kind of capability change on every feature.
    const auto fnObserve = [&](DataModelManager& oModel, IObserver& oObserver,
                               FeatureChangeEnum eKind, std::uint32_t uiPriority)
    {
        oModel.RegisterObserver(oObserver, SETTINGS_CAPABILITIES, oAnyFeature,
                                FeatureChangeId(eKind), uiPriority);
    };
    // Gives each part of the test a new model in the same starting state, so observers and list
    // changes of one part do not affect another.
    const auto fnPopulated = [&]
    {
        auto po = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), m_oStrings,
                                                     nullptr, false, false);
        po->PopulateFromSourceData(vpoSources, false);
        return po;
    };
    // Both models get the same change. oAll has an observer of every kind and supplies the
    // expected sequence; oOne has an observer of one kind.
    const std::unique_ptr<DataModelManager> poAll = fnPopulated();
    const std::unique_ptr<DataModelManager> poOne = fnPopulated();
    DataModelManager& oAll = *poAll;
    DataModelManager& oOne = *poOne;
    settingstest::RecordingObserver oEvery;
    settingstest::RecordingObserver oRequired;
    fnObserve(oAll, oEvery, FEAT_CHANGE_ANY, 0);
    fnObserve(oOne, oRequired, FEAT_CHANGE_REQUIRED_CHANGED, 0);
    // The observer on oOne is registered for the required kind, so a user-definable report about
    // that model could reach no one.
    EXPECT_FALSE(fnCould(oOne, FEAT_CHANGE_USER_DEFINABLE_CHANGED));
    fnSupportRoot(oAll, veAdded);
    fnSupportRoot(oOne, veAdded);
    const auto vvuiRequired = fnOfKind(oEvery, FEAT_CHANGE_REQUIRED_CHANGED);
    // The root list goes from three features to five, and reports are made for the two that were
    // added: copies, sides and media-col stayed and are not mentioned.
    EXPECT_EQ(vvuiRequired.size(), veAdded.size());
    EXPECT_EQ(fnOfKind(oRequired, FEAT_CHANGE_REQUIRED_CHANGED), vvuiRequired);
    // Equal sizes show that the observer heard nothing apart from the kind it registered for.
    EXPECT_EQ(oRequired.Size(), vvuiRequired.size());
    EXPECT_EQ(fnOfKind(oEvery, FEAT_CHANGE_USER_DEFINABLE_CHANGED).size(), veAdded.size());

    // Registered after population, an observer of a kind nobody heard so far
    // hears the next change of the list, and only that one; unregistered, it
    // costs the reports nothing again.
    const std::unique_ptr<DataModelManager> poModel = fnPopulated();
    DataModelManager& oModel = *poModel;
    // Nobody hears user-definable changes yet, so the addition of job-name that follows is made
    // while that kind has no listener.
    EXPECT_FALSE(fnCould(oModel, FEAT_CHANGE_USER_DEFINABLE_CHANGED));
    fnSupportRoot(oModel, {FEAT_JOB_NAME});
    settingstest::RecordingObserver oLate;
    fnObserve(oModel, oLate, FEAT_CHANGE_USER_DEFINABLE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC);
    // Registering must take effect at once. An answer remembered from before the registration
    // would suppress the next report.
    EXPECT_TRUE(fnCould(oModel, FEAT_CHANGE_USER_DEFINABLE_CHANGED));
    // job-name was added earlier and stays, so media-size-name is the one difference. The late
    // observer must hear that alone and not catch up on job-name.
    fnSupportRoot(oModel, {FEAT_JOB_NAME, FEAT_MEDIA_SIZE_NAME});
    oModel.NotifyObservers();
    EXPECT_EQ(oLate.Count(Path({FEAT_MEDIA_SIZE_NAME}), FEAT_CHANGE_USER_DEFINABLE_CHANGED), 1u);
    EXPECT_EQ(oLate.Count(Path({FEAT_JOB_NAME}), FEAT_CHANGE_USER_DEFINABLE_CHANGED), 0u);
    EXPECT_EQ(oLate.Size(), 1u);
    // Names the same settings, path, kind and priority as the registration, which together
    // identify what is to be removed.
    oModel.UnregisterObserver(oLate, SETTINGS_CAPABILITIES, oAnyFeature,
                              FeatureChangeId(FEAT_CHANGE_USER_DEFINABLE_CHANGED),
                              OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_FALSE(fnCould(oModel, FEAT_CHANGE_USER_DEFINABLE_CHANGED));
    // Takes both added features out again. The change would be reported to a listener, so the
    // unchanged size of 1 shows that the observer is really gone.
    fnSupportRoot(oModel, {});
    oModel.NotifyObservers();
    EXPECT_EQ(oLate.Size(), 1u);

    // An observer registered by one served at once during the report's first
    // kind hears the later kinds of that same report, in the same order, as
    // when every kind was built first.
    const std::unique_ptr<DataModelManager> poReacting = fnPopulated();
    DataModelManager& oReacting = *poReacting;
    settingstest::RecordingObserver oBrought;
    // The reaction registers a second observer for the user-definable kind as soon as the first
    // notification arrives.
    ReactingObserver oBringer(
        [&] { fnObserve(oReacting, oBrought, FEAT_CHANGE_USER_DEFINABLE_CHANGED, 0); });
    // Priority 0 has the observer served within the report itself, so the new observer is in place
    // before the later kinds of that same report are dealt with. The question of who listens must
    // therefore be put again for each kind.
    fnObserve(oReacting, oBringer, FEAT_CHANGE_SUPPORTED_CHANGED, 0);
    EXPECT_FALSE(fnCould(oReacting, FEAT_CHANGE_USER_DEFINABLE_CHANGED));
    // The same list change that oAll received, which is what allows the comparison with the paths
    // that oEvery heard.
    fnSupportRoot(oReacting, veAdded);
    EXPECT_EQ(fnOfKind(oBrought, FEAT_CHANGE_USER_DEFINABLE_CHANGED),
              fnOfKind(oEvery, FEAT_CHANGE_USER_DEFINABLE_CHANGED));
}

// Setting a value for a status feature the source did not declare makes that feature supported,
// and observers of the capabilities must be told. An ordinary feature that is supported already
// causes no such report.
TEST_F(DataModelManagerTest, AStatusFeatureThatTakesAValueIsReportedSupportedInItsCollection)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    settingstest::RecordingObserver oSupport;
    // The observer watches the capabilities, although the test writes to the current settings; the
    // report it waits for is a consequence of that write.
    oModel.RegisterObserver(
        oSupport, SETTINGS_CAPABILITIES, FeatureIdWithContext(FeatureId(FEAT_ANY)),
        FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
    // "administrator-location" is a status feature, "copies" is not.
    Settings& oCurrent = oModel.GetCurrentSettingsRef();
    oCurrent.SetStringValue(Path({FEAT_ADMINISTRATOR_LOCATION}), CVString(u"Hall 2"));
    oCurrent.SetIntegerValue(Path({FEAT_COPIES}), 3);
    oModel.NotifyObservers();
    EXPECT_EQ(oSupport.Count(Path({FEAT_ADMINISTRATOR_LOCATION}), FEAT_CHANGE_SUPPORTED_CHANGED),
              1u);
    // copies was declared by the source, so its new value of 3 changes nothing about its support.
    EXPECT_EQ(oSupport.Count(Path({FEAT_COPIES}), FEAT_CHANGE_SUPPORTED_CHANGED), 0u);
    oModel.UnregisterObserver(
        oSupport, SETTINGS_CAPABILITIES, FeatureIdWithContext(FeatureId(FEAT_ANY)),
        FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Imports the same bytes twice under different labels. Data marked as internal and current needs
// no upgrade and stays unannounced; data that may be old is reported feature by feature, followed
// by the event.
TEST_F(DataModelManagerTest, AnImportOfOldDataTellsTheUpgradeObserversWhatCame)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    oModel.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(4);
    const AttributeBytesRawList oSaved =
        oModel.ExportAttributeBytesRawList(SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE,
                                           FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    struct Case
    {
        SourceOfTranslatorDataEnum eSource;
        std::size_t nImported;
        std::vector<EventEnum> veEvents;
    };
    // The first row expects no imported feature and no event, the second one report for copies and
    // one event. The label given to the import makes the whole difference, since the bytes are
    // identical.
    const Case aCases[] = {{E_INTERNAL_DATA_CURRENT_VERSION, 0, {}},
                           {E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                            1,
                            {EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE}}};
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.eSource);
        settingstest::RecordingObserver oUpgrades;
        Recorder oEvents;
        UpgradeServices& oServices = oModel.GetUpgradeServicesRef();
        // Both observers are local to one pass of the loop, while the services belong to the model
        // and go on existing. They are unregistered at the end of the pass so that the next import
        // does not call destroyed objects.
        oServices.RegisterUpgradeObserver(oUpgrades, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                          OBSERVER_PRIORITY_FEATURE_SYNC);
        oServices.RegisterForUpgradeEvent(oEvents, OBSERVER_PRIORITY_EVENT_DEFAULT);
        oModel.ImportAttributeBytesList(oSaved, o.eSource, E_ACTION_REPLACE, SETTINGS_CURRENT,
                                        DEFAULT_SETTINGS_ACTIVE, FPE_ALL_FEATURES,
                                        IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        EXPECT_EQ(oUpgrades.Count(Path({FEAT_COPIES}), FEAT_CHANGE_FEATURE_IMPORTED), o.nImported);
        EXPECT_EQ(oEvents.m_veEvents, o.veEvents);
        oServices.UnregisterUpgradeObserver(oUpgrades, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                            OBSERVER_PRIORITY_FEATURE_SYNC);
        oServices.UnregisterForUpgradeEvent(oEvents, OBSERVER_PRIORITY_EVENT_DEFAULT);
    }
}

/// Notes the kind of the imported version information while an import
/// announces that it is ready for upgrade.
class VersionWitness final : public IObserver
{
public:
    explicit VersionWitness(UpgradeServices& oServices) : m_oServices(oServices) {}
    // Reads the version information while the event is being handled, because the services drop it
    // once the observers have been notified. Notifications other than events are passed over.
    void ProcessNotification(const INotification& oNotification, std::uint32_t) override
    {
        if (dynamic_cast<const EventNotification*>(&oNotification) == nullptr)
            return;
        const SharedPtr<DriverVersionAttributes> po =
            m_oServices.GetImportedDriverVersionAttributes();
        // An event without version information is noted as KIND_OF_DRIVER_DATA_ANY, so m_veKinds
        // has one entry per event. m_voSeen grows only when there was information and can be the
        // shorter of the two.
        m_veKinds.push_back(po.Get() == nullptr ? KIND_OF_DRIVER_DATA_ANY
                                                : po->GetKindOfDriverData());
        // Copies the attributes themselves and not the shared pointer, so the test can examine
        // them after the import.
        if (po.Get() != nullptr)
            m_voSeen.push_back(*po);
    }
    // Refers to services owned by the model, which therefore has to outlive the witness.
    UpgradeServices& m_oServices;
    std::vector<KindOfDriverDataEnum> m_veKinds;
    std::vector<DriverVersionAttributes> m_voSeen;
};

// Reads tickets whose version information sits in different places and checks both that
// information and the setting next to it.
TEST_F(DataModelManagerTest, TheJobTicketsVersionInformationIsReadWhereverItStands)
{
    // The version information stands at the top, inside a category, or in
    // the printer's report of unsupported attributes; the settings beside it
    // are read all the same.
    struct Case
    {
        // The ticket and what is expected from it: the two user names, whether a creation time is
        // present, and the names of attributes the printer reported as unsupported. An empty
        // string stands for a name the ticket does not contain.
        const char* pszName;
        const char* pszTicket;
        const char16_t* pszSender;
        const char16_t* pszOriginator;
        bool fCreationTime;
        std::vector<CVString> vsUnsupported;
    };
    // The first ticket has the sender and the creation time at the top and the originating user
    // inside the job template. The second has neither name nor a time, but lists "copies" among
    // the unsupported attributes while also setting it, and the setting must still be read as 3.
    const Case aoCases[] = {
        {"top level and category",
         "<vpif version=\"1.0\"><requesting-user-name syntax=\"name\">bob</requesting-user-name>"
         "<date-time-at-creation syntax=\"dateTime\">2026-05-06T07:08:09Z</date-time-at-creation>"
         "<job-template-attributes><copies syntax=\"integer\">3</copies>"
         "<job-originating-user-name syntax=\"name\">alice</job-originating-user-name>"
         "</job-template-attributes></vpif>",
         u"bob",
         u"alice",
         true,
         {}},
        {"no creation time",
         "<vpif version=\"1.0\"><job-template-attributes><copies syntax=\"integer\">3</copies>"
         "</job-template-attributes><unsupported-attributes><requested-attributes "
         "syntax=\"1setOf\"><value syntax=\"keyword\">copies</value></requested-attributes>"
         "</unsupported-attributes></vpif>",
         u"",
         u"",
         false,
         {CVString(u"copies")}},
    };
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(u"/data"), m_oStrings, nullptr, false,
                            false);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // The model is shared by both cases, and both tickets set copies to 3. Going back to 1
        // first keeps the second case from passing on the value left by the first.
        oModel.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(1);
        // The version information is kept while upgrade observers listen.
        settingstest::RecordingObserver oUpgrades;
        VersionWitness oWitness(oModel.GetUpgradeServicesRef());
        oModel.RegisterUpgradeObserver(oUpgrades, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                       OBSERVER_PRIORITY_FEATURE_SYNC);
        oModel.RegisterForUpgradeEvent(oWitness, OBSERVER_PRIORITY_EVENT_DEFAULT);
        const std::string sTicket(oCase.pszTicket);
        // The buffer takes a pointer and a length, so the ticket is passed without the terminating
        // zero of its literal. It is marked as possibly old, which is what makes the model
        // announce it for upgrade.
        oModel.GetVpifTranslator(FPE_VPIF_FILE_FEATURES)
            ->ImportFromBuffer(ByteBuffer(reinterpret_cast<const BYTE*>(sTicket.data()),
                                          static_cast<DWORD>(sTicket.size())),
                               E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        oModel.UnregisterUpgradeObserver(oUpgrades, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                         OBSERVER_PRIORITY_FEATURE_SYNC);
        oModel.UnregisterForUpgradeEvent(oWitness, OBSERVER_PRIORITY_EVENT_DEFAULT);

        EXPECT_EQ(Copies(oModel.GetCurrentSettingsRef()), 3);
        // One import gives one announcement. Asserting the size also makes the call to front()
        // below valid.
        ASSERT_EQ(oWitness.m_voSeen.size(), 1U);
        const DriverVersionAttributes& oSeen = oWitness.m_voSeen.front();
        EXPECT_EQ(oSeen.GetSenderName(), CVString(oCase.pszSender));
        EXPECT_EQ(oSeen.GetJobOriginatingUserName(), CVString(oCase.pszOriginator));
        bool fExists = false;
        // fExists is an output: it tells a ticket without a creation time from one that carries
        // it, so the time is compared only when one is expected.
        const UtcTime oCreated = oSeen.GetDateTimeAtCreation(fExists);
        EXPECT_EQ(fExists, oCase.fCreationTime);
        if (oCase.fCreationTime)
        {
            EXPECT_EQ(oCreated, UtcTime(CVString(u"2026-05-06T07:08:09Z")));
        }
        EXPECT_EQ(oSeen.GetUnsupportedRequestedAttributesAsStrings(), oCase.vsUnsupported);
    }
}

// Sends changed settings from one model to another as a ticket, through the file channel and the
// print channel, and then has the receiver write a ticket of its own to show that nothing was lost
// on the way.
TEST_F(DataModelManagerTest, TheJobTicketCarriesTheCurrentSettingsIntoAnotherModel)
{
    DataModelManager oFrom(DM_MODE_DOCUMENT, CVString(u"/data"), m_oStrings, nullptr, false, false);
    DataModelManager oTo(DM_MODE_DOCUMENT, CVString(u"/data"), m_oStrings, nullptr, false, false);
    PrinterDataSource oFromSource;
    PrinterDataSource oToSource;
    std::vector<DataSource*> vpoFrom{&oFromSource};
    std::vector<DataSource*> vpoTo{&oToSource};
    oFrom.PopulateFromSourceData(vpoFrom, false);
    oTo.PopulateFromSourceData(vpoTo, false);
    // 4 copies and one-sided both differ from the printer's defaults of 1 and two-sided-long-edge,
    // so the receiver can get them from the ticket alone.
    oFrom.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(4);
    oFrom.GetOptionFeature(Path({FEAT_SIDES}))->SetValue(ValueId(VAL_ONE_SIDED));

    for (FeaturesParticipatingInFormatEnum eChannel :
         {FPE_VPIF_FILE_FEATURES, FPE_VPIF_PRINT_FEATURES})
    {
        SCOPED_TRACE(eChannel);
        const std::unique_ptr<VpifTranslator> poExport = oFrom.GetVpifTranslator(eChannel);
        ASSERT_NE(poExport, nullptr);
        // The folder follows from the data path the model was built with: "/data" followed by
        // "\DTDs\".
        EXPECT_EQ(poExport->GetDtdPath(), CVString(u"/data\\DTDs\\"));
        ByteBuffer oTicket;
        poExport->ExportToBuffer(oTicket, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
        const std::string sTicket(oTicket.begin(), oTicket.end());
        // Searches for the opening of the tag without its closing bracket, because attributes such
        // as the syntax may follow the name.
        EXPECT_NE(sTicket.find("<copies"), std::string::npos) << sTicket;
        EXPECT_NE(sTicket.find("one-sided"), std::string::npos) << sTicket;

        // The receiving model starts from its defaults and hears, as an
        // import of outside data, which kind of data came.
        oTo.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(1);
        oTo.GetOptionFeature(Path({FEAT_SIDES}))->SetValue(ValueId(VAL_TWO_SIDED_LONG));
        settingstest::RecordingObserver oUpgrades;
        VersionWitness oWitness(oTo.GetUpgradeServicesRef());
        oTo.RegisterUpgradeObserver(oUpgrades, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                    OBSERVER_PRIORITY_FEATURE_SYNC);
        oTo.RegisterForUpgradeEvent(oWitness, OBSERVER_PRIORITY_EVENT_DEFAULT);
        // Replaces the receiver's settings with those of the ticket and, since the data may be
        // old, announces them to the upgrade observers.
        oTo.GetVpifTranslator(eChannel)->ImportFromBuffer(
            oTicket, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        oTo.UnregisterUpgradeObserver(oUpgrades, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                      OBSERVER_PRIORITY_FEATURE_SYNC);
        oTo.UnregisterForUpgradeEvent(oWitness, OBSERVER_PRIORITY_EVENT_DEFAULT);

        EXPECT_EQ(Copies(oTo.GetCurrentSettingsRef()), 4);
        ValueId oSides;
        oTo.GetCurrentSettingsRef().GetOptionValue(Path({FEAT_SIDES}), oSides);
        EXPECT_EQ(oSides.GetValueEnum(), VAL_ONE_SIDED);
        // One report for copies and one event that names the ticket format as the source of the
        // data.
        EXPECT_EQ(oUpgrades.Count(Path({FEAT_COPIES}), FEAT_CHANGE_FEATURE_IMPORTED), 1U);
        EXPECT_EQ(oWitness.m_veKinds, std::vector<KindOfDriverDataEnum>{KIND_OF_DRIVER_DATA_VPIF});

        // The ticket of the receiving model is the ticket it read.
        ByteBuffer oAgain;
        oTo.GetVpifTranslator(eChannel)->ExportToBuffer(
            oAgain, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
        // Both models have the same capabilities, so equal settings must give an identical text.
        // This also catches losses in settings the test does not look at one by one.
        EXPECT_EQ(std::string(oAgain.begin(), oAgain.end()), sTicket);
    }
}

// A ticket translator needs a filter that belongs to a format channel. Without a filter the result
// is a null pointer, not an exception, so callers have to check for it.
TEST_F(DataModelManagerTest, OnlyAChannelFilterMakesAJobTicketTranslator)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    EXPECT_EQ(oModel.GetVpifTranslator(std::unique_ptr<AttributeFilter>()), nullptr);
    EXPECT_NE(oModel.GetVpifTranslator(oModel.CreateAttributeFilter(
                  FPE_VPIF_PRINT_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE)),
              nullptr);
}

// The counterpart of the ticket tests for attribute bytes: the witness must find the kind that
// belongs to this format while the event is handled.
TEST_F(DataModelManagerTest, AnAttributeBytesImportHandsItsVersionToTheUpgradeServices)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    const AttributeBytesRawList oSaved =
        oModel.ExportAttributeBytesRawList(SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE,
                                           FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    settingstest::RecordingObserver oUpgrades;
    VersionWitness oWitness(oModel.GetUpgradeServicesRef());
    oModel.RegisterUpgradeObserver(oUpgrades, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                   OBSERVER_PRIORITY_FEATURE_SYNC);
    oModel.RegisterForUpgradeEvent(oWitness, OBSERVER_PRIORITY_EVENT_DEFAULT);
    // The data was exported by this same model a moment ago. Labelling it as possibly old is
    // enough to have its version information handed on.
    oModel.ImportAttributeBytesList(oSaved, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE,
                                    SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE, FPE_ALL_FEATURES,
                                    IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    EXPECT_EQ(oWitness.m_veKinds,
              std::vector<KindOfDriverDataEnum>{KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST});
    oModel.UnregisterUpgradeObserver(oUpgrades, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
    oModel.UnregisterForUpgradeEvent(oWitness, OBSERVER_PRIORITY_EVENT_DEFAULT);
}

// Three channels leave the mode open and take it from the model. For both modes their filter is
// compared with the one of the explicit document or device channel.
TEST_F(DataModelManagerTest, FiltersOfTheModelsModeChannelsTakeTheModelsMode)
{
    // Each channel that means "this model's mode" must answer as the
    // channel of that mode, for every feature of the vocabulary.
    struct Row
    {
        // The channel without a mode, followed by its document and its device counterpart.
        FeaturesParticipatingInFormatEnum eChannel, eDocument, eDevice;
    };
    const Row aRows[] = {
        {FPE_SAVED_SETTINGS_FEATURES, FPE_SAVED_SETTINGS_DOCUMENT_FEATURES,
         FPE_SAVED_SETTINGS_DEVICE_FEATURES},
        {FPE_DEFAULT_SETTINGS_FEATURES, FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES,
         FPE_DEFAULT_SETTINGS_DEVICE_FEATURES},
        {FPE_DRIVER_DEFAULTS_FEATURES, FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES,
         FPE_DRIVER_DEFAULTS_DEVICE_FEATURES},
    };
    for (DataModelModeEnum eMode : {DM_MODE_DOCUMENT, DM_MODE_DEVICE})
    {
        DataModelManager oModel(eMode, CVString(), m_oStrings, nullptr, false, false);
        for (const Row& o : aRows)
        {
            SCOPED_TRACE(testing::Message() << "mode " << eMode << " channel " << o.eChannel);
            const std::unique_ptr<AttributeFilter> poOwn =
                oModel.CreateAttributeFilter(o.eChannel, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
            const std::unique_ptr<AttributeFilter> poDocument =
                oModel.CreateAttributeFilter(o.eDocument, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
            const std::unique_ptr<AttributeFilter> poDevice =
                oModel.CreateAttributeFilter(o.eDevice, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
            // In document mode the model's own filter has to agree with poDocument, in device mode
            // with poDevice.
            const AttributeFilter& oExpected = eMode == DM_MODE_DOCUMENT ? *poDocument : *poDevice;
            // Counts where the document and device filters disagree. If they were alike, a filter
            // of the wrong mode would go unnoticed and nWrong would be 0 without proving anything.
            int nDiffering = 0;
            int nWrong = 0;
            // Tries the numbers 1 to 1999 and skips those that are no feature. A feature numbered
            // 2000 or higher would not be compared, so the limit has to grow with the vocabulary.
            for (int i = 1; i < 2000; ++i)
            {
                const auto e = static_cast<tagFeatureEnum>(i);
                if (!FeatureId::DoesFeatureIdExist(e))
                    continue;
                const FeatureIdWithContext oPath{FeatureId(e)};
                if (poDocument->IsIncluded(oPath, true) != poDevice->IsIncluded(oPath, true))
                    ++nDiffering;
                if (poOwn->IsIncluded(oPath, true) != oExpected.IsIncluded(oPath, true))
                    ++nWrong;
            }
            EXPECT_GT(nDiffering, 0) << "the two modes must differ somewhere";
            EXPECT_EQ(nWrong, 0);
        }
    }
}

/// Throws from every event it hears.
class ThrowingObserver final : public IObserver
{
public:
    void ProcessNotification(const INotification&, std::uint32_t) override
    {
        throw std::runtime_error("observer failed");
    }
};

// Sends the event that resets the settings, checks the values and the closing event, and then
// repeats it with an observer that throws, to see that notifications work afterwards.
TEST_F(DataModelManagerTest, DefaultAllRestoresTheDefaultsThenAnnouncesItAndEndsItsMassSetOnFailure)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    Recorder oRecorder;
    oModel.RegisterObserver(oRecorder, EventId(EVENT_DRIVER_DEFAULT_ALL_COMPLETED),
                            OBSERVER_PRIORITY_EVENT_DEFAULT);
    oModel.RegisterObserver(oRecorder, SETTINGS_CURRENT, FeatureIdWithContext(FeatureId(FEAT_ANY)),
                            FeatureChangeId(FEAT_CHANGE_ANY), OBSERVER_PRIORITY_FEATURE_SYNC);
    // Moves both settings away from their defaults of 1 and two-sided-long-edge, so the reset has
    // something to restore.
    oModel.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(5);
    oModel.GetCurrentSettingsRef().SetOptionValue(Path({FEAT_SIDES}), ValueId(VAL_ONE_SIDED));
    oRecorder.m_nBundles = 0;

    oModel.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL)));
    EXPECT_EQ(oRecorder.m_veEvents, (std::vector<EventEnum>{EVENT_DRIVER_DEFAULT_ALL_COMPLETED}));
    // Which features the reset covers is decided by the driver defaults channel. The test asks a
    // filter of that channel and does not assume that copies and sides are both part of it.
    const std::unique_ptr<AttributeFilter> poChannel = oModel.CreateAttributeFilter(
        FPE_DRIVER_DEFAULTS_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
    const Settings& oDefaults = oModel.GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_ACTIVE);
    const Settings& oCurrent = oModel.GetCurrentSettingsRef();
    // At least one of the two must be in the channel; otherwise both conditional checks below
    // would be skipped and the test would pass without having compared a value.
    ASSERT_TRUE(poChannel->IsIncluded(Path({FEAT_COPIES}), true) ||
                poChannel->IsIncluded(Path({FEAT_SIDES}), true));
    if (poChannel->IsIncluded(Path({FEAT_COPIES}), true))
    {
        EXPECT_EQ(Copies(oCurrent), Copies(oDefaults));
    }
    if (poChannel->IsIncluded(Path({FEAT_SIDES}), true))
    {
        ValueId oNow;
        ValueId oDefault;
        oCurrent.GetOptionValue(Path({FEAT_SIDES}), oNow);
        oDefaults.GetOptionValue(Path({FEAT_SIDES}), oDefault);
        EXPECT_EQ(oNow, oDefault);
    }

    // An observer that fails inside the event leaves notifications on.
    ThrowingObserver oThrowing;
    // Listens to the closing event, which the model sends while it is still processing the reset,
    // so the exception passes through the middle of that work.
    oModel.RegisterObserver(oThrowing, EventId(EVENT_DRIVER_DEFAULT_ALL_COMPLETED),
                            OBSERVER_PRIORITY_EVENT_DEFAULT);
    EXPECT_ANY_THROW(oModel.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_DEFAULT_ALL))));
    // The reset holds notifications back while it runs. The exception must not leave them
    // disabled, hence the check for a depth of 0.
    EXPECT_EQ(oModel.GetFeatureChangeObserverManager().GetNotificationDisableDepth(), 0);
    // Removed so that the last part of the test is not interrupted by another exception.
    oModel.UnregisterObserver(oThrowing, EventId(EVENT_DRIVER_DEFAULT_ALL_COMPLETED),
                              OBSERVER_PRIORITY_EVENT_DEFAULT);
    // Starts the count afresh: a bundle after the change to 9 shows that delivery works in
    // practice and not just according to the depth.
    oRecorder.m_nBundles = 0;
    oModel.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(9);
    oModel.NotifyObservers();
    EXPECT_GT(oRecorder.m_nBundles, 0);
}

// Turns the current settings into defaults. The overridden set receives the 7 copies and becomes
// the active one, while the standard set is left alone.
TEST_F(DataModelManagerTest, TheCurrentSettingsBecomeTheOverriddenDefaultsThroughTheModel)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    PrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    oModel.GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(7);

    oModel.GetAdvancedDefaultSettingsInterface().MakeCurrentSettingsTheActiveDefaults(
        FPE_ALL_FEATURES);
    EXPECT_EQ(oModel.GetDefaultSettingsRef().GetActiveDefaultSettings(),
              DEFAULT_SETTINGS_OVERRIDDEN);
    EXPECT_EQ(Copies(oModel.GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_OVERRIDDEN)), 7);
    // DEFAULT_SETTINGS_ACTIVE stands for whichever set is active, so it now leads to the
    // overridden values and gives 7 as well.
    EXPECT_EQ(Copies(oModel.GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_ACTIVE)), 7);
    // The standard set keeps the printer's default.
    EXPECT_EQ(Copies(oModel.GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_STANDARD)), 1);
}

// Registering for the capabilities is accepted without an error but has no effect: neither the
// notification nor the final notify reaches the observer.
TEST(UpgradeServicesTest, ACapabilitiesObserverHearsNoImportedFeature)
{
    // Declared first because the services are built on it, and so it is also destroyed after them.
    EventObserverManager oEvents(CVString(u"events"), true);
    TranslatorUpgradeServices oUpgrades(oEvents);
    Recorder oRecorder;
    oUpgrades.RegisterUpgradeObserver(oRecorder, SETTINGS_CAPABILITIES, Path({FEAT_COPIES}),
                                      OBSERVER_PRIORITY_FEATURE_SYNC);
    oUpgrades.AddUpgradeNotification(SETTINGS_CAPABILITIES, Path({FEAT_COPIES}));
    oUpgrades.NotifyUpgradeObservers();
    EXPECT_EQ(oRecorder.m_nBundles, 0);
}

TEST(UpgradeServicesTest, AnImportedPathReachesOnlyTheObserversRegisteredForIt)
{
    // An import reports every path it wrote; those nobody registered for are
    // left out before a notification is made (and before the import files
    // them), the others still arrive. A capability is heard at its
    // feature's path, whichever way the observer named that path.
    static const struct
    {
        // A case consists of its label, the store and path an import reports, the capability type
        // if there is one, and the number of bundles expected.
        const char* pszCase;
        SettingsEnum eInstance;
        std::vector<tagFeatureEnum> veFeatures;
        CapabilityTypeEnum eCapability;  ///< of the last feature; CAPTYPE_ANY: none
        int nBundles;
    } s_aCases[] = {
        {"the registered feature", SETTINGS_CURRENT, {FEAT_COPIES}, CAPTYPE_ANY, 1},
        {"the registered nested feature",
         SETTINGS_CURRENT,
         {FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_NAME},
         CAPTYPE_ANY,
         1},
        {"another feature", SETTINGS_CURRENT, {FEAT_SIDES}, CAPTYPE_ANY, 0},
        {"another nested feature",
         SETTINGS_CURRENT,
         {FEAT_MEDIA_COL, FEAT_OUTPUT_BIN},
         CAPTYPE_ANY,
         0},
        {"the registered feature in another store",
         SETTINGS_DEFAULT,
         {FEAT_COPIES},
         CAPTYPE_ANY,
         0},
        {"a capability of the feature registered with any type",
         SETTINGS_CURRENT,
         {FEAT_MEDIA_COL, FEAT_MEDIA_TYPE},
         CAPTYPE_SUPPORTED_VALUES,
         1},
        {"a capability of another feature",
         SETTINGS_CURRENT,
         {FEAT_MEDIA_COL, FEAT_SIDES},
         CAPTYPE_SUPPORTED_VALUES,
         0},
        {"a capability of a feature registered as a feature",
         SETTINGS_CURRENT,
         {FEAT_COPIES},
         CAPTYPE_INT_RANGE,
         1},
        {"a capability of another feature at the top",
         SETTINGS_CURRENT,
         {FEAT_SIDES},
         CAPTYPE_SUPPORTED_VALUES,
         0},
    };
    // Makes new services and a new recorder for each case, so no registration or count is left
    // from the one before.
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EventObserverManager oEvents(CVString(u"events"), true);
        TranslatorUpgradeServices oUpgrades(oEvents);
        Recorder oRecorder;
        // Three registrations stand for three ways of naming a path: a feature at the top, a
        // nested feature, and a capability of media-type inside media-col with any type. All three
        // apply to the current settings, so the same feature in the default settings must stay
        // unheard.
        oUpgrades.RegisterUpgradeObserver(oRecorder, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                          OBSERVER_PRIORITY_FEATURE_SYNC);
        oUpgrades.RegisterUpgradeObserver(oRecorder, SETTINGS_CURRENT,
                                          Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_NAME}),
                                          OBSERVER_PRIORITY_FEATURE_SYNC);
        oUpgrades.RegisterUpgradeObserver(
            oRecorder, SETTINGS_CURRENT,
            CapabilityIdWithContext(Path({FEAT_MEDIA_COL}),
                                    CapabilityId(FEAT_MEDIA_TYPE, CAPTYPE_ANY)),
            OBSERVER_PRIORITY_FEATURE_SYNC);
        FeatureIdWithContext oFeatures;
        for (const tagFeatureEnum e : oCase.veFeatures)
            oFeatures.PushFeature(FeatureId(e));
        std::unique_ptr<SettingIdWithContext> poPath = oFeatures.Clone();
        // For a capability case the plain feature path is replaced by one that adds the capability
        // type to the last feature. For example, copies with CAPTYPE_INT_RANGE is heard by the
        // observer that registered for copies itself.
        if (oCase.eCapability != CAPTYPE_ANY)
            poPath = std::make_unique<CapabilityIdWithContext>(oFeatures, oCase.eCapability);
        // The early question has to give the same answer as the actual delivery checked below. A
        // "no" for a path somebody registered for would make an import drop it.
        EXPECT_EQ(oUpgrades.CouldImportedSettingBeHeard(oCase.eInstance, *poPath),
                  oCase.nBundles > 0);
        oUpgrades.AddUpgradeNotification(oCase.eInstance, *poPath);
        oUpgrades.NotifyUpgradeObservers();
        EXPECT_EQ(oRecorder.m_nBundles, oCase.nBundles);
    }
}

// Covers which registrations count as upgrade observers, which version information is kept, and
// what NotifyUpgradeObservers does when no feature was reported.
TEST(UpgradeServicesTest, OnlyTheThreeStoresTakeObserversAndTheEventAlwaysComes)
{
    EventObserverManager oEvents(CVString(u"events"), true);
    TranslatorUpgradeServices oUpgrades(oEvents);
    Recorder oRecorder;
    oUpgrades.RegisterForUpgradeEvent(oRecorder, OBSERVER_PRIORITY_EVENT_DEFAULT);
    oUpgrades.RegisterUpgradeObserver(oRecorder, SETTINGS_CAPABILITIES, Path({FEAT_COPIES}),
                                      OBSERVER_PRIORITY_FEATURE_SYNC);
    // Neither the observer of the event nor the one for the capabilities counts; the answer
    // becomes true with the registration for the current settings that follows.
    EXPECT_FALSE(oUpgrades.HasUpgradeObservers());
    oUpgrades.RegisterUpgradeObserver(oRecorder, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                      OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_TRUE(oUpgrades.HasUpgradeObservers());

    DriverVersionAttributes& oFirst =
        oUpgrades.EnsureImportedDriverVersionAttributes(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES);
    // Information that is already there is not replaced: the services still hand out the object
    // that the Ensure call created. The first information set during an import therefore wins.
    oUpgrades.SetImportedDriverVersionAttributes(DriverVersionAttributes());
    EXPECT_EQ(oUpgrades.GetImportedDriverVersionAttributes().Get(), &oFirst);

    oUpgrades.NotifyUpgradeObservers();
    // No imported path was added, yet the event arrives, so event observers can rely on it for
    // each call.
    EXPECT_EQ(oRecorder.m_veEvents,
              (std::vector<EventEnum>{EVENT_EXTERNAL_DATA_IMPORTED_AND_READY_FOR_UPGRADE}));
    // Notifying ends the import as far as the version information is concerned. It must be read
    // during the event, as VersionWitness does, and oFirst is not to be used after this.
    EXPECT_EQ(oUpgrades.GetImportedDriverVersionAttributes().Get(), nullptr);
}

}  // namespace

namespace
{

// Reads an option at the top level and turns any result other than SETTING_SPECIFIED into
// VAL_UNSPECIFIED. A feature without a value then fails the comparison with the expected option
// and does not pass on the content of an untouched variable.
ValueId Option(const Settings& oSettings, tagFeatureEnum eFeature)
{
    ValueId o;
    if (oSettings.GetOptionValue(Path({eFeature}), o) != SETTING_SPECIFIED)
        return ValueId(VAL_UNSPECIFIED);
    return o;
}

// Shows that constraints added by a source work within the setter itself: when SetValue returns,
// the other setting has moved already, and one undo takes both back.
TEST_F(DataModelManagerTest, ConstraintsAddedDuringPopulationActInsideTheSetterAndUndo)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    // There is no engine yet; it comes into being when the source asks for the constraints
    // integrator during the population.
    EXPECT_EQ(oModel.GetStateInfoManagerPtr(), nullptr);
    ConstrainedPrinterDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);

    // One engine for the model's life; its state-information manager is the
    // one the capability objects read.
    EXPECT_EQ(&oModel.GetConstraintsIntegrator(), &oModel.GetConstraintsIntegrator());
    const IStateInfoManager* poStates = oModel.GetStateInfoManagerPtr();
    ASSERT_NE(poStates, nullptr);
    EXPECT_EQ(oModel.GetCapabilitiesManagerRef().GetStateInfoManagerPtr(), poStates);

    Settings& oCurrent = oModel.GetCurrentSettingsRef();
    EXPECT_EQ(Option(oCurrent, FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER);
    // Starts after the population, so the transaction below consists of the change to sides and
    // its consequence.
    oModel.RecordTransactions();
    // two-sided-long-edge forbids stacker, the present bin. The supported values are stacker,
    // stacker1 and stacker2 in that order, so the bin moves to stacker1, the first one allowed.
    oModel.GetOptionFeature(Path({FEAT_SIDES}))->SetValue(ValueId(VAL_TWO_SIDED_LONG));
    EXPECT_EQ(Option(oCurrent, FEAT_SIDES).GetValueEnum(), VAL_TWO_SIDED_LONG);
    EXPECT_EQ(Option(oCurrent, FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER1);

    std::vector<InterpretedState> voStates;
    CVString sInfo, sCbr;
    poStates->GetOptionInterpretedStates(Path({FEAT_OUTPUT_BIN}),
                                         {ValueId(VAL_STACKER), ValueId(VAL_STACKER1)}, voStates,
                                         true, sInfo, sCbr);
    ASSERT_EQ(voStates.size(), 2u);
    // The states come back in the order of the options asked for. The forbidden stacker is shown
    // as disabled, stacker1 as available.
    EXPECT_TRUE(voStates[0].IsDisabled());
    EXPECT_FALSE(voStates[1].IsDisabled());

    // The user's change and the constraint's go back together.
    ASSERT_TRUE(oModel.CanUndo());
    oModel.UndoLastTransaction();
    EXPECT_EQ(Option(oCurrent, FEAT_SIDES).GetValueEnum(), VAL_ONE_SIDED);
    EXPECT_EQ(Option(oCurrent, FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER);
}

// Constraints read from XML, from memory or from a file, have to work together with those a source
// added, provided they are imported before the deferred population is finished.
TEST_F(DataModelManagerTest, ConstraintFilesImportedBeforeTheEngineStartsConstrainTheSettings)
{
    // Says that output-bin must not be stacker1 when sides is two-sided-long-edge. The source
    // already forbids stacker for the same condition.
    const std::string sDocument =
        "<?xml version=\"1.0\"?><inter-attribute-relationships version=\"1.0\">"
        "<inter-attribute-relationship relationship-type=\"restriction\" id=\"long\"><if>"
        "<attribute attribute-name=\"sides\"/><operation test-value=\"equal-to\"><value "
        "syntax=\"keyword\">two-sided-long-edge</value></operation></if><then><attribute "
        "attribute-name=\"output-bin\"/><operation test-value=\"not-equal-to\"><value "
        "syntax=\"keyword\">stacker1</value></operation></then>"
        "</inter-attribute-relationship></inter-attribute-relationships>";
    // The document from memory, and the same document as a file.
    for (const bool fFile : {false, true})
    {
        SCOPED_TRACE(fFile);
        // Deferred mode leaves a gap between the population and FinishDeferredPopulation, and the
        // import takes place in that gap.
        DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, true);
        ConstrainedPrinterDataSource oSource;
        std::vector<DataSource*> vpoSources{&oSource};
        oModel.PopulateFromSourceData(vpoSources, false);
        if (fFile)
        {
            // The model is given a Windows path, while the test writes the file at the place that
            // MapWindowsPath assigns to it on this system. Both have to come from the same sPath
            // for the import to find the file.
            const std::u16string sPath = u"C:\\ProgramData\\Constraints\\long.xml";
            std::filesystem::path oReal;
            ASSERT_EQ(platform::MapWindowsPath(sPath, oReal), ERROR_SUCCESS);
            std::filesystem::create_directories(oReal.parent_path());
            // The stream is a temporary that is destroyed at the end of the statement. The file is
            // thus written out and closed before the import opens it.
            std::ofstream(oReal, std::ios::binary) << sDocument;
            oModel.ImportXmlConstraints(CVString(sPath));
        }
        else
            oModel.ImportXmlConstraints(ByteBuffer(sDocument.begin(), sDocument.end()));
        // Has to follow the import; this is the step that completes the population with both sets
        // of constraints in place.
        oModel.FinishDeferredPopulation();

        // The source's restriction takes output-bin off stacker, the file's
        // off stacker1 as well.
        Settings& oCurrent = oModel.GetCurrentSettingsRef();
        oModel.GetOptionFeature(Path({FEAT_SIDES}))->SetValue(ValueId(VAL_TWO_SIDED_LONG));
        // The setting the user changed keeps its value, and the bin gives way: with stacker and
        // stacker1 forbidden, stacker2 is the one value left.
        EXPECT_EQ(Option(oCurrent, FEAT_SIDES).GetValueEnum(), VAL_TWO_SIDED_LONG);
        EXPECT_EQ(Option(oCurrent, FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER2);
    }
}

// Produces settings that break a constraint and brings them into a constrained model by four
// different imports. Each must end with the same corrected pair, as if the user had made the
// change.
TEST_F(DataModelManagerTest, EveryWholeStoreImportObeysTheConstraints)
{
    // A model without the constraints holds a pair they forbid: sides
    // two-sided-short-edge with output-bin stacker2.
    DataModelManager oFree(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    ConstrainedPrinterDataSource oFreeSource(false);
    std::vector<DataSource*> vpoFree{&oFreeSource};
    oFree.PopulateFromSourceData(vpoFree, false);
    oFree.GetOptionFeature(Path({FEAT_OUTPUT_BIN}))->SetValue(ValueId(VAL_STACKER2));
    oFree.GetOptionFeature(Path({FEAT_SIDES}))->SetValue(ValueId(VAL_TWO_SIDED_SHORT));
    // The imports are worth testing only if the exported data really holds the forbidden pair, so
    // this is asserted first.
    ASSERT_EQ(Option(oFree.GetCurrentSettingsRef(), FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER2);
    ByteBuffer oTicket;
    oFree.GetVpifTranslator(FPE_VPIF_FILE_FEATURES)
        ->ExportToBuffer(oTicket, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
    ByteBuffer oState;
    oFree.ExportDataModelState(oState, FPE_ALL_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
    const AttributeBytesRawList oDevmode = oFree.ExportAttributeBytesRawList(
        SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE, FPE_DEVMODE_FEATURES, IOECONTEXT_INCLUSIVE,
        IOEFE_INCLUSIVE);
    const AttributeBytesRawList oSaved = oFree.ExportAttributeBytesRawList(
        SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE, FPE_ALL_SAVED_SETTINGS_FEATURES,
        IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);

    // Read into a model with the constraints, inside a mass set as the
    // driver reads each of them, the output bin gives way as it does for a
    // change by hand.
    using ImportFn = std::function<void(DataModelManager&)>;
    // Each case imports with the channel and filter choices its data was exported with; they share
    // the target checks in the loop below.
    const struct
    {
        const char* pszName;
        ImportFn fnImport;
    } aCases[] = {
        {"a job ticket",
         [&](DataModelManager& o)
         {
             o.GetVpifTranslator(FPE_VPIF_FILE_FEATURES)
                 ->ImportFromBuffer(oTicket, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
         }},
        {"the state data",
         [&](DataModelManager& o)
         {
             o.ImportDataModelState(oState, E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE,
                                    FPE_ALL_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
         }},
        {"a DEVMODE's settings",
         [&](DataModelManager& o)
         {
             o.ImportAttributeBytesList(oDevmode, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                        E_ACTION_REPLACE, SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE,
                                        FPE_DEVMODE_FEATURES, IOECONTEXT_INCLUSIVE,
                                        IOEFE_INCLUSIVE);
         }},
        {"saved settings",
         [&](DataModelManager& o)
         {
             o.GetAttributeBytesListTranslator(FPE_ALL_SAVED_SETTINGS_FEATURES,
                                               IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
                 ->ImportSettings(oSaved, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
         }},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // Each import gets a new model, so a bin corrected by one case cannot make the next one
        // pass.
        DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
        ConstrainedPrinterDataSource oSource;
        std::vector<DataSource*> vpoSources{&oSource};
        oModel.PopulateFromSourceData(vpoSources, false);
        MassSetScope oMassSet(oModel);
        oCase.fnImport(oModel);
        // Ended explicitly and not by leaving the block, so that whatever waits for the end of the
        // mass set is done before the settings are read.
        oMassSet.End();
        const Settings& oCurrent = oModel.GetCurrentSettingsRef();
        // sides keeps the imported value and the bin yields: two-sided-short-edge forbids
        // stacker2, and stacker is the first value still allowed.
        EXPECT_EQ(Option(oCurrent, FEAT_SIDES).GetValueEnum(), VAL_TWO_SIDED_SHORT);
        EXPECT_EQ(Option(oCurrent, FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER);
    }
}

TEST_F(DataModelManagerTest, ClearingPreviousValuesLetsAConstraintChooseAfresh)
{
    // A constraint that moves output-bin off a value remembers it and goes
    // back to it when it next has to move; once the previous values are
    // cleared it takes the first free value instead.
    struct Case
    {
        // Whether the previous values are cleared between the two changes to sides, and the bin
        // expected at the end.
        bool fClear;
        tagValueEnum eExpected;
    };
    for (const Case& o : {Case{false, VAL_STACKER2}, Case{true, VAL_STACKER1}})
    {
        SCOPED_TRACE(o.fClear);
        DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
        ConstrainedPrinterDataSource oSource;
        std::vector<DataSource*> vpoSources{&oSource};
        oModel.PopulateFromSourceData(vpoSources, false);
        Settings& oCurrent = oModel.GetCurrentSettingsRef();
        // Chooses stacker2 by hand first. The short-edge setting then forbids it and the bin moves
        // to stacker, with stacker2 remembered as the previous value.
        oModel.GetOptionFeature(Path({FEAT_OUTPUT_BIN}))->SetValue(ValueId(VAL_STACKER2));
        oModel.GetOptionFeature(Path({FEAT_SIDES}))->SetValue(ValueId(VAL_TWO_SIDED_SHORT));
        // Confirms the intermediate state, since the next step tests something only if the bin
        // stands on the value that it forbids.
        ASSERT_EQ(Option(oCurrent, FEAT_OUTPUT_BIN).GetValueEnum(), VAL_STACKER);
        if (o.fClear)
            oModel.ClearPrevious();
        // Long-edge forbids stacker but allows stacker2 again. With the memory intact the bin
        // returns to stacker2; after ClearPrevious it takes stacker1, the first allowed value in
        // the order of the capabilities.
        oModel.GetOptionFeature(Path({FEAT_SIDES}))->SetValue(ValueId(VAL_TWO_SIDED_LONG));
        EXPECT_EQ(Option(oCurrent, FEAT_OUTPUT_BIN).GetValueEnum(), o.eExpected);
    }
}

// Adding an alias works on a model that was not populated: the engine is made by the call itself,
// which the state information manager that is now present shows.
TEST_F(DataModelManagerTest, AnAliasReachesTheEngineMadeOnDemand)
{
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), m_oStrings, nullptr, false, false);
    oModel.AddOptionConstrAlias(Path({FEAT_OUTPUT_BIN}), ValueId(VAL_STACKER1),
                                Path({FEAT_OUTPUT_BIN}), ValueId(VAL_STACKER));
    EXPECT_NE(oModel.GetStateInfoManagerPtr(), nullptr);
    // An engine without feature states has no previous values to clear.
    oModel.ClearPrevious();
}

}  // namespace
