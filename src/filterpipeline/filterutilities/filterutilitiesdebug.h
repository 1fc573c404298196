// Debug and error-code functions that the library exports for the print
// filters built on it.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdarg>

/// Pauses 30 seconds, for a debugger to attach, when the machine key
/// "SOFTWARE\Velkor\OmbrelDebugConfig" holds a true "SleepForDebugging";
/// returns at once without the key or the value.
QDTICKET_API void DebugSleep();

/// Formats at most `uiSize` characters and sends them to the debugger output
/// (the process's standard error here). TRUE when the whole text fitted;
/// FALSE when it was cut, for a null format, a size of 0, or a size of
/// 0x7FFFFFFF or more (then nothing is written).
QDTICKET_API int RealDebugMessage(DWORD uiSize, const char* pszFormat, va_list pArguments);

/// `RealDebugMessage` with 32,768 characters.
QDTICKET_API int DbgPrint(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

/// The thread's last error as an HRESULT: unchanged when it is 0 or negative
/// as a signed value, else 0x80070000 with its low 16 bits.
QDTICKET_API HRESULT GetLastErrorAsHResult();

/// The HRESULT of a GDI+ status code (the values of its Status enumeration:
/// 0 Ok, 2 InvalidParameter, 3 OutOfMemory, 4 ObjectBusy, 5
/// InsufficientBuffer, 6 NotImplemented, 7 Win32Error, 10 FileNotFound, 12
/// AccessDenied); E_FAIL for any other.
QDTICKET_API HRESULT GetGDIStatusErrorAsHResult(int iStatus);

/// Whether the library's entry has run (the delay loader serves loads only
/// then), and the module it recorded.
QDTICKET_API bool IsFilterUtilitiesLibraryReady();
QDTICKET_API HINSTANCE GetFilterUtilitiesModule();
