// Events over event counters and FIFOs: an unnamed event is an eventfd
// counter, a named one a FIFO; a signal is a count or a byte; waiting polls
// them; an auto-reset event is reset by draining it.
#include "platform/events/namedevent.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/sync/namedmutex.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace platform
{

namespace
{

constexpr DWORD s_cMaxWaitObjects = 64;

// One open event: one descriptor, read and written: an eventfd counter for
// an unnamed event, a FIFO opened for reading and writing (so that it never
// blocks and never sees an end) for a named one.
struct EventObject
{
    int iReadFd = -1;
    int iWriteFd = -1;
    bool fManualReset = false;
    bool fCounter = false;  ///< an eventfd: signalled by adding to its count

    ~EventObject()
    {
        if (iWriteFd >= 0 && iWriteFd != iReadFd)
            ::close(iWriteFd);
        if (iReadFd >= 0)
            ::close(iReadFd);
    }
};

class EventTable final
{
public:
    HANDLE Add(std::shared_ptr<EventObject> poEvent)
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        m_uiNext += 4;
        m_mapEvents.emplace(m_uiNext, std::move(poEvent));
        return HandleFromValue(static_cast<std::intptr_t>(m_uiNext));
    }

    std::shared_ptr<EventObject> Find(HANDLE hEvent) const
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        const auto it = m_mapEvents.find(reinterpret_cast<std::uintptr_t>(hEvent));
        return it == m_mapEvents.end() ? nullptr : it->second;
    }

    bool Remove(HANDLE hEvent)
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        return m_mapEvents.erase(reinterpret_cast<std::uintptr_t>(hEvent)) != 0;
    }

private:
    mutable std::mutex m_mtx;
    std::uintptr_t m_uiNext = 0x7E0000;  ///< handle numbers are never reused
    std::unordered_map<std::uintptr_t, std::shared_ptr<EventObject>> m_mapEvents;
};

EventTable& Events()
{
    static EventTable* const s_poTable = new EventTable();  // lives through exit
    return *s_poTable;
}

// The file name of an event name: upper-cased, UTF-8, every byte outside
// [A-Za-z0-9._-] written as %XX; a long name keeps its start and a hash.
std::string FileNameOf(std::u16string_view sName)
{
    std::string sEscaped = "event-" + EscapeForFileName(sName);
    if (sEscaped.size() > 200)
    {
        // The hash is of the upper-cased UTF-8 name, before escaping.
        std::uint64_t uiHash = 0xcbf29ce484222325ull;
        for (unsigned char c : Utf16ToUtf8(UpperCase(sName)))
            uiHash = (uiHash ^ c) * 0x100000001b3ull;
        char szHash[24];
        std::snprintf(szHash, sizeof szHash, "~%016llx", static_cast<unsigned long long>(uiHash));
        sEscaped = sEscaped.substr(0, 180) + szHash;
    }
    return sEscaped;
}

bool IsSignalled(const EventObject& oEvent)
{
    pollfd oPoll{oEvent.iReadFd, POLLIN, 0};
    return ::poll(&oPoll, 1, 0) == 1 && (oPoll.revents & POLLIN) != 0;
}

// Reads every byte there is; true when there was at least one.
bool Drain(const EventObject& oEvent)
{
    bool fAny = false;
    char abBuffer[64];
    while (true)
    {
        const ssize_t cbRead = ::read(oEvent.iReadFd, abBuffer, sizeof abBuffer);
        if (cbRead > 0)
        {
            // One read takes a counter's whole count.
            if (oEvent.fCounter)
                return true;
            fAny = true;
            continue;
        }
        if (cbRead < 0 && errno == EINTR)
            continue;
        return fAny;
    }
}

bool Signal(const EventObject& oEvent)
{
    if (oEvent.fCounter)
    {
        // A counter needs no look first: signals add up in its count, and the
        // one read that takes the event takes the whole count.
        const std::uint64_t uiOne = 1;
        ssize_t cbWritten;
        do
            cbWritten = ::write(oEvent.iWriteFd, &uiOne, sizeof uiOne);
        while (cbWritten < 0 && errno == EINTR);
        // A counter at its limit is signalled.
        return cbWritten == sizeof uiOne || (cbWritten < 0 && errno == EAGAIN);
    }
    // A FIFO that is signalled already stays as it is.
    if (IsSignalled(oEvent))
        return true;
    const char bSignal = 1;
    ssize_t cbWritten;
    do
        cbWritten = ::write(oEvent.iWriteFd, &bSignal, 1);
    while (cbWritten < 0 && errno == EINTR);
    return cbWritten == 1 || (cbWritten < 0 && errno == EAGAIN);  // a full FIFO is signalled
}

std::shared_ptr<EventObject> OpenNamed(std::u16string_view sName, bool fInitialState,
                                       bool& fExisted)
{
    const std::filesystem::path oFolder = GetRuntimeFolder();
    if (oFolder.empty())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::filesystem::path oPath = oFolder / FileNameOf(sName);
    if (::mkfifo(oPath.c_str(), 0600) != 0 && errno != EEXIST)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const int iFd = ::open(oPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    struct stat oStat;
    if (iFd < 0 || ::fstat(iFd, &oStat) != 0 || !S_ISFIFO(oStat.st_mode) ||
        oStat.st_uid != ::getuid())
    {
        if (iFd >= 0)
            ::close(iFd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto poEvent = std::make_shared<EventObject>();
    poEvent->iReadFd = iFd;
    poEvent->iWriteFd = iFd;
    // Every holder keeps a shared lock; one that gets the exclusive lock is the
    // only holder, so the event starts anew: stale signals of processes gone
    // are dropped.
    fExisted = ::flock(iFd, LOCK_EX | LOCK_NB) != 0;
    if (!fExisted)
    {
        Drain(*poEvent);
        if (fInitialState)
            Signal(*poEvent);
    }
    ::flock(iFd, LOCK_SH);
    return poEvent;
}

}  // namespace

HANDLE CreateEvent(bool fManualReset, bool fInitialState, std::u16string_view sName)
{
    std::shared_ptr<EventObject> poEvent;
    bool fExisted = false;
    if (sName.empty())
    {
        // One descriptor, and much cheaper to make and to close than a pipe:
        // objects that make several events each come and go often.
        const int iFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (iFd < 0)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        poEvent = std::make_shared<EventObject>();
        poEvent->iReadFd = iFd;
        poEvent->iWriteFd = iFd;
        poEvent->fCounter = true;
        if (fInitialState)
            Signal(*poEvent);
    }
    else
    {
        poEvent = OpenNamed(sName, fInitialState, fExisted);
        if (!poEvent)
            return nullptr;
    }
    poEvent->fManualReset = fManualReset;
    SetLastError(fExisted ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return Events().Add(std::move(poEvent));
}

bool SetEvent(HANDLE hEvent)
{
    const std::shared_ptr<EventObject> poEvent = Events().Find(hEvent);
    if (!poEvent)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return Signal(*poEvent);
}

bool ResetEvent(HANDLE hEvent)
{
    const std::shared_ptr<EventObject> poEvent = Events().Find(hEvent);
    if (!poEvent)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    Drain(*poEvent);
    return true;
}

DWORD WaitForEvents(DWORD nCount, const HANDLE* ahEvents, DWORD dwMilliseconds)
{
    if (nCount == 0 || nCount > s_cMaxWaitObjects || ahEvents == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<EventObject>> vpoEvents;
    std::vector<pollfd> voPoll;
    for (DWORD i = 0; i < nCount; ++i)
    {
        std::shared_ptr<EventObject> poEvent = Events().Find(ahEvents[i]);
        if (!poEvent)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        voPoll.push_back(pollfd{poEvent->iReadFd, POLLIN, 0});
        vpoEvents.push_back(std::move(poEvent));
    }
    const auto tmEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    while (true)
    {
        int iTimeout = -1;
        if (dwMilliseconds != INFINITE)
        {
            const auto msLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
                tmEnd - std::chrono::steady_clock::now());
            iTimeout = msLeft.count() < 0 ? 0 : static_cast<int>(msLeft.count());
        }
        for (pollfd& oPoll : voPoll)
            oPoll.revents = 0;
        const int iReady = ::poll(voPoll.data(), voPoll.size(), iTimeout);
        if (iReady < 0)
        {
            if (errno == EINTR)
                continue;
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        for (DWORD i = 0; i < nCount && iReady > 0; ++i)
        {
            if ((voPoll[i].revents & POLLIN) == 0)
                continue;
            // A manual-reset event stays signalled; an auto-reset one is taken
            // by the waiter that drains it (another may have been quicker).
            if (vpoEvents[i]->fManualReset || Drain(*vpoEvents[i]))
                return WAIT_OBJECT_0 + i;
        }
        if (iReady == 0 && iTimeout == 0)
            return WAIT_TIMEOUT;
    }
}

bool CloseEvent(HANDLE hEvent)
{
    if (!Events().Remove(hEvent))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

}  // namespace platform
