// A Print Schema document whose internal subset defaults N namespace
// declarations onto each of its N features is refused at the first such
// declaration, before the parser reads an element: N at 2,000, 20,000 and
// 200,000, the time growing with the bytes at most (ticketencodings_bench
// has the merge's refusals).
#include "filterpipeline/filterutilities/printschemadom.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>

namespace
{

const std::string kFramework =
    "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";

/// The ticket of N features whose internal subset defaults N namespace
/// declarations onto each of them.
const std::string& DocumentOf(std::int64_t iCount)
{
    static std::map<std::int64_t, std::string> s_map;
    auto [it, fNew] = s_map.try_emplace(iCount);
    if (!fNew)
        return it->second;
    std::string& s = it->second;
    s = "<!DOCTYPE psf:PrintTicket [<!ATTLIST psf:Feature";
    for (std::int64_t i = 0; i < iCount; ++i)
        s += " xmlns:n" + std::to_string(i) + " CDATA #FIXED \"u\"";
    s += ">]><psf:PrintTicket version=\"1\" xmlns:psf=\"" + kFramework + "\">";
    for (std::int64_t i = 0; i < iCount; ++i)
        s += "<psf:Feature name=\"psf:F" + std::to_string(i) + "\"/>";
    s += "</psf:PrintTicket>";
    return s;
}

void BM_LoadNamespaceDefaultsRefused(benchmark::State& oState)
{
    const std::string& s = DocumentOf(oState.range(0));
    for (auto _ : oState)
        if (PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(s.data()), s.size()) != nullptr)
        {
            oState.SkipWithError("the document was not refused");
            return;
        }
    oState.SetBytesProcessed(oState.iterations() * static_cast<std::int64_t>(s.size()));
}

}  // namespace

BENCHMARK(BM_LoadNamespaceDefaultsRefused)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
