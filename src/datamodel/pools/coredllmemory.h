// The per-thread memory pools of the core library, as the pooled classes reach
// them from their own operator new and operator delete.
#pragma once

#include "platform/exports.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

/// The pools of a core-library per-thread block, in construction order.
enum class CoreDllPoolEnum : std::uint8_t
{
#define QD_CORE_DLL_POOL(id, name, blockSize, blocksPerChunk) id,
#include "datamodel/pools/coredllpools.def"
#undef QD_CORE_DLL_POOL
    Count
};

/// Allocation from the calling thread's pools. A block is taken from, and
/// given back to, the pool of the same name in the block of the thread that
/// allocates or releases (the thread's block is made on first use). Never
/// returns null: a pool that cannot grow throws `std::bad_alloc`.
class QDENGINE_API CoreDllMemory final
{
public:
    CoreDllMemory() = delete;

    static void* AllocateFromPool(CoreDllPoolEnum ePool, std::size_t nBytes);
    /// A null pointer is ignored.
    static void ReturnToPool(CoreDllPoolEnum ePool, void* pvBlock) noexcept;
    /// Orders the free lists of the calling thread's pools, and of its
    /// shared-pointer count pool, by address; nothing for a thread without
    /// pools.
    static void SortCallingThreadFreeLists() noexcept;

    /// The block size of a pool in bytes.
    static constexpr std::size_t GetBlockSize(CoreDllPoolEnum ePool)
    {
        constexpr std::size_t s_anSizes[] = {
#define QD_CORE_DLL_POOL(id, name, blockSize, blocksPerChunk) blockSize,
#include "datamodel/pools/coredllpools.def"
#undef QD_CORE_DLL_POOL
        };
        return s_anSizes[static_cast<std::size_t>(ePool)];
    }
};

/// A member that an owner of many pooled objects declares first, so that it is
/// destroyed last: once everything the owner held went back to the pools, the
/// free lists are put in address order. Blocks go back in the order their
/// objects are destroyed, spread over every chunk they came from; without the
/// order the objects made next (a later data model's) would be as spread, and
/// every walk over them would pay for it.
class CoreDllFreeListOrder final
{
public:
    CoreDllFreeListOrder() = default;
    CoreDllFreeListOrder(const CoreDllFreeListOrder&) {}
    CoreDllFreeListOrder& operator=(const CoreDllFreeListOrder&) { return *this; }
    ~CoreDllFreeListOrder() { CoreDllMemory::SortCallingThreadFreeLists(); }
};

/// Gives a class the pool operators of `pool`: `new` takes a block from the
/// calling thread's pool, `delete` gives it to the releasing thread's pool.
/// A block is exactly one object of the class, and the pool never looks at the
/// size asked for: a pooled class is final, so no larger object reaches it.
// The macro writes members of a class body: its parts cannot be put in
// parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QD_CORE_DLL_POOLED_CLASS(Class, pool)                                              \
public:                                                                                    \
    static void* operator new(std::size_t nBytes)                                          \
    {                                                                                      \
        static_assert(sizeof(Class) == CoreDllMemory::GetBlockSize(CoreDllPoolEnum::pool), \
                      "the pool's blocks are not the size of one " #Class);                \
        static_assert(alignof(Class) <= alignof(std::max_align_t),                         \
                      "a pool's chunk keeps no stricter alignment for " #Class);           \
        static_assert(std::is_final_v<Class>,                                              \
                      "a derived class would not fit the blocks of " #Class);              \
        return CoreDllMemory::AllocateFromPool(CoreDllPoolEnum::pool, nBytes);             \
    }                                                                                      \
    static void operator delete(void* pvBlock) noexcept                                    \
    {                                                                                      \
        CoreDllMemory::ReturnToPool(CoreDllPoolEnum::pool, pvBlock);                       \
    }                                                                                      \
    static void* operator new(std::size_t, void* pvPlace) noexcept                         \
    {                                                                                      \
        return pvPlace;                                                                    \
    }                                                                                      \
    static void operator delete(void*, void*) noexcept {}
// NOLINTEND(bugprone-macro-parentheses)
