// EventNotification: the notification of one event, with an optional
// parameter that the sender attaches.
#pragma once

#include "datamodel/notifications/eventobserversubject.h"
#include "datamodel/notifications/inotification.h"

/// The subject (an `EventObserverSubject`) and an untyped parameter that is
/// not owned (null when none is given). The parameter takes no part in
/// equality or order, so two notifications of one event are equal whatever
/// their parameters. Observers must not keep the parameter beyond delivery.
class QDENGINE_API EventNotification : public Notification
{
public:
    explicit EventNotification(const EventId& oEvent, void* pvParam = nullptr);
    EventNotification(const EventNotification& oOther) = default;
    /// Copies the event, not the parameter.
    EventNotification& operator=(const EventNotification& oOther);
    ~EventNotification() override;

    /// False for anything but an event notification; else the subjects'.
    bool IsEqual(const INotification& oOther) const override;
    /// False when equal; the address order against another class; else the subjects'.
    bool LessThan(const INotification& oOther) const override;
    std::unique_ptr<INotification> Clone() const override;
    const IObserverSubject& GetObserverSubject() const override { return m_oSubject; }
    bool IsEqualWithWildcards(const INotification& oOther) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const INotification& oOther) const override;

    const EventId& GetEventId() const { return m_oSubject.GetEventId(); }
    void* GetParam() const { return m_pvParam; }

private:
    EventObserverSubject m_oSubject;
    void* m_pvParam;
};
