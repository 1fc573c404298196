// INotification and Notification: what observer managers deliver to
// observers, either one notification or a bundle of them.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>

class FeatureChangeNotification;
class IObserverSubject;
class NotificationBundle;
class ObserverRef;

/// The abstract base of everything delivered. An observer receives a constant
/// reference and tells a `NotificationBundle` (staged delivery) from a single
/// `Notification` (immediate delivery) by `AsBundle` (or a dynamic cast); it
/// must not keep
/// the reference beyond its `ProcessNotification` call. Values: managers and
/// bundles clone them. Nothing throws on its own account.
class QDENGINE_API INotification
{
public:
    virtual ~INotification();

    /// 1 for a single notification, the element count for a bundle.
    virtual std::uint32_t GetNumberOfNotifications() const = 0;
    virtual bool IsEqual(const INotification& oOther) const = 0;
    /// The strict order in which bundles keep notifications.
    virtual bool LessThan(const INotification& oOther) const = 0;
    /// A new copy owned by the caller.
    virtual std::unique_ptr<INotification> Clone() const = 0;
    /// Called before delivery; does nothing.
    virtual void AboutToBeDeliveredTo(const ObserverRef& oObserver, std::uint32_t uiPriority) const;
    /// The priority's name (`GetObserverPriorityDisplayString`).
    virtual CVString GetDebugDisplayStringForPriority(std::uint32_t uiPriority) const;
    /// Does nothing.
    virtual void Dump(bool fVerbose, std::uint64_t uiIndent) const;
    /// This notification as a bundle, or null: the observers' and bundles'
    /// test of the two classes every delivery meets, one call instead of a
    /// dynamic cast.
    virtual const NotificationBundle* AsBundle() const { return nullptr; }
    /// This notification as a feature change, or null (as `AsBundle`).
    virtual const FeatureChangeNotification* AsFeatureChange() const { return nullptr; }

    bool operator==(const INotification& oOther) const { return IsEqual(oOther); }
    bool operator<(const INotification& oOther) const { return LessThan(oOther); }

protected:
    INotification() = default;
    INotification(const INotification&) = default;
    INotification& operator=(const INotification&) = default;
};

/// A single notification: it carries the subject that managers match against
/// the registrations.
class QDENGINE_API Notification : public INotification
{
public:
    ~Notification() override;

    std::uint32_t GetNumberOfNotifications() const override { return 1; }
    /// The subject the notification carries.
    virtual const IObserverSubject& GetObserverSubject() const = 0;
    /// Called on the copy about to be delivered, with the registered subject
    /// that it matched; nothing here.
    virtual void ProcessMatchingRegisteredObserverSubject(const IObserverSubject& oRegistered);
    virtual bool IsEqualWithWildcards(const INotification& oOther) const = 0;
    virtual bool IsEqualWithWildcardsOnlyOnRight(const INotification& oOther) const = 0;

    /// `Clone` as a `Notification` (the clone of a notification is one).
    std::unique_ptr<Notification> CloneNotification() const;

protected:
    Notification() = default;
    Notification(const Notification&) = default;
    Notification& operator=(const Notification&) = default;
};
