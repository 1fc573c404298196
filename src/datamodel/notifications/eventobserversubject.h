// EventObserverSubject: the subject of an event registration or notification.
#pragma once

#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/iobserversubject.h"

/// One `EventId`; has wildcards when the event is 21001 (any event). Its
/// checksum is the event number. Nothing throws.
class QDENGINE_API EventObserverSubject final : public IObserverSubject
{
public:
    explicit EventObserverSubject(const EventId& oEvent = EventId());
    EventObserverSubject(const EventObserverSubject& oOther) = default;
    EventObserverSubject& operator=(const EventObserverSubject& oOther);
    ~EventObserverSubject() override;

    std::uint32_t GetChecksum() const override;
    /// Another event subject with the same event.
    bool IsEqual(const IObserverSubject& oOther) const override;
    bool IsEqualWithWildcards(const IObserverSubject& oOther) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const IObserverSubject& oOther) const override;
    /// By event number against another event subject; otherwise by address.
    bool LessThan(const IObserverSubject& oOther) const override;
    std::unique_ptr<IObserverSubject> Clone() const override;
    /// "EventId: <name>".
    CVString GetDumpDisplayString(bool fVerbose) const override;
    std::int32_t GetEnumValue() const override { return m_oEvent.GetEventEnum(); }

    const EventId& GetEventId() const { return m_oEvent; }

private:
    EventId m_oEvent;
};
