// The basic Windows types, status codes and flags that the libraries' code
// names. Only what the project uses is here; the values are the ones that
// callers branch on and that stored data and peers rely on.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;  // 32 bits, as on Windows (not Linux's 64-bit long)
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using BOOL = std::int32_t;
using WCHAR = char16_t;  // UTF-16 code unit; never Linux's 32-bit wchar_t
using HRESULT = std::int32_t;
using LSTATUS = std::int32_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR: red in the lowest byte

using HANDLE = void*;
using HMODULE = void*;
using HINSTANCE = void*;
using HWND = void*;
using HKEY = void*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

/// The handle that stands for a number. Handle constants and the handles that
/// the platform's tables hand out are numbers by contract: they are compared,
/// stored and passed back, never dereferenced, so the handle carries the
/// number's bits and no address.
template <class THandle = HANDLE>
inline THandle HandleFromValue(std::intptr_t iValue) noexcept
{
    static_assert(sizeof(THandle) == sizeof(std::intptr_t));
    return std::bit_cast<THandle>(iValue);
}

/// Handle value that means "no handle" for files, events and printers. The
/// handle constants are the fixed numbers that Windows gives them; they are
/// compared, never dereferenced.
inline HANDLE const INVALID_HANDLE_VALUE = HandleFromValue(-1);

/// A globally unique identifier, laid out as Windows lays it out in memory.
struct GUID
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];

    friend bool operator==(const GUID&, const GUID&) = default;
};

// System error codes (returned by the platform layer, kept as Windows numbers).
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_INVALID_FUNCTION = 1;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_PATH_NOT_FOUND = 3;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LSTATUS ERROR_OUTOFMEMORY = 14;
inline constexpr LSTATUS ERROR_WRITE_FAULT = 29;
inline constexpr LSTATUS ERROR_READ_FAULT = 30;
inline constexpr LSTATUS ERROR_NOT_SUPPORTED = 50;
inline constexpr LSTATUS ERROR_FILE_EXISTS = 80;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr LSTATUS ERROR_MOD_NOT_FOUND = 126;
inline constexpr LSTATUS ERROR_PROC_NOT_FOUND = 127;
inline constexpr LSTATUS ERROR_ALREADY_EXISTS = 183;
inline constexpr LSTATUS ERROR_BAD_EXE_FORMAT = 193;
inline constexpr LSTATUS ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr LSTATUS ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_CANTOPEN = 1011;
inline constexpr LSTATUS ERROR_CANTREAD = 1012;
inline constexpr LSTATUS ERROR_CANTWRITE = 1013;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;
inline constexpr LSTATUS ERROR_TIMEOUT = 1460;
inline constexpr LSTATUS ERROR_NOT_FOUND = 1168;

// Results of waiting for a synchronisation object.
inline constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080;
inline constexpr DWORD WAIT_TIMEOUT = 0x00000102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

// Codes of the module, path, thread-storage and mutex services.
inline constexpr LSTATUS ERROR_BAD_NETPATH = 53;
inline constexpr LSTATUS ERROR_BAD_NET_NAME = 67;
inline constexpr LSTATUS ERROR_INVALID_NAME = 123;
inline constexpr LSTATUS ERROR_DIRECTORY = 267;
inline constexpr LSTATUS ERROR_NOT_OWNER = 288;
inline constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
// Codes of the file service.
inline constexpr LSTATUS ERROR_SHARING_VIOLATION = 32;
inline constexpr LSTATUS ERROR_DISK_FULL = 112;
// Codes of the identity service.
inline constexpr LSTATUS ERROR_NO_MORE_FILES = 18;
inline constexpr LSTATUS ERROR_NO_TOKEN = 1008;
inline constexpr LSTATUS ERROR_NO_SUCH_LOGON_SESSION = 1312;
inline constexpr LSTATUS ERROR_PRIVILEGE_NOT_HELD = 1314;
inline constexpr LSTATUS ERROR_NONE_MAPPED = 1332;
inline constexpr LSTATUS ERROR_INVALID_SID = 1337;
inline constexpr LSTATUS ERROR_CANT_OPEN_ANONYMOUS = 1347;
inline constexpr LSTATUS ERROR_DIR_NOT_EMPTY = 145;

// HRESULT values.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
inline constexpr HRESULT E_PENDING = static_cast<HRESULT>(0x8000000A);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

/// The HRESULT that carries a system error code.
constexpr HRESULT HRESULT_FROM_WIN32(LSTATUS lCode)
{
    return lCode <= 0 ? static_cast<HRESULT>(lCode)
                      : static_cast<HRESULT>((static_cast<std::uint32_t>(lCode) & 0x0000FFFFu) |
                                             0x80070000u);
}

// Message-box flags and answers (the presenter interprets them).
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_CANCELTRYCONTINUE = 0x00000006;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_DEFMASK = 0x00000F00;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;
inline constexpr UINT MB_RIGHT = 0x00080000;
inline constexpr UINT MB_RTLREADING = 0x00100000;
inline constexpr UINT MB_SERVICE_NOTIFICATION = 0x00200000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDTRYAGAIN = 10;
inline constexpr int IDCONTINUE = 11;

// Registry value types (stored by number; any other number is kept unchanged).
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Predefined registry roots (the 64-bit forms of the sign-extended numbers) and
// the registry's own status codes; masks and options are in platform/registry.
using REGSAM = DWORD;
inline HKEY const HKEY_CLASSES_ROOT = HandleFromValue<HKEY>(static_cast<LONG>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = HandleFromValue<HKEY>(static_cast<LONG>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = HandleFromValue<HKEY>(static_cast<LONG>(0x80000002u));
inline HKEY const HKEY_USERS = HandleFromValue<HKEY>(static_cast<LONG>(0x80000003u));
inline constexpr LSTATUS ERROR_INVALID_DATA = 13;
inline constexpr LSTATUS ERROR_INTERNAL_ERROR = 1359;
inline constexpr LSTATUS ERROR_BAD_PATHNAME = 161;
inline constexpr LSTATUS ERROR_BADDB = 1009;  ///< a store file is corrupt
inline constexpr LSTATUS ERROR_CHILD_MUST_BE_VOLATILE = 1021;

/// A point of 32-bit coordinates.
struct POINTL
{
    LONG x;
    LONG y;
};

/// A point of 32-bit coordinates.
struct POINT
{
    LONG x;
    LONG y;
};

/// A rectangle: left and top inside, right and bottom just outside.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

/// An extent of 32-bit width and height.
struct SIZE
{
    LONG cx;
    LONG cy;
};

/// The print system's device-mode record (wide form): the public part, 220
/// bytes for the current record version (dmSpecVersion), followed directly by
/// dmDriverExtra bytes of the driver's private part. Records arrive from
/// outside: dmSize and dmDriverExtra are claims, to be checked against the
/// number of bytes actually received before anything beyond is read.
struct DEVMODEW
{
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;         ///< bytes of the public part
    WORD dmDriverExtra;  ///< bytes of the private part that follows it
    DWORD dmFields;
    union
    {
        struct
        {
            std::int16_t dmOrientation;
            std::int16_t dmPaperSize;
            std::int16_t dmPaperLength;
            std::int16_t dmPaperWidth;
            std::int16_t dmScale;
            std::int16_t dmCopies;
            std::int16_t dmDefaultSource;
            std::int16_t dmPrintQuality;
        };
        struct
        {
            POINTL dmPosition;
            DWORD dmDisplayOrientation;
            DWORD dmDisplayFixedOutput;
        };
    };
    std::int16_t dmColor;
    std::int16_t dmDuplex;
    std::int16_t dmYResolution;
    std::int16_t dmTTOption;
    std::int16_t dmCollate;
    WCHAR dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    union
    {
        DWORD dmDisplayFlags;
        DWORD dmNup;
    };
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW keeps the platform's layout");
static_assert(offsetof(DEVMODEW, dmSize) == 68 && offsetof(DEVMODEW, dmFormName) == 102,
              "DEVMODEW keeps the platform's layout");
using PDEVMODEW = DEVMODEW*;

// Bits of DEVMODEW dmFields: which fields the DEVMODE sets.
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_SCALE = 0x00000010;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_COLOR = 0x00000800;
inline constexpr DWORD DM_DUPLEX = 0x00001000;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;
inline constexpr DWORD DM_FORMNAME = 0x00010000;
inline constexpr DWORD DM_ICMMETHOD = 0x00800000;

/// A time as 100-ns intervals since 1601-01-01 UTC, in two halves.
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

/// A calendar time, field by field.
struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

/// An unsigned 64-bit number, also seen as its two 32-bit halves.
union ULARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
};
