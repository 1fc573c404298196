// WorkflowObject: the plug-in's hold on one printer's workflow library. It
// chooses the library ("VWorkflowDLL", else the driver's dependent files),
// loads it by path from the plug-in's own folder, checks its interface
// version, binds its object to the printer, forwards the operations that the
// rest of the plug-in needs and releases both again.
#pragma once

#include "driverpackage/qdstep/workflowcontract.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// The process-wide event counted at every load of a workflow library
/// (platform::GetEventCount).
inline constexpr const char* kWorkflowLibraryLoadEvent = "workflow library loaded";

class ApplicationFeatureServicesBase;
class ProductData;
class ProductStringLoader;
class SavedSettingsMgr;

/// One printer's workflow library object. Binding failures are no exceptions:
/// an unbound object throws `ExceptionWorkflowObjectNotInitialized` (empty
/// message, the forwarder's name as function) from every forwarder. Used on
/// the thread that calls into the plug-in; no locks.
class WorkflowObject
{
public:
    /// Unbound.
    WorkflowObject();
    /// Stores the handle and binds at once; the result shows in the forwarders.
    explicit WorkflowObject(HANDLE hPrinter);
    WorkflowObject(const WorkflowObject&) = delete;
    WorkflowObject& operator=(const WorkflowObject&) = delete;
    /// ReleaseWorkflowLibrary; an exception of it is swallowed here.
    virtual ~WorkflowObject();

    virtual void UpdateRegistryWithDataModelData();
    virtual void UpdatePublicAndPrivateDevmodeWithDataModelData();
    /// True at once when bound; otherwise loads and binds for the handle.
    virtual bool BindToPrinter(HANDLE hPrinter);
    virtual void Dump() const {}

    // Choosing, loading and releasing the library.
    /// 1 to 3 from the driver's workflow file (written back as the DWORD
    /// "VWorkflowDLL"); 0 when it names none or the driver cannot be read.
    static DWORD DetermineWorkflowDllType(HANDLE hPrinter);
    /// Loads and binds; both stay null on failure. Nothing when an object is
    /// already given.
    static void LoadWorkflowDll(HANDLE hPrinter, HMODULE& hModule,
                                IWorkflowLibraryObject*& poLibrary);
    /// Ends the library object and unloads the library. A member of the
    /// exception family from the library's release is swallowed; any other
    /// exception is turned into a `VelkorComException` (E_UNEXPECTED) while
    /// the library is still loaded, and thrown once it is unloaded.
    void ReleaseWorkflowLibrary();

    // Forwarders.
    ProductData* GetProductDataObj();
    ProductStringLoader* GetProductStringLoader();
    int GetWorkFlowType();
    IWorkflowLibraryObject* GetWorkflowPtr();
    void SetMsFeatureManager(IWorkflowFeatureManager* poFeatureManager);
    void SetApplicationFeatureServicesBase(ApplicationFeatureServicesBase* poServices);
    void SetDataSourceProviderPtr(IDataSourceProvider* poProvider);
    void SetDevmodeAddress(IWorkflowDevmode* const* ppoDevmode);
    void SetSavedSettingsMgr(SavedSettingsMgr* poManager);
    void SetUserPrivileges(BYTE bPrivileges);
    /// The flag that printer events set to 1.
    void SetPrinterEventFlag(int iFlag);
    /// Tells the library that the data sources are ready.
    void SetDataSourcesReady();
    /// The library's permission first; a refusal throws
    /// `ExceptionWorkflowObjectNotInitialized`.
    void InstantiateDatamodel(DWORD dwFirst, DWORD dwSecond);
    void LoadSettingsInitializeDataModelAndWriteDevmode(IWorkflowFeatureManager* poFeatureManager,
                                                        int iMode, bool fFirst, bool fSecond);
    void LoadCommonlyUsedFeaturesFromXmlConfigFile();
    /// The printer event's DEVMODE (the copy under work) written from the
    /// data model after the printer's data were (place 62).
    void PrinterEventDevmodeWritten(DEVMODEW* poDevmode);

    bool IsBound() const { return m_fBound; }
    HANDLE GetPrinterHandle() const { return m_hPrinter; }

    /// How many times a workflow library was loaded in this process.
    static int GetLibraryLoadCount();
    /// The folder the libraries are loaded from instead of the plug-in's own
    /// (an absolute path; empty: the plug-in's own folder again).
    static void SetLibraryFolderForTesting(const CVString& sFolder);

private:
    bool m_fBound = false;
    HANDLE m_hPrinter = nullptr;  ///< not owned
    HMODULE m_hModule = nullptr;
    IWorkflowLibraryObject* m_poLibrary = nullptr;
};
