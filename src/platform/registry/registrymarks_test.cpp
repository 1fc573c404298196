// What the registry interface keeps under a hive's write mark: that a handle's
// key still exists, and the access checks' stamp. Each is taken again from the
// store once anything was committed to the hive, by another connection or
// another process.
#include "platform/identity/securityrecords.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/sqliteregistrystore.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace platform
{
namespace
{

using Op = FaultInjectingRegistryStore::OperationEnum;

const std::u16string kKey = u"SOFTWARE\\Velkor\\Marked";
const std::u16string kKeyPath = u"HKEY_LOCAL_MACHINE\\" + kKey;

// The SQLite store of a fresh folder as the process's store, each of its
// operations counted.
class RegistryMarksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        IRegistryStore::SetForTesting(&m_oCounting);
        ASSERT_EQ(m_oStore.CreateKey(kKeyPath, false, KEY_ALL_ACCESS, nullptr), ERROR_SUCCESS);
    }
    void TearDown() override { IRegistryStore::SetForTesting(nullptr); }

    int Operations() const
    {
        int n = 0;
        for (int i = 0; i < static_cast<int>(Op::Count); ++i)
            n += m_oCounting.GetCallCount(static_cast<Op>(i));
        return n;
    }

    // Runs fn in a child process over its own connection to the same files.
    template <class Fn>
    int InAnotherProcess(Fn fn)
    {
        const pid_t pid = ::fork();
        if (pid == 0)
        {
            SqliteRegistryStore oChild({m_pathFolder, "boot-1", 2000});
            IRegistryStore::SetForTesting(&oChild);
            ::_exit(fn(oChild) ? 0 : 1);
        }
        int iStatus = 0;
        if (::waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus))
            return -1;
        return WEXITSTATUS(iStatus);
    }

    std::filesystem::path m_pathFolder = testfolder::FreshFolder("marks");
    SqliteRegistryStore m_oStore{{m_pathFolder, "boot-1", 2000}};
    FaultInjectingRegistryStore m_oCounting{m_oStore};
};

TEST_F(RegistryMarksTest, AHandleAsksWhetherItsKeyIsGoneOnlyAfterACommit)
{
    HKEY hKey = nullptr;
    ASSERT_EQ(RegistryOpenKey(HKEY_LOCAL_MACHINE, kKey, KEY_READ | KEY_SET_VALUE, &hKey),
              ERROR_SUCCESS);
    DWORD cbData = 0;
    int nBefore = Operations();
    EXPECT_EQ(RegistryQueryValue(hKey, u"Missing", nullptr, nullptr, &cbData),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Operations() - nBefore, 1) << "the value asked for, the key not opened again";

    // Another connection writes elsewhere in the hive: the key is looked for.
    {
        SqliteRegistryStore oOther({m_pathFolder, "boot-1", 2000});
        ASSERT_EQ(oOther.CreateKey(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", false, KEY_ALL_ACCESS,
                                   nullptr),
                  ERROR_SUCCESS);
    }
    nBefore = Operations();
    EXPECT_EQ(RegistryQueryValue(hKey, u"Missing", nullptr, nullptr, &cbData),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Operations() - nBefore, 2);

    // Another process deletes the key: the handle's key is gone.
    ASSERT_EQ(InAnotherProcess([](IRegistryStore& oChild)
                               { return oChild.DeleteKey(kKeyPath) == ERROR_SUCCESS; }),
              0);
    EXPECT_EQ(RegistryQueryValue(hKey, u"Missing", nullptr, nullptr, &cbData), ERROR_KEY_DELETED);
    const DWORD dwValue = 1;
    EXPECT_EQ(RegistrySetValue(hKey, u"V", REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue), 4),
              ERROR_KEY_DELETED);
    RegistryCloseKey(hKey);
}

TEST_F(RegistryMarksTest, AnAccessCheckReadsTheStampAgainOnlyAfterACommit)
{
    const auto fnOpen = []
    {
        HKEY hKey = nullptr;
        const LSTATUS lResult = RegistryOpenKey(HKEY_LOCAL_MACHINE, kKey, KEY_READ, &hKey);
        if (lResult == ERROR_SUCCESS)
            RegistryCloseKey(hKey);
        return lResult;
    };
    ASSERT_EQ(fnOpen(), ERROR_SUCCESS);
    int nBefore = Operations();
    ASSERT_EQ(fnOpen(), ERROR_SUCCESS);
    EXPECT_EQ(Operations() - nBefore, 1) << "the key opened; stamp and records kept";

    // Another process takes the key away from everyone, as the platform
    // writes records: the record, then a new stamp.
    ASSERT_EQ(InAnotherProcess(
                  [](IRegistryStore&)
                  {
                      SecurityRecord oNobody;
                      oNobody.fHasDacl = true;
                      return SetSecurityRecord(SE_REGISTRY_KEY, kKeyPath, oNobody,
                                               DACL_SECURITY_INFORMATION) == ERROR_SUCCESS;
                  }),
              0);
    EXPECT_EQ(fnOpen(), ERROR_ACCESS_DENIED);
    nBefore = Operations();
    EXPECT_EQ(fnOpen(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Operations() - nBefore, 1) << "the new stamp and records kept in turn";

    // And gives it back.
    ASSERT_EQ(InAnotherProcess(
                  [](IRegistryStore&)
                  { return DeleteSecurityRecord(SE_REGISTRY_KEY, kKeyPath) == ERROR_SUCCESS; }),
              0);
    EXPECT_EQ(fnOpen(), ERROR_SUCCESS);
}

}  // namespace
}  // namespace platform
