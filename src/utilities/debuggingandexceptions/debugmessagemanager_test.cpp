// The message manager's counters and what the configuration switches on.
#include "utilities/debuggingandexceptions/debugmessagemanager.h"

#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

// Checks the manager against a registry held in memory: which threads may change the counters, how
// the three switches combine, and that the facility's lock can be taken twice. Switch writes a
// value to the store, and a manager constructed afterwards answers from it. The scope is declared
// after the store it refers to, so it is destroyed first.
class DebugMessageManagerTest : public testing::Test
{
protected:
    void Switch(const char16_t* pszName, bool fOn)
    {
        // The value is a single byte, 1 for on and 0 for off. A failed assertion leaves only this
        // helper, not the calling test.
        ASSERT_EQ(m_oStore.SetValue(u"HKLM\\SOFTWARE\\Velkor\\Managed", pszName, REG_BINARY,
                                    std::vector<std::uint8_t>{static_cast<std::uint8_t>(fOn)}),
                  ERROR_SUCCESS);
    }

    platform::MemoryRegistryStore m_oStore;
    platform::ScopedRegistryStore m_oScope{m_oStore};
};

TEST_F(DebugMessageManagerTest, CountersChangeOnTheMainThreadOnly)
{
    DebugMessageManager oManager(u"Managed");
    EXPECT_TRUE(oManager.IsInitialized());
    EXPECT_TRUE(oManager.IsEnabled());
    // Joined before the checks, so both increments have already been dropped when the counters are
    // read.
    std::thread(
        [&]
        {
            oManager.IncrementDisableCount();
            oManager.IncrementTimingLevel();
        })
        .join();
    EXPECT_TRUE(oManager.IsEnabled());
    EXPECT_EQ(oManager.GetTimingLevel(), 0);
    oManager.IncrementDisableCount();
    oManager.IncrementTimingLevel();
    oManager.IncrementIndentLevel();
    EXPECT_FALSE(oManager.IsEnabled());
    EXPECT_EQ(oManager.GetTimingLevel(), 1);
    EXPECT_EQ(oManager.GetIndentLevel(), 1);
}

TEST_F(DebugMessageManagerTest, SwitchesCombineAsTheirNamesSay)
{
    const struct
    {
        bool fMessages, fVMsg, fPerf;
        bool fExpectMessages, fExpectVMsg, fExpectPerf;
    } s_aCases[] = {
        {false, false, false, false, false, false},
        {true, false, false, true, true, true},
        {false, true, false, false, true, true},
        {false, false, true, false, false, true},
    };
    for (const auto& oCase : s_aCases)
    {
        // Labels a failure with the switches as bits: only VMsgMessagesEnabled on gives 2, only
        // PerfMeasureEnabled gives 1.
        SCOPED_TRACE(oCase.fMessages * 4 + oCase.fVMsg * 2 + oCase.fPerf);
        Switch(u"MessagesEnabled", oCase.fMessages);
        Switch(u"VMsgMessagesEnabled", oCase.fVMsg);
        Switch(u"PerfMeasureEnabled", oCase.fPerf);
        // Constructed after the three writes, so the configuration finds this case's values in the
        // store.
        DebugMessageManager oManager(u"Managed");
        EXPECT_EQ(oManager.AreMessagesEnabledByConfiguration(), oCase.fExpectMessages);
        EXPECT_EQ(oManager.AreVMsgMessagesEnabledByConfiguration(), oCase.fExpectVMsg);
        EXPECT_EQ(oManager.IsPerformanceMeasurementEnabledByConfiguration(), oCase.fExpectPerf);
    }
}

TEST_F(DebugMessageManagerTest, TheFacilityLockIsRecursive)
{
    StaticLibCriticalResource& oLock = DebugMessageManager::GetCriticalResourceRef();
    oLock.acquireOwnership();
    // With a lock that is not recursive, this second acquisition on the same thread could not
    // succeed. Each acquisition needs its own release.
    oLock.acquireOwnership();
    oLock.releaseOwnership();
    oLock.releaseOwnership();
    EXPECT_EQ(&oLock, &DebugMessageManager::GetCriticalResourceRef());
}

}  // namespace
