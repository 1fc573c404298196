// Tests of the plug-in's property sheets: the core driver items hidden per
// system and page, the property-sheet requests by version and reason, the
// page the document sheet removes without a core helper, and the wait for a
// running installation.
#include "complugins/devcaps/devicecapabilitygroups_testsupport.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/msdevmode/coredriverstandin_testsupport.h"
#include "complugins/msdevmode/msdevmodeusingoptitems.h"
#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "complugins/velkorui/devmodemergecache.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "driverpackage/qdstep/workflowcontract.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/identity/identity.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "platform/profile/privateprofile.h"
#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace
{

using velkoruitest::CreatePlugin;

/// A driver item: its public DEVMODE item, its name (a resource identifier
/// or a text) and its flags.
OPTITEM Item(BYTE bPubId, const char16_t* pszName, DWORD dwFlags)
{
    // The braces zero the remaining members, so the selection of a new item is 0.
    OPTITEM o{};
    o.cbSize = sizeof o;
    o.DMPubID = bPubId;
    o.pName = pszName;
    o.Flags = dwFlags;
    return o;
}

// Puts a number in the place of a name pointer, as the print system does for resource identifiers.
// The result must not be read as a string. Numbers above 0xFFFF are accepted too, which one row of
// the table below uses.
const char16_t* ResourceName(std::uintptr_t uId)
{
    return reinterpret_cast<const char16_t*>(uId);
}

// A plug-in object for calls of CommonUIProp, which needs no printer.
class CommonUiPropTest : public testing::Test
{
protected:
    void SetUp() override { m_poPlugin = CreatePlugin(); }
    void TearDown() override
    {
        // The plug-in is counted by references, so it is released and not deleted.
        m_poPlugin->Release();
        // The system set for a test is held outside the fixture; without this a Windows 2000 row
        // would still affect tests that run later.
        OperatingSystem::SetCurrentOsForTesting(OperatingSystem::OS_UNKNOWN);
    }
    VelkorUI* m_poPlugin = nullptr;
};

TEST_F(CommonUiPropTest, TheSizingCallAddsNoItemsAndRemembersTheParameters)
{
    OEMCUIPPARAM oParam{};
    // A count other than 0 shows that the call really writes the zero. The item pointer stays
    // null, which is what makes this the sizing call.
    oParam.cOEMOptItems = 5;
    ASSERT_EQ(m_poPlugin->CommonUIProp(OEMCUIP_DOCPROP, &oParam), S_OK);
    EXPECT_EQ(oParam.cOEMOptItems, 0u);
    // The very address is expected, not a copy: the document sheet reads the structure later
    // through it.
    EXPECT_EQ(m_poPlugin->GetLastCommonUiParam(), &oParam);
}

// Each row gives the items before the call and their flags afterwards, in the same order. The rows
// pair the two systems with the two pages, plus a printer page whose special name lacks its last
// character and so hides nothing.
TEST_F(CommonUiPropTest, HiddenItemsBySystemPageAndItem)
{
    // Items start with this mark so that a row can tell added flags from replaced ones: kChanged |
    // OPTIF_HIDE on Windows 7, plain OPTIF_HIDE on Windows 2000.
    constexpr DWORD kChanged = OPTIF_CHANGED;
    const struct
    {
        const char* pszWhat;
        OperatingSystem::OperatingSystemType eOs;
        DWORD dwMode;
        std::vector<OPTITEM> voItems;
        std::vector<DWORD> vdwFlags;  ///< after the call
    } aoCases[] = {
        {"document page: only the form item stays",
         OperatingSystem::OS_WIN7_64,
         OEMCUIP_DOCPROP,
         {Item(9, ResourceName(419), kChanged), Item(0, ResourceName(419), kChanged),
          Item(3, u"Orientation", 0)},
         {kChanged, kChanged | OPTIF_HIDE, OPTIF_HIDE}},
        {"document page on Windows 2000: public items and six names replace their flags",
         OperatingSystem::OS_WIN2000,
         OEMCUIP_DOCPROP,
         {Item(9, ResourceName(500), kChanged), Item(0, ResourceName(423), kChanged),
          Item(0, ResourceName(0x10000 | 454), kChanged), Item(0, ResourceName(500), kChanged),
          Item(0, u"Text", kChanged)},
         {OPTIF_HIDE, OPTIF_HIDE, OPTIF_HIDE, kChanged, kChanged}},
        {"printer page with the hiding item in lower case hides all",
         OperatingSystem::OS_WIN7_64,
         OEMCUIP_PRNPROP,
         {Item(0, u"Memory", kChanged), Item(0, u"#hide_dev_set_tab#", 0),
          Item(9, ResourceName(7), kChanged)},
         {OPTIF_HIDE, OPTIF_HIDE, OPTIF_HIDE}},
        {"printer page without the hiding item changes nothing",
         OperatingSystem::OS_WIN7_64,
         OEMCUIP_PRNPROP,
         {Item(0, u"Memory", kChanged), Item(0, u"#HIDE_DEV_SET_TAB", 0),
          Item(0, ResourceName(7), kChanged)},
         {kChanged, 0, kChanged}},
        {"printer page on Windows 2000 with the hiding item",
         OperatingSystem::OS_WIN2000,
         OEMCUIP_PRNPROP,
         {Item(0, u"#HIDE_DEV_SET_TAB#", kChanged), Item(9, ResourceName(419), 0)},
         {OPTIF_HIDE, OPTIF_HIDE}},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszWhat);
        OperatingSystem::SetCurrentOsForTesting(o.eOs);
        // The call changes the flags in place and the table is constant, so each row works on a
        // copy.
        std::vector<OPTITEM> voItems = o.voItems;
        // The address of one plug-in item is enough to make this the second call; with null the
        // function would return after the sizing step and hide nothing.
        OPTITEM oPluginItem{};
        OEMCUIPPARAM oParam{};
        oParam.pDrvOptItems = voItems.data();
        oParam.cDrvOptItems = static_cast<DWORD>(voItems.size());
        oParam.pOEMOptItems = &oPluginItem;
        ASSERT_EQ(m_poPlugin->CommonUIProp(o.dwMode, &oParam), S_OK);
        // The flags are gathered into one list so that a failure prints the whole row and not a
        // single item.
        std::vector<DWORD> vdw;
        vdw.reserve(voItems.size());
        for (const OPTITEM& r : voItems)
            vdw.push_back(r.Flags);
        EXPECT_EQ(vdw, o.vdwFlags);
    }
}

/// The calls of the common property sheet's function.
struct SheetCall
{
    HANDLE hSheet;
    UINT uFunction;
    LONG_PTR lParam1;
    LONG_PTR lParam2;
};
// The sheet's callback is a plain function pointer with no place for a fixture, so the calls are
// collected in a static list. It outlives each test and has to be cleared before a test counts on
// it.
std::vector<SheetCall>& SheetCalls()
{
    static std::vector<SheetCall> s_vo;
    return s_vo;
}
LONG_PTR RecordSheetCall(HANDLE hSheet, UINT uFunction, LONG_PTR lParam1, LONG_PTR lParam2)
{
    // Only records the request; no page is really deleted.
    SheetCalls().push_back({hSheet, uFunction, lParam1, lParam2});
    return 1;
}

/// A printer "Sheets" of the stand-in core driver in the installation state
/// given, and a plug-in object without a core helper.
class PropertySheetTest : public testing::Test
{
protected:
    // Prepares a printer that is fully installed and then given the state asked for. It has to
    // return void because the ASSERT macros leave the function they stand in; a failure ends Seed,
    // not the test body that called it.
    void Seed(const char* pszState, const char* pszPdl = "pclxl")
    {
        // A printer of its own per language: the driver's capabilities are
        // kept for the process.
        const std::string sName = std::string("Sheets ") + pszPdl;
        m_sName = platform::Utf8ToUtf16(sName);
        // The printer starts with the state "No", so that the PrinterEvent call below has an
        // installation to perform. The state asked for is written at the end.
        const std::string sFixture = "[driver \"" + sName +
                                     "\"]\n"
                                     "\"Driver\"=\"qdrender.dll\"\n"
                                     "\"Data File\"=\"x.gpd\"\n"
                                     "\"Configuration File\"=\"qdcoredrv.dll\"\n"
                                     "\"Dependent Files\"=\"qdui.dll;qdstepa.dll;sheets.ini\"\n"
                                     "[port \"Local Port\" \"SHEETS:\"]\n"
                                     "[printer \"" +
                                     sName + "\"]\n\"Driver\"=\"" + sName +
                                     "\"\n\"Port\"=\"SHEETS:\"\n"
                                     "[printerdata \"" +
                                     sName +
                                     "\" \"PrinterDriverData\"]\n"
                                     "\"VWorkflowDLL\"=dword:00000001\n"
                                     "\"vPDL\"=\"" +
                                     pszPdl + "\"\n\"vInstallCompleted\"=\"No\"\n";
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(sFixture, sError), 0u) << sError;
        // The plug-in loads its workflow library from this folder, a setting that TearDown takes
        // back.
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        {
            // The driver INI names the driver's model.
            HANDLE h = nullptr;
            // This handle serves only to find the INI file's path and is closed before the
            // installation starts.
            ASSERT_EQ(platform::OpenPrinter(m_sName.c_str(), &h, nullptr), 0u);
            const CVString sIni =
                PrintDriver().GetDriverFiles(h, PrintDriver::FILE_INI, CVString());
            platform::ClosePrinter(h);
            // The driver and the printer share one name, so entry 1 equals the driver's name and
            // Generate_vModelIdRegEntry can find identifier "VK-S" for it. Without a match that
            // function throws.
            platform::WritePrivateProfileStringW(u"ModelNames", u"vModelName1", m_sName.c_str(),
                                                 sIni.GetString());
            platform::WritePrivateProfileStringW(u"ModelIds", u"vModelId1", u"VK-S",
                                                 sIni.GetString());
        }
        m_poPlugin = CreatePlugin();
        // Installed, the printer has its default DEVMODE for the sheets; then
        // its installation state is the one asked for.
        ASSERT_EQ(m_poPlugin->PrinterEvent(m_sName.c_str(), 3, 0, 0), S_OK);
        // Full access is requested because tests change the printer's settings through this same
        // handle.
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        ASSERT_EQ(platform::OpenPrinter(m_sName.c_str(), &m_hPrinter, &oDefaults), 0u);
        DWORD cb = 0;
        // The first call has no buffer and only yields the size needed; its return value is
        // therefore not checked. Level 8 holds the printer's default DEVMODE.
        platform::GetPrinter(m_hPrinter, 8, nullptr, 0, &cb);
        m_vbInfo.resize(cb);
        ASSERT_EQ(platform::GetPrinter(m_hPrinter, 8, m_vbInfo.data(), cb, &cb), 0u);
        // Done after the installation, which would otherwise replace the state. Only this one
        // value is seeded again.
        ASSERT_EQ(platform::SeedPrintSystem("[printerdata \"" + sName +
                                                "\" \"PrinterDriverData\"]\n"
                                                "\"vInstallCompleted\"=\"" +
                                                pszState + "\"\n",
                                            sError),
                  0u)
            << sError;
        m_oParam.cbSize = sizeof m_oParam;
        m_oParam.hPrinter = m_hPrinter;
        m_oParam.pPublicDM =
            reinterpret_cast<platform::PRINTER_INFO_8W*>(m_vbInfo.data())->pDevMode;
        // Opening a sheet needs the DEVMODE that the installation created, so a missing one stops
        // the set-up here.
        ASSERT_NE(m_oParam.pPublicDM, nullptr);
        // The list is static and may hold calls recorded by an earlier test.
        SheetCalls().clear();
    }
    // Also copes with a test that has released the plug-in or closed the printer itself, provided
    // that it set the pointer to null.
    void TearDown() override
    {
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
        if (m_hPrinter != nullptr)
            platform::ClosePrinter(m_hPrinter);
        WorkflowObject::SetLibraryFolderForTesting(CVString());
        // The wait's length is static in the plug-in class, so a test's value is withdrawn here.
        VelkorUI::SetInstallationWaitForTesting(-1);
    }
    // Builds a request with its parameter in place. Result starts at 99, a value the plug-in does
    // not write, so a test can see whether it was set to 0 or left alone.
    PROPSHEETUI_INFO Info(WORD wReason, WORD wVersion = PROPSHEETUI_INFO_VERSION)
    {
        PROPSHEETUI_INFO o{};
        o.cbSize = sizeof o;
        o.Version = wVersion;
        o.Reason = wReason;
        // The low half is 1, so the handle two below it wraps round to 0x7AFFFF.
        o.hComPropSheet = reinterpret_cast<HANDLE>(std::uintptr_t{0x7A0001});
        o.pfnComPropSheet = &RecordSheetCall;
        // The request points at the fixture's member and is valid for as long as the fixture is.
        o.lParamInit = reinterpret_cast<LONG_PTR>(&m_oParam);
        o.Result = 99;
        return o;
    }

    /// Opens the document sheet on the core driver's items, the common
    /// property sheet's sizing call first; the strategy of the sheet's
    /// feature manager, or null.
    MsDevmodeBase* OpenDocumentSheet(OPTITEM* paItems, DWORD cItems)
    {
        // A member and not a local, because the plug-in keeps its address from the sizing call and
        // uses it when the sheet opens. The item pointer for the plug-in stays null, so the call
        // below is that sizing call.
        m_oCommon = OEMCUIPPARAM{};
        m_oCommon.hPrinter = m_hPrinter;
        m_oCommon.pPublicDM = m_oParam.pPublicDM;
        m_oCommon.pDrvOptItems = paItems;
        m_oCommon.cDrvOptItems = cItems;
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(m_poPlugin->CommonUIProp(OEMCUIP_DOCPROP, &m_oCommon), S_OK);
        PROPSHEETUI_INFO oInfo = Info(PROPSHEETUI_REASON_INIT);
        // The result is not checked here; the callers judge by the strategy returned.
        m_poPlugin->DocumentPropertySheets(&oInfo, 0);
        // The sheet keeps its data model, and its feature manager, while it
        // is open.
        auto* poMapper = dynamic_cast<MsDevmodeValueMapper*>(
            m_poPlugin->GetReusableWorkflowObject().GetMsFeatureManager());
        // Null covers both a missing manager and one of another type. The strategy belongs to the
        // plug-in's workflow object, so the pointer must not be used after the plug-in is
        // released.
        return poMapper != nullptr ? &poMapper->GetStrategy() : nullptr;
    }

    VelkorUI* m_poPlugin = nullptr;
    std::u16string m_sName;
    HANDLE m_hPrinter = nullptr;
    // Owns the memory that m_oParam.pPublicDM points into; resizing or clearing it would leave
    // that pointer dangling.
    std::vector<BYTE> m_vbInfo;
    OEMUIPSPARAM m_oParam{};
    OEMCUIPPARAM m_oCommon{};
};

// Rejected requests must leave Result at 99 and set the last error, while accepted ones set it to
// 0. Versions above and below the supported one are both tried.
TEST_F(PropertySheetTest, RequestsByVersionAndReason)
{
    Seed("yes");
    const struct
    {
        const char* pszWhat;
        bool fDocument;
        WORD wVersion;
        WORD wReason;
        bool fParam;
        HRESULT hr;
        ULONG_PTR uResult;
    } aoCases[] = {
        {"document, another version", true, 0x200, PROPSHEETUI_REASON_INIT, true, E_FAIL, 99},
        {"device, another version", false, 0x0FF, PROPSHEETUI_REASON_DESTROY, true, E_FAIL, 99},
        {"document, no parameter", true, PROPSHEETUI_INFO_VERSION, PROPSHEETUI_REASON_INIT, false,
         E_FAIL, 99},
        {"device, no parameter", false, PROPSHEETUI_INFO_VERSION, PROPSHEETUI_REASON_INIT, false,
         E_FAIL, 99},
        {"document, set result", true, PROPSHEETUI_INFO_VERSION, PROPSHEETUI_REASON_SET_RESULT,
         true, S_OK, 0},
        {"device, set result", false, PROPSHEETUI_INFO_VERSION, PROPSHEETUI_REASON_SET_RESULT, true,
         S_OK, 0},
        {"document, destroy", true, PROPSHEETUI_INFO_VERSION, PROPSHEETUI_REASON_DESTROY, true,
         S_OK, 0},
        {"device, destroy", false, PROPSHEETUI_INFO_VERSION, PROPSHEETUI_REASON_DESTROY, true, S_OK,
         0},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszWhat);
        PROPSHEETUI_INFO oInfo = Info(o.wReason, o.wVersion);
        // Clearing the parameter must lead to a refusal before anything is read through it.
        if (!o.fParam)
            oInfo.lParamInit = 0;
        // Reset for each row, so that the error of an earlier row cannot satisfy the check.
        platform::SetLastError(0);
        const HRESULT hr = o.fDocument ? m_poPlugin->DocumentPropertySheets(&oInfo, 0)
                                       : m_poPlugin->DevicePropertySheets(&oInfo, 0);
        EXPECT_EQ(hr, o.hr);
        EXPECT_EQ(oInfo.Result, o.uResult);
        if (o.hr == E_FAIL)
        {
            // Looked at for refused requests only; for the others the last error is not defined by
            // this test.
            EXPECT_EQ(platform::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        }
    }
    // Any other reason does nothing and succeeds.
    for (WORD wReason : {PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_GET_ICON,
                         PROPSHEETUI_REASON_BEFORE_INIT})
        for (bool fDocument : {true, false})
        {
            SCOPED_TRACE(wReason);
            PROPSHEETUI_INFO oInfo = Info(wReason);
            EXPECT_EQ(fDocument ? m_poPlugin->DocumentPropertySheets(&oInfo, 0)
                                : m_poPlugin->DevicePropertySheets(&oInfo, 0),
                      S_OK);
            EXPECT_EQ(oInfo.Result, 0u);
        }
    // No request so far got as far as opening a document sheet: the INIT rows were refused and the
    // other reasons do not touch the page list.
    EXPECT_TRUE(SheetCalls().empty());
    // The missing structure has to be noticed before its version is read.
    EXPECT_EQ(m_poPlugin->DocumentPropertySheets(nullptr, 0), E_FAIL);
    EXPECT_EQ(m_poPlugin->DevicePropertySheets(nullptr, 0), E_FAIL);
}

// The plug-in made by the fixture has no core helper, so opening the document sheet must delete
// the page before its own with exactly one call.
TEST_F(PropertySheetTest, DocumentInitWithoutACoreHelperDeletesTheCoreDriversPage)
{
    Seed("yes");
    // The low 16 bits wrap; the bits above them stay.
    const struct
    {
        // The second row borrows across the low half: 0x7A0001 less 2 becomes 0x7AFFFF, and less 1
        // becomes 0x7A0000. The first row, 0x7A0005, gives 0x7A0003 and 0x7A0004 without wrapping.
        std::uintptr_t uSheet, uFirst, uSecond;
    } aoCases[] = {{0x7A0005, 0x7A0003, 0x7A0004}, {0x7A0001, 0x7AFFFF, 0x7A0000}};
    for (const auto& o : aoCases)
    {
        SheetCalls().clear();
        PROPSHEETUI_INFO oInfo = Info(PROPSHEETUI_REASON_INIT);
        oInfo.hComPropSheet = reinterpret_cast<HANDLE>(o.uSheet);
        // The return value is left out, since the page is deleted whether or not the library
        // succeeds.
        m_poPlugin->DocumentPropertySheets(&oInfo, 0);
        EXPECT_EQ(oInfo.Result, 0u);
        // Must be an ASSERT: the checks after it read the first recorded call.
        ASSERT_EQ(SheetCalls().size(), 1u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(SheetCalls()[0].hSheet), o.uFirst);
        EXPECT_EQ(SheetCalls()[0].uFunction, CPSFUNC_DELETE_HCOMPROPSHEET);
        // The handle one below the plug-in's travels in the first parameter, next to the handle of
        // the page to be deleted.
        EXPECT_EQ(static_cast<std::uintptr_t>(SheetCalls()[0].lParam1), o.uSecond);
        EXPECT_EQ(SheetCalls()[0].lParam2, 0);
    }
}

TEST_F(PropertySheetTest, TheDocumentSheetReadsTheCoreDriverThroughTheCommonSheetsItems)
{
    Seed("yes");
    // The common property sheet's sizing call comes first, with the core
    // driver's items; without a core helper they are what the sheet's
    // feature manager asks the core driver's features of.
    std::vector<OPTITEM> voItems = {Item(9, ResourceName(419), 0)};
    // The cast also gives null when the sheet could not be opened, so one check covers the opening
    // and the kind of strategy.
    EXPECT_NE(dynamic_cast<MsDevmodeUsingOptitems*>(
                  OpenDocumentSheet(voItems.data(), static_cast<DWORD>(voItems.size()))),
              nullptr);
}

// Follows one change from the strategy through to the item the sheet shows and to the core
// driver's record of updates.
TEST_F(PropertySheetTest, ATrayChangeOnTheDocumentSheetMovesTheSheetsSourceItem)
{
    Seed("yes");
    // The core driver's own item list, and its UI helper published to the
    // plug-in as the print system does before the sheets open.
    coredriverstandin::CoreDriver oDriver(u"unidrvui.dll");
    // The sheet below is made by this driver, so going on without it makes no sense.
    ASSERT_TRUE(oDriver.IsLoaded());
    QdCoreDriverSheet* poSheet = oDriver.CreateSheet(0x40);
    ASSERT_NE(poSheet, nullptr);
    // Has to happen before the sheet opens, because the helper is passed to the feature manager
    // when that is created at INIT.
    ASSERT_EQ(m_poPlugin->PublishDriverInterface(poSheet->poDriverUi), S_OK);
    auto* poStrategy =
        dynamic_cast<MsDevmodeUsingOptitems*>(OpenDocumentSheet(poSheet->paItems, poSheet->cItems));
    ASSERT_NE(poStrategy, nullptr);
    OPTITEM* poSource = nullptr;
    // Finds the item by its public DEVMODE number, independent of its place in the list. Should
    // several match, the last one is used.
    for (DWORD i = 0; i < poSheet->cItems; ++i)
        if (poSheet->paItems[i].DMPubID == 4)  // the default source
            poSource = &poSheet->paItems[i];
    ASSERT_NE(poSource, nullptr);
    // The sheet shows the third bin; choosing the automatic source (bin 15,
    // the printer's first) moves the sheet's source item to it, and the
    // change is reported to the core driver.
    poSource->Sel = 2;
    // The number of updates before the change doubles as the index of the one it should add.
    const DWORD cUpdates = poSheet->cUpdates;
    // 15 is the value of the bin, not its position; as that bin is the first in the list, the
    // item's selection must become 0.
    poStrategy->SetMsFeatureValue(MsFeatureKey::kInputTray, 15, false);
    // Shows that the strategy works on the sheet's own item and not on a copy.
    EXPECT_EQ(poStrategy->FindOptitem(MsFeatureKey::kInputTray), poSource);
    EXPECT_EQ(poSource->Sel, 0);
    EXPECT_TRUE(poSource->Flags & OPTIF_CHANGED);
    // Exactly one update is expected, and it must exist before its entry is read in the next step.
    ASSERT_EQ(poSheet->cUpdates, cUpdates + 1);
    EXPECT_EQ(poSheet->apUpdated[cUpdates], poSource);
    // Reading back goes the other way, from selection 0 to bin value 15.
    EXPECT_EQ(poStrategy->GetMsFeatureValue(MsFeatureKey::kInputTray, false), 15u);
    // The plug-in holds the core driver's helper until it goes.
    m_poPlugin->Release();
    // TearDown releases any plug-in that is not null, so the pointer is cleared to prevent a
    // second release.
    m_poPlugin = nullptr;
    // The sheet is freed after the plug-in, which still referred to its helper until its release.
    oDriver.FreeSheet(poSheet);
}

TEST_F(PropertySheetTest, ADocumentSheetClosedWithOkAnswersTheSecondLevel)
{
    // The sheet's OK writes its settings into the DEVMODE; closing it stores
    // that DEVMODE for the next merges. Cancel, or no sheet run, stores none.
    const struct
    {
        const char* pszWhat;
        bool fScript;
        bool fOk;
        bool fStored;
    } aoCases[] = {{"ok", true, true, true},
                   {"cancel", true, false, false},
                   {"no script", false, false, false}};
    // One printer and one plug-in serve all rows, so the rows also show that a sheet can be opened
    // and closed repeatedly.
    Seed("yes");
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszWhat);
        // Entries stored by an earlier row, or by opening a sheet there, would otherwise be
        // counted again.
        DevmodeMergeCache(m_hPrinter).ClearCache();
        // The edit is the same in each scripted row; only OK or Cancel decides whether it is
        // stored.
        const char* const apszEdits[] = {"copies=3"};
        WorkflowSheetScript oScript;
        oScript.ppszEdits = apszEdits;
        oScript.cEdits = 1;
        oScript.fOk = o.fOk;
        PROPSHEETUI_INFO oInit = Info(PROPSHEETUI_REASON_INIT);
        // The plug-in passes this argument on to the workflow library, which takes the script from
        // it. Zero opens the sheet without running one.
        ASSERT_EQ(m_poPlugin->DocumentPropertySheets(
                      &oInit, o.fScript ? reinterpret_cast<LONG_PTR>(&oScript) : 0),
                  S_OK);
        PROPSHEETUI_INFO oDestroy = Info(PROPSHEETUI_REASON_DESTROY);
        // The entry is written while DESTROY is handled, so the cache can be judged only after
        // this call.
        ASSERT_EQ(m_poPlugin->DocumentPropertySheets(&oDestroy, 0), S_OK);
        std::array<std::int32_t, DevmodeMergeCache::kSlots> aiCounts{};
        const std::int32_t iEntries = DevmodeMergeCache(m_hPrinter).GetSlotUsage(aiCounts);
        // Any number of entries above 0 counts as stored. The streamed count is printed when the
        // check fails.
        EXPECT_EQ(iEntries > 0, o.fStored) << iEntries;
    }
}

// Uses a short wait and a real holder of the installation lock, so that the sheet has to use up
// its waits before it opens.
TEST_F(PropertySheetTest, InitWaitsForARunningFirstPhaseThirtyOneTimesThenGoesOn)
{
    Seed("Phase1Started");
    VelkorUI::SetInstallationWaitForTesting(1);
    // The installation runs on another thread, which holds its lock
    // throughout.
    std::promise<void> oTaken;
    // Two signals order the threads: oTaken tells the test that the lock is held, and oDone lets
    // the installer give it up. Without the first, the sheet might open before there was an
    // installation to wait for.
    std::promise<void> oDone;
    std::thread oInstaller(
        [&]
        {
            // Held until the lambda ends, which is after oDone has been set.
            const PrintDriver::InstallationLock oLock(m_sName);
            oTaken.set_value();
            oDone.get_future().wait();
        });
    oTaken.get_future().wait();
    PROPSHEETUI_INFO oInfo = Info(PROPSHEETUI_REASON_INIT);
    const auto tStart = std::chrono::steady_clock::now();
    m_poPlugin->DocumentPropertySheets(&oInfo, 0);
    // 31 waits of 1 millisecond give the lower bound. There is no upper bound, since a wait may
    // last longer than asked. EXPECT lets the test go on after a failure, so the thread below is
    // still released and joined.
    EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(31));
    oDone.set_value();
    // A std::thread that is destroyed without being joined ends the process, so this must be
    // reached on the normal path.
    oInstaller.join();
    EXPECT_EQ(oInfo.Result, 0u);
    // The deletion of the core driver's page serves as the sign that opening continued once the
    // waits were used up.
    EXPECT_EQ(SheetCalls().size(), 1u) << "the sheet went on after the waits";
}

// The printer's state says that the first phase has started, but no thread holds the lock, so
// there is nothing to wait for.
TEST_F(PropertySheetTest, InitWaitsForNoFirstPhaseThatNoInstallationRuns)
{
    // A first phase whose installation ended part way moves no further: an
    // hour's waits would end the test by its time limit.
    Seed("Phase1Started");
    // 3,600,000 / 31 gives 116,129 milliseconds a wait, and 31 of them come to just under an hour.
    VelkorUI::SetInstallationWaitForTesting(3600 * 1000 / 31);
    PROPSHEETUI_INFO oInfo = Info(PROPSHEETUI_REASON_INIT);
    m_poPlugin->DocumentPropertySheets(&oInfo, 0);
    VelkorUI::SetInstallationWaitForTesting(1);
    EXPECT_EQ(oInfo.Result, 0u);
    // The same sign as in the test before: one page deleted means that the sheet did open.
    EXPECT_EQ(SheetCalls().size(), 1u) << "the sheet went on at once";
}

// The PCL XL printer comes first and must succeed, which shows that the later refusal is due to
// the language and not to the set-up.
TEST_F(PropertySheetTest, DeviceInitOfADriverWithoutPdlShowsNoPages)
{
    Seed("yes");
    PROPSHEETUI_INFO oShown = Info(PROPSHEETUI_REASON_INIT);
    EXPECT_EQ(m_poPlugin->DevicePropertySheets(&oShown, 0), S_OK) << "a PCL XL driver";
    // Called by hand so that a second printer can be seeded within one test.
    TearDown();
    // TearDown does not clear the pointers. If the second Seed ended early, the final TearDown
    // would release the old plug-in and close the old handle again.
    m_poPlugin = nullptr;
    m_hPrinter = nullptr;
    // The language is part of the printer's name, so this is a different printer and the
    // capabilities kept for the first do not apply.
    Seed("yes", "none");
    PROPSHEETUI_INFO oInfo = Info(PROPSHEETUI_REASON_INIT);
    EXPECT_EQ(m_poPlugin->DevicePropertySheets(&oInfo, 0), E_FAIL);
    // Result is set to 0 although the request failed: the failure arose after the request had
    // passed its first checks.
    EXPECT_EQ(oInfo.Result, 0u);
}

// Goes through the four combinations of shared and published. Only with both may the loaded papers
// appear in the directory value; otherwise the default paper is expected.
TEST_F(PropertySheetTest,
       OpeningTheDeviceSheetPublishesTheLoadedPapersOnlyOfASharedPublishedPrinter)
{
    Seed("yes");
    // The printer's caches: Letter and A4 among its papers, A5 on plain
    // paper and Letter on labels loaded in its trays.
    const std::u16string sLoaded(u"A5, Plain\0Letter, Labels\0\0", 26);
    // The lengths are given because the texts contain zeros, at which a plain string would end.
    // The loaded list counts 9 + 1 + 14 + 1 + 1 = 26 characters. The default depends on the
    // system's paper sizes, so the test holds under either setting.
    const std::u16string sDefault = OperatingSystem().UseEnglishPaperSizes()
                                        ? std::u16string(u"Letter\0\0", 8)
                                        : std::u16string(u"A4\0\0", 4);
    {
        // The writer goes out of scope before a sheet opens, so what the sheet shows must come
        // from the caches written here.
        MSDeviceCapabilities oWriter;
        oWriter.Initialize(m_hPrinter, nullptr, false, false, 0, 0, false);
        oWriter.SetGroupBuffer(DCG_PAPERS, std::make_unique<ByteBuffer>(devcapstest::MakePapers(
                                               {{1, 2159, 2794, 6430, 25001, u"Letter"},
                                                {9, 2100, 2970, 6436, 25001, u"A4"},
                                                {11, 1480, 2100, 6435, 25001, u"A5"}})));
        // The order of the pairs is that of the trays and must match the order in the expected
        // list.
        oWriter.SetGroupBuffer(DCG_MEDIA_READY,
                               std::make_unique<ByteBuffer>(devcapstest::MakeMediaReady(
                                   {{u"A5", u"Plain"}, {u"Letter", u"Labels"}})));
        // If nothing was written, every row would show the default paper and the last one would
        // fail for a misleading reason.
        ASSERT_TRUE(oWriter.WriteChangedCaches());
    }
    const struct
    {
        const char* pszPrinter;
        bool fShared;
        bool fPublished;
        // A reference to one of the two strings above, which live longer than the table.
        const std::u16string& sExpected;
    } aoCases[] = {
        {"neither shared nor published", false, false, sDefault},
        {"shared, not published", true, false, sDefault},
        {"published, not shared", false, true, sDefault},
        {"shared and published", true, true, sLoaded},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszPrinter);
        {
            // The structure filled by GetPrinterInfo is used until SetPrinter has returned, so the
            // object stays in scope for both.
            Printer oPrinter(m_hPrinter);
            auto* poInfo = reinterpret_cast<platform::PRINTER_INFO_2W*>(oPrinter.GetPrinterInfo(2));
            ASSERT_NE(poInfo, nullptr);
            // Changes the sharing bit alone and leaves the printer's other attributes as they are.
            poInfo->Attributes = o.fShared
                                     ? poInfo->Attributes | platform::PRINTER_ATTRIBUTE_SHARED
                                     : poInfo->Attributes & ~platform::PRINTER_ATTRIBUTE_SHARED;
            ASSERT_EQ(platform::SetPrinter(m_hPrinter, 2, reinterpret_cast<BYTE*>(poInfo), 0), 0u);
        }
        // Level 7 carries the directory action; no object identifier is given.
        platform::PRINTER_INFO_7W oPublish{
            nullptr, o.fPublished ? platform::DSPRINT_PUBLISH : platform::DSPRINT_UNPUBLISH};
        ASSERT_EQ(platform::SetPrinter(m_hPrinter, 7, reinterpret_cast<BYTE*>(&oPublish), 0), 0u);
        // Empties the value before each row, so that a list left by the row before cannot pass for
        // a new one. The two bytes are a single terminator, an empty list.
        ASSERT_EQ(platform::SetPrinterDataEx(m_hPrinter, u"DsDriver", u"printMediaReady",
                                             REG_MULTI_SZ, reinterpret_cast<const BYTE*>(u"\0"), 2),
                  0u);

        // A plug-in of its own: what an earlier sheet kept is not used.
        m_poPlugin->Release();
        m_poPlugin = CreatePlugin();
        PROPSHEETUI_INFO oInfo = Info(PROPSHEETUI_REASON_INIT);
        ASSERT_EQ(m_poPlugin->DevicePropertySheets(&oInfo, 0), S_OK);

        // 4096 bytes are far more than the longest list expected, 26 characters or 52 bytes.
        std::vector<BYTE> vb(4096);
        DWORD dwType = 0;
        DWORD cb = 0;
        ASSERT_EQ(platform::GetPrinterDataEx(m_hPrinter, u"DsDriver", u"printMediaReady", &dwType,
                                             vb.data(), static_cast<DWORD>(vb.size()), &cb),
                  0u);
        EXPECT_EQ(dwType, static_cast<DWORD>(REG_MULTI_SZ));
        // The size comes back in bytes, so it is halved. Building the string from the length and
        // not from a terminator means that the zeros inside and at the end are compared too.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(vb.data()), cb / 2),
                  o.sExpected);
        // Closes the sheet in the same row, before the next one changes the printer again.
        PROPSHEETUI_INFO oDestroy = Info(PROPSHEETUI_REASON_DESTROY);
        m_poPlugin->DevicePropertySheets(&oDestroy, 0);
    }
}

/// The directory action of the printer's level 7.
DWORD PublishAction(HANDLE hPrinter)
{
    // The size is asked for first, as for level 8 in Seed.
    DWORD cb = 0;
    platform::GetPrinter(hPrinter, 7, nullptr, 0, &cb);
    std::vector<BYTE> vb(cb);
    // A failed read gives 0, which equals neither of the actions that the test expects.
    if (platform::GetPrinter(hPrinter, 7, vb.data(), cb, &cb) != 0)
        return 0;
    return reinterpret_cast<const platform::PRINTER_INFO_7W*>(vb.data())->dwAction;
}

// Sets the action to PUBLISH and looks for UPDATE after the sheet has closed. The rows vary who
// calls and in which execution context; a plain user's call changes the action only in the
// spooler.
TEST_F(PropertySheetTest, ClosingTheDeviceSheetRepublishesOnlyForAnAdministratorOrTheSpooler)
{
    Seed("yes");
    const struct
    {
        const char* pszWho;
        DWORD dwContext;
        bool fAdministrator;
        DWORD dwAction;  ///< the directory action after the sheet closed
    } aoCases[] = {
        {"a user in an application", platform::PRINT_EXECUTION_CONTEXT_APPLICATION, false,
         platform::DSPRINT_PUBLISH},
        {"an administrator in an application", platform::PRINT_EXECUTION_CONTEXT_APPLICATION, true,
         platform::DSPRINT_UPDATE},
        {"a user's client in the spooler", platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE, false,
         platform::DSPRINT_UPDATE},
    };
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszWho);
        platform::PRINTER_INFO_7W oPublish{nullptr, platform::DSPRINT_PUBLISH};
        // Restores the starting action, since an earlier row may have left UPDATE behind.
        ASSERT_EQ(platform::SetPrinter(m_hPrinter, 7, reinterpret_cast<BYTE*>(&oPublish), 0), 0u);
        platform::TokenInfo oToken = platform::MakeLocalUserToken(u"sheetuser", 1310);
        // Membership of the built-in administrators group is all that separates the two
        // application rows.
        if (o.fAdministrator)
            oToken.vsGroupSids.emplace_back(platform::SID_BUILTIN_ADMINISTRATORS);
        // Lasts to the end of the loop's body, so every row starts from the normal context again.
        const platform::ScopedPrintExecutionContext oContext(o.dwContext);
        const HANDLE hToken = platform::CreateTokenHandle(oToken);
        // From here the thread acts as the test's user, so a failure to set the token would make
        // the row meaningless.
        ASSERT_TRUE(platform::SetThreadToken(hToken));
        PROPSHEETUI_INFO oDestroy = Info(PROPSHEETUI_REASON_DESTROY);
        // The result is kept and checked after the token has been removed; an ASSERT here could
        // leave the thread running as that user.
        const HRESULT hr = m_poPlugin->DevicePropertySheets(&oDestroy, 0);
        // Reverting comes before the token is closed and before the action is read back with the
        // process's own rights.
        platform::RevertToSelf();
        platform::CloseTokenHandle(hToken);
        EXPECT_EQ(hr, S_OK);
        // The request succeeds in every row, so the action alone shows whether the printer was
        // republished.
        EXPECT_EQ(PublishAction(m_hPrinter), o.dwAction);
    }
}

}  // namespace
