// Thread-local slots: numbered per-thread pointers that one library allocates
// and any library of the process reads by number, as thread-local storage
// indexes are shared on Windows.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <atomic>
#include <cstdint>

namespace platform
{

/// How many slots the process has (the system's libraries need one each).
inline constexpr DWORD kThreadLocalSlotCount = 16;

namespace threadlocalslots_detail
{

/// A thread's value of one slot and the generation of the slot it was set
/// under.
struct SlotValue
{
    std::uint32_t uiGeneration;
    void* pvValue;
};

/// Each slot's generation: odd while allocated; every allocation and release
/// moves it on, so values set under an earlier generation read as null.
extern QDPLATFORM_API std::atomic<std::uint32_t> g_auiSlotGeneration[kThreadLocalSlotCount];

/// The calling thread's values. Plain thread-local storage in the initial
/// block of the thread, so that every library reads a slot with one load:
/// count-block pools are found this way on every SharedPtr construction.
extern QDPLATFORM_API __thread SlotValue t_aoSlotValues[kThreadLocalSlotCount]
    __attribute__((tls_model("initial-exec")));

}  // namespace threadlocalslots_detail

/// Allocates a slot; it reads null on every thread until that thread sets it.
/// Returns TLS_OUT_OF_INDEXES when all slots are taken.
QDPLATFORM_API DWORD TlsAlloc();

/// Frees a slot: every thread's value for it is forgotten. False (last error
/// ERROR_INVALID_PARAMETER) for an index that is not allocated.
QDPLATFORM_API bool TlsFree(DWORD dwIndex);

/// The calling thread's value of the slot; null when the thread set none, and
/// for an index that is not allocated (which is not an error here). Lock-free
/// and inline; the value stays readable during the thread's exit callbacks.
inline void* TlsGetValue(DWORD dwIndex)
{
    using namespace threadlocalslots_detail;
    if (dwIndex >= kThreadLocalSlotCount)
        return nullptr;
    const SlotValue& oValue = t_aoSlotValues[dwIndex];
    const std::uint32_t uiGeneration = g_auiSlotGeneration[dwIndex].load(std::memory_order_acquire);
    if (oValue.uiGeneration != uiGeneration || (uiGeneration & 1u) == 0)
        return nullptr;
    return oValue.pvValue;
}

/// Sets the calling thread's value. False (last error ERROR_INVALID_PARAMETER)
/// for an index that is not allocated.
QDPLATFORM_API bool TlsSetValue(DWORD dwIndex, void* pvValue);

}  // namespace platform
