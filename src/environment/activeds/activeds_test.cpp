// The colour-printing group check against a real directory server: slapd,
// with the attributes and classes of the directory the check was made for
// (account names, SIDs, group memberships), users in groups directly, through
// a nested group, in a loop of groups, and in none.
#include "environment/colorprinting.h"
#include "environment/directorygroup.h"
#include "platform/core/text.h"
#include "platform/paths/windowspath.h"
#include "support/slapdserver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

// The directory's own attributes and classes, under a private arc.
constexpr char s_szSchema[] =
    "attributetype ( 1.3.6.1.4.1.55555.1.1 NAME 'sAMAccountName' EQUALITY caseIgnoreMatch "
    "SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )\n"
    "attributetype ( 1.3.6.1.4.1.55555.1.2 NAME 'objectSid' EQUALITY octetStringMatch "
    "SYNTAX 1.3.6.1.4.1.1466.115.121.1.40 SINGLE-VALUE )\n"
    "attributetype ( 1.3.6.1.4.1.55555.1.3 NAME 'memberOf' EQUALITY distinguishedNameMatch "
    "SYNTAX 1.3.6.1.4.1.1466.115.121.1.12 )\n"
    "objectclass ( 1.3.6.1.4.1.55555.2.1 NAME 'user' SUP top AUXILIARY "
    "MAY ( sAMAccountName $ objectSid $ memberOf $ distinguishedName ) )\n"
    "objectclass ( 1.3.6.1.4.1.55555.2.2 NAME 'group' SUP top STRUCTURAL MUST cn "
    "MAY ( sAMAccountName $ objectSid $ memberOf $ member $ distinguishedName ) )\n";

std::string Group(const std::string& sName, const char* pszSid, const std::string& sMemberOf)
{
    const std::string sDn = "cn=" + sName + ",ou=Groups,dc=example,dc=test";
    return "dn: " + sDn + "\nobjectClass: group\ncn: " + sName + "\nsAMAccountName: " + sName +
           "\ndistinguishedName: " + sDn + "\nobjectSid:: " + pszSid + "\n" + sMemberOf + "\n";
}

std::string User(const std::string& sAccount, const std::string& sMemberOf)
{
    const std::string sDn = "cn=" + sAccount + ",ou=Users,dc=example,dc=test";
    return "dn: " + sDn + "\nobjectClass: inetOrgPerson\nobjectClass: user\ncn: " + sAccount +
           "\nsn: " + sAccount + "\nsAMAccountName: " + sAccount + "\ndistinguishedName: " + sDn +
           "\n" + sMemberOf + "\n";
}

std::string MemberOf(const std::string& sGroup)
{
    return "memberOf: cn=" + sGroup + ",ou=Groups,dc=example,dc=test\n";
}

std::string DirectoryData()
{
    std::string s =
        "dn: dc=example,dc=test\nobjectClass: dcObject\nobjectClass: organization\n"
        "dc: example\no: Example\n\n"
        "dn: ou=Users,dc=example,dc=test\nobjectClass: organizationalUnit\nou: Users\n\n"
        "dn: ou=Groups,dc=example,dc=test\nobjectClass: organizationalUnit\nou: Groups\n\n";
    s += Group("ColourPrinters", "AQUAAAAAAAUVAAAAAxS2b76wT4QxMPY1NQgAAA==", "");
    s += Group("Designers", "AQUAAAAAAAUVAAAAAxS2b76wT4QxMPY1NggAAA==", MemberOf("ColourPrinters"));
    s += Group("Accounting", "AQUAAAAAAAUVAAAAAxS2b76wT4QxMPY1NwgAAA==", "");
    s += Group("LoopA", "AQUAAAAAAAUVAAAAAxS2b76wT4QxMPY1OAgAAA==", MemberOf("LoopB"));
    s += Group("LoopB", "AQUAAAAAAAUVAAAAAxS2b76wT4QxMPY1OQgAAA==", MemberOf("LoopA"));
    s += User("jdoe", MemberOf("ColourPrinters"));
    s += User("asmith", MemberOf("Designers"));
    s += User("bnobody", MemberOf("Accounting"));
    s += User("looper", MemberOf("LoopA"));
    // The account of the user the tests run as, for the check of the
    // logged-in user.
    const std::u16string sMe = platform::GetUserName();
    s += User(std::string(sMe.begin(), sMe.end()), MemberOf("Designers"));
    return s;
}

slapdserver::DirectoryServer g_oServer;

class DirectoryGroupToolTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_oServer.Start(
            {"dc=example,dc=test", s_szSchema, "index objectClass eq\n", DirectoryData()});
        // The client's configured server and base, as a machine that belongs
        // to the directory has them; read by the client once, before its
        // first connection.
        ::setenv("LDAPURI", g_oServer.GetPlainUrl().c_str(), 1);
        ::setenv("LDAPBASE", "dc=example,dc=test", 1);
    }
    static void TearDownTestSuite() { g_oServer.Stop(); }

    static CVString Path()
    {
        return CVString(std::u16string_view(platform::Utf8ToUtf16(
            "LDAP://127.0.0.1:" + std::to_string(g_oServer.m_iPlainPort) + "/dc=example,dc=test")));
    }
};

}  // namespace

TEST_F(DirectoryGroupToolTest, MembershipDirectAndThroughGroups)
{
    static const struct
    {
        const char16_t* pszAccount;
        const char16_t* pszGroups;
        bool fNested;
        ADG_RESULT eExpected;
    } s_aCases[] = {
        {u"jdoe", u"ColourPrinters", false, ADG_MEMBER},
        {u"jdoe", u"EXAMPLE\\colourprinters; Accounting", true, ADG_MEMBER},
        {u"asmith", u"ColourPrinters", false, ADG_NOT_MEMBER},
        {u"asmith", u"ColourPrinters", true, ADG_MEMBER},  // through Designers
        {u"bnobody", u"ColourPrinters", true, ADG_NOT_MEMBER},
        {u"looper", u"ColourPrinters", true, ADG_NOT_MEMBER},  // a loop of groups ends
        {u"looper", u"LoopB", true, ADG_MEMBER},
        {u"nobody-at-all", u"ColourPrinters", true, ADG_QUERY_FAILED},  // no such user
        // A name that would widen the filter matches no account.
        {u"*", u"ColourPrinters", false, ADG_NOT_MEMBER},
        {u"jdoe)(sAMAccountName=*", u"ColourPrinters", false, ADG_NOT_MEMBER},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(testing::Message() << std::string(platform::Utf16ToUtf8(oCase.pszAccount))
                                        << " in " << platform::Utf16ToUtf8(oCase.pszGroups));
        CActiveDirectoryServer oServer(Path());
        CActiveDirectoryGroup oGroup(&oServer);
        ASSERT_TRUE(oGroup.SetGroupList(oCase.pszGroups));
        EXPECT_EQ(oGroup.IsUserMember(CVString(oCase.pszAccount), oCase.fNested), oCase.eExpected);
        EXPECT_TRUE(oServer.IsInitialized());
    }
    // The user's name as the directory has it.
    CActiveDirectoryServer oServer(Path());
    CActiveDirectoryGroup oGroup(&oServer);
    ASSERT_TRUE(oGroup.SetGroupList(u"ColourPrinters"));
    ASSERT_EQ(oGroup.IsUserMember(u"jdoe", false), ADG_MEMBER);
    EXPECT_EQ(std::u16string(oGroup.GetPtrToUserDistinguishedName().GetString()),
              u"cn=jdoe,ou=Users,dc=example,dc=test");
}

TEST_F(DirectoryGroupToolTest, BindsAndServersThatFail)
{
    const CVString sAdmin(u"cn=admin,dc=example,dc=test");
    static const struct
    {
        const char* pszName;
        bool fUnreachable;
        const char16_t* pszUser;
        const char16_t* pszPassword;
        ADG_RESULT eExpected;
    } s_aCases[] = {
        {"the administrator's bind", false, u"cn=admin,dc=example,dc=test", u"fixture-only",
         ADG_MEMBER},
        {"a wrong password", false, u"cn=admin,dc=example,dc=test", u"wrong",
         ADG_SERVER_OPEN_FAILED},
        {"a name without a password", false, u"cn=admin,dc=example,dc=test", u"",
         ADG_SERVER_OPEN_FAILED},
        {"a server that is not there", true, nullptr, nullptr, ADG_SERVER_OPEN_FAILED},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        const CVString sPath =
            oCase.fUnreachable
                ? CVString(std::u16string_view(platform::Utf8ToUtf16(
                      "LDAP://127.0.0.1:" + std::to_string(loopbackport::FreePort()) +
                      "/dc=example,dc=test")))
                : Path();
        CActiveDirectoryServer oServer =
            oCase.pszUser ? CActiveDirectoryServer(sPath, oCase.pszUser, oCase.pszPassword)
                          : CActiveDirectoryServer(sPath);
        CActiveDirectoryGroup oGroup(&oServer);
        ASSERT_TRUE(oGroup.SetGroupList(u"ColourPrinters"));
        EXPECT_EQ(oGroup.IsUserMember(u"jdoe", true), oCase.eExpected);
    }
}

TEST_F(DirectoryGroupToolTest, TheLoggedInUserIsAskedOfTheConfiguredDirectory)
{
    // No path: the client's configured server and base.
    SetNetworkAliveProbeForTesting([]() { return true; });
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"ColourPrinters"), VCA_COLOR_AUTHORIZED);
    EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(u"Accounting"), VCA_COLOR_DENIED);
    CActiveDirectoryServer oServer;
    ASSERT_EQ(oServer.Init(), S_OK);
    EXPECT_EQ(std::u16string(oServer.GetPtrToLdapAdsPath().GetString()),
              u"LDAP://dc=example,dc=test");
    SetNetworkAliveProbeForTesting(nullptr);
}

namespace
{

slapdserver::DirectoryServer g_oPlainOnlyServer;

// A directory that speaks no TLS: a bind with a password is never sent to it.
class DirectoryWithoutTlsToolTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        slapdserver::DirectorySetup oSetup{"dc=example,dc=test", s_szSchema,
                                           "index objectClass eq\n", DirectoryData()};
        oSetup.fTls = false;
        g_oPlainOnlyServer.Start(oSetup);
    }
    static void TearDownTestSuite() { g_oPlainOnlyServer.Stop(); }
};

}  // namespace

TEST_F(DirectoryWithoutTlsToolTest, APasswordIsNeverSentWithoutTls)
{
    const CVString sPath(std::u16string_view(platform::Utf8ToUtf16(
        "LDAP://127.0.0.1:" + std::to_string(g_oPlainOnlyServer.m_iPlainPort) +
        "/dc=example,dc=test")));
    // The right password: over TLS it would make jdoe a member (see above);
    // here the bind is refused before it is sent.
    CActiveDirectoryServer oServer(sPath, u"cn=admin,dc=example,dc=test", u"fixture-only");
    CActiveDirectoryGroup oGroup(&oServer);
    ASSERT_TRUE(oGroup.SetGroupList(u"ColourPrinters"));
    EXPECT_EQ(oGroup.IsUserMember(u"jdoe", true), ADG_SERVER_OPEN_FAILED);
    // Without credentials the directory is read anonymously, as before.
    CActiveDirectoryServer oAnonymous(sPath);
    CActiveDirectoryGroup oAnonymousGroup(&oAnonymous);
    ASSERT_TRUE(oAnonymousGroup.SetGroupList(u"ColourPrinters"));
    EXPECT_NE(oAnonymousGroup.IsUserMember(u"jdoe", true), ADG_SERVER_OPEN_FAILED);
}
