// The DEVMODE merge and a capability count end to end, each against its
// direct peer:
//   - a merge answered by the first level through DocumentProperties, the
//     stand-in core driver (plug-in object made, helpers published, size,
//     defaults and merge asked) and the plug-in, against the same merge on a
//     plug-in object called directly, and the first-level hit alone (front
//     object, validity check, lookup, copy);
//   - the same in the spooler's context, answered by the in-memory cache,
//     against the object's merge and the lookup called directly;
//   - a full merge (both levels made stale first, the data model built
//     through the workflow library), to set against the first-level answer;
//   - a DC_PAPERS count through the print system's DeviceCapabilities against
//     the plug-in object's answer called directly, for a printer whose driver
//     is not ready (the fixed count) and for an installed one;
//   - the start of a document (STARTDOC and STARTDOCPOST through the core
//     driver into the plug-in's document events, on a printer without
//     product data and so without vertical features), against the merge
//     answered by the first level.
#include "common/benchprinter.h"
#include "complugins/velkorui/devmode1stlevelcache.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/workflow/workflowobject.h"
#include "environment/printer.h"
#include "platform/core/eventcounters.h"
#include "platform/gdi/gdi.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/printsystemseed.h"
#include "support/testfolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

void SetContext(DWORD dwContext)
{
    platform::PrintExecutionData o;
    o.dwContext = dwContext;
    platform::SetPrintExecutionData(o);
}

/// The printers "Bench" (installed) and "Early" (before the second phase's
/// part b) of the stand-in Unidrv core driver, the plug-in and the first
/// workflow library, in a machine root of their own, made once; the handle of
/// the one asked for.
HANDLE BenchPrinter(const char* pszState)
{
    static const bool s_fSeeded = []
    {
        bench::SeedBenchRoot("devmodemergebench", R"([driver "Bench"]
"Driver"="qdrender.dll"
"Data File"="x.gpd"
"Configuration File"="unidrvui.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[port "Local Port" "BENCH:"]
[printer "Bench"]
"Driver"="Bench"
"Port"="BENCH:"
[printer "Early"]
"Driver"="Bench"
"Port"="BENCH:"
[printerdata "Bench" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
[printerdata "Early" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="phase2adone"
)");
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        return true;
    }();
    (void)s_fSeeded;
    HANDLE h = nullptr;
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    platform::OpenPrinter(std::string(pszState) == "yes" ? u"Bench" : u"Early", &h, &oDefaults);
    return h;
}

std::vector<BYTE> DefaultDevmode(HANDLE h)
{
    const LONG l = platform::DocumentProperties(h, nullptr, nullptr, 0, nullptr, 0, 0);
    std::vector<BYTE> vb(static_cast<std::size_t>(l > 0 ? l : 0));
    platform::DocumentProperties(h, nullptr, reinterpret_cast<DEVMODEW*>(vb.data()),
                                 static_cast<DWORD>(vb.size()), nullptr, 0,
                                 platform::DM_OUT_BUFFER);
    return vb;
}

/// A plug-in object of this program's own copy of the plug-in.
IPrintOemUI2* DirectPlugin()
{
    void* pvFactory = nullptr;
    OemDllGetClassObject(CLSID_OEMUI, IID_IClassFactory, &pvFactory);
    auto* poFactory = static_cast<IClassFactory*>(pvFactory);
    void* pv = nullptr;
    poFactory->CreateInstance(nullptr, IID_IPrintOemUI2, &pv);
    poFactory->Release();
    return static_cast<IPrintOemUI2*>(pv);
}

/// The merge request of the core driver over `vbOut` (the default DEVMODE,
/// its plug-in block behind the Unidrv area of 64 bytes) with `vbIn`.
OEMDMPARAM MergeParam(HANDLE h, std::vector<BYTE>& vbIn, std::vector<BYTE>& vbOut)
{
    OEMDMPARAM o{};
    o.cbSize = sizeof o;
    o.hPrinter = h;
    o.pPublicDMIn = reinterpret_cast<DEVMODEW*>(vbIn.data());
    o.pPublicDMOut = reinterpret_cast<DEVMODEW*>(vbOut.data());
    o.pOEMDMIn = vbIn.data() + 284;
    o.pOEMDMOut = vbOut.data() + 284;
    o.cbBufSize = 5956;
    return o;
}

/// The merge answered by the first level, on the plug-in object directly.
void BM_MergeByLevel1Direct(benchmark::State& oState)
{
    SetContext(platform::PRINT_EXECUTION_CONTEXT_APPLICATION);
    HANDLE h = BenchPrinter("yes");
    IPrintOemUI2* poPlugin = DirectPlugin();
    std::vector<BYTE> vbIn = DefaultDevmode(h);
    std::vector<BYTE> vbOut = vbIn;
    OEMDMPARAM oParam = MergeParam(h, vbIn, vbOut);
    poPlugin->DevMode(OEMDM_MERGE, &oParam);  // the data model; then the first level
    for (auto _ : oState)
    {
        vbOut = vbIn;
        oParam = MergeParam(h, vbIn, vbOut);
        benchmark::DoNotOptimize(poPlugin->DevMode(OEMDM_MERGE, &oParam));
    }
    poPlugin->Release();
    platform::ClosePrinter(h);
}

/// The same in the spooler, answered by the in-memory cache.
void BM_MergeInMemoryDirect(benchmark::State& oState)
{
    SetContext(platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE);
    HANDLE h = BenchPrinter("yes");
    IPrintOemUI2* poPlugin = DirectPlugin();
    std::vector<BYTE> vbIn = DefaultDevmode(h);
    std::vector<BYTE> vbOut = vbIn;
    OEMDMPARAM oParam = MergeParam(h, vbIn, vbOut);
    poPlugin->DevMode(OEMDM_MERGE, &oParam);
    for (auto _ : oState)
    {
        vbOut = vbIn;
        oParam = MergeParam(h, vbIn, vbOut);
        benchmark::DoNotOptimize(poPlugin->DevMode(OEMDM_MERGE, &oParam));
    }
    poPlugin->Release();
    SetContext(platform::PRINT_EXECUTION_CONTEXT_APPLICATION);
    platform::ClosePrinter(h);
}

LONG Merge(HANDLE h, const std::vector<BYTE>& vbIn, std::vector<BYTE>& vbOut)
{
    return platform::DocumentProperties(
        h, nullptr, reinterpret_cast<DEVMODEW*>(vbOut.data()), static_cast<DWORD>(vbOut.size()),
        reinterpret_cast<const DEVMODEW*>(vbIn.data()), static_cast<DWORD>(vbIn.size()),
        platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER);
}

void BM_MergeByLevel1ThroughDocumentProperties(benchmark::State& oState)
{
    SetContext(platform::PRINT_EXECUTION_CONTEXT_APPLICATION);
    HANDLE h = BenchPrinter("yes");
    const std::vector<BYTE> vbIn = DefaultDevmode(h);
    std::vector<BYTE> vbOut(vbIn.size());
    Merge(h, vbIn, vbOut);  // the data model; then the first level
    const std::uint64_t uLevel1 = platform::GetEventCount(kMergeAnsweredByLevel1);
    for (auto _ : oState)
        benchmark::DoNotOptimize(Merge(h, vbIn, vbOut));
    oState.counters["dm"] = static_cast<double>(platform::GetEventCount(kMergeAnsweredByDataModel));
    oState.counters["l2"] = static_cast<double>(platform::GetEventCount(kMergeAnsweredByLevel2));
    oState.counters["level1_share"] =
        static_cast<double>(platform::GetEventCount(kMergeAnsweredByLevel1) - uLevel1) /
        static_cast<double>(oState.iterations());
    platform::ClosePrinter(h);
}

void BM_Level1HitDirect(benchmark::State& oState)
{
    HANDLE h = BenchPrinter("yes");
    std::vector<BYTE> vb = DefaultDevmode(h);
    auto* po = reinterpret_cast<DEVMODEW*>(vb.data());
    const auto cb = static_cast<DWORD>(vb.size());
    const DWORD dwHash = ComputeDevmodeCacheHash(po, cb);
    Devmode1stLevelCache(h).WriteDevmodeToCache(dwHash, po, cb, po, cb);
    for (auto _ : oState)
    {
        Devmode1stLevelCache oLevel1(h);
        ByteBuffer oHit;
        oLevel1.TryToGetMergedDevmodeFrom1stLevelCache(ComputeDevmodeCacheHash(po, cb), po, cb,
                                                       oHit);
        benchmark::DoNotOptimize(Devmode1stLevelCache::CopyCachedDevmode(oHit, po, cb));
    }
    platform::ClosePrinter(h);
}

void BM_MergeInMemoryThroughDocumentProperties(benchmark::State& oState)
{
    SetContext(platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE);
    HANDLE h = BenchPrinter("yes");
    const std::vector<BYTE> vbIn = DefaultDevmode(h);
    std::vector<BYTE> vbOut(vbIn.size());
    Merge(h, vbIn, vbOut);
    for (auto _ : oState)
        benchmark::DoNotOptimize(Merge(h, vbIn, vbOut));
    SetContext(platform::PRINT_EXECUTION_CONTEXT_APPLICATION);
    platform::ClosePrinter(h);
}

void BM_InMemoryHitDirect(benchmark::State& oState)
{
    HANDLE h = BenchPrinter("yes");
    std::vector<BYTE> vb = DefaultDevmode(h);
    auto* po = reinterpret_cast<DEVMODEW*>(vb.data());
    const auto cb = static_cast<DWORD>(vb.size());
    DevmodeInMemoryCache& rCache = DevmodeInMemoryCache::GetInstance();
    const ByteBuffer oKey = Devmode1stLevelCache::CopyDevmodeBytes(po, cb);
    rCache.Store(Devmode1stLevelCache::GetSpoolerBucketKey(h), Devmode1stLevelCache::ReadStamp(h),
                 ComputeDevmodeCacheHash(po, cb), oKey, oKey);
    for (auto _ : oState)
    {
        const CVString sBucket = Devmode1stLevelCache::GetSpoolerBucketKey(h);
        const Devmode1stLevelStamp oStamp = Devmode1stLevelCache::ReadStamp(h);
        const ByteBuffer oThisKey = Devmode1stLevelCache::CopyDevmodeBytes(po, cb);
        ByteBuffer oHit;
        if (rCache.Lookup(sBucket, oStamp, ComputeDevmodeCacheHash(po, cb), oThisKey, oHit))
            benchmark::DoNotOptimize(Devmode1stLevelCache::CopyCachedDevmode(oHit, po, cb));
    }
    platform::ClosePrinter(h);
}

void BM_FullMergeThroughDocumentProperties(benchmark::State& oState)
{
    SetContext(platform::PRINT_EXECUTION_CONTEXT_APPLICATION);
    HANDLE h = BenchPrinter("yes");
    const std::vector<BYTE> vbIn = DefaultDevmode(h);
    std::vector<BYTE> vbOut(vbIn.size());
    for (auto _ : oState)
    {
        oState.PauseTiming();
        Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(h);
        oState.ResumeTiming();
        benchmark::DoNotOptimize(Merge(h, vbIn, vbOut));
    }
    platform::ClosePrinter(h);
}

/// The printer of a count case: argument 0 is "Early", whose driver is not
/// ready (the plug-in answers the fixed count), 1 is "Bench", installed (the
/// plug-in sets up its capability data and asks the handler). Both sides of a
/// case ask the same printer.
const char16_t* CountPrinterName(const benchmark::State& oState)
{
    return oState.range(0) == 0 ? u"Early" : u"Bench";
}

HANDLE CountPrinter(const benchmark::State& oState)
{
    return BenchPrinter(oState.range(0) == 0 ? "phase2adone" : "yes");
}

void BM_PapersCountThroughDeviceCapabilities(benchmark::State& oState)
{
    HANDLE h = CountPrinter(oState);
    const char16_t* pszName = CountPrinterName(oState);
    for (auto _ : oState)
        benchmark::DoNotOptimize(platform::DeviceCapabilities(pszName, 2, nullptr, 0, nullptr, 0));
    platform::ClosePrinter(h);
}

void BM_PapersCountOfThePluginDirect(benchmark::State& oState)
{
    HANDLE h = CountPrinter(oState);
    const char16_t* pszName = CountPrinterName(oState);
    void* pvFactory = nullptr;
    OemDllGetClassObject(CLSID_OEMUI, IID_IClassFactory, &pvFactory);
    auto* poFactory = static_cast<IClassFactory*>(pvFactory);
    void* pv = nullptr;
    poFactory->CreateInstance(nullptr, IID_IPrintOemUI2, &pv);
    poFactory->Release();
    auto* poPlugin = static_cast<IPrintOemUI2*>(pv);
    std::vector<BYTE> vb = DefaultDevmode(h);
    for (auto _ : oState)
    {
        DWORD dwResult = 0;
        benchmark::DoNotOptimize(poPlugin->DeviceCapabilitiesW(
            nullptr, h, pszName, 2, nullptr, reinterpret_cast<DEVMODEW*>(vb.data()), nullptr, 0,
            &dwResult));
    }
    poPlugin->Release();
    platform::ClosePrinter(h);
}

}  // namespace

/// StartDocW on a device context of the printer (the document events STARTDOC
/// and STARTDOCPOST); the abort that ends each document is not timed.
void BM_StartDocThroughTheDocumentEvents(benchmark::State& oState)
{
    SetContext(platform::PRINT_EXECUTION_CONTEXT_APPLICATION);
    HANDLE h = BenchPrinter("yes");
    const std::vector<BYTE> vb = DefaultDevmode(h);
    HDC hdc = platform::CreateDCW(nullptr, u"Bench", nullptr,
                                  reinterpret_cast<const DEVMODEW*>(vb.data()));
    const platform::DOCINFOW oInfo{sizeof oInfo, u"bench", nullptr, nullptr, 0};
    if (hdc == nullptr)
    {
        oState.SkipWithError("no device context");
        return;
    }
    const std::uint64_t uDataModel = platform::GetEventCount(kMergeAnsweredByDataModel);
    const std::uint64_t uLevel1 = platform::GetEventCount(kMergeAnsweredByLevel1);
    for (auto _ : oState)
    {
        const int iJob = platform::StartDocW(hdc, &oInfo);
        oState.PauseTiming();
        if (iJob <= 0)
        {
            oState.ResumeTiming();
            oState.SkipWithError("the document did not start");
            break;
        }
        platform::AbortDoc(hdc);
        oState.ResumeTiming();
    }
    // The merges a document's start asks for, per document.
    const auto PerDocument = [&](const char* pszCounter, std::uint64_t uBefore)
    {
        return static_cast<double>(platform::GetEventCount(pszCounter) - uBefore) /
               static_cast<double>(oState.iterations());
    };
    oState.counters["dm_merges"] = PerDocument(kMergeAnsweredByDataModel, uDataModel);
    oState.counters["l1_merges"] = PerDocument(kMergeAnsweredByLevel1, uLevel1);
    platform::DeleteDC(hdc);
    platform::ClosePrinter(h);
}

BENCHMARK(BM_MergeByLevel1ThroughDocumentProperties)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartDocThroughTheDocumentEvents)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeByLevel1Direct)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level1HitDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeInMemoryThroughDocumentProperties)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeInMemoryDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InMemoryHitDirect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullMergeThroughDocumentProperties)->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_PapersCountThroughDeviceCapabilities)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PapersCountOfThePluginDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
