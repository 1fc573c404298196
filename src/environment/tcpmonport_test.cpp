// Tests of the port records: adding TCP/IP and local ports to the print
// system, opening their configuration channels, and the address found
// through a TCP/IP port.
#include "environment/tcpmonport.h"

#include "environment/printer.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

TEST(TCPMonPortTest, PortsAreAddedAndOpened)
{
    TCPMonPort oPort(CVString(u"IP_192.0.2.7"), CVString(u"192.0.2.7"));
    EXPECT_EQ(Text(oPort.GetPortName()), u"IP_192.0.2.7");
    EXPECT_EQ(oPort.GetPortData().dwPortNumber, 9100u);
    EXPECT_EQ(oPort.OpenPort(), INVALID_HANDLE_VALUE) << "not added yet";
    ASSERT_TRUE(oPort.AddTCPPort());
    HANDLE hXcv = oPort.OpenPort();
    ASSERT_NE(hXcv, INVALID_HANDLE_VALUE);
    WCHAR sz[64] = {};
    DWORD cb = 0, dwStatus = 0;
    ASSERT_EQ(platform::XcvData(hXcv, u"IPAddress", nullptr, 0, reinterpret_cast<BYTE*>(sz),
                                sizeof sz, &cb, &dwStatus),
              0u);
    EXPECT_EQ(dwStatus, 0u);
    EXPECT_EQ(std::u16string(sz), u"192.0.2.7");
    platform::ClosePrinter(hXcv);

    TCPMonPort oCopy = oPort;
    EXPECT_EQ(Text(oCopy.GetPortAddress()), u"192.0.2.7");
    EXPECT_FALSE(TCPMonPort(CVString(u"EMPTY"), CVString()).AddTCPPort());
    // A host name is kept as one.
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
