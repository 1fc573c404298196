// Named mutexes over robust process-shared pthread mutexes in shared memory.
//
// Each name is a file "mutex-<escaped upper-cased name>" in the runtime folder,
// holding one SharedMutexBlock. Every process that has the mutex open keeps a
// shared flock on the file. An opener that can lock the file exclusively is
// alone with it and sets the block up afresh; the process that closes it last
// (and so can turn its lock exclusive) removes the file. A name that nobody
// holds therefore starts anew, as a Windows object does once its last handle
// is closed. Both check that the file they locked is still the one of that name.
#include "platform/sync/namedmutex.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/paths/machineroot.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{

constexpr std::uint32_t kBlockMagic = 0x514D5458;  // "QMTX"
constexpr std::uint32_t kHandleMagic = 0x48444C4D;
constexpr int kOpenAttempts = 50;

struct SharedMutexBlock
{
    std::atomic<std::uint32_t> uiMagic;  // set last, once the mutex is initialised
    std::uint32_t uiVersion;
    pthread_mutex_t oMutex;
};

/// A mutex as this process has it open.
struct MutexObject
{
    std::string sFile;  // empty for an unnamed mutex
    int iFd;            // -1 for an unnamed mutex
    pid_t iPid;         // the process that opened it (a forked child inherits it)
    SharedMutexBlock* poBlock;
    int cHandles;
    // The thread of this process that owns the mutex (0: none) and how often.
    // Changed only by the owner while it owns the mutex.
    std::atomic<pid_t> iOwnerThread;
    int cOwned;
};

struct MutexHandle
{
    std::uint32_t uiMagic;
    MutexObject* poObject;
};

struct Registry
{
    std::mutex oMutex;
    std::set<HANDLE> oHandles;
    std::map<std::string, MutexObject*> oNamed;  // by file, for this process
    // Objects whose last handle went while a live thread still owned them; they
    // stay mapped for the life of the process.
    std::vector<MutexObject*> vpoRetained;
};

// Never destroyed: handles may be closed from exit-time clean-up.
Registry& GetRegistry()
{
    static Registry* const s_poRegistry = new Registry;
    return *s_poRegistry;
}

std::atomic<MutexWaitObserver> g_pfnObserver{nullptr};

bool InitializeBlock(SharedMutexBlock* poBlock)
{
    pthread_mutexattr_t oAttributes;
    pthread_mutexattr_init(&oAttributes);
    pthread_mutexattr_setpshared(&oAttributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&oAttributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&oAttributes, PTHREAD_MUTEX_RECURSIVE);
    const int iResult = pthread_mutex_init(&poBlock->oMutex, &oAttributes);
    pthread_mutexattr_destroy(&oAttributes);
    if (iResult != 0)
        return false;
    poBlock->uiVersion = 1;
    poBlock->uiMagic.store(kBlockMagic, std::memory_order_release);
    return true;
}

// A safe folder of ours: created with `mode` when missing; an existing one must
// be a real folder of this user.
bool EnsureOwnFolder(const std::filesystem::path& oFolder, mode_t mode)
{
    if (::mkdir(oFolder.c_str(), mode) == 0)
        return ::chmod(oFolder.c_str(), mode) == 0;
    if (errno != EEXIST)
        return false;
    struct stat oStat;
    return ::lstat(oFolder.c_str(), &oStat) == 0 && S_ISDIR(oStat.st_mode) &&
           oStat.st_uid == ::getuid();
}

std::string Hex64(std::uint64_t uiValue)
{
    char szBuffer[17];
    std::snprintf(szBuffer, sizeof szBuffer, "%016llx", static_cast<unsigned long long>(uiValue));
    return szBuffer;
}

std::uint64_t Fnv1a(const std::string& sText)
{
    std::uint64_t uiHash = 0xcbf29ce484222325ull;
    for (unsigned char c : sText)
    {
        uiHash ^= c;
        uiHash *= 0x100000001b3ull;
    }
    return uiHash;
}

// The file name of a mutex name: upper-cased, UTF-8, with every byte outside
// [A-Za-z0-9._-] written as %XX; long names keep a prefix and a hash.
std::string FileNameOf(std::u16string_view sName)
{
    std::string sEscaped = EscapeForFileName(sName);
    if (sEscaped.size() > 200)
        sEscaped = sEscaped.substr(0, 150) + "~" + Hex64(Fnv1a(sEscaped));
    return "mutex-" + sEscaped;
}

bool SameFile(int iFd, const std::string& sFile)
{
    struct stat oOpen;
    struct stat oNamed;
    return ::fstat(iFd, &oOpen) == 0 && oOpen.st_nlink > 0 && ::stat(sFile.c_str(), &oNamed) == 0 &&
           oOpen.st_dev == oNamed.st_dev && oOpen.st_ino == oNamed.st_ino;
}

// Opens (or creates) the shared block of a named mutex. On success the file
// is open with a shared flock and mapped. `fCreated` tells whether the mutex is
// new: no other process had it open, so its block is set up afresh (also over
// a block that processes which all ended left behind).
MutexObject* OpenNamed(const std::string& sFile, bool& fCreated)
{
    for (int iAttempt = 0; iAttempt < kOpenAttempts; ++iAttempt)
    {
        int iFd = ::open(sFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (iFd >= 0)
        {
            ::fchmod(iFd, 0666);  // whatever the umask: others may wait and release
        }
        else if (errno == EEXIST)
        {
            iFd = ::open(sFile.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (iFd < 0 && errno == ENOENT)
                continue;  // removed meanwhile
        }
        if (iFd < 0)
        {
            SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // Alone with the file (an exclusive lock is had at once): set it up.
        // Otherwise join the processes that hold it (the shared lock waits
        // only while one of them sets it up or removes it).
        fCreated = ::flock(iFd, LOCK_EX | LOCK_NB) == 0;
        if (!fCreated && ::flock(iFd, LOCK_SH) != 0)
        {
            ::close(iFd);
            continue;
        }
        if (!SameFile(iFd, sFile))
        {
            ::close(iFd);
            continue;  // removed by its last closer: start again
        }
        struct stat oStat;
        bool fOk = ::fstat(iFd, &oStat) == 0;
        if (fOk && static_cast<std::size_t>(oStat.st_size) != sizeof(SharedMutexBlock))
            fOk = fCreated && ::ftruncate(iFd, sizeof(SharedMutexBlock)) == 0;
        void* pvMap = fOk ? ::mmap(nullptr, sizeof(SharedMutexBlock), PROT_READ | PROT_WRITE,
                                   MAP_SHARED, iFd, 0)
                          : MAP_FAILED;
        if (pvMap == MAP_FAILED)
        {
            ::close(iFd);
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        auto* poBlock = static_cast<SharedMutexBlock*>(pvMap);
        if (fCreated)
        {
            poBlock->uiMagic.store(0, std::memory_order_relaxed);
            const bool fInitialized = InitializeBlock(poBlock);
            // Exclusive to shared; a newcomer that finds the file free in
            // between sets it up once more, before anyone can have used it.
            if (!fInitialized || ::flock(iFd, LOCK_SH) != 0 || !SameFile(iFd, sFile))
            {
                ::munmap(pvMap, sizeof(SharedMutexBlock));
                ::close(iFd);
                if (!fInitialized)
                {
                    SetLastError(ERROR_INVALID_HANDLE);
                    return nullptr;
                }
                continue;
            }
        }
        else if (poBlock->uiMagic.load(std::memory_order_acquire) != kBlockMagic)
        {
            ::munmap(pvMap, sizeof(SharedMutexBlock));
            ::close(iFd);
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return new MutexObject{sFile, iFd, ::getpid(), poBlock, 0, {0}, 0};
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

MutexObject* OpenUnnamed()
{
    void* pvMap = ::mmap(nullptr, sizeof(SharedMutexBlock), PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (pvMap == MAP_FAILED)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* poBlock = static_cast<SharedMutexBlock*>(pvMap);
    if (!InitializeBlock(poBlock))
    {
        ::munmap(pvMap, sizeof(SharedMutexBlock));
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return new MutexObject{std::string(), -1, ::getpid(), poBlock, 0, {0}, 0};
}

// A wait succeeded: the calling thread owns the mutex. Whoever owned it before
// in this process cannot any more (an owner that ended abandoned it).
void NoteOwned(MutexObject* poObject)
{
    const pid_t iSelf = ::gettid();
    if (poObject->iOwnerThread.load() == iSelf)
    {
        ++poObject->cOwned;
        return;
    }
    poObject->cOwned = 1;
    poObject->iOwnerThread.store(iSelf);
}

// The last handle of this process is gone. Runs under the registry's lock.
void CloseObject(Registry& oRegistry, MutexObject* poObject)
{
    const pid_t iOwner = poObject->iOwnerThread.load();
    if (iOwner != 0 && ::tgkill(::getpid(), iOwner, 0) == 0)
    {
        // A thread of this process still owns it: unmapping a held robust mutex
        // would break the thread's list of held mutexes. Keep the mapping (and
        // the file) for the life of the process. A thread that has just ended
        // can still answer here for a moment, so this also happens after an
        // owner's exit.
        oRegistry.vpoRetained.push_back(poObject);
        return;
    }
    ::munmap(poObject->poBlock, sizeof(SharedMutexBlock));
    if (poObject->iFd >= 0)
    {
        if (::flock(poObject->iFd, LOCK_EX | LOCK_NB) == 0 &&
            SameFile(poObject->iFd, poObject->sFile))
            ::unlink(poObject->sFile.c_str());  // nobody else has it open
        ::close(poObject->iFd);
    }
    delete poObject;
}

MutexHandle* CheckHandle(HANDLE hMutex)
{
    Registry& oRegistry = GetRegistry();
    std::lock_guard<std::mutex> oLock(oRegistry.oMutex);
    if (hMutex == nullptr || oRegistry.oHandles.count(hMutex) == 0)
        return nullptr;
    auto* poHandle = static_cast<MutexHandle*>(hMutex);
    return poHandle->uiMagic == kHandleMagic ? poHandle : nullptr;
}

}  // namespace

std::filesystem::path GetRuntimeFolder()
{
    std::filesystem::path oBase;
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    struct stat oStat;
    if (pszRuntime != nullptr && pszRuntime[0] == '/' && ::stat(pszRuntime, &oStat) == 0 &&
        S_ISDIR(oStat.st_mode) && oStat.st_uid == ::getuid())
        oBase = std::filesystem::path(pszRuntime) / "qdriver";
    else
        oBase = "/tmp/qdriver-" + std::to_string(::getuid());
    if (!EnsureOwnFolder(oBase, 0711))
        return {};
    const std::filesystem::path oRoot = GetMachineRoot();
    if (oRoot.empty())
        return {};
    std::filesystem::path oFolder = oBase / Hex64(Fnv1a(oRoot.native()));
    if (!EnsureOwnFolder(oFolder, 0711))
        return {};
    return oFolder;
}

HANDLE CreateMutex(std::u16string_view sName, bool fInitialOwner)
{
    MutexObject* poObject = nullptr;
    bool fCreated = true;
    Registry& oRegistry = GetRegistry();
    std::unique_lock<std::mutex> oLock(oRegistry.oMutex);
    if (sName.empty())
    {
        poObject = OpenUnnamed();
    }
    else
    {
        const std::filesystem::path oFolder = GetRuntimeFolder();
        if (oFolder.empty())
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        const std::string sFile = (oFolder / FileNameOf(sName)).native();
        auto it = oRegistry.oNamed.find(sFile);
        if (it != oRegistry.oNamed.end() && it->second->iPid == ::getpid())
        {
            poObject = it->second;
            fCreated = false;
        }
        else
        {
            // An entry of the parent process (after fork) is not reused: its
            // file lock belongs to the parent.
            poObject = OpenNamed(sFile, fCreated);
            if (poObject != nullptr)
                oRegistry.oNamed[sFile] = poObject;
        }
    }
    if (poObject == nullptr)
        return nullptr;
    auto* poHandle = new MutexHandle{kHandleMagic, poObject};
    ++poObject->cHandles;
    oRegistry.oHandles.insert(poHandle);
    oLock.unlock();

    if (fInitialOwner && fCreated)
        WaitForMutex(poHandle, INFINITE);
    SetLastError(fCreated ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return poHandle;
}

DWORD WaitForMutex(HANDLE hMutex, DWORD dwMilliseconds)
{
    MutexHandle* poHandle = CheckHandle(hMutex);
    DWORD dwResult = WAIT_FAILED;
    if (poHandle == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    else
    {
        MutexObject* poObject = poHandle->poObject;
        pthread_mutex_t* poMutex = &poObject->poBlock->oMutex;
        int iResult;
        if (dwMilliseconds == 0)
        {
            iResult = pthread_mutex_trylock(poMutex);
        }
        else if (dwMilliseconds == INFINITE)
        {
            iResult = pthread_mutex_lock(poMutex);
        }
        else
        {
            struct timespec oDeadline;
            clock_gettime(CLOCK_MONOTONIC, &oDeadline);
            oDeadline.tv_sec += dwMilliseconds / 1000;
            oDeadline.tv_nsec += static_cast<long>(dwMilliseconds % 1000) * 1000000L;
            if (oDeadline.tv_nsec >= 1000000000L)
            {
                oDeadline.tv_sec += 1;
                oDeadline.tv_nsec -= 1000000000L;
            }
            iResult = pthread_mutex_clocklock(poMutex, CLOCK_MONOTONIC, &oDeadline);
        }
        switch (iResult)
        {
            case 0:
                NoteOwned(poObject);
                dwResult = WAIT_OBJECT_0;
                break;
            case EOWNERDEAD:
                pthread_mutex_consistent(poMutex);
                NoteOwned(poObject);
                dwResult = WAIT_ABANDONED;
                break;
            case EBUSY:
            case ETIMEDOUT:
                dwResult = WAIT_TIMEOUT;
                break;
            default:
                SetLastError(ERROR_INVALID_HANDLE);
                dwResult = WAIT_FAILED;
                break;
        }
    }
    if (MutexWaitObserver pfnObserver = g_pfnObserver.load())
        pfnObserver(hMutex, dwMilliseconds, dwResult);
    return dwResult;
}

bool ReleaseMutex(HANDLE hMutex)
{
    MutexHandle* poHandle = CheckHandle(hMutex);
    if (poHandle == nullptr)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    MutexObject* poObject = poHandle->poObject;
    const bool fLast = poObject->iOwnerThread.load() == ::gettid() && poObject->cOwned == 1;
    if (fLast)
        poObject->iOwnerThread.store(0);  // before the unlock: a new owner may come at once
    if (pthread_mutex_unlock(&poObject->poBlock->oMutex) != 0)
    {
        if (fLast)
            poObject->iOwnerThread.store(::gettid());
        SetLastError(ERROR_NOT_OWNER);
        return false;
    }
    if (!fLast && poObject->iOwnerThread.load() == ::gettid())
        --poObject->cOwned;
    return true;
}

bool CloseMutex(HANDLE hMutex)
{
    Registry& oRegistry = GetRegistry();
    std::lock_guard<std::mutex> oLock(oRegistry.oMutex);
    if (hMutex == nullptr || oRegistry.oHandles.erase(hMutex) == 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto* poHandle = static_cast<MutexHandle*>(hMutex);
    MutexObject* poObject = poHandle->poObject;
    poHandle->uiMagic = 0;
    delete poHandle;
    if (--poObject->cHandles > 0)
        return true;
    if (poObject->iPid != ::getpid())
        return true;  // inherited from the parent: its file lock is the parent's
    if (!poObject->sFile.empty())
        oRegistry.oNamed.erase(poObject->sFile);
    CloseObject(oRegistry, poObject);
    return true;
}

void SetMutexWaitObserverForTesting(MutexWaitObserver pfnObserver)
{
    g_pfnObserver.store(pfnObserver);
}

}  // namespace platform
