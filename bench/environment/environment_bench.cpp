// Hot paths of the printing environment against their peers in one binary.
#include "common/benchroot.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/printsystemseed.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

/// A machine root of its own with one seeded printer and a model mapping file.
HANDLE Fixture()
{
    // The lambda runs on the first call only, so whichever benchmark comes first pays for the
    // setup, outside its timed loop; later calls return the same handle, which the benchmarks
    // share and must not close.
    static HANDLE s_hPrinter = []
    {
        bench::UseOwnMachineRootUnlessSet();
        std::string sError;
        platform::SeedPrintSystem(R"([driver "D"]
"Driver"="d.dll"
"Data File"="QABCDUNI.gpd"
"Configuration File"="d.dll"
[printer "Bench"]
"Driver"="D"
"Port"="FILE:"
[printerdata "Bench" "PrinterDriverData"]
"vProdUID"="ABCD"
"VWorkflowDLL"=dword:00000001
)",
                                  sError);
        std::filesystem::path oMap;
        platform::MapWindowsPath(
            u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\Velkor\\Product "
            u"Data\\Public\\DCPs\\qdABCDTZ\\V5.0\\ABCD\\models.map",
            oMap);
        // An ofstream creates a file but not its missing parent folders, so without this step the
        // write below would fail without an error.
        std::filesystem::create_directories(oMap.parent_path());
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // whole map is on disk before the handle is handed out.
        std::ofstream(oMap) << "Model: Velkor Alpha 500, 1.3.6.1.4.1.99\nFAMPATH: ABCD\n"
                               "PRINTERLANG: PCL6, PCL5e, PDF\nCOLORCAPABLE: Color\n"
                               "CONTROLLERFAMILY: T\nRATEDSPEED: 45\n";
        HANDLE h = nullptr;
        platform::OpenPrinter(u"Bench", &h, nullptr);
        return h;
    }();
    return s_hPrinter;
}

// Reads the same value as BM_PrinterDataBareStoreQuery; the difference between the two times is
// what the Printer layer adds to a store query.
void BM_PrinterDataThroughPrinter(benchmark::State& oState)
{
    Printer oPrinter(Fixture());
    for (auto _ : oState)
        benchmark::DoNotOptimize(
            oPrinter
                .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                    u"VWorkflowDLL"));
}
BENCHMARK(BM_PrinterDataThroughPrinter);

void BM_PrinterDataBareStoreQuery(benchmark::State& oState)
{
    // Called for its side effect: the seeded printer has to be in the store before the query,
    // which goes by key path and needs no handle.
    Fixture();
    auto& oStore = platform::IRegistryStore::Default();
    DWORD dwType = 0;
    std::vector<std::uint8_t> vb;
    for (auto _ : oState)
        benchmark::DoNotOptimize(oStore.QueryValue(
            u"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Bench\\"
            u"PrinterDriverData",
            u"VWorkflowDLL", dwType, vb));
}
BENCHMARK(BM_PrinterDataBareStoreQuery);

void BM_ProductDataGetInfo(benchmark::State& oState)
{
    // Built before the loop, so construction is not timed, only repeated GetInfo calls on one
    // object.
    ProductData oData(Fixture(), CVString(u"Alpha 500"), ProductData::ModelName, CVString());
    CVString s;
    for (auto _ : oState)
        benchmark::DoNotOptimize(oData.GetInfo(ProductData::InfoRatedSpeed, s));
}
BENCHMARK(BM_ProductDataGetInfo);

// Needs no Fixture, since the entry is built from text in memory. Semicolons end the fields, as a
// value may itself hold commas; RATEDSPEED is the last of the five.
void BM_MappingDataGetData(benchmark::State& oState)
{
    MappingData oEntry(CVString(u"Velkor Alpha 500, 1.3.6.1.4.1.99"),
                       CVString(u"FAMPATH=ABCD;PRINTERLANG=PCL6, PCL5e, PDF;COLORCAPABLE=Color;"
                                u"CONTROLLERFAMILY=T;RATEDSPEED=45;"));
    for (auto _ : oState)
        benchmark::DoNotOptimize(oEntry.GetData(u"RATEDSPEED"));
}
BENCHMARK(BM_MappingDataGetData);

}  // namespace
