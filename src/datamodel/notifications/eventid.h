// EventId: the identifier of an event of the data model (a user-interface
// action, a phase of populating the data model, new device data), with the
// wildcard that stands for every event.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

namespace DataModelIds
{

/// The events of the data model. 21001 is the wildcard and the parent of
/// every other event; 21193 closes the range. Stored with registrations;
/// never renumber.
enum EventEnum : std::int32_t
{
#define QD_EVENT_ROW(name, number) name = (number),
#include "datamodel/notifications/eventids.def"
#undef QD_EVENT_ROW
};

}  // namespace DataModelIds

/// A small value holding one `EventEnum`; 21001 (any event) by default.
/// Nothing throws.
class QDENGINE_API EventId
{
public:
    EventId() = default;
    EventId(DataModelIds::EventEnum eEvent)  // NOLINT(google-explicit-constructor)
        : m_eEvent(eEvent)
    {
    }

    /// True unless the event is the wildcard.
    bool HasParent() const { return m_eEvent != DataModelIds::EVENT_ANY; }
    /// Always the wildcard.
    EventId GetParent() const { return EventId(); }
    bool IsWildcard() const { return m_eEvent == DataModelIds::EVENT_ANY; }
    /// Equal, or either side is the wildcard.
    bool IsEqualWithWildcards(const EventId& oOther) const
    {
        return m_eEvent == oOther.m_eEvent || IsWildcard() || oOther.IsWildcard();
    }
    /// Equal, or the argument is the wildcard.
    bool IsEqualWithWildcardsOnlyOnRight(const EventId& oOther) const
    {
        return m_eEvent == oOther.m_eEvent || oOther.IsWildcard();
    }
    bool operator==(const EventId& oOther) const { return m_eEvent == oOther.m_eEvent; }
    bool operator!=(const EventId& oOther) const { return m_eEvent != oOther.m_eEvent; }
    /// Numeric order of the enums.
    bool operator<(const EventId& oOther) const { return m_eEvent < oOther.m_eEvent; }

    DataModelIds::EventEnum GetEventEnum() const { return m_eEvent; }
    /// "EventId: " and the event's name.
    CVString GetDumpDisplayString() const;

    /// The enumerator's name; "UNKNOWN!" for any other number.
    static CVString GetDebugDisplayString(DataModelIds::EventEnum eEvent);

private:
    DataModelIds::EventEnum m_eEvent = DataModelIds::EVENT_ANY;
};
