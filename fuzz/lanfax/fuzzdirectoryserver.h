// A directory server of a fuzz process on a loopback port: it accepts the
// binds (SASL ones refused, so that clients bind anonymously) and answers
// every search from the current input:
//   count      one byte, the entries (0 to 15)
//   entries    each: a length byte and the entry's name, an attribute count
//              byte (0 to 7), then per attribute a name byte (0 to 3 the
//              target's own attribute names, 4 and up a length byte and a
//              name of that many bytes), a value count byte (0 to 3) and
//              each value as a length byte and its bytes
//   result     one byte: even answers success, odd "size limit exceeded"
// Once the input is used up the searches find nothing.
#pragma once

#include "fuzzsupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qdfuzz
{

using Bytes = std::vector<std::uint8_t>;

inline Bytes Element(std::uint8_t uiTag, const Bytes& vbContents)
{
    Bytes vb{uiTag};
    const std::size_t cb = vbContents.size();
    if (cb < 0x80)
        vb.push_back(static_cast<std::uint8_t>(cb));
    else
    {
        vb.push_back(0x83);
        vb.push_back(static_cast<std::uint8_t>(cb >> 16));
        vb.push_back(static_cast<std::uint8_t>(cb >> 8));
        vb.push_back(static_cast<std::uint8_t>(cb));
    }
    vb.insert(vb.end(), vbContents.begin(), vbContents.end());
    return vb;
}

inline void Append(Bytes& vb, const Bytes& vbMore)
{
    vb.insert(vb.end(), vbMore.begin(), vbMore.end());
}

inline Bytes Result(std::uint8_t uiTag, const Bytes& vbId, std::uint8_t uiCode)
{
    Bytes vbResult = Element(0x0A, {uiCode});
    Append(vbResult, Element(0x04, {}));
    Append(vbResult, Element(0x04, {}));
    Bytes vbMessage = Element(0x02, vbId);
    Append(vbMessage, Element(uiTag, vbResult));
    return Element(0x30, vbMessage);
}

/// A directory server on a loopback port answering from the input; the
/// attribute name bytes 0 to 3 give `asAttributes`' names.
class DirectoryServer
{
public:
    explicit DirectoryServer(std::vector<std::string> vsAttributes)
        : m_vsAttributes(std::move(vsAttributes))
    {
        m_iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in oAddress{};
        oAddress.sin_family = AF_INET;
        oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t cbAddress = sizeof oAddress;
        qdfuzz::Check(
            m_iSocket >= 0 &&
            ::bind(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress) == 0 &&
            ::listen(m_iSocket, 8) == 0 &&
            ::getsockname(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), &cbAddress) == 0);
        m_iPort = ntohs(oAddress.sin_port);
        std::thread([this] { Serve(); }).detach();
    }

    int Port() const { return m_iPort; }

    /// A copy of the input, and how many entries it has answered so far.
    void SetInput(const std::uint8_t* pb, std::size_t cb)
    {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        m_vbInput.assign(pb, pb + cb);
        m_uAt = 0;
        m_nAnswered = 0;
    }
    std::size_t Answered()
    {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        return m_nAnswered;
    }

private:
    [[noreturn]] void Serve()
    {
        for (;;)
        {
            const int iClient = ::accept(m_iSocket, nullptr, nullptr);
            if (iClient < 0)
                continue;
            // Each connection on its own thread: a client may hold one
            // connection open while it opens the next.
            std::thread(
                [this, iClient]
                {
                    Talk(iClient);
                    ::close(iClient);
                })
                .detach();
        }
    }

    static bool ReadAll(int iSocket, std::uint8_t* pb, std::size_t cb)
    {
        while (cb > 0)
        {
            const ssize_t n = ::recv(iSocket, pb, cb, 0);
            if (n <= 0)
                return false;
            pb += n;
            cb -= static_cast<std::size_t>(n);
        }
        return true;
    }

    static void SendAll(int iSocket, const Bytes& vb)
    {
        std::size_t uAt = 0;
        while (uAt < vb.size())
        {
            const ssize_t n = ::send(iSocket, vb.data() + uAt, vb.size() - uAt, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            uAt += static_cast<std::size_t>(n);
        }
    }

    // One connection: each message read whole, answered by its operation.
    void Talk(int iClient)
    {
        for (;;)
        {
            std::uint8_t abHead[2];
            if (!ReadAll(iClient, abHead, 2) || abHead[0] != 0x30)
                return;
            std::size_t cb = abHead[1];
            if ((cb & 0x80) != 0)
            {
                const std::size_t cbLength = cb & 0x7F;
                std::uint8_t abLength[4];
                if (cbLength == 0 || cbLength > 4 || !ReadAll(iClient, abLength, cbLength))
                    return;
                cb = 0;
                for (std::size_t i = 0; i < cbLength; ++i)
                    cb = (cb << 8) | abLength[i];
            }
            if (cb > 1 << 20)
                return;
            Bytes vbMessage(cb);
            if (!ReadAll(iClient, vbMessage.data(), cb) || cb < 3 || vbMessage[0] != 0x02)
                return;
            const std::size_t cbId = vbMessage[1];
            if (cbId == 0 || cbId > 4 || cb < 2 + cbId + 1)
                return;
            const Bytes vbId(vbMessage.begin() + 2,
                             vbMessage.begin() + 2 + static_cast<std::ptrdiff_t>(cbId));
            const std::uint8_t uiOperation = vbMessage[2 + cbId];
            const bool fSimpleBind =
                uiOperation == 0x60 &&
                std::find(vbMessage.begin(), vbMessage.end(), 0x80) != vbMessage.end() &&
                std::find(vbMessage.begin(), vbMessage.end(), 0xA3) == vbMessage.end();
            if (uiOperation == 0x60)  // bind: simple accepted, SASL refused
                SendAll(iClient, Result(0x61, vbId, fSimpleBind ? 0 : 49));
            else if (uiOperation == 0x63)  // search
                SendAll(iClient, Search(vbId));
            else if (uiOperation == 0x77)  // extended (StartTLS): not offered
                SendAll(iClient, Result(0x78, vbId, 2));
            else if (uiOperation == 0x42)  // unbind
                return;
        }
    }

    std::uint8_t Take() { return m_uAt < m_vbInput.size() ? m_vbInput[m_uAt++] : 0; }
    Bytes TakeBytes(std::size_t cb)
    {
        cb = std::min(cb, m_vbInput.size() - m_uAt);
        Bytes vb(m_vbInput.begin() + static_cast<std::ptrdiff_t>(m_uAt),
                 m_vbInput.begin() + static_cast<std::ptrdiff_t>(m_uAt + cb));
        m_uAt += cb;
        return vb;
    }

    Bytes Search(const Bytes& vbId)
    {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        Bytes vbOut;
        const std::size_t nEntries = Take() % 16;
        for (std::size_t i = 0; i < nEntries; ++i)
        {
            Bytes vbEntry = Element(0x04, TakeBytes(Take()));
            Bytes vbAttributes;
            const std::size_t nAttributes = Take() % 8;
            for (std::size_t k = 0; k < nAttributes; ++k)
            {
                const std::uint8_t uiName = Take();
                Bytes vbName;
                if (uiName < 4 && uiName < m_vsAttributes.size())
                {
                    const std::string& s = m_vsAttributes[uiName];
                    vbName.assign(s.begin(), s.end());
                }
                else
                    vbName = TakeBytes(Take());
                Bytes vbValues;
                const std::size_t nValues = Take() % 4;
                for (std::size_t v = 0; v < nValues; ++v)
                    Append(vbValues, Element(0x04, TakeBytes(Take())));
                Bytes vbAttribute = Element(0x04, vbName);
                Append(vbAttribute, Element(0x31, vbValues));
                Append(vbAttributes, Element(0x30, vbAttribute));
            }
            Append(vbEntry, Element(0x30, vbAttributes));
            Bytes vbMessage = Element(0x02, vbId);
            Append(vbMessage, Element(0x64, vbEntry));
            Append(vbOut, Element(0x30, vbMessage));
        }
        m_nAnswered += nEntries;
        Append(vbOut, Result(0x65, vbId, (Take() & 1) != 0 ? 4 : 0));
        return vbOut;
    }

    const std::vector<std::string> m_vsAttributes;
    int m_iSocket = -1;
    int m_iPort = 0;
    std::mutex m_oLock;
    Bytes m_vbInput;
    std::size_t m_uAt = 0;
    std::size_t m_nAnswered = 0;
};

}  // namespace qdfuzz
