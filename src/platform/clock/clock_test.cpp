/*
 * Compares the default clock with std::time, then nests two fixed clocks to see that each scope's
 * end brings back the clock before it.
 */
#include "platform/clock/clock.h"

#include "platform/testing/fixedclock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{

TEST(Clock, SystemClockFollowsTimeAndFixedClockNestsAndRestores)
{
    const std::int64_t tBefore = std::time(nullptr);
    const std::int64_t tSystem = platform::IClock::Default().Now();
    EXPECT_GE(tSystem, tBefore);
    // This second std::time call comes after the reading, so the two calls bracket it even if a
    // second passes in between.
    EXPECT_LE(tSystem, static_cast<std::int64_t>(std::time(nullptr)));
    {
        platform::FixedClock oOuter(1000);
        EXPECT_EQ(platform::IClock::Default().Now(), 1000);
        {
            platform::FixedClock oInner(2000);
            oInner.Advance(5);
            EXPECT_EQ(platform::IClock::Default().Now(), 2005);
        }
        EXPECT_EQ(platform::IClock::Default().Now(), 1000);
    }
    EXPECT_EQ(platform::IClock::GetForTesting(), nullptr);
}

}  // namespace
