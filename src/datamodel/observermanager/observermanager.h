// ObserverManager: the registrations of observers for subjects, and delivery
// of notifications to the observers whose registrations match, at once.
#pragma once

#include "datamodel/notifications/iobserversubject.h"
#include "datamodel/notifications/notificationbundle.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/iobserver.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class EventNotification;
class Notification;

/// `SharedPtr` compare policy of subjects: `IsEqual` and `LessThan`.
struct ObserverSubjectCompare
{
    static bool IsEqual(const IObserverSubject& o1, const IObserverSubject& o2)
    {
        return o1.IsEqual(o2);
    }
    static bool IsLess(const IObserverSubject& o1, const IObserverSubject& o2)
    {
        return o1.LessThan(o2);
    }
};

using SharedObserverSubjectPtr = SharedPtr<IObserverSubject, ObserverSubjectCompare>;
using SharedObserverRefPtr = SharedPtr<ObserverRef>;

/// The order of observer handles as one number: priority, then observer id.
inline std::uint64_t ObserverOrderKey(const ObserverRef& oObserver)
{
    return (static_cast<std::uint64_t>(oObserver.GetObserverPriority()) << 32) |
           oObserver.GetObserverId();
}

/// Keeps registrations (observer handle, subject) and delivers each sent
/// notification to the observers whose subjects match: the exact
/// registration of the sent subject (found by checksum) first, then every
/// matching wildcard registration in subject order; within one subject by
/// priority and then observer id. A registration matched by several subjects
/// receives one clone per subject. Wildcard registrations are also indexed
/// by the subject's `GetWildcardIndexKey`: a sent subject with a key is
/// compared only with the wildcard subjects of that key and those without
/// one, merged in subject order, which finds the same registrations in the
/// same order as comparing it with every wildcard subject.
///
/// Re-entrancy on the owning thread is the normal case: observers send,
/// register and unregister while being notified. A registration made during
/// a send is reached by that send when it orders after the observer being
/// served; an unregistration during a send only marks the registration,
/// which is then skipped, and the marks are purged when the outermost send
/// ends (also when it ends by an exception). An observer destroyed while
/// registered is skipped. An exception derived from `std::exception` thrown
/// by an observer ends the send and reaches the sender; any other exception
/// unregisters that observer from the subject that matched, and delivery
/// goes on. Used by one thread; takes no locks.
class QDENGINE_API ObserverManager : public IObserver
{
public:
    /// `fUseHashLookup` false finds exact registrations by a linear scan.
    ObserverManager(const CVString& sName, bool fUseHashLookup);
    ObserverManager(const ObserverManager&) = delete;
    ObserverManager& operator=(const ObserverManager&) = delete;
    /// Releases the registrations; notifies nobody.
    ~ObserverManager() override;

    /// Forwards a bundle's elements, in order, or a single notification, each
    /// under its own subject to `SendNotification`; ignores anything else.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// True when any registration entry exists (marked ones count until the
    /// outermost send has purged them).
    bool HasObservers() const;
    /// Files a clone of the subject (exact or wildcard by its flag) and the
    /// handle; a registration already present is not added twice.
    void RegisterObserver(const SharedObserverRefPtr& poObserver, const IObserverSubject& oSubject);
    /// Removes the registration, or marks it during a send; nothing when it
    /// is not registered.
    void UnregisterObserver(const SharedObserverRefPtr& poObserver,
                            const IObserverSubject& oSubject);
    /// Delivers `oNotification` to every registration matching `oSubject`
    /// (normally the notification's own subject).
    void SendNotification(const Notification& oNotification, const IObserverSubject& oSubject);

    const CVString& GetName() const { return m_sName; }
    /// Whether sends compare with the indexed wildcard subjects (the default)
    /// or with every wildcard subject in turn.
    void SetUseWildcardIndex(bool f) { m_fUseWildcardIndex = f; }
    /// The number of wildcard subjects filed.
    std::size_t GetWildcardSubjectCount() const { return m_oWildcardRegistrations.size(); }
    /// The comparisons of sent subjects with wildcard subjects that every
    /// observer manager of the process has made so far; it only grows.
    static std::uint64_t GetWildcardComparisonCount() { return s_uiWildcardComparisons.load(); }
    /// The nesting of sends in progress.
    std::int32_t GetSendDepth() const { return m_iSendDepth; }
    /// Whether an observer of priority 0 was ever registered here. It never
    /// goes back to false. Without one, a manager that stages its deliveries
    /// runs no observer during a send: what a send leaves behind does not
    /// depend on the order of the sends.
    bool HasHadImmediateRegistrations() const { return m_fHadImmediateRegistrations; }

protected:
    /// Told when a subject is filed with its first registration and when it
    /// is erased with its last one (a registration marked during a send
    /// keeps its subject filed until the purge). Nothing by default.
    virtual void OnSubjectFiled(const IObserverSubject& /*oSubject*/) {}
    virtual void OnSubjectErased(const IObserverSubject& /*oSubject*/) {}
    /// The handle's `ProcessNotification` with the notification and 0. The
    /// notification is the copy made for the matched registration; it does
    /// not change any more, so a bundle may keep it shared.
    virtual void DeliverNotification(const SharedObserverRefPtr& poObserver,
                                     const SharedNotificationPtr& poNotification);
    /// Diagnostic hook; checks nothing.
    void AssertUseByOnlyOneThread() const {}

private:
    /// One registration of an observer set: the handle and whether it was
    /// unregistered during a send. Ordered by the handle (priority, then
    /// observer id); the mark is not part of the order.
    struct Registration
    {
        std::uint64_t uiKey;  ///< `ObserverOrderKey` of the handle, kept for the order
        SharedObserverRefPtr poObserver;
        mutable bool fRemoved;
        bool operator<(const Registration& o) const { return uiKey < o.uiKey; }
    };
    static Registration MakeRegistration(const SharedObserverRefPtr& poObserver)
    {
        return Registration{ObserverOrderKey(*poObserver), poObserver, false};
    }
    using ObserverSet = std::set<Registration>;
    using SharedObserverSetPtr = SharedPtr<ObserverSet>;
    struct SubjectHash
    {
        std::size_t operator()(const SharedObserverSubjectPtr& po) const
        {
            return po->GetChecksum();
        }
    };
    struct SubjectEquivalent
    {
        bool operator()(const SharedObserverSubjectPtr& po1,
                        const SharedObserverSubjectPtr& po2) const
        {
            return !po1->LessThan(*po2) && !po2->LessThan(*po1);
        }
    };
    using ExactMap = std::unordered_map<SharedObserverSubjectPtr, SharedObserverSetPtr, SubjectHash,
                                        SubjectEquivalent>;
    using WildcardMap = std::map<SharedObserverSubjectPtr, SharedObserverSetPtr>;
    using WildcardIndex = std::unordered_map<std::uint32_t, WildcardMap>;

    class SendDepthGuard;

    using Entry = std::pair<SharedObserverSubjectPtr, SharedObserverSetPtr>;

    /// The observer set filed for a subject equal to `oSubject`; null when none.
    SharedObserverSetPtr FindObserverSet(const IObserverSubject& oSubject) const;
    /// The subject as filed and its set; both null when none.
    Entry FindEntry(const IObserverSubject& oSubject) const;
    /// Marks a registration of the entry removed during a send, for the purge.
    void MarkRemoved(const Entry& oEntry, const Registration& oRegistration);
    /// Files a wildcard subject and its set in the map and in the index.
    void FileWildcardEntry(const SharedObserverSubjectPtr& poKey,
                           const SharedObserverSetPtr& poSet);
    /// Erases a filed wildcard subject from the map and the index.
    void EraseWildcardEntry(const SharedObserverSubjectPtr& poKey);
    /// Appends the wildcard entries that `oSubject` matches, in subject order.
    void CollectWildcardMatches(const IObserverSubject& oSubject,
                                std::vector<Entry>& voEntries) const;
    /// Delivers a clone of the notification to one entry's registrations.
    void DeliverToEntry(const SharedObserverSubjectPtr& poKey, const SharedObserverSetPtr& poSet,
                        const Notification& oNotification);
    /// Erases, in the sets that had a registration marked, the marked
    /// registrations and those of observers that are gone, and the subjects
    /// left without registrations. Sets without a mark are not visited: the
    /// purge runs after every send that unregistered anything, and sweeping
    /// every set each time cost most of a constraint cycle.
    void PurgeRegistrations();

    ExactMap m_oExactRegistrations;
    WildcardMap m_oWildcardRegistrations;
    /// The wildcard subjects with an index key, by key; the same entries as
    /// in `m_oWildcardRegistrations`.
    WildcardIndex m_oKeyedWildcards;
    /// The wildcard subjects without an index key.
    WildcardMap m_oUnkeyedWildcards;
    bool m_fUseWildcardIndex = true;
    bool m_fUseHashLookup;
    std::int32_t m_iSendDepth = 0;
    bool m_fPurgePending = false;
    bool m_fHadImmediateRegistrations = false;
    /// The entries with a registration marked since the last purge (an entry
    /// may be listed more than once).
    std::vector<Entry> m_voMarkedEntries;
    CVString m_sName;
    static std::atomic<std::uint64_t> s_uiWildcardComparisons;
};

/// The manager of events: every event reaches every matching observer during
/// the send, whatever its priority.
class QDENGINE_API EventObserverManager final : public ObserverManager
{
public:
    using ObserverManager::ObserverManager;

    /// `SendNotification` with the notification and its own subject.
    static void SendEventNotification(EventObserverManager& oManager,
                                      const EventNotification& oNotification);
};
