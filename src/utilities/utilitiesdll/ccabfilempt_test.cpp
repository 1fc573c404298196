// CCabFileMpt: unpacking cabinet files from disk, the overwrite settings,
// single-file extraction, and the refusals of unsafe entries and long paths.
#include "utilities/utilitiesdll/ccabfilempt.h"

#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

const CVString kRoot(u"C:\\ProgramData\\CCabFileMptTest");

struct Entry
{
    std::string sName;
    std::string sData;
    WORD wTime = 0x59BA;  // 11:13:52
};

void PutU16(ByteBuffer& o, std::size_t i, WORD w)
{
    o[i] = static_cast<BYTE>(w);
    o[i + 1] = static_cast<BYTE>(w >> 8);
}

void PutU32(ByteBuffer& o, std::size_t i, DWORD dw)
{
    for (int j = 0; j < 4; ++j)
        o[i + j] = static_cast<BYTE>(dw >> (8 * j));
}

// A cabinet of one stored (uncompressed) folder, laid out by hand:
//   header (36 bytes), one folder entry (8), the file entries (16 + name),
//   then data blocks of at most 32768 bytes: csum 0 (none), cbData, cbUncomp,
//   the bytes.
ByteBuffer StoredCabinet(const std::vector<Entry>& vEntries)
{
    std::string sAll;
    std::size_t cbFiles = 0;
    for (const Entry& oEntry : vEntries)
    {
        sAll += oEntry.sData;
        cbFiles += 16 + oEntry.sName.size() + 1;
    }
    const std::size_t cBlocks = (sAll.size() + 32767) / 32768;
    const std::size_t coffData = 36 + 8 + cbFiles;
    ByteBuffer o(coffData, 0);
    o[0] = 'M';
    o[1] = 'S';
    o[2] = 'C';
    o[3] = 'F';
    PutU32(o, 8, static_cast<DWORD>(coffData + cBlocks * 8 + sAll.size()));  // cbCabinet
    PutU32(o, 16, 44);                                                       // coffFiles
    o[24] = 3;
    o[25] = 1;
    PutU16(o, 26, 1);
    PutU16(o, 28, static_cast<WORD>(vEntries.size()));
    PutU32(o, 36, static_cast<DWORD>(coffData));  // the folder's first block
    PutU16(o, 40, static_cast<WORD>(cBlocks));
    PutU16(o, 42, 0);  // stored
    std::size_t uoffEntry = 44;
    DWORD uoffFolder = 0;
    for (const Entry& oEntry : vEntries)
    {
        PutU32(o, uoffEntry, static_cast<DWORD>(oEntry.sData.size()));
        PutU32(o, uoffEntry + 4, uoffFolder);
        PutU16(o, uoffEntry + 10, 0x226C);  // 12 March 1997
        PutU16(o, uoffEntry + 12, oEntry.wTime);
        PutU16(o, uoffEntry + 14, 0x20);
        std::copy(oEntry.sName.begin(), oEntry.sName.end(),
                  o.begin() + static_cast<std::ptrdiff_t>(uoffEntry + 16));
        uoffEntry += 16 + oEntry.sName.size() + 1;
        uoffFolder += static_cast<DWORD>(oEntry.sData.size());
    }
    for (std::size_t uoff = 0; uoff < sAll.size(); uoff += 32768)
    {
        const std::size_t cb = std::min<std::size_t>(32768, sAll.size() - uoff);
        const std::size_t uoffBlock = o.size();
        o.resize(o.size() + 8);
        PutU16(o, uoffBlock + 4, static_cast<WORD>(cb));
        PutU16(o, uoffBlock + 6, static_cast<WORD>(cb));
        o.insert(o.end(), sAll.begin() + static_cast<std::ptrdiff_t>(uoff),
                 sAll.begin() + static_cast<std::ptrdiff_t>(uoff + cb));
    }
    return o;
}

ByteBuffer Bytes(const std::string& s)
{
    return ByteBuffer(s.begin(), s.end());
}

std::string Read(const CVString& sPath)
{
    if (!SimpleFile::DoesFileExist(sPath))
        return "<none>";
    ByteBuffer oOut;
    SimpleFile(sPath, kCharacterEncodingAsStored).ReadTheFile(oOut, 0);
    return std::string(oOut.begin(), oOut.end());
}

void Write(const CVString& sPath, const std::string& s)
{
    SimpleFile(sPath, kCharacterEncodingAsStored).WriteTheFile(Bytes(s), kFileAttributeActionNone);
}

// Sets the last-write time to `iMinute`:`iSecond` past some hour, UTC.
void SetLastWrite(const CVString& sPath, int iMinute, int iSecond)
{
    std::filesystem::path oReal;
    ASSERT_EQ(platform::MapWindowsPath(sPath.GetView(), oReal), ERROR_SUCCESS);
    std::tm oTime{};
    oTime.tm_year = 2021 - 1900;
    oTime.tm_mon = 4;
    oTime.tm_mday = 17;
    oTime.tm_hour = 9;
    oTime.tm_min = iMinute;
    oTime.tm_sec = iSecond;
    const struct timespec aTimes[2] = {{timegm(&oTime), 0}, {timegm(&oTime), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, oReal.c_str(), aTimes, 0), 0);
}

class CCabFileMptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const testing::TestInfo* poInfo = testing::UnitTest::GetInstance()->current_test_info();
        m_sFolder = kRoot + u"\\" + CVString::FromUtf8(poInfo->name());
        ASSERT_EQ(platform::CreateDirectoryTree(m_sFolder.GetView()), ERROR_SUCCESS);
        m_sCabinet = m_sFolder + u"\\test.cab";
        m_sOut = m_sFolder + u"\\out";
    }

    void WriteCabinet(const std::vector<Entry>& vEntries)
    {
        SimpleFile(m_sCabinet, kCharacterEncodingAsStored)
            .WriteTheFile(StoredCabinet(vEntries), kFileAttributeActionNone);
    }

    CVString m_sFolder;
    CVString m_sCabinet;
    CVString m_sOut;
    CCabFileMpt m_oCab;
};

TEST_F(CCabFileMptTest, UnpacksEveryFileIntoAFolderItCreates)
{
    WriteCabinet(
        {{"one.txt", "first"}, {"two.txt", std::string(40000, 't')}, {"sub\\three.txt", "third"}});
    int iResult = -1;
    EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, m_sOut + u"\\new\\folder", iResult,
                                    kCabOverwriteUnlessSameTime),
              1);
    EXPECT_EQ(iResult, kCabResultExtracted);
    EXPECT_EQ(Read(m_sOut + u"\\new\\folder\\one.txt"), "first");
    EXPECT_EQ(Read(m_sOut + u"\\new\\folder\\two.txt"), std::string(40000, 't'));
    EXPECT_EQ(Read(m_sOut + u"\\new\\folder\\sub\\three.txt"), "third");
}

TEST_F(CCabFileMptTest, TheOverwriteSettingDecidesAboutExistingTargets)
{
    WriteCabinet({{"a.txt", "new a"}, {"b.txt", "new b"}});
    ASSERT_EQ(platform::CreateDirectoryTree(m_sOut.GetView()), ERROR_SUCCESS);
    static const struct
    {
        const char* pszWhat;
        CabOverwriteEnum eSetting;
        int iMinute, iSecond;  // of the existing targets' last write
        const char* pszExpected;
        int iResult;
    } s_aCases[] = {
        {"never", kCabOverwriteNever, 0, 0, "old", kCabResultExtracted},
        {"always", kCabOverwriteAlways, 13, 52, "new", kCabResultExtracted},
        {"same minute and second", kCabOverwriteUnlessSameTime, 13, 52, "old",
         kCabResultKeptSameTime},
        {"another second", kCabOverwriteUnlessSameTime, 13, 50, "new", kCabResultExtracted},
        {"another minute", kCabOverwriteUnlessSameTime, 14, 52, "new", kCabResultExtracted},
        {"any other value", static_cast<CabOverwriteEnum>(7), 13, 52, "old",
         kCabResultKeptSameTime},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszWhat);
        for (const char16_t* psz : {u"\\a.txt", u"\\b.txt"})
        {
            Write(m_sOut + psz, "old");
            SetLastWrite(m_sOut + psz, oCase.iMinute, oCase.iSecond);
        }
        int iResult = -1;
        EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, m_sOut, iResult, oCase.eSetting), 1);
        EXPECT_EQ(iResult, oCase.iResult);
        EXPECT_EQ(Read(m_sOut + u"\\a.txt").substr(0, 3), oCase.pszExpected);
        EXPECT_EQ(Read(m_sOut + u"\\b.txt").substr(0, 3), oCase.pszExpected);
    }
}

TEST_F(CCabFileMptTest, ExtractsOneFileByItsOwnName)
{
    WriteCabinet({{"data.txt", "data"}, {"a.txt", "a"}, {"sub\\b.txt", "b"}, {"c.txt", "c"}});
    int iResult = -1;
    // "a.txt" is part of the target path "...\data.txt" but not that entry's name.
    EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, m_sOut, u"A.TXT", iResult, kCabOverwriteAlways), 1);
    EXPECT_EQ(iResult, kCabResultExtracted);
    EXPECT_EQ(Read(m_sOut + u"\\a.txt"), "a");
    EXPECT_EQ(Read(m_sOut + u"\\data.txt"), "<none>");
    EXPECT_EQ(Read(m_sOut + u"\\c.txt"), "<none>");
    // Again, over the file now there: the same, whether it is replaced or kept.
    EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, m_sOut, u"a.txt", iResult, kCabOverwriteAlways), 1);
    EXPECT_EQ(iResult, kCabResultExtracted);
    EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, m_sOut, u"a.txt", iResult, kCabOverwriteNever), 1);
    EXPECT_EQ(iResult, kCabResultExtracted);
    // By its last part, in a subfolder.
    EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, m_sOut, u"b.txt", iResult, kCabOverwriteAlways), 1);
    EXPECT_EQ(Read(m_sOut + u"\\sub\\b.txt"), "b");

    EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, m_sOut, u"ata.txt", iResult, kCabOverwriteAlways),
              0);
    EXPECT_EQ(iResult, kCabResultNoMatchingFile);
}

TEST_F(CCabFileMptTest, RefusesUnsafeEntriesAndWritesNothing)
{
    for (const char* pszName : {"..\\x", "\\x", "C:\\x", "sub\\..\\..\\x"})
    {
        SCOPED_TRACE(pszName);
        WriteCabinet({{"good.txt", "good"}, {pszName, "evil"}});
        int iResult = -1;
        EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, m_sOut, iResult, kCabOverwriteAlways), 0);
        EXPECT_EQ(iResult, ERROR_INVALID_NAME);
        EXPECT_EQ(Read(m_sOut + u"\\good.txt"), "<none>");
        EXPECT_EQ(Read(m_sFolder + u"\\x"), "<none>");
        EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, m_sOut, u"x", iResult, kCabOverwriteAlways), 0);
        EXPECT_EQ(iResult, ERROR_INVALID_NAME);
    }
}

TEST_F(CCabFileMptTest, LongPathsFailInsteadOfBeingCut)
{
    WriteCabinet({{"x.txt", "x"}});
    int iResult = -1;
    const CVString sLong = m_sOut + u"\\" + CVString(u'd', 129 - m_sOut.GetLength());
    ASSERT_EQ(sLong.GetLength(), 130);
    EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, sLong, iResult, kCabOverwriteAlways), 0);
    EXPECT_EQ(iResult, ERROR_FILENAME_EXCED_RANGE);
    const CVString sFits = sLong.Left(129);
    EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, sFits, iResult, kCabOverwriteAlways), 1);
    EXPECT_EQ(Read(sFits + u"\\x.txt"), "x");

    // A target of more than 259 characters.
    WriteCabinet({{std::string(140, 'n'), "long"}});
    EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, sFits, iResult, kCabOverwriteAlways), 0);
    EXPECT_EQ(iResult, ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(CCabFileMptTest, MissingCabinetsAndFoldersFail)
{
    int iResult = -1;
    EXPECT_EQ(
        m_oCab.ExtractCabFile(m_sFolder + u"\\absent.cab", m_sOut, iResult, kCabOverwriteAlways),
        0);
    EXPECT_EQ(iResult, ERROR_FILE_NOT_FOUND);

    // A file where the target's folder should be.
    WriteCabinet({{"blocked\\x.txt", "x"}});
    ASSERT_EQ(platform::CreateDirectoryTree(m_sOut.GetView()), ERROR_SUCCESS);
    Write(m_sOut + u"\\blocked", "a file");
    EXPECT_EQ(m_oCab.ExtractCabFile(m_sCabinet, m_sOut, iResult, kCabOverwriteAlways), 0);
    EXPECT_EQ(iResult, kCabResultCreateFolderFailed);
}

TEST(CCabFileMptCreateDirectoryTest, CreatesTheFolderOfAFilePath)
{
    EXPECT_EQ(CCabFileMpt::CreateDirectoryW(kRoot + u"\\made\\deep\\file.txt"), 1);
    DWORD dwAttributes = 0;
    ASSERT_EQ(platform::GetFileAttributes((kRoot + u"\\made\\deep").GetView(), dwAttributes),
              ERROR_SUCCESS);
    EXPECT_EQ(dwAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(CCabFileMpt::CreateDirectoryW(kRoot + u"\\made\\deep\\file.txt"), 1);  // exists
    EXPECT_EQ(CCabFileMpt::CreateDirectoryW(u"file.txt"), 0);
    EXPECT_EQ(CCabFileMpt::CreateDirectoryW(u"\\file.txt"), 0);
}

}  // namespace
