// Tests of the start of a document: the refusal rules with the job's state in
// the print system, the hidden job names and their running index, and what
// STARTDOC leaves for the renderer and the print system, and the sweep of a
// remote-application session once per session.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/layout/layoutfeaturemanager.h"
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"
#include "complugins/userpreferences/jobpasscodeattributes.h"
#include "complugins/userpreferences/passcodestore.h"
#include "complugins/userpreferences/secretscan_testsupport.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "complugins/verticalfeatures/clientjobdataverticalfeature.h"
#include "complugins/workflow/workflowobject.h"
#include "environment/application.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/core/eventcounters.h"
#include "platform/core/text.h"
#include "platform/gdi/gdi.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/process/process.h"
#include "platform/testing/printsystemseed.h"
#include "qdcoredrv/renderer.h"
#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using velkoruitest::CreatePlugin;

/// Printers of a PCL driver ("Pcl") and of a driver whose jobs go the shared
/// path ("Shared"), with the core driver's renderer keeping the job items;
/// "Bound" (PCL) and "Bound Xps" (a driver of the XPS pipeline whose jobs go
/// the shared path) take their document events from the print system's
/// device contexts through the core driver, bound to the workflow library.
class DocumentStartTest : public velkoruitest::DocumentEventFixture
{
protected:
    void SetUp() override
    {
        m_dwOpenAccess = platform::PRINTER_ALL_ACCESS;
        static HMODULE s_hCoreDriver = platform::LoadLibrary(u"qdcoredrv.dll");
        ASSERT_NE(s_hCoreDriver, nullptr) << platform::GetLastLoadErrorText();
        auto fnInstall = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
            platform::GetProcAddress(s_hCoreDriver, kQdCoreDriverInstallRenderer));
        ASSERT_EQ(fnInstall(u"Start Driver", 0), S_OK);
        ASSERT_EQ(fnInstall(u"Shared Driver", 0), S_OK);
        ASSERT_EQ(fnInstall(u"Bound Driver", 0), S_OK);
        ASSERT_EQ(fnInstall(u"Bound Xps Driver", 0), S_OK);
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Start Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
[driver "Shared Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
[port "Local Port" "FILE:"]
[printer "Pcl"]
"Driver"="Start Driver"
"Port"="FILE:"
[printerdata "Pcl" "PrinterDriverData"]
"vPDL"="pclxl"
"vInstallCompleted"="yes"
[driver "Bound Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[printer "Bound"]
"Driver"="Bound Driver"
"Port"="FILE:"
[printerdata "Bound" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vPDL"="pclxl"
"vInstallCompleted"="yes"
[driver "Bound Xps Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[printer "Bound Xps"]
"Driver"="Bound Xps Driver"
"Port"="FILE:"
[printerdata "Bound Xps" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vPDL"="xps"
"vBaseDriverCaps"=hex:08,00,00,00,00,00,00,00
"vInstallCompleted"="yes"
[printer "Shared"]
"Driver"="Shared Driver"
"Port"="FILE:"
[printerdata "Shared" "PrinterDriverData"]
"vPDL"="xps"
"vInstallCompleted"="yes"
)",
                                            sError),
                  0u)
            << sError;
        m_poPlugin = CreatePlugin();
    }
    static DWORD StartJob(HANDLE hPrinter, const char16_t* pszDatatype)
    {
        DWORD dwJob = 0;
        EXPECT_EQ(platform::StartDocPrinter(hPrinter, u"report", pszDatatype, &dwJob), 0u);
        return dwJob;
    }
    static bool JobExists(HANDLE hPrinter, DWORD dwJob)
    {
        DWORD cbNeeded = 0;
        platform::GetJob(hPrinter, dwJob, 1, nullptr, 0, &cbNeeded);
        return cbNeeded != 0;
    }
    /// Sends STARTDOC with `oInfo` as the document's information; the
    /// event's answer, or -99 when the call failed.
    int StartDoc(HANDLE hPrinter, HDC hdc, platform::DOCINFOW& oInfo)
    {
        platform::DOCINFOW* poInfo = &oInfo;
        int iResult = -99;
        EXPECT_EQ(m_poPlugin->DocumentEvent(hPrinter, hdc, platform::DOCUMENTEVENT_STARTDOC,
                                            sizeof(void*), &poInfo, 0, nullptr, &iResult),
                  S_OK);
        return iResult;
    }
    /// Writes device setting 822 (the printer hides job names).
    static void HideJobNames(const char16_t* pszPrinter, bool fHide)
    {
        Printer oPrinter(pszPrinter, true);
        DeviceSettingsManager oSettings(oPrinter);
        oSettings.GetAttributeBytesIndexedListRef().SetAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DEVICE_HIDE_JOB_NAME),
            AttributeBytesBooleanValue(fHide));
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }
};

/// The print system's side of one device context whose document events the
/// plug-in object takes, sent in the print system's order: the context's
/// creation with the application's DEVMODE (the context keeps a copy of the
/// DEVMODE the plug-in hands out, which the plug-in frees at CREATEDCPOST),
/// documents started and ended or abandoned, the context's deletion.
class EventContext
{
public:
    EventContext(VelkorUI& roPlugin, HANDLE hPrinter, const char16_t* pszPrinter, HANDLE hdc)
        : m_roPlugin(roPlugin), m_hPrinter(hPrinter), m_pszPrinter(pszPrinter), m_hdc(hdc)
    {
    }
    /// CREATEDCPRE and CREATEDCPOST; false when no DEVMODE was handed out.
    bool Create(DEVMODEW* poApplication)
    {
        platform::DOCEVENT_CREATEDCPRE oRecord{nullptr, m_pszPrinter, poApplication, FALSE};
        DEVMODEW* poOut = nullptr;
        if (Send(platform::DOCUMENTEVENT_CREATEDCPRE, sizeof oRecord, &oRecord, sizeof(void*),
                 &poOut) != 1 ||
            poOut == nullptr)
            return false;
        const auto* pb = reinterpret_cast<const BYTE*>(poOut);
        m_oDevmode.assign(pb, pb + poOut->dmSize + poOut->dmDriverExtra);
        Send(platform::DOCUMENTEVENT_CREATEDCPOST, sizeof(void*), &poOut, 0, nullptr);
        return true;
    }
    /// STARTDOC, the job in the print system, STARTDOCPOST; the job id.
    DWORD StartDocument(const char16_t* pszOutput)
    {
        platform::DOCINFOW oInfo{sizeof oInfo, u"report", pszOutput, nullptr, 0};
        platform::DOCINFOW* poInfo = &oInfo;
        Send(platform::DOCUMENTEVENT_STARTDOC, sizeof(void*), &poInfo, 0, nullptr);
        DWORD dwJob = 0;
        EXPECT_EQ(platform::StartDocPrinter(m_hPrinter, u"report", nullptr, &dwJob), 0u);
        Send(platform::DOCUMENTEVENT_STARTDOCPOST, sizeof dwJob, &dwJob, 0, nullptr);
        return dwJob;
    }
    /// ENDDOC, the job's end in the print system, ENDDOCPOST.
    void EndDocument(DWORD dwJob)
    {
        Send(platform::DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr);
        platform::EndDocPrinter(m_hPrinter, dwJob, 1);
        Send(platform::DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
    }
    void AbortDocument(DWORD dwJob)
    {
        Send(platform::DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
        platform::SetJob(m_hPrinter, dwJob, 0, nullptr, platform::JOB_CONTROL_DELETE);
    }
    void Delete() { Send(platform::DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr); }
    /// The DEVMODE the context works with.
    const ByteBuffer& GetDevmode() const { return m_oDevmode; }

private:
    int Send(int iEvent, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut)
    {
        int iResult = -99;
        EXPECT_EQ(
            m_roPlugin.DocumentEvent(m_hPrinter, m_hdc, iEvent, cbIn, pvIn, cbOut, pvOut, &iResult),
            S_OK)
            << iEvent;
        return iResult;
    }

    VelkorUI& m_roPlugin;
    HANDLE m_hPrinter;
    const char16_t* m_pszPrinter;
    HANDLE m_hdc;
    ByteBuffer m_oDevmode;
};

/// Makes every printer of the fixture take secure-print jobs only.
void MakeSecurePrintOnly(const char16_t* pszPrinter)
{
    Printer oPrinter(pszPrinter, true);
    DeviceSettingsManager oSettings(oPrinter);
    oSettings.GetAttributeBytesIndexedListRef().SetAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DEVICE_SECURE_PRINT_ONLY),
        AttributeBytesOptionValue(AttributeBytesValueId(
            DataModelIds::VAL_SECURE_PRINT_ONLY_ENABLED)));  // secure-print-only
    ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
}

}  // namespace

TEST_F(DocumentStartTest, ARefusedJobIsDeletedOrSentNowhereByItsKind)
{
    static const struct
    {
        const char* pszCase;
        const char16_t* pszPrinter;
        const char16_t* pszDatatype;
        bool fJobLeft;
        DWORD dwItem4;
        DWORD dwItem5;
        const char16_t* pszItem6;
    } s_aCases[] = {
        {"EMF job", u"Pcl", u"NT EMF 1.008", false, 1, 0, u""},
        {"EMF job on the shared path", u"Shared", u"NT EMF 1.008", false, 1, 0, u""},
        {"driver on the shared path", u"Shared", u"RAW", false, 0, 0, u""},
        {"other job", u"Pcl", u"RAW", true, 0, 1, u"NUL"},
    };
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszCase);
        HANDLE hPrinter = Open(o.pszPrinter);
        HDC hdc = Context(o.pszPrinter);
        const DWORD dwJob = StartJob(hPrinter, o.pszDatatype);
        ASSERT_NE(dwJob, 0u);
        m_poPlugin->DeleteJobOnFailure(hPrinter, hdc, dwJob);
        EXPECT_TRUE(m_poPlugin->IsJobRefused());
        EXPECT_EQ(JobExists(hPrinter, dwJob), o.fJobLeft);
        VirtualizedPDevJobDataMgr oItems(hdc, hPrinter);
        DWORD dw4 = 0;
        DWORD dw5 = 0;
        CVString s6;
        oItems.GetJobDataDword(DocumentJobItem::kDeletedEmfJob, dw4);
        oItems.GetJobDataDword(DocumentJobItem::kOutputToPort, dw5);
        oItems.GetJobDataString(DocumentJobItem::kOutputPort, s6);
        EXPECT_EQ(dw4, o.dwItem4);
        EXPECT_EQ(dw5, o.dwItem5);
        EXPECT_EQ(std::u16string(s6.GetView()), o.pszItem6);
        oItems.RemoveJobEntry();
    }
}

TEST_F(DocumentStartTest, HiddenJobNamesCountToNineHundredNinetyNineAndStartAgain)
{
    HANDLE hPrinter = Open(u"Pcl");
    EXPECT_EQ(VelkorUI::MakeHiddenJobName(hPrinter, CVString(u"salaries.xlsx")),
              CVString(u"salaries.xlsx"))
        << "names shown";
    HideJobNames(u"Pcl", true);
    CVString sUser;
    ASSERT_TRUE(User::GetCurrentUserName(sUser));
    const User oUser{CVString(u"PrinterDriver")};
    const CVString sSubKey(u"UserPreferenceVerticalFeature");
    EXPECT_EQ(VelkorUI::MakeHiddenJobName(hPrinter, CVString(u"a")), sUser + CVString(u"001"))
        << "the index starts at 1";
    ASSERT_TRUE(
        oUser.StoreUserDataLongInRegistry(sSubKey, CVString(u"JobIndex"), false, 999, false));
    EXPECT_EQ(VelkorUI::MakeHiddenJobName(hPrinter, CVString(u"a")), sUser + CVString(u"999"));
    EXPECT_EQ(oUser.GetUserDataLongFromRegistry(sSubKey, CVString(u"JobIndex"), 0, false), 1000);
    EXPECT_EQ(VelkorUI::MakeHiddenJobName(hPrinter, CVString(u"a")), sUser + CVString(u"001"));

    // The job takes the name in the print system.
    const DWORD dwJob = StartJob(hPrinter, u"RAW");
    EXPECT_TRUE(VelkorUI::RenameJobInSpooler(dwJob, hPrinter, CVString(u"hidden")));
    DWORD cbNeeded = 0;
    platform::GetJob(hPrinter, dwJob, 1, nullptr, 0, &cbNeeded);
    std::vector<BYTE> vb(cbNeeded);
    ASSERT_EQ(platform::GetJob(hPrinter, dwJob, 1, vb.data(), cbNeeded, &cbNeeded), 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const platform::JOB_INFO_1W*>(vb.data())->pDocument),
              u"hidden");
}

TEST_F(DocumentStartTest, StartDocHidesTheNameTagsTheJobAndKeepsAFileOutput)
{
    HANDLE hPrinter = Open(u"Pcl");
    HDC hdc = Context(u"Pcl");
    HideJobNames(u"Pcl", true);
    platform::DOCINFOW oInfo{sizeof oInfo, u"salaries.xlsx", u"C:\\out\\job.ps", nullptr, 0};
    EXPECT_EQ(StartDoc(hPrinter, hdc, oInfo), 1);
    EXPECT_EQ(oInfo.lpszDocName, nullptr) << "the printer hides job names";
    VirtualizedPDevJobDataMgr oItems(hdc, hPrinter);
    DWORD dwState = 0;
    EXPECT_TRUE(oItems.GetJobDataDword(DocumentJobItem::kWatermarkState, dwState));
    EXPECT_EQ(dwState, DocumentJobItem::kJobRunning);
    CVString sOutput;
    oItems.GetJobDataString(DocumentJobItem::kOutputFile, sOutput);
    EXPECT_EQ(sOutput, CVString(u"C:\\out\\job.ps"));

    // A port is no file.
    HDC hdcPort = Context(u"Pcl");
    oInfo.lpszOutput = u"file:";
    StartDoc(hPrinter, hdcPort, oInfo);
    CVString sPort;
    VirtualizedPDevJobDataMgr(hdcPort, hPrinter)
        .GetJobDataString(DocumentJobItem::kOutputFile, sPort);
    EXPECT_TRUE(sPort.IsEmpty());
}

TEST_F(DocumentStartTest, TheJobTrackerGetsItsArgumentsAsTheyStand)
{
    HANDLE hPrinter = Open(u"Pcl");
    const CVString sTracker =
        PrintDriver().GetDriverFiles(hPrinter, PrintDriver::FILE_TRACKER, CVString());
    ASSERT_FALSE(sTracker.IsEmpty());
    // A quote and blanks in the document name, an empty argument, and the
    // window handle with its one closing quote.
    const std::vector<std::u16string> vsArguments = {std::u16string(sTracker.GetView()),
                                                     u"Pcl",
                                                     u"report \"Q3\" final.xlsx",
                                                     u"",
                                                     u"10.1.2.3",
                                                     u"1234\""};
    const std::u16string sFolder = platform::GetTempPath();
    platform::PROCESS_INFORMATION oInformation{};
    ASSERT_TRUE(platform::SpawnProcess(std::u16string(sTracker.GetView()), vsArguments,
                                       sFolder.c_str(), oInformation));
    EXPECT_EQ(platform::WaitForProcess(oInformation.hProcess, 10000), 0u);
    DWORD dwExit = 1;
    EXPECT_TRUE(platform::GetExitCodeProcess(oInformation.hProcess, dwExit));
    EXPECT_EQ(dwExit, 0u);
    platform::CloseProcessHandle(oInformation.hThread);
    platform::CloseProcessHandle(oInformation.hProcess);
    std::filesystem::path oFolder;
    ASSERT_EQ(platform::MapWindowsPath(sFolder, oFolder), 0);
    std::ifstream oIn(oFolder / "qdtracker-arguments.txt");
    std::vector<std::string> vsLines;
    for (std::string s; std::getline(oIn, s);)
        vsLines.push_back(s);
    EXPECT_EQ(vsLines, std::vector<std::string>(
                           {"Pcl", "report \"Q3\" final.xlsx", "", "10.1.2.3", "1234\""}));
    EXPECT_FALSE(
        platform::SpawnProcess(u"C:\\no\\such\\tracker.exe", vsArguments, nullptr, oInformation));
}

TEST_F(DocumentStartTest, ARemoteApplicationSessionSweepsOncePerSession)
{
    HANDLE hPrinter = Open(u"Pcl");
    const CVString sBase = User::GetUserBasePathFromRegistry(true);
    const CVString sGoneKey(u"Printer Of An Earlier Session");
    RegistryKey oRoot(HKEY_CURRENT_USER, false);
    const struct
    {
        WORD wProtocol;  ///< of the process's session (1): 0 console, 1 ICA, 2 RDP
        LONG lStored;    ///< "GC_TS_Session" before the job; -2 for none
        bool fSwept;
        LONG lAfter;
    } aCases[] = {
        {1, -2, true, 1}, {1, 7, true, 1}, {1, 1, false, 1}, {0, 7, false, 7}, {2, 7, false, 7},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(testing::Message() << oCase.wProtocol << " " << oCase.lStored);
        platform::SessionInfo oSession;
        oSession.dwSessionId = 1;
        oSession.dwState = platform::WTS_ACTIVE;
        oSession.wClientProtocol = oCase.wProtocol;
        platform::SetSessions({oSession});
        {
            // The earlier session's printer, recorded by an earlier sweep.
            RegistryKey oBase = RegistryKey::CreateRegistryKey(oRoot, sBase, 0xF003F, false);
            oBase.DeleteValue(u"GC_TS_Session");
            if (oCase.lStored != -2)
                oBase.SetLongValue(u"GC_TS_Session", oCase.lStored);
            oBase.SetStringValue(u"GC_Printers", sGoneKey);
            RegistryKey::CreateRegistryKey(oBase, sGoneKey, 0xF003F, false);
        }
        HDC hdc = Context(u"Pcl");
        platform::DOCINFOW oInfo{sizeof oInfo, u"report", nullptr, nullptr, 0};
        EXPECT_EQ(StartDoc(hPrinter, hdc, oInfo), 1);
        platform::ResetSessions();
        RegistryKey oBase(nullptr, false);
        ASSERT_TRUE(RegistryKey::OpenRegistryKey(oBase, oRoot, sBase, platform::KEY_READ));
        RegistryKey oGone(nullptr, false);
        EXPECT_NE(RegistryKey::OpenRegistryKey(oGone, oBase, sGoneKey, platform::KEY_READ),
                  oCase.fSwept);
        EXPECT_EQ(oBase.GetLongValue(u"GC_TS_Session", -2), oCase.lAfter);
    }
}

TEST_F(DocumentStartTest, TheStartOfADocumentMakesTheJobsFeatureManagerOnACopyOfItsDevmode)
{
    WorkflowObject::SetLibraryFolderForTesting(CVString(platform::GetLibraryFolder().u16string()));
    HANDLE hPrinter = Open(u"Bound");
    HDC hdc = Context(u"Bound");
    // The job's DEVMODE as device-context creation leaves it for the job.
    DEVMODEW oJob{};
    oJob.dmSize = sizeof oJob;
    oJob.dmFields = 0x1;  // DM_ORIENTATION
    oJob.dmOrientation = 2;
    VirtualizedPDevJobDataMgr(hdc, hPrinter)
        .SetJobDataBlock(DocumentJobItem::kJobDevmode,
                         ByteBuffer(reinterpret_cast<const BYTE*>(&oJob), sizeof oJob));
    for (const int iEvent :
         {platform::DOCUMENTEVENT_STARTDOC, platform::DOCUMENTEVENT_STARTDOCPOST})
    {
        SCOPED_TRACE(iEvent);
        WorkflowObjectWithReusableDataModel oHolder;
        ASSERT_TRUE(oHolder.BindToPrinter(hPrinter));
        DWORD dwJob = 0;
        platform::DOCINFOW oInfo{sizeof oInfo, u"report", nullptr, nullptr, 0};
        platform::DOCINFOW* poInfo = &oInfo;
        EXPECT_EQ(
            iEvent == platform::DOCUMENTEVENT_STARTDOC
                ? m_poPlugin->OnStartDoc(oHolder, hPrinter, hdc, sizeof(void*), &poInfo, 0, nullptr)
                : m_poPlugin->OnStartDocPost(oHolder, hPrinter, hdc, sizeof dwJob, &dwJob, 0,
                                             nullptr),
            platform::DOCUMENTEVENT_SUCCESS);
        // The manager works on the holder's own copy, which lives as long
        // as the manager, not on the job data read during the event.
        ASSERT_NE(oHolder.GetMsFeatureManager(), nullptr);
        const DEVMODEW* poWorked = oHolder.GetVDevmode().GetPublicDevmode();
        ASSERT_NE(poWorked, nullptr);
        EXPECT_EQ(poWorked->dmOrientation, 2);
        if (iEvent == platform::DOCUMENTEVENT_STARTDOCPOST)
        {
            ASSERT_NE(oHolder.GetLayoutFeatureManager(), nullptr);
            EXPECT_TRUE(oHolder.GetLayoutFeatureManager()->IsInitialized());
            EXPECT_NE(oHolder.GetApplicationFeatureServicesPtr(), nullptr);
        }
    }
    WorkflowObject::SetLibraryFolderForTesting(CVString());
}

TEST_F(DocumentStartTest, EveryDocumentOnAContextPrintsWithTheContextsDevmode)
{
    WorkflowObject::SetLibraryFolderForTesting(CVString(platform::GetLibraryFolder().u16string()));
    HANDLE hPrinter = Open(u"Bound Xps");
    const HANDLE hdc = reinterpret_cast<HANDLE>(std::uintptr_t{0x7A10});
    EventContext oContext(*m_poPlugin, hPrinter, u"Bound Xps", hdc);
    // The application's settings: landscape.
    DEVMODEW oApplication{};
    oApplication.dmSize = sizeof oApplication;
    oApplication.dmFields = 0x1;  // DM_ORIENTATION
    oApplication.dmOrientation = 2;
    ASSERT_TRUE(oContext.Create(&oApplication));
    ASSERT_GE(oContext.GetDevmode().size(), sizeof(DEVMODEW));
    ASSERT_EQ(reinterpret_cast<const DEVMODEW*>(oContext.GetDevmode().data())->dmOrientation, 2);
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    ASSERT_FALSE(oJobData.IsGdiPath());

    // The first document goes to a file, the second to the printer's port;
    // each starts with the context's DEVMODE and none keeps the items of the
    // one before.
    const struct
    {
        const char16_t* pszOutput;
        bool fToFile;
    } aoDocuments[] = {{u"C:\\Users\\Public\\report.prn", true}, {nullptr, false}};
    for (const auto& oDocument : aoDocuments)
    {
        SCOPED_TRACE(oDocument.fToFile ? "to a file" : "to the port");
        const DWORD dwJob = oContext.StartDocument(oDocument.pszOutput);
        ByteBuffer oBlock;
        oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oBlock);
        EXPECT_EQ(oBlock, oContext.GetDevmode()) << "the job's DEVMODE at its start";
        CVString sOutput;
        oJobData.GetJobDataString(DocumentJobItem::kOutputFile, sOutput);
        EXPECT_EQ(!sOutput.IsEmpty(), oDocument.fToFile);
        oContext.EndDocument(dwJob);

        // After the end: the DEVMODE stays, the job's own items go, and the
        // ended state stays for the renderer.
        oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oBlock);
        EXPECT_EQ(oBlock, oContext.GetDevmode()) << "the context's DEVMODE after the job";
        oJobData.GetJobDataString(DocumentJobItem::kOutputFile, sOutput);
        EXPECT_TRUE(sOutput.IsEmpty());
        DWORD dwState = 0;
        oJobData.GetJobDataDword(DocumentJobItem::kWatermarkState, dwState);
        EXPECT_EQ(dwState, DocumentJobItem::kJobEnded);
    }

    // An abandoned document leaves the DEVMODE too; the context's deletion
    // takes it.
    oContext.AbortDocument(oContext.StartDocument(nullptr));
    ByteBuffer oBlock;
    oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oBlock);
    EXPECT_EQ(oBlock, oContext.GetDevmode()) << "after an abandoned document";
    oContext.Delete();
    oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oBlock);
    EXPECT_TRUE(oBlock.empty()) << "after the context was deleted";
    WorkflowObject::SetLibraryFolderForTesting(CVString());
}

TEST_F(DocumentStartTest, ThePhotoPrintingWizardsDevmodeTurnsOnTheCoreDriversAdvancedPrinting)
{
    WorkflowObject::SetLibraryFolderForTesting(CVString(platform::GetLibraryFolder().u16string()));
    HANDLE hPrinter = Open(u"Bound");
    const LONG lSize = platform::DocumentProperties(hPrinter, u"Bound", nullptr, 0, nullptr, 0, 0);
    ASSERT_GT(lSize, 220);
    std::vector<BYTE> vbDefault(static_cast<std::size_t>(lSize));
    ASSERT_GT(platform::DocumentProperties(
                  hPrinter, u"Bound", reinterpret_cast<DEVMODEW*>(vbDefault.data()),
                  static_cast<DWORD>(lSize), nullptr, 0, platform::DM_OUT_BUFFER),
              0);
    const struct
    {
        bool fWizardLoaded;
        DWORD dwMark;  ///< the DEVMODE's photo-wizard entry
        DWORD dwAdvancedAfter;
        const char* pszWhy;
    } aoCases[] = {
        {true, 1, 1, "the wizard prints with its marked DEVMODE"},
        {false, 1, 0, "a marked DEVMODE from another application"},
        {true, 0, 0, "the wizard with an unmarked DEVMODE"},
    };
    const HANDLE hdc = reinterpret_cast<HANDLE>(std::uintptr_t{0x7A20});
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszWhy);
        // The application's DEVMODE: the printer's own, advanced printing off.
        std::vector<BYTE> vb = vbDefault;
        auto* poApplication = reinterpret_cast<DEVMODEW*>(vb.data());
        MsDevmodeUsingReverseEngineering(hPrinter, poApplication, static_cast<DWORD>(vb.size()))
            .SetMsFeatureValue(MsFeatureKey::kAdvancedPrinting, 0, false);
        VDevmode oMarked;
        ASSERT_TRUE(oMarked.AttachToDevmode(poApplication, static_cast<DWORD>(vb.size()), true));
        ASSERT_TRUE(oMarked.SetAttributeDword(PrivateDevmodeBlock::kPhotoWizardFlag, oCase.dwMark));
        Application::HostContext oHost;
        oHost.fUsesPhotoWizard = oCase.fWizardLoaded;
        Application::SetHostContext(oHost);
        EventContext oContext(*m_poPlugin, hPrinter, u"Bound", hdc);
        ASSERT_TRUE(oContext.Create(poApplication));
        std::vector<BYTE> vbOut(oContext.GetDevmode().begin(), oContext.GetDevmode().end());
        EXPECT_EQ(
            MsDevmodeUsingReverseEngineering(hPrinter, reinterpret_cast<DEVMODEW*>(vbOut.data()),
                                             static_cast<DWORD>(vbOut.size()))
                .GetMsFeatureValue(MsFeatureKey::kAdvancedPrinting, false),
            oCase.dwAdvancedAfter);
        oContext.Delete();
    }
    Application::ClearHostContext();
    WorkflowObject::SetLibraryFolderForTesting(CVString());
}

TEST_F(DocumentStartTest, AMergedDevmodeShortOfThePublicPartIsNeverHandedOut)
{
    // An application's DEVMODE whose dmSize ends inside the public part, even
    // before its own size fields: the core driver does not take it, and the
    // merge's copy keeps that dmSize. Such a DEVMODE is no whole DEVMODE of the
    // driver (and CREATEDCPOST would never free it): none is handed out, or
    // a whole one.
    WorkflowObject::SetLibraryFolderForTesting(CVString(platform::GetLibraryFolder().u16string()));
    for (const char16_t* pszPrinter : {u"Bound", u"Bound Xps"})
        for (const WORD wSize : {WORD{69}, WORD{150}})
        {
            SCOPED_TRACE(testing::Message()
                         << CVString(pszPrinter).ToUtf8() << ", dmSize " << wSize);
            HANDLE hPrinter = Open(pszPrinter);
            EventContext oContext(*m_poPlugin, hPrinter, pszPrinter,
                                  reinterpret_cast<HANDLE>(std::uintptr_t{0x7A20}));
            DEVMODEW oApplication{};
            oApplication.dmSize = wSize;
            if (oContext.Create(&oApplication))
            {
                EXPECT_GE(reinterpret_cast<const DEVMODEW*>(oContext.GetDevmode().data())->dmSize,
                          220);
            }
            oContext.Delete();
        }
    WorkflowObject::SetLibraryFolderForTesting(CVString());
}

TEST_F(DocumentStartTest, ARememberedPasscodeReachesOnlyTheRenderersCopyOfASecurePrintJob)
{
    constexpr const char16_t* kSecret = u"73190264";
    WorkflowObject::SetLibraryFolderForTesting(CVString(platform::GetLibraryFolder().u16string()));
    // Both printers take only secure-print jobs; the user remembered a
    // passcode before.
    ASSERT_NO_FATAL_FAILURE(MakeSecurePrintOnly(u"Bound"));
    ASSERT_NO_FATAL_FAILURE(MakeSecurePrintOnly(u"Bound Xps"));
    UserPreferenceVerticalFeature(5001).SavePasscode(
        kSecret, PasscodeRules{nullptr, nullptr, Open(u"Bound")});

    // What must hold of the renderer's copy of the job's DEVMODE, during the
    // job (the passcodes) and after it (none of their bytes).
    const auto ExpectRenderersCopy = [&](VirtualizedPDevJobDataMgr& roJobData, bool fDuring)
    {
        ByteBuffer oBlock;
        roJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oBlock);
        ASSERT_FALSE(oBlock.empty());
        AttributeBytesIndexedList oList;
        oList.ImportFromRawList(secretscantest::DocumentProperties(oBlock));
        ByteBuffer oPasscode;
        oList.GetDataBlobValue(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_PASSWORD), oPasscode);
        EXPECT_EQ(oPasscode == secretscantest::Ansi(kSecret), fDuring);
        EXPECT_EQ(oList.GetStringValue(AttributeBytesFeatureId(
                      DataModelIds::FEAT_VDRV_JOB_PASSWORD_BACKUP)) == CVString(kSecret),
                  fDuring);
        if (fDuring)
            return;
        for (const ByteBuffer& oNeedle :
             {secretscantest::Ansi(kSecret), secretscantest::Utf16(kSecret)})
            EXPECT_FALSE(secretscantest::Contains(oBlock, oNeedle));
    };
    const auto ExpectPasscodeParameter = [&](HANDLE hPrinter, DWORD dwJob)
    {
        CVString sParameter;
        EXPECT_TRUE(
            ClientJobDataReaderWriter(hPrinter, dwJob)
                .GetStringFromParameterList(ClientJobParameter::kSecurePrintPasscode, sParameter));
        EXPECT_EQ(sParameter, CVString(kSecret));
    };

    {
        // A PCL printer's context of the print system: the renderer of the
        // core driver keeps the job's copy.
        SCOPED_TRACE("the renderer of the context");
        HANDLE hPrinter = Open(u"Bound");
        HDC hdc = Context(u"Bound");
        VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
        ASSERT_TRUE(oJobData.IsGdiPath());
        platform::DOCINFOW oInfo{sizeof oInfo, u"secret report", nullptr, nullptr, 0};
        const int iJob = platform::StartDocW(hdc, &oInfo);
        ASSERT_GT(iJob, 0);
        ExpectPasscodeParameter(hPrinter, static_cast<DWORD>(iJob));
        ExpectRenderersCopy(oJobData, true);
        // The context's own DEVMODE, which the application may keep, has none.
        const std::vector<BYTE> vbContext = platform::GetContextDevmode(hdc);
        EXPECT_FALSE(secretscantest::Contains(ByteBuffer(vbContext.begin(), vbContext.end()),
                                              secretscantest::Ansi(kSecret)));
        platform::StartPage(hdc);
        platform::EndPage(hdc);
        ASSERT_EQ(platform::EndDoc(hdc), 1);
        ExpectRenderersCopy(oJobData, false);
        // The print system forgets a job once it printed.
        platform::SetJob(hPrinter, static_cast<DWORD>(iJob), 0, nullptr,
                         platform::JOB_CONTROL_DELETE);
    }
    {
        // A printer of the XPS pipeline: the job's copy is the shared one.
        SCOPED_TRACE("the shared copy");
        HANDLE hPrinter = Open(u"Bound Xps");
        const HANDLE hdc = reinterpret_cast<HANDLE>(std::uintptr_t{0x7A20});
        EventContext oContext(*m_poPlugin, hPrinter, u"Bound Xps", hdc);
        ASSERT_TRUE(oContext.Create(nullptr));
        VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
        ASSERT_FALSE(oJobData.IsGdiPath());
        for (int iDocument = 1; iDocument <= 2; ++iDocument)
        {
            SCOPED_TRACE(iDocument);
            const DWORD dwJob = oContext.StartDocument(nullptr);
            ExpectPasscodeParameter(hPrinter, dwJob);
            ExpectRenderersCopy(oJobData, true);
            oContext.EndDocument(dwJob);
            ExpectRenderersCopy(oJobData, false);
            platform::SetJob(hPrinter, dwJob, 0, nullptr, platform::JOB_CONTROL_DELETE);
        }
        EXPECT_FALSE(
            secretscantest::Contains(oContext.GetDevmode(), secretscantest::Ansi(kSecret)));
        oContext.Delete();
    }
    // No file, log, ticket, registry value or saved DEVMODE of the machine
    // holds it in the clear.
    secretscantest::ExpectNotStoredOnTheMachine(kSecret);
    WorkflowObject::SetLibraryFolderForTesting(CVString());
}

TEST_F(DocumentStartTest, TheSecurePrintHookHasTheDriverFillItsCachesBeforeItAsks)
{
    WorkflowObject::SetLibraryFolderForTesting(CVString(platform::GetLibraryFolder().u16string()));
    ASSERT_NO_FATAL_FAILURE(MakeSecurePrintOnly(u"Bound"));
    // No passcode remembered: the hook asks for one, and the user cancels.
    printtimedialogs::testsupport::ObservingPresenter oUser("", false);
    HDC hdc = Context(u"Bound");
    const std::string sBinsQuery = platform::DeviceCapabilitiesEventName(6);  // DC_BINS
    const std::uint64_t uBinsQueries = platform::GetEventCount(sBinsQuery);
    platform::DOCINFOW oInfo{sizeof oInfo, u"report", nullptr, nullptr, 0};
    platform::StartDocW(hdc, &oInfo);
    // The driver was asked for the printer's bins by the printer's name.
    EXPECT_GT(platform::GetEventCount(sBinsQuery), uBinsQueries);
    WorkflowObject::SetLibraryFolderForTesting(CVString());
}

TEST_F(DocumentStartTest, AJobThatAccountingRefusesIsSentNowhereAndTheLaterHooksStillRun)
{
    WorkflowObject::SetLibraryFolderForTesting(CVString(platform::GetLibraryFolder().u16string()));
    HANDLE hPrinter = Open(u"Bound");
    {
        // Accounting by user ids, asked for at every job.
        Printer oPrinter(u"Bound", true);
        DeviceSettingsManager oSettings(oPrinter);
        AttributeBytesIndexedList& oList = oSettings.GetAttributeBytesIndexedListRef();
        AttributeBytesRawList oInstalled;
        oInstalled.AddAttributeBytes(AttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DEV_JOB_ACCOUNTING_SYSTEM_SELECTION),
            AttributeBytesOptionValue(AttributeBytesValueId(DataModelIds::VAL_INTERNAL_TALLYRA))));
        oInstalled.AddAttributeBytes(AttributeBytes(
            AttributeBytesFeatureId(
                DataModelIds::FEAT_VDRV_DEV_JOB_ACCOUNTING_FDI_OPTION_SELECTION),
            AttributeBytesOptionValue(AttributeBytesValueId(
                DataModelIds::VAL_VDRV_DEV_JOB_ACCOUNTING_FDI_OPTION_SELECTION_NOT_INSTALLED))));
        oList.SetAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL),
            AttributeBytesListValue(1, oInstalled));
        oList.SetAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DEV_ACCOUNTING_PROMPT_OPTION),
            AttributeBytesOptionValue(AttributeBytesValueId(DataModelIds::VAL_EVERY_JOB)));
        oList.SetAttributeBytes(
            AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DEV_ACCOUNTING_SAVE_IDS),
            AttributeBytesOptionValue(
                AttributeBytesValueId(DataModelIds::VAL_VDRV_DEV_ACCOUNTING_SAVE_IDS_ON)));
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }
    // The user cancels every dialog.
    printtimedialogs::testsupport::ObservingPresenter oUser("", false);
    HDC hdc = Context(u"Bound");
    platform::DOCINFOW oInfo{sizeof oInfo, u"report", nullptr, nullptr, 0};
    const int iJob = platform::StartDocW(hdc, &oInfo);
    ASSERT_GT(iJob, 0);

    // Refused: the renderer sends the job's output nowhere.
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    DWORD dwToPort = 0;
    oJobData.GetJobDataDword(DocumentJobItem::kOutputToPort, dwToPort);
    EXPECT_EQ(dwToPort, 1u);
    CVString sPort;
    oJobData.GetJobDataString(DocumentJobItem::kOutputPort, sPort);
    EXPECT_EQ(sPort, CVString(u"NUL"));
    // The hooks after accounting still gave the job the identities of the
    // computer and its domain.
    ClientJobDataReaderWriter oReader(hPrinter, static_cast<DWORD>(iJob));
    CVString sComputer;
    EXPECT_TRUE(oReader.GetStringFromParameterList(46, sComputer));
    EXPECT_EQ(sComputer, User::GetFullComputerName());
    CVString sDomain;
    EXPECT_TRUE(oReader.GetStringFromParameterList(47, sDomain));
    WorkflowObject::SetLibraryFolderForTesting(CVString());
}
