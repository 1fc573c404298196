// The contract between the plug-in and the workflow library (qdstepa,
// qdstepb, qdstepc): the library object with its named operations, the
// plug-in objects that the library reaches only through the interfaces here,
// and the three exported entries. Both sides compile this one header.
//
// The library never links the plug-in: it calls the plug-in's objects through
// their virtual operations only (the data-source provider, the DEVMODE access,
// the feature manager), so nothing here that the plug-in defines is called
// otherwise from the library. Exceptions of the VelkorException family cross
// the boundary (their type information lives in qdsupport); the plug-in turns
// every other exception of the library into one of the family.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ApplicationFeatureServicesBase;
class ByteBuffer;
class CVString;
class DataSource;
class FeatureServices;
class ProductData;
class ProductStringLoader;
class SavedSettingsMgr;

/// The version of this contract. The plug-in binds only a library whose
/// "GetWorkflowInterfaceVersion" answers the same number.
inline constexpr std::uint32_t kWorkflowInterfaceVersion = 3;

/// The names of the library's exports.
inline constexpr const char* kGetWorkflowObjectExport = "GetWorkflowObject";
inline constexpr const char* kReleaseWorkflowObjectExport = "ReleaseWorkflowObject";
inline constexpr const char* kGetWorkflowInterfaceVersionExport = "GetWorkflowInterfaceVersion";

/// What the library calls on the plug-in's DEVMODE feature manager: it writes
/// the data model into the DEVMODE, reads the DEVMODE into the data model,
/// and is data source 1 of the data model. Kind 0 to 3 as the feature manager
/// defines them. Owned by the plug-in.
class IWorkflowFeatureManager
{
public:
    virtual ~IWorkflowFeatureManager() = default;

    /// The data model's current settings into the public and private DEVMODE.
    virtual void SetCurrentMsSettingsFromDataModel(FeatureServices& oServices, int iKind,
                                                   bool fUseDefaults) = 0;
    /// The DEVMODE's settings into the data model's current settings.
    virtual void SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices& oServices,
                                                                   int iKind) = 0;
    /// The manager as a data source of the data model.
    virtual DataSource& GetDataSourcePart() = 0;
    /// The library's result for the manager's settings: -1 while there is
    /// none, 0 once a property sheet closed with OK and wrote them into the
    /// DEVMODE. A manager that keeps no result ignores it.
    virtual void SetResultValue(int /*iResult*/) {}
};

/// What the library reads and writes of the DEVMODE under work: entry 1 of
/// its private block (the persisted attributes) and the write-back of the
/// block. Owned by the plug-in's data-source provider.
class IWorkflowDevmode
{
public:
    virtual ~IWorkflowDevmode() = default;

    /// The bytes of entry 1, or null when the DEVMODE has none.
    virtual const ByteBuffer* GetPersistedAttributes() = 0;
    /// Sets entry 1; false (entry 1 unchanged) when it would not fit.
    virtual bool SetPersistedAttributes(const ByteBuffer& oState) = 0;
    /// Writes the entries into the DEVMODE's block; false when they do not fit.
    virtual bool WriteBack() = 0;
};

/// One data source handed to the data model with its id (0 watermark,
/// 1 feature manager, 2 layout, 3 job accounting, 4 device capabilities,
/// 5 user preferences, 6 LAN fax, 7 saved settings, 9 finishing, 10 secure
/// print, 11 directory printing; 8 is not used).
using WorkflowDataSourceList = std::vector<std::pair<int, DataSource*>>;

/// The plug-in's data sources and its per-printer caches of data-model
/// information ("VDataModelInfoNuggets", "VDataModelState", with the
/// installable-options state "VInstallableOptionsState" that says whether they
/// are current). Implemented by the plug-in's `DataSourceProvider`. Used on
/// the thread of the entry that holds it.
class IDataSourceProvider
{
public:
    virtual ~IDataSourceProvider() = default;

    /// Appends the data sources in the order the data model takes them.
    virtual void GetDataSources(WorkflowDataSourceList& vDataSources) = 0;
    virtual void SetDataModelInfoNuggets(HANDLE hPrinter, const ByteBuffer& oNuggets) = 0;
    /// 1 current, 0 stale, 0xFF unknown (nothing stored, or no state).
    virtual BYTE AreDataModelInfoNuggetsCurrent(HANDLE hPrinter) = 0;
    virtual void DeleteDataModelInfoNuggets(HANDLE hPrinter) = 0;
    virtual void GetDataModelInfoNuggets(HANDLE hPrinter, ByteBuffer& oNuggets) = 0;
    /// Copies the nuggets and their state from the machine's cache to the user's.
    virtual void CopyDataModelInfoNuggetsToUser(HANDLE hPrinter) = 0;
    virtual void SetDataModelState(HANDLE hPrinter, const ByteBuffer& oState) = 0;
    virtual BYTE IsDataModelStateCurrent(HANDLE hPrinter) = 0;
    virtual void DeleteDataModelState(HANDLE hPrinter) = 0;
    virtual void GetDataModelState(HANDLE hPrinter, ByteBuffer& oState) = 0;
    /// The administrator's common configuration applied to the data model's
    /// current settings by the provider's saved-settings data source; false
    /// when the provider has none or the configuration names nothing.
    virtual bool ApplyCommonConfiguration() = 0;
};

/// A document event as the plug-in forwards it to the library.
struct WorkflowDocumentEvent
{
    HANDLE hPrinter = nullptr;
    int iEscape = 0;             ///< the event's escape code
    const void* pvIn = nullptr;  ///< the event's input data
    ULONG cbIn = 0;
    void* pvOut = nullptr;  ///< the event's output data
    ULONG cbOut = 0;
    /// The start of a document (STARTDOC, STARTDOCPOST): the event's device
    /// context and the job's DEVMODE as the job data holds it (null: none).
    HANDLE hdc = nullptr;
    const ByteBuffer* poJobDevmode = nullptr;
    /// STARTDOCPOST: 0 no fax job, 1 a fax job with its recipients, 2 one
    /// without; and whether the printing process has a user to ask.
    int iFaxKind = 0;
    bool fInteractive = false;
};

/// The name of the process-wide event (platform::GetEventCount) the library
/// counts when it takes the start of a job (STARTDOCPOST): the job's fax kind,
/// whether its process has a user, and whether the device context and the
/// job's DEVMODE came with it.
inline std::string WorkflowJobStartEventName(int iFaxKind, bool fInteractive, bool fContext,
                                             bool fJobDevmode)
{
    return "workflow library took the start of a job: fax kind " + std::to_string(iFaxKind) +
           (fInteractive ? ", interactive" : ", not interactive") +
           (fContext ? ", with its context" : ", without a context") +
           (fJobDevmode ? ", with its DEVMODE" : ", without a DEVMODE");
}

/// The name of the process-wide event the library counts when it takes the
/// end of a document (ENDDOC, ENDDOCPOST): the event, whether its device
/// context came with it, and the sizes of its input and output.
inline std::string WorkflowDocumentEndEventName(int iEscape, bool fContext, ULONG cbIn, ULONG cbOut)
{
    return "workflow library took the end of a document: event " + std::to_string(iEscape) +
           (fContext ? ", with its context" : ", without a context") + ", input of " +
           std::to_string(cbIn) + " bytes, output of " + std::to_string(cbOut) + " bytes";
}

/// A property sheet worked without a window, handed to the property-sheet
/// operations as their parameter: the edits ("keyword=value", top-level
/// option, whole-number and true/false settings) applied in order through
/// the data model, whose constraints then resolve them as in a merge; then
/// OK, which writes the sheet's DEVMODE, or Cancel, which writes nothing.
/// The library answers the edits it refused.
struct WorkflowSheetScript
{
    const char* const* ppszEdits = nullptr;
    std::size_t cEdits = 0;
    bool fOk = true;
    std::size_t cRefused = 0;  ///< written by the library
    /// The first edit refused and why ("copies=5000: out of range: the range
    /// is 1 to 999"), cut to fit; written by the library, empty when none.
    char szFirstRefused[256] = {};
};

/// The library's object, made by "GetWorkflowObject" and ended by
/// "ReleaseWorkflowObject". Used on one thread at a time. The plug-in writes
/// the seven members through the setters; the pointers stay the plug-in's.
class IWorkflowLibraryObject
{
public:
    virtual ~IWorkflowLibraryObject() = default;

    // Property sheets and events.
    /// The document property sheets; the result goes back to the print system.
    /// A null sheet is a failure; a parameter that is not null is a
    /// `WorkflowSheetScript`.
    virtual LONG DocumentPropertySheets(void* pvSheetInfo, std::intptr_t lParam) = 0;
    /// The device property sheets; a negative result is a failure. The
    /// parameter as for the document sheets.
    virtual LONG DevicePropertySheets(void* pvSheetInfo, std::intptr_t lParam) = 0;
    virtual HRESULT DocumentEvent(const WorkflowDocumentEvent& oEvent,
                                  ApplicationFeatureServicesBase* poServices) = 0;
    /// An int for the document events.
    virtual int GetDocumentEventState(bool fFirst, bool fSecond) = 0;
    /// After the printer events wrote the registry.
    virtual void PrinterEventDevmodeWritten(DEVMODEW* poDevmode) = 0;

    // Binding and the printer's objects.
    virtual bool BindToPrinter(HANDLE hPrinter) = 0;
    /// 1, 2 or 3.
    virtual int GetWorkflowType() = 0;
    virtual ProductStringLoader* GetProductStringLoader() = 0;
    virtual ProductData* GetProductData() = 0;
    virtual void SetDataSourcesReady(bool fReady) = 0;
    /// After compatibility packs were installed for the bound printer: the
    /// value the device-capabilities data source keeps for the library and
    /// 0. What the library built from the old packs (its product data, its
    /// data model) is stale from here on.
    virtual void CompatibilityPacksUpdated(DWORD dwDeviceCapabilitiesValue, DWORD dwReserved) = 0;

    // Settings API.
    virtual void SetSettingsApiMode(int iMode) = 0;
    virtual void SetSettingsApiCapabilities(DWORD dwCapabilities, DWORD dwReserved) = 0;

    // Passcode rules from the data model's string capabilities.
    /// The limit of the rule kind: 2 and 3 the minimum and maximum length of
    /// the secure-print passcode, 5 and 6 those of the saved-job passcode;
    /// `fFound` false when the data model has none.
    virtual int GetPasscodeLimit(HANDLE hPrinter, int iKind, bool& fFound) = 0;
    /// The allowed characters: kind 4 of the secure-print passcode, 7 of the
    /// saved-job passcode.
    virtual void GetPasscodeCharacters(CVString& sCharacters, HANDLE hPrinter, int iKind,
                                       bool& fFound) = 0;

    // The data model.
    /// True when InstantiateDataModel may be called with these values.
    virtual bool CanInstantiateDataModel(DWORD dwFirst, DWORD dwSecond) = 0;
    virtual void InstantiateDataModel(DWORD dwFirst, DWORD dwSecond) = 0;
    /// Takes the provider's data sources, populates the data model, reads the
    /// DEVMODE into it and writes it back into the DEVMODE.
    virtual void LoadSettingsInitializeDataModelAndWriteDevmode(
        IWorkflowFeatureManager* poFeatureManager, int iMode, int iOne, bool fFirst,
        bool fSecond) = 0;
    virtual void UpdatePublicAndPrivateDevmode() = 0;
    /// Writes the data model's current settings into the printer's driver
    /// data, where the next data model of the printer's device settings
    /// reads them; a write the print system refuses throws, its code left as
    /// the last error.
    virtual void UpdateRegistry() = 0;
    /// The administrator's common configuration (the XML configuration file)
    /// into the current settings of the data model, through the provider.
    virtual void LoadCommonlyUsedFeaturesFromXmlConfigFile(int iOne) = 0;

    // The members the plug-in writes.
    virtual void SetSavedSettingsMgr(SavedSettingsMgr* poManager) = 0;
    virtual void SetPrinterEventFlag(int iFlag) = 0;
    virtual void SetMsFeatureManager(IWorkflowFeatureManager* poFeatureManager) = 0;
    /// The address of the provider's DEVMODE access, read anew at each use.
    virtual void SetDevmodeAddress(IWorkflowDevmode* const* ppoDevmode) = 0;
    virtual void SetDataSourceProvider(IDataSourceProvider* poProvider) = 0;
    virtual void SetApplicationFeatureServices(ApplicationFeatureServicesBase* poServices) = 0;
    virtual void SetUserPrivileges(BYTE bPrivileges) = 0;

    /// How many data models this object built.
    virtual int GetDataModelBuildCount() = 0;
};

/// The exports' types.
using GetWorkflowObjectFunction = IWorkflowLibraryObject* (*)(DWORD dwReserved);
using ReleaseWorkflowObjectFunction = void (*)(IWorkflowLibraryObject* poObject);
using GetWorkflowInterfaceVersionFunction = std::uint32_t (*)();
