// Thread-local slots: numbered per-thread pointers that one library allocates
// and any library of the process reads by number, as thread-local storage
// indexes are shared on Windows.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

namespace platform
{

/// How many slots the process has.
inline constexpr DWORD kThreadLocalSlotCount = 64;

/// Allocates a slot; it reads null on every thread until that thread sets it.
/// Returns TLS_OUT_OF_INDEXES when all slots are taken.
QDPLATFORM_API DWORD TlsAlloc();

/// Frees a slot: every thread's value for it is forgotten. False (last error
/// ERROR_INVALID_PARAMETER) for an index that is not allocated.
QDPLATFORM_API bool TlsFree(DWORD dwIndex);

/// The calling thread's value of the slot; null when the thread set none, and
/// for an index that is not allocated (which is not an error here). Lock-free;
/// the value stays readable during the thread's exit callbacks.
QDPLATFORM_API void* TlsGetValue(DWORD dwIndex);

/// Sets the calling thread's value. False (last error ERROR_INVALID_PARAMETER)
/// for an index that is not allocated.
QDPLATFORM_API bool TlsSetValue(DWORD dwIndex, void* pvValue);

}  // namespace platform
