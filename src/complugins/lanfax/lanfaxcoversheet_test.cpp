#include "complugins/lanfax/lanfaxprinttime_testsupport.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "support/ghostscriptbbox_testsupport.h"
#include "support/requiredtool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using namespace faxprinttest;

std::vector<BYTE> B(std::string_view s)
{
    return {s.begin(), s.end()};
}

TEST(CoverSheetCut, FindByteSequence)
{
    const std::vector<BYTE> vb = B("abcXabcYab");
    const struct
    {
        std::string sPattern;
        int iStart;
        bool fBack;
        int iFound;
    } aCases[] = {
        {"abc", 0, false, 0},
        {"abc", 1, false, 4},
        {"abc", 9, true, 4},
        {"abc", 3, true, 0},
        {"Y", 0, false, 7},
        {"Z", 0, false, -1},
        {"abcYabcd", 0, false, -1},
        {std::string("a\0c", 3), 5, false, -1},
        {std::string("X\0b", 3), 0, false, 3},
        {std::string("\0\0", 2), 9, true, 8},
        {"", 0, false, -1},
        {"abc", -1, false, -1},
    };
    for (const auto& r : aCases)
        EXPECT_EQ(LanFaxVerticalFeature::FindByteSequence(vb, B(r.sPattern), r.iStart, r.fBack),
                  r.iFound)
            << r.sPattern << " " << r.iStart;
}

class CoverSheetCutTest : public testing::Test
{
protected:
    void Write(const std::string& s) { watermarktest::WriteRaw(m_sFile, s); }
    std::string Cut(std::uint64_t ullCapability, const std::string& sFile,
                    HRESULT hrExpected = S_OK, const PDLMACRO* po = nullptr, int iDrawMode = 7172)
    {
        Write(sFile);
        m_oFeature.SetDriverCapability(ullCapability);
        EXPECT_EQ(m_oFeature.BuildCoverSheetPages(po, m_sFile, iDrawMode), hrExpected);
        const std::vector<BYTE>& vb = m_oFeature.GetCoverSheetData();
        return {vb.begin(), vb.end()};
    }
    CVString m_sFile = watermarktest::FreshStorePath(u"VLF.tmp");
    LanFaxVerticalFeature m_oFeature;
};

TEST_F(CoverSheetCutTest, TheCutRulesOfTheThreeLanguages)
{
    const std::string sEoj = "\x1b%-12345X@PJL EOJ\n\x1b%-12345X";
    const std::string sEojCr = "\x1b%-12345X@PJL EOJ\r\x1b%-12345X";
    const struct
    {
        const char* pszName;
        std::uint64_t ullCapability;
        std::string sFile;
        std::string sPage;
    } aCases[] = {
        {"PostScript", 0x200,
         "%!PS\n%%BeginProlog\nA\n%%EnDVlKLaNfAx\rB\n%%EnDVlKLaNfAx\rshowpage\n",
         "\nA\n%%EnDVlKLaNfAx\rB\nshowpage\r"},
        {"PCL 5 to its last form feed", 0x80,
         "\x1b%-12345X@PJL ENTER LANGUAGE=PCL\n\x1b"
         "Ea\fb\f\x1b"
         "E" +
             sEoj,
         "\x1b"
         "Ea\fb\f"},
        {"PCL 5 without a form feed", 0x80, "@PJL ENTER LANGUAGE=PCL\rpage" + sEoj + "x" + sEoj,
         "page" + sEoj + "x"},
        {"PCL 5 with a carriage return", 0x80, "@PJL ENTER LANGUAGE=PCL\rpage" + sEojCr, "page"},
        {"PCL XL with the wildcard byte", 0x40,
         std::string("hdr\x41\xC0\x07\xF8\x88\xC0\x09\xF8\x82\x48", 13) + "PAGE\x44" +
             std::string("\x49\x42\x1b%-12345X", 10) + "@PJL EOJ",
         "PAGE\x44"},
    };
    for (const auto& r : aCases)
        EXPECT_EQ(Cut(r.ullCapability, r.sFile), r.sPage) << r.pszName;
}

TEST_F(CoverSheetCutTest, NoPageWithoutItsStartOrInAnEmptyFile)
{
    EXPECT_EQ(Cut(0x200, "%!PS\nA\n%%EnDVlKLaNfAx\r", E_FAIL), "");
    EXPECT_EQ(Cut(0x80,
                  "\x1b"
                  "Ea\f",
                  E_FAIL),
              "");
    EXPECT_EQ(Cut(0x40, "PAGE", E_FAIL), "");
    EXPECT_EQ(Cut(0x200, "", E_FAIL), "");
}

TEST_F(CoverSheetCutTest, ThePageJoinsTheWatermarkByDrawMode)
{
    // A macro of three parts: "1" per page, "22" end of job, "333" start.
    std::vector<BYTE> vb(32 + 6);
    auto* po = reinterpret_cast<PDLMACRO*>(vb.data());
    po->dwSize = 38;
    po->dwPerPageOffset = 32;
    po->dwPerPageLength = 1;
    po->dwEndOfJobOffset = 33;
    po->dwEndOfJobLength = 2;
    po->dwStartOfJobOffset = 35;
    po->dwStartOfJobLength = 3;
    std::memcpy(vb.data() + 32, "122333", 6);
    const std::string sFile = "@PJL ENTER LANGUAGE=PCL\nP\f";
    EXPECT_EQ(Cut(0x80, sFile, S_OK, po, 7172), "P\f333122");
    EXPECT_EQ(Cut(0x80, sFile, S_OK, po, 7171), "P\f333122");
    // In the background the page goes alone, unless the watermark is text.
    EXPECT_EQ(Cut(0x80, sFile, S_OK, po, 7170), "P\f");
    // A part outside the block is left out.
    po->dwStartOfJobLength = 300;
    EXPECT_EQ(Cut(0x80, sFile, S_OK, po, 7172), "P\f122");
    // PostScript closes with showpage after the parts.
    po->dwStartOfJobLength = 3;
    EXPECT_EQ(Cut(0x200, "%%BeginProlog\nP%%EnDVlKLaNfAx\r", S_OK, po, 7172),
              "\nP333122showpage\r");
}

/// The cover sheet printed through the stand-in core driver.
class CoverSheetJobTest : public FaxJobFixture
{
protected:
    void Prepare(LanFaxVerticalFeature& o, std::uint64_t ullCapability, int iSender = 8370,
                 int iRecipients = 8360)
    {
        Bind(o, false, ullCapability);
        lanfax::JobSettingsRecord abSettings{};
        lanfax::PutUint32(abSettings, lanfax::settings::kCoverSheet, 8211);
        lanfax::PutUint32(abSettings, lanfax::settings::kRecipientInfo,
                          static_cast<std::uint32_t>(iRecipients));
        lanfax::PutUint32(abSettings, lanfax::settings::kSenderInfo,
                          static_cast<std::uint32_t>(iSender));
        o.SetJobSettingsRecord(abSettings);
        lanfax::CoverSheetRecord ab{};
        lanfax::PutText(ab, lanfax::coversheet::kName, lanfax::coversheet::kNameChars,
                        u"Ada (x) 100% showpage");
        lanfax::PutText(ab, lanfax::coversheet::kOrganisation,
                        lanfax::coversheet::kOrganisationChars, u"Org");
        lanfax::PutUint32(ab, lanfax::coversheet::kDrawMode, 7172);
        lanfax::PutUint32(ab, lanfax::coversheet::kWidth, 2159);
        lanfax::PutUint32(ab, lanfax::coversheet::kLength, 2794);
        o.SetCoverSheetRecord(ab);
        o.SetLoadedRecipients({Recipient(u"Bob", u"1", 0), Recipient(u"Cy", u"2", 0)});
        m_oDevmode = MakeDevmode(JobSettings());
    }
    DEVMODEW* Devmode() { return reinterpret_cast<DEVMODEW*>(m_oDevmode.data()); }
    /// Writes the cover sheet's PostScript to a file of its own.
    std::filesystem::path SavePage(const LanFaxVerticalFeature& o)
    {
        std::filesystem::path oPath =
            std::filesystem::temp_directory_path() /
            ("coversheet-" + std::to_string(reinterpret_cast<std::uintptr_t>(&o)) + ".ps");
        const std::vector<BYTE>& vb = o.GetCoverSheetData();
        std::ofstream(oPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(vb.data()),
                   static_cast<std::streamsize>(vb.size()));
        return oPath;
    }
    ByteBuffer m_oDevmode;
};

TEST_F(CoverSheetJobTest, NoDocumentWithoutAPageSize)
{
    LanFaxVerticalFeature o;
    Prepare(o, 0x200);
    lanfax::CoverSheetRecord ab = o.GetCoverSheetRecord();
    lanfax::PutUint32(ab, lanfax::coversheet::kWidth, 0);
    o.SetCoverSheetRecord(ab);
    DWORD cJobs = 0;
    DWORD cbNeeded = 0;
    platform::EnumJobs(m_hPrinter, 0, 100, 1, nullptr, 0, &cbNeeded, &cJobs);
    EXPECT_EQ(o.CreateCoverSheet(m_hdc, Devmode(), nullptr, nullptr), E_FAIL);
    EXPECT_TRUE(o.GetCoverSheetData().empty());
    DWORD cJobsAfter = 0;
    platform::EnumJobs(m_hPrinter, 0, 100, 1, nullptr, 0, &cbNeeded, &cJobsAfter);
    EXPECT_EQ(cJobsAfter, cJobs);
    // Without the cover sheet on there is nothing to do.
    o.SetJobSettingsRecord(lanfax::JobSettingsRecord{});
    EXPECT_EQ(o.CreateCoverSheet(m_hdc, Devmode(), nullptr, nullptr),
              static_cast<HRESULT>(0x80004001));
}

TEST_F(CoverSheetJobTest, ThePostScriptPageHoldsTheTextsOnlyAsOutlines)
{
    LanFaxVerticalFeature o;
    Prepare(o, 0x200);
    ASSERT_EQ(o.CreateCoverSheet(m_hdc, Devmode(), nullptr, nullptr), S_OK);
    const std::vector<BYTE>& vb = o.GetCoverSheetData();
    const std::string s(vb.begin(), vb.end());
    EXPECT_NE(s.find("%%Begin LanFax Coversheet\rgsave\r"), std::string::npos);
    EXPECT_NE(s.find("\nvF\n"), std::string::npos);
    // No text of the user's as a string: no "(" at all, the words nowhere.
    EXPECT_EQ(s.find('('), std::string::npos);
    EXPECT_EQ(s.find("Ada"), std::string::npos);
    EXPECT_EQ(s.find("100%"), std::string::npos);
    EXPECT_EQ(s.rfind("showpage\r"), s.size() - 9);
    // The temporary file is gone.
    std::error_code oError;
    std::size_t cLeft = 0;
    std::filesystem::path oTemp;
    platform::MapWindowsPath(platform::GetTempPath(), oTemp);
    for (const auto& oEntry : std::filesystem::directory_iterator(oTemp, oError))
        if (oEntry.path().filename().string().rfind("VLF", 0) == 0)
            ++cLeft;
    EXPECT_EQ(cLeft, 0u);
}

TEST_F(CoverSheetJobTest, GhostscriptRunsThePageInsideItsBounds)
{
    if (std::system("gs --version > /dev/null 2>&1") != 0)
    {
        QD_TOOL_MISSING("ghostscript is not installed");
    }
    LanFaxVerticalFeature o;
    Prepare(o, 0x200);
    ASSERT_EQ(o.CreateCoverSheet(m_hdc, Devmode(), nullptr, nullptr), S_OK);
    const std::filesystem::path oPage = SavePage(o);
    ghostscriptbbox::BoundingBox oBox;
    ASSERT_NO_FATAL_FAILURE(ghostscriptbbox::MeasureInk(oPage, oBox));
    // Inside a Letter page, drawn from the upper left.
    ghostscriptbbox::ExpectOnALetterPage(oBox, 0);
    EXPECT_GE(oBox.iBottom, 0);
    // The sender block starts half an inch below the top, a quarter from
    // the left.
    EXPECT_NEAR(oBox.iLeft, 18, 6);
    EXPECT_LE(oBox.iTop, 792 - 36 + 2);
    EXPECT_GE(oBox.iTop, 792 - 36 - 14);
    if (std::getenv("QD_KEEP_COVERSHEET") == nullptr)
        std::filesystem::remove(oPage);
}

TEST_F(CoverSheetJobTest, HiddenSenderAndRecipientsWithoutANoteLeaveAnEmptyPage)
{
    LanFaxVerticalFeature o;
    Prepare(o, 0x200, 8371, 8361);
    ASSERT_EQ(o.CreateCoverSheet(m_hdc, Devmode(), nullptr, nullptr), S_OK);
    const std::vector<BYTE>& vb = o.GetCoverSheetData();
    const std::string s(vb.begin(), vb.end());
    EXPECT_EQ(s.find("\nvF\n"), std::string::npos);
    EXPECT_NE(s.find("grestore"), std::string::npos);
}

TEST_F(CoverSheetJobTest, PclPagesAreCutFromTheRenderersStream)
{
    auto fnInstall = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
        platform::GetProcAddress(CoreDriver(), kQdCoreDriverInstallRenderer));
    const struct
    {
        DWORD dwRenderer;
        std::uint64_t ullCapability;
        std::string sPage;
    } aCases[] = {
        {QD_RENDERER_PCL5, 0x80,
         "\x1b"
         "E\f"},
        {QD_RENDERER_PCLXL, 0x40, "\x44"},
    };
    for (const auto& r : aCases)
    {
        SCOPED_TRACE(r.ullCapability);
        ASSERT_EQ(fnInstall(u"Fax Job Driver", r.dwRenderer), S_OK);
        LanFaxVerticalFeature o;
        Prepare(o, r.ullCapability);
        EXPECT_EQ(o.CreateCoverSheet(m_hdc, Devmode(), nullptr, nullptr), S_OK);
        const std::vector<BYTE>& vb = o.GetCoverSheetData();
        EXPECT_EQ(std::string(vb.begin(), vb.end()), r.sPage);
    }
    ASSERT_EQ(fnInstall(u"Fax Job Driver", 0), S_OK);
}

}  // namespace
