// DataSourceProviderWithDataSources: the plug-in's data sources, each made on
// first use, handed to the data model in their fixed order, and the step that
// prepares them and has the workflow library load the settings and write the
// DEVMODE.
#pragma once

#include "complugins/workflow/datasourceprovider.h"
#include "driverpackage/qdstep/workflowcontract.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class AdvSecurePrintVerticalFeature;
class ApplicationFeatureServicesBase;
class CACVerticalFeature;
class DataSource;
class FinishingVerticalFeature;
class JobAccountingVerticalFeature;
class LDAPPrintVerticalFeature;
class PrintWarningVerticalFeature;
class DeviceInterface;
class ProductData;
class LayoutFeatureManager;
class MSDeviceCapabilities;
class SavedSettingsMgr;
class UserPreferenceVerticalFeature;
class VDevmode;
class WorkflowObject;

/// Owns the `VDevmode` under work (with the access the library reads it
/// through), the DEVMODE feature manager (data source 1), one place for
/// each other data source of the table, and the smart-card and PDF-reader
/// warning features, which are no data sources. A data source whose class the
/// plug-in does not have yet is absent; its place is filled by a maker
/// (`SetDataSourceMaker`, for the sources made when missing) or by an object
/// (`SetDataSource`, for those handed over only when they exist: 5 user
/// preferences, 7 saved settings). One thread at a time.
class DataSourceProviderWithDataSources : public DataSourceProvider
{
public:
    /// The data-source ids handed to the data model.
    enum DataSourceIdEnum : int
    {
        DS_WATERMARK = 0,
        DS_MS_FEATURE_MANAGER = 1,
        DS_LAYOUT = 2,
        DS_JOB_ACCOUNTING = 3,
        DS_DEVICE_CAPABILITIES = 4,
        DS_USER_PREFERENCE = 5,
        DS_LAN_FAX = 6,
        DS_SAVED_SETTINGS = 7,
        DS_DEVICE_INTERFACE = 8,
        DS_FINISHING = 9,
        DS_SECURE_PRINT = 10,
        DS_DIRECTORY_PRINTING = 11,
    };
    using DataSourceMaker = std::function<std::unique_ptr<DataSource>()>;

    DataSourceProviderWithDataSources();
    ~DataSourceProviderWithDataSources() override;

    /// 8 (when it exists), 4, 1 (when it exists), 2, 3, 10, 5 (when it
    /// exists), 11, 9, 7 (when it exists), 0, 6; the others made when missing
    /// where a maker is set.
    void GetDataSources(WorkflowDataSourceList& vDataSources) override;

    /// The `VDevmode`, made on first use.
    VDevmode& GetVDevmode();
    /// The address the library reads the DEVMODE access through.
    IWorkflowDevmode* const* GetDevmodeAddress() const { return &m_poDevmodeAccess; }
    IWorkflowFeatureManager* GetMsFeatureManager() const { return m_poFeatureManager.get(); }
    /// Replaces (and deletes) the feature manager.
    void SetMsFeatureManagerObject(std::unique_ptr<IWorkflowFeatureManager> poFeatureManager);
    ApplicationFeatureServicesBase* GetApplicationFeatureServicesPtr() const
    {
        return m_poServices;
    }
    void SetApplicationFeatureServicesPtr(ApplicationFeatureServicesBase* poServices)
    {
        m_poServices = poServices;
    }

    void SetDataSourceMaker(DataSourceIdEnum eId, DataSourceMaker fnMaker);
    /// Replaces (and deletes) the data source of that id.
    void SetDataSource(DataSourceIdEnum eId, std::unique_ptr<DataSource> poSource);
    DataSource* GetDataSource(DataSourceIdEnum eId) const;
    /// Makes the saved-settings manager (application name, printer, workflow
    /// type, made for the property sheets) in place 7, replacing and
    /// deleting the one before. `ExceptionUserFailure` passes to the caller.
    SavedSettingsMgr* CreateSavedSettingsMgr(const CVString& sApplication, HANDLE hPrinter,
                                             int iWorkflowType, bool fCreatedForPropertySheets);
    /// The layout feature manager of place 2, made on first use.
    LayoutFeatureManager* GetLayoutFeatureManager();
    /// The device capabilities of place 4, made on first use (and only then
    /// handed to the data model).
    MSDeviceCapabilities* GetMSDeviceCapabilities();
    /// The vertical features of places 3, 10, 11 and 9, each made on first
    /// use.
    JobAccountingVerticalFeature* GetJobAccountingVerticalFeature();
    AdvSecurePrintVerticalFeature* GetAdvSecurePrintVerticalFeature();
    LDAPPrintVerticalFeature* GetLDAPPrintVerticalFeature();
    FinishingVerticalFeature* GetFinishingVerticalFeature();
    /// The smart-card and PDF-reader warning features, which are no data
    /// sources: made on first use and kept with the others, so that the
    /// document events of every job use the ones the bound printer's
    /// preparation set up.
    CACVerticalFeature* GetCACVerticalFeature();
    PrintWarningVerticalFeature* GetPrintWarningVerticalFeature();
    /// The manager in place 7, or null.
    SavedSettingsMgr* GetSavedSettingsMgr() const;
    /// The manager of place 7 applies the enforced settings of the common
    /// configuration; false without a manager or when none applied.
    bool ApplyCommonConfiguration() override;
    /// Makes the user preferences of the controller family in place 5,
    /// replacing and deleting the ones before. `InitializeDataSources` makes
    /// them for the bound printer's family when place 5 is empty.
    UserPreferenceVerticalFeature* CreateUserPreferenceVerticalFeature(
        std::int32_t iControllerFamily);
    /// The user preferences in place 5, or null.
    UserPreferenceVerticalFeature* GetUserPreferenceVerticalFeature() const;
    /// Makes the device interface of the bound printer in place 8 (replacing
    /// the one before): its port, full device communication when the port
    /// names a network address (none otherwise), status options 1 and the
    /// read community "public". `InitializeDataSources` makes it when place
    /// 8 is empty or holds another printer's.
    DeviceInterface* CreateDeviceInterface(HANDLE hPrinter, ProductData* poProduct);
    /// The device interface in place 8, or null.
    DeviceInterface* GetDeviceInterface() const;

    /// Prepares the data sources for the workflow type and has the library
    /// load the settings, build the data model and write the DEVMODE; with
    /// `fWriteBack` the DEVMODE is written again at the end. False when a
    /// member of the exception family ended it (shown unless the thread has
    /// low permissions, or an access denial in a Citrix cpsvc process).
    bool PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
        WorkflowObject& oWorkflow, HANDLE hPrinter, int iMode, DWORD dwCapabilities,
        ApplicationFeatureServicesBase* poServices, bool fWriteBack);
    /// Binds, makes the saved-settings manager when there is none (for the
    /// application the DEVMODE under work names), the device capabilities
    /// and the data sources ready and has the library load the settings and
    /// write the DEVMODE.
    void RefreshDataSourcesAndUpdateDevmode(WorkflowObject& oWorkflow, HANDLE hPrinter, int iMode,
                                            DWORD dwCapabilities,
                                            ApplicationFeatureServicesBase* poServices,
                                            bool fDataSourcesReady);
    /// The core-driver strategy's answer for its advanced printing features
    /// (feature 23 on); false without a DEVMODE feature manager or an answer.
    bool AskAdvancedPrinting() const;
    /// Hands each data source its printer (the secure-print, job-accounting
    /// and directory-printing features also the product data and the library
    /// object they use; the smart-card and PDF-reader warning features the
    /// product data), the watermark, LAN fax and layout features the
    /// advanced-printing flag, and tells the library when they are ready.
    virtual bool InitializeDataSources(WorkflowObject& oWorkflow, HANDLE hPrinter,
                                       ApplicationFeatureServicesBase* poServices,
                                       bool fAdvancedPrinting, bool fDataSourcesReady);
    /// What `InitializeDataSources` does for the data sources once the
    /// library is bound, with the product data and the library object it
    /// hands them (either may be null).
    void PrepareDataSources(HANDLE hPrinter, ApplicationFeatureServicesBase* poServices,
                            bool fAdvancedPrinting, ProductData* poProduct,
                            IWorkflowLibraryObject* poLibrary);
    /// The device capabilities of place 4 initialised for the printer, the
    /// capabilities asked for and the workflow type, with the product data
    /// when there are some.
    void InitializeDeviceCapabilities(HANDLE hPrinter, DWORD dwCapabilities, DWORD dwType,
                                      ProductData* poProduct);

    /// The model name the common configuration was last read for (empty when
    /// it was not read) and the mode the data model was last built with.
    const CVString& GetLastCommonConfigurationModel() const { return m_sLastModel; }
    int GetLastRefreshMode() const { return m_iLastRefreshMode; }

protected:
    /// Deletes every data source but the watermark and LAN fax features.
    void ReleaseDataSources();

private:
    struct Place
    {
        std::unique_ptr<DataSource> poSource;
        DataSourceMaker fnMaker;
    };
    static constexpr int kPlaces = 12;
    DataSource* GetOrMake(DataSourceIdEnum eId);

    std::unique_ptr<IWorkflowFeatureManager> m_poFeatureManager;
    std::unique_ptr<VDevmode> m_poVDevmode;
    std::unique_ptr<IWorkflowDevmode> m_poDevmodeAccessOwned;
    IWorkflowDevmode* m_poDevmodeAccess = nullptr;  ///< read by the library through its address
    ApplicationFeatureServicesBase* m_poServices = nullptr;  ///< not owned
    std::array<Place, kPlaces> m_aoPlaces;
    std::unique_ptr<CACVerticalFeature> m_poSmartCard;
    std::unique_ptr<PrintWarningVerticalFeature> m_poPrintWarning;
    CVString m_sLastModel;
    int m_iLastRefreshMode = 0;
    std::unique_ptr<ProductData> m_poDeviceProduct;  ///< the device interface's
    HANDLE m_hDevicePrinter = nullptr;               ///< the device interface's printer
};
