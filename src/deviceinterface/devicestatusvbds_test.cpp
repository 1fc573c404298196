// The device status service reader against the fixture printer's web server:
// the query as the server receives it, answers that change the record and
// those that do not (the creation time), the directory settings of the
// answer, an outside entity, and a printer that does not answer.
#include "deviceinterface/devicestatusvbds.h"

#include "deviceinterface/deviceinterface_testsupport.h"
#include "deviceinterface/devicelink.h"
#include "environment/user.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

using deviceinterfacetest::s_pszPort;

/// A service answer with its creation time and directory settings.
std::string Answer(const std::string& sCreated, const std::string& sLdap,
                   const std::string& sTrays = "<input-trays-col/>")
{
    return "<?xml version=\"1.0\"?><GetPrinterElementsResponse><printer>"
           "<date-time-at-creation syntax=\"dateTime\">" +
           sCreated + "</date-time-at-creation>" + sTrays + "<ldap-col>" + sLdap +
           "</ldap-col></printer></GetPrinterElementsResponse>";
}

// The fraction in 389.4 exercises the port conversion. There is no backup host or address here, so
// those fields stay as they were.
const std::string s_sLdap =
    "<ldap-primary-host>ldap1.example.test</ldap-primary-host>"
    "<ldap-primary-ipv4>10.0.0.5</ldap-primary-ipv4>"
    "<ldap-primary-port>389.4</ldap-primary-port>"
    "<ldap-backup-port>636</ldap-backup-port>"
    "<ldap-lookup-name>displayName</ldap-lookup-name>"
    "<ldap-search-root>dc=example,dc=test</ldap-search-root>";

// The null printer handle makes the base class take its language from the loader's fallback
// instead of a printer. Download hides the base class's private function of that name and runs the
// public Update. The destructor stops the threads itself, before this most derived part is gone.
class TestService final : public DeviceStatusVBDS
{
public:
    explicit TestService(bool bShortTimeout) : DeviceStatusVBDS(nullptr, 0, bShortTimeout) {}
    ~TestService() override { ShutDownThreads(); }
    bool Download() { return Update(); }
};

// Start sets up the printer, the service and the two request targets, so it must come before Serve
// and Kept, which use them. The targets are built with the same user, domain, language and
// encoding as the reader's own query, so a route set on them is the one the reader asks for.
class DeviceStatusVBDSTest : public testing::Test
{
protected:
    void Start(bool bShortTimeout = false)
    {
        // The server's port goes into the printer's setup, which brings the reader's requests to
        // this server. A second Start replaces the service, while the server and its list of
        // requests carry on.
        m_oPrinter.Make("VBDS_SUPPORT: 1\n", 0, m_oServer.Port());
        m_poService = std::make_unique<TestService>(bShortTimeout);
        m_poService->Initialize(TERMINATION_MODE_CACHE_ONLY, CVString(s_pszPort),
                                m_oPrinter.Product(), false);
        CVString sUser;
        CVString sDomain;
        User::GetCurrentUserName(sUser);
        User::GetCurrentUsersDomain(sDomain);
        const auto Encoded = [](const CVString& s) { return DeviceLink::UnderscoreEncode(s); };
        m_sTarget = "/" + DeviceStatusVBDS::BuildQuery(Encoded(m_poService->GetLanguage()),
                                                       Encoded(sUser), Encoded(sDomain), false)
                              .ToUtf8();
        m_sDirectoryTarget =
            "/" + DeviceStatusVBDS::BuildQuery(Encoded(m_poService->GetLanguage()), Encoded(sUser),
                                               Encoded(sDomain), true)
                      .ToUtf8();
    }
    // The service goes first, while the printer and the server it talks to still exist.
    void TearDown() override { m_poService.reset(); }
    void Serve(const std::string& sBody, int iStatus = 200)
    {
        // Only the status target gets this body; the directory query needs its own route.
        m_oServer.SetRoute(m_sTarget, fixtureprinter::Route{iStatus, sBody});
    }
    std::string Kept()
    {
        const ByteBuffer o = m_poService->GetRecord().oRawStatusAnswer;
        return std::string(o.begin(), o.end());
    }

    fixtureprinter::TestHttpServer m_oServer;
    deviceinterfacetest::TestPrinter m_oPrinter;
    std::unique_ptr<TestService> m_poService;
    std::string m_sTarget;
    std::string m_sDirectoryTarget;
};

TEST_F(DeviceStatusVBDSTest, TheQueryAsksForEveryStatusAttributeInOneRequest)
{
    // The target comes from BuildQuery, the function under test, so its parts are compared with
    // written-out text here; the request seen by the server then shows that the reader sends it
    // unaltered.
    Start();
    EXPECT_NE(m_sTarget.find("attributes-charset=utf-8&attributes-natural-language="),
              std::string::npos);
    EXPECT_NE(m_sTarget.find("&document-format=application_2Foctet-stream&job-originating-user-"
                             "name="),
              std::string::npos);
    EXPECT_TRUE(m_sTarget.ends_with(
        "&requested-attributes=input-trays-col,colorant-housing-col,alert-status-col,"
        "printer-location,ldap-col,installable-options-actual-col"));
    Serve(Answer("2026-12-31T10:00:00", s_sLdap));
    ASSERT_TRUE(m_poService->Download());
    ASSERT_EQ(m_oServer.Requests().size(), 1u);
    EXPECT_EQ(m_oServer.Requests()[0].sTarget, m_sTarget) << "exactly as built";
}

TEST_F(DeviceStatusVBDSTest, OnlyTheCreationTimeChangingKeepsTheAnswerAnotherLengthReplacesIt)
{
    Start();
    const std::string sFirst = Answer("2026-12-31T10:00:00", s_sLdap);
    Serve(sFirst);
    ASSERT_TRUE(m_poService->Download());
    EXPECT_EQ(Kept(), sFirst);
    // The record starts without an answer, so the first one differs from it by its length.
    EXPECT_TRUE(m_poService->IsChanged());

    struct Case
    {
        std::string sAnswer;
        bool bReplaces;
    };
    const Case aCases[] = {
        {Answer("2026-12-31T10:00:03", s_sLdap), false},
        // The same length, another tray: a change.
        {Answer("2026-12-31T10:00:00", s_sLdap, "<input-trays-col-/>"), true},
        // The same text, one byte longer: a change.
        {Answer("2026-12-31T10:00:00 ", s_sLdap), true},
    };
    // Each case is compared with what the one before left in the record, not with sFirst, so the
    // order of the rows matters: the second row replaces the answer, and the third is then
    // measured against that second one.
    for (const Case& oCase : aCases)
    {
        SCOPED_TRACE(oCase.sAnswer);
        const std::string sBefore = Kept();
        Serve(oCase.sAnswer);
        ASSERT_TRUE(m_poService->Download());
        EXPECT_EQ(Kept(), oCase.bReplaces ? oCase.sAnswer : sBefore);
    }
    EXPECT_FALSE(DeviceStatusVBDS::AnswersDiffer(ByteBuffer(), ByteBuffer()));

    // Answers without the marker are no answers.
    Serve("<html>maintenance</html>");
    // The page arrives with status 200 and is not empty, so only the missing marker turns it down;
    // the 503 below has no body and already fails in the download.
    EXPECT_FALSE(m_poService->Download());
    Serve("", 503);
    EXPECT_FALSE(m_poService->Download());
}

TEST_F(DeviceStatusVBDSTest, TheDirectorySettingsComeOutOfTheAnswer)
{
    Start();
    Serve(Answer("2026-12-31T10:00:00", s_sLdap));
    ASSERT_TRUE(m_poService->Download());
    _LDAPServerData d = m_poService->GetRecord().oLDAPServerData;
    EXPECT_EQ(d.sPrimaryHostName, CVString(u"ldap1.example.test"));
    EXPECT_EQ(d.sPrimaryAddress, CVString(u"10.0.0.5"));
    EXPECT_EQ(d.dwPrimaryPort, 389u) << "rounded";
    EXPECT_EQ(d.dwBackupPort, 636u);
    EXPECT_EQ(d.sNameAttribute, CVString(u"displayName"));
    EXPECT_EQ(m_poService->GetRecord().dwLDAPDataFlag, 1u);

    // A later answer without the primary port keeps the port known before.
    Serve(
        Answer("2026-12-31T10:00:00", "<ldap-primary-host>ldap9.example.test</ldap-primary-host>"));
    // This answer differs from the kept one, so its settings are read again, starting from those
    // in the record: the host is overwritten and port 389 stays.
    ASSERT_TRUE(m_poService->Download());
    d = m_poService->GetRecord().oLDAPServerData;
    EXPECT_EQ(d.sPrimaryHostName, CVString(u"ldap9.example.test"));
    EXPECT_EQ(d.dwPrimaryPort, 389u);

    // Known once: the directory query is not sent.
    const std::size_t nRequests = m_oServer.Requests().size();
    EXPECT_TRUE(m_poService->GetLDAPServerData());
    EXPECT_EQ(m_oServer.Requests().size(), nRequests);
}

TEST(DeviceStatusVBDSDirectoryTest, FiguresAndNamesADirectoryCannotHaveAreNotTaken)
{
    static const struct
    {
        const char* pszLdap;
        DWORD dwPort;
        const char16_t* pszAddress;
        const char16_t* pszHost;
    } s_aCases[] = {
        {"<ldap-primary-port>-389</ldap-primary-port>", 7, u"1.2.3.4", u"old"},
        {"<ldap-primary-port>65536</ldap-primary-port>", 7, u"1.2.3.4", u"old"},
        {"<ldap-primary-port>99999999999999999999</ldap-primary-port>", 7, u"1.2.3.4", u"old"},
        {"<ldap-primary-port>65535</ldap-primary-port>", 65535, u"1.2.3.4", u"old"},
        {"<ldap-primary-ipv4>10.0.0.5&#10;evil</ldap-primary-ipv4>", 7, u"1.2.3.4", u"old"},
        {"<ldap-primary-ipv4>10.0.0.5</ldap-primary-ipv4>", 7, u"10.0.0.5", u"old"},
        {"<ldap-primary-host>ldap&#x9b;2J.example&#13;&#10;.test</ldap-primary-host>", 7,
         u"1.2.3.4", u"ldap2J.example.test"},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszLdap);
        const std::string sAnswer = Answer("2026-12-31T10:00:00", o.pszLdap);
        _LDAPServerData d;
        d.dwPrimaryPort = 7;
        d.sPrimaryAddress = u"1.2.3.4";
        d.sPrimaryHostName = u"old";
        // A refused field does not fail the read; the result is true as long as the document
        // itself is usable.
        ASSERT_TRUE(
            DeviceStatusVBDS::ReadLDAPServerData(ByteBuffer(sAnswer.begin(), sAnswer.end()), d));
        EXPECT_EQ(d.dwPrimaryPort, o.dwPort);
        EXPECT_EQ(d.sPrimaryAddress, CVString(o.pszAddress));
        EXPECT_EQ(d.sPrimaryHostName, CVString(o.pszHost));
    }
}

TEST_F(DeviceStatusVBDSTest, TheDirectoryQueryAsksForTheDirectoryAlone)
{
    Start();
    // Only the directory target has a route, so true here means the directory query was sent and
    // not the status query.
    m_oServer.SetRoute(m_sDirectoryTarget,
                       fixtureprinter::Route{200, Answer("2026-12-31T10:00:00", s_sLdap)});
    EXPECT_TRUE(m_poService->GetLDAPServerData());
    EXPECT_EQ(m_oServer.Requests().back().sTarget, m_sDirectoryTarget);
    EXPECT_EQ(m_poService->GetRecord().oLDAPServerData.sSearchRoot,
              CVString(u"dc=example,dc=test"));
}

TEST_F(DeviceStatusVBDSTest, AnOutsideEntityLeaksNothing)
{
    Start();
    const std::filesystem::path oSecret = testfolder::FreshFolder("vbds") / "secret.txt";
    std::ofstream(oSecret) << "top-secret-value";
    // The file exists and holds a known text, so a resolved entity would show up in the search
    // root.
    const std::string sAnswer =
        "<?xml version=\"1.0\"?><!DOCTYPE GetPrinterElementsResponse [<!ENTITY e SYSTEM \"file://" +
        oSecret.string() +
        "\">]><GetPrinterElementsResponse><ldap-search-root>&e;</ldap-search-root>"
        "</GetPrinterElementsResponse>";
    Serve(sAnswer);
    // The download must succeed first; after a failed one the search root would be empty and the
    // next check would pass without proving anything.
    ASSERT_TRUE(m_poService->Download());
    EXPECT_EQ(m_poService->GetRecord().oLDAPServerData.sSearchRoot.ToUtf8().find("top-secret"),
              std::string::npos);
}

TEST_F(DeviceStatusVBDSTest, WithTheShortTimeoutAFailedQueryIsTriedTwice)
{
    Start(true);
    Serve("", 404);
    EXPECT_FALSE(m_poService->Download());
    EXPECT_EQ(m_oServer.Requests().size(), 2u);
    Start(false);
    Serve("", 404);
    // The server's count carries over from the short-timeout part, so the single try is counted
    // from here.
    const std::size_t nBefore = m_oServer.Requests().size();
    EXPECT_FALSE(m_poService->Download());
    EXPECT_EQ(m_oServer.Requests().size(), nBefore + 1);
}

}  // namespace
