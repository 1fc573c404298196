// The keyed caches: statistics on hits and replacements, eviction by rating
// in limited caches, disabled caches, caches of caches and the locked cache.
#include "utilities/utilitiesdll/genericcache.h"

#include "utilities/utilitiesdll/multiplecache.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"
#include "utilities/utilitiesdll/threadsafegenericcache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

using IntCache = GenericCache<std::uint32_t, std::string>;

std::vector<std::uint32_t> Keys(const IntCache& oCache, std::initializer_list<std::uint32_t> aAsk)
{
    std::vector<std::uint32_t> vPresent;
    for (std::uint32_t uiKey : aAsk)
        if (oCache.GetEntryStatistics(uiKey) != nullptr)
            vPresent.push_back(uiKey);
    return vPresent;
}

}  // namespace

TEST(GenericCacheTest, LookupAfterAdditionHitsAndCountsTheHit)
{
    IntCache oCache(u"test");
    EXPECT_EQ(oCache.CheckCache(7), nullptr);
    oCache.AddCacheEntry(7, "seven");
    EXPECT_EQ(oCache.GetClock(), 1u);
    std::string sValue = "before";
    ASSERT_TRUE(oCache.CheckCache(7, sValue));
    EXPECT_EQ(sValue, "seven");
    const CacheEntryStatsType* poStats = oCache.GetEntryStatistics(7);
    ASSERT_NE(poStats, nullptr);
    EXPECT_EQ(poStats->uiHits, 1u);
    EXPECT_EQ(poStats->uiCreated, 0u);
    EXPECT_EQ(poStats->uiLastUsed, 1u);

    EXPECT_FALSE(oCache.CheckCache(8, sValue));
    EXPECT_EQ(sValue, "seven");  // a miss leaves the caller's value
}

TEST(GenericCacheTest, AddingAnExistingKeyReplacesWithoutMovingTheClock)
{
    IntCache oCache;
    oCache.AddCacheEntry(1, "a");
    oCache.AddCacheEntry(2, "b");
    oCache.AddCacheEntry(1, "A");
    EXPECT_EQ(oCache.GetClock(), 2u);
    EXPECT_EQ(oCache.GetNumberOfEntries(), 2u);
    EXPECT_EQ(*oCache.CheckCache(1), "A");
    const CacheEntryStatsType* poStats = oCache.GetEntryStatistics(1);
    EXPECT_EQ(poStats->uiCreated, 0u);
    EXPECT_EQ(poStats->uiHits, 2u);  // the replacement and the lookup
}

TEST(GenericCacheTest, LimitedCacheEvictsTheLowestRatingNeverTheNewEntry)
{
    // Maximum 3, trim 1: the fourth key evicts one entry. Without hits the
    // oldest (largest age and idle time) has the lowest rating.
    IntCache oCache;
    oCache.SetLimit(true, 3, 1);
    for (std::uint32_t uiKey : {10u, 20u, 30u, 40u})
        oCache.AddCacheEntry(uiKey, std::to_string(uiKey));
    EXPECT_EQ(Keys(oCache, {10, 20, 30, 40}), (std::vector<std::uint32_t>{20, 30, 40}));

    // Hits raise a rating: 20 is used twice, so 30 goes next.
    oCache.CheckCache(20);
    oCache.CheckCache(20);
    oCache.AddCacheEntry(50, "50");
    EXPECT_EQ(Keys(oCache, {20, 30, 40, 50}), (std::vector<std::uint32_t>{20, 40, 50}));
}

TEST(GenericCacheTest, EqualRatingsGoInKeyOrder)
{
    // All weights 0: every rating is 0, so the smallest key goes first.
    IntCache oCache;
    oCache.SetLimit(true, 3, 2);
    oCache.SetWeights(0, 0, 0);
    for (std::uint32_t uiKey : {30u, 10u, 20u, 5u})
        oCache.AddCacheEntry(uiKey, "");
    EXPECT_EQ(Keys(oCache, {5, 10, 20, 30}), (std::vector<std::uint32_t>{5, 30}));
}

TEST(GenericCacheTest, MaximumEqualToTrimCountKeepsOnlyTheNewEntry)
{
    IntCache oCache;
    oCache.SetLimit(true, 2, 2);
    for (std::uint32_t uiKey : {1u, 2u, 3u})
        oCache.AddCacheEntry(uiKey, "");
    EXPECT_EQ(Keys(oCache, {1, 2, 3}), (std::vector<std::uint32_t>{3}));
}

TEST(GenericCacheTest, LimitedToZeroStoresNothing)
{
    IntCache oCache;
    oCache.SetLimit(true, 0, 0);
    EXPECT_TRUE(oCache.IsDisabled());
    oCache.AddCacheEntry(1, "one");
    EXPECT_EQ(oCache.GetNumberOfEntries(), 0u);
    EXPECT_EQ(oCache.GetClock(), 0u);
    EXPECT_EQ(oCache.CheckCache(1), nullptr);
}

TEST(GenericCacheTest, StatisticsAreKeptOnlyWhenLimitedOrMaximumEqualsTrim)
{
    IntCache oCache;
    oCache.SetLimit(false, 5, 1);  // unlimited, maximum and trim differ
    oCache.AddCacheEntry(1, "one");
    ASSERT_NE(oCache.CheckCache(1), nullptr);
    EXPECT_EQ(oCache.GetEntryStatistics(1)->uiHits, 0u);
}

TEST(MultipleCacheTest, OuterKeysKeepSeparateInnerCaches)
{
    MultipleCache<int, std::uint32_t, std::string> oCache(u"multi");
    oCache.AddCacheEntry(1, 77, "first");
    oCache.AddCacheEntry(2, 77, "second");
    std::string sValue;
    ASSERT_TRUE(oCache.CheckCache(1, 77, sValue));
    EXPECT_EQ(sValue, "first");
    ASSERT_TRUE(oCache.CheckCache(2, 77, sValue));
    EXPECT_EQ(sValue, "second");
    EXPECT_FALSE(oCache.CheckCache(3, 77, sValue));
    EXPECT_EQ(oCache.GetNumberOfInnerCaches(), 2u);
    EXPECT_EQ(oCache.GetInnerCache(1)->GetClock(), 1u);
}

TEST(MultipleCacheTest, NewInnerCachesTakeTheOuterSettings)
{
    MultipleCache<int, std::uint32_t, std::string> oCache;
    oCache.SetLimit(true, 1, 1);
    oCache.AddCacheEntry(1, 1, "a");
    oCache.AddCacheEntry(1, 2, "b");
    EXPECT_EQ(oCache.GetInnerCache(1)->GetNumberOfEntries(), 1u);
    EXPECT_EQ(oCache.CheckCache(1, 1), nullptr);

    oCache.SetLimit(true, 0, 0);
    oCache.AddCacheEntry(2, 1, "x");
    EXPECT_EQ(oCache.GetInnerCache(2), nullptr);
    EXPECT_EQ(oCache.CheckCache(1, 2), nullptr);  // disabled: every lookup misses
}

TEST(ThreadSafeGenericCacheTest, ThreadsShareOneCacheUnderTheLock)
{
    static StaticLibCriticalResource s_oLock;  // zero-filled storage, as globals are
    s_oLock.Initialize();
    {
        ThreadSafeGenericCache<std::uint32_t, std::uint64_t> oCache(&s_oLock, u"shared");
        std::vector<std::thread> vThreads;
        for (std::uint32_t uiThread = 0; uiThread < 4; ++uiThread)
        {
            vThreads.emplace_back(
                [&oCache, uiThread]
                {
                    for (std::uint32_t ui = 0; ui < 500; ++ui)
                    {
                        oCache.AddCacheEntry(uiThread * 1000 + ui, ui);
                        std::uint64_t ullValue = 0;
                        oCache.CheckCache(uiThread * 1000 + ui / 2, ullValue);
                    }
                });
        }
        for (std::thread& oThread : vThreads)
            oThread.join();
        EXPECT_EQ(oCache.GetNumberOfEntries(), 2000u);
        std::uint64_t ullValue = 0;
        ASSERT_TRUE(oCache.CheckCache(3499, ullValue));
        EXPECT_EQ(ullValue, 499u);
    }
    s_oLock.Delete();
}
