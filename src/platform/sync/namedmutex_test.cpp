// Named mutexes between threads and between processes.
#include "platform/sync/namedmutex.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform
{
namespace
{

// A name of this process alone, so that parallel test programs never meet.
std::u16string UniqueName(const char* pszPurpose)
{
    // The process id is read when the name is made. The tests build it before the fork and let the
    // child capture the string; made in the child, it would name another mutex.
    return Utf8ToUtf16("QdTest-" + std::string(pszPurpose) + "-" + std::to_string(getpid()));
}

// A child process that talks to the test over two pipes.
class Child
{
public:
    template <class Body>
    explicit Child(Body fnBody)
    {
        // aiDown carries bytes from parent to child, aiUp from child to parent; index 0 is the
        // read end and index 1 the write end.
        int aiDown[2];
        int aiUp[2];
        EXPECT_EQ(pipe(aiDown), 0);
        EXPECT_EQ(pipe(aiUp), 0);
        m_iPid = fork();
        if (m_iPid == 0)
        {
            // Each side drops the ends it does not use. A side that kept a copy of the write end
            // it reads from would not see end of file when the other side is gone.
            close(aiDown[1]);
            close(aiUp[0]);
            m_iRead = aiDown[0];
            m_iWrite = aiUp[1];
            // The body runs inside the constructor, and _exit keeps the child from returning into
            // the test and from running destructors or exit handlers copied from the parent.
            _exit(fnBody(*this));
        }
        close(aiDown[0]);
        close(aiUp[1]);
        m_iRead = aiUp[0];
        m_iWrite = aiDown[1];
    }
    // The pipes are closed before the wait, so that a child blocked in Receive, for example after
    // a failed ASSERT in the parent, reads end of file and can finish.
    ~Child()
    {
        close(m_iRead);
        close(m_iWrite);
        if (m_iPid > 0)
            Wait();
    }
    // In the child a failed expectation is recorded in the child's memory alone; the parent learns
    // of trouble there through the exit code.
    void Send(char c) { EXPECT_EQ(write(m_iWrite, &c, 1), 1); }
    // Blocks for one byte. End of file or an error gives '\0', so a child that ends early fails
    // the parent's check for its letter instead of hanging it.
    char Receive()
    {
        char c = 0;
        return read(m_iRead, &c, 1) == 1 ? c : '\0';
    }
    /// The child's exit code.
    int Wait()
    {
        int iStatus = 0;
        waitpid(m_iPid, &iStatus, 0);
        // Marks the child as reaped, so the destructor does not wait a second time.
        m_iPid = -1;
        // A child ended by a signal gives -1, which cannot pass for the expected 0.
        return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }

private:
    pid_t m_iPid = -1;
    int m_iRead = -1;
    int m_iWrite = -1;
};

TEST(NamedMutexTest, TimesOutWhileAnotherProcessOwnsIt)
{
    const std::u16string sName = UniqueName("timeout");
    HANDLE hMutex = CreateMutex(sName, false);
    ASSERT_NE(hMutex, nullptr);
    Child oChild(
        [&](Child& oSelf)
        {
            HANDLE hChild = CreateMutex(sName, false);
            if (hChild == nullptr || WaitForMutex(hChild, INFINITE) != WAIT_OBJECT_0)
                return 1;
            // Sent after ownership is gained, so the parent's waits are sure to meet an owned
            // mutex.
            oSelf.Send('L');
            oSelf.Receive();  // until the parent has seen its time-outs
            const bool fReleased = ReleaseMutex(hChild);
            CloseMutex(hChild);
            return fReleased ? 0 : 2;
        });
    ASSERT_EQ(oChild.Receive(), 'L');
    EXPECT_EQ(WaitForMutex(hMutex, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMutex(hMutex, 30), WAIT_TIMEOUT);
    oChild.Send('Q');
    // The bound of 10 seconds turns a release that never arrives into a failure rather than a
    // hang.
    EXPECT_EQ(WaitForMutex(hMutex, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(hMutex));
    EXPECT_EQ(oChild.Wait(), 0);
    EXPECT_TRUE(CloseMutex(hMutex));
}

TEST(NamedMutexTest, OwnerProcessThatEndsAbandonsIt)
{
    const std::u16string sName = UniqueName("abandoned");
    HANDLE hMutex = CreateMutex(sName, false);
    ASSERT_NE(hMutex, nullptr);
    {
        // The child ends without releasing or closing, and exit code 0 says that it did own the
        // mutex.
        Child oChild(
            [&](Child&)
            {
                HANDLE hChild = CreateMutex(sName, false);
                return hChild != nullptr && WaitForMutex(hChild, INFINITE) == WAIT_OBJECT_0 ? 0 : 1;
            });
        ASSERT_EQ(oChild.Wait(), 0);
    }
    EXPECT_EQ(WaitForMutex(hMutex, 5000), WAIT_ABANDONED);
    // Abandoned and now owned: a normal mutex again once released.
    EXPECT_TRUE(ReleaseMutex(hMutex));
    // WAIT_OBJECT_0 here shows that the abandonment is reported once and not at each later wait.
    EXPECT_EQ(WaitForMutex(hMutex, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(hMutex));
    EXPECT_TRUE(CloseMutex(hMutex));
}

TEST(NamedMutexTest, OwnerThreadThatEndsAbandonsIt)
{
    HANDLE hMutex = CreateMutex(UniqueName("thread"), false);
    ASSERT_NE(hMutex, nullptr);
    DWORD dwThreadResult = WAIT_FAILED;
    // The join makes sure that the owner has ended before this thread waits; both use the same
    // handle, since ownership belongs to the thread.
    std::thread([&] { dwThreadResult = WaitForMutex(hMutex, INFINITE); }).join();
    EXPECT_EQ(dwThreadResult, WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMutex(hMutex, 5000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(hMutex));
    EXPECT_TRUE(CloseMutex(hMutex));
}

TEST(NamedMutexTest, OwnerMayWaitAgainAndOnlyTheOwnerReleases)
{
    HANDLE hMutex = CreateMutex(UniqueName("recursive"), false);
    ASSERT_NE(hMutex, nullptr);
    EXPECT_EQ(WaitForMutex(hMutex, 0), WAIT_OBJECT_0);
    // The second wait raises the count to 2; a mutex that was not recursive would block here for
    // good.
    EXPECT_EQ(WaitForMutex(hMutex, INFINITE), WAIT_OBJECT_0);

    bool fOtherReleased = true;
    DWORD dwOtherError = 0;
    DWORD dwOtherWait = 0;
    std::thread(
        [&]
        {
            fOtherReleased = ReleaseMutex(hMutex);
            // Read in the same thread and before the next wait, which could change the last error.
            dwOtherError = GetLastError();
            dwOtherWait = WaitForMutex(hMutex, 0);
        })
        .join();
    EXPECT_FALSE(fOtherReleased);
    EXPECT_EQ(dwOtherError, static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_EQ(dwOtherWait, WAIT_TIMEOUT);

    EXPECT_TRUE(ReleaseMutex(hMutex));
    // Two releases undo the two waits; the third finds the count at zero and no owner.
    EXPECT_TRUE(ReleaseMutex(hMutex));
    EXPECT_FALSE(ReleaseMutex(hMutex));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_TRUE(CloseMutex(hMutex));
}

TEST(NamedMutexTest, NamesCompareWithoutRegardToCase)
{
    const std::u16string sName = UniqueName("case");
    HANDLE hFirst = CreateMutex(sName, true);
    ASSERT_NE(hFirst, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE hSecond = CreateMutex(UpperCase(sName), true);  // not owned: it existed
    ASSERT_NE(hSecond, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    DWORD dwOther = 0;
    std::thread([&] { dwOther = WaitForMutex(hSecond, 0); }).join();
    EXPECT_EQ(dwOther, WAIT_TIMEOUT);  // the first handle's creator owns it
    EXPECT_TRUE(ReleaseMutex(hFirst));
    // Fails because the second CreateMutex, although asked for ownership, added nothing to the
    // count of 1.
    EXPECT_FALSE(ReleaseMutex(hFirst));
    EXPECT_TRUE(CloseMutex(hFirst));
    EXPECT_TRUE(CloseMutex(hSecond));
}

TEST(NamedMutexTest, UnnamedMutexesAreDistinct)
{
    HANDLE hFirst = CreateMutex(u"", false);
    HANDLE hSecond = CreateMutex(u"", false);
    ASSERT_NE(hFirst, nullptr);
    ASSERT_NE(hSecond, nullptr);
    EXPECT_EQ(WaitForMutex(hFirst, 0), WAIT_OBJECT_0);
    DWORD dwOther = 0;
    // Success from another thread, while this one owns hFirst, shows that the two handles are not
    // one mutex.
    std::thread([&] { dwOther = WaitForMutex(hSecond, 0); }).join();
    EXPECT_EQ(dwOther, WAIT_OBJECT_0);  // and abandoned by that thread
    EXPECT_EQ(WaitForMutex(hSecond, 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(hSecond));
    EXPECT_TRUE(ReleaseMutex(hFirst));
    EXPECT_TRUE(CloseMutex(hFirst));
    EXPECT_TRUE(CloseMutex(hSecond));
}

TEST(NamedMutexTest, BadHandlesFailWithInvalidHandle)
{
    int iNotAHandle = 0;
    HANDLE hClosed = CreateMutex(UniqueName("closed"), false);
    ASSERT_TRUE(CloseMutex(hClosed));
    // Null, the address of an ordinary variable, a handle already closed and the invalid value
    // must all be told from open handles.
    for (HANDLE hBad : {static_cast<HANDLE>(nullptr), static_cast<HANDLE>(&iNotAHandle), hClosed,
                        INVALID_HANDLE_VALUE})
    {
        SetLastError(0);
        EXPECT_EQ(WaitForMutex(hBad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(ReleaseMutex(hBad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(CloseMutex(hBad));
    }
}

TEST(NamedMutexTest, SharedFileGrantsWaitingAndReleasingAndGoesWithTheLastHandle)
{
    const std::u16string sName = UniqueName("MODE");
    const std::filesystem::path oFolder = GetRuntimeFolder();
    ASSERT_FALSE(oFolder.empty());
    // The file name holds the upper-cased name: with process id 1234 it is mutex-QDTEST-MODE-1234.
    const std::filesystem::path oFile = oFolder / ("mutex-" + Utf16ToUtf8(UpperCase(sName)));

    struct stat oStat;
    ASSERT_EQ(stat(oFolder.c_str(), &oStat), 0);
    // The mask drops the file type bits and keeps the permission and special bits; 0711 lets
    // others pass through the folder without listing it.
    EXPECT_EQ(oStat.st_mode & 07777, 0711u);
    EXPECT_EQ(stat(oFolder.parent_path().c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_mode & 07777, 0711u);

    HANDLE hFirst = CreateMutex(sName, false);
    HANDLE hSecond = CreateMutex(sName, false);
    ASSERT_EQ(stat(oFile.c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_mode & 07777, 0666u);  // read and write for waiting, nothing else
    EXPECT_TRUE(CloseMutex(hFirst));
    // One handle is still open, so the file must stay.
    EXPECT_EQ(stat(oFile.c_str(), &oStat), 0);
    EXPECT_TRUE(CloseMutex(hSecond));
    EXPECT_NE(stat(oFile.c_str(), &oStat), 0);
}

TEST(NamedMutexTest, ObserverSeesEveryWait)
{
    // Static, because the observer is a plain function pointer and its lambda can capture nothing.
    static int s_cWaits;
    static DWORD s_dwLastResult;
    s_cWaits = 0;
    SetMutexWaitObserverForTesting(
        [](HANDLE, DWORD, DWORD dwResult)
        {
            ++s_cWaits;
            s_dwLastResult = dwResult;
        });
    HANDLE hMutex = CreateMutex(u"", false);
    WaitForMutex(hMutex, 0);
    WaitForMutex(nullptr, 0);
    SetMutexWaitObserverForTesting(nullptr);
    WaitForMutex(hMutex, 0);
    // The valid and the null handle were observed; the third wait came after the observer was
    // removed.
    EXPECT_EQ(s_cWaits, 2);
    EXPECT_EQ(s_dwLastResult, WAIT_FAILED);
    // Two releases for the two waits on hMutex that gained it.
    ReleaseMutex(hMutex);
    ReleaseMutex(hMutex);
    CloseMutex(hMutex);
}

}  // namespace
}  // namespace platform
