// The constraint engine's cycle against libcups' PPD conflict check.
//
// - Cycle/Engine/E: one option change through `OptionFeatureRef::SetValue` on
//   a data model of the vocabulary's top-level option features, supported
//   with their values, and E restrictions "A = a => B != b" drawn from a
//   fixed seed; the change alternates between two values of a constrained
//   feature, so every run is a whole cycle that evaluates its constraints.
// - Cycle/Cups/E: `ppdMarkOption` on a generated PPD of the same options and
//   choices with the same E `*UIConstraints`. libcups' `ppdMarkOption` ends
//   by calling `ppdConflicts`, which tests every constraint: the mark alone is
//   the change and its check, as the engine's cycle is.
// - Unconstrained/Engine/E: the change of a feature that no constraint names
//   (the cycle's floor).
// - CycleAfterOtherWork/Engine/E: the same change in blocks of two, each block
//   after 1 to 2 ms of other work that refills the caches (libcups marking
//   an option of the 10,000-constraint PPD twice, untimed), as a change
//   in a dialog follows the rest of the program; the block alone is timed.
// - FreshModel/First and FreshModel/First50: the first change of a freshly
//   built model of 10,000 restrictions, and the mean of its first 50 changes
//   (the model is built untimed for every repetition).
// - Initialize/N: the expansion of 10,000 definitions, each over N contexts
//   (the job and the vocabulary's first N - 1 top-level collections), into
//   engine constraints; bytes counted as the heap's mallinfo2 delta.
// - OptionStates/Engine/E against OptionStates/Cups/E: the user interface's
//   refresh of one constrained option, `GetOptionInterpretedStates` for all
//   its values against `cupsGetConflicts` for each of its choices.
// - FindReplacement/K: `FindReplacementValue` on a feature of 250 values
//   whose K lowest values are restricted.
//
// Each size's model (and PPD) is built once and kept, and warmed with changes
// before it is timed: the first changes of a fresh model cost several times
// the steady ones, and the harness runs a benchmark more than once while it
// settles the iteration count.
//
// The restrictions form no cycles: a trigger's option always comes before
// its target's in the option list, so a forced change only reaches later
// options and a cycle ends well before the cap on runs.
#include "constraintengine/condition.h"
#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/contextset.h"
#include "constraintengine/optionfeatureinfo.h"
#include "constraintengine/stateinfomanagermkii.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/valuedictionary.h"
#include "datamodel/attributes/valuedictionaryentry.h"
#include "datamodel/datamodeldll/constraintenginemkiihost.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/featureref/optionfeatureref.h"

#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <cups/ppd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The PPD API is the peer measured here, deprecated or not.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace DataModelIds;

namespace
{

struct Option
{
    tagFeatureEnum eFeature;
    std::string sKeyword;
    std::vector<ValueId> voValues;
    std::vector<std::string> vsChoices;
};

// Top-level option features with at least two values.
std::vector<Option> CollectOptions()
{
    std::vector<Option> voOptions;
    const ValueDictionary& oValues = ValueId::GetValueDictionaryInstance();
    for (int e = 3; e < 2400; ++e)
    {
        const auto eFeature = static_cast<tagFeatureEnum>(e);
        if (!FeatureId::DoesFeatureIdExist(eFeature))
            continue;
        const FeatureId oFeature(eFeature);
        if (oFeature.GetUniqueSyntax() != AVTE_OPTION)
            continue;
        const auto vpoEntries = oValues.FindValuesOfFeature(eFeature);
        if (vpoEntries.size() < 2)
            continue;
        Option o{eFeature, "O" + std::to_string(e), {}, {}};
        for (const ValueDictionaryEntry* po : vpoEntries)
        {
            o.voValues.emplace_back(po->GetValueEnum());
            o.vsChoices.push_back("v" + std::to_string(po->GetValueEnum()));
        }
        voOptions.push_back(std::move(o));
    }
    return voOptions;
}

struct Restriction
{
    std::size_t uA, uValueA, uB, uValueB;
};

std::vector<Restriction> DrawRestrictions(const std::vector<Option>& voOptions, std::size_t uCount)
{
    std::mt19937 oRandom(4711);
    // The last option stays free of constraints: the unconstrained change.
    std::uniform_int_distribution<std::size_t> oPick(0, voOptions.size() - 2);
    std::vector<Restriction> vo;
    while (vo.size() < uCount)
    {
        std::size_t uA = oPick(oRandom), uB = oPick(oRandom);
        if (uA == uB)
            continue;
        if (uB < uA)
            std::swap(uA, uB);
        vo.push_back({uA, oRandom() % voOptions[uA].voValues.size(), uB,
                      oRandom() % voOptions[uB].voValues.size()});
    }
    return vo;
}

class Model
{
public:
    Model(const std::vector<Option>& voOptions, const std::vector<Restriction>& voRestrictions)
        : m_poHost(new ConstraintEngineMkIIHost(m_oData, m_oData.m_oFeatureChanges)),
          m_oEngine(m_poHost.StaticCast<IConstraintEngineMkIIHost>())
    {
        FeatureIdList oList;
        for (const Option& o : voOptions)
            oList.AddFeature(o.eFeature);
        m_oData.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList,
                                                                     true);
        for (const Option& o : voOptions)
        {
            const FeatureIdWithContext oPath{FeatureId(o.eFeature)};
            m_oData.m_oCapabilities.AddOptionsCapability(oPath, o.voValues, false);
            m_oData.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(),
                                                       FeatureId(o.eFeature), true);
            m_oData.m_oCurrent.SetOptionValue(oPath, o.voValues[0], true);
        }
        for (const Restriction& o : voRestrictions)
            m_oEngine.AddConstraintDefinition(
                SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                    Condition(voOptions[o.uA].eFeature, EQUAL_TO,
                              voOptions[o.uA].voValues[o.uValueA], ConditionOptions()),
                    Condition(voOptions[o.uB].eFeature, NOT_EQUAL_TO,
                              voOptions[o.uB].voValues[o.uValueB], ConditionOptions()),
                    ConstraintMkIIOptions())));
        m_poHost->FillFeatureOrder(m_oEngine);
        m_oEngine.Initialize();
        m_oData.NotifyObservers();
    }
    OptionFeatureRef Ref(tagFeatureEnum e)
    {
        return OptionFeatureRef(m_oData.GetFeatureRefComponents(),
                                FeatureIdWithContext{FeatureId(e)});
    }
    ConstraintEngineMkII& Engine() { return m_oEngine; }
    SharedPtr<FeatureInfo> State(tagFeatureEnum e)
    {
        SharedPtr<FeatureInfo> poState;
        m_poHost->GetFeatureInfo(poState, FeatureIdWithContext{FeatureId(e)}, true);
        return poState;
    }

private:
    TestDataModel m_oData;
    SharedPtr<ConstraintEngineMkIIHost> m_poHost;
    ConstraintEngineMkII m_oEngine;
};

const std::vector<Option>& Options()
{
    static const std::vector<Option> s_voOptions = CollectOptions();
    return s_voOptions;
}

// The changes made on a model or PPD before it is timed.
constexpr std::size_t kWarmUpChanges = 64;

// The model of E restrictions, built on first use and kept.
Model& SharedModel(std::size_t uRestrictions)
{
    static std::map<std::size_t, std::unique_ptr<Model>> s_oModels;
    std::unique_ptr<Model>& poModel = s_oModels[uRestrictions];
    if (!poModel)
        poModel = std::make_unique<Model>(Options(), DrawRestrictions(Options(), uRestrictions));
    return *poModel;
}

void EngineCycle(benchmark::State& oState, bool fConstrained)
{
    const auto uRestrictions = static_cast<std::size_t>(oState.range(0));
    const std::vector<Restriction> voRestrictions = DrawRestrictions(Options(), uRestrictions);
    Model& oModel = SharedModel(uRestrictions);
    const Option& oChanged = fConstrained ? Options()[voRestrictions[0].uA] : Options().back();
    OptionFeatureRef oRef = oModel.Ref(oChanged.eFeature);
    std::size_t u = 0;
    for (; u < kWarmUpChanges; ++u)
        oRef.SetValue(oChanged.voValues[(u + 1) % 2]);
    for (auto _ : oState)
        oRef.SetValue(oChanged.voValues[++u % 2]);
    oState.counters["constraints"] = static_cast<double>(uRestrictions);
}

void BM_CycleEngine(benchmark::State& oState)
{
    EngineCycle(oState, true);
}

void BM_UnconstrainedEngine(benchmark::State& oState)
{
    EngineCycle(oState, false);
}

// A PPD of the same options, choices and constraints.
std::string WritePpd(const std::vector<Option>& voOptions, const std::vector<Restriction>& vo)
{
    std::string s =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n"
        "*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n"
        "*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n*PSVersion: \"(3010.000) 0\"\n"
        "*OpenGroup: General\n";
    for (const Option& o : voOptions)
    {
        s += "*OpenUI *" + o.sKeyword + ": PickOne\n*Default" + o.sKeyword + ": " + o.vsChoices[0] +
             "\n";
        for (const std::string& sChoice : o.vsChoices)
            s += "*" + o.sKeyword + " " + sChoice + ": \"\"\n";
        s += "*CloseUI: *" + o.sKeyword + "\n";
    }
    s += "*CloseGroup: General\n";
    for (const Restriction& r : vo)
        s += "*UIConstraints: *" + voOptions[r.uA].sKeyword + " " +
             voOptions[r.uA].vsChoices[r.uValueA] + " *" + voOptions[r.uB].sKeyword + " " +
             voOptions[r.uB].vsChoices[r.uValueB] + "\n";
    const std::string sPath = "/tmp/qd_constraints_bench_" + std::to_string(vo.size()) + ".ppd";
    std::FILE* po = std::fopen(sPath.c_str(), "w");
    std::fwrite(s.data(), 1, s.size(), po);
    std::fclose(po);
    return sPath;
}

// The PPD of E restrictions with its defaults marked, opened on first use and
// kept; null when it does not open.
ppd_file_t* SharedPpd(std::size_t uRestrictions)
{
    struct Close
    {
        void operator()(ppd_file_t* po) const { ppdClose(po); }
    };
    static std::map<std::size_t, std::unique_ptr<ppd_file_t, Close>> s_oPpds;
    auto& poPpd = s_oPpds[uRestrictions];
    if (!poPpd)
    {
        poPpd.reset(
            ppdOpenFile(WritePpd(Options(), DrawRestrictions(Options(), uRestrictions)).c_str()));
        if (poPpd)
            ppdMarkDefaults(poPpd.get());
    }
    return poPpd.get();
}

void BM_CycleCups(benchmark::State& oState)
{
    const auto uRestrictions = static_cast<std::size_t>(oState.range(0));
    const std::vector<Restriction> voRestrictions = DrawRestrictions(Options(), uRestrictions);
    ppd_file_t* poPpd = SharedPpd(uRestrictions);
    if (!poPpd)
    {
        oState.SkipWithError("the generated PPD does not open");
        return;
    }
    const Option& oChanged = Options()[voRestrictions[0].uA];
    std::size_t u = 0;
    for (; u < kWarmUpChanges; ++u)
        ppdMarkOption(poPpd, oChanged.sKeyword.c_str(), oChanged.vsChoices[(u + 1) % 2].c_str());
    // The mark answers the number of conflicts: it has checked every constraint.
    for (auto _ : oState)
        benchmark::DoNotOptimize(
            ppdMarkOption(poPpd, oChanged.sKeyword.c_str(), oChanged.vsChoices[++u % 2].c_str()));
    oState.counters["constraints"] = static_cast<double>(uRestrictions);
}

// Other work between blocks of changes: libcups marking an option of the
// largest PPD twice, 1 to 2 ms that leaves the caches holding libcups' data.
void OtherWork()
{
    ppd_file_t* poPpd = SharedPpd(10000);
    if (poPpd == nullptr)
        return;
    static std::size_t s_u = 0;
    const Option& oMarked = Options()[DrawRestrictions(Options(), 1)[0].uA];
    for (int i = 0; i < 2; ++i)
        benchmark::DoNotOptimize(
            ppdMarkOption(poPpd, oMarked.sKeyword.c_str(), oMarked.vsChoices[++s_u % 2].c_str()));
}

// The changes of a block after other work.
constexpr std::size_t kBlockChanges = 2;

[[maybe_unused]] void BM_CycleAfterOtherWorkEngine(benchmark::State& oState)
{
    const auto uRestrictions = static_cast<std::size_t>(oState.range(0));
    const std::vector<Restriction> voRestrictions = DrawRestrictions(Options(), uRestrictions);
    if (SharedPpd(10000) == nullptr)
    {
        oState.SkipWithError("the generated PPD does not open");
        return;
    }
    Model& oModel = SharedModel(uRestrictions);
    const Option& oChanged = Options()[voRestrictions[0].uA];
    OptionFeatureRef oRef = oModel.Ref(oChanged.eFeature);
    std::size_t u = 0;
    for (; u < kWarmUpChanges; ++u)
        oRef.SetValue(oChanged.voValues[(u + 1) % 2]);
    for (auto _ : oState)
    {
        OtherWork();
        const auto tStart = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < kBlockChanges; ++k)
            oRef.SetValue(oChanged.voValues[++u % 2]);
        const auto tEnd = std::chrono::steady_clock::now();
        oState.SetIterationTime(std::chrono::duration<double>(tEnd - tStart).count() /
                                static_cast<double>(kBlockChanges));
    }
    oState.counters["constraints"] = static_cast<double>(uRestrictions);
}

// The first `range(0)` changes of a fresh model of 10,000 restrictions: the
// time is their mean.
[[maybe_unused]] void BM_FreshModelEngine(benchmark::State& oState)
{
    const auto uChanges = static_cast<std::size_t>(oState.range(0));
    const std::vector<Restriction> voRestrictions = DrawRestrictions(Options(), 10000);
    const Option& oChanged = Options()[voRestrictions[0].uA];
    for (auto _ : oState)
    {
        auto poModel = std::make_unique<Model>(Options(), voRestrictions);
        OptionFeatureRef oRef = poModel->Ref(oChanged.eFeature);
        const auto tStart = std::chrono::steady_clock::now();
        for (std::size_t u = 0; u < uChanges; ++u)
            oRef.SetValue(oChanged.voValues[(u + 1) % 2]);
        const auto tEnd = std::chrono::steady_clock::now();
        oState.SetIterationTime(std::chrono::duration<double>(tEnd - tStart).count() /
                                static_cast<double>(uChanges));
    }
    oState.counters["changes"] = static_cast<double>(uChanges);
}

// The job and the vocabulary's top-level collections, as many as asked.
ContextSet Contexts(std::size_t uCount)
{
    ContextSet oContexts;
    oContexts.Add(FeatureIdWithContext());
    for (int e = 3; e < 2400 && oContexts.GetSize() < uCount; ++e)
    {
        const auto eFeature = static_cast<tagFeatureEnum>(e);
        if (FeatureId::DoesFeatureIdExist(eFeature) &&
            FeatureId(eFeature).GetUniqueSyntax() == AVTE_LISTOFATTRIBUTES)
            oContexts.Add(FeatureIdWithContext{FeatureId(eFeature)});
    }
    return oContexts;
}

void BM_Initialize(benchmark::State& oState)
{
    const ContextSet oContexts = Contexts(static_cast<std::size_t>(oState.range(0)));
    const std::vector<Restriction> voRestrictions = DrawRestrictions(Options(), 10000);
    std::size_t uConstraints = 0;
    double dBytes = 0;
    for (auto _ : oState)
    {
        oState.PauseTiming();
        {
            TestDataModel oData;
            SharedPtr<ConstraintEngineMkIIHost> poHost(
                new ConstraintEngineMkIIHost(oData, oData.m_oFeatureChanges));
            ConstraintEngineMkII oEngine(poHost.StaticCast<IConstraintEngineMkIIHost>());
            for (const Restriction& o : voRestrictions)
                oEngine.AddConstraintDefinition(
                    SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                        Condition(ConstrainableFeature(FeatureId(Options()[o.uA].eFeature),
                                                       oContexts, SET_INCLUDE),
                                  EQUAL_TO, Options()[o.uA].voValues[o.uValueA],
                                  ConditionOptions()),
                        Condition(ConstrainableFeature(FeatureId(Options()[o.uB].eFeature),
                                                       oContexts, SET_INCLUDE),
                                  NOT_EQUAL_TO, Options()[o.uB].voValues[o.uValueB],
                                  ConditionOptions()),
                        ConstraintMkIIOptions())));
            poHost->FillFeatureOrder(oEngine);
            const std::size_t uBefore = mallinfo2().uordblks;
            oState.ResumeTiming();
            oEngine.Initialize();
            oState.PauseTiming();
            uConstraints = oEngine.GetConstraints().size();
            dBytes = static_cast<double>(mallinfo2().uordblks - uBefore);
        }
        oState.ResumeTiming();
    }
    oState.counters["constraints"] = static_cast<double>(uConstraints);
    oState.counters["bytes_per_constraint"] =
        uConstraints ? dBytes / static_cast<double>(uConstraints) : 0;
    oState.counters["ns_per_constraint"] = benchmark::Counter(
        static_cast<double>(uConstraints) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The option whose values are refreshed: the target of the first restriction.
void BM_OptionStatesEngine(benchmark::State& oState)
{
    const std::vector<Restriction> voRestrictions =
        DrawRestrictions(Options(), static_cast<std::size_t>(oState.range(0)));
    Model oModel(Options(), voRestrictions);
    const Option& oShown = Options()[voRestrictions[0].uB];
    const FeatureIdWithContext oPath{FeatureId(oShown.eFeature)};
    const SharedPtr<StateInfoManagerMkII> poManager = oModel.Engine().GetStateInfoManager();
    std::vector<InterpretedState> voStates;
    for (auto _ : oState)
    {
        CVString sInfo, sCbr;
        voStates.clear();
        poManager->GetOptionInterpretedStates(oPath, oShown.voValues, voStates, true, sInfo, sCbr);
        benchmark::DoNotOptimize(voStates.data());
    }
}

void BM_OptionStatesCups(benchmark::State& oState)
{
    const std::vector<Restriction> voRestrictions =
        DrawRestrictions(Options(), static_cast<std::size_t>(oState.range(0)));
    ppd_file_t* poPpd = ppdOpenFile(WritePpd(Options(), voRestrictions).c_str());
    if (!poPpd)
    {
        oState.SkipWithError("the generated PPD does not open");
        return;
    }
    ppdMarkDefaults(poPpd);
    const Option& oShown = Options()[voRestrictions[0].uB];
    for (auto _ : oState)
        for (const std::string& sChoice : oShown.vsChoices)
        {
            cups_option_t* poConflicts = nullptr;
            const int n =
                cupsGetConflicts(poPpd, oShown.sKeyword.c_str(), sChoice.c_str(), &poConflicts);
            cupsFreeOptions(n, poConflicts);
        }
    ppdClose(poPpd);
}

// A feature of 250 values, the K lowest restricted by K restrictions whose
// common trigger holds: the search passes them all before the first free one.
void BM_FindReplacement(benchmark::State& oState)
{
    const auto uRestricted = static_cast<std::size_t>(oState.range(0));
    // Two features: the trigger and the wide one.
    std::vector<Option> voOptions(Options().begin(), Options().begin() + 2);
    Option& oWide = voOptions[1];
    std::vector<ValueId> voAll;
    for (const Option& o : Options())
        voAll.insert(voAll.end(), o.voValues.begin(), o.voValues.end());
    std::sort(voAll.begin(), voAll.end(), ValSet::ValueEnumLess());
    voAll.erase(std::unique(voAll.begin(), voAll.end(),
                            [](const ValueId& a, const ValueId& b)
                            { return a.GetValueEnum() == b.GetValueEnum(); }),
                voAll.end());
    voAll.resize(250);
    oWide.voValues = voAll;
    std::vector<Restriction> voRestrictions;
    for (std::size_t u = 0; u < uRestricted; ++u)
        voRestrictions.push_back({0, 0, 1, u});
    Model oModel(voOptions, voRestrictions);
    // A change of the trigger and back runs the restrictions.
    OptionFeatureRef oTrigger = oModel.Ref(voOptions[0].eFeature);
    oTrigger.SetValue(voOptions[0].voValues[1]);
    oTrigger.SetValue(voOptions[0].voValues[0]);
    SharedPtr<FeatureInfo> poState = oModel.State(oWide.eFeature);
    auto& oInfo = static_cast<OptionFeatureInfo&>(*poState);
    const ValSet oAsked(std::vector<ValueId>{voAll[uRestricted]});
    std::size_t uMarked = 0;
    for (const auto& oEntry : oInfo.GetValueStates())
        uMarked += oEntry.second.empty() ? 0 : 1;
    if (uMarked != uRestricted)
    {
        oState.SkipWithError("the restrictions are not in force");
        return;
    }
    for (auto _ : oState)
    {
        SharedPtr<OptionValue> poResult, poRestricted, poDefaultRestricted;
        FeaturePriority oPriority;
        benchmark::DoNotOptimize(oInfo.FindReplacementValue(oAsked, ConditionOptions(), false,
                                                            poResult, poRestricted,
                                                            poDefaultRestricted, oPriority));
    }
}

BENCHMARK(BM_CycleEngine)->Arg(100)->Arg(300)->Arg(1000);
BENCHMARK(BM_CycleCups)->Arg(100)->Arg(300)->Arg(1000);
BENCHMARK(BM_UnconstrainedEngine)->Arg(100)->Arg(300)->Arg(1000);
BENCHMARK(BM_Initialize)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
// The checked build (sanitizers, no optimisation) leaves the largest sizes
// out of its smoke run, where building their models would take a minute.
#ifdef NDEBUG
BENCHMARK(BM_CycleAfterOtherWorkEngine)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(2000);
// Each repetition builds a model (about 50 ms): a few are enough.
BENCHMARK(BM_FreshModelEngine)->Arg(1)->Arg(50)->UseManualTime()->Iterations(20);
BENCHMARK(BM_CycleEngine)->Arg(3000)->Arg(10000);
BENCHMARK(BM_CycleCups)->Arg(3000)->Arg(10000);
BENCHMARK(BM_UnconstrainedEngine)->Arg(3000)->Arg(10000);
BENCHMARK(BM_Initialize)->Arg(7)->Arg(14)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
// Fixed counts: each new count would build the model again.
BENCHMARK(BM_OptionStatesEngine)->Arg(100)->Arg(1000)->Iterations(20000);
BENCHMARK(BM_OptionStatesCups)->Arg(100)->Arg(1000)->Iterations(50);
BENCHMARK(BM_FindReplacement)->Arg(1)->Arg(10)->Arg(100)->Iterations(1000);

}  // namespace
