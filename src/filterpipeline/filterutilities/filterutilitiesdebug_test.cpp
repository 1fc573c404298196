// The filter library's debug output, debugger pause and HRESULT conversions.
#include "filterpipeline/filterutilities/filterutilitiesdebug.h"

#include "platform/core/lasterror.h"
#include "utilities/registry/registrykey.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// Checks the exported debug functions at their limits: text that just fits or is one too long,
// refused arguments, and each error mapping through tables of input and expected result. Written
// text is observed by capturing standard error, and the last error is planted with SetLastError
// before the conversions that read it. The pause is judged by elapsed time, first without its
// registry key and then with the value set to 0, so the order of those two steps matters.
TEST(FilterUtilitiesDebugTest, DbgPrintCutsAtItsBuffer)
{
    // The limit itself still fits; one character more gives FALSE, yet the first 32768 characters
    // are written.
    static const struct
    {
        std::size_t cchText;
        int iResult;
        std::size_t cchWritten;
    } s_aCases[] = {{0, TRUE, 0}, {32768, TRUE, 32768}, {32769, FALSE, 32768}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.cchText);
        const std::string sText(oCase.cchText, 'x');
        testing::internal::CaptureStderr();
        const int iResult = DbgPrint("%s", sText.c_str());
        const std::string sWritten = testing::internal::GetCapturedStderr();
        EXPECT_EQ(iResult, oCase.iResult);
        EXPECT_EQ(sWritten.size(), oCase.cchWritten);
    }
    EXPECT_EQ(DbgPrint(nullptr), FALSE);
}

namespace
{

// A va_list can only be started inside a variadic function, so this wrapper lets the tests pass
// plain arguments to RealDebugMessage.
int CallRealDebugMessage(DWORD uiSize, const char* pszFormat, ...)
{
    va_list pArguments;
    va_start(pArguments, pszFormat);
    const int iResult = RealDebugMessage(uiSize, pszFormat, pArguments);
    va_end(pArguments);
    return iResult;
}

}  // namespace

TEST(FilterUtilitiesDebugTest, RealDebugMessageRefusesBadSizes)
{
    // One capture spans the three refused calls, so output from any of them would fail the empty
    // check.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CallRealDebugMessage(0, "abc"), FALSE);
    EXPECT_EQ(CallRealDebugMessage(0x7FFFFFFF, "abc"), FALSE);
    EXPECT_EQ(CallRealDebugMessage(4, nullptr), FALSE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    // The whole text "12-abc" has six characters; a limit of 4 leaves "12-a" and yields FALSE.
    EXPECT_EQ(CallRealDebugMessage(4, "%d-%s", 12, "abc"), FALSE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "12-a");
}

TEST(FilterUtilitiesDebugTest, LastErrorAsHResult)
{
    static const struct
    {
        DWORD dwError;
        HRESULT hr;
    } s_aCases[] = {
        {0, S_OK},
        {ERROR_ACCESS_DENIED, E_ACCESSDENIED},
        {0x12345, static_cast<HRESULT>(0x80072345)},
        {0x80004005, E_FAIL},  // already an HRESULT: negative, unchanged
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwError);
        // Set directly before the conversion, since other calls may change the thread's last
        // error.
        platform::SetLastError(oCase.dwError);
        EXPECT_EQ(GetLastErrorAsHResult(), oCase.hr);
    }
}

TEST(FilterUtilitiesDebugTest, GdiStatusAsHResult)
{
    // Only status 7 reads this value: error 2 becomes 0x80070002. Status 10 gives the same result
    // from its own case, without the last error.
    platform::SetLastError(ERROR_FILE_NOT_FOUND);
    static const struct
    {
        int iStatus;
        HRESULT hr;
    } s_aCases[] = {
        {0, S_OK},
        {1, E_FAIL},
        {2, E_INVALIDARG},
        {3, E_OUTOFMEMORY},
        {4, static_cast<HRESULT>(0x8000000A)},
        {5, E_OUTOFMEMORY},
        {6, E_NOTIMPL},
        {7, static_cast<HRESULT>(0x80070002)},
        {8, E_FAIL},
        {9, E_FAIL},
        {10, static_cast<HRESULT>(0x80070002)},
        {11, E_FAIL},
        {12, static_cast<HRESULT>(0x80070005)},
        {13, E_FAIL},
        {21, E_FAIL},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iStatus);
        EXPECT_EQ(GetGDIStatusErrorAsHResult(oCase.iStatus), oCase.hr);
    }
}

TEST(FilterUtilitiesDebugTest, DebugSleepReturnsWithoutTheSwitch)
{
    // The switched-on pause lasts 30 seconds: returning within a few shows
    // that it was not taken.
    const auto fnReturnsAtOnce = []
    {
        // A steady clock keeps changes of the system time from distorting the measurement.
        const auto oStart = std::chrono::steady_clock::now();
        DebugSleep();
        return std::chrono::steady_clock::now() - oStart < std::chrono::seconds(5);
    };
    EXPECT_TRUE(fnReturnsAtOnce());  // no key
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    RegistryKey oKey = RegistryKey::CreateRegistryKey(
        oMachine, u"SOFTWARE\\Velkor\\OmbrelDebugConfig", 0xF003F, false);
    // The key now opens, so this run gets past the early return and depends on the stored 0 being
    // read as false.
    oKey.SetLongValue(u"SleepForDebugging", 0);
    EXPECT_TRUE(fnReturnsAtOnce());  // the switch off
}

// No set-up is needed: the library's constructor function records the module at load, before any
// test runs.
TEST(FilterUtilitiesDebugTest, TheEntryRecordedTheModule)
{
    EXPECT_TRUE(IsFilterUtilitiesLibraryReady());
    EXPECT_NE(GetFilterUtilitiesModule(), nullptr);
}
