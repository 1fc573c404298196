// The debug configuration updater: re-reads on the change event, the helper's
// two calls, stopping, failed re-reads and waits, and events shared by name
// with another process.
#include "utilities/debuggingandexceptions/debugconfigupdater.h"

#include "platform/events/namedevent.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "utilities/debuggingandexceptions/debugmessageconfiguration.h"
#include "utilities/debuggingandexceptions/debugmessagehelperinterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char16_t* s_pszKey = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Velkor\\Updated";

class CountingHelper final : public DebugMessageHelperInterface
{
public:
    void ClearLog() override
    {
        ++m_cClearLog;
        if (m_hCleared != nullptr)
            platform::SetEvent(m_hCleared);
    }
    void LogFileNameChanged() override { ++m_cNameChanged; }

    HANDLE m_hCleared = nullptr;  ///< set at each clear when given
    std::atomic<int> m_cClearLog{0};
    std::atomic<int> m_cNameChanged{0};
};

std::vector<std::uint8_t> Text(std::u16string_view s)
{
    std::vector<std::uint8_t> vb;
    for (char16_t ch : s)
    {
        vb.push_back(static_cast<std::uint8_t>(ch));
        vb.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    vb.insert(vb.end(), {0, 0});
    return vb;
}

// Waits until the counter reaches the value, at most two seconds.
bool WaitFor(const std::atomic<int>& iCounter, int iValue)
{
    const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (iCounter.load() < iValue && std::chrono::steady_clock::now() < tmEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return iCounter.load() >= iValue;
}

std::u16string EventName(const char* pszWhat)
{
    const std::string s = std::string("qd-updater-") + pszWhat + "-" + std::to_string(::getpid());
    return std::u16string(s.begin(), s.end());
}

class DebugConfigUpdaterTest : public testing::Test
{
protected:
    DebugConfigUpdaterTest() : m_hStop(platform::CreateEvent(false, false, u"")) {}
    ~DebugConfigUpdaterTest() override { platform::CloseEvent(m_hStop); }

    // Signals the change event, then the clear-log event, and waits for the
    // clear: the change, first in the wait's order, has been handled by then.
    void ChangeAndSettle(DebugConfigUpdater& oUpdater, CountingHelper& oHelper)
    {
        const int cClear = oHelper.m_cClearLog.load();
        platform::SetEvent(oUpdater.GetDebugConfigChangeHandle());
        platform::SetEvent(oUpdater.GetDebugConfigClearLogHandle());
        ASSERT_TRUE(WaitFor(oHelper.m_cClearLog, cClear + 1));
    }

    void StopAndWait(DebugConfigUpdater& oUpdater)
    {
        platform::SetEvent(m_hStop);
        const HANDLE hExit = oUpdater.GetUpdateThreadExitEvent();
        EXPECT_EQ(platform::WaitForEvents(1, &hExit, 5000), WAIT_OBJECT_0);
        const HANDLE hThread = oUpdater.GetUpdateThreadHandle();
        EXPECT_EQ(platform::WaitForEvents(1, &hThread, 5000), WAIT_OBJECT_0);
    }

    platform::MemoryRegistryStore m_oStore;
    platform::ScopedRegistryStore m_oScope{m_oStore};
    HANDLE m_hStop;
};

TEST_F(DebugConfigUpdaterTest, AChangedLogFileNameIsReportedOnce)
{
    DebugMessageConfiguration oConfiguration(u"Updated");
    CountingHelper oHelper;
    DebugConfigUpdater oUpdater(oConfiguration, oHelper, m_hStop, EventName("change1").c_str(),
                                EventName("clear1").c_str());

    ChangeAndSettle(oUpdater, oHelper);  // nothing changed yet
    EXPECT_EQ(oHelper.m_cNameChanged.load(), 0);

    ASSERT_EQ(m_oStore.SetValue(s_pszKey, u"LogFileName", REG_SZ, Text(u"new.log")), ERROR_SUCCESS);
    ChangeAndSettle(oUpdater, oHelper);
    EXPECT_EQ(oHelper.m_cNameChanged.load(), 1);
    EXPECT_EQ(oConfiguration.GetLogFileName(), CVString(u"new.log"));

    ChangeAndSettle(oUpdater, oHelper);
    EXPECT_EQ(oHelper.m_cNameChanged.load(), 1);

    // Only the case differs: a change of name all the same.
    ASSERT_EQ(m_oStore.SetValue(s_pszKey, u"LogFileName", REG_SZ, Text(u"NEW.log")), ERROR_SUCCESS);
    ChangeAndSettle(oUpdater, oHelper);
    EXPECT_EQ(oHelper.m_cNameChanged.load(), 2);
    StopAndWait(oUpdater);
}

TEST_F(DebugConfigUpdaterTest, AFailedReReadKeepsTheSettingsAndTheThread)
{
    DebugMessageConfiguration oConfiguration(u"Updated");
    CountingHelper oHelper;
    DebugConfigUpdater oUpdater(oConfiguration, oHelper, m_hStop, nullptr, nullptr);
    ASSERT_EQ(m_oStore.SetValue(s_pszKey, u"LogFileName", REG_SZ, Text(u"lost.log")),
              ERROR_SUCCESS);
    ASSERT_EQ(m_oStore.DeleteValue(s_pszKey, u"ShowTime"), ERROR_SUCCESS);
    ChangeAndSettle(oUpdater, oHelper);
    EXPECT_EQ(oHelper.m_cNameChanged.load(), 0);
    EXPECT_TRUE(oConfiguration.GetLogFileName().IsEmpty());

    oConfiguration.SaveConfigurationInformation();  // the administrator puts it back
    ASSERT_EQ(m_oStore.SetValue(s_pszKey, u"LogFileName", REG_SZ, Text(u"found.log")),
              ERROR_SUCCESS);
    ChangeAndSettle(oUpdater, oHelper);
    EXPECT_EQ(oHelper.m_cNameChanged.load(), 1);
    StopAndWait(oUpdater);
}

TEST_F(DebugConfigUpdaterTest, AfterTheStopNothingIsHandled)
{
    DebugMessageConfiguration oConfiguration(u"Updated");
    CountingHelper oHelper;
    DebugConfigUpdater oUpdater(oConfiguration, oHelper, m_hStop, EventName("change3").c_str(),
                                EventName("clear3").c_str());
    StopAndWait(oUpdater);
    ASSERT_EQ(m_oStore.SetValue(s_pszKey, u"LogFileName", REG_SZ, Text(u"late.log")),
              ERROR_SUCCESS);
    HANDLE ahEvents[] = {oUpdater.GetDebugConfigChangeHandle(),
                         oUpdater.GetDebugConfigClearLogHandle()};
    for (HANDLE hEvent : ahEvents)
        platform::SetEvent(hEvent);
    // Nobody took them: each is still set.
    for (HANDLE hEvent : ahEvents)
        EXPECT_EQ(platform::WaitForEvents(1, &hEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(oHelper.m_cClearLog.load(), 0);
    EXPECT_EQ(oHelper.m_cNameChanged.load(), 0);
    EXPECT_TRUE(oConfiguration.GetLogFileName().IsEmpty());
}

TEST_F(DebugConfigUpdaterTest, AWaitThatFailsEndsTheThread)
{
    DebugMessageConfiguration oConfiguration(u"Updated");
    CountingHelper oHelper;
    const HANDLE hNotAnEvent = reinterpret_cast<HANDLE>(0x1234);
    DebugConfigUpdater oUpdater(oConfiguration, oHelper, hNotAnEvent, nullptr, nullptr);
    const HANDLE hExit = oUpdater.GetUpdateThreadExitEvent();
    EXPECT_EQ(platform::WaitForEvents(1, &hExit, 5000), WAIT_OBJECT_0);
}

TEST_F(DebugConfigUpdaterTest, TwoProcessesShareTheEventsAndOneSignalWakesOne)
{
    const std::u16string sChange = EventName("change5");
    const std::u16string sClear = EventName("clear5");
    const std::u16string sChildStop = EventName("childstop5");
    const std::u16string sChildReady = EventName("childready5");
    const std::u16string sCleared = EventName("cleared5");
    HANDLE hChildStop = platform::CreateEvent(false, false, sChildStop);
    HANDLE hChildReady = platform::CreateEvent(false, false, sChildReady);
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // The child's own store and updater; it answers with how often it
        // cleared its log.
        platform::MemoryRegistryStore oStore;
        platform::IRegistryStore::SetForTesting(&oStore);
        DebugMessageConfiguration oConfiguration(u"Updated");
        CountingHelper oHelper;
        oHelper.m_hCleared = platform::CreateEvent(false, false, sCleared);
        HANDLE hStop = platform::CreateEvent(false, false, sChildStop);
        DebugConfigUpdater oUpdater(oConfiguration, oHelper, hStop, sChange.c_str(),
                                    sClear.c_str());
        platform::SetEvent(platform::CreateEvent(false, false, sChildReady));
        const HANDLE hExit = oUpdater.GetUpdateThreadExitEvent();
        const bool fEnded = platform::WaitForEvents(1, &hExit, 10000) == WAIT_OBJECT_0;
        ::_exit(fEnded ? oHelper.m_cClearLog.load() : 100);
    }
    HANDLE hCleared = platform::CreateEvent(false, false, sCleared);
    DebugMessageConfiguration oConfiguration(u"Updated");
    CountingHelper oHelper;
    oHelper.m_hCleared = hCleared;
    DebugConfigUpdater oUpdater(oConfiguration, oHelper, m_hStop, sChange.c_str(), sClear.c_str());
    ASSERT_EQ(platform::WaitForEvents(1, &hChildReady, 10000), WAIT_OBJECT_0);

    platform::SetEvent(oUpdater.GetDebugConfigClearLogHandle());
    EXPECT_EQ(platform::WaitForEvents(1, &hCleared, 10000), WAIT_OBJECT_0);
    platform::SetEvent(hChildStop);
    int iStatus = 0;
    ASSERT_EQ(::waitpid(pid, &iStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(iStatus));
    EXPECT_EQ(oHelper.m_cClearLog.load() + WEXITSTATUS(iStatus), 1);
    StopAndWait(oUpdater);
    platform::CloseEvent(hChildStop);
    platform::CloseEvent(hChildReady);
    platform::CloseEvent(hCleared);
}

}  // namespace
