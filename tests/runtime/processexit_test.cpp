// Process exit with threads that never ended: the exit clean-up takes over the
// pools of every remaining thread, runs after the clean-up of libraries ordered
// before the support library, and leaves the storage shut. Each case forks a
// child that sets the scene and exits; the child reports over a pipe.
#include "platform/threads/threadexit.h"
#include "utilities/debuggingandexceptions/constraintexecutioncontextstack.h"
#include "utilities/debuggingandexceptions/executioncontextstack.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/fixedblocksizememorypool.h"
#include "utilities/utilitiesdll/sharedptr.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

int g_iReportFd = -1;  // set in a child only

void Report(const std::string& sKey, long long llValue)
{
    if (g_iReportFd >= 0)
        dprintf(g_iReportFd, "%s %lld\n", sKey.c_str(), llValue);
}

std::size_t FreeBlocksOfCallingThread()
{
    return UtilitiesDllPerThreadStorage::GetCallingThreadPool().CountFreeBlocks();
}

// Threads that make count blocks, release them and then wait for ever: they
// are still running when the process exits.
class ParkedThreads
{
public:
    explicit ParkedThreads(int cThreads)
    {
        for (int i = 0; i < cThreads; ++i)
        {
            std::thread(
                [this]
                {
                    std::vector<SharedPtr<int>> vp;
                    vp.reserve(10);
                    for (int j = 0; j < 10; ++j)
                        vp.emplace_back(new int(j));
                    vp.clear();
                    std::unique_lock<std::mutex> oLock(m_oMutex);
                    m_cFreeBlocks += FreeBlocksOfCallingThread();
                    ++m_cReady;
                    m_oChanged.notify_all();
                    m_oChanged.wait(oLock, [] { return false; });
                })
                .detach();
        }
        std::unique_lock<std::mutex> oLock(m_oMutex);
        m_oChanged.wait(oLock, [&] { return m_cReady == cThreads; });
    }
    std::size_t FreeBlocks()
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        return m_cFreeBlocks;
    }

private:
    std::mutex m_oMutex;
    std::condition_variable m_oChanged;
    int m_cReady = 0;
    std::size_t m_cFreeBlocks = 0;
};

void ReportStorage(const std::string& sPrefix)
{
    Report(sPrefix + ".state", UtilitiesDllPerThreadStorage::GetStorageState());
    Report(sPrefix + ".slot", GetUtilitiesDllTlsData());
    Report(sPrefix + ".blocks",
           static_cast<long long>(UtilitiesDllPerThreadStorage::GetAllocatedObjectCount()));
    Report(sPrefix + ".sparelists",
           static_cast<long long>(FixedBlockSizeMemoryPool::GetManagerSpareListCount()));
    Report(sPrefix + ".spareblocks",
           static_cast<long long>(FixedBlockSizeMemoryPool::GetManagerSpareBlockCount()));
    Report(sPrefix + ".ownblock", platform::TlsGetValue(GetUtilitiesDllTlsData()) != nullptr);
}

// Stands for a library ordered before the support library (qdengine): its
// process clean-up must find the support storage intact.
void EngineProcessExit()
{
    ReportStorage("engine");
}

// Ordered after the support library: sees the result of its clean-up.
void LateProcessExit()
{
    ReportStorage("after");
}

void NoThreadExit() {}

// Runs after every exit-time function of the process (the loader's last
// step): the storage must be shut by then. Reads only plain values.
__attribute__((destructor)) void ReportAfterEverything()
{
    if (g_iReportFd < 0)
        return;
    Report("final.state", UtilitiesDllPerThreadStorage::GetStorageState());
    Report("final.slot", GetUtilitiesDllTlsData());
}

// Runs `fnScene` in a child that then exits normally; returns what it reported.
template <class Scene>
std::map<std::string, long long> RunInChild(Scene fnScene)
{
    int aiPipe[2];
    EXPECT_EQ(pipe(aiPipe), 0);
    const pid_t iChild = fork();
    if (iChild == 0)
    {
        close(aiPipe[0]);
        g_iReportFd = aiPipe[1];
        fnScene();
        std::exit(0);  // the real exit path: exit-time functions, then the loader's
    }
    close(aiPipe[1]);
    std::string sText;
    char acBuffer[512];
    for (ssize_t cb; (cb = read(aiPipe[0], acBuffer, sizeof acBuffer)) > 0;)
        sText.append(acBuffer, static_cast<std::size_t>(cb));
    close(aiPipe[0]);
    int iStatus = 0;
    waitpid(iChild, &iStatus, 0);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << "child status " << iStatus;

    std::map<std::string, long long> oReport;
    std::istringstream oLines(sText);
    std::string sKey;
    long long llValue = 0;
    while (oLines >> sKey >> llValue)
        oReport[sKey] = llValue;
    return oReport;
}

// The clean-up as the last library's exit runs it: every hook ordered before
// the late one first, in order.
void ExitThroughTheHookOrder()
{
    const int iLate = platform::RegisterThreadExitHook(300, &NoThreadExit, &LateProcessExit);
    platform::RegisterThreadExitHook(platform::kThreadExitOrderEngine, &NoThreadExit,
                                     &EngineProcessExit);
    platform::UnregisterThreadExitHook(iLate);
}

TEST(ProcessExitTest, PoolsOfThreadsThatNeverEndedPassIntoTheExitingThread)
{
    const auto oReport = RunInChild(
        []
        {
            {
                SharedPtr<int> p(new int(1));
            }                                        // the exiting thread's own block
            auto* poThreads = new ParkedThreads(3);  // never destroyed: they outlive the exit
            const std::size_t cExpected = poThreads->FreeBlocks() + FreeBlocksOfCallingThread();
            Report("expected.blocks", static_cast<long long>(cExpected));
            Report("before.sparelists",
                   static_cast<long long>(FixedBlockSizeMemoryPool::GetManagerSpareListCount()));
            Report("before.spareblocks",
                   static_cast<long long>(FixedBlockSizeMemoryPool::GetManagerSpareBlockCount()));
            ExitThroughTheHookOrder();
        });
    ASSERT_EQ(oReport.count("after.state"), 1u);
    // The engine's clean-up ran first, with all four blocks still there.
    EXPECT_EQ(oReport.at("engine.state"), UtilitiesDllPerThreadStorage::kStorageReady);
    EXPECT_EQ(oReport.at("engine.blocks"), 4);
    // Afterwards: registry empty, slot freed, marker 0, and every free block of
    // the four pools in one list, the exiting thread's, handed to the manager.
    EXPECT_EQ(oReport.at("after.state"), UtilitiesDllPerThreadStorage::kStorageNone);
    EXPECT_EQ(oReport.at("after.slot"), static_cast<long long>(TLS_OUT_OF_INDEXES));
    EXPECT_EQ(oReport.at("after.blocks"), 0);
    EXPECT_EQ(oReport.at("after.sparelists"), oReport.at("before.sparelists") + 1);
    EXPECT_EQ(oReport.at("after.spareblocks"),
              oReport.at("before.spareblocks") + oReport.at("expected.blocks"));
    EXPECT_EQ(oReport.at("final.state"), UtilitiesDllPerThreadStorage::kStorageNone);
}

TEST(ProcessExitTest, ExitingThreadWithoutABlockAdoptsTheFirstRegistered)
{
    const auto oReport = RunInChild(
        []
        {
            auto* poThreads = new ParkedThreads(2);
            Report("expected.blocks", static_cast<long long>(poThreads->FreeBlocks()));
            Report("before.sparelists",
                   static_cast<long long>(FixedBlockSizeMemoryPool::GetManagerSpareListCount()));
            Report("before.spareblocks",
                   static_cast<long long>(FixedBlockSizeMemoryPool::GetManagerSpareBlockCount()));
            ExitThroughTheHookOrder();
        });
    ASSERT_EQ(oReport.count("after.state"), 1u);
    EXPECT_EQ(oReport.at("engine.ownblock"), 0);
    EXPECT_EQ(oReport.at("engine.blocks"), 2);
    EXPECT_EQ(oReport.at("after.blocks"), 0);
    EXPECT_EQ(oReport.at("after.sparelists"), oReport.at("before.sparelists") + 1);
    EXPECT_EQ(oReport.at("after.spareblocks"),
              oReport.at("before.spareblocks") + oReport.at("expected.blocks"));
}

TEST(ProcessExitTest, RealExitCleansUpAfterTheEarlierLibraries)
{
    const auto oReport = RunInChild(
        []
        {
            {
                SharedPtr<int> p(new int(1));
            }
            new ParkedThreads(2);  // never destroyed: the threads outlive the exit
            platform::RegisterThreadExitHook(platform::kThreadExitOrderEngine, &NoThreadExit,
                                             &EngineProcessExit);
        });
    ASSERT_EQ(oReport.count("engine.state"), 1u);
    EXPECT_EQ(oReport.at("engine.state"), UtilitiesDllPerThreadStorage::kStorageReady);
    EXPECT_EQ(oReport.at("engine.blocks"), 3);
    ASSERT_EQ(oReport.count("final.state"), 1u);
    EXPECT_EQ(oReport.at("final.state"), UtilitiesDllPerThreadStorage::kStorageNone);
    EXPECT_EQ(oReport.at("final.slot"), static_cast<long long>(TLS_OUT_OF_INDEXES));
}

TEST(ProcessExitTest, AfterCleanUpStacksThrowOnceThenFallBackWhileCountBlocksAndCachesAreRefused)
{
    const auto oReport = RunInChild(
        []
        {
            {
                SharedPtr<int> p(new int(1));
            }
            ExitThroughTheHookOrder();
            int iThrows = 0;
            try
            {
                UtilitiesDllPerThreadStorage::GetExecutionContextStack();
            }
            catch (const ExceptionAccessPriorToInitialization&)
            {
                ++iThrows;
            }
            ExecutionContextStack& oFirst =
                UtilitiesDllPerThreadStorage::GetExecutionContextStack();
            ExecutionContextStack& oSecond =
                UtilitiesDllPerThreadStorage::GetExecutionContextStack();
            ConstraintExecutionContextStack& oConstraint =
                UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
            Report("stack.throws", iThrows);
            Report("stack.same", &oFirst == &oSecond);
            Report("stack.empty", oFirst.IsEmpty() && oConstraint.IsEmpty());
            Report("state", UtilitiesDllPerThreadStorage::GetStorageState());
            // Without a slot no block can be made, so no count block either; the
            // object stays the caller's.
            int iRefused = 0;
            int iObject = 2;
            try
            {
                SharedPtr<int> p(&iObject, false);
            }
            catch (const ExceptionAccessPriorToInitialization&)
            {
                ++iRefused;
            }
            Report("sharedptr.refused", iRefused);
            // The caches refuse every time, and the state stays as it is.
            int iCacheRefusals = 0;
            for (int i = 0; i < 2; ++i)
            {
                try
                {
                    UtilitiesDllPerThreadStorage::GetVDevmodePropertyBagCache();
                }
                catch (const ExceptionAccessPriorToInitialization&)
                {
                    ++iCacheRefusals;
                }
            }
            Report("cache.refusals", iCacheRefusals);
        });
    ASSERT_EQ(oReport.count("stack.throws"), 1u);
    EXPECT_EQ(oReport.at("stack.throws"), 1);
    EXPECT_EQ(oReport.at("stack.same"), 1);
    EXPECT_EQ(oReport.at("stack.empty"), 1);
    EXPECT_EQ(oReport.at("state"), UtilitiesDllPerThreadStorage::kStorageDegraded);
    EXPECT_EQ(oReport.at("sharedptr.refused"), 1);
    EXPECT_EQ(oReport.at("cache.refusals"), 2);
}

}  // namespace
