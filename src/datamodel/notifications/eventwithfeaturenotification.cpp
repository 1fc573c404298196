// EventWithFeatureNotification: equality and order with the feature path.
#include "datamodel/notifications/eventwithfeaturenotification.h"

#include <functional>

// Equality and order extend those of the plain event notification with a feature path. The event
// number decides first, and the path counts only between two objects of this class with the same
// event.
EventWithFeatureNotification::EventWithFeatureNotification(const EventId& oEvent,
                                                           const FeatureIdWithContext& oFeature,
                                                           void* pvParam)
    : EventNotification(oEvent, pvParam), m_oFeature(oFeature)
{
}

EventWithFeatureNotification::EventWithFeatureNotification(
    const EventWithFeatureNotification& oOther) = default;

EventWithFeatureNotification::~EventWithFeatureNotification() = default;

bool EventWithFeatureNotification::IsEqual(const INotification& oOther) const
{
    const auto* po = dynamic_cast<const EventWithFeatureNotification*>(&oOther);
    // The null test protects the path comparison, since the base comparison also accepts a plain
    // event notification.
    return EventNotification::IsEqual(oOther) && po != nullptr &&
           m_oFeature.IsEqual(po->m_oFeature);
}

bool EventWithFeatureNotification::LessThan(const INotification& oOther) const
{
    if (IsEqual(oOther))
        return false;
    const auto* poEvent = dynamic_cast<const EventNotification*>(&oOther);
    if (poEvent == nullptr)
        return std::less<const void*>()(this, &oOther);
    // The event numbers are compared in both directions, so the code below runs only when they are
    // the same.
    if (GetEventId() < poEvent->GetEventId())
        return true;
    if (poEvent->GetEventId() < GetEventId())
        return false;
    // Here the events are the same, but the other object may be a plain event notification without
    // a path; the address then decides.
    const auto* po = dynamic_cast<const EventWithFeatureNotification*>(&oOther);
    if (po == nullptr)
        return std::less<const void*>()(this, &oOther);
    return m_oFeature.LessThan(po->m_oFeature);
}

std::unique_ptr<INotification> EventWithFeatureNotification::Clone() const
{
    // Names this class explicitly so that the path is copied too; the inherited version would
    // build a plain event notification.
    return std::make_unique<EventWithFeatureNotification>(*this);
}

DataModelIds::tagFeatureEnum EventWithFeatureNotification::GetFeatureEnum() const
{
    return m_oFeature.GetSetting().GetFeatureEnum();
}
