// The merged-DEVMODE caches on their hot paths, each against its peer:
// ComputeDevmodeCacheHash of a full DEVMODE against zlib's crc32 over the same
// bytes; the in-memory store's Lookup and evicting Store against a
// std::unordered_map of byte vectors with a copy out; the whole first-level
// hit (front object, validity check, lookup) over the SQLite registry store,
// with the registry operations per warm hit as the counter "registry_ops"
// (counted after one hit that refills the access checks' records), against
// one warm RegistryKey value read; and a second-level hit among 30 entries
// (index enumeration, one record read and verified, the hit recorded).
#include "common/benchprinter.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "complugins/velkorui/devmode1stlevelcache.h"
#include "complugins/velkorui/devmodemergecache.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/printsystemseed.h"
#include "utilities/registry/registrykey.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

/// A full DEVMODE (220 + 24 + 5,956 bytes) whose block holds one entry.
ByteBuffer FullDevmode(short sPaper = 9)
{
    // sPaper is what tells the test DEVMODEs apart: two calls with different values give buffers
    // that differ in dmPaperSize, and calls with the same value can serve as stored key and lookup
    // key.
    ByteBuffer o = vdevmodetest::MakeDevmode();
    vdevmodetest::AsDevmode(o)->dmPaperSize = sPaper;
    vdevmodetest::WriteEntries(o, {{WORD{1}, vdevmodetest::StateWith(720, 1)}});
    return o;
}

// Gives a view into the buffer, without a copy or a size check. The pointer holds only as long as
// the buffer lives and its bytes are not moved.
const DEVMODEW* AsDevmode(const ByteBuffer& o)
{
    return reinterpret_cast<const DEVMODEW*>(o.data());
}

/// The printer "Office" in a machine root of its own, opened once.
HANDLE BenchPrinter()
{
    // The initializer runs on the first call only, so the benchmarks that use this printer share
    // one handle and one machine root. What one of them writes to the registry is still there for
    // the next, which is why the second-level benchmarks clear their cache first.
    static HANDLE s_hPrinter = []
    {
        Printer& oPrinter = bench::OfficePrinter("devmodecachebench");
        return oPrinter.GetPrinterHandle();
    }();
    return s_hPrinter;
}

void BM_ComputeDevmodeCacheHash(benchmark::State& oState)
{
    const ByteBuffer o = FullDevmode();
    for (auto _ : oState)
        benchmark::DoNotOptimize(
            ComputeDevmodeCacheHash(AsDevmode(o), static_cast<DWORD>(o.size())));
    // Iterations times buffer size lets the library report bytes per second, the figure to hold
    // against the zlib run. The product is formed in 64 bits because it soon exceeds 32: at 6,200
    // bytes, 700,000 passes already make 4.34 billion.
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(o.size()));
}

void BM_ZlibCrc32(benchmark::State& oState)
{
    const ByteBuffer o = FullDevmode();
    for (auto _ : oState)
        benchmark::DoNotOptimize(crc32(0, o.data(), static_cast<uInt>(o.size())));
    oState.SetBytesProcessed(static_cast<std::int64_t>(oState.iterations()) *
                             static_cast<std::int64_t>(o.size()));
}

void BM_InMemoryLookup(benchmark::State& oState)
{
    DevmodeInMemoryCache& oCache = DevmodeInMemoryCache::GetInstance();
    // The store is one instance for the whole process, so entries left by another benchmark have
    // to go before this one fills it.
    oCache.ResetForTesting();
    const ByteBuffer oMerged = FullDevmode();
    const Devmode1stLevelStamp oStamp;
    // Hash and paper size go together: entry dw has the key FullDevmode(dw). The merged DEVMODE is
    // the same for all 100 entries.
    for (DWORD dw = 1; dw <= 100; ++dw)
        oCache.Store(u"bench", oStamp, dw, FullDevmode(static_cast<short>(dw)), oMerged);
    // Has to match the key stored under hash 50, hence paper size 50. A different DEVMODE under
    // that hash would not be the stored key.
    const ByteBuffer oKey = FullDevmode(50);
    ByteBuffer oOut;
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(oCache.Lookup(u"bench", oStamp, 50, oKey, oOut));
        benchmark::DoNotOptimize(oOut.data());
    }
}

void BM_UnorderedMapLookup(benchmark::State& oState)
{
    std::unordered_map<DWORD, std::vector<BYTE>> m;
    const ByteBuffer oMerged = FullDevmode();
    for (DWORD dw = 1; dw <= 100; ++dw)
        m[dw] = std::vector<BYTE>(oMerged.begin(), oMerged.end());
    // Kept outside the loop so that its storage can be reused; the pass then measures the search
    // and the copy of the bytes.
    std::vector<BYTE> vOut;
    for (auto _ : oState)
    {
        auto it = m.find(50);
        if (it != m.end())
            vOut = it->second;
        benchmark::DoNotOptimize(vOut.data());
    }
}

void BM_InMemoryStoreEvicting(benchmark::State& oState)
{
    DevmodeInMemoryCache& oCache = DevmodeInMemoryCache::GetInstance();
    oCache.ResetForTesting();
    const ByteBuffer oMerged = FullDevmode();
    const ByteBuffer oKey = FullDevmode(3);
    const Devmode1stLevelStamp oStamp;
    // Counting up gives each store a hash not used before, so a pass adds an entry and does not
    // replace one, although key and merged DEVMODE stay the same.
    DWORD dwHash = 0;
    for (auto _ : oState)
        oCache.Store(u"bench", oStamp, ++dwHash, oKey, oMerged);  // evicts every 20 stores
}

void BM_UnorderedMapStore(benchmark::State& oState)
{
    std::unordered_map<DWORD, std::vector<BYTE>> m;
    const ByteBuffer oMerged = FullDevmode();
    DWORD dwHash = 0;
    for (auto _ : oState)
    {
        m[++dwHash] = std::vector<BYTE>(oMerged.begin(), oMerged.end());
        // Holds the map at 100 entries by removing the oldest: after hash 101 is added the size is
        // 101, and key 101 - 100 = 1 goes. From then on each pass does one insert and one erase.
        if (m.size() > 100)
            m.erase(dwHash - 100);
    }
}

void BM_FirstLevelHit(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    DevmodeInMemoryCache::GetInstance().ResetForTesting();
    // Different paper sizes keep the incoming DEVMODE, which is the key, distinct from the merged
    // one, which is the answer.
    const ByteBuffer oIncoming = FullDevmode(1);
    const ByteBuffer oMerged = FullDevmode(2);
    const DWORD dwHash =
        ComputeDevmodeCacheHash(AsDevmode(oIncoming), static_cast<DWORD>(oIncoming.size()));
    {
        // The entry is written through a front object that ends with this block, before the
        // counting store is installed, so the timed hits work with front objects of their own.
        Devmode1stLevelCache oCache(h);
        oCache.WriteDevmodeToCache(dwHash, AsDevmode(oIncoming),
                                   static_cast<DWORD>(oIncoming.size()), AsDevmode(oMerged),
                                   static_cast<DWORD>(oMerged.size()));
    }
    platform::FaultInjectingRegistryStore oCounting(platform::IRegistryStore::Default());
    platform::IRegistryStore::SetForTesting(&oCounting);
    // Adds up the calls of all operation kinds. The loop relies on the enumerators being numbered
    // from 0 without gaps, with Count as the last.
    auto Calls = [&oCounting]
    {
        using Op = platform::FaultInjectingRegistryStore::OperationEnum;
        int n = 0;
        for (int i = 0; i < static_cast<int>(Op::Count); ++i)
            n += oCounting.GetCallCount(static_cast<Op>(i));
        return n;
    };
    ByteBuffer oOut;
    // Constructs the front object anew for each hit, so its construction counts in both the time
    // and the registry operations.
    auto Hit = [&]
    {
        Devmode1stLevelCache oCache(h);
        oCache.TryToGetMergedDevmodeFrom1stLevelCache(dwHash, AsDevmode(oIncoming),
                                                      static_cast<DWORD>(oIncoming.size()), oOut);
    };
    // One hit before the count: a new store (the counting one) makes the
    // access checks read their records again once.
    Hit();
    const int nBefore = Calls();
    for (auto _ : oState)
    {
        Hit();
        if (oOut.empty())
            oState.SkipWithError("miss");
    }
    const int nCalls = Calls() - nBefore;
    // The default store has to be back before oCounting goes out of scope, or the registry code
    // would keep a pointer to a destroyed object.
    platform::IRegistryStore::SetForTesting(nullptr);
    // Average per pass: 3,000 calls over 1,000 iterations would be shown as 3.
    oState.counters["registry_ops"] =
        benchmark::Counter(static_cast<double>(nCalls) / static_cast<double>(oState.iterations()));
}

void BM_WarmRegistryValueRead(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    HKEY hRoot = nullptr;
    CVString sKey;
    User::GetCurrentUsersRegKeyForDevmode1stLevelCache(h, nullptr, hRoot, sKey);
    RegistryKey oRoot(hRoot, false);
    // The key is opened and the value written before the loop, so only the read of an existing
    // value through an open key is timed.
    RegistryKey oKey = RegistryKey::CreateRegistryKey(oRoot, sKey, platform::KEY_ALL_ACCESS, false);
    oKey.SetLongValue(u"BenchValue", 7);
    for (auto _ : oState)
        benchmark::DoNotOptimize(oKey.GetLongValue(u"BenchValue", 0));
}

void BM_SecondLevelHitAmong30(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    // Forces the writable mode, whatever the cache would find out by itself, so that the entries
    // below can be written. The override is static and outlasts this function, so it is taken back
    // with std::nullopt at the end.
    DevmodeMergeCache::SetReadOnlyForTesting(false);
    {
        DevmodeMergeCache oCache(h);
        oCache.ClearCache();
        // Entry dw gets the second hash 0x1000 + dw, so the 30 entries run from 0x1001 to 0x101E.
        // The lookup below asks for 0x1000 + 15 = 0x100F, an entry in the middle.
        for (DWORD dw = 1; dw <= 30; ++dw)
        {
            const ByteBuffer o = FullDevmode(static_cast<short>(dw));
            oCache.WriteDevmodeToCache(dw, 0x1000 + dw, AsDevmode(o), static_cast<DWORD>(o.size()));
        }
    }
    // The lookup takes a size as well as a hash. One value does for all entries because
    // FullDevmode changes only a field's content with its argument.
    const DWORD cb = static_cast<DWORD>(FullDevmode().size());
    ByteBuffer oOut;
    for (auto _ : oState)
    {
        // A new cache object per pass puts the constructor into the measured time;
        // BM_SecondLevelConstructor measures that share alone.
        DevmodeMergeCache oCache(h);
        if (!oCache.TryToGetAppIndependentMergedDevmodeFromCache(cb, 0x1000 + 15, oOut))
            oState.SkipWithError("miss");
    }
    DevmodeMergeCache::SetReadOnlyForTesting(std::nullopt);
}

}  // namespace

// By default the library runs benchmarks in the order of registration, so each peer reports next
// to the one it is compared with.
BENCHMARK(BM_ComputeDevmodeCacheHash);
BENCHMARK(BM_ZlibCrc32);
BENCHMARK(BM_InMemoryLookup);
BENCHMARK(BM_UnorderedMapLookup);
BENCHMARK(BM_InMemoryStoreEvicting);
BENCHMARK(BM_UnorderedMapStore);
BENCHMARK(BM_FirstLevelHit);
BENCHMARK(BM_WarmRegistryValueRead);
BENCHMARK(BM_SecondLevelHitAmong30);

namespace
{

void BM_SecondLevelHitReadOnly(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    DevmodeMergeCache::SetReadOnlyForTesting(false);
    {
        DevmodeMergeCache oCache(h);
        oCache.ClearCache();
        for (DWORD dw = 1; dw <= 30; ++dw)
        {
            const ByteBuffer o = FullDevmode(static_cast<short>(dw));
            oCache.WriteDevmodeToCache(dw, 0x1000 + dw, AsDevmode(o), static_cast<DWORD>(o.size()));
        }
    }
    // Switched only after the entries are written in writable mode. The loop is the same as in
    // BM_SecondLevelHitAmong30, so the difference between the two results is the effect of the
    // read-only mode on a hit.
    DevmodeMergeCache::SetReadOnlyForTesting(true);
    const DWORD cb = static_cast<DWORD>(FullDevmode().size());
    ByteBuffer oOut;
    for (auto _ : oState)
    {
        DevmodeMergeCache oCache(h);
        if (!oCache.TryToGetAppIndependentMergedDevmodeFromCache(cb, 0x1000 + 15, oOut))
            oState.SkipWithError("miss");
    }
    DevmodeMergeCache::SetReadOnlyForTesting(std::nullopt);
}

void BM_SecondLevelConstructor(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    DevmodeMergeCache::SetReadOnlyForTesting(false);
    for (auto _ : oState)
    {
        DevmodeMergeCache oCache(h);
        // Using a result of the object keeps the compiler from treating the pass as empty work.
        benchmark::DoNotOptimize(oCache.IsReadOnly());
    }
    DevmodeMergeCache::SetReadOnlyForTesting(std::nullopt);
}

}  // namespace

BENCHMARK(BM_SecondLevelHitReadOnly);
BENCHMARK(BM_SecondLevelConstructor);
