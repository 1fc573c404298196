// Print tickets and capabilities as the library writes them, read by xmllint
// (well-formed; the canonical form equal to the document the format fixes)
// and the DEVMODE snapshot decoded by coreutils base64. Fails when a tool is
// not installed.
#include "filterpipeline/filterutilities/printcapabilitiesxmldocument.h"
#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/printticketmanager.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "platform/testing/memoryxpspipeline.h"
#include "support/toolrunner.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

std::string Uri(const char16_t* psz)
{
    return CVString(psz).ToUtf8();
}

// Begins with a space so that it can follow an element name or an attribute directly. The private
// prefix varies while its namespace URI stays the same, which lets a test bind that namespace to a
// foreign prefix.
std::string Declarations(const std::string& sPrivatePrefix)
{
    return " xmlns:psf=\"" + Uri(PrintSchema::FrameworkNamespaceUri) + "\" xmlns:psk=\"" +
           Uri(PrintSchema::KeywordsNamespaceUri) +
           "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:" +
           sPrivatePrefix + "=\"" + Uri(PrintSchema::PrivateKeywordsNamespaceUri) + "\"";
}

// The length goes with the pointer, so the terminating zero of the string is not part of the
// document.
std::shared_ptr<PrintSchemaDom> Load(const std::string& sXml)
{
    return PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sXml.data()), sXml.size());
}

// Writes documents to files and lets command line tools judge them. Comparing canonical forms
// makes attribute order, quote style and the short form of empty elements irrelevant, while
// prefixes, element order and text still count.
class PrintSchemaToolTest : public testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // tools and on the folder.
    void SetUp() override
    {
        ASSERT_TRUE(toolrunner::IsToolInstalled("xmllint"))
            << "xmllint is not installed (Debian package libxml2-utils)";
        ASSERT_TRUE(toolrunner::IsToolInstalled("base64"))
            << "base64 is not installed (Debian package coreutils)";
        const char* pszRoot = std::getenv("QD_MACHINE_ROOT");
        // Has to precede the next line, since a path must not be built from a null pointer.
        ASSERT_NE(pszRoot, nullptr);
        m_oFolder = std::filesystem::path(pszRoot) / "printschema";
        std::filesystem::create_directories(m_oFolder);
    }

    // Returns the path already quoted for the shell, ready to be appended to a command. A name
    // used again overwrites the earlier file.
    std::string WriteFile(const std::string& sName, const std::string& sContent)
    {
        const std::filesystem::path oPath = m_oFolder / sName;
        // Binary mode keeps the bytes unchanged. The temporary stream is closed at the end of the
        // statement, so the file is complete before a tool reads it.
        std::ofstream(oPath, std::ios::binary) << sContent;
        return toolrunner::Quoted(oPath);
    }

    // Captures the error output too, so a tool's message appears in the failure text. A wrong exit
    // code is a non-fatal failure: the test goes on with whatever was printed.
    static std::string Run(const std::string& sCommand, int iExpectedExit = 0)
    {
        toolrunner::ToolResult oResult =
            toolrunner::RunTool(sCommand, toolrunner::ErrorOutputEnum::Capture);
        EXPECT_EQ(oResult.iExitCode, iExpectedExit) << sCommand << "\n" << oResult.sOutput;
        return oResult.sOutput;
    }

    /// xmllint's canonical form of a document text.
    std::string Canonical(const std::string& sName, const std::string& sXml)
    {
        // The canonical form has no XML declaration, so expected documents can leave it out.
        // Comments and processing instructions are kept, and --nonet stops xmllint from fetching
        // anything.
        return Run("xmllint --nonet --c14n " + WriteFile(sName, sXml));
    }

    std::filesystem::path m_oFolder;
};

// A DEVMODE of dmSize 220 and dmDriverExtra 5980 with its private block.
ByteBuffer MakeDevmode()
{
    // 6200 bytes, 220 public and 5980 private; what is not set below stays zero.
    ByteBuffer oBytes(220 + 5980, 0);
    DEVMODEW oPublic{};
    oPublic.dmSize = 220;
    oPublic.dmDriverExtra = 5980;
    oPublic.dmDeviceName[0] = u'P';
    std::memcpy(oBytes.data(), &oPublic, sizeof oPublic);
    // The offset is stored 8 bytes into the private part and counts from the start of that part,
    // which is where the header is copied below.
    const std::uint16_t wOffset = 24;
    std::memcpy(oBytes.data() + 220 + 8, &wOffset, 2);
    const std::uint32_t auiHeader[4] = {5956, 0x564C4E31, 1, 5900};
    std::memcpy(oBytes.data() + 220 + 24, auiHeader, sizeof auiHeader);
    // Fills the rest from index 260 on, after the 16 header bytes. Each value derives from its
    // index (260 * 131 >> 3 is 4257, stored as 161), so shifted or missing bytes show up in a
    // comparison.
    for (std::size_t i = 220 + 24 + 16; i < oBytes.size(); ++i)
        oBytes[i] = static_cast<BYTE>((i * 131) >> 3);
    return oBytes;
}

}  // namespace

// The prefix also stands inside name attribute values, which a rename of the namespace declaration
// alone would not reach: "ns0001:JobStaple" has to become "vk:JobStaple", while "psk:JobDuplex"
// stays.
TEST_F(PrintSchemaToolTest, PrivatePrefixFixUpGivesTheNormalisedDocument)
{
    const std::string sInput = "<psf:PrintTicket version=\"1\"" + Declarations("ns0001") +
                               "><psf:Feature name=\"ns0001:JobStaple\"><psf:Option "
                               "name=\"ns0001:Left\"/></psf:Feature><psf:Feature "
                               "name=\"psk:JobDuplex\"/></psf:PrintTicket>";
    const std::string sExpected = "<psf:PrintTicket version=\"1\"" + Declarations("vk") +
                                  "><psf:Feature name=\"vk:JobStaple\"><psf:Option "
                                  "name=\"vk:Left\"/></psf:Feature><psf:Feature "
                                  "name=\"psk:JobDuplex\"/></psf:PrintTicket>";
    PrintTicketXmlDocument oTicket(Load(sInput));
    const std::string sWritten = oTicket.GetDomDocPtr()->GetXmlUtf8();
    // The returned text is dropped; the check is Run's own expectation of exit code 0, which
    // xmllint gives for a well-formed document.
    Run("xmllint --nonet --noout " + WriteFile("fixed.xml", sWritten));
    // Canonical XML preserves prefixes, so a leftover "ns0001" would make the two forms differ.
    EXPECT_EQ(Canonical("fixed.xml", sWritten), Canonical("expected.xml", sExpected));
}

TEST_F(PrintSchemaToolTest, PrivateParametersHaveTheirFixedShape)
{
    const ByteBuffer oDevmode = MakeDevmode();
    const std::string sDevmodeFile =
        WriteFile("devmode.bin", std::string(oDevmode.begin(), oDevmode.end()));
    const std::string sBase64 = Run("base64 -w0 " + sDevmodeFile);
    // Base64 makes 4 characters of each 3 bytes begun: 6200 bytes are 2067 groups, hence 8268
    // characters. The option -w0 keeps them on one line.
    ASSERT_EQ(sBase64.size(), 8268u);

    PrintTicketXmlDocument oTicket(
        Load("<?xml version=\"1.0\"?><psf:PrintTicket version=\"1\"" + Declarations("vk") +
             "><psf:Feature name=\"psk:JobDuplex\"/></psf:PrintTicket>"));
    // No length goes with the pointer. The snapshot is expected to hold all 6200 bytes, the sum of
    // dmSize 220 and dmDriverExtra 5980, so the buffer must really extend that far.
    ASSERT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                  reinterpret_cast<const DEVMODEW*>(oDevmode.data())),
              S_OK);
    // Holds "<", ">" and "&", so the written ticket has to escape each of them.
    const std::string sJob = "<Vpif>a & b</Vpif>";
    oTicket.CreateVelkorVpifParameterInit(
        ByteBuffer(reinterpret_cast<const BYTE*>(sJob.data()), static_cast<DWORD>(sJob.size())));
    ASSERT_EQ(oTicket.SetProcessingInstructionsEncodingUtf8(), S_OK);
    const std::string sWritten = oTicket.GetDomDocPtr()->GetXmlUtf8();
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test. It reads the raw text because the canonical form drops the declaration.
    EXPECT_EQ(sWritten.rfind("<?xml version='1.0' encoding='UTF-8'?>", 0), 0u);
    Run("xmllint --nonet --noout " + WriteFile("ticket.xml", sWritten));

    // Element order counts: the job ticket parameter stands before the existing feature and the
    // snapshot after it, although the snapshot was added first. The CDATA marks are escaped, so
    // they are ordinary text of the value and not a real section.
    const std::string sExpected =
        "<psf:PrintTicket version=\"1\"" + Declarations("vk") +
        "><psf:ParameterInit name=\"vk:JobVelkorVpifJobTicket\"><psf:Value "
        "xsi:type=\"xsd:string\">&lt;![CDATA[\n&lt;Vpif&gt;a &amp; b&lt;/Vpif&gt;\n]]&gt;"
        "</psf:Value></psf:ParameterInit><psf:Feature name=\"psk:JobDuplex\"/>"
        "<psf:ParameterInit name=\"vk:PageDevmodeSnapshot\"><psf:Value xsi:type=\"xsd:string\">" +
        sBase64 + "</psf:Value></psf:ParameterInit></psf:PrintTicket>";
    EXPECT_EQ(Canonical("ticket.xml", sWritten), Canonical("expected.xml", sExpected));

    // The snapshot's text, taken out by xmllint and decoded by base64, is the
    // DEVMODE.
    const std::string sText =
        Run("xmllint --nonet --xpath \"string(//*[@name='vk:PageDevmodeSnapshot']/*)\" " +
            WriteFile("ticket.xml", sWritten));
    // The format '%s' prints the text without interpreting it or adding a line end. Decoding skips
    // newlines, so one printed by xmllint after the value does no harm.
    const std::string sDecoded = Run("printf '%s' " + toolrunner::Quoted(sText) + " | base64 -d");
    // Both strings carry their length, so the many zero bytes of the DEVMODE do not cut the
    // comparison short.
    EXPECT_EQ(sDecoded, std::string(oDevmode.begin(), oDevmode.end()));
}

TEST_F(PrintSchemaToolTest, SnapshotBrokenByTheToolIsReadBack)
{
    // base64 with its default line breaks every 76 characters.
    const ByteBuffer oDevmode = MakeDevmode();
    // 8268 characters at 76 a line give 109 lines, the last one with 60 characters.
    const std::string sBroken =
        Run("base64 " + WriteFile("devmode.bin", std::string(oDevmode.begin(), oDevmode.end())));
    // Guards the premise of the test: without a line break in the input, the read below would
    // prove nothing about them.
    ASSERT_NE(sBroken.find('\n'), std::string::npos);
    PrintTicketXmlDocument oTicket(
        Load("<psf:PrintTicket" + Declarations("vk") +
             "><psf:ParameterInit name=\"vk:PageDevmodeSnapshot\"><psf:Value>" + sBroken +
             "</psf:Value></psf:ParameterInit></psf:PrintTicket>"));
    ByteBuffer oRead;
    // The reader has to pass over the line breaks inside the value, and it has to manage without
    // an xsi:type on the Value element.
    EXPECT_EQ(oTicket.GetDevmodeFromPrintTicket(oRead), S_OK);
    EXPECT_EQ(oRead, oDevmode);
}

TEST_F(PrintSchemaToolTest, CapabilitiesElementsHaveTheirFixedShape)
{
    PrintCapabilitiesXmlDocument oDocument(
        Load("<psf:PrintCapabilities version=\"1\"" + Declarations("vk") + "/>"));
    PrintSchemaDomNode oFeature;
    // The display name is passed unescaped; its "&" must appear as "&amp;" in the written
    // document.
    oDocument.CreatePickOneFeature(u"JobDuplex", u"Two-sided & more", &oFeature);
    oDocument.CreateAndAppendOption(u"OneSided", u"psk:", u"One", CVString(), oFeature);
    // The feature is attached to the root after its option, and before the parameter definition,
    // which gives the order of the expected document.
    oDocument.AppendChildToRootNode(oFeature);
    PrintSchemaDomNode oDefinition;
    oDocument.CreateIntegerParameterDef(u"psk:", u"JobCopiesAllDocuments", u"Unconditional",
                                        CVString(), 1, 1, 999, 1, u"copies", &oDefinition);
    oDocument.AppendChildToRootNode(oDefinition);
    const std::string sWritten = oDocument.GetDomDocPtr()->GetXmlUtf8();

    // Inserts sValue as it is, so the caller passes text that is already escaped, as in "Two-sided
    // &amp; more".
    auto Property =
        [](const std::string& sName, const std::string& sType, const std::string& sValue)
    {
        return "<psf:Property name=\"" + sName + "\"><psf:Value xsi:type=\"xsd:" + sType + "\">" +
               sValue + "</psf:Value></psf:Property>";
    };
    // Canonical XML does not reorder elements, so this also fixes the sequence of the properties,
    // with MaxValue before MinValue.
    const std::string sExpected =
        "<psf:PrintCapabilities version=\"1\"" + Declarations("vk") +
        "><psf:Feature name=\"psk:JobDuplex\">" +
        Property("psk:DisplayName", "string", "Two-sided &amp; more") +
        Property("psf:SelectionType", "QName", "psk:PickOne") +
        "<psf:Option name=\"psk:OneSided\">" + Property("psk:DisplayName", "string", "One") +
        "</psf:Option></psf:Feature>" + "<psf:ParameterDef name=\"psk:JobCopiesAllDocuments\">" +
        Property("psf:DataType", "QName", "xsd:integer") +
        Property("psf:DefaultValue", "integer", "1") + Property("psf:MaxValue", "integer", "999") +
        Property("psf:MinValue", "integer", "1") +
        Property("psf:Mandatory", "QName", "psk:Unconditional") +
        Property("psf:UnitType", "string", "copies") + Property("psf:Multiple", "integer", "1") +
        "</psf:ParameterDef></psf:PrintCapabilities>";
    Run("xmllint --nonet --noout " + WriteFile("capabilities.xml", sWritten));
    EXPECT_EQ(Canonical("capabilities.xml", sWritten), Canonical("expected.xml", sExpected));
}

TEST_F(PrintSchemaToolTest, ScopeTicketsAreCanonicallyEqualCopiesOfTheDefault)
{
    // Comments, processing instructions, entities in text and attribute
    // values with every character that needs escaping survive the copy.
    const std::string sDefault =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!--user default-->"
        "<psf:PrintTicket version=\"1\"" +
        Declarations("vk") +
        "><?filter hint?><psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\">"
        "<psf:Option name=\"psk:OneSided\"/></psf:Feature><psf:ParameterInit "
        "name=\"vk:Text\"><psf:Value xsi:type=\"xsd:string\">a &amp; b &lt;c&gt; "
        "\"q\" \u00e9</psf:Value></psf:ParameterInit><psf:Feature name=\"vk:Tab\" "
        "note=\"x&#9;y&quot;z\"/></psf:PrintTicket>";
    platform::MemoryReadStream oStream(sDefault);
    PrintTicketManager oManager;
    ASSERT_EQ(oManager.Initialise(&oStream, u"Printer", INVALID_HANDLE_VALUE), S_OK);
    XpsFilterPrintTicket* poTicket = nullptr;
    ASSERT_EQ(oManager.GetTicket(kPTPageScope, &poTicket), S_OK);
    // The tab in the note attribute shows why escaping matters: written as a bare character, it
    // would be read back as a space, and the copy's canonical form would differ from this one.
    const std::string sExpected = Canonical("default.xml", sDefault);
    // One ticket, fetched for the page scope, has to supply an equal copy for each of the three
    // scopes.
    for (const auto eScope :
         {XpsFilterPrintTicketBase::kFilterPtJob, XpsFilterPrintTicketBase::kFilterPtDocument,
          XpsFilterPrintTicketBase::kFilterPtPage})
    {
        SCOPED_TRACE(eScope);
        PrintTicketXmlDocument* poDocument =
            poTicket->GetCopyOfOriginalPrintTicketXmlDocumentPtr(eScope);
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(poDocument, nullptr);
        EXPECT_EQ(Canonical("copy.xml", poDocument->GetDomDocPtr()->GetXmlUtf8()), sExpected);
    }
}
