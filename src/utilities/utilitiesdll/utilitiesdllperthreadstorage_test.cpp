// Per-thread blocks: creation on first use, their registry, freeing at thread
// exit and the spare pool.
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include "utilities/debuggingandexceptions/constraintexecutioncontextstack.h"
#include "utilities/debuggingandexceptions/executioncontextstack.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

// Reads the slot without creating anything, so a thread that has no block yet sees null here.
// GetSharedPtrMemoryPool would create the block and spoil the check.
void* SlotValue()
{
    return platform::TlsGetValue(GetUtilitiesDllTlsData());
}

// Nothing in this test sets the storage up: the slot and the ready state must already come from
// the library's constructor, which runs before the tests start.
TEST(UtilitiesDllPerThreadStorageTest, StorageIsReadyOnceTheLibraryIsLoaded)
{
    EXPECT_NE(GetUtilitiesDllTlsData(), TLS_OUT_OF_INDEXES);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetStorageState(),
              UtilitiesDllPerThreadStorage::kStorageReady);
}

TEST(UtilitiesDllPerThreadStorageTest, FirstSharedPtrCreatesTheThreadsBlock)
{
    std::thread(
        []
        {
            // A new std::thread has not touched the storage yet, so its slot is still null.
            EXPECT_EQ(SlotValue(), nullptr);
            // Counting takes the registry lock but creates no block, so this baseline leaves the
            // current thread out.
            const std::size_t cBefore = UtilitiesDllPerThreadStorage::GetAllocatedObjectCount();
            SharedPtr<int> p(new int(7));
            void* pvBlock = SlotValue();
            // A failed ASSERT returns from the lambda only, which must therefore return void.
            ASSERT_NE(pvBlock, nullptr);
            EXPECT_EQ(UtilitiesDllPerThreadStorage::GetAllocatedObjectCount(), cBefore + 1);
            auto& oBlock = UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject();
            EXPECT_EQ(static_cast<void*>(&oBlock), pvBlock);
            EXPECT_TRUE(UtilitiesDllPerThreadStorage::IsRegistered(&oBlock));
            // The slot's value is also the address of the pool.
            EXPECT_EQ(static_cast<void*>(&UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool()),
                      pvBlock);
            EXPECT_EQ(
                std::u16string(UtilitiesDllPerThreadStorage::GetCallingThreadPool().GetName()),
                u"struct SharedPtrInfoStruct");
            EXPECT_EQ(UtilitiesDllPerThreadStorage::GetCallingThreadPool().GetBlockSize(), 16u);
            EXPECT_EQ(UtilitiesDllPerThreadStorage::GetCallingThreadPool().GetBlocksPerChunk(),
                      4000u);
            // The slot is set by now, so the pool look-up finds the existing block and registers
            // no second one.
            SharedPtr<int> pSecond(new int(8));
            EXPECT_EQ(SlotValue(), pvBlock);
            EXPECT_EQ(UtilitiesDllPerThreadStorage::GetAllocatedObjectCount(), cBefore + 1);
        })
        .join();
}

TEST(UtilitiesDllPerThreadStorageTest, ThreadsBlockIsFreedWhenTheThreadEnds)
{
    const std::size_t cBefore = UtilitiesDllPerThreadStorage::GetAllocatedObjectCount();
    // Kept only as an address to compare. The block is freed by the time join returns, so it must
    // not be dereferenced afterwards.
    const void* pvBlock = nullptr;
    std::thread(
        [&]
        {
            SharedPtr<int> p(new int(1));
            // Both stacks are made so that freeing the block at thread exit has to delete them
            // too. The shared pointer goes first, at the end of the lambda, while the block still
            // exists.
            UtilitiesDllPerThreadStorage::GetExecutionContextStack();
            UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
            pvBlock = SlotValue();
        })
        .join();
    // Without this check a null address would pass the next expectation for the wrong reason,
    // since null is never registered.
    ASSERT_NE(pvBlock, nullptr);
    EXPECT_FALSE(UtilitiesDllPerThreadStorage::IsRegistered(
        static_cast<const UtilitiesDllPerThreadStorage*>(pvBlock)));
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetAllocatedObjectCount(), cBefore);
}

TEST(UtilitiesDllPerThreadStorageTest, DetachedThreadGetsAFreshBlockOnItsNextCall)
{
    std::thread(
        []
        {
            SharedPtr<int> p(new int(1));
            const std::size_t cWith = UtilitiesDllPerThreadStorage::GetAllocatedObjectCount();
            // Gives the count block back while the pool it came from still exists; the next call
            // destroys that pool.
            p.Reset();
            // Calls directly what the thread-exit hook runs. The hook still runs when the thread
            // ends and then frees the block made further down.
            UtilitiesDllPerThreadStorage::CleanUpDueToThreadDetach(false);
            EXPECT_EQ(SlotValue(), nullptr);
            EXPECT_EQ(UtilitiesDllPerThreadStorage::GetAllocatedObjectCount(), cWith - 1);

            // The blocks of the freed pool wait in the manager for the next pool.
            const std::size_t cChunks = FixedBlockSizeMemoryPool::GetManagerChunkCount();
            SharedPtr<int> pAgain(new int(2));
            EXPECT_NE(SlotValue(), nullptr);
            EXPECT_EQ(UtilitiesDllPerThreadStorage::GetAllocatedObjectCount(), cWith);
            // An unchanged count means the new pool was served from recycled blocks and did not
            // need another chunk of 4000.
            EXPECT_EQ(FixedBlockSizeMemoryPool::GetManagerChunkCount(), cChunks);
        })
        .join();
}

TEST(UtilitiesDllPerThreadStorageTest, NewThreadsPoolTakesOverTheSparePool)
{
    FixedBlockSizeMemoryPool& oSpare = UtilitiesDllPerThreadStorage::GetSparePool();
    // The spare pool has to start empty, or the final check could not tell these three blocks from
    // older ones.
    ASSERT_FALSE(oSpare.HasFreeBlocks());
    // Three count blocks of this thread's pool, put in the spare pool.
    FixedBlockSizeMemoryPool& oOwn = UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool();
    std::vector<void*> vpvBlocks;
    vpvBlocks.reserve(3);
    for (int i = 0; i < 3; ++i)
        vpvBlocks.push_back(oOwn.AllocateFromPool(16));
    // Both pools use 16-byte blocks, so a block taken from one can go on the free list of the
    // other.
    for (void* pv : vpvBlocks)
        oSpare.ReturnToPool(pv, 16);

    std::vector<bool> vfTaken;
    std::thread(
        [&]
        {
            // Creating the block moves the spare pool's free list into the new pool. The look-ups
            // come before any allocation here, which could take one of the three blocks off the
            // list.
            FixedBlockSizeMemoryPool& oNew = UtilitiesDllPerThreadStorage::GetSharedPtrMemoryPool();
            for (void* pv : vpvBlocks)
                vfTaken.push_back(oNew.IsOnFreeList(pv));
        })
        .join();
    EXPECT_EQ(vfTaken, (std::vector<bool>{true, true, true}));
    // Read after the thread has ended, so it also covers the block's destructor, which recycles
    // its free list with the manager before combining what is left into the spare pool.
    EXPECT_FALSE(oSpare.HasFreeBlocks());
}

TEST(UtilitiesDllPerThreadStorageTest, StacksAreMadeOnFirstUseOnePerThread)
{
    const ExecutionContextStack* poOtherStack = nullptr;
    const ExecutionContextStack* poMain = &UtilitiesDllPerThreadStorage::GetExecutionContextStack();
    EXPECT_EQ(&UtilitiesDllPerThreadStorage::GetExecutionContextStack(), poMain);
    std::thread(
        [&]
        {
            auto& oBlock = UtilitiesDllPerThreadStorage::GetUtilitiesDllPerThreadStorageObject();
            // Creating the block leaves both stack pointers null; each getter makes only its own
            // stack.
            EXPECT_FALSE(oBlock.HasExecutionContextStack());
            EXPECT_FALSE(oBlock.HasConstraintExecutionContextStack());
            poOtherStack = &UtilitiesDllPerThreadStorage::GetExecutionContextStack();
            EXPECT_TRUE(oBlock.HasExecutionContextStack());
            EXPECT_FALSE(oBlock.HasConstraintExecutionContextStack());
            ConstraintExecutionContextStack& oConstraint =
                UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
            EXPECT_TRUE(oConstraint.IsEmpty());
            EXPECT_EQ(&UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack(),
                      &oConstraint);
        })
        .join();
    // The main thread's stack is alive throughout, so the two addresses differ even though the
    // other stack is already freed. Only the pointers are compared.
    EXPECT_NE(poOtherStack, poMain);
}

}  // namespace
