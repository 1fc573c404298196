// SharedPtr: counts, ownership, resets, comparison and where count blocks go.
#include "utilities/utilitiesdll/sharedptr.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

/// Reaches the private constructor from a count block.
struct SharedPtrTestAccess
{
    template <class T>
    static SharedPtr<T> FromInfo(SharedPtrInfoStruct* poInfo)
    {
        return SharedPtr<T>(poInfo);
    }
    template <class T>
    static SharedPtrInfoStruct* InfoOf(const SharedPtr<T>& p)
    {
        return p.m_poInfo;
    }
};

namespace
{

// Counts its own destructions.
struct Tracked
{
    explicit Tracked(int* piDestroyed, int iValue = 0) : piDestroyed(piDestroyed), iValue(iValue) {}
    virtual ~Tracked() { ++*piDestroyed; }
    bool operator==(const Tracked& o) const { return iValue == o.iValue; }
    bool operator<(const Tracked& o) const { return iValue < o.iValue; }
    int* piDestroyed;
    int iValue;
};

struct DerivedTracked final : Tracked
{
    DerivedTracked(int* piDestroyed, int* piDerivedDestroyed)
        : Tracked(piDestroyed), piDerivedDestroyed(piDerivedDestroyed)
    {
    }
    ~DerivedTracked() override { ++*piDerivedDestroyed; }
    int* piDerivedDestroyed;
};

bool OnCallingThreadsFreeList(const void* pvBlock)
{
    return UtilitiesDllPerThreadStorage::GetCallingThreadPool().IsOnFreeList(pvBlock);
}

TEST(SharedPtrTest, CopiesShareOneBlockAndTheLastReleaseDeletes)
{
    int iDestroyed = 0;
    const SharedPtrInfoStruct* poInfo = nullptr;
    {
        SharedPtr<Tracked> p1(new Tracked(&iDestroyed));
        poInfo = p1.GetInfo();
        EXPECT_TRUE(p1.IsUnshared());
        {
            SharedPtr<Tracked> p2(p1);
            SharedPtr<Tracked> p3;
            p3 = p2;
            EXPECT_EQ(p2.GetInfo(), poInfo);
            EXPECT_EQ(p3.GetInfo(), poInfo);
            EXPECT_EQ(p1.GetReferenceCount(), 3u);
            EXPECT_FALSE(p1.IsUnshared());
        }
        EXPECT_EQ(p1.GetReferenceCount(), 1u);
        EXPECT_EQ(iDestroyed, 0);
        EXPECT_FALSE(OnCallingThreadsFreeList(poInfo));
    }
    EXPECT_EQ(iDestroyed, 1);
    EXPECT_TRUE(OnCallingThreadsFreeList(poInfo));
}

TEST(SharedPtrTest, SelfAssignmentKeepsTheCount)
{
    int iDestroyed = 0;
    SharedPtr<Tracked> p(new Tracked(&iDestroyed));
    SharedPtr<Tracked> pCopy(p);
    SharedPtr<Tracked>& pSame = p;
    p = pSame;
    EXPECT_EQ(p.GetReferenceCount(), 2u);
    EXPECT_EQ(iDestroyed, 0);
    EXPECT_NE(p.Get(), nullptr);
}

TEST(SharedPtrTest, AssignmentReleasesTheOldObject)
{
    int iDestroyed = 0;
    SharedPtr<Tracked> p1(new Tracked(&iDestroyed, 1));
    SharedPtr<Tracked> p2(new Tracked(&iDestroyed, 2));
    p1 = p2;
    EXPECT_EQ(iDestroyed, 1);
    EXPECT_EQ(p1->iValue, 2);
    EXPECT_EQ(p2.GetReferenceCount(), 2u);
}

TEST(SharedPtrTest, ResetToTheHeldObjectChangesNothing)
{
    int iDestroyed = 0;
    Tracked* po = new Tracked(&iDestroyed);
    SharedPtr<Tracked> p(po, true);
    SharedPtr<Tracked> pCopy(p);
    const SharedPtrInfoStruct* poInfo = p.GetInfo();
    p.Reset(po, false);
    EXPECT_EQ(p.GetInfo(), poInfo);
    EXPECT_EQ(p.GetReferenceCount(), 2u);
    EXPECT_TRUE(p.OwnsObject());  // not even the flag
    EXPECT_EQ(iDestroyed, 0);
}

TEST(SharedPtrTest, ResetToAnotherObjectTakesAFreshBlock)
{
    int iDestroyed = 0;
    SharedPtr<Tracked> p(new Tracked(&iDestroyed, 1));
    SharedPtr<Tracked> pCopy(p);
    p.Reset(new Tracked(&iDestroyed, 2), true);
    EXPECT_NE(p.GetInfo(), pCopy.GetInfo());
    EXPECT_EQ(p.GetReferenceCount(), 1u);
    EXPECT_EQ(pCopy.GetReferenceCount(), 1u);
    EXPECT_EQ(iDestroyed, 0);  // the copy still holds the first
    pCopy.Reset();
    EXPECT_EQ(iDestroyed, 1);
    EXPECT_EQ(pCopy.Get(), nullptr);
    EXPECT_EQ(pCopy.GetReferenceCount(), 1u);  // an empty pointer still has its block
}

TEST(SharedPtrTest, ReleasedOwnershipLeavesTheObjectAlive)
{
    int iDestroyed = 0;
    Tracked* po = new Tracked(&iDestroyed);
    const SharedPtrInfoStruct* poInfo = nullptr;
    {
        SharedPtr<Tracked> p(po);
        SharedPtr<Tracked> pCopy(p);
        poInfo = p.GetInfo();
        EXPECT_EQ(pCopy.ReleaseOwnership(), po);
        EXPECT_FALSE(p.OwnsObject());
        EXPECT_EQ(p.Get(), po);  // every holder still points at it
    }
    EXPECT_EQ(iDestroyed, 0);
    EXPECT_TRUE(OnCallingThreadsFreeList(poInfo));
    delete po;
}

TEST(SharedPtrTest, NotOwningPointerNeverDeletes)
{
    int iDestroyed = 0;
    Tracked oOnStack(&iDestroyed);
    {
        SharedPtr<Tracked> p(&oOnStack, false);
        SharedPtr<Tracked> pCopy(p);
    }
    EXPECT_EQ(iDestroyed, 0);
}

TEST(SharedPtrTest, DeletesThroughTheVirtualDestructor)
{
    int iDestroyed = 0;
    int iDerivedDestroyed = 0;
    {
        SharedPtr<Tracked> p(new DerivedTracked(&iDestroyed, &iDerivedDestroyed));
    }
    EXPECT_EQ(iDerivedDestroyed, 1);
    EXPECT_EQ(iDestroyed, 1);
}

TEST(SharedPtrTest, PrivateConstructorSharesOrMakesABlock)
{
    int iDestroyed = 0;
    SharedPtr<Tracked> p(new Tracked(&iDestroyed));
    {
        SharedPtr<Tracked> pShared =
            SharedPtrTestAccess::FromInfo<Tracked>(SharedPtrTestAccess::InfoOf(p));
        EXPECT_EQ(p.GetReferenceCount(), 2u);
        EXPECT_EQ(pShared.Get(), p.Get());
    }
    EXPECT_EQ(p.GetReferenceCount(), 1u);

    const SharedPtrInfoStruct* poInfo = nullptr;
    {
        SharedPtr<Tracked> pEmpty = SharedPtrTestAccess::FromInfo<Tracked>(nullptr);
        poInfo = pEmpty.GetInfo();
        EXPECT_EQ(pEmpty.Get(), nullptr);
        EXPECT_EQ(pEmpty.GetReferenceCount(), 1u);  // counted once, for its one holder
        EXPECT_TRUE(pEmpty.OwnsObject());
    }
    EXPECT_TRUE(OnCallingThreadsFreeList(poInfo));
}

struct ByValueDescending
{
    static bool IsEqual(const Tracked& o1, const Tracked& o2) { return o1.iValue == o2.iValue; }
    static bool IsLess(const Tracked& o1, const Tracked& o2) { return o1.iValue > o2.iValue; }
};

TEST(SharedPtrTest, ComparesTheObjectsThroughItsCompareType)
{
    int iDestroyed = 0;
    SharedPtr<Tracked> p1(new Tracked(&iDestroyed, 1));
    SharedPtr<Tracked> p1Other(new Tracked(&iDestroyed, 1));
    SharedPtr<Tracked> p2(new Tracked(&iDestroyed, 2));
    EXPECT_TRUE(p1 == p1Other);  // equal objects, different pointers
    EXPECT_FALSE(p1 == p2);
    EXPECT_TRUE(p1 < p2);
    EXPECT_FALSE(p2 < p1);

    SharedPtr<Tracked, ByValueDescending> q1(new Tracked(&iDestroyed, 1));
    SharedPtr<Tracked, ByValueDescending> q2(new Tracked(&iDestroyed, 2));
    EXPECT_TRUE(q2 < q1);
    EXPECT_FALSE(q1 == q2);
}

TEST(SharedPtrTest, BlockReleasedOnAnotherThreadLandsInThatThreadsPool)
{
    int iDestroyed = 0;
    std::mutex oMutex;
    std::condition_variable oChanged;
    int iStep = 0;
    SharedPtr<Tracked>* ppHandedOver = nullptr;
    const SharedPtrInfoStruct* poInfo = nullptr;
    const FixedBlockSizeMemoryPool* poCreatorPool = nullptr;
    bool fInCreatorPool = true;

    std::thread oCreator(
        [&]
        {
            auto* pp = new SharedPtr<Tracked>(new Tracked(&iDestroyed));
            std::unique_lock<std::mutex> oLock(oMutex);
            ppHandedOver = pp;
            poInfo = pp->GetInfo();
            poCreatorPool = &UtilitiesDllPerThreadStorage::GetCallingThreadPool();
            iStep = 1;
            oChanged.notify_all();
            oChanged.wait(oLock, [&] { return iStep == 2; });
            // The creator is still alive: the block did not come back here.
            fInCreatorPool = poCreatorPool->IsOnFreeList(poInfo);
        });
    {
        std::unique_lock<std::mutex> oLock(oMutex);
        oChanged.wait(oLock, [&] { return iStep == 1; });
    }
    delete ppHandedOver;  // the last release, on this thread
    EXPECT_EQ(iDestroyed, 1);
    EXPECT_TRUE(OnCallingThreadsFreeList(poInfo));
    EXPECT_NE(&UtilitiesDllPerThreadStorage::GetCallingThreadPool(), poCreatorPool);
    {
        std::lock_guard<std::mutex> oLock(oMutex);
        iStep = 2;
    }
    oChanged.notify_all();
    oCreator.join();
    EXPECT_FALSE(fInCreatorPool);

    // Reused here next: pools hand out their most recent block first.
    SharedPtr<Tracked> pNext(new Tracked(&iDestroyed));
    EXPECT_EQ(pNext.GetInfo(), poInfo);
}

}  // namespace
