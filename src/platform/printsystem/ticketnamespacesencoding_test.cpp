// The encodings the namespace count reads and those it refuses unread.
#include "platform/printsystem/ticketnamespaces.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Passes the string's own size, so the zero bytes inside the UTF-16 and UTF-32 cases are part of
// the document rather than its end.
bool DeclaresMore(const std::string& s, std::size_t cMost)
{
    return platform::DeclaresMoreNamespacesThan(reinterpret_cast<const BYTE*>(s.data()), s.size(),
                                                cMost);
}

/// "xmlns" as UTF-7 writes it in base64: the UTF-16 units of the five
/// letters between "+" and "-".
const std::string kUtf7Xmlns = "+AHgAbQBsAG4Acw-";

}  // namespace

TEST(TicketNamespaces, AnEncodingTheCountCannotReadIsRefusedUnread)
{
    // Exactly two declarations: under the bound of two used below, counting alone answers false,
    // so a true for this text can only come from its encoding being refused.
    const std::string sTwo = "<a xmlns=\"u\" xmlns:b=\"v\"/>";
    // The same document with both names hidden: no ASCII "xmlns" is left in its bytes for the
    // count to find.
    const std::string sUtf7Two = "<a " + kUtf7Xmlns + "=\"u\" " + kUtf7Xmlns + ":b=\"v\"/>";
    // The EBCDIC (code page 037) bytes of "<?xml" and one space.
    const std::string sEbcdicStart("\x4C\x6F\xA7\x94\x93\x40", 6);
    const struct
    {
        const char* pszCase;
        std::string sDocument;
        bool fMore;  ///< under a bound of two
    } aoCases[] = {
        {"no declaration", sTwo, false},
        {"UTF-8 declared", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + sTwo, false},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>" + sTwo, false},
        {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + sTwo, false},
        {"a declaration without an encoding", "<?xml version=\"1.0\"?>" + sTwo, false},
        {"UTF-7 declared", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + sUtf7Two, true},
        {"UTF-7 in other letters", "<?xml version='1.0' encoding = 'utf-7' ?>" + sTwo, true},
        {"EBCDIC declared in ASCII", "<?xml version=\"1.0\" encoding=\"IBM037\"?>" + sTwo, true},
        {"EBCDIC bytes", sEbcdicStart + "whatever follows", true},
        {"UTF-32, little-endian", std::string("<\0\0\0?\0\0\0", 8), true},
        {"UTF-32, big-endian", std::string("\0\0\0<\0\0\0?", 8), true},
        {"UTF-32 with its mark", std::string("\xFF\xFE\0\0<\0\0\0", 8), true},
        {"an encoding with no value", "<?xml version=\"1.0\" encoding?>" + sTwo, true},
        {"encoding only in the text", "<a encoding=\"UTF-7\"/>", false},
        {"a name only starting like a declaration", "<?xml-stylesheet encoding='UTF-7'?>" + sTwo,
         false},
    };
    // The refused cases hold at most two countable declarations, so none of them passes by
    // exceeding the bound.
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszCase);
        EXPECT_EQ(DeclaresMore(o.sDocument, 2), o.fMore);
    }
}

TEST(TicketNamespaces, TheDeclaredEncodingIsReadInUtf16Too)
{
    // Little-endian with its mark; enough for ASCII, whose upper byte is zero.
    auto Utf16 = [](const std::string& s)
    {
        std::string sOut("\xFF\xFE", 2);
        for (char c : s)
        {
            sOut += c;
            sOut += '\0';
        }
        return sOut;
    };
    // One declaration under a bound of one is within it, so this false shows that the name
    // "UTF-16" is accepted when read from 16-bit units.
    EXPECT_FALSE(
        DeclaresMore(Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a xmlns=\"u\"/>"), 1));
    // Only the declared name differs from the document above, so the true answer proves that the
    // name was read and refused.
    EXPECT_TRUE(
        DeclaresMore(Utf16("<?xml version=\"1.0\" encoding=\"UTF-7\"?><a xmlns=\"u\"/>"), 1));
}
