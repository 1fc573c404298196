// A clock that answers a set instant, installed for the length of a scope.
#pragma once

#include "platform/clock/clock.h"

#include <cstdint>

namespace platform
{

/// Makes IClock::Default() answer `tNow` (movable with Set and Advance) until
/// destruction, then restores the clock answered before.
class FixedClock final : public IClock
{
public:
    explicit FixedClock(std::int64_t tNow) : m_tNow(tNow), m_poPrevious(IClock::GetForTesting())
    {
        IClock::SetForTesting(this);
    }
    ~FixedClock() override { IClock::SetForTesting(m_poPrevious); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    std::int64_t Now() const override { return m_tNow; }
    void Set(std::int64_t tNow) { m_tNow = tNow; }
    void Advance(std::int64_t iSeconds) { m_tNow += iSeconds; }

private:
    std::int64_t m_tNow;
    IClock* m_poPrevious;
};

}  // namespace platform
