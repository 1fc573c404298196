// NotificationStagingArea: the bundles staged for observers until the
// bundling manager delivers them.
#pragma once

#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/observermanager/observermanager.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

/// One bundle per observer handle, delivered by `NotifyObservers` from the
/// lowest handle (priority, then observer id) to the highest. Notifications
/// staged while an observer is being served are delivered in the same loop;
/// a nested `NotifyObservers` serves only the handles ordered before the one
/// being served further out. An observer served more than 21 times in a row,
/// or more than 12 times in a row with equal bundles, has its next entry
/// dropped. Not copyable; used by one thread.
class QDENGINE_API NotificationStagingArea final
{
public:
    NotificationStagingArea() = default;
    NotificationStagingArea(const NotificationStagingArea&) = delete;
    NotificationStagingArea& operator=(const NotificationStagingArea&) = delete;
    ~NotificationStagingArea();

    /// Adds a clone of the notification to the handle's bundle (made when
    /// missing). While replacing, only replacement observers take it. An
    /// exception while adding is dropped; the entry stays.
    void AddNotification(const SharedObserverRefPtr& poObserver, const Notification& oNotification);
    /// The same with a notification that no longer changes: the bundle keeps
    /// it shared instead of a clone.
    void AddNotification(const SharedObserverRefPtr& poObserver,
                         const SharedNotificationPtr& poNotification);
    /// Sets the replacing flag and revokes `oOld`, noting the observers that
    /// lost a staged notification as replacement observers.
    void BeginNotificationReplacement(const Notification& oOld);
    void EndNotificationReplacement();
    /// Discards every staged notification that matches `oNotification` with
    /// wildcards; a bundle emptied this way stays pending.
    void RevokeNotification(const Notification& oNotification);
    /// Drops every pending bundle of the handle.
    void RemoveObserver(const SharedObserverRefPtr& poObserver);
    /// Delivers the pending bundles (see the class). An exception derived
    /// from `std::exception` thrown by an observer ends the loop and reaches
    /// the caller, after the entry being delivered has left the in-delivery
    /// record; any other exception is dropped.
    void NotifyObservers();

    bool HasPendingNotifications() const { return !m_oPending.empty(); }
    bool IsReplacing() const { return m_fReplacing; }
    /// Grows whenever staged notifications may have been let go (delivered,
    /// revoked, dropped with their observer), so that holders of the paths
    /// they share know when to look for paths nobody else holds any more.
    std::uint64_t GetReleaseCount() const { return m_uiReleases; }

    /// One entry that the repeat guard dropped instead of delivering.
    struct LoopGuardDrop
    {
        std::uint32_t uiPriority;
        std::uint32_t uiObserverId;
        std::uint32_t uiNotifications;  ///< in the dropped bundle
    };
    /// The drops of every staging area of the process so far.
    static std::uint64_t GetLoopGuardDropCount() { return s_uiLoopGuardDrops.load(); }
    /// What every staging area of the process has done so far: the observers
    /// served (one bundle each), the bundles begun for a handle that had none
    /// pending, and the notifications staged into bundles. They only grow.
    static std::uint64_t GetDeliveryCount() { return s_uiDeliveries.load(); }
    static std::uint64_t GetBundleCount() { return s_uiBundles.load(); }
    static std::uint64_t GetStagedNotificationCount() { return s_uiStaged.load(); }

private:
    /// The handle and its bundle, filed under the handle's `ObserverOrderKey`.
    struct Entry
    {
        SharedObserverRefPtr poObserver;
        SharedPtr<NotificationBundle> poBundle;
    };
    using BundleMap = std::map<std::uint64_t, Entry>;

    void RevokeOrReplaceNotificationHelper(const Notification& oNotification, bool fReplace);
    void RecordLoopGuardDrop(const Entry& oEntry);

    BundleMap m_oPending;
    BundleMap m_oInDelivery;
    std::set<std::uint64_t> m_oReplacementObservers;  ///< by `ObserverOrderKey`
    bool m_fReplacing = false;
    std::uint64_t m_uiReleases = 0;
    std::vector<LoopGuardDrop> m_voDrops;
    static std::atomic<std::uint64_t> s_uiLoopGuardDrops;
    static std::atomic<std::uint64_t> s_uiDeliveries;
    static std::atomic<std::uint64_t> s_uiBundles;
    static std::atomic<std::uint64_t> s_uiStaged;
};
