// The HTTP client against a server of the test's own on loopback.
#include "driverpackage/qdlink/vhttp.h"

#include "platform/events/namedevent.h"
#include "platform/paths/windowspath.h"
#include "support/fixtureprinter/httpsserver_testsupport.h"
#include "support/loopbackport.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace
{

using fixtureprinter::TestHttpServer;

// Copies every byte up to the end of the buffer, so comparing the result with "" also proves that
// the buffer is empty.
std::string AsText(const ByteBuffer& oBuffer)
{
    return std::string(oBuffer.begin(), oBuffer.end());
}

// Widens one byte to one UTF-16 unit, which is right for ASCII text alone. A non-ASCII address has
// to be written as a char16_t literal instead.
std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

class VHttpTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each TEST_F, so every test starts with a server that has
    // recorded no requests. The checks on an empty list and on an exact number of requests rest on
    // that.
    TestHttpServer m_oServer;
};

// One client runs through all rows, so each result must replace the last: a 404 after a success
// has to show in the return value, the HTTP code, the buffer and GetLastStatus alike. The query is
// given with and without a leading slash, and both forms must reach the same page.
TEST_F(VHttpTest, DeviceAnswersBecomeStatuses)
{
    static const struct
    {
        const char16_t* pszQuery;
        HTTP_REQ_STATUS eStatus;
        DWORD dwHttpCode;
        const char* pszBody;
    } s_aCases[] = {
        {u"ok.xml", HTTP_REQ_SUCCESS, 200, "<ok/>"}, {u"/ok.xml", HTTP_REQ_SUCCESS, 200, "<ok/>"},
        {u"missing", HTTP_REQ_NOT_FOUND, 404, ""},   {u"error", HTTP_REQ_HTTP_ERROR, 500, ""},
        {u"auth", HTTP_REQ_ACCESS_DENIED, 401, ""},
    };
    VHttp oHttp(nullptr, 5000, nullptr);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(oCase.pszBody) + std::to_string(oCase.dwHttpCode));
        ByteBuffer oOut(3, 0xAA);  // a failure must not leave old bytes behind
        // A value that no row expects, so a call that leaves the code unwritten fails the
        // comparison below.
        DWORD dwCode = 12345;
        EXPECT_EQ(oHttp.DownloadHttpContent(m_oServer.Address().c_str(), oCase.pszQuery, oOut, true,
                                            nullptr, nullptr, &dwCode),
                  oCase.eStatus);
        EXPECT_EQ(dwCode, oCase.dwHttpCode);
        EXPECT_EQ(AsText(oOut), oCase.pszBody);
        EXPECT_EQ(oHttp.GetLastStatus(), oCase.eStatus);
    }
}

// Most rows carry the live server's own port. If the client wrongly accepted one and connected
// there, the request would show up in the server's record, and not just as a different status.
TEST_F(VHttpTest, AddressesThatCouldRedirectTheRequestAreRefusedUnsent)
{
    const std::string sPort = std::to_string(m_oServer.Port());
    // Beside user information, paths and schemes, the rows cover ports outside 1 to 65535, a sign
    // before the port and an empty port. They also hold spellings of an IPv4 address that some
    // resolvers take for the dotted form, such as 127.1 and 0x7f.0.0.1; here only the plain dotted
    // form counts as an address.
    const std::string s_aAddresses[] = {
        "",
        "user@127.0.0.1:" + sPort,
        "127.0.0.1:" + sPort + "@evil.test",
        "127.0.0.1:" + sPort + "/path",
        "http://127.0.0.1:" + sPort,
        "127.0.0.1:" + sPort + "?x",
        "127.0.0.1:" + sPort + "#x",
        " 127.0.0.1:" + sPort,
        "127.0.0.1:" + sPort + " ",
        "127.0.0.1:0",
        "127.0.0.1:65536",
        "127.0.0.1:+80",
        "127.0.0.1:",
        "127.1",
        "2130706433",
        "0x7f.0.0.1",
        "127.000.0.1",
        "a..b",
        "-host",
        "[::1",
        "[::1]x",
        "[127.0.0.1]",
        "::1:80:zz",
        "host\\name",
        "ex%61mple.test",
    };
    VHttp oHttp(nullptr, 2000, nullptr);
    for (const std::string& sAddress : s_aAddresses)
    {
        SCOPED_TRACE(sAddress);
        ByteBuffer oOut;
        EXPECT_EQ(oHttp.DownloadHttpContent(Wide(sAddress).c_str(), u"ok.xml", oOut, true),
                  HTTP_REQ_INVALID_ADDRESS);
    }
    // The status alone would not show that nothing was sent; the server's empty record does, for
    // the rows that name its port.
    EXPECT_TRUE(m_oServer.Requests().empty());
    ByteBuffer oOut;
    EXPECT_EQ(oHttp.DownloadHttpContent(nullptr, u"ok.xml", oOut, true), HTTP_REQ_INVALID_ADDRESS);
    // Written as a literal because Wide cannot turn UTF-8 bytes into the right unit. The client
    // refuses such a host name and does not convert it to another form.
    const char16_t szNonAscii[] = u"pr\u00e9nter";
    EXPECT_EQ(oHttp.DownloadHttpContent(szNonAscii, u"ok.xml", oOut, true),
              HTTP_REQ_INVALID_ADDRESS);
}

TEST_F(VHttpTest, HostNamesAndNumericAddressesReachTheDevice)
{
    const std::string sPort = std::to_string(m_oServer.Port());
    VHttp oHttp(nullptr, 5000, nullptr);
    // The first address is numeric and the second must pass through name lookup; both have to end
    // at the same server.
    for (const std::string& sAddress : {"127.0.0.1:" + sPort, "localhost:" + sPort})
    {
        SCOPED_TRACE(sAddress);
        ByteBuffer oOut;
        EXPECT_EQ(oHttp.DownloadHttpContent(Wide(sAddress).c_str(), u"ok.xml", oOut, true),
                  HTTP_REQ_SUCCESS);
        EXPECT_EQ(AsText(oOut), "<ok/>");
    }
}

TEST(VHttpIPv6Test, BracketedIPv6AddressesReachTheDevice)
{
    // Uses its own server in place of the fixture's, as this one has to listen on the IPv6
    // loopback address.
    TestHttpServer oServer(true);
    VHttp oHttp(nullptr, 5000, nullptr);
    ByteBuffer oOut;
    // Fatal on failure, since the checks below read the body and the one request that this call
    // should have made.
    ASSERT_EQ(oHttp.DownloadHttpContent(oServer.Address().c_str(), u"ok.xml", oOut, true),
              HTTP_REQ_SUCCESS);
    EXPECT_EQ(AsText(oOut), "<ok/>");
    const auto voRequests = oServer.Requests();
    ASSERT_EQ(voRequests.size(), 1u);
    // The brackets must survive into the Host header: in "::1:8080" the port could not be told
    // from the last group of the address.
    EXPECT_NE(voRequests[0].sHeaders.find("Host: [::1]:" + std::to_string(oServer.Port())),
              std::string::npos);
}

TEST_F(VHttpTest, RedirectsAreNotFollowed)
{
    VHttp oHttp(nullptr, 5000, nullptr);
    ByteBuffer oOut;
    DWORD dwCode = 0;
    // A 302 lies outside 2xx, so the client reports it as HTTP_REQ_HTTP_ERROR and hands its code
    // to the caller, who decides what to do about it.
    EXPECT_EQ(oHttp.DownloadHttpContent(m_oServer.Address().c_str(), u"redirect", oOut, true,
                                        nullptr, nullptr, &dwCode),
              HTTP_REQ_HTTP_ERROR);
    EXPECT_EQ(dwCode, 302u);
    // Following a redirect back to this server would have added a second request.
    EXPECT_EQ(m_oServer.Requests().size(), 1u);
}

TEST_F(VHttpTest, DirectRequestsBypassTheEnvironmentsProxy)
{
    // The test server stands as the proxy: a request through it arrives with
    // the absolute URL as its target; a direct one to a closed port fails.
    const std::string sProxy = "http://127.0.0.1:" + std::to_string(m_oServer.Port());
    ::setenv("http_proxy", sProxy.c_str(), 1);
    // Nothing listens on this port, so a successful answer for it can come from the proxy alone.
    const std::u16string sClosed = Wide("127.0.0.1:" + std::to_string(loopbackport::FreePort()));
    VHttp oHttp(nullptr, 5000, nullptr);
    ByteBuffer oOut;
    // Both calls run before the variable is removed, and the checks wait until after that, so the
    // proxy setting does not reach later tests in the process. The buffer is shared: the body
    // compared at the end is that of the second, proxied call.
    const HTTP_REQ_STATUS eDirect = oHttp.DownloadHttpContent(sClosed.c_str(), u"page", oOut, true);
    const HTTP_REQ_STATUS eProxied =
        oHttp.DownloadHttpContent(sClosed.c_str(), u"page", oOut, false);
    ::unsetenv("http_proxy");
    EXPECT_EQ(eDirect, HTTP_REQ_FAILED);
    EXPECT_EQ(eProxied, HTTP_REQ_SUCCESS);
    // The server answers with the target it received. The absolute URL in the body therefore shows
    // that the request was made in the form used towards a proxy, where a direct one would carry
    // "/page" alone.
    EXPECT_EQ(AsText(oOut), "http://" + std::string(sClosed.begin(), sClosed.end()) + "/page");
}

TEST_F(VHttpTest, QueriesAreEncodedAndNeverChangeTheHost)
{
    // In "x?v=%41%zz%4" the escape %41 has two hex digits and stays, while the '%' of "%zz" and
    // that of the final "%4" become %25, giving "%41%25zz%254". Carriage return and line feed
    // become %0D%0A, so the text behind them stays in the target and cannot start a header line.
    // "//evil.test/x" arrives with a single slash and so does not read as a host.
    static const struct
    {
        const char16_t* pszQuery;
        const char* pszTarget;  // as the server must receive it
    } s_aCases[] = {
        {u"get-jobs?a=1&b=x,y:z", "/get-jobs?a=1&b=x,y:z"},
        {u"a b#c\\d", "/a%20b%23c%5Cd"},
        {u"x?v=\u00e9", "/x?v=%C3%A9"},
        {u"x?v=%41%zz%4", "/x?v=%41%25zz%254"},
        {u"@evil.test/x", "/@evil.test/x"},
        {u"//evil.test/x", "/evil.test/x"},
        {u"x\r\nHost: evil.test", "/x%0D%0AHost:%20evil.test"},
        {u"", "/"},
    };
    VHttp oHttp(nullptr, 5000, nullptr);
    const std::string sHost = "Host: 127.0.0.1:" + std::to_string(m_oServer.Port());
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszTarget);
        ByteBuffer oOut;
        ASSERT_EQ(
            oHttp.DownloadHttpContent(m_oServer.Address().c_str(), oCase.pszQuery, oOut, true),
            HTTP_REQ_SUCCESS);
        // The record grows with each row; the last element is the request just made, and the
        // assertion guards back() against an empty list.
        const auto voRequests = m_oServer.Requests();
        ASSERT_FALSE(voRequests.empty());
        EXPECT_EQ(voRequests.back().sTarget, oCase.pszTarget);
        EXPECT_NE(voRequests.back().sHeaders.find(sHost), std::string::npos);
        // "evil" may appear in the target, where it is plain path text, but in none of the
        // headers.
        EXPECT_EQ(voRequests.back().sHeaders.find("evil"), std::string::npos);
    }
}

TEST_F(VHttpTest, CredentialsAreSentOnlyWhenTheDeviceAsks)
{
    static const struct
    {
        const char16_t* pszUser;
        const char16_t* pszPassword;
        HTTP_REQ_STATUS eStatus;
    } s_aCases[] = {
        {u"user", u"pw", HTTP_REQ_SUCCESS},
        {u"user", u"wrong", HTTP_REQ_ACCESS_DENIED},
        {nullptr, nullptr, HTTP_REQ_ACCESS_DENIED},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(static_cast<int>(oCase.eStatus));
        // A new client for each row, so that nothing from the row with the right password can help
        // the later ones.
        VHttp oHttp(nullptr, 5000, nullptr);
        ByteBuffer oOut;
        // The server is shared by the rows, so the length of its record before the call is the
        // index of this row's first request. The ASSERT_GT below makes sure that this index
        // exists.
        const std::size_t nBefore = m_oServer.Requests().size();
        EXPECT_EQ(oHttp.DownloadHttpContent(m_oServer.Address().c_str(), u"auth", oOut, true,
                                            oCase.pszUser, oCase.pszPassword),
                  oCase.eStatus);
        EXPECT_EQ(AsText(oOut), oCase.eStatus == HTTP_REQ_SUCCESS ? "secret" : "");
        const auto voRequests = m_oServer.Requests();
        ASSERT_GT(voRequests.size(), nBefore);
        // The first request carries no credentials: they go only to a 401.
        EXPECT_EQ(voRequests[nBefore].sHeaders.find("Authorization"), std::string::npos);
    }
}

TEST_F(VHttpTest, BodiesOverTheBoundAreRefused)
{
    // The bound is inclusive: a body of exactly 16 * 1024 * 1024 = 16777216 bytes is delivered
    // whole. Both larger answers must leave an empty buffer, not the part that had arrived by
    // then.
    static const struct
    {
        const char16_t* pszQuery;
        HTTP_REQ_STATUS eStatus;
        std::size_t cbBody;
    } s_aCases[] = {
        {u"exact", HTTP_REQ_SUCCESS, VHttp::s_cbMaxDownload},
        {u"big-announced", HTTP_REQ_TOO_LARGE, 0},
        {u"big-streamed", HTTP_REQ_TOO_LARGE, 0},
    };
    // Ties the server's body size to the client's bound. If one changed without the other, the
    // "exact" row would no longer test the edge.
    static_assert(VHttp::s_cbMaxDownload == TestHttpServer::s_cbBound);
    // A longer time-out than in the other tests, so that a slow machine moving megabytes does not
    // end in HTTP_REQ_FAILED.
    VHttp oHttp(nullptr, 60000, nullptr);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.cbBody);
        ByteBuffer oOut;
        EXPECT_EQ(
            oHttp.DownloadHttpContent(m_oServer.Address().c_str(), oCase.pszQuery, oOut, true),
            oCase.eStatus);
        EXPECT_EQ(oOut.size(), oCase.cbBody);
    }
}

TEST_F(VHttpTest, SettingTheStopEventEndsARunningDownload)
{
    // The two kinds differ in what a successful wait does: it takes the signal from an auto-reset
    // event but not from a manual-reset one. The auto-reset round therefore shows that the client
    // does not use up the signal it has seen.
    for (const bool bManualReset : {true, false})
    {
        SCOPED_TRACE(bManualReset);
        HANDLE hStop = platform::CreateEvent(bManualReset, false, u"");
        ASSERT_NE(hStop, nullptr);
        // No time limit: only the stop event can end the stalled answer.
        VHttp oHttp(hStop, INFINITE, nullptr);
        std::thread oStopper(
            [hStop]
            {
                // Gives the download time to start, so that the event is met during the transfer.
                // Set before the start, it would yield the same status by the path that
                // AStopEventSetBeforehandSendsNothing covers.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                platform::SetEvent(hStop);
            });
        ByteBuffer oOut;
        EXPECT_EQ(oHttp.DownloadHttpContent(m_oServer.Address().c_str(), u"stall", oOut, true),
                  HTTP_REQ_CANCELLED);
        // Must come before CloseEvent, since the thread still uses the handle, and before the end
        // of the scope, since destroying a joinable std::thread ends the process.
        oStopper.join();
        EXPECT_TRUE(oOut.empty());
        // The other waiters of the stop event still see it.
        EXPECT_EQ(platform::WaitForEvents(1, &hStop, 0), WAIT_OBJECT_0);
        platform::CloseEvent(hStop);
    }
}

TEST_F(VHttpTest, AStopEventSetBeforehandSendsNothing)
{
    // The second argument creates the event already signalled, so the client meets it before any
    // traffic.
    HANDLE hStop = platform::CreateEvent(true, true, u"");
    ASSERT_NE(hStop, nullptr);
    VHttp oHttp(hStop, 5000, nullptr);
    ByteBuffer oOut;
    EXPECT_EQ(oHttp.DownloadHttpContent(m_oServer.Address().c_str(), u"ok.xml", oOut, true),
              HTTP_REQ_CANCELLED);
    // The full-URL call must look at the event too. It returns only a bool, so the empty record
    // below is what shows that it sent nothing.
    const std::u16string sUrl =
        Wide("http://127.0.0.1:" + std::to_string(m_oServer.Port())) + u"/ok.xml";
    EXPECT_FALSE(oHttp.DownloadHttpContentToByteBufferUsingFullURL(sUrl.c_str(), false, nullptr,
                                                                   nullptr, 0, oOut));
    EXPECT_TRUE(m_oServer.Requests().empty());
    platform::CloseEvent(hStop);
}

TEST_F(VHttpTest, UnansweredAndUnreachableDevicesFail)
{
    // With a limit of 300 ms and no stop event, the stalled answer ends by time-out, which counts
    // as HTTP_REQ_FAILED and not as cancelled.
    VHttp oShort(nullptr, 300, nullptr);
    ByteBuffer oOut;
    EXPECT_EQ(oShort.DownloadHttpContent(m_oServer.Address().c_str(), u"stall", oOut, true),
              HTTP_REQ_FAILED);
    EXPECT_TRUE(oOut.empty());
    const std::u16string sClosed = Wide("127.0.0.1:" + std::to_string(loopbackport::FreePort()));
    EXPECT_EQ(oShort.DownloadHttpContent(sClosed.c_str(), u"ok.xml", oOut, true), HTTP_REQ_FAILED);
}

TEST_F(VHttpTest, StallLimitsEndADownloadWithoutAnOverallLimit)
{
    VHttp oHttp(nullptr, INFINITE, nullptr);
    // At most 500 ms to connect, and an end after 1000 ms, one whole second, with fewer than one
    // byte a second. As the overall limit is INFINITE and there is no stop event, these bounds
    // alone keep the test from hanging.
    oHttp.SetStallLimits(500, 1000);
    ByteBuffer oOut;
    // The steady clock does not jump when the system time is set. The 10 seconds allowed are far
    // above the one-second stall window, which leaves room for a busy machine.
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_EQ(oHttp.DownloadHttpContent(m_oServer.Address().c_str(), u"stall", oOut, true),
              HTTP_REQ_FAILED);
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(10));
    // An answer that comes at once still arrives.
    EXPECT_EQ(oHttp.DownloadHttpContent(m_oServer.Address().c_str(), u"ok.xml", oOut, true),
              HTTP_REQ_SUCCESS);
    const std::u16string sClosed = Wide("127.0.0.1:" + std::to_string(loopbackport::FreePort()));
    EXPECT_EQ(oHttp.DownloadHttpContent(sClosed.c_str(), u"ok.xml", oOut, true), HTTP_REQ_FAILED);
}

TEST_F(VHttpTest, FullUrlsOfOtherSchemesAreRefused)
{
    const std::string sBase = "http://127.0.0.1:" + std::to_string(m_oServer.Port());
    // The rows with "/ok.xml" differ only in the protocol, so the refusals come from that
    // argument: HTTPS_ONLY rejects an http URL, and 7, which is no ProtocolEnum value, is rejected
    // and not treated as PROTOCOL_AS_URL.
    static const struct
    {
        const char* pszUrl;  // after the server's base when it starts with '/'
        DWORD dwProtocol;
        bool bResult;
        const char* pszBody;
    } s_aCases[] = {
        {"/ok.xml", VHttp::PROTOCOL_AS_URL, true, "<ok/>"},
        {"/missing", VHttp::PROTOCOL_AS_URL, false, ""},
        {"/ok.xml", VHttp::PROTOCOL_HTTPS_ONLY, false, ""},
        {"/ok.xml", 7, false, ""},
        {"file:///etc/hostname", VHttp::PROTOCOL_AS_URL, false, ""},
        {"ftp://127.0.0.1/x", VHttp::PROTOCOL_AS_URL, false, ""},
        {"dict://127.0.0.1/x", VHttp::PROTOCOL_AS_URL, false, ""},
        {"http:///x", VHttp::PROTOCOL_AS_URL, false, ""},
        {"not a url", VHttp::PROTOCOL_AS_URL, false, ""},
    };
    // Direct, so that a proxy named by the environment stays out of the way.
    VHttp oHttp(nullptr, 5000, nullptr);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszUrl);
        const std::string sUrl = oCase.pszUrl[0] == '/' ? sBase + oCase.pszUrl : oCase.pszUrl;
        // Starts with two bytes in it, so a refusal that forgot to empty the buffer would show.
        ByteBuffer oOut(2, 1);
        EXPECT_EQ(oHttp.DownloadHttpContentToByteBufferUsingFullURL(
                      Wide(sUrl).c_str(), true, nullptr, nullptr, oCase.dwProtocol, oOut),
                  oCase.bResult);
        EXPECT_EQ(AsText(oOut), oCase.pszBody);
    }
}

TEST(VHttpTlsTest, TheNamedAuthoritiesAloneVouchForAServer)
{
    const fixtureprinter::TestCertificateAuthority oAuthority;
    fixtureprinter::TestHttpsServer oServer(oAuthority);
    // Its certificate comes from the same authority but names elsewhere.test, while the test
    // connects to 127.0.0.1. Trust in the issuer is thus given, and only the host name check can
    // refuse it.
    fixtureprinter::TestHttpsServer oElsewhere(oAuthority, "DNS:elsewhere.test");
    TestHttpServer oPlain;
    // The target both of the redirect and of the "plain http" row, so one look at this server's
    // record at the end covers both.
    const std::string sPlain = "http://127.0.0.1:" + std::to_string(oPlain.Port()) + "/ok.xml";
    oServer.SetRoute("/tohttp", fixtureprinter::Route{302, "", 0, "", sPlain});
    std::filesystem::path oBundle;
    // Maps the same Windows path that the rows hand to the client, so the certificate is written
    // where the client will look for it.
    ASSERT_EQ(platform::MapWindowsPath(u"C:\\ProgramData\\Trust\\ca.pem", oBundle), 0);
    oAuthority.WriteCertificate(oBundle);
    const std::string sServer = "https://127.0.0.1:" + std::to_string(oServer.Port());
    const std::string sElsewhere = "https://127.0.0.1:" + std::to_string(oElsewhere.Port());
    static const char16_t* const s_pszTrusted = u"C:\\ProgramData\\Trust\\ca.pem";
    // Not static, unlike the other tables, because the URLs hold ports that are known only once
    // the servers run.
    const struct
    {
        const char* pszCase;
        // Null selects the system's store, which does not know the authority made for this test,
        // so the otherwise good server is refused.
        const char16_t* pszBundle;
        std::string sUrl;
        DWORD dwProtocol;
        bool bResult;
    } aoCases[] = {
        {"trusted", s_pszTrusted, sServer + "/ok.xml", VHttp::PROTOCOL_HTTPS_ONLY, true},
        {"the system's store", nullptr, sServer + "/ok.xml", VHttp::PROTOCOL_HTTPS_ONLY, false},
        {"a file that is missing", u"C:\\ProgramData\\Trust\\none.pem", sServer + "/ok.xml",
         VHttp::PROTOCOL_HTTPS_ONLY, false},
        {"a path that does not map", u"relative.pem", sServer + "/ok.xml",
         VHttp::PROTOCOL_HTTPS_ONLY, false},
        {"another host's certificate", s_pszTrusted, sElsewhere + "/ok.xml",
         VHttp::PROTOCOL_HTTPS_ONLY, false},
        {"a redirect to plain http", s_pszTrusted, sServer + "/tohttp", VHttp::PROTOCOL_HTTPS_ONLY,
         false},
        {"plain http", s_pszTrusted, sPlain, VHttp::PROTOCOL_HTTPS_ONLY, false},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszCase);
        // A new client for each row keeps the authorities of one row from vouching for the server
        // in the next.
        VHttp oHttp(nullptr, 5000, nullptr);
        oHttp.SetCertificateAuthorities(o.pszBundle);
        ByteBuffer oOut;
        EXPECT_EQ(oHttp.DownloadHttpContentToByteBufferUsingFullURL(
                      Wide(o.sUrl).c_str(), true, nullptr, nullptr, o.dwProtocol, oOut),
                  o.bResult);
        EXPECT_EQ(AsText(oOut), o.bResult ? "<ok/>" : "");
    }
    EXPECT_TRUE(oPlain.Requests().empty());
    EXPECT_TRUE(oElsewhere.Requests().empty()) << "the handshake ended before any request";
}

TEST_F(VHttpTest, FileDownloadsReplaceTheFileOnlyOnSuccess)
{
    std::filesystem::path oFolder;
    ASSERT_EQ(platform::MapWindowsPath(u"C:\\ProgramData\\Packs", oFolder), ERROR_SUCCESS);
    // The client needs an existing folder and does not create one, as the last check of this test
    // shows.
    std::filesystem::create_directories(oFolder);
    // A file that is missing reads as "", which differs from "<ok/>", so the comparisons below
    // also catch a file that was deleted.
    const auto ReadFile = [](const std::filesystem::path& oPath)
    {
        std::ifstream oIn(oPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oIn), {});
    };
    const std::string sBase = "http://127.0.0.1:" + std::to_string(m_oServer.Port());
    const char16_t* pszFile = u"C:\\ProgramData\\Packs\\pack.cab";
    VHttp oHttp(nullptr, 60000, nullptr);

    // Puts the file in place; the failing downloads that follow must leave this content untouched.
    EXPECT_TRUE(oHttp.DownloadHttpContentToFileUsingFullURL(Wide(sBase + "/ok.xml").c_str(),
                                                            pszFile, true, nullptr, nullptr, 0));
    EXPECT_EQ(ReadFile(oFolder / "pack.cab"), "<ok/>");

    // One answer outside 2xx and two bodies over the size bound. All three aim at the file that
    // already exists.
    for (const char* pszPath : {"/missing", "/big-streamed", "/big-announced"})
    {
        SCOPED_TRACE(pszPath);
        EXPECT_FALSE(oHttp.DownloadHttpContentToFileUsingFullURL(
            Wide(sBase + pszPath).c_str(), pszFile, true, nullptr, nullptr, 0));
        EXPECT_EQ(ReadFile(oFolder / "pack.cab"), "<ok/>");
    }
    // No temporary file is left behind.
    int nFiles = 0;
    // Counts every entry of the folder, so a leftover temporary file of any name would raise the
    // number above the one for pack.cab.
    for ([[maybe_unused]] const auto& oEntry : std::filesystem::directory_iterator(oFolder))
        ++nFiles;
    EXPECT_EQ(nFiles, 1);

    // A path without a drive does not map below the machine root and is refused, even though the
    // URL is good.
    EXPECT_FALSE(oHttp.DownloadHttpContentToFileUsingFullURL(
        Wide(sBase + "/ok.xml").c_str(), u"relative\\pack.cab", false, nullptr, nullptr, 0));
    EXPECT_FALSE(oHttp.DownloadHttpContentToFileUsingFullURL(
        Wide(sBase + "/ok.xml").c_str(), u"C:\\ProgramData\\NoSuchFolder\\pack.cab", false, nullptr,
        nullptr, 0));
}

// The decoding that a device applies to an underscore-encoded parameter.
std::string UnderscoreDecode(const std::string& sText)
{
    std::string sOut;
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        // Needs two characters after the underscore: in "_20" the index 0 + 2 is below the length
        // 3, while a cut-off "_2" is copied as it stands.
        if (sText[i] == '_' && i + 2 < sText.size())
        {
            sOut += static_cast<char>(std::stoi(sText.substr(i + 1, 2), nullptr, 16));
            // Steps over the two digits; the loop's own increment steps over the underscore.
            i += 2;
        }
        else
        {
            sOut += sText[i];
        }
    }
    return sOut;
}

TEST(VHttpEncodingTest, ParametersAreUnderscoreEncoded)
{
    // The underscore introduces an escape, so it must itself be encoded: "a_b" becomes "a_5Fb",
    // which cannot be confused with other input. The four-byte UTF-8 character takes two UTF-16
    // units and must be encoded as one character; each half alone would give other bytes.
    static const struct
    {
        const char* pszUtf8;
        const char* pszEncoded;
    } s_aCases[] = {
        {"", ""},
        {"Abc-1.2~z", "Abc-1.2~z"},
        {"John Smith", "John_20Smith"},
        {"DOMAIN\\user", "DOMAIN_5Cuser"},
        {"a_b", "a_5Fb"},
        {"a&b=c?d#e%f/g+h", "a_26b_3Dc_3Fd_23e_25f_2Fg_2Bh"},
        {"\xC3\xA9", "_C3_A9"},
        {"\xF0\x9F\x96\xA8", "_F0_9F_96_A8"},
        {"en-us", "en-us"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszUtf8);
        CVString sText = CVString::FromUtf8(oCase.pszUtf8);
        VHttp::UnderscoreEncodeStringForUseAsUrlParameter(sText);
        EXPECT_EQ(sText.ToUtf8(), oCase.pszEncoded);
        // Decoding must give back the input, which shows that the encoding loses nothing.
        EXPECT_EQ(UnderscoreDecode(sText.ToUtf8()), oCase.pszUtf8);
    }
}

}  // namespace
