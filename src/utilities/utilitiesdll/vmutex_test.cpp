// VMutex between processes: time-outs, retries, abandoned owners, and the
// ownership of its handle.
#include "utilities/utilitiesdll/vmutex.h"

#include "platform/sync/namedmutex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace
{

static_assert(!std::is_copy_constructible_v<VMutex> && !std::is_copy_assignable_v<VMutex>,
              "a VMutex owns its handle");
static_assert(std::is_nothrow_move_constructible_v<VMutex> &&
                  std::is_nothrow_move_assignable_v<VMutex>,
              "a VMutex can be handed on");

CVString UniqueName(const char* pszPurpose)
{
    return CVString::FromUtf8("Velkor_Test_" + std::string(pszPurpose) + "_" +
                              std::to_string(getpid()));
}

// The results of the waits that the platform saw, in order.
std::vector<DWORD> g_vdwWaits;
int g_iReleaseSignal = -1;  // written to on the first time-out, when set
void RecordWait(HANDLE, DWORD, DWORD dwResult)
{
    g_vdwWaits.push_back(dwResult);
    if (dwResult == WAIT_TIMEOUT && g_iReleaseSignal >= 0)
    {
        const char c = 'R';
        if (write(g_iReleaseSignal, &c, 1) == 1)
            g_iReleaseSignal = -1;
    }
}

class VMutexTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_vdwWaits.clear();
        g_iReleaseSignal = -1;
    }
    void TearDown() override { platform::SetMutexWaitObserverForTesting(nullptr); }

    /// Forks a child that takes the mutex `sName`, says so, and then, after a
    /// byte from the test, releases it (or, with `fAbandon`, ends at once
    /// holding it).
    void StartHolder(const CVString& sName, bool fAbandon)
    {
        int aiDown[2];
        int aiUp[2];
        ASSERT_EQ(pipe(aiDown), 0);
        ASSERT_EQ(pipe(aiUp), 0);
        m_iChild = fork();
        ASSERT_GE(m_iChild, 0);
        if (m_iChild == 0)
        {
            VMutex* poMutex = new VMutex(sName);  // never destroyed: the child ends by _exit
            const bool fTaken = poMutex->Wait(INFINITE) == WAIT_OBJECT_0;
            const char cTaken = fTaken ? 'L' : 'F';
            if (write(aiUp[1], &cTaken, 1) != 1 || !fTaken)
                _exit(1);
            if (fAbandon)
                _exit(0);
            char c;
            if (read(aiDown[0], &c, 1) != 1)
                _exit(2);
            platform::ReleaseMutex(nullptr);  // nothing: a bad handle
            delete poMutex;                   // releases it
            _exit(0);
        }
        close(aiDown[0]);
        close(aiUp[1]);
        m_iToChild = aiDown[1];
        char c = 0;
        ASSERT_EQ(read(aiUp[0], &c, 1), 1);
        close(aiUp[0]);
        ASSERT_EQ(c, 'L');
    }
    void LetHolderRelease()
    {
        const char c = 'Q';
        EXPECT_EQ(write(m_iToChild, &c, 1), 1);
    }
    int WaitForHolder()
    {
        if (m_iToChild >= 0)
            close(m_iToChild);
        m_iToChild = -1;
        int iStatus = 0;
        waitpid(m_iChild, &iStatus, 0);
        return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }

    pid_t m_iChild = -1;
    int m_iToChild = -1;
};

TEST_F(VMutexTest, WaitTimesOutWhileAnotherProcessHoldsIt)
{
    const CVString sName = UniqueName("timeout");
    VMutex oMutex(sName);
    ASSERT_TRUE(oMutex.HasHandle());
    StartHolder(sName, false);
    EXPECT_EQ(oMutex.Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(oMutex.Wait(20), WAIT_TIMEOUT);
    LetHolderRelease();
    EXPECT_EQ(oMutex.Wait(10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForHolder(), 0);
}

TEST_F(VMutexTest, WaitWithRetryWaitsRetriesPlusOneTimes)
{
    const CVString sName = UniqueName("retry");
    VMutex oMutex(sName);
    StartHolder(sName, false);
    platform::SetMutexWaitObserverForTesting(&RecordWait);
    static const struct
    {
        DWORD dwRetries;
        std::size_t cWaits;
    } s_aCases[] = {{0, 1}, {1, 2}, {3, 4}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwRetries);
        g_vdwWaits.clear();
        EXPECT_FALSE(oMutex.WaitWithRetry(5, oCase.dwRetries));
        EXPECT_EQ(g_vdwWaits, std::vector<DWORD>(oCase.cWaits, WAIT_TIMEOUT));
    }
    LetHolderRelease();
    EXPECT_EQ(WaitForHolder(), 0);
}

TEST_F(VMutexTest, WaitWithRetryStopsAtTheFirstSuccess)
{
    const CVString sName = UniqueName("success");
    VMutex oMutex(sName);
    StartHolder(sName, false);
    g_iReleaseSignal = m_iToChild;  // the first time-out lets the holder go
    platform::SetMutexWaitObserverForTesting(&RecordWait);
    EXPECT_TRUE(oMutex.WaitWithRetry(50, 100));
    ASSERT_GE(g_vdwWaits.size(), 2u);
    EXPECT_EQ(g_vdwWaits.front(), WAIT_TIMEOUT);
    EXPECT_EQ(g_vdwWaits.back(), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForHolder(), 0);
}

TEST_F(VMutexTest, AbandonedOwnerGivesFalseButTheMutexIsHeld)
{
    const CVString sName = UniqueName("abandoned");
    std::optional<VMutex> oMutex(std::in_place, sName);
    StartHolder(sName, true);
    EXPECT_EQ(WaitForHolder(), 0);
    EXPECT_FALSE(oMutex->WaitWithRetry(1000, 3));

    DWORD dwFromOtherThread = 0;
    std::thread([&] { dwFromOtherThread = VMutex(sName).Wait(0); }).join();
    EXPECT_EQ(dwFromOtherThread, WAIT_TIMEOUT);  // held by this thread now

    VMutex oKeepsItOpen(sName);
    oMutex.reset();  // the destructor releases it
    std::thread([&] { dwFromOtherThread = oKeepsItOpen.Wait(0); }).join();
    EXPECT_EQ(dwFromOtherThread, WAIT_OBJECT_0);
    EXPECT_EQ(oKeepsItOpen.Wait(0), WAIT_ABANDONED);  // that thread ended holding it
}

TEST_F(VMutexTest, MovedFromMutexHasNoHandle)
{
    const CVString sName = UniqueName("moved");
    VMutex oFirst(sName);
    ASSERT_EQ(oFirst.Wait(0), WAIT_OBJECT_0);
    VMutex oSecond(std::move(oFirst));
    EXPECT_FALSE(oFirst.HasHandle());  // NOLINT(bugprone-use-after-move): what is left
    EXPECT_EQ(oFirst.Wait(0), 6u);
    EXPECT_FALSE(oFirst.WaitWithRetry(0, 2));
    EXPECT_EQ(oSecond.GetName(), sName);
    DWORD dwFromOtherThread = 0;
    std::thread([&] { dwFromOtherThread = oSecond.Wait(0); }).join();
    EXPECT_EQ(dwFromOtherThread, WAIT_TIMEOUT);  // the one handle, still held by this thread

    // Assigning over a mutex releases and closes the old one first.
    const CVString sOther = UniqueName("other");
    VMutex oOther(sOther);
    ASSERT_EQ(oOther.Wait(0), WAIT_OBJECT_0);
    oOther = std::move(oSecond);
    EXPECT_FALSE(oSecond.HasHandle());  // NOLINT(bugprone-use-after-move): what is left
    EXPECT_EQ(oOther.GetName(), sName);
    std::thread([&] { dwFromOtherThread = VMutex(sOther).Wait(0); }).join();
    EXPECT_EQ(dwFromOtherThread, WAIT_OBJECT_0);
    std::thread([&] { dwFromOtherThread = VMutex(sName).Wait(0); }).join();
    EXPECT_EQ(dwFromOtherThread, WAIT_TIMEOUT);
}

TEST_F(VMutexTest, EmptyNameMakesAnUnnamedMutex)
{
    VMutex oFirst(CVString{});
    VMutex oSecond(CVString{});
    ASSERT_TRUE(oFirst.HasHandle());
    ASSERT_TRUE(oSecond.HasHandle());
    EXPECT_TRUE(oFirst.GetName().IsEmpty());
    EXPECT_EQ(oFirst.Wait(0), WAIT_OBJECT_0);
    DWORD dwFromOtherThread = 0;
    std::thread(
        [&]
        {
            dwFromOtherThread = oSecond.Wait(0);
            platform::ReleaseMutex(nullptr);
        })
        .join();
    EXPECT_EQ(dwFromOtherThread, WAIT_OBJECT_0);  // a different mutex
}

TEST_F(VMutexTest, MutexThatCannotBeCreatedAnswersInvalidHandle)
{
    const char* pszOld = std::getenv("QD_MACHINE_ROOT");
    const std::string sOld = pszOld != nullptr ? pszOld : "";
    setenv("QD_MACHINE_ROOT", "/dev/null/no-root", 1);
    VMutex oMutex(UniqueName("nohandle"));
    setenv("QD_MACHINE_ROOT", sOld.c_str(), 1);
    EXPECT_FALSE(oMutex.HasHandle());
    EXPECT_EQ(oMutex.Wait(100), 6u);
    EXPECT_FALSE(oMutex.WaitWithRetry(1, 5));
}

}  // namespace
