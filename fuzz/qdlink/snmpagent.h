// An SNMP agent of the fuzz process on a loopback port, which answers every
// request from the current input, read as a sequence of answers:
//   error status  one byte: a multiple of 4 answers no error, any other the
//                 byte itself
//   count         one byte, the number of variables answered (0 to 7), in
//                 any relation to the number asked
//   variables     each: a name byte (0 the name asked, 1 the name asked with
//                 one more arc of the next byte, 2 a name of the next byte's
//                 count of raw bytes, 3 the name asked with a smaller last
//                 arc), then a type byte (any tag), a length byte and that
//                 many bytes of value
// Once the input is used up the agent answers "no such name". The agent's
// own BER is well formed; what it carries is the input's.
#pragma once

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
#include <vector>

namespace qdfuzz
{

using SnmpBytes = std::vector<std::uint8_t>;

/// One element of BER: its tag and its contents.
struct Tlv
{
    std::uint8_t uiTag = 0;
    const std::uint8_t* pb = nullptr;
    std::size_t cb = 0;
};

inline bool ReadTlv(const std::uint8_t*& pb, const std::uint8_t* pbEnd, Tlv& o)
{
    if (pbEnd - pb < 2)
        return false;
    o.uiTag = *pb++;
    std::size_t cb = *pb++;
    if ((cb & 0x80) != 0)
    {
        const std::size_t cbLength = cb & 0x7F;
        if (cbLength == 0 || cbLength > 2 || static_cast<std::size_t>(pbEnd - pb) < cbLength)
            return false;
        cb = 0;
        for (std::size_t i = 0; i < cbLength; ++i)
            cb = (cb << 8) | *pb++;
    }
    if (static_cast<std::size_t>(pbEnd - pb) < cb)
        return false;
    o.pb = pb;
    o.cb = cb;
    pb += cb;
    return true;
}

inline SnmpBytes Element(std::uint8_t uiTag, const SnmpBytes& vbContents)
{
    SnmpBytes vb{uiTag};
    const std::size_t cb = vbContents.size();
    if (cb < 0x80)
        vb.push_back(static_cast<std::uint8_t>(cb));
    else
    {
        vb.push_back(0x82);
        vb.push_back(static_cast<std::uint8_t>(cb >> 8));
        vb.push_back(static_cast<std::uint8_t>(cb));
    }
    vb.insert(vb.end(), vbContents.begin(), vbContents.end());
    return vb;
}

inline void Append(SnmpBytes& vb, const SnmpBytes& vbMore)
{
    vb.insert(vb.end(), vbMore.begin(), vbMore.end());
}

/// What the agent needs of a request: its version, community, request
/// identifier (as sent) and the names of its variables (as sent).
struct Request
{
    SnmpBytes vbVersion;
    SnmpBytes vbCommunity;
    SnmpBytes vbId;
    std::vector<SnmpBytes> vvbNames;
};

inline bool ParseRequest(const std::uint8_t* pb, std::size_t cb, Request& o)
{
    const std::uint8_t* const pbEnd = pb + cb;
    Tlv oMessage, oVersion, oCommunity, oPdu, oId, oStatus, oIndex, oList;
    if (!ReadTlv(pb, pbEnd, oMessage) || oMessage.uiTag != 0x30)
        return false;
    pb = oMessage.pb;
    const std::uint8_t* const pbMessageEnd = oMessage.pb + oMessage.cb;
    if (!ReadTlv(pb, pbMessageEnd, oVersion) || !ReadTlv(pb, pbMessageEnd, oCommunity) ||
        !ReadTlv(pb, pbMessageEnd, oPdu))
        return false;
    pb = oPdu.pb;
    const std::uint8_t* const pbPduEnd = oPdu.pb + oPdu.cb;
    if (!ReadTlv(pb, pbPduEnd, oId) || !ReadTlv(pb, pbPduEnd, oStatus) ||
        !ReadTlv(pb, pbPduEnd, oIndex) || !ReadTlv(pb, pbPduEnd, oList))
        return false;
    o.vbVersion.assign(oVersion.pb, oVersion.pb + oVersion.cb);
    o.vbCommunity.assign(oCommunity.pb, oCommunity.pb + oCommunity.cb);
    o.vbId.assign(oId.pb, oId.pb + oId.cb);
    pb = oList.pb;
    const std::uint8_t* const pbListEnd = oList.pb + oList.cb;
    while (pb < pbListEnd)
    {
        Tlv oBinding, oName;
        if (!ReadTlv(pb, pbListEnd, oBinding))
            return false;
        const std::uint8_t* pbBinding = oBinding.pb;
        if (!ReadTlv(pbBinding, oBinding.pb + oBinding.cb, oName) || oName.uiTag != 0x06)
            return false;
        o.vvbNames.emplace_back(oName.pb, oName.pb + oName.cb);
    }
    return !o.vvbNames.empty();
}

/// The agent: one socket, one thread (never stopped: it lives as long as the
/// process), answers from the current input.
class SnmpAgent
{
public:
    SnmpAgent()
    {
        m_iSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in oAddress{};
        oAddress.sin_family = AF_INET;
        oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t cbAddress = sizeof oAddress;
        if (m_iSocket < 0 ||
            ::bind(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress) != 0 ||
            ::getsockname(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), &cbAddress) != 0)
            std::abort();
        m_iPort = ntohs(oAddress.sin_port);
        const std::string sAddress = "127.0.0.1:" + std::to_string(ntohs(oAddress.sin_port));
        m_sAddress.assign(sAddress.begin(), sAddress.end());
        std::thread([this] { Serve(); }).detach();
    }

    /// "127.0.0.1:<port>", and the port alone.
    const std::u16string& Address() const { return m_sAddress; }
    int Port() const { return m_iPort; }

    /// A copy of the input: a late request (a retry after its time-out) may
    /// still be answered after the input's run.
    void SetInput(const std::uint8_t* pb, std::size_t cb)
    {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        m_vbInput.assign(pb, pb + cb);
        m_pb = m_vbInput.data();
        m_cb = m_vbInput.size();
    }

private:
    [[noreturn]] void Serve()
    {
        std::vector<std::uint8_t> vbIn(65536);
        for (;;)
        {
            sockaddr_in oPeer{};
            socklen_t cbPeer = sizeof oPeer;
            const ssize_t cb = ::recvfrom(m_iSocket, vbIn.data(), vbIn.size(), 0,
                                          reinterpret_cast<sockaddr*>(&oPeer), &cbPeer);
            Request oRequest;
            if (cb <= 0 || !ParseRequest(vbIn.data(), static_cast<std::size_t>(cb), oRequest))
                continue;
            const SnmpBytes vbAnswer = Answer(oRequest);
            ::sendto(m_iSocket, vbAnswer.data(), vbAnswer.size(), 0,
                     reinterpret_cast<sockaddr*>(&oPeer), cbPeer);
        }
    }

    std::uint8_t Take()
    {
        if (m_cb == 0)
            return 0;
        --m_cb;
        return *m_pb++;
    }

    SnmpBytes Answer(const Request& oRequest)
    {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        SnmpBytes vbBindings;
        std::uint8_t uiStatus = 2;  // no such name, once the input is used up
        if (m_cb != 0)
        {
            const std::uint8_t uiByte = Take();
            uiStatus = uiByte % 4 == 0 ? 0 : uiByte;
            const std::size_t nCount = Take() % 8;
            for (std::size_t i = 0; i < nCount; ++i)
            {
                SnmpBytes vbName = oRequest.vvbNames[std::min(i, oRequest.vvbNames.size() - 1)];
                switch (Take() % 4)
                {
                    case 1:
                        vbName.push_back(Take() & 0x7F);
                        break;
                    case 2:
                    {
                        const std::size_t cbName = std::min<std::size_t>(Take() % 32, m_cb);
                        vbName.assign(m_pb, m_pb + cbName);
                        m_pb += cbName;
                        m_cb -= cbName;
                        break;
                    }
                    case 3:
                        if (!vbName.empty() && vbName.back() > 0)
                            vbName.back() = static_cast<std::uint8_t>(vbName.back() - 1);
                        break;
                    default:
                        break;
                }
                const std::uint8_t uiType = Take();
                const std::size_t cbValue = std::min<std::size_t>(Take(), m_cb);
                SnmpBytes vbBinding = Element(0x06, vbName);
                Append(vbBinding, Element(uiType, SnmpBytes(m_pb, m_pb + cbValue)));
                m_pb += cbValue;
                m_cb -= cbValue;
                Append(vbBindings, Element(0x30, vbBinding));
            }
        }
        if (uiStatus != 0 && vbBindings.empty())
            for (const SnmpBytes& vbName : oRequest.vvbNames)
            {
                SnmpBytes vbBinding = Element(0x06, vbName);
                Append(vbBinding, Element(0x05, {}));
                Append(vbBindings, Element(0x30, vbBinding));
            }
        SnmpBytes vbPdu = Element(0x02, oRequest.vbId);
        Append(vbPdu, Element(0x02, {uiStatus}));
        Append(vbPdu, Element(0x02, {static_cast<std::uint8_t>(uiStatus != 0 ? 1 : 0)}));
        Append(vbPdu, Element(0x30, vbBindings));
        SnmpBytes vbMessage = Element(0x02, oRequest.vbVersion);
        Append(vbMessage, Element(0x04, oRequest.vbCommunity));
        Append(vbMessage, Element(0xA2, vbPdu));
        return Element(0x30, vbMessage);
    }

    int m_iSocket = -1;
    int m_iPort = 0;
    std::u16string m_sAddress;
    std::mutex m_oLock;
    SnmpBytes m_vbInput;
    const std::uint8_t* m_pb = nullptr;
    std::size_t m_cb = 0;
};

}  // namespace qdfuzz
