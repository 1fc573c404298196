// Tests of the halftone choice: the edge cases of the choice as one table
// over two seeded printers (PCL 5 and PCL XL), the settings file and its
// faults, the cache and a changed file, the test values and what they write
// back, the number lists and the built-in tables against their data files.
#include "complugins/halftone/pclhalftone.h"

#include "complugins/vdevmode/vdevmode.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using Ids = DataModelIds::tagValueEnum;

// SetUp writes the fixture document here before each test and again for each row of the choice
// table, so a test may overwrite it without harm to the next one.
constexpr const char16_t* kSettingsFile = u"C:\\Halftones\\halftones.xml";

// Turns a Windows path into the host path that std::filesystem can open. The code under test gets
// the Windows form, while the tests use this one to write files and set their times.
std::filesystem::path RealPath(const CVString& sWindowsPath)
{
    std::filesystem::path oPath;
    platform::MapWindowsPath(std::u16string_view(sWindowsPath), oPath);
    return oPath;
}

void WriteFile(const CVString& sWindowsPath, const std::string& sBytes)
{
    // Creates missing parent folders first, because an output stream makes the file but not its
    // directory.
    const std::filesystem::path oPath = RealPath(sWindowsPath);
    std::filesystem::create_directories(oPath.parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends.
    // Callers rely on that: they read the file or set its write time straight afterwards, and a
    // later flush would change the time again.
    std::ofstream(oPath, std::ios::binary | std::ios::trunc) << sBytes;
}

// Reads in binary, so no line ending is changed. A file that cannot be opened yields an empty
// string, not an error.
std::string ReadSourceFile(const std::filesystem::path& oPath)
{
    std::ifstream oFile(oPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oFile), std::istreambuf_iterator<char>());
}

// QD_HALFTONE_TESTDATA is a directory given as a macro from outside this code; the data files of
// the tables are found next to it, in "tables".
std::string Fixture(const char* pszName)
{
    return ReadSourceFile(std::filesystem::path(QD_HALFTONE_TESTDATA) / pszName);
}

/// A table file's bytes from `iOffset` on, `cb` of them.
ByteBuffer TableBytes(const char* pszFile, int iTableOffset, int cbTable)
{
    // Both numbers become unsigned sizes here, so offsets and lengths must not be negative. The
    // callers write them as plain products such as 3 * 256.
    const auto iOffset = static_cast<std::size_t>(iTableOffset);
    const auto cb = static_cast<std::size_t>(cbTable);
    const std::string s =
        ReadSourceFile(std::filesystem::path(QD_HALFTONE_TESTDATA) / ".." / "tables" / pszFile);
    // A file that is missing or too short gives an empty buffer instead of a read past its end.
    // The comparison with a real table then fails, which points to the data file.
    if (s.size() < iOffset + cb)
        return {};
    return ByteBuffer(s.begin() + static_cast<long>(iOffset),
                      s.begin() + static_cast<long>(iOffset + cb));
}

// Lets expected bytes be written as plain ints. The cast keeps the low 8 bits of each, which are
// the bits ParseByteList keeps too.
ByteBuffer Sequence(std::initializer_list<int> li)
{
    ByteBuffer o;
    for (int i : li)
        o.push_back(static_cast<BYTE>(i));
    return o;
}

// Fixture with one PCL 5 and one PCL XL printer, both on a seeded print system. Its helpers are
// public because the case tables call them through a PclHalftoneTest reference from lambdas and
// std::function objects.
class PclHalftoneTest : public testing::Test
{
protected:
    // Seeds the printers, opens them and restores the settings file. The choice table also calls
    // it by hand between cases, so it must work repeatedly within one test, each time after a
    // TearDown.
    void SetUp() override
    {
        // A fatal failure inside Seed returns from Seed alone. This wrapper makes SetUp stop as
        // well, before it opens printers that were not seeded.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor PCL5 Driver"]
"Driver"="qdrender.dll"
[driver "Velkor PCLXL Driver"]
"Driver"="qdrender.dll"
[printer "Pcl5"]
"Driver"="Velkor PCL5 Driver"
"Port"="FILE:"
[printerdata "Pcl5" "PrinterDriverData"]
"vPDL"="hpgl2"
[printer "PclXl"]
"Driver"="Velkor PCLXL Driver"
"Port"="FILE:"
[printerdata "PclXl" "PrinterDriverData"]
"vPDL"="pclxl"
)"));
        ASSERT_EQ(platform::OpenPrinter(u"Pcl5", &m_hPcl5, nullptr), 0u);
        ASSERT_EQ(platform::OpenPrinter(u"PclXl", &m_hPclXl, nullptr), 0u);
        WriteFile(kSettingsFile, Fixture("halftones.xml"));
    }
    // Closes what SetUp opened. Each call by hand must be followed by SetUp, since the framework
    // calls this once more at the end and needs open handles then.
    void TearDown() override
    {
        platform::ClosePrinter(m_hPcl5);
        platform::ClosePrinter(m_hPclXl);
    }

public:
    // The baseline job: monochrome, normal kind, 45 pages, a print job, no settings file and no
    // built-in table. Unchanged, it ends at the last fallback, so whatever else a case gets comes
    // from the fields it sets.
    static PclHalftoneJob Job(std::uint64_t ullPdl)
    {
        PclHalftoneJob o;
        o.ullPdlBits = ullPdl;
        o.iDmColor = 1;
        o.eHalftoneKind = static_cast<Ids>(5240);
        o.eJobType = static_cast<Ids>(7890);
        o.iRatedSpeed = 45;
        o.sProductId = u"HTPD";
        o.sApplication = u"writer.exe";
        o.iControllerFamily = 8433;  // a family without tables
        return o;
    }

    // Stores a number as printer data of type 4 (REG_DWORD).
    void SetNumber(HANDLE h, const char16_t* pszValue, DWORD dw)
    {
        // The value is written through a handle with all access that the Printer object obtains
        // from h. That object must live until the call is done, because h is replaced by its
        // handle.
        Printer oPrinter;
        oPrinter.CreateAllAccessHandle(h);
        h = oPrinter.GetPrinterHandle();
        // Splits the number by shifts, lowest byte first, so the stored order does not depend on
        // the host. For example 256 becomes 00 01 00 00.
        const BYTE ab[4] = {static_cast<BYTE>(dw), static_cast<BYTE>(dw >> 8),
                            static_cast<BYTE>(dw >> 16), static_cast<BYTE>(dw >> 24)};
        ASSERT_TRUE(
            oPrinter
                .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                    h, pszValue, 4, ab, 4));
    }
    // Stores raw bytes as type 3 (REG_BINARY), through an all-access handle as in SetNumber. The
    // length is whatever the buffer holds, so cases can store data of a wrong size on purpose.
    void SetBytes(HANDLE h, const char16_t* pszValue, const ByteBuffer& o)
    {
        Printer oPrinter;
        oPrinter.CreateAllAccessHandle(h);
        h = oPrinter.GetPrinterHandle();
        ASSERT_TRUE(
            oPrinter
                .Ombrel_cannot_use_SetPrinterData_use_SetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                    h, pszValue, 3, o.data(), static_cast<DWORD>(o.size())));
    }
    /// The value's type and bytes; type 0 when it is absent.
    std::pair<DWORD, ByteBuffer> Read(HANDLE h, const char16_t* pszValue)
    {
        Printer oPrinter(h);
        const BYTE* pb =
            oPrinter
                .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                    h, pszValue);
        // An absent value gives a pair equal to a default-constructed one. That is why a plain {}
        // in the case table means that nothing was written.
        if (pb == nullptr)
            return {0, {}};
        // The bytes are copied into a buffer of their own before oPrinter, from which the pointer
        // came, is destroyed.
        return {oPrinter.GetPrinterDataType(), ByteBuffer(pb, oPrinter.GetPrinterDataSize())};
    }
    static ByteBuffer Text(const char16_t* psz)
    {
        // The expected bytes of a stored text include its terminating null character, so leaving
        // it out would make every comparison with a text fail.
        ByteBuffer o{CVString(psz)};
        o.appendNullChar();
        return o;
    }

    HANDLE m_hPcl5 = nullptr;
    HANDLE m_hPclXl = nullptr;
};

}  // namespace

TEST_F(PclHalftoneTest, TheChoiceByItsEdgeCases)
{
    // The PCL 5 fallback is the first 128 × 128 = 16384 bytes of the file. The PCL XL one starts
    // at 65536 and fills 256 × 256 bytes.
    const ByteBuffer oFallback5 = TableBytes("kestane_256x256.bin", 0, 128 * 128);
    const ByteBuffer oFallbackXl = TableBytes("kestane_256x256.bin", 65536, 65536);
    const ByteBuffer oPendrix = TableBytes("pendrix_12x8.bin", 0, 96);
    // The odd spellings stand for number forms: 0x10 is 16, octal 020 is also 16, and 271 & 0xFF
    // is 15, the low byte of a number too large for a cell.
    const ByteBuffer oSecondSet =
        Sequence({0x10, 020, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 271 & 0xFF});
    // A TRC is either empty or exactly 256 bytes long, so the expected curve has its full length
    // with zeros after the three leading values.
    ByteBuffer oFileTrc(256, 0);
    oFileTrc[0] = 255;
    oFileTrc[1] = 254;
    oFileTrc[2] = 253;
    const struct
    {
        const char* pszCase;
        bool fPcl5;
        // Changes the baseline job; null leaves it as it is.
        std::function<void(PclHalftoneJob&)> fnJob;
        // Writes test values into the printer data before the choice is made; null writes none.
        std::function<void(PclHalftoneTest&, HANDLE)> fnTestValues;
        SIZE oSize;
        ByteBuffer oHalftone;
        ByteBuffer oTrc;
        // What the test values left in force, recorded before the last fallback applies. With
        // TestHalftone_Enable 2 the text is stored here, although the job itself then gets the 128
        // × 128 table.
        std::pair<DWORD, ByteBuffer> oHalftoneOutput;  ///< type 0: not written
        std::pair<DWORD, ByteBuffer> oTrcOutput;
    } aCases[] = {
        {"a colour job on PCL 5 gets the fallback",
         true,
         [](PclHalftoneJob& o)
         {
             o.iDmColor = 2;
             o.sSettingsFile = kSettingsFile;
         },
         nullptr,
         SIZE{128, 128},
         oFallback5,
         {},
         {},
         {}},
        {"a colour job on PCL XL gets the fallback",
         false,
         [](PclHalftoneJob& o)
         {
             // With this same file a monochrome PCL XL job gets a 4 × 4 halftone, as the next case
             // shows. The 256 × 256 result therefore proves that a colour job does not use the
             // file.
             o.iDmColor = 2;
             o.sSettingsFile = kSettingsFile;
         },
         nullptr,
         SIZE{256, 256},
         oFallbackXl,
         {},
         {},
         {}},
        {"the first set fails the fax test, the second passes",
         false,
         [](PclHalftoneJob& o) { o.sSettingsFile = kSettingsFile; },
         nullptr,
         SIZE{4, 4},
         oSecondSet,
         oFileTrc,
         {},
         {}},
        {"a fax job takes the first set",
         false,
         [](PclHalftoneJob& o)
         {
             o.sSettingsFile = kSettingsFile;
             // 7894 is the job type that the cache key spells "fax"; the baseline's 7890 is
             // "print". The set it selects has 16 cells of 1 and no TRC.
             o.eJobType = static_cast<Ids>(7894);
         },
         nullptr,
         SIZE{4, 4},
         ByteBuffer(16, 1),
         {},
         {},
         {}},
        {"a speed outside the second set's list: no set, the fallback",
         false,
         [](PclHalftoneJob& o)
         {
             o.sSettingsFile = kSettingsFile;
             // One page above the baseline's 45, which the second set accepts. The first set still
             // fails the fax test, and family 8433 has no table, so the fallback is what remains.
             o.iRatedSpeed = 46;
         },
         nullptr,
         SIZE{256, 256},
         oFallbackXl,
         {},
         {},
         {}},
        {"TestHalftone_Enable 1 with SizeX 3 keeps the halftone and writes it",
         true,
         [](PclHalftoneJob& o) { o.iControllerFamily = 8432; },
         [](PclHalftoneTest& t, HANDLE h)
         {
             // Enabling writes back the halftone in force even when the test matrix is refused.
             t.SetNumber(h, u"TestHalftone_Enable", 1);
             // 3 lies just below kMinimumCells, while the data has the matching 3 × 4 = 12 bytes.
             // The size limit alone is thus what rejects the matrix, and the family's 12 × 8 table
             // stays.
             t.SetNumber(h, u"TestHalftone_SizeX", 3);
             t.SetNumber(h, u"TestHalftone_SizeY", 4);
             t.SetBytes(h, u"TestHalftone_Data", ByteBuffer(12, 7));
         },
         SIZE{12, 8},
         oPendrix,
         {},
         {3, oPendrix},
         {}},
        {"TestHalftone_Enable 1 with a fitting matrix replaces it",
         true,
         [](PclHalftoneJob& o) { o.iControllerFamily = 8432; },
         [](PclHalftoneTest& t, HANDLE h)
         {
             t.SetNumber(h, u"TestHalftone_Enable", 1);
             t.SetNumber(h, u"TestHalftone_SizeX", 4);
             t.SetNumber(h, u"TestHalftone_SizeY", 5);
             // 4 × 5 = 20 bytes, so size and data agree and both sides are within 4 to 256. The
             // width of 4 is the smallest one allowed.
             t.SetBytes(h, u"TestHalftone_Data", ByteBuffer(20, 7));
         },
         SIZE{4, 5},
         ByteBuffer(20, 7),
         {},
         {3, ByteBuffer(20, 7)},
         {}},
        {"TestHalftone_Enable 2 writes the text, then the fallback applies",
         true,
         [](PclHalftoneJob& o) { o.iControllerFamily = 8432; },
         [](PclHalftoneTest& t, HANDLE h) { t.SetNumber(h, u"TestHalftone_Enable", 2); },
         SIZE{128, 128},
         oFallback5,
         {},
         {1, Text(u"Unidrv used a default halftone, not a Velkor custom halftone.")},
         {}},
        {"a TRC of 255 bytes is ignored",
         true,
         nullptr,
         [](PclHalftoneTest& t, HANDLE h)
         {
             t.SetNumber(h, u"TestTRC_Enable", 1);
             // One byte short of kTrcBytes. No other source gives this job a TRC, so none is in
             // force and the text is written back as type 1 (REG_SZ).
             t.SetBytes(h, u"TestTRC_Data", ByteBuffer(255, 9));
         },
         SIZE{128, 128},
         oFallback5,
         {},
         {},
         {1, Text(u"No TRC will be used")}},
        {"a TRC of 255 bytes is ignored, the file's stands",
         false,
         [](PclHalftoneJob& o) { o.sSettingsFile = kSettingsFile; },
         [](PclHalftoneTest& t, HANDLE h)
         {
             t.SetNumber(h, u"TestTRC_Enable", 1);
             // The same short curve, but here the settings file has already supplied one. Ignoring
             // the test data must not clear it, and the file's curve is what gets written back.
             t.SetBytes(h, u"TestTRC_Data", ByteBuffer(255, 9));
         },
         SIZE{4, 4},
         oSecondSet,
         oFileTrc,
         {},
         {3, oFileTrc}},
        {"a TRC of 256 bytes replaces it",
         true,
         nullptr,
         [](PclHalftoneTest& t, HANDLE h)
         {
             t.SetNumber(h, u"TestTRC_Enable", 1);
             // Exactly the required length, so the curve is taken, and it is also reported as
             // binary data.
             t.SetBytes(h, u"TestTRC_Data", ByteBuffer(256, 9));
         },
         SIZE{128, 128},
         oFallback5,
         ByteBuffer(256, 9),
         {},
         {3, ByteBuffer(256, 9)}},
        {"1200 x 1200 x 3 on PCL 5: the speed sets have no PCL 5 table",
         true,
         [](PclHalftoneJob& o)
         {
             o.iControllerFamily = 8431;
             o.sModelGroup = u"MORVANE-B";
             // With this resolution group B uses tables made for each speed, which exist for PCL
             // XL alone. A set without a table for the PDL gives an empty halftone, so the
             // fallback applies.
             o.eResolution = static_cast<Ids>(5026);
         },
         nullptr,
         SIZE{128, 128},
         oFallback5,
         {},
         {},
         {}},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // Closes the handles from the previous round before SetUp seeds and opens new ones.
        // Without this pair, test values and written output of one case would still be there for
        // the next.
        TearDown();
        SetUp();  // a fresh printer data for each case
        HANDLE h = oCase.fPcl5 ? m_hPcl5 : m_hPclXl;
        PclHalftoneJob oJob = Job(oCase.fPcl5 ? 0x80 : 0x40);
        if (oCase.fnJob)
            oCase.fnJob(oJob);
        if (oCase.fnTestValues)
            oCase.fnTestValues(*this, h);
        // All three outputs start with values that no case expects. An expected empty TRC
        // therefore proves that the call cleared the buffer and did not just leave it alone.
        ByteBuffer oHalftone{1};
        ByteBuffer oTrc{1};
        SIZE oSize{-1, -1};
        PclHalftone::WriteHalftoneDataForJob(oJob, h, oHalftone, oSize, oTrc);
        EXPECT_EQ(oSize.cx, oCase.oSize.cx);
        EXPECT_EQ(oSize.cy, oCase.oSize.cy);
        EXPECT_EQ(oHalftone, oCase.oHalftone);
        EXPECT_EQ(oTrc, oCase.oTrc);
        // Read after the call, and compares type and bytes together, so a text and a binary value
        // cannot be confused.
        EXPECT_EQ(Read(h, u"TestHalftoneOutput_Actual_Data_Used"), oCase.oHalftoneOutput);
        EXPECT_EQ(Read(h, u"TestTRCOutput_Actual_Data_Used"), oCase.oTrcOutput);
    }
}

// Calls the file reader directly, without cache, test values or fallback, so what the file gives
// is visible as it is: 0 × 0 means that it gave no halftone.
TEST_F(PclHalftoneTest, SetsThatGiveNoHalftone)
{
    // (language, kind, the size and the halftone that the file gives)
    const struct
    {
        const char* pszCase;
        // 0x200 in the last case lies within the PDL mask but is neither PCL 5 (0x80) nor PCL XL
        // (0x40), so no part of the file applies.
        std::uint64_t ullPdl;
        int iKind;
        SIZE oSize;
        std::size_t cbHalftone;
        // Checked apart from the halftone because the two are independent: a set with a bad size
        // loses its halftone but still delivers its curve.
        std::size_t cbTrc;
    } aCases[] = {
        {"an oversized array is cut to the block, then resized to the output", 0x40, 5241,
         SIZE{8, 4}, 32, 0},
        {"SizeX 3 gives no halftone, the TRC still comes", 0x40, 5242, SIZE{0, 0}, 0, 256},
        {"sizes of 100000 give nothing", 0x80, 5240, SIZE{0, 0}, 0, 0},
        {"an output size of 100000 gives nothing", 0x80, 5241, SIZE{0, 0}, 0, 0},
        {"no element for the kind", 0x80, 5242, SIZE{0, 0}, 0, 0},
        {"no language", 0x200, 5240, SIZE{0, 0}, 0, 0},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        PclHalftoneJob oJob = Job(oCase.ullPdl);
        oJob.eHalftoneKind = static_cast<Ids>(oCase.iKind);
        ByteBuffer oHalftone;
        ByteBuffer oTrc;
        SIZE oSize{-1, -1};
        PclHalftone::ReadHalftoneSettings(kSettingsFile, oJob, oHalftone, oSize, oTrc);
        EXPECT_EQ(oSize.cx, oCase.oSize.cx);
        EXPECT_EQ(oSize.cy, oCase.oSize.cy);
        EXPECT_EQ(oHalftone.size(), oCase.cbHalftone);
        EXPECT_EQ(oTrc.size(), oCase.cbTrc);
        // Picks out the first case, the one with 8 × 4 = 32 output cells. Its number list fills a
        // block of 16 cells and the surplus numbers are dropped; enlarging the block to 32 then
        // adds 16 zeros.
        if (oCase.cbHalftone == 32)
        {
            EXPECT_EQ(ByteBuffer(oHalftone.begin(), oHalftone.begin() + 16),
                      Sequence({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}))
                << "numbers beyond the block are ignored";
            EXPECT_EQ(ByteBuffer(oHalftone.begin() + 16, oHalftone.end()), ByteBuffer(16, 0));
        }
    }
}

// Faulty documents of several kinds must all lead to the normal fallback, without an exception and
// without a partly filled result.
TEST_F(PclHalftoneTest, AFileThatGivesNoSettingsFallsBack)
{
    const struct
    {
        const char* pszCase;
        std::string sDocument;
    } aCases[] = {
        {"not XML", "this is no document"},
        {"cut short", "<Halftones><PCL6><ms-normal>"},
        {"empty", ""},
        {"only a comment", "<!-- nothing -->"},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // The same path is overwritten in each round, and the baseline product id stays the same
        // too.
        WriteFile(u"C:\\Halftones\\broken.xml", oCase.sDocument);
        PclHalftoneJob oJob = Job(0x40);
        oJob.sSettingsFile = u"C:\\Halftones\\broken.xml";
        ByteBuffer oHalftone;
        ByteBuffer oTrc;
        SIZE oSize{};
        EXPECT_NO_THROW(
            PclHalftone::WriteHalftoneDataForJob(oJob, m_hPclXl, oHalftone, oSize, oTrc));
        // 256 is the width of the PCL XL fallback, whose 256 × 256 cells make up the 65536 bytes
        // expected next.
        EXPECT_EQ(oSize.cx, 256);
        EXPECT_EQ(oHalftone.size(), 65536u);
        EXPECT_TRUE(oTrc.empty());
    }
    PclHalftoneJob oJob = Job(0x40);
    // No test in this program writes this path, so here the file itself is absent, not just its
    // content unusable.
    oJob.sSettingsFile = u"C:\\Halftones\\missing.xml";
    ByteBuffer oHalftone;
    ByteBuffer oTrc;
    SIZE oSize{};
    PclHalftone::WriteHalftoneDataForJob(oJob, m_hPclXl, oHalftone, oSize, oTrc);
    EXPECT_EQ(oSize.cx, 256) << "a missing file";
}

// A failed read must not be cached. The cache key contains the write time, so a kept failure would
// hide the completed file for as long as that time stays the same.
TEST_F(PclHalftoneTest, AFileThatCouldNotBeReadIsReadAgainAtTheSameWriteTime)
{
    constexpr const char16_t* kCopied = u"C:\\Halftones\\copied.xml";
    PclHalftoneJob oJob = Job(0x40);
    oJob.sProductId = u"UNREAD";  // a key of this test's own
    oJob.sSettingsFile = kCopied;
    // Returns the width alone, which is enough to tell the sources apart: 4 comes from the
    // settings file, 256 from the fallback.
    auto fnChoose = [&]
    {
        ByteBuffer oHalftone;
        ByteBuffer oTrc;
        SIZE oSize{};
        PclHalftone::WriteHalftoneDataForJob(oJob, m_hPclXl, oHalftone, oSize, oTrc);
        return oSize.cx;
    };
    // The file is cut short (still being copied): the fallback.
    WriteFile(kCopied, "<Halftones><PCL6><ms-normal>");
    const std::filesystem::path oPath = RealPath(kCopied);
    // Taken after the truncated document is written, so that it can be put back onto the complete
    // one.
    const auto oTime = std::filesystem::last_write_time(oPath);
    EXPECT_EQ(fnChoose(), 256);
    // Whole, with the same write time: the file's own halftone.
    WriteFile(kCopied, Fixture("halftones.xml"));
    // Writing the file gave it a new time, which would make a new key and cause a fresh read
    // anyway. Restoring the old time leaves the missing cache entry as the reason for the result
    // of 4.
    std::filesystem::last_write_time(oPath, oTime);
    EXPECT_EQ(fnChoose(), 4);
}

// Shows both sides of keying by write time: the same time is answered from the cache even if the
// content differs, and a new time causes a read.
TEST_F(PclHalftoneTest, TheCacheAndAChangedFile)
{
    PclHalftoneJob oJob = Job(0x40);
    oJob.sProductId = u"CACHE";  // a key of this test's own
    oJob.sSettingsFile = kSettingsFile;
    auto fnChoose = [&](SIZE& oSize)
    {
        ByteBuffer oHalftone;
        ByteBuffer oTrc;
        PclHalftone::WriteHalftoneDataForJob(oJob, m_hPclXl, oHalftone, oSize, oTrc);
        return oHalftone;
    };
    SIZE oSize{};
    const ByteBuffer oFirst = fnChoose(oSize);
    // Must hold before the rest means anything. If the fallback had been chosen here, the later
    // comparisons would say nothing about the file or its cache entry.
    ASSERT_EQ(oSize.cx, 4);

    // Other content with the same write time: the cache answers, the file is
    // not read.
    const std::filesystem::path oPath = RealPath(kSettingsFile);
    const auto oTime = std::filesystem::last_write_time(oPath);
    std::string sOther = Fixture("halftones.xml");
    // Replaces the first matrix number, 0x10, with another of the same length. A fresh read is
    // then recognisable by its first cell.
    sOther.replace(sOther.find("0x10"), 4, "0x77");
    WriteFile(kSettingsFile, sOther);
    // Has to come after the write, which itself changes the time.
    std::filesystem::last_write_time(oPath, oTime);
    // Equal to the first answer although the file now starts with 0x77, so the cached halftone was
    // used.
    EXPECT_EQ(fnChoose(oSize), oFirst);

    // A new write time: the same thread reads the file again.
    std::filesystem::last_write_time(oPath, oTime + std::chrono::seconds(5));
    const ByteBuffer oAfter = fnChoose(oSize);
    // Fatal on purpose, since the next line indexes the buffer.
    ASSERT_EQ(oAfter.size(), 16u);
    EXPECT_EQ(oAfter[0], 0x77);
}

// Covers how numbers are split, converted and cut. Text that is no number still takes a position:
// "abc 7 08" gives 0, 7, 0, the last because octal reading stops at the 8.
TEST(PclHalftoneNumbers, ByteLists)
{
    const struct
    {
        const char16_t* pszText;
        std::size_t cbBlock;
        // Each value is reduced to its low byte, so 256 becomes 0, 257 becomes 1 and -1 becomes
        // 255. Separators in a row count as one, so "1,,  ,2" gives just 1 and 2.
        ByteBuffer oExpected;
    } aCases[] = {
        {u"1 2 3", 4, Sequence({1, 2, 3, 0})},
        {u"{0x1F,017}\r\n\t9", 3, Sequence({0x1F, 15, 9})},
        {u"256 257 -1 0xFFFFFFFFFF", 4, Sequence({0, 1, 255, 255})},
        {u"1,,  ,2", 2, Sequence({1, 2})},
        {u"1 2 3 4 5", 2, Sequence({1, 2})},
        {u"abc 7 08", 3, Sequence({0, 7, 0})},
        {u"", 2, Sequence({0, 0})},
        {u"5", 0, Sequence({})},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(std::string(CVString(oCase.pszText).GetAsMultiByte(1252).data()));
        // The caller sets the size and the initial content. Positions beyond the last number keep
        // their 0, as in {1, 2, 3, 0}, and a block of size 0 stays empty.
        ByteBuffer oBlock(oCase.cbBlock, 0);
        PclHalftone::ParseByteList(CVString(oCase.pszText), oBlock);
        EXPECT_EQ(oBlock, oCase.oExpected);
    }
}

// Asks each family's function directly, so no fallback hides a missing table: 0 × 0 and an empty
// buffer mean that the family has none for the job.
TEST(PclHalftoneTables, BuiltInTablesByFamily)
{
    // Leaves rated speed, resolution and fax quality at their defaults. Cases whose choice depends
    // on one of them set it themselves.
    auto fnJob = [](std::uint64_t ullPdl, int iKind, const char16_t* pszGroup)
    {
        PclHalftoneJob o;
        o.ullPdlBits = ullPdl;
        o.eHalftoneKind = static_cast<Ids>(iKind);
        o.sModelGroup = pszGroup;
        return o;
    };
    const struct
    {
        const char* pszCase;
        std::function<ByteBuffer(SIZE&)> fnGet;
        SIZE oSize;
        // Offsets follow the table order normal, high brightness, high contrast, first for PCL 5
        // and then for PCL XL. Kind 5241, high contrast, is therefore the third table (Pendrix: 2
        // × 96 = 192) and 5242 the second.
        ByteBuffer oExpected;
    } aCases[] = {
        {"quorin, its product, PCL 5",
         [&](SIZE& o) { return PclHalftone::GetQuorinHalftone(fnJob(0x80, 5241, u"QUORIN"), o); },
         SIZE{96, 96}, TableBytes("quorin_96x96.bin", 0, 9216)},
        {"quorin on PCL XL has no table",
         [&](SIZE& o) { return PclHalftone::GetQuorinHalftone(fnJob(0x40, 5240, u"QUORIN"), o); },
         SIZE{0, 0},
         {}},
        {"quorin, another product",
         [&](SIZE& o) { return PclHalftone::GetQuorinHalftone(fnJob(0x80, 5240, u""), o); },
         SIZE{0, 0},
         {}},
        {"pendrix high contrast",
         [&](SIZE& o) { return PclHalftone::GetPendrixHalftone(fnJob(0x80, 5241, u""), o); },
         SIZE{12, 8}, TableBytes("pendrix_12x8.bin", 192, 96)},
        {"pendrix high brightness",
         [&](SIZE& o) { return PclHalftone::GetPendrixHalftone(fnJob(0x80, 5242, u""), o); },
         SIZE{12, 8}, TableBytes("pendrix_12x8.bin", 96, 96)},
        {"kestane without its product",
         [&](SIZE& o) { return PclHalftone::GetKestaneHalftone(fnJob(0x40, 5240, u""), false, o); },
         SIZE{0, 0},
         {}},
        {"kestane, its product, PCL XL",
         [&](SIZE& o)
         { return PclHalftone::GetKestaneHalftone(fnJob(0x40, 5241, u"KESTANE"), false, o); },
         SIZE{256, 256}, TableBytes("kestane_256x256.bin", 65536, 65536)},
        {"morvane group A at 45 pages: E (group 1), PCL XL normal",
         [&](SIZE& o)
         {
             PclHalftoneJob oJob = fnJob(0x40, 5240, u"MORVANE-A");
             // 45 pages selects group 1. PCL XL normal is the fourth table of a set, index 3, so
             // it starts at 3 × 256 = 768.
             oJob.iRatedSpeed = 45;
             return PclHalftone::GetMorvaneHalftone(oJob, o);
         },
         SIZE{16, 16}, TableBytes("morvane_g1_16x16.bin", 3 * 256, 256)},
        {"morvane group A at 40 pages: D (group 2)",
         [&](SIZE& o)
         {
             PclHalftoneJob oJob = fnJob(0x80, 5240, u"MORVANE-A");
             // Same model group, lower speed: 40 pages leads to the group 2 file, where PCL 5
             // normal is the first table.
             oJob.iRatedSpeed = 40;
             return PclHalftone::GetMorvaneHalftone(oJob, o);
         },
         SIZE{16, 16}, TableBytes("morvane_g2_16x16.bin", 0, 256)},
        {"morvane group B at 75 pages, 1200 x 1200 x 3, PCL XL: S3's own",
         [&](SIZE& o)
         {
             PclHalftoneJob oJob = fnJob(0x40, 5242, u"MORVANE-B");
             oJob.iRatedSpeed = 75;
             // The speed file has three tables a speed, since it holds PCL XL alone. S3 is the
             // third speed and high brightness its second table, so the index is 2 × 3 + 1 = 7 and
             // the offset 7 × 384 = 2688.
             oJob.eResolution = static_cast<Ids>(5026);
             return PclHalftone::GetMorvaneHalftone(oJob, o);
         },
         SIZE{24, 16}, TableBytes("morvane_speed_24x16.bin", (2 * 3 + 1) * 384, 384)},
        {"morvane group B at 75 pages, other resolutions: S3 is group 2",
         [&](SIZE& o)
         {
             PclHalftoneJob oJob = fnJob(0x40, 5242, u"MORVANE-B");
             // Same speed as the case before but with no resolution set, so the 16 × 16 group 2
             // table is taken. PCL XL high brightness is index 3 + 1 = 4 there.
             oJob.iRatedSpeed = 75;
             return PclHalftone::GetMorvaneHalftone(oJob, o);
         },
         SIZE{16, 16}, TableBytes("morvane_g2_16x16.bin", 4 * 256, 256)},
        {"morvane group B at another speed: none",
         [&](SIZE& o)
         {
             PclHalftoneJob oJob = fnJob(0x40, 5240, u"MORVANE-B");
             // 31 is not among the speeds that group B knows, and the function answers with no
             // table instead of choosing the nearest speed.
             oJob.iRatedSpeed = 31;
             return PclHalftone::GetMorvaneHalftone(oJob, o);
         },
         SIZE{0, 0},
         {}},
        {"morvane fax, super-fine, PCL 5 high contrast: F2",
         [&](SIZE& o)
         {
             PclHalftoneJob oJob = fnJob(0x80, 5241, u"");
             // This quality selects the third fax set, F2. With six tables a set, PCL 5 high
             // contrast is index 2 × 6 + 2 = 14, at byte 3584.
             oJob.eFaxOutputQuality = static_cast<Ids>(8112);
             return PclHalftone::GetMorvaneFaxHalftone(oJob, o);
         },
         SIZE{16, 16}, TableBytes("morvanefax_16x16.bin", (2 * 6 + 2) * 256, 256)},
        {"morvane fax, another quality: F0",
         [&](SIZE& o) { return PclHalftone::GetMorvaneFaxHalftone(fnJob(0x40, 5240, u""), o); },
         SIZE{16, 16}, TableBytes("morvanefax_16x16.bin", 3 * 256, 256)},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // Starts at -1 so that an expected 0 × 0 shows the function wrote the size itself.
        SIZE oSize{-1, -1};
        const ByteBuffer o = oCase.fnGet(oSize);
        EXPECT_EQ(oSize.cx, oCase.oSize.cx);
        EXPECT_EQ(oSize.cy, oCase.oSize.cy);
        EXPECT_EQ(o, oCase.oExpected);
    }
}

TEST(PclHalftoneTables, TheCacheKey)
{
    PclHalftoneJob o;
    // Both PDL bits are set, and the key below says PCL5, so PCL 5 takes precedence over PCL XL.
    o.ullPdlBits = 0xC0;
    o.sProductId = u"ABCD";
    o.eJobType = static_cast<Ids>(7894);
    o.iRatedSpeed = 55;
    o.sApplication = u"app.exe";
    const CVString sKey = PclHalftone::BuildHalftoneCacheKey(o);
    // Compares the first 25 characters, up to the first letter of the next part, and the assertion
    // after it the last 11. The text between them is left open.
    EXPECT_EQ(std::u16string(sKey.GetView()).substr(0, 25), u"ABCD_PCL5_ms-normal_fax_u")
        << "5001 counts as ms-normal";
    EXPECT_EQ(std::u16string(sKey.GetView()).substr(sKey.GetLength() - 11), u"_55_app.exe");
    // The suffix keeps a job's curve and its halftone apart in the cache although every other part
    // of the key is equal.
    EXPECT_EQ(PclHalftone::BuildTrcCacheKey(o), sKey + u"_TRC");
    o.ullPdlBits = 0x40;
    o.eJobType = static_cast<Ids>(7890);
    // PCL XL alone is spelled PCL6 in the key, and job type 7890 becomes "print".
    EXPECT_EQ(std::u16string(PclHalftone::BuildHalftoneCacheKey(o).GetView()).substr(0, 26),
              u"ABCD_PCL6_ms-normal_print_");
}

// Runs the whole way from printer data, product files and a DEVMODE to the finished halftone,
// where the other tests start from a job built by hand.
TEST_F(PclHalftoneTest, TheJobIsReadFromProductDataAndDevmode)
{
    // The product's data: a morvane of model group B with a settings file.
    ProductData::ResetStaticsForTesting();
    Printer oAll;
    oAll.CreateAllAccessHandle(m_hPclXl);
    // The product id reappears in the folder name and the model id in the "Model:" line of
    // models.map; the lookup depends on both agreeing.
    ASSERT_TRUE(oAll.SetPrinterDataString(oAll.GetPrinterHandle(), u"vProdUID", u"HTPD"));
    ASSERT_TRUE(oAll.SetPrinterDataString(oAll.GetPrinterHandle(), u"vModelId", u"Velkor Ht 10"));
    const CVString sFolder(
        u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\Velkor\\Product "
        u"Data\\Public\\DCPs\\qdHTPDTZ\\V5.0\\HTPD");
    // FAMPATH and HALFTONES are relative paths. The folder itself ends in HTPD, so
    // "HTPD\halftones.xml" resolves to the file written next, as the check of sSettingsFile
    // confirms.
    WriteFile(sFolder + u"\\models.map",
              "Model: Velkor Ht 10\n"
              "FAMPATH: HTPD\n"
              "CONTROLLERFAMILY: M\n"
              "RATEDSPEED: 45\n"
              "HALFTONEGROUP: MORVANE-B\n"
              "HALFTONES: HTPD\\halftones.xml\n");
    WriteFile(sFolder + u"\\halftones.xml", Fixture("halftones.xml"));
    {
        // Registers the mappings in a scope of its own, so this object is gone before the statics
        // are reset and the product is opened anew by model name.
        ProductData oWriter(m_hPclXl, CVString(), ProductData::Unspecified, CVString());
        oWriter.UpdateRegistryMappings(CVString(), true);
    }
    ProductData::ResetStaticsForTesting();
    ProductData oProduct(m_hPclXl, CVString(u"Ht 10"), ProductData::ModelName, CVString());
    ASSERT_TRUE(oProduct.IsValidated());

    // A monochrome DEVMODE whose private block names the application.
    constexpr WORD kAreaHeader = 16;
    // One zeroed buffer holds three parts in a row: the public DEVMODEW, a 16-byte area header and
    // the private block of 5956 bytes.
    std::vector<BYTE> vb(sizeof(DEVMODEW) + kAreaHeader + 5956, 0);
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(vb.data());
    poDevmode->dmSize = sizeof(DEVMODEW);
    // Counts everything behind the public part, so it must include the header: 16 + 5956 = 5972.
    // Together with dmSize it has to match the buffer's length.
    poDevmode->dmDriverExtra = kAreaHeader + 5956;
    poDevmode->dmColor = 1;
    // Puts the header's length, 16, at byte 8 of the private area; the block that is cleared next
    // begins exactly that far in.
    std::memcpy(vb.data() + sizeof(DEVMODEW) + 8, &kAreaHeader, 2);
    VDevmode::ClearOemDevmode(
        reinterpret_cast<tagOEMDEV*>(vb.data() + sizeof(DEVMODEW) + kAreaHeader));
    VDevmode oDevmode(poDevmode, static_cast<DWORD>(vb.size()), true);
    // Entry 2 is the one from which DescribeJob takes the application name, checked below.
    ASSERT_TRUE(oDevmode.SetAttributeString(2, u"writer.exe"));

    PclHalftoneCoreSettings oSettings;
    oSettings.eHalftoneKind = static_cast<Ids>(5240);
    const PclHalftoneJob oJob = PclHalftone::DescribeJob(m_hPclXl, oProduct, oDevmode, oSettings);
    // The PDL comes from the seeded "vPDL" value "pclxl", not from the DEVMODE.
    EXPECT_EQ(oJob.ullPdlBits, 0x40u);
    EXPECT_EQ(oJob.iDmColor, 1);
    // CONTROLLERFAMILY "M" in models.map is turned into this value, the same one the choice table
    // uses for its Morvane case.
    EXPECT_EQ(oJob.iControllerFamily, 8431);
    EXPECT_EQ(oJob.iRatedSpeed, 45);
    EXPECT_EQ(std::u16string(oJob.sModelGroup.GetView()), u"MORVANE-B");
    EXPECT_EQ(std::u16string(oJob.sProductId.GetView()), u"HTPD");
    EXPECT_EQ(std::u16string(oJob.sApplication.GetView()), u"writer.exe");
    EXPECT_EQ(std::u16string(oJob.sSettingsFile.GetView()),
              std::u16string((sFolder + u"\\halftones.xml").GetView()));

    // The settings file wins over the family's tables.
    PclHalftone oHalftone;
    ByteBuffer oBytes;
    ByteBuffer oTrc;
    SIZE oSize{};
    oHalftone.WriteHalftoneData(oBytes, m_hPclXl, oProduct, oDevmode, oSettings, oSize, oTrc);
    // The Morvane tables are 16 or 24 cells wide and the fallback 256, so a width of 4 can come
    // from the settings file alone.
    EXPECT_EQ(oSize.cx, 4);
    EXPECT_EQ(oSize.cy, 4);
    // The cases without a settings file or test curve end with an empty TRC, so a full one
    // confirms that the file supplied it too.
    EXPECT_EQ(oTrc.size(), 256u);
}
