// Fuzz target of the SNMP requests' handling of what an agent answers: an
// agent of this process on a loopback port answers every request from the
// input, which is read as a sequence of answers:
//   error status  one byte: a multiple of 4 answers no error, any other the
//                 byte itself
//   count         one byte, the number of variables answered (0 to 7), in
//                 any relation to the number asked
//   variables     each: a name byte (0 the name asked, 1 the name asked with
//                 one more arc of the next byte, 2 a name of the next byte's
//                 count of raw bytes, 3 the name asked with a smaller last
//                 arc), then a type byte (any tag), a length byte and that
//                 many bytes of value
// Once the input is used up the agent answers "no such name". Each input
// runs one get, a get of several objects, a walk of a table and a set;
// whatever the agent answers, every value the requests fill is a text that
// ends within its field.
#include "driverpackage/qdlink/csimpleoidlist.h"
#include "driverpackage/qdlink/csnmptransaction.h"
#include "driverpackage/qdlink/simpleoid.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// One element of BER: its tag and its contents.
struct Tlv
{
    std::uint8_t uiTag = 0;
    const std::uint8_t* pb = nullptr;
    std::size_t cb = 0;
};

bool ReadTlv(const std::uint8_t*& pb, const std::uint8_t* pbEnd, Tlv& o)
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

Bytes Element(std::uint8_t uiTag, const Bytes& vbContents)
{
    Bytes vb{uiTag};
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

void Append(Bytes& vb, const Bytes& vbMore)
{
    vb.insert(vb.end(), vbMore.begin(), vbMore.end());
}

/// What the agent needs of a request: its version, community, request
/// identifier (as sent) and the names of its variables (as sent).
struct Request
{
    Bytes vbVersion;
    Bytes vbCommunity;
    Bytes vbId;
    std::vector<Bytes> vvbNames;
};

bool ParseRequest(const std::uint8_t* pb, std::size_t cb, Request& o)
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

/// The agent: one socket, one thread, answers from the current input.
class Agent
{
public:
    Agent()
    {
        m_iSocket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in oAddress{};
        oAddress.sin_family = AF_INET;
        oAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t cbAddress = sizeof oAddress;
        Check(m_iSocket >= 0 &&
              ::bind(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), sizeof oAddress) == 0 &&
              ::getsockname(m_iSocket, reinterpret_cast<sockaddr*>(&oAddress), &cbAddress) == 0);
        const std::string sAddress = "127.0.0.1:" + std::to_string(ntohs(oAddress.sin_port));
        m_sAddress.assign(sAddress.begin(), sAddress.end());
        std::thread([this] { Serve(); }).detach();
    }

    const std::u16string& Address() const { return m_sAddress; }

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
            const Bytes vbAnswer = Answer(oRequest);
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

    Bytes Answer(const Request& oRequest)
    {
        const std::lock_guard<std::mutex> oGuard(m_oLock);
        Bytes vbBindings;
        std::uint8_t uiStatus = 2;  // no such name, once the input is used up
        if (m_cb != 0)
        {
            const std::uint8_t uiByte = Take();
            uiStatus = uiByte % 4 == 0 ? 0 : uiByte;
            const std::size_t nCount = Take() % 8;
            for (std::size_t i = 0; i < nCount; ++i)
            {
                Bytes vbName = oRequest.vvbNames[std::min(i, oRequest.vvbNames.size() - 1)];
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
                Bytes vbBinding = Element(0x06, vbName);
                Append(vbBinding, Element(uiType, Bytes(m_pb, m_pb + cbValue)));
                m_pb += cbValue;
                m_cb -= cbValue;
                Append(vbBindings, Element(0x30, vbBinding));
            }
        }
        if (uiStatus != 0 && vbBindings.empty())
            for (const Bytes& vbName : oRequest.vvbNames)
            {
                Bytes vbBinding = Element(0x06, vbName);
                Append(vbBinding, Element(0x05, {}));
                Append(vbBindings, Element(0x30, vbBinding));
            }
        Bytes vbPdu = Element(0x02, oRequest.vbId);
        Append(vbPdu, Element(0x02, {uiStatus}));
        Append(vbPdu, Element(0x02, {static_cast<std::uint8_t>(uiStatus != 0 ? 1 : 0)}));
        Append(vbPdu, Element(0x30, vbBindings));
        Bytes vbMessage = Element(0x02, oRequest.vbVersion);
        Append(vbMessage, Element(0x04, oRequest.vbCommunity));
        Append(vbMessage, Element(0xA2, vbPdu));
        return Element(0x30, vbMessage);
    }

    int m_iSocket = -1;
    std::u16string m_sAddress;
    std::mutex m_oLock;
    Bytes m_vbInput;
    const std::uint8_t* m_pb = nullptr;
    std::size_t m_cb = 0;
};

void SetName(SimpleOID& o, const char16_t* pszName)
{
    std::u16string_view s(pszName);
    std::copy(s.begin(), s.end(), o.wszOID);
    o.wszOID[s.size()] = 0;
}

/// The texts of an answered object end within their fields.
void CheckFilled(const SimpleOID& o)
{
    Check(std::find(o.wszOID, o.wszOID + SimpleOID::s_cchOID, 0) != o.wszOID + SimpleOID::s_cchOID);
    Check(std::find(o.wszValue, o.wszValue + SimpleOID::s_cchValue, 0) !=
          o.wszValue + SimpleOID::s_cchValue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    static Agent s_oAgent;
    s_oAgent.SetInput(pbData, nSize);
    const WCHAR* const pszAddress = s_oAgent.Address().c_str();
    CSNMPTransaction oSnmp;
    // An answer the library drops waits for the time-out, and once more.
    oSnmp.SetTimeout(20);

    SimpleOID oOne;
    SetName(oOne, u"1.3.6.1.2.1.1.2.0");
    oSnmp.ExecuteOneOID(pszAddress, oOne);
    CheckFilled(oOne);

    SimpleOID aoSeveral[3];
    SetName(aoSeveral[0], u"1.3.6.1.2.1.25.3.2.1.3.1");
    SetName(aoSeveral[1], u"1.3.6.1.2.1.43.5.1.1.17.1");
    SetName(aoSeveral[2], u".1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1");
    CSimpleOIDList oList(FALSE);
    for (SimpleOID& o : aoSeveral)
        oList.AddItem(&o);
    oSnmp.ExecuteMultOID(pszAddress, oList);
    for (const SimpleOID& o : aoSeveral)
        CheckFilled(o);

    SimpleOID oWalk;
    SetName(oWalk, u"1.3.6.1.2.1.43.11.1.1.9");
    for (int i = 0; i < 16 && oSnmp.ExecuteGetNextOID(pszAddress, nullptr, oWalk); ++i)
        CheckFilled(oWalk);

    oSnmp.SetVersion(CSNMPTransaction::SNMP_V1);
    SimpleOID oSet;
    SetName(oSet, u"1.3.6.1.2.1.43.18.1.1.8.1.1");
    oSet.dwValueType = SIMPLEOID_TYPE_INTEGER;
    oSet.lIntValue = 4;
    oSnmp.ExecuteSetOneOID(pszAddress, oSet);
    CheckFilled(oSet);
    return 0;
}
