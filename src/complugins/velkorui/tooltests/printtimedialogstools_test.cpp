// The directory-login dialog against slapd: a wrong password keeps it open,
// a right one authenticates, the close box cancels.
#include "complugins/velkorui/printtimedialogs.h"
#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "lanfax/ldapphonebook/ldapphonebook.h"
#include "support/slapdserver.h"

#include <gtest/gtest.h>

namespace printtimedialogs
{
namespace
{

using testsupport::ObservingPresenter;

// One server serves the whole suite. It must be started before the first SetUp, which copies its
// port into the phonebook's settings.
slapdserver::DirectoryServer g_oServer;

// LDIF text in which a blank line ends each entry and a parent comes before its children, because
// a directory refuses an entry whose parent does not exist yet. The mail address and the password
// are the ones the tests type.
std::string DirectoryData()
{
    return "dn: o=Example\nobjectClass: organization\no: Example\n\n"
           "dn: ou=People,o=Example\nobjectClass: organizationalUnit\nou: People\n\n"
           "dn: uid=jsmith,ou=People,o=Example\nobjectClass: inetOrgPerson\nuid: jsmith\n"
           "cn: John Smith\nsn: Smith\nmail: jsmith@example.test\nuserPassword: pw-jsmith\n\n";
}

class LdapLoginDialogToolTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        g_oServer.Start({"o=Example", "", "", DirectoryData()});
        s_hLanguage = platform::LoadLibrary(u"qdlang.dll");
        ASSERT_NE(s_hLanguage, nullptr);
    }
    static void TearDownTestSuite()
    {
        g_oServer.Stop();
        platform::FreeLibrary(s_hLanguage);
    }

    // Each test gets a new fixture object, so credentials left by one dialog cannot reach the next
    // test. The phonebook is a member declared before the login that points to it, so it outlives
    // that pointer.
    void SetUp() override
    {
        LDAPPhonebook::_VLDAPServerData oData = {};
        oData.pszPrimaryIP = u"127.0.0.1";
        oData.dwPrimaryPort = static_cast<DWORD>(g_oServer.m_iPlainPort);
        oData.pszSearchRoot = u"o=Example";
        oData.dwServerType = 1;
        oData.pszLoginNameAttribute = u"uid";
        oData.pszNameAttribute = u"cn";
        oData.pszEmailAttribute = u"mail";
        m_oPhonebook.SetLDAPServerData(&oData);
        m_oLogin.iAuthenticationMode = 1;
        m_oLogin.bPasswordRequired = true;
        m_oLogin.poPhonebook = &m_oPhonebook;
    }

    bool Run()
    {
        return RunLdapLoginDialogThread(nullptr, testsupport::ProgramModule(), s_hLanguage,
                                        CVString(), m_oLogin);
    }
    static std::u16string Text(UINT uiId) { return testsupport::Text(s_hLanguage, uiId); }

    static inline HINSTANCE s_hLanguage = nullptr;
    LDAPPhonebook m_oPhonebook;
    LdapLoginCredentials m_oLogin;
};

TEST_F(LdapLoginDialogToolTest, OkOnlyWhenCompleteAndARightPasswordAuthenticates)
{
    // The first press comes while both fields are still empty and must not end the dialog; only
    // the press after both texts are typed may log in.
    ObservingPresenter oPresenter(
        "1027.1 press\n1027.1021 type jsmith@example.test\n1027.1017 type pw-jsmith\n"
        "1027.1 press\n");
    EXPECT_TRUE(Run());
    EXPECT_FALSE(oPresenter.Shown(1027, IDOK)->bEnabled);  // no address, no password yet
    EXPECT_EQ(std::u16string(m_oLogin.sEmailAddress.GetView()), u"jsmith@example.test");
    EXPECT_TRUE(oPresenter.Boxes().empty());
    EXPECT_EQ(oPresenter.Shown(1027, 1020)->sText, Text(1416));
}

TEST_F(LdapLoginDialogToolTest, AWrongPasswordKeepsTheDialogOpen)
{
    // The address is already in the login when the dialog starts, so only the password is typed.
    // The second attempt works in the same dialog, which shows that the refusal left it usable and
    // added just one message box.
    ObservingPresenter oPresenter(
        "1027.1017 type not-it\n1027.1 press\n"
        "1027.1017 type pw-jsmith\n1027.1 press\n");
    m_oLogin.sEmailAddress = u"jsmith@example.test";
    EXPECT_TRUE(Run());
    EXPECT_TRUE(oPresenter.Shown(1027, IDOK)->bEnabled == false);
    EXPECT_EQ(oPresenter.BoxTexts(), std::vector<std::u16string>{Text(4554)});
    EXPECT_EQ(oPresenter.Boxes()[0].sCaption, Text(4539));
}

TEST_F(LdapLoginDialogToolTest, AWrongPasswordAloneEndsAsACancelWithoutTheLogin)
{
    // The script ends after the refused attempt, with the dialog still open. The run then ends
    // like the close box: box 4542 follows the refusal's 4554, Run answers false and the refused
    // password is not left in the login.
    ObservingPresenter oPresenter("1027.1017 type not-it\n1027.1 press\n");
    m_oLogin.sEmailAddress = u"jsmith@example.test";
    EXPECT_FALSE(Run());
    EXPECT_TRUE(m_oLogin.sPassword.IsEmpty());
    EXPECT_EQ(oPresenter.BoxTexts(), (std::vector<std::u16string>{Text(4554), Text(4542)}));
}

TEST_F(LdapLoginDialogToolTest, TheCloseBoxTakesTheCancelPath)
{
    // A right password is typed but OK is never pressed, so the expected empty password shows that
    // closing does not hand over the typed text.
    ObservingPresenter oPresenter("1027.1017 type pw-jsmith\n1027 close\n");
    m_oLogin.sEmailAddress = u"jsmith@example.test";
    EXPECT_FALSE(Run());
    EXPECT_TRUE(m_oLogin.sPassword.IsEmpty());
    EXPECT_EQ(oPresenter.BoxTexts(), std::vector<std::u16string>{Text(4542)});
    EXPECT_EQ(oPresenter.Boxes()[0].sCaption, Text(4539));
}

}  // namespace
}  // namespace printtimedialogs
