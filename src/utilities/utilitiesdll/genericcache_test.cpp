// The keyed caches: statistics on hits and replacements, eviction by rating
// in limited caches, disabled caches, caches of caches and the locked cache.
#include "utilities/utilitiesdll/genericcache.h"

#include "utilities/utilitiesdll/multiplecache.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"
#include "utilities/utilitiesdll/threadsafegenericcache.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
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

TEST(GenericCacheTest, ALookupFindsWhatWasAddedAndAMissLeavesTheCallersValue)
{
    IntCache oCache(u"test");
    EXPECT_EQ(oCache.CheckCache(7), nullptr);
    oCache.AddCacheEntry(7, "seven");
    std::string sValue = "before";
    ASSERT_TRUE(oCache.CheckCache(7, sValue));
    EXPECT_EQ(sValue, "seven");
    EXPECT_FALSE(oCache.CheckCache(8, sValue));
    EXPECT_EQ(sValue, "seven");  // a miss leaves the caller's value
}

TEST(GenericCacheTest, AddingAnExistingKeyReplacesTheValueAndCountsAsAHit)
{
    // Maximum 2, trim 1, hits weigh 4, age -1, idle time -3: replacing 1
    // counts as its hit, so the next new key evicts 2, never used since.
    IntCache oCache;
    oCache.SetLimit(true, 2, 1);
    oCache.AddCacheEntry(1, "a");
    oCache.AddCacheEntry(2, "b");
    oCache.AddCacheEntry(1, "A");
    EXPECT_EQ(oCache.GetNumberOfEntries(), 2u);
    EXPECT_EQ(*oCache.CheckCache(1), "A");
    oCache.AddCacheEntry(3, "c");
    EXPECT_EQ(Keys(oCache, {1, 2, 3}), (std::vector<std::uint32_t>{1, 3}));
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

TEST(GenericCacheTest, HitsOfAnUnlimitedCacheDoNotCountOnceItIsLimited)
{
    // Unlimited (with maximum and trim different) keeps no statistics: the
    // many hits of 1 do not save it when the cache is limited later, and the
    // oldest entry goes as if it had never been used.
    IntCache oCache;
    oCache.SetLimit(false, 2, 1);
    oCache.AddCacheEntry(1, "one");
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(oCache.CheckCache(1), nullptr);
    oCache.AddCacheEntry(2, "two");
    oCache.SetLimit(true, 2, 1);
    oCache.AddCacheEntry(3, "three");
    EXPECT_EQ(Keys(oCache, {1, 2, 3}), (std::vector<std::uint32_t>{2, 3}));
}

/// A second computation of the cache, written from its rules: each entry
/// keeps the clock when it was added, the clock at its last hit and its
/// number of hits (hits and replacements, counted only while the cache is
/// limited or its maximum equals its trim count); the clock counts new keys.
/// Going over the maximum of a limited cache evicts the trim count of entries
/// other than the new one, lowest rating (hits * weight + age * weight +
/// idle time * weight, in 32-bit arithmetic) first, equal ratings in key
/// order; with maximum equal to trim count every other entry goes.
class ModelCache
{
public:
    void SetLimit(bool bLimited, std::uint32_t uiMaximum, std::uint32_t uiTrim)
    {
        m_bLimited = bLimited;
        m_uiMaximum = uiMaximum;
        m_uiTrim = uiTrim;
    }
    void SetWeights(std::int32_t iHits, std::int32_t iAge, std::int32_t iIdle)
    {
        m_iHits = iHits;
        m_iAge = iAge;
        m_iIdle = iIdle;
    }
    bool Disabled() const { return m_bLimited && m_uiMaximum == 0; }
    const std::string* Check(std::uint32_t uiKey)
    {
        if (Disabled() || m_oEntries.count(uiKey) == 0)
            return nullptr;
        Hit(m_oEntries[uiKey]);
        return &m_oEntries[uiKey].sValue;
    }
    void Add(std::uint32_t uiKey, const std::string& sValue)
    {
        if (Disabled())
            return;
        if (m_oEntries.count(uiKey) != 0)
        {
            m_oEntries[uiKey].sValue = sValue;
            Hit(m_oEntries[uiKey]);
            return;
        }
        m_oEntries[uiKey] = Entry{sValue, m_uiClock, m_uiClock, 0};
        if (m_bLimited && m_oEntries.size() > m_uiMaximum && m_uiTrim > 0)
        {
            if (m_uiMaximum == m_uiTrim)
                std::erase_if(m_oEntries, [&](const auto& o) { return o.first != uiKey; });
            for (std::uint32_t uiEvicted = 0; uiEvicted < m_uiTrim; ++uiEvicted)
            {
                // The lowest rating other than the new key; the first key of
                // equal ratings (the map runs in key order).
                std::optional<std::uint32_t> ouiLowest;
                std::int64_t llLowest = 0;
                for (const auto& [uiOther, oEntry] : m_oEntries)
                {
                    if (uiOther == uiKey)
                        continue;
                    if (!ouiLowest || Rating(oEntry) < llLowest)
                    {
                        ouiLowest = uiOther;
                        llLowest = Rating(oEntry);
                    }
                }
                if (!ouiLowest)
                    break;
                m_oEntries.erase(*ouiLowest);
            }
        }
        ++m_uiClock;
    }
    std::vector<std::uint32_t> Keys() const
    {
        std::vector<std::uint32_t> v;
        for (const auto& o : m_oEntries)
            v.push_back(o.first);
        return v;
    }

private:
    struct Entry
    {
        std::string sValue;
        std::uint32_t uiCreated = 0;
        std::uint32_t uiLastUsed = 0;
        std::uint32_t uiHits = 0;
    };
    void Hit(Entry& o) const
    {
        if (m_bLimited || m_uiMaximum == m_uiTrim)
        {
            o.uiLastUsed = m_uiClock;
            ++o.uiHits;
        }
    }
    std::int64_t Rating(const Entry& o) const
    {
        // 32-bit signed arithmetic that wraps, as a 32-bit counter does.
        const std::int64_t llRating = std::int64_t{m_iHits} * o.uiHits +
                                      std::int64_t{m_iAge} * (m_uiClock - o.uiCreated) +
                                      std::int64_t{m_iIdle} * (m_uiClock - o.uiLastUsed);
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(llRating & 0xFFFFFFFF));
    }

    bool m_bLimited = false;
    std::uint32_t m_uiMaximum = 0;
    std::uint32_t m_uiTrim = 0;
    std::int32_t m_iHits = 4;
    std::int32_t m_iAge = -1;
    std::int32_t m_iIdle = -3;
    std::uint32_t m_uiClock = 0;
    std::map<std::uint32_t, Entry> m_oEntries;
};

TEST(GenericCacheTest, LongRunsOfAddsAndLookupsKeepWhatTheModelKeeps)
{
    static const struct
    {
        bool bLimited;
        std::uint32_t uiMaximum;
        std::uint32_t uiTrim;
        std::int32_t aiWeights[3];  // hits, age, idle time
    } s_aCases[] = {
        {true, 8, 1, {4, -1, -3}},   // the defaults
        {true, 8, 3, {4, -1, -3}},   // several at a time
        {true, 5, 5, {4, -1, -3}},   // maximum equals trim: all but the new one
        {true, 6, 2, {0, 0, 0}},     // every rating equal: key order
        {true, 6, 2, {1, 2, 0}},     // the oldest kept longest
        {true, 6, 1, {-5, 0, 7}},    // hits count against, idle time for
        {false, 4, 1, {4, -1, -3}},  // unlimited: nothing is evicted
        {true, 0, 0, {4, -1, -3}},   // disabled
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "maximum " << o.uiMaximum << ", trim " << o.uiTrim << ", weights "
                     << o.aiWeights[0] << " " << o.aiWeights[1] << " " << o.aiWeights[2]);
        IntCache oCache;
        ModelCache oModel;
        oCache.SetLimit(o.bLimited, o.uiMaximum, o.uiTrim);
        oModel.SetLimit(o.bLimited, o.uiMaximum, o.uiTrim);
        oCache.SetWeights(o.aiWeights[0], o.aiWeights[1], o.aiWeights[2]);
        oModel.SetWeights(o.aiWeights[0], o.aiWeights[1], o.aiWeights[2]);
        std::mt19937 oRandom(o.uiMaximum * 31 + o.uiTrim);
        for (int iStep = 0; iStep < 2000; ++iStep)
        {
            const std::uint32_t uiKey = oRandom() % 24;
            if (oRandom() % 3 == 0)
            {
                const std::string sValue = std::to_string(iStep);
                oCache.AddCacheEntry(uiKey, sValue);
                oModel.Add(uiKey, sValue);
            }
            else
            {
                const std::string* psModel = oModel.Check(uiKey);
                const std::string* psCache = oCache.CheckCache(uiKey);
                ASSERT_EQ(psCache == nullptr, psModel == nullptr) << "step " << iStep;
                if (psCache != nullptr)
                {
                    ASSERT_EQ(*psCache, *psModel) << "step " << iStep;
                }
            }
            std::vector<std::uint32_t> vKeys;
            for (std::uint32_t ui = 0; ui < 24; ++ui)
                if (oCache.GetEntryStatistics(ui) != nullptr)
                    vKeys.push_back(ui);
            ASSERT_EQ(vKeys, oModel.Keys()) << "step " << iStep;
        }
    }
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
    EXPECT_EQ(oCache.GetInnerCache(1)->GetNumberOfEntries(), 1u);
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
