// FeatureServices: the interface through which data sources, feature
// handlers, vertical features and the workflow library reach the data model.
#pragma once

#include "datamodel/attributes/attributevalueenum.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservicesenums.h"
#include "datamodel/settings/idefaultsettings.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>
#include <vector>

class AttributeBytesListTranslator;
class AttributeFilter;
class BooleanFeatureRef;
class BytesFeatureRef;
class CapabilitiesManager;
class DateTimeFeatureRef;
class DefaultSettings;
class DimensionFeatureRef;
class EventId;
class EventNotification;
class EventObserverManager;
class FeatureChangeId;
class FeatureChangeObserverManager;
class FeatureId;
class FeatureIdWithContext;
class FeaturePolicies;
class FeatureRef;
class IntegerFeatureRef;
class IObserver;
class ListOfFeaturesRef;
class ListOfValuesRef;
class OptionFeatureRef;
class RangeFeatureRef;
class RangeOfDimensionFeatureRef;
class ResolutionFeatureRef;
class SetOfSettingIds;
class SettingIdWithContext;
class Settings;
class StringFeatureRef;
class TransactionManager;
class TransactionRef;
class UpgradeServices;

/// Abstract. `DataModelFeatureServices` implements what needs no more than
/// the data model's getters; the data model implements the getters and the
/// rest. Every feature reference is handed out as an owned object. One
/// thread at a time, like the data model.
class QDENGINE_API FeatureServices : public DataModelObserverInterfaces
{
public:
    ~FeatureServices() override = default;

    // Observers: see `DataModelObserverInterfaces`.
    virtual void ProcessEvent(const EventNotification& oEvent) = 0;

    // Mass updates.
    virtual void BeginMassSet() = 0;
    /// Delivers what was gathered when the outermost mass set ends, then
    /// `NotifyObservers`.
    virtual void EndMassSet() = 0;
    virtual void NotifyObservers() = 0;

    // Feature references.
    virtual bool IsFeatureSupported(const FeatureIdWithContext& oPath, bool fFlag) = 0;
    virtual std::unique_ptr<ListOfFeaturesRef> GetFeatures(const FeatureId& oFeature) = 0;
    virtual std::unique_ptr<ListOfFeaturesRef> GetFeatures() = 0;
    /// The reference of the class the setting needs; never throws for a kind.
    virtual std::unique_ptr<FeatureRef> GetFeature(const FeatureIdWithContext& oPath) = 0;
    /// Each raises `ExceptionFeatureIsOfADifferentType` for a setting of another kind.
    virtual std::unique_ptr<ListOfFeaturesRef> GetListOfFeatures(
        const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<ListOfValuesRef> GetListOfValues(const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<BooleanFeatureRef> GetBooleanFeature(
        const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<IntegerFeatureRef> GetIntegerFeature(
        const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<DimensionFeatureRef> GetDimensionFeature(
        const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<OptionFeatureRef> GetOptionFeature(
        const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<RangeFeatureRef> GetRangeFeature(const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<RangeOfDimensionFeatureRef> GetRangeOfDimensionFeature(
        const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<ResolutionFeatureRef> GetResolutionFeature(
        const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<BytesFeatureRef> GetBytesFeature(const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<DateTimeFeatureRef> GetDateTimeFeature(
        const FeatureIdWithContext& oPath) = 0;
    virtual std::unique_ptr<StringFeatureRef> GetStringFeature(
        const FeatureIdWithContext& oPath) = 0;

    // Defaults.
    /// The path under which the default of a setting is stored.
    virtual std::unique_ptr<SettingIdWithContext> GetAppropriateFeatureForDefaults(
        const FeatureIdWithContext& oPath) = 0;
    virtual void GetAllContextsForFeature(const FeatureId& oFeature,
                                          std::vector<FeatureIdWithContext>& voContexts) = 0;
    virtual void SetToDefaultValues(const SetOfSettingIds& oPaths,
                                    FeaturesParticipatingInFormatEnum eChannel,
                                    IncludeOrExcludeContextsEnum eContexts,
                                    IncludeOrExcludeFeaturesEnum eFeatures) = 0;

    // Transactions.
    virtual void RecordTransactions() = 0;
    virtual bool CanUndo() = 0;
    virtual std::unique_ptr<TransactionRef> GetOpenTransactionRef() = 0;
    virtual std::unique_ptr<TransactionRef> GetOpenGroupTransactionRef() = 0;
    virtual void UndoLastTransaction() = 0;
    /// Forgets the constraint engine's previous states (data model).
    virtual void ClearPrevious() = 0;
    virtual DataModelIds::DataModelModeEnum GetDataModelMode() const = 0;

    virtual bool IsFeatureStateOnly(const FeatureIdWithContext& oPath) = 0;

    // The data model's parts (implemented by the data model).
    virtual Settings& GetCurrentSettingsRef() = 0;
    virtual CapabilitiesManager& GetCapabilitiesManagerRef() = 0;
    virtual DefaultSettings& GetDefaultSettingsRef() = 0;
    virtual const FeaturePolicies& GetFeaturePolicies() = 0;
    virtual EventObserverManager& GetEventObserverManager() = 0;
    virtual FeatureChangeObserverManager& GetFeatureChangeObserverManager() = 0;
    virtual TransactionManager& GetTransactionManager() = 0;
    /// The data model's upgrade services.
    virtual UpgradeServices& GetUpgradeServicesRef() = 0;
    /// The data model's settings-validation run over one store.
    virtual void ExecuteCapabilitiesValidationOnSettings(Settings& oSettings, std::int32_t iMode,
                                                         std::int32_t iEnforceRequired) = 0;
    /// A new attribute-bytes translator over `poFilter` and `oSettings` (data model).
    virtual std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
        std::unique_ptr<AttributeFilter> poFilter, Settings& oSettings) = 0;

    static CVString GetDebugDisplayStringForParticipatingFeatures(
        FeaturesParticipatingInFormatEnum eChannel)
    {
        return ::GetDebugDisplayStringForParticipatingFeatures(eChannel);
    }
    static CVString GetDebugDisplayStringForFilterMeaning(IncludeOrExcludeFeaturesEnum eMeaning)
    {
        return ::GetDebugDisplayStringForFilterMeaning(eMeaning);
    }
    static CVString GetDebugDisplayStringForContextFilter(IncludeOrExcludeContextsEnum eContexts)
    {
        return ::GetDebugDisplayStringForContextFilter(eContexts);
    }
};
