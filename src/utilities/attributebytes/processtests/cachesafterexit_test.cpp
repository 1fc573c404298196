// The per-thread caches once the per-thread storage has been cleaned up for
// process exit: a program of its own, since the clean-up cannot be undone.
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/globalcaches.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <gtest/gtest.h>

// Fills a per-thread cache, runs the exit clean-up and then checks that requests for the caches
// throw instead of setting the storage up again. The entry has to be added and found first, which
// proves that the storage worked before the clean-up.
TEST(CachesAfterExitTest, EveryRequestThrowsAndTheStateStaysNone)
{
    GlobalCaches::AddVDevmodePropertyBagCacheEntry(1, GlobalCaches::PropertyBagList());
    ASSERT_NE(GlobalCaches::CheckVDevmodePropertyBagCache(1), nullptr);
    UtilitiesDllPerThreadStorage::CleanUpDueToProcessDetach();
    ASSERT_EQ(UtilitiesDllPerThreadStorage::GetStorageState(),
              UtilitiesDllPerThreadStorage::kStorageNone);

    // The second pass repeats the requests after they have already failed once, so a refused
    // request that left storage behind would show up.
    for (int iAttempt = 0; iAttempt < 2; ++iAttempt)
    {
        SCOPED_TRACE(iAttempt);
        EXPECT_THROW(GlobalCaches::CheckVDevmodePropertyBagCache(1),
                     ExceptionAccessPriorToInitialization);
        EXPECT_THROW(UtilitiesDllPerThreadStorage::GetVDevmodeAttributeBytesIndexedListCache(),
                     ExceptionAccessPriorToInitialization);
        EXPECT_THROW(UtilitiesDllPerThreadStorage::GetDeviceSettingsManagerCache(),
                     ExceptionAccessPriorToInitialization);
        EXPECT_THROW(UtilitiesDllPerThreadStorage::GetPCLHalftonesCache(),
                     ExceptionAccessPriorToInitialization);
        // Checked after the four requests, as any of them might have changed the state.
        EXPECT_EQ(UtilitiesDllPerThreadStorage::GetStorageState(),
                  UtilitiesDllPerThreadStorage::kStorageNone);
    }
}
