// The fixture printer's web server: a small HTTP/1.1 server on loopback. One
// thread accepts, one thread per connection answers by a table of targets
// (the tests' own routes first, then the fixed paths below), and every
// request's target and headers are kept, exactly as sent, for the tests to
// look at. A connection's thread is joined once it has ended, so that a
// server that lives for a whole fuzz run does not keep the stacks of every
// connection it ever served. A connection's bytes go through a channel: the
// socket itself, or the TLS session that the HTTPS server of
// httpsserver_testsupport.h opens on it.
#pragma once

#include "support/loopbackport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fixtureprinter
{

/// One request as the server received it.
struct ReceivedRequest
{
    std::string sTarget;   ///< the request line's target, as sent
    std::string sHeaders;  ///< every header line, lower-cased names kept as sent
};

/// One answer of the route table.
struct Route
{
    int iStatus = 200;
    std::string sBody;
    int iDelayMs = 0;            ///< before the answer; cut short when the server stops
    std::string sAuthorization;  ///< when not empty, the "Authorization" value wanted, else 401
    std::string sLocation;       ///< when not empty, sent as the "Location" header
};

/// How the bytes of one connection travel.
class Channel
{
public:
    virtual ~Channel() = default;
    /// Up to `cb` bytes into `pb`: how many arrived, 0 or less once the
    /// connection has ended.
    virtual long Receive(char* pb, std::size_t cb) = 0;
    /// False when the connection has ended.
    virtual bool Send(const char* pb, std::size_t cb) = 0;
};

/// The socket itself.
class PlainChannel final : public Channel
{
public:
    explicit PlainChannel(int iSocket) : m_iSocket(iSocket) {}
    long Receive(char* pb, std::size_t cb) override
    {
        return static_cast<long>(::recv(m_iSocket, pb, cb, 0));
    }
    bool Send(const char* pb, std::size_t cb) override
    {
        while (cb > 0)
        {
            const ssize_t n = ::send(m_iSocket, pb, cb, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            pb += n;
            cb -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_iSocket;
};

/// Opens the channel of a connection on its socket, on the connection's own
/// thread; null ends the connection at once (a failed handshake). The socket
/// stays the server's to close.
using ChannelMaker = std::function<std::unique_ptr<Channel>(int iSocket)>;

/// Paths the server answers without a route:
///   /ok.xml            200, "<ok/>"
///   /missing           404
///   /error             500
///   /auth              200 "secret" with "Authorization: Basic dXNlcjpwdw==" (user:pw), else 401
///   /exact             200, exactly 16 MiB of 'x' with a Content-Length
///   /big-announced     200, Content-Length of 16 MiB + 1 (the body follows)
///   /big-streamed      200, 16 MiB + 1 bytes, no Content-Length, ended by closing
///   /stall             200 headers, then nothing until the server stops
///   /redirect          302 to http://evil.test/
///   anything else      200, the request target as the body
class TestHttpServer
{
public:
    static constexpr std::size_t s_cbBound = std::size_t{16} * 1024 * 1024;

    /// Listens on 127.0.0.1, or on ::1 with `bIPv6`, at a free port; each
    /// connection through the channel `fnChannel` makes (none: the socket).
    explicit TestHttpServer(bool bIPv6 = false, ChannelMaker fnChannel = {})
        : m_bIPv6(bIPv6), m_fnChannel(std::move(fnChannel))
    {
        m_iListen = ::socket(bIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        const int iOn = 1;
        ::setsockopt(m_iListen, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof iOn);
        if (bIPv6)
        {
            sockaddr_in6 oAddress = {};
            oAddress.sin6_family = AF_INET6;
            oAddress.sin6_addr = in6addr_loopback;
            ::bind(m_iListen, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress);
            socklen_t cbAddress = sizeof oAddress;
            ::getsockname(m_iListen, reinterpret_cast<sockaddr*>(&oAddress), &cbAddress);
            m_iPort = ntohs(oAddress.sin6_port);
        }
        else
        {
            m_iPort = loopbackport::BindToLoopback(m_iListen);
        }
        ::listen(m_iListen, 16);
        m_oAcceptThread = std::thread([this] { AcceptLoop(); });
    }

    ~TestHttpServer()
    {
        m_bStopping = true;
        ::shutdown(m_iListen, SHUT_RDWR);
        ::close(m_iListen);
        m_oAcceptThread.join();
        // Joined outside the lock: a connection still answering takes it to
        // keep its request.
        std::list<Connection> loConnections;
        {
            std::lock_guard<std::mutex> oLock(m_oMutex);
            loConnections.swap(m_loConnections);
        }
        for (Connection& o : loConnections)
            o.oThread.join();
    }

    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return m_iPort; }
    std::u16string Address() const
    {
        const std::string s = (m_bIPv6 ? "[::1]:" : "127.0.0.1:") + std::to_string(m_iPort);
        return std::u16string(s.begin(), s.end());
    }

    /// Answers `sTarget` (exactly as the request line gives it) by `oRoute`,
    /// in place of the route it had.
    void SetRoute(const std::string& sTarget, const Route& oRoute)
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        for (auto& oEntry : m_voRoutes)
            if (oEntry.first == sTarget)
            {
                oEntry.second = oRoute;
                return;
            }
        m_voRoutes.emplace_back(sTarget, oRoute);
    }

    /// From now on no request is kept: a server that lives for a whole fuzz
    /// run would otherwise hold memory for every input past its end, which
    /// the fuzzer's leak check cannot tell from a leak.
    void KeepNoRequests() { m_bKeepRequests = false; }

    /// Waits until every connection has ended, `iMilliseconds` at most; false
    /// when one still runs. A fuzz target waits at the end of each input, so
    /// that no connection's thread still holds memory of the input when the
    /// fuzzer checks it for leaks.
    bool WaitForIdle(int iMilliseconds) const
    {
        for (int iWaited = 0;; iWaited += 2)
        {
            {
                std::lock_guard<std::mutex> oLock(m_oMutex);
                if (std::all_of(m_loConnections.begin(), m_loConnections.end(),
                                [](const Connection& o) { return o.fEnded.load(); }))
                    return true;
            }
            if (iWaited >= iMilliseconds)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::vector<ReceivedRequest> Requests() const
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        return m_voRequests;
    }

private:
    void AcceptLoop()
    {
        while (!m_bStopping)
        {
            const int iSocket = ::accept(m_iListen, nullptr, nullptr);
            if (iSocket < 0)
                return;
            std::lock_guard<std::mutex> oLock(m_oMutex);
            // The connections that have ended are joined (each has only its
            // return left) before a new one starts.
            for (auto it = m_loConnections.begin(); it != m_loConnections.end();)
            {
                if (it->fEnded)
                {
                    it->oThread.join();
                    it = m_loConnections.erase(it);
                }
                else
                {
                    ++it;
                }
            }
            Connection& oConnection = m_loConnections.emplace_back();
            oConnection.oThread = std::thread(
                [this, iSocket, &oConnection]
                {
                    Serve(iSocket);
                    oConnection.fEnded = true;
                });
        }
    }

    static bool SendText(Channel& oChannel, const std::string& s)
    {
        return oChannel.Send(s.data(), s.size());
    }

    static bool SendFiller(Channel& oChannel, std::size_t cb)
    {
        const std::string sChunk(64 * 1024, 'x');
        while (cb > 0)
        {
            const std::size_t n = cb < sChunk.size() ? cb : sChunk.size();
            if (!oChannel.Send(sChunk.data(), n))
                return false;
            cb -= n;
        }
        return true;
    }

    static std::string Response(int iCode, const std::string& sReason, const std::string& sBody,
                                const std::string& sExtra = "")
    {
        return "HTTP/1.1 " + std::to_string(iCode) + " " + sReason +
               "\r\nContent-Length: " + std::to_string(sBody.size()) + "\r\n" + sExtra + "\r\n" +
               sBody;
    }

    // Answers the requests of one connection until the client closes it.
    void Serve(int iSocket)
    {
        std::unique_ptr<Channel> poChannel =
            m_fnChannel ? m_fnChannel(iSocket) : std::make_unique<PlainChannel>(iSocket);
        if (poChannel != nullptr)
            Serve(*poChannel);
        poChannel.reset();
        ::close(iSocket);
    }

    void Serve(Channel& oChannel)
    {
        std::string sData;
        char achBuffer[4096];
        bool bOpen = true;
        while (bOpen && !m_bStopping)
        {
            std::size_t iEnd;
            while ((iEnd = sData.find("\r\n\r\n")) == std::string::npos)
            {
                const long n = oChannel.Receive(achBuffer, sizeof achBuffer);
                if (n <= 0)
                    return;
                sData.append(achBuffer, static_cast<std::size_t>(n));
            }
            const std::string sHead = sData.substr(0, iEnd);
            sData.erase(0, iEnd + 4);
            const std::size_t iLineEnd = sHead.find("\r\n");
            const std::string sLine = sHead.substr(0, iLineEnd);
            const std::size_t iFirst = sLine.find(' ');
            const std::size_t iSecond = sLine.find(' ', iFirst + 1);
            ReceivedRequest oRequest;
            oRequest.sTarget = sLine.substr(iFirst + 1, iSecond - iFirst - 1);
            oRequest.sHeaders = iLineEnd == std::string::npos ? "" : sHead.substr(iLineEnd + 2);
            if (m_bKeepRequests)
            {
                std::lock_guard<std::mutex> oLock(m_oMutex);
                m_voRequests.push_back(oRequest);
            }
            bOpen = Answer(oChannel, oRequest);
        }
    }

    bool FindRoute(const std::string& sTarget, Route& oRoute) const
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        for (auto it = m_voRoutes.rbegin(); it != m_voRoutes.rend(); ++it)
            if (it->first == sTarget)
            {
                oRoute = it->second;
                return true;
            }
        return false;
    }

    // Sends the answer; false when the connection ends with it.
    bool Answer(Channel& oChannel, const ReceivedRequest& oRequest)
    {
        Route oRoute;
        if (FindRoute(oRequest.sTarget, oRoute))
        {
            for (int i = 0; i < oRoute.iDelayMs && !m_bStopping; i += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (m_bStopping)
                return false;
            if (!oRoute.sAuthorization.empty() &&
                oRequest.sHeaders.find("Authorization: " + oRoute.sAuthorization + "\r\n") ==
                    std::string::npos &&
                !oRequest.sHeaders.ends_with("Authorization: " + oRoute.sAuthorization))
                return SendText(oChannel,
                                Response(401, "Unauthorized", "",
                                         "WWW-Authenticate: Basic realm=\"printer\"\r\n"));
            return SendText(oChannel, Response(oRoute.iStatus, "Status", oRoute.sBody,
                                               oRoute.sLocation.empty()
                                                   ? std::string()
                                                   : "Location: " + oRoute.sLocation + "\r\n"));
        }
        const std::string& sPath = oRequest.sTarget;
        if (sPath == "/ok.xml")
            return SendText(oChannel, Response(200, "OK", "<ok/>"));
        if (sPath == "/missing")
            return SendText(oChannel, Response(404, "Not Found", "no"));
        if (sPath == "/error")
            return SendText(oChannel, Response(500, "Internal Server Error", "bad"));
        if (sPath == "/auth")
        {
            if (oRequest.sHeaders.find("Authorization: Basic dXNlcjpwdw==") != std::string::npos)
                return SendText(oChannel, Response(200, "OK", "secret"));
            return SendText(oChannel, Response(401, "Unauthorized", "",
                                               "WWW-Authenticate: Basic realm=\"printer\"\r\n"));
        }
        if (sPath == "/exact" || sPath == "/big-announced")
        {
            const std::size_t cb = sPath == "/exact" ? s_cbBound : s_cbBound + 1;
            SendText(oChannel,
                     "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(cb) + "\r\n\r\n");
            return SendFiller(oChannel, cb);
        }
        if (sPath == "/big-streamed")
        {
            SendText(oChannel, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            SendFiller(oChannel, s_cbBound + 1);
            return false;
        }
        if (sPath == "/redirect")
            return SendText(oChannel,
                            Response(302, "Found", "", "Location: http://evil.test/\r\n"));
        if (sPath == "/stall")
        {
            SendText(oChannel, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
            while (!m_bStopping)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return false;
        }
        return SendText(oChannel, Response(200, "OK", sPath));
    }

    bool m_bIPv6;
    ChannelMaker m_fnChannel;
    int m_iListen = -1;
    int m_iPort = 0;
    std::atomic<bool> m_bStopping{false};
    std::atomic<bool> m_bKeepRequests{true};
    std::thread m_oAcceptThread;
    mutable std::mutex m_oMutex;
    struct Connection
    {
        std::thread oThread;
        std::atomic<bool> fEnded{false};
    };
    std::list<Connection> m_loConnections;  ///< a list: each thread holds its own entry
    std::vector<ReceivedRequest> m_voRequests;
    std::vector<std::pair<std::string, Route>> m_voRoutes;
};

}  // namespace fixtureprinter
