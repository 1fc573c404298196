// Tests of the print-time watermark: the generator's flags and a GDI job
// through the stand-in core driver, whose device contexts record the
// escapes.
#include "complugins/watermark/watermarkprinttime.h"

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "complugins/workflow/workflowobject.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "qdcoredrv/renderer.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "renderingutilities/watermark/watermarkstore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// ---------------------------------------------------------------------------
// The flags

TEST(WatermarkFlagsTest, EachSettingGivesItsBits)
{
    struct Row
    {
        const char* pszName;
        void (*fnSet)(WatermarkJobSettings&);
        DWORD dwFlags;
    };
    // The defaults: blended, landscape, 1-up, no driver language.
    const Row aRows[] = {
        {"defaults", [](WatermarkJobSettings&) {}, 0x2 | 0x1000},
        {"foreground", [](WatermarkJobSettings& o) { o.iDrawMode = 7171; }, 0x1000},
        {"background", [](WatermarkJobSettings& o) { o.iDrawMode = 7170; }, 0x10 | 0x1000},
        {"unspecified draw mode", [](WatermarkJobSettings& o) { o.iDrawMode = 5001; },
         0x10 | 0x1000},
        {"first page only", [](WatermarkJobSettings& o) { o.iFirstPage = 7480; },
         0x2 | 0x20 | 0x1000},
        {"PostScript", [](WatermarkJobSettings& o) { o.ullCapability = 0x200; },
         0x2 | 0x4 | 0x1000},
        {"PCL 5 raster",
         [](WatermarkJobSettings& o)
         {
             o.ullCapability = 0x80;
             o.iGraphicsMode = 5230;
         },
         0x2 | 0x8 | 0x1000},
        {"PCL 5 vector", [](WatermarkJobSettings& o) { o.ullCapability = 0x80; }, 0x2 | 0x1000},
        {"layout with fold",
         [](WatermarkJobSettings& o)
         {
             o.fLayoutActive = true;
             o.fRightHandFold = true;
         },
         0x2 | 0x80 | 0x10000 | 0x1000},
        {"2-up",
         [](WatermarkJobSettings& o)
         {
             o.iPageLayout = 7241;
             o.iExpectedOrientation = 5010;
         },
         0x2 | 0x40 | 0x1000000 | 0x1000 | 0x40000},
        {"4-up portrait",
         [](WatermarkJobSettings& o)
         {
             o.iPageLayout = 7242;
             o.iOrientation = 5010;
             o.iExpectedOrientation = 5010;
         },
         0x2 | 0x40 | 0x800},
        {"4-up landscape", [](WatermarkJobSettings& o) { o.iPageLayout = 7242; },
         0x2 | 0x40 | 0x1000 | 0x40000},
        {"16-up", [](WatermarkJobSettings& o) { o.iPageLayout = 7245; },
         0x2 | 0x40 | 0x100000 | 0x1000 | 0x40000},
        {"mirrored PostScript",
         [](WatermarkJobSettings& o)
         {
             o.ullCapability = 0x200;
             o.iMirroredImage = 5191;
         },
         0x2 | 0x4 | 0x8000000 | 0x1000},
        {"mirrored without PostScript", [](WatermarkJobSettings& o) { o.iMirroredImage = 5191; },
         0x2 | 0x1000},
        {"subsequent rotation", [](WatermarkJobSettings& o) { o.iSubsequentRotation = 10240; },
         0x2 | 0x2000000 | 0x1000 | 0x40000},
        {"subsequent rotation on PostScript unmirrored",
         [](WatermarkJobSettings& o)
         {
             o.ullCapability = 0x200;
             o.iSubsequentRotation = 10240;
         },
         0x2 | 0x4 | 0x2000000 | 0x1000},
        {"intelligent rotation", [](WatermarkJobSettings& o) { o.iIntelligentRotation = 10238; },
         0x2 | 0x4000000 | 0x1000},
        {"rotated landscape", [](WatermarkJobSettings& o) { o.iOrientation = 5012; }, 0x2 | 0x2000},
        {"raw", [](WatermarkJobSettings& o) { o.fRawDataType = true; }, 0x2 | 0x100 | 0x1000},
        {"first family", [](WatermarkJobSettings& o) { o.iControllerFamily = 8430; },
         0x2 | 0x8000 | 0x1000},
        {"second family", [](WatermarkJobSettings& o) { o.iControllerFamily = 8431; },
         0x2 | 0x200000 | 0x1000},
        {"browser on PostScript n-up",
         [](WatermarkJobSettings& o)
         {
             o.ullCapability = 0x200;
             o.iPageLayout = 7242;
             o.sApplication = u"iexplore.exe";
         },
         0x2 | 0x4 | 0x40 | 0x20000 | 0x1000 | 0x40000},
        {"other browser on PostScript n-up",
         [](WatermarkJobSettings& o)
         {
             o.ullCapability = 0x200;
             o.iPageLayout = 7242;
             o.sApplication = u"FireFox.exe";
         },
         0x2 | 0x4 | 0x40 | 0x400000 | 0x1000 | 0x40000},
        {"browser without n-up",
         [](WatermarkJobSettings& o)
         {
             o.ullCapability = 0x200;
             o.sApplication = u"IEUSER.EXE";
         },
         0x2 | 0x4 | 0x1000},
        {"standard margins", [](WatermarkJobSettings& o) { o.iMargins = 8010; },
         0x2 | 0x80000 | 0x1000},
        {"honour output size", [](WatermarkJobSettings& o) { o.iHonorOutputSize = 9685; },
         0x2 | 0x800000 | 0x1000},
    };
    for (const Row& r : aRows)
    {
        WatermarkJobSettings o;
        r.fnSet(o);
        EXPECT_EQ(ComputeWatermarkFlags(o), r.dwFlags) << r.pszName;
    }
}

// ---------------------------------------------------------------------------
// A GDI job

constexpr const char16_t* kDriver = u"Velkor Watermark Driver";

HMODULE CoreDriver()
{
    static HMODULE s_h = platform::LoadLibrary(u"qdcoredrv.dll");
    return s_h;
}

HRESULT InstallRenderer()
{
    auto fn = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
        platform::GetProcAddress(CoreDriver(), kQdCoreDriverInstallRenderer));
    return fn != nullptr ? fn(kDriver, 0) : E_FAIL;
}

class WatermarkJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(CoreDriver(), nullptr) << platform::GetLastLoadErrorText();
        ASSERT_EQ(InstallRenderer(), S_OK);
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Velkor Watermark Driver"]
"Driver"="qdui.dll"
"Data File"="flow.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll;qdstepa.dll"
[printer "Watermarks"]
"Driver"="Velkor Watermark Driver"
"Port"="FILE:"
[printerdata "Watermarks" "PrinterDriverData"]
"vPDL"="postscript"
"vInstallCompleted"="yes"
)",
                                            sError),
                  0u)
            << sError;
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        ASSERT_EQ(platform::OpenPrinter(u"Watermarks", &m_hPrinter, nullptr), 0u);
        m_oDevmode.dmSize = sizeof m_oDevmode;
        m_oDevmode.dmFields = 0x2;  // DM_PAPERSIZE
        m_oDevmode.dmPaperSize = 1;
        m_oDevmode.dmPaperWidth = 2159;
        m_oDevmode.dmPaperLength = 2794;
        m_hdc = platform::CreateDCW(nullptr, u"Watermarks", nullptr, &m_oDevmode);
        ASSERT_NE(m_hdc, nullptr);
        watermarktest::WriteRaw(m_sStore,
                                "[General]\r\nVersion=1\r\nNextID=5\r\n"
                                "[3]\r\nName=Confidential\r\nXOffset=0\r\nYOffset=0\r\n"
                                "Density=50\r\nPortrait=1\r\nVersion=4\r\n"
                                "Text=CONFIDENTIAL\r\nRed=128\r\nGreen=128\r\n"
                                "Blue=128\r\nFontHeight=72\r\nFontEscapement=450\r\n"
                                "FontWeight=700\r\nFontFaceName=Arial\r\n");
        m_oFeature.Initialize(m_hPrinter, true);
        m_oFeature.SetWatermarkIniPath(m_sStore);
    }
    void TearDown() override
    {
        WorkflowObject::SetLibraryFolderForTesting(CVString());
        platform::DeleteDC(m_hdc);
        platform::ClosePrinter(m_hPrinter);
    }
    void SetSignature(DWORD dw)
    {
        VirtualizedPDevJobDataMgr(m_hdc, m_hPrinter).SetJobDataDword(12, dw);
    }
    /// The escapes 0xF4357504 of the context.
    std::vector<platform::EscapeRecord> Captures() const
    {
        std::vector<platform::EscapeRecord> vo;
        for (const platform::EscapeRecord& o : platform::GetEscapes(m_hdc))
            if (static_cast<DWORD>(o.iCode) == 0xF4357504u)
                vo.push_back(o);
        return vo;
    }
    /// Selects store entry 3 as the data model would.
    void SelectEntryThree() { m_oFeature.SetSelectedWatermarkIdForJob(3); }

    CVString m_sStore = watermarktest::FreshStorePath();
    HANDLE m_hPrinter = nullptr;
    DEVMODEW m_oDevmode{};
    HDC m_hdc = nullptr;
    WatermarkVerticalFeature m_oFeature;
};

TEST_F(WatermarkJobTest, AJobWithoutTheSignatureOrWithItemElevenPrintsNone)
{
    SelectEntryThree();
    struct Row
    {
        DWORD dwSignature;
        DWORD dwItem11;
    };
    for (const Row& r : {Row{0, 0}, Row{0x474B5320, 0}, Row{0x474B5321, 1}})
    {
        SetSignature(r.dwSignature);
        VirtualizedPDevJobDataMgr(m_hdc, m_hPrinter).SetJobDataDword(11, r.dwItem11);
        DEVMODEW oBefore = m_oDevmode;
        EXPECT_EQ(m_oFeature.CreateWatermark(m_hPrinter, m_hdc, &m_oDevmode, sizeof m_oDevmode), 0);
        EXPECT_EQ(std::memcmp(&oBefore, &m_oDevmode, sizeof m_oDevmode), 0);
        EXPECT_TRUE(Captures().empty());
    }
}

TEST_F(WatermarkJobTest, AGdiJobCarriesItsFragmentWithItsLength)
{
    SelectEntryThree();
    SetSignature(0x474B5321);
    DEVMODEW oBefore = m_oDevmode;
    ASSERT_EQ(m_oFeature.CreateWatermark(m_hPrinter, m_hdc, &m_oDevmode, sizeof m_oDevmode), 0);
    EXPECT_EQ(m_oDevmode.dmFields, oBefore.dmFields);
    EXPECT_EQ(m_oDevmode.dmPaperSize, oBefore.dmPaperSize);
    EXPECT_EQ(m_oDevmode.dmPaperWidth, oBefore.dmPaperWidth);
    EXPECT_EQ(m_oDevmode.dmPaperLength, oBefore.dmPaperLength);
    const auto vo = Captures();
    ASSERT_EQ(vo.size(), 1u);
    ASSERT_GE(vo[0].vbData.size(), 28u);
    DWORD dwLength = 0;
    std::memcpy(&dwLength, vo[0].vbData.data(), 4);
    EXPECT_EQ(dwLength, vo[0].vbData.size());
}

TEST_F(WatermarkJobTest, AFailingGeneratorLeavesThePaperFields)
{
    // An entry that is not in the store cannot be captured.
    m_oFeature.SetSelectedWatermarkIdForJob(4);
    SetSignature(0x474B5321);
    DEVMODEW oBefore = m_oDevmode;
    EXPECT_EQ(m_oFeature.CreateWatermark(m_hPrinter, m_hdc, &m_oDevmode, sizeof m_oDevmode),
              E_FAIL);
    EXPECT_EQ(std::memcmp(&oBefore, &m_oDevmode, sizeof m_oDevmode), 0);
    EXPECT_TRUE(Captures().empty());
}

}  // namespace
