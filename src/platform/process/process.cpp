// Processes over /proc and pidfds; program start through posix_spawn.
#include "platform/process/process.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/files/file.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// SpawnResolved hands this list on unchanged: a started program gets the environment of this
// process.
extern char** environ;

namespace platform
{
namespace
{

// waitid's id type for a pidfd (the kernel's number; not in every libc).
constexpr int s_iPidfdIdType = 3;

// The pidfd calls, straight to the kernel (the C library's header for them
// is not usable from C++ here).
int OpenPidfd(pid_t iPid)
{
    // Answers a new descriptor that the caller must close, or -1 with the reason in errno.
    return static_cast<int>(::syscall(SYS_pidfd_open, iPid, 0u));
}

// Signal 0 delivers nothing and only tells whether the process can still be signalled;
// GetProcessExeFile relies on that. Answers 0, or -1 with errno.
int SignalPidfd(int iPidfd, int iSignal)
{
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, iPidfd, iSignal, nullptr, 0u));
}

// What the kernel says of one process in /proc.
struct ProcFacts
{
    // Stays false when the stat entry cannot be read or has no name in parentheses, which is how a
    // process that is gone shows itself.
    bool fExists = false;
    bool fEnded = false;  // a zombie or dead entry
    DWORD dwParent = 0;
    std::string sComm;
    std::uint32_t uiRealUid = 0;
    std::uint32_t uiEffectiveUid = 0;
    // While false the two ids above mean nothing; their zeros must not be taken for root's.
    bool fUidsKnown = false;
};

// Files in /proc report a size of zero, so the text is read to its end instead of by size. One
// that cannot be opened gives an empty string, which the callers treat as no facts.
std::string ReadSmallFile(const std::string& sPath)
{
    std::ifstream oIn(sPath, std::ios::binary);
    if (!oIn)
        return {};
    std::ostringstream oText;
    oText << oIn.rdbuf();
    return oText.str();
}

ProcFacts ReadProcFacts(pid_t iPid)
{
    ProcFacts oFacts;
    const std::string sBase = "/proc/" + std::to_string(iPid);
    const std::string sStat = ReadSmallFile(sBase + "/stat");
    // The name stands in parentheses but may itself hold blanks and parentheses, so it runs from
    // the first "(" to the last ")". "42 (a) b) S 7" gives the name "a) b", the state S and the
    // parent 7.
    const std::size_t uOpen = sStat.find('(');
    const std::size_t uClose = sStat.rfind(')');
    if (uOpen == std::string::npos || uClose == std::string::npos || uClose < uOpen)
        return oFacts;
    oFacts.fExists = true;
    oFacts.sComm = sStat.substr(uOpen + 1, uClose - uOpen - 1);
    char chState = '?';
    unsigned long ulParent = 0;
    // Scanning starts behind the name, where the fields are separated by blanks again. If the
    // parent is missing it stays 0.
    if (std::sscanf(sStat.c_str() + uClose + 1, " %c %lu", &chState, &ulParent) >= 1)
        oFacts.fEnded = chState == 'Z' || chState == 'X' || chState == 'x';
    oFacts.dwParent = static_cast<DWORD>(ulParent);
    const std::string sStatus = ReadSmallFile(sBase + "/status");
    const std::size_t uUid = sStatus.find("\nUid:");
    unsigned long ulReal = 0;
    unsigned long ulEffective = 0;
    // The line lists the real id and then the effective one; 5 is the length of "\nUid:". Both
    // must be read for the ids to count as known.
    if (uUid != std::string::npos &&
        std::sscanf(sStatus.c_str() + uUid + 5, " %lu %lu", &ulReal, &ulEffective) == 2)
    {
        oFacts.uiRealUid = static_cast<std::uint32_t>(ulReal);
        oFacts.uiEffectiveUid = static_cast<std::uint32_t>(ulEffective);
        oFacts.fUidsKnown = true;
    }
    return oFacts;
}

// Both ids must be the caller's effective one, so a program running under a changed identity is
// not taken for the caller's own. Unknown ids answer false.
bool IsOfCallingUser(const ProcFacts& oFacts)
{
    const std::uint32_t uiMe = static_cast<std::uint32_t>(::geteuid());
    return oFacts.fUidsKnown && oFacts.uiRealUid == uiMe && oFacts.uiEffectiveUid == uiMe;
}

// The file name of the executable of a process; empty when it cannot be read
// (another user's process, a kernel thread, an ended one).
std::string ReadExeFileName(pid_t iPid)
{
    // readlink writes no terminating zero, so the length comes from its result alone.
    std::array<char, 4096> achTarget{};
    const std::string sLink = "/proc/" + std::to_string(iPid) + "/exe";
    const ssize_t cch = ::readlink(sLink.c_str(), achTarget.data(), achTarget.size() - 1);
    if (cch <= 0)
        return {};
    std::string sTarget(achTarget.data(), static_cast<std::size_t>(cch));
    // The kernel adds this ending once the program's file has been removed or replaced. It is cut
    // off so that the process is still found under its usual name.
    static constexpr std::string_view s_sDeleted = " (deleted)";
    if (sTarget.size() > s_sDeleted.size() &&
        sTarget.compare(sTarget.size() - s_sDeleted.size(), s_sDeleted.size(), s_sDeleted) == 0)
        sTarget.resize(sTarget.size() - s_sDeleted.size());
    const std::size_t uSlash = sTarget.rfind('/');
    return uSlash == std::string::npos ? sTarget : sTarget.substr(uSlash + 1);
}

// One open handle: the pidfd pins its process.
struct HandleEntry
{
    // Owned by the table entry and closed by CloseProcessHandle; the copies that FindHandle gives
    // out must not close it.
    int iPidfd = -1;
    pid_t iPid = 0;
    // The access asked for at opening; TerminateProcess alone looks at it.
    DWORD dwAccess = 0;
    // Marks the thread handle of a started program. It can be waited on and queried, but
    // TerminateProcess and RequestProcessClose refuse it.
    bool fThread = false;
};

// A process that this process started: collected when it has ended and its
// last handle is closed.
struct ChildState
{
    // Starts at 2 for the process and thread handles, grows with each OpenProcess of the same
    // child and shrinks with each close.
    int iHandles = 0;
    bool fTerminated = false;  // by TerminateProcess through one of our handles
    // Counts only while fTerminated is set: the kernel would report the kill signal and knows
    // nothing of this code.
    UINT uiExitCode = 0;
};

// The shared state of all functions here. oLock guards every member, and it is not recursive: code
// that holds it must not call a function that takes it, such as FindHandle or IsPrivilegeEnabled.
struct ProcessTable
{
    std::mutex oLock;
    std::map<std::uintptr_t, HandleEntry> oHandles;
    std::map<pid_t, ChildState> oChildren;
    std::map<pid_t, UINT> oTerminatedOthers;  // exit codes given to TerminateProcess
    // The counter only goes up, by 4 a handle, so the value of a closed handle is not given out
    // again and a stale one is refused instead of naming another process.
    std::uintptr_t uiNext = 0x7A000;
    std::set<std::u16string> oPrivileges;  // upper-cased enabled names
    std::vector<RestartRequest> voRestarts;
};

ProcessTable& Table()
{
    static ProcessTable* s_poTable = new ProcessTable();  // lives to the very end
    return *s_poTable;
}

// The caller must hold oLock. The table takes over the entry's descriptor.
HANDLE AddHandle(ProcessTable& oTable, const HandleEntry& oEntry)
{
    const std::uintptr_t uiHandle = oTable.uiNext;
    oTable.uiNext += 4;
    oTable.oHandles.emplace(uiHandle, oEntry);
    return HandleFromValue(static_cast<std::intptr_t>(uiHandle));
}

// The entry of a handle, copied under the lock; false when it is not one.
bool FindHandle(HANDLE hHandle, HandleEntry& oEntry)
{
    ProcessTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    const auto it = oTable.oHandles.find(reinterpret_cast<std::uintptr_t>(hHandle));
    if (it == oTable.oHandles.end())
        return false;
    oEntry = it->second;
    return true;
}

// A pidfd becomes readable when its process ends, even before the parent has collected it. The
// zero timeout makes this a question, not a wait.
bool HasEnded(int iPidfd)
{
    pollfd oPoll{iPidfd, POLLIN, 0};
    return ::poll(&oPoll, 1, 0) > 0;
}

// An ended child stays in the process list as a zombie until its parent waits for it. With WNOHANG
// waitid also succeeds for a running child but leaves si_pid 0, so the id is what tells the two
// apart.
void CollectChild(pid_t iPid)
{
    siginfo_t oInfo{};
    if (::waitid(P_PID, static_cast<id_t>(iPid), &oInfo, WEXITED | WNOHANG) == 0 &&
        oInfo.si_pid == iPid)
        return;
    // Still running: a detached waiter collects it when it ends.
    try
    {
        // The thread takes the id by value because it outlives this call. If no thread can be
        // started, closing the handle still succeeds and the child merely stays uncollected.
        std::thread(
            [iPid]
            {
                siginfo_t oLate{};
                // Only an interrupted wait is repeated; any other error, such as a child collected
                // elsewhere, ends the thread.
                while (::waitid(P_PID, static_cast<id_t>(iPid), &oLate, WEXITED) != 0 &&
                       errno == EINTR)
                {
                }
            })
            .detach();
    }
    catch (const std::system_error&)
    {
    }
}

std::u16string UpperName(std::u16string_view sName)
{
    return UpperCase(sName);
}

constexpr std::u16string_view s_asPrivileges[] = {
    u"SeAssignPrimaryTokenPrivilege",
    u"SeAuditPrivilege",
    u"SeBackupPrivilege",
    u"SeChangeNotifyPrivilege",
    u"SeCreateGlobalPrivilege",
    u"SeDebugPrivilege",
    u"SeImpersonatePrivilege",
    u"SeIncreaseQuotaPrivilege",
    u"SeLoadDriverPrivilege",
    u"SeRemoteShutdownPrivilege",
    u"SeRestorePrivilege",
    u"SeSecurityPrivilege",
    u"SeShutdownPrivilege",
    u"SeSystemtimePrivilege",
    u"SeTakeOwnershipPrivilege",
    u"SeTcbPrivilege",
};

// Ignores case, matching how EnablePrivilege stores the names and IsPrivilegeEnabled looks them
// up.
bool IsKnownPrivilege(std::u16string_view sName)
{
    return std::any_of(std::begin(s_asPrivileges), std::end(s_asPrivileges),
                       [&](std::u16string_view s) { return CompareUpperCase(s, sName) == 0; });
}

// Takes the number that posix_spawn returned. A file that is a folder or has no format the system
// can run counts as access denied; whatever is not listed becomes an invalid parameter.
LSTATUS ErrorOfErrno(int iErrno)
{
    switch (iErrno)
    {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case ENOEXEC:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

// stat follows symbolic links, so a link to a program counts as the program.
bool IsRegularFile(const std::filesystem::path& oPath)
{
    struct stat oStat;
    return ::stat(oPath.c_str(), &oStat) == 0 && S_ISREG(oStat.st_mode);
}

// The real file of the program to start; false with the error to report.
bool ResolveProgram(std::u16string_view sName, bool fSearch, std::filesystem::path& oProgram,
                    LSTATUS& lError)
{
    // The answer for every refusal below that sets no error of its own.
    lError = ERROR_FILE_NOT_FOUND;
    if (sName.empty())
        return false;
    // A drive path needs its separator: "C:\a.exe" and "C:/a.exe" are absolute, as is a path
    // starting with two backslashes.
    const bool fAbsolute =
        (sName.size() >= 3 && sName[1] == u':' && (sName[2] == u'\\' || sName[2] == u'/')) ||
        sName.substr(0, 2) == u"\\\\";
    if (fAbsolute || !fSearch)
    {
        // Only maps the path; whether a file is there is left to SpawnProcess's own check or to
        // the start itself. A malformed name is reported as a file not found.
        const LSTATUS lMap = MapWindowsPath(sName, oProgram);
        if (lMap != ERROR_SUCCESS)
        {
            lError = lMap == ERROR_INVALID_NAME ? ERROR_FILE_NOT_FOUND : lMap;
            return false;
        }
        return true;
    }
    // A bare name: the system folder, then the Windows folder.
    if (sName.find_first_of(u"\\/") != std::u16string_view::npos)
        return false;
    // Any dot counts as an extension. "tool" is tried as "tool" and then "tool.exe" in the first
    // folder before the second is looked at; "tool.com" is tried only as it stands.
    const bool fHasExtension = sName.find(u'.') != std::u16string_view::npos;
    for (const std::u16string& sFolder : {GetSystemDirectory(), GetWindowsDirectory()})
    {
        for (int iTry = 0; iTry < (fHasExtension ? 1 : 2); ++iTry)
        {
            std::u16string sCandidate = sFolder + u"\\" + std::u16string(sName);
            if (iTry == 1)
                sCandidate += u".exe";
            std::filesystem::path oCandidate;
            if (MapWindowsPath(sCandidate, oCandidate) == ERROR_SUCCESS &&
                IsRegularFile(oCandidate))
            {
                oProgram = oCandidate;
                return true;
            }
        }
    }
    return false;
}

// Each byte is widened to unsigned before its shift: a top byte of 0x80 or more would otherwise
// overflow a signed int.
std::uint32_t Le32(const unsigned char* pb)
{
    return static_cast<std::uint32_t>(pb[0]) | (static_cast<std::uint32_t>(pb[1]) << 8) |
           (static_cast<std::uint32_t>(pb[2]) << 16) | (static_cast<std::uint32_t>(pb[3]) << 24);
}

std::uint16_t Le16(const unsigned char* pb)
{
    return static_cast<std::uint16_t>(pb[0] | (pb[1] << 8));
}

// Reads up to `cb` bytes at `uOffset`; the count read.
std::size_t ReadAt(File& oFile, std::uint64_t uOffset, unsigned char* pb, DWORD cb)
{
    DWORD cbRead = 0;
    if (oFile.Seek(static_cast<std::int64_t>(uOffset), FILE_BEGIN, nullptr) != ERROR_SUCCESS ||
        oFile.Read(pb, cb, cbRead) != ERROR_SUCCESS)
        return 0;
    return cbRead;
}

}  // namespace

LSTATUS ListProcesses(std::vector<ProcessEntry>& voProcesses)
{
    std::error_code oError;
    std::filesystem::directory_iterator it("/proc", oError);
    if (oError)
        return ERROR_NOT_SUPPORTED;
    // Collected aside, so the caller's list is replaced only when the listing succeeds.
    std::vector<ProcessEntry> voFound;
    for (; it != std::filesystem::directory_iterator(); it.increment(oError))
    {
        if (oError)
            break;
        const std::string sName = it->path().filename().string();
        // The entries of /proc whose names are all digits are the processes; the rest are kernel
        // files.
        if (sName.empty() || !std::all_of(sName.begin(), sName.end(),
                                          [](char ch) { return ch >= '0' && ch <= '9'; }))
            continue;
        const pid_t iPid = static_cast<pid_t>(std::strtol(sName.c_str(), nullptr, 10));
        const ProcFacts oFacts = ReadProcFacts(iPid);
        // A process can end between being listed and being read, and a zombie no longer runs;
        // neither is reported.
        if (!oFacts.fExists || oFacts.fEnded)
            continue;
        // Without a readable link, as for another user's process or a kernel thread, the kernel's
        // short name stands in. It holds at most 15 characters, so a long name appears cut.
        std::string sExe = ReadExeFileName(iPid);
        if (sExe.empty())
            sExe = oFacts.sComm;
        voFound.push_back(ProcessEntry{static_cast<DWORD>(iPid), oFacts.dwParent, Utf8ToUtf16(sExe),
                                       IsOfCallingUser(oFacts)});
    }
    std::sort(voFound.begin(), voFound.end(),
              [](const ProcessEntry& a, const ProcessEntry& b)
              { return a.dwProcessId < b.dwProcessId; });
    voProcesses = std::move(voFound);
    return ERROR_SUCCESS;
}

HANDLE OpenProcess(DWORD dwDesiredAccess, DWORD dwProcessId)
{
    if (dwProcessId == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const pid_t iPid = static_cast<pid_t>(dwProcessId);
    const int iPidfd = OpenPidfd(iPid);
    if (iPidfd < 0)
    {
        SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Judged after the pidfd pins the process: /proc now speaks of it.
    const ProcFacts oFacts = ReadProcFacts(iPid);
    // The end is tested after the facts were read: a process still alive here has held its id
    // throughout, so the facts cannot be those of a later process with the same number.
    if (!oFacts.fExists || oFacts.fEnded || HasEnded(iPidfd))
    {
        ::close(iPidfd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsOfCallingUser(oFacts))
    {
        ::close(iPidfd);
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ProcessTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    // Another handle to a child of ours must count too, or closing the first ones would collect
    // the child and forget its exit code while this handle is open. Other processes have no entry.
    const auto itChild = oTable.oChildren.find(iPid);
    if (itChild != oTable.oChildren.end())
        ++itChild->second.iHandles;
    return AddHandle(oTable, HandleEntry{iPidfd, iPid, dwDesiredAccess, false});
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

DWORD GetParentProcessId()
{
    return static_cast<DWORD>(::getppid());
}

// Thread handles are accepted too and give the id of their process.
DWORD GetProcessId(HANDLE hProcess)
{
    HandleEntry oEntry;
    if (!FindHandle(hProcess, oEntry))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(oEntry.iPid);
}

bool GetProcessExeFile(HANDLE hProcess, std::u16string& sExeFile)
{
    HandleEntry oEntry;
    if (!FindHandle(hProcess, oEntry))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Read first, then make sure the pinned process was still there: the
    // name cannot be that of a newer process with the same id.
    const std::string sExe = ReadExeFileName(oEntry.iPid);
    // The poll notices a process that has ended but is not yet collected, and signal 0 one that is
    // gone altogether. On failure sExeFile is left as it was.
    if (sExe.empty() || HasEnded(oEntry.iPidfd) || SignalPidfd(oEntry.iPidfd, 0) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    sExeFile = Utf8ToUtf16(sExe);
    return true;
}

bool TerminateProcess(HANDLE hProcess, UINT uiExitCode)
{
    HandleEntry oEntry;
    if (!FindHandle(hProcess, oEntry) || oEntry.fThread)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The right must have been asked for when the handle was opened. A process that has already
    // ended is refused too, so its real exit code is not overwritten by this one.
    if ((oEntry.dwAccess & PROCESS_TERMINATE) == 0 || HasEnded(oEntry.iPidfd))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    {
        // The code is recorded before the kill: another thread that sees the process end at once
        // already finds it in GetExitCodeProcess. The inner block releases the lock before the
        // signal and the wait, which may take a second.
        ProcessTable& oTable = Table();
        std::lock_guard<std::mutex> oGuard(oTable.oLock);
        const auto itChild = oTable.oChildren.find(oEntry.iPid);
        if (itChild != oTable.oChildren.end())
        {
            itChild->second.fTerminated = true;
            itChild->second.uiExitCode = uiExitCode;
        }
        else
            oTable.oTerminatedOthers[oEntry.iPid] = uiExitCode;
    }
    if (SignalPidfd(oEntry.iPidfd, SIGKILL) != 0)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // The kill is delivered at once but the process ends a moment later;
    // until then it is still listed and found by name, so a caller that
    // terminates instances one by one would take it again. Waiting, bounded,
    // for its end keeps "terminated" meaning "no longer running".
    pollfd oPoll{oEntry.iPidfd, POLLIN, 0};
    ::poll(&oPoll, 1, 1000);
    // Also the answer when the second has run out: the kill was accepted, and only its completion
    // was not seen.
    return true;
}

// Sends SIGTERM, which the program may handle or ignore, and does not wait: true means delivered,
// not ended. Unlike TerminateProcess it asks for no access right and records no exit code.
bool RequestProcessClose(HANDLE hProcess)
{
    HandleEntry oEntry;
    if (!FindHandle(hProcess, oEntry) || oEntry.fThread)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (SignalPidfd(oEntry.iPidfd, SIGTERM) != 0)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

DWORD WaitForProcess(HANDLE hProcess, DWORD dwMilliseconds)
{
    HandleEntry oEntry;
    if (!FindHandle(hProcess, oEntry))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    // One fixed deadline for all rounds, so that signals interrupting the poll cannot stretch the
    // wait.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMilliseconds);
    for (;;)
    {
        int iTimeout = -1;
        if (dwMilliseconds != INFINITE)
        {
            const auto tLeft = std::chrono::duration_cast<std::chrono::milliseconds>(
                tEnd - std::chrono::steady_clock::now());
            // A 500 ms wait interrupted after 200 ms polls again for 300. Once the deadline has
            // passed the time is held at 0, because a negative timeout would make poll wait
            // without end.
            iTimeout = static_cast<int>(std::max<std::int64_t>(0, tLeft.count()));
        }
        pollfd oPoll{oEntry.iPidfd, POLLIN, 0};
        const int iReady = ::poll(&oPoll, 1, iTimeout);
        if (iReady > 0)
            return WAIT_OBJECT_0;
        if (iReady == 0)
            return WAIT_TIMEOUT;
        if (errno != EINTR)
            return WAIT_FAILED;
    }
}

// Does not wait at all: a valid handle counts as idle at once, whatever the time given.
DWORD WaitForInputIdle(HANDLE hProcess, DWORD /*dwMilliseconds*/)
{
    HandleEntry oEntry;
    if (!FindHandle(hProcess, oEntry))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return 0;
}

// Takes the code from the first source that applies: STILL_ACTIVE while running, the code given to
// TerminateProcess, then the kernel's status for a child of ours. False with ERROR_NOT_SUPPORTED
// means that the process has ended but its code cannot be known.
bool GetExitCodeProcess(HANDLE hProcess, DWORD& dwExitCode)
{
    HandleEntry oEntry;
    if (!FindHandle(hProcess, oEntry))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!HasEnded(oEntry.iPidfd))
    {
        dwExitCode = STILL_ACTIVE;
        return true;
    }
    ProcessTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    const auto itChild = oTable.oChildren.find(oEntry.iPid);
    // The kernel tells an exit status to the parent only, so for a process started elsewhere just
    // the code recorded by TerminateProcess is available.
    if (itChild == oTable.oChildren.end())
    {
        const auto itOther = oTable.oTerminatedOthers.find(oEntry.iPid);
        if (itOther == oTable.oTerminatedOthers.end())
        {
            SetLastError(ERROR_NOT_SUPPORTED);
            return false;
        }
        dwExitCode = itOther->second;
        return true;
    }
    // Must come before the kernel's status, which would show the kill signal as 137 instead of the
    // caller's code.
    if (itChild->second.fTerminated)
    {
        dwExitCode = itChild->second.uiExitCode;
        return true;
    }
    siginfo_t oInfo{};
    // WNOWAIT leaves the child uncollected, so the question can be repeated and CollectChild still
    // finds it. A si_pid of 0 means that there was nothing to report.
    if (::waitid(static_cast<idtype_t>(s_iPidfdIdType), static_cast<id_t>(oEntry.iPidfd), &oInfo,
                 WEXITED | WNOHANG | WNOWAIT) != 0 ||
        oInfo.si_pid == 0)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    // A normal exit gives its own code. An end by signal gives 128 plus the signal, as shells do:
    // 139 for signal 11.
    dwExitCode = oInfo.si_code == CLD_EXITED ? static_cast<DWORD>(oInfo.si_status)
                                             : 128u + static_cast<DWORD>(oInfo.si_status);
    return true;
}

bool CloseProcessHandle(HANDLE hHandle)
{
    ProcessTable& oTable = Table();
    HandleEntry oEntry;
    bool fCollect = false;
    {
        std::lock_guard<std::mutex> oGuard(oTable.oLock);
        const auto it = oTable.oHandles.find(reinterpret_cast<std::uintptr_t>(hHandle));
        if (it == oTable.oHandles.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        // Copied and erased under the lock, so of two threads closing the same handle only one
        // gets the descriptor to close.
        oEntry = it->second;
        oTable.oHandles.erase(it);
        const auto itChild = oTable.oChildren.find(oEntry.iPid);
        // The last handle of a child takes its exit code with it. The entry goes before the child
        // is collected, since only then can its id be used again, and a new process must not meet
        // the old entry.
        if (itChild != oTable.oChildren.end() && --itChild->second.iHandles <= 0)
        {
            oTable.oChildren.erase(itChild);
            fCollect = true;
        }
    }
    ::close(oEntry.iPidfd);
    // Done after the lock is released, as it makes system calls and may start a thread.
    if (fCollect)
        CollectChild(oEntry.iPid);
    return true;
}

// Counts thread handles as well: a started program adds two.
std::size_t GetOpenProcessHandleCount()
{
    ProcessTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    return oTable.oHandles.size();
}

// Splits by the rules of the Microsoft C runtime, where the program's name is read differently
// from the arguments behind it: a backslash is an ordinary character in the name but can escape a
// quote later.
std::vector<std::u16string> SplitCommandLine(std::u16string_view sLine)
{
    std::vector<std::u16string> vsArguments;
    std::size_t i = 0;
    const auto IsBlank = [](char16_t ch) { return ch == u' ' || ch == u'\t'; };
    // The program: up to white space outside quotes; quotes only group.
    {
        // The line "C:\a b\x.exe" /q, quoted as shown, gives C:\a b\x.exe here and leaves /q to
        // the loop below.
        std::u16string sProgram;
        bool fQuoted = false;
        for (; i < sLine.size(); ++i)
        {
            const char16_t ch = sLine[i];
            if (ch == u'"')
                fQuoted = !fQuoted;
            else if (!fQuoted && IsBlank(ch))
                break;
            else
                sProgram += ch;
        }
        // An empty line has no program at all, while one that starts with a blank yields an empty
        // program name as its first entry.
        if (sLine.empty())
            return vsArguments;
        vsArguments.push_back(std::move(sProgram));
    }
    for (;;)
    {
        while (i < sLine.size() && IsBlank(sLine[i]))
            ++i;
        if (i >= sLine.size())
            break;
        std::u16string sArgument;
        bool fQuoted = false;
        while (i < sLine.size())
        {
            const char16_t ch = sLine[i];
            if (ch == u'\\')
            {
                std::size_t cBackslashes = 0;
                while (i < sLine.size() && sLine[i] == u'\\')
                {
                    ++cBackslashes;
                    ++i;
                }
                // Backslashes are special only in front of a quote, where each pair makes one.
                // Three and a quote give one backslash and a literal quote; four give two, and the
                // quote is left for the next round to open or close a group.
                if (i < sLine.size() && sLine[i] == u'"')
                {
                    sArgument.append(cBackslashes / 2, u'\\');
                    if (cBackslashes % 2 == 1)
                    {
                        sArgument += u'"';
                        ++i;
                    }
                }
                else
                    sArgument.append(cBackslashes, u'\\');
                continue;
            }
            if (ch == u'"')
            {
                // A doubled quote inside a group is one literal quote and the group goes on:
                // "a""b" becomes a"b.
                if (fQuoted && i + 1 < sLine.size() && sLine[i + 1] == u'"')
                {
                    sArgument += u'"';
                    i += 2;
                    continue;
                }
                fQuoted = !fQuoted;
                ++i;
                continue;
            }
            if (!fQuoted && IsBlank(ch))
                break;
            sArgument += ch;
            ++i;
        }
        // Added even when empty, so that "" on the line remains an argument.
        vsArguments.push_back(std::move(sArgument));
    }
    return vsArguments;
}

namespace
{

/// Starts the program with the arguments (the first is the program's own
/// name) in the folder (null: the caller's); the process is pinned and its
/// handles made as CreateProcess makes them.
bool SpawnResolved(const std::filesystem::path& oProgram,
                   const std::vector<std::u16string>& vsArguments, bool fInheritHandles,
                   const std::filesystem::path* poFolder, PROCESS_INFORMATION& oInformation)
{
    std::vector<std::string> vsNarrow;
    vsNarrow.reserve(vsArguments.size());
    for (const std::u16string& s : vsArguments)
        vsNarrow.push_back(Utf16ToUtf8(s));
    // These point into vsNarrow, which must stay unchanged until the program has been started; a
    // null ends the list.
    std::vector<char*> vpszArguments;
    vpszArguments.reserve(vsNarrow.size() + 1);
    for (std::string& s : vsNarrow)
        vpszArguments.push_back(s.data());
    vpszArguments.push_back(nullptr);

    posix_spawn_file_actions_t oActions;
    ::posix_spawn_file_actions_init(&oActions);
    // Without inheritance everything from descriptor 3 up is closed in the child; standard input,
    // output and error stay shared with the caller in both cases.
    if (!fInheritHandles)
        ::posix_spawn_file_actions_addclosefrom_np(&oActions, 3);
    // Takes effect in the child before the program is executed, so a relative program path would
    // be resolved from the new folder. The caller's own folder does not change.
    if (poFolder != nullptr)
        ::posix_spawn_file_actions_addchdir_np(&oActions, poFolder->c_str());
    pid_t iPid = 0;
    // posix_spawn returns the error number itself, which is why iSpawn rather than errno is
    // translated below.
    const int iSpawn =
        ::posix_spawn(&iPid, oProgram.c_str(), &oActions, nullptr, vpszArguments.data(), environ);
    ::posix_spawn_file_actions_destroy(&oActions);
    if (iSpawn != 0)
    {
        SetLastError(ErrorOfErrno(iSpawn));
        return false;
    }
    // A child that has ended keeps its id until it is collected, so this normally pins the right
    // process even if it has already finished.
    const int iProcessFd = OpenPidfd(iPid);
    // The thread handle gets a descriptor of its own, so the two handles can be closed in either
    // order. Close-on-exec keeps the copy out of programs started later.
    const int iThreadFd = iProcessFd < 0 ? -1 : ::fcntl(iProcessFd, F_DUPFD_CLOEXEC, 0);
    if (iProcessFd < 0 || iThreadFd < 0)
    {
        // Cannot be pinned (collected already by a SIGCHLD setting of the host).
        if (iProcessFd >= 0)
            ::close(iProcessFd);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    ProcessTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    // Both handles below are counted from the start. The assignment replaces any entry left under
    // the same id.
    oTable.oChildren[iPid] = ChildState{2, false, 0};
    // The id may have belonged to a process terminated earlier; its recorded code must not be
    // answered for this one.
    oTable.oTerminatedOthers.erase(iPid);
    oInformation.hProcess = AddHandle(
        oTable, HandleEntry{iProcessFd, iPid,
                            PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION, false});
    oInformation.hThread = AddHandle(oTable, HandleEntry{iThreadFd, iPid, SYNCHRONIZE, true});
    oInformation.dwProcessId = static_cast<DWORD>(iPid);
    // On Linux a process's first thread has the same id as the process.
    oInformation.dwThreadId = static_cast<DWORD>(iPid);
    return true;
}

}  // namespace

bool CreateProcess(const WCHAR* pszApplication, const WCHAR* pszCommandLine, bool fInheritHandles,
                   DWORD dwCreationFlags, const STARTUPINFOW* poStartup,
                   PROCESS_INFORMATION& oInformation)
{
    const std::u16string_view sApplication =
        pszApplication != nullptr ? std::u16string_view(pszApplication) : std::u16string_view();
    const std::u16string_view sCommandLine =
        pszCommandLine != nullptr ? std::u16string_view(pszCommandLine) : std::u16string_view();
    // No creation flag is supported, so any is refused rather than ignored. Of the startup
    // information only its size is checked.
    if ((sApplication.empty() && sCommandLine.empty()) || dwCreationFlags != 0 ||
        (poStartup != nullptr && poStartup->cb != sizeof(STARTUPINFOW)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The arguments come from the command line alone: application C:\a.exe with the line "x /q"
    // starts C:\a.exe, which sees x as its own name. Without a line the application's path is the
    // sole argument.
    std::vector<std::u16string> vsArguments = SplitCommandLine(sCommandLine);
    if (vsArguments.empty())
        vsArguments.emplace_back(sApplication);
    std::filesystem::path oProgram;
    LSTATUS lError = ERROR_SUCCESS;
    // Only a name taken from the command line is searched for in the system and Windows folders;
    // an application given separately must map as it is.
    if (!ResolveProgram(sApplication.empty() ? std::u16string_view(vsArguments[0]) : sApplication,
                        sApplication.empty(), oProgram, lError))
    {
        SetLastError(lError);
        return false;
    }
    return SpawnResolved(oProgram, vsArguments, fInheritHandles, nullptr, oInformation);
}

// The arguments are passed on as separate strings without any quoting, and the first must be the
// program's own name, so an empty list is refused.
bool SpawnProcess(std::u16string_view sProgram, const std::vector<std::u16string>& vsArguments,
                  const WCHAR* pszWorkingFolder, PROCESS_INFORMATION& oInformation)
{
    if (sProgram.empty() || vsArguments.empty())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::filesystem::path oProgram;
    LSTATUS lError = ERROR_SUCCESS;
    std::error_code oError;
    if (!ResolveProgram(sProgram, false, oProgram, lError) ||
        !std::filesystem::is_regular_file(oProgram, oError))
    {
        // A program of the driver package may be one of the built ones.
        oProgram = MapModuleName(sProgram);
        if (oProgram.empty() || !std::filesystem::is_regular_file(oProgram, oError))
        {
            SetLastError(lError == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : lError);
            return false;
        }
    }
    std::filesystem::path oFolder;
    // Null or empty means the caller's folder. One that cannot be mapped fails here, before
    // anything is started.
    if (pszWorkingFolder != nullptr && *pszWorkingFolder != 0 &&
        MapWindowsPath(pszWorkingFolder, oFolder) != ERROR_SUCCESS)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return SpawnResolved(oProgram, vsArguments, false, oFolder.empty() ? nullptr : &oFolder,
                         oInformation);
}

bool CreateHostProcess(std::u16string_view sProgram, const std::vector<std::u16string>& vsArguments,
                       PROCESS_INFORMATION& oInformation)
{
    std::filesystem::path oProgram;
    const std::string sName = Utf16ToUtf8(sProgram);
    if (sName.empty())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // A name with a slash is a path already and, as in a shell, is not looked up in PATH.
    if (sName.find('/') != std::string::npos)
        oProgram = sName;
    else if (const char* pszPath = std::getenv("PATH"))
    {
        std::string_view sPath(pszPath);
        // Stops at the first folder with an executable of that name. With "/a::/b" it tries /a,
        // skips the empty entry, where a shell would use the current folder, and then tries /b.
        while (oProgram.empty())
        {
            const std::size_t u = sPath.find(':');
            std::string sCandidate(sPath.substr(0, u));
            if (!sCandidate.empty())
            {
                sCandidate += '/';
                sCandidate += sName;
                if (::access(sCandidate.c_str(), X_OK) == 0)
                    oProgram = sCandidate;
            }
            if (u == std::string_view::npos)
                break;
            sPath.remove_prefix(u + 1);
        }
    }
    // Covers an unset PATH, a search without a match and a path given directly that cannot be
    // executed.
    if (oProgram.empty() || ::access(oProgram.c_str(), X_OK) != 0)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    // The program's name is put in front here, so callers pass only the arguments behind it,
    // unlike with SpawnProcess.
    std::vector<std::u16string> vsAll{std::u16string(sProgram)};
    vsAll.insert(vsAll.end(), vsArguments.begin(), vsArguments.end());
    return SpawnResolved(oProgram, vsAll, false, nullptr, oInformation);
}

DWORD GetExecutableType(std::u16string_view sWindowsPath)
{
    File oFile;
    if (File::Open(sWindowsPath, GENERIC_READ, OPEN_EXISTING, oFile) != ERROR_SUCCESS)
        return 0;
    unsigned char abHeader[64] = {};
    // The count decides which checks below may rely on the header; a short file leaves zeros
    // behind its bytes.
    const std::size_t cbHeader = ReadAt(oFile, 0, abHeader, sizeof abHeader);
    if (cbHeader >= 4 && abHeader[0] == 0x7F && abHeader[1] == 'E' && abHeader[2] == 'L' &&
        abHeader[3] == 'F')
        return 0x4C45;
    if (cbHeader < 2 || abHeader[0] != 'M' || abHeader[1] != 'Z')
        return 0;
    // The position of the new header is in the last four of these 64 bytes, so a shorter file can
    // be reported only by its first two.
    if (cbHeader < 0x40)
        return 0x5A4D;
    // The new header: "PE\0\0", the 20-byte file header, the optional header
    // (subsystem version at 48, subsystem at 68 in both the 32- and the
    // 64-bit forms).
    const std::uint32_t uiNewHeader = Le32(abHeader + 0x3C);
    // Signature and file header take 24 bytes; 72 more reach past the two-byte subsystem at 68 of
    // the optional header.
    unsigned char abPe[24 + 72] = {};
    const std::size_t cbPe = ReadAt(oFile, uiNewHeader, abPe, sizeof abPe);
    if (cbPe < 4 || abPe[0] != 'P' || abPe[1] != 'E' || abPe[2] != 0 || abPe[3] != 0)
        return 0x5A4D;
    // The signature is there but the subsystem may not be, so the file is answered without a
    // version, like a program that is not graphical.
    if (cbPe < sizeof abPe)
        return 0x4550;
    const unsigned char* pbOptional = abPe + 24;
    const std::uint16_t uiSubsystem = Le16(pbOptional + 68);
    constexpr std::uint16_t s_uiWindowsGui = 2;
    if (uiSubsystem != s_uiWindowsGui)
        return 0x4550;
    // The major number goes into the upper byte and the minor into the lower: 6.1 becomes 0x0601
    // and the result 0x06014550.
    const DWORD dwVersion = (static_cast<DWORD>(Le16(pbOptional + 48) & 0xFF) << 8) |
                            static_cast<DWORD>(Le16(pbOptional + 50) & 0xFF);
    return 0x4550u | (dwVersion << 16);
}

// Only records the name for this process, and no right of the operating system changes. Enabling a
// privilege twice has no further effect.
bool EnablePrivilege(std::u16string_view sName)
{
    if (!IsKnownPrivilege(sName))
    {
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return false;
    }
    ProcessTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    oTable.oPrivileges.insert(UpperName(sName));
    return true;
}

bool IsPrivilegeEnabled(std::u16string_view sName)
{
    ProcessTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    return oTable.oPrivileges.count(UpperName(sName)) != 0;
}

// Handles and children are left alone, so programs a test still holds open stay valid.
void ResetPrivilegesAndRestartRequestsForTesting()
{
    ProcessTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    oTable.oPrivileges.clear();
    oTable.voRestarts.clear();
}

bool ExitWindowsEx(UINT uiFlags, DWORD dwReason)
{
    // A request with neither flag needs no privilege. Nothing is shut down or restarted in any
    // case: the request is written to stderr and kept for GetRecordedRestartRequests.
    const bool fNeedsPrivilege = (uiFlags & (EWX_SHUTDOWN | EWX_REBOOT)) != 0;
    if (fNeedsPrivilege && !IsPrivilegeEnabled(u"SeShutdownPrivilege"))
    {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return false;
    }
    std::fprintf(stderr, "[platform] restart request recorded (flags 0x%X, reason 0x%X)\n",
                 static_cast<unsigned>(uiFlags), static_cast<unsigned>(dwReason));
    // Locked only now, because IsPrivilegeEnabled above takes the same lock itself and would
    // otherwise block forever.
    ProcessTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    oTable.voRestarts.push_back(RestartRequest{uiFlags, dwReason});
    return true;
}

// Answers a copy in the order of the requests, so the caller can read it without the lock.
std::vector<RestartRequest> GetRecordedRestartRequests()
{
    ProcessTable& oTable = Table();
    std::lock_guard<std::mutex> oGuard(oTable.oLock);
    return oTable.voRestarts;
}

}  // namespace platform
