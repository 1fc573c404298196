// Delivery of a burst of settings changes to many observers.
//
// Every case registers the same observers for the same settings and sends the
// same changes; they differ in how registrations are found and how often
// observers are called:
// - Staged/Hash: the data model's way: instance and kind wildcards expanded
//   into exact registrations found by checksum, changes staged and delivered
//   as one bundle per observer (duplicates removed).
// - Staged/LinearScan: the same registrations found by a scan of all of them.
// - Staged/Unexpanded: the registrations kept as wildcard subjects, matched
//   one by one (what the expansion avoids).
// - Immediate/Hash: priority 0, one call per change and observer (what
//   staging avoids).
// StagingBurst measures what a settings store's notification manager adds
// per report in a burst, against the scans that it once made per report.
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/notifications/featurechangeobserversubject.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/notifications/settingsnotificationmanager.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace DataModelIds;

namespace
{

constexpr int s_iFirstFeature = FEAT_Y_IMAGE_SHIFT;

class CountingObserver final : public IObserver
{
public:
    void ProcessNotification(const INotification& oNotification, std::uint32_t) override
    {
        m_uCount += oNotification.GetNumberOfNotifications();
        ++m_uCalls;
    }
    std::size_t m_uCount = 0;
    std::size_t m_uCalls = 0;
};

enum class Lookup
{
    Hash,
    LinearScan,
    Unexpanded,
};

SharedSettingIdWithContextPtr PathOf(int iFeature)
{
    return SharedSettingIdWithContextPtr(
        new FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(iFeature))));
}

/// `range(0)` observers, each watching `range(1)` features (any instance, any
/// kind); a burst of `range(2)` changes cycling over the watched features,
/// each sent twice.
void Deliver(benchmark::State& oState, Lookup eLookup, std::uint32_t uiPriority)
{
    const auto nObservers = static_cast<int>(oState.range(0));
    const auto nFeaturesEach = static_cast<int>(oState.range(1));
    const auto nChanges = static_cast<int>(oState.range(2));
    const int nFeatures = nObservers * nFeaturesEach / 4 + nFeaturesEach;

    FeatureChangeObserverManager oManager(CVString(u"Bench"), eLookup != Lookup::LinearScan);
    std::vector<std::unique_ptr<CountingObserver>> vpoObservers;
    for (int i = 0; i < nObservers; ++i)
    {
        vpoObservers.push_back(std::make_unique<CountingObserver>());
        for (int j = 0; j < nFeaturesEach; ++j)
        {
            const int iFeature = s_iFirstFeature + (i / 4 + j) % nFeatures;
            if (eLookup == Lookup::Unexpanded)
                oManager.RegisterObserver(
                    vpoObservers.back()->GetObserverRef(uiPriority),
                    FeatureChangeObserverSubject(SETTINGS_ANY, PathOf(iFeature), FEAT_CHANGE_ANY));
            else
                oManager.RegisterFeatureChangeObserver(*vpoObservers.back(), SETTINGS_ANY,
                                                       PathOf(iFeature), FEAT_CHANGE_ANY,
                                                       uiPriority);
        }
    }
    std::vector<SharedSettingIdWithContextPtr> vpoChanged;
    for (int i = 0; i < nChanges; ++i)
    {
        vpoChanged.push_back(PathOf(s_iFirstFeature + i % nFeatures));
        vpoChanged.push_back(vpoChanged.back());
    }

    for (auto _ : oState)
    {
        FeatureChangeObserverManager::SendFeatureChangeNotifications(
            oManager, SETTINGS_CURRENT, vpoChanged, FEAT_CHANGE_VALUE_CHANGED);
        oManager.NotifyObservers();
    }
    std::size_t uDelivered = 0;
    std::size_t uCalls = 0;
    for (const auto& po : vpoObservers)
    {
        uDelivered += po->m_uCount;
        uCalls += po->m_uCalls;
    }
    const auto dIterations = static_cast<double>(oState.iterations());
    oState.counters["notifications"] =
        benchmark::Counter(static_cast<double>(uDelivered) / dIterations);
    oState.counters["calls"] = benchmark::Counter(static_cast<double>(uCalls) / dIterations);
}

void StagedHash(benchmark::State& o)
{
    Deliver(o, Lookup::Hash, OBSERVER_PRIORITY_CONSTRAINTS);
}
void StagedLinearScan(benchmark::State& o)
{
    Deliver(o, Lookup::LinearScan, OBSERVER_PRIORITY_CONSTRAINTS);
}
void StagedUnexpanded(benchmark::State& o)
{
    Deliver(o, Lookup::Unexpanded, OBSERVER_PRIORITY_CONSTRAINTS);
}
void ImmediateHash(benchmark::State& o)
{
    Deliver(o, Lookup::Hash, OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
}

/// The same burst reported through a settings store's notification manager,
/// which records what may still be staged (and prunes what was delivered),
/// against `StagedHash`'s direct sends. `range(3)` 1: through the manager.
void ThroughSettingsNotificationManager(benchmark::State& oState)
{
    const auto nObservers = static_cast<int>(oState.range(0));
    const auto nFeaturesEach = static_cast<int>(oState.range(1));
    const auto nChanges = static_cast<int>(oState.range(2));
    const bool fThroughManager = oState.range(3) != 0;
    const int nFeatures = nObservers * nFeaturesEach / 4 + nFeaturesEach;

    FeatureChangeObserverManager oManager(CVString(u"Bench"), true);
    SettingsNotificationManager oSettings(SETTINGS_CURRENT, &oManager, nullptr);
    std::vector<std::unique_ptr<CountingObserver>> vpoObservers;
    for (int i = 0; i < nObservers; ++i)
    {
        vpoObservers.push_back(std::make_unique<CountingObserver>());
        for (int j = 0; j < nFeaturesEach; ++j)
            oManager.RegisterFeatureChangeObserver(
                *vpoObservers.back(), SETTINGS_ANY,
                PathOf(s_iFirstFeature + (i / 4 + j) % nFeatures), FEAT_CHANGE_ANY,
                OBSERVER_PRIORITY_CONSTRAINTS);
    }
    std::vector<std::unique_ptr<FeatureIdWithContext>> vpoChanged;
    std::vector<SharedSettingIdWithContextPtr> vpoShared;
    for (int i = 0; i < nChanges; ++i)
    {
        vpoChanged.push_back(std::make_unique<FeatureIdWithContext>(
            FeatureId(static_cast<tagFeatureEnum>(s_iFirstFeature + i % nFeatures))));
        vpoShared.push_back(PathOf(s_iFirstFeature + i % nFeatures));
    }

    for (auto _ : oState)
    {
        for (int iTwice = 0; iTwice < 2; ++iTwice)
        {
            if (fThroughManager)
                for (const auto& po : vpoChanged)
                    oSettings.AddChangedSetting(*po, FEAT_CHANGE_VALUE_CHANGED);
            else
                FeatureChangeObserverManager::SendFeatureChangeNotifications(
                    oManager, SETTINGS_CURRENT, vpoShared, FEAT_CHANGE_VALUE_CHANGED);
        }
        oManager.NotifyObservers();
    }
}
BENCHMARK(ThroughSettingsNotificationManager)
    ->Args({200, 4, 50, 0})
    ->Args({200, 4, 50, 1})
    ->Args({200, 4, 400, 0})
    ->Args({200, 4, 400, 1})
    ->Unit(benchmark::kMicrosecond);

/// Counts the records of the kind that are still shared, the way the
/// manager's look-ups once scanned them.
class SharedRecordCounter final : public SettingIdWithContextOperator
{
public:
    void VisitPath(const SharedSettingIdWithContextPtr& poPath) const override
    {
        m_uShared += poPath.GetReferenceCount() > 1 ? 1 : 0;
    }
    mutable std::size_t m_uShared = 0;
};

/// A burst of `range(0)` reports of distinct settings through a settings
/// store's notification manager, each followed by the store's question
/// whether its change is still staged (as every write asks), then one
/// delivery to one observer of everything. `range(1)` 1: each report also
/// pays the two scans of all records that reports and questions made
/// before they were indexed (the pruning of the kind's records before each
/// send, and the search for the shared record behind each question), so
/// that a burst of n reports costs n^2 record visits.
void StagingBurst(benchmark::State& oState)
{
    const auto nReports = static_cast<int>(oState.range(0));
    const bool fScan = oState.range(1) != 0;
    FeatureChangeObserverManager oManager(CVString(u"Bench"), true);
    SettingsNotificationManager oSettings(SETTINGS_CURRENT, &oManager, nullptr);
    CountingObserver oObserver;
    oManager.RegisterFeatureChangeObserver(oObserver, SETTINGS_ANY, PathOf(FEAT_ANY),
                                           FEAT_CHANGE_ANY, OBSERVER_PRIORITY_CONSTRAINTS);
    std::vector<std::unique_ptr<FeatureIdWithContext>> vpoChanged;
    for (int i = 0; i < nReports; ++i)
        vpoChanged.push_back(std::make_unique<FeatureIdWithContext>(
            FeatureId(static_cast<tagFeatureEnum>(s_iFirstFeature + i))));

    std::size_t uStaged = 0;
    std::size_t uVisited = 0;
    for (auto _ : oState)
    {
        for (const auto& po : vpoChanged)
        {
            if (fScan)
            {
                const auto it = oSettings.GetNotifiedRecords().find(FEAT_CHANGE_VALUE_CHANGED);
                if (it != oSettings.GetNotifiedRecords().end())
                {
                    SharedRecordCounter oPrune;
                    SharedRecordCounter oFind;
                    it->second.ForEach(oPrune);
                    it->second.ForEach(oFind);
                    uVisited += oPrune.m_uShared + oFind.m_uShared;
                }
            }
            oSettings.AddChangedSetting(*po, FEAT_CHANGE_VALUE_CHANGED);
            uStaged += oSettings.IsChangeStaged(*po, FEAT_CHANGE_VALUE_CHANGED) ? 1 : 0;
        }
        oManager.NotifyObservers();
    }
    benchmark::DoNotOptimize(uVisited);
    oState.SetItemsProcessed(oState.iterations() * nReports);
    oState.counters["staged"] =
        benchmark::Counter(static_cast<double>(uStaged) / static_cast<double>(oState.iterations()));
}
BENCHMARK(StagingBurst)
    ->ArgsProduct({{50, 400, 1000}, {0, 1}})
    ->ArgNames({"reports", "scan"})
    ->Unit(benchmark::kMicrosecond);

// 200 observers of 4 features each, bursts of 50 and 400 changes (each twice).
#define QD_DELIVERY_ARGS ->Args({200, 4, 50})->Args({200, 4, 400})->Unit(benchmark::kMicrosecond)
BENCHMARK(StagedHash) QD_DELIVERY_ARGS;
BENCHMARK(StagedLinearScan) QD_DELIVERY_ARGS;
BENCHMARK(StagedUnexpanded) QD_DELIVERY_ARGS;
BENCHMARK(ImmediateHash) QD_DELIVERY_ARGS;

}  // namespace
