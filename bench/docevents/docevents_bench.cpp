// STARTPAGE and ENDPAGE of a running document on a printer's device context:
// the print system's graphics layer sends each to the driver's configuration
// module (the stand-in core driver), which forwards it to the plug-in's
// document events (the printer handle checked, the driver's type and
// installation read, the data-model lock taken and given back). The peer is
// one read of a printer-data value from the print-system store, the least
// that the plug-in's answer itself does. The ratio asked is at most 5 per
// event: time of the pair / 2 / time of the read.
#include "common/benchroot.h"
#include "platform/gdi/gdi.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

/// A machine root of its own with a printer of the core driver whose
/// dependent files name the plug-in.
void Fixture()
{
    static const bool s_fReady = []
    {
        bench::UseOwnMachineRootUnlessSet();
        std::string sError;
        platform::SeedPrintSystem(R"([driver "Bench Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
"Dependent Files"="qdui.dll"
[port "Local Port" "FILE:"]
[printer "Bench"]
"Driver"="Bench Driver"
"Port"="FILE:"
[printerdata "Bench" "PrinterDriverData"]
"vPDL"="pclxl"
"vInstallCompleted"="yes"
)",
                                  sError);
        return sError.empty();
    }();
    (void)s_fReady;
}

void BM_StartPageAndEndPage(benchmark::State& oState)
{
    Fixture();
    HDC hdc = platform::CreateDCW(nullptr, u"Bench", nullptr, nullptr);
    const platform::DOCINFOW oInfo{sizeof oInfo, u"bench", nullptr, nullptr, 0};
    if (hdc == nullptr || platform::StartDocW(hdc, &oInfo) <= 0)
    {
        oState.SkipWithError("no document");
        return;
    }
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(platform::StartPage(hdc));
        benchmark::DoNotOptimize(platform::EndPage(hdc));
    }
    platform::AbortDoc(hdc);
    platform::DeleteDC(hdc);
}
BENCHMARK(BM_StartPageAndEndPage);

void BM_PrinterDataRead(benchmark::State& oState)
{
    Fixture();
    HANDLE hPrinter = nullptr;
    platform::OpenPrinter(u"Bench", &hPrinter, nullptr);
    for (auto _ : oState)
    {
        DWORD dwType = 0;
        BYTE ab[64];
        DWORD cbNeeded = 0;
        benchmark::DoNotOptimize(platform::GetPrinterDataEx(hPrinter, u"PrinterDriverData",
                                                            u"vInstallCompleted", &dwType, ab,
                                                            sizeof ab, &cbNeeded));
    }
    platform::ClosePrinter(hPrinter);
}
BENCHMARK(BM_PrinterDataRead);

}  // namespace
