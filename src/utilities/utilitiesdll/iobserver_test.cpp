// Observers and their references: ids, recording every reference, delivery
// with the reference's own priority, and what holders see once the observer
// is gone.
#include "utilities/utilitiesdll/iobserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

class INotification
{
public:
    virtual ~INotification() = default;
};

/// Reaches the observer's record of references.
struct IObserverTestAccess
{
    static std::size_t CountReferences(const IObserver& oObserver)
    {
        return oObserver.m_oObserverRefs.size();
    }
    /// Lets the observer forget its references, as if it held none.
    static void ForgetReferences(IObserver& oObserver) { oObserver.m_oObserverRefs.clear(); }
};

namespace
{

class PlainNotification final : public INotification
{
};

/// Records the priorities it was called with; can throw or count its death.
class RecordingObserver final : public IObserver
{
public:
    explicit RecordingObserver(bool* pbDestroyed = nullptr) : m_pbDestroyed(pbDestroyed) {}
    RecordingObserver(const RecordingObserver& oOther) = default;
    ~RecordingObserver() override
    {
        if (m_pbDestroyed != nullptr)
            *m_pbDestroyed = true;
    }
    void ProcessNotification(const INotification& /*oNotification*/,
                             std::uint32_t uiPriority) override
    {
        if (m_bThrow)
            throw std::runtime_error("observer failed");
        m_vuiPriorities.push_back(uiPriority);
    }

    std::vector<std::uint32_t> m_vuiPriorities;
    bool m_bThrow = false;

private:
    bool* m_pbDestroyed;
};

}  // namespace

TEST(IObserverTest, EachObserverAndEachCopyTakesTheNextId)
{
    RecordingObserver oFirst;
    RecordingObserver oSecond;
    EXPECT_EQ(oSecond.GetObserverId(), oFirst.GetObserverId() + 1);
    oFirst.GetObserverRef(5);
    const RecordingObserver oCopy(oFirst);
    EXPECT_EQ(oCopy.GetObserverId(), oSecond.GetObserverId() + 1);
    EXPECT_EQ(IObserverTestAccess::CountReferences(oCopy), 0u);
}

TEST(IObserverTest, ReferencesCarryPriorityAndIdAndCompareByThem)
{
    RecordingObserver oObserver;
    const SharedPtr<ObserverRef> poRef = oObserver.GetObserverRef(26003);
    EXPECT_EQ(poRef->GetObserverPriority(), 26003u);
    EXPECT_EQ(poRef->GetObserverId(), oObserver.GetObserverId());
    EXPECT_TRUE(poRef->DoesObserverExist());
    EXPECT_EQ(poRef->GetObserver(), &oObserver);
    EXPECT_TRUE(poRef->GetDumpDisplayString().IsEmpty());

    RecordingObserver oLater;
    const SharedPtr<ObserverRef> poSamePriority = oLater.GetObserverRef(26003);
    const SharedPtr<ObserverRef> poLowerPriority = oLater.GetObserverRef(0);
    EXPECT_TRUE(*poRef < *poSamePriority);   // equal priorities: by id
    EXPECT_TRUE(*poLowerPriority < *poRef);  // priority first
    EXPECT_FALSE(*poRef == *poSamePriority);
    EXPECT_TRUE(*poRef == *oObserver.GetObserverRef(26003));
}

TEST(IObserverTest, TwoReferencesWithOnePriorityAreBothRecordedAndBothTold)
{
    SharedPtr<ObserverRef> poFirst;
    SharedPtr<ObserverRef> poSecond;
    {
        RecordingObserver oObserver;
        poFirst = oObserver.GetObserverRef(7);
        poSecond = oObserver.GetObserverRef(7);
        EXPECT_EQ(IObserverTestAccess::CountReferences(oObserver), 2u);
        EXPECT_EQ(poFirst.GetReferenceCount(), 2u);  // the caller's and the observer's
    }
    EXPECT_FALSE(poFirst->DoesObserverExist());
    EXPECT_FALSE(poSecond->DoesObserverExist());
    EXPECT_EQ(poFirst->GetObserver(), nullptr);
    EXPECT_EQ(poFirst.GetReferenceCount(), 1u);
}

TEST(IObserverTest, DeliveryUsesTheReferencesOwnPriorityAndPassesExceptions)
{
    RecordingObserver oObserver;
    const SharedPtr<ObserverRef> poRef = oObserver.GetObserverRef(26010);
    const PlainNotification oNotification;
    poRef->ProcessNotification(oNotification, 1);
    EXPECT_EQ(oObserver.m_vuiPriorities, (std::vector<std::uint32_t>{26010}));
    oObserver.m_bThrow = true;
    EXPECT_THROW(poRef->ProcessNotification(oNotification, 1), std::runtime_error);
}

TEST(IObserverTest, DeliveryThroughASurvivingReferenceDoesNothing)
{
    SharedPtr<ObserverRef> poRef;
    {
        RecordingObserver oObserver;
        poRef = oObserver.GetObserverRef(1);
    }
    const PlainNotification oNotification;
    poRef->ProcessNotification(oNotification, 1);  // would touch a dead object otherwise
    EXPECT_FALSE(poRef->DoesObserverExist());
}

TEST(IObserverTest, ReferenceThatTookOwnershipDeletesALivingObserver)
{
    bool bDestroyed = false;
    auto* poObserver = new RecordingObserver(&bDestroyed);
    {
        SharedPtr<ObserverRef> poRef = poObserver->GetObserverRef(3);
        poRef->TakeOwnership();
        // The observer's own copy would keep the reference alive as long as
        // the observer; without it this holder is the last one.
        IObserverTestAccess::ForgetReferences(*poObserver);
    }
    EXPECT_TRUE(bDestroyed);

    // An observer that dies first is not deleted again by its reference.
    bool bDestroyedFirst = false;
    SharedPtr<ObserverRef> poRef;
    {
        auto* poOther = new RecordingObserver(&bDestroyedFirst);
        poRef = poOther->GetObserverRef(3);
        poRef->TakeOwnership();
        delete poOther;
    }
    EXPECT_TRUE(bDestroyedFirst);
    EXPECT_FALSE(poRef->DoesObserverExist());
}

TEST(IObserverTest, ClassNameHierarchyNamesTheDynamicClass)
{
    const RecordingObserver oObserver;
    const std::string sName = oObserver.GetObserverClassNameHeirarchy().ToUtf8();
    EXPECT_EQ(sName.rfind("IObserver class ", 0), 0u) << sName;
    EXPECT_NE(sName.find("RecordingObserver"), std::string::npos) << sName;
    EXPECT_EQ(oObserver.GetDumpDisplayString(true).ToUtf8(), sName);
}

TEST(IObserverTest, ObserversMadeOnSeveralThreadsNeverShareAnId)
{
    constexpr int kiThreads = 4;
    constexpr int kiPerThread = 500;
    std::vector<std::vector<std::uint32_t>> vvuiIds(kiThreads);
    std::vector<std::thread> voThreads;
    voThreads.reserve(kiThreads);
    for (int i = 0; i < kiThreads; ++i)
        voThreads.emplace_back(
            [&vuiIds = vvuiIds[static_cast<std::size_t>(i)]]
            {
                for (int j = 0; j < kiPerThread; ++j)
                {
                    const RecordingObserver oObserver;
                    vuiIds.push_back(oObserver.GetObserverId());
                }
            });
    for (std::thread& o : voThreads)
        o.join();
    std::vector<std::uint32_t> vuiAll;
    for (const std::vector<std::uint32_t>& v : vvuiIds)
        vuiAll.insert(vuiAll.end(), v.begin(), v.end());
    std::sort(vuiAll.begin(), vuiAll.end());
    EXPECT_EQ(std::adjacent_find(vuiAll.begin(), vuiAll.end()), vuiAll.end());
    EXPECT_EQ(vuiAll.size(), static_cast<std::size_t>(kiThreads * kiPerThread));
}
