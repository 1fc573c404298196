// Array allocation through the general heap.
#include "utilities/utilitiesdll/memorypoolallocatorservices.h"

#include <cstdint>
#include <cstdlib>

void* MemoryPoolAllocatorServices::AllocateObjectsFromPool(std::size_t cObjects,
                                                           std::size_t cbObject)
{
    if (cbObject != 0 && cObjects > SIZE_MAX / cbObject)
        return nullptr;  // the product would wrap: refuse rather than give a short block
    const std::size_t cbTotal = cObjects * cbObject;
    return std::malloc(cbTotal == 0 ? 1 : cbTotal);
}

void MemoryPoolAllocatorServices::ReturnObjectsToPool(void* pvObjects)
{
    std::free(pvObjects);
}
