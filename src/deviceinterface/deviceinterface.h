// DeviceInterface: the data source through which what the printer reports
// reaches the data model. It owns the device-data objects, identifies the
// device while it is constructed, creates the device-status object that fits
// the device, starts each object as the bidi flag asks, and integrates the
// printer's capabilities document, its product identity, the driver's own
// defaults and the constraint sets of every printer and of its family.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "deviceinterface/autoconfig.h"
#include "deviceinterface/autoconfigvbds.h"
#include "deviceinterface/basicdevicedetection.h"
#include "deviceinterface/contextbasedrestrictions.h"
#include "deviceinterface/devcapinterface.h"
#include "deviceinterface/devicecapabilitiesvbds.h"
#include "deviceinterface/devicestatus.h"
#include "deviceinterface/jobstatus.h"
#include "deviceinterface/quorinvcds.h"
#include "deviceinterface/r27colorpin.h"
#include "deviceinterface/r27customtype.h"
#include "environment/productdata.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <memory>
#include <vector>

class ICapabilitiesIntegrator;
class IConstraintsIntegratorMkII;
class ListOfFeaturesRef;

/// Constructed by the workflow library for one printer on the thread that
/// builds the data model; every data-source phase, notification and event
/// arrives on that thread. `GetPort`, `GetName`, `GetModelName`, `IsValid` and
/// `SetRefreshInterval` take the lock "DeviceInterfaceResource" and may be
/// called from other threads. Exceptions of the data model pass out of the
/// phases; identification failures never do: an unreachable printer only
/// leaves the device unidentified.
class QDENGINE_API DeviceInterface final : public IObserver, public DataSource
{
public:
    /// How much the interface talks to the device.
    enum _BidiFlag : std::int32_t
    {
        BIDI_NONE = 0,     ///< no device communication
        BIDI_FULL = 1,     ///< identification, status, jobs, periodic reads
        BIDI_REDUCED = 2,  ///< identification and one-time reads, no status or jobs
    };
    /// The detection states.
    static constexpr std::int32_t s_iIdentified = 0;
    static constexpr std::int32_t s_iIdentifiedWithoutProductData = 1;
    static constexpr std::int32_t s_iNotIdentified = 2;
    /// The name of the lock.
    static constexpr const char16_t* s_pszLockName = u"DeviceInterfaceResource";
    /// The refresh interval after construction, in milliseconds.
    static constexpr LONG s_lDefaultRefreshInterval = 3000;
    /// A refresh-rate setting counts this many milliseconds per unit.
    static constexpr LONG s_lRefreshRateUnit = 6000;

    /// The product codes the decisions compare the installed model with.
    /// Product data of the system: each list holds the codes set for the
    /// process (`SetProductCodes`) and those the product data name under the
    /// list's entry (comma-separated, `ProductData::IsProductCodeListed`).
    struct ProductCodes
    {
        std::vector<CVString> vsUniversal;
        std::vector<CVString> vsFallback;
        std::vector<CVString> vsTrueGray;
        std::vector<CVString> vsBannerSheetException;
        std::vector<CVString> vsQualityA;
        std::vector<CVString> vsQualityB;
        std::vector<CVString> vsSavedSettings;
        std::vector<CVString> vsWithoutDeviceStatus;
        std::vector<CVString> vsMainTrayDelivery;  ///< the delivery-unit upgrade
        std::vector<CVString> vsWithoutColorAlignment;
        std::vector<CVString> vsWithoutJobList;  ///< job MIB families that keep none
        /// Device status service printers whose colour capabilities are not
        /// downloaded.
        std::vector<CVString> vsWithoutColorCapabilities;
        /// Printers never flagged for new product data after a compatibility
        /// pack's installation ("DCP_Updates_Present").
        std::vector<CVString> vsWithoutUpdateFlag;
    };
    /// The product-data entries of the lists, in the order of `ProductCodes`.
    static constexpr const char16_t* s_apszProductCodeKeys[] = {
        u"UNIVERSALPRODUCTS",        u"FALLBACKPRODUCTS",
        u"TRUEGRAYPRODUCTS",         u"BANNERSHEETEXCEPTIONPRODUCTS",
        u"QUALITYAPRODUCTS",         u"QUALITYBPRODUCTS",
        u"SAVEDSETTINGSPRODUCTS",    u"NODEVICESTATUSPRODUCTS",
        u"MAINTRAYDELIVERYPRODUCTS", u"NOCOLORALIGNMENTPRODUCTS",
        u"NOJOBLISTPRODUCTS",        u"NOCOLORCAPABILITIESPRODUCTS",
        u"NOUPDATEFLAGPRODUCTS",
    };

    /// `poProductData` (not owned, may be null) is the caller's product data,
    /// initialised again for the identified device. The byte buffer and the
    /// last bool are not used. `sCommunityName` is the SNMP read community;
    /// `sSecondCommunity` is for job status only.
    DeviceInterface(const CVString& sPrinterName, const CVString& sPortName, HANDLE hPrinter,
                    _BidiFlag eBidiFlag, std::uint64_t ullStatusOptions, ProductData* poProductData,
                    ByteBuffer* poUnused, CVString sCommunityName, CVString sSecondCommunity,
                    bool bUnused);
    ~DeviceInterface() override;
    DeviceInterface(const DeviceInterface&) = delete;
    DeviceInterface& operator=(const DeviceInterface&) = delete;

    // --- IObserver -------------------------------------------------------------
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    // --- DataSource ------------------------------------------------------------
    /// Job status, the two device-status-service objects, then the
    /// device-status object when there is one.
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpoDataSources) override;
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    /// The capabilities document, the product identity, the driver's defaults
    /// and the constraint sets.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    /// Keeps the feature services, registers for the status, LAN fax and
    /// stock-library events, connects the device-data objects and writes the
    /// web links, the connection state and the printer facts.
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    /// Only the colour-mode registration goes; the others stay.
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    /// Nothing is exported: false.
    bool ExportSettings(AttributeBytesNameSpacesId& oNameSpace,
                        AttributeBytesRawList& oList) override;

    // --- queries -----------------------------------------------------------------
    const CVString& GetPort();
    const CVString& GetName();
    const CVString& GetModelName();
    /// True when the device was identified and its product data are valid.
    bool IsValid();
    std::int32_t GetDetectionState() const { return m_iDetectionState; }
    /// The identification string (the device's system object identifier).
    const CVString& GetSysObjectID() const { return m_oDetection.GetSysObjectID(); }
    LONG GetRefreshInterval() const { return m_lRefreshInterval; }
    /// Stores the status interval (and hands it to the device-status object)
    /// and the job interval; answers the previous status interval.
    LONG SetRefreshInterval(LONG lStatusInterval, LONG lJobInterval);
    /// The device-status object's `UpdateImmediately`, when there is one,
    /// then the job status's when the status download succeeded.
    void ForcedRefreshDeviceStatus();
    /// False unless the device was identified and the printer tracks jobs.
    bool DoesPrinterTrackJobs();
    /// -1 unless the device was identified; else the job status's cancel of
    /// the job, after which the job list is read again.
    LONG DeleteActivePrintJob(LONG lJob);
    bool FindCompletedQuorinJob(JobStatus::_CompletedJob& oJob);
    /// Auto-configuration's installed options into the data model.
    void UpdateDataModelWithAutoConfigInfo();

    // --- services -----------------------------------------------------------------
    /// The device's directory settings into the user's registry values for
    /// the LAN fax feature; only when the device answered with them.
    void UpdateLANFaxRegistryInfo();
    /// The printer's stock library fetched by the device-query tool (run by
    /// the host's Java launcher, from JAVA_HOME or the PATH) into
    /// `sTargetFile`; true when a non-empty library was delivered there. The
    /// device address ("vdrv-device-bidi-ip-address") must be an IP address
    /// or a host name; a tool that does not end within the time limit is
    /// stopped and its output never used.
    bool GetStockLibraryDataFromDevice(const CVString& sTargetFile);
    /// The tool's time limit, in milliseconds.
    static constexpr DWORD s_dwStockToolTimeout = 45000;
    /// The name of the tool's output file in the user's application folder.
    static constexpr const char16_t* s_pszStockLibraryFile = u"OBStockLibrary.vcp";
    /// Whether the text may go to the tool as a device address: an IP
    /// address, or a host name of letters, digits, '.' and '-' that does not
    /// start with '-'.
    static bool IsAcceptableDeviceAddress(const CVString& sAddress);
    /// Shortens the tool's time limit (tests); 0 restores it.
    static void SetStockToolTimeoutForTesting(DWORD dwMilliseconds);

    /// A single installable-option setting copied into the collection
    /// "installable-options-actual-col" of the same settings.
    void ProcessInstallableOptionsUpgradeInParticularSettings(ListOfFeaturesRef& oSettings,
                                                              const FeatureId& oFeature);
    /// The default of "color-supported" in the data model's default settings.
    static bool IsColorDevice(SourceDataIntegratorInterfaces& oInterfaces);

    // --- the objects, for the workflow library and the tests ---------------------
    DeviceStatus* GetDeviceStatus() const { return m_poDeviceStatus.get(); }
    AutoConfigVBDS& GetAutoConfigVBDS() { return m_oAutoConfigVBDS; }
    DeviceCapabilitiesVBDS& GetDeviceCapabilitiesVBDS() { return m_oDeviceCapabilitiesVBDS; }
    JobStatus& GetJobStatus() { return m_oJobStatus; }
    /// The colour-PIN object's refresh rate, in milliseconds.
    static constexpr LONG s_lColorPinRefreshRate = 100000000;
    DevCapInterface& GetDevCapInterface() { return m_oDevCap; }

    // --- the constraint sets written in code, each definition handed to the
    // integrator as it is built ----------------------------------------------
    /// For every printer: print preview, scaling and compression by PDL, and
    /// the scaling restrictions when the Ombrel print processor is not in use.
    void AddCommonConstraints(IConstraintsIntegratorMkII& oConstraints);
    /// For the universal product code only.
    void AddUniversalConstraints(IConstraintsIntegratorMkII& oConstraints);
    /// For the "vdrv-quorin" family.
    void AddCorvelConstraints1(SourceDataIntegratorInterfaces& oInterfaces);
    /// For the "vdrv-morvane" family: the tray restrictions, which hold for
    /// the universal product code only.
    void AddCommonMorvaneConstraints(IConstraintsIntegratorMkII& oConstraints);
    void AddMorvaneConstraints(SourceDataIntegratorInterfaces& oInterfaces,
                               IConstraintsIntegratorMkII& oConstraints);
    /// The groups of every printer by product, identification and colour
    /// (fallback model, identified devices, monochrome, halftone, force
    /// colour, colour change, colour synchronisation).
    void AddCommonGroupConstraints(SourceDataIntegratorInterfaces& oInterfaces);
    /// The configuration-file features held unspecified (a printer installed
    /// as the universal driver).
    void AddConfigurationFileConstraints(IConstraintsIntegratorMkII& oConstraints);

    /// The names of the constraint sets and groups added by the last
    /// integration, in their order ("C1-C6", "C7-C11", "FB", "ID", "MO",
    /// "HT", "FC", "CC", "CS1-CS2" or "CS3-CS4", "U1-U4", "P1-P3", "P4",
    /// "Morvane", "configuration file").
    const std::vector<CVString>& GetConstraintSetsInForce() const { return m_vsConstraintSets; }

    /// The product-code lists in force; `SetProductCodes` replaces them for
    /// the whole process.
    static const ProductCodes& GetProductCodes();
    static void SetProductCodes(const ProductCodes& oCodes);
    /// The lists in force for a product: the process's lists with the codes
    /// that `poProductData` (may be null) names added.
    static ProductCodes GetProductCodes(ProductData* poProductData);

private:
    // The steps of IntegrateSourceData, in their order, over the integration
    // in progress.
    struct Integration;
    void ImportDeviceDocuments(Integration& o);
    void ReadIdentity(Integration& o);
    void AddJobFeatures(Integration& o);
    void AddInstallableOptionFeatures(Integration& o);
    void AddSupportedValues(Integration& o);
    void AddJobIdentification(Integration& o);
    void SetDriverDefaults(Integration& o);
    void SetIdentityDefaults(Integration& o);
    void IntegrateControllerFamily(Integration& o);
    void AddUniversalInstallationConstraints(Integration& o);

    void IntegrateSourceDataCommon(SourceDataIntegratorInterfaces& oInterfaces);
    void IntegrateSourceDataCorvel(SourceDataIntegratorInterfaces& oInterfaces);
    void IntegrateSourceDataMorvane(SourceDataIntegratorInterfaces& oInterfaces);
    void IntegrateSourceDataKestane(SourceDataIntegratorInterfaces& oInterfaces);
    void IntegrateSourceDataTullisController(SourceDataIntegratorInterfaces& oInterfaces);
    void IntegrateSourceDataProduction(SourceDataIntegratorInterfaces& oInterfaces);
    void IntegrateSourceDataUniversal(SourceDataIntegratorInterfaces& oInterfaces);

    void StartObjects(bool bInstallationIncomplete);
    bool IsOmbrelPrintProcessorInUse();
    static bool IsInstallableOption(const SettingIdWithContext& oPath);
    void OnDefaultSettingChange(const SettingIdWithContext& oPath);
    void OnCurrentSettingChange(const SettingIdWithContext& oPath);
    void ApplyRefreshRate();
    void InitializeDriverColorFeatures();
    void WriteWebLinks(FeatureServices& oServices);
    void WritePrinterFacts(FeatureServices& oServices);
    void ApplyColorAccess();
    void ProcessRestrictedUserChange();
    CVString ProductCode();

    CVString m_sPortName;
    CVString m_sCommunityName;
    _BidiFlag m_eBidiFlag;
    std::uint64_t m_ullStatusOptions;
    HANDLE m_hPrinter;
    std::uint64_t m_ullDriverPdl = 0;
    CVString m_sPrinterName;
    CVString m_sModelName;
    FeatureIdWithContext m_oEffectiveMediaTypePath;
    FeatureIdWithContext m_oEffectiveMediaSizePath;
    LONG m_lRefreshInterval = s_lDefaultRefreshInterval;
    std::int32_t m_iDetectionState = s_iNotIdentified;
    FeatureServices* m_poFeatureServices = nullptr;
    DataModelObserverInterfaces* m_poObservers = nullptr;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    ICapabilitiesIntegrator* m_poCapabilities = nullptr;
    std::unique_ptr<DeviceStatus> m_poDeviceStatus;
    ByteBuffer m_oDevCapDocument;
    AutoConfig m_oAutoConfig;
    AutoConfigVBDS m_oAutoConfigVBDS;
    DeviceCapabilitiesVBDS m_oDeviceCapabilitiesVBDS;
    R27CustomType m_oR27CustomType;
    R27ColorPin m_oR27ColorPin;
    QuorinVCDs m_oQuorinVCDs;
    JobStatus m_oJobStatus;
    DevCapInterface m_oDevCap;
    BasicDeviceDetection m_oDetection;
    ProductData* m_poProductData;
    DWORD m_dwConstructionTime;
    CriticalResource m_oLock;
    bool m_bRestrictionsStarted = false;
    bool m_bRefreshRateRegistered = false;
    bool m_bRestrictedUserRegistered = false;
    bool m_bStatusEventRegistered = false;
    ContextBasedRestrictions m_oRestrictions;
    std::vector<CVString> m_vsConstraintSets;
};
