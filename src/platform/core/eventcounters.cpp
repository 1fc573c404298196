// Process-wide counters of named events.
#include "platform/core/eventcounters.h"

#include "platform/core/neverdestroyed.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace platform
{

namespace
{

struct Counters
{
    std::mutex oLock;
    // std::less<> lets find compare a string_view directly, without building a std::string for
    // each lookup.
    std::map<std::string, std::uint64_t, std::less<>> mCounts;
};

std::atomic<HopObserver> s_pfnHopObserver{nullptr};

Counters& TheCounters()
{
    static NeverDestroyed<Counters> s_oCounters;
    return s_oCounters.Get();
}

}  // namespace

void CountEvent(std::string_view sName) noexcept
{
    try
    {
        Counters& r = TheCounters();
        const std::lock_guard<std::mutex> oGuard(r.oLock);
        // Only a new name allocates its key; it enters at 0 and the increment below makes it 1.
        auto it = r.mCounts.find(sName);
        if (it == r.mCounts.end())
            it = r.mCounts.emplace(std::string(sName), 0).first;
        ++it->second;
    }
    catch (...)
    {
        // Out of memory: the event goes uncounted.
    }
}

std::uint64_t GetEventCount(std::string_view sName) noexcept
{
    Counters& r = TheCounters();
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    // Uses find so that asking for an unknown name does not create a counter.
    const auto it = r.mCounts.find(sName);
    return it == r.mCounts.end() ? 0 : it->second;
}

void SetHopObserver(HopObserver pfnObserver) noexcept
{
    s_pfnHopObserver.store(pfnObserver, std::memory_order_release);
}

void PassHop(const char* pszHop) noexcept
{
    // The pointer is loaded once and kept, so removing the observer meanwhile cannot make the call
    // go through null. A call already under way may still reach the old observer.
    if (const HopObserver pfn = s_pfnHopObserver.load(std::memory_order_acquire); pfn != nullptr)
    {
        // An exception leaving this noexcept function would end the process through
        // std::terminate.
        try
        {
            pfn(pszHop);
        }
        catch (...)
        {
            // The trace is the observer's; the request goes on without it.
        }
    }
}

}  // namespace platform
