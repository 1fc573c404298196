// The plug-in object's hold on a workflow library and its data model: the
// workflow object that is also the data-source provider, the use count that
// decides how long a data model lives, and the scoped lock over it.
#pragma once

#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "complugins/workflow/workflowobject.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <functional>
#include <memory>
#include <utility>

class ApplicationFeatureServices;
class ApplicationFeatureServicesBase;
class IPrintCoreHelper;
class IPrintOemDriverUI;
struct OEMCUIPPARAM;
class MSDeviceCapabilities;
class VDevmode;

/// One workflow library's object with the data model it built and the data
/// sources, kept across the calls that lock it. Unbound until a call binds
/// it. Used on one thread at a time; the use count is a plain integer.
class WorkflowObjectWithReusableDataModel : public WorkflowObject,
                                            public DataSourceProviderWithDataSources
{
public:
    /// Makes the DEVMODE feature manager for a printer, its VDevmode, the
    /// core helper (or null) and the services; null when none results.
    /// Without a maker the object makes the core driver's settings manager
    /// (`CreateMsFeatureManager`).
    using FeatureManagerMaker = std::function<std::unique_ptr<IWorkflowFeatureManager>(
        HANDLE, VDevmode&, IPrintCoreHelper*, ApplicationFeatureServicesBase*)>;

    WorkflowObjectWithReusableDataModel();
    WorkflowObjectWithReusableDataModel(const WorkflowObjectWithReusableDataModel&) = delete;
    WorkflowObjectWithReusableDataModel& operator=(const WorkflowObjectWithReusableDataModel&) =
        delete;
    /// Gives back the data model, the data sources and the library.
    ~WorkflowObjectWithReusableDataModel() override;

    /// Binds; on success hands the library this provider and the address of
    /// its DEVMODE access.
    bool BindToPrinter(HANDLE hPrinter) override;

    /// Stores the mode, makes the feature manager (not in mode 1) and
    /// initialises the data sources (ready in mode 2). True.
    bool PrepareForMode(int iMode, HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbDevmode,
                        IPrintCoreHelper* poHelper);
    /// Attaches the VDevmode to the DEVMODE (a null one: the printer's user
    /// default) and makes the feature manager. True when the DEVMODE itself
    /// was attached. Throws `ExceptionWorkflowObjectNotInitialized` unbound,
    /// `ExceptionWorkflowObjectCreateMsFeatureMgrFailed` when no DEVMODE can
    /// be attached or no feature manager results.
    bool CreateMsFeatureManagerFromDevmode(HANDLE hPrinter, DEVMODEW* poDevmode, DWORD cbDevmode,
                                           IPrintCoreHelper* poHelper,
                                           ApplicationFeatureServicesBase* poServices);
    /// The feature manager of a property sheet: the core helper answers the
    /// core driver's features when one is given, else the common property
    /// sheet's items (`poParam`, told of changes through `poDriverUi`). A
    /// sheet without either gets the feature manager of
    /// `CreateMsFeatureManagerFromDevmode`. Throws
    /// `ExceptionWorkflowObjectNotInitialized` unbound,
    /// `ExceptionWorkflowObjectCreateMsFeatureMgrFailed` when the DEVMODE
    /// cannot be attached or no feature manager results.
    void CreateMsFeatureManagerFromDevmodeForGui(HANDLE hPrinter, DEVMODEW* poDevmode,
                                                 DWORD cbDevmode, IPrintCoreHelper* poHelper,
                                                 IPrintOemDriverUI* poDriverUi,
                                                 OEMCUIPPARAM* poParam,
                                                 ApplicationFeatureServicesBase* poServices);
    /// The application feature services of the printer and DEVMODE (with the
    /// capabilities, null: their own), made on first use and brought to the
    /// printer and DEVMODE on every later call; also handed to the data
    /// sources and the library. Throws `ExceptionWorkflowObjectNotInitialized`
    /// unbound. They go with the data model.
    ApplicationFeatureServicesBase* GetApplicationFeatureServices(HANDLE hPrinter,
                                                                  DEVMODEW* poDevmode,
                                                                  MSDeviceCapabilities* poCaps);
    /// A copy of dmSize + dmDriverExtra bytes of the DEVMODE replacing the
    /// previous one, whose feature manager goes with it; null (and no copy)
    /// for a null DEVMODE or a dmSize of 0.
    BYTE* KeepDevmodeCopy(const DEVMODEW* poDevmode);

    /// Releases the library, then every data source but the watermark and
    /// LAN fax features, and the DEVMODE copy. What the library's release
    /// throws is thrown on once all is released.
    void ReleaseDataModel();

    void SetFeatureManagerMaker(FeatureManagerMaker fnMaker)
    {
        m_fnMakeFeatureManager = std::move(fnMaker);
    }
    /// The maker set, for a second workflow object of the same printer.
    const FeatureManagerMaker& GetFeatureManagerMaker() const { return m_fnMakeFeatureManager; }
    int GetMode() const { return m_iMode; }
    int GetUseCount() const { return m_iUseCount; }
    void SetUseCount(int iUseCount) { m_iUseCount = iUseCount; }
    /// How often ReleaseDataModel ran.
    int GetDataModelReleaseCount() const { return m_iDataModelReleases; }

private:
    friend class WorkflowObjectWithReusableDataModelLock;

    int m_iMode = 0;
    int m_iUseCount = 0;  ///< a plain integer: one call at a time uses the object
    std::unique_ptr<ByteBuffer> m_poDevmodeCopy;
    std::unique_ptr<ApplicationFeatureServices> m_poServices;
    FeatureManagerMaker m_fnMakeFeatureManager;
    int m_iDataModelReleases = 0;
};

/// Scoped use of one workflow object: +1 on its use count on entry; on exit,
/// also while an exception unwinds, ReleaseDataModel when the count is 1, then
/// -1. So a nested lock keeps the data model and the outermost one drops it.
/// A failure of the release is reported, never thrown from here.
class WorkflowObjectWithReusableDataModelLock
{
public:
    explicit WorkflowObjectWithReusableDataModelLock(WorkflowObjectWithReusableDataModel& rObject)
        : m_rObject(rObject)
    {
        ++m_rObject.m_iUseCount;
    }
    virtual ~WorkflowObjectWithReusableDataModelLock();
    WorkflowObjectWithReusableDataModelLock(const WorkflowObjectWithReusableDataModelLock&) =
        delete;
    WorkflowObjectWithReusableDataModelLock& operator=(
        const WorkflowObjectWithReusableDataModelLock&) = delete;

private:
    WorkflowObjectWithReusableDataModel& m_rObject;
};
