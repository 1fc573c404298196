// TCPMonPort and LocalPort over the print system's ports.
#include "environment/tcpmonport.h"

#include "platform/printsystem/printsystem.h"

#include <algorithm>
#include <cstring>

namespace
{

// Cuts a text that is too long rather than overrunning the record: a 70-character name keeps 63
// characters in the 64-element sztPortName.
template <std::size_t N>
void CopyText(WCHAR (&sz)[N], const CVString& s)
{
    const std::size_t cch = std::min<std::size_t>(static_cast<std::size_t>(s.GetLength()), N - 1);
    std::memcpy(sz, static_cast<const char16_t*>(s), cch * 2);
    // The copy counts characters and brings no terminator with it, yet the getters read the field
    // up to its first zero.
    sz[cch] = 0;
}

// Folds an empty name and a refused open into INVALID_HANDLE_VALUE, so both OpenPort methods have
// one failure value; an open handle belongs to the caller.
HANDLE OpenChannel(const CVString& sPortName)
{
    HANDLE h = nullptr;
    if (sPortName.IsEmpty() ||
        platform::OpenPrinter(CVString(u",XcvPort ") + sPortName, &h, nullptr) != ERROR_SUCCESS)
        return INVALID_HANDLE_VALUE;
    return h;
}

}  // namespace

TCPMonPort::TCPMonPort()
{
    // Zeroing makes every text empty, so AddTCPPort refuses a record built by this constructor
    // alone.
    std::memset(&m_oData, 0, sizeof m_oData);
    m_oData.dwVersion = 1;
    m_oData.dwProtocol = s_dwProtocolRaw;
    m_oData.cbSize = sizeof m_oData;
}

TCPMonPort::TCPMonPort(const CVString& sPortName, const CVString& sAddress, DWORD dwPortNumber)
    : TCPMonPort()
{
    CopyText(m_oData.sztPortName, sPortName);
    CopyText(m_oData.sztHostAddress, sAddress);
    m_oData.dwPortNumber = dwPortNumber;
    m_dwPortType = platform::PORT_TYPE_WRITE | platform::PORT_TYPE_NET_ATTACHED;
}

bool TCPMonPort::AddTCPPort()
{
    const CVString sName = GetPortName(), sAddress = GetPortAddress();
    if (sName.IsEmpty() || sAddress.IsEmpty())
        return false;
    // An address of digits and dots is an IP address, anything else a host name.
    bool fIp = true;
    for (int i = 0; i < sAddress.GetLength(); ++i)
        fIp = fIp && ((sAddress[i] >= u'0' && sAddress[i] <= u'9') || sAddress[i] == u'.');
    const CVString sNumber = CVString::Format(u"%lu", m_oData.dwPortNumber);
    const CVString sProtocol = CVString::Format(u"%lu", m_oData.dwProtocol);
    return platform::AddPortWithValues(
               u"Standard TCP/IP Port", sName,
               {{fIp ? u"IPAddress" : u"HostName", std::u16string(sAddress)},
                {u"PortNumber", std::u16string(sNumber)},
                {u"Protocol", std::u16string(sProtocol)}}) == ERROR_SUCCESS;
}

HANDLE TCPMonPort::OpenPort() const
{
    return OpenChannel(GetPortName());
}

bool LocalPort::AddLocalPort()
{
    return !m_sPortName.IsEmpty() &&
           platform::AddPortWithValues(u"Local Port", m_sPortName, {}) == ERROR_SUCCESS;
}

HANDLE LocalPort::OpenPort() const
{
    return OpenChannel(m_sPortName);
}
