// Activating the contexts made from a library's manifest, nested on one thread.
#include "platform/modules/moduleloader.h"
#include "platform/windows/windowservices.h"
#include "utilities/utilitiesdll/windowhelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>

// Makes two contexts from one manifest resource, so that their handles can be told apart, and
// follows the thread's current context through activation, nesting and deactivation. Each
// activation yields a cookie, and a deactivation names that cookie, not the context. The contexts
// are released before the library they were made from is unloaded.
TEST(ActivationContextActivationTest, ActivationsNestPerThreadAndEndWithTheirCookie)
{
    const char* pszBinary = std::getenv("QD_TEST_BINARY_DIR");
    const std::filesystem::path oBuilt =
        (pszBinary != nullptr ? std::filesystem::path(pszBinary) / "lib"
                              : platform::GetLibraryFolder()) /
        "libqdlang.so";
    const HMODULE hModule = platform::LoadLibrary(oBuilt.u16string());
    ASSERT_NE(hModule, nullptr);
    // The number travels in the place of a name pointer, the Windows way to name a resource by its
    // identifier.
    const HANDLE hOuter = CreateActivationContextFromResource(
        hModule, reinterpret_cast<const WCHAR*>(std::uintptr_t{2}));
    const HANDLE hInner = CreateActivationContextFromResource(
        hModule, reinterpret_cast<const WCHAR*>(std::uintptr_t{2}));
    ASSERT_NE(hOuter, INVALID_HANDLE_VALUE);
    ASSERT_NE(hInner, INVALID_HANDLE_VALUE);

    // Starts as a value that no context has, so the null checked below must have been written by
    // the call.
    HANDLE hCurrent = INVALID_HANDLE_VALUE;
    ASSERT_TRUE(platform::GetCurrentActCtx(&hCurrent));
    EXPECT_EQ(hCurrent, nullptr);
    ULONG_PTR ulOuter = 0;
    ULONG_PTR ulInner = 0;
    ASSERT_TRUE(platform::ActivateActCtx(hOuter, &ulOuter));
    ASSERT_TRUE(platform::ActivateActCtx(hInner, &ulInner));
    platform::GetCurrentActCtx(&hCurrent);
    EXPECT_EQ(hCurrent, hInner);
    // Another thread is in none.
    std::thread(
        []
        {
            HANDLE h = INVALID_HANDLE_VALUE;
            platform::GetCurrentActCtx(&h);
            EXPECT_EQ(h, nullptr);
        })
        .join();
    EXPECT_TRUE(platform::DeactivateActCtx(0, ulInner));
    platform::GetCurrentActCtx(&hCurrent);
    EXPECT_EQ(hCurrent, hOuter);
    // Ending the outer one ends what was made after it too.
    ASSERT_TRUE(platform::ActivateActCtx(hInner, &ulInner));
    // The inner activation is still open here. Null afterwards shows that both are gone, and the
    // inner cookie, refused below, is spent too.
    EXPECT_TRUE(platform::DeactivateActCtx(0, ulOuter));
    platform::GetCurrentActCtx(&hCurrent);
    EXPECT_EQ(hCurrent, nullptr);
    EXPECT_FALSE(platform::DeactivateActCtx(0, ulInner));
    // A released context cannot be activated.
    platform::ReleaseActCtx(hInner);
    ULONG_PTR ulCookie = 0;
    EXPECT_FALSE(platform::ActivateActCtx(hInner, &ulCookie));
    platform::ReleaseActCtx(hOuter);
    platform::FreeLibrary(hModule);
}
