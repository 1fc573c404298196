/*
 * Hands out one clock for the process: the override held in an atomic pointer if a test has set
 * one, otherwise a system clock built on first use.
 */
#include "platform/clock/clock.h"

#include <atomic>
#include <ctime>

namespace platform
{
namespace
{

class SystemClock final : public IClock
{
public:
    std::int64_t Now() const override { return static_cast<std::int64_t>(std::time(nullptr)); }
};

std::atomic<IClock*> g_poTestingClock{nullptr};

}  // namespace

IClock& IClock::Default()
{
    if (IClock* poClock = g_poTestingClock.load(std::memory_order_acquire))
        return *poClock;
    static SystemClock s_oSystem;
    return s_oSystem;
}

void IClock::SetForTesting(IClock* poClock)
{
    // The release store pairs with the acquire loads, so a thread that sees the pointer also sees
    // the clock built behind it.
    g_poTestingClock.store(poClock, std::memory_order_release);
}

IClock* IClock::GetForTesting()
{
    return g_poTestingClock.load(std::memory_order_acquire);
}

}  // namespace platform
