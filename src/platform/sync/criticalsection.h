// The process-local recursive lock that the system's named locks are built on.
#pragma once

#include "platform/exports.h"

#include <cstddef>

namespace platform
{

/// A recursive process-local lock: the thread that holds it may enter again and
/// must leave as often. Plain storage with no constructor or destructor, so a
/// global one is zero-filled before load and stays valid memory after exit;
/// InitializeCriticalSection must run before first use and
/// DeleteCriticalSection after last use. Never throws.
struct CriticalSection
{
    alignas(8) unsigned char m_abStorage[48];
};

QDPLATFORM_API void InitializeCriticalSection(CriticalSection& oSection);
QDPLATFORM_API void DeleteCriticalSection(CriticalSection& oSection);
/// Waits as long as needed.
QDPLATFORM_API void EnterCriticalSection(CriticalSection& oSection);
/// Enters when the lock is free or already held by the calling thread; false
/// (without waiting) when another thread holds it.
QDPLATFORM_API bool TryEnterCriticalSection(CriticalSection& oSection);
/// Leaves once. Requires: the calling thread holds the lock.
QDPLATFORM_API void LeaveCriticalSection(CriticalSection& oSection);

}  // namespace platform
