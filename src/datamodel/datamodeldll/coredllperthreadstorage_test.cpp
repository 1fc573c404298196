/*
 * Checks the per-thread blocks from outside: one block for each thread, constant identifiers and
 * cached sets that keep their address, pools that follow the releasing thread, and created
 * features that other threads do not see. The tests start short threads and wait for them, since a
 * block is freed only when its thread ends, and then look from the test's own thread at what is
 * left. That thread's block outlives a single test, so tests that need an empty cache work on a
 * new thread, and tests that count blocks compare with a count taken beforehand.
 */
#include "datamodel/datamodeldll/coredllperthreadstorage.h"

#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurevocabulary.h"
#include "datamodel/attributes/valuedictionary.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

using namespace DataModelIds;

// Turns a plain number into the enumeration the identifier functions take, so a test can pass any
// feature constant or number. Nothing checks that the number is a listed one.
tagFeatureEnum F(std::int32_t i)
{
    return static_cast<tagFeatureEnum>(i);
}

// Makes a feature in the calling thread's dictionary. Only the keyword varies; the other
// properties are fixed, since the tests look at nothing but the keyword, the number given out and
// the count of own entries.
FeatureId CreateFeature(const CVString& sName)
{
    return FeatureId::CreateNewFeature(
        sName, AVTE_OPTION, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED,
        E_REQUIRED_MAYBE, E_IMMUTABLE_NEVER, E_NOT_STATUS, E_VPIF_NO_PARTICIPATION,
        E_NOT_CODE_DRIVEN, E_DEVMODE_NO_PARTICIPATION, E_SAVED_SETTINGS_NO_PARTICIPATION,
        E_DEFAULT_SETTINGS_NO_PARTICIPATION, E_DRIVER_DEFAULTS_NO_PARTICIPATION,
        E_STOCK_LIST_NO_PARTICIPATION, E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY,
        E_NOT_A_PARENT, E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), CpssSyntax::ECPSS_UNDEFINED,
        FEAT_ANY, nullptr);
}

// Runs the work on a new thread and returns after that thread has ended, so the work may capture
// the caller's locals by reference and the caller may check at once what the thread left behind.
// An exception leaving the work would end the process, as with any `std::thread`.
template <typename Work>
void OnNewThread(Work&& fnWork)
{
    std::thread oThread(std::forward<Work>(fnWork));
    oThread.join();
}

TEST(CoreDllPerThreadStorageTest, OneBlockAThread)
{
    CoreDllPerThreadStorage& oMine = CoreDllPerThreadStorage::Get();
    EXPECT_EQ(&CoreDllPerThreadStorage::Get(), &oMine);
    // Read after `Get` on purpose: the slot number is 0 only once a first block exists.
    EXPECT_EQ(CoreDllPerThreadStorage::GetCoreDllTlsIndex(), 0u);
    EXPECT_TRUE(CoreDllPerThreadStorage::IsRegistered(&oMine));
    // Outlives the block it points to. After the thread has ended it serves only as an address to
    // look up in the list and must not be dereferenced.
    CoreDllPerThreadStorage* poOther = nullptr;
    OnNewThread(
        [&]
        {
            poOther = &CoreDllPerThreadStorage::Get();
            EXPECT_NE(poOther, &oMine);
            EXPECT_NE(&poOther->GetFeatureDictionary(), &oMine.GetFeatureDictionary());
            EXPECT_TRUE(CoreDllPerThreadStorage::IsRegistered(poOther));
        });
    // The thread's end freed its block.
    EXPECT_FALSE(CoreDllPerThreadStorage::IsRegistered(poOther));
}

// Asks twice for the same constant and compares addresses, which shows that the second request
// finds the first object and does not make another.
TEST(CoreDllPerThreadStorageTest, ConstantIdentifiersStayPutForTheThread)
{
    const FeatureId& oMediaSize = FeatureId::GetConstantFeatureId(F(FEAT_PAGES));
    EXPECT_EQ(&FeatureId::GetConstantFeatureId(F(FEAT_PAGES)), &oMediaSize);
    EXPECT_EQ(oMediaSize.GetFeatureEnum(), 188);
    EXPECT_EQ(FeatureId::GetConstantFeatureId(FEAT_JOB).GetFeatureEnum(), FEAT_JOB);
    // Every number, listed or not, gets an identifier of its own number.
    const FeatureId& oFive = FeatureId::GetConstantFeatureId(F(FEAT_VDRV_MS_COPIES));
    EXPECT_EQ(oFive.GetFeatureEnum(), 5);
    EXPECT_EQ(&FeatureId::GetConstantFeatureId(F(FEAT_VDRV_MS_COPIES)), &oFive);

    // Compared by value, since the right-hand side is a temporary that can never share the
    // constant's address.
    EXPECT_EQ(
        CapabilityId::GetConstantCapabilityId(F(FEAT_SAVE_DISPOSITION), CAPTYPE_SUPPORTED_VALUES),
        CapabilityId(F(FEAT_SAVE_DISPOSITION), CAPTYPE_SUPPORTED_VALUES));
    EXPECT_EQ(
        CapabilityId::GetConstantCapabilityId(F(FEAT_SAVE_DISPOSITION), CAPTYPE_SUPPORTED_FEATURES),
        CapabilityId(F(FEAT_SAVE_DISPOSITION), CAPTYPE_SUPPORTED_FEATURES));
    // The same capability type under two features must give two objects: the feature fills the
    // high 32 bits of the key, so the two keys differ although their low halves are equal.
    EXPECT_NE(&CapabilityId::GetConstantCapabilityId(F(FEAT_SAVE_DISPOSITION),
                                                     CAPTYPE_SUPPORTED_FEATURES),
              &CapabilityId::GetConstantCapabilityId(F(FEAT_VDRV_JOB), CAPTYPE_SUPPORTED_FEATURES));

    // Feature paths: the job is the empty path; 188 names its item 0.
    EXPECT_TRUE(FeatureIdWithContext::GetConstantFeatureIdWithContext(FEAT_JOB).IsFeatJob());
    FeatureIdWithContext oMediaSizeItem(FeatureId(F(FEAT_PAGES)), ListOfValuesItemId(0));
    EXPECT_TRUE(FeatureIdWithContext::GetConstantFeatureIdWithContext(F(FEAT_PAGES))
                    .IsEqual(oMediaSizeItem));
    // Unlike 188, this feature's constant path has no list item at its end.
    EXPECT_TRUE(FeatureIdWithContext::GetConstantFeatureIdWithContext(F(FEAT_VDRV_PRINT_VPIF))
                    .IsEqual(FeatureIdWithContext(FeatureId(F(FEAT_VDRV_PRINT_VPIF)))));
    EXPECT_TRUE(CapabilityIdWithContext::GetConstantCapabilityIdWithContext(
                    F(FEAT_VDRV_JOB), CAPTYPE_SUPPORTED_FEATURES)
                    .IsEqual(CapabilityIdWithContext(
                        FeatureIdWithContext(),
                        CapabilityId(F(FEAT_VDRV_JOB), CAPTYPE_SUPPORTED_FEATURES))));

    // Used only as an address, because the identifier is gone with its thread. `oMediaSize` stays
    // alive throughout, so the other thread's object cannot have been given the same address.
    const FeatureId* poOtherThreads = nullptr;
    OnNewThread([&] { poOtherThreads = &FeatureId::GetConstantFeatureId(F(FEAT_PAGES)); });
    EXPECT_NE(poOtherThreads, &oMediaSize);
}

// A small stand-alone type for the cache templates; `iKey` tells the first set (1) from the second
// (2).
struct TestContextSet
{
    int iKey;
    bool operator==(const TestContextSet& o) const { return iKey == o.iKey; }
    bool operator<(const TestContextSet& o) const { return iKey < o.iKey; }
};

// Runs on a new thread so that the cache starts empty and key 47 does not stay behind in the test
// thread's block.
TEST(CoreDllPerThreadStorageTest, CachedContextSetsKeepTheFirst)
{
    OnNewThread(
        []
        {
            // A miss must leave nothing under 47. If it did, the key would count as present and
            // `poFirst` below would not be taken.
            SharedPtr<TestContextSet> poAbsent =
                CoreDllPerThreadStorage::GetCachedContextSet<TestContextSet>(47);
            EXPECT_EQ(poAbsent.Get(), nullptr);
            EXPECT_EQ(CoreDllPerThreadStorage::GetCachedContextSet<TestContextSet>(47).Get(),
                      nullptr);

            const SharedPtr<TestContextSet> poFirst(new TestContextSet{1});
            CoreDllPerThreadStorage::CacheContextSet(47, poFirst);
            CoreDllPerThreadStorage::CacheContextSet(
                47, SharedPtr<TestContextSet>(new TestContextSet{2}));
            // The type named here must be the one the set was cached with: the lookup casts the
            // stored object to that type without a check.
            const SharedPtr<TestContextSet> poCached =
                CoreDllPerThreadStorage::GetCachedContextSet<TestContextSet>(47);
            EXPECT_EQ(poCached.Get(), poFirst.Get());
            EXPECT_EQ(poCached->iKey, 1);
            EXPECT_EQ(poFirst.GetReferenceCount(), 3u);  // here, in the cache and in poCached
        });
}

TEST(CoreDllPerThreadStorageTest, WhatAThreadMakesIsItsOwnAndNumbersAreUnique)
{
    // Written on the two threads and read here after both joins.
    std::atomic<std::int32_t> iFirst{0};
    std::atomic<std::int32_t> iSecond{0};
    std::thread oFirst(
        [&]
        {
            iFirst = CreateFeature(CVString(u"test-thread-local")).GetFeatureEnum();
            EXPECT_TRUE(FeatureId::DoesFeatureIdExist(CVString(u"test-thread-local")));
            ValueId::CreateNewValue(FeatureId(CVString(u"test-thread-local")), CVString(u"mine"),
                                    VAL_UNSPECIFIED);
            // A compiled-in entry this thread changes stays as it was for the others.
            ValueId(FeatureId(F(FEAT_ADJUST_BW_DARKNESS_MODE)), CVString(u"normal"))
                .ChangeAssociatedDisplayString(CVString(u"Mine"));
            EXPECT_EQ(ValueId(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL).GetDisplayString().GetView(),
                      u"Mine");
        });
    // Runs alongside the first thread, so both may be drawing a number for the same keyword at the
    // same time and must still get different ones.
    std::thread oSecond(
        [&]
        {
            // The same keyword made on another thread is another feature.
            iSecond = CreateFeature(CVString(u"test-thread-local")).GetFeatureEnum();
        });
    oFirst.join();
    oSecond.join();
    EXPECT_NE(iFirst.load(), iSecond.load());
    EXPECT_GE(iFirst.load(), FEAT_FIRST_PRIVATE_DYNAMIC);
    EXPECT_GE(iSecond.load(), FEAT_FIRST_PRIVATE_DYNAMIC);
    // Neither exists here.
    EXPECT_FALSE(FeatureId::DoesFeatureIdExist(CVString(u"test-thread-local")));
    EXPECT_FALSE(FeatureId::DoesFeatureIdExist(static_cast<tagFeatureEnum>(iFirst.load())));
    // The first thread reads "Mine" for this same value; the change stayed with that thread.
    EXPECT_EQ(ValueId(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL).GetDisplayString().GetView(), u"normal");
}

TEST(CoreDllPerThreadStorageTest, ANewThreadBuildsNothingAndEndsWithNothingLeft)
{
    const FeatureVocabulary* poShared = &FeatureVocabulary::Get();
    // Counted relative to now, because the test thread and earlier tests may already own blocks.
    const std::size_t nBlocks = CoreDllPerThreadStorage::GetAllocatedObjectCount();
    OnNewThread(
        [&]
        {
            // Must come first on the new thread: the lookups below make its block, while this call
            // makes none.
            EXPECT_EQ(CoreDllPerThreadStorage::PeekCallingThreadBlock(), nullptr);
            const FeatureId oMediaCol(CVString(u"media-col"));
            FeatureDictionary& oDictionary = FeatureId::GetFeatureDictionaryInstance();
            EXPECT_EQ(&oDictionary.GetCompiledVocabulary(), poShared);
            EXPECT_EQ(oDictionary.GetNumberOfOwnEntries(), 0u);
            // The entry found by keyword is the shared vocabulary's own object and not a
            // per-thread copy, which is why the count of own entries is still 0 here and becomes 1
            // only after a feature is created.
            EXPECT_EQ(&oMediaCol.GetFeatureDictionaryEntry(), poShared->FindEntry(FEAT_MEDIA_COL));
            CreateFeature(CVString(u"test-short-lived"));
            EXPECT_EQ(oDictionary.GetNumberOfOwnEntries(), 1u);
            EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), nBlocks + 1);
        });
    EXPECT_EQ(CoreDllPerThreadStorage::GetAllocatedObjectCount(), nBlocks);
}

TEST(CoreDllPerThreadStorageTest, PooledObjectsComeFromTheCallingThreadsPools)
{
    CoreDllPoolSet& oMine = CoreDllPerThreadStorage::Get().GetPools();
    auto* poFeature = new FeatureId(F(FEAT_MEDIA_COL));
    // A block released goes to the head of the releasing thread's free list.
    delete poFeature;
    EXPECT_TRUE(oMine.Get(CoreDllPoolEnum::FeatureId).IsOnFreeList(poFeature));

    // Made on one thread and deleted on another: the thread that deletes decides which free list
    // takes the storage.
    FeatureId* poMadeElsewhere = nullptr;
    OnNewThread([&] { poMadeElsewhere = new FeatureId(F(FEAT_SIDES)); });
    delete poMadeElsewhere;
    EXPECT_TRUE(oMine.Get(CoreDllPoolEnum::FeatureId).IsOnFreeList(poMadeElsewhere));

    // Under a redirection, allocations go to the other pools.
    CoreDllPoolSet oOther;
    {
        // Declared in an inner scope, so the redirection ends before `oOther`, the pool set it
        // points to, is destroyed.
        const CoreDllPerThreadStorage::PoolRedirection oRedirection(oOther);
        auto* poValue = new ValueId(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL);
        delete poValue;
        EXPECT_TRUE(oOther.Get(CoreDllPoolEnum::ValueId).IsOnFreeList(poValue));
        EXPECT_FALSE(oMine.Get(CoreDllPoolEnum::ValueId).IsOnFreeList(poValue));
    }
}

}  // namespace
