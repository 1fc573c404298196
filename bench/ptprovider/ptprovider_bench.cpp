// A job's DEVMODE to its print ticket and back through the provider, against
// libxml2 alone reading the same ticket text with xmlReadMemory and writing it
// with xmlDocDumpMemory, twice (the provider parses and serialises the ticket
// once each way).
#include "common/xmlparseoptions.h"
#include "driverpackage/qdschema/velkorptprovider.h"
#include "platform/com/commemory.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

namespace Block = PrivateDevmodeBlock;

/// A job's DEVMODE of the Unidrv layout with an empty block of the plug-in.
std::vector<BYTE> JobDevmode()
{
    constexpr std::size_t cbCore = 64;
    std::vector<BYTE> vb(Block::kMinimumDmSize + cbCore + Block::kBlockSize);
    auto* po = reinterpret_cast<DEVMODEW*>(vb.data());
    po->dmSize = Block::kMinimumDmSize;
    po->dmDriverExtra = cbCore + Block::kBlockSize;
    po->dmPaperSize = 9;
    po->dmOrientation = 2;
    po->dmCopies = 3;
    po->dmDuplex = 2;
    po->dmColor = 2;
    po->dmPrintQuality = 600;
    po->dmYResolution = 600;
    Block::WriteU16(vb.data() + Block::kMinimumDmSize + 8, cbCore);
    Block::WriteEmptyBlock(vb.data() + Block::kMinimumDmSize + cbCore);
    return vb;
}

std::string ToTicket(IPrintOemPrintTicketProvider* po, const std::vector<BYTE>& vb)
{
    BYTE* pb = nullptr;
    DWORD cb = 0;
    if (po->ConvertDevModeToPrintTicket(static_cast<ULONG>(vb.size()),
                                        reinterpret_cast<const DEVMODEW*>(vb.data()), nullptr, 0,
                                        &pb, &cb) != S_OK)
        std::abort();
    std::string s(reinterpret_cast<const char*>(pb), cb);
    platform::CoTaskMemFree(pb);
    return s;
}

void BM_DevmodeToTicketAndBack(benchmark::State& oState)
{
    auto* po = static_cast<IPrintOemPrintTicketProvider*>(CreateVelkorPtProvider(nullptr));
    const std::vector<BYTE> vb = JobDevmode();
    for (auto _ : oState)
    {
        const std::string sTicket = ToTicket(po, vb);
        DEVMODEW* poOut = nullptr;
        ULONG cbOut = 0;
        if (po->ConvertPrintTicketToDevMode(
                reinterpret_cast<const BYTE*>(sTicket.data()), static_cast<DWORD>(sTicket.size()),
                static_cast<ULONG>(vb.size()), reinterpret_cast<const DEVMODEW*>(vb.data()), &cbOut,
                &poOut) != S_OK)
            std::abort();
        benchmark::DoNotOptimize(poOut);
        platform::CoTaskMemFree(poOut);
    }
    po->Release();
}
BENCHMARK(BM_DevmodeToTicketAndBack);

void BM_Libxml2ParseAndSerialiseTicketTwice(benchmark::State& oState)
{
    auto* po = static_cast<IPrintOemPrintTicketProvider*>(CreateVelkorPtProvider(nullptr));
    const std::string sTicket = ToTicket(po, JobDevmode());
    po->Release();
    for (auto _ : oState)
    {
        for (int i = 0; i < 2; ++i)
        {
            xmlDocPtr pDoc = xmlReadMemory(sTicket.data(), static_cast<int>(sTicket.size()),
                                           nullptr, nullptr, xmlbench::kPrintSchemaParseOptions);
            xmlChar* pText = nullptr;
            int cbText = 0;
            xmlDocDumpMemory(pDoc, &pText, &cbText);
            benchmark::DoNotOptimize(pText);
            xmlFree(pText);
            xmlFreeDoc(pDoc);
        }
    }
}
BENCHMARK(BM_Libxml2ParseAndSerialiseTicketTwice);

}  // namespace
