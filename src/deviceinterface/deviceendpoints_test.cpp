// The port numbers of the device readers, from the printer port's
// configuration, and the addresses made with them.
#include "deviceinterface/deviceendpoints.h"

#include "platform/printsystem/printsystem.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Gives the checks a string that is compared by content with the literals of the tables.
std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

// Each row is stored as a real port configuration and read back through the constructor, so the
// channel and the number parsing are tested together.
TEST(DeviceEndpointsTest, PortNumbersComeFromThePortConfiguration)
{
    // The rows cover both ends of the range (1 and 65535) and the values just outside it (0 and
    // 65536). The others hold a trailing letter, a leading space, signs, an empty text and nine
    // digits, which are too long whatever their value.
    static const struct
    {
        const char16_t* pszSnmp;  // null: the value is absent
        const char16_t* pszHttp;
        DWORD dwSnmp;
        DWORD dwHttp;
    } s_aCases[] = {
        {nullptr, nullptr, 161, 80},
        {u"40123", u"8080", 40123, 8080},
        {u"65535", u"1", 65535, 1},
        // Texts that are no port number leave the default.
        {u"0", u"65536", 161, 80},
        {u"12a", u" 81", 161, 80},
        {u"-5", u"", 161, 80},
        {u"000161000", u"+80", 161, 80},
    };
    int iPort = 0;
    for (const auto& oCase : s_aCases)
    {
        // The letters a to g give each row a port of its own, so no value of an earlier row can
        // show up in a later one.
        const std::u16string sPort = u"IP_fixture_" + std::u16string(1, u'a' + iPort++);
        SCOPED_TRACE(std::string(sPort.begin(), sPort.end()));
        std::vector<std::pair<std::u16string, std::u16string>> voValues = {
            {u"HostName", u"127.0.0.1"}};
        // A null leaves the value out altogether, whereas the empty text in the "-5" row is stored
        // as a value; both must end in the default.
        if (oCase.pszSnmp)
            voValues.emplace_back(DeviceEndpoints::s_pszSnmpPortValue, oCase.pszSnmp);
        if (oCase.pszHttp)
            voValues.emplace_back(DeviceEndpoints::s_pszHttpPortValue, oCase.pszHttp);
        // Stops the test on failure, because an unregistered port would yield the defaults and let
        // some rows pass for the wrong reason.
        ASSERT_EQ(platform::AddPortWithValues(u"Standard TCP/IP Port", sPort.c_str(), voValues),
                  0u);
        const DeviceEndpoints oEndpoints{CVString(sPort.c_str())};
        EXPECT_EQ(oEndpoints.GetSnmpPort(), oCase.dwSnmp);
        EXPECT_EQ(oEndpoints.GetHttpPort(), oCase.dwHttp);
    }

    // A port the print system does not know, and none at all.
    EXPECT_EQ(DeviceEndpoints(CVString(u"IP_nowhere")).GetSnmpPort(), 161u);
    // An empty name returns from the constructor before a channel is opened.
    EXPECT_EQ(DeviceEndpoints(CVString()).GetHttpPort(), 80u);
}

// The hosts are passed in explicitly, so only the port numbers of the two objects matter here, not
// the host that "IP_moved" was registered with.
TEST(DeviceEndpointsTest, AddressesCarryAPortOnlyWhenItIsNotTheDefault)
{
    ASSERT_EQ(platform::AddPortWithValues(u"Standard TCP/IP Port", u"IP_moved",
                                          {{u"HostName", u"127.0.0.1"},
                                           {DeviceEndpoints::s_pszSnmpPortValue, u"40161"},
                                           {DeviceEndpoints::s_pszHttpPortValue, u"8080"}}),
              0u);
    const DeviceEndpoints oMoved{CVString(u"IP_moved")};
    const DeviceEndpoints oDefault;
    // Bare "::1" shows where the two methods differ: on the default port it stays bare for SNMP
    // but gets brackets for HTTP. "[fe80::1]" must not be bracketed twice, and an empty host must
    // stay empty instead of turning into ":8080".
    static const struct
    {
        const char16_t* pszHost;
        const char16_t* pszSnmpMoved;
        const char16_t* pszHttpMoved;
        const char16_t* pszSnmpDefault;
        const char16_t* pszHttpDefault;
    } s_aCases[] = {
        {u"127.0.0.1", u"127.0.0.1:40161", u"127.0.0.1:8080", u"127.0.0.1", u"127.0.0.1"},
        {u"prn.example", u"prn.example:40161", u"prn.example:8080", u"prn.example", u"prn.example"},
        {u"::1", u"[::1]:40161", u"[::1]:8080", u"::1", u"[::1]"},
        {u"[fe80::1]", u"[fe80::1]:40161", u"[fe80::1]:8080", u"[fe80::1]", u"[fe80::1]"},
        {u"", u"", u"", u"", u""},
    };
    for (const auto& oCase : s_aCases)
    {
        const CVString sHost(oCase.pszHost);
        EXPECT_EQ(Text(oMoved.SnmpAddress(sHost)), oCase.pszSnmpMoved);
        EXPECT_EQ(Text(oMoved.HttpAuthority(sHost)), oCase.pszHttpMoved);
        EXPECT_EQ(Text(oDefault.SnmpAddress(sHost)), oCase.pszSnmpDefault);
        EXPECT_EQ(Text(oDefault.HttpAuthority(sHost)), oCase.pszHttpDefault);
    }
}

TEST(DeviceEndpointsTest, TheHostIsThePortsAddressElseItsName)
{
    // "HostName" is listed first on purpose of the check: the address has to win by the
    // constructor's order of lookup, not by the order of storage.
    ASSERT_EQ(platform::AddPortWithValues(
                  u"Standard TCP/IP Port", u"IP_printer",
                  {{u"HostName", u"printer.example.test"}, {u"IPAddress", u"192.0.2.7"}}),
              0u);
    ASSERT_EQ(platform::AddPortWithValues(u"Standard TCP/IP Port", u"IP_named",
                                          {{u"HostName", u"named.example.test"}}),
              0u);
    EXPECT_EQ(Text(DeviceEndpoints(CVString(u"IP_printer")).GetHost()), u"192.0.2.7");
    EXPECT_EQ(Text(DeviceEndpoints(CVString(u"IP_named")).GetHost()), u"named.example.test");
    // No port of this name was added, so the port name itself has to come back as the host.
    EXPECT_EQ(Text(DeviceEndpoints(CVString(u"10.1.2.3")).GetHost()), u"10.1.2.3");
}

}  // namespace
