/*
 * Checks the PJL comment writer against an in-memory buffer, once with text it must accept and
 * once with text it must refuse. Accepted text goes through WriteThrough, which fills the buffer
 * with earlier bytes, sends the text as a single chunk, ends the output and returns the complete
 * contents for comparison. Refused text goes straight to HandleOutput, so that both the exception
 * code and the state of the buffer can be examined.
 */
#include "datamodel/translators/xmloutputescapedvcptbuffercallback.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string WriteThrough(const std::string& sBefore, const std::string& sText)
{
    ByteBuffer oTarget(reinterpret_cast<const BYTE*>(sBefore.data()),
                       static_cast<DWORD>(sBefore.size()));
    XmlOutputEscapedVcptBufferCallback oCallback(oTarget);
    EXPECT_FALSE(oCallback.ExpectingEnhancedLegibilityXml());
    // HandleOutput takes a pointer to non-const bytes, so the text is copied into a string that
    // may be written to.
    std::string s = sText;
    oCallback.HandleOutput(reinterpret_cast<unsigned char*>(s.data()),
                           static_cast<ULONG>(s.size()));
    oCallback.DoProcessingAtEndOfXmlOutput();
    return std::string(oTarget.begin(), oTarget.end());
}

TEST(XmlOutputEscapedVcptBufferCallbackTest, PrefixesEveryLine)
{
    static const struct
    {
        const char* pszName;
        const char* pszBefore;
        const char* pszText;
        const char* pszExpected;
    } s_aCases[] = {
        {"three lines", "", "<a>\r\n<b/>\r\n</a>",
         "@PJL VCPT <a>\r\n@PJL VCPT <b/>\r\n@PJL VCPT </a>\r\n"},
        {"one line", "", "<a/>", "@PJL VCPT <a/>\r\n"},
        {"after a PJL header the first line is prefixed too", "\x1B%-12345X@PJL JOB\r\n",
         "<a>\r\n</a>", "\x1B%-12345X@PJL JOB\r\n@PJL VCPT <a>\r\n@PJL VCPT </a>\r\n"},
        {"nothing to write", "", "", ""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(WriteThrough(oCase.pszBefore, oCase.pszText), oCase.pszExpected);
    }
}

TEST(XmlOutputEscapedVcptBufferCallbackTest, RefusesBytesThatWouldEndOrLeaveTheComment)
{
    // The ESC cases are split into two literals because E is a hexadecimal digit: written
    // together, the escape would read 1BE as one number. The later cases put the bad byte after a
    // good CR LF pair, which shows that the search does not stop at the first match.
    for (const char* pszText : {"a\nb", "a\rb", "a\r", "\nb",
                                ("a\x1B"
                                 "E"),
                                "a\n\rb", "a\r\r\nb", "a\r\n\nb", "a\r\nb\r",
                                ("a\r\nb\x1B"
                                 "E")})
    {
        SCOPED_TRACE(pszText);
        ByteBuffer oTarget;
        XmlOutputEscapedVcptBufferCallback oCallback(oTarget);
        std::string s = pszText;
        try
        {
            oCallback.HandleOutput(reinterpret_cast<unsigned char*>(s.data()),
                                   static_cast<ULONG>(s.size()));
            ADD_FAILURE() << "accepted";
        }
        catch (const VpifParseException& o)
        {
            EXPECT_EQ(o.GetCode(), VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION);
        }
        // Checked after the catch, so it shows that a refusal in the middle of a text leaves no
        // prefix or partial line behind.
        EXPECT_TRUE(oTarget.empty());
    }
}

}  // namespace
