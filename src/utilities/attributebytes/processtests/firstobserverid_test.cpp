// Observer ids count from 0 in a fresh process: a program of its own, since
// every observer made earlier in a process takes an id.
#include "utilities/utilitiesdll/iobserver.h"

#include <gtest/gtest.h>

class INotification
{
};

namespace
{

class NullObserver final : public IObserver
{
public:
    void ProcessNotification(const INotification&, std::uint32_t) override {}
};

}  // namespace

TEST(FirstObserverIdTest, TheFirstObserverHasIdZeroAndTheNextOne)
{
    const NullObserver oFirst;
    const NullObserver oSecond;
    EXPECT_EQ(oFirst.GetObserverId(), 0u);
    EXPECT_EQ(oSecond.GetObserverId(), 1u);
}
