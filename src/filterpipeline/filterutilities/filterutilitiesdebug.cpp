// Debug output, the debugger pause and the HRESULT conversions of the filter
// library.
#include "filterpipeline/filterutilities/filterutilitiesdebug.h"

#include "platform/core/lasterror.h"
#include "utilities/registry/registrykey.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <thread>

namespace
{

// Formats and writes debug text, pauses for a debugger and maps error codes to HRESULTs. DbgPrint
// packs its variable arguments and leaves formatting and writing to RealDebugMessage.
// GetGDIStatusErrorAsHResult consults GetLastErrorAsHResult for status 7, so the thread's last
// error must still be intact at that call.
constexpr DWORD kDbgPrintCharacters = 32768;
constexpr REGSAM kReadAccess = 0x20019;  // KEY_READ
constexpr DWORD kDebugSleepMilliseconds = 30000;

}  // namespace

void DebugSleep()
{
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    RegistryKey oKey(HKEY_LOCAL_MACHINE, false);
    if (!RegistryKey::OpenRegistryKey(oKey, oMachine, u"SOFTWARE\\Velkor\\OmbrelDebugConfig",
                                      kReadAccess))
        return;
    if (oKey.GetBooleanValue(u"SleepForDebugging", false))
        std::this_thread::sleep_for(std::chrono::milliseconds(kDebugSleepMilliseconds));
}

int RealDebugMessage(DWORD uiSize, const char* pszFormat, va_list pArguments)
{
    // The upper bound keeps uiSize + 1 within int, the type in which vsnprintf returns its length.
    if (pszFormat == nullptr || uiSize == 0 || uiSize >= 0x7FFFFFFF)
        return FALSE;
    // The extra character holds the terminating null; nothrow turns a failed allocation into FALSE
    // instead of an exception.
    std::unique_ptr<char[]> pszBuffer(new (std::nothrow) char[uiSize + 1]);
    if (!pszBuffer)
        return FALSE;
    va_list pCopy;
    // vsnprintf consumes the list it is given, so the copy leaves the caller's own list untouched.
    va_copy(pCopy, pArguments);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int iLength = std::vsnprintf(pszBuffer.get(), uiSize + 1, pszFormat, pCopy);
#pragma GCC diagnostic pop
    va_end(pCopy);
    if (iLength < 0)
        return FALSE;
    std::fputs(pszBuffer.get(), stderr);
    // vsnprintf returns the length the whole text needs, even when cut: with uiSize 4, "12-abc"
    // gives 6, hence FALSE, although "12-a" was written.
    return static_cast<DWORD>(iLength) <= uiSize ? TRUE : FALSE;
}

int DbgPrint(const char* pszFormat, ...)
{
    if (pszFormat == nullptr)
        return FALSE;
    va_list pArguments;
    va_start(pArguments, pszFormat);
    const int iResult = RealDebugMessage(kDbgPrintCharacters, pszFormat, pArguments);
    va_end(pArguments);
    return iResult;
}

HRESULT GetLastErrorAsHResult()
{
    const auto hrError = static_cast<HRESULT>(platform::GetLastError());
    if (hrError <= 0)
        return hrError;
    // Error 5 becomes 0x80070005; higher bits are dropped, so 0x12345 becomes 0x80072345.
    return static_cast<HRESULT>(0x80070000u | (static_cast<DWORD>(hrError) & 0xFFFFu));
}

HRESULT GetGDIStatusErrorAsHResult(int iStatus)
{
    switch (iStatus)
    {
        case 0:
            return S_OK;
        case 2:
            return E_INVALIDARG;
        case 3:
        case 5:
            return E_OUTOFMEMORY;
        case 4:
            return E_PENDING;
        case 6:
            return E_NOTIMPL;
        case 7:
            return GetLastErrorAsHResult();
        case 10:
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        case 12:
            return E_ACCESSDENIED;
        default:
            return E_FAIL;
    }
}
