// INotification and Notification: the defaults of the delivery hooks.
#include "datamodel/notifications/inotification.h"

#include "datamodel/notifications/observerpriority.h"

INotification::~INotification() = default;

// An empty default, so a derived notification overrides this only if it must act before delivery.
void INotification::AboutToBeDeliveredTo(const ObserverRef& /*oObserver*/,
                                         std::uint32_t /*uiPriority*/) const
{
}

CVString INotification::GetDebugDisplayStringForPriority(std::uint32_t uiPriority) const
{
    return GetObserverPriorityDisplayString(uiPriority);
}

void INotification::Dump(bool /*fVerbose*/, std::uint64_t /*uiIndent*/) const {}

Notification::~Notification() = default;

void Notification::ProcessMatchingRegisteredObserverSubject(const IObserverSubject& /*oRegistered*/)
{
}

std::unique_ptr<Notification> Notification::CloneNotification() const
{
    // The static cast is unchecked: every class derived from Notification must return a
    // Notification from Clone. Ownership passes through release() straight into the new pointer.
    return std::unique_ptr<Notification>(static_cast<Notification*>(Clone().release()));
}
