// ObserverManagerWithNotificationBundling: staging of notifications for
// observers with a priority other than 0.
#include "datamodel/observermanager/observermanagerwithnotificationbundling.h"

#include "datamodel/notifications/inotification.h"

ObserverManagerWithNotificationBundling::ObserverManagerWithNotificationBundling(
    const CVString& sName, bool fUseHashLookup)
    : ObserverManager(sName, fUseHashLookup)
{
}

ObserverManagerWithNotificationBundling::~ObserverManagerWithNotificationBundling() = default;

void ObserverManagerWithNotificationBundling::AddNotification(const Notification& oNotification,
                                                              const IObserverSubject& oSubject)
{
    SendNotification(oNotification, oSubject);
}

void ObserverManagerWithNotificationBundling::ReplaceNotification(const Notification& oOld,
                                                                  const Notification& oNew)
{
    // The replacing state ends however the send ends.
    struct ReplacementScope
    {
        NotificationStagingArea& oArea;
        ~ReplacementScope() { oArea.EndNotificationReplacement(); }
    } oScope{m_oStagingArea};
    m_oStagingArea.BeginNotificationReplacement(oOld);
    SendNotification(oNew, oNew.GetObserverSubject());
}

void ObserverManagerWithNotificationBundling::RevokeNotification(const Notification& oNotification)
{
    m_oStagingArea.RevokeNotification(oNotification);
}

void ObserverManagerWithNotificationBundling::NotifyObservers()
{
    if (m_iDisableDepth <= 0)
        m_oStagingArea.NotifyObservers();
}

void ObserverManagerWithNotificationBundling::EnableObserverNotification()
{
    if (--m_iDisableDepth == 0)
        NotifyObservers();
}

void ObserverManagerWithNotificationBundling::DeliverNotification(
    const SharedObserverRefPtr& poObserver, const SharedNotificationPtr& poNotification)
{
    if (poObserver->GetObserverPriority() == 0)
        poObserver->ProcessNotification(*poNotification, 0);
    else
        m_oStagingArea.AddNotification(poObserver, poNotification);
}
