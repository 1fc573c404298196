// DataModelFeatureServices: the part of the feature services that needs no
// more than the data model's getters: observers, mass sets, typed feature
// references, defaults, transactions, translators' filters.
#pragma once

#include "datamodel/settings/featurerefcomponents.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/idefaultvaluesprovider.h"
#include "platform/exports.h"

#include <memory>
#include <vector>

class DeferSettingsNotifications;
class FeatureContextTracker;
class DisableSettingsNotifications;

/// The base of the data model, which implements the getters (and the filter
/// creator's one operation). Its `FeatureRefComponents` is made on first use
/// and never rebuilt: do not ask for a reference before the data model has
/// its current settings, capabilities manager, default settings and policies.
class QDENGINE_API DataModelFeatureServices : public FeatureServices,
                                              public IDefaultValuesProvider,
                                              public IAttributeFilterCreator
{
public:
    DataModelFeatureServices();
    DataModelFeatureServices(const DataModelFeatureServices&) = delete;
    DataModelFeatureServices& operator=(const DataModelFeatureServices&) = delete;
    ~DataModelFeatureServices() override;

    // FeatureServices.
    void RegisterObserver(IObserver& oObserver, const EventId& oEvent,
                          std::uint32_t uPriority) override;
    void RegisterObserver(IObserver& oObserver, SettingsInstanceId oInstance,
                          const SettingIdWithContext& oPath, const FeatureChangeId& oChange,
                          std::uint32_t uPriority) override;
    void RegisterObserver(IObserver& oObserver, SettingsInstanceId oInstance,
                          const SettingIdWithContext& oPath, std::uint32_t uPriority) override;
    void UnregisterObserver(IObserver& oObserver, const EventId& oEvent,
                            std::uint32_t uPriority) override;
    void UnregisterObserver(IObserver& oObserver, SettingsInstanceId oInstance,
                            const SettingIdWithContext& oPath, const FeatureChangeId& oChange,
                            std::uint32_t uPriority) override;
    void UnregisterObserver(IObserver& oObserver, SettingsInstanceId oInstance,
                            const SettingIdWithContext& oPath, std::uint32_t uPriority) override;
    void RegisterUpgradeObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                 const SettingIdWithContext& oSetting,
                                 std::uint32_t uPriority) override;
    void UnregisterUpgradeObserver(IObserver& oObserver, const SettingsInstanceId& oInstance,
                                   const SettingIdWithContext& oSetting,
                                   std::uint32_t uPriority) override;
    void RegisterForUpgradeEvent(IObserver& oObserver, std::uint32_t uPriority) override;
    void UnregisterForUpgradeEvent(IObserver& oObserver, std::uint32_t uPriority) override;
    void ProcessEvent(const EventNotification& oEvent) override;
    void BeginMassSet() override;
    void EndMassSet() override;
    void NotifyObservers() override;
    bool IsFeatureSupported(const FeatureIdWithContext& oPath, bool fFlag) override;
    std::unique_ptr<ListOfFeaturesRef> GetFeatures(const FeatureId& oFeature) override;
    std::unique_ptr<ListOfFeaturesRef> GetFeatures() override;
    std::unique_ptr<FeatureRef> GetFeature(const FeatureIdWithContext& oPath) override;
    std::unique_ptr<ListOfFeaturesRef> GetListOfFeatures(
        const FeatureIdWithContext& oPath) override;
    std::unique_ptr<ListOfValuesRef> GetListOfValues(const FeatureIdWithContext& oPath) override;
    std::unique_ptr<BooleanFeatureRef> GetBooleanFeature(
        const FeatureIdWithContext& oPath) override;
    std::unique_ptr<IntegerFeatureRef> GetIntegerFeature(
        const FeatureIdWithContext& oPath) override;
    std::unique_ptr<DimensionFeatureRef> GetDimensionFeature(
        const FeatureIdWithContext& oPath) override;
    std::unique_ptr<OptionFeatureRef> GetOptionFeature(const FeatureIdWithContext& oPath) override;
    std::unique_ptr<RangeFeatureRef> GetRangeFeature(const FeatureIdWithContext& oPath) override;
    std::unique_ptr<RangeOfDimensionFeatureRef> GetRangeOfDimensionFeature(
        const FeatureIdWithContext& oPath) override;
    std::unique_ptr<ResolutionFeatureRef> GetResolutionFeature(
        const FeatureIdWithContext& oPath) override;
    std::unique_ptr<BytesFeatureRef> GetBytesFeature(const FeatureIdWithContext& oPath) override;
    std::unique_ptr<DateTimeFeatureRef> GetDateTimeFeature(
        const FeatureIdWithContext& oPath) override;
    std::unique_ptr<StringFeatureRef> GetStringFeature(const FeatureIdWithContext& oPath) override;
    std::unique_ptr<SettingIdWithContext> GetAppropriateFeatureForDefaults(
        const FeatureIdWithContext& oPath) override;
    void GetAllContextsForFeature(const FeatureId& oFeature,
                                  std::vector<FeatureIdWithContext>& voContexts) override;
    void SetToDefaultValues(const SetOfSettingIds& oPaths,
                            FeaturesParticipatingInFormatEnum eChannel,
                            IncludeOrExcludeContextsEnum eContexts,
                            IncludeOrExcludeFeaturesEnum eFeatures) override;
    void RecordTransactions() override;
    bool CanUndo() override;
    std::unique_ptr<TransactionRef> GetOpenTransactionRef() override;
    std::unique_ptr<TransactionRef> GetOpenGroupTransactionRef() override;
    void UndoLastTransaction() override;
    bool IsFeatureStateOnly(const FeatureIdWithContext& oPath) override;

    // IDefaultValuesProvider.
    std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(
        const FeatureIdWithContext& oPath) override;

    // Further operations.
    /// Which reference `GetFeature` makes for the path: a `FeatureRefEnum`
    /// number, 1 list of features ... 12 date-time.
    static std::int32_t GetFeatureRefKind(const FeatureIdWithContext& oPath);
    void GetAllSupportedContextsForFeature(const FeatureId& oFeature,
                                           std::vector<FeatureIdWithContext>& voContexts);
    /// Imports the current settings into `oTarget` through a filter of the three values.
    void AssignCurrentSettingsToThisSettings(Settings& oTarget,
                                             FeaturesParticipatingInFormatEnum eChannel,
                                             IncludeOrExcludeContextsEnum eContexts,
                                             IncludeOrExcludeFeaturesEnum eFeatures);
    std::unique_ptr<ListOfFeaturesRef> GetFeaturesFromSettings(Settings& oSettings);
    std::unique_ptr<ListOfFeaturesRef> GetFeaturesFromSettings(const FeatureId& oFeature,
                                                               Settings& oSettings);
    bool AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& oPath);
    /// A scope on the current settings' context; null for any other store.
    std::unique_ptr<DeferSettingsNotifications> GetDeferSettingsNotificationsAutoPtr(
        DataModelIds::SettingsEnum eSettings);
    std::unique_ptr<DisableSettingsNotifications> GetDisableSettingsNotificationsAutoPtr(
        DataModelIds::SettingsEnum eSettings);
    /// The data model's settings validation, mode 1, inside its execution
    /// context, on the current settings or on the active default set.
    void ExecuteCapabilitiesValidationOnCurrentSettings(std::int32_t iEnforceRequired);
    void ExecuteCapabilitiesValidationOnDefaults(std::int32_t iEnforceRequired);
    /// A new attribute-bytes translator over the current settings.
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
        std::unique_ptr<AttributeFilter> poFilter);
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslator(
        FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
        IncludeOrExcludeFeaturesEnum eFeatures);
    /// The translator for the active default set.
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaults(
        FeaturesParticipatingInFormatEnum eChannel);
    /// A new attribute-bytes translator over the active (0) or a given default set.
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForDefaultSettings(
        FeaturesParticipatingInFormatEnum eChannel, DefaultSettingsEnum eSet);

    const FeatureRefComponents& GetFeatureRefComponents();
    /// The tracker through which `GetAllContextsForFeature` and
    /// `GetAllSupportedContextsForFeature` answer (implemented by the data model).
    virtual FeatureContextTracker& GetFeatureContextTrackerRef() = 0;

private:
    std::unique_ptr<FeatureRefComponents> m_poComponents;
};
