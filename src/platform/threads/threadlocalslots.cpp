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

namespace
{

struct SlotValue
{
    std::uint32_t uiGeneration;
    void* pvValue;
};

// Odd generations are allocated slots, even ones free. Constant-initialised:
// the slots work before and after every library's load-time and exit code.
std::atomic<std::uint32_t> g_auiGeneration[kThreadLocalSlotCount];
pthread_mutex_t g_oAllocationMutex = PTHREAD_MUTEX_INITIALIZER;

// Trivially destructible, so values stay readable until the thread is gone.
thread_local SlotValue t_aoSlots[kThreadLocalSlotCount];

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
        const std::uint32_t uiGeneration = g_auiGeneration[i].load(std::memory_order_relaxed);
        if (!IsAllocated(uiGeneration))
        {
            g_auiGeneration[i].store(uiGeneration + 1, std::memory_order_release);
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
        const std::uint32_t uiGeneration = g_auiGeneration[dwIndex].load(std::memory_order_relaxed);
        if (IsAllocated(uiGeneration))
        {
            g_auiGeneration[dwIndex].store(uiGeneration + 1, std::memory_order_release);
            fFreed = true;
        }
    }
    pthread_mutex_unlock(&g_oAllocationMutex);
    if (!fFreed)
        SetLastError(ERROR_INVALID_PARAMETER);
    return fFreed;
}

void* TlsGetValue(DWORD dwIndex)
{
    if (dwIndex >= kThreadLocalSlotCount)
        return nullptr;
    const SlotValue& oValue = t_aoSlots[dwIndex];
    if (oValue.uiGeneration != g_auiGeneration[dwIndex].load(std::memory_order_acquire) ||
        !IsAllocated(oValue.uiGeneration))
        return nullptr;
    return oValue.pvValue;
}

bool TlsSetValue(DWORD dwIndex, void* pvValue)
{
    if (dwIndex >= kThreadLocalSlotCount)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::uint32_t uiGeneration = g_auiGeneration[dwIndex].load(std::memory_order_acquire);
    if (!IsAllocated(uiGeneration))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    t_aoSlots[dwIndex] = SlotValue{uiGeneration, pvValue};
    return true;
}

}  // namespace platform
