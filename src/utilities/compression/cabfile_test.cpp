// CabFile: files on disk through the cabinet callbacks' operations.
#include "utilities/compression/cabfile.h"

#include "platform/cabinet/cabinettypes.h"
#include "platform/files/fileoperations.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace
{

// Runs CabFile against real files in one folder: a round trip of writing, seeking and reading, the
// failure answers, the open information with deletion, and temporary names. The folder is shared
// and not emptied between tests, so each test uses file names of its own, and missing.bin must not
// be created by any of them.
const CVString kFolder(u"C:\\ProgramData\\CabFileTest");

class CabFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Runs before each test, so it has to succeed on a folder that is already there.
        ASSERT_EQ(platform::CreateDirectoryTree(kFolder.GetView()), ERROR_SUCCESS);
    }
};

TEST_F(CabFileTest, WritesReadsAndSeeksAFileOnDisk)
{
    CabFile oFile(kFolder + u"\\disk.bin");
    int iError = 0;
    // The truncate flag matters: a longer disk.bin from an earlier run would upset the
    // end-relative seek and the final size.
    const std::int64_t llWrite =
        oFile.OpenCabFile(platform::kCabinetOpenReadWrite | platform::kCabinetOpenCreate |
                              platform::kCabinetOpenTruncate | platform::kCabinetOpenBinary,
                          platform::kCabinetModeRead | platform::kCabinetModeWrite, iError);
    ASSERT_NE(llWrite, -1);
    EXPECT_LT(llWrite, 0x40000000);  // below the buffer handles
    EXPECT_EQ(oFile.WriteCabFile(llWrite, "0123456789", 10, iError), 10);
    // Origin 2 counts from the end: 10 - 4 = 6. The read then asks for 8 bytes and gets the 4 that
    // are left.
    EXPECT_EQ(oFile.SeekCabFile(llWrite, -4, 2, iError), 6);
    char ach[8] = {};
    EXPECT_EQ(oFile.ReadCabFile(llWrite, ach, 8, iError), 4);
    EXPECT_EQ(std::string(ach, 4), "6789");
    EXPECT_EQ(oFile.CloseCabFile(llWrite, iError), 0);

    ByteBuffer oBytes;
    // Read back by other means after the close, to show that the bytes reached the disk.
    SimpleFile(kFolder + u"\\disk.bin", kCharacterEncodingAsStored).ReadTheFile(oBytes, 0);
    EXPECT_EQ(oBytes.size(), 10u);
}

TEST_F(CabFileTest, FailuresAnswerMinusOneWithErrnoAndAText)
{
    CabFile oMissing(kFolder + u"\\missing.bin");
    CVString sErrors;
    // Failures append to this string, so both messages can be looked for in it.
    oMissing.SetSharedErrorText(&sErrors);
    int iError = 0;
    EXPECT_EQ(oMissing.OpenCabFile(platform::kCabinetOpenReadOnly, 0, iError), -1);
    EXPECT_EQ(iError, ENOENT);
    EXPECT_NE(sErrors.Find(u"_open returned -1"), -1);
    EXPECT_EQ(oMissing.DeleteCabFile(iError), -1);
    EXPECT_NE(sErrors.Find(u"remove -1!"), -1);
    BYTE ab[1];
    // This object has no open instance 99, and handles are looked up per file, so the read fails
    // before touching the disk.
    EXPECT_EQ(oMissing.ReadCabFile(99, ab, 1, iError), -1);
    EXPECT_EQ(iError, EBADF);

    CabFile oUnnamed{CVString()};
    EXPECT_EQ(oUnnamed.OpenCabFile(0, 0, iError), -1);
    EXPECT_EQ(oUnnamed.DeleteCabFile(iError), -1);
}

TEST_F(CabFileTest, GivesOpenInformationAndDeletesWithItsInstancesClosed)
{
    const CVString sPath = kFolder + u"\\info.bin";
    SimpleFile(sPath, kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(3, 'i'), kFileAttributeActionNone);
    // Read-only gives a known attribute bit to expect, and does not hinder an open for reading.
    ASSERT_EQ(platform::SetFileAttributes(sPath.GetView(), FILE_ATTRIBUTE_READONLY), ERROR_SUCCESS);
    CabFile oFile(sPath);
    WORD wDate = 0;
    WORD wTime = 0;
    WORD wAttributes = 0;
    int iError = 0;
    const std::int64_t llHandle = oFile.GetOpenInfo(wDate, wTime, wAttributes, iError);
    ASSERT_NE(llHandle, -1);
    // The shift leaves the years since 1980, so 44 stands for 2024.
    EXPECT_GE(wDate >> 9, 44);     // written now: 2024 or later in the DOS form
    EXPECT_EQ(wAttributes, 0x01);  // read-only
    EXPECT_TRUE(oFile.HasOpenInstance(llHandle));
    // A read-only file cannot be deleted on Windows, so the attribute is taken off first. The
    // handle stays open on purpose: the deletion has to close it.
    ASSERT_EQ(platform::SetFileAttributes(sPath.GetView(), FILE_ATTRIBUTE_NORMAL), ERROR_SUCCESS);
    EXPECT_EQ(oFile.DeleteCabFile(iError), 0);
    EXPECT_FALSE(oFile.HasOpenInstance(llHandle));
    EXPECT_FALSE(SimpleFile::DoesFileExist(sPath));
}

TEST_F(CabFileTest, TemporaryFilesLieInTheUsersTemporaryFolder)
{
    CabFile oFile(kFolder + u"\\any.bin");
    char achName[256];
    const std::unique_ptr<CabAbstractFile> poTemporary =
        oFile.GetTempCabFile(achName, sizeof(achName));
    ASSERT_TRUE(poTemporary);
    const std::string sName = achName;
    EXPECT_NE(sName.find("\\Temp\\FCI"), std::string::npos);
    EXPECT_FALSE(SimpleFile::DoesFileExist(poTemporary->GetFullName()));  // the name only
    // Eight bytes cannot hold even the folder with its null, so the answer is null.
    char achSmall[8];
    EXPECT_FALSE(oFile.GetTempCabFile(achSmall, sizeof(achSmall)));
}

}  // namespace
