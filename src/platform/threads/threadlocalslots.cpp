// Thread-local slots over one thread_local array. Each slot has a generation
// that changes on every allocation and release, and each thread's value
// remembers the generation it was set under, so a freed or reallocated slot
// reads null on every thread without visiting the threads.
#include "platform/threads/threadlocalslots.h"

#include "platform/core/lasterror.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>

namespace platform
{

namespace threadlocalslots_detail
{

// Odd generations are allocated slots, even ones free. Constant-initialised:
// the slots work before and after every library's load-time and exit code.
std::atomic<std::uint32_t> g_auiSlotGeneration[kThreadLocalSlotCount];

// Plain thread-local data, so values stay readable until the thread is gone.
__thread SlotValue t_aoSlotValues[kThreadLocalSlotCount] __attribute__((tls_model("initial-exec")));

}  // namespace threadlocalslots_detail

namespace
{

using threadlocalslots_detail::g_auiSlotGeneration;
using threadlocalslots_detail::SlotValue;
using threadlocalslots_detail::t_aoSlotValues;

pthread_mutex_t g_oAllocationMutex = PTHREAD_MUTEX_INITIALIZER;

bool IsAllocated(std::uint32_t uiGeneration)
{
    return (uiGeneration & 1u) != 0;
}

}  // namespace

DWORD TlsAlloc()
{
    pthread_mutex_lock(&g_oAllocationMutex);
    DWORD dwIndex = TLS_OUT_OF_INDEXES;
    for (DWORD i = 0; i < kThreadLocalSlotCount; ++i)
    {
        const std::uint32_t uiGeneration = g_auiSlotGeneration[i].load(std::memory_order_relaxed);
        if (!IsAllocated(uiGeneration))
        {
            g_auiSlotGeneration[i].store(uiGeneration + 1, std::memory_order_release);
            dwIndex = i;
            break;
        }
    }
    pthread_mutex_unlock(&g_oAllocationMutex);
    if (dwIndex == TLS_OUT_OF_INDEXES)
        SetLastError(ERROR_NO_MORE_ITEMS);
    return dwIndex;
}

bool TlsFree(DWORD dwIndex)
{
    bool fFreed = false;
    pthread_mutex_lock(&g_oAllocationMutex);
    if (dwIndex < kThreadLocalSlotCount)
    {
        const std::uint32_t uiGeneration =
            g_auiSlotGeneration[dwIndex].load(std::memory_order_relaxed);
        if (IsAllocated(uiGeneration))
        {
            g_auiSlotGeneration[dwIndex].store(uiGeneration + 1, std::memory_order_release);
            fFreed = true;
        }
    }
    pthread_mutex_unlock(&g_oAllocationMutex);
    if (!fFreed)
        SetLastError(ERROR_INVALID_PARAMETER);
    return fFreed;
}

bool TlsSetValue(DWORD dwIndex, void* pvValue)
{
    if (dwIndex >= kThreadLocalSlotCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::uint32_t uiGeneration = g_auiSlotGeneration[dwIndex].load(std::memory_order_acquire);
    if (!IsAllocated(uiGeneration))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    t_aoSlotValues[dwIndex] = SlotValue{uiGeneration, pvValue};
    return true;
}

}  // namespace platform
