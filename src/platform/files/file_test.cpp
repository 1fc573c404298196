// Files by their Windows-form names: opening as the dispositions say, the
// read-only rule, temporary files beside a target, and the write fault hook.
#include "platform/files/file.h"

#include "platform/files/fileoperations.h"
#include "platform/files/windowsfile_testsupport.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform
{
namespace
{

// The tests share this folder and do not clear it, so each one keeps to file names of its own.
// OpensAsTheDispositionSays also needs its file to be absent at the start.
const std::u16string kFolder = u"C:\\ProgramData\\FileTest";

class FileTest : public testing::Test
{
protected:
    // Making a folder that exists already succeeds, so this can run before each test. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override { ASSERT_EQ(CreateDirectoryTree(kFolder), ERROR_SUCCESS); }

    static void Write(const std::u16string& sPath, const std::string& s)
    {
        windowsfile::WriteWhole(sPath, s);
    }

    static std::string Read(const std::u16string& sPath)
    {
        return windowsfile::ReadWhole(sPath, std::string("<none>"));
    }
};

TEST_F(FileTest, OpensAsTheDispositionSays)
{
    const std::u16string sPath = kFolder + u"\\disposition.txt";
    File oFile;
    EXPECT_EQ(File::Open(sPath, GENERIC_READ, OPEN_EXISTING, oFile), ERROR_FILE_NOT_FOUND);
    // Here the folder is missing and not just the file, which callers can tell by the different
    // code.
    EXPECT_EQ(File::Open(kFolder + u"\\missing\\x.txt", GENERIC_READ, OPEN_EXISTING, oFile),
              ERROR_PATH_NOT_FOUND);
    Write(sPath, "hello");
    EXPECT_EQ(File::Open(sPath, GENERIC_WRITE, CREATE_NEW, oFile), ERROR_FILE_EXISTS);
    EXPECT_EQ(File::Open(sPath, GENERIC_WRITE, OPEN_ALWAYS, oFile), ERROR_SUCCESS);
    oFile.Close();
    EXPECT_EQ(Read(sPath), "hello");  // OPEN_ALWAYS keeps the content
    // The same file under a name whose letters differ in case: the mapping must find it even where
    // the host's file system tells case apart.
    EXPECT_EQ(Read(u"C:\\PROGRAMDATA\\filetest\\DISPOSITION.TXT"), "hello");
    EXPECT_EQ(File::Open(sPath, GENERIC_WRITE, CREATE_ALWAYS, oFile), ERROR_SUCCESS);
    oFile.Close();
    EXPECT_EQ(Read(sPath), "");  // CREATE_ALWAYS empties it
    // A folder exists, so the answer is a refusal and not ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(File::Open(kFolder, GENERIC_READ, OPEN_EXISTING, oFile), ERROR_ACCESS_DENIED);
}

TEST_F(FileTest, ReadOnlyFilesAreNeitherWrittenNorDeleted)
{
    const std::u16string sPath = kFolder + u"\\readonly.txt";
    Write(sPath, "keep");
    ASSERT_EQ(SetFileAttributes(sPath, FILE_ATTRIBUTE_READONLY), ERROR_SUCCESS);
    DWORD dwAttributes = 0;
    ASSERT_EQ(GetFileAttributes(sPath, dwAttributes), ERROR_SUCCESS);
    // Compared as a whole and not as a bit: a read-only file reports this attribute and nothing
    // beside it.
    EXPECT_EQ(dwAttributes, FILE_ATTRIBUTE_READONLY);

    File oFile;
    EXPECT_EQ(File::Open(sPath, GENERIC_WRITE, OPEN_EXISTING, oFile), ERROR_ACCESS_DENIED);
    // Only reading is asked for, but CREATE_ALWAYS would empty the file, so the disposition alone
    // is enough to be refused.
    EXPECT_EQ(File::Open(sPath, GENERIC_READ, CREATE_ALWAYS, oFile), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeleteFile(sPath), ERROR_ACCESS_DENIED);
    // The refusal has to come before anything is emptied; a check made after truncation would
    // leave "" here.
    EXPECT_EQ(Read(sPath), "keep");

    // Clearing the attribute is what lets the same DeleteFile succeed below. The second delete
    // then shows that the name is really gone.
    ASSERT_EQ(SetFileAttributes(sPath, FILE_ATTRIBUTE_NORMAL), ERROR_SUCCESS);
    ASSERT_EQ(GetFileAttributes(sPath, dwAttributes), ERROR_SUCCESS);
    EXPECT_EQ(dwAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(DeleteFile(sPath), ERROR_SUCCESS);
    EXPECT_EQ(DeleteFile(sPath), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileTest, ATemporaryFileBesideTheTargetReplacesItInOneStep)
{
    const std::u16string sTarget = kFolder + u"\\target.txt";
    Write(sTarget, "old");
    File oTemporary;
    std::u16string sTemporary;
    ASSERT_EQ(File::CreateTemporaryBeside(sTarget, oTemporary, sTemporary), ERROR_SUCCESS);
    // A search backwards from position 0 can match only at the very start, so a result of 0 means
    // that the name begins with the folder. The temporary file must lie there because a rename
    // cannot cross file systems.
    EXPECT_EQ(sTemporary.rfind(kFolder + u"\\", 0), 0u);
    EXPECT_NE(sTemporary, sTarget);
    DWORD cbWritten = 0;
    ASSERT_EQ(oTemporary.Write("new", 3, cbWritten), ERROR_SUCCESS);
    // Flushed before the move, so that the target's name does not come to stand for content that
    // has not reached the disk.
    ASSERT_EQ(oTemporary.Flush(), ERROR_SUCCESS);
    ASSERT_EQ(oTemporary.Close(), ERROR_SUCCESS);
    // Writing and closing the temporary file leaves the target alone; only the move below changes
    // what its name shows.
    EXPECT_EQ(Read(sTarget), "old");
    ASSERT_EQ(MoveFileReplacing(sTemporary, sTarget), ERROR_SUCCESS);
    EXPECT_EQ(Read(sTarget), "new");
    EXPECT_EQ(Read(sTemporary), "<none>");
}

TEST_F(FileTest, TheWriteFaultHookFailsWritesAfterItsAllowance)
{
    const std::u16string sPath = kFolder + u"\\fault.txt";
    File oFile;
    ASSERT_EQ(File::Open(sPath, GENERIC_WRITE, CREATE_ALWAYS, oFile), ERROR_SUCCESS);
    // Of the 4 bytes allowed, "ab" takes 2. "cdef" then gets only "cd" written and fails with
    // cbWritten at 2, so a failed write can still have moved the position and lengthened the file.
    File::SetWriteFaultForTesting(4);
    DWORD cbWritten = 0;
    EXPECT_EQ(oFile.Write("ab", 2, cbWritten), ERROR_SUCCESS);
    EXPECT_EQ(oFile.Write("cdef", 4, cbWritten), ERROR_DISK_FULL);
    EXPECT_EQ(cbWritten, 2u);
    // The fault belongs to the thread and not to this file, so it would also hit later tests if it
    // were left on. The next write continues after "abcd", which gives "abcdg".
    File::SetWriteFaultForTesting(-1);
    EXPECT_EQ(oFile.Write("g", 1, cbWritten), ERROR_SUCCESS);
    oFile.Close();
    EXPECT_EQ(Read(sPath), "abcdg");
}

TEST_F(FileTest, ARealFileForItsOwnerIsMadeOwnerOnlyAndNeverOpenedThroughALink)
{
    const std::filesystem::path oFolder =
        std::filesystem::path(testing::TempDir()) / "filetest-real-files";
    // Clears what an interrupted run may have left; a folder that is not there is no error.
    std::filesystem::remove_all(oFolder);
    std::filesystem::create_directories(oFolder);
    // These are real paths of the host, most of them without a Windows-form name, so plain streams
    // read and write them instead of the fixture's helpers.
    const auto fContent = [](const std::filesystem::path& oPath)
    {
        std::ifstream oStream(oPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(oStream),
                           std::istreambuf_iterator<char>());
    };
    const auto fWriteAll = [](const std::filesystem::path& oPath, const std::string& s)
    { std::ofstream(oPath, std::ios::binary | std::ios::trunc) << s; };
    fWriteAll(oFolder / "existing.bin", "old content");
    fWriteAll(oFolder / "target.txt", "keep");
    std::filesystem::create_symlink(oFolder / "target.txt", oFolder / "link.bin");
    fWriteAll(oFolder / "readonly.bin", "keep too");
    // Made read-only after its content is written, since the stream could not normally open it for
    // writing afterwards.
    std::filesystem::permissions(oFolder / "readonly.bin", std::filesystem::perms::owner_read);
    std::filesystem::path oInsideRoot;
    // The file does not exist yet: the mapping also gives the real path of a file still to be
    // made.
    ASSERT_EQ(MapWindowsPath(kFolder + u"\\real.bin", oInsideRoot), ERROR_SUCCESS);

    // Each case gives a real path and the code expected for it. The successful ones go on to be
    // written and read back in the loop.
    const struct
    {
        const char* pszName;
        std::filesystem::path oPath;
        LSTATUS lExpected;
    } aCases[] = {
        {"a new file outside the machine root", oFolder / "new.bin", ERROR_SUCCESS},
        {"a new file inside it", oInsideRoot, ERROR_SUCCESS},
        {"an existing file, emptied", oFolder / "existing.bin", ERROR_SUCCESS},
        {"a link in the file's place", oFolder / "link.bin", ERROR_ACCESS_DENIED},
        {"a read-only file", oFolder / "readonly.bin", ERROR_ACCESS_DENIED},
        {"a folder", oFolder, ERROR_ACCESS_DENIED},
        {"a missing folder", oFolder / "missing" / "x.bin", ERROR_PATH_NOT_FOUND},
        {"no name", std::filesystem::path(), ERROR_INVALID_NAME},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        File oFile;
        ASSERT_EQ(File::CreateRealFileForOwner(oCase.oPath, oFile), oCase.lExpected);
        // A refused call must leave the object closed, so that a caller cannot write through it by
        // mistake.
        EXPECT_EQ(oFile.IsOpen(), oCase.lExpected == ERROR_SUCCESS);
        if (oCase.lExpected != ERROR_SUCCESS)
            continue;
        DWORD cbWritten = 0;
        EXPECT_EQ(oFile.Write("new", 3, cbWritten), ERROR_SUCCESS);
        EXPECT_EQ(oFile.Close(), ERROR_SUCCESS);
        // This also proves the emptying: "new" written over the start of "old content" without it
        // would read back as "new content".
        EXPECT_EQ(fContent(oCase.oPath), "new");
    }
    // Read and write for the owner and nothing for group or others, which is mode 0600. It is
    // checked outside the machine root and inside it, as the rule holds for both.
    EXPECT_EQ(std::filesystem::status(oFolder / "new.bin").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(oInsideRoot).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The refused cases must not have emptied anything: neither the file that the link points to
    // nor the read-only one.
    EXPECT_EQ(fContent(oFolder / "target.txt"), "keep");
    EXPECT_EQ(fContent(oFolder / "readonly.bin"), "keep too");
    std::filesystem::permissions(oFolder / "readonly.bin", std::filesystem::perms::owner_all);
    std::filesystem::remove_all(oFolder);
}

TEST_F(FileTest, SeeksAndSizes)
{
    const std::u16string sPath = kFolder + u"\\seek.txt";
    Write(sPath, "0123456789");
    File oFile;
    ASSERT_EQ(File::Open(sPath, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, oFile), ERROR_SUCCESS);
    std::uint64_t cbSize = 0;
    ASSERT_EQ(oFile.GetSize(cbSize), ERROR_SUCCESS);
    EXPECT_EQ(cbSize, 10u);
    std::uint64_t uPosition = 0;
    // Three bytes back from the end of 10 gives position 7, counted from the start.
    ASSERT_EQ(oFile.Seek(-3, FILE_END, &uPosition), ERROR_SUCCESS);
    EXPECT_EQ(uPosition, 7u);
    char ach[8] = {};
    DWORD cbRead = 0;
    // Eight bytes are asked for and three are left, so the read succeeds with cbRead at 3. The
    // text is built from that count, not from the buffer's size.
    ASSERT_EQ(oFile.Read(ach, sizeof(ach), cbRead), ERROR_SUCCESS);
    EXPECT_EQ(std::string(ach, cbRead), "789");
    // No position is asked for here, so nullptr is allowed. The next Seek counts from the start
    // and does not depend on where this one left the file.
    EXPECT_EQ(oFile.Seek(-1, FILE_BEGIN, nullptr), ERROR_INVALID_PARAMETER);
    // Going past the end is allowed and does not lengthen the file by itself. The write does: one
    // byte at position 12 makes 13, with bytes 10 and 11 as the gap.
    ASSERT_EQ(oFile.Seek(12, FILE_BEGIN, nullptr), ERROR_SUCCESS);
    DWORD cbWritten = 0;
    ASSERT_EQ(oFile.Write("x", 1, cbWritten), ERROR_SUCCESS);
    ASSERT_EQ(oFile.GetSize(cbSize), ERROR_SUCCESS);
    EXPECT_EQ(cbSize, 13u);  // the gap reads as zero bytes
}

TEST_F(FileTest, CreatesFolderTrees)
{
    EXPECT_EQ(CreateDirectoryTree(kFolder + u"\\a\\b\\c"), ERROR_SUCCESS);
    // The second call finds the whole tree in place and still succeeds.
    EXPECT_EQ(CreateDirectoryTree(kFolder + u"\\a\\b\\c"), ERROR_SUCCESS);
    DWORD dwAttributes = 0;
    ASSERT_EQ(GetFileAttributes(kFolder + u"\\A\\B", dwAttributes), ERROR_SUCCESS);
    EXPECT_EQ(dwAttributes, FILE_ATTRIBUTE_DIRECTORY);
    Write(kFolder + u"\\plain", "x");
    // A folder that exists counts as success, but a file standing at the name does not, as no
    // folder can be made there.
    EXPECT_EQ(CreateDirectoryTree(kFolder + u"\\plain"), ERROR_ALREADY_EXISTS);
}

}  // namespace
}  // namespace platform
