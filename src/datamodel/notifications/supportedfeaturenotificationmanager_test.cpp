#include "datamodel/notifications/supportedfeaturenotificationmanager.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies_testsupport.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/attributes/sharedfeatureidsetmap.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/notifications/settingsnotificationmanager.h"
#include "datamodel/notifications/statusfeaturenotifier.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/attributetranslator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace DataModelIds;

namespace
{

constexpr auto F(int i)
{
    return static_cast<tagFeatureEnum>(i);
}
constexpr int s_iPageOverrides = 199;  ///< a list of collections
constexpr int s_iMediaType = 175;      ///< a member of "media-col"

/// "199/1/210/175": features by number, list items by index.
std::string Text(const SettingIdWithContext& oPath)
{
    std::string s;
    for (const SharedAttributeIdPtr& po : oPath.GetPath())
    {
        if (!s.empty())
            s += "/";
        if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            s += std::to_string(static_cast<const ListOfValuesItemId&>(*po).GetItemIndex());
        else
            s += std::to_string(static_cast<const SettingId&>(*po).GetFeatureEnum());
    }
    return s;
}

/// Keeps the paths of the value changes delivered (with the instance when it
/// is not the current settings), sorted.
class ChangeLog final : public IObserver
{
public:
    void ProcessNotification(const INotification& oNotification, std::uint32_t) override
    {
        if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
            for (const SharedNotificationPtr& po : poBundle->GetNotifications())
            {
                const auto& oChange = static_cast<const FeatureChangeNotification&>(*po);
                m_vsPaths.push_back(
                    (oChange.GetSettingsInstanceId() == SETTINGS_CURRENT ? "" : "default:") +
                    Text(oChange.GetSettingIdWithContext()));
            }
        else if (const auto* poChange =
                     dynamic_cast<const FeatureChangeNotification*>(&oNotification))
            m_vsPaths.push_back(Text(poChange->GetSettingIdWithContext()));  // served at once
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> vs;
        vs.swap(m_vsPaths);
        std::sort(vs.begin(), vs.end());
        return vs;
    }
    std::vector<std::string> m_vsPaths;
};

/// The manager over one current-settings store of the test's own, without
/// the rest of a data model: the supported features of each collection are
/// given by the test, by path text.
class StoreSupportedFeatureNotificationManager final : public SupportedFeatureNotificationManager
{
public:
    StoreSupportedFeatureNotificationManager(Settings& oCurrent, Settings& oDefaults)
        : SupportedFeatureNotificationManager(nullptr, nullptr),
          m_oCurrent(oCurrent),
          m_oDefaults(oDefaults)
    {
    }
    int m_iSecondPassRegistrations = 0;
    std::map<std::string, std::vector<int>> m_oSupported;  ///< "" is the job
    std::function<void()> m_fnOnSetsRead;  ///< a step of the test's at each look-up of the sets

protected:
    Settings* FindSettings(const SettingsInstanceId& oInstance) const override
    {
        if (oInstance == SETTINGS_CURRENT)
            return &m_oCurrent;
        return oInstance == SETTINGS_DEFAULT ? &m_oDefaults : nullptr;
    }
    SharedPtr<SharedFeatureIdIndexedSets> GetSupportedFeatureSets(
        const SettingIdWithContext& oCollection) const override
    {
        if (m_fnOnSetsRead)
            m_fnOnSetsRead();
        auto it = m_oSupported.find(Text(oCollection));
        if (it == m_oSupported.end())
            return SharedPtr<SharedFeatureIdIndexedSets>();
        SharedFeatureIdSet oSet;
        for (int i : it->second)
            oSet.InsertFeatureId(FeatureId(F(i)));
        return SharedPtr<SharedFeatureIdIndexedSets>(new SharedFeatureIdIndexedSets(oSet));
    }
    bool IsFeatureSupported(const SettingIdWithContext& oPath) const override
    {
        return m_oSupported.count(Text(oPath)) != 0;
    }
    void RegisterForSecondPass(const SettingsInstanceId&, bool fRegister) override
    {
        m_iSecondPassRegistrations += fRegister ? 1 : -1;
    }

private:
    Settings& m_oCurrent;
    Settings& m_oDefaults;
};

FeatureIdWithContext MediaColOfItem(std::uint32_t uiItem)
{
    FeatureIdWithContext oPath(FeatureId(F(s_iPageOverrides)), ListOfValuesItemId(uiItem));
    oPath.PushFeature(FeatureId(FEAT_MEDIA_COL));
    return oPath;
}

SetOfSettingIds SetOf(std::initializer_list<FeatureIdWithContext> aoPaths)
{
    SetOfSettingIds oSet;
    for (const FeatureIdWithContext& o : aoPaths)
        oSet.InsertSetting(o);
    return oSet;
}

/// Makes filters that take every setting, whatever the channel.
class TakeAllCreator final : public IAttributeFilterCreator
{
public:
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(FeaturesParticipatingInFormatEnum,
                                                           IncludeOrExcludeContextsEnum,
                                                           IncludeOrExcludeFeaturesEnum) override
    {
        return MakeFilter();
    }
    std::unique_ptr<AllFeaturesAttributeFilter> MakeFilter() const
    {
        return std::make_unique<AllFeaturesAttributeFilter>(
            m_oPolicies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE, SPECIFIED_AND_UNSPECIFIED_VALUES);
    }

private:
    DictionaryFeaturePolicies m_oPolicies;
};

class SupportedFeatureNotificationManagerTest : public testing::Test
{
protected:
    SupportedFeatureNotificationManagerTest()
    {
        m_oChanges.RegisterFeatureChangeObserver(
            m_oLog, SETTINGS_ANY,
            SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(FEAT_ANY))),
            FEAT_CHANGE_ANY, OBSERVER_PRIORITY_CONSTRAINTS);
    }
    void Deliver() { m_oChanges.NotifyObservers(); }

    FeatureChangeObserverManager m_oChanges{CVString(u"Changes"), true};
    EventObserverManager m_oEvents{CVString(u"Events"), true};
    ChangeLog m_oLog;
    TakeAllCreator m_oFilters;
    Settings m_oCurrent{SettingsContext(SETTINGS_CURRENT, &m_oChanges, &m_oEvents, &m_oFilters,
                                        nullptr, nullptr, nullptr, nullptr, true,
                                        IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE)};
    Settings m_oDefaults{SettingsContext(SETTINGS_DEFAULT, &m_oChanges, &m_oEvents, &m_oFilters,
                                         nullptr, nullptr, nullptr, nullptr, true,
                                         IOECONTEXT_INCLUSIVE, DEFAULT_SETTINGS_STANDARD)};
    StoreSupportedFeatureNotificationManager m_oManager{m_oCurrent, m_oDefaults};
};

TEST_F(SupportedFeatureNotificationManagerTest, NothingIsReportedBeforeNotificationsAreEnabled)
{
    m_oManager.SupportedFeaturesHaveChanged(
        FeatureIdWithContext(), SetOf({FeatureIdWithContext(FeatureId(FEAT_MEDIA_COL))}),
        SetOfSettingIds());
    Deliver();
    EXPECT_TRUE(m_oLog.Take().empty());
}

TEST_F(SupportedFeatureNotificationManagerTest, AddedRootFeaturesAreReportedUnlessDisabled)
{
    m_oManager.EnableSupportedFeatureNotifications(SETTINGS_DEFAULT);
    m_oManager.EnableSupportedFeatureNotifications(SETTINGS_CURRENT);
    m_oManager.EnableSupportedFeatureNotifications(SETTINGS_TEMP);  // no settings: passed over
    const SetOfSettingIds oAdded = SetOf({FeatureIdWithContext(FeatureId(FEAT_MEDIA_COL))});
    m_oManager.SupportedFeaturesHaveChanged(FeatureIdWithContext(), oAdded, SetOfSettingIds());
    Deliver();
    EXPECT_EQ(m_oLog.Take(), (std::vector<std::string>{"210", "default:210"}));

    m_oCurrent.GetSettingsContext().BeginDisable();
    m_oManager.SupportedFeaturesHaveChanged(FeatureIdWithContext(), oAdded, SetOfSettingIds());
    m_oCurrent.GetSettingsContext().EndDisable();
    Deliver();
    EXPECT_EQ(m_oLog.Take(), std::vector<std::string>{"default:210"});
}

TEST_F(SupportedFeatureNotificationManagerTest, ChangesUnderAListOfCollectionsAreReportedPerItem)
{
    for (std::uint32_t ui : {0u, 1u})
        m_oCurrent.SetIsSpecified(MediaColOfItem(ui), true);
    ASSERT_EQ(m_oCurrent.GetNumberOfListItems(FeatureIdWithContext(FeatureId(F(s_iPageOverrides)))),
              2u);
    ASSERT_TRUE(m_oCurrent.IsSettingSpecified(MediaColOfItem(0)));
    Deliver();
    m_oLog.Take();

    m_oManager.EnableSupportedFeatureNotifications(SETTINGS_CURRENT);
    const FeatureIdWithContext oAdded(MediaColOfItem(0), FeatureId(F(s_iMediaType)));
    m_oManager.SupportedFeaturesHaveChanged(MediaColOfItem(0), SetOf({oAdded}), SetOfSettingIds());
    Deliver();
    EXPECT_EQ(m_oLog.Take(), (std::vector<std::string>{"199/0/210/175", "199/1/210/175"}));
}

TEST_F(SupportedFeatureNotificationManagerTest, AnUnspecifiedParentIsPassedOver)
{
    m_oManager.EnableSupportedFeatureNotifications(SETTINGS_CURRENT);
    const FeatureIdWithContext oAdded(MediaColOfItem(0), FeatureId(F(s_iMediaType)));
    m_oManager.SupportedFeaturesHaveChanged(MediaColOfItem(0), SetOf({oAdded}), SetOfSettingIds());
    Deliver();
    EXPECT_TRUE(m_oLog.Take().empty());
}

TEST_F(SupportedFeatureNotificationManagerTest, RemovedFeaturesLoseTheirStagedChanges)
{
    m_oManager.EnableSupportedFeatureNotifications(SETTINGS_CURRENT);
    const FeatureIdWithContext oFeature{FeatureId(F(s_iMediaType))};
    m_oCurrent.GetSettingsContext().AddChangedSetting(oFeature, FEAT_CHANGE_VALUE_CHANGED);
    m_oManager.SupportedFeaturesHaveChanged(FeatureIdWithContext(), SetOfSettingIds(),
                                            SetOf({oFeature}));
    Deliver();
    EXPECT_TRUE(m_oLog.Take().empty());
    const auto& oRecords = m_oCurrent.GetSettingsContext().GetNotifiedRecords();
    auto it = oRecords.find(FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_TRUE(it == oRecords.end() || !it->second.Contains(oFeature));
}

TEST_F(SupportedFeatureNotificationManagerTest, OnlyFilteringImportsRegisterTheSecondPass)
{
    // A pass-all import needs no second pass: every path reaches the store.
    struct Row
    {
        bool fPassAll;
        bool fImporting;
        int iRegistrationsDuring;
    };
    for (const Row& o : {Row{true, false, 0}, Row{false, true, 1}})
    {
        SCOPED_TRACE(o.fPassAll ? "pass-all filter" : "narrow filter");
        const std::unique_ptr<AllFeaturesAttributeFilter> poFilter = m_oFilters.MakeFilter();
        AttributeFilter& oFilter = *poFilter;
        oFilter.SetPassAll(o.fPassAll);
        m_oManager.BeginImport(m_oCurrent.GetSettingsContext(), oFilter);
        EXPECT_EQ(m_oManager.IsImporting(), o.fImporting);
        EXPECT_EQ(m_oManager.m_iSecondPassRegistrations, o.iRegistrationsDuring);
        m_oManager.EndImport(m_oCurrent.GetSettingsContext(), oFilter);
        EXPECT_FALSE(m_oManager.IsImporting());
        EXPECT_EQ(m_oManager.m_iSecondPassRegistrations, 0);
    }
}

TEST_F(SupportedFeatureNotificationManagerTest, PopulationReportsSupportedFeaturesWithoutASetting)
{
    m_oCurrent.SetIsSpecified(FeatureIdWithContext(FeatureId(F(s_iMediaType))), true);
    m_oCurrent.SetIsSpecified(FeatureIdWithContext(FeatureId(FEAT_MEDIA_COL)), true);
    Deliver();
    m_oLog.Take();
    m_oManager.m_oSupported[""] = {s_iMediaType, FEAT_MEDIA_COL, 46};
    m_oManager.m_oSupported["210"] = {s_iMediaType, 174};
    m_oManager.NotifySupportedFeatures(SETTINGS_CURRENT);
    m_oManager.NotifySupportedFeatures(SETTINGS_CAPABILITIES);  // takes no part: nothing
    Deliver();
    EXPECT_EQ(m_oLog.Take(), (std::vector<std::string>{"210/174", "210/175", "46"}));
}

/// A run-time feature whose number lies far above the compiled-in ones.
FeatureId FarNumberedFeature()
{
    static const FeatureId s_o = FeatureId::CreateNewFeature(
        CVString(u"test-far-numbered-feature"), AVTE_INTEGER, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER,
        E_NOT_CPSS_DEFINED, E_REQUIRED_MAYBE, E_IMMUTABLE_ALWAYS, E_NOT_STATUS,
        E_VPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN, E_DEVMODE_NO_PARTICIPATION,
        E_SAVED_SETTINGS_NO_PARTICIPATION, E_DEFAULT_SETTINGS_NO_PARTICIPATION,
        E_DRIVER_DEFAULTS_NO_PARTICIPATION, E_STOCK_LIST_NO_PARTICIPATION,
        E_CAPABILITIES_NOT_VALIDATED, E_NOT_STATE_ONLY, E_NOT_A_PARENT, E_DOES_NOT_HAVE_XXX_DEFAULT,
        FeatureIdList(), CpssSyntax::ECPSS_INTEGER, F(70000), nullptr);
    return s_o;
}

// The settings present are found whatever their numbers: small ones, none,
// and one far above the others.
TEST_F(SupportedFeatureNotificationManagerTest, PopulationFindsPresentFeaturesOfAnyNumber)
{
    const int iFar = FarNumberedFeature().GetFeatureEnum();
    ASSERT_EQ(iFar, 70000);
    const struct
    {
        const char* pszCase;
        std::vector<int> viPresent;
        std::vector<std::string> vsReported;
    } s_aCases[] = {
        {"none", {}, {"175", "46", "70000"}},
        {"small numbers", {46, s_iMediaType}, {"70000"}},
        {"a far number", {iFar, 46}, {"175"}},
        {"all", {s_iMediaType, iFar, 46}, {}},
    };
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.pszCase);
        Settings oCurrent{SettingsContext(SETTINGS_CURRENT, &m_oChanges, &m_oEvents, &m_oFilters,
                                          nullptr, nullptr, nullptr, nullptr, true,
                                          IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE)};
        for (int i : c.viPresent)
            oCurrent.SetIsSpecified(FeatureIdWithContext(FeatureId(F(i))), true);
        Deliver();
        m_oLog.Take();
        StoreSupportedFeatureNotificationManager oManager{oCurrent, m_oDefaults};
        oManager.m_oSupported[""] = {s_iMediaType, iFar, 46};
        oManager.NotifySupportedFeatures(SETTINGS_CURRENT);
        Deliver();
        EXPECT_EQ(m_oLog.Take(), c.vsReported);
    }
}

// Population's report hands the paths it made to the notifications instead
// of copies of them; an observer served at once hears them in the order of
// the copied report.
TEST_F(SupportedFeatureNotificationManagerTest, AnObserverServedAtOnceHearsPopulationsReportInOrder)
{
    const std::vector<int> viPresent{46, s_iMediaType};
    std::vector<int> viSupported = viPresent;
    for (int i = 0; i < 60; ++i)
        viSupported.push_back(1000 + 37 * i);
    FeatureChangeObserverManager oChanges{CVString(u"Immediate"), true};
    ChangeLog oAtOnce;
    oChanges.RegisterFeatureChangeObserver(
        oAtOnce, SETTINGS_ANY,
        SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(FEAT_ANY))),
        FEAT_CHANGE_ANY, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    Settings oCurrent{SettingsContext(SETTINGS_CURRENT, &oChanges, &m_oEvents, &m_oFilters, nullptr,
                                      nullptr, nullptr, nullptr, true, IOECONTEXT_EXCLUSIVE,
                                      DEFAULT_SETTINGS_ACTIVE)};
    for (int i : viPresent)
        oCurrent.SetIsSpecified(FeatureIdWithContext(FeatureId(F(i))), true);
    oAtOnce.m_vsPaths.clear();
    StoreSupportedFeatureNotificationManager oManager{oCurrent, m_oDefaults};
    oManager.m_oSupported[""] = viSupported;
    oManager.NotifySupportedFeatures(SETTINGS_CURRENT);
    const std::vector<std::string> vsHeard = oAtOnce.m_vsPaths;
    EXPECT_EQ(vsHeard.size(), 60u);

    // The missing features filed in the supported set's order, reported as
    // a copy by a store's notifications of their own.
    std::sort(viSupported.begin(), viSupported.end());
    SetOfSettingIds oMissing;
    for (int i : viSupported)
        if (std::find(viPresent.begin(), viPresent.end(), i) == viPresent.end())
            oMissing.InsertSetting(FeatureIdWithContext(FeatureId(F(i))));
    SettingsNotificationManager oCopying(SETTINGS_CURRENT, &oChanges, nullptr);
    oAtOnce.m_vsPaths.clear();
    oCopying.ReportSettingChange(oMissing, FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_EQ(vsHeard, oAtOnce.m_vsPaths);
}

TEST_F(SupportedFeatureNotificationManagerTest, ASecondPassReportsTheSubFeaturesOfEveryNewItem)
{
    // "save-info" (203) is a list of managed collections; two items are made.
    constexpr int iSaveInfo = 203;
    for (std::uint32_t ui : {0u, 1u})
        m_oCurrent.SetIsSpecified(
            FeatureIdWithContext(FeatureId(F(iSaveInfo)), ListOfValuesItemId(ui)), true);
    ASSERT_EQ(m_oCurrent.GetNumberOfListItems(FeatureIdWithContext(FeatureId(F(iSaveInfo)))), 2u);
    Deliver();
    m_oLog.Take();
    m_oManager.m_oSupported["203"] = {s_iMediaType};

    // The import's change of the list reaches the manager at its second pass.
    NotificationBundle oBundle;
    oBundle.AddNotification(
        FeatureChangeNotification(SETTINGS_CURRENT,
                                  SharedSettingIdWithContextPtr(new FeatureIdWithContext(
                                      FeatureId(F(iSaveInfo)), ListOfValuesItemId(0))),
                                  FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
    oBundle.AddNotification(FeatureChangeNotification(
        SETTINGS_CURRENT,
        SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(F(s_iMediaType)))),
        FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));  // not a managed parent: passed over
    m_oManager.ProcessNotification(oBundle, OBSERVER_PRIORITY_IMPORT_SETTINGS_NOTIFY_SECOND_PASS);
    Deliver();
    EXPECT_EQ(m_oLog.Take(),
              (std::vector<std::string>{"203/0", "203/0/175", "203/1", "203/1/175"}));
}

/// Finishes an import into a store as every translator does (the report of
/// the supported features, then the send of the value changes), with a step
/// of the test's between the two.
class FinishingTranslator final : public AttributeTranslator
{
public:
    FinishingTranslator(std::unique_ptr<AttributeFilter> poFilter, Settings& oDestination)
        : AttributeTranslator(std::move(poFilter)), m_oDestination(oDestination)
    {
    }
    std::unique_ptr<ImportState> CreateImportState(
        std::unique_ptr<AttributeFilter> poFilter) override
    {
        return std::make_unique<SingleSettingsImportState>(
            std::move(poFilter), this, m_oDestination, m_oDestination.GetRootListOfAttributes());
    }
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(
        const SettingIdWithContext& oParent, const AttributeId& oChild, bool, bool) override
    {
        return m_oDestination.GetSettingIdWithContextForChild(oParent, oChild, false);
    }
    void Finish(const std::function<void()>& fnBetween)
    {
        const std::unique_ptr<ImportState> poState = CreateImportState(m_poFilter->Clone());
        auto& oState = static_cast<SingleSettingsImportState&>(*poState);
        FinishImport(oState);
        fnBetween();
        ReportImportChanges(oState);
    }
    /// Imports a new integer of each top-level feature into the root, then
    /// reports the import's changes, with a step of the test's between.
    void ImportIntegers(const std::vector<int>& viFeatures, const std::function<void()>& fnBetween)
    {
        const std::unique_ptr<ImportState> poState = CreateImportState(m_poFilter->Clone());
        auto& oState = static_cast<SingleSettingsImportState&>(*poState);
        const FeatureIdWithContext oRoot;
        for (int i : viFeatures)
            ImportNewAttribute(
                E_ACTION_REPLACE, oState, oRoot, m_oDestination.GetRootListOfAttributes(),
                std::make_unique<FeatureIdWithContext>(FeatureId(F(i))), false, false,
                std::make_unique<FeatureId>(F(i)), std::make_unique<IntegerValue>(i));
        fnBetween();
        ReportImportChanges(oState);
    }

private:
    Settings& m_oDestination;
};

/// A feature path of the features given by number.
SharedSettingIdWithContextPtr PathOf(const std::vector<int>& viPath)
{
    auto po = std::make_unique<FeatureIdWithContext>(FeatureId(F(viPath[0])));
    for (std::size_t u = 1; u < viPath.size(); ++u)
        po->PushFeature(FeatureId(F(viPath[u])));
    return SharedSettingIdWithContextPtr(po.release());
}

/// The observers of the current settings' value changes in a case: an exact
/// registration of "46", and a second observer of the case's path.
struct ValueChangeAudience
{
    ValueChangeAudience(FeatureChangeObserverManager& oChanges, std::vector<int> viWatched)
        : m_oChanges(oChanges), m_viWatched(std::move(viWatched))
    {
        m_oChanges.RegisterFeatureChangeObserver(m_oExact, SETTINGS_CURRENT, PathOf({FEAT_SIDES}),
                                                 FEAT_CHANGE_VALUE_CHANGED,
                                                 OBSERVER_PRIORITY_CONSTRAINTS);
    }
    /// An observer of priority 0 comes and goes: sends keep their order since.
    void ServeOneAtOnce()
    {
        m_oChanges.RegisterFeatureChangeObserver(m_oOnce, SETTINGS_CURRENT,
                                                 PathOf({FEAT_ADJUST_CUSTOM_COLOR_COL_CONTEXT}),
                                                 FEAT_CHANGE_VALUE_CHANGED, 0);
        m_oChanges.UnregisterFeatureChangeObserver(m_oOnce, SETTINGS_CURRENT,
                                                   PathOf({FEAT_ADJUST_CUSTOM_COLOR_COL_CONTEXT}),
                                                   FEAT_CHANGE_VALUE_CHANGED, 0);
    }
    void Watch()
    {
        m_oChanges.RegisterFeatureChangeObserver(m_oSecond, SETTINGS_CURRENT, PathOf(m_viWatched),
                                                 FEAT_CHANGE_VALUE_CHANGED,
                                                 OBSERVER_PRIORITY_CONSTRAINTS);
    }

    FeatureChangeObserverManager& m_oChanges;
    std::vector<int> m_viWatched;
    ChangeLog m_oExact;
    ChangeLog m_oSecond;
    ChangeLog m_oOnce;
};

/// One row's import: the current settings over a feature-change manager of
/// their own, the row's audience and a translator that imports into them.
struct ValueChangeImport
{
    explicit ValueChangeImport(const std::vector<int>& viWatched)
        : oCurrent(SettingsContext(SETTINGS_CURRENT, &oChanges, nullptr, &oFilters, nullptr,
                                   nullptr, nullptr, nullptr, true, IOECONTEXT_EXCLUSIVE,
                                   DEFAULT_SETTINGS_ACTIVE)),
          oAudience(oChanges, viWatched)
    {
    }
    /// The audience as the row has it before the import: an observer once
    /// served at once, the second observer unless it comes late.
    void PrepareAudience(bool fServedAtOnceBefore, bool fWatched, bool fLate)
    {
        if (fServedAtOnceBefore)
            oAudience.ServeOneAtOnce();
        if (fWatched && !fLate)
            oAudience.Watch();
    }
    std::unique_ptr<FinishingTranslator> MakeTranslator()
    {
        std::unique_ptr<AllFeaturesAttributeFilter> poFilter = oFilters.MakeFilter();
        poFilter->SetPassAll(true);
        return std::make_unique<FinishingTranslator>(std::move(poFilter), oCurrent);
    }
    /// A deferral of the current settings' notifications when the row asks.
    std::unique_ptr<DeferSettingsNotifications> DeferIf(bool fDeferred)
    {
        return fDeferred
                   ? std::make_unique<DeferSettingsNotifications>(oCurrent.GetSettingsContext())
                   : nullptr;
    }
    /// The step between an import and its send: the late observer comes.
    std::function<void()> Between(bool fLate)
    {
        return [this, fLate]
        {
            if (fLate)
                oAudience.Watch();
        };
    }

    FeatureChangeObserverManager oChanges{CVString(u"Changes"), true};
    TakeAllCreator oFilters;
    Settings oCurrent;
    ValueChangeAudience oAudience;
};

/// An import reports every supported feature of the specified root as a
/// value change; the paths that no registration can hear are not built.
/// Whatever the case, each observer hears what it would hear if they were.
TEST(SupportedFeatureReportTest, EachObserverHearsTheSameWhetherUnheardPathsAreBuiltOrNot)
{
    struct Row
    {
        const char* pszName;
        std::vector<int> viWatched;  ///< the path a second observer watches
        bool fServedAtOnceBefore;    ///< an observer of priority 0 was registered once
        bool fDeferred;              ///< the import runs in a deferral
        bool fLate;                  ///< the second observer comes between report and send
        std::vector<std::string> vsSecond;
        /// The comparisons of the report's sends with wildcard subjects: one
        /// with the default settings' wildcard per path sent, and one with
        /// the second observer's when the wildcard index names it for that path.
        std::uint64_t uiComparisons;
    };
    const Row aoRows[] = {
        {"one exact registration", {}, false, false, false, {}, 1},
        {"an observer was once served at once", {}, true, false, false, {}, 3},  // all built
        {"in a deferral", {}, false, true, false, {}, 0},
        {"a wildcard path that begins with a supported feature",
         {s_iMediaType, FEAT_ANY},
         false,
         false,
         false,
         {"175"},
         4},
        {"a wildcard path that ends with a supported feature",
         {FEAT_ANY, 174},
         false,
         false,
         false,
         {"174"},
         3},
        {"every path", {FEAT_ANY}, false, false, false, {"174", "175", "46"}, 6},
        {"registered between the report and its send", {174}, false, false, true, {"174"}, 2},
    };
    for (const Row& o : aoRows)
    {
        SCOPED_TRACE(o.pszName);
        ValueChangeImport oImport(o.viWatched);
        FeatureChangeObserverManager& oChanges = oImport.oChanges;
        Settings& oCurrent = oImport.oCurrent;
        ValueChangeAudience& oAudience = oImport.oAudience;
        Settings oDefaults(SettingsContext(SETTINGS_DEFAULT, &oChanges, nullptr, &oImport.oFilters,
                                           nullptr, nullptr, nullptr, nullptr, true,
                                           IOECONTEXT_INCLUSIVE, DEFAULT_SETTINGS_STANDARD));
        StoreSupportedFeatureNotificationManager oManager(oCurrent, oDefaults);
        oCurrent.GetSettingsContext().SetSupportedFeatureNotificationManager(&oManager);
        oManager.m_oSupported[""] = {s_iMediaType, 46, 174};
        oCurrent.SetIsSpecified(FeatureIdWithContext(FeatureId(FEAT_MEDIA_COL)), true);
        ASSERT_TRUE(oCurrent.GetRootListOfAttributes().IsSpecified());

        // A wildcard of the default settings: each send of the report is
        // compared with it, and it hears none.
        ChangeLog oDefaultsLog;
        oChanges.RegisterFeatureChangeObserver(oDefaultsLog, SETTINGS_DEFAULT, PathOf({FEAT_ANY}),
                                               FEAT_CHANGE_VALUE_CHANGED,
                                               OBSERVER_PRIORITY_CONSTRAINTS);
        oImport.PrepareAudience(o.fServedAtOnceBefore, !o.viWatched.empty(), o.fLate);
        oChanges.NotifyObservers();
        oAudience.m_oExact.Take();

        const std::unique_ptr<FinishingTranslator> poTranslator = oImport.MakeTranslator();
        const std::uint64_t uiComparisons = ObserverManager::GetWildcardComparisonCount();
        {
            const std::unique_ptr<DeferSettingsNotifications> poDefer =
                oImport.DeferIf(o.fDeferred);
            poTranslator->Finish(oImport.Between(o.fLate));
            if (!o.fDeferred)
            {
                EXPECT_EQ(ObserverManager::GetWildcardComparisonCount() - uiComparisons,
                          o.uiComparisons);
                const SettingsContext& oContext = oCurrent.GetSettingsContext();
                EXPECT_TRUE(
                    oContext.IsChangeStaged(*PathOf({FEAT_SIDES}), FEAT_CHANGE_VALUE_CHANGED));
                EXPECT_EQ(
                    oContext.IsChangeStaged(*PathOf({FEAT_MEDIA_COLOR}), FEAT_CHANGE_VALUE_CHANGED),
                    std::count(o.vsSecond.begin(), o.vsSecond.end(), "174") != 0);
            }
        }
        oChanges.NotifyObservers();
        EXPECT_EQ(oAudience.m_oExact.Take(), std::vector<std::string>{"46"});
        EXPECT_EQ(oAudience.m_oSecond.Take(), o.vsSecond);
        EXPECT_TRUE(oDefaultsLog.Take().empty());
    }
}

/// An import's value changes of top-level features that no registration
/// can hear are not kept for the send; each observer hears what it would
/// hear if they were.
TEST(ImportValueChangesTest, EachObserverHearsTheSameWhetherUnheardChangesAreKeptOrNot)
{
    struct Row
    {
        const char* pszName;
        std::vector<int> viWatched;  ///< the path a second observer watches
        bool fServedAtOnceBefore;    ///< an observer of priority 0 was registered once
        bool fDeferred;              ///< the import runs in a deferral
        bool fLate;                  ///< the second observer comes between import and send
        std::vector<std::string> vsSecond;
    };
    const Row aoRows[] = {
        {"one exact registration", {}, false, false, false, {}},
        {"an observer was once served at once", {}, true, false, false, {}},
        {"in a deferral", {}, false, true, false, {}},
        {"a wildcard path that ends with an imported feature",
         {FEAT_ANY, 174},
         false,
         false,
         false,
         {"174"}},
        {"every path", {FEAT_ANY}, false, false, false, {"174", "46", "47"}},
        {"registered between the import and its send", {174}, false, false, true, {"174"}},
        {"registered late in a deferral", {47}, false, true, true, {"47"}},
    };
    for (const Row& o : aoRows)
    {
        SCOPED_TRACE(o.pszName);
        ValueChangeImport oImport(o.viWatched);
        oImport.PrepareAudience(o.fServedAtOnceBefore, !o.viWatched.empty(), o.fLate);
        const std::unique_ptr<FinishingTranslator> poTranslator = oImport.MakeTranslator();
        {
            const std::unique_ptr<DeferSettingsNotifications> poDefer =
                oImport.DeferIf(o.fDeferred);
            poTranslator->ImportIntegers({46, 47, 174}, oImport.Between(o.fLate));
            const SettingsContext& oContext = oImport.oCurrent.GetSettingsContext();
            EXPECT_EQ(oContext.IsSettingChangeDeferred(*PathOf({FEAT_VDRV_BANNER_SHEET}),
                                                       FEAT_CHANGE_VALUE_CHANGED),
                      o.fDeferred);
            if (!o.fDeferred)
            {
                EXPECT_TRUE(
                    oContext.IsChangeStaged(*PathOf({FEAT_SIDES}), FEAT_CHANGE_VALUE_CHANGED));
                EXPECT_EQ(
                    oContext.IsChangeStaged(*PathOf({FEAT_MEDIA_COLOR}), FEAT_CHANGE_VALUE_CHANGED),
                    std::count(o.vsSecond.begin(), o.vsSecond.end(), "174") != 0);
            }
        }
        oImport.oChanges.NotifyObservers();
        EXPECT_EQ(oImport.oAudience.m_oExact.Take(), std::vector<std::string>{"46"});
        EXPECT_EQ(oImport.oAudience.m_oSecond.Take(), o.vsSecond);
    }
}

/// One population report's store: the current settings hold the collection
/// 210 and its member 175; the job supports 46, 174 and 210, and 210 supports
/// 174 and 175. Missing are "46", "174" and "210/174".
struct PopulationReport : ValueChangeImport
{
    explicit PopulationReport(const std::vector<int>& viWatched)
        : ValueChangeImport(viWatched),
          oDefaults(SettingsContext(SETTINGS_DEFAULT, &oChanges, nullptr, &oFilters, nullptr,
                                    nullptr, nullptr, nullptr, true, IOECONTEXT_INCLUSIVE,
                                    DEFAULT_SETTINGS_STANDARD)),
          oManager(oCurrent, oDefaults)
    {
        FeatureIdWithContext oMember{FeatureId(FEAT_MEDIA_COL)};
        oMember.PushFeature(FeatureId(F(s_iMediaType)));
        oCurrent.SetIsSpecified(oMember, true);
        oManager.m_oSupported[""] = {46, 174, FEAT_MEDIA_COL};
        oManager.m_oSupported["210"] = {174, s_iMediaType};
    }

    Settings oDefaults;
    StoreSupportedFeatureNotificationManager oManager;
};

/// Population reports the supported features without a setting; the paths
/// that no registration can hear are not built. Whatever the case, each
/// observer hears what it hears when every path is built (as it is once an
/// observer was served at once).
TEST(PopulationReportTest, EachObserverHearsTheSameWhetherUnheardPathsAreBuiltOrNot)
{
    struct Row
    {
        const char* pszName;
        std::vector<int> viWatched;  ///< the path a second observer watches
        bool fDeferred;              ///< in a deferral, the second observer coming before its end
        std::vector<std::string> vsSecond;
    };
    const Row aoRows[] = {
        {"one exact registration", {}, false, {}},
        {"a missing feature of the job", {174}, false, {"174"}},
        {"a missing feature of a collection", {FEAT_MEDIA_COL, 174}, false, {"210/174"}},
        {"a wildcard path that ends with a missing feature",
         {FEAT_ANY, 174},
         false,
         {"174", "210/174"}},
        {"every path", {FEAT_ANY}, false, {"174", "210/174", "46"}},
        {"registered in a deferral after the report", {FEAT_MEDIA_COL, 174}, true, {"210/174"}},
    };
    for (const Row& o : aoRows)
        for (const bool fServedAtOnceBefore : {false, true})
        {
            SCOPED_TRACE(std::string(o.pszName) +
                         (fServedAtOnceBefore ? ", every path built" : ""));
            PopulationReport oReport(o.viWatched);
            if (fServedAtOnceBefore)
                oReport.oAudience.ServeOneAtOnce();
            if (!o.fDeferred && !o.viWatched.empty())
                oReport.oAudience.Watch();
            oReport.oChanges.NotifyObservers();
            oReport.oAudience.m_oExact.Take();
            {
                SettingsContext& oContext = oReport.oCurrent.GetSettingsContext();
                const std::unique_ptr<DeferSettingsNotifications> poDefer =
                    o.fDeferred ? std::make_unique<DeferSettingsNotifications>(oContext) : nullptr;
                oReport.oManager.NotifySupportedFeatures(SETTINGS_CURRENT);
                if (o.fDeferred)
                    oReport.oAudience.Watch();
            }
            if (!o.fDeferred)
            {
                EXPECT_EQ(
                    oReport.oCurrent.GetSettingsContext().IsChangeStaged(
                        *PathOf({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR}), FEAT_CHANGE_VALUE_CHANGED),
                    std::count(o.vsSecond.begin(), o.vsSecond.end(), "210/174") != 0);
            }
            oReport.oChanges.NotifyObservers();
            EXPECT_EQ(oReport.oAudience.m_oExact.Take(), std::vector<std::string>{"46"});
            EXPECT_EQ(oReport.oAudience.m_oSecond.Take(), o.vsSecond);
        }
}

// An observer that comes while the walk runs (here when the job's sets are
// looked up, after the collection's paths were filed) hears the report as
// if it had been there before: the walk is made again, building every path
// it can hear.
TEST(PopulationReportTest, AnObserverThatComesDuringTheWalkHearsTheReport)
{
    for (const bool fServedAtOnce : {false, true})
    {
        SCOPED_TRACE(fServedAtOnce ? "served at once" : "served later");
        PopulationReport oReport({FEAT_MEDIA_COL, 174});
        ChangeLog oAtOnce;
        int iLookUps = 0;
        oReport.oManager.m_fnOnSetsRead = [&oReport, &oAtOnce, &iLookUps, fServedAtOnce]
        {
            if (++iLookUps != 2)
                return;
            if (fServedAtOnce)
                oReport.oChanges.RegisterFeatureChangeObserver(
                    oAtOnce, SETTINGS_CURRENT, PathOf({FEAT_MEDIA_COL, FEAT_MEDIA_COLOR}),
                    FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
            else
                oReport.oAudience.Watch();
        };
        oReport.oManager.NotifySupportedFeatures(SETTINGS_CURRENT);
        oReport.oChanges.NotifyObservers();
        EXPECT_EQ(oReport.oAudience.m_oExact.Take(), std::vector<std::string>{"46"});
        EXPECT_EQ(oReport.oAudience.m_oSecond.Take(),
                  fServedAtOnce ? std::vector<std::string>{} : std::vector<std::string>{"210/174"});
        EXPECT_EQ(oAtOnce.m_vsPaths,
                  fServedAtOnce ? std::vector<std::string>{"210/174"} : std::vector<std::string>{});
    }
}

TEST(StatusFeatureNotifierTest, GroupsStatusFeaturesByTheirParentCollection)
{
    // 876 "administrator-location" is a status feature; 724 is not.
    SharedFeatureIdSetMap oMap(CVString(u"SupportedFeaturesByParentList"));
    StatusFeatureNotifier oNotifier(oMap);
    FeatureIdWithContext oStatusInItem(FeatureId(F(s_iPageOverrides)), ListOfValuesItemId(1));
    oStatusInItem.PushFeature(FeatureId(F(FEAT_ADMINISTRATOR_LOCATION)));
    const SharedSettingIdWithContextPtr aoPaths[] = {
        SharedSettingIdWithContextPtr(
            new FeatureIdWithContext(FeatureId(F(FEAT_ADMINISTRATOR_LOCATION)))),
        SharedSettingIdWithContextPtr(new FeatureIdWithContext(oStatusInItem)),
        SharedSettingIdWithContextPtr(
            new FeatureIdWithContext(FeatureId(F(FEAT_ADJUST_CUSTOM_COLOR_COL_CONTEXT)))),
        SharedSettingIdWithContextPtr(new CapabilityIdWithContext(
            FeatureIdWithContext(),
            CapabilityId(F(FEAT_ADMINISTRATOR_LOCATION), CAPTYPE_SUPPORTED_VALUES))),
    };
    for (const SharedSettingIdWithContextPtr& po : aoPaths)
        oNotifier.VisitPath(po);

    const SharedFeatureIdSet oRoot = oMap.FindFeatureIdSet(FeatureIdWithContext());
    EXPECT_EQ(oRoot.GetSize(), 1u);
    EXPECT_TRUE(oRoot.IsFeatureIdInSet(F(FEAT_ADMINISTRATOR_LOCATION)));
    // The item's parent is the list without its item id.
    const SharedFeatureIdSet oList =
        oMap.FindFeatureIdSet(FeatureIdWithContext(FeatureId(F(s_iPageOverrides))));
    EXPECT_EQ(oList.GetSize(), 1u);
    EXPECT_TRUE(oList.IsFeatureIdInSet(F(FEAT_ADMINISTRATOR_LOCATION)));
}

}  // namespace
