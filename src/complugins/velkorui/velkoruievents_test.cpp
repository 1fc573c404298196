// Tests of the plug-in's printer events: the key name of a deleted printer,
// which events run which installation states, the cache refresh of a
// printer with and without its data, the driver INI's [Defs] and model
// identifier, the administrator defaults and the per-user clean-up.
#include "complugins/msdevmode/coredriverstandin_testsupport.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/profile/privateprofile.h"
#include "platform/testing/printsystemseed.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using velkoruitest::CreatePlugin;

CVString KeyOf(const char16_t* psz)
{
    return VelkorUtilities::ConvertPrinterNameToRegistryKey(CVString(psz), nullptr);
}

TEST(VelkorUiDeletedPrinterKey, OwnComputerPrefixIsRemovedAndNothingElse)
{
    const CVString sComputer(u"HOST1");
    const struct
    {
        const char16_t* pszName;
        CVString sExpected;
    } ao[] = {
        {u"Printer A", KeyOf(u"Printer A")},
        {u"\\\\HOST1\\Printer A", KeyOf(u"Printer A")},
        {u"\\\\OTHER\\Printer A", KeyOf(u"\\\\OTHER\\Printer A")},
        // Only the prefix, or nothing: no key, so nobody's data is deleted.
        {u"\\\\HOST1\\", CVString()},
        {u"", CVString()},
    };
    for (const auto& o : ao)
        EXPECT_EQ(VelkorUI::GetDeletedPrinterKeyName(CVString(o.pszName), sComputer), o.sExpected)
            << CVString(o.pszName).ToUtf8();
}

/// One printer "Events" of the stand-in core driver in the installation
/// state given, and a plug-in object made in the test.
class PrinterEventTest : public testing::Test
{
protected:
    /// Stores `vbStored` as the printer's DEVMODE, raises the initialise
    /// event as the print system does, and gives the DEVMODE installed.
    static void InstallOverStoredDevmode(std::vector<BYTE>& vbStored, ByteBuffer& oInstalled)
    {
        {
            platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
            HANDLE h = nullptr;
            ASSERT_EQ(platform::OpenPrinter(u"Events", &h, &oDefaults), 0u);
            platform::PRINTER_INFO_8W oInfo{reinterpret_cast<DEVMODEW*>(vbStored.data())};
            ASSERT_EQ(platform::SetPrinter(h, 8, reinterpret_cast<BYTE*>(&oInfo), 0), 0u);
            platform::ClosePrinter(h);
        }
        ASSERT_TRUE(platform::RaisePrinterEvent(u"Events", 3, 0));
        HANDLE h = nullptr;
        ASSERT_EQ(platform::OpenPrinter(u"Events", &h, nullptr), 0u);
        oInstalled = Printer::GetRawSystemDefaultDevmode(h);
        platform::ClosePrinter(h);
        ASSERT_GE(oInstalled.size(), sizeof(DEVMODEW));
    }

    void Seed(const char* pszState, const char* pszExtra = "")
    {
        const std::string sFixture = std::string(R"([driver "Events"]
"Driver"="qdrender.dll"
"Data File"="x.gpd"
"Configuration File"="qdcoredrv.dll"
"Dependent Files"="qdui.dll;qdstepa.dll;events.ini;events.cfg"
[port "Local Port" "EVENTS:"]
[printer "Events"]
"Driver"="Events"
"Port"="EVENTS:"
[printerdata "Events" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
)") + pszExtra + "\"vInstallCompleted\"=\"" +
                                     pszState + "\"\n";
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(sFixture.c_str(), sError), 0u) << sError;
        WriteIni(u"Events");
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        m_poPlugin = CreatePlugin();
        m_cWritesBefore = platform::GetPrinterDataWrites(u"Events").size();
    }
    void TearDown() override
    {
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
        WorkflowObject::SetLibraryFolderForTesting(CVString());
    }
    /// The driver's INI file: [Defs] and the model names and identifiers,
    /// the driver's own model second.
    static std::u16string WriteIni(const char16_t* pszDriverModel)
    {
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        HANDLE hPrinter = nullptr;
        EXPECT_EQ(platform::OpenPrinter(u"Events", &hPrinter, &oDefaults), 0u);
        PrintDriver oDriver;
        const CVString sIni = oDriver.GetDriverFiles(hPrinter, PrintDriver::FILE_INI, CVString());
        platform::ClosePrinter(hPrinter);
        std::u16string sFile(sIni.GetView());
        platform::WritePrivateProfileStringW(u"Defs", nullptr, nullptr, sFile.c_str());
        platform::WritePrivateProfileStringW(u"Defs", u"vProdUID", u"VKEV", sFile.c_str());
        platform::WritePrivateProfileStringW(u"Defs", u"vDefaultTray", u"tray-2", sFile.c_str());
        platform::WritePrivateProfileStringW(u"ModelNames", u"vModelName1", u"Another Model",
                                             sFile.c_str());
        platform::WritePrivateProfileStringW(u"ModelNames", u"vModelName2", pszDriverModel,
                                             sFile.c_str());
        platform::WritePrivateProfileStringW(u"ModelNames", u"vModelName3", u"Third Model",
                                             sFile.c_str());
        platform::WritePrivateProfileStringW(u"ModelIds", u"vModelId1", u"VK-1", sFile.c_str());
        platform::WritePrivateProfileStringW(u"ModelIds", u"vModelId2", u"VK-2", sFile.c_str());
        platform::WritePrivateProfileStringW(u"ModelIds", u"vModelVersion2", u"7", sFile.c_str());
        return sFile;
    }
    /// The last value written to the printer data under the name.
    bool LastWrite(const std::u16string& sName, platform::PrinterDataWrite& ro) const
    {
        const auto vo = platform::GetPrinterDataWrites(u"Events");
        for (std::size_t i = vo.size(); i > m_cWritesBefore; --i)
            if (vo[i - 1].sValue == sName)
            {
                ro = vo[i - 1];
                return true;
            }
        return false;
    }
    /// The installation-state texts written since the seed.
    /// The document settings (attribute bytes 1) of the DEVMODE installed
    /// for "Events"; empty when there is none.
    static ByteBuffer InstalledDocumentSettings()
    {
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        HANDLE hPrinter = nullptr;
        if (platform::OpenPrinter(u"Events", &hPrinter, &oDefaults) != 0)
            return {};
        DWORD cb = 0;
        platform::GetPrinter(hPrinter, 8, nullptr, 0, &cb);
        std::vector<BYTE> vbInfo(cb);
        const bool fRead = platform::GetPrinter(hPrinter, 8, vbInfo.data(), cb, &cb) == 0;
        platform::ClosePrinter(hPrinter);
        DEVMODEW* poDevmode =
            fRead ? reinterpret_cast<platform::PRINTER_INFO_8W*>(vbInfo.data())->pDevMode : nullptr;
        if (poDevmode == nullptr)
            return {};
        VDevmode oDevmode(poDevmode, poDevmode->dmSize + poDevmode->dmDriverExtra, true);
        const ByteBuffer* poSettings = oDevmode.GetAttributeBytes(1);
        return poSettings != nullptr ? *poSettings : ByteBuffer();
    }

    /// The duplex of the DEVMODE installed for "Events"; 0 when there is none.
    static short InstalledDuplex()
    {
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        HANDLE hPrinter = nullptr;
        if (platform::OpenPrinter(u"Events", &hPrinter, &oDefaults) != 0)
            return 0;
        DWORD cb = 0;
        platform::GetPrinter(hPrinter, 8, nullptr, 0, &cb);
        std::vector<BYTE> vbInfo(cb);
        const bool fRead = platform::GetPrinter(hPrinter, 8, vbInfo.data(), cb, &cb) == 0;
        platform::ClosePrinter(hPrinter);
        const DEVMODEW* poDevmode =
            fRead ? reinterpret_cast<platform::PRINTER_INFO_8W*>(vbInfo.data())->pDevMode : nullptr;
        return poDevmode != nullptr ? poDevmode->dmDuplex : short{0};
    }

    std::vector<std::u16string> StatesWritten() const
    {
        std::vector<std::u16string> vs;
        const auto vo = platform::GetPrinterDataWrites(u"Events");
        for (std::size_t i = m_cWritesBefore; i < vo.size(); ++i)
            if (vo[i].sValue == u"vInstallCompleted")
            {
                std::u16string s;
                for (std::size_t j = 0; j + 1 < vo[i].vbData.size(); j += 2)
                    if (char16_t c =
                            static_cast<char16_t>(vo[i].vbData[j] | (vo[i].vbData[j + 1] << 8)))
                        s.push_back(c);
                vs.push_back(s);
            }
        return vs;
    }
    /// "Events" becomes a printer of a driver of its own name on the
    /// PostScript core driver's layout, not yet installed, with more printer
    /// data; its driver INI names that driver's model.
    void SeedPostScriptDriver(const std::string& sDriver, const char* pszExtra,
                              const std::string& sRenderer = "qdrender.dll")
    {
        const std::string sFixture = "[driver \"" + sDriver + "\"]\n\"Driver\"=\"" + sRenderer +
                                     R"("
"Data File"="x.gpd"
"Configuration File"="ps5ui.dll"
"Dependent Files"="qdui.dll;qdstepa.dll;events.ini;events.cfg"
[printer "Events"]
"Driver"=")" + sDriver + R"("
"Port"="EVENTS:"
[printerdata "Events" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="No"
)" + pszExtra;
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(sFixture.c_str(), sError), 0u) << sError;
        WriteIni(CVString::FromUtf8(sDriver).GetString());
    }
    /// The plug-in's data models offer "sides" (one-sided, two-sided-long-
    /// edge) and "output-bin", and write the sides as the DEVMODE's duplex.
    void UseSidesFeatureManager()
    {
        dynamic_cast<VelkorUI&>(*m_poPlugin)
            .GetReusableWorkflowObject()
            .SetFeatureManagerMaker(
                [](HANDLE, VDevmode& oDevmode, IPrintCoreHelper*, ApplicationFeatureServicesBase*)
                {
                    return std::unique_ptr<IWorkflowFeatureManager>(
                        std::make_unique<workflowmergetest::PrinterFeatureManager>(oDevmode));
                });
    }
    /// The printer's product data as its installation unpacks it: a model
    /// whose capabilities offer "sides" (one-sided by default, two-sided-
    /// long-edge), for the plug-in's own data model to write as the
    /// DEVMODE's duplex. The printer names the model in its data; `ro` is
    /// the folder of the files written.
    static void WriteSidesProductData(std::filesystem::path& ro)
    {
        ProductData::ResetStaticsForTesting();
        HANDLE h = nullptr;
        ASSERT_EQ(platform::OpenPrinter(u"Events", &h, nullptr), 0u);
        {
            ProductData oTables(h, CVString(), ProductData::Unspecified, CVString());
            std::filesystem::path oMap;
            ASSERT_EQ(
                platform::MapWindowsPath(
                    std::u16string_view(oTables.GetPublicDCPFolderPath(true) + u"\\events.map"),
                    oMap),
                0);
            std::filesystem::create_directories(oMap.parent_path() / "EVTS");
            std::ofstream(oMap, std::ios::binary) << "Model: VK-2\n"
                                                     "FAMPATH: EVTS\n"
                                                     "VCAP: EVTS\\events.vcap\n";
            std::ofstream(oMap.parent_path() / "EVTS" / "events.vcap", std::ios::binary)
                << R"(<?xml version="1.0" encoding="utf-8"?>
<vcap cpss-version="2.07" version="3.0" xml:lang="en-US">
  <capabilities-attributes>
    <job-creation-attributes-supported syntax="1setOf">
      <value syntax="keyword">sides</value>
    </job-creation-attributes-supported>
    <sides-supported syntax="1setOf">
      <value syntax="keyword">one-sided</value>
      <value syntax="keyword">two-sided-long-edge</value>
    </sides-supported>
  </capabilities-attributes>
  <default-settings-attributes>
    <sides syntax="keyword">one-sided</sides>
  </default-settings-attributes>
  <printer-defaults>
    <sides syntax="keyword">one-sided</sides>
  </printer-defaults>
</vcap>
)";
            oTables.UpdateRegistryMappings(CVString(), true);
            ro = oMap.parent_path();
        }
        platform::ClosePrinter(h);
        ProductData::ResetStaticsForTesting();
    }
    /// Whether any value was written since the seed.
    bool AnythingWritten() const
    {
        return platform::GetPrinterDataWrites(u"Events").size() != m_cWritesBefore;
    }

    IPrintOemUI2* m_poPlugin = nullptr;
    std::size_t m_cWritesBefore = 0;
};

TEST_F(PrinterEventTest, EventsThatAreNotHandledTouchNothing)
{
    Seed("No");
    for (int iEvent : {0, 7, 8, 10502, 10503, 12345})
    {
        EXPECT_EQ(m_poPlugin->PrinterEvent(u"Events", iEvent, 0, 0), S_OK) << iEvent;
        EXPECT_FALSE(AnythingWritten()) << iEvent;
    }
}

TEST_F(PrinterEventTest, PhaseOneStatesByEvent)
{
    // Events that run phase 1 with its states, and events that run it (or
    // nothing) without them.
    const struct
    {
        int iEvent;
        bool fPhase1States;
    } ao[] = {{10501, true}, {10504, false}, {1, false}, {9, false},
              {2, false},    {4, false},     {6, false}, {10, false}};
    for (const auto& o : ao)
    {
        Seed("No");
        EXPECT_EQ(m_poPlugin->PrinterEvent(u"Events", o.iEvent, 1, 0), S_OK) << o.iEvent;
        const std::vector<std::u16string> vs = StatesWritten();
        if (o.fPhase1States)
            EXPECT_EQ(vs, (std::vector<std::u16string>{u"Phase1Started", u"Phase1Done"}))
                << o.iEvent;
        else
            EXPECT_TRUE(vs.empty()) << o.iEvent;
        TearDown();
        m_poPlugin = nullptr;
    }
}

TEST_F(PrinterEventTest, InitialiseRunsBothPhasesInOrder)
{
    Seed("No");
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    const std::vector<std::u16string> vs = StatesWritten();
    ASSERT_GE(vs.size(), 2u);
    EXPECT_EQ(vs[0], u"Phase1Started");
    EXPECT_EQ(vs[1], u"Phase1Done");
}

TEST_F(PrinterEventTest, UpgradeNeedsALevelOfAtMostTwoAndARecord)
{
    Seed("No");
    const char16_t* pszName = u"Events";
    EXPECT_EQ(m_poPlugin->UpgradePrinter(3, reinterpret_cast<BYTE*>(&pszName)), E_FAIL);
    EXPECT_EQ(m_poPlugin->UpgradePrinter(1, nullptr), E_FAIL);
    EXPECT_FALSE(AnythingWritten());
    EXPECT_EQ(m_poPlugin->UpgradePrinter(1, reinterpret_cast<BYTE*>(&pszName)), S_OK);
    const std::vector<std::u16string> vs = StatesWritten();
    ASSERT_GE(vs.size(), 2u);
    EXPECT_EQ(vs[0], u"Phase1Started");
}

TEST_F(PrinterEventTest, CacheRefreshWithoutTheFeatureSizeInitialises)
{
    Seed("No");
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 5, 0, 0), S_OK);
    const std::vector<std::u16string> vs = StatesWritten();
    ASSERT_FALSE(vs.empty());
    EXPECT_EQ(vs[0], u"Phase1Started");
}

TEST_F(PrinterEventTest, CacheRefreshWithTheFeatureSizeWritesNoStates)
{
    Seed("yes", "\"FeatureKeywordSize\"=dword:00000010\n");
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 5, 0, 0), S_OK);
    EXPECT_TRUE(StatesWritten().empty());
}

/// The printer's print processor as the print system keeps it.
std::u16string PrintProcessorOf(const char16_t* pszPrinter)
{
    HANDLE h = nullptr;
    EXPECT_EQ(platform::OpenPrinter(pszPrinter, &h, nullptr), 0u);
    DWORD cb = 0;
    platform::GetPrinter(h, 2, nullptr, 0, &cb);
    std::vector<BYTE> vb(cb);
    const bool fRead = platform::GetPrinter(h, 2, vb.data(), cb, &cb) == 0;
    platform::ClosePrinter(h);
    const auto* p = reinterpret_cast<const platform::PRINTER_INFO_2W*>(vb.data());
    return fRead && p->pPrintProcessor != nullptr ? std::u16string(p->pPrintProcessor)
                                                  : std::u16string();
}

TEST_F(PrinterEventTest, InitialiseSetsThePackagesPrintProcessorThroughAnAllAccessHandle)
{
    // The driver asks for the package's print processor, which is installed;
    // the print system refuses the first change of the printer (as it does
    // through a handle without the right to administer it): the change is
    // made again through a handle opened with all access.
    Seed("No");
    std::string sError;
    ASSERT_EQ(platform::SeedPrintSystem("[printprocessor \"VelkorV5Print\"]\n"
                                        "\"Driver\"=\"qdprintproc.dll\"\n",
                                        sError),
              0u)
        << sError;
    platform::WritePrivateProfileStringW(u"Defs", u"vPrintProc", u"yes",
                                         WriteIni(u"Events").c_str());
    ASSERT_EQ(PrintProcessorOf(u"Events"), u"winprint");
    int cRefused = 0;
    platform::SetPrintSystemFaultHookForTesting(
        [&](const platform::PrintSystemCall& o) -> DWORD
        {
            if (o.eCall != platform::PrintSystemCallEnum::SetPrinter || o.dwLevel != 2 ||
                cRefused > 0)
                return 0;
            ++cRefused;
            return ERROR_ACCESS_DENIED;
        });
    const HRESULT hr = m_poPlugin->PrinterEvent(u"Events", 3, 0, 0);
    platform::SetPrintSystemFaultHookForTesting({});
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(cRefused, 1);
    EXPECT_EQ(PrintProcessorOf(u"Events"), u"VelkorV5Print");
}

std::u16string Text(const std::vector<std::uint8_t>& vb)
{
    std::u16string s;
    for (std::size_t i = 0; i + 1 < vb.size(); i += 2)
        s.push_back(static_cast<char16_t>(vb[i] | (vb[i + 1] << 8)));
    return s;
}

TEST_F(PrinterEventTest, InitialiseCopiesTheDefsAndTheModelIdentifier)
{
    Seed("No");
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    platform::PrinterDataWrite o;
    ASSERT_TRUE(LastWrite(u"vDefaultTray", o));
    EXPECT_EQ(o.dwType, REG_SZ);
    EXPECT_EQ(Text(o.vbData), std::u16string(u"tray-2\0", 7));
    ASSERT_TRUE(LastWrite(u"Defs", o));
    EXPECT_EQ(o.dwType, REG_MULTI_SZ);
    // Each name with its terminator, then one more.
    EXPECT_EQ(Text(o.vbData), std::u16string(u"vProdUID\0vDefaultTray\0\0", 23));
    ASSERT_TRUE(LastWrite(u"vModelId", o));
    EXPECT_EQ(Text(o.vbData), std::u16string(u"VK-2\0", 5));
    ASSERT_TRUE(LastWrite(u"vModelVersion", o));
    EXPECT_EQ(Text(o.vbData), std::u16string(u"7\0", 2));
}

TEST_F(PrinterEventTest, DefsLineWithoutEqualsIsSkippedAndReported)
{
    Seed("No");
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    HANDLE hPrinter = nullptr;
    ASSERT_EQ(platform::OpenPrinter(u"Events", &hPrinter, &oDefaults), 0u);
    const std::u16string sFile = WriteIni(u"Events");
    // The lines as the section list gives them, one without "=" and one
    // without a name among them.
    ASSERT_TRUE(platform::WritePrivateProfileSectionA(
        "Defs", "vGood=1\0no equals sign here\0=empty name\0", sFile));
    const CVString sIni(sFile);
    EXPECT_FALSE(CopyIniDefsSectionToPrinterData(hPrinter, CVString(u"Defs"), sIni));
    platform::PrinterDataWrite o;
    ASSERT_TRUE(LastWrite(u"Defs", o));
    EXPECT_EQ(Text(o.vbData), std::u16string(u"vGood\0\0", 7));
    // A missing section writes nothing and is no failure.
    const std::size_t cBefore = platform::GetPrinterDataWrites(u"Events").size();
    EXPECT_TRUE(CopyIniDefsSectionToPrinterData(hPrinter, CVString(u"Missing"), sIni));
    EXPECT_EQ(platform::GetPrinterDataWrites(u"Events").size(), cBefore);
    platform::ClosePrinter(hPrinter);
}

TEST_F(PrinterEventTest, ModelNameNotInTheIniFailsTheInitialise)
{
    Seed("No");
    WriteIni(u"Not This Driver");
    EXPECT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), E_FAIL);
    platform::PrinterDataWrite o;
    EXPECT_FALSE(LastWrite(u"vModelId", o));
}

/// The driver's factory defaults file, as its dependent files name it.
CVString FactoryDefaultsPath()
{
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    HANDLE hPrinter = nullptr;
    EXPECT_EQ(platform::OpenPrinter(u"Events", &hPrinter, &oDefaults), 0u);
    PrintDriver oDriver;
    CVString s = oDriver.GetDriverFiles(hPrinter, PrintDriver::FILE_CFG, CVString());
    platform::ClosePrinter(hPrinter);
    return s;
}

void WriteBytes(const CVString& sFile, const BYTE* pb, std::size_t cb)
{
    SimpleFile(sFile, kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(pb, pb + cb), kFileAttributeActionNone);
}

TEST_F(PrinterEventTest, FactoryDefaultsBecomeAdministratorDefaultsAboveOneHundredBytes)
{
    Seed("No");
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    platform::PrinterDataWrite o;
    EXPECT_FALSE(LastWrite(u"AdminDocDefaults", o));
    // The installed DEVMODE's document settings make a factory-defaults image.
    const ByteBuffer oSettings = InstalledDocumentSettings();
    ASSERT_GT(oSettings.size(), 100u);
    const CVString sCfg = FactoryDefaultsPath();

    // Exactly 100 bytes are passed over.
    WriteBytes(sCfg, oSettings.data(), 100);
    m_cWritesBefore = platform::GetPrinterDataWrites(u"Events").size();
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    EXPECT_FALSE(LastWrite(u"AdminDocDefaults", o));

    WriteBytes(sCfg, oSettings.data(), oSettings.size());
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    ASSERT_TRUE(LastWrite(u"AdminDocDefaults", o));
    EXPECT_EQ(o.dwType, REG_BINARY);
    // The image holds document settings only.
    EXPECT_FALSE(LastWrite(u"AdminDevDefaults", o));
    SimpleFile::DeleteTheFile(sCfg, kFileAttributeActionNone);
}

TEST_F(PrinterEventTest, APclXlPrinterIsInitialisedAgainByTheSamePlugin)
{
    // The second run replaces the DEVMODE copy that the first run's feature
    // manager was made on.
    Seed("No", "\"vPDL\"=\"pclxl\"\n");
    for (int iEvent : {3, 3, 10500})
    {
        SCOPED_TRACE(iEvent);
        m_cWritesBefore = platform::GetPrinterDataWrites(u"Events").size();
        ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", iEvent, 0, 0), S_OK);
        EXPECT_EQ(StatesWritten(),
                  (std::vector<std::u16string>{u"Phase1Started", u"Phase1Done", u"Phase2ADone",
                                               u"Phase2BDone", u"yes"}));
    }
}

TEST_F(PrinterEventTest, RepositoryDefaultsOfTheModelComeBeforeTheFactoryDefaults)
{
    // A PCL XL driver whose model identifier holds a slash.
    Seed("No", "\"vPDL\"=\"pclxl\"\n");
    const std::u16string sIni = WriteIni(u"Events");
    platform::WritePrivateProfileStringW(u"ModelIds", u"vModelId2", u"VK/2", sIni.c_str());
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    const ByteBuffer oSettings = InstalledDocumentSettings();
    ASSERT_GT(oSettings.size(), 100u);

    // The repository's file of the model, its slash made an underscore.
    const CVString sRepository(u"C:\\Repository");
    User(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver"))
        .StoreUserDataStringInRegistry(CVString(u"Configuration"), CVString(u"RepositoryUNCPath"),
                                       false, sRepository, false);
    std::filesystem::path oFolder;
    ASSERT_EQ(platform::MapWindowsPath(sRepository.GetView(), oFolder), 0);
    std::filesystem::create_directories(oFolder);
    WriteBytes(sRepository + u"\\VK_2 PCL6.mdl", oSettings.data(), oSettings.size());
    m_cWritesBefore = platform::GetPrinterDataWrites(u"Events").size();
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    platform::PrinterDataWrite o;
    EXPECT_TRUE(LastWrite(u"AdminDocDefaults", o)) << "no factory defaults file exists";
    User(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver"))
        .StoreUserDataStringInRegistry(CVString(u"Configuration"), CVString(u"RepositoryUNCPath"),
                                       false, CVString(), false);
    std::filesystem::remove_all(oFolder);
}

/// The user's "UserDefaults" of the printer "Events" and its type; false
/// when the printer's key or the value is missing.
bool ReadUserDefaults(ByteBuffer& oValue, DWORD& dwType)
{
    RegistryKey oRoot(HKEY_CURRENT_USER, false);
    std::unique_ptr<RegistryKey> poKey;
    int iError = 0;
    if (!RegistryKey::OpenRegistryKey(poKey, oRoot,
                                      User::GetUserBasePathFromRegistry(true) + KeyOf(u"Events"),
                                      0x20019, iError) ||
        poKey == nullptr)
        return false;
    return poKey->GetValue(CVString(u"UserDefaults"), oValue, &dwType);
}

TEST_F(PrinterEventTest, AddConnectionWritesTheUsersDefaultsOnlyForAPrivateDevmode)
{
    Seed("No");
    // The printer's key of the user, empty.
    const auto fnFreshUserKey = []
    {
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        RegistryKey oBase = RegistryKey::CreateRegistryKey(
            oRoot, User::GetUserBasePathFromRegistry(true), 0xF003F, false);
        oBase.DeleteKeyAndSubkeys(KeyOf(u"Events"));
        RegistryKey::CreateRegistryKey(
            oRoot, User::GetUserBasePathFromRegistry(true) + KeyOf(u"Events"), 0xF003F, false);
    };
    fnFreshUserKey();
    ByteBuffer oValue;
    DWORD dwType = 0;
    // A printer without a DEVMODE: the connection is not set up.
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 1, 0, 0), S_OK);
    EXPECT_FALSE(ReadUserDefaults(oValue, dwType));

    // Once installed, the printer's DEVMODE carries its private block.
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    for (int iEvent : {1, 9})
    {
        SCOPED_TRACE(iEvent);
        fnFreshUserKey();
        ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", iEvent, 0, 0), S_OK);
        ASSERT_TRUE(ReadUserDefaults(oValue, dwType));
        EXPECT_EQ(dwType, static_cast<DWORD>(REG_BINARY));
        // The state holds the document settings and nothing else.
        AttributeBytesRawList oDocument, oDevice;
        const PersistentAttributes oState(oValue, false, nullptr);
        oState.GetAttributeBytesListForNameSpace(
            PersistentAttributes::GetDataModelDocPropNameSpaceId(), oDocument);
        oState.GetAttributeBytesListForNameSpace(
            PersistentAttributes::GetDataModelDevicePropNameSpaceId(), oDevice);
        EXPECT_FALSE(oDocument.IsEmpty());
        EXPECT_TRUE(oDevice.IsEmpty());
    }
}

TEST_F(PrinterEventTest, AnEnforcedCommonConfigurationReachesAConnectionsDefaultDevmode)
{
    // A printer whose data model offers "sides" (one-sided, two-sided-long-
    // edge) and writes it as the DEVMODE's duplex.
    Seed("No");
    UseSidesFeatureManager();
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    const auto fnConnectionDuplex = []
    {
        HANDLE h = nullptr;
        EXPECT_EQ(platform::OpenPrinter(u"Events", &h, nullptr), 0u);
        const ByteBuffer o = Printer::GetRawUserDefaultDevmode(h);
        platform::ClosePrinter(h);
        return o.size() < sizeof(DEVMODEW) ? short{0}
                                           : reinterpret_cast<const DEVMODEW*>(o.data())->dmDuplex;
    };
    const auto fnRepository = [](const CVString& sPath)
    {
        User(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver"))
            .StoreUserDataStringInRegistry(CVString(u"Configuration"),
                                           CVString(u"RepositoryUNCPath"), false, sPath, false);
    };
    // Without a common configuration the connection gets the printer's own.
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 1, 0, 0), S_OK);
    EXPECT_EQ(fnConnectionDuplex(), 1);

    // The administrator's common configuration in the repository folder
    // enforces two-sided printing on every queue.
    const CVString sRepository(u"C:\\Repository");
    std::filesystem::path oFolder;
    ASSERT_EQ(platform::MapWindowsPath(sRepository.GetView(), oFolder), 0);
    std::filesystem::create_directories(oFolder);
    std::ofstream(oFolder / "CommonConfiguration.xml")
        << "<Configuration><Feature Name=\"2-SidedPrinting\"><Queue Name=\"*\">"
           "<Setting Name=\"TwoSidedLongEdge\" Behavior=\"EnforcedSetting\"/></Queue>"
           "</Feature></Configuration>";
    fnRepository(sRepository);
    for (int iEvent : {1, 9})
    {
        SCOPED_TRACE(iEvent);
        ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", iEvent, 0, 0), S_OK);
        EXPECT_EQ(fnConnectionDuplex(), 2);
    }
    fnRepository(CVString());
    std::filesystem::remove_all(oFolder);
}

TEST_F(PrinterEventTest, TheInstalledDefaultDevmodeTakesTheCommonConfigurationsDefaults)
{
    // The administrator's common configuration in the repository folder sets
    // two-sided printing on every queue; a PostScript printer whose product
    // data offers "sides" is installed afresh as the print system raises the
    // event (through the core driver, which hands the plug-in its helper),
    // and the plug-in's own data model writes the sides as the DEVMODE's
    // duplex.
    const CVString sRepository(u"C:\\Repository");
    std::filesystem::path oFolder;
    ASSERT_EQ(platform::MapWindowsPath(sRepository.GetView(), oFolder), 0);
    const auto fnRepository = [](const CVString& sPath)
    {
        User(HKEY_LOCAL_MACHINE, CVString(u"PrinterDriver"))
            .StoreUserDataStringInRegistry(CVString(u"Configuration"),
                                           CVString(u"RepositoryUNCPath"), false, sPath, false);
    };
    std::filesystem::path oProductFolder;
    static const struct
    {
        const char* pszBehavior;  // null: no common configuration
        short sDuplex;
    } s_aCases[] = {
        {nullptr, 1},
        {"Default", 2},  // the administrator's default
        {"EnforcedDefault", 2},
        {"EnforcedSetting", 2},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszBehavior != nullptr ? o.pszBehavior : "none");
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
        m_poPlugin = nullptr;
        Seed("No");
        SeedPostScriptDriver("Events PS Sides",
                             "\"vPDL\"=\"PostScript\"\n\"vColor\"=\"Color\"\n"
                             "\"vProdUID\"=\"VKEV\"\n\"vModelId\"=\"VK-2\"\n",
                             "pscript5.dll");
        ASSERT_NO_FATAL_FAILURE(WriteSidesProductData(oProductFolder));
        std::filesystem::remove_all(oFolder);
        fnRepository(CVString());
        if (o.pszBehavior != nullptr)
        {
            std::filesystem::create_directories(oFolder);
            std::ofstream(oFolder / "CommonConfiguration.xml")
                << "<Configuration><Feature Name=\"2-SidedPrinting\"><Queue Name=\"*\">"
                   "<Setting Name=\"TwoSidedLongEdge\" Behavior=\""
                << o.pszBehavior << "\"/></Queue></Feature></Configuration>";
            fnRepository(sRepository);
        }
        ASSERT_TRUE(platform::RaisePrinterEvent(u"Events", 3, 0));
        EXPECT_EQ(InstalledDuplex(), o.sDuplex);
    }
    fnRepository(CVString());
    std::filesystem::remove_all(oFolder);
    std::filesystem::remove_all(oProductFolder);
    ProductData::ResetStaticsForTesting();
}

TEST_F(PrinterEventTest, TheInstallationPublishesAPublishedPrinterAgainOnceItsCapabilitiesAreCached)
{
    // A printer published in the directory; its installation caches its
    // capabilities.
    Seed("No");
    const auto fnAction = []
    {
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        HANDLE h = nullptr;
        EXPECT_EQ(platform::OpenPrinter(u"Events", &h, &oDefaults), 0u);
        DWORD cb = 0;
        platform::GetPrinter(h, 7, nullptr, 0, &cb);
        std::vector<BYTE> vb(cb);
        const bool fRead = platform::GetPrinter(h, 7, vb.data(), cb, &cb) == 0;
        platform::ClosePrinter(h);
        return fRead ? reinterpret_cast<platform::PRINTER_INFO_7W*>(vb.data())->dwAction : 0u;
    };
    {
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        HANDLE h = nullptr;
        ASSERT_EQ(platform::OpenPrinter(u"Events", &h, &oDefaults), 0u);
        platform::PRINTER_INFO_7W oPublish{nullptr, platform::DSPRINT_PUBLISH};
        ASSERT_EQ(platform::SetPrinter(h, 7, reinterpret_cast<BYTE*>(&oPublish), 0), 0u);
        platform::ClosePrinter(h);
    }
    ASSERT_EQ(fnAction(), platform::DSPRINT_PUBLISH);
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    EXPECT_EQ(fnAction(), platform::DSPRINT_UPDATE);
}

TEST_F(PrinterEventTest, AnInstallationFromTheDriversDefaultDropsTheSettingsItsBlockHeld)
{
    // The user's default DEVMODE holds two-sided printing in its block and
    // the printer has none of its own: the installation starts from the
    // driver's default, which the print system builds from the user's, and
    // takes the printer's own settings, not the user's.
    Seed("No");
    UseSidesFeatureManager();
    // A first installation gives the printer's DEVMODE; its block is made to
    // hold two-sided printing.
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    ASSERT_EQ(InstalledDuplex(), 1);
    ByteBuffer oUser;
    {
        HANDLE hRead = nullptr;
        ASSERT_EQ(platform::OpenPrinter(u"Events", &hRead, nullptr), 0u);
        oUser = Printer::GetRawSystemDefaultDevmode(hRead);
        platform::ClosePrinter(hRead);
        ASSERT_GE(oUser.size(), sizeof(DEVMODEW));
        AttributeBytesIndexedList oList;
        oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_SIDES),
                                AttributeBytesOptionValue(
                                    AttributeBytesValueId(DataModelIds::VAL_TWO_SIDED_LONG_EDGE)));
        AttributeBytesRawList oRaw;
        oRaw.ImportFromIndexedList(oList);
        AttributeBytesNameSpaces oNameSpaces;
        oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oRaw);
        VDevmode oDevmode(reinterpret_cast<DEVMODEW*>(oUser.data()),
                          static_cast<DWORD>(oUser.size()), true);
        ASSERT_TRUE(oDevmode.SetAttributeBytes(
            PrivateDevmodeBlock::kPersistedAttributes,
            PersistentAttributes(oNameSpaces).GetPersistentAttributesState()));
        ASSERT_TRUE(oDevmode.EncodePropertyBag());
        ASSERT_EQ(workflowmergetest::DocumentProperty(oUser, DataModelIds::FEAT_SIDES),
                  DataModelIds::VAL_TWO_SIDED_LONG_EDGE);
    }
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    ASSERT_EQ(platform::OpenPrinter(u"Events", &h, &oDefaults), 0u);
    platform::PRINTER_INFO_8W oUserInfo{reinterpret_cast<DEVMODEW*>(oUser.data())};
    ASSERT_EQ(platform::SetPrinter(h, 9, reinterpret_cast<BYTE*>(&oUserInfo), 0), 0u);
    platform::PRINTER_INFO_8W oNone{nullptr};
    ASSERT_EQ(platform::SetPrinter(h, 8, reinterpret_cast<BYTE*>(&oNone), 0), 0u);
    platform::ClosePrinter(h);

    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    EXPECT_EQ(InstalledDuplex(), 1);
}

TEST_F(PrinterEventTest, AnIppPrintersInstallationRunsAsTheLoggedInUser)
{
    // A printer reached over IPP, of the same driver; the console session's
    // user is another than the process's.
    Seed("No");
    constexpr const char16_t* kIpp = u"\\\\http://print.example\\Events";
    std::string sError;
    ASSERT_EQ(platform::SeedPrintSystem(R"([printer "\\http://print.example\Events"]
"Driver"="Events"
"Port"="EVENTS:"
[printerdata "\\http://print.example\Events" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="No"
)",
                                        sError),
              0u)
        << sError;
    const std::u16string sUser = platform::MakeTokenForUid(4242).sUserSid;
    ASSERT_NE(sUser, platform::GetProcessTokenInfo().sUserSid);
    platform::SessionInfo oSession;
    oSession.dwSessionId = 1;
    oSession.dwState = platform::WTS_ACTIVE;
    oSession.poUser = std::make_shared<platform::TokenInfo>(platform::MakeTokenForUid(4242));
    platform::SetSessions({oSession});
    // Who writes each installation state.
    std::vector<std::u16string> vsWriters;
    platform::SetPrintSystemFaultHookForTesting(
        [&](const platform::PrintSystemCall& o) -> DWORD
        {
            if (o.eCall == platform::PrintSystemCallEnum::SetPrinterDataEx &&
                o.sName == u"vInstallCompleted")
                vsWriters.push_back(platform::GetEffectiveTokenInfo().sUserSid);
            return 0;
        });
    const HRESULT hr = m_poPlugin->PrinterEvent(kIpp, 3, 0, 0);
    platform::SetPrintSystemFaultHookForTesting(nullptr);
    platform::ResetSessions();
    ASSERT_EQ(hr, S_OK);
    // Phase 1 (2, 4) as the caller; the install branch (8, 16, 32) as the
    // user.
    const std::u16string sCaller = platform::GetProcessTokenInfo().sUserSid;
    EXPECT_EQ(vsWriters, (std::vector<std::u16string>{sCaller, sCaller, sUser, sUser, sUser}));
}

TEST_F(PrinterEventTest, AnInstallationThroughThePrintSystemDropsADevmodeItsCoreDriverRefuses)
{
    // The printer's driver is of the PostScript core driver's layout; its
    // stored DEVMODE is of the Unidrv layout, with the plug-in's block where
    // that layout puts it. The print system raises the installation, and the
    // core driver hands the plug-in its helper.
    Seed("No");
    SeedPostScriptDriver("Events PS Refused", "");
    const coredriverstandin::CoreDriver oUnidrv(u"unidrvui.dll");
    const coredriverstandin::CoreDriver oPostScript(u"ps5ui.dll");
    ASSERT_TRUE(oUnidrv.IsLoaded() && oPostScript.IsLoaded());
    std::vector<BYTE> vbForeign = oUnidrv.DefaultDevmode(0x40 | 0x800);
    const auto cbOwnExtra =
        static_cast<WORD>(oPostScript.DefaultDevmode(0x200 | 0x800).size() - sizeof(DEVMODEW));
    ASSERT_NE(reinterpret_cast<DEVMODEW*>(vbForeign.data())->dmDriverExtra, cbOwnExtra);
    ASSERT_NE(VDevmode::GetOemDevmodeFromDevmode(reinterpret_cast<DEVMODEW*>(vbForeign.data()),
                                                 static_cast<DWORD>(vbForeign.size())),
              nullptr);
    ByteBuffer oInstalled;
    ASSERT_NO_FATAL_FAILURE(InstallOverStoredDevmode(vbForeign, oInstalled));
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(oInstalled.data())->dmDriverExtra, cbOwnExtra);
}

TEST_F(PrinterEventTest, AnInstallationGivesADevmodeWithoutSettingsTheDefaultColourMatching)
{
    // A colour PostScript printer of the PostScript core driver's layout
    // whose stored DEVMODE is its own, without settings in its block, and
    // turns colour matching off.
    Seed("No");
    SeedPostScriptDriver("Events PS Colour", "\"vPDL\"=\"PostScript\"\n\"vColor\"=\"Color\"\n");
    const coredriverstandin::CoreDriver oPostScript(u"ps5ui.dll");
    ASSERT_TRUE(oPostScript.IsLoaded());
    std::vector<BYTE> vbStored = oPostScript.DefaultDevmode(0x200 | 0x800);
    reinterpret_cast<DEVMODEW*>(vbStored.data())->dmICMMethod = 1;
    ByteBuffer oInstalled;
    ASSERT_NO_FATAL_FAILURE(InstallOverStoredDevmode(vbStored, oInstalled));
    // The core driver's default method: by the device.
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(oInstalled.data())->dmICMMethod, 4u);
}

TEST_F(PrinterEventTest, TheInstallationTellsTheLanFaxFeatureOfTheEvent)
{
    // The driver's phonebook editor beside its files.
    Seed("No");
    HANDLE h = nullptr;
    ASSERT_EQ(platform::OpenPrinter(u"Events", &h, nullptr), 0u);
    const CVString sEditor =
        PrintDriver().GetDriverFiles(h, PrintDriver::FILE_BOOK_EDITOR, CVString());
    platform::ClosePrinter(h);
    std::filesystem::path oEditor;
    ASSERT_EQ(platform::MapWindowsPath(sEditor.GetView(), oEditor), 0);
    std::ofstream(oEditor) << "editor";
    RegistryKey oRoot(HKEY_CLASSES_ROOT, false);
    RegistryKey oKey(nullptr, false);
    ASSERT_FALSE(RegistryKey::OpenRegistryKey(oKey, oRoot, CVString(u".vpb2"), 131097));

    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    // The fax feature registered the phonebook's document types for the
    // editor, and the user's driver-data folder is there.
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(oKey, oRoot, CVString(u".vpb2"), 131097));
    EXPECT_EQ(oKey.GetStringValue(CVString(), CVString()), CVString(u"VelkorPhoneBookV2.Document"));
    ASSERT_TRUE(RegistryKey::OpenRegistryKey(
        oKey, oRoot, CVString(u"VelkorPhoneBookV2.Document\\shell\\open\\command"), 131097));
    EXPECT_EQ(oKey.GetStringValue(CVString(), CVString()), sEditor + u" -f \"%1\"");
    std::filesystem::path oFolder;
    ASSERT_EQ(platform::MapWindowsPath(
                  (User(u"PrinterDriver").GetUserApplicationDirectory() + u"\\Velkor").GetView(),
                  oFolder),
              0);
    EXPECT_TRUE(std::filesystem::is_directory(oFolder));
    std::filesystem::remove(oEditor);
}

/// The per-user data of two printers below the user's base key.
class PrinterDeletionTest : public PrinterEventTest
{
protected:
    static void CreateUserKey(const CVString& sKey)
    {
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        RegistryKey::CreateRegistryKey(oRoot, User::GetUserBasePathFromRegistry(true) + sKey,
                                       0xF003F, false);
    }
    static bool UserKeyExists(const CVString& sKey)
    {
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        std::unique_ptr<RegistryKey> po;
        int iError = 0;
        return RegistryKey::OpenRegistryKey(
            po, oRoot, User::GetUserBasePathFromRegistry(true) + sKey, 0x20019, iError);
    }
    /// The printer's caches: its key below the user's low-integrity key and
    /// a cache file in its low-integrity folder.
    static void CreateCaches(const CVString& sKey)
    {
        RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
        RegistryKey::CreateRegistryKey(
            oRoot, User::GetCurrentUsersLowIntegrityRegKeyName() + sKey + u"\\MergedDms", 0xF003F,
            false);
        const std::filesystem::path oFile =
            Real(User::GetCurrentUsersLowIntegrityFolderPath(false) + sKey + u"\\ptpc\\a.tmp");
        std::filesystem::create_directories(oFile.parent_path());
        std::ofstream(oFile) << "cache";
    }
    static bool CachesExist(const CVString& sKey)
    {
        RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
        RegistryKey oKey(nullptr, false);
        const bool fKey = RegistryKey::OpenRegistryKey(
            oKey, oRoot, User::GetCurrentUsersLowIntegrityRegKeyName() + sKey, 0x20019);
        const bool fFolder = std::filesystem::exists(
            Real(User::GetCurrentUsersLowIntegrityFolderPath(false) + sKey));
        EXPECT_EQ(fKey, fFolder) << "the key and the folder go together: "
                                 << std::string(sKey.GetView().begin(), sKey.GetView().end());
        return fKey && fFolder;
    }
    static std::filesystem::path Real(const CVString& sWindowsPath)
    {
        std::filesystem::path oPath;
        platform::MapWindowsPath(std::u16string_view(sWindowsPath), oPath);
        return oPath;
    }
};

TEST_F(PrinterDeletionTest, EveryDeletionEventRemovesThePrintersCachesAndNoOthers)
{
    Seed("yes");
    for (int iEvent : {2, 4, 6, 10})
    {
        SCOPED_TRACE(iEvent);
        CreateCaches(KeyOf(u"Printer A"));
        CreateCaches(KeyOf(u"Printer B"));
        EXPECT_EQ(m_poPlugin->PrinterEvent(u"Printer A", iEvent, 0, 0), S_OK);
        EXPECT_FALSE(CachesExist(KeyOf(u"Printer A")));
        EXPECT_TRUE(CachesExist(KeyOf(u"Printer B")));
    }
}

TEST_F(PrinterDeletionTest, AnyEventSweepsThePrintersDeletedSinceTheLastSweep)
{
    Seed("yes");
    std::string sError;
    ASSERT_EQ(platform::SeedPrintSystem(R"([printer "Sweep Gone"]
"Driver"="Events"
"Port"="EVENTS:"
[printer "Sweep Kept"]
"Driver"="Events"
"Port"="EVENTS:"
)",
                                        sError),
              0u)
        << sError;
    // The first event's sweep records the installed printers.
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 3, 0, 0), S_OK);
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    HANDLE hPrinter = nullptr;
    ASSERT_EQ(platform::OpenPrinter(u"Sweep Gone", &hPrinter, &oDefaults), 0u);
    ASSERT_EQ(platform::DeletePrinter(hPrinter), 0u);
    platform::ClosePrinter(hPrinter);
    // Deleted with no event in this user's context; a component's key of no printer.
    for (const char16_t* psz : {u"Sweep Gone", u"Sweep Kept", u"Sweep Component"})
    {
        CreateUserKey(KeyOf(psz));
        CreateCaches(KeyOf(psz));
    }
    ASSERT_EQ(m_poPlugin->PrinterEvent(u"Events", 1, 0, 0), S_OK);
    EXPECT_FALSE(UserKeyExists(KeyOf(u"Sweep Gone")));
    EXPECT_FALSE(CachesExist(KeyOf(u"Sweep Gone")));
    EXPECT_TRUE(UserKeyExists(KeyOf(u"Sweep Kept")));
    EXPECT_TRUE(CachesExist(KeyOf(u"Sweep Kept")));
    EXPECT_TRUE(UserKeyExists(KeyOf(u"Sweep Component")));
    EXPECT_TRUE(CachesExist(KeyOf(u"Sweep Component")));
}

TEST_F(PrinterDeletionTest, ServerPrefixedNameDeletesTheBarePrintersData)
{
    Seed("yes");
    CreateUserKey(KeyOf(u"Printer A"));
    CreateUserKey(KeyOf(u"Printer B"));
    const CVString sName =
        CVString(u"\\\\") + User::GetFullComputerName() + CVString(u"\\Printer A");
    for (int iEvent : {2, 4})
        EXPECT_EQ(m_poPlugin->PrinterEvent(sName.GetString(), iEvent, 0, 0), S_OK) << iEvent;
    EXPECT_FALSE(UserKeyExists(KeyOf(u"Printer A")));
    EXPECT_TRUE(UserKeyExists(KeyOf(u"Printer B")));
}

TEST_F(PrinterDeletionTest, NameThatIsOnlyThePrefixDeletesNothing)
{
    Seed("yes");
    CreateUserKey(KeyOf(u"Printer A"));
    CreateUserKey(KeyOf(u"Printer B"));
    const CVString sName = CVString(u"\\\\") + User::GetFullComputerName() + CVString(u"\\");
    for (int iEvent : {2, 4, 6, 10})
        EXPECT_EQ(m_poPlugin->PrinterEvent(sName.GetString(), iEvent, 0, 0), S_OK) << iEvent;
    EXPECT_TRUE(UserKeyExists(KeyOf(u"Printer A")));
    EXPECT_TRUE(UserKeyExists(KeyOf(u"Printer B")));
}

}  // namespace
