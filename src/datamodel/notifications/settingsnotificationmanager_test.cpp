/*
 * Drives a settings notification manager through reports, deferrals, disabling, list edits and
 * copies, and checks what reaches an observer that logs paths as text. A typical case reports
 * changes, inspects the records and the staged state, then lets the feature-change manager deliver
 * and compares the log. Changes for observers at a non-zero priority wait for that explicit
 * delivery, so the same query can answer differently before and after it; priority 0 observers
 * hear changes during the send. The fixture's log listens with wildcards, which keeps the gate
 * open and every path heard. Cases that need no audience, a narrow one or immediate delivery build
 * their own managers instead.
 */
#include "datamodel/notifications/settingsnotificationmanager.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/istatusfeaturehook.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace DataModelIds;

namespace
{

// Turns a plain number into the feature enum, so that tests can name a feature by its number or
// generate a run of them, such as 1000 + i.
constexpr auto F(int i)
{
    return static_cast<tagFeatureEnum>(i);
}
/// "page-overrides", a list of collections, and "media-type" inside its items.
constexpr int s_iList = 199;
constexpr int s_iMember = 175;
// The feature whose value change the manager sends when the last deferral closes. The wildcard log
// receives it like other changes, so ChangeLog::Changes drops it.
constexpr int s_iTrigger = 764;
/// "administrator-location", a status feature.
constexpr int s_iStatus = 876;

/// "199/1/175": features by number, list items by index.
std::string Text(const SettingIdWithContext& oPath)
{
    // The attribute's own enum decides the downcast: a list item gives its index, and whatever
    // else is in the path is taken for a setting. Paths passed here may therefore hold nothing but
    // settings and list items.
    std::string s;
    for (const SharedAttributeIdPtr& po : oPath.GetPath())
    {
        // Each element adds at least one character, so an empty string can only mean that the
        // first element is still to come and needs no slash.
        if (!s.empty())
            s += "/";
        if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            s += std::to_string(static_cast<const ListOfValuesItemId&>(*po).GetItemIndex());
        else
            s += std::to_string(static_cast<const SettingId&>(*po).GetFeatureEnum());
    }
    return s;
}

// Builds the path of the member inside one item of the list: the constructor takes the list and
// its item, and the push appends the member. ItemMember(1) reads "199/1/175" in the log.
FeatureIdWithContext ItemMember(std::uint32_t uiItem)
{
    FeatureIdWithContext oPath(FeatureId(F(s_iList)), ListOfValuesItemId(uiItem));
    oPath.PushFeature(FeatureId(F(s_iMember)));
    return oPath;
}

FeatureIdWithContext Top(int iFeature)
{
    return FeatureIdWithContext(FeatureId(F(iFeature)));
}

/// Registers (or, with `fRegister` false, unregisters) `oObserver` for value
/// changes of the top-level feature `iFeature` of the current settings.
void WatchValueOf(FeatureChangeObserverManager& oChanges, IObserver& oObserver, int iFeature,
                  bool fRegister = true)
{
    // Each call makes a new path object, so an unregistration passes a path equal to the
    // registered one, not the same pointer.
    const SharedSettingIdWithContextPtr poPath(new FeatureIdWithContext(Top(iFeature)));
    if (fRegister)
        oChanges.RegisterFeatureChangeObserver(oObserver, SETTINGS_CURRENT, poPath,
                                               FEAT_CHANGE_VALUE_CHANGED,
                                               OBSERVER_PRIORITY_CONSTRAINTS);
    else
        oChanges.UnregisterFeatureChangeObserver(oObserver, SETTINGS_CURRENT, poPath,
                                                 FEAT_CHANGE_VALUE_CHANGED,
                                                 OBSERVER_PRIORITY_CONSTRAINTS);
}

SetOfSettingIds SetOf(std::initializer_list<FeatureIdWithContext> aoPaths)
{
    SetOfSettingIds oSet;
    for (const FeatureIdWithContext& o : aoPaths)
        oSet.InsertSetting(o);
    return oSet;
}

/// Sees every change and every event; keeps the delivered paths as text.
class ChangeLog final : public IObserver
{
public:
    void ProcessNotification(const INotification& oNotification, std::uint32_t) override
    {
        // Staged changes arrive together in a bundle, while events and changes served at once
        // arrive singly, hence the three cases. Other notification types are ignored.
        if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
        {
            ++m_iBundles;
            for (const SharedNotificationPtr& po : poBundle->GetNotifications())
            {
                // The cast is unchecked, so the bundles this log receives must consist of feature
                // changes.
                const auto& oChange = static_cast<const FeatureChangeNotification&>(*po);
                m_vsChanges.push_back(Text(oChange.GetSettingIdWithContext()));
            }
        }
        else if (const auto* poEvent =
                     dynamic_cast<const EventWithFeatureNotification*>(&oNotification))
        {
            m_voEvents.push_back(poEvent->GetEventId().GetEventEnum());
        }
        else if (const auto* poChange =
                     dynamic_cast<const FeatureChangeNotification*>(&oNotification))
        {
            // Served at once, one change at a time.
            m_vsChanges.push_back(Text(poChange->GetSettingIdWithContext()));
        }
    }
    /// The changes seen, without the deferral trigger, sorted.
    std::vector<std::string> Changes() const
    {
        std::vector<std::string> vs;
        for (const std::string& s : m_vsChanges)
            if (s != std::to_string(s_iTrigger))
                vs.push_back(s);
        // Sorting makes comparisons independent of the delivery order. The order is that of text,
        // so "199/0/175" comes before "46". Duplicates stay in, so a change delivered twice fails
        // a comparison; tests about order read m_vsChanges directly.
        std::sort(vs.begin(), vs.end());
        return vs;
    }

    // Counts bundles, including one that holds just the deferral trigger. Deliver does not reset
    // it, nor the events, so both cover the whole test.
    int m_iBundles = 0;
    std::vector<std::string> m_vsChanges;
    std::vector<EventEnum> m_voEvents;
};

// Joins one manager for the current settings to both observer managers, with a single log
// listening to everything. The member order matters: the observer managers and the log are built
// before the notification manager that points to them, and it is destroyed before them.
class SettingsNotificationManagerTest : public testing::Test
{
protected:
    SettingsNotificationManagerTest()
    {
        // The wildcards for instance, feature and kind let this one registration open the gate and
        // hear nested paths too. Its priority is not the immediate one, so changes remain staged
        // until NotifyObservers, which the staged-state checks depend on.
        m_oChanges.RegisterFeatureChangeObserver(
            m_oLog, SETTINGS_ANY,
            SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(FEAT_ANY))),
            FEAT_CHANGE_ANY, OBSERVER_PRIORITY_CONSTRAINTS);
        m_oEvents.RegisterObserver(m_oLog.GetObserverRef(OBSERVER_PRIORITY_EVENT_DEFAULT),
                                   EventObserverSubject(EVENT_ANY));
    }
    void Deliver()
    {
        // Clearing first leaves in the log just what this delivery brings, so a later comparison
        // does not see changes from an earlier one.
        m_oLog.m_vsChanges.clear();
        m_oChanges.NotifyObservers();
    }
    // Gives 0 both for a kind that has no entry and for one whose set is empty. Delivered records
    // still count here until the manager prunes them.
    std::size_t Records(FeatureChangeEnum e = FEAT_CHANGE_VALUE_CHANGED) const
    {
        auto it = m_oManager.GetNotifiedRecords().find(e);
        return it == m_oManager.GetNotifiedRecords().end() ? 0 : it->second.GetSize();
    }

    FeatureChangeObserverManager m_oChanges{CVString(u"Changes"), true};
    EventObserverManager m_oEvents{CVString(u"Events"), true};
    ChangeLog m_oLog;
    SettingsNotificationManager m_oManager{SETTINGS_CURRENT, &m_oChanges, &m_oEvents};
};

TEST(SettingsNotificationManagerAloneTest, NothingIsSentOrRecordedWithoutObservers)
{
    // Nothing is registered on this manager, so the gate is closed for both ways of reporting. The
    // null event manager is allowed and means that no events are sent.
    FeatureChangeObserverManager oChanges(CVString(u"Empty"), true);
    SettingsNotificationManager oManager(SETTINGS_CURRENT, &oChanges, nullptr);
    oManager.ReportSettingChange(SetOf({Top(s_iMember)}), FEAT_CHANGE_VALUE_CHANGED);
    oManager.AddChangedSetting(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED);
    // A missing kind and a kind with an empty set both count as nothing recorded, so the test does
    // not depend on whether the map entry gets created.
    EXPECT_TRUE(oManager.GetNotifiedRecords().empty() ||
                oManager.GetNotifiedRecords().begin()->second.IsEmpty());
    EXPECT_FALSE(oChanges.GetStagingArea().HasPendingNotifications());
}

TEST_F(SettingsNotificationManagerTest, RepeatedReportsStageOnceAndRecordsArePrunedAfterDelivery)
{
    // The same path is reported once singly and once as a set. Both reports must end in one record
    // and one delivered change.
    m_oManager.AddChangedSetting(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED);
    m_oManager.ReportSettingChange(SetOf({Top(s_iMember)}), FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_EQ(Records(), 1u);
    EXPECT_TRUE(m_oManager.IsChangeStaged(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED));
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), std::vector<std::string>{"175"});
    EXPECT_FALSE(m_oManager.IsChangeStaged(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED));
    // The delivered record is unshared now and goes at the next send of its kind.
    m_oManager.AddChangedSetting(Top(46), FEAT_CHANGE_VALUE_CHANGED);
    // Feature 175 was pruned before 46 was recorded, so the count is 1 again; without the pruning
    // it would be 2.
    EXPECT_EQ(Records(), 1u);
}

TEST_F(SettingsNotificationManagerTest, DeferredChangesAreSentWhenTheLastDeferralCloses)
{
    // The depth rises to 2. The first EndDeferral brings it to 1 and leaves the change held; the
    // second brings it to 0 and sends the trigger.
    m_oManager.BeginDeferral();
    m_oManager.BeginDeferral();
    m_oManager.AddChangedSetting(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_TRUE(m_oManager.IsSettingChangeDeferred(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED));
    EXPECT_TRUE(m_oManager.IsDeferralTriggerRegistered());
    m_oManager.EndDeferral();  // the inner level sends nothing
    Deliver();
    EXPECT_TRUE(m_oLog.m_vsChanges.empty());
    m_oManager.EndDeferral();  // the outer level sends the trigger
    // One delivery covers two steps: the trigger reaches the manager, which then sends the held
    // change of 175, and that change must still be delivered within the same call.
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), std::vector<std::string>{"175"});
    EXPECT_FALSE(m_oManager.HasDeferredChanges());
    EXPECT_FALSE(m_oManager.IsSettingChangeDeferred(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED));
}

TEST_F(SettingsNotificationManagerTest, AnEmptyDeferralSendsNothing)
{
    m_oManager.BeginDeferral();
    m_oManager.EndDeferral();
    m_oManager.EndDeferral();  // unbalanced: nothing
    Deliver();
    // The bundle count is checked because Changes() filters out the trigger and would hide one
    // sent for an empty deferral.
    EXPECT_EQ(m_oLog.m_iBundles, 0);
    EXPECT_EQ(m_oManager.GetDeferDepth(), 0);
}

TEST_F(SettingsNotificationManagerTest, ADeferredPathReportedAgainOutsideTheDeferralIsSentOnce)
{
    m_oManager.BeginDeferral();
    m_oManager.AddChangedSetting(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED);
    m_oManager.EndDeferral();
    // The trigger is staged by now but not delivered, so 175 still sits in the deferred records.
    // This direct report has to take it out of them, or the trigger would later send it a second
    // time.
    m_oManager.AddChangedSetting(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_FALSE(m_oManager.HasDeferredChanges());
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), std::vector<std::string>{"175"});
}

TEST_F(SettingsNotificationManagerTest, ACopyDeliversItsOwnDeferredChanges)
{
    // This round registers the original for the deferral trigger before the copy is made. If the
    // copy took over the registered flag, it would skip its own registration and its held changes
    // would wait forever.
    m_oManager.BeginDeferral();
    m_oManager.EndDeferral();
    SettingsNotificationManager oCopy(m_oManager);
    EXPECT_EQ(oCopy.GetDeferDepth(), 0);
    EXPECT_FALSE(oCopy.HasDeferredChanges());
    oCopy.BeginDeferral();
    oCopy.AddChangedSetting(Top(46), FEAT_CHANGE_VALUE_CHANGED);
    oCopy.EndDeferral();
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), std::vector<std::string>{"46"});
    EXPECT_FALSE(oCopy.HasDeferredChanges());
}

TEST_F(SettingsNotificationManagerTest, DeletingAnItemRevokesItsChangesAndMovesTheOnesAfterIt)
{
    for (std::uint32_t ui : {0u, 1u, 2u})
        m_oManager.AddChangedSetting(ItemMember(ui), FEAT_CHANGE_VALUE_CHANGED);
    // Of items 0, 1 and 2, item 1 goes. Its change is revoked, the one under item 2 moves to index
    // 1, and the one under item 0 keeps its place, which leaves 199/0/175 and 199/1/175.
    m_oManager.ProcessDeletedListItems(Top(s_iList), {ListOfValuesItemId(1)}, 3);
    // Checked before Deliver, because event observers are told during the call and not through the
    // staged changes.
    EXPECT_EQ(m_oLog.m_voEvents, std::vector<EventEnum>{EVENT_SETTINGS_LIST_ITEMS_DELETED});
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), (std::vector<std::string>{"199/0/175", "199/1/175"}));
    // Three records less the deleted one. The moved record must replace its old entry, not add to
    // it, or there would be three.
    EXPECT_EQ(Records(), 2u);
}

TEST_F(SettingsNotificationManagerTest, OnlyTheCurrentSettingsTellEventObserversOfDeletions)
{
    // A second manager on the same observer managers but for the default settings, so its instance
    // is the one difference that can silence the deletion event.
    SettingsNotificationManager oDefaults(SETTINGS_DEFAULT, &m_oChanges, &m_oEvents);
    oDefaults.ProcessDeletedListItems(Top(s_iList), {ListOfValuesItemId(0)}, 1);
    EXPECT_TRUE(m_oLog.m_voEvents.empty());
    oDefaults.ProcessReorderedListItems(Top(s_iList),
                                        {{ListOfValuesItemId(0), ListOfValuesItemId(1)}});
    // A reordering is told for the default settings as well. The list holds that single event,
    // which also confirms that the deletion before it added none.
    EXPECT_EQ(m_oLog.m_voEvents, std::vector<EventEnum>{EVENT_SETTINGS_LIST_ITEMS_REORDERED});
}

TEST_F(SettingsNotificationManagerTest, DeletingEveryItemRevokesEverythingUnderTheList)
{
    m_oManager.AddChangedSetting(ItemMember(0), FEAT_CHANGE_VALUE_CHANGED);
    m_oManager.AddChangedSetting(ItemMember(1), FEAT_CHANGE_VALUE_CHANGED);
    m_oManager.AddChangedSetting(Top(46), FEAT_CHANGE_VALUE_CHANGED);
    // The count of 2 covers items 0 and 1. Feature 46 is at the top level, outside the list, so
    // its change must survive.
    m_oManager.RevokeNotificationsForDeletedListItems(Top(s_iList), 2);
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), std::vector<std::string>{"46"});
}

TEST_F(SettingsNotificationManagerTest, ReorderingMovesStagedAndDeferredChangesOnce)
{
    m_oManager.AddChangedSetting(ItemMember(0), FEAT_CHANGE_VALUE_CHANGED);
    m_oManager.AddChangedSetting(ItemMember(1), FEAT_CHANGE_STATE_CHANGED);
    // The two items swap places, so both moves have to be read against the old indexes. Applied
    // one after the other, 0 to 1 and then 1 to 0 would bring the first change back to where it
    // started.
    m_oManager.ProcessReorderedListItems(Top(s_iList),
                                         {{ListOfValuesItemId(0), ListOfValuesItemId(1)},
                                          {ListOfValuesItemId(1), ListOfValuesItemId(0)}});
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), (std::vector<std::string>{"199/0/175", "199/1/175"}));
    // The raw log would also contain a deferral trigger, so a size of 2 shows that the two moved
    // changes are all that was delivered.
    ASSERT_EQ(m_oLog.m_vsChanges.size(), 2u);
    EXPECT_EQ(Records(FEAT_CHANGE_VALUE_CHANGED), 1u);

    // A deferred change under item 0 ends up recorded under item 1.
    m_oManager.BeginDeferral();
    m_oManager.AddChangedSetting(ItemMember(0), FEAT_CHANGE_VALUE_CHANGED);
    m_oManager.ProcessReorderedListItems(Top(s_iList),
                                         {{ListOfValuesItemId(0), ListOfValuesItemId(1)}});
    EXPECT_TRUE(m_oManager.IsSettingChangeDeferred(ItemMember(1), FEAT_CHANGE_VALUE_CHANGED));
    EXPECT_FALSE(m_oManager.IsSettingChangeDeferred(ItemMember(0), FEAT_CHANGE_VALUE_CHANGED));
    // Sent again under its new index at once, and still held back for the
    // flush.
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), std::vector<std::string>{"199/1/175"});
    EXPECT_TRUE(m_oManager.IsSettingChangeDeferred(ItemMember(1), FEAT_CHANGE_VALUE_CHANGED));
    // Deliver clears the log, so the path seen after this is a second delivery: the first came
    // from the move itself, this one from the deferred record sent on the trigger.
    m_oManager.EndDeferral();
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), std::vector<std::string>{"199/1/175"});
}

TEST_F(SettingsNotificationManagerTest, RevokingWithAWildcardKindSparesParentCreation)
{
    m_oManager.AddChangedSetting(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED);
    m_oManager.AddChangedSetting(Top(s_iMember), FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);
    // The same path is recorded under two kinds. The wildcard kind matches the value change but
    // excludes parent creation, so one record goes and the other stays.
    m_oManager.RevokeNotificationsForSettings(SetOf({Top(s_iMember)}),
                                              FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED);
    EXPECT_EQ(Records(FEAT_CHANGE_VALUE_CHANGED), 0u);
    EXPECT_EQ(Records(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED), 1u);
    Deliver();
    // Both kinds print as "175", so the text cannot tell which one was delivered; the record
    // counts above settle that.
    EXPECT_EQ(m_oLog.Changes(), std::vector<std::string>{"175"});
    EXPECT_EQ(m_oLog.m_iBundles, 1);
}

TEST_F(SettingsNotificationManagerTest, DisablingSuppressesEverythingButListsOfCollectionsWhenAsked)
{
    // Disabling clears the send-while-disabled flag, so at first even the list of collections is
    // refused and no record appears.
    m_oManager.BeginDisable();
    m_oManager.AddChangedSetting(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED);
    m_oManager.AddChangedSetting(Top(s_iList), FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_EQ(Records(), 0u);
    m_oManager.SetSendWhileDisabled(true);
    m_oManager.AddChangedSetting(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED);
    // With the flag set again while still disabled, a mixed set is filtered path by path: 175 is
    // dropped and 199, the list of collections, goes out.
    m_oManager.ReportSettingChange(SetOf({Top(s_iMember), Top(s_iList)}),
                                   FEAT_CHANGE_VALUE_CHANGED);
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), std::vector<std::string>{"199"});
    m_oManager.EndDisable();
    m_oManager.EndDisable();  // not below 0
    EXPECT_EQ(m_oManager.GetDisableDepth(), 0);
    EXPECT_TRUE(m_oManager.GetSendWhileDisabled());
    // With the depth back at 0 an ordinary feature is sent again. Had the extra EndDisable taken
    // the depth to -1, a later BeginDisable would only have returned it to 0.
    m_oManager.AddChangedSetting(Top(s_iMember), FEAT_CHANGE_VALUE_CHANGED);
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), std::vector<std::string>{"175"});
}

/// Registers the log for every change at priority 0: it is served during
/// the send, so it sees the order of the sends.
void ObserveEverythingAtOnce(FeatureChangeObserverManager& oChanges, ChangeLog& oLog)
{
    oChanges.RegisterFeatureChangeObserver(
        oLog, SETTINGS_ANY,
        SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(FEAT_ANY))),
        FEAT_CHANGE_ANY, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
}

}  // namespace

TEST_F(SettingsNotificationManagerTest, EveryReportOfABurstIsStagedUntilDeliveredOrRevoked)
{
    constexpr int s_nReports = 1000;
    for (int i = 0; i < s_nReports; ++i)
    {
        // The records grow from 1 to 1000 with nothing delivered. Pruning on the way may remove
        // only unshared records, so each change must still count as staged right after its report.
        m_oManager.AddChangedSetting(Top(1000 + i), FEAT_CHANGE_VALUE_CHANGED);
        ASSERT_TRUE(m_oManager.IsChangeStaged(Top(1000 + i), FEAT_CHANGE_VALUE_CHANGED)) << i;
    }
    EXPECT_TRUE(m_oManager.IsChangeStaged(Top(1000), FEAT_CHANGE_VALUE_CHANGED));
    // Staged state belongs to a path and a kind together: 1000 was reported with another kind, and
    // 999 lies just below the reported range of 1000 to 1999.
    EXPECT_FALSE(m_oManager.IsChangeStaged(Top(1000), FEAT_CHANGE_STATE_CHANGED));
    EXPECT_FALSE(m_oManager.IsChangeStaged(Top(999), FEAT_CHANGE_VALUE_CHANGED));
    EXPECT_EQ(Records(), static_cast<std::size_t>(s_nReports));

    // The revoked path is a newly built one, equal to the recorded one, so the record has to be
    // found by value. The neighbour 1501 shows that nothing else was taken.
    m_oManager.RevokeNotificationsForSettings(SetOf({Top(1500)}), FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_FALSE(m_oManager.IsChangeStaged(Top(1500), FEAT_CHANGE_VALUE_CHANGED));
    EXPECT_TRUE(m_oManager.IsChangeStaged(Top(1501), FEAT_CHANGE_VALUE_CHANGED));

    Deliver();
    EXPECT_EQ(m_oLog.m_vsChanges.size(), static_cast<std::size_t>(s_nReports - 1));
    // Samples both ends and the neighbour of the revoked path. Index 500 is left out because its
    // change was revoked, not delivered.
    for (int i : {0, 1, 501, s_nReports - 1})
        EXPECT_FALSE(m_oManager.IsChangeStaged(Top(1000 + i), FEAT_CHANGE_VALUE_CHANGED)) << i;
    // The delivered records go at the next send of their kind.
    m_oManager.AddChangedSetting(Top(46), FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_EQ(Records(), 1u);
}

TEST(SettingsNotificationManagerAloneTest, RecordsOfChangesDeliveredAtOnceDoNotPileUp)
{
    // An observer of priority 0 is served during the send, so nothing stays
    // staged and the records of a long burst are let go on the way.
    FeatureChangeObserverManager oChanges(CVString(u"Immediate"), true);
    ChangeLog oLog;
    ObserveEverythingAtOnce(oChanges, oLog);
    SettingsNotificationManager oManager(SETTINGS_CURRENT, &oChanges, nullptr);
    constexpr int s_nReports = 1000;
    for (int i = 0; i < s_nReports; ++i)
    {
        oManager.AddChangedSetting(Top(1000 + i), FEAT_CHANGE_VALUE_CHANGED);
        EXPECT_FALSE(oManager.IsChangeStaged(Top(1000 + i), FEAT_CHANGE_VALUE_CHANGED)) << i;
    }
    const auto it = oManager.GetNotifiedRecords().find(FEAT_CHANGE_VALUE_CHANGED);
    ASSERT_NE(it, oManager.GetNotifiedRecords().end());
    // The bound is 100 records for 1000 reports. Pruning depends on releases and on growth since
    // the last one, so the test fixes a ceiling and not an exact count.
    EXPECT_LT(it->second.GetSize(), static_cast<std::size_t>(s_nReports / 10));
}

TEST(SettingsNotificationManagerAloneTest, AReleasedReportRecordsOnlyWhatAStagedNotificationKeeps)
{
    FeatureChangeObserverManager oChanges(CVString(u"One path"), true);
    ChangeLog oLog;
    WatchValueOf(oChanges, oLog, 46);
    // A precondition of the case: recording just the staged paths is open to the manager only
    // while deliveries are staged, which an immediate registration would rule out.
    EXPECT_FALSE(oChanges.HasHadImmediateRegistrations());
    SettingsNotificationManager oManager(SETTINGS_CURRENT, &oChanges, nullptr);
    const auto Records = [&oManager]
    {
        const auto it = oManager.GetNotifiedRecords().find(FEAT_CHANGE_VALUE_CHANGED);
        return it == oManager.GetNotifiedRecords().end() ? 0u : it->second.GetSize();
    };
    // The second round reports 46 while its first change is still staged. The set is rebuilt
    // inside the loop because a sent report leaves it empty.
    for (int iRound = 0; iRound < 2; ++iRound)
    {
        SetOfSettingIds oPaths = SetOf({Top(46), Top(47), Top(48)});
        oManager.ReportReleasedSettingChange(oPaths, FEAT_CHANGE_VALUE_CHANGED);
        EXPECT_TRUE(oPaths.IsEmpty());
        EXPECT_TRUE(oManager.IsChangeStaged(Top(46), FEAT_CHANGE_VALUE_CHANGED)) << iRound;
        EXPECT_FALSE(oManager.IsChangeStaged(Top(47), FEAT_CHANGE_VALUE_CHANGED)) << iRound;
        // Of the three paths, 47 and 48 match no registration, so no notification shares them and
        // they get no record; 46 keeps its single one in both rounds.
        EXPECT_EQ(Records(), 1u) << iRound;
    }
    oChanges.NotifyObservers();
    EXPECT_EQ(oLog.Changes(), std::vector<std::string>{"46"});
    EXPECT_FALSE(oManager.IsChangeStaged(Top(46), FEAT_CHANGE_VALUE_CHANGED));

    // A staged change is still revoked through its record.
    SetOfSettingIds oAgain = SetOf({Top(46), Top(47)});
    oManager.ReportReleasedSettingChange(oAgain, FEAT_CHANGE_VALUE_CHANGED);
    oManager.RevokeNotificationsForSettings(SetOf({Top(46)}), FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_FALSE(oManager.IsChangeStaged(Top(46), FEAT_CHANGE_VALUE_CHANGED));
    oLog.m_vsChanges.clear();
    oChanges.NotifyObservers();
    EXPECT_TRUE(oLog.m_vsChanges.empty());
}

TEST_F(SettingsNotificationManagerTest, AReleasedReportStillGivesItsPathsItemIds)
{
    // Builds 199/175 with no item between the list and its member. The report must supply item 0,
    // which is why the change is then found under ItemMember(0).
    FeatureIdWithContext oWithoutItem(FeatureId(F(s_iList)));
    oWithoutItem.PushFeature(FeatureId(F(s_iMember)));
    SetOfSettingIds oPaths = SetOf({Top(46), oWithoutItem});
    m_oManager.ReportReleasedSettingChange(oPaths, FEAT_CHANGE_VALUE_CHANGED);
    EXPECT_TRUE(m_oManager.IsChangeStaged(ItemMember(0), FEAT_CHANGE_VALUE_CHANGED));
    Deliver();
    EXPECT_EQ(m_oLog.Changes(), (std::vector<std::string>{"199/0/175", "46"}));
}

TEST(SettingsNotificationManagerAloneTest, AnObserverServedAtOnceHearsAReleasedReportInCopiedOrder)
{
    // The order of a released set's sends is the order its copy would have
    // had, which an observer of priority 0 sees as it happens.
    const auto Heard = [](bool fRelease)
    {
        // Both runs get managers and a log of their own, so the way the set is handed over is the
        // one difference between them.
        FeatureChangeObserverManager oChanges(CVString(u"Immediate"), true);
        ChangeLog oLog;
        ObserveEverythingAtOnce(oChanges, oLog);
        EXPECT_TRUE(oChanges.HasHadImmediateRegistrations());
        SettingsNotificationManager oManager(SETTINGS_CURRENT, &oChanges, nullptr);
        SetOfSettingIds oPaths;
        // Sixty features spaced 37 apart, from 1000 to 3183, give the set enough elements for a
        // change of order to show.
        for (int i = 0; i < 60; ++i)
            oPaths.InsertSetting(Top(1000 + 37 * i));
        if (fRelease)
            oManager.ReportReleasedSettingChange(oPaths, FEAT_CHANGE_VALUE_CHANGED);
        else
            oManager.ReportSettingChange(oPaths, FEAT_CHANGE_VALUE_CHANGED);
        return oLog.m_vsChanges;
    };
    const std::vector<std::string> vsCopied = Heard(false);
    // Guards the comparison below, since two empty logs would be equal as well.
    EXPECT_EQ(vsCopied.size(), 60u);
    EXPECT_EQ(Heard(true), vsCopied);
}

namespace
{

// Ignores what it is told; the case depends just on a hook being set, which is enough to make a
// status feature's value change count as heard.
class QuietStatusHook final : public IStatusFeatureHook
{
public:
    void NotifySupportedFeaturesByParentList(const SettingsInstanceId&,
                                             const SetOfSettingIds&) override
    {
    }
};

}  // namespace

TEST(SettingsNotificationManagerAloneTest, UnheardPathsMayBeLeftOutOnlyWhileNothingCanTellThem)
{
    // One exact registration of "46"; a report of value changes of "46",
    // "47" and "210/46" is being built.
    struct Row
    {
        // One situation with the expected answers. The setup function runs on newly built
        // managers, after 46 and 48 are registered and before the queries.
        const char* pszName;
        std::function<void(FeatureChangeObserverManager&, SettingsNotificationManager&)> fnSetUp;
        bool fMay;    ///< of value changes
        bool fHeard;  ///< a path ending with 46, and not with 47
    };
    QuietStatusHook oHook;
    ChangeLog oOnce;
    const Row aoRows[] = {
        {"nothing served at once, nothing held back",
         [](FeatureChangeObserverManager&, SettingsNotificationManager&) {}, true, true},
        {"an observer was once served at once",
         [&oOnce](FeatureChangeObserverManager& oChanges, SettingsNotificationManager&)
         {
             const SharedSettingIdWithContextPtr poPath(new FeatureIdWithContext(Top(724)));
             oChanges.RegisterFeatureChangeObserver(oOnce, SETTINGS_CURRENT, poPath,
                                                    FEAT_CHANGE_VALUE_CHANGED, 0);
             oChanges.UnregisterFeatureChangeObserver(oOnce, SETTINGS_CURRENT, poPath,
                                                      FEAT_CHANGE_VALUE_CHANGED, 0);
         },
         false, true},
        {"a deferral is open",
         [](FeatureChangeObserverManager&, SettingsNotificationManager& oManager)
         { oManager.BeginDeferral(); },
         false, true},
        {"a deferred change waits for its trigger",
         [](FeatureChangeObserverManager&, SettingsNotificationManager& oManager)
         {
             // The deferral is closed, but its trigger is not delivered, so 47 stays in the
             // deferred records. A send of this kind would take paths out of them, so leaving
             // paths out could change what is sent later.
             oManager.BeginDeferral();
             oManager.AddChangedSetting(Top(47), FEAT_CHANGE_VALUE_CHANGED);
             oManager.EndDeferral();
         },
         false, true},
        {"a status-feature hook reads value changes of status features only",
         [&oHook](FeatureChangeObserverManager&, SettingsNotificationManager& oManager)
         { oManager.SetStatusFeatureHook(&oHook); },
         true, true},
        {"the gate is closed",
         [](FeatureChangeObserverManager&, SettingsNotificationManager& oManager)
         { oManager.BeginDisable(); },
         true, false},
    };
    const FeatureChangeId oValueChanged(FEAT_CHANGE_VALUE_CHANGED);
    for (const Row& o : aoRows)
    {
        SCOPED_TRACE(o.pszName);
        FeatureChangeObserverManager oChanges(CVString(u"Changes"), true);
        ChangeLog oLog;
        WatchValueOf(oChanges, oLog, 46);
        // Another observer keeps the gate open when the first one goes.
        ChangeLog oOther;
        WatchValueOf(oChanges, oOther, 48);
        SettingsNotificationManager oManager(SETTINGS_CURRENT, &oChanges, nullptr);
        o.fnSetUp(oChanges, oManager);
        EXPECT_EQ(oManager.MayLeaveOutUnheardPaths(oValueChanged), o.fMay);
        EXPECT_EQ(oManager.CouldPathBeHeard(oValueChanged, 46, 46), o.fHeard);
        // Starting at 210 makes no difference to the answer here; it follows the last element,
        // which the registration of 46 names.
        EXPECT_EQ(oManager.CouldPathBeHeard(oValueChanged, 210, 46), o.fHeard);
        EXPECT_FALSE(oManager.CouldPathBeHeard(oValueChanged, 47, 47));
        // 876 "administrator-location", a status feature, is heard by the
        // hook alone.
        EXPECT_EQ(oManager.CouldPathBeHeard(oValueChanged, 210, s_iStatus),
                  oManager.GetStatusFeatureHook() != nullptr);
        if (!o.fMay)
            continue;

        // The audience stays while nothing is filed and the gate does not open.
        const SettingsNotificationManager::AudienceMark oMark = oManager.GetAudienceMark();
        EXPECT_TRUE(oManager.IsAudienceUnchanged(oValueChanged, oMark));
        // Removing a subject can only shrink the audience, so paths left out under the mark still
        // reach nobody.
        WatchValueOf(oChanges, oLog, 46, false);
        EXPECT_TRUE(oManager.IsAudienceUnchanged(oValueChanged, oMark)) << "a subject went";
        WatchValueOf(oChanges, oLog, 47);
        // A new subject changes an open gate's audience; a closed gate sends nothing.
        EXPECT_EQ(oManager.IsAudienceUnchanged(oValueChanged, oMark), !oManager.IsGateOpen());
        if (oManager.GetDisableDepth() > 0)
        {
            // The mark was taken with the gate closed, when any path could be left out. Once the
            // gate opens, 46 and the like could be heard, so the mark no longer holds.
            oManager.EndDisable();
            EXPECT_FALSE(oManager.IsAudienceUnchanged(oValueChanged, oMark)) << "the gate opened";
        }
    }
}

namespace
{

/// Keeps the value changes a status-feature hook is told of.
class RecordingStatusHook final : public IStatusFeatureHook
{
public:
    void NotifySupportedFeaturesByParentList(const SettingsInstanceId&,
                                             const SetOfSettingIds& oPaths) override
    {
        // The vector of shared paths is local and just the text is kept. A pointer held here might
        // count as sharing a record and make its change look staged.
        std::vector<SharedSettingIdWithContextPtr> vpo;
        oPaths.PopulateVector(vpo);
        for (const SharedSettingIdWithContextPtr& po : vpo)
            m_vsPaths.push_back(Text(*po));
    }

    std::vector<std::string> m_vsPaths;
};

}  // namespace

TEST(SettingsNotificationManagerAloneTest,
     ASingleChangeNobodyCanHearIsLeftOutOnlyWhileNothingTellsIt)
{
    // One exact registration of "46"; single changes of "46" and "47" follow.
    struct Row
    {
        // One situation with what becomes of 47 in it. At most one of left out, staged and
        // deferred is true, while the hook column tells whether a status feature is passed on.
        const char* pszName;
        std::function<void(FeatureChangeObserverManager&, SettingsNotificationManager&)> fnSetUp;
        bool fLeftOut;   ///< "47" gets no record
        bool fStaged;    ///< "47" is staged (a registration hears it)
        bool fDeferred;  ///< "47" waits in the deferred records
        bool fHook;      ///< the status-feature hook hears "47"
    };
    // The hook and the wildcard observer are declared outside the loop, so they outlive the
    // managers that refer to them. The hook's paths are cleared for each row.
    RecordingStatusHook oHook;
    ChangeLog oAll;
    const Row aoRows[] = {
        {"nothing hears 47", [](FeatureChangeObserverManager&, SettingsNotificationManager&) {},
         true, false, false, false},
        {"a wildcard registration hears every feature",
         [&oAll](FeatureChangeObserverManager& oChanges, SettingsNotificationManager&)
         {
             oChanges.RegisterFeatureChangeObserver(
                 oAll, SETTINGS_CURRENT,
                 SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(FEAT_ANY))),
                 FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_CONSTRAINTS);
         },
         false, true, false, false},
        {"a deferral is open",
         [](FeatureChangeObserverManager&, SettingsNotificationManager& oManager)
         { oManager.BeginDeferral(); },
         false, false, true, false},
        {"a status-feature hook reads value changes of status features only",
         [&oHook](FeatureChangeObserverManager&, SettingsNotificationManager& oManager)
         { oManager.SetStatusFeatureHook(&oHook); },
         true, false, false, true},
    };
    for (const Row& o : aoRows)
    {
        SCOPED_TRACE(o.pszName);
        oHook.m_vsPaths.clear();
        FeatureChangeObserverManager oChanges(CVString(u"Changes"), true);
        ChangeLog oLog;
        WatchValueOf(oChanges, oLog, 46);
        SettingsNotificationManager oManager(SETTINGS_CURRENT, &oChanges, nullptr);
        o.fnSetUp(oChanges, oManager);
        oManager.AddChangedSetting(Top(47), FEAT_CHANGE_VALUE_CHANGED);
        oManager.AddChangedSetting(Top(46), FEAT_CHANGE_VALUE_CHANGED);

        const auto it = oManager.GetNotifiedRecords().find(FEAT_CHANGE_VALUE_CHANGED);
        const bool fRecorded =
            it != oManager.GetNotifiedRecords().end() && it->second.Contains(Top(47));
        // A record is expected when 47 was neither left out nor held back. Of the four rows that
        // is the wildcard one alone.
        EXPECT_EQ(fRecorded, !o.fLeftOut && !o.fDeferred);
        EXPECT_EQ(oManager.IsChangeStaged(Top(47), FEAT_CHANGE_VALUE_CHANGED), o.fStaged);
        EXPECT_EQ(oManager.IsSettingChangeDeferred(Top(47), FEAT_CHANGE_VALUE_CHANGED),
                  o.fDeferred);
        // The hook is not asked about changes that hold no status feature.
        EXPECT_EQ(oHook.m_vsPaths, std::vector<std::string>{});
        // A status feature that no registration hears is sent for the hook.
        oHook.m_vsPaths.clear();
        oManager.AddChangedSetting(Top(s_iStatus), FEAT_CHANGE_VALUE_CHANGED);
        // No row registers 876 by name, so the hook is what makes its change matter. In the row
        // with the hook, the send must reach it within the call, before anything is delivered.
        EXPECT_EQ(oHook.m_vsPaths, o.fHook ? std::vector<std::string>{std::to_string(s_iStatus)}
                                           : std::vector<std::string>{});
        // While the deferral is open, 46 is held back as well, so the staging and delivery checks
        // below do not apply to that row.
        if (o.fDeferred)
            continue;
        // The registration of "46" hears its change whichever way "47" went.
        EXPECT_TRUE(oManager.IsChangeStaged(Top(46), FEAT_CHANGE_VALUE_CHANGED));
        oChanges.NotifyObservers();
        EXPECT_EQ(oLog.Changes(), std::vector<std::string>{"46"});
        // A path below the root is not asked about, and keeps its record.
        oManager.AddChangedSetting(ItemMember(0), FEAT_CHANGE_VALUE_CHANGED);
        // 199/0/175 is not a single top-level feature, so the shortcut for unheard features does
        // not cover it and it is recorded even in rows where no registration hears it.
        EXPECT_TRUE(
            oManager.GetNotifiedRecords().at(FEAT_CHANGE_VALUE_CHANGED).Contains(ItemMember(0)));
    }
}
