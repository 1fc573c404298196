// The system's message table: error codes, the HRESULTs that carry them and
// the HRESULTs of the other facilities.
#include "platform/core/systemmessage.h"

#include <gtest/gtest.h>

namespace platform
{
namespace
{

TEST(SystemMessageTest, AnswersTheTextOfErrorCodesAndHresults)
{
    struct Case
    {
        DWORD dwCode;
        const char16_t* pszExpected;  // null: no text
    };
    const Case aoCases[] = {
        {0, u"The operation completed successfully.\r\n"},
        {5, u"Access is denied.\r\n"},
        {1801, u"The printer name is invalid.\r\n"},
        // A Win32-facility HRESULT answers the text of the code it carries.
        {0x80070005u, u"Access is denied.\r\n"},
        {0x80070709u, u"The printer name is invalid.\r\n"},
        {0x8007070Au, u"The printer driver is unknown.\r\n"},
        {1802, u"The printer driver is unknown.\r\n"},
        // HRESULTs of the other facilities have texts of their own.
        {0x80004005u, u"Unspecified error\r\n"},
        {0x8000FFFFu, u"Catastrophic failure\r\n"},
        {0x800401F0u, u"CoInitialize has not been called.\r\n"},
        // Codes the table does not know, and HRESULTs that only look alike.
        {4, nullptr},
        {0xDEADBEEFu, nullptr},
        {0x80070004u, nullptr},
        {0x00070005u, nullptr},
        {0x80170005u, nullptr},
        {0x80040200u, nullptr},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << oCase.dwCode);
        std::u16string sText = u"left over";
        const bool fFound = GetSystemMessageText(oCase.dwCode, sText);
        EXPECT_EQ(fFound, oCase.pszExpected != nullptr);
        EXPECT_EQ(sText, oCase.pszExpected != nullptr ? oCase.pszExpected : u"");
    }
}

}  // namespace
}  // namespace platform
