// NotificationBundle and its iterator.
#include "datamodel/notifications/notificationbundle.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

NotificationBundle& NotificationBundle::operator=(const NotificationBundle& oOther)
{
    if (&oOther != this)
        m_oNotifications = oOther.m_oNotifications;
    return *this;
}

NotificationBundle::~NotificationBundle() = default;

// The search key wraps the caller's object only for the lookup and is never stored; what enters
// the set is a clone, so the caller may change or destroy its notification afterwards.
void NotificationBundle::AddNotification(const Notification& oNotification)
{
    // An equal element already present keeps its place; the copy is dropped.
    // One search serves both the test and the insertion.
    const SharedNotificationPtr poKey(const_cast<Notification*>(&oNotification), false);
    // `lower_bound` gives the first element that is not less than the key. If the key is not less
    // than that element either, the two are equivalent and nothing is added.
    auto it = m_oNotifications.lower_bound(poKey);
    if (it != m_oNotifications.end() && !oNotification.LessThan(**it))
        return;
    // The found position is where the clone belongs, so passing it as the hint spares the set a
    // second search.
    m_oNotifications.insert(it, SharedNotificationPtr(oNotification.CloneNotification().release()));
}

void NotificationBundle::AddSharedNotification(const SharedNotificationPtr& poNotification)
{
    auto it = m_oNotifications.lower_bound(poNotification);
    if (it != m_oNotifications.end() && !poNotification->LessThan(**it))
        return;
    m_oNotifications.insert(it, poNotification);
}

std::uint32_t NotificationBundle::GetNumberOfNotifications() const
{
    return static_cast<std::uint32_t>(m_oNotifications.size());
}

bool NotificationBundle::IsEqual(const INotification& oOther) const
{
    const auto* po = dynamic_cast<const NotificationBundle*>(&oOther);
    // Equal sizes are needed before the walk, since the loop advances `itOther` without testing it
    // for the end.
    if (po == nullptr || po->m_oNotifications.size() != m_oNotifications.size())
        return false;
    auto itOther = po->m_oNotifications.begin();
    for (const SharedNotificationPtr& poElement : m_oNotifications)
    {
        if (!poElement->IsEqual(**itOther))
            return false;
        ++itOther;
    }
    return true;
}

bool NotificationBundle::LessThan(const INotification& oOther) const
{
    const auto* po = dynamic_cast<const NotificationBundle*>(&oOther);
    if (po == nullptr)
        return m_oNotifications.empty() || (*m_oNotifications.begin())->LessThan(oOther);
    auto it = m_oNotifications.begin();
    auto itOther = po->m_oNotifications.begin();
    for (; it != m_oNotifications.end() && itOther != po->m_oNotifications.end(); ++it, ++itOther)
    {
        if ((*it)->LessThan(**itOther))
            return true;
        // Both directions are asked because a false `LessThan` alone could mean equal or greater;
        // only an equivalent pair moves on.
        if ((*itOther)->LessThan(**it))
            return false;
    }
    // With {a} against {a, b} the loop stops with only `it` at its end, which gives true; the
    // reverse gives false, and so do two equal bundles.
    return it == m_oNotifications.end() && itOther != po->m_oNotifications.end();
}

std::unique_ptr<INotification> NotificationBundle::Clone() const
{
    return std::make_unique<NotificationBundle>(*this);
}

NotificationBundleIterator NotificationBundle::GetIterator() const
{
    return NotificationBundleIterator(m_oNotifications);
}

NotificationBundleIterator NotificationBundle::GetIterator()
{
    return NotificationBundleIterator(m_oNotifications);
}

NotificationBundleIterator::NotificationBundleIterator(const NotificationSet& oSet)
    : m_poSet(const_cast<NotificationSet*>(&oSet)), m_it(oSet.begin())
{
}

const Notification& NotificationBundleIterator::GetNext()
{
    if (m_it == m_poSet->end())
        QD_THROW(ExceptionIteratorOutOfBounds);
    // The reference is taken before the position moves. It stays valid only while the bundle or
    // another holder shares the notification.
    const Notification& oNotification = **m_it;
    ++m_it;
    return oNotification;
}

void NotificationBundleIterator::Discard()
{
    if (m_it == m_poSet->end())
        QD_THROW(ExceptionIteratorOutOfBounds);
    // Erasing from a `std::set` invalidates only iterators to the erased element, so iterators on
    // other elements can go on reading. This one must be given a new position.
    m_poSet->erase(m_it);
    m_it = m_poSet->end();
}
