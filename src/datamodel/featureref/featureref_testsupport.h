// A small data model for the tests of the feature references: current
// settings, default settings, capabilities, transactions and the two observer
// managers, put together as the data model puts them together.
#pragma once

#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/handlers/featurecontexttracker.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/observermanager/observermanager.h"
#include "datamodel/pools/coredllmemory.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/transactions/itransactionowner.h"
#include "datamodel/transactions/transactionmanager.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "datamodel/translators/attributefilters.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdlib>
#include <memory>
#include <vector>

/// The data model of the tests, in document mode.
class TestDataModel final : public DataModelFeatureServices, public ITransactionOwner
{
public:
    // Members are built in the order of their declaration, whatever the order of this list. The
    // parts receive `this` while the object is still being built, so a getter called back from a
    // part's constructor yields a usable object only if that member is declared above the part.
    // The root transactor handed over in the body exists by then, since all members are complete.
    TestDataModel()
        : m_oFeatureChanges(CVString(u"test feature changes"), true),
          m_oEvents(CVString(u"test events"), true),
          m_oUpgrades(m_oEvents),
          m_oCapabilities(*this, DataModelIds::DM_MODE_DOCUMENT, false, m_oFeatureChanges,
                          m_oEvents),
          m_oTransactions(this, &m_oFeatureChanges, &m_oCapabilities),
          m_oDefaults(this, this, this, &m_oCapabilities, &m_oFeatureChanges, &m_oEvents),
          m_oCurrent(SettingsContext(DataModelIds::SETTINGS_CURRENT, &m_oFeatureChanges, &m_oEvents,
                                     this, nullptr, this, &m_oCapabilities, nullptr, true,
                                     IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE))
    {
        // Every attribute of the current settings reaches the transaction
        // manager through the root attribute.
        m_oCurrent.GetRootAttribute().ProcessParentTransactorChange(
            &m_oTransactions.GetRootTransactor());
    }

    // The data model's parts.
    void ClearPrevious() override {}
    // Repeats the mode given to `m_oCapabilities` in the constructor; a change to one needs the
    // same change to the other.
    DataModelIds::DataModelModeEnum GetDataModelMode() const override
    {
        return DataModelIds::DM_MODE_DOCUMENT;
    }
    Settings& GetCurrentSettingsRef() override { return m_oCurrent; }
    CapabilitiesManager& GetCapabilitiesManagerRef() override { return m_oCapabilities; }
    DefaultSettings& GetDefaultSettingsRef() override { return m_oDefaults; }
    // The capabilities manager also serves as the feature policies, so this and
    // `GetCapabilitiesManagerRef` lead to the same object.
    const FeaturePolicies& GetFeaturePolicies() override { return m_oCapabilities; }
    EventObserverManager& GetEventObserverManager() override { return m_oEvents; }
    FeatureChangeObserverManager& GetFeatureChangeObserverManager() override
    {
        return m_oFeatureChanges;
    }
    TransactionManager& GetTransactionManager() override { return m_oTransactions; }
    UpgradeServices& GetUpgradeServicesRef() override { return m_oUpgrades; }
    // Leaves the settings untouched, so a stored value that breaks the capabilities is not
    // corrected through this call.
    void ExecuteCapabilitiesValidationOnSettings(Settings&, std::int32_t, std::int32_t) override {}
    // Reaching this ends the whole test process; there is no exception that a caller could catch.
    std::unique_ptr<AttributeBytesListTranslator> CreateAttributeBytesListTranslator(
        std::unique_ptr<AttributeFilter>, Settings&) override
    {
        std::abort();
    }
    FeatureContextTracker& GetFeatureContextTrackerRef() override
    {
        return m_oFeatureContextTracker;
    }
    // Ignores its three arguments: whatever selection the caller asks for, it gets a new filter
    // built with the same inclusive options. A test cannot use it to check that a selection is
    // respected.
    std::unique_ptr<AttributeFilter> CreateAttributeFilter(FeaturesParticipatingInFormatEnum,
                                                           IncludeOrExcludeContextsEnum,
                                                           IncludeOrExcludeFeaturesEnum) override
    {
        return std::make_unique<AllFeaturesAttributeFilter>(GetFeaturePolicies(),
                                                            IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE,
                                                            SPECIFIED_AND_UNSPECIFIED_VALUES);
    }
    // The qualified name reaches the base class's handling; a plain `ProcessEvent(oEvent)` would
    // call this override again without end.
    void ProcessEvent(const EventNotification& oEvent) override
    {
        DataModelFeatureServices::ProcessEvent(oEvent);
    }

    /// The standard default set.
    Settings& GetStandardDefaults() { return m_oDefaults.GetSettings(DEFAULT_SETTINGS_STANDARD); }

    /// First, so destroyed last, as in the product's data model.
    CoreDllFreeListOrder m_oFreeListOrder;
    // Stays above the capabilities, transactions, defaults and current settings, which are given
    // it in their construction, and so is destroyed after them.
    FeatureChangeObserverManager m_oFeatureChanges;
    // Has to stay above `m_oUpgrades`, whose constructor takes it.
    EventObserverManager m_oEvents;
    TranslatorUpgradeServices m_oUpgrades;
    CapabilitiesManager m_oCapabilities;
    // Declared above `m_oCurrent`, so it is destroyed after the settings whose root attribute was
    // given its root transactor.
    TransactionManager m_oTransactions;
    DefaultSettings m_oDefaults;
    Settings m_oCurrent;
    // Built last and destroyed first, so the constructors and destructors of the other parts must
    // not use it.
    FeatureContextTracker m_oFeatureContextTracker;
};

/// Counts the settings changes delivered to it and, when asked, throws from
/// the delivery.
class CountingObserver final : public IObserver
{
public:
    // The count goes up before the throw, so a failed delivery counts too: two notifications with
    // `m_fThrow` set leave 2 after two exceptions.
    void ProcessNotification(const INotification&, std::uint32_t) override
    {
        ++m_iDeliveries;
        if (m_fThrow)
            throw std::runtime_error("observer failure");
    }

    int m_iDeliveries = 0;
    bool m_fThrow = false;
};
