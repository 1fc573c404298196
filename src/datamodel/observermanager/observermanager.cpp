// ObserverManager: registration, matching and immediate delivery.
#include "datamodel/observermanager/observermanager.h"

#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/inotification.h"
#include "datamodel/notifications/notificationbundle.h"

#include <exception>
#include <utility>
#include <vector>

/// Keeps the send depth right whichever way a send ends, and purges the
/// marked registrations when the outermost send is over.
class ObserverManager::SendDepthGuard
{
public:
    explicit SendDepthGuard(ObserverManager& oManager) : m_oManager(oManager)
    {
        ++m_oManager.m_iSendDepth;
    }
    SendDepthGuard(const SendDepthGuard&) = delete;
    SendDepthGuard& operator=(const SendDepthGuard&) = delete;
    ~SendDepthGuard()
    {
        if (--m_oManager.m_iSendDepth == 0 && m_oManager.m_fPurgePending)
            m_oManager.PurgeRegistrations();
    }

private:
    ObserverManager& m_oManager;
};

ObserverManager::ObserverManager(const CVString& sName, bool fUseHashLookup)
    : m_oExactRegistrations(8), m_fUseHashLookup(fUseHashLookup), m_sName(sName)
{
}

ObserverManager::~ObserverManager() = default;

void ObserverManager::ProcessNotification(const INotification& oNotification,
                                          std::uint32_t /*uiPriority*/)
{
    if (const NotificationBundle* poBundle = oNotification.AsBundle())
    {
        // The elements are held while they are forwarded: an observer may
        // change the bundle's owner meanwhile.
        const NotificationSet oElements = poBundle->GetNotifications();
        for (const SharedNotificationPtr& poElement : oElements)
            SendNotification(*poElement, poElement->GetObserverSubject());
    }
    else if (const auto* poSingle = dynamic_cast<const Notification*>(&oNotification))
    {
        SendNotification(*poSingle, poSingle->GetObserverSubject());
    }
}

bool ObserverManager::HasObservers() const
{
    return !m_oExactRegistrations.empty() || !m_oWildcardRegistrations.empty();
}

void ObserverManager::RegisterObserver(const SharedObserverRefPtr& poObserver,
                                       const IObserverSubject& oSubject)
{
    AssertUseByOnlyOneThread();
    if (poObserver->GetObserverPriority() == 0)
        m_fHadImmediateRegistrations = true;
    SharedObserverSetPtr poSet = FindObserverSet(oSubject);
    if (poSet.Get() == nullptr)
    {
        SharedObserverSubjectPtr poKey(oSubject.Clone().release());
        poSet = SharedObserverSetPtr(new ObserverSet());
        if (oSubject.HasWildcards())
            FileWildcardEntry(poKey, poSet);
        else
            m_oExactRegistrations.emplace(poKey, poSet);
        OnSubjectFiled(*poKey);
    }
    auto [it, fInserted] = poSet->insert(MakeRegistration(poObserver));
    // A registration marked during this send comes back to life; it keeps its
    // place in the order, so a walk past it does not reach it again.
    if (!fInserted)
        it->fRemoved = false;
}

void ObserverManager::UnregisterObserver(const SharedObserverRefPtr& poObserver,
                                         const IObserverSubject& oSubject)
{
    AssertUseByOnlyOneThread();
    const Entry oEntry = FindEntry(oSubject);
    if (oEntry.second.Get() == nullptr)
        return;
    ObserverSet& oSet = *oEntry.second;
    auto it = oSet.find(MakeRegistration(poObserver));
    if (it == oSet.end())
        return;
    if (m_iSendDepth > 0)
    {
        MarkRemoved(oEntry, *it);
        return;
    }
    oSet.erase(it);
    if (!oSet.empty())
        return;
    // The filed subject is held until it has been told of.
    const SharedObserverSubjectPtr poHeld = oEntry.first;
    if (oSubject.HasWildcards())
        EraseWildcardEntry(poHeld);
    else
        m_oExactRegistrations.erase(poHeld);
    OnSubjectErased(*poHeld);
}

void ObserverManager::MarkRemoved(const Entry& oEntry, const Registration& oRegistration)
{
    if (oRegistration.fRemoved)
        return;
    oRegistration.fRemoved = true;
    m_fPurgePending = true;
    m_voMarkedEntries.push_back(oEntry);
}

ObserverManager::Entry ObserverManager::FindEntry(const IObserverSubject& oSubject) const
{
    const SharedObserverSubjectPtr poKey(const_cast<IObserverSubject*>(&oSubject), false);
    if (oSubject.HasWildcards())
    {
        auto it = m_oWildcardRegistrations.find(poKey);
        return it == m_oWildcardRegistrations.end() ? Entry() : Entry(it->first, it->second);
    }
    auto it = m_oExactRegistrations.find(poKey);
    return it == m_oExactRegistrations.end() ? Entry() : Entry(it->first, it->second);
}

ObserverManager::SharedObserverSetPtr ObserverManager::FindObserverSet(
    const IObserverSubject& oSubject) const
{
    const SharedObserverSubjectPtr poKey(const_cast<IObserverSubject*>(&oSubject), false);
    if (oSubject.HasWildcards())
    {
        auto it = m_oWildcardRegistrations.find(poKey);
        return it == m_oWildcardRegistrations.end() ? SharedObserverSetPtr() : it->second;
    }
    auto it = m_oExactRegistrations.find(poKey);
    return it == m_oExactRegistrations.end() ? SharedObserverSetPtr() : it->second;
}

void ObserverManager::SendNotification(const Notification& oNotification,
                                       const IObserverSubject& oSubject)
{
    AssertUseByOnlyOneThread();
    SendDepthGuard oGuard(*this);

    // The matching entries are taken first and held: observers may register
    // new subjects during the send, which may rearrange the containers.
    std::vector<std::pair<SharedObserverSubjectPtr, SharedObserverSetPtr>> voEntries;
    if (m_fUseHashLookup)
    {
        const SharedObserverSubjectPtr poKey(const_cast<IObserverSubject*>(&oSubject), false);
        auto it = m_oExactRegistrations.find(poKey);
        if (it != m_oExactRegistrations.end())
            voEntries.emplace_back(it->first, it->second);
    }
    else
    {
        for (const auto& oEntry : m_oExactRegistrations)
            if (oSubject.IsEqual(*oEntry.first))
                voEntries.emplace_back(oEntry.first, oEntry.second);
    }
    CollectWildcardMatches(oSubject, voEntries);

    for (const auto& oEntry : voEntries)
        DeliverToEntry(oEntry.first, oEntry.second, oNotification);
}

std::atomic<std::uint64_t> ObserverManager::s_uiWildcardComparisons{0};

void ObserverManager::FileWildcardEntry(const SharedObserverSubjectPtr& poKey,
                                        const SharedObserverSetPtr& poSet)
{
    m_oWildcardRegistrations.emplace(poKey, poSet);
    std::uint32_t uiIndexKey = 0;
    if (poKey->GetWildcardIndexKey(uiIndexKey))
        m_oKeyedWildcards[uiIndexKey].emplace(poKey, poSet);
    else
        m_oUnkeyedWildcards.emplace(poKey, poSet);
}

void ObserverManager::EraseWildcardEntry(const SharedObserverSubjectPtr& poKey)
{
    // The key may be the one filed, which the map erase releases: it is held
    // until the index has let it go too.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): held on purpose
    const SharedObserverSubjectPtr poHeld = poKey;
    std::uint32_t uiIndexKey = 0;
    if (poHeld->GetWildcardIndexKey(uiIndexKey))
    {
        auto it = m_oKeyedWildcards.find(uiIndexKey);
        if (it != m_oKeyedWildcards.end())
        {
            it->second.erase(poHeld);
            if (it->second.empty())
                m_oKeyedWildcards.erase(it);
        }
    }
    else
    {
        m_oUnkeyedWildcards.erase(poHeld);
    }
    m_oWildcardRegistrations.erase(poHeld);
}

void ObserverManager::CollectWildcardMatches(const IObserverSubject& oSubject,
                                             std::vector<Entry>& voEntries) const
{
    std::uint32_t uiIndexKey = 0;
    if (!m_fUseWildcardIndex || !oSubject.GetWildcardIndexKey(uiIndexKey))
    {
        for (const auto& oEntry : m_oWildcardRegistrations)
            if (oSubject.IsEqualWithWildcardsOnlyOnRight(*oEntry.first))
                voEntries.emplace_back(oEntry.first, oEntry.second);
        s_uiWildcardComparisons.fetch_add(m_oWildcardRegistrations.size(),
                                          std::memory_order_relaxed);
        return;
    }
    // The subjects of the key and those without a key, merged in the order of
    // the whole map, so that deliveries keep the order of the full scan.
    static const WildcardMap s_oNone;
    const auto itBucket = m_oKeyedWildcards.find(uiIndexKey);
    const WildcardMap& oKeyed = itBucket == m_oKeyedWildcards.end() ? s_oNone : itBucket->second;
    const auto oLess = m_oWildcardRegistrations.key_comp();
    auto itKeyed = oKeyed.begin();
    auto itUnkeyed = m_oUnkeyedWildcards.begin();
    s_uiWildcardComparisons.fetch_add(oKeyed.size() + m_oUnkeyedWildcards.size(),
                                      std::memory_order_relaxed);
    while (itKeyed != oKeyed.end() || itUnkeyed != m_oUnkeyedWildcards.end())
    {
        const bool fKeyed = itUnkeyed == m_oUnkeyedWildcards.end() ||
                            (itKeyed != oKeyed.end() && oLess(itKeyed->first, itUnkeyed->first));
        const auto& oEntry = fKeyed ? *itKeyed++ : *itUnkeyed++;
        if (oSubject.IsEqualWithWildcardsOnlyOnRight(*oEntry.first))
            voEntries.emplace_back(oEntry.first, oEntry.second);
    }
}

void ObserverManager::DeliverToEntry(const SharedObserverSubjectPtr& poKey,
                                     const SharedObserverSetPtr& poSet,
                                     const Notification& oNotification)
{
    const SharedNotificationPtr poClone(oNotification.CloneNotification().release());
    poClone->ProcessMatchingRegisteredObserverSubject(*poKey);

    // The walk keeps no iterator across a delivery: it looks up the next
    // registration after the last one served, so registrations added or
    // erased meanwhile neither invalidate it nor make it serve anyone twice.
    auto it = poSet->begin();
    while (it != poSet->end())
    {
        const SharedObserverRefPtr poObserver = it->poObserver;
        if (!it->fRemoved && !poObserver->DoesObserverExist())
        {
            // An observer destroyed while registered is not served, and its
            // registration goes with the purge after this send.
            MarkRemoved(Entry(poKey, poSet), *it);
        }
        else if (!it->fRemoved)
        {
            try
            {
                DeliverNotification(poObserver, poClone);
            }
            catch (const std::exception&)
            {
                throw;
            }
            catch (...)
            {
                UnregisterObserver(poObserver, *poKey);
            }
        }
        it = poSet->upper_bound(MakeRegistration(poObserver));
    }
}

void ObserverManager::DeliverNotification(const SharedObserverRefPtr& poObserver,
                                          const SharedNotificationPtr& poNotification)
{
    poObserver->ProcessNotification(*poNotification, 0);
}

void ObserverManager::PurgeRegistrations()
{
    m_fPurgePending = false;
    std::vector<Entry> voMarked;
    voMarked.swap(m_voMarkedEntries);
    for (const Entry& oEntry : voMarked)
    {
        ObserverSet& oSet = *oEntry.second;
        for (auto it = oSet.begin(); it != oSet.end();)
            it = it->fRemoved || !it->poObserver->DoesObserverExist() ? oSet.erase(it)
                                                                      : std::next(it);
        if (!oSet.empty())
            continue;
        // The subject goes only while it still files this set: an entry
        // listed twice, or erased and filed again, is left as it is.
        if (oEntry.first->HasWildcards())
        {
            auto it = m_oWildcardRegistrations.find(oEntry.first);
            if (it != m_oWildcardRegistrations.end() && it->second.Get() == oEntry.second.Get())
            {
                EraseWildcardEntry(it->first);
                OnSubjectErased(*oEntry.first);
            }
        }
        else
        {
            auto it = m_oExactRegistrations.find(oEntry.first);
            if (it != m_oExactRegistrations.end() && it->second.Get() == oEntry.second.Get())
            {
                m_oExactRegistrations.erase(it);
                OnSubjectErased(*oEntry.first);
            }
        }
    }
}

void EventObserverManager::SendEventNotification(EventObserverManager& oManager,
                                                 const EventNotification& oNotification)
{
    oManager.SendNotification(oNotification, oNotification.GetObserverSubject());
}
