// Tests of the port records: adding TCP/IP and local ports to the print
// system, opening their configuration channels, and the address found
// through a TCP/IP port.
#include "environment/tcpmonport.h"

#include "environment/printer.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{

std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

/// A value of a port as the port monitor's configuration channel answers it;
/// nullopt when the port lacks it or the channel does not open.
std::optional<std::u16string> MonitorValue(const char16_t* pszPort, const char16_t* pszValue)
{
    HANDLE hXcv = nullptr;
    const std::u16string sChannel = std::u16string(u",XcvPort ") + pszPort;
    if (platform::OpenPrinter(sChannel.c_str(), &hXcv, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    WCHAR sz[128] = {};
    DWORD cb = 0, dwStatus = 0;
    const DWORD dwResult = platform::XcvData(
        hXcv, pszValue, nullptr, 0, reinterpret_cast<BYTE*>(sz), sizeof sz, &cb, &dwStatus);
    platform::ClosePrinter(hXcv);
    if (dwResult != ERROR_SUCCESS || dwStatus != ERROR_SUCCESS)
        return std::nullopt;
    return std::u16string(sz);
}

/// The monitor that the print system lists the port under; empty when it
/// lists no such port.
std::u16string MonitorOf(const char16_t* pszPort)
{
    DWORD cbNeeded = 0, cReturned = 0;
    platform::EnumPorts(nullptr, 2, nullptr, 0, &cbNeeded, &cReturned);
    std::vector<BYTE> vb(cbNeeded);
    if (platform::EnumPorts(nullptr, 2, vb.data(), cbNeeded, &cbNeeded, &cReturned) != 0)
        return u"";
    const auto* poPorts = reinterpret_cast<const platform::PORT_INFO_2W*>(vb.data());
    for (DWORD i = 0; i < cReturned; ++i)
        if (std::u16string(poPorts[i].pPortName) == pszPort)
            return poPorts[i].pMonitorName;
    return u"";
}

// What the standard TCP/IP port monitor holds for each port added: an address
// of digits and dots as "IPAddress", any other as "HostName" (never both),
// the TCP port as a decimal "PortNumber" (9100, the raw protocol's port, when
// none is given) and the protocol as "Protocol" (1 raw).
TEST(TCPMonPortTest, TheMonitorHoldsEachPortsAddressNumberAndProtocol)
{
    static const struct
    {
        const char16_t* pszPort;
        const char16_t* pszAddress;
        std::optional<DWORD> odwNumber;
        const char16_t* pszAddressValue;  // the value that holds the address
        const char16_t* pszOtherValue;    // the one that stays absent
        const char16_t* pszNumber;
    } s_aCases[] = {
        {u"IP_192.0.2.7", u"192.0.2.7", std::nullopt, u"IPAddress", u"HostName", u"9100"},
        {u"Named", u"printer.example", 515, u"HostName", u"IPAddress", u"515"},
        {u"IP_10.1.2.3_9101", u"10.1.2.3", 9101, u"IPAddress", u"HostName", u"9101"},
        {u"Dashed", u"prn-3f", 65535, u"HostName", u"IPAddress", u"65535"},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(CVString(o.pszPort).ToUtf8());
        const CVString sPort(o.pszPort), sAddress(o.pszAddress);
        const TCPMonPort oPort =
            o.odwNumber ? TCPMonPort(sPort, sAddress, *o.odwNumber) : TCPMonPort(sPort, sAddress);
        EXPECT_EQ(oPort.OpenPort(), INVALID_HANDLE_VALUE) << "not added yet";
        EXPECT_EQ(MonitorOf(o.pszPort), u"");
        TCPMonPort oAdded = oPort;  // a copy adds the same port
        ASSERT_TRUE(oAdded.AddTCPPort());
        EXPECT_EQ(MonitorOf(o.pszPort), u"Standard TCP/IP Port");
        EXPECT_EQ(MonitorValue(o.pszPort, o.pszAddressValue), std::u16string(o.pszAddress));
        EXPECT_EQ(MonitorValue(o.pszPort, o.pszOtherValue), std::nullopt);
        EXPECT_EQ(MonitorValue(o.pszPort, u"PortNumber"), std::u16string(o.pszNumber));
        EXPECT_EQ(MonitorValue(o.pszPort, u"Protocol"), u"1");
        HANDLE hXcv = oPort.OpenPort();
        EXPECT_NE(hXcv, INVALID_HANDLE_VALUE);
        if (hXcv != INVALID_HANDLE_VALUE)
            platform::ClosePrinter(hXcv);
    }
}

TEST(TCPMonPortTest, APortWithoutNameOrAddressIsNeverAdded)
{
    EXPECT_FALSE(TCPMonPort(CVString(u"EMPTY"), CVString()).AddTCPPort());
    EXPECT_FALSE(TCPMonPort(CVString(), CVString(u"192.0.2.8")).AddTCPPort());
    EXPECT_FALSE(TCPMonPort().AddTCPPort());
    EXPECT_EQ(MonitorOf(u"EMPTY"), u"");
}

TEST(TCPMonPortTest, APrinterOnAPortOfAHostNameFindsThatHost)
{
    ASSERT_TRUE(TCPMonPort(CVString(u"Named"), CVString(u"printer.example"), 515).AddTCPPort());
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
"Data File"="d.gpd"
"Configuration File"="d.dll"
[printer "Networked"]
"Driver"="D"
"Port"="Named"
)"));
    Printer oPrinter(u"Networked", false);
    CVString sAddress, sKind;
    ASSERT_TRUE(oPrinter.GetPrinterIPOrHostFromPort(oPrinter.GetPrinterHandle(), sAddress, sKind));
    EXPECT_EQ(Text(sAddress), u"printer.example");
    EXPECT_EQ(Text(sKind), u"Standard TCP/IP Port");
}

TEST(TCPMonPortTest, AWsdPortAnswersTheHostItsDeviceAnnounced)
{
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "W"]
"Driver"="w.dll"
"Data File"="w.gpd"
"Configuration File"="w.dll"
[wsddevice "urn:uuid:0d1c5a70-0000-4000-8000-00000000a001"]
"XAddrs"="soap.udp://239.255.255.250:3702 http://10.9.8.7:5357/0d1c5a70"
[port "WSD Port" "WSD-0d1c5a70"]
"DeviceID"="urn:uuid:0d1c5a70-0000-4000-8000-00000000a001"
[port "WSD Port" "WSD-unknown"]
"DeviceID"="urn:uuid:ffffffff-0000-4000-8000-00000000a001"
[port "WSD Port" "WSD-named"]
"HostName"="mfp.example"
"DeviceID"="urn:uuid:0d1c5a70-0000-4000-8000-00000000a001"
)"));
    static const struct
    {
        const char* pszPort;
        bool fFound;
        const char16_t* pszAddress;
    } s_aCases[] = {
        {"WSD-0d1c5a70", true, u"10.9.8.7"},  // the device's host, not the multicast one
        {"WSD-unknown", false, u""},          // a device the monitor never found
        {"WSD-named", true, u"mfp.example"},  // the port's own host name comes first
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszPort);
        ASSERT_NO_FATAL_FAILURE(
            seedtest::Seed(std::string("[printer \"Wsd\"]\n\"Driver\"=\"W\"\n") + "\"Port\"=\"" +
                           oCase.pszPort + "\"\n"));
        Printer oPrinter(u"Wsd", false);
        CVString sAddress, sKind;
        EXPECT_EQ(oPrinter.GetPrinterIPOrHostFromPort(oPrinter.GetPrinterHandle(), sAddress, sKind),
                  oCase.fFound);
        EXPECT_EQ(Text(sAddress), oCase.pszAddress);
    }
}

TEST(LocalPortTest, LocalPortsAreAddedOnce)
{
    LocalPort oPort(CVString(u"C:\\Output\\print.prn"));
    ASSERT_TRUE(oPort.AddLocalPort());
    HANDLE h = oPort.OpenPort();
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    platform::ClosePrinter(h);
    EXPECT_TRUE(LocalPort(CVString(u"FILE:")).AddLocalPort()) << "a built-in local port";
    EXPECT_FALSE(LocalPort().AddLocalPort());
    ASSERT_TRUE(TCPMonPort(CVString(u"Taken"), CVString(u"10.0.0.1")).AddTCPPort());
    EXPECT_FALSE(LocalPort(CVString(u"Taken")).AddLocalPort()) << "another monitor's port";
}

}  // namespace
