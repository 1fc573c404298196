/*
 * Runs a table of tiny documents through the namespace count, each in five forms: plain single
 * bytes, then UTF-16 in both byte orders without and with a byte-order mark. The answer must be
 * the same in all five, so a failure's trace names the case and the form.
 */
#include "platform/printsystem/ticketnamespaces.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Widens ASCII only: the other byte of each unit is zero, so "<" becomes 00 3C in big-endian order
// and 3C 00 in little-endian order.
std::string Utf16(const std::string& s, bool fBig, bool fMark)
{
    std::string sOut;
    if (fMark)
        sOut += fBig ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (char c : s)
    {
        if (fBig)
            sOut += '\0';
        sOut += c;
        if (!fBig)
            sOut += '\0';
    }
    return sOut;
}

}  // namespace

TEST(TicketNamespaces, DeclarationsAreCountedInEachEncodingAndOnlyAfterWhiteSpace)
{
    const struct
    {
        const char* pszCase;
        std::string sDocument;
        std::size_t cMost;
        bool fMore;
    } aoCases[] = {
        {"two under a bound of two", "<a xmlns=\"u\" xmlns:b=\"v\"/>", 2, false},
        {"two over a bound of one", "<a xmlns=\"u\" xmlns:b=\"v\"/>", 1, true},
        {"white space around the equals sign", "<a\txmlns:b\n=\r\n'v' xmlns = 'u'/>", 1, true},
        {"a name only ending in xmlns", "<a dataxmlns=\"u\" b:xmlns=\"v\"/>", 0, false},
        {"xmlns without an equals sign", "<a> xmlns xmlns:b </a>", 0, false},
        {"a declaration cut off at the end", "<a xmlns:b", 0, false},
        {"text that looks like one counts", "<a> xmlns:b=</a>", 0, true},
        {"nothing", "", 0, false},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszCase);
        for (int iForm = 0; iForm < 5; ++iForm)
        {
            SCOPED_TRACE(iForm);
            // Form 1 is little-endian and 2 big-endian, both without a mark; 3 and 4 repeat the
            // two orders with one.
            const std::string s =
                iForm == 0 ? o.sDocument : Utf16(o.sDocument, iForm % 2 == 0, iForm > 2);
            EXPECT_EQ(platform::DeclaresMoreNamespacesThan(reinterpret_cast<const BYTE*>(s.data()),
                                                           s.size(), o.cMost),
                      o.fMore);
        }
    }
    // A null document answers false whatever its stated size, before a byte is read.
    EXPECT_FALSE(platform::DeclaresMoreNamespacesThan(nullptr, 10, 0));
}
