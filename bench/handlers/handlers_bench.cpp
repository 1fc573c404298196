// The feature handlers over a real data model whose job holds one media
// collection and insert-sheet holds further ones:
// - population of the bench model (10 media collections), and of one with ten
//   times its collections, with the model's own sources and the handler
//   controller's 27 handlers, against the same population without them (the
//   tracker and the upgrade handler only);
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
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <vector>

using namespace DataModelIds;

namespace
{

FeatureId F(const char16_t* psz)
{
    return FeatureId(CVString(psz));
}

FeatureIdWithContext P(std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o;
    for (const char16_t* psz : apsz)
        o.PushSetting(F(psz));
    return o;
}

/// The media collection of insert-sheet item `u`, extended by `apsz`.
FeatureIdWithContext ItemPath(std::uint32_t u, std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o(F(u"insert-sheet"));
    o.PushListOfValuesItemId(ListOfValuesItemId(u));
    o.PushSetting(F(u"media-col"));
    for (const char16_t* psz : apsz)
        o.PushSetting(F(psz));
    return o;
}

/// The job's media-col and `uItems` insert sheets, each with a media-col of
/// stationery at 80 g/m2, and the effective collection.
class MediaBenchSource final : public InertDataSource
{
public:
    explicit MediaBenchSource(std::uint32_t uItems) : m_uItems(uItems) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (const char16_t* psz : {u"media-col", u"vdrv-effective-col", u"insert-sheet"})
            oRoot.AddFeature(F(psz));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        FeatureIdList oMedia;
        for (const char16_t* psz :
             {u"media-type", u"media-weight-metric", u"media-hole-count", u"media-front-coating"})
            oMedia.AddFeature(F(psz));
        oCaps.AddListOfFeaturesSupportedCapability(P({u"media-col"}), oMedia, false);
        oCaps.AddListOfFeaturesSupportedCapability(P({u"vdrv-effective-col"}), F(u"media-col"),
                                                   false);
        oCaps.AddListOfFeaturesSupportedCapability(P({u"insert-sheet"}), F(u"media-col"), false);
        oCaps.AddListOfFeaturesSupportedCapability(ItemPath(0, {}), oMedia, false);
        std::vector<ValueId> voTypes;
        for (const char16_t* psz :
             {u"stationery", u"stationery-heavyweight", u"cardstock-lightweight", u"cardstock",
              u"cardstock-heavyweight"})
            voTypes.emplace_back(F(u"media-type"), CVString(psz));
        oCaps.AddOptionsCapability(P({u"media-col", u"media-type"}), voTypes, false);
        oCaps.AddOptionsCapability(P({u"vdrv-effective-col", u"media-col", u"media-type"}), voTypes,
                                   false);
        oCaps.AddIntegerRangeCapability(P({u"media-col", u"media-weight-metric"}), 60, 350);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(P({u"media-col", u"media-type"}), voTypes.front());
        oDefaults.SetIntegerValue(P({u"media-col", u"media-weight-metric"}), 80);
        for (std::uint32_t u = 0; u < m_uItems; ++u)
        {
            oDefaults.SetOptionValue(ItemPath(u, {u"media-type"}), voTypes.front());
            oDefaults.SetIntegerValue(ItemPath(u, {u"media-weight-metric"}), 80);
        }
    }

private:
    std::uint32_t m_uItems;
};

struct Environment
{
    ProductData oProduct;
    ProductStringLoader oStrings{oProduct};
};

Environment& Env()
{
    static Environment s_o;
    return s_o;
}

std::unique_ptr<DataModelManager> Model(std::uint32_t uItems, bool fOwnSources)
{
    auto po = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), Env().oStrings,
                                                 nullptr, false, false);
    MediaBenchSource oSource(uItems);
    std::vector<DataSource*> vpo{&oSource};
    po->PopulateFromSourceData(vpo, fOwnSources);
    return po;
}

/// Argument: the insert sheets of the model; 9 (the bench model: 10 media
/// collections and the effective one) or 99 (ten times its collections and
/// their features).
void BM_PopulationWithEveryHandler(benchmark::State& oState)
{
    const auto uItems = static_cast<std::uint32_t>(oState.range(0));
    for (auto _ : oState)
        benchmark::DoNotOptimize(Model(uItems, true));
}
BENCHMARK(BM_PopulationWithEveryHandler)->Arg(9)->Arg(99)->Unit(benchmark::kMicrosecond);

void BM_PopulationWithoutTheModelsHandlers(benchmark::State& oState)
{
    const auto uItems = static_cast<std::uint32_t>(oState.range(0));
    for (auto _ : oState)
        benchmark::DoNotOptimize(Model(uItems, false));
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
