// The port numbers of the device readers, from the printer port's configuration.
#include "deviceinterface/deviceendpoints.h"

#include "platform/printsystem/printsystem.h"

#include <cstring>

namespace
{

// A value of the port's configuration channel; empty when it is missing.
CVString ChannelText(HANDLE hXcv, const char16_t* pszName)
{
    WCHAR szText[64] = {};
    DWORD cbNeeded = 0;
    DWORD dwStatus = 0;
    // The size offered is one character short of the zeroed buffer, so even a text that fills it
    // stays terminated.
    const DWORD dw = platform::XcvData(hXcv, pszName, nullptr, 0, reinterpret_cast<BYTE*>(szText),
                                       sizeof szText - sizeof(WCHAR), &cbNeeded, &dwStatus);
    // The call and the port report their results separately, and a failure of either counts as a
    // missing value.
    if (dw != ERROR_SUCCESS || dwStatus != ERROR_SUCCESS)
        return CVString();
    return CVString(szText);
}

}  // namespace

DeviceEndpoints::DeviceEndpoints(const CVString& sPortName) : m_sHost(sPortName)
{
    // The host is already the port name here, and each early return leaves it so, along with the
    // default numbers.
    if (sPortName.IsEmpty())
        return;
    HANDLE hXcv = nullptr;
    if (platform::OpenPrinter(CVString(u",XcvPort ") + sPortName, &hXcv, nullptr) !=
            ERROR_SUCCESS ||
        hXcv == nullptr)
        return;
    // 0 stands for a missing or unusable text, so the default is overwritten by valid numbers
    // only.
    if (const DWORD dw = ParsePortNumber(ChannelText(hXcv, s_pszSnmpPortValue)))
        m_dwSnmpPort = dw;
    if (const DWORD dw = ParsePortNumber(ChannelText(hXcv, s_pszHttpPortValue)))
        m_dwHttpPort = dw;
    // The first non-empty value wins, which puts the address before the name.
    for (const char16_t* pszHostValue : {u"IPAddress", u"HostName"})
    {
        const CVString sHost = ChannelText(hXcv, pszHostValue);
        if (!sHost.IsEmpty())
        {
            m_sHost = sHost;
            break;
        }
    }
    platform::ClosePrinter(hXcv);
}

CVString DeviceEndpoints::SnmpAddress(const CVString& sHost) const
{
    return WithPort(sHost, m_dwSnmpPort, s_dwDefaultSnmpPort);
}

CVString DeviceEndpoints::HttpAuthority(const CVString& sHost) const
{
    // An IPv6 address needs its brackets in a URL even without a port.
    CVString sBracketed = sHost;
    // Host names and IPv4 addresses hold no colon, so a colon marks IPv6. The empty test must come
    // before `sHost[0]`.
    if (!sHost.IsEmpty() && sHost[0] != u'[' && sHost.Find(u':') >= 0)
        sBracketed = CVString(u"[") + sHost + u"]";
    // `WithPort` sees the leading bracket and adds no second pair: "::1" becomes "[::1]", then
    // "[::1]:8080" for port 8080.
    return WithPort(sBracketed, m_dwHttpPort, s_dwDefaultHttpPort);
}

CVString DeviceEndpoints::WithPort(const CVString& sHost, DWORD dwPort, DWORD dwDefault)
{
    if (dwPort == dwDefault || sHost.IsEmpty())
        return sHost;
    CVString sBracketed = sHost;
    if (sHost[0] != u'[' && sHost.Find(u':') >= 0)
        sBracketed = CVString(u"[") + sHost + u"]";
    return CVString::Format(u"%s:%u", sBracketed.GetString(), dwPort);
}

DWORD DeviceEndpoints::ParsePortNumber(const CVString& sText)
{
    const int iLength = sText.GetLength();
    // Five digits are enough for 65535 and keep the sum at 99999 or less, so it cannot overflow.
    // Leading zeros count: "00080" gives 80, "000080" gives 0.
    if (iLength == 0 || iLength > 5)
        return 0;
    DWORD dwValue = 0;
    for (int i = 0; i < iLength; ++i)
    {
        if (sText[i] < u'0' || sText[i] > u'9')
            return 0;
        dwValue = dwValue * 10 + static_cast<DWORD>(sText[i] - u'0');
    }
    return dwValue >= 1 && dwValue <= 65535 ? dwValue : 0;
}
