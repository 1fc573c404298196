// One file copied by Windows-form names: content, time and read-only
// attribute travel; the fail-if-exists rule; links at the target are
// replaced, never written through; failures leave the target as it was.
#include "platform/files/filecopy.h"

#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/files/linkoperations.h"
#include "platform/files/windowsfile_testsupport.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

// All tests of the fixture work in this one folder, so a listing of it also shows what the others
// left there.
const std::u16string kFolder = u"C:\\ProgramData\\CopyTest";

class FileCopyTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(CreateDirectoryTree(kFolder), ERROR_SUCCESS); }

    static void Write(const std::u16string& sPath, const std::string& s)
    {
        windowsfile::WriteWhole(sPath, s);
    }

    static std::string Read(const std::u16string& sPath)
    {
        return windowsfile::ReadWhole(sPath, std::string("<none>"));
    }

    // Gives the host's path for calls that know no Windows-form names, such as truncate and
    // create_symlink. The file itself need not exist.
    static std::filesystem::path Real(const std::u16string& sPath)
    {
        std::filesystem::path oReal;
        EXPECT_EQ(MapWindowsPath(sPath, oReal), ERROR_SUCCESS);
        return oReal;
    }
};

TEST_F(FileCopyTest, CopiesContentTimeAndReadOnlyAttribute)
{
    const std::u16string sFrom = kFolder + u"\\from.bin";
    const std::u16string sTo = kFolder + u"\\to.bin";
    std::string sBig(200000, 'x');  // more than one buffer
    // Byte 123456 lies in the second buffer of 65536 bytes, so a buffer repeated, dropped or put
    // in the wrong order would show in the comparison.
    sBig[123456] = 'y';
    Write(sFrom, sBig);
    ASSERT_EQ(::truncate(Real(sFrom).c_str(), 200000), 0);
    // Thirty hours back, so that a copy which merely kept the time of its own making could not
    // match.
    std::filesystem::last_write_time(
        Real(sFrom), std::filesystem::file_time_type::clock::now() - std::chrono::hours(30));
    ASSERT_EQ(SetFileAttributes(sFrom, FILE_ATTRIBUTE_READONLY), ERROR_SUCCESS);

    ASSERT_EQ(CopyFile(sFrom, sTo, false), ERROR_SUCCESS);
    EXPECT_EQ(Read(sTo), sBig);
    std::uint64_t uiFrom = 0, uiTo = 0;
    ASSERT_EQ(GetFileLastWriteTime(sFrom, uiFrom), ERROR_SUCCESS);
    ASSERT_EQ(GetFileLastWriteTime(sTo, uiTo), ERROR_SUCCESS);
    // Exact equality: the time must survive the way from file time to seconds and nanoseconds and
    // back without rounding.
    EXPECT_EQ(uiTo, uiFrom);
    DWORD dwAttributes = 0;
    ASSERT_EQ(GetFileAttributes(sTo, dwAttributes), ERROR_SUCCESS);
    EXPECT_NE(dwAttributes & FILE_ATTRIBUTE_READONLY, 0u);

    // A read-only target is not replaced.
    EXPECT_EQ(CopyFile(sFrom, sTo, false), ERROR_ACCESS_DENIED);
    // Made writable again so that the files can be overwritten or deleted later.
    SetFileAttributes(sFrom, FILE_ATTRIBUTE_NORMAL);
    SetFileAttributes(sTo, FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileCopyTest, FailIfExistsKeepsTheTarget)
{
    const std::u16string sFrom = kFolder + u"\\new.txt";
    const std::u16string sTo = kFolder + u"\\old.txt";
    Write(sFrom, "new");
    Write(sTo, "old");
    EXPECT_EQ(CopyFile(sFrom, sTo, true), ERROR_FILE_EXISTS);
    EXPECT_EQ(Read(sTo), "old");
    // The same copy with only the flag changed, which shows that the flag alone caused the
    // refusal.
    EXPECT_EQ(CopyFile(sFrom, sTo, false), ERROR_SUCCESS);
    EXPECT_EQ(Read(sTo), "new");
}

TEST_F(FileCopyTest, ErrorsLeaveNoTrace)
{
    const std::u16string sFrom = kFolder + u"\\source.txt";
    Write(sFrom, "data");
    // In order: a missing source, a folder as source, a target in a missing folder, and a folder
    // as target. CopyFile turns each of them down before it makes a temporary file.
    static const struct
    {
        const char16_t* pszFrom;
        const char16_t* pszTo;
        LSTATUS lExpected;
    } s_aCases[] = {
        {u"C:\\ProgramData\\CopyTest\\missing.txt", u"C:\\ProgramData\\CopyTest\\a.txt",
         ERROR_FILE_NOT_FOUND},
        {u"C:\\ProgramData\\CopyTest", u"C:\\ProgramData\\CopyTest\\b.txt", ERROR_ACCESS_DENIED},
        {u"C:\\ProgramData\\CopyTest\\source.txt", u"C:\\ProgramData\\CopyTest\\no\\c.txt",
         ERROR_PATH_NOT_FOUND},
        {u"C:\\ProgramData\\CopyTest\\source.txt", u"C:\\ProgramData", ERROR_ACCESS_DENIED},
    };
    for (const auto& oCase : s_aCases)
    {
        // The trace names the target of the failing case. Mapping must succeed even for the target
        // whose folder is missing.
        SCOPED_TRACE(std::filesystem::path(Real(oCase.pszTo)).string());
        EXPECT_EQ(CopyFile(oCase.pszFrom, oCase.pszTo, false), oCase.lExpected);
    }
    std::vector<DirectoryEntry> voEntries;
    ASSERT_EQ(ListDirectory(kFolder, voEntries), ERROR_SUCCESS);
    // Temporary names carry this suffix. The whole folder is searched, so one left by an earlier
    // test would be found too.
    for (const DirectoryEntry& oEntry : voEntries)
        EXPECT_EQ(oEntry.sName.find(u".qdtmp"), std::u16string::npos);  // no temporary left
}

TEST_F(FileCopyTest, LinkAtTheTargetIsReplacedNotFollowed)
{
    const std::u16string sFrom = kFolder + u"\\payload.txt";
    Write(sFrom, "payload");
    // A link to a file outside the machine root.
    const std::filesystem::path oOutside =
        std::filesystem::temp_directory_path() / ("qdcopyoutside-" + std::to_string(::getpid()));
    {
        // Written with plain stdio because the file lies outside the machine root. The process
        // number in its name keeps runs at the same time apart.
        std::FILE* pFile = std::fopen(oOutside.c_str(), "w");
        ASSERT_NE(pFile, nullptr);
        std::fputs("precious", pFile);
        std::fclose(pFile);
    }
    const std::u16string sLink = kFolder + u"\\link.txt";
    std::filesystem::create_symlink(oOutside, Real(sLink));
    // The link itself takes the name, so the target counts as existing wherever the link leads.
    EXPECT_EQ(CopyFile(sFrom, sLink, true), ERROR_FILE_EXISTS);
    // Allowed although the link points outside the machine root: the folder that holds the link is
    // judged, and the rename puts the copy in the link's place.
    EXPECT_EQ(CopyFile(sFrom, sLink, false), ERROR_SUCCESS);
    // Starts as true, so the check below fails if the call leaves it unset.
    bool fIsLink = true;
    EXPECT_EQ(IsSymbolicLink(sLink, fIsLink), ERROR_SUCCESS);
    EXPECT_FALSE(fIsLink);
    EXPECT_EQ(Read(sLink), "payload");
    // The file the link pointed to must still hold its text; a copy written through the link would
    // have put "payload" there.
    std::FILE* pFile = std::fopen(oOutside.c_str(), "r");
    ASSERT_NE(pFile, nullptr);
    char szText[16] = {};
    EXPECT_NE(std::fgets(szText, sizeof szText, pFile), nullptr);
    std::fclose(pFile);
    EXPECT_STREQ(szText, "precious");
    std::filesystem::remove(oOutside);
}

}  // namespace
}  // namespace platform
