// CRC-32 throughput of Crc32 against zlib's crc32 over the same bytes: 1 MB
// blocks (the size of a large stored state), and a few short blocks for the
// cost per call.
#include "utilities/utilitiesdll/crc32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{

const std::vector<BYTE>& Data()
{
    static const std::vector<BYTE> s_vbData = []
    {
        std::vector<BYTE> vbData(1 << 20);
        std::mt19937 oEngine(42);
        for (BYTE& b : vbData)
            b = static_cast<BYTE>(oEngine());
        return vbData;
    }();
    return s_vbData;
}

void BM_Crc32(benchmark::State& oState)
{
    const auto cbData = static_cast<DWORD>(oState.range(0));
    const BYTE* pbData = Data().data();
    for (auto _ : oState)
        benchmark::DoNotOptimize(Crc32::GetCrc(pbData, cbData));
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) * cbData);
}

void BM_ZlibCrc32(benchmark::State& oState)
{
    const auto cbData = static_cast<uInt>(oState.range(0));
    const BYTE* pbData = Data().data();
    for (auto _ : oState)
        benchmark::DoNotOptimize(crc32(0, pbData, cbData));
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) * cbData);
}

BENCHMARK(BM_Crc32)->Arg(1 << 20)->Arg(4096)->Arg(64)->Arg(9);
BENCHMARK(BM_ZlibCrc32)->Arg(1 << 20)->Arg(4096)->Arg(64)->Arg(9);

}  // namespace
