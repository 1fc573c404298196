// SavedSettingsMgr: the plug-in's keeper of saved settings (administrator
// document defaults, user defaults by printer, application defaults, personal
// and shared named settings), data source 7 of the data model and observer of
// its changes and events, which decides which saved set wins.
#pragma once

#include "complugins/savedsettings/commonfeatureconfigmgr.h"
#include "datamodel/attributes/valueid.h"
#include "environment/application.h"
#include "platform/wintypes.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class DataModelFeatureServices;
class EventNotification;
class IConstraintsIntegratorMkII;
class ICapabilitiesIntegrator;
class VDevmode;

/// Every saved set is stored in one form: the persistent-attributes state of
/// a name-spaces set holding only name space 1 (document properties), whose
/// list is what the data model exports for the kind's channel (207 for the
/// administrator and user defaults, 203 for application defaults and named
/// settings). An empty value means nothing is stored. A stored set that does
/// not decode into exactly that is ignored whole and logged.
///
/// Enforced entries of the common configuration (`ConfigurationEntry`) are
/// read with the entry's form code as their kind (1: applied and constrained
/// here) and its enforcement kind as their scope (0 Default, 1
/// EnforcedDefault, 2 EnforcedSetting); value type 2 is an option, 11 a list
/// of values.
///
/// Every write is checked: a refused registry or printer-data write leaves
/// the kept buffers and the stored-defaults indicator as they were, answers
/// false and is logged. Names of named settings and applications are value
/// names only, never parts of a key path. One thread at a time.
class SavedSettingsMgr : public IObserver, public DataSource
{
public:
    /// Which saved sets are stored (the stored-defaults indicator).
    enum StoredDefaultsEnum : std::int32_t
    {
        STORED_NONE = 0,
        STORED_ADMIN = 1,
        STORED_USER = 2,
        STORED_BOTH = 3,
    };
    /// What wins for one setting.
    enum WinnerEnum : std::int32_t
    {
        WIN_FACTORY = 0,      ///< the data model's own defaults
        WIN_ADMIN = 1,        ///< the administrator document defaults
        WIN_USER = 2,         ///< the user defaults by printer
        WIN_APPLICATION = 3,  ///< the application defaults (current settings only)
        WIN_ENFORCED = 4,     ///< the enforced entry of the common configuration
        WIN_DEFAULTS = 5,     ///< the current settings follow the defaults
    };
    /// The inputs of the precedence rules.
    struct PrecedenceInputs
    {
        std::int32_t iContext = 1;  ///< `Application::ExplorerContext`
        std::int32_t iWorkflowMode = 1;
        std::int32_t iInstallationState = 32;
        std::int32_t iStoredDefaults = STORED_NONE;
        std::int32_t iScope = 0;  ///< the entry's enforcement kind
        std::int32_t iKind = 1;   ///< the entry's form code; 0: no entry
        bool fCreatedForPropertySheets = true;
        bool fSheetsInitialised = false;
        bool fCallerFlag = true;  ///< `ApplyEnforcedSettings`' first argument
        bool fApplicationDefaultsStored = false;
        /// The data model's active default settings (`IDefaultSettings`);
        /// 0: the state that the winning stored set gives.
        std::int32_t iDefaultsState = 0;
        /// False for a direct application of the enforced settings, which
        /// its callers gate; the observer does nothing in workflow mode 2
        /// before the installation is complete.
        bool fObserver = true;
    };
    struct Precedence
    {
        WinnerEnum eDefaults = WIN_FACTORY;
        WinnerEnum eCurrent = WIN_DEFAULTS;
    };

    /// (application name, printer handle, workflow mode, created for the
    /// property sheets).
    SavedSettingsMgr(const CVString& sApplication, HANDLE hPrinter, std::int32_t iWorkflowMode,
                     bool fCreatedForPropertySheets);
    ~SavedSettingsMgr() override;
    SavedSettingsMgr(const SavedSettingsMgr&) = delete;
    SavedSettingsMgr& operator=(const SavedSettingsMgr&) = delete;

    // DataSource.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    bool ExportSettings(AttributeBytesNameSpacesId& oNameSpace,
                        AttributeBytesRawList& oList) override;
    // IObserver.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    // The stores.
    bool SaveAdminDefaults();
    bool SaveUserDefaultsByPrinter();
    bool SaveAsApplicationDefaults();
    bool LoadApplicationDefaults();
    bool LoadApplicationDefaultsValue();
    bool LoadRequestedSetting(std::int32_t iChannel, const ByteBuffer& oBuffer);
    bool SetDataModelOverriddenDefaultsFromByteBuffer(const ByteBuffer& oBuffer);
    bool ExportSettingsToBuffer(std::int32_t iChannel, ByteBuffer& oBuffer);
    void UpdateStoredDefaultsState();
    void SendDefaultAllEvent();
    void SendSavedSettingsLoadedEvent();

    // Named settings.
    bool SaveNamedSetting(const CVString& sName, DataModelIds::tagFeatureEnum eList, bool fSelect);
    bool LoadNamedSetting(const CVString& sName, DataModelIds::tagFeatureEnum eList);
    void DeleteNamedSetting(const ValueId& oValue, DataModelIds::tagFeatureEnum eList);
    void RenameNamedSetting(const CVString& sNewName, DataModelIds::tagFeatureEnum eList);
    bool ShareNamedSetting(const CVString& sName);
    bool UnshareNamedSetting(const CVString& sName);
    void BuildNamedSettingsList(ICapabilitiesIntegrator& oCaps, std::vector<ValueId>& voValues);
    void BuildSharedNamedSettingsList(ICapabilitiesIntegrator& oCaps,
                                      std::vector<ValueId>& voValues);
    void CreateBuiltInNamedSettings();
    void MaterializeBuiltInNamedSetting(const CVString& sName);
    void DeleteUserNamedSettings();
    void AddBuiltInPresetConstraints(IConstraintsIntegratorMkII& oConstraints,
                                     ICapabilitiesIntegrator& oCaps);
    /// The personal or shared names stored, in store order (the deleted
    /// shared markers left out).
    std::vector<CVString> GetStoredNames(DataModelIds::tagFeatureEnum eList) const;

    // Enforced entries.
    void ApplyEnforcedDefault(const ConfigurationEntry& oEntry);
    void AddEnforcedConstraints(IConstraintsIntegratorMkII& oConstraints,
                                const ConfigurationEntry& oEntry);
    bool ApplyEnforcedSettings(bool fFlag, bool fOnlyFlagged);

    /// Hash32 of the common configuration data; 0 when there is none.
    DWORD IsCommonConfigurationChanged();
    /// Hash32 of the bytes stored for the application; 0 when none.
    DWORD GetApplicationSettingsStamp() const;
    void SetApplicationSettingsCurrent(bool f) { m_fApplicationSettingsCurrent = f; }
    void SetCommonConfigurationCurrent(bool f) { m_fCommonConfigurationCurrent = f; }

    // The precedence rules.
    static bool EnforcedDefaultApplies(std::int32_t iContext, std::int32_t iScope,
                                       std::int32_t iDefaultsState, bool fCreatedForSheets,
                                       std::int32_t iStoredDefaults);
    static bool EnforcedSettingApplies(std::int32_t iContext, std::int32_t iScope,
                                       std::int32_t iStoredDefaults, bool fSheetsInitialised,
                                       bool fCallerFlag);
    static Precedence Decide(const PrecedenceInputs& oInputs);
    static const char16_t* GetSettingsModeKeyword(std::int32_t iContext);
    /// True when the bytes are one name space 1 state (empty: false).
    static bool IsStoredFormValid(const ByteBuffer& oBuffer);

    // State.
    std::int32_t GetExplorerContext() const { return m_iExplorerContext; }
    /// The context a caller that knows which stored defaults it edits gives:
    /// the settings API's printing-defaults session the administrator
    /// defaults (0), its other sessions the user defaults (1).
    void SetExplorerContext(std::int32_t iContext) { m_iExplorerContext = iContext; }
    std::int32_t GetStoredDefaultsIndicator() const { return m_iStoredDefaults; }
    const ByteBuffer& GetAdminDefaults() const { return m_oAdminDefaults; }
    const ByteBuffer& GetUserDefaults() const { return m_oUserDefaults; }
    const CVString& GetProductKey() const { return m_sProductKey; }
    bool AreNamedSettingsSupported() const { return m_fNamedSettingsSupported; }
    /// The name of a dynamic value (inserted empty when missing).
    CVString& MappedName(const ValueId& oValue) { return m_oValueNames[oValue.GetValueEnum()]; }
    /// The enforced-settings manager to use when none is made yet.
    void SetEnforcedSettingsManager(std::unique_ptr<CommonFeatureConfigMgr> po);

private:
    /// The inputs for one entry (null: no entry) as this object holds them.
    PrecedenceInputs Inputs(const ConfigurationEntry* poEntry) const;
    /// True when the entry is made the data model's default, with the
    /// defaults' active state.
    bool EnforcedDefaultWins(const ConfigurationEntry& oEntry, std::int32_t iDefaultsState) const;
    std::vector<ConfigurationEntry> Entries();
    DataModelFeatureServices* Services() const;
    ICapabilitiesIntegrator* Capabilities() const;
    CVString NamedSettingsKeyPath() const;
    CVString ApplicationDefaultsKeyPath() const;
    CVString SharedKey() const;
    CVString UserDefaultsKeyPath() const;
    bool WritePersonal(RegistryKey& oKey, const CVString& sName, const ByteBuffer& oBytes);
    bool ReadShared(const CVString& sName, ByteBuffer& oBytes) const;
    bool WriteShared(const CVString& sName, const ByteBuffer& oBytes);
    bool IsDeletedMarker(const ByteBuffer& oBytes) const;
    ValueId ValueFor(DataModelIds::tagFeatureEnum eList, const CVString& sName);
    void SetOptionValue(const ValueId& oValue, DataModelIds::tagFeatureEnum eFeature);
    void SetFeatureUnspecified(DataModelIds::tagFeatureEnum eFeature);
    void AddSupportedValue(const ValueId& oValue, DataModelIds::tagFeatureEnum eFeature);
    void RemoveSupportedValue(const ValueId& oValue, DataModelIds::tagFeatureEnum eFeature);
    bool IsSupportedValue(const ValueId& oValue, DataModelIds::tagFeatureEnum eFeature) const;
    bool IsModelFeature(DataModelIds::tagFeatureEnum eFeature) const;
    ValueId CurrentValue(DataModelIds::tagFeatureEnum eFeature) const;
    void ResetToFactoryDefaults();
    void RunPresetRecipe(std::size_t uPreset);
    std::int32_t PresetIndex(const CVString& sName) const;
    void DeleteApplicationCacheEntry();
    void OnEvent(const EventNotification& oEvent);
    void OnFeatureEvent(const EventNotification& oEvent, DataModelIds::tagFeatureEnum eFeature);
    void OnCanUpdateCurrentSettings();
    void Log(const CVString& sText) const;

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;
    DataModelObserverInterfaces* m_poObserverInterfaces = nullptr;
    CVString m_sProductKey;
    std::int32_t m_iExplorerContext = Application::UserDefaultsContext;
    CVString m_sPrinterName;
    CVString m_sDriverName;
    CVString m_sApplication;
    std::vector<CVString> m_vsPresetNames;  ///< the eco preset first, then the seven
    std::int32_t m_iWorkflowMode;
    RegistryKey m_oNamedSettingsKey;
    RegistryKey m_oApplicationDefaultsKey;
    HANDLE m_hPrinter;
    bool m_fApplicationDefaultsSuppressed = false;
    bool m_fSheetsInitialised = false;
    bool m_fApplicationDefaultsExist = false;
    bool m_fNamedSettingsSupported = false;
    bool m_fCreatedForPropertySheets;
    std::int32_t m_iInstallationState = 1;
    bool m_fMade = true;
    std::int32_t m_iStoredDefaults = STORED_NONE;
    ByteBuffer m_oAdminDefaults;
    ByteBuffer m_oUserDefaults;
    VDevmode* m_poDevmode = nullptr;  ///< not owned; none is attached here
    bool m_fSuppress = false;
    bool m_fFinishingChanged = false;
    bool m_fCurrentSettingsInitialised = false;
    std::map<DataModelIds::tagValueEnum, CVString> m_oValueNames;
    std::unique_ptr<CommonFeatureConfigMgr> m_poEnforced;
    bool m_fMayWriteCurrentUser = false;
    bool m_fApplicationSettingsCurrent = false;
    bool m_fCommonConfigurationCurrent = false;
};
