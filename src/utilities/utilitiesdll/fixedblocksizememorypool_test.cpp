// Fixed-block pools: geometry, names, combining, spare lists and display texts.
#include "utilities/utilitiesdll/fixedblocksizememorypool.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <vector>

namespace
{

// Each test uses geometries of its own: the manager and its spare lists are
// shared by the whole process.

std::vector<void*> Allocate(FixedBlockSizeMemoryPool& oPool, int cBlocks)
{
    // Blocks come back in the order the pool handed them out, which the callers compare against.
    // Size 0 is passed because the pool ignores that argument. Nothing is returned automatically:
    // a block the caller keeps simply stays off every free list.
    std::vector<void*> vpvBlocks;
    vpvBlocks.reserve(static_cast<std::size_t>(cBlocks));
    for (int i = 0; i < cBlocks; ++i)
        vpvBlocks.push_back(oPool.AllocateFromPool(0));
    return vpvBlocks;
}

TEST(FixedBlockSizeMemoryPoolTest, RaisesSmallGeometriesToTheMinimum)
{
    // Each row gives the two constructor arguments, then the block size and blocks per chunk
    // expected from them. The minimums apply independently: {100, 1} keeps 100 bytes and raises
    // only the count to 2. {9, 3} stays at 9, so sizes above 8 are not rounded up to a multiple.
    static const struct
    {
        std::uint64_t cbObject;
        std::uint64_t cPerChunk;
        std::uint64_t cbBlock;
        std::uint64_t cBlocksPerChunk;
    } s_aCases[] = {
        {3, 1, 8, 2}, {0, 0, 8, 2},         {8, 2, 8, 2},
        {9, 3, 9, 3}, {16, 4000, 16, 4000}, {100, 1, 100, 2},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.cbObject) + " x " + std::to_string(oCase.cPerChunk));
        FixedBlockSizeMemoryPool oPool(u"geometry", oCase.cbObject, oCase.cPerChunk, true, true);
        // The requested size keeps the raw argument: for {3, 1} it reads 3 while the block size
        // reads 8.
        EXPECT_EQ(oPool.GetRequestedObjectSize(), oCase.cbObject);
        EXPECT_EQ(oPool.GetBlockSize(), oCase.cbBlock);
        EXPECT_EQ(oPool.GetBlocksPerChunk(), oCase.cBlocksPerChunk);
        EXPECT_TRUE(oPool.IsAlive());
        EXPECT_TRUE(oPool.GetFlag1());
        EXPECT_FALSE(oPool.GetFlag2());  // the fifth argument is not used
        // Construction takes no memory; the first allocation does.
        EXPECT_FALSE(oPool.HasFreeBlocks());
    }
}

TEST(FixedBlockSizeMemoryPoolTest, NamesAreCutAt63Units)
{
    // One name beyond the limit and one exactly at it: 70 units must lose 7, while 63 units and
    // the terminator just fill the 64-unit array.
    const std::u16string s70(70, u'n');
    const std::u16string s63(63, u'x');
    static const struct
    {
        const char* pszCase;
        const char16_t* pszName;
        std::size_t cchExpected;
    } s_aCases[] = {
        {"70 units", s70.c_str(), 63}, {"63 units", s63.c_str(), 63},
        {"short", u"short", 5},        {"empty", u"", 0},
        {"null", nullptr, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        FixedBlockSizeMemoryPool oPool(oCase.pszName, 8, 2, true, false);
        const std::u16string sName(oPool.GetName());
        EXPECT_EQ(sName.size(), oCase.cchExpected);
        // A null pointer cannot be turned into a string for the comparison, so that row checks
        // only that the name is empty.
        if (oCase.pszName != nullptr)
        {
            EXPECT_EQ(sName, std::u16string(oCase.pszName).substr(0, 63));
        }
    }
}

TEST(FixedBlockSizeMemoryPoolTest, FirstAllocationCreatesOneChunkInAddressOrder)
{
    FixedBlockSizeMemoryPool oPool(u"chunk", 40, 5, true, false);
    // The manager counts chunks for the whole process, so only the growth from here on means
    // anything. It is predictable only while no earlier pool left a spare list of 40 x 5, which
    // Refill would take instead of a new chunk.
    const std::size_t cChunksBefore = FixedBlockSizeMemoryPool::GetManagerChunkCount();
    const std::vector<void*> vpvBlocks = Allocate(oPool, 5);
    EXPECT_EQ(FixedBlockSizeMemoryPool::GetManagerChunkCount(), cChunksBefore + 1);
    // Neighbouring blocks lie exactly one block size apart, with no header between them: the five
    // start at offsets 0, 40, 80, 120 and 160.
    for (std::size_t i = 1; i < vpvBlocks.size(); ++i)
        EXPECT_EQ(static_cast<char*>(vpvBlocks[i]) - static_cast<char*>(vpvBlocks[i - 1]), 40);
    EXPECT_FALSE(oPool.HasFreeBlocks());
    // The first chunk is used up, so this call refills from a second one and leaves 5 - 1 = 4
    // blocks on the list. The count below still finds 4 after the null return.
    void* pvSixth = oPool.AllocateFromPool(40);
    EXPECT_EQ(FixedBlockSizeMemoryPool::GetManagerChunkCount(), cChunksBefore + 2);

    oPool.ReturnToPool(nullptr, 40);  // ignored
    EXPECT_EQ(oPool.CountFreeBlocks(), 4u);
    oPool.ReturnToPool(pvSixth, 0);
    EXPECT_EQ(oPool.AllocateFromPool(0), pvSixth);  // last in, first out
    for (void* pv : vpvBlocks)
        oPool.ReturnToPool(pv, 40);
    oPool.ReturnToPool(pvSixth, 40);
}

TEST(FixedBlockSizeMemoryPoolTest, AMassReleaseIsHandedOutAgainInAddressOrder)
{
    // One chunk's blocks, handed out in address order, come back in an order
    // of their own (every other one, then the rest), so that the list hands
    // them out backwards.
    const std::size_t cBlocks = FixedBlockSizeMemoryPool::kReleasesBeforeSort;
    // One chunk holds all 65536 blocks, so the addresses compared later belong to a single
    // allocation, and releasing each block once is just enough to reach the sort threshold.
    FixedBlockSizeMemoryPool oPool(u"order", 16, cBlocks, true, false);
    const std::vector<void*> vpvBlocks = Allocate(oPool, static_cast<int>(cBlocks));
    // Releases go to the head of the list, so releasing blocks 1, 3, 5 in turn leaves them to be
    // handed out as 5, 3, 1.
    const auto fnRelease = [&](std::size_t uParity)
    {
        for (std::size_t i = 0; i < cBlocks; ++i)
            if (i % 2 == uParity)
                oPool.ReturnToPool(vpvBlocks[i], 16);
    };
    // Takes blocks, notes whether their addresses rise, and puts them back last taken first, which
    // restores the list exactly as it was. These returns count towards the sort threshold too.
    const auto fnNextAreInAddressOrder = [&](std::size_t cTaken)
    {
        const std::vector<void*> vpv = Allocate(oPool, static_cast<int>(cTaken));
        bool fOrdered = true;
        for (std::size_t i = 1; i < vpv.size(); ++i)
            fOrdered = fOrdered && vpv[i - 1] < vpv[i];
        for (auto it = vpv.rbegin(); it != vpv.rend(); ++it)
            oPool.ReturnToPool(*it, 16);
        return fOrdered;
    };
    // Half of them back: too few releases to be worth the order.
    fnRelease(1);
    // Only 32768 blocks have come back, half the threshold, so this call must leave the descending
    // order alone.
    oPool.SortFreeList();
    EXPECT_FALSE(fnNextAreInAddressOrder(8));
    // The rest back too: now the list is handed out by address.
    fnRelease(0);
    // The list now starts with blocks 65534, 65532 and so on. Checking before the sort shows that
    // the rising order seen afterwards comes from SortFreeList and not from the releases.
    EXPECT_FALSE(fnNextAreInAddressOrder(8));
    oPool.SortFreeList();
    EXPECT_TRUE(fnNextAreInAddressOrder(cBlocks));
    // The check above took every block and returned it, so a full count shows that sorting lost
    // none.
    EXPECT_EQ(oPool.CountFreeBlocks(), cBlocks);
}

TEST(FixedBlockSizeMemoryPoolTest, DestroyedPoolsFreeListIsReusedWithoutANewChunk)
{
    // Sets, because the test asks which pool's blocks are reused and not in which order they come.
    std::set<void*> oFirstBlocks;
    std::set<void*> oSecondBlocks;
    const std::size_t cSpareBefore = FixedBlockSizeMemoryPool::GetManagerSpareListCount();
    {
        FixedBlockSizeMemoryPool oFirst(u"first", 48, 3, true, false);
        FixedBlockSizeMemoryPool oSecond(u"second", 48, 3, true, false);
        for (void* pv : Allocate(oFirst, 3))
            oFirstBlocks.insert(pv);
        for (void* pv : Allocate(oSecond, 3))
            oSecondBlocks.insert(pv);
        // The blocks must be back before the pools are destroyed: a pool with an empty list hands
        // the manager nothing, and no spare list would appear.
        for (void* pv : oFirstBlocks)
            oFirst.ReturnToPool(pv, 48);
        for (void* pv : oSecondBlocks)
            oSecond.ReturnToPool(pv, 48);
    }  // oSecond is destroyed first: its list is the first spare list of the key
    EXPECT_EQ(FixedBlockSizeMemoryPool::GetManagerSpareListCount(), cSpareBefore + 2);

    const std::size_t cChunks = FixedBlockSizeMemoryPool::GetManagerChunkCount();
    FixedBlockSizeMemoryPool oNew(u"new", 48, 3, true, false);
    std::set<void*> oTaken;
    for (void* pv : Allocate(oNew, 3))
        oTaken.insert(pv);
    EXPECT_EQ(oTaken, oSecondBlocks);  // equal keys: first inserted, first taken
    EXPECT_EQ(FixedBlockSizeMemoryPool::GetManagerChunkCount(), cChunks);
    // The first spare list is used up after three blocks, so this refill takes the remaining one,
    // again without a new chunk.
    for (void* pv : Allocate(oNew, 3))
        oTaken.insert(pv);
    EXPECT_EQ(FixedBlockSizeMemoryPool::GetManagerChunkCount(), cChunks);
    EXPECT_EQ(FixedBlockSizeMemoryPool::GetManagerSpareListCount(), cSpareBefore);
    for (void* pv : oTaken)
        oNew.ReturnToPool(pv, 48);

    // A pool of another geometry never takes them.
    FixedBlockSizeMemoryPool oOther(u"other", 48, 4, true, false);
    oOther.ReturnToPool(oOther.AllocateFromPool(48), 48);
    EXPECT_EQ(FixedBlockSizeMemoryPool::GetManagerChunkCount(), cChunks + 1);
}

TEST(FixedBlockSizeMemoryPoolTest, CombiningFollowsItsRules)
{
    // Blocks of one chunk, handed out to the pools of each case.
    FixedBlockSizeMemoryPool oSource(u"source", 56, 40, true, false);
    // Taking all 40 blocks empties the source pool and leaves them free to be placed on other
    // lists. The four rows use 5 + 5 + 5 + 2 = 17 of them.
    const std::vector<void*> vpvBlocks = Allocate(oSource, 40);
    std::size_t iNext = 0;
    // A pool accepts blocks it never allocated. Each push goes to the head, so filling with blocks
    // 0 and 1 gives the list 1, 0.
    auto Fill = [&](FixedBlockSizeMemoryPool& oPool, int cBlocks)
    {
        for (int i = 0; i < cBlocks; ++i)
            oPool.ReturnToPool(vpvBlocks[iNext++], 56);
    };

    static const struct
    {
        const char* pszCase;
        std::uint64_t cbOther;
        std::uint64_t cOtherPerChunk;
        bool fOtherDestroyed;
        bool fCombines;
    } s_aCases[] = {
        {"same geometry", 56, 40, false, true},
        {"different block size", 64, 40, false, false},
        {"different blocks per chunk", 56, 41, false, false},
        {"destroyed other pool", 56, 40, true, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        FixedBlockSizeMemoryPool oThis(u"this", 56, 40, true, false);
        // Raw storage lets a row choose when the other pool's destructor runs. The alignment must
        // be given because a byte array has none of its own to suit the class.
        alignas(FixedBlockSizeMemoryPool) unsigned char abOther[sizeof(FixedBlockSizeMemoryPool)];
        auto* poOther = new (abOther)
            FixedBlockSizeMemoryPool(u"other", oCase.cbOther, oCase.cOtherPerChunk, true, false);
        const std::size_t iThis = iNext;
        Fill(oThis, 2);
        const std::size_t iOther = iNext;
        if (oCase.fOtherDestroyed)
            poOther->~FixedBlockSizeMemoryPool();  // memory stays, marked dead
        else
            Fill(*poOther, 3);

        oThis.CombineOtherMemoryPoolWithThisOne(*poOther);

        if (oCase.fCombines)
        {
            // This pool's list first, then the other's, each in its order.
            EXPECT_FALSE(poOther->HasFreeBlocks());
            // In the first row this pool holds 1, 0 and the other 4, 3, 2, so the joined list is
            // 1, 0, 4, 3, 2. Allocating all five also empties it before the pool is destroyed.
            const std::vector<void*> vpvExpected = {vpvBlocks[iThis + 1], vpvBlocks[iThis],
                                                    vpvBlocks[iOther + 2], vpvBlocks[iOther + 1],
                                                    vpvBlocks[iOther]};
            EXPECT_EQ(oThis.CountFreeBlocks(), 5u);
            EXPECT_EQ(Allocate(oThis, 5), vpvExpected);
        }
        else
        {
            EXPECT_EQ(oThis.CountFreeBlocks(), 2u);
            // The head must be unchanged as well as the count. This call and the next take both
            // blocks, so the destructor has none to pass to the manager.
            EXPECT_EQ(oThis.AllocateFromPool(0), vpvBlocks[iThis + 1]);
            Allocate(oThis, 1);
            if (!oCase.fOtherDestroyed)
            {
                EXPECT_EQ(poOther->CountFreeBlocks(), 3u);
                Allocate(*poOther, 3);  // keep these blocks out of other geometries' lists
            }
        }
        // An object built by placement new is not destroyed automatically, and the destroyed row
        // has already run its destructor, which must not run twice.
        if (!oCase.fOtherDestroyed)
            poOther->~FixedBlockSizeMemoryPool();
    }
}

TEST(FixedBlockSizeMemoryPoolTest, CombiningWithItselfKeepsTheList)
{
    FixedBlockSizeMemoryPool oPool(u"self", 72, 4, true, false);
    const std::vector<void*> vpvBlocks = Allocate(oPool, 4);
    for (void* pv : vpvBlocks)
        oPool.ReturnToPool(pv, 72);
    oPool.CombineOtherMemoryPoolWithThisOne(oPool);
    // Appending a list to its own tail would close it into a ring, and a walk of it would never
    // end.
    ASSERT_EQ(oPool.CountFreeBlocks(), 4u);
    EXPECT_EQ(oPool.AllocateFromPool(0), vpvBlocks[3]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(oPool.GetStatisticsCounter(i), 0);
}

TEST(FixedBlockSizeMemoryPoolTest, DisplayTextsFollowTheSizeProbe)
{
    FixedBlockSizeMemoryPool oPool(u"struct SharedPtrInfoStruct", 16, 4000, true, false);
    // Only the verbose form names the state. In every row the chunk size is 4000 x 16 = 64000
    // bytes.
    static const struct
    {
        const char* pszCase;
        bool fVerbose;
        bool fWithFreeBlock;
        const char16_t* pszText;
    } s_aCases[] = {
        {"short", false, false,
         u"MemoryPool-struct SharedPtrInfoStruct: New 64000-byte chunks of 4000 blocks of 16 "
         u"bytes for 16-byte objects. No statistics collected for struct SharedPtrInfoStruct"},
        {"verbose, empty list", true, false,
         u"MemoryPool-struct SharedPtrInfoStruct: Needs memory! New 64000-byte chunks of 4000 "
         u"blocks of 16 bytes for 16-byte objects. No statistics collected for struct "
         u"SharedPtrInfoStruct"},
        {"verbose, free blocks", true, true,
         u"MemoryPool-struct SharedPtrInfoStruct: Has free blocks. New 64000-byte chunks of 4000 "
         u"blocks of 16 bytes for 16-byte objects. No statistics collected for struct "
         u"SharedPtrInfoStruct"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        void* pvBlock = nullptr;
        // The allocation refills the empty list, and the return puts the block back on it. The
        // rows share one pool, so the empty-list row has to run before this one.
        if (oCase.fWithFreeBlock)
            oPool.ReturnToPool(pvBlock = oPool.AllocateFromPool(16), 16);
        const std::u16string sExpected(oCase.pszText);
        const std::uint64_t cchNeeded = oPool.GetDumpDisplayString(nullptr, 0, oCase.fVerbose);
        EXPECT_EQ(cchNeeded, sExpected.size() + 1);

        // The filler shows any write: a buffer one unit short must keep every mark, while one of
        // exactly the needed length receives the text.
        std::u16string sBuffer(cchNeeded, u'#');
        EXPECT_EQ(oPool.GetDumpDisplayString(sBuffer.data(), cchNeeded - 1, oCase.fVerbose),
                  cchNeeded);
        EXPECT_EQ(sBuffer, std::u16string(cchNeeded, u'#'));  // too small: untouched
        EXPECT_EQ(oPool.GetDumpDisplayString(sBuffer.data(), cchNeeded, oCase.fVerbose), cchNeeded);
        // The buffer's own length includes the terminator, so the text is read again up to its
        // first null before comparing.
        EXPECT_EQ(std::u16string(sBuffer.c_str()), sExpected);
        if (oCase.fWithFreeBlock)
            oPool.AllocateFromPool(16);  // keep the pool's list empty for the next case
    }

    const std::u16string sStatistics = u"No statistics collected for struct SharedPtrInfoStruct";
    std::u16string sBuffer(100, u'#');
    // Without a buffer nothing is copied even though the stated length suffices. The result is 28
    // units of fixed text, 26 of name and the terminator, 55 in all.
    EXPECT_EQ(oPool.GetStatisticsDisplayString(nullptr, 100), sStatistics.size() + 1);
    EXPECT_EQ(oPool.GetStatisticsDisplayString(sBuffer.data(), 100), sStatistics.size() + 1);
    EXPECT_EQ(std::u16string(sBuffer.c_str()), sStatistics);

    alignas(FixedBlockSizeMemoryPool) unsigned char abDead[sizeof(FixedBlockSizeMemoryPool)];
    auto* poDead = new (abDead) FixedBlockSizeMemoryPool(u"dead", 8, 2, true, false);
    poDead->~FixedBlockSizeMemoryPool();
    // The fixed text has 26 units plus the terminator. It replaces the whole dump, so neither the
    // name nor the verbose state appears.
    EXPECT_EQ(poDead->GetDumpDisplayString(sBuffer.data(), 100, true), 27u);
    EXPECT_EQ(std::u16string(sBuffer.c_str()), u"Object is not initialized!");
}

}  // namespace
