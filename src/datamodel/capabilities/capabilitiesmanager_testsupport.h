// A feature-services fixture for the tests of the capabilities manager: it
// counts deliveries and observer registrations and knows the contexts the
// tests give it.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/datetimefeatureref.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/rangefeatureref.h"
#include "datamodel/featureref/rangeofdimensionfeatureref.h"
#include "datamodel/featureref/resolutionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/observermanager/observermanager.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/transactions/transactionref.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "datamodel/translators/attributefilter.h"

#include <cstdlib>
#include <vector>

/// Only the operations the capabilities manager calls do something; the
/// others are not reached by its tests and end the test program.
class FakeFeatureServices final : public FeatureServices
{
public:
    int m_iNotifyObserversCalls = 0;
    int m_iRegistrations = 0;  ///< feature-change registrations less unregistrations
    std::vector<FeatureIdWithContext> m_voContexts;  ///< what GetAllContextsForFeature answers

    void RegisterObserver(IObserver&, const EventId&, std::uint32_t) override {}
    void RegisterObserver(IObserver&, SettingsInstanceId, const SettingIdWithContext&,
                          const FeatureChangeId&, std::uint32_t) override
    {
        ++m_iRegistrations;
    }
    void RegisterObserver(IObserver&, SettingsInstanceId, const SettingIdWithContext&,
                          std::uint32_t) override
    {
        ++m_iRegistrations;
    }
    void UnregisterObserver(IObserver&, const EventId&, std::uint32_t) override {}
    void UnregisterObserver(IObserver&, SettingsInstanceId, const SettingIdWithContext&,
                            const FeatureChangeId&, std::uint32_t) override
    {
        --m_iRegistrations;
    }
    void UnregisterObserver(IObserver&, SettingsInstanceId, const SettingIdWithContext&,
                            std::uint32_t) override
    {
        --m_iRegistrations;
    }
    void ProcessEvent(const EventNotification&) override {}
    void RegisterUpgradeObserver(IObserver&, const SettingsInstanceId&, const SettingIdWithContext&,
                                 std::uint32_t) override
    {
    }
    void UnregisterUpgradeObserver(IObserver&, const SettingsInstanceId&,
                                   const SettingIdWithContext&, std::uint32_t) override
    {
    }
    void RegisterForUpgradeEvent(IObserver&, std::uint32_t) override {}
    void UnregisterForUpgradeEvent(IObserver&, std::uint32_t) override {}
    void BeginMassSet() override {}
    void EndMassSet() override {}
    void NotifyObservers() override { ++m_iNotifyObserversCalls; }
    bool IsFeatureSupported(const FeatureIdWithContext&, bool) override { std::abort(); }
    std::unique_ptr<ListOfFeaturesRef> GetFeatures(const FeatureId&) override { std::abort(); }
    std::unique_ptr<ListOfFeaturesRef> GetFeatures() override { std::abort(); }
    std::unique_ptr<FeatureRef> GetFeature(const FeatureIdWithContext&) override { std::abort(); }
    std::unique_ptr<ListOfFeaturesRef> GetListOfFeatures(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<ListOfValuesRef> GetListOfValues(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<BooleanFeatureRef> GetBooleanFeature(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<IntegerFeatureRef> GetIntegerFeature(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<DimensionFeatureRef> GetDimensionFeature(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<OptionFeatureRef> GetOptionFeature(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<RangeFeatureRef> GetRangeFeature(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<RangeOfDimensionFeatureRef> GetRangeOfDimensionFeature(
        const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<ResolutionFeatureRef> GetResolutionFeature(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<BytesFeatureRef> GetBytesFeature(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<DateTimeFeatureRef> GetDateTimeFeature(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<StringFeatureRef> GetStringFeature(const FeatureIdWithContext&) override
    {
        std::abort();
    }
    std::unique_ptr<SettingIdWithContext> GetAppropriateFeatureForDefaults(
        const FeatureIdWithContext& oPath) override
    {
        return oPath.Clone();
    }
    void GetAllContextsForFeature(const FeatureId& oFeature,
                                  std::vector<FeatureIdWithContext>& voContexts) override
    {
        for (const FeatureIdWithContext& oPath : m_voContexts)
            if (oPath.GetSetting().GetFeatureEnum() == oFeature.GetFeatureEnum())
                voContexts.push_back(oPath);
    }
    void SetToDefaultValues(const SetOfSettingIds&, FeaturesParticipatingInFormatEnum,
                            IncludeOrExcludeContextsEnum, IncludeOrExcludeFeaturesEnum) override
    {
    }
    void RecordTransactions() override {}
    bool CanUndo() override { return false; }
    std::unique_ptr<TransactionRef> GetOpenTransactionRef() override { std::abort(); }
    std::unique_ptr<TransactionRef> GetOpenGroupTransactionRef() override { std::abort(); }
    void UndoLastTransaction() override {}
    void ClearPrevious() override {}
    DataModelIds::DataModelModeEnum GetDataModelMode() const override
    {
        return DataModelIds::DM_MODE_DOCUMENT;
    }
    bool IsFeatureStateOnly(const FeatureIdWithContext&) override { return false; }
    Settings& GetCurrentSettingsRef() override { std::abort(); }
    CapabilitiesManager& GetCapabilitiesManagerRef() override { std::abort(); }
    DefaultSettings& GetDefaultSettingsRef() override { std::abort(); }
    const FeaturePolicies& GetFeaturePolicies() override { std::abort(); }
    EventObserverManager& GetEventObserverManager() override { std::abort(); }
    FeatureChangeObserverManager& GetFeatureChangeObserverManager() override { std::abort(); }
    TransactionManager& GetTransactionManager() override { std::abort(); }
    UpgradeServices& GetUpgradeServicesRef() override { std::abort(); }
    void ExecuteCapabilitiesValidationOnSettings(Settings&, std::int32_t, std::int32_t) override {}
    std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
        std::unique_ptr<AttributeFilter>, Settings&) override
    {
        std::abort();
    }
};
