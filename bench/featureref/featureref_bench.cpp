// Feature references against direct settings access.
//
// - Read/Settings: `Settings::GetIntegerValue` of a stored, specified integer
//   (the peer: what a reference adds to).
// - Read/IntegerFeatureRef: `IntegerFeatureRef::GetValue` of the same setting.
// - Read/OptionFeatureRef: an absent option, answered from the capabilities
//   (the longest defaulting chain of a read).
// - Write/Settings: `Settings::SetIntegerValue` alternating two values.
// - Write/IntegerFeatureRef: `IntegerFeatureRef::SetValue` alternating the
//   same values: transaction, store write, delivery.
// - IsSupported/Cached and /Uncached: `CapabilitiesManager::IsFeatureSupported`
//   of a member of media-col, with and without the is-supported cache.
// - Capabilities/Option: building an `OptionCapability` view of ten values.
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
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

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace DataModelIds;

namespace
{
constexpr tagFeatureEnum FEAT_COPIES = tagFeatureEnum(43);
constexpr tagFeatureEnum FEAT_MEDIA_TYPE = tagFeatureEnum(175);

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

/// copies stored as 5 at the top level; media-col supports media-type, which
/// offers ten values.
void Fill(BenchDataModel& oModel)
{
    oModel.m_oCurrent.SetIntegerValue(FeatureIdWithContext(FeatureId(FEAT_COPIES)), 5);
    oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                                FeatureId(FEAT_MEDIA_COL), true);
    const FeatureIdWithContext oMediaCol{FeatureId(FEAT_MEDIA_COL)};
    oModel.m_oCapabilities.AddListOfFeaturesSupportedCapability(oMediaCol,
                                                                FeatureId(FEAT_MEDIA_TYPE), true);
    std::vector<ValueId> voValues;
    for (int i = 0; i < 10; ++i)
        voValues.emplace_back(tagValueEnum(6800 + i));
    oModel.m_oCapabilities.AddOptionsCapability(
        FeatureIdWithContext(oMediaCol, FeatureId(FEAT_MEDIA_TYPE)), voValues, false);
}

FeatureIdWithContext MediaTypePath()
{
    return FeatureIdWithContext(FeatureIdWithContext(FeatureId(FEAT_MEDIA_COL)),
                                FeatureId(FEAT_MEDIA_TYPE));
}

void BM_Read_Settings(benchmark::State& oState)
{
    BenchDataModel oModel;
    Fill(oModel);
    const FeatureIdWithContext oPath{FeatureId(FEAT_COPIES)};
    for (auto _ : oState)
    {
        std::uint32_t uValue = 0;
        benchmark::DoNotOptimize(oModel.m_oCurrent.GetIntegerValue(oPath, uValue));
        benchmark::DoNotOptimize(uValue);
    }
}
BENCHMARK(BM_Read_Settings)->Name("Read/Settings");

void BM_Read_IntegerFeatureRef(benchmark::State& oState)
{
    BenchDataModel oModel;
    Fill(oModel);
    const IntegerFeatureRef oCopies(oModel.GetFeatureRefComponents(),
                                    FeatureIdWithContext(FeatureId(FEAT_COPIES)));
    for (auto _ : oState)
    {
        int iValue = 0;
        benchmark::DoNotOptimize(oCopies.GetValue(iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
        benchmark::DoNotOptimize(iValue);
    }
}
BENCHMARK(BM_Read_IntegerFeatureRef)->Name("Read/IntegerFeatureRef");

void BM_Read_OptionFromCapabilities(benchmark::State& oState)
{
    BenchDataModel oModel;
    Fill(oModel);
    const OptionFeatureRef oType(oModel.GetFeatureRefComponents(), MediaTypePath());
    for (auto _ : oState)
    {
        ValueId oValue;
        benchmark::DoNotOptimize(oType.GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT));
        benchmark::DoNotOptimize(oValue);
    }
}
BENCHMARK(BM_Read_OptionFromCapabilities)->Name("Read/OptionFeatureRef");

void BM_Write_Settings(benchmark::State& oState)
{
    BenchDataModel oModel;
    Fill(oModel);
    const FeatureIdWithContext oPath{FeatureId(FEAT_COPIES)};
    std::uint32_t u = 0;
    for (auto _ : oState)
        oModel.m_oCurrent.SetIntegerValue(oPath, 6 + (++u & 1));
}
BENCHMARK(BM_Write_Settings)->Name("Write/Settings");

void BM_Write_IntegerFeatureRef(benchmark::State& oState)
{
    BenchDataModel oModel;
    Fill(oModel);
    IntegerFeatureRef oCopies(oModel.GetFeatureRefComponents(),
                              FeatureIdWithContext(FeatureId(FEAT_COPIES)));
    int i = 0;
    for (auto _ : oState)
        oCopies.SetValue(6 + (++i & 1));
}
BENCHMARK(BM_Write_IntegerFeatureRef)->Name("Write/IntegerFeatureRef");

void BM_IsSupported(benchmark::State& oState)
{
    BenchDataModel oModel;
    Fill(oModel);
    const bool fUseCache = oState.range(0) != 0;
    const FeatureIdWithContext oPath = MediaTypePath();
    for (auto _ : oState)
        benchmark::DoNotOptimize(
            oModel.m_oCapabilities.IsFeatureSupported(oPath, fUseCache, fUseCache));
}
BENCHMARK(BM_IsSupported)->Name("IsSupported/Cached")->Arg(1);
BENCHMARK(BM_IsSupported)->Name("IsSupported/Uncached")->Arg(0);

void BM_OptionCapability(benchmark::State& oState)
{
    BenchDataModel oModel;
    Fill(oModel);
    const OptionFeatureRef oType(oModel.GetFeatureRefComponents(), MediaTypePath());
    for (auto _ : oState)
        benchmark::DoNotOptimize(oType.GetOptionCapabilities());
}
BENCHMARK(BM_OptionCapability)->Name("Capabilities/Option");
}  // namespace
