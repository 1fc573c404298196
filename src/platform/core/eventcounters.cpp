// Process-wide counters of named events.
#include "platform/core/eventcounters.h"

#include "platform/core/neverdestroyed.h"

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
    std::map<std::string, std::uint64_t, std::less<>> mCounts;
};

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
    const auto it = r.mCounts.find(sName);
    return it == r.mCounts.end() ? 0 : it->second;
}

}  // namespace platform
