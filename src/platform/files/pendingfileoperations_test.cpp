// The restart-time deletion list: stored as the system stores it, appended
// to in order, and read back in pairs.
#include "platform/files/pendingfileoperations.h"

#include "platform/registry/registryapi.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace platform
{
namespace
{

constexpr std::u16string_view kKey = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";

std::vector<BYTE> StoredBytes()
{
    HKEY hKey = nullptr;
    if (RegistryOpenKey(HKEY_LOCAL_MACHINE, kKey, KEY_QUERY_VALUE, &hKey) != ERROR_SUCCESS)
        return {};
    DWORD dwType = 0;
    DWORD cbData = 0;
    RegistryQueryValue(hKey, u"PendingFileRenameOperations", &dwType, nullptr, &cbData);
    std::vector<BYTE> vbData(cbData);
    RegistryQueryValue(hKey, u"PendingFileRenameOperations", &dwType, vbData.data(), &cbData);
    RegistryCloseKey(hKey);
    EXPECT_EQ(dwType, REG_MULTI_SZ);
    return vbData;
}

std::vector<BYTE> Utf16Bytes(std::u16string_view s)
{
    std::vector<BYTE> vb;
    for (char16_t ch : s)
    {
        vb.push_back(static_cast<BYTE>(ch & 0xFF));
        vb.push_back(static_cast<BYTE>(ch >> 8));
    }
    return vb;
}

TEST(PendingFileOperationsTest, DeletionsAreAppendedInTheStoredForm)
{
    std::vector<std::pair<std::u16string, std::u16string>> voOperations;
    ASSERT_EQ(GetPendingFileOperations(voOperations), ERROR_SUCCESS);
    EXPECT_TRUE(voOperations.empty());

    ASSERT_EQ(DeleteFileAtRestart(u"C:\\a\\one.dll"), ERROR_SUCCESS);
    // "\??\C:\a\one.dll" NUL, the empty target NUL, the list's own NUL.
    using namespace std::string_view_literals;
    EXPECT_EQ(StoredBytes(), Utf16Bytes(u"\\??\\C:\\a\\one.dll\0\0\0"sv));

    ASSERT_EQ(DeleteFileAtRestart(u"C:\\b\\two.txt"), ERROR_SUCCESS);
    ASSERT_EQ(GetPendingFileOperations(voOperations), ERROR_SUCCESS);
    const std::vector<std::pair<std::u16string, std::u16string>> voExpected = {
        {u"\\??\\C:\\a\\one.dll", u""}, {u"\\??\\C:\\b\\two.txt", u""}};
    EXPECT_EQ(voOperations, voExpected);

    EXPECT_EQ(DeleteFileAtRestart(u"relative\\x"), ERROR_INVALID_NAME);
    EXPECT_EQ(DeleteFileAtRestart(u""), ERROR_INVALID_NAME);
    ASSERT_EQ(GetPendingFileOperations(voOperations), ERROR_SUCCESS);
    EXPECT_EQ(voOperations.size(), 2u);
}

TEST(PendingFileOperationsTest, RenamesWrittenByOthersAreKept)
{
    using namespace std::string_view_literals;
    HKEY hKey = nullptr;
    ASSERT_EQ(RegistryCreateKey(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE, &hKey, nullptr),
              ERROR_SUCCESS);
    const std::vector<BYTE> vbList = Utf16Bytes(u"\\??\\C:\\x.new\0!\\??\\C:\\x.dll\0\0"sv);
    ASSERT_EQ(RegistrySetValue(hKey, u"PendingFileRenameOperations", REG_MULTI_SZ, vbList.data(),
                               static_cast<DWORD>(vbList.size())),
              ERROR_SUCCESS);
    RegistryCloseKey(hKey);
    ASSERT_EQ(DeleteFileAtRestart(u"C:\\gone.tmp"), ERROR_SUCCESS);
    std::vector<std::pair<std::u16string, std::u16string>> voOperations;
    ASSERT_EQ(GetPendingFileOperations(voOperations), ERROR_SUCCESS);
    const std::vector<std::pair<std::u16string, std::u16string>> voExpected = {
        {u"\\??\\C:\\x.new", u"!\\??\\C:\\x.dll"}, {u"\\??\\C:\\gone.tmp", u""}};
    EXPECT_EQ(voOperations, voExpected);
}

}  // namespace
}  // namespace platform
