// Tests of the DEVMODE of device-context creation: the application's DEVMODE
// of a model that prints only in grey turns monochrome on an XPS-pipeline
// driver that takes its colour from it, and only there.
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "environment/productdata.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using velkoruitest::CreatePlugin;

/// A model that prints only in grey and one that prints in colour.
constexpr const char* kProductMap =
    "Model: Velkor Grey 30\n"
    "COLORCAPABLE: monochrome\n"
    "PRINTERLANG: pcl6\n"
    "Model: Velkor Hue 30\n"
    "COLORCAPABLE: color\n"
    "PRINTERLANG: pcl6\n";

/// One printer per condition of the rule: all of them hold for "Grey", and
/// each of the others misses one. The capabilities are kept per driver, so
/// the PostScript printer has a driver of its own.
constexpr const char* kPrinters = R"([driver "Grey Driver"]
"Driver"="qdrender.dll"
"Configuration File"="d.dll"
"Dependent Files"="qdui.dll;qdstepa.dll;qdstepc.dll"
[driver "Grey PostScript Driver"]
"Driver"="qdrender.dll"
"Configuration File"="d.dll"
"Dependent Files"="qdui.dll;qdstepa.dll;qdstepc.dll"
[printer "Grey"]
"Driver"="Grey Driver"
"Port"="FILE:"
[printerdata "Grey" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000003
"vInstallCompleted"="yes"
"vBaseDriverCaps"=hex:40,00,00,00,00,00,00,00
"vProdUID"="GREY"
"vModelId"="Velkor Grey 30"
[printer "Hue"]
"Driver"="Grey Driver"
"Port"="FILE:"
[printerdata "Hue" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000003
"vInstallCompleted"="yes"
"vBaseDriverCaps"=hex:40,00,00,00,00,00,00,00
"vProdUID"="GREY"
"vModelId"="Velkor Hue 30"
[printer "Grey Gdi Workflow"]
"Driver"="Grey Driver"
"Port"="FILE:"
[printerdata "Grey Gdi Workflow" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
"vBaseDriverCaps"=hex:40,00,00,00,00,00,00,00
"vProdUID"="GREY"
"vModelId"="Velkor Grey 30"
[printer "Grey PostScript"]
"Driver"="Grey PostScript Driver"
"Port"="FILE:"
[printerdata "Grey PostScript" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000003
"vInstallCompleted"="yes"
"vBaseDriverCaps"=hex:00,02,00,00,00,00,00,00
"vPDL"="pscript"
"vProdUID"="GREY"
"vModelId"="Velkor Grey 30"
[printer "Grey Unbound"]
"Driver"="Grey Driver"
"Port"="FILE:"
[printerdata "Grey Unbound" "PrinterDriverData"]
"vInstallCompleted"="yes"
"vBaseDriverCaps"=hex:40,00,00,00,00,00,00,00
"vProdUID"="GREY"
"vModelId"="Velkor Grey 30"
)";

class CreateDcDevmodeTest : public velkoruitest::DocumentEventFixture
{
protected:
    void SetUp() override
    {
        ProductData::ResetStaticsForTesting();
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(kPrinters, sError), 0u) << sError;
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        for (const char16_t* pszName :
             {u"Grey", u"Hue", u"Grey Gdi Workflow", u"Grey PostScript", u"Grey Unbound"})
        {
            // The model tables in each printer's data, as an unpack leaves them.
            HANDLE h = Open(pszName);
            ProductData oTables(h, CVString(), ProductData::Unspecified, CVString());
            std::filesystem::path oPath;
            ASSERT_EQ(platform::MapWindowsPath(
                          std::u16string_view(oTables.GetPublicDCPFolderPath(true) + u"\\grey.map"),
                          oPath),
                      0);
            std::filesystem::create_directories(oPath.parent_path());
            std::ofstream(oPath, std::ios::binary) << kProductMap;
            oTables.UpdateRegistryMappings(CVString(), true);
        }
        ProductData::ResetStaticsForTesting();
        m_poPlugin = CreatePlugin();
    }
    void TearDown() override
    {
        DocumentEventFixture::TearDown();
        WorkflowObject::SetLibraryFolderForTesting(CVString());
        ProductData::ResetStaticsForTesting();
    }
};

}  // namespace

TEST_F(CreateDcDevmodeTest, OnlyAGreyModelOnAnXpsPipelineDriverOfPclXlGetsAMonochromeDevmode)
{
    const struct
    {
        const char16_t* pszPrinter;
        WORD wSize;  ///< the application DEVMODE's dmSize
        short sColorAfter;
        const char* pszWhy;
    } aCases[] = {
        {u"Grey", 220, 1, "every condition holds"},
        {u"Grey", static_cast<WORD>(offsetof(DEVMODEW, dmColor)), 2,
         "a DEVMODE that ends before dmColor"},
        {u"Hue", 220, 2, "a colour model"},
        {u"Grey Gdi Workflow", 220, 2, "a workflow other than the XPS pipeline"},
        {u"Grey PostScript", 220, 2, "a driver without the PCL XL capability"},
        {u"Grey Unbound", 220, 2, "no workflow library"},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszWhy);
        HANDLE hPrinter = Open(oCase.pszPrinter);
        DEVMODEW oApplication{};
        oApplication.dmSize = oCase.wSize;
        oApplication.dmFields = 0x8000;  // DM_COLOR
        oApplication.dmColor = 2;        // DMCOLOR_COLOR
        platform::DOCEVENT_CREATEDCPRE oRecord{nullptr, oCase.pszPrinter, &oApplication, FALSE};
        DEVMODEW* poOut = nullptr;
        int iResult = -99;
        // The driver has no configuration module to size the merged DEVMODE:
        // the event fails quietly after the rule has run.
        m_poPlugin->DocumentEvent(hPrinter, nullptr, platform::DOCUMENTEVENT_CREATEDCPRE,
                                  sizeof oRecord, &oRecord, sizeof(void*), &poOut, &iResult);
        EXPECT_EQ(iResult, 1);
        EXPECT_EQ(oApplication.dmColor, oCase.sColorAfter);
        if (poOut != nullptr)
            m_poPlugin->DocumentEvent(hPrinter, nullptr, platform::DOCUMENTEVENT_CREATEDCPOST,
                                      sizeof(void*), &poOut, 0, nullptr, &iResult);
    }
}

TEST_F(CreateDcDevmodeTest, AnApplicationsDevmodeIsReadOnlyWithinTheBytesHandedOver)
{
    // A DEVMODE of this driver (its block holds settings), in a buffer of
    // exactly the bytes the application handed over, whose size fields claim
    // more: the event refuses it quietly and reads nothing beyond.
    ByteBuffer oDriver = vdevmodetest::MakeDevmode();
    vdevmodetest::WriteEntries(oDriver, {{1, vdevmodetest::StateWith(100, 3)}});
    const struct
    {
        std::size_t iField;  ///< offset of the WORD changed, 0 for none
        WORD wValue;
        DWORD cbHandedOver;
        const char* pszWhy;
    } aCases[] = {
        {offsetof(DEVMODEW, dmDriverExtra), 0xFFFF, 0, "dmDriverExtra past the bytes"},
        {offsetof(DEVMODEW, dmSize), 0xFFFF, 0, "dmSize far past the bytes"},
        {offsetof(DEVMODEW, dmSize), 221, 0, "dmSize one byte past the bytes"},
        {0, 0, 3000, "a whole DEVMODE of which 3,000 bytes were handed over"},
        {0, 0, 60, "fewer bytes than the size fields"},
    };
    HANDLE hPrinter = Open(u"Grey");
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszWhy);
        const DWORD cbHeld =
            oCase.cbHandedOver != 0 ? oCase.cbHandedOver : static_cast<DWORD>(oDriver.size());
        std::vector<BYTE> vbHeld(oDriver.begin(), oDriver.begin() + cbHeld);
        if (oCase.iField != 0)
            std::memcpy(vbHeld.data() + oCase.iField, &oCase.wValue, sizeof oCase.wValue);
        const std::vector<BYTE> vbBefore = vbHeld;
        platform::DOCEVENT_CREATEDCPRE oRecord{
            nullptr, u"Grey", reinterpret_cast<DEVMODEW*>(vbHeld.data()), FALSE, cbHeld};
        DEVMODEW* poOut = nullptr;
        int iResult = -99;
        EXPECT_EQ(
            m_poPlugin->DocumentEvent(hPrinter, nullptr, platform::DOCUMENTEVENT_CREATEDCPRE,
                                      sizeof oRecord, &oRecord, sizeof(void*), &poOut, &iResult),
            E_FAIL);
        EXPECT_EQ(iResult, 1);
        EXPECT_EQ(poOut, nullptr);
        EXPECT_EQ(vbHeld, vbBefore) << "a refused DEVMODE is not written to";
    }
}
