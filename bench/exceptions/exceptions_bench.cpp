// Execution contexts and the exception family on their hot paths: opening and
// closing a context, and throwing and catching a family exception with five
// contexts open, measured against a plain std::runtime_error throw.
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace
{

void OpenAndCloseContext(benchmark::State& oState)
{
    for (auto _ : oState)
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_PROCESS_NOTIFICATION);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(OpenAndCloseContext);

void OpenAndCloseContextWithMessage(benchmark::State& oState)
{
    int iFeature = 0;
    for (auto _ : oState)
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_PROCESS_NOTIFICATION, u"feature %d", ++iFeature);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(OpenAndCloseContextWithMessage);

/// Opens `iDepth` nested contexts, then throws from the innermost.
[[gnu::noinline]] void ThrowFamilyException(int iDepth, int iIndex)
{
    if (iDepth > 0)
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_EXECUTE_CONSTRAINT);
        ThrowFamilyException(iDepth - 1, iIndex);
        return;
    }
    QD_THROW(ExceptionIndexOutOfBounds, u"index %d", iIndex);
}

/// The same depth of calls without contexts, throwing the standard exception.
[[gnu::noinline]] void ThrowRuntimeError(int iDepth, int iIndex)
{
    if (iDepth > 0)
    {
        ThrowRuntimeError(iDepth - 1, iIndex);
        benchmark::ClobberMemory();
        return;
    }
    throw std::runtime_error("index out of bounds");
}

/// A scope guard that the compiler cannot drop, standing for any object with
/// a destructor in the frames that an exception passes.
struct ScopeGuard
{
    ~ScopeGuard() { benchmark::ClobberMemory(); }
};

/// The standard exception through frames that each hold an object with a
/// destructor, as the frames holding contexts do.
[[gnu::noinline]] void ThrowRuntimeErrorThroughGuards(int iDepth, int iIndex)
{
    if (iDepth > 0)
    {
        const ScopeGuard oGuard;
        ThrowRuntimeErrorThroughGuards(iDepth - 1, iIndex);
        return;
    }
    throw std::runtime_error("index out of bounds");
}

void ThrowAndCatchFamilyExceptionFiveDeep(benchmark::State& oState)
{
    int iIndex = 0;
    for (auto _ : oState)
    {
        try
        {
            ThrowFamilyException(5, ++iIndex);
        }
        catch (const VelkorException& e)
        {
            benchmark::DoNotOptimize(e.GetExceptionLocationLineNumber());
        }
    }
}
BENCHMARK(ThrowAndCatchFamilyExceptionFiveDeep);

void ThrowAndCatchRuntimeErrorFiveDeep(benchmark::State& oState)
{
    int iIndex = 0;
    for (auto _ : oState)
    {
        try
        {
            ThrowRuntimeError(5, ++iIndex);
        }
        catch (const std::runtime_error& e)
        {
            benchmark::DoNotOptimize(e.what());
        }
    }
}
BENCHMARK(ThrowAndCatchRuntimeErrorFiveDeep);

void ThrowAndCatchRuntimeErrorFiveDeepThroughGuards(benchmark::State& oState)
{
    int iIndex = 0;
    for (auto _ : oState)
    {
        try
        {
            ThrowRuntimeErrorThroughGuards(5, ++iIndex);
        }
        catch (const std::runtime_error& e)
        {
            benchmark::DoNotOptimize(e.what());
        }
    }
}
BENCHMARK(ThrowAndCatchRuntimeErrorFiveDeepThroughGuards);

}  // namespace
