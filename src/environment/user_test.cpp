// Tests of the user's registry paths and hives and of the per-user data
// operations: where values land and with which type, the defaults answered for
// missing, short or unreadable values, writes that fail, and removal.
#include "environment/user.h"

#include "platform/registry/registryapi.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"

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

    oUser.SetUseLowIntegrityAccessibleRegistryKey(true);
    ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Mode", u"Value", false, 1, true));
    EXPECT_EQ(Stored(u"HKEY_LOCAL_MACHINE" + sPath, u"Value", dwType), (Bytes{1, 0, 0, 0}));
    Stored(u"HKEY_CURRENT_USER" + sPath, u"Value", dwType);
    EXPECT_EQ(dwType, 0u);

    oUser.SetUseLowIntegrityAccessibleRegistryKey(false);
    EXPECT_EQ(oUser.GetUserDataLongFromRegistry(u"Mode", u"Value", 9, true), 9);
    ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(u"Mode", u"Value", false, 2, true));
    EXPECT_EQ(Stored(u"HKEY_CURRENT_USER" + sPath, u"Value", dwType), (Bytes{2, 0, 0, 0}));

    oUser.SetHKEY(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(oUser.GetUserDataLongFromRegistry(u"Mode", u"Value", 9, true), 1);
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
