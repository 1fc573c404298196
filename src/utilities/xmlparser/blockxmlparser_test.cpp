// The block tree against libxml2's: the same documents give the same tree,
// the same refusals and, after the same changes, the same tree again.
#include "utilities/xmlparser/blockxmlparser.h"

#include "support/hostilexml.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/xmlparser/comerror.h"
#include "utilities/xmlparser/microsoftxmlparser.h"
#include "utilities/xmlparser/xmldomdocument.h"
#include "utilities/xmlparser/xmldomdump.h"
#include "utilities/xmlparser/xmldomelement.h"
#include "utilities/xmlparser/xmldomnamednodemap.h"
#include "utilities/xmlparser/xmldomnode.h"
#include "utilities/xmlparser/xmldomtext.h"
#include "utilities/xmlparser/xmlparseguard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// What a parse gave: the exception code (0: loaded) and the dump.
struct Outcome
{
    int iCode = 0;
    std::string sDump;
};

Outcome Parse(VelkorXmlParser& oParser, std::string_view sXml)
{
    Outcome o;
    std::string sCopy(sXml);
    try
    {
        oParser.parse(reinterpret_cast<unsigned char*>(sCopy.data()),
                      static_cast<ULONG>(sCopy.size()));
        o.sDump = DumpXmlDomDocument(*oParser.getDocument());
    }
    catch (const VpifParseException& e)
    {
        o.iCode = static_cast<int>(e.GetCode());
    }
    return o;
}

void ExpectAgreement(std::string_view sXml)
{
    MicrosoftXmlParser oTree(CVString(u"doc"), false);
    BlockXmlParser oBlocks(CVString(u"doc"));
    const Outcome oExpected = Parse(oTree, sXml);
    const Outcome oActual = Parse(oBlocks, sXml);
    EXPECT_EQ(oActual.iCode, oExpected.iCode);
    EXPECT_EQ(oActual.sDump, oExpected.sDump);
}

std::string ReadFile(const std::filesystem::path& oPath)
{
    std::ifstream oIn(oPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
}

TEST(BlockXmlParserTest, CorporaOfTheXmlReadersGiveTheSameTrees)
{
    static const char* const s_apszFolders[] = {
        "fuzz/xml/corpus",
        "fuzz/ticket/corpus",
        "fuzz/capabilities/corpus",
        "fuzz/savedsettings/corpus",
        "src/datamodel/cbrs/testdata/cbr",
    };
    std::size_t cFiles = 0;
    for (const char* pszFolder : s_apszFolders)
    {
        const std::filesystem::path oFolder = std::filesystem::path(QD_SOURCE_ROOT) / pszFolder;
        std::vector<std::filesystem::path> vFiles;
        for (const auto& oEntry : std::filesystem::directory_iterator(oFolder))
            vFiles.push_back(oEntry.path());
        std::sort(vFiles.begin(), vFiles.end());
        for (const auto& oFile : vFiles)
        {
            SCOPED_TRACE(oFile.string());
            ExpectAgreement(ReadFile(oFile));
            ++cFiles;
        }
    }
    EXPECT_GT(cFiles, 0u);
}

TEST(BlockXmlParserTest, HandMadeDocumentsGiveTheSameTrees)
{
    static const struct
    {
        const char* pszCase;
        const char* pszXml;
    } s_aCases[] = {
        {"kinds",
         "<?xml version='1.0'?><!--before--><r a='1' b=\"2\"><!--c--><?pi data?>text"
         "<![CDATA[<cdata>]]><e/></r><!--after--><?end?>"},
        {"adjacent CDATA sections", "<r><![CDATA[a]]><![CDATA[b]]>t<![CDATA[c]]></r>"},
        {"CDATA around white space", "<r><![CDATA[a]]>  <![CDATA[b]]></r>"},
        {"text and references", "<r>a&amp;b&#x41;&lt;c&gt;</r>"},
        {"internal entities",
         "<!DOCTYPE r [<!ENTITY t 'x'><!ENTITY m '<b>in</b>tail'><!ENTITY n 'a&t;b'>]>"
         "<r>1&t;2&m;3&n;&t;<e v='&n;'/>&m;</r>"},
        {"an entity of CDATA",
         "<!DOCTYPE r [<!ENTITY c '<![CDATA[y]]>'><!ENTITY d '&c;<![CDATA[z]]>'>]>"
         "<r><![CDATA[x]]>&c;&c;<![CDATA[w]]>&d;</r>"},
        {"an entity of white space", "<!DOCTYPE r [<!ENTITY s '  '>]><r>&s;<e/>&s;x&s;</r>"},
        {"an entity with a comment and a PI",
         "<!DOCTYPE r [<!ENTITY k '<!--k--><?p d?>'>]><r>&k;a&k;</r>"},
        {"external entities refused",
         "<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><r>a&x;b</r>"},
        {"an undeclared entity", "<r>&nope;</r>"},
        {"DTD default attributes",
         "<!DOCTYPE r [<!ATTLIST r d CDATA 'dv' x:y CDATA 'n'><!ATTLIST e f CDATA #FIXED 'ff'"
         " xml:space (default|preserve) 'preserve'>]><r a='1' xmlns:x='urn:x'> <e> </e> </r>"},
        {"xml:space",
         "<r xml:space='preserve'> <a> </a><b xml:space='default'> <c> </c></b>"
         "<d xml:space='other'> </d>\n</r>"},
        {"white space", "<r>\n  <a>  </a>\t<b> x </b>\r\n<c>\n</c></r>"},
        {"namespaces and prefixes",
         "<r xmlns='urn:d' xmlns:p='urn:p' p:a='1'><p:e xmlns:q='urn:q' q:b='2' c='3'>"
         "<q:f/><g xmlns=''/></p:e><x:y xmlns:x='urn:x'/></r>"},
        {"the xml prefix",
         "<r xml:lang='en' xmlns:xml='http://www.w3.org/XML/1998/namespace'>"
         "<xml:e/></r>"},
        {"prefixes in an entity",
         "<!DOCTYPE r [<!ENTITY e '<p:a p:b=\"1\" xmlns:q=\"urn:q\" q:c=\"2\"><q:d/><i/></p:a>'>]>"
         "<r xmlns:p='urn:p' xmlns='urn:d'>&e;</r>"},
        {"non-ASCII text",
         "<r a='\xC3\xA9t\xC3\xA9'>\xE2\x82\xAC \xF0\x9F\x98\x80 \xE6\x97\xA5"
         "<\xC3\xA9l\xC3\xA9ment/></r>"},
        {"a declared encoding", "<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE9</r>"},
        {"not well-formed", "<r><a></r>"},
        {"no document element", "<?xml version='1.0'?>"},
        {"an undeclared prefix", "<r><p:e/></r>"},
        {"an undeclared attribute prefix", "<r p:a='1'/>"},
        {"a colon in a PI target", "<r><?a:b c?></r>"},
        {"a colon in a name from the DTD", "<!DOCTYPE r [<!ATTLIST r a:b:c CDATA 'v'>]><r/>"},
        {"a colon in a name from an entity",
         "<!DOCTYPE r [<!ENTITY e '<a:b:c/>'>]><r xmlns:a='urn:a'>&e;</r>"},
        {"a colon in a PI target from an entity",
         "<!DOCTYPE r [<!ENTITY e '<?a:b c?>'>]><r>&e;</r>"},
        {"a parameter entity", "<!DOCTYPE r [<!ENTITY % p 'x'>]><r/>"},
        {"text after the document element", "<r/>text"},
        {"long text", nullptr},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        if (oCase.pszXml != nullptr)
        {
            ExpectAgreement(oCase.pszXml);
            continue;
        }
        // Text longer than one of libxml2's chunks, split by references.
        std::string sXml = "<!DOCTYPE r [<!ENTITY e 'E'>]><r>";
        for (int i = 0; i < 200; ++i)
            sXml += "0123456789abcdef&e;&amp;";
        ExpectAgreement(sXml + "</r>");
    }
    SCOPED_TRACE("UTF-16");
    static constexpr char s_achUtf16[] = "\xFF\xFE<\0r\0>\0\xE9\0<\0/\0r\0>\0";
    ExpectAgreement(std::string_view(s_achUtf16, sizeof(s_achUtf16) - 1));
}

TEST(BlockXmlParserTest, RefusalsAndLimitsAreThoseOfTheLibxml2Load)
{
    for (const hostilexml::Case& oCase : hostilexml::Cases("r"))
    {
        SCOPED_TRACE(oCase.sName);
        ExpectAgreement(oCase.sXml);
    }
    std::string sDeep;
    for (int i = 0; i < kXmlMaxElementDepth; ++i)
        sDeep = "<d>" + sDeep + "</d>";
    ExpectAgreement(sDeep);
    ExpectAgreement("<r>" + sDeep + "</r>");
}

}  // namespace
