// Message texts of HRESULTs.
#include "utilities/debuggingandexceptions/hresulttext_internal.h"

#include <cstdint>

// Looks up the message text of an HRESULT by scanning a fixed table for an exact match on the
// 32-bit value. The returned pointer refers to a string literal, so it stays valid for the whole
// run and must not be freed. A code that is not in the table gives null, which callers have to
// handle.
const char16_t* GetHresultMessageText(HRESULT hr)
{
    static const struct
    {
        // Held unsigned because failure codes have the top bit set; 0x80004005 does not fit a
        // signed 32-bit integer.
        std::uint32_t uiHr;
        const char16_t* pszText;
    } s_aoTexts[] = {
        {0x00000000u, u"The operation completed successfully.\r\n"},
        {0x00000001u, u"Incorrect function.\r\n"},
        {0x80004001u, u"Not implemented\r\n"},
        {0x80004002u, u"No such interface supported\r\n"},
        {0x80004003u, u"Invalid pointer\r\n"},
        {0x80004004u, u"Operation aborted\r\n"},
        {0x80004005u, u"Unspecified error\r\n"},
        {0x8000FFFFu, u"Catastrophic failure\r\n"},
        {0x80040154u, u"Class not registered\r\n"},
        {0x800401F0u, u"CoInitialize has not been called.\r\n"},
        {0x80070002u, u"The system cannot find the file specified.\r\n"},
        {0x80070003u, u"The system cannot find the path specified.\r\n"},
        {0x80070005u, u"Access is denied.\r\n"},
        {0x80070006u, u"The handle is invalid.\r\n"},
        {0x80070008u, u"Not enough memory resources are available to process this command.\r\n"},
        {0x8007000Eu, u"Not enough memory resources are available to complete this operation.\r\n"},
        {0x80070032u, u"The request is not supported.\r\n"},
        {0x80070057u, u"The parameter is incorrect.\r\n"},
        {0x8007007Au, u"The data area passed to a system call is too small.\r\n"},
        {0x8007007Eu, u"The specified module could not be found.\r\n"},
        {0x800700EAu, u"More data is available.\r\n"},
        {0x80070103u, u"No more data is available.\r\n"},
        {0x80070709u, u"The printer name is invalid.\r\n"},
        {0x8007070Au, u"The printer driver is unknown.\r\n"},
    };
    // HRESULT is signed, so E_FAIL arrives as -2147467259; the cast turns it into 0x80004005, the
    // form the table uses.
    const auto uiHr = static_cast<std::uint32_t>(hr);
    // The whole value is compared: 0x80070005 finds "Access is denied.", while the bare Win32 code
    // 5 finds nothing.
    for (const auto& oText : s_aoTexts)
    {
        if (oText.uiHr == uiHr)
            return oText.pszText;
    }
    return nullptr;
}
