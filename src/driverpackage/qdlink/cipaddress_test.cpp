// Address helpers: bracketing IPv6 addresses and checking address forms.
#include "driverpackage/qdlink/cipaddress.h"

#include "utilities/utilitiesdll/cvstring.h"

#include <gtest/gtest.h>

namespace
{

TEST(CIPAddressTest, OnlyBareIPv6AddressesAreBracketed)
{
    static const struct
    {
        const char16_t* pszIn;
        const char16_t* pszOut;
    } s_aCases[] = {
        {u"fe80::1", u"[fe80::1]"},
        {u"::1", u"[::1]"},
        {u"2001:db8::8:800:200c:417a", u"[2001:db8::8:800:200c:417a]"},
        {u"::ffff:192.0.2.1", u"[::ffff:192.0.2.1]"},
        {u"fe80::1%eth0", u"[fe80::1%eth0]"},
        {u"[fe80::1]", u"[fe80::1]"},
        {u"192.0.2.1", u"192.0.2.1"},
        {u"192.0.2.1:8080", u"192.0.2.1:8080"},
        {u"printer.example.test", u"printer.example.test"},
        {u"IP_192.0.2.1", u"IP_192.0.2.1"},
        {u"", u""},
        {u"1:2:3", u"1:2:3"},
        {u" ::1", u" ::1"},
    };
    for (const auto& oCase : s_aCases)
    {
        CVString sText(oCase.pszIn);
        SCOPED_TRACE(sText.ToUtf8());
        CIPAddress::WrapIPv6URLIfNeeded(sText);
        EXPECT_EQ(sText, CVString(oCase.pszOut));
    }
}

TEST(CIPAddressTest, AddressFormsAreCheckedPerVersion)
{
    constexpr DWORD V4 = CIPAddress::IP_VERSION_4;
    constexpr DWORD V6 = CIPAddress::IP_VERSION_6;
    constexpr DWORD ANY = CIPAddress::IP_VERSION_ANY;
    static const struct
    {
        const char16_t* pszAddress;
        DWORD dwVersion;
        bool bAllowPort;
        bool bValid;
    } s_aCases[] = {
        {u"192.0.2.1", V4, false, true},
        {u"192.0.2.1", V6, false, false},
        {u"192.0.2.1", ANY, false, true},
        {u"255.255.255.255", ANY, false, true},
        {u"256.0.0.1", ANY, false, false},
        {u"192.0.2", ANY, false, false},
        {u"192.0.2.1.5", ANY, false, false},
        {u"192.000.2.1", ANY, false, false},
        {u"0x7f.0.0.1", ANY, false, false},
        {u"192.0.2.1:631", ANY, false, false},
        {u"192.0.2.1:631", ANY, true, true},
        {u"192.0.2.1:99999", ANY, true, false},
        {u"::1", V6, false, true},
        {u"::1", V4, false, false},
        {u"[::1]", ANY, false, true},
        {u"[::1]:631", ANY, false, false},
        {u"[::1]:631", ANY, true, true},
        {u"[::1]:631", V4, true, false},
        {u"fe80::1%eth0", ANY, false, true},
        {u"fe80::1%", ANY, false, false},
        {u"fe80::1%abcdefghijklmno", ANY, false, true},
        {u"fe80::1%abcdefghijklmnop", ANY, false, false},
        {u"fe80::1%eth0/x", ANY, false, false},
        {u"2001:db8::g", ANY, false, false},
        {u"1:2:3:4:5:6:7:8:9", ANY, false, false},
        {u"[::1", ANY, false, false},
        {u"printer.example.test", ANY, true, false},
        {u"", ANY, false, false},
        {u" 192.0.2.1", ANY, false, false},
        {u"192.0.2.1", 9, false, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszAddress).ToUtf8() + " version " +
                     std::to_string(oCase.dwVersion) + (oCase.bAllowPort ? " port" : ""));
        EXPECT_EQ(CIPAddress::ValidateIPFormat(oCase.pszAddress, oCase.dwVersion, oCase.bAllowPort),
                  oCase.bValid);
    }
    EXPECT_FALSE(CIPAddress::ValidateIPFormat(nullptr, ANY, true));
}

TEST(CIPAddressTest, AWrappedAddressStillValidates)
{
    for (const char16_t* pszAddress : {u"fe80::1", u"192.0.2.1", u"::ffff:192.0.2.1"})
    {
        CVString sText(pszAddress);
        SCOPED_TRACE(sText.ToUtf8());
        CIPAddress::WrapIPv6URLIfNeeded(sText);
        EXPECT_TRUE(CIPAddress::ValidateIPFormat(sText, CIPAddress::IP_VERSION_ANY, false));
    }
}

}  // namespace
