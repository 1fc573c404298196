// Objects of at most 16 bytes that are made and released in large numbers
// (the item, identifier and value of an attribute-bytes setting) take their
// blocks from the calling thread's pool of 16-byte blocks, the pool of the
// shared pointers' count blocks; larger objects come from the heap. A block
// from the pool costs its 16 bytes, a heap block of the same size 32 (the
// allocator's header and its rounding).
#pragma once

#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <cstddef>
#include <new>

class SmallBlockPool final
{
public:
    static constexpr std::size_t kBlockSize = 16;

    SmallBlockPool() = delete;

    static void* Allocate(std::size_t nBytes)
    {
        if (nBytes <= kBlockSize)
            return UtilitiesDllPerThreadStorage::GetCallingThreadPool().AllocateFromPool(nBytes);
        return ::operator new(nBytes);
    }
    /// `nBytes` is the size the block was allocated with (for a class with a
    /// virtual destructor, the size of the object's own class). A null
    /// pointer is ignored.
    static void Release(void* pvBlock, std::size_t nBytes) noexcept
    {
        if (pvBlock == nullptr)
            return;
        if (nBytes <= kBlockSize)
            UtilitiesDllPerThreadStorage::GetCallingThreadPool().ReturnToPool(pvBlock, nBytes);
        else
            ::operator delete(pvBlock);
    }
};

/// Gives a class (and the classes derived from it) the operators of
/// `SmallBlockPool`. A class with derived classes needs a virtual destructor,
/// so that `delete` is told the size of the object's own class.
// The macro writes members of a class body: its parts cannot be put in
// parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QD_SMALL_BLOCK_POOLED_CLASS                                         \
public:                                                                     \
    static void* operator new(std::size_t nBytes)                           \
    {                                                                       \
        return SmallBlockPool::Allocate(nBytes);                            \
    }                                                                       \
    static void operator delete(void* pvBlock, std::size_t nBytes) noexcept \
    {                                                                       \
        SmallBlockPool::Release(pvBlock, nBytes);                           \
    }                                                                       \
    static void* operator new(std::size_t, void* pvPlace) noexcept          \
    {                                                                       \
        return pvPlace;                                                     \
    }                                                                       \
    static void operator delete(void*, void*) noexcept {}
// NOLINTEND(bugprone-macro-parentheses)
