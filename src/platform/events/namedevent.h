// Events that threads wait for and that several processes share by name, as
// the system's named events are shared by a component and the tools that
// signal it.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string_view>

namespace platform
{

/// Creates or opens the event `sName` (names compare without regard to case),
/// or with an empty name a new unnamed one for this process. A named event is
/// a FIFO "event-<name>" in the machine's runtime folder (GetRuntimeFolder of
/// platform/sync/namedmutex.h, mode 0600): a signal is a byte in it, so any
/// process of the user that opens the name sees it. An event that no process
/// holds open any more starts anew: not signalled, or signalled when
/// `fInitialState`. Sets last error ERROR_ALREADY_EXISTS when another handle
/// held the event open. An auto-reset event (`fManualReset` false) releases one
/// waiter per signal, and signals given before a wait merge into one; a
/// manual-reset one stays signalled until ResetEvent. Null on failure, with
/// the reason as last error. Never throws.
QDPLATFORM_API HANDLE CreateEvent(bool fManualReset, bool fInitialState, std::u16string_view sName);

/// Signals the event. False with ERROR_INVALID_HANDLE for a handle that is
/// not an open event handle.
QDPLATFORM_API bool SetEvent(HANDLE hEvent);

/// Takes the event back to not signalled.
QDPLATFORM_API bool ResetEvent(HANDLE hEvent);

/// Waits until one of the events is signalled: WAIT_OBJECT_0 + the index of
/// the first signalled one in the order given (an auto-reset event is then
/// reset); WAIT_TIMEOUT when the time ran out (0 only looks, INFINITE never
/// runs out); WAIT_FAILED with last error ERROR_INVALID_HANDLE when a handle
/// is not an open event handle, ERROR_INVALID_PARAMETER for no handles or
/// more than 64.
QDPLATFORM_API DWORD WaitForEvents(DWORD nCount, const HANDLE* ahEvents, DWORD dwMilliseconds);

/// Closes the handle. Handle values are never reused, so a closed handle
/// stays invalid. False with ERROR_INVALID_HANDLE for a handle not open.
QDPLATFORM_API bool CloseEvent(HANDLE hEvent);

}  // namespace platform
