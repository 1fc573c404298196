// The merge of a delta print ticket of N third-party features over a base of
// the driver's own settings, N at 1,000, 10,000 and 100,000 (the last near the
// largest ticket that is read), half of the delta's features also in the base
// so that both replacing and appending are measured. Its peer reads the same
// two tickets with libxml2 and writes the base out: the least any merge does.
// The second shape gives each of the delta's features a namespace of its own,
// declared on the delta's root, half of them bound in the base to other
// prefixes, so that the merge declares N/2 namespaces on the merged root.
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printticketmerge.h"
#include "platform/printsystem/ticketnamespaces.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace
{

const std::string kOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\" "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    "xmlns:fin=\"http://finishing.example.org/k\">";

std::string Feature(const std::string& sName, const std::string& sOption)
{
    return "<psf:Feature name=\"" + sName + "\"><psf:Option name=\"" + sOption +
           "\"/></psf:Feature>";
}

struct Tickets
{
    std::string sBase;
    std::string sDelta;
};

/// The base holds the driver's settings and every other one of the delta's
/// features; the delta holds N features.
const Tickets& TicketsOf(std::int64_t iCount)
{
    static std::map<std::int64_t, Tickets> s_map;
    auto [it, fNew] = s_map.try_emplace(iCount);
    if (fNew)
    {
        Tickets& r = it->second;
        r.sBase = kOpen + Feature("psk:PageOrientation", "psk:Portrait") +
                  Feature("psk:PageMediaSize", "psk:ISOA4");
        r.sDelta = kOpen;
        for (std::int64_t i = 0; i < iCount; ++i)
        {
            const std::string sName = "fin:F" + std::to_string(i);
            if (i % 2 == 0)
                r.sBase += Feature(sName, "fin:Old");
            r.sDelta += Feature(sName, "fin:O");
        }
        r.sBase += "</psf:PrintTicket>";
        r.sDelta += "</psf:PrintTicket>";
    }
    return it->second;
}

/// The delta declares N namespaces on its root, feature i in namespace i; the
/// base declares every other one under another prefix, with its feature.
const Tickets& NamespacedTicketsOf(std::int64_t iCount)
{
    static std::map<std::int64_t, Tickets> s_map;
    auto [it, fNew] = s_map.try_emplace(iCount);
    if (fNew)
    {
        Tickets& r = it->second;
        std::string sBaseDeclarations;
        std::string sDeltaDeclarations;
        std::string sBaseBody;
        std::string sDeltaBody;
        for (std::int64_t i = 0; i < iCount; ++i)
        {
            const std::string sNumber = std::to_string(i);
            const std::string sUri = "\"http://f" + sNumber + ".example.org/k\"";
            sDeltaDeclarations += " xmlns:f" + sNumber + "=" + sUri;
            sDeltaBody += Feature("f" + sNumber + ":F", "f" + sNumber + ":O");
            if (i % 2 == 0)
            {
                sBaseDeclarations += " xmlns:b" + sNumber + "=" + sUri;
                sBaseBody += Feature("b" + sNumber + ":F", "b" + sNumber + ":Old");
            }
        }
        const std::string kRoot =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\" "
            "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
            "printschemaframework\"";
        r.sBase = kRoot + sBaseDeclarations + ">" + sBaseBody + "</psf:PrintTicket>";
        r.sDelta = kRoot + sDeltaDeclarations + ">" + sDeltaBody + "</psf:PrintTicket>";
    }
    return it->second;
}

std::span<const BYTE> Bytes(const std::string& s)
{
    return {reinterpret_cast<const BYTE*>(s.data()), s.size()};
}

void Merge(benchmark::State& oState, const Tickets& r)
{
    for (auto _ : oState)
    {
        platform::PrintTicketMerge oMerge;
        if (oMerge.Merge(Bytes(r.sBase), Bytes(r.sDelta), 2) != S_OK)
        {
            oState.SkipWithError("merge failed");
            return;
        }
        std::string sMerged = oMerge.GetMergedXml();
        benchmark::DoNotOptimize(sMerged.data());
    }
    oState.SetItemsProcessed(oState.iterations() * oState.range(0));
}

void BM_PrintTicketMerge(benchmark::State& oState)
{
    Merge(oState, TicketsOf(oState.range(0)));
}

void BM_PrintTicketMergeNamespaced(benchmark::State& oState)
{
    Merge(oState, NamespacedTicketsOf(oState.range(0)));
}

/// A delta that declares more namespaces than a ticket may is refused before
/// either ticket is read.
void BM_PrintTicketMergeNamespacesRefused(benchmark::State& oState)
{
    const Tickets& r = NamespacedTicketsOf(oState.range(0));
    for (auto _ : oState)
    {
        platform::PrintTicketMerge oMerge;
        if (oMerge.Merge(Bytes(r.sBase), Bytes(r.sDelta), 2) != E_PRINTTICKET_FORMAT ||
            !oMerge.IsTooManyNamespaces())
        {
            oState.SkipWithError("the delta was not refused for its namespaces");
            return;
        }
    }
    oState.SetItemsProcessed(oState.iterations() * oState.range(0));
}

/// The count of a delta's declarations over the whole of its text (the bound
/// set past them), as the ticket readers count before they parse.
void BM_TicketNamespaceCount(benchmark::State& oState)
{
    const Tickets& r = NamespacedTicketsOf(oState.range(0));
    for (auto _ : oState)
        benchmark::DoNotOptimize(platform::DeclaresMoreNamespacesThan(
            reinterpret_cast<const BYTE*>(r.sDelta.data()), r.sDelta.size(),
            static_cast<std::size_t>(oState.range(0)) + 1));
    oState.SetBytesProcessed(oState.iterations() * static_cast<std::int64_t>(r.sDelta.size()));
}

void ReadBothWriteBase(benchmark::State& oState, const Tickets& r)
{
    for (auto _ : oState)
    {
        xmlDoc* pBase = xmlReadMemory(r.sBase.data(), static_cast<int>(r.sBase.size()), nullptr,
                                      nullptr, XML_PARSE_NONET);
        xmlDoc* pDelta = xmlReadMemory(r.sDelta.data(), static_cast<int>(r.sDelta.size()), nullptr,
                                       nullptr, XML_PARSE_NONET);
        xmlChar* p = nullptr;
        int cb = 0;
        xmlDocDumpMemoryEnc(pBase, &p, &cb, "UTF-8");
        benchmark::DoNotOptimize(p);
        xmlFree(p);
        xmlFreeDoc(pDelta);
        xmlFreeDoc(pBase);
    }
    oState.SetItemsProcessed(oState.iterations() * oState.range(0));
}

void BM_LibXml2ReadBothWriteBase(benchmark::State& oState)
{
    ReadBothWriteBase(oState, TicketsOf(oState.range(0)));
}

void BM_LibXml2ReadBothWriteBaseNamespaced(benchmark::State& oState)
{
    ReadBothWriteBase(oState, NamespacedTicketsOf(oState.range(0)));
}

}  // namespace

BENCHMARK(BM_PrintTicketMerge)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2ReadBothWriteBase)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Deltas of up to 900 namespaces merge (a ticket may declare 1,000); those of
// 6,000 and more are refused.
BENCHMARK(BM_PrintTicketMergeNamespaced)->Arg(9)->Arg(90)->Arg(900)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2ReadBothWriteBaseNamespaced)
    ->Arg(9)
    ->Arg(90)
    ->Arg(900)
    ->Arg(6000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintTicketMergeNamespacesRefused)
    ->Arg(6000)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TicketNamespaceCount)
    ->Arg(6000)
    ->Arg(60000)
    ->Arg(600000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
