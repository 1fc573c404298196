// The system's message table.
#include "platform/core/systemmessage.h"

#include <algorithm>
#include <iterator>

namespace platform
{

namespace
{

// Finds a fixed message text by its code with a binary search over one constant table. Each row
// pairs a code with a string literal, and the rows must stand in ascending order of the unsigned
// code, which the compiler checks. The lookup first reduces a Win32-facility failure HRESULT to
// the error code in its low half, then searches, then copies the text into the caller's string.
struct SystemMessage
{
    DWORD dwCode;
    const char16_t* pszText;
};

// Sorted by code: the system error codes, then the HRESULTs of the other
// facilities (FACILITY_WIN32 HRESULTs are looked up by their error code).
constexpr SystemMessage s_aoMessages[] = {
    {0, u"The operation completed successfully.\r\n"},
    {1, u"Incorrect function.\r\n"},
    {2, u"The system cannot find the file specified.\r\n"},
    {3, u"The system cannot find the path specified.\r\n"},
    {5, u"Access is denied.\r\n"},
    {6, u"The handle is invalid.\r\n"},
    {8, u"Not enough memory resources are available to process this command.\r\n"},
    {14, u"Not enough memory resources are available to complete this operation.\r\n"},
    {29, u"The system cannot write to the specified device.\r\n"},
    {30, u"The system cannot read from the specified device.\r\n"},
    {50, u"The request is not supported.\r\n"},
    {80, u"The file exists.\r\n"},
    {87, u"The parameter is incorrect.\r\n"},
    {122, u"The data area passed to a system call is too small.\r\n"},
    {123, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {126, u"The specified module could not be found.\r\n"},
    {127, u"The specified procedure could not be found.\r\n"},
    {183, u"Cannot create a file when that file already exists.\r\n"},
    {193, u"%1 is not a valid Win32 application.\r\n"},
    {206, u"The filename or extension is too long.\r\n"},
    {234, u"More data is available.\r\n"},
    {259, u"No more data is available.\r\n"},
    {267, u"The directory name is invalid.\r\n"},
    {1011, u"The configuration registry key could not be opened.\r\n"},
    {1012, u"The configuration registry key could not be read.\r\n"},
    {1013, u"The configuration registry key could not be written.\r\n"},
    {1018, u"Illegal operation attempted on a registry key that has been marked for deletion.\r\n"},
    {1460, u"This operation returned because the timeout period expired.\r\n"},
    {1801, u"The printer name is invalid.\r\n"},
    {1802, u"The printer driver is unknown.\r\n"},
    {1813, u"The specified resource type cannot be found in the image file.\r\n"},
    {0x80004001u, u"Not implemented\r\n"},
    {0x80004002u, u"No such interface supported\r\n"},
    {0x80004003u, u"Invalid pointer\r\n"},
    {0x80004004u, u"Operation aborted\r\n"},
    {0x80004005u, u"Unspecified error\r\n"},
    {0x8000FFFFu, u"Catastrophic failure\r\n"},
    {0x80040154u, u"Class not registered\r\n"},
    {0x800401F0u, u"CoInitialize has not been called.\r\n"},
};

// A row added out of order stops the build, where the binary search would otherwise miss codes.
// Equal neighbours pass this check, and the lookup would then answer the first of them.
static_assert(std::is_sorted(std::begin(s_aoMessages), std::end(s_aoMessages),
                             [](const SystemMessage& oLeft, const SystemMessage& oRight)
                             { return oLeft.dwCode < oRight.dwCode; }),
              "the message table is searched by code");

constexpr DWORD kFacilityWin32Mask = 0xFFFF0000u;
constexpr DWORD kFacilityWin32Failure = 0x80070000u;

}  // namespace

bool GetSystemMessageText(DWORD dwCode, std::u16string& sText)
{
    // The whole upper half must match, so 0x80070005 becomes 5, while 0x00070005 and 0x80170005
    // are searched as they stand.
    if ((dwCode & kFacilityWin32Mask) == kFacilityWin32Failure)
        dwCode &= ~kFacilityWin32Mask;
    const auto* poFound = std::lower_bound(std::begin(s_aoMessages), std::end(s_aoMessages), dwCode,
                                           [](const SystemMessage& oMessage, DWORD dwWanted)
                                           { return oMessage.dwCode < dwWanted; });
    // The search answers the first row whose code is not below the wanted one, which need not be a
    // match: 4 lands on the row of 5. A code above the last row gives the end, which must be ruled
    // out before the row is read.
    if (poFound == std::end(s_aoMessages) || poFound->dwCode != dwCode)
    {
        sText.clear();
        return false;
    }
    // The text is copied as it stands, so the one for 193 keeps its "%1" for the caller to fill
    // in.
    sText = poFound->pszText;
    return true;
}

}  // namespace platform
