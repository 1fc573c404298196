#include "utilitiesstaticlib/dllmanagerthread.h"

#include "platform/events/namedevent.h"
#include "platform/registry/registryapi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

/// A clock that never sleeps: every wait is recorded with the event it was
/// on, and answers the next scripted result (time-out when the script is
/// empty). The script may also make objects live or go at a given wait.
class FakeClock final : public IDllManagerThreadServices
{
public:
    struct Step
    {
        DWORD dwResult;
        // The sign picks the loop that runs in WaitForEvent: +1 makes one OnObjectConstructed
        // call, -1 one OnObjectDestroyed call, and 0 leaves the count alone.
        int iLiveChange;  ///< objects constructed (+) or destroyed (-) during the wait
    };

    bool IsModuleLoaded(const std::u16string& sName) override
    {
        for (const std::u16string& s : vsLoaded)
            if (s == sName)
                return true;
        return false;
    }
    DWORD WaitForEvent(HANDLE hEvent, DWORD dwMilliseconds) override
    {
        // The wait is recorded before any result is chosen, so failed waits show up in the
        // expected lists too.
        vdwWaits.push_back(dwMilliseconds);
        vfOnObjectAdded.push_back(hEvent == poThread->GetObjectAddedEvent());
        // The 51st wait fails, and a failed wait ends the loop, so a runaway loop turns into a
        // mismatch in the recorded waits instead of a hung test.
        if (vdwWaits.size() > 50)
            return WAIT_FAILED;  // a loop that does not end
        // With no script left, a wait for a new object times out, which lets the loop use up its
        // time. A wait on another event fails instead, because an endless wait for the last object
        // could not time out.
        if (dqSteps.empty())
            return hEvent == poThread->GetObjectAddedEvent() ? WAIT_TIMEOUT : WAIT_FAILED;
        const Step o = dqSteps.front();
        dqSteps.pop_front();
        // The count changes before the wait returns, so the loop sees the new count as soon as it
        // wakes.
        for (int i = 0; i < o.iLiveChange; ++i)
            poThread->OnObjectConstructed();
        for (int i = 0; i > o.iLiveChange; --i)
            poThread->OnObjectDestroyed();
        return o.dwResult;
    }

    // One of the two module names in the settings is loaded by default, which is enough to keep
    // the loop going; the case without a core module clears this list.
    std::vector<std::u16string> vsLoaded{u"unidrvui.dll"};
    std::deque<Step> dqSteps;
    std::vector<DWORD> vdwWaits;
    std::vector<bool> vfOnObjectAdded;
    // Must be set before the first wait, since WaitForEvent dereferences it. Tests that never run
    // the loop leave it null.
    DllManagerThread* poThread = nullptr;
};

void SetMachineDword(const char16_t* pszName, DWORD dwValue)
{
    HKEY hKey = nullptr;
    // A failed ASSERT returns from this helper alone; the calling test carries on with its failure
    // recorded.
    ASSERT_EQ(
        platform::RegistryCreateKey(HKEY_LOCAL_MACHINE, u"Software\\Velkor\\PrinterDriver\\V5.0", 0,
                                    platform::KEY_ALL_ACCESS, &hKey, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(platform::RegistrySetValue(hKey, pszName, REG_DWORD,
                                         reinterpret_cast<const BYTE*>(&dwValue), sizeof dwValue),
              ERROR_SUCCESS);
    platform::RegistryCloseKey(hKey);
}

struct SettingsCase
{
    const char* pszName;
    // Values written before Initialize. A name left out here is absent from the registry, which is
    // not the same as a value of 0.
    std::vector<std::pair<const char16_t*, DWORD>> vValues;
    bool fDisabled;
    DWORD dwMaxWait;
    DWORD dwMaxWaitPrinting;
    DWORD dwCheckInterval;
    DWORD dwCheckIntervalPrinting;
};

TEST(DllManagerThreadSettings, RegistryOverrides)
{
    // The timings count only when DisableUiPluginOwnerThread exists, even as 0: without it, 500
    // and 20 are ignored and 250 and 180 stay. A 0 then means two things: a maximum wait falls
    // back to its default, while a check interval really becomes 0.
    const SettingsCase aoCases[] = {
        {"defaults", {}, false, 250, 850, 180, 450},
        {"disabled", {{u"DisableUiPluginOwnerThread", 1}}, true, 250, 850, 180, 450},
        {"timings without the switch are ignored",
         {{u"UiMaxMillisecondsForPluginOwnerThread", 500},
          {u"UiCheckBaseDriverIntervalForPluginOwnerThread", 20}},
         false,
         250,
         850,
         180,
         450},
        {"timings with the switch at 0",
         {{u"DisableUiPluginOwnerThread", 0},
          {u"UiMaxMillisecondsForPluginOwnerThread", 500},
          {u"UiMaxMillisecondsForPluginOwnerThreadDuringPrinting", 900},
          {u"UiCheckBaseDriverIntervalForPluginOwnerThread", 20},
          {u"UiCheckBaseDriverIntervalForPluginOwnerThreadDuringPrinting", 30}},
         false,
         500,
         900,
         20,
         30},
        {"0 keeps the waits and turns polling off",
         {{u"DisableUiPluginOwnerThread", 0},
          {u"UiMaxMillisecondsForPluginOwnerThread", 0},
          {u"UiMaxMillisecondsForPluginOwnerThreadDuringPrinting", 0},
          {u"UiCheckBaseDriverIntervalForPluginOwnerThread", 0},
          {u"UiCheckBaseDriverIntervalForPluginOwnerThreadDuringPrinting", 0}},
         false,
         250,
         850,
         0,
         0},
    };
    for (const SettingsCase& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // Deletes from the parent key down, so that no value of the previous case leaks into this
        // one.
        platform::RegistryDeleteTree(HKEY_LOCAL_MACHINE, u"Software\\Velkor");
        for (const auto& [pszName, dwValue] : o.vValues)
            SetMachineDword(pszName, dwValue);
        FakeClock oClock;
        DllManagerThread oThread(&oClock);
        oThread.Initialize();
        const DllManagerThreadSettings& rs = oThread.GetSettings();
        EXPECT_EQ(rs.fDisabled, o.fDisabled);
        EXPECT_EQ(rs.dwMaxWait, o.dwMaxWait);
        EXPECT_EQ(rs.dwMaxWaitPrinting, o.dwMaxWaitPrinting);
        EXPECT_EQ(rs.dwCheckInterval, o.dwCheckInterval);
        EXPECT_EQ(rs.dwCheckIntervalPrinting, o.dwCheckIntervalPrinting);
        EXPECT_EQ(rs.vsModuleNames, (std::vector<std::u16string>{u"unidrvui.dll", u"ps5ui.dll"}));
    }
}

struct LoopCase
{
    const char* pszName;
    // This and the interval below replace the non-printing settings. The printing case carries 250
    // and 180 as well, yet must use the printing values from Initialize.
    DWORD dwMaxWait;
    DWORD dwCheckInterval;
    bool fPrinting;
    bool fModuleLoaded;
    int iLiveAtStart;
    std::vector<FakeClock::Step> vSteps;
    std::vector<DWORD> vdwWaits;  ///< the waits the loop made, in order
};

TEST(DllManagerThreadLoop, WaitsUnderTheFakeClock)
{
    // Each wait is the smaller of the interval and the time left: 250 with an interval of 180
    // gives 180, then 70; 850 with 450 gives 450, then 400. The fake clock returns at once, so
    // these numbers hold only if the loop subtracts the waits it asked for, not the time that
    // passed. Once the last object goes, the full 250 starts again.
    const LoopCase aoCases[] = {
        {"defaults: one interval, then the rest", 250, 180, false, true, 0, {}, {180, 70}},
        {"printing values", 250, 180, true, true, 0, {}, {450, 400}},
        {"no polling: one wait of the whole time", 250, 0, false, true, 0, {}, {250}},
        {"a wait of 0", 0, 180, false, true, 0, {}, {0}},
        {"no core module: ends at the first check", 250, 180, false, false, 0, {}, {}},
        {"interval equal to the wait", 180, 180, false, true, 0, {}, {180}},
        {"an object comes and goes, the wait starts anew",
         250,
         180,
         false,
         true,
         0,
         {{WAIT_OBJECT_0, +1}, {WAIT_OBJECT_0, -1}},
         {180, INFINITE, 180, 70}},
        {"objects live at the start: wait for the last to go",
         250,
         180,
         false,
         true,
         1,
         {{WAIT_OBJECT_0, -1}},
         {INFINITE, 180, 70}},
        {"a failed wait ends the loop", 250, 180, false, true, 0, {{WAIT_FAILED, 0}}, {180}},
    };
    for (const LoopCase& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // Declared before the thread object, and so destroyed after it, because the thread object
        // holds a pointer to the clock.
        FakeClock oClock;
        if (!o.fModuleLoaded)
            oClock.vsLoaded.clear();
        // Copied because WaitForEvent removes steps as it uses them, and the case table is const.
        oClock.dqSteps.assign(o.vSteps.begin(), o.vSteps.end());
        DllManagerThread oThread(&oClock);
        oClock.poThread = &oThread;
        oThread.Initialize();
        DllManagerThreadSettings& rs = oThread.GetSettingsForTesting();
        rs.fDisabled = true;  // counting only: no thread is started here
        rs.dwMaxWait = o.dwMaxWait;
        rs.dwCheckInterval = o.dwCheckInterval;
        if (o.fPrinting)
        {
            // SetPrinting has no effect while the thread is disabled, so the switch is turned on
            // for just this call.
            rs.fDisabled = false;
            oThread.SetPrinting();
            rs.fDisabled = true;
        }
        for (int i = 0; i < o.iLiveAtStart; ++i)
            oThread.OnObjectConstructed();
        rs.fDisabled = false;
        oThread.WorkerThread();
        EXPECT_EQ(oClock.vdwWaits, o.vdwWaits);
        // Every script destroys as many objects as it and the start count construct, so a
        // remainder would mean a miscount.
        EXPECT_EQ(oThread.GetLiveObjects(), 0);
    }
}

// While objects live the thread looks at their count for a short time
// before it sleeps on the last one's going: an object that goes within that
// time is seen without the thread's sleep and wake-up, and process exit ends
// the look.
TEST(DllManagerThreadLoop, TheLastObjectGoingWhileTheThreadLooksIsSeenWithoutAWait)
{
    struct SpinCase
    {
        const char* pszName;
        bool fExitInstead;  ///< the other thread begins process exit instead of destroying
        std::vector<DWORD> vdwWaits;
    };
    // In the first case no INFINITE appears, which shows that the look itself saw the object go.
    // In the second the object still lives when the look ends, so the loop makes its endless wait;
    // the empty script fails that wait and the loop stops. The timings are not set here, so 180
    // and 70 rest on the default settings.
    const SpinCase aoCases[] = {
        {"the object goes: the loop goes on to the wait for a new one", false, {180, 70}},
        {"process exit: the look ends and so does the loop", true, {INFINITE}},
    };
    for (const SpinCase& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        FakeClock oClock;
        DllManagerThread oThread(&oClock);
        oClock.poThread = &oThread;
        oThread.Initialize();
        DllManagerThreadSettings& rs = oThread.GetSettingsForTesting();
        rs.fDisabled = true;
        oThread.OnObjectConstructed();
        rs.fDisabled = false;
        // Long enough never to run out on a loaded machine.
        rs.dwSpinMicroseconds = 60'000'000;
        std::thread oOther(
            [&]
            {
                // Gives WorkerThread, started below on the test's thread, time to reach its look
                // first.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (o.fExitInstead)
                    oThread.BeginProcessExit();
                else
                    oThread.OnObjectDestroyed();
            });
        oThread.WorkerThread();
        // The other thread uses oThread by reference, so it must end before the objects of this
        // pass are destroyed.
        oOther.join();
        EXPECT_EQ(oClock.vdwWaits, o.vdwWaits);
    }
}

TEST(DllManagerThreadLoop, PrintingIsNotSetWhenDisabled)
{
    FakeClock oClock;
    DllManagerThread oThread(&oClock);
    SetMachineDword(u"DisableUiPluginOwnerThread", 1);
    oThread.Initialize();
    oThread.SetPrinting();
    EXPECT_FALSE(oThread.GetSettings().fPrinting);
}

TEST(DllManagerThreadLoop, DisabledThreadNeverStartsNorSignals)
{
    FakeClock oClock;
    DllManagerThread oThread(&oClock);
    SetMachineDword(u"DisableUiPluginOwnerThread", 1);
    oThread.Initialize();
    oThread.OnObjectConstructed();
    oThread.OnObjectDestroyed();
    EXPECT_EQ(oThread.GetState(), DllManagerThread::State::NotStarted);
    // Neither event was signalled: a look at each times out.
    HANDLE hAdded = oThread.GetObjectAddedEvent();
    HANDLE hGone = oThread.GetLastObjectGoneEvent();
    // A wait of 0 milliseconds returns at once, so it reads the event's state without blocking.
    EXPECT_EQ(platform::WaitForEvents(1, &hAdded, 0), WAIT_TIMEOUT);
    EXPECT_EQ(platform::WaitForEvents(1, &hGone, 0), WAIT_TIMEOUT);
}

TEST(DllManagerThreadLoop, LastObjectGoneIsSignalledOnceForTheLastObject)
{
    FakeClock oClock;
    DllManagerThread oThread(&oClock);
    oThread.Initialize();
    // Objects are counted even while disabled, but no worker starts that could consume the event
    // tested below. The switch goes back on before the destructions, because a disabled object
    // signals nothing.
    oThread.GetSettingsForTesting().fDisabled = true;
    oThread.OnObjectConstructed();
    oThread.OnObjectConstructed();
    oThread.GetSettingsForTesting().fDisabled = false;
    HANDLE hGone = oThread.GetLastObjectGoneEvent();
    oThread.OnObjectDestroyed();
    EXPECT_EQ(platform::WaitForEvents(1, &hGone, 0), WAIT_TIMEOUT);
    oThread.OnObjectDestroyed();
    EXPECT_EQ(platform::WaitForEvents(1, &hGone, 0), WAIT_OBJECT_0);
    // The successful look above reset the event, so a second signal for the same object would show
    // here.
    EXPECT_EQ(platform::WaitForEvents(1, &hGone, 0), WAIT_TIMEOUT);
}

TEST(DllManagerThreadTime, SystemTimesAsFileTimes)
{
    const struct
    {
        SYSTEMTIME st;
        // Counts steps of 100 nanoseconds from the start of 1601, so one millisecond is 10000. The
        // leap-day case is 145791 whole days, 125963424000000000, less one millisecond. Invalid
        // dates give 0, the same value as the epoch itself. The third number of each SYSTEMTIME is
        // the day of the week.
        std::uint64_t uiExpected;
    } aoCases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1601, 1, 1, 1, 0, 0, 0, 1}, 10000},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
        {{2000, 2, 2, 29, 23, 59, 59, 999}, 125963423999990000ull},
        {{2026, 12, 4, 31, 18, 0, 0, 123}, 134432136001230000ull},
        {{2001, 2, 0, 29, 0, 0, 0, 0}, 0},   // no 29th of February in 2001
        {{2026, 13, 0, 1, 0, 0, 0, 0}, 0},   // month 13
        {{2026, 1, 0, 1, 24, 0, 0, 0}, 0},   // hour 24
        {{1600, 12, 0, 31, 0, 0, 0, 0}, 0},  // before the epoch
    };
    for (const auto& o : aoCases)
        EXPECT_EQ(SystemTimeToFileTimeValue(o.st), o.uiExpected)
            << o.st.wYear << "-" << o.st.wMonth << "-" << o.st.wDay;
}

}  // namespace
