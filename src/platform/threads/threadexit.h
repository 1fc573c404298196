// The one ordered thread-exit hook of the process. Libraries that keep
// per-thread state register their clean-up here; when a watched thread ends,
// the callbacks run in ascending order, so that a library whose per-thread
// objects hold another library's resources is cleaned up first (qdengine's
// block before qdsupport's pools). The same order holds at process exit.
#pragma once

#include "platform/exports.h"

namespace platform
{

/// Orders of the system's libraries: lower runs first.
inline constexpr int kThreadExitOrderEngine = 100;
inline constexpr int kThreadExitOrderSupport = 200;

using ThreadExitFunction = void (*)();

/// Registers a library's clean-up. `pfnThreadExit` runs on every watched
/// thread as it ends (after its C++ thread_local objects are destroyed).
/// `pfnProcessExit` is the library's process clean-up; nullptr means that the
/// thread-exit function also serves for the thread that ends the process.
/// Callbacks of equal order run in registration order. Returns a cookie for
/// UnregisterThreadExitHook, or 0 when the table of hooks is full.
QDPLATFORM_API int RegisterThreadExitHook(int iOrder, ThreadExitFunction pfnThreadExit,
                                          ThreadExitFunction pfnProcessExit);

/// Called by a library when it is about to be unloaded or the process exits
/// (from the library's own exit-time clean-up). Runs, in ascending order, the
/// process clean-up of this hook and of every hook ordered before it that has
/// not run yet, then removes this hook. Waits for thread-exit callbacks that
/// are running on other threads. An unknown cookie does nothing.
QDPLATFORM_API void UnregisterThreadExitHook(int iCookie);

/// Makes sure that the hooks run when the calling thread ends. Cheap after the
/// first call on a thread; a library calls it when it creates per-thread state.
/// The process's exiting thread is covered by the process clean-up instead.
QDPLATFORM_API void WatchCurrentThreadExit();

}  // namespace platform
