// The job tickets that the translator writes, read by outside tools: xmllint
// (well-formedness, the project's RELAX NG grammar and XSD skeleton; never the
// product DTD), coreutils basenc for octet strings and date for date-times.
// Fails when a tool is not installed.
#include "datamodel/translators/vpifticket_testsupport.h"
#include "datamodel/translators/vpiftranslator.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace DataModelIds;
using namespace settingstest;
using namespace vpifticket;

namespace
{

// The golden files and both grammars are read from this folder, which the build sets through the
// macro.
const std::string c_sData = QD_TRANSLATORS_TESTDATA;

// Each ticket goes to disk first, because the tools run as separate processes and take a file
// path. Files stay in the folder after a run, so a failing ticket can be opened and linted by
// hand.
class TicketToolsTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so a missing tool shows up as a
    // failure with its name and not as a skipped test.
    void SetUp() override
    {
        for (const char* pszTool : {"xmllint", "basenc", "date"})
            ASSERT_TRUE(toolrunner::IsToolInstalled(pszTool)) << pszTool << " is not installed";
        const char* pszRoot = std::getenv("QD_MACHINE_ROOT");
        ASSERT_NE(pszRoot, nullptr);
        m_oFolder = std::filesystem::path(pszRoot) / "tickettools";
        std::filesystem::create_directories(m_oFolder);
    }

    // Builds a new translator for each call, so one export carries nothing over to the next. The
    // result holds the exact bytes of the buffer, line ends included, which the PJL form depends
    // on.
    std::string Export(Settings& oStore, AttributeTranslatorForXml::XmlEncodingEnum eEncoding,
                       bool fPretty)
    {
        VpifTranslator oTranslator(nullptr, nullptr, m_oPolicies, nullptr, nullptr, u"C:\\Data",
                                   CreateChannelAttributeFilter(
                                       m_oPolicies, DM_MODE_DOC_AND_DEVICE, FPE_VPIF_PRINT_FEATURES,
                                       IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE),
                                   oStore);
        ByteBuffer oOut;
        oTranslator.ExportToBuffer(oOut, eEncoding, fPretty);
        return std::string(oOut.begin(), oOut.end());
    }

    // Gives back the path already quoted, ready to be joined into a command line; do not quote it
    // again.
    std::string WriteFile(const std::string& sName, const std::string& sContent)
    {
        const std::filesystem::path oPath = m_oFolder / sName;
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a tool opens the file. Binary mode keeps CRLF and raw bytes as they are.
        std::ofstream(oPath, std::ios::binary) << sContent;
        return toolrunner::Quoted(oPath);
    }

    /// xmllint's exit code for the file and the extra options.
    static int Lint(const std::string& sQuotedFile, const std::string& sOptions,
                    std::string* psOutput = nullptr)
    {
        // --noout suppresses the printed document, so the captured text holds the messages alone,
        // and --nonet keeps the run off the network.
        toolrunner::ToolResult o =
            toolrunner::RunTool("xmllint --nonet --noout " + sOptions + " " + sQuotedFile,
                                toolrunner::ErrorOutputEnum::Capture);
        if (psOutput != nullptr)
            *psOutput = std::move(o.sOutput);
        return o.iExitCode;
    }

    /// Every check on one raw ticket.
    void ExpectValidTicket(const std::string& sName, const std::string& sRaw)
    {
        // Uses EXPECT throughout, so a ticket that fails one check still goes through the others.
        // sOutput is overwritten by each run and is printed with the check that filled it.
        SCOPED_TRACE(sName);
        const std::string sFile = WriteFile(sName, sRaw);
        std::string sOutput;
        EXPECT_EQ(Lint(sFile, "", &sOutput), 0) << sOutput;
        EXPECT_EQ(Lint(sFile, "--relaxng " + toolrunner::Quoted(c_sData + "/vpif.rng"), &sOutput),
                  0)
            << sOutput;
        EXPECT_EQ(Lint(sFile, "--schema " + toolrunner::Quoted(c_sData + "/vpif.xsd"), &sOutput), 0)
            << sOutput;
    }

    /// The raw ticket inside a PJL form: the prefixes stripped.
    static std::string Unprefixed(const std::string& sPjl)
    {
        // Expects each line, the last one too, to begin with the prefix and end in CRLF. For "@PJL
        // VCPT <a>" the prefix takes 10 characters and uEnd is 13, so 3 characters are copied and
        // the next line starts at 15.
        std::string sRaw;
        const std::string sPrefix = "@PJL VCPT ";
        for (std::size_t u = 0; u < sPjl.size();)
        {
            const std::size_t uEnd = sPjl.find("\r\n", u);
            // The break goes in front of the second and later lines, so the result does not end
            // with one.
            if (u > 0)
                sRaw += "\r\n";
            sRaw += sPjl.substr(u + sPrefix.size(), uEnd - u - sPrefix.size());
            u = uEnd + 2;
        }
        return sRaw;
    }

    // A file that cannot be opened gives an empty string, which then fails the well-formedness
    // check.
    static std::string ReadFile(const std::string& sPath)
    {
        std::ifstream oIn(sPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
    }

    TicketPolicies m_oPolicies;
    std::filesystem::path m_oFolder;
};

TEST_F(TicketToolsTest, GoldenTicketsAndExportsPassTheGrammars)
{
    for (const char* pszGolden : {"ticket-pretty.xml", "ticket-plain.xml"})
        ExpectValidTicket(pszGolden, ReadFile(c_sData + "/" + pszGolden));
    for (const char* pszGolden : {"ticket-pretty.pjl", "ticket-plain.pjl"})
        ExpectValidTicket(pszGolden, Unprefixed(ReadFile(c_sData + "/" + pszGolden)));

    // Names that strain the writer: empty, line breaks with a PJL command between them, an escape
    // sequence, XML markup characters, and control characters beside edge blanks. XML 1.0 does not
    // admit U+0001 or U+001B even as character references, so copying them through would fail the
    // first lint.
    const std::u16string asNames[] = {u"", u"a\r\n@PJL SET COPIES=99\r\nb", u"\x1B%-12345X",
                                      u"]]>&<>\"'", u"\t\x01\x7F end "};
    // Runs on over both loops: five names in two layouts give export-0 to export-9, so no ticket
    // overwrites another.
    int i = 0;
    for (const std::u16string& sName : asNames)
    {
        SettingsFixture oStore(false);
        FillTicketStore(oStore.m_oSettings);
        // Set after the fill, so that this name is the one exported.
        oStore.m_oSettings.SetStringValue(Path({Feat(FEAT_JOB_NAME)}), CVString(sName));
        for (const bool fPretty : {true, false})
        {
            const std::string sTag = "export-" + std::to_string(i++);
            ExpectValidTicket(
                sTag + ".xml",
                Export(oStore.m_oSettings, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, fPretty));
            ExpectValidTicket(
                sTag + "-pjl.xml",
                Unprefixed(Export(
                    oStore.m_oSettings,
                    AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT, fPretty)));
        }
    }
    // A store with nothing filled in must still give a document that both grammars accept.
    SettingsFixture oEmpty(false);
    ExpectValidTicket(
        "empty.xml", Export(oEmpty.m_oSettings, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true));
}

TEST_F(TicketToolsTest, TheGrammarRejectsWhatTheFormForbids)
{
    // Head and tail are the same for all cases, so the body alone decides the verdict.
    const std::string sHead =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vpif version=\"1.0\" cpss-version=\"2.07\" "
        "xml:lang=\"en-US\"><vpif-operation-attributes>";
    const std::string sTail = "</vpif-operation-attributes></vpif>";
    static const struct
    {
        const char* pszName;
        const char* pszBody;
    } s_aCases[] = {
        {"name without xml:space", "<job-name syntax=\"name\">x</job-name>"},
        {"keyword with xml:space",
         "<sides syntax=\"keyword\" xml:space=\"preserve\">one-sided</sides>"},
        {"unknown syntax", "<copies syntax=\"float\">1</copies>"},
        {"range without upper bound",
         "<r syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">1</lower-bound></r>"},
        {"item outside a 1setOf", "<value syntax=\"integer\">1</value>"},
    };
    const std::string sGrammar = "--relaxng " + toolrunner::Quoted(c_sData + "/vpif.rng");
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): a fixture
        const std::string sFile = WriteFile("bad.xml", sHead + oCase.pszBody + sTail);
        // Well-formedness is checked first, so a rejection by the grammar cannot come from a slip
        // in the markup of the case.
        EXPECT_EQ(Lint(sFile, ""), 0);
        EXPECT_NE(Lint(sFile, sGrammar), 0);
    }
}

/// The text of the first element `sName` of a document.
std::string ElementText(const std::string& sDocument, const std::string& sName)
{
    // The blank after the name keeps a longer name with the same start from matching, so the
    // element must carry an attribute. In `<a b="c">41</a>` the tag closes at 8, the text starts
    // at 9 and "</a>" is at 11, which gives "41". If the element is absent, uStart wraps to 0 and
    // the entire document comes back, so the comparison fails. Entities are not decoded.
    const std::size_t uStart = sDocument.find('>', sDocument.find("<" + sName + " ")) + 1;
    return sDocument.substr(uStart, sDocument.find("</" + sName + ">") - uStart);
}

TEST_F(TicketToolsTest, OctetStringsAreBase16)
{
    // Covers a lone zero byte, bytes above 0x7F and a line feed; the expected texts are 00, FF007F
    // and 61620A80C3.
    static const std::vector<std::vector<BYTE>> s_avCases = {
        {0x00}, {0xFF, 0x00, 0x7F}, {'a', 'b', '\n', 0x80, 0xC3}};
    for (const std::vector<BYTE>& vb : s_avCases)
    {
        SettingsFixture oStore(false);
        oStore.m_oSettings.SetValue(
            Path({Feat(FEAT_JOB_PASSWORD)}),
            std::make_unique<BytesValue>(ByteBuffer(vb.data(), static_cast<DWORD>(vb.size()))));
        const std::string sText = ElementText(
            Export(oStore.m_oSettings, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false),
            "job-password");
        const std::string sBytes = WriteFile("bytes.bin", std::string(vb.begin(), vb.end()));
        // -w 0 turns off wrapping and the final line feed, so the output compares directly with
        // the element's text.
        const toolrunner::ToolResult o = toolrunner::RunTool("basenc --base16 -w 0 " + sBytes);
        ASSERT_EQ(o.iExitCode, 0);
        EXPECT_EQ(sText, o.sOutput);
    }
}

TEST_F(TicketToolsTest, DateTimesAreWhatDateReads)
{
    // The offsets must be folded into UTC: 12:00 at +02:00 becomes 10:00Z, and the leap-day case
    // at -05:30 rolls over to 2000-03-01T05:29:59Z.
    for (const char* pszIn :
         {"2026-12-31T17:30:00Z", "2026-06-01T12:00:00+02:00", "2000-02-29T23:59:59-05:30"})
    {
        SCOPED_TRACE(pszIn);
        SettingsFixture oStore(false);
        oStore.m_oSettings.SetDateTimeValue(Path({Feat(FEAT_HOLD_UNTIL_TIME)}),
                                            UtcTime(CVString::FromUtf8(pszIn)));
        const std::string sText = ElementText(
            Export(oStore.m_oSettings, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false),
            "job-hold-until-time");
        const toolrunner::ToolResult o =
            toolrunner::RunTool(std::string("date -u -d '") + pszIn + "' +%Y-%m-%dT%H:%M:%SZ");
        ASSERT_EQ(o.iExitCode, 0);
        // date ends its output with a line feed, which the element's text lacks.
        EXPECT_EQ(sText + "\n", o.sOutput);
    }
}

}  // namespace
