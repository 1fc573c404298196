// The DOM under the Print Schema documents: what a load reads, and tree
// changes that keep every referenced node valid.
#include "filterpipeline/filterutilities/printschemadom.h"

#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "support/hostilexml.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace printschematest;

namespace
{

// A file below the test's machine root holding `sContent`; its absolute path.
std::string WriteOutsideFile(const std::string& sName, const std::string& sContent)
{
    // QD_MACHINE_ROOT must name an existing directory that the test can write to. A file of the
    // same name left by an earlier run is overwritten.
    const char* pszRoot = std::getenv("QD_MACHINE_ROOT");
    EXPECT_NE(pszRoot, nullptr);
    const std::filesystem::path oPath = std::filesystem::path(pszRoot) / sName;
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // content is therefore on disk before a caller puts the path into a document.
    std::ofstream(oPath, std::ios::binary) << sContent;
    return oPath.string();
}

// Passes the exact byte count, so nothing depends on a terminating zero. A null result means that
// the load was refused.
std::shared_ptr<PrintSchemaDom> TryLoad(const std::string& sXml)
{
    return PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sXml.data()), sXml.size());
}

}  // namespace

// The file cases point at files that really exist and hold the marker SECRET, so a loader that
// followed the reference would carry the marker into the tree. The network case has no marker and
// checks that the document still loads.
TEST(PrintSchemaDomTest, OutsideResourcesAreNeverRead)
{
    const std::string sSecret = WriteOutsideFile("secret.txt", "SECRET-CONTENT");
    // The attribute default is declared on the root element's own name, so reading this DTD could
    // add the marker to the tree without any reference in the body.
    const std::string sDtd =
        WriteOutsideFile("rules.dtd",
                         "<!ATTLIST psf:PrintTicket injected CDATA \"SECRET-DEFAULT\">"
                         "<!ENTITY leak \"SECRET-ENTITY\">");
    static const struct
    {
        const char* pszCase;
        // Strings rather than literals, because the paths inside them are known only at run time.
        std::string sDoctype;
        std::string sBody;
        bool bLoads = true;  ///< else refused outright
    } s_aCases[] = {
        {"external general entity",
         "<!DOCTYPE psf:PrintTicket [<!ENTITY x SYSTEM \"file://" + sSecret + "\">]>",
         "<psf:Value>&x;</psf:Value>"},
        {"external entity by path",
         "<!DOCTYPE psf:PrintTicket [<!ENTITY x SYSTEM \"" + sSecret + "\">]>",
         "<psf:Value>&x;</psf:Value>"},
        {"external DTD", "<!DOCTYPE psf:PrintTicket SYSTEM \"file://" + sDtd + "\">",
         "<psf:Value/>"},
        {"external parameter entity",
         "<!DOCTYPE psf:PrintTicket [<!ENTITY % p SYSTEM \"file://" + sDtd + "\"> %p;]>",
         "<psf:Value/>", false},
        {"network entity",
         "<!DOCTYPE psf:PrintTicket [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]>",
         "<psf:Value>&x;</psf:Value>"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        const std::string sXml = "<?xml version=\"1.0\"?>" + oCase.sDoctype + "<psf:PrintTicket" +
                                 RootDeclarations() + ">" + oCase.sBody + "</psf:PrintTicket>";
        auto poDom = TryLoad(sXml);
        if (!oCase.bLoads)
        {
            // A parameter entity declared in the internal subset refuses the whole document,
            // unlike the general entities, which load without their content.
            EXPECT_EQ(poDom, nullptr);
            continue;
        }
        ASSERT_NE(poDom, nullptr);  // parsed, without what it points to
        // Both views are searched: a defaulted attribute would show only in the serialised form,
        // while the element text shows what an entity brought in. The search is case-sensitive, so
        // the file name secret.txt in a printed document type does not match.
        const std::string sOut = poDom->GetXmlUtf8();
        EXPECT_EQ(sOut.find("SECRET"), std::string::npos) << sOut;
        EXPECT_EQ(poDom->GetText(poDom->GetDocumentElement()).ToUtf8().find("SECRET"),
                  std::string::npos);
    }
}

// Accepts either outcome, a refused load or a bounded text, so the test does not depend on which
// limit of the parser acts first.
TEST(PrintSchemaDomTest, EntityExpansionBombIsRefusedOrBounded)
{
    std::string sDoctype = "<!DOCTYPE psf:PrintTicket [<!ENTITY a0 \"lollollollollol\">";
    // Each entity refers ten times to the one before it. From 15 characters in a0, a1 stands for
    // 150, a2 for 1,500 and a9 for 15 billion.
    for (int i = 1; i <= 9; ++i)
    {
        sDoctype += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            sDoctype += "&a" + std::to_string(i - 1) + ";";
        sDoctype += "\">";
    }
    sDoctype += "]>";
    const std::string sXml = sDoctype + "<psf:PrintTicket" + RootDeclarations() +
                             "><psf:Value>&a9;</psf:Value></psf:PrintTicket>";
    auto poDom = TryLoad(sXml);
    if (poDom != nullptr)
    {
        // Full expansion would pass this bound as early as a5, with 1,500,000 characters.
        EXPECT_LT(poDom->GetText(poDom->GetDocumentElement()).GetLength(), 1000000);
    }
}

TEST(PrintSchemaDomTest, HostileDocumentsAreRefusedWithinSeconds)
{
    for (const hostilexml::Case& oCase : hostilexml::Cases("psf:PrintTicket", RootDeclarations()))
    {
        SCOPED_TRACE(oCase.sName);
        // A steady clock is used so that a change of the system time cannot distort the
        // measurement.
        const auto oStart = std::chrono::steady_clock::now();
        EXPECT_EQ(TryLoad(oCase.sXml), nullptr);
        EXPECT_LT(std::chrono::steady_clock::now() - oStart, std::chrono::seconds(5));
    }
}

TEST(PrintSchemaDomTest, RefusesWhatIsNotAWellFormedDocument)
{
    // The fourth case, with the unbound prefix p, breaks only the namespace rules; the others
    // break the XML grammar itself.
    static const char* const s_apszCases[] = {
        "", "<a>", "<a></b>", "<p:a/>", "text only", "<a/><b/>",
    };
    for (const char* pszXml : s_apszCases)
    {
        SCOPED_TRACE(pszXml);
        EXPECT_EQ(TryLoad(pszXml), nullptr);
    }
    // A null pointer must be refused even with a length that is not zero, before any byte is read.
    EXPECT_EQ(PrintSchemaDom::Load(nullptr, 3), nullptr);
    EXPECT_EQ(PrintSchemaDom::LoadXml(CVString()), nullptr);
}

TEST(PrintSchemaDomTest, WhiteSpaceTextIsDroppedUnlessPreserved)
{
    auto poDom = TryLoad("<a>\n  <b> x </b>\n  <c xml:space=\"preserve\">  </c>\n</a>");
    ASSERT_NE(poDom, nullptr);
    // The three runs of white space between the children of a are gone. The text of b keeps its
    // outer spaces because it also holds an x, and c keeps its two spaces through xml:space.
    EXPECT_EQ(poDom->GetXmlUtf8(), "<a><b> x </b><c xml:space=\"preserve\">  </c></a>");
}

TEST(PrintSchemaDomTest, TextFromUtf16KeepsItsCharacters)
{
    // The emoji takes a surrogate pair in UTF-16, and the declaration names an encoding that must
    // not mislead the parser.
    auto poDom = PrintSchemaDom::LoadXml(
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a t=\"\u00e9\">\U0001F600&amp;</a>");
    ASSERT_NE(poDom, nullptr);
    EXPECT_EQ(poDom->GetText(poDom->GetDocumentElement()), CVString(u"\U0001F600&"));
    CVString sValue;
    poDom->GetAttribute(poDom->GetDocumentElement(), u"t", sValue);
    EXPECT_EQ(sValue, CVString(u"\u00e9"));
}

TEST(PrintSchemaDomTest, NodesOutliveTheirPlaceInTheTree)
{
    // Declared outside the block so that they outlive poDom and become the last owners of the
    // document.
    PrintSchemaDomNode oKept;
    PrintSchemaDomNode oCreated;
    {
        auto poDom = TryLoad("<a><b><c/></b></a>");
        ASSERT_NE(poDom, nullptr);
        PrintSchemaDomNode oB;
        ASSERT_EQ(poDom->SelectSingleNode(u"/a/b", PrintSchemaDomNode(), oB), S_OK);
        const PrintSchemaDomNode oRoot = poDom->GetDocumentElement();
        EXPECT_EQ(poDom->RemoveChild(oRoot, oB), S_OK);
        EXPECT_EQ(poDom->RemoveChild(oRoot, oB), E_INVALIDARG);
        // A relative query still works with a context node that is no longer in the tree.
        ASSERT_EQ(poDom->SelectSingleNode(u"c", oB, oKept), S_OK);
        ASSERT_EQ(poDom->CreateElement(u"d", CVString(), oCreated), S_OK);
        auto poOther = TryLoad("<other/>");
        EXPECT_EQ(poDom->AppendChild(oCreated, poOther->GetDocumentElement()), E_FAIL);
        EXPECT_EQ(poDom->AppendChild(oB, oCreated), S_OK);
        EXPECT_EQ(poDom->AppendChild(oCreated, oB), E_FAIL);  // into its own descendant
        // Nodes c and d both hang below the removed b, so the document itself shows only its empty
        // root.
        EXPECT_EQ(poDom->GetXmlUtf8(), "<a/>");
    }
    // The document lives on with the references; the nodes are still whole.
    EXPECT_EQ(oKept.GetDom()->GetNodeName(oKept), CVString(u"c"));
    EXPECT_EQ(oCreated.GetDom()->GetNodeName(oKept.GetDom()->GetParent(oCreated)), CVString(u"b"));
}

TEST(PrintSchemaDomTest, SetTextIsTakenLiterally)
{
    auto poDom = TryLoad("<a x=\"1\"><b>old<i/>text</b></a>");
    ASSERT_NE(poDom, nullptr);
    PrintSchemaDomNode oB;
    poDom->SelectSingleNode(u"/a/b", PrintSchemaDomNode(), oB);
    // The three children of b give way to one text node. The ampersand of the input is a plain
    // character, so it is escaped again on output as &amp;amp;.
    EXPECT_EQ(poDom->SetText(oB, u"&amp; <x>"), S_OK);
    EXPECT_EQ(poDom->SetAttribute(poDom->GetDocumentElement(), u"x", CVString(), u"a&b\"c"), S_OK);
    EXPECT_EQ(poDom->GetXmlUtf8(), "<a x=\"a&amp;b&quot;c\"><b>&amp;amp; &lt;x&gt;</b></a>");
}

TEST(PrintSchemaDomTest, QueriesThatAreNoNodeSetsFail)
{
    auto poDom = TryLoad("<a><b/></a>");
    ASSERT_NE(poDom, nullptr);
    PrintSchemaDomNode oNode;
    PrintSchemaDomNodeList vNodes;
    // This query compiles but yields a number. The next one does not compile, and the one after
    // uses a prefix that was never bound.
    EXPECT_EQ(poDom->SelectSingleNode(u"count(//b)", PrintSchemaDomNode(), oNode), E_FAIL);
    EXPECT_EQ(poDom->SelectSingleNode(u"//[", PrintSchemaDomNode(), oNode), E_FAIL);
    EXPECT_EQ(poDom->SelectNodes(u"//x:b", PrintSchemaDomNode(), vNodes), E_FAIL);
    // Selecting nothing is a success with an empty list here, whereas SelectSingleNode reports it
    // as S_FALSE.
    EXPECT_EQ(poDom->SelectNodes(u"//nothing", PrintSchemaDomNode(), vNodes), S_OK);
    EXPECT_TRUE(vNodes.empty());
    EXPECT_EQ(poDom->SelectSingleNode(u"//nothing", PrintSchemaDomNode(), oNode), S_FALSE);
    // Every element has at least the namespace node of the xml prefix, so this query does match.
    // libxml2 represents such matches as xmlNs, which is not a tree node that a reference could
    // hold, and the list stays empty.
    EXPECT_EQ(poDom->SelectNodes(u"//namespace::*", PrintSchemaDomNode(), vNodes), S_OK);
    EXPECT_TRUE(vNodes.empty());
}
