// Both output forms of the XML parser are read by xmllint, libxml2's own
// command-line reader, and the plain form is the same document as its input in
// xmllint's canonical form. Fails when xmllint is not installed.
#include "support/toolrunner.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomtext.h"
#include "utilities/xmlparser/xmloutputbytebuffercallback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace
{

// Runs XML documents through the parser, writes them back out and lets the external xmllint
// process judge the result. A test parses bytes in memory, serialises the parser's document to a
// string, stores that string in the fixture's folder and passes the quoted path to a shell
// command. The exit code tells whether xmllint could read the file, and the captured output is
// either the failure message or the text to compare. SetUp has to succeed first, because it finds
// the tool and creates the folder that the files are written to.
class XmllintOutputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(toolrunner::IsToolInstalled("xmllint"))
            << "xmllint is not installed (Debian package libxml2-utils)";
        const char* pszRoot = std::getenv("QD_MACHINE_ROOT");
        // The fatal assertion ends SetUp and keeps the test body from running, so no path is built
        // from a null pointer when the variable is not set.
        ASSERT_NE(pszRoot, nullptr);
        m_oFolder = std::filesystem::path(pszRoot) / "xmllint";
        std::filesystem::create_directories(m_oFolder);
    }

    /// Runs a shell command; what it prints, errors too, goes to `sOutput`.
    static int RunTool(const std::string& sCommand, std::string& sOutput)
    {
        toolrunner::ToolResult oResult =
            toolrunner::RunTool(sCommand, toolrunner::ErrorOutputEnum::Capture);
        sOutput = std::move(oResult.sOutput);
        return oResult.iExitCode;
    }

    std::string WriteFile(const std::string& sName, std::string_view sContent)
    {
        const std::filesystem::path oPath = m_oFolder / sName;
        // Binary mode keeps bytes such as 0xE9 and the line ends as they are. The temporary stream
        // is closed at the end of this statement, so the file is complete before a command reads
        // it.
        std::ofstream(oPath, std::ios::binary) << sContent;
        return toolrunner::Quoted(oPath);
    }

    static std::string Serialize(MicrosoftXmlParser& oParser, bool bIndented)
    {
        ByteBuffer oBytes;
        XmlOutputByteBufferCallback oCallback(oBytes);
        // The form has to be chosen before the conversion, which writes through the callback into
        // `oBytes`.
        oCallback.SetXmlStreamLegibility(bIndented);
        oParser.convertToXmlStream(oCallback);
        return std::string(oBytes.begin(), oBytes.end());
    }

    std::filesystem::path m_oFolder;
};

// Documents without white-space-only text, so that the plain output is the
// same document in canonical form.
const char* const s_apszDocuments[] = {
    "<r/>",
    "<?xml version='1.0' encoding='ISO-8859-1'?><r a='\xE9'>caf\xE9</r>",
    "<r xmlns='urn:d' xmlns:p='urn:p' p:a='1' b='&lt;&amp;&quot;&apos;&gt;'>"
    "<p:x>t</p:x><y xmlns=''/><z p:q='\t\n'/></r>",
    "<!DOCTYPE r [<!ENTITY e 'expanded &amp; more'><!ATTLIST r d CDATA 'dv'>]>"
    "<r>&e;<![CDATA[<raw> & ]]>]]&gt;<!--note--><?target data?></r>",
    "<r xml:space='preserve'> <a> </a>\n</r>",
    "<?pi first?><!--before--><r>\xF0\x9F\x98\x80 \xE2\x82\xAC</r><!--after-->",
};

}  // namespace

TEST_F(XmllintOutputTest, BothFormsAreWellFormedAndThePlainFormIsTheSameDocument)
{
    int iDocument = 0;
    for (const char* pszXml : s_apszDocuments)
    {
        SCOPED_TRACE(pszXml);
        // Numbers the files by document, so the first one gives input0.xml, plain0.xml and
        // indented0.xml and a failing case can be looked at afterwards.
        const std::string sId = std::to_string(iDocument++);
        MicrosoftXmlParser oParser(CVString(u"doc"), false);
        // A copy in a string, because `parse` takes a pointer to non-const bytes and the table
        // holds literals. The same bytes are then written out as the input file.
        std::string sBytes(pszXml);
        oParser.parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                      static_cast<ULONG>(sBytes.size()));
        const std::string sInput = WriteFile("input" + sId + ".xml", sBytes);
        const std::string sPlain = WriteFile("plain" + sId + ".xml", Serialize(oParser, false));
        const std::string sIndented =
            WriteFile("indented" + sId + ".xml", Serialize(oParser, true));

        std::string sOutput;
        // With --noout xmllint parses the file and prints no document, so what is captured here is
        // its error messages.
        EXPECT_EQ(RunTool("xmllint --noout " + sPlain, sOutput), 0) << sOutput;
        EXPECT_EQ(RunTool("xmllint --noout " + sIndented, sOutput), 0) << sOutput;

        std::string sCanonicalInput, sCanonicalPlain;
        // Canonical form removes differences that do not change the document: attribute order,
        // quoting, the declaration and the encoding. The Latin-1 byte E9 of the second document
        // and its UTF-8 form C3 A9 therefore compare equal. --noent expands the entity reference
        // first. The indented form is left out of this comparison, since its added white space
        // would count as text.
        ASSERT_EQ(RunTool("xmllint --noent --c14n " + sInput, sCanonicalInput), 0);
        ASSERT_EQ(RunTool("xmllint --noent --c14n " + sPlain, sCanonicalPlain), 0);
        EXPECT_EQ(sCanonicalPlain, sCanonicalInput);
    }
}

TEST_F(XmllintOutputTest, TheIndentedFormDeclaresUtf8AndStandalone)
{
    MicrosoftXmlParser oParser(CVString(u"doc"), false);
    std::string sBytes = "<r><a><b>t</b></a></r>";
    oParser.parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                  static_cast<ULONG>(sBytes.size()));
    const std::string sIndented = Serialize(oParser, true);
    // Compares the first line alone; if there were no line end, `find` would give npos and the
    // whole output would be compared.
    EXPECT_EQ(sIndented.substr(0, sIndented.find('\n')),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");

    // xmllint reads the same declaration back: its own re-indented output of
    // the file starts with it.
    const std::string sFile = WriteFile("declaration.xml", sIndented);
    std::string sOutput;
    ASSERT_EQ(RunTool("xmllint --format " + sFile, sOutput), 0) << sOutput;
    EXPECT_EQ(sOutput.substr(0, sOutput.find('\n')),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
}

TEST_F(XmllintOutputTest, ABuiltDocumentIsWellFormed)
{
    MicrosoftXmlParser oParser(CVString(u"doc"), false);
    // The root declares the prefix `v`, which the names of the items created below use.
    std::string sBytes = "<job xmlns:v='urn:v'/>";
    oParser.parse(reinterpret_cast<unsigned char*>(sBytes.data()),
                  static_cast<ULONG>(sBytes.size()));
    const std::unique_ptr<XmlDomDocument> poDocument = oParser.getDocument();
    const std::unique_ptr<XmlDomElement> poRoot = poDocument->getDocumentElement();
    // The texts cover what a serialiser has to escape or encode: the sequence "]]>", markup
    // characters, both kinds of quote, tab and line ends, and a character beyond 16 bits, which is
    // a surrogate pair in UTF-16.
    for (const char16_t* pszText : {u"]]>", u"a<b>&c", u"\"quotes\" and 'apostrophes'",
                                    u"tab\tand\r\nline ends", u"\u00E9\u20AC\U0001F600"})
    {
        const std::unique_ptr<XmlDomElement> poItem = poDocument->createElement(u"v:item");
        // The same text goes in as an attribute value and as a text node, because the two places
        // have different escaping rules.
        poItem->setAttribute(u"value", pszText);
        const std::unique_ptr<XmlDomText> poText = poDocument->createTextNode(pszText);
        poItem->appendText(*poText);
        poRoot->appendElement(*poItem);
    }
    std::string sOutput;
    // The wrappers changed the parser's own document, so serialising the parser includes the new
    // items. Well-formedness is checked here, not whether the values come back unchanged.
    EXPECT_EQ(
        RunTool("xmllint --noout " + WriteFile("built.xml", Serialize(oParser, false)), sOutput), 0)
        << sOutput;
    EXPECT_EQ(
        RunTool("xmllint --noout " + WriteFile("built-indented.xml", Serialize(oParser, true)),
                sOutput),
        0)
        << sOutput;
}
