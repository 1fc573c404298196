// A Print Schema document whose internal subset defaults N namespace
// declarations onto each of its N features is refused at the first such
// declaration, before the parser reads an element: N at 2,000, 20,000 and
// 200,000, the time growing with the bytes at most (ticketencodings_bench
// has the merge's refusals).
#include "filterpipeline/filterutilities/printschemadom.h"
#include "ticketencodings/ticketdocuments.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{

void BM_LoadNamespaceDefaultsRefused(benchmark::State& oState)
{
    const std::string& s = ticketdocuments::NamespaceDefaultsOf(oState.range(0));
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
