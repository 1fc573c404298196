// Directory-authenticated printing against slapd: the print-time hook logs
// the user in through the login dialog as the directory decides a simple bind
// (ldapwhoami), remembers only a real login and hands the name to the job;
// in the domain mode the job goes on only for a user the directory knows; and
// a job that passes the directory login, the accounting ids and a secure-print
// passcode leaves none of them in a trace or debug log or a dump.
#include "complugins/userpreferences/passcodestore.h"
#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "complugins/verticalfeatures/advsecureprintverticalfeature.h"
#include "complugins/verticalfeatures/jobaccountingverticalfeature.h"
#include "complugins/verticalfeatures/ldapprintverticalfeature.h"
#include "complugins/verticalfeatures/printtimejob_testsupport.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "platform/registry/registryapi.h"
#include "support/slapdserver.h"
#include "support/toolrunner.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesreader.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/registry/datacache.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using printtimedialogs::testsupport::ObservingPresenter;
using Feature = LDAPPrintVerticalFeature;

// Runs the print-time features against one live slapd and compares their answers with what the
// directory's own tools say. The fixture starts the server once for the suite and writes its port
// into the settings of the printer Office before each test. An ObservingPresenter plays scripted
// input into the dialogs while it is in scope. The outcome is read from the return value, from
// client string 51 of the job and from the encrypted login block in the user's registry. That
// block outlives a feature object, so the fixture deletes it around each test.
slapdserver::DirectoryServer g_oServer;

// The bind name of the entry that Login() names by its e-mail address: ldapwhoami needs the DN,
// while the dialog is given the address. It must match the jsmith entry in DirectoryData().
const char* const kUserDn = "uid=jsmith,ou=People,o=Example";

/// The logon name of the process's user, which the domain mode looks up.
std::string WindowsUserName()
{
    CVString sName;
    User::GetCurrentUserName(sName);
    return sName.ToUtf8();
}

/// The directory: the user of the directory login, and an entry whose
/// e-mail attribute is the process's logon name, for the domain mode.
std::string DirectoryData()
{
    // LDIF: a blank line ends each entry, and a parent stands before its children. The last entry
    // has the logon name only in its mail attribute, so a search by mail finds it, and its fixed
    // uid shows which attribute was handed on.
    return "dn: o=Example\nobjectClass: organization\no: Example\n\n"
           "dn: ou=People,o=Example\nobjectClass: organizationalUnit\nou: People\n\n"
           "dn: uid=jsmith,ou=People,o=Example\nobjectClass: inetOrgPerson\nuid: jsmith\n"
           "cn: John Smith\nsn: Smith\nmail: jsmith@example.test\nuserPassword: pw-jsmith\n\n"
           "dn: uid=carol,ou=People,o=Example\nobjectClass: inetOrgPerson\nuid: carol\n"
           "cn: Carol Jones\nsn: Jones\nmail: carol@example.test\n"
           "userPassword: Carol-Pass-7741\n\n"
           "dn: uid=domain-login,ou=People,o=Example\nobjectClass: inetOrgPerson\n"
           "uid: domain-login\ncn: Domain Login\nsn: Login\nmail: " +
           WindowsUserName() + "\nuserPassword: pw-domain\n\n";
}

// Lets the tests write features as plain numbers. The cast keeps 16 bits, which is enough for the
// numbers used here.
AttributeBytesFeatureId Id(int i)
{
    return AttributeBytesFeatureId(static_cast<WORD>(i));
}

class LdapPrintToolTest : public printtimejobtest::PrintTimeJobTest
{
protected:
    static void SetUpTestSuite()
    {
        // Started before any SetDeviceSettings call, which reads the server's port.
        g_oServer.Start({"o=Example", "", "", DirectoryData()});
        s_hLanguage = platform::LoadLibrary(u"qdlang.dll");
        ASSERT_NE(s_hLanguage, nullptr);
    }
    static void TearDownTestSuite()
    {
        g_oServer.Stop();
        platform::FreeLibrary(s_hLanguage);
    }
    // The base class comes first, as the printer handle is used below. Forget() runs before the
    // test as well as after it, so that a login left by a run that broke off cannot spare this one
    // its dialog.
    void SetUp() override
    {
        PrintTimeJobTest::SetUp();
        Forget();
        m_oFeature.SetPrinter(m_hPrinter);
        m_oFeature.SetDialogModules(printtimedialogs::testsupport::ProgramModule(), s_hLanguage);
        SetDeviceSettings(389);
    }
    void TearDown() override
    {
        Forget();
        PrintTimeJobTest::TearDown();
    }
    static void Forget()
    {
        User().DeleteUserDataInRegistry(Feature::kStoreKey, Feature::kStoreValue, true);
    }
    // The default mode, 11018, logs in through the dialog; the domain test passes 11019. Changing
    // only iBackupPort gives a different configuration in which the login still reaches slapd on
    // its main port.
    void SetDeviceSettings(int iBackupPort, int iMode = 11018,
                           const char16_t* pszEmailAttribute = u"mail")
    {
        Printer oPrinter(u"Office", true);
        DeviceSettingsManager oSettings(oPrinter);
        AttributeBytesIndexedList& oList = oSettings.GetAttributeBytesIndexedListRef();
        AttributeBytesRawList oServer;
        // Under 397 stands the attribute in which a name is looked up, under 395 the one that
        // gives the login name. In the domain test, mail and uid turn the logon name into
        // domain-login.
        for (const auto& [i, psz] :
             {std::pair{388, u"127.0.0.1"}, std::pair{390, u""}, std::pair{394, u"o=Example"},
              std::pair{395, u"uid"}, std::pair{397, pszEmailAttribute}})
            oServer.AddAttributeBytes(
                AttributeBytes(Id(i), AttributeBytesStringValue(CVString(psz))));
        // Here 389 is a feature number, and its value is the port slapd really listens on. The 389
        // that SetUp passes is a port value and goes under 391.
        oServer.AddAttributeBytes(
            AttributeBytes(Id(389), AttributeBytesIntegerValue(g_oServer.m_iPlainPort)));
        oServer.AddAttributeBytes(AttributeBytes(Id(391), AttributeBytesIntegerValue(iBackupPort)));
        // The server's values travel as one nested list under 1030, while the switches below are
        // set directly in the printer's list.
        oList.SetAttributeBytes(Id(1030), AttributeBytesListValue(1, oServer));
        oList.SetAttributeBytes(Id(1029), AttributeBytesBooleanValue(true));
        oList.SetAttributeBytes(Id(1045), AttributeBytesOptionValue(AttributeBytesValueId(
                                              static_cast<DataModelIds::tagValueEnum>(iMode))));
        oList.SetAttributeBytes(Id(1027), AttributeBytesOptionValue(AttributeBytesValueId(
                                              DataModelIds::VAL_LDAP_PRINT_PROMPT_ON_EXPIRATION)));
        // A login that never expires leaves a changed configuration as the only reason for a
        // second dialog in the tests.
        oList.SetAttributeBytes(Id(1028), AttributeBytesOptionValue(AttributeBytesValueId(
                                              DataModelIds::VAL_LDAP_PRINT_EXPIRE_NEVER)));
        // oList is a reference into oSettings, so the changes above reach the stored settings only
        // through this call.
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }
    // Returns nothing because ASSERT macros need a void function; the job id goes into m_dwJob.
    // The loops start a new job for each case, so that client string 51 of an earlier case is not
    // taken for its own.
    void NewJob()
    {
        const platform::DOCINFOW oInfo{sizeof oInfo, u"doc", nullptr, nullptr, 0};
        const int iJob = platform::StartDocW(m_hdc, &oInfo);
        // StartDoc answers zero or less on failure, and the cast below would turn a negative
        // answer into a large job id.
        ASSERT_GT(iJob, 0);
        m_dwJob = static_cast<DWORD>(iJob);
    }
    /// The remembered login, when there is a valid one.
    static bool Remembered(Feature::LoginState& oState)
    {
        const ByteBuffer oStored = User().GetUserDataBytesFromRegistry(
            Feature::kStoreKey, Feature::kStoreValue, ByteBuffer(), true, false);
        // An empty buffer, the default passed above, means that nothing is remembered; there is
        // nothing to decrypt then.
        if (oStored.empty())
            return false;
        const DataEncrypter oEncrypter;
        // A block that does not decode also counts as not remembered, so false does not tell a
        // missing block from an unreadable one.
        return Feature::DecodeLoginState(DataEncrypter::DecryptBytes(oStored), oState);
    }
    /// What the directory itself answers to a simple bind.
    static bool DirectoryAccepts(const std::string& sPassword)
    {
        // A simple bind (-x) with the DN and password; the tool exits with 0 only when the bind
        // succeeds. An unreachable server looks the same as a wrong password here, so a caller
        // needs one accepted password to tell them apart.
        return toolrunner::RunTool("ldapwhoami -x -H " + g_oServer.GetPlainUrl() + " -D " +
                                   toolrunner::Quoted(kUserDn) + " -w " +
                                   toolrunner::Quoted(sPassword))
                   .iExitCode == 0;
    }

    static inline HINSTANCE s_hLanguage = nullptr;
    // GoogleTest builds a new fixture object for each test, so only the registry could carry a
    // login from one test to the next.
    Feature m_oFeature;
};

// The script has one action a line: dialog and control number, the verb, then the text.
// Login("not-it") types the address into control 1021 of dialog 1027 and not-it into control 1017,
// then presses button 1. Only the password varies.
std::string Login(const std::string& sPassword)
{
    return "1027.1021 type jsmith@example.test\n1027.1017 type " + sPassword + "\n1027.1 press\n";
}

}  // namespace

TEST_F(LdapPrintToolTest, TheLoginIsRememberedOnlyWhenTheDirectoryAcceptsThePassword)
{
    for (const std::string sPassword : {"pw-jsmith", "not-it"})
    {
        SCOPED_TRACE(sPassword);
        Forget();
        NewJob();
        // The directory is asked first, and every expectation below follows its answer. For not-it
        // the bind fails, so the job must be refused, with no string 51 and no remembered block.
        const bool fAccepted = DirectoryAccepts(sPassword);
        ObservingPresenter oPresenter(Login(sPassword));
        EXPECT_EQ(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true), fAccepted);
        // The dialog must have appeared in both cases; otherwise a refusal could come from a
        // dialog that never opened.
        ASSERT_NE(oPresenter.Shown(1027, 1021), nullptr);
        bool fSent = false;
        // The flag tells a string that was not sent from one that was sent empty.
        const std::u16string sSent = ClientString(51, &fSent);
        EXPECT_EQ(fSent, fAccepted);
        Feature::LoginState oState;
        EXPECT_EQ(Remembered(oState), fAccepted);
        if (fAccepted)
        {
            EXPECT_EQ(sSent, u"jsmith@example.test");
            EXPECT_EQ(std::u16string(oState.sUserName.GetView()), u"jsmith@example.test");
            // Nothing of the password in the job or the remembered block.
            EXPECT_EQ(ClientRecord().find(u"pw-jsmith"), std::u16string::npos);
        }
    }
    // The loop would also pass if slapd refused everybody. These two lines pin down that one
    // password was accepted and the other refused.
    EXPECT_TRUE(DirectoryAccepts("pw-jsmith"));
    EXPECT_FALSE(DirectoryAccepts("not-it"));
}

TEST_F(LdapPrintToolTest, ARememberedLoginServesTheNextJobUntilTheConfigurationChanges)
{
    {
        // Each presenter has its own block, so that it is gone before the next one is made.
        ObservingPresenter oPresenter(Login("pw-jsmith"));
        ASSERT_TRUE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true));
    }
    {
        // The next job: no dialog, the same name.
        NewJob();
        // This presenter cannot show a dialog, and a login that needs one then fails, as the next
        // test checks. Success here therefore means that the remembered login was enough.
        ObservingPresenter oNobody("", false);
        EXPECT_TRUE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true));
        EXPECT_EQ(ClientString(51), u"jsmith@example.test");
    }
    {
        // Another backup port: the user must log in again.
        SetDeviceSettings(3389);
        NewJob();
        ObservingPresenter oPresenter(Login("pw-jsmith"));
        EXPECT_TRUE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true));
        EXPECT_NE(oPresenter.Shown(1027, 1021), nullptr);
        EXPECT_EQ(ClientString(51), u"jsmith@example.test");
    }
}

TEST_F(LdapPrintToolTest, APresenterThatCannotShowStopsTheJobAndStoresNothing)
{
    ObservingPresenter oNobody("", false);
    EXPECT_FALSE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true));
    // Starts as true, so that the check below passes only if ClientString cleared it.
    bool fSent = true;
    ClientString(51, &fSent);
    EXPECT_FALSE(fSent);
    Feature::LoginState oState;
    EXPECT_FALSE(Remembered(oState));
}

TEST_F(LdapPrintToolTest, TheTraceLogNamesTheUserAndNeverThePassword)
{
    RegistryKey oRoot(HKEY_CURRENT_USER, false);
    // The value LDAP under this key switches the trace log on. It is set before the login, whose
    // lines are wanted.
    RegistryKey oLogging = RegistryKey::CreateRegistryKey(
        oRoot, u"Software\\Velkor\\PrinterDriver\\V5.0\\Logging", platform::KEY_ALL_ACCESS, false);
    oLogging.SetBooleanValue(u"LDAP", true);
    std::filesystem::path oLog;
    // Turns the driver's Windows-style path into one that std::filesystem can open.
    ASSERT_EQ(platform::MapWindowsPath(platform::GetTempPath() + u"LDAPTraceLog.txt", oLog),
              ERROR_SUCCESS);
    // A log of an earlier run could already hold the expected line. Removing a file that does not
    // exist is no error.
    std::filesystem::remove(oLog);
    {
        ObservingPresenter oPresenter(Login("pw-jsmith"));
        ASSERT_TRUE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true));
    }
    oLogging.DeleteValue(u"LDAP");
    // Binary mode keeps the carriage return that the expected line ends with.
    std::ifstream oFile(oLog, std::ios::binary);
    const std::string sLog((std::istreambuf_iterator<char>(oFile)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(sLog.find("Name of user being persisted from LDAP is jsmith@example.test\r\n"),
              std::string::npos)
        << sLog;
    // Finding the user's line above shows that the log was written and read; an empty log would
    // pass this check too.
    EXPECT_EQ(sLog.find("pw-jsmith"), std::string::npos);
    // Nor does the job's client job data or the remembered block in the clear.
    EXPECT_EQ(ClientRecord().find(u"pw-jsmith"), std::u16string::npos);
    const ByteBuffer oStored = User().GetUserDataBytesFromRegistry(
        Feature::kStoreKey, Feature::kStoreValue, ByteBuffer(), true, false);
    const DataEncrypter oEncrypter;
    const ByteBuffer oPlain = DataEncrypter::DecryptBytes(oStored);
    std::u16string sPlain;
    // Joins the bytes in pairs, low byte first: 6A 00 becomes the letter j. The bound i + 1 leaves
    // out an odd last byte instead of reading past the end.
    for (std::size_t i = 0; i + 1 < oPlain.size(); i += 2)
        sPlain.push_back(static_cast<char16_t>(oPlain[i] | (oPlain[i + 1] << 8)));
    EXPECT_EQ(sPlain.find(u"pw-jsmith"), std::u16string::npos);
    // The user name must turn up in the same text. Without it, a failed decryption or a wrong
    // pairing of the bytes would make the absence of the password meaningless.
    EXPECT_NE(sPlain.find(u"jsmith@example.test"), std::u16string::npos);
}

// A job is expected to go on when two things hold: ldapsearch finds the entry and the process may
// prompt. The first case has both, the second lacks the entry and the third lacks the permission,
// though the entry is found.
TEST_F(LdapPrintToolTest, TheDomainModeLetsAJobGoOnlyForAUserTheDirectoryKnows)
{
    const std::string sUser = WindowsUserName();
    ASSERT_FALSE(sUser.empty());
    // The attribute is both written into the printer's settings and used in the ldapsearch filter,
    // so feature and tool look in the same place.
    const struct
    {
        const char16_t* pszEmailAttribute;
        bool fMayPrompt;
        const char* pszWhy;
    } aCases[] = {
        {u"mail", true, "the logon name is an entry's e-mail address"},
        {u"cn", true, "no entry has the logon name in the attribute"},
        {u"mail", false, "a process that may not prompt"},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszWhy);
        Forget();
        // Saved anew for each case, since the attribute differs; 11019 selects the domain mode.
        SetDeviceSettings(389, 11019, oCase.pszEmailAttribute);
        NewJob();
        // What the directory itself finds for the logon name.
        const std::string sEmail = CVString(oCase.pszEmailAttribute).ToUtf8();
        // For the first case the filter is mail=<logon name> in parentheses. -LLL leaves bare
        // LDIF, so a hit prints the line uid: domain-login.
        const toolrunner::ToolResult oSearch = toolrunner::RunTool(
            "ldapsearch -x -LLL -H " + g_oServer.GetPlainUrl() + " -b o=Example " +
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once a case
            toolrunner::Quoted("(" + sEmail + "=" + sUser + ")") + " uid");
        // A search without a hit also exits with 0, so this catches only a search that failed, not
        // an unknown user.
        ASSERT_EQ(oSearch.iExitCode, 0);
        const bool fKnown = oSearch.sOutput.find("uid: domain-login") != std::string::npos;
        const bool fExpected = fKnown && oCase.fMayPrompt;
        // Nothing is shown in the domain mode.
        ObservingPresenter oNobody("", false);
        EXPECT_EQ(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, oCase.fMayPrompt), fExpected);
        bool fSent = false;
        const std::u16string sSent = ClientString(51, &fSent);
        EXPECT_EQ(fSent, fExpected);
        Feature::LoginState oState;
        EXPECT_EQ(Remembered(oState), fExpected);
        if (fExpected)
        {
            // The directory's login name of the entry stands for the user.
            EXPECT_EQ(sSent, u"domain-login");
            EXPECT_EQ(std::u16string(oState.sUserName.GetView()), u"domain-login");
        }
    }
}

namespace
{

/// The printer's job password of four to eight digits.
class JobPasswordSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        // Wraps a plain feature number in the types the capability calls take.
        const auto Path = [](int i)
        { return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(i))); };
        oCaps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), FeatureId(DataModelIds::FEAT_JOB_PASSWORD), true);
        // Lengths 4 to 8 and digits only, so the eight-digit passcode of the test below is at the
        // upper limit.
        oCaps.AddIntegerRangeCapability(Path(638), 4, 8);
        oCaps.AddSupportedCharactersCapability(Path(638), CVString(u"0123456789"));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

/// A job whose settings ask for nothing of the accounting hook.
class PlainJob final : public AttributeBytesReader
{
public:
    // Both overloads hand out the same list, which nothing in this class fills.
    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override
    {
        return m_oList;
    }
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override { return m_oList; }
    void Dump() const override {}

private:
    AttributeBytesIndexedList m_oList;
};

/// Every file below the folder, whole.
std::vector<std::pair<std::filesystem::path, std::string>> FilesBelow(
    const std::filesystem::path& oFolder)
{
    std::vector<std::pair<std::filesystem::path, std::string>> vo;
    std::error_code oError;
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception. The caller would then scan nothing, which its check for the trace log catches.
    for (const auto& oEntry : std::filesystem::recursive_directory_iterator(oFolder, oError))
    {
        if (!oEntry.is_regular_file())
            continue;
        std::ifstream oFile(oEntry.path(), std::ios::binary);
        vo.emplace_back(oEntry.path(), std::string((std::istreambuf_iterator<char>(oFile)),
                                                   std::istreambuf_iterator<char>()));
    }
    return vo;
}

/// The text in the 8-bit form and in UTF-16 little-endian.
std::vector<std::string> Encodings(const std::string& sText)
{
    // A zero byte after each character makes UTF-16 of ASCII text: ab becomes 61 00 62 00. The
    // values passed in must therefore be ASCII.
    std::string sWide;
    for (const char c : sText)
    {
        sWide.push_back(c);
        sWide.push_back('\0');
    }
    return {sText, sWide};
}

}  // namespace

TEST_F(LdapPrintToolTest, NoPasswordPasscodeOrIdOfAJobReachesATraceDebugLogOrDump)
{
    // The right password must equal carol's entry in DirectoryData(), and the passcode must fit
    // JobPasswordSource. The values are distinctive, so a hit in a file is not chance text. The
    // user's name is not among them, because the trace log is meant to hold it.
    const std::string sPassword = "Carol-Pass-7741";
    const std::string sWrongPassword = "Wrong-Pass-3390";
    const std::string sPasscode = "90817263";
    const std::string sUserId = "ann-id-5521";
    const std::string sAccountId = "acct-8832";

    // Every trace and debug log of the driver switched on.
    RegistryKey oRoot(HKEY_CURRENT_USER, false);
    RegistryKey oLogging = RegistryKey::CreateRegistryKey(
        oRoot, u"Software\\Velkor\\PrinterDriver\\V5.0\\Logging", platform::KEY_ALL_ACCESS, false);
    const std::vector<const char16_t*> vpszLogs = {
        u"LDAP",     u"LanFax",        u"PclHalftone", u"SmartCard", u"SavedSettingsMgr",
        u"VDevmode", u"WorkflowObject"};
    for (const char16_t* psz : vpszLogs)
        oLogging.SetBooleanValue(psz, true);
    std::filesystem::path oTemp;
    ASSERT_EQ(platform::MapWindowsPath(platform::GetTempPath(), oTemp), ERROR_SUCCESS);
    // Removed so that the line looked for at the end comes from this run.
    std::filesystem::remove(oTemp / "LDAPTraceLog.txt");

    // The printer: a directory login, an accounting system that asks for the
    // user and account ids, and a secure print that asks for every job.
    {
        Printer oPrinter(u"Office", true);
        DeviceSettingsManager oSettings(oPrinter);
        // The directory settings that SetUp saved stay in force; this block adds to them.
        AttributeBytesIndexedList& oList = oSettings.GetAttributeBytesIndexedListRef();
        AttributeBytesRawList oInstalled;
        oInstalled.AddAttributeBytes(AttributeBytes(
            Id(239), AttributeBytesOptionValue(
                         AttributeBytesValueId(DataModelIds::VAL_LOCAL_BILLING_SECURE))));
        oInstalled.AddAttributeBytes(AttributeBytes(
            Id(593),
            AttributeBytesOptionValue(AttributeBytesValueId(
                DataModelIds::VAL_VDRV_DEV_JOB_ACCOUNTING_FDI_OPTION_SELECTION_NOT_INSTALLED))));
        // The two installed options go in as one nested list under 926, like the server's values
        // under 1030.
        oList.SetAttributeBytes(Id(926), AttributeBytesListValue(1, oInstalled));
        oList.SetAttributeBytes(
            Id(240), AttributeBytesOptionValue(AttributeBytesValueId(DataModelIds::VAL_EVERY_JOB)));
        oList.SetAttributeBytes(Id(241), AttributeBytesOptionValue(AttributeBytesValueId(
                                             DataModelIds::VAL_VDRV_DEV_ACCOUNTING_SAVE_IDS_ON)));
        oList.SetAttributeBytes(
            Id(246),
            AttributeBytesOptionValue(AttributeBytesValueId(DataModelIds::VAL_GROUP_ACCOUNT)));
        oList.SetAttributeBytes(Id(645), AttributeBytesBooleanValue(true));
        // Expiry after every job makes the passcode dialog come up for this one.
        oList.SetAttributeBytes(Id(646),
                                AttributeBytesOptionValue(AttributeBytesValueId(
                                    DataModelIds::VAL_ADVANCED_SECURE_PRINT_EXPIRE_EVERY)));
        oList.SetAttributeBytes(Id(647),
                                AttributeBytesOptionValue(AttributeBytesValueId(
                                    DataModelIds::VAL_ADVANCED_SECURE_PRINT_PROMPT_ON_EXPIRATION)));
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }

    // The directory login: a wrong password first, then the right one.
    {
        // The refused attempt runs with the logs on, so that the failure path is searched for its
        // password too. Both attempts use the same job as the steps after them.
        ObservingPresenter oPresenter("1027.1021 type carol@example.test\n1027.1017 type " +
                                      sWrongPassword + "\n1027.1 press\n");
        ASSERT_FALSE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true));
    }
    {
        ObservingPresenter oPresenter("1027.1021 type carol@example.test\n1027.1017 type " +
                                      sPassword + "\n1027.1 press\n");
        ASSERT_TRUE(m_oFeature.AuthenticateForJob(m_hdc, m_dwJob, true));
    }
    // The accounting ids.
    JobAccountingVerticalFeature oAccounting;
    // The fixture prepares only m_oFeature; the other features need their own printer and dialog
    // modules before they can ask anything.
    oAccounting.SetPrinter(m_hPrinter);
    oAccounting.SetDialogModules(printtimedialogs::testsupport::ProgramModule(), s_hLanguage);
    {
        ObservingPresenter oPresenter("6.1001 type " + sUserId + "\n6.1005 type " + sAccountId +
                                      "\n6.1 press\n");
        // The temporary PlainJob lives until the call has returned.
        ASSERT_TRUE(oAccounting.ProcessJobAccounting(m_hdc, PlainJob(), m_dwJob, true));
    }
    // The secure-print passcode.
    ProductData oProduct;
    ProductStringLoader oStrings(oProduct);
    JobPasswordSource oPasswordSource;
    AdvSecurePrintVerticalFeature oSecurePrint;
    DataModelManager oModel(DataModelIds::DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false,
                            false);
    // The sources are passed as plain pointers to locals declared before oModel, so they outlive
    // it. oPasswordSource adds the length and digit limits, and oSecurePrint takes part as a
    // source as well as being the feature under test.
    std::vector<DataSource*> vpoSources{&oPasswordSource, &oSecurePrint};
    oModel.PopulateFromSourceData(vpoSources, false);
    oSecurePrint.SetPrinter(m_hPrinter);
    oSecurePrint.SetDialogModules(printtimedialogs::testsupport::ProgramModule(), s_hLanguage);
    {
        // The same passcode goes into both fields, 1017 and 1019, before the button is pressed.
        ObservingPresenter oPresenter("104.1017 paste " + sPasscode + "\n104.1019 paste " +
                                      sPasscode + "\n104.1 press\n");
        ASSERT_TRUE(oSecurePrint.ProcessSecurePrintJob(m_hdc, m_dwJob, true));
    }
    for (const char16_t* psz : vpszLogs)
        oLogging.DeleteValue(psz);

    // The job carries what the device needs.
    EXPECT_EQ(ClientString(51), u"carol@example.test");
    EXPECT_EQ(ClientString(13), std::u16string(CVString::FromUtf8(sUserId).GetView()));
    EXPECT_EQ(ClientString(14), std::u16string(CVString::FromUtf8(sAccountId).GetView()));
    EXPECT_EQ(ClientString(30), std::u16string(CVString::FromUtf8(sPasscode).GetView()));

    // No log or dump the run left holds one of the secrets.
    const auto voFiles = FilesBelow(oTemp);
    bool fTraceLog = false;
    for (const auto& [oPath, sBytes] : voFiles)
    {
        SCOPED_TRACE(oPath.string());
        if (oPath.filename() == "LDAPTraceLog.txt")
            fTraceLog =
                sBytes.find("Name of user being persisted from LDAP is carol@example.test") !=
                std::string::npos;
        // Five secrets in two encodings make ten searches a file. They run over raw bytes, so
        // UTF-16 text is found at odd offsets as well.
        for (const std::string& sSecret :
             {sPassword, sWrongPassword, sPasscode, sUserId, sAccountId})
            for (const std::string& sForm : Encodings(sSecret))
                EXPECT_EQ(sBytes.find(sForm), std::string::npos) << sSecret;
    }
    // Guards the loop above, which would pass on an empty folder or with logging off.
    EXPECT_TRUE(fTraceLog) << "the trace log was written";

    // The fixture removes only the remembered login. The stored passcodes and the cached
    // accounting ids would otherwise stay behind for later tests, so they are deleted here.
    User oUser;
    for (const char16_t* psz : {u"PasscodeDatabase", u"PasscodeManagement",
                                u"PasscodeNextAvailableIndex", u"PasscodeTime"})
        oUser.DeleteUserDataInRegistry(PasscodeStore::kKey, psz, true);
    DataCache oCache(m_hPrinter, 0xFFFFFFFF, true);
    for (const char16_t* psz :
         {JobAccountingVerticalFeature::kLastUserId, JobAccountingVerticalFeature::kLastAccountId,
          JobAccountingVerticalFeature::kTimeStamp})
        oCache.DeleteCache(psz, false);
}
