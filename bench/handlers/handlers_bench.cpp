// The feature handlers over a real data model whose job holds one media
// collection and insert-sheet holds further ones:
// - population of the bench model (10 media collections), and of one with ten
//   times its collections, with the model's own sources and the handler
//   controller's 27 handlers, against the same population without them (the
//   tracker and the upgrade handler only), each with the heap blocks it asks
//   for ("allocations", per population);
// - one weight change that the media handler answers (derive, spread, derive
//   again) with 20 media collections in the model, against 1;
// - matching a sent change against the wildcard subjects the handlers
//   register in the bench model: the index by the subject's last feature,
//   against comparing with every wildcard subject.
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/handlers/featurehandlers.h"
#include "datamodel/handlers/handlersbenchmodel_testsupport.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

// The heap blocks the process asks for, counted so that a population's
// allocations can be reported beside its time (the model's pooled objects
// come from their pools and are not counted).
namespace
{
std::atomic<std::size_t> g_uAllocations{0};
}  // namespace

[[gnu::noinline]] void* operator new(std::size_t uBytes)
{
    g_uAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* pv = std::malloc(uBytes == 0 ? 1 : uBytes))
        return pv;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* pv) noexcept
{
    std::free(pv);
}

[[gnu::noinline]] void operator delete(void* pv, std::size_t) noexcept
{
    std::free(pv);
}

// The other forms come from the same heap, so that any delete matches any new.
// The pools take their blocks with the nothrow form, which is not counted:
// a block serves many objects and lives with its thread.
[[gnu::noinline]] void* operator new(std::size_t uBytes, const std::nothrow_t&) noexcept
{
    return std::malloc(uBytes == 0 ? 1 : uBytes);
}

[[gnu::noinline]] void* operator new[](std::size_t uBytes)
{
    return operator new(uBytes);
}

[[gnu::noinline]] void* operator new[](std::size_t uBytes, const std::nothrow_t&) noexcept
{
    return operator new(uBytes, std::nothrow);
}

[[gnu::noinline]] void operator delete(void* pv, const std::nothrow_t&) noexcept
{
    std::free(pv);
}

[[gnu::noinline]] void operator delete[](void* pv) noexcept
{
    std::free(pv);
}

[[gnu::noinline]] void operator delete[](void* pv, std::size_t) noexcept
{
    std::free(pv);
}

[[gnu::noinline]] void operator delete[](void* pv, const std::nothrow_t&) noexcept
{
    std::free(pv);
}

using namespace DataModelIds;

namespace
{

using handlersbench::F;
using handlersbench::ItemPath;
using handlersbench::Model;
using handlersbench::P;

/// Argument: the insert sheets of the model; 9 (the bench model: 10 media
/// collections and the effective one) or 99 (ten times its collections and
/// their features).
void Population(benchmark::State& oState, bool fOwnSources)
{
    const auto uItems = static_cast<std::uint32_t>(oState.range(0));
    const std::size_t uBefore = g_uAllocations.load(std::memory_order_relaxed);
    for (auto _ : oState)
        benchmark::DoNotOptimize(Model(uItems, fOwnSources));
    oState.counters["allocations"] = benchmark::Counter(
        static_cast<double>(g_uAllocations.load(std::memory_order_relaxed) - uBefore),
        benchmark::Counter::kAvgIterations);
}

void BM_PopulationWithEveryHandler(benchmark::State& oState)
{
    Population(oState, true);
}
BENCHMARK(BM_PopulationWithEveryHandler)->Arg(9)->Arg(99)->Unit(benchmark::kMicrosecond);

void BM_PopulationWithoutTheModelsHandlers(benchmark::State& oState)
{
    Population(oState, false);
}
BENCHMARK(BM_PopulationWithoutTheModelsHandlers)->Arg(9)->Arg(99)->Unit(benchmark::kMicrosecond);

/// Argument: the media collections of the model (the job's and the insert
/// sheets'). Each iteration changes the job's weight between two bands.
void BM_WeightChange(benchmark::State& oState)
{
    const auto uCollections = static_cast<std::uint32_t>(oState.range(0));
    std::unique_ptr<DataModelManager> poModel = Model(uCollections - 1, true);
    if (uCollections > 1 && poModel->GetCurrentSettingsRef().GetNumberOfListItems(
                                P({u"insert-sheet"})) != uCollections - 1)
    {
        oState.SkipWithError("the insert sheets were not made");
        return;
    }
    const std::unique_ptr<IntegerFeatureRef> poWeight =
        poModel->GetIntegerFeature(P({u"media-col", u"media-weight-metric"}));
    bool fHeavy = false;
    for (auto _ : oState)
    {
        fHeavy = !fHeavy;
        poWeight->SetValue(fHeavy ? 200 : 150);
        poModel->NotifyObservers();
    }
}
BENCHMARK(BM_WeightChange)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

/// The changes sent in each iteration of the matching benchmarks: settings of
/// the bench model that the handlers watch, or that nobody watches.
std::vector<SharedSettingIdWithContextPtr> SentPaths(bool fWatched)
{
    std::vector<FeatureIdWithContext> vo;
    if (fWatched)
    {
        vo = {P({u"media-col", u"media-type"}),
              P({u"media-col", u"media-weight-metric"}),
              ItemPath(3, {u"media-type"}),
              ItemPath(7, {u"media-weight-metric"}),
              P({u"vdrv-effective-col", u"media-col", u"media-type"}),
              P({u"media-col", u"media-front-coating"})};
    }
    else
    {
        vo = {P({u"copies"}),
              P({u"media-col", u"media-hole-count"}),
              ItemPath(3, {u"media-hole-count"}),
              P({u"output-quality"}),
              P({u"sides"}),
              P({u"finishings"})};
    }
    std::vector<SharedSettingIdWithContextPtr> vpo;
    for (const FeatureIdWithContext& o : vo)
        vpo.emplace_back(o.Clone().release());
    return vpo;
}

/// Receives nothing in the benchmarks: it only holds registrations.
class IdleObserver final : public IObserver
{
public:
    void ProcessNotification(const INotification&, std::uint32_t) override {}
};

/// The number of wildcard subjects the matching benchmarks run against.
constexpr std::size_t kWildcardSubjects = 80;

/// Argument 0: every wildcard subject in turn; 1: the index. The bench
/// model's handlers register fewer wildcard subjects than the full set of
/// handlers will; subjects of the same shape (any path ending in one watched
/// feature) for features the sent changes do not touch make up the rest.
/// Each iteration sends six changes of the current settings into the
/// feature-change manager (what a send finds is staged; nothing is delivered).
void WildcardMatching(benchmark::State& oState, bool fWatched)
{
    std::unique_ptr<DataModelManager> poModel = Model(9, true);
    FeatureChangeObserverManager& oManager = poModel->GetFeatureChangeObserverManager();
    IdleObserver oIdle;
    for (int iFeature = 301; oManager.GetWildcardSubjectCount() < kWildcardSubjects; ++iFeature)
    {
        if (iFeature == F(u"output-quality").GetFeatureEnum())
            continue;
        FeatureIdWithContext oPath{FeatureId(FEAT_ANY)};
        oPath.PushSetting(FeatureId(static_cast<tagFeatureEnum>(iFeature)));
        oManager.RegisterFeatureChangeObserver(
            oIdle, SETTINGS_CURRENT, SharedSettingIdWithContextPtr(oPath.Clone().release()),
            FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
    oManager.SetUseWildcardIndex(oState.range(0) == 1);
    const std::vector<SharedSettingIdWithContextPtr> vpoPaths = SentPaths(fWatched);
    for (auto _ : oState)
        FeatureChangeObserverManager::SendFeatureChangeNotifications(
            oManager, SETTINGS_CURRENT, vpoPaths, FEAT_CHANGE_VALUE_CHANGED);
    oState.counters["wildcard_subjects"] = static_cast<double>(oManager.GetWildcardSubjectCount());
}

void BM_WildcardMatchingWatched(benchmark::State& oState)
{
    WildcardMatching(oState, true);
}
BENCHMARK(BM_WildcardMatchingWatched)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_WildcardMatchingUnwatched(benchmark::State& oState)
{
    WildcardMatching(oState, false);
}
BENCHMARK(BM_WildcardMatchingUnwatched)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
