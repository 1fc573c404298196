// Tests of SafeCoInitialize and the test-application flag. Each case runs on a
// thread of its own, which starts outside every apartment.
#include "utilities/utilitiesdll/safecoinitialize.h"

#include "platform/xps/xpsinterfaces.h"
#include "utilities/utilitiesdll/testapplicationcleanup.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{

// Joining before returning lets a body capture the caller's locals by reference. A failed ASSERT
// inside a body leaves only that body, and the test function goes on after the join.
void OnFreshThread(const std::function<void()>& fnBody)
{
    std::thread oThread(fnBody);
    oThread.join();
}

}  // namespace

TEST(SafeCoInitializeTest, AThreadWithoutApartmentIsInitialisedAndUninitialisedOnce)
{
    OnFreshThread(
        []()
        {
            {
                // A default-constructed object must leave the apartment depth at 0, in contrast to
                // the constructor with flags below.
                SafeCoInitialize oNothing;
                EXPECT_FALSE(oNothing.IsInitialized());
                EXPECT_EQ(platform::GetApartmentDepth(), 0);
            }
            {
                SafeCoInitialize oCom(platform::COINIT_APARTMENTTHREADED, false);
                EXPECT_TRUE(oCom.IsInitialized());
                EXPECT_EQ(platform::GetApartmentDepth(), 1);
                int iType = -1;
                int iQualifier = -1;
                ASSERT_EQ(platform::CoGetApartmentType(&iType, &iQualifier), S_OK);
                EXPECT_EQ(iType, platform::APTTYPE_STA);
                // Twice uninitialises once.
                oCom.UninitializeCom();
                // The first call cleared the flag, so this one returns early and does not take the
                // depth below 0. The destructor at the end of the block relies on the same flag.
                oCom.UninitializeCom();
                EXPECT_FALSE(oCom.IsInitialized());
                EXPECT_EQ(platform::GetApartmentDepth(), 0);
            }
            EXPECT_EQ(platform::GetApartmentDepth(), 0);
            {
                // Here no explicit call is made, so the return to depth 0 after the block is the
                // destructor's work alone.
                SafeCoInitialize oCom(platform::COINIT_MULTITHREADED, true);
                EXPECT_EQ(platform::GetApartmentDepth(), 1);
            }
            EXPECT_EQ(platform::GetApartmentDepth(), 0);
        });
}

TEST(SafeCoInitializeTest, AThreadInAnApartmentKeepsItWhateverItsModel)
{
    // The loops cover all four pairs of own and requested model. Even in the two mismatched pairs
    // the answer is S_OK, not S_FALSE, because TryInitializeCom finds the existing apartment and
    // returns before it asks for the other model.
    for (DWORD dwOwn : {platform::COINIT_APARTMENTTHREADED, platform::COINIT_MULTITHREADED})
        for (DWORD dwAsked : {platform::COINIT_APARTMENTTHREADED, platform::COINIT_MULTITHREADED})
            OnFreshThread(
                [&]()
                {
                    // GoogleTest keeps its trace stack per thread, so the trace has to be set
                    // inside the body to show up in failures reported there.
                    SCOPED_TRACE(testing::Message() << "own " << dwOwn << ", asked " << dwAsked);
                    ASSERT_EQ(platform::CoInitializeEx(nullptr, dwOwn), S_OK);
                    {
                        SafeCoInitialize oCom(dwAsked, false);
                        EXPECT_FALSE(oCom.IsInitialized());
                        // The constructor cannot hand back its HRESULT, so a second, default-made
                        // object is used to see the answer itself.
                        SafeCoInitialize oTry;
                        EXPECT_EQ(oTry.TryInitializeCom(dwAsked, false), S_OK);
                        EXPECT_FALSE(oTry.IsInitialized());
                    }
                    // Neither destructor ended the thread's own initialisation.
                    EXPECT_EQ(platform::GetApartmentDepth(), 1);
                    platform::CoUninitialize();
                });
}

// Calls the platform directly to pin down the behaviour that SafeCoInitialize builds on: the
// failing query, the refused model change and the counting of entries.
TEST(SafeCoInitializeTest, ThePlatformRefusesTheOtherModel)
{
    OnFreshThread(
        []()
        {
            // The value 7 is a marker: finding it unchanged after the failed query shows that
            // iType was not written.
            int iType = 7;
            int iQualifier = 7;
            EXPECT_EQ(platform::CoGetApartmentType(&iType, &iQualifier),
                      platform::CO_E_NOTINITIALIZED);
            EXPECT_EQ(iType, 7);
            ASSERT_EQ(platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED), S_OK);
            EXPECT_EQ(platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED),
                      platform::RPC_E_CHANGED_MODE);
            // S_FALSE still counts as a successful entry, while the refused call above does not.
            // The entries are therefore the S_OK one and this one, which gives the depth of 2.
            EXPECT_EQ(platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED), S_FALSE);
            EXPECT_EQ(platform::GetApartmentDepth(), 2);
            ASSERT_EQ(platform::CoGetApartmentType(&iType, &iQualifier), S_OK);
            EXPECT_EQ(iType, platform::APTTYPE_MTA);
            EXPECT_EQ(iQualifier, platform::APTTYPEQUALIFIER_NONE);
            // Each successful entry needs its own exit, and the thread can enter the other model
            // only once both are undone.
            platform::CoUninitialize();
            platform::CoUninitialize();
            // Left, the thread may enter the other model.
            EXPECT_EQ(platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED), S_OK);
            platform::CoUninitialize();
        });
}

TEST(TestApplicationCleanupTest, OneFlagPerProcess)
{
    TestApplicationCleanup& oCleanup = GetTestApplicationCleanup();
    EXPECT_EQ(&oCleanup, &GetTestApplicationCleanup());
    // The flag is shared by the whole process, so its earlier value is kept and put back for the
    // tests that run afterwards.
    const bool fBefore = oCleanup.IsTestApplication();
    oCleanup.SetIsTestApplication(true);
    EXPECT_TRUE(GetTestApplicationCleanup().IsTestApplication());
    oCleanup.SetIsTestApplication(fBefore);
    // A separately constructed object starts with its own cleared flag, whatever the shared one
    // holds.
    EXPECT_FALSE(TestApplicationCleanup().IsTestApplication());
}
