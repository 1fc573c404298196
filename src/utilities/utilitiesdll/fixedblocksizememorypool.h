// Pools of equal-sized blocks, and the process-wide manager that owns their
// memory. Every library takes its shared-pointer count blocks (and qdengine its
// small data-model objects) from pools of this class.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

/// A free list of equal-sized blocks, refilled a chunk at a time. Blocks come
/// from chunks that the process-wide pool manager owns; chunks are freed only
/// when the manager is destroyed at process exit, so a block stays valid memory
/// for the life of the process whichever pool it sits in, and pools exchange
/// blocks freely (a block goes back to the pool of the thread that releases it).
///
/// A pool is not synchronised: one thread uses it (its owner, or the thread
/// that runs the exit clean-up). Refilling and recycling take the manager's
/// lock. `AllocateFromPool` throws std::bad_alloc when no chunk can be had; the
/// list is then unchanged. Nothing else throws.
class QDSUPPORT_API FixedBlockSizeMemoryPool
{
public:
    /// Mark of a live pool.
    static constexpr std::uint32_t kAliveMark = 89;
    /// Mark of a destroyed pool (-77 as an unsigned 32-bit value).
    static constexpr std::uint32_t kDestroyedMark = static_cast<std::uint32_t>(-77);
    /// Units of a name, including the terminator: names are cut at 63 units.
    static constexpr std::size_t kNameUnits = 64;

    /// `cbObjectSize` is raised to 8 and `cObjectsPerChunk` to 2 when smaller.
    /// `fFlag1` is stored and not read; `fFlag2` is ignored (the pool's second
    /// flag starts false). A null name is an empty one.
    FixedBlockSizeMemoryPool(const WCHAR* pszName, std::uint64_t cbObjectSize,
                             std::uint64_t cObjectsPerChunk, bool fFlag1, bool fFlag2);
    /// Marks the pool destroyed and hands its free list to the manager.
    ~FixedBlockSizeMemoryPool();
    FixedBlockSizeMemoryPool(const FixedBlockSizeMemoryPool&) = delete;
    FixedBlockSizeMemoryPool& operator=(const FixedBlockSizeMemoryPool&) = delete;

    // Blocks.
    /// Unlinks and returns the head block, refilling the list first when it is
    /// empty. The size is not looked at; the contents are unspecified.
    void* AllocateFromPool(std::size_t /*cbSize*/)
    {
        if (m_oFreeList.poHead == nullptr)
            Refill();
        FreeBlock* poBlock = m_oFreeList.poHead;
        m_oFreeList.poHead = poBlock->poNext;
        return poBlock;
    }
    /// Pushes the block at the head of the free list; null is ignored, the
    /// size is not looked at.
    void ReturnToPool(void* pvBlock, std::size_t /*cbSize*/)
    {
        if (pvBlock == nullptr)
            return;
        FreeBlock* poBlock = static_cast<FreeBlock*>(pvBlock);
        poBlock->poNext = m_oFreeList.poHead;
        m_oFreeList.poHead = poBlock;
        ++m_uReleasedSinceSort;
    }

    // Whole lists.
    /// Orders the free list by address, so that the blocks handed out next
    /// lie together: after a large set of objects went back (a model
    /// destroyed), the list holds them in the order they were released,
    /// spread over every chunk they came from, and the next objects would be
    /// as spread. Only once `kReleasesBeforeSort` blocks came back since the
    /// last order: the order costs a walk of the list and a sort, which a
    /// small model's release would pay every time. Linear in the blocks on
    /// the list and their logarithm; an order that cannot be had for want of
    /// memory leaves the list as it is.
    void SortFreeList() noexcept;
    /// Releases after which `SortFreeList` orders the list.
    static constexpr std::uint64_t kReleasesBeforeSort = 65536;
    /// When both pools are alive and of the same block size and blocks per
    /// chunk: appends the other's free list at the tail of this one's (unless
    /// the two are one pool), copies its second flag, adds its statistics
    /// counters to this pool's and zeroes them. Otherwise nothing changes.
    void CombineOtherMemoryPoolWithThisOne(FixedBlockSizeMemoryPool& oOther);
    /// Moves the whole free list to the manager as a spare list named
    /// "Unassigned/Available", where the next pool of the same geometry that
    /// runs dry takes it. Nothing when the list is empty or the manager is gone.
    void RecycleMemoryPoolFreeListWithGlobalMemoryPoolManager();

    // Display texts. Both return the length needed, in units with the
    // terminator, and copy the text only when `pszBuffer` is given and
    // `cchBuffer` is at least that length.
    /// "No statistics collected for " and the pool's name.
    std::uint64_t GetStatisticsDisplayString(WCHAR* pszBuffer, std::uint64_t cchBuffer) const;
    /// "MemoryPool-<name>: [<state> ]New <n>-byte chunks of <n> blocks of <n>
    /// bytes for <n>-byte objects. " and the statistics text; "Object is not
    /// initialized!" for a destroyed pool.
    std::uint64_t GetDumpDisplayString(WCHAR* pszBuffer, std::uint64_t cchBuffer,
                                       bool fVerbose) const;

    // Accessors.
    const WCHAR* GetName() const { return m_szName; }
    std::uint64_t GetRequestedObjectSize() const { return m_oFreeList.cbRequestedSize; }
    std::uint64_t GetBlockSize() const { return m_oFreeList.cbBlockSize; }
    std::uint64_t GetBlocksPerChunk() const { return m_oFreeList.cBlocksPerChunk; }
    bool IsAlive() const { return m_uiStateMark == kAliveMark; }
    bool GetFlag1() const { return m_fFlag1; }
    bool GetFlag2() const { return m_fFlag2; }
    bool HasFreeBlocks() const { return m_oFreeList.poHead != nullptr; }
    /// Walks the free list.
    std::size_t CountFreeBlocks() const;
    /// Whether `pvBlock` is on the free list (walks it).
    bool IsOnFreeList(const void* pvBlock) const;
    /// Statistics counter `i` (0 to 5); nothing collects statistics, combining
    /// sums them.
    std::int32_t GetStatisticsCounter(int i) const { return m_aiStatistics[i]; }

    // The process-wide manager, set up and torn down by the library entry in
    // its load and exit order.
    static void InitializeManagerLock();
    /// Marks the manager alive (99) with no chunks and no spare lists.
    static void InitializeManager();
    /// Frees every chunk and spare list and marks the manager dead (-67); later
    /// refills and recycling do nothing.
    static void DestroyManager();
    static void DeleteManagerLock();
    /// Chunks allocated since the manager was set up.
    static std::size_t GetManagerChunkCount();
    /// Spare lists the manager holds.
    static std::size_t GetManagerSpareListCount();
    /// Blocks on all the manager's spare lists (walks them).
    static std::size_t GetManagerSpareBlockCount();

private:
    struct FreeBlock
    {
        FreeBlock* poNext;
    };

    /// A free list with its name and geometry; the manager's spare lists have
    /// the same shape.
    struct FreeListRecord
    {
        FreeBlock* poHead;
        WCHAR szName[kNameUnits];
        std::uint64_t cbRequestedSize;
        std::uint64_t cbBlockSize;      ///< the requested size, at least 8
        std::uint64_t cBlocksPerChunk;  ///< at least 2
    };

    friend class FixedBlockSizeMemoryPoolManager;

    /// Takes a spare list of this geometry, else a new chunk. Throws
    /// std::bad_alloc when neither can be had (also after the manager is gone).
    void Refill();
    std::uint64_t FormatDump(WCHAR* pszBuffer, std::uint64_t cchBuffer, bool fVerbose) const;

    std::uint32_t m_uiStateMark;
    WCHAR m_szName[kNameUnits];
    FreeListRecord m_oFreeList;
    bool m_fFlag1;
    bool m_fFlag2;
    std::int32_t m_aiStatistics[6];
    /// Blocks returned since the list was last ordered (`SortFreeList`).
    std::uint64_t m_uReleasedSinceSort = 0;
};
