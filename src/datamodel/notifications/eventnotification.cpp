// EventNotification: equality and order of event notifications.
#include "datamodel/notifications/eventnotification.h"

#include <functional>

// Comparison with another notification goes in two steps: a cast finds out whether it is an event
// notification, then the two subjects decide by event number and wildcards. The parameter pointer
// is carried along but never compared.
EventNotification::EventNotification(const EventId& oEvent, void* pvParam)
    : m_oSubject(oEvent), m_pvParam(pvParam)
{
}

// Member by member: assigning to itself copies each member onto itself.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
EventNotification& EventNotification::operator=(const EventNotification& oOther)
{
    m_oSubject = oOther.m_oSubject;
    return *this;
}

EventNotification::~EventNotification() = default;

bool EventNotification::IsEqual(const INotification& oOther) const
{
    const auto* po = dynamic_cast<const EventNotification*>(&oOther);
    return po != nullptr && m_oSubject.IsEqual(po->m_oSubject);
}

bool EventNotification::LessThan(const INotification& oOther) const
{
    // Equal events are ruled out first, so the address order below is reached only for a
    // notification of another class.
    if (IsEqual(oOther))
        return false;
    const auto* po = dynamic_cast<const EventNotification*>(&oOther);
    if (po == nullptr)
        return std::less<const void*>()(this, &oOther);
    return m_oSubject.LessThan(po->m_oSubject);
}

std::unique_ptr<INotification> EventNotification::Clone() const
{
    // The copy constructor also copies the parameter pointer, unlike assignment, so the clone and
    // its source point to the same object, which neither owns.
    return std::make_unique<EventNotification>(*this);
}

bool EventNotification::IsEqualWithWildcards(const INotification& oOther) const
{
    const auto* po = dynamic_cast<const EventNotification*>(&oOther);
    return po != nullptr && m_oSubject.IsEqualWithWildcards(po->m_oSubject);
}

bool EventNotification::IsEqualWithWildcardsOnlyOnRight(const INotification& oOther) const
{
    // The cast gives null for other classes, and the null test must come before the subject is
    // read.
    const auto* po = dynamic_cast<const EventNotification*>(&oOther);
    return po != nullptr && m_oSubject.IsEqualWithWildcardsOnlyOnRight(po->m_oSubject);
}
