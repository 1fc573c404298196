// The directory phonebook against a real directory server: slapd, started on
// loopback with a plain and a TLS listener and a small directory.
#include "environment/user.h"
#include "lanfax/ldapphonebook/ldapphonebook.h"
#include "platform/core/text.h"
#include "platform/paths/windowspath.h"
#include "platform/windows/messagewindow.h"
#include "support/loopbackport.h"
#include "support/slapdserver.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

// Builds one LDIF record. The attributes must end with a line break, so that the one added here
// makes the blank line that separates records.
std::string Entry(const std::string& sDn, const std::string& sAttributes)
{
    return "dn: " + sDn + "\n" + sAttributes + "\n";
}

// The name also serves as sn, because inetOrgPerson requires a surname.
std::string Person(const std::string& sCn, const std::string& sAttributes)
{
    return Entry("cn=" + sCn + ",ou=People,o=Example",
                 "objectClass: inetOrgPerson\ncn: " + sCn + "\nsn: " + sCn + "\n" + sAttributes);
}

// The directory the tests search: people with and without fax numbers and
// names, names long and short, a thousand and one bulk entries, and users to
// authenticate.
std::string DirectoryData()
{
    std::ostringstream oData;
    // The containers come first, because an LDAP entry needs a parent that already exists.
    oData << Entry("o=Example", "objectClass: organization\no: Example\n");
    oData << Entry("ou=People,o=Example", "objectClass: organizationalUnit\nou: People\n");
    oData << Entry("ou=Aliases,o=Example", "objectClass: organizationalUnit\nou: Aliases\n");
    oData << Entry("ou=Bulk,o=Example", "objectClass: organizationalUnit\nou: Bulk\n");
    // Of these eleven, 4, 8 and 11 get no fax number, which leaves the eight that the search for
    // "Person" is expected to return.
    for (int i = 1; i <= 11; ++i)
    {
        const std::string sNumber = (i < 10 ? "0" : "") + std::to_string(i);
        // NOLINTBEGIN(performance-inefficient-string-concatenation): a fixture, once a person
        std::string sAttributes = "displayName: Person " + sNumber + "\nmail: p" + sNumber +
                                  "@example.test\ntelephoneNumber: +1 555 01" + sNumber + "\n";
        // NOLINTEND(performance-inefficient-string-concatenation)
        if (i != 4 && i != 8 && i != 11)  // three lack a fax number
            sAttributes += "facsimileTelephoneNumber: +1 555 02" + sNumber + "\n";
        oData << Person("p" + sNumber, sAttributes);
    }
    // 37 characters with blanks and 30 without, so removing the blanks is enough to make this name
    // fit.
    oData << Person("long",
                    "displayName: Longname With Six Blanks In It To Cut\n"
                    "facsimileTelephoneNumber: 1\n");
    // 32 characters, one more than the 31 that the test expects to be kept.
    oData << Person("exact",
                    "displayName: Exactly thirty two characters lo\n"
                    "facsimileTelephoneNumber: 2\n");
    // This name and the next contain characters that have a meaning in LDAP filters.
    oData << Person("paren", "displayName: Paren (test)\nfacsimileTelephoneNumber: 3\n");
    oData << Person("star", "displayName: Star*Name\nfacsimileTelephoneNumber: 4\n");
    // 1001 entries are one more than the limit of 1000 results, so a search for all of them has to
    // be cut.
    for (int i = 0; i < 1001; ++i)
    {
        oData << Entry("cn=bulk" + std::to_string(i) + ",ou=Bulk,o=Example",
                       "objectClass: inetOrgPerson\ncn: bulk" + std::to_string(i) +
                           "\nsn: b\ndisplayName: Bulk " + std::to_string(i) +
                           "\nfacsimileTelephoneNumber: 9" + std::to_string(i) + "\n");
    }
    // Users: jsmith binds by the entry's own name; alice's entry has no
    // password, her account lies under the name that the entry's uid, ou
    // and o compose.
    oData << Entry("uid=jsmith,ou=People,o=Example",
                   "objectClass: inetOrgPerson\nuid: jsmith\ncn: John Smith\nsn: Smith\n"
                   "mail: jsmith@example.test\nuserPassword: pw-jsmith\n");
    oData << Entry("cn=Alice Alias,ou=Aliases,o=Example",
                   "objectClass: inetOrgPerson\nobjectClass: extensibleObject\ncn: Alice Alias\n"
                   "sn: Alias\nuid: alice\nou: People\no: Example\nmail: alice@example.test\n");
    oData << Entry("uid=alice,ou=People,o=Example",
                   "objectClass: inetOrgPerson\nuid: alice\ncn: Alice\nsn: A\n"
                   "userPassword: pw-alice\n");
    // This entry has no uid, the attribute that Configure names as the login name, so a lookup
    // finds the person but no login name.
    oData << Entry("cn=Nologin,ou=People,o=Example",
                   "objectClass: inetOrgPerson\ncn: Nologin\nsn: N\nmail: nologin@example.test\n");
    return oData.str();
}

// Global because the static set-up and tear-down functions work on it, and the tests read its
// ports.
slapdserver::DirectoryServer g_oServer;

class LDAPPhonebookToolTest : public ::testing::Test
{
protected:
    // The server starts once for the whole suite, so a test that changed the directory would
    // affect those after it.
    static void SetUpTestSuite() { g_oServer.Start({"o=Example", "", "", DirectoryData()}); }
    static void TearDownTestSuite() { g_oServer.Stop(); }

    // A phonebook for one server of the test directory.
    static void Configure(LDAPPhonebook& oPhonebook, int iPrimaryPort, int iBackupPort = 0)
    {
        // Zeroed first, so fields not set here are null or zero. The strings are literals that
        // live as long as the program, so the pointers stay valid after this function returns.
        LDAPPhonebook::_VLDAPServerData oData = {};
        oData.pszPrimaryIP = u"127.0.0.1";
        oData.dwPrimaryPort = static_cast<DWORD>(iPrimaryPort);
        // A backup port of 0 stands for no backup server, and then the address is null as well.
        oData.pszBackupIP = iBackupPort != 0 ? u"127.0.0.1" : nullptr;
        oData.dwBackupPort = static_cast<DWORD>(iBackupPort);
        oData.pszSearchRoot = u"o=Example";
        oData.dwServerType = 1;
        oData.pszLoginNameAttribute = u"uid";
        oData.pszNameAttribute = u"displayName";
        oData.pszEmailAttribute = u"mail";
        oData.pszBusinessPhoneAttribute = u"telephoneNumber";
        oData.pszInternetFaxAttribute = u"facsimileTelephoneNumber";
        oPhonebook.SetLDAPServerData(&oData);
    }

    // Reads which protocol is remembered for a port. The value's name is the MD5 of host and port,
    // and 0 is the default handed to GetLongValue, so 0 means that nothing was stored.
    static LONG RememberedProtocol(int iPort)
    {
        CVString sName;
        LDAPPhonebook::MakeMD5(CVString::Format(u"127.0.0.1:%ld", static_cast<long>(iPort)), sName);
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        const RegistryKey oKey = RegistryKey::CreateRegistryKey(
            oRoot, User::GetUserBasePathFromRegistry(true) + u"LDAP Connection", platform::KEY_READ,
            false);
        return oKey.GetLongValue(sName, 0);
    }
};

TEST_F(LDAPPhonebookToolTest, TriesLdapsThenStartTlsOnThePlainPortAndRemembersIt)
{
    // The plain port of a server that speaks TLS: LDAPS fails there, StartTLS
    // connects, and the connection is encrypted.
    LDAPPhonebook oPhonebook;
    Configure(oPhonebook, g_oServer.m_iPlainPort);
    // Nothing is remembered before the first attempt, so the StartTLS value read below must come
    // from that attempt.
    EXPECT_EQ(RememberedProtocol(g_oServer.m_iPlainPort), 0);
    EXPECT_TRUE(
        oPhonebook.EstablishLDAPConnection(oPhonebook.GetHost(), g_oServer.m_iPlainPort, true));
    EXPECT_TRUE(oPhonebook.IsConnectionEncrypted());
    EXPECT_EQ(RememberedProtocol(g_oServer.m_iPlainPort), LDAPPhonebook::LDAP_PROTOCOL_STARTTLS);
    // The second call starts with a remembered protocol. It has to end in an encrypted connection
    // again and leave the stored value as it is.
    EXPECT_TRUE(
        oPhonebook.EstablishLDAPConnection(oPhonebook.GetHost(), g_oServer.m_iPlainPort, true));
    EXPECT_TRUE(oPhonebook.IsConnectionEncrypted());
    EXPECT_EQ(RememberedProtocol(g_oServer.m_iPlainPort), LDAPPhonebook::LDAP_PROTOCOL_STARTTLS);

    // The TLS listener takes the first attempt: nothing is written.
    LDAPPhonebook oSecure;
    Configure(oSecure, g_oServer.m_iSecurePort);
    // This method answers an error code, so 0 is success, while EstablishLDAPConnection answers
    // true.
    EXPECT_EQ(
        oSecure.LDAPConnectionUsingPreferredMethod(oSecure.GetHost(), g_oServer.m_iSecurePort), 0u);
    EXPECT_TRUE(oSecure.IsConnectionEncrypted());
    EXPECT_EQ(RememberedProtocol(g_oServer.m_iSecurePort), 0);

    // Nothing listens: a failure, nothing written.
    const int iClosed = loopbackport::FreePort();
    LDAPPhonebook oNowhere;
    EXPECT_NE(
        oNowhere.LDAPConnectionUsingPreferredMethod(u"127.0.0.1", static_cast<DWORD>(iClosed)), 0u);
    EXPECT_EQ(RememberedProtocol(iClosed), 0);
}

TEST_F(LDAPPhonebookToolTest, BindsAsTheUserFallBackToAnAnonymousBindAfterInvalidCredentials)
{
    // This directory knows no negotiated logon and no digest secret for the
    // user (49): the anonymous bind decides.
    LDAPPhonebook oPhonebook;
    Configure(oPhonebook, g_oServer.m_iPlainPort);
    // No connect call comes before this one, so the question itself has to set up the connection
    // and the bind.
    EXPECT_TRUE(oPhonebook.IsLDAPConnectionUp());
    EXPECT_FALSE(oPhonebook.HasConnectionFailed());
}

TEST_F(LDAPPhonebookToolTest, AFailedConnectionStaysFailedWithoutAskingAgain)
{
    LDAPPhonebook oPhonebook;
    // Neither port has a listener, so the backup server cannot rescue the connection.
    Configure(oPhonebook, loopbackport::FreePort(), loopbackport::FreePort());
    EXPECT_FALSE(oPhonebook.IsLDAPConnectionUp());
    EXPECT_TRUE(oPhonebook.HasConnectionFailed());
    // Even a reachable server is not asked now.
    LDAPPhonebook::_VLDAPServerData oData = {};
    oData.pszPrimaryIP = u"127.0.0.1";
    oData.dwPrimaryPort = static_cast<DWORD>(g_oServer.m_iPlainPort);
    // The failure belongs to the phonebook object and not to the address, so new server data does
    // not clear it. The search below reports 0 results for the same reason.
    oPhonebook.SetLDAPServerData(&oData);
    EXPECT_FALSE(oPhonebook.IsLDAPConnectionUp());
    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    EXPECT_EQ(oPhonebook.SearchLDAPPhonebook(u"Person", vpoRecipients), 0);
}

TEST_F(LDAPPhonebookToolTest, RecipientsNeedANameAndAFaxNumberAndKeepTheirPositions)
{
    LDAPPhonebook oPhonebook;
    Configure(oPhonebook, g_oServer.m_iPlainPort);
    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    EXPECT_EQ(oPhonebook.SearchLDAPPhonebook(u"Person", vpoRecipients), 8);
    ASSERT_EQ(vpoRecipients.size(), 8u);
    for (const SharedPtr<FAX_RECIPIENT>& poRecipient : vpoRecipients)
    {
        // The ids may run to 11, the number of persons that match, and not just to 8, because a
        // person skipped for lacking a fax number still takes up a position. The order of the
        // server's answer is not assumed.
        EXPECT_GE(poRecipient->id, 1);
        EXPECT_LE(poRecipient->id, 11);
        EXPECT_EQ(poRecipient->recipientType, FAX_RECIPIENT_LDAP_ENTRY);
        EXPECT_NE(poRecipient->faxNumber[0], 0);
        // Organization and mailbox have no attribute in Configure, so they stay empty.
        EXPECT_EQ(poRecipient->organization[0], 0);
        EXPECT_EQ(poRecipient->mailboxNumber, 0);
        EXPECT_EQ(std::u16string(poRecipient->emailAddress).find(u"@example.test") !=
                      std::u16string::npos,
                  true);
    }
}

TEST_F(LDAPPhonebookToolTest, LongNamesLoseTheirBlanksBeforeTheyAreCut)
{
    LDAPPhonebook oPhonebook;
    Configure(oPhonebook, g_oServer.m_iPlainPort);
    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    // At 37 characters the name is too long, so its blanks are taken out, and the 30 characters
    // that remain need no cut.
    ASSERT_EQ(oPhonebook.SearchLDAPPhonebook(u"Longname", vpoRecipients), 1);
    EXPECT_EQ(std::u16string(vpoRecipients[0]->name), u"LongnameWithSixBlanksInItToCut");
    // This name has 32 characters and keeps its blanks; it just loses its last letter, which
    // leaves 31. The two cases together show where the removal of blanks begins.
    ASSERT_EQ(oPhonebook.SearchLDAPPhonebook(u"Exactly", vpoRecipients), 1);
    EXPECT_EQ(std::u16string(vpoRecipients[0]->name), u"Exactly thirty two characters l");
}

TEST_F(LDAPPhonebookToolTest, FilterCharactersInTheSearchTextMatchThemselves)
{
    LDAPPhonebook oPhonebook;
    Configure(oPhonebook, g_oServer.m_iPlainPort);
    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    // An unescaped parenthesis would make the filter malformed, so the one match shows that it is
    // searched for as text.
    EXPECT_EQ(oPhonebook.SearchLDAPPhonebook(u"Paren (", vpoRecipients), 1);
    EXPECT_EQ(oPhonebook.SearchLDAPPhonebook(u"Star*", vpoRecipients), 1);
    EXPECT_EQ(std::u16string(vpoRecipients[0]->name), u"Star*Name");
    EXPECT_EQ(oPhonebook.SearchLDAPPhonebook(u"*", vpoRecipients), 0) << "a star is no wildcard";
    // Put into the filter unescaped, this text would close its condition and open another one that
    // matches any displayName. Taken as text it matches no name.
    EXPECT_EQ(oPhonebook.SearchLDAPPhonebook(u"x)(displayName=*", vpoRecipients), 0);
}

TEST_F(LDAPPhonebookToolTest, AListCutByTheSizeLimitAnswersOneMore)
{
    LDAPPhonebook oPhonebook;
    Configure(oPhonebook, g_oServer.m_iPlainPort);
    ASSERT_EQ(oPhonebook.GetMaxLDAPSearchResults(), 1000);
    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    // The return value is one more than the list holds when the server had more to give: 1001
    // returned, 1000 recipients in the list.
    EXPECT_EQ(oPhonebook.SearchLDAPPhonebook(u"Bulk", vpoRecipients), 1001);
    EXPECT_EQ(vpoRecipients.size(), 1000u);
}

TEST_F(LDAPPhonebookToolTest, ServerAuthenticationBindsByTheEntryOrItsComposedName)
{
    LDAPPhonebook oPhonebook;
    Configure(oPhonebook, g_oServer.m_iPlainPort, g_oServer.m_iPlainPort);
    CVString sPassword(u"pw-jsmith");
    // With method 1 the second argument is the password to check, and the user is found by email
    // address first.
    EXPECT_TRUE(oPhonebook.LDAPAuthentication(u"jsmith@example.test", sPassword, 1));
    EXPECT_FALSE(oPhonebook.HasConnectionFailed());
    CVString sWrong(u"not-it");
    // A refused password marks the connection as failed too. As that state stays with the object,
    // the successful login has to come first.
    EXPECT_FALSE(oPhonebook.LDAPAuthentication(u"jsmith@example.test", sWrong, 1));
    EXPECT_TRUE(oPhonebook.HasConnectionFailed());

    // A new object, because the failure above would stick to the old one.
    LDAPPhonebook oAlice;
    Configure(oAlice, g_oServer.m_iPlainPort);
    CVString sAlice(u"pw-alice");
    EXPECT_TRUE(oAlice.LDAPAuthentication(u"alice@example.test", sAlice, 1))
        << "the entry has no password; uid=alice,ou=People,o=Example does";

    LDAPPhonebook oNobody;
    Configure(oNobody, g_oServer.m_iPlainPort);
    EXPECT_FALSE(oNobody.LDAPAuthentication(u"nobody@example.test", sAlice, 1));
    CVString sEmpty;
    EXPECT_FALSE(oNobody.LDAPAuthentication(u"jsmith@example.test", sEmpty, 1))
        << "an empty password is never sent";
}

TEST_F(LDAPPhonebookToolTest, LookUpsHandBackTheLoginName)
{
    // Methods 0 and 2 use the second argument as output: the uid of the person found replaces its
    // content, and no password is checked.
    for (int iMethod : {0, 2})
    {
        SCOPED_TRACE(iMethod);
        LDAPPhonebook oPhonebook;
        Configure(oPhonebook, g_oServer.m_iPlainPort);
        CVString sUser(u"unchanged");
        EXPECT_TRUE(oPhonebook.LDAPAuthentication(u"jsmith@example.test", sUser, iMethod));
        EXPECT_EQ(std::u16string(sUser.GetString()), u"jsmith");
        CVString sNoLogin(u"kept");
        // The person is found, so the answer is true, but without a uid the caller's string must
        // stay as it was.
        EXPECT_TRUE(oPhonebook.LDAPAuthentication(u"nologin@example.test", sNoLogin, iMethod));
        EXPECT_EQ(std::u16string(sNoLogin.GetString()), u"kept");
    }
    LDAPPhonebook oPortZero;
    // With port 0 there is no server to ask, so the lookup must fail and not answer with an empty
    // name.
    Configure(oPortZero, 0);
    CVString sUser;
    EXPECT_FALSE(oPortZero.LDAPAuthentication(u"jsmith@example.test", sUser, 0));
}

// The window the settings check answers.
std::vector<UINT>* g_pvuReceived = nullptr;

// Collects the two answers of the settings check and leaves other messages to the default
// procedure. It writes through g_pvuReceived, so that pointer must be set before a check can
// answer; RunCheck does this before it creates the window.
LRESULT CheckWindowProc(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == LDAPPhonebook::kMessageServerReachable ||
        uiMessage == LDAPPhonebook::kMessageServerUnreachable)
    {
        // The message number is the whole answer; both parameters are expected to be zero.
        EXPECT_EQ(wParam, 0u);
        EXPECT_EQ(lParam, 0);
        g_pvuReceived->push_back(uiMessage);
        return 0;
    }
    return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
}

// Starts the check iChecks times for one window and returns the answers that window received, in
// order.
std::vector<UINT> RunCheck(LDAPPhonebook& oPhonebook, int iChecks)
{
    std::vector<UINT> vuReceived;
    g_pvuReceived = &vuReceived;
    WNDCLASSEXW oClass = {};
    oClass.cbSize = sizeof oClass;
    oClass.lpfnWndProc = &CheckWindowProc;
    oClass.lpszClassName = u"LdapCheckTestWindow";
    platform::RegisterClassEx(oClass);
    // A message-only window is never visible; it exists to receive the answers.
    HWND hWindow = platform::CreateWindowEx(0, u"LdapCheckTestWindow", u"", 0, 0, 0, 0, 0,
                                            HWND_MESSAGE, nullptr, nullptr, nullptr);
    EXPECT_NE(hWindow, nullptr);
    // Printer and port name must be those that StoreCheckSettings builds its registry key from, or
    // the check would not find the stored settings.
    oPhonebook.Initialize(hWindow, u"Check Printer", u"IP_127.0.0.1");
    for (int i = 0; i < iChecks; ++i)
        oPhonebook.CheckLDAPSettings();
    // The loop runs until the check is over and at least one answer has arrived, because the
    // answer can still be in the queue when the check ends. The 20 seconds keep a missing answer
    // from blocking the test run.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < tEnd &&
           (oPhonebook.IsCheckRunning() || vuReceived.empty()))
    {
        MSG oMessage;
        // The window belongs to this thread, so its messages have to be fetched and dispatched
        // here for CheckWindowProc to see them.
        while (platform::PeekMessage(&oMessage, nullptr, 0, 0, PM_REMOVE))
            platform::DispatchMessage(&oMessage);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    platform::DestroyWindow(hWindow);
    // The pointer refers to a local vector, so it is cleared before the function returns, after
    // the window that could still use it is gone.
    g_pvuReceived = nullptr;
    return vuReceived;
}

// Stores the server settings for the check under the key of the test printer. The backup port has
// no listener, so the primary port alone decides the outcome.
void StoreCheckSettings(int iPort)
{
    const User oUser(u"PrinterDriver");
    const CVString sKey = VelkorUtilities::CombinePrinterNameAndPortIntoRegistryKey(
        u"Check Printer", u"IP_127.0.0.1", nullptr);
    oUser.StoreUserDataStringInRegistry(sKey, u"VLDAPPriIP", false, u"127.0.0.1", true);
    oUser.StoreUserDataLongInRegistry(sKey, u"VLDAPPriPort", false, iPort, true);
    oUser.StoreUserDataStringInRegistry(sKey, u"VLDAPBackIP", false, u"127.0.0.1", true);
    oUser.StoreUserDataLongInRegistry(sKey, u"VLDAPBackPort", false, loopbackport::FreePort(),
                                      true);
}

TEST_F(LDAPPhonebookToolTest, TheSettingsCheckAnswersTheWindowOnce)
{
    StoreCheckSettings(g_oServer.m_iPlainPort);
    LDAPPhonebook oPhonebook;
    oPhonebook.CheckLDAPSettings();  // not initialised: nothing
    EXPECT_FALSE(oPhonebook.IsCheckRunning());
    // Two requests in a row must give a single answer, so the vector is compared as a whole and
    // not just searched for the message.
    EXPECT_EQ(RunCheck(oPhonebook, 2), std::vector<UINT>{LDAPPhonebook::kMessageServerReachable});

    // Now the primary port has no listener either, so both servers are out of reach.
    StoreCheckSettings(loopbackport::FreePort());
    LDAPPhonebook oUnreachable;
    EXPECT_EQ(RunCheck(oUnreachable, 1),
              std::vector<UINT>{LDAPPhonebook::kMessageServerUnreachable});
    // The failure is latched: the same answer again, at once.
    StoreCheckSettings(g_oServer.m_iPlainPort);
    EXPECT_EQ(RunCheck(oUnreachable, 1),
              std::vector<UINT>{LDAPPhonebook::kMessageServerUnreachable});
}

}  // namespace

namespace
{

// A server of its own, so that the one with TLS keeps its setup for the other suite.
slapdserver::DirectoryServer g_oPlainOnlyServer;

// A directory that speaks no TLS at all: no LDAPS listener, StartTLS refused.
class LDAPPhonebookWithoutTlsToolTest : public LDAPPhonebookToolTest
{
protected:
    // Hides the function of the same name in the base class, so this suite starts just the server
    // without TLS. Configure and RememberedProtocol are still inherited.
    static void SetUpTestSuite()
    {
        slapdserver::DirectorySetup oSetup{"o=Example", "", "", DirectoryData()};
        oSetup.fTls = false;
        g_oPlainOnlyServer.Start(oSetup);
    }
    static void TearDownTestSuite() { g_oPlainOnlyServer.Stop(); }

    // Stores a plain connection as remembered for a port. Key and value name must match those in
    // RememberedProtocol, as both have to reach the same entry.
    static void RememberPlain(int iPort)
    {
        CVString sName;
        LDAPPhonebook::MakeMD5(CVString::Format(u"127.0.0.1:%ld", static_cast<long>(iPort)), sName);
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        RegistryKey oKey = RegistryKey::CreateRegistryKey(
            oRoot, User::GetUserBasePathFromRegistry(true) + u"LDAP Connection",
            platform::KEY_WRITE, false);
        oKey.SetLongValue(sName, LDAPPhonebook::LDAP_PROTOCOL_PLAIN);
    }
};

}  // namespace

// By default no connection is made to a directory without TLS, so a login's
// password never crosses the network in the clear; a plain connection that an
// earlier version remembered is not used again.
TEST_F(LDAPPhonebookWithoutTlsToolTest, NoTlsNoConnectionUnlessTheAdministratorAllowsIt)
{
    const int iPort = g_oPlainOnlyServer.m_iPlainPort;
    // Stored before the first attempt, so the refusal below shows that a remembered plain
    // connection alone does not permit one.
    RememberPlain(iPort);
    LDAPPhonebook oPhonebook;
    Configure(oPhonebook, iPort);
    EXPECT_NE(oPhonebook.LDAPConnectionUsingPreferredMethod(oPhonebook.GetHost(),
                                                            static_cast<DWORD>(iPort)),
              0u);
    CVString sPassword(u"pw-jsmith");
    // The password is the right one, so the login fails for want of a connection and not because
    // of the credentials.
    EXPECT_FALSE(oPhonebook.LDAPAuthentication(u"jsmith@example.test", sPassword, 1));

    // Allowed by the administrator: plain LDAP, the login works, the
    // connection says it is not encrypted.
    LDAPPhonebook oAllowed;
    Configure(oAllowed, iPort);
    // The permission has to be given before connecting. Server and password are the same as above,
    // so it alone makes the difference.
    oAllowed.SetUnencryptedAllowed(true);
    EXPECT_TRUE(
        oAllowed.EstablishLDAPConnection(oAllowed.GetHost(), static_cast<DWORD>(iPort), true));
    EXPECT_FALSE(oAllowed.IsConnectionEncrypted());
    EXPECT_EQ(RememberedProtocol(iPort), LDAPPhonebook::LDAP_PROTOCOL_PLAIN);
    CVString sAgain(u"pw-jsmith");
    EXPECT_TRUE(oAllowed.LDAPAuthentication(u"jsmith@example.test", sAgain, 1));
}
