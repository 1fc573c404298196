/*
 * Drives a transaction manager through a small settings tree and checks what an undo brings back.
 * The tests change integer features below one job attribute, mostly inside a `TransactionRef`,
 * then read the values, the backup counts, the undo-state events and the notifications that reach
 * a logging observer. The fixture hangs the job below the manager's root transactor, which is how
 * the tree learns its manager and policies. Nothing is recorded until a test calls
 * `RecordTransactions`. The last test checks the status text on its own.
 */
#include "datamodel/transactions/transactionmanager.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/transactions/itransactionowner.h"
#include "datamodel/transactions/transactionref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace DataModelIds;

namespace
{

// Lets the tests hold features as plain ints, so the same constants build ids and compare with
// what `ChangeLog` stores.
constexpr auto F(int i)
{
    return static_cast<tagFeatureEnum>(i);
}
// Ordinary features whose changes record undo history.
constexpr int s_iCopies = 724;
// The order 46 < 175 < 724 matters: the tests that sort the delivered features expect them in this
// sequence.
constexpr int s_iMediaType = 175;
constexpr int s_iOther = 46;

// `IsTransactable` is not overridden, so whether a feature records undo history stays the decision
// of the base class built with `DM_MODE_DOCUMENT`.
class DocumentPolicies final : public FeaturePolicies
{
public:
    DocumentPolicies() : FeaturePolicies(DM_MODE_DOCUMENT) {}
    bool IsRequired(const SettingIdWithContext&, bool) const override { return false; }
    bool IsReadOnly(const SettingIdWithContext&, bool) const override { return false; }
    bool IsExportVpifCapable(const SettingIdWithContext&) const override { return false; }
    bool IsImportVpifCapable(const SettingIdWithContext&) const override { return false; }
    bool IsPrintedVpifCapable(const SettingIdWithContext&) const override { return false; }
};

/// Counts the undo-state events.
class EventCounter final : public ITransactionOwner
{
public:
    void ProcessEvent(const EventNotification& oEvent) override
    {
        if (oEvent.GetEventId().GetEventEnum() == EVENT_SETTINGS_UNDO_STATE_CHANGED)
            ++m_iUndoStateEvents;
    }
    int m_iUndoStateEvents = 0;
};

/// Keeps the features of the value changes delivered, and can fail.
class ChangeLog final : public IObserver
{
public:
    void ProcessNotification(const INotification& oNotification, std::uint32_t) override
    {
        // A notification that is not a bundle is ignored.
        const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
        if (poBundle == nullptr)
            return;
        for (const SharedNotificationPtr& po : poBundle->GetNotifications())
        {
            // The unchecked cast relies on the registration in the fixture, which subscribes this
            // observer to feature changes.
            const auto& oChange = static_cast<const FeatureChangeNotification&>(*po);
            EXPECT_EQ(oChange.GetSettingsInstanceId(), SETTINGS_CURRENT);
            EXPECT_EQ(oChange.GetFeatureChangeId().GetFeatureChangeEnum(),
                      FEAT_CHANGE_VALUE_CHANGED);
            m_viFeatures.push_back(oChange.GetSettingIdWithContext().GetSetting().GetFeatureEnum());
        }
        // Thrown after the loop, so the features of a failed delivery are already in the log.
        if (m_fFail)
            throw std::runtime_error("observer failed");
    }
    std::vector<int> m_viFeatures;
    bool m_fFail = false;
};

/// The current settings' tree as the data model builds it: the job
/// collection below the manager's root transactor, features inside it.
class TransactionManagerTest : public testing::Test
{
protected:
    TransactionManagerTest()
    {
        // The filter accepts any settings, feature and kind of change, so an unexpected
        // notification reaches the expectations in `ChangeLog` instead of being filtered out.
        m_oChanges.RegisterFeatureChangeObserver(
            m_oLog, SETTINGS_ANY,
            SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(FEAT_ANY))),
            FEAT_CHANGE_ANY, OBSERVER_PRIORITY_CONSTRAINTS);
        m_poJob =
            std::make_unique<Attribute>(FeatureId(FEAT_JOB), std::make_unique<ListOfAttributes>());
        // Copies the manager and the policies from the root into the job. Recording is still off,
        // so building the tree leaves no history.
        m_poJob->ProcessParentTransactorChange(&m_oManager.GetRootTransactor());
        // Every feature starts at 1, the value the tests expect after an undo.
        for (int i : {s_iCopies, s_iMediaType, s_iOther})
            Job().AddAttribute(
                std::make_unique<Attribute>(FeatureId(F(i)), std::make_unique<IntegerValue>(1)));
    }
    // The tree goes while the manager still exists, because a transactor's destructor calls
    // `ForgetTransactor` on it.
    ~TransactionManagerTest() override { m_poJob.reset(); }

    ListOfAttributes& Job()
    {
        return static_cast<ListOfAttributes&>(*m_poJob->GetAttributeValuePtr());
    }
    // The feature must be present: `GetAttribute` gives null for an absent one, and this
    // dereferences it.
    Attribute& Feature(int i) { return *Job().GetAttribute(FeatureId(F(i))); }
    int Value(int i)
    {
        return static_cast<IntegerValue&>(*Feature(i).GetAttributeValuePtr()).GetValue();
    }
    // Opens no transaction of its own, so the caller decides which bracket the change falls into.
    void Set(int i, int iValue) { Feature(i).GetAttributeValuePtr()->Assign(IntegerValue(iValue)); }
    /// One transaction that sets the feature, closed with `fKeep`.
    void Change(int i, int iValue, bool fKeep = true)
    {
        TransactionRef oRef(m_oManager, false);
        Set(i, iValue);
        oRef.Close(fKeep);
    }
    // Empties the log as it reads, so a second call returns just what was delivered since the
    // first.
    std::vector<int> Delivered()
    {
        // An undo delivers by itself when no mass set holds delivery back.
        m_oChanges.NotifyObservers();
        std::vector<int> vi;
        vi.swap(m_oLog.m_viFeatures);
        return vi;
    }

    DocumentPolicies m_oPolicies;
    FeatureChangeObserverManager m_oChanges{CVString(u"Changes"), true};
    ChangeLog m_oLog;
    EventCounter m_oOwner;
    // The manager owns none of the three, so they are declared before it and destroyed after it.
    // The tree is declared after it and goes first.
    TransactionManager m_oManager{&m_oOwner, &m_oChanges, &m_oPolicies};
    std::unique_ptr<Attribute> m_poJob;
};

TEST_F(TransactionManagerTest, NothingIsRecordedBeforeRecordingIsTurnedOn)
{
    // With recording off, opening and closing the transaction does nothing, but the assignment
    // itself still takes effect.
    Change(s_iCopies, 5);
    EXPECT_FALSE(m_oManager.CanUndo());
    EXPECT_EQ(m_oManager.GetNumberOfLevels(), 0u);
    m_oManager.UndoLastTransaction();
    EXPECT_EQ(Value(s_iCopies), 5);
    EXPECT_EQ(m_oOwner.m_iUndoStateEvents, 0);
}

TEST_F(TransactionManagerTest, AKeptChangeIsUndoneWithOneNotification)
{
    m_oManager.RecordTransactions();
    Change(s_iCopies, 5);
    EXPECT_TRUE(m_oManager.CanUndo());
    // One event for undo becoming possible; the undo below makes it impossible again and brings
    // the count to 2.
    EXPECT_EQ(m_oOwner.m_iUndoStateEvents, 1);
    m_oManager.UndoLastTransaction();
    EXPECT_EQ(Value(s_iCopies), 1);
    EXPECT_FALSE(m_oManager.CanUndo());
    EXPECT_EQ(m_oOwner.m_iUndoStateEvents, 2);
    EXPECT_EQ(Delivered(), std::vector<int>{s_iCopies});
    // The undo uses up the backup it restores from.
    EXPECT_EQ(Feature(s_iCopies).GetNumberOfPreviousVersionsRecorded(), 0u);
}

TEST_F(TransactionManagerTest, TheBaseLevelKeepsOnlyTheNewestStep)
{
    m_oManager.RecordTransactions();
    Change(s_iCopies, 5);
    Change(s_iMediaType, 7);
    EXPECT_EQ(m_oManager.GetNumberOfTransactions(0), 1u);
    // Dropping the older step also drops its backup, so the value 5 can no longer be undone.
    EXPECT_EQ(Feature(s_iCopies).GetNumberOfPreviousVersionsRecorded(), 0u);
    m_oManager.UndoLastTransaction();
    EXPECT_EQ(Value(s_iCopies), 5);
    EXPECT_EQ(Value(s_iMediaType), 1);
    EXPECT_FALSE(m_oManager.CanUndo());
}

TEST_F(TransactionManagerTest, ClosingWithoutKeepUndoesWhenTheLastCloseArrives)
{
    // One close without keep is enough, whichever it is: a later close with keep does not cancel
    // it. With inner false and outer true the 9 goes back to 1.
    static const struct
    {
        bool fInnerKeep;
        bool fOuterKeep;
        int iExpected;
    } s_aCases[] = {
        {true, true, 9},
        {false, true, 1},
        {true, false, 1},
        {false, false, 1},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(testing::Message() << o.fInnerKeep << o.fOuterKeep);
        // Opens the base level in the first round; in later rounds the level exists and just the
        // undo state is updated.
        m_oManager.RecordTransactions();
        Set(s_iCopies, 1);
        TransactionRef oOuter(m_oManager, false);
        {
            TransactionRef oInner(m_oManager, false);
            Set(s_iCopies, 9);
            oInner.Close(o.fInnerKeep);
        }
        EXPECT_EQ(Value(s_iCopies), 9);  // nothing happens before the count reaches 0
        oOuter.Close(o.fOuterKeep);
        EXPECT_EQ(Value(s_iCopies), o.iExpected);
        EXPECT_EQ(m_oManager.GetStatus(0).GetOpenCount(), 0u);
        // The intent must be back at keep, or the next round would start with the undo request of
        // this one.
        EXPECT_TRUE(m_oManager.GetStatus(0).GetKeep());
        // 9 is expected just where both closes keep, so it stands for a step that was retained.
        EXPECT_EQ(m_oManager.CanUndo(), o.iExpected == 9);
        // Leaves the history empty and the value at 1 for the next round.
        if (m_oManager.CanUndo())
            m_oManager.UndoLastTransaction();
    }
}

TEST_F(TransactionManagerTest, ATransactionThatRecordsNothingIsRemoved)
{
    m_oManager.RecordTransactions();
    Change(s_iCopies, 5);
    const int iEvents = m_oOwner.m_iUndoStateEvents;
    {
        TransactionRef oRef(m_oManager, false);
        oRef.Close(true);
    }
    EXPECT_TRUE(m_oManager.CanUndo());
    EXPECT_EQ(m_oManager.GetNumberOfTransactions(0), 1u);
    // A step opened and closed empty does not replace the one before it.
    m_oManager.UndoLastTransaction();
    EXPECT_EQ(Value(s_iCopies), 1);
    // Sets a lower bound and does not fix how many events the empty transaction and the undo add.
    EXPECT_GE(m_oOwner.m_iUndoStateEvents, iEvents);
}

TEST_F(TransactionManagerTest, AGroupBecomesOneStepOfTheBaseLevel)
{
    m_oManager.RecordTransactions();
    {
        TransactionRef oGroup(m_oManager, true);
        // Each call is a transaction of its own within the group's level.
        Change(s_iCopies, 2);
        Change(s_iMediaType, 3);
        Change(s_iOther, 4);
        EXPECT_EQ(m_oManager.GetNumberOfLevels(), 2u);
        // Three changes leave two steps: `s_iOther` is the newest, while `s_iCopies` and
        // `s_iMediaType` share the merged one.
        EXPECT_EQ(m_oManager.GetNumberOfTransactions(1), 2u);  // the newest and the rest merged
        oGroup.Close(true);
    }
    EXPECT_EQ(m_oManager.GetNumberOfLevels(), 1u);
    EXPECT_TRUE(m_oManager.CanUndo());
    // One undo is enough for all three features, since the closed group is a single step of the
    // base level.
    m_oManager.UndoLastTransaction();
    EXPECT_EQ(Value(s_iCopies), 1);
    EXPECT_EQ(Value(s_iMediaType), 1);
    EXPECT_EQ(Value(s_iOther), 1);
    std::vector<int> viDelivered = Delivered();
    std::sort(viDelivered.begin(), viDelivered.end());
    EXPECT_EQ(viDelivered, (std::vector<int>{s_iOther, s_iMediaType, s_iCopies}));
}

TEST_F(TransactionManagerTest, OnlyListsLeaveABackupPerChange)
{
    m_oManager.RecordTransactions();
    {
        TransactionRef oRef(m_oManager, false);
        Set(s_iCopies, 2);
        Set(s_iCopies, 3);
        oRef.Close(true);
    }
    // The second assignment in the same transaction adds no backup; the one kept holds 1, not the
    // intermediate 2.
    EXPECT_EQ(Feature(s_iCopies).GetNumberOfPreviousVersionsRecorded(), 1u);
    m_oManager.UndoLastTransaction();
    EXPECT_EQ(Value(s_iCopies), 1);

    // The job collection is a list: two changes of it leave two backups, and
    // one undo goes back to the state before the first.
    {
        TransactionRef oRef(m_oManager, false);
        Job().AddAttribute(std::make_unique<Attribute>(FeatureId(F(FEAT_MEDIA_COL)),
                                                       std::make_unique<IntegerValue>(1)));
        Job().AddAttribute(std::make_unique<Attribute>(
            FeatureId(F(FEAT_HIGHLIGHT_MAP_COLOR_CUSTOM_COL)), std::make_unique<IntegerValue>(1)));
        oRef.Close(true);
    }
    // Three features from the fixture plus the two added here.
    EXPECT_EQ(Job().GetNumberOfAttributes(), 5u);
    // The backups of the list are counted on the attribute that holds it, not on the features
    // added.
    EXPECT_EQ(m_poJob->GetNumberOfPreviousVersionsRecorded(), 2u);
    m_oManager.UndoLastTransaction();
    EXPECT_EQ(Job().GetNumberOfAttributes(), 3u);
    EXPECT_EQ(Job().GetAttribute(FeatureId(F(FEAT_MEDIA_COL))), nullptr);
    // Both backups are consumed by the single undo, not just the newest.
    EXPECT_EQ(m_poJob->GetNumberOfPreviousVersionsRecorded(), 0u);
}

TEST_F(TransactionManagerTest, AReferenceNeverClosedKeepsItsLevelOpen)
{
    m_oManager.RecordTransactions();
    {
        TransactionRef oRef(m_oManager, false);
        Set(s_iCopies, 5);
    }
    // The reference went out of scope without closing, so the open count is still 1 and the step
    // cannot be undone yet.
    EXPECT_FALSE(m_oManager.CanUndo());
    // Balances the abandoned reference directly on the manager.
    m_oManager.EndTransaction(true);
    EXPECT_TRUE(m_oManager.CanUndo());
}

TEST_F(TransactionManagerTest, UndoingAStepWhoseSettingsAreGoneRestoresNothing)
{
    m_oManager.RecordTransactions();
    Change(s_iCopies, 5);
    m_poJob.reset();  // the whole tree goes, and with it what the step recorded
    m_oManager.UndoLastTransaction();
    // The step is used up although it had nothing to restore.
    EXPECT_FALSE(m_oManager.CanUndo());
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(m_oManager.IsRecordingTransactions());
}

TEST_F(TransactionManagerTest, ASettingDeletedAfterTheStepComesBackWithIt)
{
    m_oManager.RecordTransactions();
    {
        TransactionRef oRef(m_oManager, false);
        Set(s_iCopies, 5);
        Set(s_iOther, 6);
        oRef.Close(true);
    }
    // The deletion changes the job collection, which the retained step records.
    Job().DeleteAttribute(&Feature(s_iCopies));
    // The assertion proves that the deletion took effect, so finding the feature below is due to
    // the undo.
    ASSERT_EQ(Job().GetAttribute(FeatureId(F(s_iCopies))), nullptr);
    m_oManager.UndoLastTransaction();
    // Must stop the test on failure, since `Value` would dereference the null attribute.
    ASSERT_NE(Job().GetAttribute(FeatureId(F(s_iCopies))), nullptr);
    EXPECT_EQ(Value(s_iCopies), 1);
    EXPECT_EQ(Value(s_iOther), 1);
    std::vector<int> viDelivered = Delivered();
    std::sort(viDelivered.begin(), viDelivered.end());
    // The job is reported too, because its list changed. It comes first after sorting, so its
    // number must be below 46.
    EXPECT_EQ(viDelivered, (std::vector<int>{FEAT_JOB, s_iOther, s_iCopies}));
}

TEST_F(TransactionManagerTest, AFailingObserverOfAnUndoLeavesNothingOpen)
{
    m_oManager.RecordTransactions();
    Change(s_iCopies, 5);
    m_oLog.m_fFail = true;
    EXPECT_THROW(m_oManager.UndoLastTransaction(), std::runtime_error);
    m_oLog.m_fFail = false;
    // The observer fails during delivery, after the value has been restored, so the undo still
    // counts as done.
    EXPECT_EQ(Value(s_iCopies), 1);
    EXPECT_FALSE(m_oManager.CanUndo());
    EXPECT_TRUE(m_oManager.IsRecordingTransactions());

    // A rollback whose delivery fails: the level is closed, recording is on.
    Change(s_iCopies, 6);
    m_oLog.m_fFail = true;
    // Holds delivery back, so that the rollback in `Close` does not throw and the failure surfaces
    // when notification is enabled again.
    m_oChanges.DisableObserverNotification();  // a mass set around the change
    {
        TransactionRef oRef(m_oManager, false);
        Set(s_iCopies, 7);
        oRef.Close(false);
    }
    // The rollback returns to 6, the value of the kept step before it, not to 1.
    EXPECT_EQ(Value(s_iCopies), 6);
    EXPECT_THROW(m_oChanges.EnableObserverNotification(), std::runtime_error);
    m_oLog.m_fFail = false;
    EXPECT_EQ(m_oManager.GetStatus(0).GetOpenCount(), 0u);
    EXPECT_TRUE(m_oManager.IsRecordingTransactions());
    // The depth is back at 0 although the enabling call threw, so later changes are delivered
    // normally.
    EXPECT_EQ(m_oChanges.GetNotificationDisableDepth(), 0);
    Change(s_iCopies, 8);
    m_oManager.UndoLastTransaction();
    // A complete change and undo after both failures shows that no level or recording state was
    // left behind.
    EXPECT_EQ(Value(s_iCopies), 6);
}

TEST(TransactionStatusTest, DumpTextShowsCountAndIntent)
{
    TransactionStatus oStatus;
    oStatus.Open();
    oStatus.Open();
    oStatus.SetKeep(false);
    const CVString sDump = oStatus.GetDumpDisplayString();
    // Searches for a part of the text because it begins with the object's address, which varies
    // between runs. `Find` gives -1 when nothing matches.
    EXPECT_NE(sDump.Find(u"Transaction is OPEN with 2 BeginTransaction calls still in play. "
                         u"Expecting to UNDO changes"),
              -1)
        << sDump.ToUtf8();
    oStatus.Reset();
    EXPECT_NE(oStatus.GetDumpDisplayString().Find(u"CLOSED with 0"), -1);
}

}  // namespace
