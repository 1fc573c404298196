// TLS peers are verified: a server with a self-signed certificate (openssl's
// test server, started on a free loopback port) is refused, while openssl's
// own client reaches it.
#include "driverpackage/qdlink/vhttp.h"
#include "support/loopbackport.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

// The fixture makes a throwaway key and self-signed certificate, starts openssl's server with them
// in the background and waits until openssl's client connects. The test then fetches from that
// server with VHttp and expects a failed transfer and an empty buffer. A last client run shows
// that the refusal was not caused by a dead server. The process id file written during set-up is
// what tear-down uses to stop the server.
class TlsToolTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(toolrunner::IsToolInstalled("openssl")) << "openssl is missing";
        m_oFolder = testfolder::FreshFolder("tls");
        const std::string sKey = toolrunner::Quoted(m_oFolder / "server.key");
        const std::string sCert = toolrunner::Quoted(m_oFolder / "server.crt");
        // The key is left unencrypted, so the server starts without a pass phrase. The alternative
        // name holds the address the test connects to, which leaves the missing trust, not a name
        // mismatch, as the ground for refusal.
        ASSERT_EQ(toolrunner::RunTool("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "
                                      "/CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                                      sKey + " -out " + sCert)
                      .iExitCode,
                  0);
        m_iPort = loopbackport::FreePort();
        const std::string sPidFile = toolrunner::Quoted(m_oFolder / "server.pid");
        // The shell returns at once with the exit code of the echo, so a server that fails to
        // start is noticed only by the loop below.
        ASSERT_EQ(toolrunner::RunTool("openssl s_server -quiet -www -accept 127.0.0.1:" +
                                      std::to_string(m_iPort) + " -cert " + sCert + " -key " +
                                      sKey + " </dev/null >/dev/null 2>&1 & echo $! > " + sPidFile)
                      .iExitCode,
                  0);
        // Ready once openssl's own client completes a handshake.
        for (int i = 0; i < 100; ++i)
        {
            // Up to 100 tries with pauses of 50 ms give the server about 5 seconds, plus the run
            // time of the clients.
            if (ClientHandshakes())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "openssl s_server did not start";
    }

    void TearDown() override { toolrunner::StopDaemon(m_oFolder / "server.pid"); }

    bool ClientHandshakes() const
    {
        // The empty input ends the client after the handshake. By default s_client reports an
        // untrusted certificate but carries on, so its exit code tells only whether the server is
        // reachable.
        return toolrunner::RunTool(
                   "openssl s_client -connect 127.0.0.1:" + std::to_string(m_iPort) + " </dev/null")
                   .iExitCode == 0;
    }

    std::filesystem::path m_oFolder;
    int m_iPort = 0;
};

TEST_F(TlsToolTest, AnUntrustedCertificateIsRefused)
{
    const std::string sUrl = "https://127.0.0.1:" + std::to_string(m_iPort) + "/";
    const std::u16string sWide(sUrl.begin(), sUrl.end());
    VHttp oHttp(nullptr, 5000, nullptr);
    ByteBuffer oOut;
    EXPECT_FALSE(oHttp.DownloadHttpContentToByteBufferUsingFullURL(
        sWide.c_str(), true, nullptr, nullptr, VHttp::PROTOCOL_HTTPS_ONLY, oOut));
    // This status, unlike HTTP_REQ_INVALID_ADDRESS, shows that the URL was accepted and the
    // transfer was tried.
    EXPECT_EQ(oHttp.GetLastStatus(), HTTP_REQ_FAILED);
    EXPECT_TRUE(oOut.empty());
    // The server itself was there to answer.
    EXPECT_TRUE(ClientHandshakes());
}

}  // namespace
