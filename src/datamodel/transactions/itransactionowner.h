// ITransactionOwner: what a transaction manager asks of the data model that
// owns it: to hand the undo-state event to the event observers.
#pragma once

class EventNotification;

/// Implemented by the data model's feature services. Called on the thread
/// that changes the settings whenever undo becomes possible or impossible.
class ITransactionOwner
{
public:
    virtual ~ITransactionOwner() = default;
    /// Sends the event to the observers registered for it.
    virtual void ProcessEvent(const EventNotification& oEvent) = 0;
};
