// Tests of the access checks that opening and creating keys and files make:
// who may read, write and create which object, and that a check that cannot be
// made denies.
#include "platform/files/file.h"
#include "platform/identity/securityrecords.h"
#include "platform/paths/windowspath.h"
#include "platform/registry/effectiveuser.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{

using namespace platform;

constexpr DWORD kFileRead = 0x1200A9;  // read, execute and attributes
constexpr DWORD kFileAll = 0x1F01FF;

const std::u16string kMachineFolder = u"SOFTWARE\\Velkor\\AccessTable";
const std::u16string kRecordKeys = u"HKEY_LOCAL_MACHINE\\SYSTEM\\Security\\Objects\\Keys";

std::u16string Hive()
{
    return u"HKEY_USERS\\" + GetProcessUserName();
}

std::u16string DriverFolder()
{
    return GetPrinterDriverDirectory() + u"\\3";
}

// Runs the calling thread as a token for the length of a scope.
class ScopedToken final
{
public:
    explicit ScopedToken(const TokenInfo& oToken) : m_hToken(CreateTokenHandle(oToken))
    {
        EXPECT_TRUE(SetThreadToken(m_hToken));
    }
    ~ScopedToken()
    {
        RevertToSelf();
        CloseTokenHandle(m_hToken);
    }
    ScopedToken(const ScopedToken&) = delete;
    ScopedToken& operator=(const ScopedToken&) = delete;

private:
    HANDLE m_hToken;
};

SecurityRecord Dacl(std::initializer_list<AccessEntry> aoEntries)
{
    SecurityRecord oRecord;
    oRecord.fHasDacl = true;
    oRecord.voDacl = aoEntries;
    return oRecord;
}

// A machine root's objects as an installed system has them: the machine key
// and the driver folder read by the users and changed by the installing user,
// the local system and the administrators; a user's hive with its
// low-integrity area.
class AccessCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const std::u16string sInstaller = SidOfUid(geteuid());
        constexpr BYTE bInherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
        const DWORD dwKeyAll = KEY_ALL_ACCESS;
        // Records are written for objects that exist.
        for (const std::u16string& sKey :
             {u"HKEY_LOCAL_MACHINE\\" + kMachineFolder + u"\\Key",
              Hive() + u"\\Software\\Velkor\\Key", Hive() + u"\\Software\\AppDataLow\\Velkor\\Key"})
            ASSERT_EQ(m_oStore.CreateKey(sKey, false, KEY_ALL_ACCESS, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(
            SetSecurityRecord(
                SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\" + kMachineFolder,
                Dacl({{ACCESS_ALLOWED_ACE_TYPE, bInherit, KEY_READ, SID_BUILTIN_USERS},
                      {ACCESS_ALLOWED_ACE_TYPE, bInherit, dwKeyAll, SID_LOCAL_SYSTEM},
                      {ACCESS_ALLOWED_ACE_TYPE, bInherit, dwKeyAll, SID_BUILTIN_ADMINISTRATORS},
                      {ACCESS_ALLOWED_ACE_TYPE, bInherit, dwKeyAll, sInstaller}}),
                DACL_SECURITY_INFORMATION),
            ERROR_SUCCESS);
        ASSERT_EQ(
            SetSecurityRecord(
                SE_FILE_OBJECT, DriverFolder(),
                Dacl({{ACCESS_ALLOWED_ACE_TYPE, bInherit, kFileRead, SID_BUILTIN_USERS},
                      {ACCESS_ALLOWED_ACE_TYPE, bInherit, kFileAll, SID_LOCAL_SYSTEM},
                      {ACCESS_ALLOWED_ACE_TYPE, bInherit, kFileAll, SID_BUILTIN_ADMINISTRATORS},
                      {ACCESS_ALLOWED_ACE_TYPE, bInherit, kFileAll, sInstaller}}),
                DACL_SECURITY_INFORMATION),
            ERROR_SUCCESS);
        SecurityRecord oLow;
        oLow.fHasLabel = true;
        oLow.dwIntegrityLevel = SECURITY_MANDATORY_LOW_RID;
        oLow.bLabelFlags = bInherit;
        ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, Hive() + u"\\Software\\AppDataLow", oLow,
                                    LABEL_SECURITY_INFORMATION),
                  ERROR_SUCCESS);

        File oFile;
        ASSERT_EQ(File::Open(DriverFolder() + u"\\table.dat", GENERIC_WRITE, CREATE_ALWAYS, oFile),
                  ERROR_SUCCESS);
    }

    MemoryRegistryStore m_oStore;
    ScopedRegistryStore m_oScope{m_oStore};
};

enum class TokenEnum
{
    Medium,
    Low,
    OtherUser,
    Spooler
};

enum class ObjectEnum
{
    MachineKey,
    UserKey,
    LowKey,
    DriverFile
};

enum class AccessEnum
{
    Read,
    Write,
    Create
};

// The tokens of the table. The process's own user stands as a plain user
// whatever it runs as: without the administrators' group.
TokenInfo TokenOf(TokenEnum eToken)
{
    TokenInfo oToken = GetProcessTokenInfo();
    std::erase(oToken.vsGroupSids, std::u16string(SID_BUILTIN_ADMINISTRATORS));
    oToken.fElevated = false;
    oToken.poLinkedToken.reset();
    switch (eToken)
    {
        case TokenEnum::Medium:
            oToken.dwIntegrityLevel = SECURITY_MANDATORY_MEDIUM_RID;
            break;
        case TokenEnum::Low:
            oToken.dwIntegrityLevel = SECURITY_MANDATORY_LOW_RID;
            break;
        case TokenEnum::OtherUser:
            oToken = MakeLocalUserToken(u"bob", 1002);
            break;
        case TokenEnum::Spooler:
            oToken = MakeSystemToken();
            break;
    }
    return oToken;
}

// Reads, writes or creates below the object as the thread's token: the code
// of the open or the create.
LSTATUS Use(ObjectEnum eObject, AccessEnum eAccess, int iCase)
{
    if (eObject == ObjectEnum::DriverFile)
    {
        File oFile;
        if (eAccess == AccessEnum::Create)
            return File::Open(
                DriverFolder() + u"\\new" + static_cast<char16_t>(u'a' + iCase) + u".dat",
                GENERIC_WRITE, CREATE_NEW, oFile);
        return File::Open(DriverFolder() + u"\\table.dat",
                          eAccess == AccessEnum::Read ? GENERIC_READ : GENERIC_WRITE, OPEN_EXISTING,
                          oFile);
    }
    HKEY hRoot = HKEY_USERS;
    std::u16string sKey = GetProcessUserName() + u"\\Software\\Velkor\\Key";
    if (eObject == ObjectEnum::MachineKey)
    {
        hRoot = HKEY_LOCAL_MACHINE;
        sKey = kMachineFolder + u"\\Key";
    }
    else if (eObject == ObjectEnum::LowKey)
        sKey = GetProcessUserName() + u"\\Software\\AppDataLow\\Velkor\\Key";
    HKEY hKey = nullptr;
    LSTATUS lResult;
    if (eAccess == AccessEnum::Create)
        lResult = RegistryCreateKey(hRoot, sKey + u"\\New" + static_cast<char16_t>(u'a' + iCase),
                                    REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &hKey, nullptr);
    else
        lResult =
            RegistryOpenKey(hRoot, sKey, eAccess == AccessEnum::Read ? KEY_READ : KEY_WRITE, &hKey);
    if (lResult == ERROR_SUCCESS)
        RegistryCloseKey(hKey);
    return lResult;
}

}  // namespace

TEST_F(AccessCheckTest, WhoMayReadWriteAndCreateWhat)
{
    using enum TokenEnum;
    using enum ObjectEnum;
    using enum AccessEnum;
    constexpr LSTATUS kOk = ERROR_SUCCESS;
    constexpr LSTATUS kDenied = ERROR_ACCESS_DENIED;
    static const struct
    {
        TokenEnum eToken;
        ObjectEnum eObject;
        AccessEnum eAccess;
        LSTATUS lExpected;
    } s_aCases[] = {
        // The installing user at medium integrity does everything.
        {Medium, MachineKey, Read, kOk},
        {Medium, MachineKey, Write, kOk},
        {Medium, MachineKey, Create, kOk},
        {Medium, UserKey, Read, kOk},
        {Medium, UserKey, Write, kOk},
        {Medium, UserKey, Create, kOk},
        {Medium, LowKey, Read, kOk},
        {Medium, LowKey, Write, kOk},
        {Medium, LowKey, Create, kOk},
        {Medium, DriverFile, Read, kOk},
        {Medium, DriverFile, Write, kOk},
        {Medium, DriverFile, Create, kOk},
        // The same user at low integrity reads, and writes only low objects.
        {Low, MachineKey, Read, kOk},
        {Low, MachineKey, Write, kDenied},
        {Low, MachineKey, Create, kDenied},
        {Low, UserKey, Read, kOk},
        {Low, UserKey, Write, kDenied},
        {Low, UserKey, Create, kDenied},
        {Low, LowKey, Read, kOk},
        {Low, LowKey, Write, kOk},
        {Low, LowKey, Create, kOk},
        {Low, DriverFile, Read, kOk},
        {Low, DriverFile, Write, kDenied},
        {Low, DriverFile, Create, kDenied},
        // Another user reads what the users may, and never opens the first
        // user's hive.
        {OtherUser, MachineKey, Read, kOk},
        {OtherUser, MachineKey, Write, kDenied},
        {OtherUser, MachineKey, Create, kDenied},
        {OtherUser, UserKey, Read, kDenied},
        {OtherUser, UserKey, Write, kDenied},
        {OtherUser, UserKey, Create, kDenied},
        {OtherUser, LowKey, Read, kDenied},
        {OtherUser, LowKey, Write, kDenied},
        {OtherUser, LowKey, Create, kDenied},
        {OtherUser, DriverFile, Read, kOk},
        {OtherUser, DriverFile, Write, kDenied},
        {OtherUser, DriverFile, Create, kDenied},
        // The spooler runs as the local system, which does everything.
        {Spooler, MachineKey, Read, kOk},
        {Spooler, MachineKey, Write, kOk},
        {Spooler, MachineKey, Create, kOk},
        {Spooler, UserKey, Read, kOk},
        {Spooler, UserKey, Write, kOk},
        {Spooler, UserKey, Create, kOk},
        {Spooler, LowKey, Read, kOk},
        {Spooler, LowKey, Write, kOk},
        {Spooler, LowKey, Create, kOk},
        {Spooler, DriverFile, Read, kOk},
        {Spooler, DriverFile, Write, kOk},
        {Spooler, DriverFile, Create, kOk},
    };
    int iCase = 0;
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(testing::Message() << "token " << static_cast<int>(oCase.eToken) << ", object "
                                        << static_cast<int>(oCase.eObject) << ", access "
                                        << static_cast<int>(oCase.eAccess));
        ScopedToken oToken(TokenOf(oCase.eToken));
        EXPECT_EQ(Use(oCase.eObject, oCase.eAccess, iCase++), oCase.lExpected);
    }
}

TEST_F(AccessCheckTest, MaximumAllowedFallsBackToReading)
{
    ScopedToken oToken(TokenOf(TokenEnum::OtherUser));
    HKEY hKey = nullptr;
    ASSERT_EQ(
        RegistryOpenKey(HKEY_LOCAL_MACHINE, kMachineFolder + u"\\Key", MAXIMUM_ALLOWED, &hKey),
        ERROR_SUCCESS);
    const DWORD dwValue = 1;
    EXPECT_EQ(RegistrySetValue(hKey, u"V", REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), 4),
              ERROR_ACCESS_DENIED);
    RegistryCloseKey(hKey);
}

TEST_F(AccessCheckTest, AChangedRecordIsSeenAtTheNextCheck)
{
    const std::u16string sKey = kMachineFolder + u"\\Key";
    HKEY hKey = nullptr;
    ASSERT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, sKey, KEY_WRITE, &hKey), ERROR_SUCCESS);
    RegistryCloseKey(hKey);
    // Another process takes the key away from everyone: it rewrites the
    // record and the stamp, which this process sees before its next open.
    const SecurityRecord oNobody = Dacl({});
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\" + sKey, oNobody,
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    EXPECT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, sKey, KEY_READ, &hKey), ERROR_ACCESS_DENIED);
    ASSERT_EQ(DeleteSecurityRecord(SE_REGISTRY_KEY, u"HKEY_LOCAL_MACHINE\\" + sKey), ERROR_SUCCESS);
    ASSERT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, sKey, KEY_READ, &hKey), ERROR_SUCCESS);
    RegistryCloseKey(hKey);

    // A store put in the place of the first does not inherit its records:
    // another user is refused writing the key in the first, not in the second.
    const auto fnOtherUserWrites = [&]()
    {
        ScopedToken oToken(TokenOf(TokenEnum::OtherUser));
        return Use(ObjectEnum::MachineKey, AccessEnum::Write, 0);
    };
    EXPECT_EQ(fnOtherUserWrites(), ERROR_ACCESS_DENIED);
    {
        MemoryRegistryStore oOther;
        ScopedRegistryStore oScope(oOther);
        ASSERT_EQ(oOther.CreateKey(u"HKEY_LOCAL_MACHINE\\" + sKey, false, KEY_ALL_ACCESS, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(fnOtherUserWrites(), ERROR_SUCCESS);
    }
    IRegistryStore::SetForTesting(&m_oStore);
    EXPECT_EQ(fnOtherUserWrites(), ERROR_ACCESS_DENIED);
}

TEST_F(AccessCheckTest, ACheckThatCannotBeMadeDenies)
{
    const std::u16string sKeyPath = u"HKEY_LOCAL_MACHINE\\" + kMachineFolder + u"\\Key";
    // A record of the key itself, then spoilt in three ways.
    ASSERT_EQ(SetSecurityRecord(SE_REGISTRY_KEY, sKeyPath,
                                Dacl({{ACCESS_ALLOWED_ACE_TYPE, 0, KEY_ALL_ACCESS, SID_EVERYONE}}),
                                DACL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    SecurityRecord oRecord;
    ASSERT_EQ(GetSecurityRecord(SE_REGISTRY_KEY, sKeyPath, oRecord), ERROR_SUCCESS);
    ASSERT_TRUE(oRecord.fHasDacl);

    const auto fnOpen = [&]()
    {
        HKEY hKey = nullptr;
        const LSTATUS lResult =
            RegistryOpenKey(HKEY_LOCAL_MACHINE, kMachineFolder + u"\\Key", KEY_READ, &hKey);
        if (lResult == ERROR_SUCCESS)
            RegistryCloseKey(hKey);
        return lResult;
    };
    EXPECT_EQ(fnOpen(), ERROR_SUCCESS);

    // The record keys are named by a hash of their path: find the key's own one.
    std::vector<std::u16string> vsKeys;
    std::vector<RegistryValue> voValues;
    ASSERT_EQ(m_oStore.ListKey(kRecordKeys, vsKeys, voValues), ERROR_SUCCESS);
    std::u16string sOwnRecord;
    for (const std::u16string& sName : vsKeys)
    {
        DWORD dwType = 0;
        std::vector<std::uint8_t> vbPath;
        std::u16string sCandidate = kRecordKeys + u"\\";
        sCandidate += sName;
        ASSERT_EQ(m_oStore.QueryValue(sCandidate, u"Path", dwType, vbPath), ERROR_SUCCESS);
        std::u16string sPath;
        for (std::size_t i = 0; i + 1 < vbPath.size() && (vbPath[i] | vbPath[i + 1]) != 0; i += 2)
            sPath.push_back(static_cast<char16_t>(vbPath[i] | (vbPath[i + 1] << 8)));
        if (sPath == u"HKEY_LOCAL_MACHINE\\SOFTWARE\\VELKOR\\ACCESSTABLE\\KEY")
            sOwnRecord = sCandidate;
    }
    ASSERT_FALSE(sOwnRecord.empty());
    const std::uint8_t abStamp[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::uint8_t abOtherStamp[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    // Each spoilt record is written with a new stamp, as another process would.
    const auto fnSpoil = [&](const std::uint8_t* pbStamp)
    {
        ASSERT_EQ(m_oStore.SetValue(u"HKEY_LOCAL_MACHINE\\SYSTEM\\Security\\Objects", u"Stamp",
                                    REG_QWORD, std::span<const std::uint8_t>(pbStamp, 8)),
                  ERROR_SUCCESS);
    };

    // A descriptor that is not one.
    const std::uint8_t abBad[] = {'x', 0, 0, 0};
    ASSERT_EQ(m_oStore.SetValue(sOwnRecord, u"Descriptor", REG_SZ, abBad), ERROR_SUCCESS);
    fnSpoil(abStamp);
    EXPECT_EQ(fnOpen(), ERROR_ACCESS_DENIED);
    // No descriptor at all.
    ASSERT_EQ(m_oStore.DeleteValue(sOwnRecord, u"Descriptor"), ERROR_SUCCESS);
    fnSpoil(abOtherStamp);
    EXPECT_EQ(fnOpen(), ERROR_ACCESS_DENIED);

    // A store that cannot be read: the key opens, the check cannot be made.
    ASSERT_EQ(DeleteSecurityRecord(SE_REGISTRY_KEY, sKeyPath), ERROR_SUCCESS);
    EXPECT_EQ(fnOpen(), ERROR_SUCCESS);
    FaultInjectingRegistryStore oFaulty(m_oStore);
    IRegistryStore::SetForTesting(&oFaulty);
    oFaulty.InjectFault(FaultInjectingRegistryStore::OperationEnum::QueryMultipleValues,
                        ERROR_BADDB, u"HKEY_LOCAL_MACHINE\\SYSTEM\\Security");
    EXPECT_EQ(fnOpen(), ERROR_ACCESS_DENIED);
    File oFile;
    EXPECT_EQ(File::Open(DriverFolder() + u"\\table.dat", GENERIC_READ, OPEN_EXISTING, oFile),
              ERROR_ACCESS_DENIED);
    oFaulty.ClearFaults();
    oFaulty.InjectFault(FaultInjectingRegistryStore::OperationEnum::QueryValue, ERROR_CANTREAD,
                        u"HKEY_LOCAL_MACHINE\\SYSTEM\\Security");
    EXPECT_EQ(fnOpen(), ERROR_ACCESS_DENIED);
    oFaulty.ClearFaults();
    EXPECT_EQ(fnOpen(), ERROR_SUCCESS);
    IRegistryStore::SetForTesting(&m_oStore);
}
