// Opening and removing without following links: a link planted as the file,
// as a folder on the way, or pointing out of the machine root is never used.
#include "platform/files/linkoperations.h"

#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace platform
{
namespace
{

const std::u16string kFolder = u"C:\\ProgramData\\LinkTest";

class LinkOperationsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateDirectoryTree(kFolder + u"\\real"), ERROR_SUCCESS);
        ASSERT_EQ(MapWindowsPath(kFolder, m_oFolder), ERROR_SUCCESS);
        m_oOutside =
            GetMachineRoot().parent_path() / ("outside-" + GetMachineRoot().filename().string());
        std::filesystem::create_directories(m_oOutside);
        std::ofstream(m_oOutside / "secret.txt") << "secret";
        std::ofstream(m_oFolder / "real" / "plain.txt") << "plain";
        std::filesystem::create_symlink(m_oOutside / "secret.txt", m_oFolder / "file-link.txt");
        std::filesystem::create_directory_symlink(m_oOutside, m_oFolder / "folder-link");
    }
    void TearDown() override
    {
        std::error_code oError;
        std::filesystem::remove_all(m_oFolder, oError);
        std::filesystem::remove_all(m_oOutside, oError);
    }

    std::string Outside() const
    {
        std::ifstream oIn(m_oOutside / "secret.txt");
        return std::string(std::istreambuf_iterator<char>(oIn), {});
    }

    std::filesystem::path m_oFolder;
    std::filesystem::path m_oOutside;
};

}  // namespace

TEST_F(LinkOperationsTest, OpenNoFollowRefusesEveryLink)
{
    static const struct
    {
        const char16_t* pszName;
        DWORD dwAccess;
        DWORD dwDisposition;
        LSTATUS lExpected;
    } s_aCases[] = {
        {u"\\file-link.txt", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\file-link.txt", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\file-link.txt", GENERIC_WRITE, OPEN_ALWAYS, ERROR_ACCESS_DENIED},
        {u"\\file-link.txt", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {u"\\folder-link\\secret.txt", GENERIC_WRITE, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {u"\\folder-link\\new.txt", GENERIC_WRITE, CREATE_NEW, ERROR_ACCESS_DENIED},
        {u"\\real\\plain.txt", GENERIC_READ, OPEN_EXISTING, ERROR_SUCCESS},
        {u"\\real\\plain.txt", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {u"\\real\\fresh.txt", GENERIC_WRITE, CREATE_NEW, ERROR_SUCCESS},
        {u"\\real\\missing.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {u"\\nowhere\\missing.txt", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {u"\\real", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
    };
    for (const auto& oCase : s_aCases)
    {
        const std::u16string sPath = kFolder + oCase.pszName;
        SCOPED_TRACE(std::string(sPath.begin(), sPath.end()));
        File oFile;
        EXPECT_EQ(File::OpenNoFollow(sPath, oCase.dwAccess, oCase.dwDisposition, oFile),
                  oCase.lExpected);
        EXPECT_EQ(oFile.IsOpen(), oCase.lExpected == ERROR_SUCCESS);
    }
    EXPECT_EQ(Outside(), "secret");
    EXPECT_FALSE(std::filesystem::exists(m_oOutside / "new.txt"));
}

TEST_F(LinkOperationsTest, LinksAreRemovedAsLinks)
{
    bool fIsLink = false;
    ASSERT_EQ(IsSymbolicLink(kFolder + u"\\folder-link", fIsLink), ERROR_SUCCESS);
    EXPECT_TRUE(fIsLink);
    ASSERT_EQ(IsSymbolicLink(kFolder + u"\\real", fIsLink), ERROR_SUCCESS);
    EXPECT_FALSE(fIsLink);
    EXPECT_EQ(IsSymbolicLink(kFolder + u"\\none", fIsLink), ERROR_FILE_NOT_FOUND);

    EXPECT_EQ(RemoveDirectory(kFolder + u"\\folder-link"), ERROR_DIRECTORY);
    EXPECT_EQ(RemoveDirectory(kFolder + u"\\real"), ERROR_DIR_NOT_EMPTY);
    EXPECT_EQ(DeleteSymbolicLink(kFolder + u"\\real"), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DeleteSymbolicLink(kFolder + u"\\folder-link"), ERROR_SUCCESS);
    EXPECT_EQ(DeleteSymbolicLink(kFolder + u"\\file-link.txt"), ERROR_SUCCESS);
    EXPECT_EQ(Outside(), "secret");
    EXPECT_TRUE(std::filesystem::is_directory(m_oOutside));

    EXPECT_TRUE(IsInsideMachineRoot(kFolder + u"\\real\\plain.txt"));
    EXPECT_TRUE(IsInsideMachineRoot(kFolder + u"\\not\\yet\\there"));
    std::filesystem::create_directory_symlink(m_oOutside, m_oFolder / "folder-link");
    EXPECT_FALSE(IsInsideMachineRoot(kFolder + u"\\folder-link"));
    EXPECT_FALSE(IsInsideMachineRoot(kFolder + u"\\folder-link\\secret.txt"));
}

}  // namespace platform
