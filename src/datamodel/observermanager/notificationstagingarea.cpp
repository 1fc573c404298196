// NotificationStagingArea: staging, revoking and the delivery loop.
#include "datamodel/observermanager/notificationstagingarea.h"

#include <exception>

namespace
{

/// Past this many deliveries in a row to one observer its next entry is dropped.
constexpr std::uint32_t s_uiMaxSameObserverRepeats = 20;
/// Past this many deliveries in a row of equal bundles the next entry is dropped.
constexpr std::uint32_t s_uiMaxEqualBundleRepeats = 11;

}  // namespace

NotificationStagingArea::~NotificationStagingArea() = default;

void NotificationStagingArea::AddNotification(const SharedObserverRefPtr& poObserver,
                                              const Notification& oNotification)
{
    if (m_fReplacing && m_oReplacementObservers.find(poObserver) == m_oReplacementObservers.end())
        return;
    auto it = m_oPending.find(poObserver);
    if (it == m_oPending.end())
        it = m_oPending.emplace(poObserver, SharedPtr<NotificationBundle>(new NotificationBundle()))
                 .first;
    try
    {
        it->second->AddNotification(oNotification);
    }
    catch (...)
    {
        // A notification that cannot be staged is lost; the entry stays.
    }
}

void NotificationStagingArea::BeginNotificationReplacement(const Notification& oOld)
{
    m_fReplacing = true;
    RevokeOrReplaceNotificationHelper(oOld, true);
}

void NotificationStagingArea::EndNotificationReplacement()
{
    m_oReplacementObservers.clear();
    m_fReplacing = false;
}

void NotificationStagingArea::RevokeNotification(const Notification& oNotification)
{
    RevokeOrReplaceNotificationHelper(oNotification, false);
}

void NotificationStagingArea::RevokeOrReplaceNotificationHelper(const Notification& oNotification,
                                                                bool fReplace)
{
    for (auto& oEntry : m_oPending)
    {
        bool fDiscarded = false;
        NotificationBundleIterator it = oEntry.second->GetIterator();
        while (it.MoreNotifications())
        {
            NotificationBundleIterator itCurrent = it;
            const Notification& oStaged = it.GetNext();
            if (oStaged.IsEqualWithWildcards(oNotification))
            {
                itCurrent.Discard();
                fDiscarded = true;
            }
        }
        if (fDiscarded && fReplace)
            m_oReplacementObservers.insert(oEntry.first);
    }
}

void NotificationStagingArea::RemoveObserver(const SharedObserverRefPtr& poObserver)
{
    m_oPending.erase(poObserver);
}

const NotificationBundle* NotificationStagingArea::GetPendingBundle(
    const ObserverRef& oObserver) const
{
    for (const auto& oEntry : m_oPending)
        if (*oEntry.first == oObserver)
            return oEntry.second.Get();
    return nullptr;
}

void NotificationStagingArea::NotifyObservers()
{
    SharedObserverRefPtr poLastObserver;
    SharedPtr<NotificationBundle> poLastBundle;
    bool fDelivered = false;
    std::uint32_t uiSameObserverCount = 0;
    std::uint32_t uiEqualBundleCount = 0;

    while (!m_oPending.empty())
    {
        auto itLowest = m_oPending.begin();
        const SharedObserverRefPtr poObserver = itLowest->first;
        const SharedPtr<NotificationBundle> poBundle = itLowest->second;

        if (fDelivered && *poObserver == *poLastObserver)
        {
            if (++uiSameObserverCount > s_uiMaxSameObserverRepeats)
            {
                m_oPending.erase(itLowest);
                continue;
            }
            if (poBundle->IsEqual(*poLastBundle))
            {
                if (++uiEqualBundleCount > s_uiMaxEqualBundleRepeats)
                {
                    m_oPending.erase(itLowest);
                    continue;
                }
            }
            else
            {
                uiEqualBundleCount = 0;
            }
        }
        else if (fDelivered)
        {
            uiSameObserverCount = 0;
        }

        // A nested call serves only the observers ordered before the one
        // being served further out.
        if (!m_oInDelivery.empty() && !(*poObserver < *m_oInDelivery.begin()->first))
            return;

        m_oPending.erase(itLowest);
        m_oInDelivery.emplace(poObserver, poBundle);
        try
        {
            poObserver->ProcessNotification(*poBundle, 0);
        }
        catch (const std::exception&)
        {
            // The record leaves with the exception, so that later deliveries
            // are not held back by an entry nobody is serving any more.
            m_oInDelivery.erase(poObserver);
            throw;
        }
        catch (...)
        {
            // Dropped: the next bundle is delivered.
        }
        m_oInDelivery.erase(poObserver);
        poLastObserver = poObserver;
        poLastBundle = poBundle;
        fDelivered = true;
    }
}
