// The support library's per-thread block: the thread's pool of shared-pointer
// count blocks, its two execution-context stacks and its small caches, reached
// by every library through one thread-local slot.
#pragma once

#include "platform/exports.h"
#include "platform/threads/threadlocalslots.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/fixedblocksizememorypool.h"

#include <cstddef>
#include <cstdint>

class ExecutionContextStack;
class ConstraintExecutionContextStack;

/// The index of the support library's thread-local slot (platform::TlsGetValue):
/// its value on a thread is the address of that thread's block, which is also
/// the address of the block's pool (its first member), or null. 0xFFFFFFFF
/// before the library is set up and after its exit clean-up.
QDSUPPORT_API DWORD GetUtilitiesDllTlsData();

/// One block per thread, created on the thread's first need and freed when the
/// thread ends (the thread-exit hook) or, for threads that never ended, by the
/// process clean-up at exit, whose thread takes over their pools. Nothing in a
/// block is shared with other threads, so nothing in it takes a lock; the
/// registry of blocks takes a recursive lock of its own.
///
/// Failures: creating a block throws ExceptionOutOfMemory; a stack asked for
/// before set-up or after clean-up throws ExceptionAccessPriorToInitialization
/// once, then the process-wide fallback stack is handed out; a stack that
/// cannot be made throws ExceptionAutoPtrNull. These carry no execution-context
/// stack (getting one could recurse).
class QDSUPPORT_API UtilitiesDllPerThreadStorage
{
public:
    /// Values of the storage state marker.
    enum StorageStateEnum : std::int32_t
    {
        kStorageNone = 0,          ///< before set-up and after the exit clean-up
        kStorageReady = 34567,     ///< normal operation
        kStorageDegraded = 23456,  ///< a per-thread allocation failed: fallback stacks
    };

    /// Destroys the caches and stacks (their count blocks go back to the pool of
    /// the calling thread), hands the pool's free list on and destroys the pool.
    ~UtilitiesDllPerThreadStorage();
    UtilitiesDllPerThreadStorage(const UtilitiesDllPerThreadStorage&) = delete;
    UtilitiesDllPerThreadStorage& operator=(const UtilitiesDllPerThreadStorage&) = delete;

    /// The calling thread's pool, in one slot read once the block exists. This
    /// is how every library finds the pool for its count blocks.
    static FixedBlockSizeMemoryPool& GetCallingThreadPool()
    {
        if (void* pvBlock = platform::TlsGetValue(s_dwTlsIndex))
            return *static_cast<FixedBlockSizeMemoryPool*>(pvBlock);
        return GetSharedPtrMemoryPool();
    }

    /// The calling thread's pool, creating the thread's block when needed.
    static FixedBlockSizeMemoryPool& GetSharedPtrMemoryPool();
    /// Orders the calling thread's pool's free list by address
    /// (`FixedBlockSizeMemoryPool::SortFreeList`); nothing when the thread
    /// has no block.
    static void SortCallingThreadPoolFreeList() noexcept
    {
        if (void* pvBlock = platform::TlsGetValue(s_dwTlsIndex))
            static_cast<FixedBlockSizeMemoryPool*>(pvBlock)->SortFreeList();
    }
    /// The calling thread's block, created on first use.
    static UtilitiesDllPerThreadStorage& GetUtilitiesDllPerThreadStorageObject();
    /// The calling thread's stacks, created on first use; the fallback stacks
    /// while the storage is degraded.
    static ExecutionContextStack& GetExecutionContextStack();
    static ConstraintExecutionContextStack& GetConstraintExecutionContextStack();
    /// The calling thread's caches of the global caches (GlobalCaches), created
    /// on first use (the two device-mode caches bounded, the others unlimited); only GlobalCaches
    /// knows their types. Before set-up and after clean-up they throw
    /// ExceptionAccessPriorToInitialization (the state unchanged); a cache that cannot be made
    /// throws ExceptionAutoPtrNull with the thread's execution-context stack.
    static void* GetVDevmodePropertyBagCache();
    static void* GetVDevmodeAttributeBytesIndexedListCache();
    static void* GetDeviceSettingsManagerCache();
    static void* GetPCLHalftonesCache();

    // Life cycle, driven by the library entry.
    /// Allocates the slot and marks the storage ready, as the load-time set-up
    /// does.
    static void InitializeDueToProcessAttach();
    /// Frees the calling thread's block; nothing once the slot is freed. The
    /// flag has no effect.
    static void CleanUpDueToThreadDetach(bool fFlag);
    /// Frees every block, the pools of the others passing into the calling
    /// thread's (which adopts the first registered block when it has none),
    /// marks the storage none and frees the slot.
    static void CleanUpDueToProcessDetach();

    // Load-time set-up and exit-time tear-down of the globals, in the entry's order.
    static void InitializeRegistryLock();
    static void InitializeRegistry();
    static void InitializeSparePool();
    static void DestroySparePool();
    static void ReleaseRegistry();
    static void DeleteRegistryLock();

    // Inspection.
    static std::int32_t GetStorageState();
    /// Blocks currently registered.
    static std::size_t GetAllocatedObjectCount();
    /// Whether `poBlock` is registered.
    static bool IsRegistered(const UtilitiesDllPerThreadStorage* poBlock);
    /// The pool that new threads' pools take their first free blocks from.
    static FixedBlockSizeMemoryPool& GetSparePool();

    /// Whether the stacks exist yet (they are made on first use).
    bool HasExecutionContextStack() const { return m_poExecutionContextStack != nullptr; }
    bool HasConstraintExecutionContextStack() const
    {
        return m_poConstraintExecutionContextStack != nullptr;
    }

private:
    UtilitiesDllPerThreadStorage();

    /// Combines the other block's pool into this block's (process clean-up).
    void TakeOwnershipOfMemoryPoolsAtDllProcessDetach(UtilitiesDllPerThreadStorage& oOther);
    static UtilitiesDllPerThreadStorage* CreateBlockLocked();
    static void DestroyBlock(UtilitiesDllPerThreadStorage* poBlock);

    friend DWORD GetUtilitiesDllTlsData();

    /// The slot's index (see GetUtilitiesDllTlsData), read inline by every
    /// library's pool look-up.
    static DWORD s_dwTlsIndex;

    /// First member: the slot's value is its address (see GetCallingThreadPool).
    FixedBlockSizeMemoryPool m_oSharedPtrMemoryPool;
    ExecutionContextStack* m_poExecutionContextStack;
    ConstraintExecutionContextStack* m_poConstraintExecutionContextStack;
    // The caches of the global caches, created by their getters; null until
    // first use. Destroyed in this order, before the stacks.
    void* m_poVDevmodePropertyBagCache;
    void* m_poVDevmodeAttributeBytesIndexedListCache;
    void* m_poDeviceSettingsManagerCache;
    void* m_poPCLHalftonesCache;
};
