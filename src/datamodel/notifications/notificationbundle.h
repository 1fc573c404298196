// NotificationBundle: the notifications staged for one observer, delivered
// to it at once; and the iterator through which the observer reads them.
#pragma once

#include "datamodel/notifications/inotification.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <set>

/// `SharedPtr` compare policy of notifications: `IsEqual` and `LessThan`.
struct NotificationCompare
{
    static bool IsEqual(const Notification& o1, const Notification& o2) { return o1.IsEqual(o2); }
    static bool IsLess(const Notification& o1, const Notification& o2) { return o1.LessThan(o2); }
};

using SharedNotificationPtr = SharedPtr<Notification, NotificationCompare>;
using NotificationSet = std::set<SharedNotificationPtr>;

class NotificationBundleIterator;

/// An ordered set of notification copies (by `LessThan`; two notifications of
/// which neither is less are one element). Copies and clones share the
/// elements. Belongs to one thread.
class QDENGINE_API NotificationBundle final : public INotification
{
public:
    NotificationBundle() = default;
    NotificationBundle(const NotificationBundle& oOther) = default;
    NotificationBundle& operator=(const NotificationBundle& oOther);
    ~NotificationBundle() override;

    /// Inserts a clone; nothing when an equal element is present.
    void AddNotification(const Notification& oNotification);
    /// Inserts the notification itself, shared (it must not change any more);
    /// nothing when an equal element is present.
    void AddSharedNotification(const SharedNotificationPtr& poNotification);

    std::uint32_t GetNumberOfNotifications() const override;
    /// Another bundle whose elements are pairwise equal.
    bool IsEqual(const INotification& oOther) const override;
    /// Against a bundle: the first pair that differs decides, else the shorter
    /// is less. Against a single notification: an empty bundle is less, else
    /// the first element's `LessThan`.
    bool LessThan(const INotification& oOther) const override;
    /// A new bundle sharing the elements.
    std::unique_ptr<INotification> Clone() const override;
    const NotificationBundle* AsBundle() const override { return this; }

    /// Placed on the first element.
    NotificationBundleIterator GetIterator() const;
    NotificationBundleIterator GetIterator();

    const NotificationSet& GetNotifications() const { return m_oNotifications; }

private:
    friend class NotificationBundleIterator;

    NotificationSet m_oNotifications;
};

/// A position in one bundle's element set; it refers to the set, which must
/// outlive it. Copies share the set and copy the position. `GetNext` and
/// `Discard` at the end throw `ExceptionIteratorOutOfBounds` (empty message).
class QDENGINE_API NotificationBundleIterator
{
public:
    explicit NotificationBundleIterator(const NotificationSet& oSet);
    NotificationBundleIterator(const NotificationBundleIterator& oOther) = default;
    NotificationBundleIterator& operator=(const NotificationBundleIterator& oOther) = default;
    virtual ~NotificationBundleIterator() = default;

    bool MoreNotifications() const { return m_it != m_poSet->end(); }
    /// The notification at the position; then the position moves on.
    const Notification& GetNext();
    /// Removes the element at the position from the bundle and leaves this
    /// iterator at the end. To remove what `GetNext` just returned, copy the
    /// iterator before `GetNext` and discard through the copy.
    void Discard();

private:
    NotificationSet* m_poSet;
    NotificationSet::const_iterator m_it;
};
