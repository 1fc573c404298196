// Processes: the platform's stand-in for the system's process snapshot,
// process handles, program start, token privileges and the restart request.
// Processes are the kernel's (/proc); a process handle pins the process it
// was opened for (a pidfd), so that a process id used again by a newer
// process is never mistaken for it.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// Rights asked of OpenProcess (the Windows numbers). Every right is granted
// for a process of the calling user; none for another's.
inline constexpr DWORD PROCESS_TERMINATE = 0x0001;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
inline constexpr DWORD SYNCHRONIZE = 0x00100000;

/// The exit code of a process that is still running.
inline constexpr DWORD STILL_ACTIVE = 259;
/// No privilege of that name exists.
inline constexpr LSTATUS ERROR_NO_SUCH_PRIVILEGE = 1313;

/// One process of a snapshot.
struct ProcessEntry
{
    DWORD dwProcessId;
    DWORD dwParentProcessId;
    /// The file name of its executable, without folder ("sleep"); the
    /// kernel's short command name when the executable cannot be read.
    std::u16string sExeFile;
    /// Whether its real and effective user are the calling process's user.
    bool fOfCallingUser;
};

/// A snapshot of the running processes in ascending id order. Processes
/// that have ended but were not yet collected by their parent are left out.
/// ERROR_NOT_SUPPORTED when the process list cannot be read.
QDPLATFORM_API LSTATUS ListProcesses(std::vector<ProcessEntry>& voProcesses);

/// Opens process `dwProcessId`. Null with ERROR_INVALID_PARAMETER when there
/// is no such process (or it has ended), ERROR_ACCESS_DENIED when it belongs
/// to another user (real or effective user differs from the caller's).
/// Close the handle with CloseProcessHandle.
QDPLATFORM_API HANDLE OpenProcess(DWORD dwDesiredAccess, DWORD dwProcessId);

/// The system's id of the calling process: the same for its whole life,
/// unique among the running processes.
QDPLATFORM_API DWORD GetCurrentProcessId();

/// The id of the calling process's parent (the process that started it, or
/// the one that took it over when that one ended).
QDPLATFORM_API DWORD GetParentProcessId();

/// The id of the process of a handle; 0 for a handle that is not one.
QDPLATFORM_API DWORD GetProcessId(HANDLE hProcess);

/// The executable's file name of the process of a handle, as ListProcesses
/// gives it; false (ERROR_INVALID_HANDLE, or ERROR_INVALID_PARAMETER once the
/// process has ended) otherwise.
QDPLATFORM_API bool GetProcessExeFile(HANDLE hProcess, std::u16string& sExeFile);

/// Ends the process at once (it cannot refuse). `uiExitCode` is what
/// GetExitCodeProcess answers afterwards. Needs PROCESS_TERMINATE; false with
/// ERROR_ACCESS_DENIED without it, or once the process has ended.
QDPLATFORM_API bool TerminateProcess(HANDLE hProcess, UINT uiExitCode);

/// Asks the process to close (it may clean up, or refuse): the request a
/// program's top-level windows would get. False when it cannot be sent.
QDPLATFORM_API bool RequestProcessClose(HANDLE hProcess);

/// Waits until the process has ended: WAIT_OBJECT_0, WAIT_TIMEOUT after
/// `dwMilliseconds` (INFINITE: no limit), WAIT_FAILED for a bad handle.
QDPLATFORM_API DWORD WaitForProcess(HANDLE hProcess, DWORD dwMilliseconds);

/// Waits until a new process is ready for input. Programs here have no
/// input queue, so it answers 0 at once (WAIT_FAILED for a bad handle).
QDPLATFORM_API DWORD WaitForInputIdle(HANDLE hProcess, DWORD dwMilliseconds);

/// STILL_ACTIVE while the process runs; then its exit status (the code given
/// to TerminateProcess when it was terminated through a handle of this
/// process; 128 + the signal for a process of ours that a signal ended).
/// Exit statuses are known for processes that this process started; false
/// (ERROR_NOT_SUPPORTED) for the ended processes of others.
QDPLATFORM_API bool GetExitCodeProcess(HANDLE hProcess, DWORD& dwExitCode);

/// Closes a process or thread handle. A process that this process started is
/// collected once it ends and its last handle is closed.
QDPLATFORM_API bool CloseProcessHandle(HANDLE hHandle);

/// The number of open process and thread handles (for leak checks in tests).
QDPLATFORM_API std::size_t GetOpenProcessHandleCount();

// --- Starting programs ---

/// Start-up information for a new process (the Windows layout, 104 bytes).
/// Accepted and checked for its size; windows, desktops and standard handles
/// do not exist for programs here, so the other fields have no effect.
struct STARTUPINFOW
{
    DWORD cb;
    WCHAR* lpReserved;
    WCHAR* lpDesktop;
    WCHAR* lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};

/// What CreateProcess gives back: handles of the new process and of its main
/// thread (the thread ends with the process here), and their ids.
struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};

/// Splits a command line into its arguments by the Windows rules: white
/// space separates arguments outside quotes; a double quote opens or closes
/// a quoted part; 2n backslashes before a quote give n backslashes and the
/// quote acts, 2n + 1 give n backslashes and a literal quote; two quotes in a
/// row inside a quoted part give a literal quote; other backslashes are
/// literal. The first argument (the program) ends at the first white space
/// outside quotes, and its backslashes are all literal.
QDPLATFORM_API std::vector<std::u16string> SplitCommandLine(std::u16string_view sCommandLine);

/// Starts a program. `pszApplication` (may be null) is the Windows-form path
/// of the executable; without it the first argument of `pszCommandLine`
/// names it: an absolute Windows-form path, else a name looked for in the
/// system folder and then the Windows folder (with ".exe" added when the name
/// has no extension and is not found as it stands). The arguments are those
/// of `pszCommandLine`, split by SplitCommandLine; without one, the
/// application alone. With `fInheritHandles` the new process inherits the
/// caller's inheritable descriptors, else only the standard three.
/// `dwCreationFlags` must be 0. False with ERROR_INVALID_PARAMETER (neither
/// given, flags, a start-up record of the wrong size), ERROR_FILE_NOT_FOUND
/// or ERROR_PATH_NOT_FOUND (no such program), ERROR_ACCESS_DENIED (not
/// executable). On success both handles in `oInformation` are the caller's
/// to close.
QDPLATFORM_API bool CreateProcess(const WCHAR* pszApplication, const WCHAR* pszCommandLine,
                                  bool fInheritHandles, DWORD dwCreationFlags,
                                  const STARTUPINFOW* poStartup, PROCESS_INFORMATION& oInformation);

/// Starts a program with an argument vector as it stands (no command line is
/// made or split, so no quote or blank in an argument changes the others):
/// `sProgram` is the Windows-form path of the executable, else the built
/// program the module loader maps its name to; `vsArguments` begins with the
/// program's own name; the process starts in `pszWorkingFolder` (null: the
/// caller's folder) with the standard descriptors only. False with
/// ERROR_INVALID_PARAMETER (no program or arguments), ERROR_FILE_NOT_FOUND or
/// ERROR_PATH_NOT_FOUND. On success both handles in `oInformation` are the
/// caller's to close.
QDPLATFORM_API bool SpawnProcess(std::u16string_view sProgram,
                                 const std::vector<std::u16string>& vsArguments,
                                 const WCHAR* pszWorkingFolder, PROCESS_INFORMATION& oInformation);
/// Starts a program of the host system outside the machine: `sProgram` is an
/// absolute host path or a name looked for in the host's PATH; the
/// arguments are handed over one by one as they stand (no command line is
/// split, no shell sees them). The new process keeps only the standard
/// descriptors. False with ERROR_FILE_NOT_FOUND (no such executable) or the
/// start's error; on success both handles are the caller's to close.
QDPLATFORM_API bool CreateHostProcess(std::u16string_view sProgram,
                                      const std::vector<std::u16string>& vsArguments,
                                      PROCESS_INFORMATION& oInformation);

/// What the shell's executable-type query answers for a file: for a Windows
/// program "PE" (0x4550) in the low word and, for a graphical one, its
/// subsystem version (major << 8 | minor) in the high word; "MZ" (0x5A4D) for
/// an MS-DOS program; "EL" (0x4C45) for an ELF program; 0 for anything else
/// or a file that cannot be read.
QDPLATFORM_API DWORD GetExecutableType(std::u16string_view sWindowsPath);

// --- Privileges and restarting ---

/// Enables the named privilege ("SeShutdownPrivilege", "SeDebugPrivilege",
/// any case) in the process's token. Privileges here only gate the requests
/// below. False with ERROR_NO_SUCH_PRIVILEGE for an unknown name.
QDPLATFORM_API bool EnablePrivilege(std::u16string_view sName);
/// Whether the named privilege is enabled in the process's token.
QDPLATFORM_API bool IsPrivilegeEnabled(std::u16string_view sName);
/// Tests only: disables every privilege and forgets the restart requests.
QDPLATFORM_API void ResetPrivilegesAndRestartRequestsForTesting();

/// Restart-request flags (the Windows numbers).
inline constexpr UINT EWX_LOGOFF = 0x00000000;
inline constexpr UINT EWX_SHUTDOWN = 0x00000001;
inline constexpr UINT EWX_REBOOT = 0x00000002;
inline constexpr UINT EWX_FORCE = 0x00000004;

/// One recorded request to end the session or restart the machine.
struct RestartRequest
{
    UINT uiFlags;
    DWORD dwReason;
};

/// Asks the system to log off, shut down or restart. The request is recorded
/// (and logged to standard error), never carried out: the machine here is not
/// the layer's to restart. False with ERROR_PRIVILEGE_NOT_HELD unless
/// "SeShutdownPrivilege" is enabled (not needed for EWX_LOGOFF).
QDPLATFORM_API bool ExitWindowsEx(UINT uiFlags, DWORD dwReason);
/// The requests recorded so far in this process, oldest first.
QDPLATFORM_API std::vector<RestartRequest> GetRecordedRestartRequests();

}  // namespace platform
