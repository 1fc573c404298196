// The hops of the main roads as a host's observer hears them.
#include "platform/core/eventcounters.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

std::vector<std::string>& Heard()
{
    static std::vector<std::string> s_vsHeard;
    return s_vsHeard;
}

void Record(const char* pszHop)
{
    Heard().emplace_back(pszHop);
}

void Throw(const char*)
{
    throw std::runtime_error("the trace file is gone");
}

/// Leaves no observer behind for the other tests of the process.
class HopObserverTest : public ::testing::Test
{
protected:
    void SetUp() override { Heard().clear(); }
    void TearDown() override { platform::SetHopObserver(nullptr); }
};

TEST_F(HopObserverTest, TheObserverHearsEachHopInOrderAndNothingOnceRemoved)
{
    platform::PassHop("before any observer");
    platform::SetHopObserver(&Record);
    platform::PassHop("A::First");
    platform::PassHop("B::Second");
    platform::PassHop("A::First");
    platform::SetHopObserver(nullptr);
    platform::PassHop("after the observer");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"A::First", "B::Second", "A::First"}));
}

TEST_F(HopObserverTest, AnObserverThatThrowsDoesNotStopTheRequest)
{
    platform::SetHopObserver(&Throw);
    EXPECT_NO_THROW(platform::PassHop("A::First"));
}

}  // namespace
