// Folders shared with a group: the mode, the group, and what is refused.
#include "platform/files/fileoperations.h"

#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace platform;

const std::u16string kFolder = u"C:\\ProgramData\\SharedFolderTest";

std::filesystem::path Real(const std::u16string& s)
{
    std::filesystem::path o;
    EXPECT_EQ(MapWindowsPath(s, o), ERROR_SUCCESS);
    return o;
}

TEST(ShareFolderWithGroupTest, TheFolderIsWritableByItsGroupAndNeverByEverybody)
{
    ASSERT_EQ(CreateDirectoryTree(kFolder), ERROR_SUCCESS);
    std::filesystem::permissions(Real(kFolder), std::filesystem::perms::all);
    const struct group* poGroup = ::getgrgid(::getegid());
    ASSERT_NE(poGroup, nullptr);
    const std::string sGroup = poGroup->gr_name;
    for (const std::u16string& sName :
         {std::u16string(), std::u16string(sGroup.begin(), sGroup.end())})
    {
        ASSERT_EQ(ShareFolderWithGroup(kFolder, sName), ERROR_SUCCESS);
        struct stat oStat = {};
        ASSERT_EQ(::stat(Real(kFolder).c_str(), &oStat), 0);
        EXPECT_EQ(oStat.st_mode & 07777, 02775u);
        EXPECT_EQ(oStat.st_gid, ::getegid());
    }
}

TEST(ShareFolderWithGroupTest, LinksFilesUnknownGroupsAndMissingFoldersAreRefused)
{
    ASSERT_EQ(CreateDirectoryTree(kFolder + u"\\real"), ERROR_SUCCESS);
    std::filesystem::create_directory_symlink(Real(kFolder + u"\\real"), Real(kFolder + u"\\link"));
    EXPECT_EQ(ShareFolderWithGroup(kFolder + u"\\link", u""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ShareFolderWithGroup(kFolder + u"\\missing", u""), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(ShareFolderWithGroup(kFolder + u"\\real", u"no-such-group-here"), ERROR_NONE_MAPPED);
    struct stat oStat = {};
    ASSERT_EQ(::stat(Real(kFolder + u"\\real").c_str(), &oStat), 0);
    EXPECT_NE(oStat.st_mode & 07777, 02775u) << "an unknown group changes nothing";
}

TEST(MakeOwnerOnlyTest, FilesAndFoldersLoseTheGroupsAndOthersRightsAndLinksAreRefused)
{
    ASSERT_EQ(CreateDirectoryTree(kFolder + u"\\private"), ERROR_SUCCESS);
    const std::u16string sFile = kFolder + u"\\private\\slots";
    {
        std::ofstream oFile(Real(sFile));
    }
    for (const auto& [sPath, uMode] :
         {std::pair{kFolder + u"\\private", 0700u}, std::pair{sFile, 0600u}})
    {
        std::filesystem::permissions(Real(sPath), std::filesystem::perms::all);
        ASSERT_EQ(MakeOwnerOnly(sPath), ERROR_SUCCESS);
        struct stat oStat = {};
        ASSERT_EQ(::stat(Real(sPath).c_str(), &oStat), 0);
        EXPECT_EQ(oStat.st_mode & 07777, uMode);
    }
    std::filesystem::create_symlink(Real(sFile), Real(kFolder + u"\\slots-link"));
    std::filesystem::permissions(Real(sFile), std::filesystem::perms::all);
    EXPECT_EQ(MakeOwnerOnly(kFolder + u"\\slots-link"), ERROR_ACCESS_DENIED);
    struct stat oStat = {};
    ASSERT_EQ(::stat(Real(sFile).c_str(), &oStat), 0);
    EXPECT_EQ(oStat.st_mode & 07777, 0777u) << "the link's target is left alone";
    EXPECT_EQ(MakeOwnerOnly(kFolder + u"\\missing"), ERROR_FILE_NOT_FOUND);
}

}  // namespace
