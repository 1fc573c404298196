// EventWithFeatureNotification: an event that concerns one feature path (the
// deleted or reordered items of a list, for instance).
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/notifications/eventnotification.h"

/// An `EventNotification` and the feature path it concerns; equal only to
/// another of this class with the same event and path.
class QDENGINE_API EventWithFeatureNotification final : public EventNotification
{
public:
    EventWithFeatureNotification(const EventId& oEvent, const FeatureIdWithContext& oFeature,
                                 void* pvParam = nullptr);
    EventWithFeatureNotification(const EventWithFeatureNotification& oOther);
    EventWithFeatureNotification& operator=(const EventWithFeatureNotification&) = delete;
    ~EventWithFeatureNotification() override;

    bool IsEqual(const INotification& oOther) const override;
    bool LessThan(const INotification& oOther) const override;
    std::unique_ptr<INotification> Clone() const override;

    const FeatureIdWithContext& GetFeatureIdWithContext() const { return m_oFeature; }
    DataModelIds::tagFeatureEnum GetFeatureEnum() const;

private:
    FeatureIdWithContext m_oFeature;
};
