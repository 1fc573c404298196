// Tests of access entries and integrity labels on files and keys, and of the
// key names made after the thread's owner.
#include "environment/accesscontrol.h"

#include "environment/operatingsystem.h"
#include "platform/files/fileoperations.h"
#include "platform/identity/identity.h"
#include "platform/identity/securityrecords.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "utilities/registry/registrykey.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace platform;

const CVString kFolder = u"C:\\ProgramData\\AccessTest";

SecurityRecord RecordOf(DWORD dwType, const CVString& sPath)
{
    SecurityRecord oRecord;
    EXPECT_EQ(GetSecurityRecord(dwType, sPath.GetView(), oRecord), ERROR_SUCCESS);
    return oRecord;
}

class AccessControlTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(CreateDirectoryTree(kFolder.GetView()), ERROR_SUCCESS); }
    void TearDown() override { RevertToSelf(); }

    MemoryRegistryStore m_oStore;
    ScopedRegistryStore m_oScope{m_oStore};
};

}  // namespace

TEST_F(AccessControlTest, NothingToChangeTouchesNothing)
{
    FileAccessControl oMissing(u"C:\\ProgramData\\NoSuchFolder", true);
    EXPECT_TRUE(oMissing.ChangeAccessRightsAndIntegrityLevel(
        ResourceAccessControl::KEEP_EXISTING_ACCESS_RIGHTS, ResourceAccessControl::GRANT_ACCESS,
        ResourceAccessControl::KEEP_EXISTING_INTEGRITY_LEVEL, u"Users"));
    EXPECT_FALSE(oMissing.GrantAccessRights(0x1, u"Users"));  // now it has to open it
    FileAccessControl oFolder(kFolder, true);
    EXPECT_FALSE(oFolder.GrantAccessRights(0x1, u"no such account"));
    EXPECT_EQ(RecordOf(SE_FILE_OBJECT, kFolder), SecurityRecord());
}

TEST_F(AccessControlTest, AGrantReplacesTheTrusteesExplicitAllowAndKeepsInheritedEntries)
{
    SecurityRecord oStart;
    oStart.fHasDacl = true;
    oStart.voDacl = {
        {ACCESS_DENIED_ACE_TYPE, 0, 0x4, SID_BUILTIN_USERS},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x1, SID_BUILTIN_USERS},
        {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE, 0x8, SID_BUILTIN_USERS},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x10, SID_NETWORK_SERVICE},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x1F01FF, SID_BUILTIN_ADMINISTRATORS},
    };
    ASSERT_EQ(
        SetSecurityRecord(SE_FILE_OBJECT, kFolder.GetView(), oStart, DACL_SECURITY_INFORMATION),
        ERROR_SUCCESS);

    // The changes are an administrator's, who may change the folder's list.
    TokenInfo oAdministrator = MakeLocalUserToken(u"keeper", 1321);
    oAdministrator.vsGroupSids.emplace_back(SID_BUILTIN_ADMINISTRATORS);
    const HANDLE hAdministrator = CreateTokenHandle(oAdministrator);
    ASSERT_TRUE(SetThreadToken(hAdministrator));
    CloseTokenHandle(hAdministrator);  // the thread keeps its own reference
    FileAccessControl oFolder(kFolder + u"\\", true);
    ASSERT_TRUE(oFolder.GrantAccessRights(0x1301DF, u"Users"));
    const std::vector<AccessEntry> voExpected = {
        {ACCESS_DENIED_ACE_TYPE, 0, 0x4, SID_BUILTIN_USERS},
        {ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, 0x1301DF,
         SID_BUILTIN_USERS},
        {ACCESS_ALLOWED_ACE_TYPE, INHERITED_ACE, 0x8, SID_BUILTIN_USERS},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x10, SID_NETWORK_SERVICE},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x1F01FF, SID_BUILTIN_ADMINISTRATORS},
    };
    EXPECT_EQ(RecordOf(SE_FILE_OBJECT, kFolder).voDacl, voExpected);

    // A deny replaces the trustee's explicit deny and goes first.
    ASSERT_TRUE(oFolder.DenyAccessRights(0x2, u"NT AUTHORITY\\NETWORK SERVICE"));
    const SecurityRecord oAfterDeny = RecordOf(SE_FILE_OBJECT, kFolder);
    ASSERT_EQ(oAfterDeny.voDacl.size(), 6u);
    EXPECT_EQ(oAfterDeny.voDacl[0].sSid, SID_NETWORK_SERVICE);
    EXPECT_EQ(oAfterDeny.voDacl[0].bType, ACCESS_DENIED_ACE_TYPE);
    // A set leaves the trustee one explicit entry.
    ASSERT_TRUE(oFolder.SetAccessRights(0x20, u"S-1-5-32-545"));
    int nExplicitUsers = 0;
    for (const AccessEntry& oEntry : RecordOf(SE_FILE_OBJECT, kFolder).voDacl)
        if (oEntry.sSid == SID_BUILTIN_USERS && (oEntry.bFlags & INHERITED_ACE) == 0)
            ++nExplicitUsers;
    EXPECT_EQ(nExplicitUsers, 1);
}

TEST_F(AccessControlTest, LevelsWriteOrRemoveTheLabel)
{
    RegistryAccessControl oKey(HKEY_LOCAL_MACHINE, u"Software\\Velkor\\AccessTest", true);
    DWORD dwError = 1;
    EXPECT_EQ(oKey.GetIntegrityLevel(dwError), SECURITY_MANDATORY_MEDIUM_RID);
    EXPECT_EQ(dwError, 0u);
    ASSERT_TRUE(oKey.SetIntegrityLevel(SECURITY_MANDATORY_LOW_RID));
    EXPECT_EQ(oKey.GetIntegrityLevel(dwError), SECURITY_MANDATORY_LOW_RID);
    const SecurityRecord oLow =
        RecordOf(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\AccessTest");
    EXPECT_TRUE(oLow.fHasLabel);
    EXPECT_FALSE(oLow.fHasDacl);  // only the label was written
    ASSERT_TRUE(oKey.SetIntegrityLevel(SECURITY_MANDATORY_MEDIUM_RID));
    EXPECT_FALSE(
        RecordOf(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\AccessTest").fHasLabel);

    // A low-integrity thread may write below a low key, not below a medium one.
    ASSERT_TRUE(oKey.ChangeAccessRightsAndIntegrityLevel(
        0xC003001F, ResourceAccessControl::GRANT_ACCESS, SECURITY_MANDATORY_LOW_RID, u"Users"));
    TokenInfo oLowToken = MakeLocalUserToken(u"browser", 1300);
    oLowToken.dwIntegrityLevel = SECURITY_MANDATORY_LOW_RID;
    HANDLE hToken = CreateTokenHandle(oLowToken);
    ASSERT_TRUE(SetThreadToken(hToken));
    EXPECT_EQ(CheckAccess(SE_REGISTRY_KEY,
                          u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\AccessTest\\Child", 0x2),
              ERROR_SUCCESS);
    EXPECT_EQ(CheckAccess(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\Other", 0x2),
              ERROR_ACCESS_DENIED);
    RevertToSelf();
    CloseTokenHandle(hToken);
}

TEST_F(AccessControlTest, KeyNamesOfTheThreadOwner)
{
    static const struct
    {
        const char16_t* pszSid;
        const char16_t* pszKeyName;
    } s_aCases[] = {
        {u"S-1-5-18", u"S-1-5-XX"},
        {u"S-1-5-19", u"S-1-5-XX"},
        {u"S-1-5-20", u"S-1-5-XX"},
        {u"S-1-5-7", u"S-1-5-7"},
        {u"S-1-5-21-1-2-3-1001", u"S-1-5-21-1-2-3-1001"},
        {u"S-1-5-32-545", u"S-1-5-32-545"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszSid).ToUtf8());
        TokenInfo oToken = MakeLocalUserToken(u"someone", 1400);
        oToken.sUserSid = oCase.pszSid;
        HANDLE hToken = CreateTokenHandle(oToken);
        ASSERT_TRUE(SetThreadToken(hToken));
        EXPECT_EQ(ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner().GetView(),
                  std::u16string_view(oCase.pszKeyName));
        RevertToSelf();
        CloseTokenHandle(hToken);
    }
    EXPECT_EQ(ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner().GetView(),
              GetProcessTokenInfo().sUserSid);

    TokenInfo oAnonymous;
    oAnonymous.sUserSid = SID_ANONYMOUS;
    HANDLE hAnonymous = CreateTokenHandle(oAnonymous);
    ASSERT_TRUE(SetThreadToken(hAnonymous));
    EXPECT_EQ(ResourceAccessControl::CreateRegKeyNameBasedOnThreadOwner().GetView(), u"S-1-5-7");
    RevertToSelf();
    CloseTokenHandle(hAnonymous);
}

TEST_F(AccessControlTest, TrusteeNamesOfSids)
{
    static const struct
    {
        const char16_t* pszSid;
        bool fFound;
        const char16_t* pszName;
    } s_aCases[] = {
        {u"S-1-5-32-545", true, u"Users"}, {u"S-1-5-20", true, u"NETWORK SERVICE"},
        {u"S-1-5-18", true, u"SYSTEM"},    {u"S-1-5-21-9-9-9-4242", false, u""},
        {u"not a sid", false, u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszSid).ToUtf8());
        CVString sName = u"left over";
        EXPECT_EQ(ResourceAccessControl::GetTrusteeNameFromStringSid(oCase.pszSid, sName),
                  oCase.fFound);
        EXPECT_EQ(sName.GetView(), std::u16string_view(oCase.pszName));
    }
    CVString sOwn;
    ASSERT_TRUE(ResourceAccessControl::GetTrusteeNameFromStringSid(
        CVString(std::u16string_view(GetProcessTokenInfo().sUserSid)), sOwn));
    EXPECT_EQ(sOwn.GetView(), GetProcessTokenInfo().sUserName);
}

TEST_F(AccessControlTest, BeforeVersionSixTheLevelIsIgnored)
{
    FileAccessControl oFolder(kFolder, true);
    OperatingSystem::SetVersionForTesting(5, 1);
    EXPECT_TRUE(oFolder.SetIntegrityLevel(SECURITY_MANDATORY_LOW_RID));  // nothing to do
    EXPECT_TRUE(oFolder.ChangeAccessRightsAndIntegrityLevel(
        0x1, ResourceAccessControl::GRANT_ACCESS, SECURITY_MANDATORY_LOW_RID, u"Users"));
    OperatingSystem::SetVersionForTesting(0, 0);
    const SecurityRecord oRecord = RecordOf(SE_FILE_OBJECT, kFolder);
    EXPECT_FALSE(oRecord.fHasLabel);
    EXPECT_TRUE(oRecord.fHasDacl);  // the rights were written
}

TEST_F(AccessControlTest, OnlyATokenThatMayChangeAnObjectsSecurityChangesIt)
{
    // The folder and the key may be read by the users and changed by the
    // administrators; a user asks for every right for itself.
    const CVString sKey = u"Software\\Velkor\\AccessTest";
    const std::u16string sKeyPath = u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\AccessTest";
    {
        RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
        RegistryKey::CreateRegistryKey(oMachine, sKey, KEY_ALL_ACCESS, false);
    }
    constexpr BYTE bInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    constexpr DWORD dwFileRead = 0x1200A9;  // read, execute, read-control, synchronize
    constexpr DWORD dwFileAll = 0x1F01FF;
    constexpr DWORD dwFileWrite = 0x2;  // add a file
    const TokenInfo oUser = MakeLocalUserToken(u"limited", 1320);
    TokenInfo oAdministrator = MakeLocalUserToken(u"keeper", 1321);
    oAdministrator.vsGroupSids.emplace_back(SID_BUILTIN_ADMINISTRATORS);
    TokenInfo oStranger = MakeLocalUserToken(u"stranger", 1322);
    oStranger.vsGroupSids = {SID_EVERYONE};  // neither a user nor an administrator

    const struct
    {
        const char* pszWhat;
        bool fKey;
        const TokenInfo* poToken;
        bool fForChanging;
        bool fChanged;
    } s_aCases[] = {
        {"a user changing the folder", false, &oUser, true, false},
        {"a user changing the key", true, &oUser, true, false},
        {"an administrator with the folder opened for reading", false, &oAdministrator, false,
         false},
        {"an administrator with the key opened for reading", true, &oAdministrator, false, false},
        {"an administrator changing the folder", false, &oAdministrator, true, true},
        {"an administrator changing the key", true, &oAdministrator, true, true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszWhat);
        const DWORD dwType = oCase.fKey ? SE_REGISTRY_KEY : SE_FILE_OBJECT;
        const std::u16string sPath = oCase.fKey ? sKeyPath : std::u16string(kFolder.GetView());
        SecurityRecord oStart;
        oStart.fHasDacl = true;
        oStart.voDacl = {
            {ACCESS_ALLOWED_ACE_TYPE, bInherit, oCase.fKey ? KEY_READ : dwFileRead,
             SID_BUILTIN_USERS},
            {ACCESS_ALLOWED_ACE_TYPE, bInherit, oCase.fKey ? KEY_ALL_ACCESS : dwFileAll,
             SID_BUILTIN_ADMINISTRATORS},
        };
        ASSERT_EQ(SetSecurityRecord(dwType, sPath, oStart, DACL_SECURITY_INFORMATION),
                  ERROR_SUCCESS);

        const HANDLE hToken = CreateTokenHandle(*oCase.poToken);
        ASSERT_TRUE(SetThreadToken(hToken));
        std::unique_ptr<ResourceAccessControl> poObject;
        if (oCase.fKey)
            poObject = std::make_unique<RegistryAccessControl>(HKEY_LOCAL_MACHINE, sKey,
                                                               oCase.fForChanging);
        else
            poObject = std::make_unique<FileAccessControl>(kFolder, oCase.fForChanging);
        const bool fGranted = poObject->GrantAccessRights(
            oCase.fKey ? KEY_ALL_ACCESS : dwFileAll, CVString(std::u16string_view(oUser.sUserSid)));
        poObject.reset();
        RevertToSelf();
        CloseTokenHandle(hToken);

        EXPECT_EQ(fGranted, oCase.fChanged);
        const SecurityRecord oAfter = RecordOf(dwType, CVString(std::u16string_view(sPath)));
        if (oCase.fChanged)
            EXPECT_EQ(oAfter.voDacl.size(), 3u);
        else
            EXPECT_EQ(oAfter, oStart) << "the object is unchanged";
        // Whether the user may now write it.
        const HANDLE hUser = CreateTokenHandle(oUser);
        ASSERT_TRUE(SetThreadToken(hUser));
        EXPECT_EQ(CheckAccess(dwType, sPath, oCase.fKey ? KEY_WRITE : dwFileWrite) == ERROR_SUCCESS,
                  oCase.fChanged);
        RevertToSelf();
        CloseTokenHandle(hUser);
    }

    // Reading the label needs the right to read the object.
    const TokenInfo* const apoReaders[] = {&oUser, &oStranger};
    for (const TokenInfo* poToken : apoReaders)
    {
        const HANDLE hToken = CreateTokenHandle(*poToken);
        ASSERT_TRUE(SetThreadToken(hToken));
        DWORD dwError = 1;
        FileAccessControl oFolder(kFolder, false);
        EXPECT_EQ(oFolder.GetIntegrityLevel(dwError), SECURITY_MANDATORY_MEDIUM_RID);
        EXPECT_EQ(dwError == ERROR_SUCCESS, poToken == &oUser);
        RevertToSelf();
        CloseTokenHandle(hToken);
    }
}
