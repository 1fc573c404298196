// The application feature services' page-size look-ups: GetPageSize of Letter
// through the quick dictionary against a std::unordered_map look-up of the
// same value id (the entry's paper number read, as from the page size the
// services hand out); and the first look-up that needs the main dictionary (built, with
// the device's papers merged) against the same look-up warm.
#include "common/benchprinter.h"
#include "complugins/appfeatures/applicationfeatureservices.h"
#include "complugins/appfeatures/devicecapabilitylists.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "datamodel/pagesizes/pagesize.h"
#include "environment/printer.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/printsystemseed.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using Ids = DataModelIds::tagValueEnum;

/// The printer "Office" in a machine root of its own, opened once.
HANDLE BenchPrinter()
{
    static HANDLE s_hPrinter = []
    {
        Printer& oPrinter = bench::OfficePrinter("appfeaturesbench");
        return oPrinter.GetPrinterHandle();
    }();
    return s_hPrinter;
}

/// A device that reports twelve of the built-in sizes with names of its own.
class BenchLists final : public DeviceCapabilityLists
{
public:
    void GetPaperList(VDevmode*, DWORD, HANDLE, std::vector<DevCapsPaperEntry>& vo) override
    {
        vo.clear();
        const int aiValues[] = {6430, 6436, 6431, 6432, 6433, 6434,
                                6435, 6437, 6438, 6439, 6441, 6442};
        for (int i = 0; i < 12; ++i)
        {
            DevCapsPaperEntry o{};
            o.wPaperNumber = static_cast<WORD>(i + 1);
            o.dwSizeValue = static_cast<DWORD>(aiValues[i]);
            o.dwType = 25001;
            o.szName[0] = u'P';
            o.szName[1] = static_cast<WCHAR>(u'a' + i);
            vo.push_back(o);
        }
    }
};

DEVMODEW& BenchDevmode()
{
    static DEVMODEW s_oDevmode = []
    {
        DEVMODEW o{};
        o.dmSize = sizeof(DEVMODEW);
        return o;
    }();
    return s_oDevmode;
}

void BM_GetPageSizeLetterQuick(benchmark::State& oState)
{
    BenchLists oLists;
    MSDeviceCapabilities oCapabilities;
    ApplicationFeatureServices oServices(nullptr, nullptr, &BenchDevmode(), BenchPrinter(),
                                         &oCapabilities);
    oServices.SetDeviceCapabilityLists(&oLists);
    const ValueId oLetter(ApplicationFeatureServices::s_eLetter);
    oServices.GetPageSize(oLetter);  // the quick dictionary is made once
    for (auto _ : oState)
        benchmark::DoNotOptimize(oServices.GetPageSize(oLetter).GetMsId());
}

void BM_UnorderedMapLookup(benchmark::State& oState)
{
    struct Entry
    {
        int iWidth;
        int iLength;
        int iMsId;
        CVString sName;
    };
    std::unordered_map<int, Entry> oMap;
    for (int i = 0; i < 200; ++i)
        oMap.emplace(6430 + i, Entry{215900 + i, 279400, i + 1, CVString(u"size")});
    const ValueId oLetter(ApplicationFeatureServices::s_eLetter);
    for (auto _ : oState)
    {
        const auto it = oMap.find(static_cast<int>(oLetter.GetValueEnum()));
        benchmark::DoNotOptimize(it->second.iMsId);
    }
}

void BM_FirstMainDictionaryLookup(benchmark::State& oState)
{
    BenchLists oLists;
    MSDeviceCapabilities oCapabilities;
    const ValueId oA5(static_cast<Ids>(6437));
    for (auto _ : oState)
    {
        oState.PauseTiming();
        auto poServices = std::make_unique<ApplicationFeatureServices>(
            nullptr, nullptr, &BenchDevmode(), BenchPrinter(), &oCapabilities);
        poServices->SetDeviceCapabilityLists(&oLists);
        oState.ResumeTiming();
        benchmark::DoNotOptimize(poServices->GetPageSize(oA5).GetMsId());
        oState.PauseTiming();
        poServices.reset();
        oState.ResumeTiming();
    }
}

void BM_WarmMainDictionaryLookup(benchmark::State& oState)
{
    BenchLists oLists;
    MSDeviceCapabilities oCapabilities;
    ApplicationFeatureServices oServices(nullptr, nullptr, &BenchDevmode(), BenchPrinter(),
                                         &oCapabilities);
    oServices.SetDeviceCapabilityLists(&oLists);
    const ValueId oA5(static_cast<Ids>(6437));
    oServices.GetPageSize(oA5);
    for (auto _ : oState)
        benchmark::DoNotOptimize(oServices.GetPageSize(oA5).GetMsId());
}

}  // namespace

BENCHMARK(BM_GetPageSizeLetterQuick);
BENCHMARK(BM_UnorderedMapLookup);
BENCHMARK(BM_FirstMainDictionaryLookup);
BENCHMARK(BM_WarmMainDictionaryLookup);
