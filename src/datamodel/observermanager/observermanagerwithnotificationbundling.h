// ObserverManagerWithNotificationBundling: an observer manager that stages
// notifications for observers with a priority other than 0 and delivers them
// later, one bundle per observer, in priority order.
#pragma once

#include "datamodel/observermanager/notificationstagingarea.h"
#include "datamodel/observermanager/observermanager.h"

/// Priority 0 observers get each notification during the send; the others
/// see nothing until `NotifyObservers`, then one bundle each (duplicates
/// removed). While the disable depth is above 0 `NotifyObservers` does
/// nothing; the `EnableObserverNotification` that brings it to 0 delivers.
/// Used by one thread.
class QDENGINE_API ObserverManagerWithNotificationBundling : public ObserverManager
{
public:
    ObserverManagerWithNotificationBundling(const CVString& sName, bool fUseHashLookup);
    ~ObserverManagerWithNotificationBundling() override;

    /// `SendNotification` with the two arguments.
    virtual void AddNotification(const Notification& oNotification,
                                 const IObserverSubject& oSubject);
    /// Observers with a staged notification matching `oOld` lose it and get
    /// `oNew` staged; others with a non-zero priority do not get `oNew`;
    /// priority 0 observers get `oNew` at once.
    virtual void ReplaceNotification(const Notification& oOld, const Notification& oNew);
    /// Discards the staged notifications that match `oNotification`.
    virtual void RevokeNotification(const Notification& oNotification);
    /// Delivers the staged bundles unless the disable depth is above 0.
    virtual void NotifyObservers();

    void DisableObserverNotification() { ++m_iDisableDepth; }
    /// Lowers the depth; at 0 delivers through `NotifyObservers`.
    void EnableObserverNotification();
    /// Lowers the depth without delivering (for a hold left by an exception);
    /// what is staged stays for the next `NotifyObservers`.
    void ReleaseObserverNotificationHold() { --m_iDisableDepth; }
    std::int32_t GetNotificationDisableDepth() const { return m_iDisableDepth; }

    NotificationStagingArea& GetStagingArea() { return m_oStagingArea; }
    const NotificationStagingArea& GetStagingArea() const { return m_oStagingArea; }

protected:
    /// Priority 0: at once; otherwise staged.
    void DeliverNotification(const SharedObserverRefPtr& poObserver,
                             const SharedNotificationPtr& poNotification) override;

private:
    NotificationStagingArea m_oStagingArea;
    std::int32_t m_iDisableDepth = 0;
};
