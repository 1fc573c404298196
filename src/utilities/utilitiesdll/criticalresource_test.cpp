// The recursive process-local locks, held for a scope, and the contention
// report.
#include "utilities/utilitiesdll/criticalresource.h"

#include "platform/testing/recordingpresenter.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace
{

// Tells whether a thread other than the caller could enter the lock now. The try runs on a new
// thread because the lock is recursive: tried by its holder, it would succeed and prove nothing. A
// successful try is undone on that same thread, since ownership belongs to the thread that
// entered.
bool FreeForAnotherThread(platform::CriticalSection& oSection)
{
    bool fEntered = false;
    std::thread(
        [&]
        {
            fEntered = platform::TryEnterCriticalSection(oSection);
            if (fEntered)
                platform::LeaveCriticalSection(oSection);
        })
        .join();
    return fEntered;
}

TEST(CriticalResourceTest, HolderTakesItAgainWithoutBlocking)
{
    CriticalResource oResource(u"TextResourceLoaderResource");
    {
        OwnedCriticalResource oOuter(oResource, __FILE__, __LINE__, false);
        {
            // The empty u literal joins with `__FILE__` into one char16_t string, so this passes
            // the file name in the wide form and the outer holder in the narrow one.
            OwnedCriticalResource oInner(oResource, u"" __FILE__, __LINE__, false);
            oResource.acquireOwnership(false);
            EXPECT_FALSE(FreeForAnotherThread(oResource.GetCriticalSection()));
            oResource.releaseOwnership();
        }
        // Two of the three entries have been undone here; the outer one must still keep other
        // threads out.
        EXPECT_FALSE(FreeForAnotherThread(oResource.GetCriticalSection()));
    }
    EXPECT_TRUE(FreeForAnotherThread(oResource.GetCriticalSection()));
    EXPECT_TRUE(oResource.getDebugDisplayName().IsEmpty());  // the name is not kept
}

TEST(CriticalResourceTest, ExceptionLeavingTheScopeReleasesTheLock)
{
    CriticalResource oResource(u"CabCompressedBuffer");
    EXPECT_THROW(
        {
            OwnedCriticalResource oHeld(oResource, __FILE__, __LINE__, false);
            throw std::runtime_error("leaves the scope");
        },
        std::runtime_error);
    EXPECT_TRUE(FreeForAnotherThread(oResource.GetCriticalSection()));
}

TEST(CriticalResourceTest, StaticLockIsHeldTheSameWay)
{
    static StaticLibCriticalResource s_oLock;  // zero-filled, as globals are
    s_oLock.Initialize();
    {
        OwnedCriticalResource oOuter(s_oLock, __FILE__, __LINE__, false);
        OwnedCriticalResource oInner(s_oLock, __FILE__, __LINE__, true);
        EXPECT_FALSE(FreeForAnotherThread(s_oLock.GetCriticalSection()));
    }
    EXPECT_TRUE(FreeForAnotherThread(s_oLock.GetCriticalSection()));
    s_oLock.Delete();
}

TEST(CriticalResourceTest, ContentionIsReportedOnlyWhenTheLockIsBusy)
{
    // The presenter is not handed to the lock; its existence during the test is enough for the
    // boxes to be recorded.
    platform::RecordingPresenter oPresenter;
    CriticalResource oResource(u"PrinterPortCaches");

    // Free, or held by the asking thread: no box.
    oResource.acquireOwnership(true);
    oResource.acquireOwnership(true);
    oResource.releaseOwnership();
    oResource.releaseOwnership();
    EXPECT_EQ(oPresenter.GetBoxCount(), 0u);

    // Busy: one box, then the wait.
    oResource.acquireOwnership(false);
    // Atomic because this thread reads it while the waiter may be writing it.
    std::atomic<bool> fAcquired{false};
    std::thread oWaiter(
        [&]
        {
            OwnedCriticalResource oHeld(oResource, __FILE__, __LINE__, true);
            fAcquired = true;
        });
    // Waits for the box for at most 2000 sleeps of 5 ms, about ten seconds, so a missing report
    // fails the test instead of hanging it.
    for (int i = 0; i < 2000 && oPresenter.GetBoxCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(fAcquired);
    // Must come before the join: the waiter cannot finish while this thread holds the lock.
    oResource.releaseOwnership();
    oWaiter.join();
    EXPECT_TRUE(fAcquired);

    const auto voBoxes = oPresenter.GetBoxes();
    // Stops the test here if the count is wrong, because the lines below index the first box.
    ASSERT_EQ(voBoxes.size(), 1u);
    EXPECT_EQ(voBoxes[0].hOwner, nullptr);
    EXPECT_EQ(voBoxes[0].sText, u"Thread contention encountered for this resource. Just an FYI.");
    // The debug box marks the caption with the kind of process.
    EXPECT_EQ(voBoxes[0].sCaption.rfind(u"CriticalResource. (", 0), 0u);
    EXPECT_EQ(voBoxes[0].uiFlags & MB_TASKMODAL, MB_TASKMODAL);
}

}  // namespace
