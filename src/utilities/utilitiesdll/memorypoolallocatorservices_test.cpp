// Array allocation through the general heap.
#include "utilities/utilitiesdll/memorypoolallocatorservices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{

TEST(MemoryPoolAllocatorServicesTest, AllocatesCountTimesSizeOrRefusesWhatDoesNotFit)
{
    static const struct
    {
        const char* pszCase;
        std::size_t cObjects;
        std::size_t cbObject;
        bool fGranted;
    } s_aCases[] = {
        {"ten of 24 bytes", 10, 24, true},
        {"nothing", 0, 16, true},
        {"objects of no size", 16, 0, true},
        {"product wraps", SIZE_MAX / 2 + 2, 2, false},
        {"product wraps the other way", 3, SIZE_MAX / 2, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        void* pv =
            MemoryPoolAllocatorServices::AllocateObjectsFromPool(oCase.cObjects, oCase.cbObject);
        EXPECT_EQ(pv != nullptr, oCase.fGranted);
        if (pv != nullptr && oCase.cObjects * oCase.cbObject > 0)
            std::memset(pv, 0xA5, oCase.cObjects * oCase.cbObject);  // all of it is ours
        MemoryPoolAllocatorServices::ReturnObjectsToPool(pv);
    }
    MemoryPoolAllocatorServices::ReturnObjectsToPool(nullptr);
}

}  // namespace
