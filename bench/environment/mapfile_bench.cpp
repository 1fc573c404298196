// The parse of a model mapping file as a compatibility pack may bring it:
// 1,000 models of their own data and 2,000 "ALL_MODELS" groups, each of which
// would add its data to every model (268 KB), and the same at 10x and 100x
// (the last past the lines a map file may hold). Its peer splits the same
// text into lines: the least a parse of it does.
#include "environment/productdata.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace
{

const CVString& MapText(std::int64_t iScale)
{
    static std::map<std::int64_t, CVString> s_map;
    auto [it, fNew] = s_map.try_emplace(iScale);
    if (fNew)
    {
        std::string s;
        for (std::int64_t i = 0; i < 1000 * iScale; ++i)
        {
            const std::string sId = std::to_string(i);
            s += "Model: Velkor Bulk " + sId + ",1.3.6.1.4.1.99." + sId +
                 "\nFAMPATH: BULK\nPRINTERLANG: PCL6\n";
        }
        for (std::int64_t i = 0; i < 2000 * iScale; ++i)
        {
            const std::string sId = std::to_string(i);
            s += "Model: ALL_MODELS\nSHARED" + sId + ": value " + sId + " of the shared group\n";
        }
        it->second = CVString(std::u16string(s.begin(), s.end()));
    }
    return it->second;
}

void BM_ParseMapFileText(benchmark::State& oState)
{
    const CVString& sText = MapText(oState.range(0));
    for (auto _ : oState)
    {
        std::map<CVString, CVString> mapTable;
        ProductData::ParseMapFileText(sText, mapTable);
        benchmark::DoNotOptimize(mapTable.size());
    }
    oState.SetBytesProcessed(oState.iterations() * sText.GetLength());
}

void BM_SplitMapFileLines(benchmark::State& oState)
{
    const CVString& sText = MapText(oState.range(0));
    for (auto _ : oState)
    {
        std::vector<CVString> vsLines = sText.Tokenize(u'\n');
        benchmark::DoNotOptimize(vsLines.data());
    }
    oState.SetBytesProcessed(oState.iterations() * sText.GetLength());
}

}  // namespace

BENCHMARK(BM_ParseMapFileText)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitMapFileLines)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
