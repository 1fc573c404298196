// The constraint corpora against xmllint, libxml2's own command-line reader:
// every document of the common corpus, rewritten by xmllint (indented,
// canonical, UTF-16), reads to the same lines in both readers; every
// document that xmllint refuses, the document reader refuses whole and the
// streaming reader reads only up to the break; the
// project's grammar of the format validates every common document. Fails
// when xmllint is not installed.
#include "constraintengine/xmlconstraint_testsupport.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

namespace
{
using namespace xmlconstrainttest;

const std::filesystem::path kCorpus = QD_CONSTRAINTS_TESTDATA;

class XmllintConstraintsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(toolrunner::IsToolInstalled("xmllint"))
            << "xmllint is not installed (Debian package libxml2-utils)";
    }
    /// What xmllint prints for the options and the file; its exit code.
    static std::string Xmllint(const std::string& sOptions, const std::filesystem::path& oPath,
                               int& iExit)
    {
        const toolrunner::ToolResult oResult =
            toolrunner::RunTool("xmllint --nonet " + sOptions + " " + toolrunner::Quoted(oPath));
        iExit = oResult.iExitCode;
        return oResult.sOutput;
    }

    ReaderPair m_oReaders;
};

TEST_F(XmllintConstraintsTest, XmllintsFormsOfTheCommonDocumentsReadToTheSameLines)
{
    for (const std::filesystem::path& oPath : Documents(kCorpus / "common"))
    {
        const std::vector<std::string> vsExpected =
            ReadLines(std::filesystem::path(oPath).replace_extension(".lines"));
        for (const char* pszOptions : {"--format", "--c14n", "--encode UTF-16"})
        {
            SCOPED_TRACE(oPath.filename().string() + " " + pszOptions);
            int iExit = -1;
            const std::string sForm = Xmllint(pszOptions, oPath, iExit);
            ASSERT_EQ(iExit, 0);
            const ReadResult oDom = m_oReaders.ReadWithDocumentReader(sForm);
            const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(sForm);
            EXPECT_TRUE(oDom.fResult);
            EXPECT_TRUE(oStreaming.fResult);
            EXPECT_EQ(oDom.vsLines, vsExpected);
            EXPECT_EQ(oStreaming.vsLines, vsExpected);
        }
    }
}

TEST_F(XmllintConstraintsTest, WhereXmllintRefusesTheDocumentReaderAddsNothing)
{
    for (const char* pszCorpus : {"common", "divergence", "broken"})
    {
        for (const std::filesystem::path& oPath : Documents(kCorpus / pszCorpus))
        {
            SCOPED_TRACE(oPath.filename().string());
            int iExit = -1;
            Xmllint("--noout", oPath, iExit);
            if (std::string(pszCorpus) != "broken")
            {
                EXPECT_EQ(iExit, 0);
                continue;
            }
            EXPECT_NE(iExit, 0);
            const std::string sDocument = ReadWholeFile(oPath);
            const ReadResult oDom = m_oReaders.ReadWithDocumentReader(sDocument);
            const ReadResult oStreaming = m_oReaders.ReadWithStreamingReader(sDocument);
            EXPECT_FALSE(oDom.fResult);
            EXPECT_TRUE(oDom.vsLines.empty());
            // The streaming reader keeps the sound relationship it read
            // before the break, and then counts the file as read.
            EXPECT_EQ(oStreaming.fResult, !oStreaming.vsLines.empty());
            EXPECT_LE(oStreaming.vsLines.size(), 1U);
            for (const std::string& sLine : oStreaming.vsLines)
                EXPECT_NE(sLine.find("if class=10 feature=sides contexts=[] include cmp=27001 "
                                     "values=one-sided"),
                          std::string::npos)
                    << sLine;
        }
    }
}

TEST_F(XmllintConstraintsTest, TheGrammarOfTheFormatValidatesEveryCommonDocument)
{
    const std::filesystem::path oSchema = kCorpus / "constraints.xsd";
    for (const std::filesystem::path& oPath : Documents(kCorpus / "common"))
    {
        SCOPED_TRACE(oPath.filename().string());
        int iExit = -1;
        const std::string sOutput =
            Xmllint("--noout --schema " + toolrunner::Quoted(oSchema), oPath, iExit);
        EXPECT_EQ(iExit, 0) << sOutput;
    }
}

}  // namespace
