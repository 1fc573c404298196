// Tests of the version reader: the record of a built library as the outside
// tool reads it, files without it, spoilt records, files that are not ELF.
#include "platform/modules/versionrecord.h"

#include "platform/files/fileoperations.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "support/requiredtool.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using namespace platform;

using Bytes = std::vector<std::uint8_t>;

const std::u16string kFolder = u"C:\\Versions";

Bytes ReadAll(const std::filesystem::path& oFile)
{
    std::ifstream oStream(oFile, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(oStream), std::istreambuf_iterator<char>());
}

// Writes bytes to a file of the folder; its Windows-form name.
std::u16string Place(const std::u16string& sName, const Bytes& vb)
{
    std::u16string sPath = kFolder + u"\\" + sName;
    std::filesystem::path oReal;
    EXPECT_EQ(MapWindowsPath(sPath, oReal), ERROR_SUCCESS);
    std::ofstream oStream(oReal, std::ios::binary | std::ios::trunc);
    oStream.write(reinterpret_cast<const char*>(vb.data()),
                  static_cast<std::streamsize>(vb.size()));
    return sPath;
}

// Where the note starts in the file: its sizes, type and owner.
std::size_t NoteOffset(const Bytes& vb)
{
    static const std::uint8_t s_abStart[] = {7, 0, 0,   0,   16,  0,   0,   0,   1, 0,
                                             0, 0, 'V', 'e', 'l', 'k', 'o', 'r', 0, 0};
    const auto it = std::search(vb.begin(), vb.end(), std::begin(s_abStart), std::end(s_abStart));
    return it == vb.end() ? std::string::npos : static_cast<std::size_t>(it - vb.begin());
}

// The description bytes readelf prints for the note of owner "Velkor".
Bytes RecordByReadelf(const std::filesystem::path& oFile)
{
    const toolrunner::ToolResult oResult =
        toolrunner::RunTool("readelf -n " + toolrunner::Quoted(oFile));
    Bytes vb;
    const std::size_t uOwner = oResult.sOutput.find("Velkor");
    if (uOwner == std::string::npos)
        return vb;
    const std::size_t uData = oResult.sOutput.find("description data:", uOwner);
    if (uData == std::string::npos)
        return vb;
    const std::size_t uEnd = oResult.sOutput.find('\n', uData);
    unsigned uByte = 0;
    int cchRead = 0;
    for (const char* p = oResult.sOutput.c_str() + uData + 17;
         p < oResult.sOutput.c_str() + uEnd && std::sscanf(p, " %2x%n", &uByte, &cchRead) == 1;
         p += cchRead)
        vb.push_back(static_cast<std::uint8_t>(uByte));
    return vb;
}

}  // namespace

TEST(VersionRecordTest, ABuiltLibraryCarriesTheRecordThatTheToolReads)
{
    const std::filesystem::path oLibrary = GetLibraryFolder() / "libqdplatform.so";
    ASSERT_TRUE(std::filesystem::exists(oLibrary));
    Bytes vbRecord;
    ASSERT_EQ(ReadRealFileVersionRecord(oLibrary, vbRecord), ERROR_SUCCESS);
    ASSERT_EQ(vbRecord.size(), 16u);
    // Signature 0xFEEF04BD, then the version, then English in Unicode.
    EXPECT_EQ(Bytes(vbRecord.begin(), vbRecord.begin() + 4), (Bytes{0xBD, 0x04, 0xEF, 0xFE}));
    EXPECT_EQ(Bytes(vbRecord.begin() + 12, vbRecord.end()), (Bytes{0x09, 0x04, 0xB0, 0x04}));
    const toolrunner::ToolResult oProbe = toolrunner::RunTool("readelf --version");
    if (oProbe.iExitCode != 0)
    {
        QD_TOOL_MISSING("readelf is not installed");
    }
    EXPECT_EQ(RecordByReadelf(oLibrary), vbRecord);
    // By its module name, as callers name the driver's libraries.
    Bytes vbByName;
    ASSERT_EQ(ReadFileVersionRecord(GetPrinterDriverDirectory() + u"\\3\\qdplatform.dll", vbByName),
              ERROR_SUCCESS);
    EXPECT_EQ(vbByName, vbRecord);
}

TEST(VersionRecordTest, FilesWithoutAGoodRecord)
{
    ASSERT_EQ(CreateDirectoryTree(kFolder), ERROR_SUCCESS);
    // The smallest library of the package: its language texts.
    const Bytes vbLibrary = ReadAll(GetLibraryFolder() / "libqdlang.so");
    const std::size_t uNote = NoteOffset(vbLibrary);
    ASSERT_NE(uNote, std::string::npos);
    // The record cut off by the end of the file.
    const Bytes vbCut(vbLibrary.begin(),
                      vbLibrary.begin() + static_cast<std::ptrdiff_t>(uNote + 28));
    // A note that claims a record of 8 bytes.
    Bytes vbShort = vbLibrary;
    vbShort[uNote + 4] = 8;
    // A note of the right owner and another type: not the record.
    Bytes vbOtherType = vbLibrary;
    vbOtherType[uNote + 8] = 2;

    // The file header alone, claiming a program-header table of 65,535
    // entries of 65,535 bytes (4 GiB) right after it; and one whose table
    // starts far past the file's end.
    Bytes vbHugeTable(vbLibrary.begin(), vbLibrary.begin() + 64);
    for (std::size_t i = 32; i < 40; ++i)
        vbHugeTable[i] = i == 32 ? 64 : 0;
    for (std::size_t i = 54; i < 58; ++i)
        vbHugeTable[i] = 0xFF;
    Bytes vbFarTable = vbLibrary;
    for (std::size_t i = 32; i < 40; ++i)
        vbFarTable[i] = 0xFF;

    static const char s_szText[] = "[Version]\r\nDriverVer=5.0\r\n";
    const Bytes vbText(std::begin(s_szText), std::end(s_szText) - 1);
    const Bytes vbHeaderOnly(vbLibrary.begin(), vbLibrary.begin() + 40);

    const struct
    {
        const char* pszName;
        std::u16string sPath;
        LSTATUS lExpected;
    } aCases[] = {
        {"a library without the note",
         Place(u"plain.dll", ReadAll(GetLibraryFolder() / "libqddelayprobe.so")),
         ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"a record cut off by the file's end", Place(u"cut.dll", vbCut), ERROR_INVALID_DATA},
        {"a record shorter than its fixed part", Place(u"short.dll", vbShort), ERROR_INVALID_DATA},
        {"a note of another type", Place(u"other.dll", vbOtherType), ERROR_RESOURCE_TYPE_NOT_FOUND},
        {"a text file", Place(u"setup.inf", vbText), ERROR_BAD_EXE_FORMAT},
        {"an ELF header cut short", Place(u"header.dll", vbHeaderOnly), ERROR_BAD_EXE_FORMAT},
        {"a program-header table of 4 GiB in a file of 64 bytes", Place(u"huge.dll", vbHugeTable),
         ERROR_BAD_EXE_FORMAT},
        {"a program-header table past the file's end", Place(u"far.dll", vbFarTable),
         ERROR_BAD_EXE_FORMAT},
        {"an empty file", Place(u"empty.dll", Bytes()), ERROR_BAD_EXE_FORMAT},
        {"no file", kFolder + u"\\missing.dll", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        Bytes vbRecord{1, 2, 3};
        EXPECT_EQ(ReadFileVersionRecord(oCase.sPath, vbRecord), oCase.lExpected);
        EXPECT_EQ(vbRecord, (Bytes{1, 2, 3}));  // unchanged on failure
        // Inspected, never loaded.
        EXPECT_EQ(GetModuleHandle(oCase.sPath), nullptr);
    }
    // The same bounds for a file outside the machine root, read by its real path.
    const std::filesystem::path oOutside =
        std::filesystem::path(testing::TempDir()) / "versionrecord-huge-table.elf";
    {
        std::ofstream oStream(oOutside, std::ios::binary | std::ios::trunc);
        oStream.write(reinterpret_cast<const char*>(vbHugeTable.data()),
                      static_cast<std::streamsize>(vbHugeTable.size()));
    }
    ASSERT_TRUE(ToWindowsPath(oOutside).empty());
    Bytes vbOutside{1, 2, 3};
    EXPECT_EQ(ReadRealFileVersionRecord(oOutside, vbOutside), ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(vbOutside, (Bytes{1, 2, 3}));
    std::filesystem::remove(oOutside);

    Bytes vbRecord;
    EXPECT_EQ(ReadFileVersionRecord(Place(u"copy.dll", vbLibrary), vbRecord), ERROR_SUCCESS);
    EXPECT_EQ(GetModuleHandle(kFolder + u"\\copy.dll"), nullptr);
}
