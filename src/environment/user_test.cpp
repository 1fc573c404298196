// Tests of the user's registry paths and hives and of the per-user data
// operations: where values land and with which type, the defaults answered for
// missing, short or unreadable values, writes that fail, and removal.
#include "environment/user.h"

#include "environment/operatingsystem.h"
#include "platform/identity/identity.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/identity/securityrecords.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using OperationEnum = platform::FaultInjectingRegistryStore::OperationEnum;

std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

class UserDataTest : public testing::Test
{
protected:
    // The value as the registry holds it; type 0 and no bytes when it is missing.
    Bytes Stored(const std::u16string& sKeyPath, const char16_t* pszName, DWORD& dwType)
    {
        Bytes vbData;
        dwType = 0;
        if (m_oStore.QueryValue(sKeyPath, pszName, dwType, vbData) != ERROR_SUCCESS)
            return {};
        return vbData;
    }

    bool KeyExists(const std::u16string& sKeyPath)
    {
        return m_oStore.OpenKey(sKeyPath, platform::KEY_READ) == ERROR_SUCCESS;
    }

    platform::MemoryRegistryStore m_oStore;
    platform::FaultInjectingRegistryStore m_oFaulty{m_oStore};
    platform::ScopedRegistryStore m_oScope{m_oFaulty};
};

}  // namespace

TEST(UserTest, RegistryPathsAndHives)
{
    EXPECT_EQ(Text(User::GetUserBasePathFromRegistry(false)), u"Software\\Velkor\\PrinterDriver\\");
    EXPECT_EQ(Text(User::GetUserBasePathFromRegistry(true)),
              u"Software\\Velkor\\PrinterDriver\\V5.0\\");
    EXPECT_EQ(Text(User::GetSpoolersLowIntegrityRegKeyName()),
              u"Software\\Velkor\\PrinterDriver\\V5.0\\Low\\S-1-5-XX\\");

    User oUser(CVString(u"LanFax"));
    EXPECT_EQ(oUser.GetHKEY(), HKEY_CURRENT_USER);  // an application's hive
    EXPECT_EQ(Text(oUser.GetCurrentUserBasePath(false)), u"Software\\Velkor\\LanFax\\");
    EXPECT_EQ(Text(oUser.GetCurrentUserBasePath(true)), u"Software\\Velkor\\LanFax\\V5.0\\");
    oUser.SetUseLowIntegrityAccessibleRegistryKey(true);
    EXPECT_EQ(oUser.GetHKEY(), HKEY_LOCAL_MACHINE);
    oUser.SetUseLowIntegrityAccessibleRegistryKey(false);
    EXPECT_EQ(oUser.GetHKEY(), HKEY_CURRENT_USER);
    oUser.SetHKEY(HKEY_USERS);
    oUser.SetUseLowIntegrityAccessibleRegistryKey(true);
    oUser.SetUseLowIntegrityAccessibleRegistryKey(false);
    EXPECT_EQ(oUser.GetHKEY(), HKEY_USERS);
    EXPECT_EQ(Text(User().GetRegComponent()), u"PrinterDriver");
}

TEST(UserTest, BuildRegistryPathPicksTheArea)
{
    const User oUser(HKEY_CURRENT_USER, CVString(u"LanFax"));
    static const struct
    {
        bool fVersionFolder;
        bool fSpoolersArea;
        const char16_t* pszExpected;
    } s_aCases[] = {
        {false, false, u"Software\\Velkor\\LanFax\\Jobs\\Last"},
        {true, false, u"Software\\Velkor\\LanFax\\V5.0\\Jobs\\Last"},
        // The spooler's area does not depend on the component or the version folder.
        {false, true, u"Software\\Velkor\\PrinterDriver\\V5.0\\Low\\S-1-5-XX\\Jobs\\Last"},
        {true, true, u"Software\\Velkor\\PrinterDriver\\V5.0\\Low\\S-1-5-XX\\Jobs\\Last"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszExpected).ToUtf8());
        EXPECT_EQ(
            Text(oUser.BuildRegistryPath(u"Jobs\\Last", oCase.fVersionFolder, oCase.fSpoolersArea)),
            oCase.pszExpected);
    }
}

TEST_F(UserDataTest, ValuesLandUnderTheComponentWithTheirTypes)
{
    const User oUser(HKEY_CURRENT_USER, CVString(u"LanFax"));
    ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Counters", u"Pages", false, 0x01020304, true));
    ASSERT_TRUE(oUser.StoreUserDataStringInRegistry(u"Counters", u"Owner", false, u"Ana", false));
    ASSERT_TRUE(
        oUser.StoreUserDataBytesInRegistry(u"Counters", u"Blob", true, ByteBuffer{9, 8, 7}, true));

    DWORD dwType = 0;
    const std::u16string sVersioned =
        u"HKEY_CURRENT_USER\\Software\\Velkor\\LanFax\\V5.0\\Counters";
    EXPECT_EQ(Stored(sVersioned, u"Pages", dwType), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(dwType, REG_DWORD);
    EXPECT_EQ(Stored(sVersioned, u"Blob", dwType), (Bytes{9, 8, 7}));
    EXPECT_EQ(dwType, REG_BINARY);
    const Bytes vbOwner =
        Stored(u"HKEY_CURRENT_USER\\Software\\Velkor\\LanFax\\Counters", u"Owner", dwType);
    EXPECT_EQ(dwType, REG_SZ);
    EXPECT_EQ(vbOwner, (Bytes{'A', 0, 'n', 0, 'a', 0, 0, 0}));
    // Without the version folder, the versioned key holds no string.
    Stored(sVersioned, u"Owner", dwType);
    EXPECT_EQ(dwType, 0u);

    EXPECT_EQ(oUser.GetUserDataLongFromRegistry(u"Counters", u"Pages", -1, true), 0x01020304);
    EXPECT_EQ(oUser.GetUserDataBytesFromRegistry(u"Counters", u"Blob", ByteBuffer{}, true, false),
              (ByteBuffer{9, 8, 7}));
    EXPECT_TRUE(oUser.DoesUserDataExistInRegistry(u"Counters", u"Owner", false, false));
    EXPECT_FALSE(oUser.DoesUserDataExistInRegistry(u"Counters", u"Owner", true, false));
}

TEST_F(UserDataTest, ReadsAnswerTheirDefaults)
{
    const User oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
    ASSERT_TRUE(
        oUser.StoreUserDataBytesInRegistry(u"Short", u"Three", false, ByteBuffer{1, 2, 3}, true));
    static const struct
    {
        const char* pszName;
        const char16_t* pszSubPath;
        const char16_t* pszValue;
    } s_aCases[] = {
        {"missing key", u"Nowhere", u"Three"},
        {"missing value", u"Short", u"Four"},
        {"value shorter than a number", u"Short", u"Three"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(oUser.GetUserDataLongFromRegistry(oCase.pszSubPath, oCase.pszValue, 77, true),
                  77);
    }
    EXPECT_EQ(oUser.GetUserDataBytesFromRegistry(u"Nowhere", u"Three", ByteBuffer{5}, true, false),
              ByteBuffer{5});
    EXPECT_EQ(oUser.GetUserDataBytesFromRegistry(u"Short", u"Four", ByteBuffer{6}, true, false),
              ByteBuffer{6});
    EXPECT_FALSE(oUser.DoesUserDataExistInRegistry(u"Nowhere", u"Three", true, false));

    // A store that fails every read never lets an error out.
    m_oFaulty.InjectReadFaults(ERROR_BADDB);
    EXPECT_EQ(oUser.GetUserDataBytesFromRegistry(u"Short", u"Three", ByteBuffer{4}, true, false),
              ByteBuffer{4});
    EXPECT_FALSE(oUser.DoesUserDataExistInRegistry(u"Short", u"Three", true, false));
}

TEST_F(UserDataTest, FailedWritesAnswerFalseAndRemovalsStaySilent)
{
    const User oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
    m_oFaulty.InjectFault(OperationEnum::SetValue, ERROR_CANTWRITE);
    EXPECT_FALSE(oUser.StoreUserDataLongInRegistry(u"Failing", u"Long", false, 1, true));
    EXPECT_FALSE(oUser.StoreUserDataStringInRegistry(u"Failing", u"Text", false, u"x", true));
    EXPECT_FALSE(
        oUser.StoreUserDataBytesInRegistry(u"Failing", u"Bytes", false, ByteBuffer{1}, true));
    m_oFaulty.ClearFaults();

    m_oStore.SetHiveReadOnly(u"HKEY_CURRENT_USER", true);
    EXPECT_FALSE(oUser.StoreUserDataLongInRegistry(u"ReadOnly", u"Long", false, 1, true));
    EXPECT_NO_THROW(oUser.DeleteUserDataInRegistry(u"ReadOnly", u"Long", true));
    EXPECT_NO_THROW(oUser.DeleteUserKeyInRegistry(u"ReadOnly", true));
    m_oStore.SetHiveReadOnly(u"HKEY_CURRENT_USER", false);
    EXPECT_FALSE(oUser.DoesUserDataExistInRegistry(u"ReadOnly", u"Long", true, false));

    // Removing what is not there is silent too.
    EXPECT_NO_THROW(oUser.DeleteUserDataInRegistry(u"Nowhere", u"Value", true));
    EXPECT_NO_THROW(oUser.DeleteUserKeyInRegistry(u"Nowhere", true));
}

TEST_F(UserDataTest, DeletingAKeyLeavesOneWithSubkeys)
{
    const User oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
    const std::u16string sBase = u"HKEY_CURRENT_USER\\Software\\Velkor\\PrinterDriver\\V5.0\\";
    ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Parent\\Child", u"Value", false, 1, true));
    ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Parent", u"Value", false, 2, true));

    oUser.DeleteUserDataInRegistry(u"Parent", u"Value", true);
    EXPECT_FALSE(oUser.DoesUserDataExistInRegistry(u"Parent", u"Value", true, false));
    EXPECT_TRUE(oUser.DoesUserDataExistInRegistry(u"Parent\\Child", u"Value", true, false));

    oUser.DeleteUserKeyInRegistry(u"Parent\\", true);  // a key with a subkey stays
    EXPECT_TRUE(KeyExists(sBase + u"Parent"));
    oUser.DeleteUserKeyInRegistry(u"Parent\\Child\\", true);  // the trailing backslash is dropped
    EXPECT_FALSE(KeyExists(sBase + u"Parent\\Child"));
    oUser.DeleteUserKeyInRegistry(u"Parent", true);
    EXPECT_FALSE(KeyExists(sBase + u"Parent"));
}

TEST_F(UserDataTest, TheHiveFollowsTheLowIntegrityModeAndSetHkey)
{
    User oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
    const std::u16string sPath = u"\\Software\\Velkor\\PrinterDriver\\V5.0\\Mode";
    DWORD dwType = 0;

    // With the low-integrity mode a versioned path leads to the thread owner's
    // low-integrity key in the machine hive; an unversioned one stays the
    // member base key, in the machine hive too.
    oUser.SetUseLowIntegrityAccessibleRegistryKey(true);
    ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Mode", u"Value", false, 1, true));
    ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Mode", u"Plain", false, 3, false));
    const std::u16string sLowPath =
        u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\PrinterDriver\\V5.0\\Low\\" +
        platform::GetProcessTokenInfo().sUserSid + u"\\Mode";
    EXPECT_EQ(Stored(sLowPath, u"Value", dwType), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(
        Stored(u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\PrinterDriver\\Mode", u"Plain", dwType),
        (Bytes{3, 0, 0, 0}));
    Stored(u"HKEY_LOCAL_MACHINE" + sPath, u"Value", dwType);
    EXPECT_EQ(dwType, 0u);
    Stored(u"HKEY_CURRENT_USER" + sPath, u"Value", dwType);
    EXPECT_EQ(dwType, 0u);

    oUser.SetUseLowIntegrityAccessibleRegistryKey(false);
    EXPECT_EQ(oUser.GetUserDataLongFromRegistry(u"Mode", u"Value", 9, true), 9);
    ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Mode", u"Value", false, 2, true));
    EXPECT_EQ(Stored(u"HKEY_CURRENT_USER" + sPath, u"Value", dwType), (Bytes{2, 0, 0, 0}));

    oUser.SetHKEY(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(oUser.GetUserDataLongFromRegistry(u"Mode", u"Value", 9, true), 9);
    oUser.SetUseLowIntegrityAccessibleRegistryKey(true);
    EXPECT_EQ(oUser.GetUserDataLongFromRegistry(u"Mode", u"Value", 9, true), 1);
    oUser.SetUseLowIntegrityAccessibleRegistryKey(false);
    EXPECT_EQ(oUser.GetHKEY(), HKEY_LOCAL_MACHINE);
}

TEST_F(UserDataTest, TheSpoolersAreaIsReadUnderTheCurrentHive)
{
    const User oUser(HKEY_LOCAL_MACHINE, CVString(u"LanFax"));
    ASSERT_EQ(
        m_oStore.CreateKey(
            u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\PrinterDriver\\V5.0\\Low\\S-1-5-XX\\Cache",
            false, platform::KEY_WRITE, nullptr),
        ERROR_SUCCESS);
    const Bytes vbData{3, 1, 4};
    ASSERT_EQ(
        m_oStore.SetValue(
            u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\PrinterDriver\\V5.0\\Low\\S-1-5-XX\\Cache",
            u"Shared", REG_BINARY, vbData),
        ERROR_SUCCESS);
    EXPECT_TRUE(oUser.DoesUserDataExistInRegistry(u"Cache", u"Shared", true, true));
    EXPECT_FALSE(oUser.DoesUserDataExistInRegistry(u"Cache", u"Shared", true, false));
    EXPECT_EQ(oUser.GetUserDataBytesFromRegistry(u"Cache", u"Shared", ByteBuffer{}, false, true),
              (ByteBuffer{3, 1, 4}));
}

namespace
{

// Impersonates a token for the length of a scope in the tests below.
class ImpersonatedToken
{
public:
    explicit ImpersonatedToken(const platform::TokenInfo& oToken)
        : m_hToken(platform::CreateTokenHandle(oToken))
    {
        platform::SetThreadToken(m_hToken);
    }
    ~ImpersonatedToken()
    {
        platform::RevertToSelf();
        platform::CloseTokenHandle(m_hToken);
    }

private:
    HANDLE m_hToken;
};

}  // namespace

TEST_F(UserDataTest, TheContextChoosesTheHive)
{
    static const struct
    {
        DWORD dwContext;
        const char16_t* pszRoot;
    } s_aCases[] = {
        {platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, u"HKEY_LOCAL_MACHINE"},
        {platform::PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST, u"HKEY_LOCAL_MACHINE"},
        {platform::PRINT_EXECUTION_CONTEXT_APPLICATION, u"HKEY_CURRENT_USER"},
        {platform::PRINT_EXECUTION_CONTEXT_FILTER_PIPELINE, u"HKEY_CURRENT_USER"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwContext);
        const platform::ScopedPrintExecutionContext oContext(oCase.dwContext);
        const User oUser;
        ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Ctx", u"Value", false, 5, true));
        ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Ctx", u"Plain", false, 6, false));
        DWORD dwType = 0;
        const std::u16string sRoot = oCase.pszRoot;
        EXPECT_EQ(Stored(sRoot + u"\\Software\\Velkor\\PrinterDriver\\V5.0\\Ctx", u"Value", dwType),
                  (Bytes{5, 0, 0, 0}));
        EXPECT_EQ(Stored(sRoot + u"\\Software\\Velkor\\PrinterDriver\\Ctx", u"Plain", dwType),
                  (Bytes{6, 0, 0, 0}));
        m_oStore.DeleteTree(sRoot + u"\\Software\\Velkor");
    }
}

TEST_F(UserDataTest, TheSpoolerDropsTheClientAroundMachineHiveWork)
{
    const platform::TokenInfo oClient = platform::MakeLocalUserToken(u"client", 1701);
    const std::u16string sLow = u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\PrinterDriver\\V5.0\\Low\\";
    static const struct
    {
        DWORD dwContext;
        bool fAsSpooler;  // the work runs as the process, not the client
    } s_aCases[] = {
        {platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, true},
        {platform::PRINT_EXECUTION_CONTEXT_APPLICATION, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dwContext);
        const platform::ScopedPrintExecutionContext oContext(oCase.dwContext);
        const ImpersonatedToken oImpersonation(oClient);
        User oUser(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver"));
        oUser.SetUseLowIntegrityAccessibleRegistryKey(true);
        ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Owner", u"Value", false, 1, true));
        const std::u16string sOwner =
            oCase.fAsSpooler ? platform::GetProcessTokenInfo().sUserSid : oClient.sUserSid;
        DWORD dwType = 0;
        EXPECT_EQ(Stored(sLow + sOwner + u"\\Owner", u"Value", dwType), (Bytes{1, 0, 0, 0}));
        EXPECT_EQ(oUser.GetUserDataLongFromRegistry(u"Owner", u"Value", 0, true), 1);
        // The client's impersonation is back after every operation.
        EXPECT_EQ(platform::GetEffectiveTokenInfo().sUserName, u"client");
        m_oStore.DeleteTree(sLow + sOwner);
    }
}

TEST_F(UserDataTest, StringsBooleansMachineTwinsAndEnumerations)
{
    const User oUser(HKEY_CURRENT_USER, CVString(u"LanFax"));
    ASSERT_TRUE(oUser.StoreUserDataStringInRegistry(u"Jobs", u"Name", false, u"Doc", true));
    ASSERT_TRUE(oUser.StoreUserDataBooleanInRegistry(u"Jobs", u"Flag", false, true, true));
    ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Jobs\\A", u"N", false, 1, true));
    ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Jobs\\B", u"N", false, 1, true));
    EXPECT_EQ(Text(oUser.GetUserDataStringFromRegistry(u"Jobs", u"Name", u"x", true)), u"Doc");
    EXPECT_EQ(Text(oUser.GetUserDataStringFromRegistry(u"Jobs", u"None", u"x", true)), u"x");
    EXPECT_EQ(Text(oUser.GetUserDataStringFromRegistry(u"Nowhere", u"Name", u"x", true)), u"x");
    EXPECT_TRUE(oUser.GetUserDataBooleanFromRegistry(u"Jobs", u"Flag", false, true));
    EXPECT_FALSE(oUser.GetUserDataBooleanFromRegistry(u"Nowhere", u"Flag", false, true));

    std::vector<CVString> vsNames{u"stale"};
    oUser.EnumUserKeyNames(u"Jobs", vsNames, true);
    ASSERT_EQ(vsNames.size(), 2u);
    EXPECT_EQ(Text(vsNames[0]), u"A");
    oUser.EnumUserValueNames(u"Jobs", vsNames, true);
    EXPECT_EQ(vsNames.size(), 2u);
    oUser.EnumUserKeyNames(u"Nowhere", vsNames, true);
    EXPECT_TRUE(vsNames.empty());

    // The machine twins write the machine hive whatever the current one.
    ASSERT_TRUE(oUser.StoreDataStringInHklmRegistry(u"Printers\\P1", u"vInstallCompleted", false,
                                                    u"yes", false));
    ASSERT_TRUE(oUser.StoreDataLongInHklmRegistry(u"Printers\\P1", u"Count", false, 4, false));
    DWORD dwType = 0;
    EXPECT_EQ(
        Stored(u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\LanFax\\Printers\\P1", u"Count", dwType),
        (Bytes{4, 0, 0, 0}));
    EXPECT_EQ(Text(oUser.GetDataStringFromHklmRegistry(u"Printers\\P1", u"vInstallCompleted", u"",
                                                       false)),
              u"yes");
    EXPECT_EQ(oUser.GetDataLongFromHklmRegistry(u"Printers\\P1", u"Count", 0, false), 4);
    EXPECT_EQ(oUser.GetUserDataLongFromRegistry(u"Printers\\P1", u"Count", 0, false), 0);
}

TEST(UserTest, LowIntegrityKeysAndCacheLocations)
{
    const CVString sOwner(std::u16string_view(platform::GetProcessTokenInfo().sUserSid));
    EXPECT_EQ(Text(User::GetCurrentUsersLowIntegrityRegKeyName()),
              Text(CVString(u"Software\\Velkor\\PrinterDriver\\V5.0\\Low\\") + sOwner + u"\\"));
    {
        platform::TokenInfo oSystem = platform::MakeSystemToken();
        const ImpersonatedToken oImpersonation(oSystem);
        EXPECT_EQ(Text(User::GetCurrentUsersLowIntegrityRegKeyName()),
                  u"Software\\Velkor\\PrinterDriver\\V5.0\\Low\\S-1-5-XX\\");
    }
    HKEY hHive = HKEY_CURRENT_USER;
    CVString sKey;
    User::GetCurrentUsersRegKeyForPtPcCache(nullptr, u"\\\\srv\\Office A", hHive, sKey);
    EXPECT_EQ(hHive, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(Text(sKey),
              Text(User::GetCurrentUsersLowIntegrityRegKeyName() +
                   VelkorUtilities::ConvertPrinterNameToRegistryKey(u"\\\\srv\\Office A", nullptr) +
                   u"\\PtPcCache"));
    CVString sDevmodeKey;
    User::GetCurrentUsersRegKeyForDevmodeMergeCache(nullptr, u"P", hHive, sDevmodeKey);
    EXPECT_EQ(Text(sDevmodeKey.Right(10)), u"\\MergedDms");

    long lError = 7;
    const CVString sFolder =
        User::GetCurrentUsersFolderPathForPtPcCache(nullptr, u"P", false, lError, u"C:\\Cache");
    EXPECT_EQ(lError, 0);
    EXPECT_EQ(Text(sFolder), u"C:\\Cache\\P\\ptpc\\");
    EXPECT_EQ(
        Text(User::GetCurrentUsersLowIntegrityFolderPath(false)),
        Text(CVString(u"C:\\ProgramData\\Velkor\\PrinterDriver\\V5.0\\Low\\") + sOwner + u"\\"));

    const CVString sOne =
        User::GetCurrentUsersDevmodeMergeCacheFileName(u"key1", u"ana", u"Shared", nullptr, false);
    const CVString sOther =
        User::GetCurrentUsersDevmodeMergeCacheFileName(u"key1", u"bob", u"Shared", u"r", false);
    EXPECT_EQ(Text(sOne), Text(sOther));  // the user name takes no part
    EXPECT_EQ(Text(sOne.Left(sOne.Find(u"l2c_"))),
              u"C:\\ProgramData\\Velkor\\PrinterDriver\\V5.0\\Low\\Shared\\key1\\2ndLevelDm\\");
    EXPECT_NE(Text(sOne), Text(User::GetCurrentUsersDevmodeMergeCacheFileName(
                              u"key2", u"ana", u"Shared", nullptr, false)));
    EXPECT_EQ(Text(sOne.Right(4)), u".tmp");
}

TEST(UserTest, CanonicalNamesKeepTheirDomain)
{
    static const struct
    {
        const char16_t* pszCanonical;
        const char16_t* pszKept;
    } s_aCases[] = {
        {u"corp.example.com/Users/ana", u"corp.example.com"},
        {u"workstation", u"workstation"},
        {u"/leading/slash", u"/leading/slash"},
        {u"", u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszCanonical).ToUtf8());
        EXPECT_EQ(Text(User::DomainOfCanonicalName(oCase.pszCanonical)), oCase.pszKept);
    }
    CVString sName = u"unchanged";
    EXPECT_FALSE(User::GetFullyQualifyDomainName(sName));
    EXPECT_EQ(Text(sName), u"unchanged");
}

TEST(UserTest, NamesLogonTimeAndAdministrators)
{
    CVString sName;
    ASSERT_TRUE(User::GetCurrentUserName(sName));
    EXPECT_EQ(Text(sName), platform::GetProcessTokenInfo().sUserName);
    FILETIME ftLogon{};
    EXPECT_FALSE(User::GetCurrentUserLogonTime(nullptr));
    EXPECT_TRUE(User::GetCurrentUserLogonTime(&ftLogon));
    EXPECT_NE(ftLogon.dwHighDateTime, 0u);
    {
        const ImpersonatedToken oImpersonation(platform::MakeLocalUserToken(u"nobody-here", 1800));
        EXPECT_EQ(Text(User::GetUserNameW()), u"nobody-here");
        EXPECT_FALSE(User::GetCurrentUserLogonTime(&ftLogon));
        EXPECT_EQ(ftLogon.dwHighDateTime, 0u);
    }

    platform::TokenInfo oAdmin = platform::MakeLocalUserToken(u"admin", 1900);
    oAdmin.vsGroupSids.push_back(platform::SID_BUILTIN_ADMINISTRATORS);
    platform::TokenInfo oFiltered = platform::MakeLocalUserToken(u"admin", 1900);
    oFiltered.poLinkedToken = std::make_shared<const platform::TokenInfo>(oAdmin);
    platform::TokenInfo oPlain = platform::MakeLocalUserToken(u"plain", 1901);
    static const struct
    {
        const char* pszName;
        const platform::TokenInfo* poProcess;
        bool fAdmin;
    } s_aCases[] = {
        {"member", &oAdmin, true},
        {"filtered, elevated half is a member", &oFiltered, true},
        {"no member, no split logon", &oPlain, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        platform::SetProcessToken(*oCase.poProcess);
        EXPECT_EQ(User::IsUserAdmin(), oCase.fAdmin);
        EXPECT_EQ(User::IsThreadRunningAsAdmin(), oCase.poProcess == &oAdmin);
    }
    // Before version 6 a non-member is no administrator; the linked token is not asked.
    platform::SetProcessToken(oFiltered);
    OperatingSystem::SetVersionForTesting(5, 1);
    EXPECT_FALSE(User::IsUserAdmin());
    OperatingSystem::SetVersionForTesting(0, 0);
    platform::SetProcessToken(oPlain);
    {
        const ImpersonatedToken oImpersonation(oAdmin);
        EXPECT_TRUE(User::IsThreadRunningAsAdmin());
        EXPECT_FALSE(User::IsUserAdmin());  // the process's user, not the thread's
    }
    platform::ResetProcessToken();
}

TEST_F(UserDataTest, TheLowIntegrityAreasAreSetUpWithTheirRights)
{
    ASSERT_TRUE(User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl());
    ASSERT_TRUE(User::CreateBaseLowIntegrityFolderPathAndSetAccessControl());
    static const struct
    {
        DWORD dwType;
        const char16_t* pszPath;
        DWORD dwRights;
    } s_aCases[] = {
        {platform::SE_REGISTRY_KEY,
         u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\PrinterDriver\\V5.0\\Low", 0xC003001F},
        {platform::SE_FILE_OBJECT, u"C:\\ProgramData\\Velkor\\PrinterDriver\\V5.0\\Low", 0x1301DF},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszPath).ToUtf8());
        platform::SecurityRecord oRecord;
        ASSERT_EQ(platform::GetSecurityRecord(oCase.dwType, oCase.pszPath, oRecord), ERROR_SUCCESS);
        EXPECT_TRUE(oRecord.fHasLabel);
        EXPECT_EQ(oRecord.dwIntegrityLevel, platform::SECURITY_MANDATORY_LOW_RID);
        ASSERT_EQ(oRecord.voDacl.size(), 2u);
        for (const platform::AccessEntry& oEntry : oRecord.voDacl)
        {
            EXPECT_EQ(oEntry.dwMask, oCase.dwRights);
            EXPECT_EQ(oEntry.bType, platform::ACCESS_ALLOWED_ACE_TYPE);
        }
        EXPECT_EQ(oRecord.voDacl[0].sSid, u"S-1-5-20");
        EXPECT_EQ(oRecord.voDacl[1].sSid, u"S-1-5-32-545");
    }
    // A low-integrity process may now write the current user's low folder.
    const CVString sFolder = User::GetCurrentUsersLowIntegrityFolderPath(true);
    platform::TokenInfo oLow = platform::GetProcessTokenInfo();
    oLow.dwIntegrityLevel = platform::SECURITY_MANDATORY_LOW_RID;
    const ImpersonatedToken oImpersonation(oLow);
    EXPECT_EQ(platform::CheckAccess(platform::SE_FILE_OBJECT, (sFolder + u"cache.dat").GetView(),
                                    0x40000000),
              ERROR_SUCCESS);
}
