// Plain allocation of arrays of objects for the system's allocators.
#pragma once

#include "platform/exports.h"

#include <cstddef>

/// Allocates and frees through the general heap; despite the name, no pool is
/// involved. Used from any thread.
class QDSUPPORT_API MemoryPoolAllocatorServices
{
public:
    /// `cObjects` times `cbObject` bytes, uninitialised; null when the product
    /// does not fit in a size or the heap has no memory left. A request for 0
    /// bytes gives a valid pointer that must be returned too.
    static void* AllocateObjectsFromPool(std::size_t cObjects, std::size_t cbObject);
    /// Frees what AllocateObjectsFromPool gave; null is ignored.
    static void ReturnObjectsToPool(void* pvObjects);
};
