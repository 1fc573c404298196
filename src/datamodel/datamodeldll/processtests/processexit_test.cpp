// The exit clean-up of the core library, with threads that never ended.
#include "datamodel/attributes/featureid.h"
#include "datamodel/datamodeldll/coredllperthreadstorage.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using namespace DataModelIds;

TEST(CoreDllProcessExitTest, BlocksOfLiveThreadsAreMergedAndFreed)
{
    // Three threads make their blocks and wait; this thread never makes one.
    std::mutex oMutex;
    std::condition_variable oChanged;
    int nReady = 0;
    bool fRelease = false;
    std::vector<std::thread> voThreads;
    voThreads.reserve(3);
    for (int i = 0; i < 3; ++i)
    {
        voThreads.emplace_back(
            [&]
            {
                // Each thread has pooled objects out when its block goes.
                auto* poHeld = new FeatureId(FEAT_MEDIA_COL);
                static_cast<void>(FeatureId(CVString(u"media-col")).GetUniqueName());
                std::unique_lock<std::mutex> oLock(oMutex);
                ++nReady;
                oChanged.notify_all();
                oChanged.wait(oLock, [&] { return fRelease; });
                static_cast<void>(poHeld);  // its block stays with the chunk it came from
            });
    }
    {
        std::unique_lock<std::mutex> oLock(oMutex);
        oChanged.wait(oLock, [&] { return nReady == 3; });
    }
    ASSERT_EQ(CoreDllPerThreadStorage::PeekCallingThreadBlock(), nullptr);
    ASSERT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), 3u);
    ASSERT_EQ(CoreDllPerThreadStorage::GetCoreDllTlsIndex(), 0u);

    CoreDllPerThreadStorage::CleanUpDueToDllProcessDetach();
    EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), 0u);
    EXPECT_EQ(CoreDllPerThreadStorage::PeekCallingThreadBlock(), nullptr);
    EXPECT_EQ(CoreDllPerThreadStorage::GetCoreDllTlsIndex(), TLS_OUT_OF_INDEXES);

    // Once released, the clean-up does nothing, and ending threads free nothing.
    CoreDllPerThreadStorage::CleanUpDueToDllProcessDetach();
    {
        const std::lock_guard<std::mutex> oLock(oMutex);
        fRelease = true;
    }
    oChanged.notify_all();
    for (std::thread& oThread : voThreads)
        oThread.join();
    EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), 0u);
}

}  // namespace
