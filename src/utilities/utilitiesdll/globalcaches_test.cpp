// The per-thread caches behind GlobalCaches: entries by key, name spaces
// kept apart, and each thread with caches of its own.
#include "utilities/utilitiesdll/globalcaches.h"

#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

// Adds entries through GlobalCaches and looks them up again on the same thread, using lists that
// differ in one integer so that a wrong list shows as a wrong number. Tests that run on the same
// thread share its caches, so they use different keys. Tests that need empty caches start a thread
// of their own, carry the results out in captured locals and check them after the join.
AttributeBytesIndexedList ListWith(std::int32_t iValue)
{
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesFeatureId(1), AttributeBytesIntegerValue(iValue));
    return oList;
}

}  // namespace

TEST(GlobalCachesTest, TwoNameSpacesWithTheSameKeyKeepSeparateLists)
{
    // The plain number converts to a VDevmodeBlockKey without bytes. If the name space were
    // ignored, the second add would replace the first list and the first lookup would read 3
    // instead of 1.
    GlobalCaches::AddVDevmodeAttributeBytesIndexedListCacheEntry(
        u"VDevmodeDocPropABILCache", AttributeBytesNameSpacesId(1), 0xABCD, ListWith(1));
    GlobalCaches::AddVDevmodeAttributeBytesIndexedListCacheEntry(
        u"VDevmodeDeviceCapsABILCache", AttributeBytesNameSpacesId(3), 0xABCD, ListWith(3));
    AttributeBytesIndexedList oList;
    ASSERT_TRUE(GlobalCaches::CheckVDevmodeAttributeBytesIndexedListCache(
        AttributeBytesNameSpacesId(1), 0xABCD, oList));
    EXPECT_EQ(oList.GetIntegerValue(AttributeBytesFeatureId(1)), 1);
    ASSERT_TRUE(GlobalCaches::CheckVDevmodeAttributeBytesIndexedListCache(
        AttributeBytesNameSpacesId(3), 0xABCD, oList));
    EXPECT_EQ(oList.GetIntegerValue(AttributeBytesFeatureId(1)), 3);
    // Nothing was added under name space 2, so the key alone must not be enough for a hit.
    EXPECT_FALSE(GlobalCaches::CheckVDevmodeAttributeBytesIndexedListCache(
        AttributeBytesNameSpacesId(2), 0xABCD, oList));
}

TEST(GlobalCachesTest, PropertyBagsAreReturnedInPlaceAndReplaced)
{
    GlobalCaches::PropertyBagList vList;
    vList.emplace_back(
        new GlobalCaches::PropertyBagEntry(7, SharedPtr<ByteBuffer>(new ByteBuffer{0x01, 0x02})));
    GlobalCaches::AddVDevmodePropertyBagCacheEntry(0x11, vList);
    const GlobalCaches::PropertyBagList* pvCached =
        GlobalCaches::CheckVDevmodePropertyBagCache(0x11);
    ASSERT_NE(pvCached, nullptr);
    ASSERT_EQ(pvCached->size(), 1u);
    EXPECT_EQ((*pvCached)[0]->first, 7);
    EXPECT_EQ(*(*pvCached)[0]->second, (ByteBuffer{0x01, 0x02}));  // shared, not copied
    // Equal addresses show that storing the list copied only the shared pointers, so the cache and
    // the caller refer to the same bytes.
    EXPECT_EQ((*pvCached)[0]->second.Get(), vList[0]->second.Get());

    // This replaces the list behind pvCached, which is therefore not used again below.
    GlobalCaches::AddVDevmodePropertyBagCacheEntry(0x11, GlobalCaches::PropertyBagList());
    // A cached empty list is still a hit: the pointer is not null, unlike the one for the key
    // 0x12, which was never added.
    EXPECT_TRUE(GlobalCaches::CheckVDevmodePropertyBagCache(0x11)->empty());
    EXPECT_EQ(GlobalCaches::CheckVDevmodePropertyBagCache(0x12), nullptr);
}

TEST(GlobalCachesTest, HalftonesAndDeviceSettingsByKey)
{
    GlobalCaches::AddPCLHalftonesCacheEntry(u"ht-600", {SIZE{16, 8}, ByteBuffer{0xAA}});
    // Starts with zeros and no bytes, so the 16, 8 and 0xAA checked below can only come from the
    // cache.
    GlobalCaches::PCLHalftonesEntry oEntry{SIZE{0, 0}, ByteBuffer{}};
    ASSERT_TRUE(GlobalCaches::CheckPCLHalftonesCache(u"ht-600", oEntry));
    EXPECT_EQ(oEntry.first.cx, 16);
    EXPECT_EQ(oEntry.first.cy, 8);
    EXPECT_EQ(oEntry.second, ByteBuffer{0xAA});
    // Keys are compared by code unit, so a difference in case makes another key.
    EXPECT_FALSE(GlobalCaches::CheckPCLHalftonesCache(u"HT-600", oEntry));

    GlobalCaches::AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(5, ListWith(55));
    AttributeBytesIndexedList oList;
    ASSERT_TRUE(GlobalCaches::CheckDeviceSettingsManagerAttributeBytesIndexedListCache(5, oList));
    EXPECT_EQ(oList.GetIntegerValue(AttributeBytesFeatureId(1)), 55);
}

TEST(GlobalCachesTest, EveryThreadHasCachesOfItsOwn)
{
    GlobalCaches::AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(900, ListWith(1));
    // Both flags start at the value that fails the test, so it passes only if the thread really
    // ran its lookups.
    bool bOtherThreadHit = true;
    bool bOtherThreadOwnHit = false;
    std::thread(
        [&]
        {
            AttributeBytesIndexedList oList;
            bOtherThreadHit =
                GlobalCaches::CheckDeviceSettingsManagerAttributeBytesIndexedListCache(900, oList);
            // A hit on the thread's own entry shows that its caches work, so the miss on 900 comes
            // from the separation of threads.
            GlobalCaches::AddDeviceSettingsManagerAttributeBytesIndexedListCacheEntry(901,
                                                                                      ListWith(2));
            bOtherThreadOwnHit =
                GlobalCaches::CheckDeviceSettingsManagerAttributeBytesIndexedListCache(901, oList);
        })
        .join();  // the thread's caches go with its storage
    EXPECT_FALSE(bOtherThreadHit);
    EXPECT_TRUE(bOtherThreadOwnHit);
    AttributeBytesIndexedList oList;
    EXPECT_FALSE(
        GlobalCaches::CheckDeviceSettingsManagerAttributeBytesIndexedListCache(901, oList));
    // Two calls on one thread must give the same cache; a new one at each call would lose the
    // entries added before.
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetVDevmodePropertyBagCache(),
              UtilitiesDllPerThreadStorage::GetVDevmodePropertyBagCache());
}

TEST(GlobalCachesTest, TheDeviceModeCachesHoldTheirLimit)
{
    // On a fresh thread, so that the caches start empty.
    std::size_t cbBags = 0;
    std::size_t cbLists = 0;
    bool bNewestKept = false;
    std::thread(
        [&]
        {
            // 192 keys pass the limit many times. Key 65 makes 65 entries and evicts 8, leaving
            // 57; seven more adds fill the cache to 64, and key 73 evicts again. The last eviction
            // comes at key 185, so key 192 ends at 64.
            const std::uint32_t uiKeys = GlobalCaches::kVDevmodeCacheLimit * 3;
            for (std::uint32_t ui = 1; ui <= uiKeys; ++ui)
            {
                GlobalCaches::AddVDevmodePropertyBagCacheEntry(ui, GlobalCaches::PropertyBagList());
                GlobalCaches::AddVDevmodeAttributeBytesIndexedListCacheEntry(
                    u"VDevmodeDocPropABILCache", AttributeBytesNameSpacesId(1), ui, ListWith(1));
            }
            // The counts are read inside the thread, because its caches are destroyed with its
            // storage. GlobalCaches has no function for the count, so the cache is taken from the
            // storage directly.
            cbBags = static_cast<GlobalCaches::VDevmodePropertyBagCache*>(
                         UtilitiesDllPerThreadStorage::GetVDevmodePropertyBagCache())
                         ->GetNumberOfEntries();
            const auto* poLists =
                static_cast<GlobalCaches::VDevmodeAttributeBytesIndexedListCache*>(
                    UtilitiesDllPerThreadStorage::GetVDevmodeAttributeBytesIndexedListCache());
            // All lists went into name space 1, so its inner cache exists and its count alone is
            // held against the limit.
            cbLists = poLists->GetInnerCache(AttributeBytesNameSpacesId(1))->GetNumberOfEntries();
            bNewestKept = GlobalCaches::CheckVDevmodePropertyBagCache(uiKeys) != nullptr;
        })
        .join();
    EXPECT_LE(cbBags, GlobalCaches::kVDevmodeCacheLimit);
    // The lower bound of 56 shows that going over the limit evicts a few entries and does not
    // empty the cache.
    EXPECT_GE(cbBags, GlobalCaches::kVDevmodeCacheLimit - GlobalCaches::kVDevmodeCacheTrimCount);
    EXPECT_LE(cbLists, GlobalCaches::kVDevmodeCacheLimit);
    EXPECT_TRUE(bNewestKept);
}

TEST(GlobalCachesTest, TheHalftoneCacheHoldsTheLimit)
{
    std::size_t cEntries = 0;
    bool bNewestKept = false;
    std::thread(
        [&]
        {
            const std::uint32_t uiKeys = GlobalCaches::kVDevmodeCacheLimit * 3;
            // Each key is a different text, and the fill byte stays distinct because 192 fits in a
            // BYTE.
            for (std::uint32_t ui = 1; ui <= uiKeys; ++ui)
                GlobalCaches::AddPCLHalftonesCacheEntry(
                    CVString(u"key-") + CVString(std::to_string(ui).c_str()),
                    {SIZE{4, 4}, ByteBuffer(16, static_cast<BYTE>(ui))});
            cEntries = static_cast<GlobalCaches::PCLHalftonesCache*>(
                           UtilitiesDllPerThreadStorage::GetPCLHalftonesCache())
                           ->GetNumberOfEntries();
            GlobalCaches::PCLHalftonesEntry oEntry{SIZE{0, 0}, ByteBuffer{}};
            // The key is built again from its text, so a hit shows that keys match by content and
            // not by object.
            bNewestKept = GlobalCaches::CheckPCLHalftonesCache(
                CVString(u"key-") + CVString(std::to_string(uiKeys).c_str()), oEntry);
        })
        .join();
    EXPECT_LE(cEntries, GlobalCaches::kVDevmodeCacheLimit);
    EXPECT_GE(cEntries, GlobalCaches::kVDevmodeCacheLimit - GlobalCaches::kVDevmodeCacheTrimCount);
    // An eviction never takes the entry being added, so the last key must still be there.
    EXPECT_TRUE(bNewestKept);
}
