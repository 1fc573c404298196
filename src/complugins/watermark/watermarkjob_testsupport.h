// The fixture of the GDI job tests of the watermark: a PostScript printer of
// the stand-in core driver (whose device contexts record the escapes and
// whose renderer answers the job items), a store with one text watermark and
// the feature on the printer; beside it an HP-GL/2 printer of a driver of
// its own.
#pragma once

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "complugins/workflow/workflowobject.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "qdcoredrv/renderer.h"
#include "renderingutilities/watermark/watermark_testsupport.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace watermarkjobtest
{

inline constexpr const char16_t* kDriver = u"Velkor Watermark Driver";

inline HMODULE CoreDriver()
{
    static HMODULE s_h = platform::LoadLibrary(u"qdcoredrv.dll");
    return s_h;
}

/// The driver of the HP-GL/2 printer: its own, so that the capability the
/// driver's language gives is not the PostScript printer's.
inline constexpr const char16_t* kHpglDriver = u"Velkor HP-GL/2 Watermark Driver";

inline HRESULT InstallRenderer(const char16_t* pszDriver = kDriver)
{
    auto fn = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
        platform::GetProcAddress(CoreDriver(), kQdCoreDriverInstallRenderer));
    return fn != nullptr ? fn(pszDriver, 0) : E_FAIL;
}

class WatermarkJobTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(CoreDriver(), nullptr) << platform::GetLastLoadErrorText();
        ASSERT_EQ(InstallRenderer(), S_OK);
        ASSERT_EQ(InstallRenderer(kHpglDriver), S_OK);
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Watermark Driver"]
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
[driver "Velkor HP-GL/2 Watermark Driver"]
"Driver"="qdui.dll"
"Data File"="flow.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll;qdstepa.dll"
[printer "PCL Watermarks"]
"Driver"="Velkor HP-GL/2 Watermark Driver"
"Port"="FILE:"
[printerdata "PCL Watermarks" "PrinterDriverData"]
"vPDL"="hpgl2"
"vInstallCompleted"="yes"
)"));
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
                                "PaperX_in10thMm=2159\r\nPaperY_in10thMm=2794\r\n"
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

}  // namespace watermarkjobtest
