// The device status service's installed options and colour-adjustment
// capabilities against the fixture printer's web server: the queries as the
// server receives them, the processing of the answers, the retry of the short
// time-out, the two caches and their effect on the device-mode caches, and
// the import of the answers into a real data model.
#include "deviceinterface/autoconfigvbds.h"

#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "deviceinterface/devicecapabilitiesvbds.h"
#include "deviceinterface/deviceinterface_testsupport.h"
#include "deviceinterface/devicelink.h"
#include "environment/user.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using deviceinterfacetest::s_pszPort;
using namespace handlerstest;

// Runs the attribute objects against a local HTTP server and compares what it received, what the
// object kept and what the data model ended up with. The network tests first set a route for the
// exact query target, then initialise an object for a printer made with that server's port, since
// the object may ask as soon as it is initialised. Expected answers are put together from this
// root text, so they match byte for byte. The first two tests call the static processing functions
// alone, without server or printer, and the import tests hand the object to a real model as a data
// source.
const std::string s_sRoot =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><GetPrinterElementsResponse "
    "cpss-version=\"2.07\" version=\"3.0\" xml:lang=\"en-US\">";

// The creation time is the part that processing removes, so the kept form of an answer is the root
// text, the body and the closing tag. Tests vary sCreated to get answers that differ in nothing
// else.
std::string Answer(const std::string& sCreated, const std::string& sBody)
{
    return s_sRoot + "<date-time-at-creation syntax=\"dateTime\">" + sCreated +
           "</date-time-at-creation>" + sBody + "</GetPrinterElementsResponse>";
}

std::string Text(const ByteBuffer& o)
{
    return std::string(o.begin(), o.end());
}

/// The query of the attributes as the server receives it.
std::string Target(const CVString& sLanguage, const char16_t* pszAttributes)
{
    // The query names the account that runs the test, so the expected target is worked out at run
    // time and cannot be a fixed string.
    CVString sUser;
    CVString sDomain;
    User::GetCurrentUserName(sUser);
    User::GetCurrentUsersDomain(sDomain);
    return "/" + VBDSAttributes::BuildQuery(DeviceLink::UnderscoreEncode(sLanguage),
                                            DeviceLink::UnderscoreEncode(sUser),
                                            DeviceLink::UnderscoreEncode(sDomain), pszAttributes)
                     .ToUtf8();
}

TEST(VBDSAttributesTest, AnswerProcessingTable)
{
    struct Case
    {
        const char* pszName;
        std::string sAnswer;
        std::string sKept;  ///< by `AutoConfigVBDS`
    };
    // Has to equal the tag that ProcessOptionsAnswer searches for, attribute included, because the
    // search is a plain text match.
    const std::string sUnit = "<installable-output-delivery-unit-actual syntax=\"keyword\">";
    const std::string sUnitEnd = "</installable-output-delivery-unit-actual>";
    const Case aCases[] = {
        {"the creation time goes", Answer("2026-12-31T10:00:00", "<a/>"),
         s_sRoot + "<a/></GetPrinterElementsResponse>"},
        {"only the first creation time",
         Answer("1", "<date-time-at-creation syntax=\"x\">2</date-time-at-creation>"),
         s_sRoot + "<date-time-at-creation syntax=\"x\">2</date-time-at-creation>"
                   "</GetPrinterElementsResponse>"},
        {"no marker: nothing", "<?xml version=\"1.0\"?><Other/>", ""},
        {"spaces of the delivery unit go",
         Answer("1", sUnit + "high capacity stacker" + sUnitEnd + "<b> x </b>"),
         s_sRoot + sUnit + "highcapacitystacker" + sUnitEnd +
             "<b> x </b></GetPrinterElementsResponse>"},
        {"a delivery unit without spaces stays", Answer("1", sUnit + "stacker" + sUnitEnd),
         s_sRoot + sUnit + "stacker" + sUnitEnd + "</GetPrinterElementsResponse>"},
        {"an unclosed delivery unit stays", Answer("1", sUnit + "a b"),
         s_sRoot + sUnit + "a b</GetPrinterElementsResponse>"},
    };
    for (const Case& o : aCases)
    {
        SCOPED_TRACE(o.pszName);
        // The order matters: ProcessOptionsAnswer expects an answer that ProcessAnswer has already
        // cleaned. When that gives an empty text, no start tag is found and the empty text passes
        // through.
        EXPECT_EQ(AutoConfigVBDS::ProcessOptionsAnswer(VBDSAttributes::ProcessAnswer(o.sAnswer)),
                  o.sKept);
    }
    // The capabilities keep the delivery unit's spaces.
    EXPECT_EQ(VBDSAttributes::ProcessAnswer(Answer("1", sUnit + "a b" + sUnitEnd)),
              s_sRoot + sUnit + "a b" + sUnitEnd + "</GetPrinterElementsResponse>");
}

TEST(VBDSAttributesTest, DevCapsPayloadAndATruncation)
{
    // The empty answer stands in the middle to show that leaving it out does not disturb its
    // neighbours.
    DeviceCapabilitiesVBDS::Answers vo{std::make_shared<ByteBuffer>(ByteBuffer{'a', 'b'}),
                                       std::make_shared<ByteBuffer>(),
                                       std::make_shared<ByteBuffer>(ByteBuffer{'c'})};
    const ByteBuffer oPayload = DeviceCapabilitiesVBDS::BuildCachePayload(vo);
    // Each entry is a four-byte length, lowest byte first, followed by its bytes, and a zero
    // length closes the list. That makes 4 + 2 for "ab", 4 + 1 for "c" and 4 for the end, 15 bytes
    // in all. An empty answer written as an entry would look just like that end.
    EXPECT_EQ(oPayload, (ByteBuffer{2, 0, 0, 0, 'a', 'b', 1, 0, 0, 0, 'c', 0, 0, 0, 0}))
        << "empty answers are not cached";
    struct Case
    {
        std::size_t cbKept;
        std::size_t nAnswers;
    };
    // Cut after the first entry, in the second entry's length, in its bytes,
    // before the final zero, and whole.
    for (const Case& o :
         {Case{6, 1}, Case{8, 1}, Case{10, 1}, Case{11, 2}, Case{15, 2}, Case{0, 0}})
    {
        SCOPED_TRACE(o.cbKept);
        const DeviceCapabilitiesVBDS::Answers voRead = DeviceCapabilitiesVBDS::ReadCachePayload(
            ByteBuffer(oPayload.begin(), oPayload.begin() + static_cast<std::ptrdiff_t>(o.cbKept)));
        // Stops the test on a wrong count, since the first answer is accessed by index below.
        ASSERT_EQ(voRead.size(), o.nAnswers);
        if (o.nAnswers > 0)
        {
            EXPECT_EQ(Text(*voRead[0]), "ab");
        }
    }
    // A length the rest cannot hold ends the list.
    EXPECT_TRUE(DeviceCapabilitiesVBDS::ReadCachePayload(ByteBuffer{9, 0, 0, 0, 'a'}).empty());
}

class VBDSObjectTest : public testing::Test
{
protected:
    // The members already exist when this body runs, so the server's port is known. The
    // VBDS_SUPPORT line is what makes the objects ask at all; the failure test shows that no
    // request is sent without it.
    VBDSObjectTest() { m_oPrinter.Make("VBDS_SUPPORT: 1\n", 0, m_oServer.Port()); }

    // Makes a fresh object each time, so that nothing kept by an earlier one can stand in for a
    // download. The tests look at the requests and the answer right after the return, and so rely
    // on this mode having finished the download by then. A caller that ignores the result destroys
    // the object at once.
    template <typename T>
    std::unique_ptr<T> Run(bool bShortTimeout = false)
    {
        auto po = std::make_unique<T>(CVString(u"en"));
        po->Initialize(TERMINATION_MODE_DOWNLOAD_AND_CACHE, CVString(s_pszPort),
                       m_oPrinter.Product(), bShortTimeout);
        return po;
    }

    // Declared before the printer, so it is destroyed after it.
    fixtureprinter::TestHttpServer m_oServer;
    deviceinterfacetest::TestPrinter m_oPrinter;
    // Uses the same language as Run; with another one the route would not match the query.
    const std::string m_sOptions = Target(CVString(u"en"), AutoConfigVBDS::s_pszAttributes);
    const std::string m_sCaps = Target(CVString(u"en"), DeviceCapabilitiesVBDS::s_pszAttributes);
};

TEST_F(VBDSObjectTest, TheQueriesAskForTheirAttributes)
{
    m_oServer.SetRoute(m_sOptions, {200, Answer("1", "<a/>")});
    m_oServer.SetRoute(m_sCaps, {200, Answer("1", "<b/>")});
    const auto poOptions = Run<AutoConfigVBDS>();
    const auto poCaps = Run<DeviceCapabilitiesVBDS>();
    const std::vector<fixtureprinter::ReceivedRequest> vo = m_oServer.Requests();
    // Guards the indexing below. The options request comes first because their Run returns before
    // the other one starts.
    ASSERT_EQ(vo.size(), 2u);
    EXPECT_EQ(vo[0].sTarget, m_sOptions);
    // Spelled out here because m_sOptions is built from the same constant as the query, so the
    // comparison above would not notice a change to the attribute list.
    EXPECT_TRUE(vo[0].sTarget.ends_with(
        "&requested-attributes=installable-options-actual-col,web-link-system,web-link-support,"
        "web-link-support-branding,job-accounting-required,finishing-template-supported"));
    EXPECT_NE(vo[0].sTarget.find("attributes-natural-language=en&document-format="
                                 "application_2Foctet-stream&job-originating-user-name="),
              std::string::npos);
    EXPECT_EQ(vo[1].sTarget, m_sCaps);
    EXPECT_TRUE(vo[1].sTarget.ends_with("rendering-intent-images-supported"));
    EXPECT_EQ(Text(poOptions->GetAnswer()), s_sRoot + "<a/></GetPrinterElementsResponse>");
    ASSERT_EQ(poCaps->GetAnswers().size(), 1u);
    EXPECT_TRUE(poOptions->GetBidiSuccessStatus());
}

TEST_F(VBDSObjectTest, TheColourCapabilitiesAreNotAskedOfTheProductsTheProductDataSetApart)
{
    m_oServer.SetRoute(m_sCaps, {200, Answer("1", "<b/>")});
    // The printer's product code is "STAT": set apart, nothing is asked; a
    // code that only begins like it, or another case of it, is another one.
    for (const auto& [pszList, nRequests] : {std::pair{"STAT", 0u}, std::pair{"XX9, STAT", 0u},
                                             std::pair{"STA, stat", 1u}, std::pair{"", 1u}})
    {
        SCOPED_TRACE(pszList);
        // Each round makes the printer anew with its own product list. The blank after the comma
        // in "XX9, STAT" does not matter, and an empty list sets nothing apart.
        m_oPrinter.Make(
            std::string("VBDS_SUPPORT: 1\nNOCOLORCAPABILITIESPRODUCTS: ") + pszList + "\n", 0,
            m_oServer.Port());
        // The server is shared by all rounds and its list of requests keeps growing, so only the
        // difference counts.
        const std::size_t nBefore = m_oServer.Requests().size();
        const auto poCaps = Run<DeviceCapabilitiesVBDS>();
        EXPECT_EQ(m_oServer.Requests().size() - nBefore, nRequests);
    }
}

TEST_F(VBDSObjectTest, TheDownloadedOptionsLoseOnlyTheirFirstCreationTime)
{
    // The download cleans the answer once: a second creation time is the
    // answer's own content and reaches the data model.
    const std::string sSecond = "<date-time-at-creation syntax=\"x\">2</date-time-at-creation>";
    const std::string sUnit = "<installable-output-delivery-unit-actual syntax=\"keyword\">";
    const std::string sUnitEnd = "</installable-output-delivery-unit-actual>";
    m_oServer.SetRoute(m_sOptions, {200, Answer("1", sSecond + sUnit + "a b" + sUnitEnd)});
    m_oServer.SetRoute(m_sCaps, {200, Answer("1", sSecond)});
    const auto poOptions = Run<AutoConfigVBDS>();
    const auto poCaps = Run<DeviceCapabilitiesVBDS>();
    // Store adds just the removal of blanks, turning "a b" into "ab". If it cleaned the answer
    // again, sSecond would be lost here.
    EXPECT_EQ(Text(poOptions->GetAnswer()),
              s_sRoot + sSecond + sUnit + "ab" + sUnitEnd + "</GetPrinterElementsResponse>");
    ASSERT_EQ(poCaps->GetAnswers().size(), 1u);
    EXPECT_EQ(Text(*poCaps->GetAnswers()[0]), s_sRoot + sSecond + "</GetPrinterElementsResponse>");
}

TEST_F(VBDSObjectTest, ACreationTimeAloneChangesNoCacheAnythingElseInvalidatesDevmodes)
{
    m_oServer.SetRoute(m_sOptions, {200, Answer("2026-12-31T10:00:00", "<a/>")});
    // The expected values are relative to this count, as making the printer may already have
    // changed it.
    const LONG lBefore = m_oPrinter.DevmodeCounter();
    Run<AutoConfigVBDS>();
    EXPECT_EQ(m_oPrinter.DevmodeCounter(), lBefore + 1);
    // Only the creation time differs, and it is gone before ProvideCacheDataBytes passes the
    // payload on for comparison. The payload therefore equals the cached one and the counter
    // stays.
    m_oServer.SetRoute(m_sOptions, {200, Answer("2026-12-31T11:59:59.000", "<a/>")});
    Run<AutoConfigVBDS>();
    EXPECT_EQ(m_oPrinter.DevmodeCounter(), lBefore + 1) << "the same answer";
    {
        AutoConfigVBDS oReader{CVString(u"en")};
        // This mode reads the cache without a download, so the text checked below comes from what
        // the earlier runs stored, handed over through UnpackCachedDataBytes.
        oReader.Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(s_pszPort), m_oPrinter.Product(),
                           false);
        EXPECT_EQ(Text(oReader.GetCachedAnswer()), s_sRoot + "<a/></GetPrinterElementsResponse>");
    }
    m_oServer.SetRoute(m_sOptions, {200, Answer("1", "<b/>")});
    Run<AutoConfigVBDS>();
    EXPECT_EQ(m_oPrinter.DevmodeCounter(), lBefore + 2);

    // The capabilities: every answer of the object, read back up to the end.
    m_oServer.SetRoute(m_sCaps, {200, Answer("1", "<c/>")});
    // The first capabilities payload counts as a change of its own, although the options were
    // cached before: the two objects have separate caches.
    const auto poCaps = Run<DeviceCapabilitiesVBDS>();
    EXPECT_EQ(m_oPrinter.DevmodeCounter(), lBefore + 3);
    DeviceCapabilitiesVBDS oReader{CVString(u"en")};
    oReader.Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(s_pszPort), m_oPrinter.Product(),
                       false);
    ASSERT_EQ(oReader.GetCachedAnswers().size(), 1u);
    EXPECT_EQ(Text(*oReader.GetCachedAnswers()[0]), s_sRoot + "<c/></GetPrinterElementsResponse>");
}

TEST_F(VBDSObjectTest, FailuresAndTheShortTimeoutRetry)
{
    struct Case
    {
        const char* pszName;
        int iStatus;
        bool bShortTimeout;
        std::size_t nRequests;
        bool bSuccess;
    };
    // The same failing status gives one request normally and two with the short time-out. In the
    // last case the download itself succeeds, so the status is true although processing leaves no
    // text to keep.
    for (const Case& o : {Case{"a failed download", 500, false, 1, false},
                          Case{"tried once more with the short time-out", 500, true, 2, false},
                          Case{"an answer without the marker counts", 200, false, 1, true}})
    {
        SCOPED_TRACE(o.pszName);
        // A new server per round starts the request count at zero, and the printer has to be made
        // again to point to its port. It is declared before the object, so the object shuts down
        // its threads first.
        fixtureprinter::TestHttpServer oServer;
        m_oPrinter.Make("VBDS_SUPPORT: 1\n", 0, oServer.Port());
        oServer.SetRoute(m_sOptions, {o.iStatus, "<NotTheService/>"});
        const auto po = Run<AutoConfigVBDS>(o.bShortTimeout);
        EXPECT_EQ(oServer.Requests().size(), o.nRequests);
        EXPECT_EQ(po->GetBidiSuccessStatus(), o.bSuccess);
        EXPECT_TRUE(po->GetAnswer().empty());
    }

    // Without the service nothing is asked.
    fixtureprinter::TestHttpServer oServer;
    // Empty product data carries no VBDS_SUPPORT line, so neither object may send a request.
    m_oPrinter.Make("", 0, oServer.Port());
    Run<AutoConfigVBDS>();
    Run<DeviceCapabilitiesVBDS>();
    EXPECT_TRUE(oServer.Requests().empty());
}

TEST_F(VBDSObjectTest, EveryFixtureAnswerIsWellFormedXml)
{
    const std::filesystem::path oFile = testfolder::FreshFolder("vbds") / "answer.xml";
    const std::string sUnit = "<installable-output-delivery-unit-actual syntax=\"keyword\">";
    // The second answer has been through both processing steps, which shows that cutting out the
    // creation time and the blanks leaves the tags balanced.
    for (const std::string& s :
         {Answer("2026-12-31T10:00:00", "<a/>"),
          AutoConfigVBDS::ProcessOptionsAnswer(VBDSAttributes::ProcessAnswer(
              Answer("1", sUnit + "a b</installable-output-delivery-unit-actual>")))})
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before xmllint opens it.
        std::ofstream(oFile, std::ios::binary | std::ios::trunc) << s;
        EXPECT_EQ(toolrunner::RunTool("xmllint --noout " + toolrunner::Quoted(oFile)).iExitCode, 0)
            << s;
    }
}

// --- the import --------------------------------------------------------------------------------

class VBDSImportTest : public HandlersTest
{
protected:
    // The scripted source supports copies from 1 to 999. The model thus knows the feature before
    // an answer refers to it, and the values used below, 5, 7 and 20, all lie inside that range.
    VBDSImportTest()
        : m_oSource({{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_COPIES}},
                     {Path({FEAT_COPIES}), Capability::IntegerRange, {1, 999}}})
    {
        m_oPrinter.Make("VBDS_SUPPORT: 1\n", 0, m_oServer.Port());
    }

    std::unique_ptr<DataModelManager> Populate(std::vector<DataSource*> vpo)
    {
        std::unique_ptr<DataModelManager> po = NewModel(&m_oApp);
        // The scripted source goes in front, so the sources under test come after it in the list.
        // The list holds plain pointers, so each test declares its object before the model and
        // thereby lets it outlive the model.
        vpo.insert(vpo.begin(), &m_oSource);
        po->PopulateFromSourceData(vpo, false);
        return po;
    }

    static int Copies(DataModelManager& o)
    {
        std::uint32_t u = 0;
        // A setting that is not specified gives -1, which no expected number of copies can be
        // confused with.
        return o.GetCurrentSettingsRef().GetIntegerValue(Path({FEAT_COPIES}), u) ==
                       SETTING_SPECIFIED
                   ? static_cast<int>(u)
                   : -1;
    }

    static int CopiesUpperBound(DataModelManager& o)
    {
        int iMin = 0;
        int iMax = 0;
        // Gives -1 when the model has no range for copies, so a lost capability cannot pass for a
        // bound.
        return o.GetCapabilitiesManagerRef().GetIntegerRange(Path({FEAT_COPIES}), iMin, iMax) ? iMax
                                                                                              : -1;
    }

    TestApplicationFeatureServices m_oApp{&m_oProduct};
    ScriptedCapabilitiesSource m_oSource;
    fixtureprinter::TestHttpServer m_oServer;
    deviceinterfacetest::TestPrinter m_oPrinter;
    const std::string m_sOptions = Target(CVString(u"en"), AutoConfigVBDS::s_pszAttributes);
    const std::string m_sCaps = Target(CVString(u"en"), DeviceCapabilitiesVBDS::s_pszAttributes);
};

// Lists copies among the supported job attributes and also gives the value, 7, that the import
// should put into the settings.
const std::string s_sCopies =
    "<job-creation-attributes-supported syntax=\"1setOf\"><value syntax=\"keyword\">copies"
    "</value></job-creation-attributes-supported><copies syntax=\"integer\">7</copies>";

TEST_F(VBDSImportTest, TheOptionsAnswerReachesTheCurrentSettingsWhenTheyAreUpdated)
{
    m_oServer.SetRoute(m_sOptions, {200, Answer("1", s_sCopies)});
    AutoConfigVBDS oOptions{CVString(u"en")};
    oOptions.Initialize(TERMINATION_MODE_BACKGROUND_CACHE, CVString(s_pszPort),
                        m_oPrinter.Product(), false);
    // No test code calls the import: populating the model updates the current settings, and that
    // brings the kept answer in.
    std::unique_ptr<DataModelManager> po = Populate({&oOptions});
    EXPECT_EQ(Copies(*po), 7);
}

TEST_F(VBDSImportTest, AnAnswerWithAnOutsideEntityPutsNothingIntoTheSettings)
{
    const std::filesystem::path oSecret = testfolder::FreshFolder("vbds") / "secret.txt";
    // The file holds a number that would be a valid count, so reading it through the entity would
    // show up as 5 copies and would not be turned down by the range of 1 to 999.
    std::ofstream(oSecret) << "5";
    // Written out in full without Answer, because a document type declaration has to stand between
    // the XML declaration and the root element, which s_sRoot joins.
    m_oServer.SetRoute(
        m_sOptions,
        {200,
         "<?xml version=\"1.0\"?><!DOCTYPE GetPrinterElementsResponse [<!ENTITY x SYSTEM "
         "\"file://" +
             oSecret.string() +
             "\">]><GetPrinterElementsResponse cpss-version=\"2.07\" version=\"3.0\">"
             "<job-creation-attributes-supported syntax=\"1setOf\"><value syntax=\"keyword\">"
             "copies</value></job-creation-attributes-supported>"
             "<copies syntax=\"integer\">&x;</copies></GetPrinterElementsResponse>"});
    AutoConfigVBDS oOptions{CVString(u"en")};
    oOptions.Initialize(TERMINATION_MODE_BACKGROUND_CACHE, CVString(s_pszPort),
                        m_oPrinter.Product(), false);
    std::unique_ptr<DataModelManager> po = Populate({&oOptions});
    // Any value but 5 passes, including -1 for a setting that was left unspecified.
    EXPECT_NE(Copies(*po), 5);
}

TEST_F(VBDSImportTest, TheCapabilitiesAnswerIsMergedWhileTheSourcesIntegrate)
{
    m_oServer.SetRoute(m_sCaps,
                       {200, Answer("1",
                                    "<copies-supported syntax=\"rangeOfInteger\"><lower-bound "
                                    "syntax=\"integer\">1</lower-bound><upper-bound "
                                    "syntax=\"integer\">20</upper-bound></copies-supported>")});
    DeviceCapabilitiesVBDS oCaps{CVString(u"en")};
    oCaps.Initialize(TERMINATION_MODE_BACKGROUND_CACHE, CVString(s_pszPort), m_oPrinter.Product(),
                     false);
    std::unique_ptr<DataModelManager> po = Populate({&oCaps});
    // The scripted source alone would give 999, so 20 can only come from the answer. Here the
    // answer changes the capabilities, whereas the options answer above changes a setting.
    EXPECT_EQ(CopiesUpperBound(*po), 20);
}

}  // namespace
