// DataModelManager: the data model of one printer. It owns the settings
// stores, the default sets, the capabilities, the observer managers through
// which every change is announced, the upgrade services and the model's own
// feature handlers; it is populated once from data sources (or from saved
// state) and then read and changed through its feature services.
#pragma once

#include "constraintengine/xmlconstraintservices.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/cbrs/cbrs.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/datamodeldll/statusfeaturemanager.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/handlers/featurehandlers.h"
#include "datamodel/namedpaper/namedpaperservices.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/observermanager/observermanager.h"
#include "datamodel/pools/coredllmemory.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/specialpages/specialpages.h"
#include "datamodel/transactions/itransactionowner.h"
#include "datamodel/translators/printvpifdatasource.h"
#include "deviceinterface/printwith.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <memory>
#include <vector>

class ApplicationFeatureServicesBase;
class AttributeBytesList;
class AttributeBytesRawList;
class ByteBuffer;
class CapabilitiesManager;
class ConstraintEngineMkII;
class DataSource;
class DefaultSettings;
class IStateInfoManager;
class ProductStringLoader;
class RegistryKey;
class PersistentAttributes;
class Settings;
class SupportedFeatureNotificationManager;
class TransactionManager;
class VpifTranslator;

/// Built by the workflow library, populated once (`PopulateFromSourceData`,
/// or `CreateReadOnlyDataModelFromStateData`), then used through
/// `GetFeatureServices`. A second population raises `ExceptionInvalidArgument`
/// and changes nothing. Most members are made on first use and live until
/// the model is destroyed. One thread at a time.
///
/// In deferred mode population leaves feature-change notification disabled
/// and the constraint engine uninitialised; `FinishDeferredPopulation`
/// completes both.
class QDENGINE_API DataModelManager final : public SourceDataIntegratorInterfaces,
                                            public DataModelFeatureServices,
                                            public IObserver,
                                            public ITransactionOwner
{
public:
    DataModelManager(DataModelIds::DataModelModeEnum eMode, const CVString& sDataFilesRootPath,
                     ProductStringLoader& oStrings, ApplicationFeatureServicesBase* poAppServices,
                     bool fCapabilitiesFlag, bool fDeferEngine);
    DataModelManager(const DataModelManager&) = delete;
    DataModelManager& operator=(const DataModelManager&) = delete;
    ~DataModelManager() override;

    /// A model populated from saved state only. Throws what the import
    /// throws (damaged state included); nothing is returned then.
    static std::unique_ptr<DataModelManager> CreateReadOnlyDataModelFromStateData(
        const ByteBuffer& oState, DataModelIds::DataModelModeEnum eMode, const CVString& sRootPath,
        ProductStringLoader& oStrings, ApplicationFeatureServicesBase* poAppServices,
        SourceOfTranslatorDataEnum eSource, FeaturesParticipatingInFormatEnum eChannel,
        IncludeOrExcludeContextsEnum eContexts, IncludeOrExcludeFeaturesEnum eFeatures);

    FeatureServices& GetFeatureServices() { return *this; }

    // Population.
    /// Runs the sources, the model's own ones when `fAddOwnDataSources`,
    /// through the population phases; appends to `vpoSources` (the model
    /// owns what it appends).
    void PopulateFromSourceData(std::vector<DataSource*>& vpoSources, bool fAddOwnDataSources);
    /// In deferred mode: initialises the constraint engine and re-enables
    /// feature-change notification, delivering what population staged. Does
    /// nothing otherwise, and nothing a second time.
    void FinishDeferredPopulation();
    bool IsPopulated() const { return m_fPopulated; }

    // Saved state.
    void ExportDataModelState(ByteBuffer& oOut, FeaturesParticipatingInFormatEnum eChannel,
                              IncludeOrExcludeContextsEnum eContexts,
                              IncludeOrExcludeFeaturesEnum eFeatures);
    void ExportDataModelState(RegistryKey& oKey, const CVString& sValueName,
                              FeaturesParticipatingInFormatEnum eChannel,
                              IncludeOrExcludeContextsEnum eContexts,
                              IncludeOrExcludeFeaturesEnum eFeatures);
    /// Every name space is read and checked before any store changes.
    void ImportDataModelState(const ByteBuffer& oState, SourceOfTranslatorDataEnum eSource,
                              ImportListOfValuesActionEnum eAction,
                              FeaturesParticipatingInFormatEnum eChannel,
                              IncludeOrExcludeContextsEnum eContexts,
                              IncludeOrExcludeFeaturesEnum eFeatures);
    /// Nothing when the value does not exist; imports as external data.
    void ImportDataModelState(const RegistryKey& oKey, const CVString& sValueName,
                              ImportListOfValuesActionEnum eAction,
                              FeaturesParticipatingInFormatEnum eChannel,
                              IncludeOrExcludeContextsEnum eContexts,
                              IncludeOrExcludeFeaturesEnum eFeatures);
    PersistentAttributes ExportDataModelPersistentAttributes(
        FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
        IncludeOrExcludeFeaturesEnum eFeatures);
    void ImportDataModelPersistentAttributes(const PersistentAttributes& oAttributes,
                                             SourceOfTranslatorDataEnum eSource,
                                             ImportListOfValuesActionEnum eAction,
                                             FeaturesParticipatingInFormatEnum eChannel,
                                             IncludeOrExcludeContextsEnum eContexts,
                                             IncludeOrExcludeFeaturesEnum eFeatures);
    AttributeBytesRawList ExportAttributeBytesRawList(DataModelIds::SettingsEnum eSettings,
                                                      DefaultSettingsEnum eSet,
                                                      FeaturesParticipatingInFormatEnum eChannel,
                                                      IncludeOrExcludeContextsEnum eContexts,
                                                      IncludeOrExcludeFeaturesEnum eFeatures);
    void ImportAttributeBytesList(const AttributeBytesList& oList,
                                  SourceOfTranslatorDataEnum eSource,
                                  ImportListOfValuesActionEnum eAction,
                                  DataModelIds::SettingsEnum eSettings, DefaultSettingsEnum eSet,
                                  FeaturesParticipatingInFormatEnum eChannel,
                                  IncludeOrExcludeContextsEnum eContexts,
                                  IncludeOrExcludeFeaturesEnum eFeatures);

    // Translators and filters.
    /// `ExceptionIndexOutOfBounds` for the wildcard, context-based-restriction,
    /// temporary and unknown kinds.
    std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
        DataModelIds::SettingsEnum eSettings, DefaultSettingsEnum eSet,
        FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
        IncludeOrExcludeFeaturesEnum eFeatures);
    std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
        Settings& oSettings, FeaturesParticipatingInFormatEnum eChannel,
        IncludeOrExcludeContextsEnum eContexts, IncludeOrExcludeFeaturesEnum eFeatures);
    /// A job-ticket translator over the current settings, wired to the
    /// model's capabilities, filter creator, policies, upgrade services,
    /// special-page services and data-files root. Empty when `poFilter` is
    /// no channel filter (or none could be made).
    std::unique_ptr<VpifTranslator> GetVpifTranslator(std::unique_ptr<AttributeFilter> poFilter);
    /// The same with the model's filter for `eChannel` (217 ticket files,
    /// 218 the print stream), every context but the channel's own features.
    std::unique_ptr<VpifTranslator> GetVpifTranslator(FeaturesParticipatingInFormatEnum eChannel);

    /// A capabilities-document translator over the model's capabilities, the
    /// default set `eSet`, the supplemental and printer defaults and the
    /// current settings.
    OwnedVcapTranslator CreateVcapTranslator(VcapContentsOfInterestEnum eContents,
                                             const std::vector<CVString>& vsRequestedAttributes,
                                             const ValueId& oOperation, DefaultSettingsEnum eSet,
                                             VcapFullyPopulateOnImportEnum ePopulate);
    /// The capabilities document of `eContents` as a file (import as external data).
    void ExportVcapFile(const CVString& sPath, VcapContentsOfInterestEnum eContents,
                        DefaultSettingsEnum eSet);
    void ImportVcapFile(const CVString& sPath, VcapContentsOfInterestEnum eContents,
                        ImportListOfValuesActionEnum eAction, DefaultSettingsEnum eSet,
                        VcapFullyPopulateOnImportEnum ePopulate);
    /// The same document held in a binary registry value; nothing is imported
    /// when the value does not exist.
    void ExportVcapXmlToRegistryKey(RegistryKey& oKey, const CVString& sValueName,
                                    VcapContentsOfInterestEnum eContents, DefaultSettingsEnum eSet);
    void ImportVcapXmlFromRegistryKey(const RegistryKey& oKey, const CVString& sValueName,
                                      VcapContentsOfInterestEnum eContents,
                                      ImportListOfValuesActionEnum eAction,
                                      DefaultSettingsEnum eSet,
                                      VcapFullyPopulateOnImportEnum ePopulate);

    // Feature-change debugger.
    void RegisterFeatureChangeDebugger(const SettingsInstanceId& oInstance,
                                       const SettingIdWithContext& oSetting);
    void UnregisterFeatureChangeDebugger(const SettingsInstanceId& oInstance,
                                         const SettingIdWithContext& oSetting);

    // SourceDataIntegratorInterfaces.
    void ImportVsdfDocument(const ByteBuffer& oDocument, bool fValidate,
                            const std::vector<CVString>& vsRequestedAttributes,
                            const ValueId& oOperation, SourceOfTranslatorDataEnum eSource,
                            ImportListOfValuesActionEnum eAction) override;
    OwnedVcapTranslator GetVcapTranslator(VcapContentsOfInterestEnum eContents) override;
    void ImportCBRs(const ByteBuffer& oDocument) override;
    bool ImportXmlConstraints(const CVString& sPath) override;
    bool ImportXmlConstraints(const ByteBuffer& oDocument) override;
    ICapabilitiesIntegrator& GetCapabilitiesIntegrator() override;
    std::unique_ptr<ListOfFeaturesRef> GetDefaultSettings() override;
    std::unique_ptr<ListOfFeaturesRef> GetSupplementalDefaultSettings() override;
    IDefaultSettings& GetAdvancedDefaultSettingsInterface() override;
    MediaHandler& GetMediaHandler() override;
    MediaSizeRangeConditionHandler* GetMediaSizeRangeConditionHandler() override;
    MediaSizeTypeConditionHandler* GetMediaSizeTypeConditionHandler() override;
    TrayMediaTypeHandler* GetTrayMediaTypeHandler() override;
    UpgradeServices& GetUpgradeServices() override { return m_oUpgradeServices; }
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
        FeaturesParticipatingInFormatEnum eChannel) override;
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(
        FeaturesParticipatingInFormatEnum eChannel) override;
    std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForDefaultSettings(
        const SettingsInstanceId& oInstance) override;
    MediaSizeRangeConditionHandler* GetMediaSizeRangeConditionHandlerRef()
    {
        return GetMediaSizeRangeConditionHandler();
    }
    MediaSizeTypeConditionHandler* GetMediaSizeTypeConditionHandlerRef()
    {
        return GetMediaSizeTypeConditionHandler();
    }

    // The model's parts (FeatureServices).
    Settings& GetCurrentSettingsRef() override;
    CapabilitiesManager& GetCapabilitiesManagerRef() override;
    DefaultSettings& GetDefaultSettingsRef() override;
    const FeaturePolicies& GetFeaturePolicies() override;
    EventObserverManager& GetEventObserverManager() override { return m_oEvents; }
    FeatureChangeObserverManager& GetFeatureChangeObserverManager() override
    {
        return m_oFeatureChanges;
    }
    TransactionManager& GetTransactionManager() override;
    UpgradeServices& GetUpgradeServicesRef() override { return m_oUpgradeServices; }
    TranslatorUpgradeServices& GetTranslatorUpgradeServicesRef() { return m_oUpgradeServices; }
    DataModelIds::DataModelModeEnum GetDataModelMode() const override { return m_eMode; }
    void ExecuteCapabilitiesValidationOnSettings(Settings& oSettings, std::int32_t iMode,
                                                 std::int32_t iEnforceRequired) override;
    std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
        std::unique_ptr<AttributeFilter> poFilter, Settings& oSettings) override;
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(
        FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
        IncludeOrExcludeFeaturesEnum eFeatures) override;
    void ProcessEvent(const EventNotification& oEvent) override;

    MediaHandler& GetMediaHandlerRef() { return GetMediaHandler(); }
    SpecialPagesServices& GetSpecialPagesServices();
    NamedPaperServices& GetNamedPaperServices();
    CbrServices& GetCbrServices();
    CbrDataSource& GetCbrDataSource() { return m_oCbrDataSource; }
    std::unique_ptr<SpecialPagesServices> GetTemporarySpecialPagesServicesForSpecificSettings(
        const SettingsInstanceId& oInstance);
    StatusFeatureManager& GetStatusFeatureManager();
    SupportedFeatureNotificationManager& GetSupportedFeatureNotificationManager();
    RequiredFeatureHandler& GetRequiredFeatureHandler();
    FeatureContextTracker& GetFeatureContextTrackerRef() override
    {
        return m_oFeatureContextTracker;
    }
    CVString GetDataFilesRootPath() const { return m_sDataFilesRootPath; }
    PrintWith& GetStoredJobsSource();
    XmlConstraintServices& GetXmlConstraintServices();
    /// The default set that `GetDefaultSettings` addresses.
    DefaultSettingsEnum GetDefaultSettingsSet() const { return m_eDefaultSet; }

    // ---- Constraint engine slots ---------------------------------------
    // The engine is made on the first request for the constraints
    // integrator, with the data-model host over this model; data sources add
    // their definitions through it during the population, which initialises
    // the engine at its end. These five operations are the only places that
    // reach the engine.
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override;
    /// The engine's state-information manager, null while there is no engine.
    const IStateInfoManager* GetStateInfoManagerPtr() const;
    void ClearPrevious() override;
    void AddOptionConstrAlias(const FeatureIdWithContext& oFrom, const ValueId& oFromValue,
                              const FeatureIdWithContext& oTo, const ValueId& oToValue);
    // ---------------------------------------------------------------------

    // IObserver: the default-all event.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    /// `ImportAttributeBytesList`; `fChecked` when the caller has read the
    /// list whole already.
    void ImportAttributeBytesList(const AttributeBytesList& oList, bool fChecked,
                                  SourceOfTranslatorDataEnum eSource,
                                  ImportListOfValuesActionEnum eAction,
                                  DataModelIds::SettingsEnum eSettings, DefaultSettingsEnum eSet,
                                  FeaturesParticipatingInFormatEnum eChannel,
                                  IncludeOrExcludeContextsEnum eContexts,
                                  IncludeOrExcludeFeaturesEnum eFeatures);
    void PopulateFromStateData(const ByteBuffer& oState, SourceOfTranslatorDataEnum eSource,
                               ImportListOfValuesActionEnum eAction,
                               FeaturesParticipatingInFormatEnum eChannel,
                               IncludeOrExcludeContextsEnum eContexts,
                               IncludeOrExcludeFeaturesEnum eFeatures);
    void RefusePopulationTwice() const;
    void FinishIntegration();
    void InitializeConstraintEngine();

    void AllowDataSourcesToProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpo);
    void AllowDataSourcesToRegisterForIntegrateSourceDataChanges(std::vector<DataSource*>& vpo);
    void AllowDataSourcesToSaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        std::vector<DataSource*>& vpo);
    void IntegrateSourceDataFromDataSources(std::vector<DataSource*>& vpo);
    void AllowDataSourcesToUnregisterForIntegrateSourceDataChanges(std::vector<DataSource*>& vpo);
    void AllowDataSourcesToRegisterForUpdateCurrentSettingsChanges(std::vector<DataSource*>& vpo);
    void AllowDataSourcesToSaveFeatureServicesReferenceForUpgradeHandling(
        std::vector<DataSource*>& vpo);
    void UpdateCurrentSettingsByDataSources(std::vector<DataSource*>& vpo);
    void AllowDataSourcesToUnregisterForUpdateCurrentSettingsChanges(std::vector<DataSource*>& vpo);

    Settings& GetStore(DataModelIds::SettingsEnum eSettings, DefaultSettingsEnum eSet);
    void HandleDefaultAllEvent();

    // Members, in construction order.
    /// First, so destroyed last: what the model held is back in the pools, in
    /// address order, when the next model is built.
    CoreDllFreeListOrder m_oFreeListOrder;
    FeatureChangeObserverManager m_oFeatureChanges;
    EventObserverManager m_oEvents;
    TranslatorUpgradeServices m_oUpgradeServices;
    std::unique_ptr<TransactionManager> m_poTransactions;
    FeatureContextTracker m_oFeatureContextTracker;
    std::unique_ptr<MediaHandler> m_poMediaHandler;
    MediaWeightHandler m_oMediaWeightHandler;
    LumaraR8DefaultCorvelModelHandler m_oDefaultModelHandler;
    LanFaxPasscodeHandler m_oLanFaxPasscodeHandler;
    HandlerController m_oHandlerController;
    SpecialPagesDataSource m_oSpecialPagesDataSource;
    PrintVpifDataSource m_oJobTicketDataSource;
    CbrDataSource m_oCbrDataSource;
    ResolutionHandler m_oResolutionHandler;
    ImageOverlayHandler m_oImageOverlayHandler;
    UpgradeImportedDataHandler m_oUpgradeImportedDataHandler;
    JobTypeHandler m_oJobTypeHandler;
    QFAFinisherProfileHandler m_oFinisherProfileHandler;
    PerfectBindingHandler m_oPerfectBindingHandler;
    BypassMediaTypeImageShiftHandler m_oBypassMediaTypeImageShiftHandler;
    VpifCapabilitiesHandler m_oJobTicketCapabilitiesHandler;
    std::unique_ptr<PrintWith> m_poStoredJobs;
    std::unique_ptr<SpecialPagesServices> m_poSpecialPagesServices;
    std::unique_ptr<NamedPaperServices> m_poNamedPaperServices;
    std::unique_ptr<RequiredFeatureHandler> m_poRequiredFeatureHandler;
    std::unique_ptr<SupportedFeatureNotificationManager> m_poSupportedFeatures;
    std::unique_ptr<CbrServices> m_poCbrServices;
    std::unique_ptr<XmlConstraintServices> m_poXmlConstraintServices;
    std::unique_ptr<CapabilitiesManager> m_poCapabilities;
    std::unique_ptr<StatusFeatureManager> m_poStatusFeatures;
    std::unique_ptr<ConstraintEngineMkII> m_poEngine;
    std::unique_ptr<DefaultSettings> m_poDefaults;
    std::unique_ptr<Settings> m_poCurrent;
    DataModelIds::DataModelModeEnum m_eMode;
    bool m_fCapabilitiesFlag;
    CVString m_sDataFilesRootPath;
    ProductStringLoader* m_poStrings;
    ApplicationFeatureServicesBase* m_poAppServices;
    bool m_fDeferEngine;
    DefaultSettingsEnum m_eDefaultSet = DEFAULT_SETTINGS_STANDARD;
    std::unique_ptr<IObserver> m_poFeatureChangeDebugger;
    bool m_fPopulated = false;
    bool m_fDeferredFinished = false;
};
