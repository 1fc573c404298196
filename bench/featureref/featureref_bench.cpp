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
#include "common/benchdatamodel.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace DataModelIds;
using bench::BenchDataModel;

namespace
{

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
