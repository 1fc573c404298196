/*
 * Checks that restriction documents survive the way through the translator: text is imported into
 * a CbrStore, exported again and compared, either as attribute lists or as bytes. The tests cover
 * the bare template, a round trip in plain and pretty form, a broken document, and the agreement
 * of the two parser trees that an import can use. Documents come from files read by ReadDocument
 * or are written inline; an external xmllint is asked for a second opinion where it is installed.
 */
#include "datamodel/cbrs/cbrtranslator.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/cbrs/cbrs_testsupport.h"
#include "utilities/debuggingandexceptions/vpifparseexception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

using cbrstest::CbrStore;
using cbrstest::ReadDocument;

constexpr auto FEAT_WEB_LINK = DataModelIds::FEAT_WEB_LINK_USER_RESTRICTIONS;
constexpr auto FEAT_CBRS = DataModelIds::FEAT_CONTEXT_BASED_RESTRICTIONS;

// Returns the raw output bytes, so comparing two results also catches differences in white space
// and attribute order.
std::string Export(CbrStore& oStore, bool fPretty)
{
    ByteBuffer oOut;
    oStore.CreateTranslator()->ExportToBuffer(oOut, AttributeTranslatorForXml::E_RAW_XML_OUTPUT,
                                              fPretty);
    return std::string(oOut.begin(), oOut.end());
}

// xmllint's verdict on a document: its exit code.
int Xmllint(const std::string& sDocument)
{
    // A writable array, because mkstemp replaces the six X characters in place with the name it
    // has chosen.
    char achPath[] = "/tmp/cbrtranslatorXXXXXX";
    const int iFile = mkstemp(achPath);
    if (iFile < 0)
        return -1;
    const bool fWritten =
        write(iFile, sDocument.data(), sDocument.size()) == static_cast<ssize_t>(sDocument.size());
    close(iFile);
    // A short write gives -1 without running the tool, so a truncated file is not mistaken for a
    // bad export. The file is removed on either path.
    const int iCode =
        fWritten ? std::system(("xmllint --noout " + std::string(achPath) + " 2>/dev/null").c_str())
                 : -1;
    unlink(achPath);
    return iCode;
}

TEST(CbrTranslatorTest, EmptyStoreExportsTheTemplate)
{
    CbrStore oStore;
    // The XML writer rewrites the template: its root with the versions, no
    // content.
    const std::string sExported = Export(oStore, false);
    EXPECT_NE(sExported.find("<GetPrintContextBasedRestrictionsResponse cpss-version=\"2.06\" "
                             "version=\"2.0\" xml:lang=\"en-US\""),
              std::string::npos)
        << sExported;
    EXPECT_EQ(sExported.find("<web-link"), std::string::npos);
    // The first and the last match coincide, so the template does not hold this joint of root
    // start and end tag twice.
    EXPECT_EQ(std::string(CbrTranslator::GetTemplateText()).rfind("\"> </"),
              std::string(CbrTranslator::GetTemplateText()).find("\"> </"));
}

TEST(CbrTranslatorTest, DocumentImportsAndExportsToAnEqualStore)
{
    CbrStore oStore;
    oStore.Import(ReadDocument("applications.xml"));
    CVString sLink;
    EXPECT_EQ(
        oStore.m_oSettings.GetStringValue(FeatureIdWithContext(FeatureId(FEAT_WEB_LINK)), sLink),
        SETTING_SPECIFIED);
    EXPECT_EQ(sLink, u"http://printer.example/restrictions");
    EXPECT_EQ(oStore.m_oSettings.GetNumberOfListItems(FeatureIdWithContext(FeatureId(FEAT_CBRS))),
              1u);

    // Pretty printing adds white space, which must not turn into settings: both forms have to read
    // back as a store equal to the first.
    for (bool fPretty : {false, true})
    {
        SCOPED_TRACE(fPretty ? "pretty" : "plain");
        const std::string sExported = Export(oStore, fPretty);
        // Without xmllint on the machine only this check is skipped; the comparison after import
        // still runs.
        if (std::system("xmllint --version >/dev/null 2>&1") == 0)
        {
            EXPECT_EQ(Xmllint(sExported), 0) << sExported;
        }
        CbrStore oAgain;
        oAgain.Import(sExported);
        EXPECT_TRUE(oAgain.m_oSettings.GetRootListOfAttributes().IsEqual(
            oStore.m_oSettings.GetRootListOfAttributes()));
    }
}

TEST(CbrTranslatorTest, DocumentWithoutRestrictionsAndBrokenDocument)
{
    CbrStore oStore;
    // The template doubles as the smallest valid document: it imports without an exception and
    // yields no restriction items.
    oStore.Import(CbrTranslator::GetTemplateText());
    EXPECT_EQ(oStore.m_oSettings.GetNumberOfListItems(FeatureIdWithContext(FeatureId(FEAT_CBRS))),
              0u);
    EXPECT_THROW(oStore.Import(ReadDocument("broken.xml")), VpifParseException);
}

// Both trees the translator can read into give the same settings: the
// stores are equal and export the same bytes.
TEST(CbrTranslatorTest, BlockTreeAndLibxml2TreeImportTheSameRestrictions)
{
    std::vector<std::pair<std::string, std::string>> vDocuments;
    for (const char* pszName :
         {"all-but.xml", "applications.xml", "input-tray.xml", "job-features.xml",
          "restricted-all-but.xml", "save-context.xml", "user-only.xml", "broken.xml"})
        vDocuments.emplace_back(pszName, ReadDocument(pszName));
    // Entities, comments, CDATA and white space under xml:space in a document
    // the import walks.
    vDocuments.emplace_back(
        "entities and kinds",
        "<?xml version=\"1.0\"?><!DOCTYPE GetPrintContextBasedRestrictionsResponse ["
        "<!ENTITY user '<user-name syntax=\"name\" xml:space=\"preserve\"> bob </user-name>'>"
        "<!ENTITY two 'two-sided-long-edge'>]>"
        "<GetPrintContextBasedRestrictionsResponse cpss-version=\"2.06\" version=\"2.0\">"
        "<!-- restrictions --><context-based-restrictions syntax=\"1setOf\">\n"
        "  <value syntax=\"collection\"><context syntax=\"collection\">&user;</context>"
        "<restricted syntax=\"collection\"><sides-supported syntax=\"1setOf\">"
        "<value syntax=\"keyword\">&two;</value><value syntax=\"keyword\"><![CDATA[one-sided]]>"
        "</value></sides-supported></restricted></value>\n"
        "</context-based-restrictions></GetPrintContextBasedRestrictionsResponse>");
    for (const auto& [sName, sDocument] : vDocuments)
    {
        SCOPED_TRACE(sName);
        CbrStore oBlocks;
        CbrStore oTree;
        // Errors are counted per tree, so that a document refused by one and accepted by the other
        // fails the test. An exception of another type is not caught and fails it as well.
        int iBlockErrors = 0;
        int iTreeErrors = 0;
        try
        {
            oBlocks.Import(sDocument, true);
        }
        catch (const VpifParseException&)
        {
            ++iBlockErrors;
        }
        try
        {
            oTree.Import(sDocument, false);
        }
        catch (const VpifParseException&)
        {
            ++iTreeErrors;
        }
        EXPECT_EQ(iBlockErrors, iTreeErrors);
        EXPECT_EQ(iTreeErrors, sName == "broken.xml" ? 1 : 0);
        // Two empty stores would also be equal; the item count shows that the restriction was
        // really read.
        if (sName == "entities and kinds")
        {
            EXPECT_EQ(oBlocks.m_oSettings.GetNumberOfListItems(
                          FeatureIdWithContext(FeatureId(FEAT_CBRS))),
                      1u);
        }
        // Also runs for "broken.xml", so whatever an import stored before it threw must be the
        // same for both trees.
        EXPECT_TRUE(oBlocks.m_oSettings.GetRootListOfAttributes().IsEqual(
            oTree.m_oSettings.GetRootListOfAttributes()));
        EXPECT_EQ(Export(oBlocks, false), Export(oTree, false));
    }
}

// A value is the whole text of its element: a restriction whose values carry
// comments, processing instructions and CDATA pieces reads as the one
// without them, in either tree.
TEST(CbrTranslatorTest, AValueIsTheWholeTextOfItsElement)
{
    // The arguments go into the markup unescaped, which lets a caller pass comments and CDATA
    // sections as well as plain text.
    const auto Restriction = [](const std::string& sUser, const std::string& sSides)
    {
        return "<?xml version=\"1.0\"?><GetPrintContextBasedRestrictionsResponse "
               "cpss-version=\"2.06\" version=\"2.0\"><context-based-restrictions "
               "syntax=\"1setOf\"><value syntax=\"collection\"><context "
               "syntax=\"collection\"><user-name syntax=\"name\" xml:space=\"preserve\">" +
               sUser +
               "</user-name></context><restricted syntax=\"collection\"><sides-supported "
               "syntax=\"1setOf\"><value syntax=\"keyword\">" +
               sSides +
               "</value></sides-supported></restricted></value></context-based-restrictions>"
               "</GetPrintContextBasedRestrictionsResponse>";
    };
    CbrStore oPlain;
    oPlain.Import(Restriction("bob", "two-sided-long-edge"));
    for (const bool fBlockTree : {true, false})
    {
        SCOPED_TRACE(fBlockTree ? "block tree" : "libxml2");
        CbrStore oPieces;
        // Without the comments and the processing instruction, the pieces join to "bob" and
        // "two-sided-long-edge", the values in `oPlain`. A reader that took only the first text
        // piece would get "b" and "two-sided-".
        oPieces.Import(Restriction("<!--u-->b<![CDATA[o]]>b",
                                   "<?p x?>two-sided-<![CDATA[long]]><!--e-->-edge"),
                       fBlockTree);
        EXPECT_TRUE(oPieces.m_oSettings.GetRootListOfAttributes().IsEqual(
            oPlain.m_oSettings.GetRootListOfAttributes()));
        EXPECT_EQ(Export(oPieces, false), Export(oPlain, false));
    }
}

}  // namespace
