// EventObserverSubject: matching and order of event subjects.
#include "datamodel/notifications/eventobserversubject.h"

// An event subject compares itself with other subjects by checking their type tag first and their
// event number second. The constructor passes the base a wildcard flag worked out from the event,
// so flag and event start out in agreement.
EventObserverSubject::EventObserverSubject(const EventId& oEvent)
    : IObserverSubject(IOSET_EVENT, oEvent.IsWildcard()), m_oEvent(oEvent)
{
}

EventObserverSubject& EventObserverSubject::operator=(const EventObserverSubject& oOther)
{
    // The base received a flag derived from the event, so base and event are assigned together.
    IObserverSubject::operator=(oOther);
    m_oEvent = oOther.m_oEvent;
    return *this;
}

EventObserverSubject::~EventObserverSubject() = default;

std::uint32_t EventObserverSubject::GetChecksum() const
{
    // The wildcard gives 21001 and a specific event its own number, so two subjects can match by
    // wildcard and still differ in checksum.
    return static_cast<std::uint32_t>(m_oEvent.GetEventEnum());
}

bool EventObserverSubject::IsEqual(const IObserverSubject& oOther) const
{
    // The type test must stay on the left: it is what makes the static_cast valid.
    return oOther.GetSubjectType() == IOSET_EVENT &&
           static_cast<const EventObserverSubject&>(oOther).m_oEvent == m_oEvent;
}

bool EventObserverSubject::IsEqualWithWildcards(const IObserverSubject& oOther) const
{
    return oOther.GetSubjectType() == IOSET_EVENT &&
           m_oEvent.IsEqualWithWildcards(static_cast<const EventObserverSubject&>(oOther).m_oEvent);
}

bool EventObserverSubject::IsEqualWithWildcardsOnlyOnRight(const IObserverSubject& oOther) const
{
    // Direction matters: 21193 here matches 21001 in the argument, but 21001 here does not match
    // 21193.
    return oOther.GetSubjectType() == IOSET_EVENT &&
           m_oEvent.IsEqualWithWildcardsOnlyOnRight(
               static_cast<const EventObserverSubject&>(oOther).m_oEvent);
}

bool EventObserverSubject::LessThan(const IObserverSubject& oOther) const
{
    if (oOther.GetSubjectType() != IOSET_EVENT)
        return std::less<const void*>()(this, &oOther);
    return m_oEvent < static_cast<const EventObserverSubject&>(oOther).m_oEvent;
}

std::unique_ptr<IObserverSubject> EventObserverSubject::Clone() const
{
    return std::make_unique<EventObserverSubject>(*this);
}

CVString EventObserverSubject::GetDumpDisplayString(bool /*fVerbose*/) const
{
    return m_oEvent.GetDumpDisplayString();
}
