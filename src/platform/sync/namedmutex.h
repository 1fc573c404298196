// Mutexes that several processes share by name, as the system's named
// mutexes are shared by the spooler's and the users' processes.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <filesystem>
#include <string_view>

namespace platform
{

/// The folder of this machine's named objects: a folder of the user's runtime
/// folder ($XDG_RUNTIME_DIR/qdriver, else /tmp/qdriver-<uid>, mode 0711 and
/// owned by the user), one below it for each machine root. Empty when it cannot
/// be made safely (a folder there that is not the user's own).
QDPLATFORM_API std::filesystem::path GetRuntimeFolder();

/// Creates or opens the mutex `sName` (names compare without regard to case),
/// or with an empty name a new unnamed one (shared only with forked children).
/// The mutex is a robust process-shared recursive mutex in a shared-memory file
/// of the runtime folder, created with mode 0666 in the 0711 folder: any
/// process that knows the name may wait for it and release it, which needs
/// read and write access to the shared memory, and nothing more (no listing,
/// renaming or removing). The file is removed when the last handle of the last
/// process is closed. With `fInitialOwner` a newly created mutex is owned by
/// the calling thread. Sets last error ERROR_ALREADY_EXISTS when the mutex
/// existed. Null on failure, with the reason as last error.
QDPLATFORM_API HANDLE CreateMutex(std::u16string_view sName, bool fInitialOwner);

/// Waits for ownership. The owning thread may wait again (a count is kept).
/// Returns WAIT_OBJECT_0 when owned; WAIT_ABANDONED when owned after its
/// previous owner thread ended without releasing it; WAIT_TIMEOUT when the time
/// ran out (0 only tries, INFINITE never runs out); WAIT_FAILED with last error
/// ERROR_INVALID_HANDLE (6) for a handle that is not an open mutex handle.
QDPLATFORM_API DWORD WaitForMutex(HANDLE hMutex, DWORD dwMilliseconds);

/// Releases once. False with ERROR_NOT_OWNER when the calling thread does not
/// own the mutex (nothing changes), ERROR_INVALID_HANDLE for a bad handle.
QDPLATFORM_API bool ReleaseMutex(HANDLE hMutex);

/// Closes the handle; ownership is not released. False with
/// ERROR_INVALID_HANDLE for a handle that is not open.
QDPLATFORM_API bool CloseMutex(HANDLE hMutex);

/// Called after every WaitForMutex with the handle, the time asked for and the
/// result; nullptr removes it. For tests that count waits.
using MutexWaitObserver = void (*)(HANDLE hMutex, DWORD dwMilliseconds, DWORD dwResult);
QDPLATFORM_API void SetMutexWaitObserverForTesting(MutexWaitObserver pfnObserver);

}  // namespace platform
