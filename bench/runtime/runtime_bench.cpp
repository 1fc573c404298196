// SharedPtr, whose count blocks come from the calling thread's pool, against
// std::make_shared (one allocation for object and count) and std::shared_ptr
// over a separately allocated object, on the same payload.
#include "utilities/utilitiesdll/sharedptr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

// The machine is shared: with repetitions, the fastest run is the one least
// disturbed by others.
double Fastest(const std::vector<double>& vdTimes)
{
    return *std::min_element(vdTimes.begin(), vdTimes.end());
}

struct Payload
{
    int aiValues[4] = {1, 2, 3, 4};
};

void BM_SharedPtrCreateDestroy(benchmark::State& oState)
{
    for (auto _ : oState)
    {
        SharedPtr<Payload> p(new Payload);
        benchmark::DoNotOptimize(p.Get());
    }
}
BENCHMARK(BM_SharedPtrCreateDestroy)->ComputeStatistics("min", Fastest);

void BM_StdMakeSharedCreateDestroy(benchmark::State& oState)
{
    for (auto _ : oState)
    {
        std::shared_ptr<Payload> p = std::make_shared<Payload>();
        benchmark::DoNotOptimize(p.get());
    }
}
BENCHMARK(BM_StdMakeSharedCreateDestroy)->ComputeStatistics("min", Fastest);

void BM_StdSharedPtrFromNewCreateDestroy(benchmark::State& oState)
{
    for (auto _ : oState)
    {
        std::shared_ptr<Payload> p(new Payload);
        benchmark::DoNotOptimize(p.get());
    }
}
BENCHMARK(BM_StdSharedPtrFromNewCreateDestroy)->ComputeStatistics("min", Fastest);

void BM_SharedPtrCopy(benchmark::State& oState)
{
    SharedPtr<Payload> p(new Payload);
    for (auto _ : oState)
    {
        SharedPtr<Payload> pCopy(p);
        benchmark::DoNotOptimize(pCopy.Get());
    }
}
BENCHMARK(BM_SharedPtrCopy)->ComputeStatistics("min", Fastest);

void BM_StdSharedPtrCopy(benchmark::State& oState)
{
    std::shared_ptr<Payload> p = std::make_shared<Payload>();
    for (auto _ : oState)
    {
        std::shared_ptr<Payload> pCopy(p);
        benchmark::DoNotOptimize(pCopy.get());
    }
}
BENCHMARK(BM_StdSharedPtrCopy)->ComputeStatistics("min", Fastest);

}  // namespace
