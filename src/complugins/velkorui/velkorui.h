// The UI plug-in object that the print system's core driver talks to: its
// identity, its fields and life cycle, reference counting and the small
// interface methods. The large methods answer E_NOTIMPL until they are built.
#pragma once

#include "complugins/velkorui/devmodemergecache.h"
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class CVString;
class DataModelFeatureServices;
class DevmodeMergeCache;
class DriverLoadedContext;
class Printer;
class VDevmode;
class VirtualizedPDevJobDataMgr;
class ClientJobDataVerticalFeature;

/// "VLN1" read as bytes from the low end.
inline constexpr DWORD kVelkorUiSignature = 0x564C4E31;
inline constexpr DWORD kVelkorUiVersion = 1;

/// The process-wide events (platform::GetEventCount) of the way a DEVMODE
/// merge was answered: the spooler's in-memory cache, the first level, the
/// second level or the data model (outside the spooler; in the spooler the
/// light fix-up counts as the data model's place).
inline constexpr const char* kMergeAnsweredInMemory = "devmode merge answered in memory";
inline constexpr const char* kMergeAnsweredByLevel1 = "devmode merge answered by level 1";
inline constexpr const char* kMergeAnsweredByLevel2 = "devmode merge answered by level 2";
inline constexpr const char* kMergeAnsweredByDataModel = "devmode merge answered by the data model";
/// The process-wide event of a job tracker started for a job at the start
/// of its document.
inline constexpr const char* kJobTrackerStarted = "job tracker started";

/// The job data items (`VirtualizedPDevJobDataMgr`) of the document events.
/// Read by the renderer; never renumber.
namespace DocumentJobItem
{
inline constexpr std::int32_t kJobDevmode = 1;     ///< block: the job's DEVMODE
inline constexpr std::int32_t kOutputFile = 3;     ///< string: a print-to-file job's output
inline constexpr std::int32_t kDeletedEmfJob = 4;  ///< DWORD 1: deleted for its EMF data
inline constexpr std::int32_t kOutputToPort = 5;   ///< DWORD 1: the output goes to item 6
inline constexpr std::int32_t kOutputPort = 6;     ///< string: "NUL"
inline constexpr std::int32_t kDeviceJobName = 7;  ///< string: the job name the device shows
inline constexpr std::int32_t kDriverMadeContext =
    11;  ///< DWORD: non-zero on the driver's own context
inline constexpr std::int32_t kWatermarkState = 12;   ///< DWORD: running or ended (below)
inline constexpr std::int32_t kXpsJobId = 16;         ///< DWORD: the job identifier (XPS)
inline constexpr std::int32_t kSheetCount = 17;       ///< DWORD: sheets of the job
inline constexpr std::int32_t kLanFaxState = 19;      ///< DWORD: running or ended (below)
inline constexpr std::int32_t kXpsStartPending = 35;  ///< DWORD 1: the start of the document is due
inline constexpr std::int32_t kXpsTicketScope = 36;   ///< DWORD: scope of the ticket converted
inline constexpr std::int32_t kPageCount = 48;        ///< DWORD: pages of the job
inline constexpr std::int32_t kTrackerPort = 101;     ///< string: "NUL" silences the job tracker
/// Items 12 and 19 while a job runs, and their complement once it ended.
inline constexpr DWORD kJobRunning = 0x474B5321;
inline constexpr DWORD kJobEnded = ~kJobRunning;
}  // namespace DocumentJobItem

class VelkorUI final : public IPrintOemUI2
{
public:
    /// Counts the object and starts or wakes the owner thread. Called only by
    /// the class factory, which registers the object right afterwards.
    VelkorUI();

    HRESULT QueryInterface(const GUID& riid, void** ppvObject) noexcept override;
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;

    HRESULT GetInfo(DWORD dwMode, void* pBuffer, DWORD cbSize, DWORD* pcbNeeded) noexcept override;
    HRESULT DevMode(DWORD dwMode, OEMDMPARAM* poParam) noexcept override;
    HRESULT PublishDriverInterface(IUnknown* poUnknown) noexcept override;
    HRESULT CommonUIProp(DWORD dwMode, OEMCUIPPARAM* poParam) noexcept override;
    HRESULT DocumentPropertySheets(PROPSHEETUI_INFO* poInfo, LONG_PTR lParam) noexcept override;
    HRESULT DevicePropertySheets(PROPSHEETUI_INFO* poInfo, LONG_PTR lParam) noexcept override;
    HRESULT DevQueryPrintEx(OEMUIOBJ* poUiObject, DEVQUERYPRINT_INFO* poInfo, DEVMODEW* poPublic,
                            void* pvPrivate) noexcept override;
    HRESULT DeviceCapabilitiesW(OEMUIOBJ* poUiObject, HANDLE hPrinter, const WCHAR* pszDeviceName,
                                WORD wCapability, void* pvOutput, DEVMODEW* poPublic,
                                void* pvPrivate, DWORD dwOld, DWORD* pdwResult) noexcept override;
    HRESULT UpgradePrinter(DWORD dwLevel, BYTE* pbUpgradeInfo) noexcept override;
    HRESULT PrinterEvent(const WCHAR* pszPrinterName, int iDriverEvent, DWORD dwFlags,
                         LONG_PTR lParam) noexcept override;
    HRESULT DriverEvent(DWORD dwDriverEvent, DWORD dwLevel, BYTE* pbDriverInfo,
                        LONG_PTR lParam) noexcept override;
    HRESULT QueryColorProfile(HANDLE hPrinter, OEMUIOBJ* poUiObject, DEVMODEW* poPublic,
                              void* pvPrivate, ULONG ulQueryMode, void* pvProfileData,
                              ULONG* pcbProfileData, ULONG* pflProfileData) noexcept override;
    HRESULT FontInstallerDlgProc(HWND hWnd, UINT uMessage, UINT_PTR wParam,
                                 LONG_PTR lParam) noexcept override;
    HRESULT UpdateExternalFonts(HANDLE hPrinter, HANDLE hHeap,
                                const WCHAR* pszCartridges) noexcept override;
    HRESULT QueryJobAttributes(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD dwLevel,
                               BYTE* pbAttributeInfo) noexcept override;
    HRESULT HideStandardUI(DWORD dwMode) noexcept override;
    HRESULT DocumentEvent(HANDLE hPrinter, HANDLE hdc, int iEscape, ULONG cbIn, void* pvIn,
                          ULONG cbOut, void* pvOut, int* piResult) noexcept override;

    /// The object's driver-loaded context, made on first use.
    DriverLoadedContext& GetDriverLoadedContext();

    /// 0 before the first PublishDriverInterface, 1 once it was called, 2 once
    /// the core helper is held.
    DWORD GetPublicationState() const { return m_dwPublicationState; }
    IPrintOemDriverUI* GetDriverUiHelper() const { return m_poDriverUiHelper; }
    IPrintCoreHelper* GetCoreHelper() const { return m_poCoreHelper; }
    /// The parameters of the last sizing call of CommonUIProp.
    OEMCUIPPARAM* GetLastCommonUiParam() const { return m_poLastCommonUiParam; }
    WorkflowObjectWithReusableDataModel& GetPerCallWorkflowObject() { return m_oPerCallWorkflow; }
    WorkflowObjectWithReusableDataModel& GetReusableWorkflowObject() { return m_oReusableWorkflow; }

    // The DEVMODE merge. Each works on the per-call workflow object, inside
    // the lock that DevMode holds.
    /// The light merge of the spooler: the in-memory cache, else the paper
    /// and ICM fix-up of the private block, which is then cached.
    void MergeDevmodeInSpooler(OEMDMPARAM& roParam);
    /// The merge of an application: the first level, else the second level
    /// or the data model, whose result both levels then keep.
    void MergeDevmodeForApplication(OEMDMPARAM& roParam, bool fNewCommonConfiguration);
    /// The second level's application-independent entry for the settings
    /// hash, else the data model; true when the result may be cached.
    /// `rooCopies` is the copies range the result was merged with: the
    /// entry's, or the data model's (no value when neither gives one); an
    /// entry that keeps no range is not used.
    bool ProcessAttributeBytesForDevmodeMerge(
        WorkflowObjectWithReusableDataModel& roWorkflow, OEMDMPARAM& roParam,
        DevmodeMergeCache& roLevel2, DWORD dwSettingsHash, bool& rfFromLevel2, bool& rfSpare,
        std::optional<DevmodeMergeCache::CopiesRange>& rooCopies);
    /// Stamps the calling application's name (entry 2) and version (entry 20)
    /// into the private block when it names none or a system defaults
    /// process; true when written.
    static bool SetApplicationNameAndVersionAttributes(VDevmode& roDevmode);
    /// Fills the second level with the printer's user default DEVMODE (a
    /// local printer's, when it carries entries), its stamps cleared.
    void PrepopulateCaches(HANDLE hPrinter, WorkflowObjectWithReusableDataModel& roWorkflow,
                           DevmodeMergeCache& roLevel2);

    // Device capabilities and job attributes.
    /// The capability groups of the printer made ready for the query: read
    /// from the caches, else built with the data model. 0 when the handler
    /// may answer; otherwise the answer of the query.
    HRESULT SetupForDeviceCapabilitiesCollection(HANDLE hPrinter, const WCHAR* pszDeviceName,
                                                 DEVMODEW* poDevmode, WORD wCapability);
    /// Stores the DEVMODE of a printer event: its ICM method into the private
    /// block (event 3), as the user's default (events 1 and 9), as the
    /// printer's default (events 3 and 10500). Nothing without a DEVMODE.
    void PublishDevmode(const CVString& sPrinterName, DEVMODEW* poDevmode, int iEvent);

    // Printer events (velkoruievents.cpp).
    /// One printer event or upgrade: the handle the event needs, the user's
    /// storage, the two initialisation phases and the clean-up of a deleted
    /// printer. Failures of phase 1, of the handle preparation and of the
    /// machine key's deletion are thrown.
    void PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(const WCHAR* pszPrinterName,
                                                             int iEvent);
    /// The fixed printer data and the installation states 2 and 4.
    void PrinterEvent_Phase1Initialization(const CVString& sPrinterName, Printer& roPrinter,
                                           int iEvent);
    /// The data model brought up and the printer's default DEVMODE and
    /// capability caches written; failures are logged, never thrown.
    void PrinterEvent_Phase2Initialization(const CVString& sPrinterName, Printer& roPrinter,
                                           int iEvent);
    /// Applies the compatibility-pack updates that "DCP_Updates_Present"
    /// announces (velkoruidcpupdates.cpp): the printer's product mappings and
    /// version map refreshed and phase 2 run again with event 10500, with the
    /// value 2 for every local printer of the same driver (of the same server
    /// for a connection), with a progress window unless the value is 3; the
    /// value is deleted at the end. Nothing when the value cannot be read.
    void ProcessDcpUpdates(HWND hWnd, HANDLE hPrinter);
    /// "vModelId" and "vModelVersion" of the driver's model name as the
    /// driver's INI file numbers them; throws
    /// `ExceptionMapInfModelNameToIniModelIdStringFailure` when it names none.
    static void Generate_vModelIdRegEntry(HANDLE hPrinter);
    /// The driver's product, language, DTD and JAR cabinets unpacked into
    /// their folders and the printer's product mappings and pack versions
    /// written; failures are reported and thrown.
    static void UnpackProductCabAndWriteProductMappings(HANDLE hPrinter, int iEvent);
    /// The full-feature-set defaults of the repository for the printer's
    /// product and model (with `fWithProduct`, the product data initialised
    /// for the model first), its queue, or none; false when none is there.
    bool ReadFullFeatureSetDefaults(HANDLE hPrinter, const CVString& sModel, int iModelType,
                                    bool fWithProduct, const CVString& sPrinterName,
                                    ByteBuffer& oOut);
    /// The registry key name of a deleted printer: the name without this
    /// computer's server prefix; empty when nothing is left of it.
    static CVString GetDeletedPrinterKeyName(const CVString& sPrinterName,
                                             const CVString& sComputerName);

    /// The count remembered for a capability index; false when none is.
    bool GetRememberedCapabilityCount(WORD wCapability, DWORD& rdwCount) const
    {
        const auto it = m_mapDeviceCapabilityCounts.find(wCapability);
        if (it == m_mapDeviceCapabilityCounts.end())
            return false;
        rdwCount = it->second;
        return true;
    }

    // Document events (documentevent.cpp and the handlers' files). Each
    // handler answers the event's result word.
    /// The GDI path: the installation checked, the data model held across the
    /// handler, each event to its handler.
    HRESULT HandleGdiDocumentEvent(HANDLE hPrinter, HANDLE hdc, int iEvent, ULONG cbIn, void* pvIn,
                                   ULONG cbOut, void* pvOut, int& riResult);
    /// GDI events of a driver of the XPS pipeline: the job's DEVMODE sent as
    /// job data at CREATEDCPOST and RESETDCPRE, no page events, the shorter
    /// filter, the job data removed when the job ends.
    HRESULT HandleGdiDocumentEventForXpsDriver(HANDLE hPrinter, HANDLE hdc, int iEvent, ULONG cbIn,
                                               void* pvIn, ULONG cbOut, void* pvOut, int& riResult);
    /// The XPS path (device context -1): job properties, print tickets and
    /// the start of the document at the first page; no data-model lock.
    HRESULT OnXpsDocumentEvent(HANDLE hPrinter, HANDLE hdc, int iEvent, ULONG cbIn, void* pvIn,
                               ULONG cbOut, void* pvOut, int& riResult);

    int OnCreateDcPre(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                      ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
    int OnCreateDcPost(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                       ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
    int OnResetDcPre(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                     ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
    int OnResetDcPost(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                      ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
    int OnStartDoc(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                   ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
    int OnStartDocPost(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                       ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
    int OnEndDoc(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                 ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
    int OnEndDocPost(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                     ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut);
    /// The DEVMODE of a CREATEDCPRE or RESETDCPRE: the application's DEVMODE
    /// of this driver, else (information context) the user's default with
    /// the application's public fields, else the core driver's with the
    /// application's merged in; then the data model's feature manager made
    /// from it. It is `m_pendingDevmode` until handed out. False when the
    /// data model refused it. `cbApplication` is the number of bytes of the
    /// application's DEVMODE that were handed over: nothing beyond them is
    /// read. Throws `ExceptionInvalidArgument` for a size below the public
    /// part, and for an application's DEVMODE whose bytes do not hold its
    /// size fields, whose dmSize is larger than the public part or whose
    /// dmSize + dmDriverExtra is more than the bytes handed over; and
    /// `ExceptionOutOfMemory`.
    bool AllocateNewDevmodeConvertAndMergeForDocEvent(WorkflowObjectWithReusableDataModel& roHolder,
                                                      HANDLE hPrinter, bool fInformationContext,
                                                      DEVMODEW* poApplication, DWORD cbApplication);
    /// Adds the sheets an eco job saved to the user's count; true when a
    /// count was stored. In the spooler the counts of every user are kept in
    /// "VlkVerdamo.ini" of the driver data's "Verdamo" folder (section: the
    /// printer, key: the user of the job); elsewhere in the user's own
    /// "SheetsSaved" value of the printer.
    bool CountSheetsSaved(HANDLE hPrinter, VirtualizedPDevJobDataMgr& roJobData,
                          VDevmode& roDevmode);
    /// Creates the store folder of the spooler's sheets-saved counts when it
    /// is missing and lets the local users write to it, with "Everyone"
    /// denied the traverse right; false when it cannot be made or its
    /// access set. An existing folder is left as it is.
    static bool CreateVerdamoFolder(const CVString& sPath);
    /// The sheets saved by printing `cPages` pages `iPagesPerSide` to a side,
    /// on both sides or one, instead of a page to a sheet.
    static int SheetsSaved(int cPages, int iPagesPerSide, bool fTwoSided);
    /// XPS path: the job identifier and name of the property collection
    /// (a `platform::PrintPropertiesCollection`).
    void RecordXpsJobProperties(VirtualizedPDevJobDataMgr& roJobData, void* pvProperties);
    /// XPS path: the start of the document with the job's DEVMODE.
    void RunXpsStartOfDocument(HANDLE hdc, HANDLE hPrinter);
    /// XPS path: the print ticket of the broadest scope seen as the job's
    /// DEVMODE.
    void ApplyXpsPrintTicket(VirtualizedPDevJobDataMgr& roJobData, int iEvent, void* pvProperties);

    /// STARTDOCPOST's print-time hooks in their order; a refusal deletes the
    /// job and ends the run.
    void RunPrintTimeHooks(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                           HANDLE hdc, DWORD dwJobId, VDevmode& roDevmode, bool fDevmode,
                           int iFamily, bool fInteractive, bool fLdapPrint);
    /// Marks the job refused and removes it: an EMF job (marked in item 4)
    /// and a job of a driver on the shared path are deleted in the print
    /// system; any other job's output goes to the port "NUL" (items 5, 6).
    void DeleteJobOnFailure(HANDLE hPrinter, HANDLE hdc, DWORD dwJobId);
    /// The name the device shows: the document name, or where the printer
    /// hides job names the user name and a running index of three digits.
    static CVString MakeHiddenJobName(HANDLE hPrinter, const CVString& sDocumentName);
    /// Sets the job's document name where the printer hides job names; TRUE
    /// when nothing was to be done.
    static BOOL RenameJobInSpooler(DWORD dwJobId, HANDLE hPrinter, const CVString& sName);
    /// Starts the job tracker for the job when every launch condition holds.
    void LaunchJobTracker(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                          HANDLE hdc, DWORD dwJobId, VDevmode& roDevmode, bool fDevmode,
                          int iFamily, bool fInteractive, bool fLdapPrint);
    /// The job and watermark descriptions of the job (parameters 37 to 39
    /// and 44).
    void BuildJobDescription(ClientJobDataVerticalFeature& roClientData,
                             WorkflowObjectWithReusableDataModel& roHolder, VDevmode& roDevmode,
                             const CVString& sPrinterName);
    /// The user's fax data file of the printer, packed as a cabinet state and
    /// sent as parameter 44 in Base64; false (nothing sent) on a failure.
    bool AddFaxDataFile(ClientJobDataVerticalFeature& roClientData,
                        WorkflowObjectWithReusableDataModel& roHolder,
                        const CVString& sPrinterName);
    /// The job identification text and its metrics (parameters 42, 43);
    /// true when sent or nothing was to be sent.
    bool SendJobIdentificationMetrics(HANDLE hPrinter, HANDLE hdc,
                                      WorkflowObjectWithReusableDataModel& roHolder, DWORD dwJobId,
                                      HRESULT hrStatus);
    /// The smart-card identity of the user and the card's domain.
    static bool GetSmartCardIdentity(CVString& rsIdentity, CVString& rsFqdn);

    /// The DEVMODE of the collection's print tickets longer than 2000 bytes
    /// (the last one's result): S_OK with the DEVMODE; S_FALSE without one.
    static HRESULT GetDevmodeFromXpsPrintTicket(const void* pvProperties, ByteBuffer& roDevmode);

    /// Set while the current job was refused by a print-time hook.
    bool IsJobRefused() const { return m_fJobRefused; }
    /// The pause between two reads of an installation in its first phase
    /// (tests; a negative value restores the second).
    static void SetInstallationWaitForTesting(int iMilliseconds);
    /// One wait for a running installation, in milliseconds.
    static int GetInstallationWaitMilliseconds();

    /// How many plug-in objects were constructed in this process.
    static LONG GetConstructionCount() { return s_iConstructions.load(); }

private:
    ~VelkorUI() override;

    static bool IsHandledPrinterEvent(int iEvent);
    // Property sheets (velkoruipropsheets.cpp).
    /// A printer whose installation never completed is installed now by an
    /// administrator; else the first phase of a running one is waited for,
    /// 31 times at most.
    void WaitForInstallationOrInstall(HANDLE hPrinter);
    /// What a closing dialog leaves: the features forget its data model, and
    /// the closing is recorded.
    /// A document sheet's DEVMODE into the second level when the sheet closed
    /// with OK.
    void StoreClosedSheetInLevel2(HANDLE hPrinter);
    /// The end of a property sheet: the features forget the dialog's data
    /// model, compatibility packs announced while the sheet was open are
    /// applied, and then the closing time is recorded for test automation.
    void TidyUpAfterSheet(HANDLE hPrinter);
    void CheckPrintProcessor(HANDLE hPrinter, bool fVistaOrLater, int iEvent,
                             const CVString& sPrinterName);
    void CleanUpDeletedPrinter(const CVString& sPrinterName, int iEvent);
    /// The install branch of phase 2, as the logged-in user of an IPP
    /// printer when `hToken` is that user's token (null: as the caller).
    void InstallDefaultDevmode(const CVString& sPrinterName, HANDLE hPrinter, int iEvent,
                               HANDLE hToken);
    /// The printer event for the watermark and LAN fax features this object
    /// holds (the user's driver-data folder, the fax data and phonebook
    /// types); false when it holds no LAN fax feature.
    bool TellFeaturesOfPrinterEvent(HANDLE hPrinter, int iEvent);
    /// "AdminDocDefaults" and "AdminDevDefaults" from the repository's full
    /// feature set for the printer, else the driver's factory defaults
    /// (".cfg"), when they hold more than 100 bytes.
    void WriteAdministratorDefaults(HANDLE hPrinter);
    /// Events 1, 9 and 10504: a connection whose DEVMODE carries a private
    /// block gets its data model, the repository's or the common
    /// configuration's defaults, its user default DEVMODE and the user's
    /// "UserDefaults".
    void ApplyConnectionDefaults(const CVString& sPrinterName, HANDLE hPrinter, int iEvent);
    /// The document settings of a full feature set into the current settings,
    /// then the common configuration, validated.
    void ImportConnectionDefaults(DataModelFeatureServices& rModel, const ByteBuffer& oDefaults);
    /// The current document settings as "UserDefaults" of the printer's key
    /// below the user's base key, when that key exists.
    static void WriteUserDefaults(DataModelFeatureServices& rModel, const CVString& sPrinterName,
                                  HANDLE hPrinter);

    /// OEMDM_MERGE.
    void MergeDevmode(OEMDMPARAM& roParam);

    /// Zeroed bytes from the local heap for the event's DEVMODE, kept in
    /// `m_pendingDevmode`.
    DEVMODEW* AllocatePendingDevmode(DWORD cb);
    /// False when the installation has not been done (events then answer
    /// 0); waits while it is in its first phase.
    static bool WaitForInstallation(HANDLE hPrinter);
    /// The GDI events that both GDI paths answer alike, from one table of the
    /// events and their handlers, inside the lock the caller holds.
    HRESULT HandleGdiDocumentEventLocked(HANDLE hPrinter, HANDLE hdc, int iEvent, ULONG cbIn,
                                         void* pvIn, ULONG cbOut, void* pvOut, int& riResult);

    /// The shared body of the slots this driver does not implement.
    static HRESULT NotImplemented() noexcept { return E_NOTIMPL; }

    std::atomic<ULONG> m_uRefCount{1};
    IPrintOemDriverUI* m_poDriverUiHelper = nullptr;
    OEMCUIPPARAM* m_poLastCommonUiParam = nullptr;  ///< not owned
    IPrintCoreHelper* m_poCoreHelper = nullptr;
    std::unique_ptr<DriverLoadedContext> m_poDriverLoadedContext;
    /// The DEVMODE the current document event allocated and has not handed
    /// out yet (`LocalAlloc`); null outside an event.
    DEVMODEW* m_pendingDevmode = nullptr;
    bool m_fJobRefused = false;  ///< a print-time hook refused the current job
    /// The driver type (capability mask 15) of the printer handle the
    /// document events last saw.
    HANDLE m_hTypePrinter = nullptr;
    std::uint64_t m_ullDriverType = 0;
    DWORD m_dwPublicationState = 0;
    WorkflowObjectWithReusableDataModel m_oPerCallWorkflow;
    WorkflowObjectWithReusableDataModel m_oReusableWorkflow;
    /// The count last answered to a count query, by capability index.
    std::map<std::uint32_t, std::uint32_t> m_mapDeviceCapabilityCounts;

    static inline std::atomic<LONG> s_iConstructions{0};
};

/// Copies each "name=value" line of the INI file's section into printer data
/// and lists the names in a multi-string named after the section. True when
/// every line was well formed and every write succeeded; an unreadable or
/// empty section writes nothing and answers true.
bool CopyIniDefsSectionToPrinterData(HANDLE hPrinter, const CVString& sSectionName,
                                     const CVString& sIniPath);

/// The printable name of a printer-event code, "UNKNOWN" for any other.
const char* GetPrinterEventName(int iEvent);
