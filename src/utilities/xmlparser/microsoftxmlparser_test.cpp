// Loading and writing documents: the exception codes, validation, the rules for
// outside resources (folder, network, entity expansion), the current
// directory, and the two output forms.
#include "utilities/xmlparser/microsoftxmlparser.h"

#include "platform/paths/windowspath.h"
#include "support/hostilexml.h"
#include "support/loopbackport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmlengine_internal.h"
#include "utilities/xmlparser/xmloutputbytebuffercallback.h"
#include "utilities/xmlparser/xmloutputcallback.h"
#include "utilities/xmlparser/xmlparseguard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{

// The parse code of the exception that parsing `sXml` raises; 0 when it loads.
int ParseCode(MicrosoftXmlParser& oParser, std::string_view sXml)
{
    // `parse` takes a pointer to non-const bytes, so the text is copied into a buffer of its own
    // instead of casting the constness away from a string literal. With an empty `sXml` the length
    // is 0, `parse` does nothing, and the result is 0 although nothing was loaded.
    std::string sBytes(sXml);
    try
    {
        oParser.parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                      static_cast<ULONG>(sBytes.size()));
    }
    catch (const VpifParseException& oError)
    {
        // Checked here so that each failing load in these tests also proves the empty message, not
        // just the code.
        EXPECT_TRUE(oError.GetExceptionMesage().IsEmpty());
        return oError.GetCode();
    }
    // Exceptions of other types are not caught here: they leave the helper and fail the test that
    // called it.
    return 0;
}

std::string RootName(MicrosoftXmlParser& oParser)
{
    const std::unique_ptr<XmlDomElement> poRoot = oParser.getDocument()->getDocumentElement();
    return poRoot->isValid() ? poRoot->getAsNode()->getNodeName().ToUtf8() : "<none>";
}

std::string RootText(MicrosoftXmlParser& oParser)
{
    const std::unique_ptr<XmlDomElement> poRoot = oParser.getDocument()->getDocumentElement();
    return poRoot->isValid() ? poRoot->getAsNode()->GetTextValue().ToUtf8() : "<none>";
}

// Records what the parser hands over, in order.
class RecordingCallback final : public XmlOutputCallback
{
public:
    using XmlOutputCallback::XmlOutputCallback;

    void HandleOutput(unsigned char* const pbBytes, ULONG cbLength) override
    {
        vsCalls.push_back("output");
        // The bytes are copied so that they can be compared after the writing has ended. A second
        // call would overwrite the first text instead of adding to it, so tests that care about
        // the number of calls look at `vsCalls`.
        sText.assign(reinterpret_cast<const char*>(pbBytes), cbLength);
    }
    void DoProcessingAtEndOfXmlOutput() override { vsCalls.push_back("end"); }

    std::vector<std::string> vsCalls;
    std::string sText;
};

// The flag goes into the callback, and `convertToXmlStream` picks the form from it. When the
// parser makes no call, as for an empty document, the result is an empty string.
std::string Write(MicrosoftXmlParser& oParser, bool bIndented)
{
    RecordingCallback oCallback(bIndented);
    oParser.convertToXmlStream(oCallback);
    return oCallback.sText;
}

// Each level refers ten times to the one below: `lol1` stands for 10 times "lol", `lol2` for 100,
// and `lol9` for 1,000,000,000, which would be 3,000,000,000 characters of text from a document of
// about a kilobyte.
constexpr const char* s_pszBillionLaughs =
    "<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'>"
    "<!ENTITY lol1 '&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;'>"
    "<!ENTITY lol2 '&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;'>"
    "<!ENTITY lol3 '&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;'>"
    "<!ENTITY lol4 '&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;'>"
    "<!ENTITY lol5 '&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;'>"
    "<!ENTITY lol6 '&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;'>"
    "<!ENTITY lol7 '&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;'>"
    "<!ENTITY lol8 '&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;'>"
    "<!ENTITY lol9 '&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;'>"
    "]><lolz>&lol9;</lolz>";

// A folder "docs" below the machine root holding the documents' DTDs, beside a
// file "secret.txt" that no document may read.
class MicrosoftXmlParserFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::MapWindowsPath(u"C:\\ProgramData\\XmlParserTest", m_oTop),
                  ERROR_SUCCESS);
        m_oDocs = m_oTop / "docs";
        // Creates the top folder and "docs" on the way to "sub". This has to come before the
        // writes below, because an output stream does not create folders and `WriteFile` does not
        // report a failure.
        std::filesystem::create_directories(m_oDocs / "sub");
        WriteFile(m_oTop / "secret.txt", "SECRET-OUTSIDE");
        WriteFile(m_oDocs / "inside.txt", "INSIDE");
        // Allows any number of `a` elements in `r`, none included: `<r/>` and `<r><a>x</a></r>`
        // are valid, `<r><b/></r>` is not.
        WriteFile(m_oDocs / "rules.dtd", "<!ELEMENT r (a*)><!ELEMENT a (#PCDATA)>");
        WriteFile(m_oDocs / "my rules.dtd", "<!ELEMENT r EMPTY>");
        // Uses a parameter entity inside a declaration, which XML permits in an external DTD. Once
        // expanded, the rule for `r` is the same as in "rules.dtd", so both accept and reject the
        // same test documents.
        WriteFile(m_oDocs / "parameters.dtd",
                  "<!ENTITY % content 'a*'><!ELEMENT r (%content;)><!ELEMENT a (#PCDATA)>");
        WriteFile(m_oDocs / "sub" / "text.dtd", "<!ELEMENT r (#PCDATA)>");
        // This DTD would accept `<r>t</r>`, so when a validating load of that document fails, the
        // cause is where the DTD lies and not what it says.
        WriteFile(m_oTop / "outside.dtd", "<!ELEMENT r (#PCDATA)>");
        // The link itself lies in the allowed folder while its target lies outside, so a check of
        // the path as written would let it through; the target has to be looked at.
        std::filesystem::create_symlink(m_oTop / "secret.txt", m_oDocs / "link.txt");
    }
    void TearDown() override { std::filesystem::remove_all(m_oTop); }

    static void WriteFile(const std::filesystem::path& oPath, std::string_view sContent)
    {
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // disk before a parser opens the file. Binary mode keeps line breaks as given.
        std::ofstream(oPath, std::ios::binary) << sContent;
    }

    /// The system id of a document in "docs", in Windows form.
    static CVString SystemId()
    {
        // No file of this name is created by the fixture. The id serves to name the folder that
        // relative references resolve against and that files may be read from.
        return CVString(u"C:\\ProgramData\\XmlParserTest\\docs\\doc.xml");
    }

    // Both paths are in the form of the host system, as `MapWindowsPath` returned it, while the
    // tests pass Windows paths to the parser. They are set in `SetUp`, so table rows that need
    // them must be built at run time.
    std::filesystem::path m_oTop;
    std::filesystem::path m_oDocs;
};

}  // namespace

TEST(MicrosoftXmlParserTest, NoBytesChangeNothing)
{
    MicrosoftXmlParser oParser(CVString(u"doc"), false);
    // Loads a known tree first; the root name "a" at the end then proves that neither call
    // replaced the document nor emptied it.
    ASSERT_EQ(ParseCode(oParser, "<a/>"), 0);
    unsigned char abBytes[] = "<b/>";
    // Takes the two conditions apart: a null pointer with a length that is not 0, then a valid
    // pointer with a length of 0.
    oParser.parse(nullptr, 4);
    oParser.parse(abBytes, 0);
    EXPECT_EQ(RootName(oParser), "a");
}

TEST(MicrosoftXmlParserTest, DocumentsThatDoNotLoadRaiseCode2AndEmptyTheDocument)
{
    // A null `pszXml` marks the row whose text is built in the loop below instead of being written
    // out in the table.
    static const struct
    {
        const char* pszCase;
        const char* pszXml;
    } s_aCases[] = {
        {"unclosed element", "<a>"},
        {"mismatched end tag", "<a></b>"},
        {"undeclared prefix", "<p:a/>"},
        {"no element", "just text"},
        {"duplicate attribute", "<a x='1' x='2'/>"},
        {"two roots", "<a/><b/>"},
        {"undeclared entity", "<a>&nope;</a>"},
        {"entity that refers to itself", "<!DOCTYPE a [<!ENTITY e '&e;'>]><a>&e;</a>"},
        {"billion laughs", s_pszBillionLaughs},
        {"deeper than the parser's limit", nullptr},
        // Names the writer could not write, brought in where libxml2 does not
        // check them as the document's own.
        {"an attribute named ':' from a DTD default",
         "<!DOCTYPE r [<!ATTLIST r : CDATA 'v'>]><r/>"},
        {"an attribute named 'd:' from a DTD default",
         "<!DOCTYPE r [<!ATTLIST r d: CDATA 'v'>]><r/>"},
        {"an element named ':' from an entity's text",
         "<!DOCTYPE r [<!ENTITY e '<:/>'>]><r>&e;</r>"},
        {"an element named 'd:' from an entity's text",
         "<!DOCTYPE r [<!ENTITY e '<d:/>'>]><r>&e;</r>"},
        {"a processing instruction named ':' from an entity's text",
         "<!DOCTYPE r [<!ENTITY e '<?:?>'>]><r>&e;</r>"},
        // Namespace errors in an entity's content, which libxml2 reads in a
        // context of its own: written out, the declaration stands in the
        // document, which would not load again.
        {"a namespace name that is not a URI in an entity's text",
         "<!DOCTYPE r [<!ENTITY e '<p:a xmlns=\":\"></p:a>'>]><r xmlns:p='u'>&e;</r>"},
        {"an empty prefixed namespace name in an entity's text",
         "<!DOCTYPE r [<!ENTITY e '<a xmlns:q=\"\"/>'>]><r>&e;</r>"},
        {"an element named ':' after white space that is dropped",
         "<!DOCTYPE r [<!ENTITY e '<:/>'>]><r> <a> <b/> </a>\n<c xml:space='preserve'> "
         "</c> &e;</r>"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        std::string sXml;
        if (oCase.pszXml != nullptr)
        {
            sXml = oCase.pszXml;
        }
        else
        {
            for (int i = 0; i < 5000; ++i)
                sXml.insert(sXml.size() / 2, "<d></d>");
        }
        MicrosoftXmlParser oParser(CVString(u"doc"), false);
        ASSERT_EQ(ParseCode(oParser, "<previous/>"), 0);
        EXPECT_EQ(ParseCode(oParser, sXml), VpifParseException::ERROR_REPORTED_DURING_PARSE);
        EXPECT_EQ(RootName(oParser), "<none>");
    }
}

TEST(MicrosoftXmlParserTest, WhatIsWrittenLoadsAgainAsItself)
{
    // Attribute defaults of the DTD and namespace names hold the characters
    // of markup and white space that the loader normalises: both output
    // forms load again, with the same values, and write the same text again.
    static const struct
    {
        const char* pszCase;
        const char* pszXml;
        const char16_t* pszAttribute;  ///< of the root
        const char* pszValue;
    } s_aCases[] = {
        {"a default's ampersand", "<!DOCTYPE r [<!ATTLIST r d CDATA \"&amp;\">]><r/>", u"d", "&"},
        {"a default's less-than sign", "<!DOCTYPE r [<!ATTLIST r d CDATA \"&lt;\">]><r/>", u"d",
         "<"},
        {"a default with both and a quote",
         "<!DOCTYPE r [<!ATTLIST r d CDATA \"a&amp;b&lt;c&quot;\">]><r/>", u"d", "a&b<c\""},
        {"a default's line break by reference",
         "<!DOCTYPE r [<!ATTLIST r d CDATA \"a&#10;b\">]><r/>", u"d", "a\nb"},
        {"a default that is not one of its values",
         "<!DOCTYPE r [<!ATTLIST r d (x|y) \"&amp;\">]><r/>", u"d", "&"},
        {"a namespace name's ampersand", "<r xmlns:p=\"urn:a&amp;b\" p:d=\"v\"/>", u"xmlns:p",
         "urn:a&b"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        MicrosoftXmlParser oParser(CVString(u"doc"), false);
        // The value read from the DTD is already unescaped: a default written as `&amp;` is held
        // as the single character `&`. Writing that character raw would give text that does not
        // load, so the writer has to escape it again.
        ASSERT_EQ(ParseCode(oParser, oCase.pszXml), 0);
        for (const bool bIndented : {false, true})
        {
            SCOPED_TRACE(bIndented ? "indented" : "plain");
            const std::string sWritten = Write(oParser, bIndented);
            // A second parser makes sure that the value and the text compared below come from the
            // written bytes alone, not from the tree they were made of.
            MicrosoftXmlParser oAgain(CVString(u"doc"), false);
            ASSERT_EQ(ParseCode(oAgain, sWritten), 0) << sWritten;
            CVString sValue;
            // The attribute must be present on the reloaded root as well as have the right value,
            // hence the fatal check before the comparison. In the last row the attribute asked for
            // is the namespace declaration `xmlns:p` itself.
            ASSERT_TRUE(oAgain.getDocument()->getDocumentElement()->getAsNode()->GetAttribute(
                oCase.pszAttribute, sValue));
            EXPECT_EQ(sValue.ToUtf8(), oCase.pszValue);
            // Writing the reloaded document gives the same bytes, so repeated loading and saving
            // does not add escapes or white space at each round. In particular, the indentation of
            // the indented form is not doubled.
            EXPECT_EQ(Write(oAgain, bIndented), sWritten);
        }
    }
}

TEST(MicrosoftXmlParserTest, HostileDocumentsEndInAParseErrorWithinSeconds)
{
    for (const hostilexml::Case& oCase : hostilexml::Cases("r"))
    {
        SCOPED_TRACE(oCase.sName);
        // The limits have to hold with and without validation, so each document runs both ways and
        // must end with the same code and an emptied parser.
        for (const bool bValidate : {false, true})
        {
            SCOPED_TRACE(bValidate ? "validating" : "not validating");
            MicrosoftXmlParser oParser(CVString(u"C:\\ProgramData\\doc.xml"), bValidate);
            ASSERT_EQ(ParseCode(oParser, "<previous/>"), 0);
            // Started after the harmless first load, so that just the hostile document is timed.
            // The steady clock is not moved by changes of the system time.
            const auto oStart = std::chrono::steady_clock::now();
            EXPECT_EQ(ParseCode(oParser, oCase.sXml),
                      VpifParseException::ERROR_REPORTED_DURING_PARSE);
            EXPECT_LT(std::chrono::steady_clock::now() - oStart, std::chrono::seconds(5));
            EXPECT_EQ(RootName(oParser), "<none>");
        }
    }
}

TEST(MicrosoftXmlParserTest, DocumentsAtTheLimitsStillLoad)
{
    // The deepest nesting allowed, and as many references as allowed.
    std::string sDeep;
    // Starts at 1 because the `<r>` added in the table is a level too: with a limit of 4 the loop
    // would run three times, and three `<d>` inside `<r>` make exactly 4. Putting the start tag in
    // front and the end tag behind keeps the nesting balanced.
    for (int i = 1; i < kXmlMaxElementDepth; ++i)
    {
        sDeep.insert(0, "<d>");
        sDeep += "</d>";
    }
    std::string sReferences;
    // Each reference expands to the two characters "ab", so the root's text must be twice as long
    // as the number of references.
    for (unsigned long i = 0; i < kXmlMaxEntityExpansions; ++i)
        sReferences += "&e;";
    // In the chain, `a` is "x", `b` is "xx" and `c` is "xxxx", hence 4 characters of text. The
    // same entity is used in the attribute `v` too, which must load but does not count towards the
    // text of the root.
    static const struct
    {
        const char* pszCase;
        std::string sXml;
        std::size_t cchText;
    } s_aCases[] = {
        {"deepest nesting", "<r>" + sDeep + "</r>", 0},
        {"most references", "<!DOCTYPE r [<!ENTITY e 'ab'>]><r>" + sReferences + "</r>",
         2 * kXmlMaxEntityExpansions},
        {"general entities in a chain",
         "<!DOCTYPE r [<!ENTITY a 'x'><!ENTITY b '&a;&a;'><!ENTITY c '&b;&b;'>]><r v='&c;'>&c;</r>",
         4},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        MicrosoftXmlParser oParser(CVString(u"doc"), false);
        ASSERT_EQ(ParseCode(oParser, oCase.sXml), 0);
        EXPECT_EQ(RootName(oParser), "r");
        // The size is in UTF-8 bytes, which equals the number of characters here because the texts
        // are plain ASCII.
        EXPECT_EQ(RootText(oParser).size(), oCase.cchText);
    }
    // One level deeper, one reference more: refused.
    MicrosoftXmlParser oParser(CVString(u"doc"), false);
    // `sDeep` is one level short of the limit, so `<r>` and one more `<d>` around it go one level
    // beyond.
    EXPECT_EQ(ParseCode(oParser, "<r><d>" + sDeep + "</d></r>"),
              VpifParseException::ERROR_REPORTED_DURING_PARSE);
    // The same text that loaded above with one more `&e;`. Both refusals together with the
    // accepted rows pin the limits from both sides, so a change in how depth or references are
    // counted shows up here.
    EXPECT_EQ(ParseCode(oParser, "<!DOCTYPE r [<!ENTITY e 'ab'>]><r>" + sReferences + "&e;</r>"),
              VpifParseException::ERROR_REPORTED_DURING_PARSE);
}

TEST(MicrosoftXmlParserTest, EncodingsAreReadAndWrittenAsUtf8)
{
    static const struct
    {
        const char* pszCase;
        // A `std::string` and not a plain pointer, because the UTF-16 row contains zero bytes. Its
        // length is given explicitly: 2 bytes of byte-order mark and 8 characters of 2 bytes make
        // 18.
        std::string sBytes;
    } s_aCases[] = {
        {"Latin-1 declared", std::string("<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE9</r>")},
        {"UTF-8 with a byte-order mark", std::string("\xEF\xBB\xBF<r>\xC3\xA9</r>")},
        {"UTF-16 little-endian with a byte-order mark",
         std::string("\xFF\xFE<\0r\0>\0\xE9\0<\0/\0r\0>\0", 18)},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        MicrosoftXmlParser oParser(CVString(u"doc"), false);
        ASSERT_EQ(ParseCode(oParser, oCase.sBytes), 0);
        // All three rows hold the same character, U+00E9: the byte E9 in Latin-1, C3 A9 in UTF-8,
        // and E9 00 in little-endian UTF-16. Comparing the decoded text shows that the bytes were
        // read in their own encoding.
        EXPECT_EQ(oParser.getDocument()->getDocumentElement()->getAsNode()->GetTextValue(),
                  u"\u00E9");
        // One expected text serves all rows: the declaration names UTF-8 even where the input
        // declared ISO-8859-1, and the character is written as C3 A9.
        EXPECT_EQ(Write(oParser, false),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\xC3\xA9</r>");
    }
}

TEST(MicrosoftXmlParserTest, PlainOutputIsOneCallWithoutTheFinalLineBreak)
{
    MicrosoftXmlParser oParser(CVString(u"doc"), false);
    // The line breaks and indentation between the elements are nodes of white space only and
    // vanish on loading, the comment stays, and the single quotes around the attribute come back
    // as double quotes.
    ASSERT_EQ(ParseCode(oParser, "<r>\n  <a k='1'>x</a>\n  <!-- c -->\n</r>\n"), 0);
    RecordingCallback oCallback;
    oParser.convertToXmlStream(oCallback);
    EXPECT_EQ(oCallback.vsCalls, (std::vector<std::string>{"output", "end"}));
    EXPECT_EQ(oCallback.sText,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><a k=\"1\">x</a><!-- c --></r>");

    // The same text collected in a byte buffer, appended to what it held.
    ByteBuffer oBytes;
    // The byte put in first must still stand in front afterwards, which shows that the callback
    // appends to the caller's buffer and does not clear it.
    oBytes.appendByte('>');
    XmlOutputByteBufferCallback oBufferCallback(oBytes);
    oParser.convertToXmlStream(oBufferCallback);
    EXPECT_EQ(std::string(oBytes.begin(), oBytes.end()), ">" + oCallback.sText);

    // What it writes reads back to the same document.
    MicrosoftXmlParser oReread(CVString(u"doc"), false);
    ASSERT_EQ(ParseCode(oReread, oCallback.sText), 0);
    // Compares the text of both parsers, which is simpler than comparing the trees and covers the
    // declaration too.
    EXPECT_EQ(Write(oReread, false), oCallback.sText);
}

TEST(MicrosoftXmlParserTest, AnEmptyDocumentWritesNothing)
{
    MicrosoftXmlParser oParser(CVString(u"doc"), false);
    // One recorder for each form, since the plain and the indented output must both stay silent.
    // An empty list means that the closing call is left out too, so a receiver cannot count on it
    // for cleaning up.
    RecordingCallback oPlain(false), oIndented(true);
    oParser.convertToXmlStream(oPlain);
    oParser.convertToXmlStream(oIndented);
    EXPECT_TRUE(oPlain.vsCalls.empty());
    EXPECT_TRUE(oIndented.vsCalls.empty());
}

TEST(MicrosoftXmlParserTest, LegibilityAsksForTheIndentedStandaloneForm)
{
    MicrosoftXmlParser oParser(CVString(u"doc"), false);
    // Has nested elements, an element with text and an empty one: `<b>t</b>` must stay on one
    // line, because white space added beside the text would change its value.
    ASSERT_EQ(ParseCode(oParser, "<r><a><b>t</b></a><c/></r>"), 0);
    const std::string sExpected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<r>\n  <a>\n    <b>t</b>\n  </a>\n  <c/>\n</r>";

    // There are three ways to the indented form, and all must give the same text: the flag in the
    // constructor, the setter, and `convertToFormattedXmlStream`.
    RecordingCallback oByConstructor(true);
    oParser.convertToXmlStream(oByConstructor);
    EXPECT_EQ(oByConstructor.sText, sExpected);
    EXPECT_EQ(oByConstructor.vsCalls, (std::vector<std::string>{"output", "end"}));

    RecordingCallback oBySetter;
    oBySetter.SetXmlStreamLegibility(true);
    EXPECT_TRUE(oBySetter.ExpectingEnhancedLegibilityXml());
    oParser.convertToXmlStream(oBySetter);
    EXPECT_EQ(oBySetter.sText, sExpected);

    // The flag is set to false on purpose: the direct call must indent in spite of it.
    RecordingCallback oPlainFlag(false);
    oParser.convertToFormattedXmlStream(oPlainFlag);
    EXPECT_EQ(oPlainFlag.sText, sExpected);

    // Writing the indented form leaves the document as it was.
    EXPECT_EQ(Write(oParser, false),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><a><b>t</b></a><c/></r>");
}

TEST(MicrosoftXmlParserTest, FailuresOfTheReceiverBecomeCode3)
{
    class ThrowingCallback final : public XmlOutputCallback
    {
    public:
        // The kind selects what is thrown: 0 an exception of the program's own, 1 a
        // `VpifParseException`, and any other value a standard exception, so that each route
        // through the parser's error handling is taken.
        explicit ThrowingCallback(int iKind) : m_iKind(iKind) {}
        void HandleOutput(unsigned char* const, ULONG) override
        {
            if (m_iKind == 0)
                QD_THROW(ExceptionInvalidArgument, u"receiver");
            if (m_iKind == 1)
                QD_THROW_VPIF_PARSE(VpifParseException::NO_CATEGORY_FOR_VPIF_ATTRIBUTE);
            throw std::runtime_error("receiver");
        }

    private:
        int m_iKind;
    };
    // Kinds 0 and 2 are turned into the writing error, while kind 1 keeps the code it was thrown
    // with. That code differs from the writing error, so a parser that wrapped it again would be
    // noticed.
    static const struct
    {
        int iKind;
        bool bIndented;
        int iExpectedCode;
    } s_aCases[] = {
        {0, false, VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION},
        {0, true, VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION},
        {1, false, VpifParseException::NO_CATEGORY_FOR_VPIF_ATTRIBUTE},
        {1, true, VpifParseException::NO_CATEGORY_FOR_VPIF_ATTRIBUTE},
        {2, false, VpifParseException::XMLEXCEPTION_RAISED_DURING_XML_GENERATION},
    };
    MicrosoftXmlParser oParser(CVString(u"doc"), false);
    // The document must have content: for an empty one the parser does not call `HandleOutput`,
    // and nothing would be thrown.
    ASSERT_EQ(ParseCode(oParser, "<r/>"), 0);
    for (const auto& oCase : s_aCases)
    {
        // Gives each row a number of its own for the failure message: kind 1 is 2 when plain and 3
        // when indented.
        SCOPED_TRACE(oCase.iKind * 2 + oCase.bIndented);
        ThrowingCallback oCallback(oCase.iKind);
        oCallback.SetXmlStreamLegibility(oCase.bIndented);
        // Stays -1 when nothing is thrown, which matches no expected code. An exception of another
        // type is not caught below and fails the test directly.
        int iCode = -1;
        try
        {
            oParser.convertToXmlStream(oCallback);
        }
        catch (const VpifParseException& oError)
        {
            iCode = oError.GetCode();
        }
        EXPECT_EQ(iCode, oCase.iExpectedCode);
    }
}

TEST(MicrosoftXmlParserTest, OnlyTheFinalLineBreakIsDropped)
{
    // At most one break is taken off: "\r\n", "\n\r" and "\n" each count as one, a lone "\r" does
    // not. So "<a/>\r\n" goes from 6 bytes to 4, "<a/>\n\n" from 6 to 5, and "\n<a/>\r\n\r\n" from
    // 9 to 7, with the leading break kept.
    static const struct
    {
        const char* pszText;
        std::size_t cbExpected;
    } s_aCases[] = {
        {"<a/>\r\n", 4}, {"<a/>\n\r", 4}, {"<a/>\n", 4}, {"<a/>", 4}, {"<a/>\r", 5},
        {"<a/>\n\n", 5}, {"\n", 0},       {"\r\n", 0},   {"", 0},     {"\n<a/>\r\n\r\n", 7},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszText);
        const auto* pb = reinterpret_cast<const unsigned char*>(oCase.pszText);
        EXPECT_EQ(xmlengine::LengthWithoutFinalLineBreak(pb, std::strlen(oCase.pszText)),
                  oCase.cbExpected);
    }
}

TEST(MicrosoftXmlParserTest, FormatsTheEngineErrorForDisplay)
{
    // Made from a code alone, so source and description are empty; their quotes are still written,
    // which keeps the layout the same for every error.
    ComError oEmpty(E_POINTER);
    EXPECT_EQ(MicrosoftXmlParser::formatCOMExceptionDisplayString(oEmpty),
              u"_com_error - Code=0x80004003. Message='Invalid pointer'. Source=''. "
              u"Description=''");
    // The cast is needed because the value does not fit a signed `HRESULT` as a positive number.
    // The 5 in the message is the distance of the code from 0x80040200.
    ComError oDescribed(static_cast<HRESULT>(0x80040205), CVString(u"src"), CVString(u"what"));
    EXPECT_EQ(MicrosoftXmlParser::formatCOMExceptionDisplayString(oDescribed),
              u"_com_error - Code=0x80040205. Message='IDispatch error #5'. Source='src'. "
              u"Description='what'");
}

TEST_F(MicrosoftXmlParserFilesTest, ValidationUsesTheDtdBesideTheSystemId)
{
    // Code 2 is `ERROR_REPORTED_DURING_PARSE`. Rows come in contrasting pairs where possible: the
    // same DTD with a valid and an invalid document, or the same document with validation on and
    // off, so that a failure points at one rule.
    static const struct
    {
        const char* pszCase;
        bool bValidate;
        const char* pszXml;
        int iExpectedCode;
    } s_aCases[] = {
        {"valid against the DTD in the folder", true,
         "<!DOCTYPE r SYSTEM 'rules.dtd'><r><a>x</a></r>", 0},
        {"invalid against the DTD in the folder", true,
         "<!DOCTYPE r SYSTEM 'rules.dtd'><r><b/></r>", 2},
        {"invalid, without validation", false, "<!DOCTYPE r SYSTEM 'rules.dtd'><r><b/></r>", 0},
        {"DTD in a subfolder", true, "<!DOCTYPE r SYSTEM 'sub/text.dtd'><r>t</r>", 0},
        {"DTD in a subfolder, Windows separators", true,
         "<!DOCTYPE r SYSTEM 'sub\\text.dtd'><r>t</r>", 0},
        {"DTD named in other letter cases", true, "<!DOCTYPE r SYSTEM 'RULES.DTD'><r/>", 0},
        {"DTD named by a path with a space", true, "<!DOCTYPE r SYSTEM 'my rules.dtd'><r/>", 0},
        {"DTD named by its Windows path", true,
         "<!DOCTYPE r SYSTEM 'C:\\ProgramData\\XmlParserTest\\docs\\rules.dtd'><r/>", 0},
        {"DTD outside the folder named by its Windows path", true,
         "<!DOCTYPE r SYSTEM 'C:\\ProgramData\\XmlParserTest\\outside.dtd'><r>t</r>", 2},
        {"invalid against the internal subset", true, "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r>t</r>",
         2},
        {"no DTD at all", true, "<r><anything/></r>", 0},
        {"DTD outside the folder", true, "<!DOCTYPE r SYSTEM '../outside.dtd'><r>t</r>", 2},
        {"DTD that is missing", true, "<!DOCTYPE r SYSTEM 'missing.dtd'><r>t</r>", 2},
        {"DTD outside the folder, without validation", false,
         "<!DOCTYPE r SYSTEM '../outside.dtd'><r>t</r>", 0},
        {"parameter entities of the DTD in the folder", true,
         "<!DOCTYPE r SYSTEM 'parameters.dtd'><r><a>x</a></r>", 0},
        {"parameter entities of the DTD, invalid", true,
         "<!DOCTYPE r SYSTEM 'parameters.dtd'><r><b/></r>", 2},
        {"a parameter entity of the internal subset", true,
         "<!DOCTYPE r [<!ENTITY % content 'a*'><!ELEMENT r (%content;)>]><r/>", 2},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // A new parser for each row, so that neither the validate flag nor the state of an earlier
        // load carries over.
        MicrosoftXmlParser oParser(SystemId(), oCase.bValidate);
        EXPECT_EQ(ParseCode(oParser, oCase.pszXml), oCase.iExpectedCode);
    }
}

TEST_F(MicrosoftXmlParserFilesTest, ExternalEntitiesOutsideTheFolderAreNotRead)
{
    // These absolute paths are known just after `SetUp` has run, so the table holds functions that
    // build the reference from them instead of fixed strings.
    const std::string sSecret = (m_oTop / "secret.txt").string();
    const std::string sInside = (m_oDocs / "inside.txt").string();
    static const struct
    {
        const char* pszCase;
        std::string (*pfnSystemLiteral)(const std::string& sSecret, const std::string& sInside);
        bool bInside;
    } s_aCases[] = {
        {"relative path up",
         [](const std::string&, const std::string&) { return std::string("../secret.txt"); },
         false},
        {"absolute path", [](const std::string& s, const std::string&) { return s; }, false},
        {"file URL", [](const std::string& s, const std::string&) { return "file://" + s; }, false},
        {"symbolic link in the folder",
         [](const std::string&, const std::string&) { return std::string("link.txt"); }, false},
        {"up and down again",
         [](const std::string&, const std::string&) { return std::string("sub/../../secret.txt"); },
         false},
        {"relative path inside",
         [](const std::string&, const std::string&) { return std::string("inside.txt"); }, true},
        {"relative Windows path inside",
         [](const std::string&, const std::string&) { return std::string("sub\\..\\inside.txt"); },
         true},
        {"relative Windows path up",
         [](const std::string&, const std::string&) { return std::string("..\\secret.txt"); },
         false},
        {"absolute path inside", [](const std::string&, const std::string& s) { return s; }, true},
    };
    for (const auto& oCase : s_aCases)
    {
        const std::string sLiteral = oCase.pfnSystemLiteral(sSecret, sInside);
        const std::string sXml = "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY e SYSTEM '" +
                                 sLiteral + "'>]><r>[&e;]</r>";
        for (const bool bValidate : {false, true})
        {
            SCOPED_TRACE(std::string(oCase.pszCase) + (bValidate ? ", validating" : ""));
            MicrosoftXmlParser oParser(SystemId(), bValidate);
            const int iCode = ParseCode(oParser, sXml);
            // Where the file lies matters only under validation: inside the folder it is read,
            // outside it fails the load. For example, "sub/../../secret.txt" goes into "sub", back
            // to "docs" and up once more, ending at the secret file.
            if (bValidate && oCase.bInside)
            {
                EXPECT_EQ(iCode, 0);
                EXPECT_EQ(RootText(oParser), "[INSIDE]");
            }
            else if (bValidate)
            {
                EXPECT_EQ(iCode, VpifParseException::ERROR_REPORTED_DURING_PARSE);
                EXPECT_EQ(RootText(oParser), "<none>");
            }
            else
            {
                EXPECT_EQ(iCode, 0);
                EXPECT_EQ(RootText(oParser), "[]");  // not read without validation
            }
        }
    }
}

TEST_F(MicrosoftXmlParserFilesTest, ASystemIdWithoutAFolderAllowsNoFile)
{
    // A bare name, an empty id and a relative path: none gives an absolute folder, so there is no
    // place that files may be read from, and the current directory must not stand in for it.
    for (const char16_t* pszSystemId : {u"ConstraintParser", u"", u"relative\\doc.xml"})
    {
        SCOPED_TRACE(CVString(pszSystemId).ToUtf8());
        MicrosoftXmlParser oParser(CVString(pszSystemId), true);
        // The document would be valid against "rules.dtd", so the failure comes from the DTD not
        // being available.
        EXPECT_EQ(ParseCode(oParser, "<!DOCTYPE r SYSTEM 'rules.dtd'><r/>"),
                  VpifParseException::ERROR_REPORTED_DURING_PARSE);
        // Validation itself still works with such an id when the DTD is inside the document. It
        // also shows that the parser can be used again after a failed load.
        EXPECT_EQ(ParseCode(oParser, "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r/>"), 0);
    }
}

TEST_F(MicrosoftXmlParserFilesTest, ALinuxSystemIdIsTakenAsItIs)
{
    // The fixture's own host path goes in without being turned into Windows form, and the folder
    // taken from it must still be the one that holds "rules.dtd".
    MicrosoftXmlParser oParser(CVString::FromUtf8((m_oDocs / "doc.xml").string()), true);
    EXPECT_EQ(ParseCode(oParser, "<!DOCTYPE r SYSTEM 'rules.dtd'><r><a/></r>"), 0);
    // Rejecting the invalid document proves that the DTD was really found and applied, and not
    // just passed over.
    EXPECT_EQ(ParseCode(oParser, "<!DOCTYPE r SYSTEM 'rules.dtd'><r><b/></r>"),
              VpifParseException::ERROR_REPORTED_DURING_PARSE);
}

TEST_F(MicrosoftXmlParserFilesTest, ValidatingNeverChangesTheCurrentDirectory)
{
    const std::filesystem::path oBefore = std::filesystem::current_path();
    // One document that loads and three that fail in different ways: against the DTD, by broken
    // markup, and at an expansion limit. A directory changed during the load and not put back on
    // one of these ways out would show.
    for (const char* pszXml :
         {"<!DOCTYPE r SYSTEM 'rules.dtd'><r><a/></r>",
          "<!DOCTYPE r SYSTEM 'rules.dtd'><r><b/></r>", "<r>", s_pszBillionLaughs})
    {
        SCOPED_TRACE(pszXml);
        MicrosoftXmlParser oParser(SystemId(), true);
        // The code is ignored on purpose, since just the directory matters here. The parser is
        // still alive at the check, so a change that its destructor would undo is caught as well.
        ParseCode(oParser, pszXml);
        EXPECT_EQ(std::filesystem::current_path(), oBefore);
    }
}

TEST_F(MicrosoftXmlParserFilesTest, NothingIsFetchedOverTheNetwork)
{
    // A listener on the loopback interface that a fetch would reach.
    const int iListener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(iListener, 0);
    const int iPort = loopbackport::BindToLoopback(iListener);
    ASSERT_GT(iPort, 0);
    // Listening has to start before the first parse. The system then completes incoming
    // connections by itself and keeps them queued, so no thread is needed to accept them.
    ASSERT_EQ(listen(iListener, 4), 0);
    const std::string sUrl = "http://127.0.0.1:" + std::to_string(iPort);

    for (const bool bValidate : {false, true})
    {
        // Without validation the outside parts are left unread; a parameter
        // entity of the internal subset is refused whatever the validation.
        const struct
        {
            // Owns its text because the rows are built at run time from the port number; for the
            // same reason the table is not static.
            std::string sXml;
            bool bLoadsWithoutValidation;
        } aCases[] = {
            {"<!DOCTYPE r SYSTEM '" + sUrl + "/r.dtd'><r/>", true},
            {"<!DOCTYPE r [<!ENTITY e SYSTEM '" + sUrl + "/e.txt'>]><r>&e;</r>", true},
            {"<!DOCTYPE r [<!ENTITY % p SYSTEM '" + sUrl + "/p.dtd'> %p;]><r/>", false},
        };
        for (const auto& oCase : aCases)
        {
            SCOPED_TRACE(oCase.sXml);
            MicrosoftXmlParser oParser(SystemId(), bValidate);
            // With validation all three documents fail, as they need something outside the folder.
            // Without it the first two load and the third still fails.
            EXPECT_EQ(ParseCode(oParser, oCase.sXml),
                      bValidate || !oCase.bLoadsWithoutValidation
                          ? VpifParseException::ERROR_REPORTED_DURING_PARSE
                          : 0);
        }
    }
    // A queued connection makes a listening socket readable, so a result of 0 after waiting 100
    // milliseconds means that none of the six loads tried to connect.
    pollfd oPoll = {iListener, POLLIN, 0};
    EXPECT_EQ(poll(&oPoll, 1, 100), 0) << "a connection reached the listener";
    close(iListener);
}

TEST_F(MicrosoftXmlParserFilesTest, FilesAreParsedAndSaved)
{
    MicrosoftXmlParser oParser(SystemId(), false);
    EXPECT_FALSE(oParser.parse(CVString(u"C:\\ProgramData\\XmlParserTest\\docs\\missing.xml")));
    // Has to run before anything is loaded: it tests the refusal to save an empty document.
    EXPECT_FALSE(oParser.SaveXmlToFile(CVString(u"C:\\ProgramData\\XmlParserTest\\empty.xml")));

    WriteFile(m_oDocs / "input.xml", "<r>\n  <a>x</a>\n</r>\n");
    // The path differs from "docs" and "input.xml" in letter case and must still find the file, as
    // it would on Windows.
    EXPECT_TRUE(oParser.parse(CVString(u"C:\\ProgramData\\XmlParserTest\\DOCS\\Input.xml")));
    EXPECT_EQ(RootName(oParser), "r");
    EXPECT_TRUE(oParser.SaveXmlToFile(CVString(u"C:\\ProgramData\\XmlParserTest\\saved.xml")));
    // Read in binary mode so that the comparison sees the exact bytes, and a final line break
    // would not go unnoticed.
    std::ifstream oSaved(m_oTop / "saved.xml", std::ios::binary);
    const std::string sSaved((std::istreambuf_iterator<char>(oSaved)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(sSaved, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><a>x</a></r>");

    WriteFile(m_oDocs / "broken.xml", "<r>");
    // Stays 0 if the call returns normally. `ParseCode` cannot be used here, because it calls the
    // overload that takes bytes, and this one must let the parse error through from the file
    // overload.
    int iCode = 0;
    try
    {
        oParser.parse(CVString(u"C:\\ProgramData\\XmlParserTest\\docs\\broken.xml"));
    }
    catch (const VpifParseException& oError)
    {
        iCode = oError.GetCode();
    }
    EXPECT_EQ(iCode, VpifParseException::ERROR_REPORTED_DURING_PARSE);
}
