// The feature changes of a notification bundle as a range, so that an
// observer walks them with a range-for instead of the bundle's iterator.
#pragma once

#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/inotification.h"
#include "datamodel/notifications/notificationbundle.h"

#include <optional>

/// The feature-change notifications of a bundle, in the bundle's order; the
/// bundle's other elements are passed over. A notification that is not a
/// bundle has none. The bundle must outlive the range.
class FeatureChangesOf
{
public:
    explicit FeatureChangesOf(const INotification& oNotification)
        : m_poBundle(oNotification.AsBundle())
    {
    }

    /// Whether the notification is a bundle at all.
    bool IsBundle() const { return m_poBundle != nullptr; }

    class Iterator
    {
    public:
        /// The end.
        Iterator() = default;
        explicit Iterator(const NotificationBundle& oBundle) : m_oIt(oBundle.GetIterator())
        {
            Advance();
        }
        const FeatureChangeNotification* operator*() const { return m_poChange; }
        Iterator& operator++()
        {
            Advance();
            return *this;
        }
        bool operator!=(const Iterator& oOther) const { return m_poChange != oOther.m_poChange; }

    private:
        void Advance()
        {
            m_poChange = nullptr;
            while (m_oIt && m_oIt->MoreNotifications())
            {
                m_poChange = m_oIt->GetNext().AsFeatureChange();
                if (m_poChange != nullptr)
                    return;
            }
        }

        std::optional<NotificationBundleIterator> m_oIt;
        const FeatureChangeNotification* m_poChange = nullptr;
    };

    Iterator begin() const { return m_poBundle != nullptr ? Iterator(*m_poBundle) : Iterator(); }
    Iterator end() const { return Iterator(); }

private:
    const NotificationBundle* m_poBundle;
};
