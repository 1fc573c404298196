// The built library as its callers load it: by the module name "qdlink.dll",
// with the classes' entry points exported and the internal helpers hidden.
#include "platform/modules/moduleloader.h"

#include <gtest/gtest.h>

namespace
{

TEST(QdlinkLibraryTest, LoadsByModuleNameAndExportsOnlyTheClasses)
{
    const HMODULE hModule = platform::LoadLibrary(u"qdlink.dll");
    ASSERT_NE(hModule, nullptr) << platform::GetLastLoadErrorText();

    static const char* const s_apszExported[] = {
        "_ZN5VHttpC1EPvjS0_",  // VHttp(HANDLE, DWORD, HWND)
        "_ZN5VHttpC1EPvS0_",   // VHttp(HANDLE, HWND)
        "_ZN5VHttp42UnderscoreEncodeStringForUseAsUrlParameterER8CVString",
        "_ZN16CSNMPTransactionC1EPv",  // CSNMPTransaction(HANDLE)
        "_ZN16CSNMPTransaction10initializeEPKcS1_",
        "_ZN14CSimpleOIDListC1Ei",
        "_ZN14PrintingDevice17GetIdentificationEPKDsbbbPKc",
        "_ZN10CIPAddress19WrapIPv6URLIfNeededER8CVString",
    };
    for (const char* pszSymbol : s_apszExported)
    {
        SCOPED_TRACE(pszSymbol);
        EXPECT_NE(platform::GetProcAddress(hModule, pszSymbol), nullptr);
    }
    EXPECT_EQ(platform::GetProcAddress(
                  hModule,
                  "_ZN6qdlink18ParseDeviceAddressESt17basic_string_viewIDsSt11char_traitsIDsEERNS_"
                  "13DeviceAddressE"),
              nullptr);

    // Called through the loaded library, as a delay-loaded import is.
    using ValidateFn = bool (*)(const WCHAR*, DWORD, bool);
    const auto fnValidate = reinterpret_cast<ValidateFn>(
        platform::GetProcAddress(hModule, "_ZN10CIPAddress16ValidateIPFormatEPKDsjb"));
    ASSERT_NE(fnValidate, nullptr);
    EXPECT_TRUE(fnValidate(u"[::1]:631", 2, true));
    EXPECT_FALSE(fnValidate(u"printer.example.test", 2, true));
    using IsMakersFn = bool (*)(const WCHAR*);
    const auto fnIsMakers = reinterpret_cast<IsMakersFn>(
        platform::GetProcAddress(hModule, "_ZN14PrintingDevice14IsVelkorDeviceEPKDs"));
    ASSERT_NE(fnIsMakers, nullptr);
    EXPECT_TRUE(fnIsMakers(u"1.3.6.1.4.1.58812.1"));
    EXPECT_TRUE(platform::FreeLibrary(hModule));
}

}  // namespace
