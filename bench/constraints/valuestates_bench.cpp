// The feature states of option sets and numbers.
//
// - MultiOptionRectify/K: `MultiOptionFeatureInfo::AttemptToRectify` of a
//   restriction "finishings CONTAINS {a}" on the set {a, b} with K
//   restrictions "finishings DOES_NOT_CONTAIN {c}" in force: the candidate
//   test walks every record. Goal: at most linear (K = 100 at most 100 times
//   K = 1).
// - IntegerSearch/K against IntegerScan/K: a number supported from 1 to
//   10,000 whose K restrictions in force exclude [1, 9,999] in K adjoining
//   ranges; the state's interval search (`TryFallbackValues`) for a value
//   greater than 0 against the literal reading, every candidate of the window
//   tested against every record in turn until one meets them all. Goal:
//   ratio at most 1.
#include "constraintengine/condition.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/integerfeatureinfo.h"
#include "constraintengine/multioptionfeatureinfo.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/datamodeldll/constraintenginemkiihost.h"
#include "datamodel/featureref/featureref_testsupport.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace DataModelIds;

namespace
{

// The two sides values and the three finishings get short names here because the set-up and both
// rectify calls of the option benchmark repeat them.
constexpr tagValueEnum VAL_ONE_SIDED = VAL_SIDES_ONE_SIDED;
constexpr tagValueEnum A = VAL_FINISHINGS_3;
constexpr tagValueEnum B = VAL_FINISHINGS_7;
constexpr tagValueEnum C = VAL_13;
// Upper end of the supported copies and of the scan. The restrictions exclude 1 to kWindow - 1, so
// kWindow itself, 10,000, is the one value left to find.
constexpr std::int32_t kWindow = 10000;

FeatureIdWithContext Top(tagFeatureEnum e)
{
    return FeatureIdWithContext(FeatureId(e));
}

/// Sides, copies (1 to 10,000) and finishings (a, b, c) supported and
/// required, with K restrictions "sides = one-sided => target" on one of the
/// two others.
class Model
{
public:
    // Adds the same definition uRestrictions times, so the engine gets that many separate
    // constraint objects. The benchmarks need the objects more than the condition: each record
    // they create by hand is tied to a constraint of its own, taken by index from
    // GetConstraints().
    Model(std::size_t uRestrictions, const Condition& oTarget)
        : m_poHost(new ConstraintEngineMkIIHost(m_oData, m_oData.m_oFeatureChanges)),
          m_oEngine(m_poHost.StaticCast<IConstraintEngineMkIIHost>())
    {
        FeatureIdList oList;
        // Each of the three features goes in twice: as required, one by one, and into the list of
        // supported features, which is handed over as a whole after the loop.
        for (const tagFeatureEnum e : {FEAT_SIDES, FEAT_COPIES, FEAT_FINISHINGS})
        {
            oList.AddFeature(e);
            m_oData.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(), FeatureId(e), true);
        }
        m_oData.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList,
                                                                     true);
        m_oData.m_oCapabilities.AddOptionsCapability(Top(FEAT_SIDES), {ValueId(VAL_ONE_SIDED)},
                                                     false);
        m_oData.m_oCapabilities.AddOptionsCapability(Top(FEAT_FINISHINGS),
                                                     {ValueId(A), ValueId(B), ValueId(C)}, false);
        m_oData.m_oCapabilities.AddIntegerRangeCapability(Top(FEAT_COPIES), 1, kWindow);
        for (std::size_t u = 0; u < uRestrictions; ++u)
            m_oEngine.AddConstraintDefinition(
                SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                    Condition(FEAT_SIDES, EQUAL_TO, VAL_ONE_SIDED, ConditionOptions()), oTarget,
                    ConstraintMkIIOptions())));
        // The order of these steps matters: capabilities and definitions are complete before the
        // feature order is filled from the engine, the engine is initialized after that, and the
        // observers are notified last, when data and engine are both ready.
        m_poHost->FillFeatureOrder(m_oEngine);
        m_oEngine.Initialize();
        m_oData.NotifyObservers();
    }
    ConstraintEngineMkII& Engine() { return m_oEngine; }
    ConstraintEngineMkIIHost& Host() { return *m_poHost; }
    // Callers keep a plain reference to the state while the returned pointer is only a temporary,
    // so the reference is good only as long as the model keeps the state alive. Hold the Model for
    // as long as the state is used.
    SharedPtr<FeatureInfo> State(tagFeatureEnum e)
    {
        SharedPtr<FeatureInfo> poState;
        m_poHost->GetFeatureInfo(poState, Top(e), true);
        return poState;
    }

private:
    // The order of the members is part of the design: the host is built from the data, and the
    // engine from the host. Destruction runs the other way, so the engine goes first and the data
    // last.
    TestDataModel m_oData;
    SharedPtr<ConstraintEngineMkIIHost> m_poHost;
    ConstraintEngineMkII m_oEngine;
};

void BM_MultiOptionRectify(benchmark::State& oState)
{
    const auto uRecords = static_cast<std::size_t>(oState.range(0));
    // One constraint more than there are records: number 0 is kept for the timed call, numbers 1
    // to K own the records. With K = 10 the engine holds 11.
    Model oModel(uRecords + 1,
                 Condition(FEAT_FINISHINGS, DOES_NOT_CONTAIN, ValSet(C), ConditionOptions()));
    // The set {a, b} has no c in it, so the current value already meets every restriction the
    // set-up is about to put in force.
    oModel.Host().SetListOfOptionValues(Top(FEAT_FINISHINGS), {ValueId(A), ValueId(B)}, true);
    auto& oInfo = static_cast<MultiOptionFeatureInfo&>(*oModel.State(FEAT_FINISHINGS));
    const std::vector<SharedPtr<ConstraintMkII>>& vpoConstraints = oModel.Engine().GetConstraints();
    const SharedPtr<ValSet> poNotC(new ValSet(C));
    FeaturePriority oPriority;
    for (std::size_t u = 1; u <= uRecords; ++u)
        oInfo.AttemptToRectify(CONDITION_TRUE, DOES_NOT_CONTAIN, poNotC, ConditionOptions(),
                               vpoConstraints[u].Get(), true, false, false, oPriority);
    // Guards the measurement: if restrictions with the same content were merged into one record,
    // the loop would walk fewer than K records and the figures for K = 10 and K = 100 would mean
    // nothing.
    if (oInfo.GetRestrictionRecords().size() != uRecords)
    {
        oState.SkipWithError("the records are not in force");
        return;
    }
    const SharedPtr<ValSet> poA(new ValSet(A));
    for (auto _ : oState)
        benchmark::DoNotOptimize(oInfo.AttemptToRectify(CONDITION_TRUE, CONTAINS, poA,
                                                        ConditionOptions(), vpoConstraints[0].Get(),
                                                        false, false, false, oPriority));
}

/// The number state with K ranges of [1, 9,999] excluded, each by its own
/// restriction in force.
struct IntegerCase
{
    // The model's own target, copies not equal to 0, only serves to create the constraints. The
    // ranges that count are passed to AttemptToRectify directly, one for each constraint.
    explicit IntegerCase(std::size_t uRecords)
        : oModel(uRecords, Condition(FEAT_COPIES, NOT_EQUAL_TO, 0, ConditionOptions())),
          oInfo(static_cast<IntegerFeatureInfo&>(*oModel.State(FEAT_COPIES)))
    {
        const std::vector<SharedPtr<ConstraintMkII>>& vpo = oModel.Engine().GetConstraints();
        const auto iRecords = static_cast<std::int32_t>(uRecords);
        // Integer division, so the last range takes the remainder. K = 10 gives a step of 999: [1,
        // 999], [1,000, 1,998] and so on, the tenth being [8,992, 9,999]. K must be from 1 to
        // 9,999, since 0 would divide by zero and more would give a step of 0.
        const std::int32_t iStep = (kWindow - 1) / iRecords;
        FeaturePriority oPriority;
        for (std::int32_t i = 0; i < iRecords; ++i)
        {
            const std::int32_t iLower = 1 + i * iStep;
            const std::int32_t iUpper = i + 1 == iRecords ? kWindow - 1 : iLower + iStep - 1;
            oInfo.AttemptToRectify(
                CONDITION_TRUE, NOT_EQUAL_TO,
                SharedPtr<AttributeValue>(new RangeOfIntegerValue(iLower, iUpper)),
                ConditionOptions(), vpo[static_cast<std::size_t>(i)].Get(), true, false, false,
                oPriority);
        }
    }
    // Must stay ahead of oInfo, which is bound to a state obtained from this model.
    Model oModel;
    IntegerFeatureInfo& oInfo;
};

void BM_IntegerSearch(benchmark::State& oState)
{
    IntegerCase oCase(static_cast<std::size_t>(oState.range(0)));
    const SharedPtr<AttributeValue> poZero(new IntegerValue(0));
    SharedPtr<AttributeValue> poFound;
    // One untimed search proves the set-up: with [1, 9,999] excluded the answer has to be 10,000.
    // Any other result means that the ranges are not in force as intended.
    oCase.oInfo.TryFallbackValues(poZero, GREATER_THAN, ConditionOptions(), poFound, false);
    if (!poFound.Get() || static_cast<const IntegerValue&>(*poFound).GetValue() != kWindow)
    {
        oState.SkipWithError("the search does not find the one free value");
        return;
    }
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(oCase.oInfo.TryFallbackValues(poZero, GREATER_THAN,
                                                               ConditionOptions(), poFound, false));
    }
}

void BM_IntegerScan(benchmark::State& oState)
{
    IntegerCase oCase(static_cast<std::size_t>(oState.range(0)));
    const auto& oRecords = oCase.oInfo.GetRestrictedValues();
    // A candidate fails at the first range that contains it, while 10,000 has to pass all K. With
    // K = 1 the scan makes 10,000 range tests; more records add tests to most candidates.
    const auto fnMeets = [&](std::int32_t i)
    {
        for (const auto& oEntry : oRecords)
        {
            // The cast relies on IntegerCase having put in nothing but ranges.
            const auto& oRange = static_cast<const RangeOfIntegerValue&>(*oEntry.second.poValue);
            if (oRange.GetLowerBound() <= i && i <= oRange.GetUpperBound())
                return false;
        }
        return true;
    };
    for (auto _ : oState)
    {
        std::int32_t iFound = 0;
        for (std::int32_t i = 1; i <= kWindow; ++i)
            if (IntegerFeatureInfo::CompareIntegers(i, GREATER_THAN, 0) && fnMeets(i))
            {
                iFound = i;
                break;
            }
        benchmark::DoNotOptimize(iFound);
    }
}

// All three take the same values of K, so the search and the scan can be compared line by line at
// equal K.
BENCHMARK(BM_MultiOptionRectify)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_IntegerSearch)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_IntegerScan)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
