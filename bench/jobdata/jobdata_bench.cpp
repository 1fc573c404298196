// A set and a get of one DWORD item on the shared path (the job-data lock,
// the process's collection, the job's bag, the item) against an insert and a
// look-up in a std::map<int32_t, std::vector<uint8_t>> under a std::mutex;
// and the halftone choice for a PCL XL job with a settings file, from the
// per-thread cache against the first call that reads and parses the file
// (a new key each time). Both halftone cases read the printer's test values
// and the file's write time.
#include "common/benchroot.h"
#include "complugins/halftone/pclhalftone.h"
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr const char16_t* kSettingsFile = u"C:\\Halftones\\halftones.xml";

/// A machine root of its own with one seeded printer and a settings file of
/// a 64 × 64 halftone and a TRC, behind a set that fails the fax test.
HANDLE Fixture()
{
    static HANDLE s_hPrinter = []
    {
        bench::UseOwnMachineRootUnlessSet();
        std::string sError;
        platform::SeedPrintSystem(R"([driver "D"]
"Driver"="d.dll"
[printer "Bench"]
"Driver"="D"
"Port"="FILE:"
[printerdata "Bench" "PrinterDriverData"]
"vPDL"="pclxl"
)",
                                  sError);
        std::string sArray;
        for (int i = 0; i < 64 * 64; ++i)
            sArray += std::to_string(i % 256) + (i % 16 == 15 ? "\n" : ", ");
        std::string sTrc;
        for (int i = 0; i < 256; ++i)
            sTrc += std::to_string(255 - i) + " ";
        std::filesystem::path oPath;
        platform::MapWindowsPath(kSettingsFile, oPath);
        std::filesystem::create_directories(oPath.parent_path());
        std::ofstream(oPath)
            << "<Halftones><HalftoneSettings><UseFaxHalftones>Yes</UseFaxHalftones>"
               "</HalftoneSettings><PCL6><ms-normal>"
               "<HalftoneSet><vdrv-job-type>fax</vdrv-job-type><HalftoneSizeX>4</HalftoneSizeX>"
               "<HalftoneSizeY>4</HalftoneSizeY><HalftoneArray>1</HalftoneArray></HalftoneSet>"
               "<HalftoneSet><HalftoneSizeX>64</HalftoneSizeX><HalftoneSizeY>64</HalftoneSizeY>"
               "<HalftoneArray>{"
            << sArray << "}</HalftoneArray><TRCArray>" << sTrc
            << "</TRCArray></HalftoneSet></ms-normal></PCL6></Halftones>";
        HANDLE h = nullptr;
        platform::OpenPrinter(u"Bench", &h, nullptr);
        return h;
    }();
    return s_hPrinter;
}

void BM_SharedPathSetAndGetDword(benchmark::State& oState)
{
    HANDLE hPrinter = Fixture();
    VirtualizedPDevJobDataMgr oManager(INVALID_HANDLE_VALUE, hPrinter, 0x400, 7);
    // A few other items of the job, as the document events leave them.
    for (std::int32_t iItem : {1, 7, 11, 16, 35, 36})
        oManager.SetJobDataDword(iItem, 1);
    DWORD dwValue = 0;
    DWORD dwNext = 0;
    for (auto _ : oState)
    {
        oManager.SetJobDataDword(12, ++dwNext);
        oManager.GetJobDataDword(12, dwValue);
        benchmark::DoNotOptimize(dwValue);
    }
    oManager.RemoveJobEntry();
}
BENCHMARK(BM_SharedPathSetAndGetDword);

void BM_MapUnderMutexSetAndGet(benchmark::State& oState)
{
    std::mutex oLock;
    std::map<std::int32_t, std::vector<std::uint8_t>> mItems;
    for (std::int32_t iItem : {1, 7, 11, 16, 35, 36})
        mItems[iItem] = {1, 0, 0, 0};
    DWORD dwValue = 0;
    DWORD dwNext = 0;
    for (auto _ : oState)
    {
        ++dwNext;
        {
            std::lock_guard<std::mutex> oGuard(oLock);
            const std::uint8_t ab[4] = {
                static_cast<std::uint8_t>(dwNext), static_cast<std::uint8_t>(dwNext >> 8),
                static_cast<std::uint8_t>(dwNext >> 16), static_cast<std::uint8_t>(dwNext >> 24)};
            mItems[12].assign(ab, ab + 4);
        }
        {
            std::lock_guard<std::mutex> oGuard(oLock);
            const auto it = mItems.find(12);
            if (it != mItems.end() && it->second.size() == 4)
                dwValue = static_cast<DWORD>(it->second[0]) |
                          static_cast<DWORD>(it->second[1]) << 8 |
                          static_cast<DWORD>(it->second[2]) << 16 |
                          static_cast<DWORD>(it->second[3]) << 24;
        }
        benchmark::DoNotOptimize(dwValue);
    }
}
BENCHMARK(BM_MapUnderMutexSetAndGet);

PclHalftoneJob HalftoneJob()
{
    PclHalftoneJob o;
    o.ullPdlBits = 0x40;
    o.iDmColor = 1;
    o.eHalftoneKind = DataModelIds::VAL_VDRV_MS_UNI_HALFTONE_MS_NORMAL;
    o.iRatedSpeed = 45;
    o.sProductId = u"BENCH";
    o.sApplication = u"writer.exe";
    o.sSettingsFile = kSettingsFile;
    return o;
}

void BM_HalftoneFromTheCache(benchmark::State& oState)
{
    HANDLE hPrinter = Fixture();
    const PclHalftoneJob oJob = HalftoneJob();
    ByteBuffer oHalftone;
    ByteBuffer oTrc;
    SIZE oSize{};
    PclHalftone::WriteHalftoneDataForJob(oJob, hPrinter, oHalftone, oSize, oTrc);
    if (oSize.cx != 64 || oTrc.size() != 256)
        oState.SkipWithError("the settings file gave no halftone");
    for (auto _ : oState)
    {
        PclHalftone::WriteHalftoneDataForJob(oJob, hPrinter, oHalftone, oSize, oTrc);
        benchmark::DoNotOptimize(oHalftone.data());
    }
}
BENCHMARK(BM_HalftoneFromTheCache);

void BM_HalftoneFirstCallReadsTheFile(benchmark::State& oState)
{
    HANDLE hPrinter = Fixture();
    PclHalftoneJob oJob = HalftoneJob();
    ByteBuffer oHalftone;
    ByteBuffer oTrc;
    SIZE oSize{};
    int iKey = 0;
    for (auto _ : oState)
    {
        oState.PauseTiming();
        oJob.sProductId = CVString(u"FIRST") + CVString(std::to_string(++iKey).c_str());
        oState.ResumeTiming();
        PclHalftone::WriteHalftoneDataForJob(oJob, hPrinter, oHalftone, oSize, oTrc);
        benchmark::DoNotOptimize(oHalftone.data());
    }
}
BENCHMARK(BM_HalftoneFirstCallReadsTheFile);

}  // namespace
