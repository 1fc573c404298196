// Tests of the start of a document on printers of models with their own
// product tables, as the print system raises the document events: which
// products and jobs get the job tracker, and the LAN fax feature a job starts
// with.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/printtimedialogs_testsupport.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "complugins/workflow/workflowobject.h"
#include "environment/application.h"
#include "environment/productdata.h"
#include "platform/core/eventcounters.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "platform/windows/messagewindow.h"
#include "qdcoredrv/renderer.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/miscroutines.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using velkoruitest::CreatePlugin;

/// A model whose device has the job status service, one that only says it
/// supports the tracker's troubleshooting, and one with LAN fax.
constexpr const char* kProductMap =
    "Model: Velkor Status 40\n"
    "PRINTERLANG: pcl6\n"
    "VBDS_SUPPORT: 1\n"
    "Model: Velkor Quiet 40\n"
    "PRINTERLANG: pcl6\n"
    "SUPPORTSJOBTRACKERTROUBLESHOOTING: 1\n"
    "Model: Velkor Fax 40\n"
    "PRINTERLANG: pcl6\n"
    "LANFAX: 1\n";

// The three printers share one driver and one set of values and differ only in their name,
// vProdUID and vModelId, so a difference in what their jobs do comes from the model's table. Each
// vModelId repeats a "Model:" line of kProductMap letter for letter; a model renamed in one text
// has to be renamed in the other.
constexpr const char* kPrinters = R"([driver "Tracker Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[printer "Status"]
"Driver"="Tracker Driver"
"Port"="FILE:"
[printerdata "Status" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vPDL"="pclxl"
"vInstallCompleted"="yes"
"vProdUID"="STA"
"vModelId"="Velkor Status 40"
[printer "Quiet"]
"Driver"="Tracker Driver"
"Port"="FILE:"
[printerdata "Quiet" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vPDL"="pclxl"
"vInstallCompleted"="yes"
"vProdUID"="QUI"
"vModelId"="Velkor Quiet 40"
[printer "Fax"]
"Driver"="Tracker Driver"
"Port"="FILE:"
[printerdata "Fax" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vPDL"="pclxl"
"vInstallCompleted"="yes"
"vProdUID"="FAX"
"vModelId"="Velkor Fax 40"
)";

/// Private attributes of the job's DEVMODE: the device's address and its kind.
constexpr WORD kAttrDeviceAddress = 14;
constexpr WORD kAttrAddressKind = 15;

/// Printers of both models, bound to the workflow library, with their model
/// tables as an unpack leaves them; the user can be asked (an interactive
/// printing application).
class ProductDocumentStartTest : public velkoruitest::DocumentEventFixture
{
protected:
    void SetUp() override
    {
        // The loop below updates registry mappings through handles from Open(), so the access is
        // set before the first of them is opened.
        m_dwOpenAccess = platform::PRINTER_ALL_ACCESS;
        // The function-local static loads the driver once per process, and later tests of this
        // fixture reuse the handle. A failed load is kept as well: each later SetUp then stops at
        // the assertion without trying again.
        static HMODULE s_hCoreDriver = platform::LoadLibrary(u"qdcoredrv.dll");
        ASSERT_NE(s_hCoreDriver, nullptr) << platform::GetLastLoadErrorText();
        auto fnInstall = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
            platform::GetProcAddress(s_hCoreDriver, kQdCoreDriverInstallRenderer));
        // The name has to match the [driver] section of kPrinters, because that is the driver the
        // three printers name.
        ASSERT_EQ(fnInstall(u"Tracker Driver", 0), S_OK);
        // ProductData keeps static state that outlives a single test in the process, so it is
        // cleared before the printers are seeded.
        ProductData::ResetStaticsForTesting();
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(kPrinters, sError), 0u) << sError;
        // This setting is static too and stays in force after the test body; TearDown sets it back
        // to an empty string.
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        // Each printer gets the whole map, with all three models in it, in its own public folder,
        // and then has its registry mappings updated from there. A printer added to kPrinters
        // needs its name in this list to get a table.
        for (const char16_t* pszName : {u"Status", u"Quiet", u"Fax"})
        {
            HANDLE h = Open(pszName);
            ProductData oTables(h, CVString(), ProductData::Unspecified, CVString());
            std::filesystem::path oPath;
            // The folder comes back as a Windows path and has to be turned into a path of the
            // host's file system before std::filesystem can use it. A result of 0 is success.
            ASSERT_EQ(
                platform::MapWindowsPath(
                    std::u16string_view(oTables.GetPublicDCPFolderPath(true) + u"\\tracker.map"),
                    oPath),
                0);
            // An ofstream does not create missing folders and would fail without a word, leaving
            // the printer with no map.
            std::filesystem::create_directories(oPath.parent_path());
            // The stream is a temporary, so it is flushed and closed at the end of this statement
            // and the map is complete on disk before the next line has it read. Binary mode keeps
            // the line ends as they are written.
            std::ofstream(oPath, std::ios::binary) << kProductMap;
            oTables.UpdateRegistryMappings(CVString(), true);
        }
        // The loop has used ProductData for three printers. A second reset keeps what it left in
        // the statics from reaching the plug-in created below.
        ProductData::ResetStaticsForTesting();
        // The user's documents folder, where the tracker starts.
        CVString sDocuments;
        ASSERT_TRUE(MiscRoutines().GetCSIDLPath(sDocuments, 5));
        ASSERT_EQ(platform::MapWindowsPath(std::u16string_view(sDocuments), m_oDocuments), 0);
        std::filesystem::create_directories(m_oDocuments);
        // The plug-in comes last, when the printers, their tables, the library folder and the
        // documents folder are all in place.
        m_poPlugin = CreatePlugin();
    }
    void TearDown() override
    {
        // The base fixture is torn down first, while the library folder and the product statics
        // are still those the plug-in ran with. Only then are the process-wide settings cleared
        // for the next test.
        DocumentEventFixture::TearDown();
        WorkflowObject::SetLibraryFolderForTesting(CVString());
        ProductData::ResetStaticsForTesting();
    }

    // The documents folder as a path of the host's file system. The test of the tracker's
    // placement reads the tracker's arguments from a file in it.
    std::filesystem::path m_oDocuments;

    /// The printer's default DEVMODE with the device's address, the user's
    /// notification of completed jobs and the job type `iJobType` (0: none).
    static ByteBuffer JobDevmode(HDC hdc, int iJobType)
    {
        // The DEVMODE of the print system's context, as the driver made it.
        const std::vector<BYTE> vbContext = platform::GetContextDevmode(hdc);
        // The function edits a copy, so the context's own DEVMODE stays as the driver made it.
        ByteBuffer oBlock(vbContext.begin(), vbContext.end());
        EXPECT_GE(oBlock.size(), sizeof(DEVMODEW));
        // Fatal googletest assertions work only in functions returning void, so the size is
        // checked with EXPECT and the early return keeps the cast below from reaching past a short
        // buffer.
        if (oBlock.size() < sizeof(DEVMODEW))
            return oBlock;
        AttributeBytesIndexedList oList;
        oList.SetAttributeBytes(
            AttributeBytesFeatureId(974),  // vdrv-notify-for-completed-jobs
            AttributeBytesOptionValue(AttributeBytesValueId(10302)));  // ...-enable
        // For type 0 the attribute is left out altogether rather than written as zero, which is
        // how the print jobs of these tests differ from the fax jobs.
        if (iJobType != 0)
            oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_JOB_TYPE),
                                    AttributeBytesOptionValue(AttributeBytesValueId(iJobType)));
        // The attributes pass through three forms: the indexed list is imported into a raw list,
        // the raw list is filed under the document properties' name space, and the state of all
        // name spaces becomes the block stored in the DEVMODE.
        AttributeBytesRawList oRaw;
        oRaw.ImportFromIndexedList(oList);
        AttributeBytesNameSpaces oNameSpaces;
        oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oRaw);
        // The wrapper gets a pointer into oBlock and nothing is copied back later, so the setters'
        // changes reach the caller only through this buffer. Resizing oBlock while oDevmode lives
        // would leave that pointer dangling.
        VDevmode oDevmode(reinterpret_cast<DEVMODEW*>(oBlock.data()),
                          static_cast<DWORD>(oBlock.size()), true);
        EXPECT_TRUE(oDevmode.SetAttributeBytes(
            PrivateDevmodeBlock::kPersistedAttributes,
            PersistentAttributes(oNameSpaces).GetPersistentAttributesState()));
        EXPECT_TRUE(oDevmode.EncodePropertyBag());
        EXPECT_TRUE(oDevmode.SetAttributeString(kAttrDeviceAddress, CVString(u"10.1.2.3")));
        EXPECT_TRUE(oDevmode.SetAttributeDword(kAttrAddressKind, 1));
        return oBlock;
    }

    /// STARTDOC on the context `hdc` whose job DEVMODE is `oJobDevmode`.
    void StartDoc(HANDLE hPrinter, HANDLE hdc, const ByteBuffer& oJobDevmode)
    {
        // The event call below carries the document's info but no DEVMODE, so the job's DEVMODE
        // has to be in the job data first. The data is found by the pair of context and printer;
        // other managers built from the same pair see the same entry.
        VirtualizedPDevJobDataMgr(hdc, hPrinter)
            .SetJobDataBlock(DocumentJobItem::kJobDevmode, oJobDevmode);
        platform::DOCINFOW oInfo{sizeof oInfo, u"report", nullptr, nullptr, 0};
        // The input of STARTDOC is a pointer to the DOCINFOW, not the structure itself. That is
        // why the size passed is that of a pointer and the address is that of poInfo.
        platform::DOCINFOW* poInfo = &oInfo;
        // The start value is neither 0 nor 1, so a call that returns S_OK without setting the
        // result still fails the check below.
        int iResult = -99;
        EXPECT_EQ(m_poPlugin->DocumentEvent(hPrinter, hdc, platform::DOCUMENTEVENT_STARTDOC,
                                            sizeof(void*), &poInfo, 0, nullptr, &iResult),
                  S_OK);
        EXPECT_EQ(iResult, 1);
    }
    /// The job in the print system and STARTDOCPOST; the job's id.
    DWORD StartDocPost(HANDLE hPrinter, HANDLE hdc)
    {
        DWORD dwJob = 0;
        // STARTDOCPOST takes the job's id as its input, so the job has to exist in the print
        // system before that event is raised.
        EXPECT_EQ(platform::StartDocPrinter(hPrinter, u"report", nullptr, &dwJob), 0u);
        int iResult = -99;
        EXPECT_EQ(m_poPlugin->DocumentEvent(hPrinter, hdc, platform::DOCUMENTEVENT_STARTDOCPOST,
                                            sizeof dwJob, &dwJob, 0, nullptr, &iResult),
                  S_OK);
        EXPECT_EQ(iResult, 1);
        return dwJob;
    }
    /// STARTDOC, the job in the print system and STARTDOCPOST; the job's id.
    DWORD StartDocument(HANDLE hPrinter, HANDLE hdc, const ByteBuffer& oJobDevmode)
    {
        // The LAN fax test calls the two halves itself to look at the job data between them; the
        // other tests need only the whole sequence.
        StartDoc(hPrinter, hdc, oJobDevmode);
        return StartDocPost(hPrinter, hdc);
    }
};

}  // namespace

TEST_F(ProductDocumentStartTest, TheDevicesJobStatusServiceDecidesTheTrackerOfFaxJobs)
{
    // A fax job gets the tracker only where the device has the job status
    // service; a product that only names the tracker's troubleshooting does
    // not make one. Other jobs get it on both.
    constexpr int kFax = 7894;  // vdrv-job-type: fax
    // The table crosses both printers with both job types. Only the fax job on "Quiet" expects no
    // tracker, so the printer alone or the job type alone cannot explain the result.
    const struct
    {
        const char16_t* pszPrinter;
        int iJobType;
        bool fStarted;
    } aCases[] = {
        {u"Status", kFax, true},
        {u"Quiet", kFax, false},
        {u"Status", 0, true},
        {u"Quiet", 0, true},
    };
    printtimedialogs::testsupport::ObservingPresenter oUser("");
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << CVString(oCase.pszPrinter).ToUtf8() << " job type " << oCase.iJobType);
        HANDLE hPrinter = Open(oCase.pszPrinter);
        HDC hdc = Context(oCase.pszPrinter);
        // The counter runs on across cases and tests, so each case compares the difference, not
        // the total.
        const std::uint64_t uBefore = platform::GetEventCount(kJobTrackerStarted);
        StartDocument(hPrinter, hdc, JobDevmode(hdc, oCase.iJobType));
        EXPECT_EQ(platform::GetEventCount(kJobTrackerStarted) - uBefore, oCase.fStarted ? 1u : 0u);
        // Each printer comes up twice in the table. Without the removal, a later case could find
        // the data of an earlier job under the same context and printer.
        VirtualizedPDevJobDataMgr(hdc, hPrinter).RemoveJobEntry();
    }
}

TEST_F(ProductDocumentStartTest, EveryDocumentSetsUpTheLanFaxFeatureForItsPrinter)
{
    // The context's first document makes the feature; the second finds it as
    // an earlier job left it and sets it up for the printer again.
    printtimedialogs::testsupport::ObservingPresenter oUser("");
    HANDLE hPrinter = Open(u"Fax");
    HDC hdc = Context(u"Fax");
    const ByteBuffer oJobDevmode = JobDevmode(hdc, 0);
    for (int iDocument = 1; iDocument <= 2; ++iDocument)
    {
        SCOPED_TRACE(iDocument);
        StartDoc(hPrinter, hdc, oJobDevmode);
        // The cast gives null both when there is no LAN fax source and when the source is of
        // another type; the assertion ends the test before the pointer is used.
        auto* poFax = dynamic_cast<LanFaxVerticalFeature*>(
            m_poPlugin->GetPerCallWorkflowObject().GetDataSource(
                DataSourceProviderWithDataSources::DS_LAN_FAX));
        ASSERT_NE(poFax, nullptr);
        // In the first round this shows that the feature was made for the printer. In the second,
        // the name was "Printer Of An Earlier Job" until STARTDOC ran, so a feature that is merely
        // reused would fail here.
        EXPECT_EQ(poFax->GetPrinterName(), CVString(u"Fax"));
        DWORD dwState = 0;
        VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
        EXPECT_TRUE(oJobData.GetJobDataDword(DocumentJobItem::kLanFaxState, dwState));
        // The state is read before STARTDOCPOST, so it is STARTDOC alone that has to set it.
        EXPECT_EQ(dwState, DocumentJobItem::kJobRunning);
        StartDocPost(hPrinter, hdc);
        // Removing the entry takes the fax state with it, so the second round can find kJobRunning
        // only if its own STARTDOC wrote it. The feature is reached through the plug-in's workflow
        // object, not through this entry, and is still there for the next line.
        oJobData.RemoveJobEntry();
        // What an earlier job's printer left in it.
        poFax->SetPrinterName(CVString(u"Printer Of An Earlier Job"));
    }
}

TEST_F(ProductDocumentStartTest,
       TheWorkflowLibraryTakesTheStartOfAJobWithItsContextDevmodeAndFaxKind)
{
    // A fax job without recipients is fax kind 2; the library takes the job
    // before the fax check refuses it.
    constexpr int kFax = 7894;  // vdrv-job-type: fax
    const struct
    {
        const char* pszCase;
        int iJobType;
        bool fUser;
        int iFaxKind;
    } aCases[] = {
        {"print job, a user", 0, true, 0},
        {"print job, nobody to ask", 0, false, 0},
        {"fax job without recipients", kFax, true, 2},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        HANDLE hPrinter = Open(u"Fax");
        HDC hdc = Context(u"Fax");
        const ByteBuffer oJobDevmode = JobDevmode(hdc, oCase.iJobType);
        // The counter's name is made from the fax kind, the presence of a user and two more flags.
        // Counting under the exact name therefore checks all these values at once: a start taken
        // with other values leaves this counter alone.
        const std::string sTaken =
            WorkflowJobStartEventName(oCase.iFaxKind, oCase.fUser, true, true);
        const std::uint64_t uBefore = platform::GetEventCount(sTaken);
        {
            // The presenter exists only in cases with a user, and the inner block ends its life
            // before the next case. The first case makes one and drops it, so the second really
            // has nobody to ask.
            std::optional<printtimedialogs::testsupport::ObservingPresenter> oUser;
            if (oCase.fUser)
                oUser.emplace("");
            // StartDocument expects S_OK and a result of 1 from both events in all three cases,
            // the refused fax job included. The refusal does not show in what the events return.
            StartDocument(hPrinter, hdc, oJobDevmode);
        }
        EXPECT_EQ(platform::GetEventCount(sTaken) - uBefore, 1u) << sTaken;
        VirtualizedPDevJobDataMgr(hdc, hPrinter).RemoveJobEntry();
    }
}

TEST_F(ProductDocumentStartTest, TheWorkflowLibraryTakesTheEndOfADocumentWithItsContextAndData)
{
    HANDLE hPrinter = Open(u"Status");
    HDC hdc = Context(u"Status");
    // The end events need a job that was started, so the whole start sequence runs first; the job
    // entry is removed only after both end events.
    StartDocument(hPrinter, hdc, JobDevmode(hdc, 0));
    // The input and output buffers matter here for their sizes: the expected event name is built
    // from sizeof iIn and sizeof abOut, and the same sizes go into the call.
    int iIn = 0;
    BYTE abOut[8] = {};
    for (const int iEvent : {platform::DOCUMENTEVENT_ENDDOC, platform::DOCUMENTEVENT_ENDDOCPOST})
    {
        SCOPED_TRACE(iEvent);
        const std::string sTaken =
            WorkflowDocumentEndEventName(iEvent, true, sizeof iIn, sizeof abOut);
        const std::uint64_t uBefore = platform::GetEventCount(sTaken);
        int iResult = -99;
        EXPECT_EQ(m_poPlugin->DocumentEvent(hPrinter, hdc, iEvent, sizeof iIn, &iIn, sizeof abOut,
                                            abOut, &iResult),
                  S_OK);
        EXPECT_EQ(iResult, 1);
        EXPECT_EQ(platform::GetEventCount(sTaken) - uBefore, 1u) << sTaken;
    }
    VirtualizedPDevJobDataMgr(hdc, hPrinter).RemoveJobEntry();
}

namespace
{

LRESULT TrackerTestWindowProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
}

}  // namespace

TEST_F(ProductDocumentStartTest, TheTrackerIsPlacedByTheActiveWindowOfTheApplication)
{
    // The variable's address serves as the instance handle, so no module is needed. Registering
    // the class, creating windows and unregistering the class have to use this same address.
    int iModule = 0;
    WNDCLASSEXW oClass{};
    oClass.lpfnWndProc = TrackerTestWindowProcedure;
    oClass.lpszClassName = u"TrackerTestWindow";
    oClass.hInstance = &iModule;
    ASSERT_NE(platform::RegisterClassEx(oClass), 0);
    const auto Make = [&](HWND hParent)
    {
        return platform::CreateWindowEx(0, u"TrackerTestWindow", u"", WS_VISIBLE, 0, 0, 100, 100,
                                        hParent, nullptr, &iModule, nullptr);
    };
    // The application's frame over another program's window, a window of
    // the frame the user prints from, and a window in the foreground.
    const HWND hBelow = Make(nullptr);
    const HWND hFrame = Make(nullptr);
    const HWND hInner = Make(hFrame);
    const HWND hForeground = Make(nullptr);
    // The order of these three calls sets the stacking: hBelow is raised first and hFrame after
    // it, which leaves hBelow directly under the frame. The Acrobat case counts on that, going
    // from the active hInner to its frame and on to the window beneath.
    ASSERT_TRUE(platform::SetForegroundWindow(hForeground));
    ASSERT_TRUE(platform::BringWindowToTop(hBelow));
    ASSERT_TRUE(platform::BringWindowToTop(hFrame));
    // The row without an active window has to stay first. The loop sets an active window only for
    // rows that name one and does not clear it afterwards, so in a later place this row would
    // inherit hInner.
    const struct
    {
        const char* pszCase;
        HWND hActive;
        const char16_t* pszApplication;
        HWND hExpected;
    } aCases[] = {
        {"no active window", nullptr, u"winword.exe", hForeground},
        {"an active window", hInner, u"winword.exe", hInner},
        {"the Acrobat family", hInner, u"AcroRd32.exe", hBelow},
    };
    printtimedialogs::testsupport::ObservingPresenter oUser("");
    const std::filesystem::path oArguments = m_oDocuments / "qdtracker-arguments.txt";
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // A file left by the previous case already has five lines, and the wait below would accept
        // it at once and compare an old handle. For the first case there may be no file, which
        // remove() accepts.
        std::filesystem::remove(oArguments);
        if (oCase.hActive != nullptr)
            platform::SetActiveWindow(oCase.hActive);
        Application::HostContext oHost;
        oHost.sApplication = CVString(oCase.pszApplication);
        Application::SetHostContext(oHost);
        HANDLE hPrinter = Open(u"Status");
        HDC hdc = Context(u"Status");
        const std::uint64_t uBefore = platform::GetEventCount(kJobTrackerStarted);
        StartDocument(hPrinter, hdc, JobDevmode(hdc, 0));
        // The host context is static, so it is cleared before the next assertion, which can leave
        // the test.
        Application::ClearHostContext();
        // Without a started tracker no arguments would arrive, and the loop below would use up its
        // whole wait for nothing.
        ASSERT_EQ(platform::GetEventCount(kJobTrackerStarted) - uBefore, 1u);
        VirtualizedPDevJobDataMgr(hdc, hPrinter).RemoveJobEntry();

        // The tracker's last argument: the window's handle and one quote.
        std::vector<std::string> vsLines;
        // The tracker writes its file on its own time, so the file is read again from the start
        // until it has five lines. The wait is at most 200 rounds of 50 ms, about ten seconds.
        for (int iWait = 0; iWait < 200 && vsLines.size() < 5; ++iWait)
        {
            vsLines.clear();
            std::ifstream oIn(oArguments);
            for (std::string s; std::getline(oIn, s);)
                vsLines.push_back(s);
            if (vsLines.size() < 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(vsLines.size(), 5u);
        // The handle is expected as a decimal number: a handle of 0x1A4 would have to appear as
        // 420 followed by the quote.
        EXPECT_EQ(vsLines[4],
                  std::to_string(reinterpret_cast<std::uintptr_t>(oCase.hExpected)) + "\"");
    }
    // The inner window goes before its frame, since destroying the frame would take it along and
    // leave a stale handle. All windows have to be gone before the class can be unregistered.
    for (HWND h : {hInner, hFrame, hBelow, hForeground})
        platform::DestroyWindow(h);
    platform::UnregisterClass(u"TrackerTestWindow", &iModule);
}
