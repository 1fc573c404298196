/*
 * Tests the settings-change manager, and through it the sending, staging and delivery it inherits,
 * together with the event manager. Recording observers append each delivery to a shared log, and
 * the tests compare that log with the expected order and content. Observers at priority 0 are
 * called inside the send itself, while the others get a bundle when `NotifyObservers` runs, so
 * most tests register, send, notify and then read the log. An observer's reaction lets a test
 * unregister, destroy, send or throw in the middle of a delivery. Feature numbers such as 175 and
 * 46 are mere labels for paths.
 */
#include "datamodel/observermanager/featurechangeobservermanager.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/eventobserversubject.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechangeobserversubject.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/observermanager/notificationstagingarea.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace DataModelIds;

namespace
{

// Lets the tests write features as plain numbers, including ones counted up in a loop.
constexpr auto F(int i)
{
    return static_cast<tagFeatureEnum>(i);
}

// Each call makes a new path object. A test that unregisters with a second `PathOf(175)` therefore
// also shows that subjects are compared by content and not by pointer.
SharedSettingIdWithContextPtr PathOf(int iFeature)
{
    return SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(F(iFeature))));
}

/// One delivery as an observer saw it.
struct Delivery
{
    // The name is copied, so an entry stays readable after its observer has been destroyed.
    std::string sObserver;
    bool fBundle;
    std::vector<int> viFeatures;  ///< the feature of each notification, in bundle order
};

/// Records every delivery into a shared log and runs an optional reaction.
class RecordingObserver final : public IObserver
{
public:
    // The log is held by pointer and must outlive the observer. Several observers share one log,
    // which is what makes the order between them visible.
    RecordingObserver(std::string sName, std::vector<Delivery>& voLog)
        : m_sName(std::move(sName)), m_poLog(&voLog)
    {
    }

    void ProcessNotification(const INotification& oNotification, std::uint32_t) override
    {
        // Starts as a single notification with no features; the branches below fill in the rest.
        Delivery oDelivery{m_sName, false, {}};
        // A bundle and a single notification arrive through the same call, and only the dynamic
        // type tells them apart.
        if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
        {
            oDelivery.fBundle = true;
            NotificationBundleIterator it = poBundle->GetIterator();
            // An empty bundle skips the loop and is logged with no features, which the test of
            // revoked notifications relies on.
            while (it.MoreNotifications())
                oDelivery.viFeatures.push_back(it.GetNext().GetObserverSubject().GetEnumValue());
            // Looks at the first notification alone, and only if there is one, because an empty
            // bundle has no element to dereference. The cast to a reference throws if the element
            // is not a settings change, so bundles of other notifications do not suit this
            // observer.
            if (poBundle->GetNumberOfNotifications() > 0)
                m_poLastRegistered = dynamic_cast<const FeatureChangeNotification&>(
                                         **poBundle->GetNotifications().begin())
                                         .GetOriginallyRegisteredSetting() != nullptr;
        }
        else
        {
            // Whatever is not a bundle is taken to be a `Notification`; the cast is not checked at
            // run time.
            oDelivery.viFeatures.push_back(static_cast<const Notification&>(oNotification)
                                               .GetObserverSubject()
                                               .GetEnumValue());
        }
        // Logged and counted before the reaction runs. Deliveries nested in the reaction therefore
        // come later in the log, a throwing observer still leaves its entry, and a reaction can
        // test `m_iCalls == 1` for its first call.
        m_poLog->push_back(oDelivery);
        ++m_iCalls;
        if (m_fnReaction)
            m_fnReaction();
    }

    std::string m_sName;
    std::vector<Delivery>* m_poLog;
    // May be empty. It runs inside the delivery, so whatever it does to the manager happens in the
    // middle of a send or of a notify loop.
    std::function<void()> m_fnReaction;
    int m_iCalls = 0;
    // Whether the first notification of the latest non-empty bundle named the setting it was
    // registered under. Single notifications leave it as it was.
    bool m_poLastRegistered = false;
};

// Gives each test its own manager and log. The helpers default to a value change of the current
// settings, so a test spells out only what differs.
class FeatureChangeObserverManagerTest : public testing::Test
{
protected:
    void Register(RecordingObserver& o, int iFeature, std::uint32_t uiPriority,
                  SettingsEnum eInstance = SETTINGS_CURRENT,
                  FeatureChangeEnum eChange = FEAT_CHANGE_VALUE_CHANGED)
    {
        // Goes through the expanding registration, so a wildcard instance or kind on a concrete
        // path files many subjects.
        m_oManager.RegisterFeatureChangeObserver(o, eInstance, PathOf(iFeature), eChange,
                                                 uiPriority);
    }
    void Send(int iFeature, FeatureChangeEnum eChange = FEAT_CHANGE_VALUE_CHANGED,
              SettingsEnum eInstance = SETTINGS_CURRENT)
    {
        FeatureChangeObserverManager::SendFeatureChangeNotification(m_oManager, eInstance,
                                                                    PathOf(iFeature), eChange);
    }

    // The second argument turns on the look-up by hash; a test further down compares it with the
    // linear scan.
    FeatureChangeObserverManager m_oManager{CVString(u"Test"), true};
    // Destroyed before the manager, as members go in reverse order. The observers that write to it
    // are locals of the test bodies and are gone by then.
    std::vector<Delivery> m_voLog;
};

// Delivery order is priority first and observer id second: "b-required" comes before both
// constraints observers, and "a-constraints" before "d-constraints" because it was made earlier.
TEST_F(FeatureChangeObserverManagerTest, DeliversByPriorityThenObserverIdWithImmediateFirst)
{
    // Observers are made in name order, so their ids rise in that order.
    static const struct
    {
        const char* pszName;
        std::uint32_t uiPriority;
    } s_aObservers[] = {
        {"a-constraints", OBSERVER_PRIORITY_CONSTRAINTS},
        {"b-required", OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT},
        {"c-immediate", OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION},
        {"d-constraints", OBSERVER_PRIORITY_CONSTRAINTS},
        {"e-delayed", OBSERVER_PRIORITY_EVENT_DELAYED},
    };
    // Held by pointer so that the observers keep their addresses while the vector grows.
    std::vector<std::unique_ptr<RecordingObserver>> vpoObservers;
    for (const auto& o : s_aObservers)
    {
        vpoObservers.push_back(std::make_unique<RecordingObserver>(o.pszName, m_voLog));
        Register(*vpoObservers.back(), 175, o.uiPriority);
    }

    Send(175);
    Send(175);  // an equal notification: one element per bundle, two immediate calls
    // Both entries come from the immediate observer; the other four have only staged their bundles
    // so far.
    ASSERT_EQ(m_voLog.size(), 2u);
    EXPECT_EQ(m_voLog[0].sObserver, "c-immediate");
    EXPECT_FALSE(m_voLog[0].fBundle);

    m_oManager.NotifyObservers();
    // Two immediate calls and four bundles make six entries. The names are not in registration
    // order, so a delivery that ignored priority would fail.
    const std::vector<std::string> vsExpected = {"c-immediate",   "c-immediate",   "b-required",
                                                 "a-constraints", "d-constraints", "e-delayed"};
    ASSERT_EQ(m_voLog.size(), vsExpected.size());
    for (std::size_t u = 0; u < vsExpected.size(); ++u)
    {
        SCOPED_TRACE(u);
        EXPECT_EQ(m_voLog[u].sObserver, vsExpected[u]);
        // The first two entries are the immediate calls, which carry single notifications and not
        // bundles.
        if (u >= 2)
        {
            EXPECT_TRUE(m_voLog[u].fBundle);
            // Two equal sends leave one element, {175} and not {175, 175}.
            EXPECT_EQ(m_voLog[u].viFeatures, std::vector<int>{175});
        }
    }
    // Delivering a bundle also removes it from the staging area, so a second run adds no entry.
    m_oManager.NotifyObservers();  // nothing left
    EXPECT_EQ(m_voLog.size(), vsExpected.size());
}

// Each row registers one pair of instance and kind, sends another and states whether it arrives.
// The same manager is also asked beforehand whether the send could match, and both answers must
// agree.
TEST_F(FeatureChangeObserverManagerTest, RegistrationWildcardsMatchTheRightKindsAndInstances)
{
    // The rows cover both ends of the expansion. Kind 22013 takes a value change but not 22014,
    // 22001 takes both, and instance 23001 reaches the temporary settings, the last one of its
    // range. The last two rows differ from the sent pair in just the instance or just the kind.
    static const struct
    {
        SettingsEnum eRegisteredInstance;
        FeatureChangeEnum eRegisteredChange;
        SettingsEnum eSentInstance;
        FeatureChangeEnum eSentChange;
        bool fDelivered;
    } s_aCases[] = {
        {SETTINGS_CURRENT, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, SETTINGS_CURRENT,
         FEAT_CHANGE_VALUE_CHANGED, true},
        {SETTINGS_CURRENT, FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED, SETTINGS_CURRENT,
         FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, false},
        {SETTINGS_CURRENT, FEAT_CHANGE_ANY, SETTINGS_CURRENT,
         FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, true},
        {SETTINGS_CURRENT, FEAT_CHANGE_ANY, SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED, true},
        {SETTINGS_ANY, FEAT_CHANGE_ANY, SETTINGS_TEMP, FEAT_CHANGE_STATE_CHANGED, true},
        {SETTINGS_ANY, FEAT_CHANGE_VALUE_CHANGED, SETTINGS_DEFAULT, FEAT_CHANGE_VALUE_CHANGED,
         true},
        {SETTINGS_DEFAULT, FEAT_CHANGE_VALUE_CHANGED, SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED,
         false},
        {SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED, SETTINGS_CURRENT, FEAT_CHANGE_STATE_CHANGED,
         false},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(testing::Message() << o.eRegisteredInstance << "/" << o.eRegisteredChange
                                        << " <- " << o.eSentInstance << "/" << o.eSentChange);
        // A fresh manager per row, so that no earlier registration can answer for this one.
        FeatureChangeObserverManager oManager(CVString(u"Case"), true);
        std::vector<Delivery> voLog;
        RecordingObserver oObserver("o", voLog);
        // Nothing is filed yet, so even a pair that will match later must be answered with false.
        EXPECT_FALSE(oManager.CouldAnyRegistrationMatch(o.eSentInstance, o.eSentChange));
        oManager.RegisterFeatureChangeObserver(oObserver, o.eRegisteredInstance, PathOf(175),
                                               o.eRegisteredChange, OBSERVER_PRIORITY_CONSTRAINTS);
        // The answer without the path agrees with the delivery of a path
        // that matches.
        EXPECT_EQ(oManager.CouldAnyRegistrationMatch(o.eSentInstance, o.eSentChange), o.fDelivered);
        FeatureChangeObserverManager::SendFeatureChangeNotification(oManager, o.eSentInstance,
                                                                    PathOf(175), o.eSentChange);
        oManager.NotifyObservers();
        // One delivery at most, although a wildcard row files up to 84 subjects: the sent
        // notification equals just one of them.
        EXPECT_EQ(voLog.size(), o.fDelivered ? 1u : 0u);
        // The expansion files exact registrations that reveal what matched.
        if (o.fDelivered && !voLog.empty())
        {
            EXPECT_TRUE(oObserver.m_poLastRegistered);
        }
        // Unregisters with the wildcards it registered with and not with the expanded pairs; the
        // two checks that follow fail if even one of the expanded subjects is left.
        oManager.UnregisterFeatureChangeObserver(oObserver, o.eRegisteredInstance, PathOf(175),
                                                 o.eRegisteredChange,
                                                 OBSERVER_PRIORITY_CONSTRAINTS);
        EXPECT_FALSE(oManager.HasObservers());
        EXPECT_FALSE(oManager.CouldAnyRegistrationMatch(o.eSentInstance, o.eSentChange));
    }
}

// Follows a subject through the ways it can leave the manager: unregistered at once, unregistered
// during a send, and found to belong to a destroyed observer. The answer must turn false in each
// case, and not before the subject is really gone.
TEST_F(FeatureChangeObserverManagerTest, CouldAnyRegistrationMatchFollowsEveryWayASubjectGoes)
{
    RecordingObserver oWild("wild", m_voLog);
    RecordingObserver oExact("exact", m_voLog);
    RecordingObserver oOther("other", m_voLog);
    // Fixes the instance, so that the checks below vary only the kind.
    const auto fnCould = [&](FeatureChangeEnum eChange)
    { return m_oManager.CouldAnyRegistrationMatch(SETTINGS_CAPABILITIES, eChange); };

    // A wildcard path keeps its subject's kind; two observers share it.
    Register(oWild, FEAT_ANY, OBSERVER_PRIORITY_CONSTRAINTS, SETTINGS_CAPABILITIES,
             FEAT_CHANGE_REQUIRED_CHANGED);
    Register(oOther, FEAT_ANY, OBSERVER_PRIORITY_CONSTRAINTS, SETTINGS_CAPABILITIES,
             FEAT_CHANGE_REQUIRED_CHANGED);
    Register(oExact, 175, OBSERVER_PRIORITY_CONSTRAINTS, SETTINGS_CAPABILITIES,
             FEAT_CHANGE_SUPPORTED_CHANGED);
    EXPECT_TRUE(fnCould(FEAT_CHANGE_REQUIRED_CHANGED));
    EXPECT_TRUE(fnCould(FEAT_CHANGE_SUPPORTED_CHANGED));
    // Subjects are filed for this instance, but none of them with this kind.
    EXPECT_FALSE(fnCould(FEAT_CHANGE_USER_DEFINABLE_CHANGED));
    EXPECT_FALSE(
        m_oManager.CouldAnyRegistrationMatch(SETTINGS_CURRENT, FEAT_CHANGE_REQUIRED_CHANGED));

    // The subject stays while one observer is left on it.
    m_oManager.UnregisterFeatureChangeObserver(oWild, SETTINGS_CAPABILITIES, PathOf(FEAT_ANY),
                                               FEAT_CHANGE_REQUIRED_CHANGED,
                                               OBSERVER_PRIORITY_CONSTRAINTS);
    // Two observers share the subject, so taking one away must not lower its count to zero.
    EXPECT_TRUE(fnCould(FEAT_CHANGE_REQUIRED_CHANGED));
    m_oManager.UnregisterFeatureChangeObserver(oOther, SETTINGS_CAPABILITIES, PathOf(FEAT_ANY),
                                               FEAT_CHANGE_REQUIRED_CHANGED,
                                               OBSERVER_PRIORITY_CONSTRAINTS);
    EXPECT_FALSE(fnCould(FEAT_CHANGE_REQUIRED_CHANGED));

    // Unregistered during a send: the subject goes with the purge at its end.
    RecordingObserver oLeaving("leaving", m_voLog);
    // Priority 0 makes the delivery, and with it the unregistration, happen inside the `Send`
    // below.
    Register(oLeaving, 46, 0, SETTINGS_CAPABILITIES, FEAT_CHANGE_USER_DEFINABLE_CHANGED);
    oLeaving.m_fnReaction = [&]
    {
        m_oManager.UnregisterFeatureChangeObserver(oLeaving, SETTINGS_CAPABILITIES, PathOf(46),
                                                   FEAT_CHANGE_USER_DEFINABLE_CHANGED, 0);
    };
    EXPECT_TRUE(fnCould(FEAT_CHANGE_USER_DEFINABLE_CHANGED));
    Send(46, FEAT_CHANGE_USER_DEFINABLE_CHANGED, SETTINGS_CAPABILITIES);
    // Shows that the reaction did run, so the false answer that follows comes from the purge.
    EXPECT_EQ(oLeaving.m_iCalls, 1);
    EXPECT_FALSE(fnCould(FEAT_CHANGE_USER_DEFINABLE_CHANGED));

    // An observer destroyed while registered is dropped by the send that
    // finds it.
    auto poGone = std::make_unique<RecordingObserver>("gone", m_voLog);
    Register(*poGone, 200, 0, SETTINGS_CAPABILITIES, FEAT_CHANGE_USER_DEFINABLE_CHANGED);
    poGone.reset();
    // Destroying an observer does not touch the counts by itself, so the manager still answers
    // true until a send meets the dead registration.
    EXPECT_TRUE(fnCould(FEAT_CHANGE_USER_DEFINABLE_CHANGED));
    Send(200, FEAT_CHANGE_USER_DEFINABLE_CHANGED, SETTINGS_CAPABILITIES);
    EXPECT_FALSE(fnCould(FEAT_CHANGE_USER_DEFINABLE_CHANGED));
    // The exact subject of 175 was filed before all of these removals and must have survived them.
    EXPECT_TRUE(fnCould(FEAT_CHANGE_SUPPORTED_CHANGED));
}

// Asks about paths by their first and last elements only, then sends the same paths. A false
// answer must mean that nobody is reached, since a caller may leave out the send because of it.
TEST_F(FeatureChangeObserverManagerTest, APathCanBeHeardOnlyWhereASubjectCanHaveItsEnds)
{
    // Asked and sent: value changes of the current settings at "175",
    // "210/46" and "174".
    struct Row
    {
        const char* pszName;
        SettingsEnum eInstance;
        std::vector<int> viPath;
        FeatureChangeEnum eChange;
        bool f175;  ///< the answer for "175"
        bool f46;   ///< the answer for "210/46"
        bool f174;  ///< the answer for "174"
    };
    // The three answers show where a path is counted. {any, 46} is found by its last element and
    // so answers for "210/46"; {210, any} is found by its first element; the wildcard alone has no
    // fixed end and answers for all three paths, provided that instance and kind match.
    const Row aoRows[] = {
        {"exact", SETTINGS_CURRENT, {175}, FEAT_CHANGE_VALUE_CHANGED, true, false, false},
        {"exact, other instance",
         SETTINGS_DEFAULT,
         {175},
         FEAT_CHANGE_VALUE_CHANGED,
         false,
         false,
         false},
        {"exact, other kind",
         SETTINGS_CURRENT,
         {175},
         FEAT_CHANGE_STATE_CHANGED,
         false,
         false,
         false},
        {"exact, expanded wildcards", SETTINGS_ANY, {210, 46}, FEAT_CHANGE_ANY, false, true, false},
        {"ends with an element",
         SETTINGS_CURRENT,
         {FEAT_ANY, 46},
         FEAT_CHANGE_VALUE_CHANGED,
         false,
         true,
         false},
        {"ends with an element, every kind",
         SETTINGS_ANY,
         {FEAT_ANY, 175},
         FEAT_CHANGE_ANY,
         true,
         false,
         false},
        {"begins with an element",
         SETTINGS_CURRENT,
         {210, FEAT_ANY},
         FEAT_CHANGE_VALUE_CHANGED,
         false,
         true,
         false},
        {"begins with the element it ends with",
         SETTINGS_CURRENT,
         {174, FEAT_ANY},
         FEAT_CHANGE_VALUE_CHANGED,
         false,
         false,
         true},
        {"the wildcard alone", SETTINGS_ANY, {FEAT_ANY}, FEAT_CHANGE_ANY, true, true, true},
        {"the wildcard alone, other instance",
         SETTINGS_DEFAULT,
         {FEAT_ANY},
         FEAT_CHANGE_VALUE_CHANGED,
         false,
         false,
         false},
    };
    // Expects at least one feature, as the first one goes to the constructor and the rest are
    // appended in order.
    const auto fnPath = [](const std::vector<int>& viPath)
    {
        auto po = std::make_unique<FeatureIdWithContext>(FeatureId(F(viPath[0])));
        for (std::size_t u = 1; u < viPath.size(); ++u)
            po->PushFeature(FeatureId(F(viPath[u])));
        // `release` hands the path over to the shared pointer, which owns it from here on.
        return SharedSettingIdWithContextPtr(po.release());
    };
    const std::vector<int> aviSent[] = {{175}, {210, 46}, {174}};
    for (const Row& o : aoRows)
    {
        SCOPED_TRACE(o.pszName);
        FeatureChangeObserverManager oManager(CVString(u"Case"), true);
        std::vector<Delivery> voLog;
        RecordingObserver oObserver("o", voLog);
        // The elements' checksum values are the feature numbers themselves, so the ends of the
        // vector can be passed directly. For {175} both ends are 175.
        const auto fnCould = [&](const std::vector<int>& viPath)
        {
            return oManager.CouldAnyRegistrationMatchPath(
                SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED,
                static_cast<std::uint32_t>(viPath.front()),
                static_cast<std::uint32_t>(viPath.back()));
        };
        const std::uint64_t uiFilings = oManager.GetSubjectFilingCount();
        oManager.RegisterFeatureChangeObserver(oObserver, o.eInstance, fnPath(o.viPath), o.eChange,
                                               OBSERVER_PRIORITY_CONSTRAINTS);
        // Only growth is checked, because the amount depends on the row: one filing for an exact
        // subject, 84 for 210/46 with both wildcards.
        EXPECT_GT(oManager.GetSubjectFilingCount(), uiFilings);
        // In the order of `aviSent`, since the loop uses one index for both.
        const bool afCould[] = {o.f175, o.f46, o.f174};
        for (std::size_t u = 0; u < std::size(aviSent); ++u)
        {
            SCOPED_TRACE(u);
            EXPECT_EQ(fnCould(aviSent[u]), afCould[u]);
            // A path whose answer is false reaches nobody (a true answer may
            // be wider than the delivery).
            voLog.clear();
            // Sent even if the answer was true, so that the manager has been through real sends
            // before the unregistration below is checked.
            FeatureChangeObserverManager::SendFeatureChangeNotification(
                oManager, SETTINGS_CURRENT, fnPath(aviSent[u]), FEAT_CHANGE_VALUE_CHANGED);
            oManager.NotifyObservers();
            if (!afCould[u])
            {
                EXPECT_TRUE(voLog.empty());
            }
        }
        oManager.UnregisterFeatureChangeObserver(oObserver, o.eInstance, fnPath(o.viPath),
                                                 o.eChange, OBSERVER_PRIORITY_CONSTRAINTS);
        // All three answers go back to false, so each count was taken off the same group it had
        // been added to.
        for (const std::vector<int>& viSent : aviSent)
            EXPECT_FALSE(fnCould(viSent));
    }

    // A subject of another type may match anything.
    RecordingObserver oEvents("events", m_voLog);
    // An event subject has no instance, kind or feature path to count by, so it makes each answer
    // true for as long as it is filed.
    m_oManager.RegisterObserver(oEvents.GetObserverRef(OBSERVER_PRIORITY_CONSTRAINTS),
                                EventObserverSubject(EventId(EVENT_SETTINGS_LIST_ITEMS_DELETED)));
    EXPECT_TRUE(m_oManager.CouldAnyRegistrationMatchPath(SETTINGS_CURRENT,
                                                         FEAT_CHANGE_VALUE_CHANGED, 174, 174));
}

// The answers for one path follow each registration and unregistration,
// asked before and after: for elements whose numbers fall together modulo
// the manager's slot count (175 and 1199, 2223), and for subjects whose path
// is the wildcard alone.
TEST_F(FeatureChangeObserverManagerTest, PathAnswersFollowEachChangeOfTheSubjects)
{
    // Uses the number for both ends, as the paths asked about here have a single element.
    const auto fnCould = [this](int iFeature, SettingsEnum eInstance = SETTINGS_CURRENT)
    {
        const auto ui = static_cast<std::uint32_t>(iFeature);
        return m_oManager.CouldAnyRegistrationMatchPath(eInstance, FEAT_CHANGE_VALUE_CHANGED, ui,
                                                        ui);
    };
    // Registers or unregisters with the same arguments, so each false call undoes exactly one true
    // call.
    const auto fnRegister = [this](RecordingObserver& oObserver, int iFeature, bool fRegister,
                                   SettingsEnum eInstance = SETTINGS_CURRENT)
    {
        if (fRegister)
            m_oManager.RegisterFeatureChangeObserver(oObserver, eInstance, PathOf(iFeature),
                                                     FEAT_CHANGE_VALUE_CHANGED,
                                                     OBSERVER_PRIORITY_CONSTRAINTS);
        else
            m_oManager.UnregisterFeatureChangeObserver(oObserver, eInstance, PathOf(iFeature),
                                                       FEAT_CHANGE_VALUE_CHANGED,
                                                       OBSERVER_PRIORITY_CONSTRAINTS);
    };
    RecordingObserver oFirst("first", m_voLog);
    RecordingObserver oSecond("second", m_voLog);
    // 1199 is 175 + 1024 and 2223 is 175 + 2 * 1024, so all three fall on slot 175.
    for (const int i : {175, 1199, 2223})
        EXPECT_FALSE(fnCould(i)) << i;
    fnRegister(oFirst, 175, true);
    EXPECT_TRUE(fnCould(175));
    // The slot now holds 1 because of 175, so this answer must come from the look-up in the map
    // and not from the slot alone.
    EXPECT_FALSE(fnCould(1199));
    fnRegister(oSecond, 1199, true);
    EXPECT_TRUE(fnCould(1199));
    // Two elements are counted on the slot, and the third one sharing it is still answered with
    // false.
    EXPECT_FALSE(fnCould(2223));
    fnRegister(oFirst, 175, false);
    // The slot drops from 2 to 1. Were it cleared instead, the answer for 1199 on the next line
    // would wrongly be false.
    EXPECT_FALSE(fnCould(175));
    EXPECT_TRUE(fnCould(1199));
    fnRegister(oSecond, 1199, false);
    for (const int i : {175, 1199, 2223})
        EXPECT_FALSE(fnCould(i)) << i;

    // The wildcard alone, of one instance: asked before, between and after.
    EXPECT_FALSE(fnCould(46));
    // Asking here makes the manager remember a false answer for each of the two instances, which
    // the registrations below have to discard.
    EXPECT_FALSE(fnCould(46, SETTINGS_DEFAULT));
    fnRegister(oFirst, FEAT_ANY, true, SETTINGS_DEFAULT);
    // The new subject belongs to the default settings, so the current ones stay unheard while the
    // next check turns true.
    EXPECT_FALSE(fnCould(46));
    EXPECT_TRUE(fnCould(46, SETTINGS_DEFAULT));
    fnRegister(oSecond, FEAT_ANY, true);
    // This pair was answered with false just before; a remembered answer that was not cleared
    // would show up here.
    EXPECT_TRUE(fnCould(46));
    fnRegister(oFirst, FEAT_ANY, false, SETTINGS_DEFAULT);
    fnRegister(oSecond, FEAT_ANY, false);
    // The true answers have to be forgotten as well once both subjects are gone.
    EXPECT_FALSE(fnCould(46));
    EXPECT_FALSE(fnCould(46, SETTINGS_DEFAULT));
}

// Removing a pair moves the last one into its place, so the wrong pair could get lost. The test
// removes the pairs in several orders and asks for all three after each step.
TEST_F(FeatureChangeObserverManagerTest, PathAnswersKeepTheOtherPairsOfAnElementWhenOneGoes)
{
    // Three (instance, kind) pairs counted on one element and on the whole
    // manager; each one goes in turn, first, middle or last of those left.
    struct Pair
    {
        SettingsEnum eInstance;
        FeatureChangeEnum eChange;
    };
    // Each pair shares its instance or its kind with another one, so comparing only half of the
    // key would mix them up.
    const Pair aoPairs[] = {{SETTINGS_CURRENT, FEAT_CHANGE_VALUE_CHANGED},
                            {SETTINGS_DEFAULT, FEAT_CHANGE_VALUE_CHANGED},
                            {SETTINGS_CURRENT, FEAT_CHANGE_STATE_CHANGED}};
    // In the order {0, 1, 2}, removing 0 turns [0, 1, 2] into [2, 1]; then 1 is the last entry and
    // is simply dropped. {1, 0, 2} starts with the middle, {2, 1, 0} always takes the last.
    const std::vector<std::vector<int>> vviOrders = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}, {1, 2, 0}};
    RecordingObserver oObserver("observer", m_voLog);
    const auto fnApply = [&](const Pair& o, bool fRegister)
    {
        if (fRegister)
            m_oManager.RegisterFeatureChangeObserver(oObserver, o.eInstance, PathOf(175), o.eChange,
                                                     OBSERVER_PRIORITY_CONSTRAINTS);
        else
            m_oManager.UnregisterFeatureChangeObserver(oObserver, o.eInstance, PathOf(175),
                                                       o.eChange, OBSERVER_PRIORITY_CONSTRAINTS);
    };
    for (const std::vector<int>& viOrder : vviOrders)
    {
        // The previous order removed all three pairs, so each round starts from empty counts and
        // builds the same list again.
        for (const Pair& o : aoPairs)
            fnApply(o, true);
        std::vector<bool> vfLeft(std::size(aoPairs), true);
        for (const int iGone : viOrder)
        {
            fnApply(aoPairs[iGone], false);
            vfLeft[static_cast<std::size_t>(iGone)] = false;
            for (std::size_t i = 0; i < std::size(aoPairs); ++i)
            {
                const Pair& o = aoPairs[i];
                // Asks the counts of element 175; the check after it asks those of the whole
                // manager. Both lists are changed separately and must agree.
                EXPECT_EQ(
                    m_oManager.CouldAnyRegistrationMatchPath(o.eInstance, o.eChange, 175, 175),
                    vfLeft[i])
                    << "pair " << i << " after " << iGone;
                EXPECT_EQ(m_oManager.CouldAnyRegistrationMatch(o.eInstance, o.eChange), vfLeft[i])
                    << "pair " << i << " after " << iGone;
            }
        }
    }
}

// One wildcard registration collects changes of different features in one bundle, and its
// notifications still know the setting they were registered under.
TEST_F(FeatureChangeObserverManagerTest, WildcardPathRegistrationMatchesEveryFeature)
{
    RecordingObserver oObserver("o", m_voLog);
    Register(oObserver, FEAT_ANY, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    Send(175);
    Send(46);
    m_oManager.NotifyObservers();
    // One bundle for the observer, not one per feature.
    ASSERT_EQ(m_voLog.size(), 1u);
    EXPECT_EQ(m_voLog[0].viFeatures.size(), 2u);
    EXPECT_TRUE(oObserver.m_poLastRegistered);
}

// These counters belong to the whole process and other tests raise them too, so the test takes
// their values first and compares only differences.
TEST_F(FeatureChangeObserverManagerTest, TheProcessCountsFollowWhatIsStagedAndServed)
{
    RecordingObserver oWildcard("wildcard", m_voLog);
    RecordingObserver oSides("sides", m_voLog);
    Register(oWildcard, FEAT_ANY, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    Register(oSides, 46, OBSERVER_PRIORITY_FEATURE_SYNC);
    const std::uint64_t uiServed = NotificationStagingArea::GetDeliveryCount();
    const std::uint64_t uiBundles = NotificationStagingArea::GetBundleCount();
    const std::uint64_t uiStaged = NotificationStagingArea::GetStagedNotificationCount();
    const std::uint64_t uiCompared = ObserverManager::GetWildcardComparisonCount();
    // Two sends: each meets the one wildcard subject; "sides" reaches both
    // observers, the media type only the wildcard one, whose bundle holds
    // both.
    Send(46);
    Send(175);
    m_oManager.NotifyObservers();
    ASSERT_EQ(m_voLog.size(), 2u);
    EXPECT_EQ(NotificationStagingArea::GetDeliveryCount() - uiServed, 2u);
    EXPECT_EQ(NotificationStagingArea::GetBundleCount() - uiBundles, 2u);
    // The send of 46 is staged for two observers and the send of 175 for one, 2 + 1 = 3, although
    // only two bundles exist.
    EXPECT_EQ(NotificationStagingArea::GetStagedNotificationCount() - uiStaged, 3u);
    // One wildcard subject met by two sends; the exact subject of "sides" adds no comparison.
    EXPECT_EQ(ObserverManager::GetWildcardComparisonCount() - uiCompared, 2u);
}

// An unregistration during a send takes effect for the observers not yet reached, without
// disturbing the one in between.
TEST_F(FeatureChangeObserverManagerTest, UnregisteringDuringASendSkipsTheRestOfThatSend)
{
    RecordingObserver oFirst("first", m_voLog);
    RecordingObserver oSecond("second", m_voLog);
    RecordingObserver oThird("third", m_voLog);
    for (RecordingObserver* po : {&oFirst, &oSecond, &oThird})
        Register(*po, 175, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    // The first removes itself and the third while being notified.
    oFirst.m_fnReaction = [&]
    {
        // Registered with the immediate priority and unregistered with 0: both mean delivery
        // inside the send.
        m_oManager.UnregisterFeatureChangeObserver(oFirst, SETTINGS_CURRENT, PathOf(175),
                                                   FEAT_CHANGE_VALUE_CHANGED, 0);
        m_oManager.UnregisterFeatureChangeObserver(oThird, SETTINGS_CURRENT, PathOf(175),
                                                   FEAT_CHANGE_VALUE_CHANGED, 0);
        // "second" is still registered, so the manager cannot be empty at this point.
        EXPECT_TRUE(m_oManager.HasObservers());
    };
    Send(175);
    // "third" was registered when the send began but is skipped, as it was removed before its
    // turn.
    ASSERT_EQ(m_voLog.size(), 2u);
    EXPECT_EQ(m_voLog[0].sObserver, "first");
    EXPECT_EQ(m_voLog[1].sObserver, "second");
    Send(175);
    // Only "second" is left, so the next send adds a single entry.
    EXPECT_EQ(m_voLog.size(), 3u);
    EXPECT_EQ(oSecond.m_iCalls, 2);
}

// During a send a registration is only marked as removed. `HasObservers` goes on counting it until
// the outermost send has ended and purged it.
TEST_F(FeatureChangeObserverManagerTest, RemovalShowsInHasObserversOnlyAfterTheOutermostSend)
{
    RecordingObserver oOnly("only", m_voLog);
    Register(oOnly, 175, 0);
    bool fDuring = false;
    oOnly.m_fnReaction = [&]
    {
        m_oManager.UnregisterFeatureChangeObserver(oOnly, SETTINGS_CURRENT, PathOf(175),
                                                   FEAT_CHANGE_VALUE_CHANGED, 0);
        // Without the mark this call would reach the same observer again and recurse without end.
        Send(175);  // nested: the marked registration is skipped
        fDuring = m_oManager.HasObservers();
    };
    Send(175);
    // Taken after the nested send has returned, which shows that an inner send does not purge.
    EXPECT_TRUE(fDuring);
    EXPECT_FALSE(m_oManager.HasObservers());
    EXPECT_EQ(oOnly.m_iCalls, 1);
}

// A purge is limited to the subject that was sent, so a dead registration under another subject
// stays until that subject has its turn.
TEST_F(FeatureChangeObserverManagerTest, APurgeDropsOnlyWhatWasMarkedAndObserversThatAreGone)
{
    RecordingObserver oStays("stays", m_voLog);
    RecordingObserver oLeaves("leaves", m_voLog);
    auto poGone = std::make_unique<RecordingObserver>("gone", m_voLog);
    Register(oStays, 46, 0);
    Register(oLeaves, 175, 0);
    Register(*poGone, 200, 0);
    oLeaves.m_fnReaction = [&]
    {
        m_oManager.UnregisterFeatureChangeObserver(oLeaves, SETTINGS_CURRENT, PathOf(175),
                                                   FEAT_CHANGE_VALUE_CHANGED, 0);
    };
    // Destroyed outside any send; the registration for 200 remains filed.
    poGone.reset();
    Send(175);  // purges the set of 175 only
    // Left are "stays" for 46 and the dead registration for 200.
    EXPECT_TRUE(m_oManager.HasObservers());
    Send(46);
    Send(175);
    // One entry from "leaves" and one from "stays"; the second send of 175 finds nobody.
    ASSERT_EQ(m_voLog.size(), 2u);
    EXPECT_EQ(m_voLog[1].sObserver, "stays");
    // The gone observer's registration is found when its subject is sent,
    // and goes with that send; then only the one of 46 is left.
    Send(200);
    // Once this one is gone, a dead registration still filed for 200 would keep `HasObservers`
    // true.
    m_oManager.UnregisterFeatureChangeObserver(oStays, SETTINGS_CURRENT, PathOf(46),
                                               FEAT_CHANGE_VALUE_CHANGED, 0);
    EXPECT_FALSE(m_oManager.HasObservers());
    EXPECT_EQ(m_voLog.size(), 2u);
}

TEST_F(FeatureChangeObserverManagerTest, AManagerRegisteredWithAnotherForwardsWhatItReceives)
{
    // A second manager observes this one at priority 0 and passes every
    // change on to its own observers.
    FeatureChangeObserverManager oDownstream(CVString(u"Downstream"), true);
    // Registered directly with a wildcard subject and at the constraints priority, so the
    // downstream manager receives a bundle and not immediate calls.
    m_oManager.RegisterObserver(
        oDownstream.GetObserverRef(OBSERVER_PRIORITY_CONSTRAINTS),
        FeatureChangeObserverSubject(SETTINGS_ANY, PathOf(FEAT_ANY), FEAT_CHANGE_ANY));
    RecordingObserver oObserver("downstream", m_voLog);
    // Priority 0 in the second manager: its observer hears each element as soon as it is passed
    // on, with no notify call of its own.
    oDownstream.RegisterFeatureChangeObserver(oObserver, SETTINGS_CURRENT, PathOf(175),
                                              FEAT_CHANGE_VALUE_CHANGED, 0);
    Send(175);
    Send(46);
    EXPECT_TRUE(m_voLog.empty());
    m_oManager.NotifyObservers();  // the bundle's elements go on one by one
    // The bundle carried 175 and 46, and the downstream registration lets only 175 through.
    ASSERT_EQ(m_voLog.size(), 1u);
    EXPECT_EQ(m_voLog[0].viFeatures, std::vector<int>{175});
}

// The observer lists change while the send walks them: one observer that is still to come is
// destroyed and another one is added.
TEST_F(FeatureChangeObserverManagerTest, ObserversDestroyedOrAddedDuringASendAreServedSafely)
{
    RecordingObserver oKiller("killer", m_voLog);
    auto poDoomed = std::make_unique<RecordingObserver>("doomed", m_voLog);
    Register(oKiller, 175, 0);
    Register(*poDoomed, 175, 0);
    // Made before the send, so its id is higher than that of "killer", but not yet registered.
    auto poLate = std::make_unique<RecordingObserver>("late", m_voLog);
    oKiller.m_fnReaction = [&]
    {
        // True only on the first call; during the second send the reaction does nothing and "late"
        // is not registered again.
        if (poDoomed)
        {
            poDoomed.reset();  // its registration stays but is skipped
            Register(*poLate, 175, 0);
        }
    };
    Send(175);
    // "late" orders after "killer" (a higher id), so this send reaches it once.
    ASSERT_EQ(m_voLog.size(), 2u);
    EXPECT_EQ(m_voLog[0].sObserver, "killer");
    EXPECT_EQ(m_voLog[1].sObserver, "late");
    Send(175);
    // Each send adds "killer" and "late", so two sends give four entries.
    EXPECT_EQ(m_voLog.size(), 4u);
    EXPECT_EQ(poLate->m_iCalls, 2);
}

// The staging area may hold a bundle for an observer that no longer exists when its turn comes.
// That bundle is dropped and the ones after it still arrive.
TEST_F(FeatureChangeObserverManagerTest, AnObserverDestroyedWhileBundlesAreDeliveredIsSkipped)
{
    RecordingObserver oFirst("first", m_voLog);
    auto poSecond = std::make_unique<RecordingObserver>("second", m_voLog);
    RecordingObserver oThird("third", m_voLog);
    // The three priorities set the serving order: feature sync, then constraints, then delayed.
    Register(oFirst, 175, OBSERVER_PRIORITY_FEATURE_SYNC);
    Register(*poSecond, 175, OBSERVER_PRIORITY_CONSTRAINTS);
    Register(oThird, 175, OBSERVER_PRIORITY_DELAYED);
    // The first, served first, destroys the second, whose bundle is staged.
    oFirst.m_fnReaction = [&] { poSecond.reset(); };
    Send(175);
    m_oManager.NotifyObservers();
    // The bundle of "second" was staged before the loop began, yet leaves no entry.
    ASSERT_EQ(m_voLog.size(), 2u);
    EXPECT_EQ(m_voLog[0].sObserver, "first");
    EXPECT_EQ(m_voLog[1].sObserver, "third");
    // Its registrations stay until a purge and are skipped meanwhile.
    Send(175);
    m_oManager.NotifyObservers();
    // "first" and "third" once more. The reaction runs again as well, where resetting an empty
    // pointer does nothing.
    EXPECT_EQ(m_voLog.size(), 4u);
}

// A change sent by an observer during delivery joins the loop already running. A nested notify
// serves only observers that come before the one being served, so later ones still get a single
// bundle with everything in it.
TEST_F(FeatureChangeObserverManagerTest, ChangesMadeDuringDeliveryArriveInTheSameLoop)
{
    RecordingObserver oEarly("early", m_voLog);
    RecordingObserver oChanger("changer", m_voLog);
    RecordingObserver oLate("late", m_voLog);
    Register(oEarly, 46, OBSERVER_PRIORITY_FEATURE_SYNC);
    Register(oChanger, 175, OBSERVER_PRIORITY_CONSTRAINTS);
    Register(oLate, 175, OBSERVER_PRIORITY_DELAYED);
    Register(oLate, 46, OBSERVER_PRIORITY_DELAYED);
    oChanger.m_fnReaction = [&]
    {
        // Limits the change to the first call, so that the test cannot feed itself.
        if (oChanger.m_iCalls == 1)
        {
            // Staged for "early" and also for "late", whose bundle with 175 is still waiting.
            Send(46);
            m_oManager.NotifyObservers();  // nested: serves only "early"
        }
    };
    Send(175);
    m_oManager.NotifyObservers();
    ASSERT_EQ(m_voLog.size(), 3u);
    EXPECT_EQ(m_voLog[0].sObserver, "changer");
    EXPECT_EQ(m_voLog[1].sObserver, "early");
    EXPECT_EQ(m_voLog[2].sObserver, "late");
    // 175 from the outer send and 46 from the nested one arrive together, which would fail had the
    // nested loop already served "late".
    EXPECT_EQ(m_voLog[2].viFeatures.size(), 2u);
}

// An observer that causes a new notification of its own on each delivery would keep the loop going
// for ever. The manager stops it, and sooner if the bundles are equal.
TEST_F(FeatureChangeObserverManagerTest, AnObserverThatKeepsRetriggeringItselfIsCut)
{
    static const struct
    {
        bool fEqualBundles;
        int iExpectedCalls;
    } s_aCases[] = {{false, 21}, {true, 12}};
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.fEqualBundles);
        FeatureChangeObserverManager oManager(CVString(u"PingPong"), true);
        std::vector<Delivery> voLog;
        RecordingObserver oObserver("self", voLog);
        oManager.RegisterFeatureChangeObserver(oObserver, SETTINGS_ANY, PathOf(FEAT_ANY),
                                               FEAT_CHANGE_ANY, OBSERVER_PRIORITY_CONSTRAINTS);
        // 21 calls use the numbers 100 to 120, so none of them repeats the 175 that starts the
        // loop.
        int iNext = 100;
        oObserver.m_fnReaction = [&]
        {
            FeatureChangeObserverManager::SendFeatureChangeNotification(
                oManager, SETTINGS_CURRENT, PathOf(o.fEqualBundles ? 175 : iNext++),
                FEAT_CHANGE_VALUE_CHANGED);
        };
        FeatureChangeObserverManager::SendFeatureChangeNotification(
            oManager, SETTINGS_CURRENT, PathOf(175), FEAT_CHANGE_VALUE_CHANGED);
        oManager.NotifyObservers();
        EXPECT_EQ(oObserver.m_iCalls, o.iExpectedCalls);
        // The last call sent something too; it must have been dropped and must not be left for the
        // next notify.
        EXPECT_FALSE(oManager.GetStagingArea().HasPendingNotifications());
    }
}

// Replacing delivers the new notification only to bundling observers whose bundle held the old
// one. Immediate observers keep no bundle and get the new one at once.
TEST_F(FeatureChangeObserverManagerTest, ReplaceNotificationReachesOnlyObserversThatHadTheOld)
{
    RecordingObserver oHasOld("has-old", m_voLog);
    RecordingObserver oWithout("without", m_voLog);
    RecordingObserver oImmediate("immediate", m_voLog);
    // Registered for both features, as the new notification still has to match a registration of
    // the observer.
    Register(oHasOld, 175, OBSERVER_PRIORITY_CONSTRAINTS);
    Register(oHasOld, 46, OBSERVER_PRIORITY_CONSTRAINTS);
    // Also listens to 46, but has no staged 175 to replace and so must hear nothing.
    Register(oWithout, 46, OBSERVER_PRIORITY_CONSTRAINTS);
    Register(oImmediate, 46, 0);
    Send(175);
    const FeatureChangeNotification oOld(SETTINGS_CURRENT, PathOf(175), FEAT_CHANGE_VALUE_CHANGED);
    const FeatureChangeNotification oNew(SETTINGS_CURRENT, PathOf(46), FEAT_CHANGE_VALUE_CHANGED);
    m_oManager.ReplaceNotification(oOld, oNew);
    // The replacing state must end with the call, or later ordinary sends would be restricted as
    // well.
    EXPECT_FALSE(m_oManager.GetStagingArea().IsReplacing());
    ASSERT_EQ(m_voLog.size(), 1u);
    EXPECT_EQ(m_voLog[0].sObserver, "immediate");
    m_oManager.NotifyObservers();
    ASSERT_EQ(m_voLog.size(), 2u);
    EXPECT_EQ(m_voLog[1].sObserver, "has-old");
    // 46 took the place of 175; a list of both would mean that the old one had not been taken out.
    EXPECT_EQ(m_voLog[1].viFeatures, std::vector<int>{46});
}

// Revoking takes notifications out of a bundle but keeps the bundle, so the observer is still
// called, with nothing in it.
TEST_F(FeatureChangeObserverManagerTest, RevokingEveryStagedNotificationLeavesAnEmptyBundle)
{
    RecordingObserver oObserver("o", m_voLog);
    Register(oObserver, 175, OBSERVER_PRIORITY_CONSTRAINTS);
    Send(175);
    // The wildcards cover the staged change: 23001 stands for the current settings and 22013
    // includes the value change.
    m_oManager.RevokeNotification(FeatureChangeNotification(
        SETTINGS_ANY, PathOf(175), FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED));
    m_oManager.NotifyObservers();
    ASSERT_EQ(m_voLog.size(), 1u);
    EXPECT_TRUE(m_voLog[0].fBundle);
    EXPECT_TRUE(m_voLog[0].viFeatures.empty());
}

// Disabling is counted, so each call needs an enable of its own before anything is delivered.
TEST_F(FeatureChangeObserverManagerTest, DisableDepthHoldsDeliveryUntilTheLastEnable)
{
    RecordingObserver oObserver("o", m_voLog);
    Register(oObserver, 175, OBSERVER_PRIORITY_CONSTRAINTS);
    m_oManager.DisableObserverNotification();
    m_oManager.DisableObserverNotification();
    Send(175);
    // Has no effect while the depth is 2; the staged bundle is kept.
    m_oManager.NotifyObservers();
    m_oManager.EnableObserverNotification();
    // One enable brings the depth from 2 to 1, which still holds the delivery back.
    EXPECT_TRUE(m_voLog.empty());
    m_oManager.EnableObserverNotification();
    // The last enable delivers by itself, without another call of `NotifyObservers`.
    EXPECT_EQ(m_voLog.size(), 1u);
}

// Standard exceptions of an observer reach the caller, both from a notify loop and from an
// immediate send, and the manager can be used afterwards.
TEST_F(FeatureChangeObserverManagerTest, ObserverExceptionsLeaveTheManagerUsable)
{
    RecordingObserver oThrower("thrower", m_voLog);
    RecordingObserver oOther("other", m_voLog);
    // Served before "other", so the exception leaves the loop while a bundle is still waiting.
    Register(oThrower, 175, OBSERVER_PRIORITY_FEATURE_SYNC);
    Register(oOther, 175, OBSERVER_PRIORITY_CONSTRAINTS);
    oThrower.m_fnReaction = [] { throw std::runtime_error("observer failed"); };
    Send(175);
    EXPECT_THROW(m_oManager.NotifyObservers(), std::runtime_error);
    // The failed delivery leaves no record behind: the rest is still delivered.
    m_oManager.NotifyObservers();
    // The entry of the thrower was logged before it threw, and the second run adds only "other".
    ASSERT_EQ(m_voLog.size(), 2u);
    EXPECT_EQ(m_voLog[1].sObserver, "other");

    // Immediately: the send ends, the depth is restored and unregistrations
    // made afterwards take effect at once.
    RecordingObserver oImmediate("immediate", m_voLog);
    Register(oImmediate, 46, 0);
    oImmediate.m_fnReaction = [] { throw std::logic_error("immediate failed"); };
    EXPECT_THROW(Send(46), std::logic_error);
    // A depth left above zero would make the manager treat later unregistrations as made during a
    // send and only mark them.
    EXPECT_EQ(m_oManager.GetSendDepth(), 0);
    m_oManager.UnregisterFeatureChangeObserver(oImmediate, SETTINGS_CURRENT, PathOf(46),
                                               FEAT_CHANGE_VALUE_CHANGED, 0);
    Send(46);
    // The one call is the one that threw; the send after the unregistration finds nobody.
    EXPECT_EQ(oImmediate.m_iCalls, 1);
}

// Anything thrown that is not a standard exception does not reach the sender. The observer that
// threw it is dropped, and the same send goes on to the next one.
TEST_F(FeatureChangeObserverManagerTest, NonStandardExceptionsUnregisterTheImmediateObserver)
{
    RecordingObserver oThrower("thrower", m_voLog);
    RecordingObserver oOther("other", m_voLog);
    Register(oThrower, 175, 0);
    // Comes after the thrower by its id, so its first call already shows that the send continued.
    Register(oOther, 175, 0);
    oThrower.m_fnReaction = [] { throw 42; };
    Send(175);
    Send(175);
    // The second send no longer reaches the thrower.
    EXPECT_EQ(oThrower.m_iCalls, 1);
    EXPECT_EQ(oOther.m_iCalls, 2);
}

// The event manager delivers inside the send whatever the priority, so this test has no notify
// call.
TEST(EventObserverManagerTest, EventsReachEveryMatchingObserverAtOnce)
{
    EventObserverManager oManager(CVString(u"Events"), true);
    std::vector<Delivery> voLog;
    RecordingObserver oAny("any", voLog);
    RecordingObserver oOne("one", voLog);
    // Registered first, so the order checked below cannot come from the order of registration.
    oManager.RegisterObserver(oAny.GetObserverRef(OBSERVER_PRIORITY_EVENT_DEFAULT),
                              EventObserverSubject(EVENT_ANY));
    oManager.RegisterObserver(oOne.GetObserverRef(OBSERVER_PRIORITY_EVENT_DELAYED),
                              EventObserverSubject(EVENT_DRIVER_UI_LOAD));
    EventObserverManager::SendEventNotification(oManager, EventNotification(EVENT_DRIVER_UI_LOAD));
    EventObserverManager::SendEventNotification(oManager, EventNotification(EVENT_DRIVER_UI_SAVE));
    // The load event reaches both observers and the save event only the wildcard one, which makes
    // three.
    ASSERT_EQ(voLog.size(), 3u);
    // The exact registration comes before the wildcard one.
    EXPECT_EQ(voLog[0].sObserver, "one");
    EXPECT_EQ(voLog[1].sObserver, "any");
    EXPECT_EQ(voLog[2].sObserver, "any");
    // For an event, the recorded number is that of the event sent, even though the registration
    // was for any event.
    EXPECT_EQ(voLog[2].viFeatures, std::vector<int>{EVENT_DRIVER_UI_SAVE});
}

// The hash look-up and the linear scan are two ways to find exact registrations and must give the
// same result.
TEST(ObserverManagerTest, LinearScanFindsTheSameExactRegistrations)
{
    for (bool fHash : {true, false})
    {
        SCOPED_TRACE(fHash);
        FeatureChangeObserverManager oManager(CVString(u"Scan"), fHash);
        std::vector<Delivery> voLog;
        RecordingObserver oObserver("o", voLog);
        oManager.RegisterFeatureChangeObserver(oObserver, SETTINGS_CURRENT, PathOf(175),
                                               FEAT_CHANGE_VALUE_CHANGED, 0);
        FeatureChangeObserverManager::SendFeatureChangeNotification(
            oManager, SETTINGS_CURRENT, PathOf(175), FEAT_CHANGE_VALUE_CHANGED);
        FeatureChangeObserverManager::SendFeatureChangeNotification(
            oManager, SETTINGS_CURRENT, PathOf(46), FEAT_CHANGE_VALUE_CHANGED);
        // The send of 175 arrives and that of 46 does not, so neither way may match too much.
        EXPECT_EQ(voLog.size(), 1u);
    }
}

/// A path of the given features in order (`FEAT_ANY` for a wildcard).
SharedSettingIdWithContextPtr PathOf(std::initializer_list<int> aiFeatures)
{
    // Starts from an empty path, so each element is appended alike and a wildcard may stand at any
    // position.
    auto* po = new FeatureIdWithContext();
    for (int i : aiFeatures)
        po->PushSetting(FeatureId(F(i)));
    return SharedSettingIdWithContextPtr(po);
}

// Wildcard registrations can be found through an index or by scanning them all. The scan serves as
// the reference, and the index must name the same observers in the same order, also after
// registrations have gone.
TEST(ObserverManagerTest, TheWildcardIndexDeliversToWhomTheScanDeliversInTheSameOrder)
{
    constexpr int A = FEAT_ANY;
    // Wildcard paths as handlers register them: any prefix before a watched
    // feature, a fixed collection with any member, fixed and open runs mixed.
    static const std::initializer_list<int> s_aaiRegistered[] = {
        {A, 175},         {A, 176},     {10, A, 175}, {A},        {10, A},
        {10, 20, A, 175}, {A, 10, 175}, {A, 20, 175}, {A, 20, A}, {A, 175, A},
    };
    static const std::initializer_list<int> s_aaiSent[] = {
        {175}, {10, 175}, {10, 20, 30, 175}, {10, 176}, {10, 20}, {176},
        {10},  {20, 175}, {30, 20, 175},     {10, A},   {40, 41},
    };
    FeatureChangeObserverManager oManager(CVString(u"Index"), true);
    std::vector<Delivery> voLog;
    std::vector<std::unique_ptr<RecordingObserver>> vpoObservers;
    // Path u gets the observers 2 * u, for value changes of the current settings, and 2 * u + 1,
    // for every instance and kind. The removals below rely on this numbering.
    for (const auto& aiPath : s_aaiRegistered)
    {
        std::string sName;
        for (int i : aiPath)
            sName += (i == A ? std::string("*") : std::to_string(i)) + "/";
        // Two observers per subject, one of them for every instance and kind.
        for (SettingsEnum eInstance : {SETTINGS_CURRENT, SETTINGS_ANY})
        {
            vpoObservers.push_back(std::make_unique<RecordingObserver>(sName, voLog));
            oManager.RegisterFeatureChangeObserver(
                *vpoObservers.back(), eInstance, PathOf(aiPath),
                eInstance == SETTINGS_ANY ? FEAT_CHANGE_ANY : FEAT_CHANGE_VALUE_CHANGED, 0);
        }
    }
    // Ten paths with two subjects each give 20. The wildcard instance and kind are not expanded
    // here, as each path contains a wildcard itself.
    EXPECT_EQ(oManager.GetWildcardSubjectCount(), 2 * std::size(s_aaiRegistered));

    // Sends each path with the index on or off and returns one list of observer names per path.
    // Priority 0 fills the log during the send.
    const auto Deliveries = [&](bool fIndex, SettingsEnum eInstance)
    {
        oManager.SetUseWildcardIndex(fIndex);
        std::vector<std::vector<std::string>> vvs;
        for (const auto& aiPath : s_aaiSent)
        {
            // The log is shared by all sends, so it has to be emptied to tell their deliveries
            // apart.
            voLog.clear();
            FeatureChangeObserverManager::SendFeatureChangeNotification(
                oManager, eInstance, PathOf(aiPath), FEAT_CHANGE_VALUE_CHANGED);
            std::vector<std::string> vs;
            vs.reserve(voLog.size());
            for (const Delivery& o : voLog)
                vs.push_back(o.sObserver);
            vvs.push_back(vs);
        }
        return vvs;
    };
    const auto Compare = [&](const char* pszStage)
    {
        SCOPED_TRACE(pszStage);
        // For the default settings only the observers of every instance can match, so both results
        // are compared with and without the exact ones.
        for (SettingsEnum eInstance : {SETTINGS_CURRENT, SETTINGS_DEFAULT})
        {
            const auto vvsScan = Deliveries(false, eInstance);
            const auto vvsIndex = Deliveries(true, eInstance);
            // Checked with an assertion because the loop below uses one index for both results.
            ASSERT_EQ(vvsIndex.size(), vvsScan.size());
            std::size_t uDelivered = 0;
            for (std::size_t u = 0; u < vvsScan.size(); ++u)
            {
                SCOPED_TRACE(u);
                EXPECT_EQ(vvsIndex[u], vvsScan[u]);
                uDelivered += vvsScan[u].size();
            }
            // Two empty results would be equal too, so there must be more deliveries than the
            // eleven sends.
            EXPECT_GT(uDelivered, vvsScan.size());
        }
    };
    Compare("all registered");

    // Unregistering keeps the index in step, whether at once or by the purge
    // after a send.
    for (std::size_t u = 0; u < std::size(s_aaiRegistered); u += 2)
        oManager.UnregisterFeatureChangeObserver(*vpoObservers[2 * u], SETTINGS_CURRENT,
                                                 PathOf(s_aaiRegistered[u]),
                                                 FEAT_CHANGE_VALUE_CHANGED, 0);
    // Observer 3 belongs to {any, 176} and removes itself while it is being served, so its subject
    // goes with the purge and not at once.
    vpoObservers[3]->m_fnReaction = [&]
    {
        oManager.UnregisterFeatureChangeObserver(*vpoObservers[3], SETTINGS_ANY,
                                                 PathOf(s_aaiRegistered[1]), FEAT_CHANGE_ANY, 0);
    };
    // The braces select the overload for lists, even for a single feature. This send has to reach
    // observer 3, or the count below would be one too high.
    FeatureChangeObserverManager::SendFeatureChangeNotification(
        oManager, SETTINGS_CURRENT, PathOf({FEAT_MEDIA_ORDER_COUNT}), FEAT_CHANGE_VALUE_CHANGED);
    // The loop took the first observer of paths 0, 2, 4, 6 and 8, and the reaction took observer
    // 3: 20 - 6 = 14.
    EXPECT_EQ(oManager.GetWildcardSubjectCount(), 2 * std::size(s_aaiRegistered) - 6);
    Compare("some unregistered");

    for (std::size_t u = 0; u < std::size(s_aaiRegistered); ++u)
        for (std::size_t uObserver = 2 * u; uObserver < 2 * u + 2; ++uObserver)
        {
            // Odd numbers are the observers of every instance and kind, and an unregistration must
            // name the same subject as its registration. Six of them are gone already, so this
            // also shows that unregistering twice does no harm.
            const bool fAny = uObserver % 2 == 1;
            oManager.UnregisterFeatureChangeObserver(
                *vpoObservers[uObserver], fAny ? SETTINGS_ANY : SETTINGS_CURRENT,
                PathOf(s_aaiRegistered[u]), fAny ? FEAT_CHANGE_ANY : FEAT_CHANGE_VALUE_CHANGED, 0);
        }
    EXPECT_EQ(oManager.GetWildcardSubjectCount(), 0u);
    EXPECT_FALSE(oManager.HasObservers());
    // One empty list per sent path: with no subject left, the index finds nobody.
    EXPECT_EQ(Deliveries(true, SETTINGS_CURRENT),
              std::vector<std::vector<std::string>>(std::size(s_aaiSent)));
}

}  // namespace
