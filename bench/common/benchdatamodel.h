// BenchDataModel: the current settings, defaults, capabilities and
// transactions of one data model, as the benchmarks of the settings store and
// the feature references need them, without the data model manager.
#pragma once

#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/observermanager/observermanager.h"
#include "datamodel/settings/attributebyteslisttranslator.h"
#include "datamodel/settings/attributefilter.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/transactions/itransactionowner.h"
#include "datamodel/transactions/transactionmanager.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace bench
{

using namespace DataModelIds;

class PassAll final : public AttributeFilter
{
public:
    bool IsIncluded(const SettingIdWithContext&, bool) const override { return true; }
};

/// Current settings, defaults, capabilities and transactions of one data model.
class BenchDataModel final : public DataModelFeatureServices, public ITransactionOwner
{
public:
    BenchDataModel()
        : m_oFeatureChanges(CVString(u"bench feature changes"), true),
          m_oEvents(CVString(u"bench events"), true),
          m_oUpgrades(m_oEvents),
          m_oCapabilities(*this, DM_MODE_DOCUMENT, false, m_oFeatureChanges, m_oEvents),
          m_oTransactions(this, &m_oFeatureChanges, &m_oCapabilities),
          m_oDefaults(this, this, this, &m_oCapabilities, &m_oFeatureChanges, &m_oEvents),
          m_oCurrent(SettingsContext(SETTINGS_CURRENT, &m_oFeatureChanges, &m_oEvents, this,
                                     nullptr, this, &m_oCapabilities, nullptr, true,
                                     IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE))
    {
        m_oCurrent.GetRootAttribute().ProcessParentTransactorChange(
            &m_oTransactions.GetRootTransactor());
    }
    void ClearPrevious() override {}
    DataModelModeEnum GetDataModelMode() const override { return DM_MODE_DOCUMENT; }
    Settings& GetCurrentSettingsRef() override { return m_oCurrent; }
    CapabilitiesManager& GetCapabilitiesManagerRef() override { return m_oCapabilities; }
    DefaultSettings& GetDefaultSettingsRef() override { return m_oDefaults; }
    const FeaturePolicies& GetFeaturePolicies() override { return m_oCapabilities; }
    EventObserverManager& GetEventObserverManager() override { return m_oEvents; }
    FeatureChangeObserverManager& GetFeatureChangeObserverManager() override
    {
        return m_oFeatureChanges;
    }
    TransactionManager& GetTransactionManager() override { return m_oTransactions; }
    UpgradeServices& GetUpgradeServicesRef() override { return m_oUpgrades; }
    void ExecuteCapabilitiesValidationOnSettings(Settings&, std::int32_t, std::int32_t) override {}
    std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
        std::unique_ptr<AttributeFilter>, Settings&) override
    {
        std::abort();
    }
    void GetTrackedContextsForFeature(const FeatureId&, std::vector<FeatureIdWithContext>&) override
    {
    }
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(FeaturesParticipatingInFormatEnum,
                                                           IncludeOrExcludeContextsEnum,
                                                           IncludeOrExcludeFeaturesEnum) override
    {
        return std::make_unique<PassAll>();
    }
    void ProcessEvent(const EventNotification& oEvent) override
    {
        DataModelFeatureServices::ProcessEvent(oEvent);
    }

    FeatureChangeObserverManager m_oFeatureChanges;
    EventObserverManager m_oEvents;
    TranslatorUpgradeServices m_oUpgrades;
    CapabilitiesManager m_oCapabilities;
    TransactionManager m_oTransactions;
    DefaultSettings m_oDefaults;
    Settings m_oCurrent;
};

}  // namespace bench
