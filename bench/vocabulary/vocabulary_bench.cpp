// The vocabulary's hot paths. (1) The first look-up on a fresh thread, which
// finds the process's compiled-in vocabulary already built, against building
// the three vocabularies from all rows (what every thread would pay if each
// built its own), with the memory each costs. (2) The keyword look-ups
// (feature by keyword, value by feature and keyword, capability by feature
// and type) against a bare std::unordered_map look-up of the same keys, with
// the allocations each look-up makes.
#include "datamodel/attributes/capabilitydictionary.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityvocabulary.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featurevocabulary.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/attributes/valuevocabulary.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

// Every allocation of the process goes through these, so that a benchmark can
// count what one look-up allocates. (The replacement delete frees what the
// replacement new took from malloc; the compiler cannot see the pairing.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace
{
// Counts calls of operator new for the whole process, whichever thread makes them. Frees do not
// lower it, and memory taken straight from malloc is not seen. RunLookUps uses the difference of
// two readings.
std::atomic<long> g_nAllocations{0};
}  // namespace

void* operator new(std::size_t nBytes)
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken here for a failure, so a request of 0 bytes
    // asks for 1.
    if (void* pv = std::malloc(nBytes == 0 ? 1 : nBytes))
        return pv;
    throw std::bad_alloc();
}
void* operator new[](std::size_t nBytes)
{
    return operator new(nBytes);
}
void* operator new(std::size_t nBytes, const std::nothrow_t&) noexcept
{
    g_nAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(nBytes == 0 ? 1 : nBytes);
}
void* operator new[](std::size_t nBytes, const std::nothrow_t& oTag) noexcept
{
    return operator new(nBytes, oTag);
}
void operator delete(void* pv) noexcept
{
    std::free(pv);
}
void operator delete[](void* pv) noexcept
{
    std::free(pv);
}
void operator delete(void* pv, std::size_t) noexcept
{
    std::free(pv);
}
void operator delete[](void* pv, std::size_t) noexcept
{
    std::free(pv);
}

namespace
{

using namespace DataModelIds;

// Bytes the process holds from malloc: uordblks covers the blocks within the arenas, hblkhd the
// large ones that malloc maps separately and that the first figure leaves out. Callers subtract
// two readings, so what other threads allocate in between is counted too.
std::size_t HeapInUse()
{
    const struct mallinfo2 oInfo = mallinfo2();
    return oInfo.uordblks + oInfo.hblkhd;
}

/// The keys of every compiled-in feature, value and capability.
struct Keys
{
    std::vector<CVString> vsFeatureNames;
    std::vector<std::pair<FeatureId, CVString>> voValueKeys;
    std::vector<std::pair<tagFeatureEnum, CapabilityTypeEnum>> voCapabilityKeys;
};

// Collected on the first call and never deleted, so the reference stays valid until the process
// ends. The benchmarks call it ahead of RunLookUps, which keeps this work and its allocations out
// of their figures.
const Keys& AllKeys()
{
    static const Keys* s_poKeys = []
    {
        auto* poKeys = new Keys();
        for (const FeatureDictionaryEntry* po : FeatureVocabulary::Get().GetEntriesInOrder())
            poKeys->vsFeatureNames.push_back(po->GetUniqueName());
        for (const ValueDictionaryEntry* po : ValueVocabulary::Get().GetEntriesInOrder())
        {
            // A value associated with three features gives three keys with the same keyword; one
            // with no feature gives no key.
            for (const FeatureId& oFeature : po->GetAssociatedFeatures().GetFeatures())
                poKeys->voValueKeys.emplace_back(FeatureId(oFeature.GetFeatureEnum()),
                                                 po->GetKeyword());
        }
        for (const CapabilityDictionaryEntry* po : CapabilityVocabulary::Get().GetEntriesInOrder())
            poKeys->voCapabilityKeys.emplace_back(po->GetFeatureEnum(),
                                                  po->GetCapabilityTypeEnum());
        return poKeys;
    }();
    return *s_poKeys;
}

// ---------------------------------------------------------------------------
// A fresh thread against building everything

void BM_FirstLookUpOnAFreshThread(benchmark::State& oState)
{
    // The process's vocabulary exists already, as it does once any thread
    // has used it.
    static_cast<void>(FeatureId(CVString(u"media-col")).GetSyntax());
    static_cast<void>(ValueId(FeatureId(static_cast<tagFeatureEnum>(151)), CVString(u"normal")));
    static_cast<void>(
        CapabilityId(static_cast<tagFeatureEnum>(622), CAPTYPE_SUPPORTED_VALUES).GetUniqueName());
    // Made before the thread starts, so that neither the time nor the bytes include building these
    // two strings.
    const CVString sFeature(u"media-col");
    const CVString sValue(u"normal");
    std::size_t nBytes = 0;
    for (auto _ : oState)
    {
        // The thread writes dSeconds and nBytes through captured references. They are read after
        // join, which orders the accesses without a lock.
        double dSeconds = 0;
        std::thread oThread(
            [&]
            {
                // Read inside the thread, so that what std::thread allocates to start it is left
                // out.
                const std::size_t nBefore = HeapInUse();
                const auto oStart = std::chrono::steady_clock::now();
                const FeatureId oFeature(sFeature);
                benchmark::DoNotOptimize(oFeature.GetSyntax());
                const ValueId oValue(FeatureId(static_cast<tagFeatureEnum>(151)), sValue);
                benchmark::DoNotOptimize(oValue.GetValueEnum());
                const CapabilityId oCapability(static_cast<tagFeatureEnum>(622),
                                               CAPTYPE_SUPPORTED_VALUES);
                benchmark::DoNotOptimize(&oCapability.GetCapabilityDictionaryEntry());
                const auto oEnd = std::chrono::steady_clock::now();
                // The clock has stopped before this second heap reading, so the reading is not
                // timed. oFeature, oValue and oCapability are still alive, so whatever heap memory
                // they hold is counted.
                nBytes = HeapInUse() - nBefore;
                dSeconds = std::chrono::duration<double>(oEnd - oStart).count();
            });
        oThread.join();
        // Manual time replaces the wall time of the loop body, so thread start and join do not
        // show in the result. UseManualTime needs this call in every iteration.
        oState.SetIterationTime(dSeconds);
    }
    // The figure of the last iteration, not an average: nBytes is overwritten each time.
    oState.counters["bytes_per_thread"] = static_cast<double>(nBytes);
}
// Each iteration starts a thread, which costs far more than the measured part:
// a fixed number of iterations keeps the run short.
constexpr benchmark::IterationCount s_nThreadIterations = 200;
BENCHMARK(BM_FirstLookUpOnAFreshThread)->UseManualTime()->Iterations(s_nThreadIterations);

// The same with the thread's own block and its three dictionaries made (what
// a thread pays once it makes pooled identifiers or its own entries), and a
// pooled identifier allocated, which carves the first chunk of its pool.
void BM_FreshThreadWithItsOwnDictionaries(benchmark::State& oState)
{
    static_cast<void>(FeatureId(CVString(u"media-col")).GetSyntax());
    static_cast<void>(ValueId(FeatureId(static_cast<tagFeatureEnum>(151)), CVString(u"normal")));
    static_cast<void>(
        CapabilityId(static_cast<tagFeatureEnum>(622), CAPTYPE_SUPPORTED_VALUES).GetUniqueName());
    const CVString sFeature(u"media-col");
    std::size_t nBytes = 0;
    for (auto _ : oState)
    {
        double dSeconds = 0;
        std::thread oThread(
            [&]
            {
                const std::size_t nBefore = HeapInUse();
                const auto oStart = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(
                    FeatureId::GetFeatureDictionaryInstance().FindEntry(sFeature));
                benchmark::DoNotOptimize(ValueId::GetValueDictionaryInstance().FindEntry(
                    static_cast<tagFeatureEnum>(151), CVString(u"normal")));
                benchmark::DoNotOptimize(CapabilityId::GetCapabilityDictionaryInstance().FindEntry(
                    static_cast<tagFeatureEnum>(622), CAPTYPE_SUPPORTED_VALUES));
                auto* poPooled = new FeatureId(FEAT_MEDIA_COL);
                benchmark::DoNotOptimize(poPooled->GetSyntax());
                const auto oEnd = std::chrono::steady_clock::now();
                nBytes = HeapInUse() - nBefore;
                // Deleted after the heap reading, so that the bytes still include it, and after
                // oEnd, so that freeing it is not timed.
                delete poPooled;
                dSeconds = std::chrono::duration<double>(oEnd - oStart).count();
            });
        oThread.join();
        oState.SetIterationTime(dSeconds);
    }
    oState.counters["bytes_per_thread"] = static_cast<double>(nBytes);
}
BENCHMARK(BM_FreshThreadWithItsOwnDictionaries)->UseManualTime()->Iterations(s_nThreadIterations);

// Makes its own instances with new instead of asking Get(), so that the full construction runs
// again in each iteration, whatever the process has built already.
void BM_BuildingTheThreeVocabulariesFromAllRows(benchmark::State& oState)
{
    std::size_t nBytes = 0;
    for (auto _ : oState)
    {
        const std::size_t nBefore = HeapInUse();
        auto* poFeatures = new FeatureVocabulary();
        auto* poValues = new ValueVocabulary();
        auto* poCapabilities = new CapabilityVocabulary();
        benchmark::DoNotOptimize(poCapabilities->GetNumberOfEntries());
        // Timing is paused for the heap reading and the deletes. The reading must come before the
        // deletes, while all three vocabularies are alive, or the difference would lose them.
        oState.PauseTiming();
        nBytes = HeapInUse() - nBefore;
        delete poCapabilities;
        delete poValues;
        delete poFeatures;
        oState.ResumeTiming();
    }
    oState.counters["bytes"] = static_cast<double>(nBytes);
}
BENCHMARK(BM_BuildingTheThreeVocabulariesFromAllRows)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
// Keyword look-ups against std::unordered_map

template <typename LookUp>
void RunLookUps(benchmark::State& oState, std::size_t nKeys, LookUp fnLookUp)
{
    // Goes round the keys in order: with nKeys at 3 the calls get 0, 1, 2, 0, 1 and so on. nKeys
    // must be at least 1; at 0 the first call would already index past the end.
    std::size_t i = 0;
    // Read after the caller has made its keys and maps, so that the count starts with the
    // look-ups.
    const long nBefore = g_nAllocations.load();
    for (auto _ : oState)
    {
        fnLookUp(i);
        if (++i == nKeys)
            i = 0;
    }
    // Average over the run: 2,000 allocations in 1,000 iterations give 2. The right side is
    // evaluated before the left (a rule since C++17), so what the counter's own entry allocates is
    // not in the count.
    oState.counters["allocations_per_lookup"] =
        benchmark::Counter(static_cast<double>(g_nAllocations.load() - nBefore) /
                           static_cast<double>(oState.iterations()));
}

void BM_FeatureIdFromKeyword(benchmark::State& oState)
{
    const Keys& oKeys = AllKeys();
    RunLookUps(oState, oKeys.vsFeatureNames.size(),
               [&](std::size_t i)
               {
                   const FeatureId oFeature(oKeys.vsFeatureNames[i]);
                   benchmark::DoNotOptimize(oFeature.GetFeatureEnum());
               });
}
BENCHMARK(BM_FeatureIdFromKeyword);

// The peer of BM_FeatureIdFromKeyword. Its keys are copied to std::u16string before the run, so an
// iteration hashes and compares but converts nothing.
void BM_UnorderedMapFeatureKeyword(benchmark::State& oState)
{
    const Keys& oKeys = AllKeys();
    std::unordered_map<std::u16string, std::int32_t> oMap;
    std::vector<std::u16string> vsNames;
    for (const CVString& s : oKeys.vsFeatureNames)
    {
        vsNames.emplace_back(s.GetView());
        // The mapped value is the 1-based position: the first name gets 1. A name that came twice
        // would keep its first number, as emplace does not overwrite.
        oMap.emplace(vsNames.back(), static_cast<std::int32_t>(vsNames.size()));
    }
    // The result of find is dereferenced without a test against end(): the names looked up are the
    // ones just inserted.
    RunLookUps(oState, vsNames.size(),
               [&](std::size_t i) { benchmark::DoNotOptimize(oMap.find(vsNames[i])->second); });
}
BENCHMARK(BM_UnorderedMapFeatureKeyword);

void BM_ValueIdFromFeatureAndKeyword(benchmark::State& oState)
{
    const Keys& oKeys = AllKeys();
    RunLookUps(oState, oKeys.voValueKeys.size(),
               [&](std::size_t i)
               {
                   const ValueId oValue(oKeys.voValueKeys[i].first, oKeys.voValueKeys[i].second);
                   benchmark::DoNotOptimize(oValue.GetValueEnum());
               });
}
BENCHMARK(BM_ValueIdFromFeatureAndKeyword);

struct FeatureKeywordHash
{
    std::size_t operator()(const std::pair<std::int32_t, std::u16string>& oKey) const noexcept
    {
        // The feature is multiplied by an odd constant, which spreads small numbers over the 64
        // bits and, modulo 2^64, never gives two features the same product. One keyword under two
        // features therefore has two different hashes. Feature 0 leaves the keyword's hash as it
        // is. The step through uint32_t keeps a negative number from being sign-extended.
        return std::hash<std::u16string>()(oKey.second) ^
               (static_cast<std::size_t>(static_cast<std::uint32_t>(oKey.first)) *
                0x9E3779B97F4A7C15ull);
    }
};

void BM_UnorderedMapFeatureAndKeyword(benchmark::State& oState)
{
    const Keys& oKeys = AllKeys();
    std::unordered_map<std::pair<std::int32_t, std::u16string>, std::int32_t, FeatureKeywordHash>
        oMap;
    std::vector<std::pair<std::int32_t, std::u16string>> voKeys;
    for (const auto& [oFeature, sKeyword] : oKeys.voValueKeys)
    {
        voKeys.emplace_back(oFeature.GetFeatureEnum(), std::u16string(sKeyword.GetView()));
        oMap.emplace(voKeys.back(), static_cast<std::int32_t>(voKeys.size()));
    }
    RunLookUps(oState, voKeys.size(),
               [&](std::size_t i) { benchmark::DoNotOptimize(oMap.find(voKeys[i])->second); });
}
BENCHMARK(BM_UnorderedMapFeatureAndKeyword);

void BM_CapabilityFromFeatureAndType(benchmark::State& oState)
{
    const Keys& oKeys = AllKeys();
    RunLookUps(oState, oKeys.voCapabilityKeys.size(),
               [&](std::size_t i)
               {
                   const CapabilityId oCapability(oKeys.voCapabilityKeys[i].first,
                                                  oKeys.voCapabilityKeys[i].second);
                   benchmark::DoNotOptimize(&oCapability.GetCapabilityDictionaryEntry());
               });
}
BENCHMARK(BM_CapabilityFromFeatureAndType);

void BM_UnorderedMapFeatureAndType(benchmark::State& oState)
{
    const Keys& oKeys = AllKeys();
    std::unordered_map<std::uint64_t, std::int32_t> oMap;
    std::vector<std::uint64_t> vuKeys;
    for (const auto& [eFeature, eType] : oKeys.voCapabilityKeys)
    {
        // Feature in the upper 32 bits, type in the lower: feature 622 with type 3 gives
        // 0x26E00000003. Without the cast to uint32_t a negative type would be sign-extended and
        // overwrite the feature's half.
        vuKeys.push_back((static_cast<std::uint64_t>(static_cast<std::uint32_t>(eFeature)) << 32) |
                         static_cast<std::uint32_t>(eType));
        oMap.emplace(vuKeys.back(), static_cast<std::int32_t>(vuKeys.size()));
    }
    RunLookUps(oState, vuKeys.size(),
               [&](std::size_t i) { benchmark::DoNotOptimize(oMap.find(vuKeys[i])->second); });
}
BENCHMARK(BM_UnorderedMapFeatureAndType);

}  // namespace
