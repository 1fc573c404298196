// The handler framework: the population steps with the model's own sources
// and the controller's 27 handlers, sources that add sources level by level,
// and the order in which registrations at different priorities are served,
// held and not held, with nested delivery from inside an observer.
#include "datamodel/handlers/handlercontroller.h"

#include "datamodel/handlers/featurehandlers.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/observerpriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

namespace handlerstest
{
namespace
{

/// Records every slot it is asked, with the source's name, into a shared log;
/// may add a further source (which may add one in its turn).
class RecordingSource final : public DataSource
{
public:
    // nMore is the length of the chain of sources to come: 2 lets this source add one with 1,
    // which adds one with 0, which adds none. The log is kept by address and must outlive the
    // source.
    RecordingSource(std::string sName, std::vector<std::string>& vsLog, int nMore = 0)
        : m_sName(std::move(sName)), m_poLog(&vsLog), m_nMore(nMore)
    {
    }
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpo) override
    {
        Note("provide");
        // The second condition keeps one child per source however often it is asked. The child is
        // owned here and the list gets a plain pointer, so this source has to live as long as the
        // list is used.
        if (m_nMore > 0 && m_poAdded == nullptr)
        {
            m_poAdded = std::make_unique<RecordingSource>(m_sName + "+", *m_poLog, m_nMore - 1);
            vpo.push_back(m_poAdded.get());
        }
    }
    // The remaining slots do nothing but log. Their labels are matched as text against vsSlots in
    // the population test, so the two change together.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override
    {
        Note("register-integrate");
    }
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces&) override
    {
        Note("save-integrator");
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override { Note("integrate"); }
    void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override
    {
        Note("unregister-integrate");
    }
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override
    {
        Note("register-update");
    }
    void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices&) override
    {
        Note("save-services");
    }
    void UpdateCurrentSettings(FeatureServices&) override { Note("update"); }
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) override
    {
        Note("unregister-update");
    }

    std::unique_ptr<RecordingSource> m_poAdded;

private:
    void Note(const char* pszSlot) { m_poLog->push_back(std::string(pszSlot) + " " + m_sName); }

    std::string m_sName;
    std::vector<std::string>* m_poLog;
    int m_nMore;
};

// Names the dynamic type of a source, which typeid finds through the polymorphic object. With the
// naming used by GCC and Clang, a class at global scope gives its length and then its name, so
// "17HandlerController" loses the 17. A class inside a namespace has a different form and would
// come back uncut.
std::string ClassOf(DataSource* po)
{
    const std::string s = typeid(*po).name();
    // The mangled name ends in the class name's letters.
    std::size_t u = 0;
    while (u < s.size() && std::isdigit(static_cast<unsigned char>(s[u])) != 0)
        ++u;
    return s.substr(u);
}

using HandlerControllerTest = HandlersTest;

// The recording sources show that population works slot by slot: all of them finish one slot
// before any gets the next. Only the provide slot makes the list grow, and an appended source is
// asked to provide in its turn.
TEST_F(HandlerControllerTest, PopulationAsksEverySlotOnceInOrderAndAddsSourcesLevelByLevel)
{
    std::vector<std::string> vsLog;
    RecordingSource oFirst("a", vsLog);
    RecordingSource oAdding("b", vsLog, 2);  // adds b+, which adds b++
    std::unique_ptr<DataModelManager> poModel = NewModel();
    std::vector<DataSource*> vpo{&oFirst, &oAdding};
    poModel->PopulateFromSourceData(vpo, true);

    // The caller's two, the 16 own sources, the tracker and the upgrade
    // handler, then level 1 (b+ before the controller's 27), then level 2.
    ASSERT_EQ(vpo.size(), 2u + 18u + 1u + 27u + 1u);
    // Positions follow from the sizes: 0 and 1 are the caller's, 2 to 19 the 18 listed in vsOwn,
    // 20 is b+, 21 to 47 the controller's handlers and 48 is b++. b stands at 1 and
    // HandlerController at 16, so b is asked first and b+ lands ahead of the 27.
    EXPECT_EQ(vpo[20], oAdding.m_poAdded.get());
    EXPECT_EQ(vpo[48], oAdding.m_poAdded->m_poAdded.get());
    const std::vector<std::string> vsOwn = {"JobTypeHandler",
                                            "LumaraR8DefaultCorvelModelHandler",
                                            "LanFaxPasscodeHandler",
                                            "QFAFinisherProfileHandler",
                                            "PerfectBindingHandler",
                                            "BypassMediaTypeImageShiftHandler",
                                            "PrintWith",
                                            "MediaHandler",
                                            "MediaWeightHandler",
                                            "SpecialPagesDataSource",
                                            "PrintVpifDataSource",
                                            "CbrDataSource",
                                            "ResolutionHandler",
                                            "ImageOverlayHandler",
                                            "HandlerController",
                                            "VpifCapabilitiesHandler",
                                            "FeatureContextTracker",
                                            "UpgradeImportedDataHandler"};
    for (std::size_t u = 0; u < vsOwn.size(); ++u)
        EXPECT_EQ(ClassOf(vpo[2 + u]), vsOwn[u]) << u;
    // Spelled out by hand rather than taken from the controller, so that reordering CreateHandlers
    // and its list together is still noticed here.
    const std::vector<std::string> vsControllers = {
        "EffectiveCapabilitiesHandler",
        "CoatingCapabilitiesHandler",
        "EffectiveMediaTypeHandler",
        "CustomMediaTypesSourceHandler",
        "CustomMediaTypesHandler",
        "MediaNameCapabilitiesHandler",
        "FeatureCloningHandler",
        "UserDefinableFeaturesChangedHandler",
        "EffectiveColRequiredFeatureCapabilitiesHandler",
        "VpifImportedMediaColHandler",
        "JobLevelMediaSizeHandler",
        "ClearMediaNameIfMediaColAttributeChangedHandler",
        "MediaSizeRangeConditionHandler",
        "MediaSizeTypeConditionHandler",
        "TrayMediaTypeHandler",
        "InstallableOptionsCapabilityHandler",
        "MediaCoatingChangedSettingsHandler",
        "MediaNameChangedSettingsHandler",
        "CustomSizeDimensionsDefaultHandler",
        "UpdateScaleValueHandler",
        "ProcessPageSizeChangeHandler",
        "NamedPaperImportEventHandler",
        "CustomSizeEventHandler",
        "JobNotificationHandler",
        "FitToNewSizeCapabilitiesHandler",
        "AppMediaTypeHandler",
        "TonerSaverHandler"};
    for (std::size_t u = 0; u < vsControllers.size(); ++u)
        EXPECT_EQ(ClassOf(vpo[21 + u]), vsControllers[u]) << u;

    // Every source: each slot once, in slot order; the three recording
    // sources interleave slot by slot in list order.
    const std::vector<std::string> vsSlots = {"provide",
                                              "register-integrate",
                                              "save-integrator",
                                              "integrate",
                                              "unregister-integrate",
                                              "register-update",
                                              "save-services",
                                              "update",
                                              "unregister-update"};
    // Nine slots times four sources give 36 entries, with the slot in the outer loop: the
    // "integrate" entries of all four come before the first "unregister-integrate".
    std::vector<std::string> vsExpected;
    for (const std::string& sSlot : vsSlots)
        for (const char* pszSource : {"a", "b", "b+", "b++"})
            vsExpected.push_back(sSlot + " " + pszSource);
    // Level by level: b+ and b++ are asked to provide once their level comes.
    EXPECT_EQ(std::vector<std::string>(vsLog.begin() + 4, vsLog.end()),
              std::vector<std::string>(vsExpected.begin() + 4, vsExpected.end()));
    EXPECT_EQ(std::vector<std::string>(vsLog.begin(), vsLog.begin() + 4),
              (std::vector<std::string>{"provide a", "provide b", "provide b+", "provide b++"}));

    // The condition handlers are there once the controller provided them.
    EXPECT_NE(poModel->GetMediaSizeRangeConditionHandler(), nullptr);
    EXPECT_NE(poModel->GetMediaSizeTypeConditionHandler(), nullptr);
    EXPECT_NE(poModel->GetTrayMediaTypeHandler(), nullptr);
}

TEST_F(HandlerControllerTest, WithoutOwnSourcesOnlyTheTrackerAndTheUpgradeHandlerJoin)
{
    std::unique_ptr<DataModelManager> poModel = NewModel();
    std::vector<DataSource*> vpo;
    poModel->PopulateFromSourceData(vpo, false);
    ASSERT_EQ(vpo.size(), 2u);
    EXPECT_EQ(ClassOf(vpo[0]), "FeatureContextTracker");
    EXPECT_EQ(ClassOf(vpo[1]), "UpgradeImportedDataHandler");
    // No HandlerController is in the list, so nothing created these handlers and the model has
    // none to give.
    EXPECT_EQ(poModel->GetMediaSizeRangeConditionHandler(), nullptr);
    EXPECT_EQ(poModel->GetTrayMediaTypeHandler(), nullptr);
}

TEST_F(HandlerControllerTest, ASecondProvideAppendsTheSameHandlersInTheSameOrder)
{
    // A controller on its own, without a model and with null application services, so the test
    // also shows that all 27 handlers can be constructed that way.
    HandlerController oController(m_oStrings, nullptr);
    EXPECT_EQ(oController.GetMediaSizeTypeConditionHandler(), nullptr);
    std::vector<DataSource*> vpo;
    oController.ProvideAdditionalDataSourceObjects(vpo);
    oController.ProvideAdditionalDataSourceObjects(vpo);
    ASSERT_EQ(vpo.size(), 54u);
    // Equal addresses in both halves, such as vpo[0] and vpo[27], show that the second call made
    // no new handlers.
    for (std::size_t u = 0; u < 27; ++u)
        EXPECT_EQ(vpo[u], vpo[u + 27]) << u;
    // Creation order is observer-id order.
    for (std::size_t u = 1; u < 27; ++u)
        EXPECT_LT(dynamic_cast<IObserver*>(vpo[u - 1])->GetObserverId(),
                  dynamic_cast<IObserver*>(vpo[u])->GetObserverId())
            << u;
    // The getters return the very objects at 12, 13 and 14, the thirteenth to fifteenth created; a
    // handler inserted ahead of them shifts the positions and fails here.
    EXPECT_EQ(dynamic_cast<DataSource*>(oController.GetMediaSizeRangeConditionHandler()), vpo[12]);
    EXPECT_EQ(dynamic_cast<DataSource*>(oController.GetMediaSizeTypeConditionHandler()), vpo[13]);
    EXPECT_EQ(dynamic_cast<DataSource*>(oController.GetTrayMediaTypeHandler()), vpo[14]);
}

/// Spies at 0, 26002, 26007 (older), 26007 (younger) and 26019 on copies;
/// the one at 26002 sets sides, which the one at 0 also watches.
class DeliveryOrderTest : public HandlersTest
{
protected:
    // The member order matters: m_oSource is declared before m_poModel, which is populated from
    // it, and m_voLog before the spies that write to it. By the time the body runs, all spies
    // exist and can be registered.
    DeliveryOrderTest()
        : m_oSource(
              {{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_COPIES, FEAT_SIDES}},
               {Path({FEAT_COPIES}), Capability::IntegerRange, {1, 999}},
               {Path({FEAT_SIDES}), Capability::Options, {VAL_ONE_SIDED, VAL_TWO_SIDED_LONG}}}),
          m_poModel(PopulatedModel(m_oSource, false))
    {
        // The priorities are wrapped in std::uint32_t so that all pairs have one type and the
        // braced list can be deduced. The two spies at OBSERVER_PRIORITY_FEATURE_SYNC are
        // declared, and so created, older first, which is the order expected of them at equal
        // priority.
        for (const auto& [poSpy, uiPriority] :
             {std::pair{&m_oImmediate, std::uint32_t{OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION}},
              std::pair{&m_oSupported, std::uint32_t{OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC}},
              std::pair{&m_oSyncOlder, std::uint32_t{OBSERVER_PRIORITY_FEATURE_SYNC}},
              std::pair{&m_oSyncYounger, std::uint32_t{OBSERVER_PRIORITY_FEATURE_SYNC}},
              std::pair{&m_oDelayed, std::uint32_t{OBSERVER_PRIORITY_DELAYED}}})
            m_poModel->RegisterObserver(*poSpy, SETTINGS_CURRENT, Path({FEAT_COPIES}),
                                        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), uiPriority);
        m_poModel->RegisterObserver(m_oImmediate, SETTINGS_CURRENT, Path({FEAT_SIDES}),
                                    FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                    OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        // Writes a second feature from inside a delivery, with a marker on either side; a "0"
        // between the markers shows that the immediate spy was served before SetValue returned.
        // This spy watches copies and not sides, so its own write does not call it again.
        m_oSupported.m_fnOnCall = [this]
        {
            m_voLog.push_back(SpyCall{"enter-write", 0, 0, false, {}});
            m_poModel->GetOptionFeature(Path({FEAT_SIDES}))
                ->SetValue(ValueId(VAL_ONE_SIDED), true, false);
            m_voLog.push_back(SpyCall{"leave-write", 0, 0, false, {}});
        };
    }
    std::vector<std::string> Order() const
    {
        std::vector<std::string> vs;
        for (const SpyCall& o : m_voLog)
            vs.push_back(o.sSpy + (o.fBundle ? "[bundle]" : ""));
        return vs;
    }

    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
    std::vector<SpyCall> m_voLog;
    Spy m_oImmediate{"0", m_voLog};
    Spy m_oSupported{"26002", m_voLog};
    Spy m_oSyncOlder{"26007", m_voLog};
    Spy m_oSyncYounger{"26007y", m_voLog};
    Spy m_oDelayed{"26019", m_voLog};
};

// Setting copies to 5 gives eight log entries: the immediate spy without a bundle, then the
// bundles by rising priority, with the write to sides and its nested "0" inside the turn of 26002.
TEST_F(DeliveryOrderTest, NotHeldEveryPriorityInTurnAndTheImmediateOneNested)
{
    m_poModel->GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(5);
    m_poModel->NotifyObservers();
    EXPECT_EQ(Order(),
              (std::vector<std::string>{"0", "26002[bundle]", "enter-write", "0", "leave-write",
                                        "26007[bundle]", "26007y[bundle]", "26019[bundle]"}));
    // Bundles carry copies alone: the spies at 26007 and 26019 run after sides was written but are
    // not registered for it, so the nested change does not reach them.
    for (const SpyCall& o : m_voLog)
    {
        if (o.fBundle)
        {
            EXPECT_EQ(o.viFeatures, std::vector<std::int32_t>{FEAT_COPIES}) << o.sSpy;
        }
    }
    // Entry 3 is the nested call between the two markers. Entry 1 is the bundle to 26002, which is
    // told the priority it was registered with.
    EXPECT_EQ(m_voLog[3].viFeatures, std::vector<std::int32_t>{FEAT_SIDES});
    EXPECT_EQ(m_voLog[1].uiPriority, std::uint32_t{OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC});
}

// The hold keeps back everything but the immediate priority. The two different values, 5 and 6,
// give two immediate calls at once, while the other spies get one bundle each after EndMassSet,
// which delivers without a call to NotifyObservers.
TEST_F(DeliveryOrderTest, HeldOnlyTheImmediateOneIsServedUntilTheHoldEnds)
{
    m_poModel->BeginMassSet();
    m_poModel->GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(5);
    m_poModel->GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(6);
    EXPECT_EQ(Order(), (std::vector<std::string>{"0", "0"}));
    m_poModel->EndMassSet();
    // Both changes staged as one notification in one bundle per recipient.
    EXPECT_EQ(Order(), (std::vector<std::string>{"0", "0", "26002[bundle]", "enter-write", "0",
                                                 "leave-write", "26007[bundle]", "26007y[bundle]",
                                                 "26019[bundle]"}));
    // Entry 2 is the bundle to 26002, as entries 0 and 1 are the immediate calls; copies stands in
    // it once although it changed twice.
    EXPECT_EQ(m_voLog[2].viFeatures, std::vector<std::int32_t>{FEAT_COPIES});
}

/// The change kinds that handlers register for on the capabilities, pinned
/// where the capabilities send them: a handler registered for a kind that is
/// never sent would be silently inert.
TEST_F(HandlersTest, TheCapabilitiesSendTheChangeKindsHandlersWatch)
{
    const FeatureId oMediaCol(CVString(u"media-col"));
    const FeatureId oMediaType(CVString(u"media-type"));
    // Only media-col is supported at first. media-type is left out so that adding it below is a
    // real change and sends notifications.
    ScriptedCapabilitiesSource oSource(
        {{FeatureIdWithContext(), Capability::SupportedFeatures, {oMediaCol.GetFeatureEnum()}}});
    std::unique_ptr<DataModelManager> poModel = PopulatedModel(oSource, false);
    std::vector<SpyCall> voLog;
    Spy oSupportedFeatures("22010", voLog);
    Spy oSupported("22007", voLog);
    Spy oValues("22003", voLog);
    // FEAT_ANY in front makes a pattern: the change below happens at media-col with nothing before
    // it, and the expectations need the pattern to match there too. The media-type pattern is a
    // copy, so pushing onto it leaves the shorter one as it is.
    FeatureIdWithContext oAnyMediaCol{FeatureId(FEAT_ANY)};
    oAnyMediaCol.PushSetting(oMediaCol);
    FeatureIdWithContext oAnyMediaType(oAnyMediaCol);
    oAnyMediaType.PushSetting(oMediaType);
    poModel->RegisterObserver(oSupportedFeatures, SETTINGS_CAPABILITIES, oAnyMediaCol,
                              FeatureChangeId(FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED),
                              OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    poModel->RegisterObserver(oSupported, SETTINGS_CAPABILITIES, oAnyMediaType,
                              FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                              OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    poModel->RegisterObserver(oValues, SETTINGS_CAPABILITIES, oAnyMediaType,
                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                              OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    ICapabilitiesIntegrator& oCaps = poModel->GetCapabilitiesIntegrator();
    // This one call is expected to reach two watchers: the spy on media-col for its list of
    // supported features and the spy on media-type for becoming supported.
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(oMediaCol), oMediaType, true);
    std::vector<std::string> vsKinds;
    vsKinds.reserve(voLog.size());
    for (const SpyCall& o : voLog)
        vsKinds.push_back(o.sSpy);
    // Looks for both kinds without fixing their order or forbidding others.
    EXPECT_NE(std::find(vsKinds.begin(), vsKinds.end(), "22010"), vsKinds.end());
    EXPECT_NE(std::find(vsKinds.begin(), vsKinds.end(), "22007"), vsKinds.end());
    voLog.clear();
    FeatureIdWithContext oType(oMediaCol);
    oType.PushSetting(oMediaType);
    oCaps.AddOptionsCapability(
        oType,
        {ValueId(oMediaType, CVString(u"stationery")), ValueId(oMediaType, CVString(u"labels"))},
        false);
    // Fatal, as front() on an empty vector is undefined. The log was cleared before the options
    // were added, so its first entry must be the call for changed values.
    ASSERT_FALSE(voLog.empty());
    EXPECT_EQ(voLog.front().sSpy, "22003");
}

}  // namespace
}  // namespace handlerstest
