// NotificationStagingArea: staging, revoking and the delivery loop.
#include "datamodel/observermanager/notificationstagingarea.h"

#include "platform/core/eventcounters.h"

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
    AddNotification(poObserver, SharedNotificationPtr(oNotification.CloneNotification().release()));
}

void NotificationStagingArea::AddNotification(const SharedObserverRefPtr& poObserver,
                                              const SharedNotificationPtr& poNotification)
{
    const std::uint64_t uiKey = ObserverOrderKey(*poObserver);
    if (m_fReplacing && m_oReplacementObservers.count(uiKey) == 0)
        return;
    auto it = m_oPending.lower_bound(uiKey);
    if (it == m_oPending.end() || it->first != uiKey)
    {
        it = m_oPending.emplace_hint(
            it, uiKey, Entry{poObserver, SharedPtr<NotificationBundle>(new NotificationBundle())});
        s_uiBundles.fetch_add(1, std::memory_order_relaxed);
    }
    try
    {
        it->second.poBundle->AddSharedNotification(poNotification);
        s_uiStaged.fetch_add(1, std::memory_order_relaxed);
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
    ++m_uiReleases;
    for (auto& oEntry : m_oPending)
    {
        bool fDiscarded = false;
        NotificationBundleIterator it = oEntry.second.poBundle->GetIterator();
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
    ++m_uiReleases;
    m_oPending.erase(ObserverOrderKey(*poObserver));
}

std::atomic<std::uint64_t> NotificationStagingArea::s_uiLoopGuardDrops{0};
std::atomic<std::uint64_t> NotificationStagingArea::s_uiDeliveries{0};
std::atomic<std::uint64_t> NotificationStagingArea::s_uiBundles{0};
std::atomic<std::uint64_t> NotificationStagingArea::s_uiStaged{0};

void NotificationStagingArea::RecordLoopGuardDrop(const Entry& oEntry)
{
    // A drop leaves the dropped observer's features as they were: it is kept
    // so that tests and diagnostics can see which pair kept flipping.
    s_uiLoopGuardDrops.fetch_add(1);
    constexpr std::size_t kuMaxKept = 64;
    if (m_voDrops.size() == kuMaxKept)
        m_voDrops.erase(m_voDrops.begin());
    m_voDrops.push_back(LoopGuardDrop{oEntry.poObserver->GetObserverPriority(),
                                      oEntry.poObserver->GetObserverId(),
                                      oEntry.poBundle->GetNumberOfNotifications()});
}

void NotificationStagingArea::NotifyObservers()
{
    if (!m_oPending.empty())
        ++m_uiReleases;
    std::uint64_t uiLastKey = 0;
    SharedPtr<NotificationBundle> poLastBundle;
    bool fDelivered = false;
    std::uint32_t uiSameObserverCount = 0;
    std::uint32_t uiEqualBundleCount = 0;

    while (!m_oPending.empty())
    {
        auto itLowest = m_oPending.begin();
        const std::uint64_t uiKey = itLowest->first;
        const SharedObserverRefPtr poObserver = itLowest->second.poObserver;
        const SharedPtr<NotificationBundle> poBundle = itLowest->second.poBundle;

        if (fDelivered && uiKey == uiLastKey)
        {
            if (++uiSameObserverCount > s_uiMaxSameObserverRepeats)
            {
                RecordLoopGuardDrop(itLowest->second);
                m_oPending.erase(itLowest);
                continue;
            }
            if (poBundle->IsEqual(*poLastBundle))
            {
                if (++uiEqualBundleCount > s_uiMaxEqualBundleRepeats)
                {
                    RecordLoopGuardDrop(itLowest->second);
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
        if (!m_oInDelivery.empty() && !(uiKey < m_oInDelivery.begin()->first))
            return;

        m_oPending.erase(itLowest);
        m_oInDelivery.emplace(uiKey, Entry{poObserver, poBundle});
        s_uiDeliveries.fetch_add(1, std::memory_order_relaxed);
        try
        {
            platform::PassHop("NotificationStagingArea::NotifyObservers");
            poObserver->ProcessNotification(*poBundle, 0);
        }
        catch (const std::exception&)
        {
            // The record leaves with the exception, so that later deliveries
            // are not held back by an entry nobody is serving any more.
            m_oInDelivery.erase(uiKey);
            throw;
        }
        catch (...)
        {
            // Dropped: the next bundle is delivered.
        }
        m_oInDelivery.erase(uiKey);
        uiLastKey = uiKey;
        poLastBundle = poBundle;
        fDelivered = true;
    }
}
