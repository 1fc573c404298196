// SimpleFile: whole files and ranges, byte-order marks, the read-only rule,
// and whole-file writes that leave the old file when they fail.
#include "utilities/utilitiesdll/simplefile.h"

#include "platform/files/file.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const CVString kFolder(u"C:\\ProgramData\\SimpleFileTest");

ByteBuffer Bytes(const std::string& s)
{
    return ByteBuffer(s.begin(), s.end());
}

class SimpleFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::CreateDirectoryTree(kFolder.GetView()), ERROR_SUCCESS);
    }
    void TearDown() override { platform::File::SetWriteFaultForTesting(-1); }

    static CVString PathOf(const char16_t* pszName) { return kFolder + u"\\" + pszName; }

    static ByteBuffer ReadAll(const CVString& sPath)
    {
        ByteBuffer oOut;
        SimpleFile(sPath, kCharacterEncodingAsStored).ReadTheFile(oOut, 0);
        return oOut;
    }

    static std::size_t EntriesInFolder()
    {
        std::vector<platform::DirectoryEntry> vEntries;
        platform::ListDirectory(kFolder.GetView(), vEntries);
        return vEntries.size();
    }
};

TEST_F(SimpleFileTest, WritesAndReadsWholeFiles)
{
    const CVString sPath = PathOf(u"whole.bin");
    SimpleFile oFile(sPath, kCharacterEncodingAsStored);
    oFile.WriteTheFile(Bytes("first content"), kFileAttributeActionNone);
    EXPECT_EQ(ReadAll(sPath), Bytes("first content"));
    oFile.WriteTheFile(Bytes("short"), kFileAttributeActionNone);
    EXPECT_EQ(ReadAll(sPath), Bytes("short"));  // nothing of the longer content remains
    oFile.WriteTheFile(ByteBuffer(), kFileAttributeActionNone);
    EXPECT_TRUE(oFile.FileExists());
    EXPECT_TRUE(ReadAll(sPath).empty());
    EXPECT_EQ(oFile.GetFullFileName(), sPath);
}

TEST_F(SimpleFileTest, TheMaximumSizeIsInclusive)
{
    const CVString sPath = PathOf(u"maximum.bin");
    SimpleFile oFile(sPath, kCharacterEncodingAsStored);
    ByteBuffer oOut;
    oFile.WriteTheFile(ByteBuffer(10, 'x'), kFileAttributeActionNone);
    oFile.ReadTheFile(oOut, 10);
    EXPECT_EQ(oOut.size(), 10u);
    oFile.WriteTheFile(ByteBuffer(11, 'x'), kFileAttributeActionNone);
    EXPECT_THROW(oFile.ReadTheFile(oOut, 10), ExceptionReadFile);
    oFile.ReadTheFile(oOut, 0);
    EXPECT_EQ(oOut.size(), 11u);
}

TEST_F(SimpleFileTest, ModeOneRemovesALeadingByteOrderMark)
{
    static const struct
    {
        const char* pszWhat;
        std::string sFile;
        std::string sExpected;
    } s_aCases[] = {
        {"empty", "", ""},
        {"UTF-16LE mark alone", "\xFF\xFE", ""},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "A",
         "A"},
        {"UTF-16BE mark", std::string("\xFE\xFF\x00\x41", 4), std::string("\x00\x41", 2)},
        {"UTF-32BE mark", std::string("\x00\x00\xFE\xFF\x00", 5), std::string("\x00", 1)},
        {"UTF-32LE before UTF-16LE", std::string("\xFF\xFE\x00\x00Z", 5), "Z"},
        {"UTF-16LE mark and text",
         std::string("\xFF\xFE"
                     "A\x00",
                     4),
         std::string("A\x00", 2)},
        {"no mark", "plain", "plain"},
        {"mark not at the start", "x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
        {"part of a mark", "\xEF\xBB", "\xEF\xBB"},
    };
    const CVString sPath = PathOf(u"bom.txt");
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszWhat);
        SimpleFile(sPath, kCharacterEncodingAsStored)
            .WriteTheFile(Bytes(oCase.sFile), kFileAttributeActionNone);
        ByteBuffer oOut;
        SimpleFile(sPath, kCharacterEncodingWithoutByteOrderMark).ReadTheFile(oOut, 0);
        EXPECT_EQ(oOut, Bytes(oCase.sExpected));
        SimpleFile(sPath, kCharacterEncodingAsStored).ReadTheFile(oOut, 0);
        EXPECT_EQ(oOut, Bytes(oCase.sFile));  // mode 0 keeps the bytes
    }
}

TEST_F(SimpleFileTest, AFailedWholeFileWriteLeavesTheOldFile)
{
    const CVString sPath = PathOf(u"atomic.bin");
    SimpleFile oFile(sPath, kCharacterEncodingAsStored);
    oFile.WriteTheFile(Bytes("the old content"), kFileAttributeActionNone);
    const std::size_t cEntries = EntriesInFolder();

    platform::File::SetWriteFaultForTesting(100);
    EXPECT_THROW(oFile.WriteTheFile(ByteBuffer(5000, 'n'), kFileAttributeActionNone),
                 ExceptionWriteFile);
    platform::File::SetWriteFaultForTesting(-1);
    EXPECT_EQ(ReadAll(sPath), Bytes("the old content"));
    EXPECT_EQ(EntriesInFolder(), cEntries);  // no temporary file left behind

    // Without an old file, a failed write leaves none.
    const CVString sNew = PathOf(u"never.bin");
    platform::File::SetWriteFaultForTesting(0);
    EXPECT_THROW(SimpleFile(sNew, kCharacterEncodingAsStored)
                     .WriteTheFile(Bytes("x"), kFileAttributeActionNone),
                 ExceptionWriteFile);
    platform::File::SetWriteFaultForTesting(-1);
    EXPECT_FALSE(SimpleFile::DoesFileExist(sNew));
}

TEST_F(SimpleFileTest, OpenFailuresAreCreateFileExceptions)
{
    ByteBuffer oOut;
    SimpleFile oMissing(PathOf(u"missing.bin"), kCharacterEncodingAsStored);
    EXPECT_THROW(oMissing.ReadTheFile(oOut, 0), ExceptionCreateFileForReading);
    EXPECT_THROW(oMissing.ReadFromTheFile(kFileShareRead, 0, 1, oOut),
                 ExceptionCreateFileForReading);
    SimpleFile oNoFolder(kFolder + u"\\no such folder\\x.bin", kCharacterEncodingAsStored);
    EXPECT_THROW(oNoFolder.WriteTheFile(Bytes("x"), kFileAttributeActionNone),
                 ExceptionCreateFileForWriting);
    EXPECT_THROW(oNoFolder.WriteToTheFile(0, 0, 1, reinterpret_cast<const BYTE*>("x"),
                                          kFileAttributeActionNone),
                 ExceptionCreateFileForWriting);
    // Both kinds are file exceptions.
    EXPECT_THROW(oMissing.ReadTheFile(oOut, 0), ExceptionFile);
}

TEST_F(SimpleFileTest, ReadsAndWritesRanges)
{
    const CVString sPath = PathOf(u"range.bin");
    SimpleFile oFile(sPath, kCharacterEncodingWithoutByteOrderMark);
    oFile.WriteToTheFile(kFileShareRead, 0, 6,
                         reinterpret_cast<const BYTE*>("\xEF\xBB\xBF"
                                                       "abc"),
                         kFileAttributeActionNone);
    oFile.WriteToTheFile(kFileShareRead, 4, 2, reinterpret_cast<const BYTE*>("XY"),
                         kFileAttributeActionNone);
    EXPECT_EQ(ReadAll(sPath), Bytes("\xEF\xBB\xBF"
                                    "aXY"));
    ByteBuffer oOut;
    oFile.ReadFromTheFile(kFileShareRead, 0, 4, oOut);
    EXPECT_EQ(oOut, Bytes("\xEF\xBB\xBF"
                          "a"));  // no mark handling for ranges
    oFile.ReadFromTheFile(kFileShareRead, 6, 0, oOut);
    EXPECT_TRUE(oOut.empty());
    EXPECT_THROW(oFile.ReadFromTheFile(kFileShareRead, 4, 3, oOut), ExceptionReadFile);
    oFile.WriteToTheFile(kFileShareRead, 8, 1, reinterpret_cast<const BYTE*>("Z"),
                         kFileAttributeActionNone);
    EXPECT_EQ(ReadAll(sPath), Bytes(std::string("\xEF\xBB\xBF"
                                                "aXY\0\0Z",
                                                9)));
}

TEST_F(SimpleFileTest, ReadOnlyFilesNeedTheClearingAction)
{
    const CVString sPath = PathOf(u"readonly.bin");
    SimpleFile oFile(sPath, kCharacterEncodingAsStored);
    oFile.WriteTheFile(Bytes("kept"), kFileAttributeActionNone);
    ASSERT_EQ(platform::SetFileAttributes(sPath.GetView(), FILE_ATTRIBUTE_READONLY), ERROR_SUCCESS);

    EXPECT_THROW(oFile.WriteTheFile(Bytes("new"), kFileAttributeActionNone),
                 ExceptionCreateFileForWriting);
    EXPECT_FALSE(oFile.DeleteTheFile(kFileAttributeActionNone));
    EXPECT_EQ(ReadAll(sPath), Bytes("kept"));
    oFile.WriteTheFile(Bytes("new"), kFileAttributeActionClearReadOnly);
    EXPECT_EQ(ReadAll(sPath), Bytes("new"));

    ASSERT_EQ(platform::SetFileAttributes(sPath.GetView(), FILE_ATTRIBUTE_READONLY), ERROR_SUCCESS);
    EXPECT_TRUE(SimpleFile::DeleteTheFile(sPath, kFileAttributeActionClearReadOnly));
    EXPECT_FALSE(oFile.FileExists());
    EXPECT_FALSE(oFile.DeleteTheFile(kFileAttributeActionClearReadOnly));
}

TEST_F(SimpleFileTest, EnsuresFilesAreWritable)
{
    const CVString sPath = PathOf(u"writable.bin");
    EXPECT_FALSE(SimpleFile::EnsureFileIsWritable(sPath));  // no such file
    SimpleFile oFile(sPath, kCharacterEncodingAsStored);
    oFile.WriteTheFile(Bytes("w"), kFileAttributeActionNone);
    EXPECT_TRUE(oFile.EnsureFileIsWritable());
    ASSERT_EQ(platform::SetFileAttributes(sPath.GetView(), FILE_ATTRIBUTE_READONLY), ERROR_SUCCESS);
    EXPECT_TRUE(oFile.EnsureFileIsWritable());
    DWORD dwAttributes = 0;
    ASSERT_EQ(platform::GetFileAttributes(sPath.GetView(), dwAttributes), ERROR_SUCCESS);
    EXPECT_EQ(dwAttributes & FILE_ATTRIBUTE_READONLY, 0u);
}

}  // namespace
