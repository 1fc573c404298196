// The paper list of a print dialog: the count call and the fill call of
// DC_PAPERS for 374 papers answered from the registry cache, by a fresh
// handler (cold: the set-up and the registry read included) and by one that
// holds the group (warm), against libcups opening a PPD that lists the same
// 374 page sizes and walking its sizes. And the paper group built from a
// populated data model of 256 page-size values, with the registry operations
// of one build as a counter.
#include "common/benchppd.h"
#include "common/benchprinter.h"
#include "complugins/devcaps/devicecapabilitygroups_testsupport.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/printsystemseed.h"
#include "support/testfolder.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <benchmark/benchmark.h>
#include <cups/ppd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The PPD API is the peer measured here, deprecated or not.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{

using namespace devcapstest;
using namespace DataModelIds;

// Used for the cached group, for the check of the answer and for the PPD, so both sides of the
// comparison list the same number of papers.
constexpr int kPapers = 374;

/// The printer "Office" in a machine root of its own with 374 papers in its
/// cache, opened once.
HANDLE BenchPrinter()
{
    // The lambda runs once, at the first call, so all benchmarks share the printer and its cache,
    // and a filtered run that starts with any of them still finds both.
    static HANDLE s_hPrinter = []
    {
        Printer& oPrinter = bench::OfficePrinter("devcapsbench");
        HANDLE h = oPrinter.GetPrinterHandle();
        PrintDriver::SetInstallationState(h, PrintDriver::INSTALLATION_COMPLETED);
        MSDeviceCapabilities oWriter;
        oWriter.Initialize(h, nullptr, false, false, 0, 0, false);
        // The group is handed over to the writer, which owns the buffer from here on.
        oWriter.SetGroupBuffer(DCG_PAPERS, std::make_unique<ByteBuffer>(MakeManyPapers(kPapers)));
        // Without this step the papers would exist only in oWriter, which is destroyed when the
        // lambda returns. Written out, they can be read by the handlers that the benchmarks create
        // later.
        oWriter.WriteChangedCaches();
        return h;
    }();
    return s_hPrinter;
}

/// The count call, then the fill call into a buffer of that many slots.
void CountAndFill(MSDeviceCapabilities& o, HANDLE h, std::vector<WORD>& vw,
                  benchmark::State& oState)
{
    // The usual two steps of a caller: with a null output the handler reports just the count, then
    // the buffer is sized and filled. DC_PAPERS yields one WORD for each paper, so 374 papers make
    // 748 bytes, and that byte size goes with the fill call.
    DWORD dwCount = 0;
    o.DeviceCapabilitiesHandler(nullptr, h, u"Office", DC_PAPERS, nullptr, nullptr, nullptr,
                                devcaps::kNoCount, &dwCount);
    vw.resize(dwCount);
    DWORD dwFilled = 0;
    o.DeviceCapabilitiesHandler(nullptr, h, u"Office", DC_PAPERS, vw.data(), nullptr, nullptr,
                                devcaps::kNoCount, &dwFilled,
                                static_cast<DWORD>(vw.size() * sizeof(WORD)));
    // Checked on every call, because a handler that fell back to another source or returned a
    // short list would be timed for different work.
    if (dwFilled != kPapers)
        oState.SkipWithError("the cache did not answer 374 papers");
    benchmark::DoNotOptimize(vw.data());
}

void BM_PapersFromCacheCold(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    std::vector<WORD> vw;
    for (auto _ : oState)
    {
        // A new handler in each pass holds no group yet, so set-up, the registry read and
        // destruction are all part of the time. The buffer vw stays outside and keeps its size
        // after the first pass.
        MSDeviceCapabilities o;
        o.Initialize(h, nullptr, false, false, 0, 0, true);
        CountAndFill(o, h, vw, oState);
    }
}

void BM_PapersFromCacheWarm(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    MSDeviceCapabilities o;
    o.Initialize(h, nullptr, false, false, 0, 0, true);
    std::vector<WORD> vw;
    // An untimed call first: it makes the handler load the group and gives vw its final size, so
    // the loop measures answers from memory only.
    CountAndFill(o, h, vw, oState);
    for (auto _ : oState)
        CountAndFill(o, h, vw, oState);
}

/// A PPD whose PageSize option lists 374 sizes, with their regions,
/// imageable areas and paper dimensions.
const std::string& PpdPath()
{
    static const std::string s_sPath = []
    {
        // A filtered run can get here without BenchPrinter having been called, so the root is
        // taken care of before the folder is created.
        bench::UseOwnMachineRootUnlessSet();
        const std::string sPath =
            (testfolder::FreshFolder("devcapsbenchppd") / "bench.ppd").string();
        std::vector<bench::PpdSize> voSizes;
        // Names and dimensions all differ: S0 is 200 by 400 and S373 is 573 by 773. Equal names
        // could be merged and change the number of sizes.
        for (int i = 0; i < kPapers; ++i)
            voSizes.push_back({"S" + std::to_string(i), 200 + i, 400 + i});
        // The stream is closed when the lambda ends, so the file is complete on disk before anyone
        // receives the path.
        std::ofstream o(sPath);
        bench::WritePpd(o, voSizes);
        return sPath;
    }();
    return s_sPath;
}

void BM_CupsPpdOpenAndWalkSizes(benchmark::State& oState)
{
    const std::string& sPath = PpdPath();
    for (auto _ : oState)
    {
        ppd_file_t* po = ppdOpenFile(sPath.c_str());
        // The null test has to come first, as ppdOpenFile returns null when it cannot open or
        // parse the file.
        if (po == nullptr || po->num_sizes != kPapers)
        {
            oState.SkipWithError("the PPD did not list 374 sizes");
            break;
        }
        // The sum makes the walk read both dimensions of every size, and handing it to
        // DoNotOptimize keeps the compiler from dropping the loop.
        float fSum = 0;
        for (int i = 0; i < po->num_sizes; ++i)
            fSum += po->sizes[i].width + po->sizes[i].length;
        benchmark::DoNotOptimize(fSum);
        // Closing belongs to the timed work, as the destruction of the handler does in the cold
        // case.
        ppdClose(po);
    }
}

/// The page-size capability of a printer with 256 page-size values: the
/// built-in sizes of the dictionary, then forms.
class PaperCapabilities final : public DataSource
{
public:
    explicit PaperCapabilities(std::vector<ValueId> voSizes) : m_voSizes(std::move(voSizes)) {}
    // Goes from the top level down: a feature list for the empty context, one for a path of one
    // feature, one for a path of two, and finally the page sizes as options at a path of three. A
    // new level needs its own list at the path above it.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        // Takes plain ints and casts them back, so that numbers and enumerators can be used alike.
        auto List = [](std::initializer_list<int> ai)
        {
            FeatureIdList o;
            for (int i : ai)
                o.AddFeature(FeatureId(static_cast<tagFeatureEnum>(i)));
            return o;
        };
        // The order of the arguments is the order of nesting, outermost feature first.
        auto Path = [](std::initializer_list<int> ai)
        {
            FeatureIdWithContext o;
            for (int i : ai)
                o.PushSetting(FeatureId(static_cast<tagFeatureEnum>(i)));
            return o;
        };
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), List({477}), true);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_VDRV_EFFECTIVE_COL}), List({210}),
                                                   true);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_VDRV_EFFECTIVE_COL, FEAT_MEDIA_COL}),
                                                   List({168}), true);
        oCaps.AddOptionsCapability(
            Path({FEAT_VDRV_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_VDRV_MEDIA_SIZE_OPTION}), m_voSizes,
            true);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    std::vector<ValueId> m_voSizes;
};

void BM_BuildPaperGroup(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    ProductData oProduct;
    ProductStringLoader oStrings(oProduct);
    TestApplicationFeatureServices oApp(&oProduct);
    std::vector<ValueId> voSizes;
    // Tries the ids from 5,000 to 19,999 and keeps those the dictionary knows, stopping as soon as
    // 256 are found.
    for (std::int32_t i = 5000; voSizes.size() < 256 && i < 20000; ++i)
        if (oApp.Exists(ValueId(static_cast<tagValueEnum>(i))))
            voSizes.emplace_back(static_cast<tagValueEnum>(i));
    // Fills what is missing up to 256 with forms and does nothing if the dictionary had enough.
    // Each form differs in width, number and name: for k = 2 it is 102 by 400 mm, 302 and "Form
    // 2".
    for (int k = 0; voSizes.size() < 256; ++k)
    {
        CVString sName = CVString::Format(u"Form %d", k);
        voSizes.push_back(oApp.AddNewMsForm(Dimension(100.0 + k, Dimension::UNITS_MILLIMETERS),
                                            Dimension(400.0, Dimension::UNITS_MILLIMETERS),
                                            ValueId(VAL_DRV_UNITS_MILLIMETERS), false, 300 + k,
                                            sName)
                              .GetValueId());
    }
    PaperCapabilities oSource(voSizes);
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(h, nullptr, false, false, 0, 0, true);
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(u"/data"), oStrings, &oApp, false, false);
    // The handler is itself a data source and takes part in the population, after the source of
    // the capabilities. The list holds bare pointers, so both objects stay in this scope.
    std::vector<DataSource*> vpo{&oSource, &oHandler};
    oModel.PopulateFromSourceData(vpo, true);
    // Wraps the default store and is installed only after the population, so the counts cover the
    // rebuilds in the loop and none of the set-up.
    platform::FaultInjectingRegistryStore oCounting(platform::IRegistryStore::Default());
    platform::IRegistryStore::SetForTesting(&oCounting);
    for (auto _ : oState)
    {
        oHandler.RebuildCapabilityGroups(DCB_PAPERS);
        if (oHandler.GetGroupBuffer(DCG_PAPERS) == nullptr)
            oState.SkipWithError("no paper group");
    }
    // Adds up the calls of every kind of operation; the enumerator Count marks the end of the
    // range.
    int nCalls = 0;
    for (int i = 0;
         i < static_cast<int>(platform::FaultInjectingRegistryStore::OperationEnum::Count); ++i)
        nCalls += oCounting.GetCallCount(
            static_cast<platform::FaultInjectingRegistryStore::OperationEnum>(i));
    // Has to happen before the function returns, since oCounting is a local object and the
    // installed pointer would outlive it.
    platform::IRegistryStore::SetForTesting(nullptr);
    // The total covers all passes, so it is divided by their number: 200 calls in 50 passes are
    // reported as 4.
    oState.counters["registry_ops"] =
        benchmark::Counter(static_cast<double>(nCalls) / static_cast<double>(oState.iterations()));
    oState.counters["entries"] = static_cast<double>(
        devcaps::GetStoredGroupCount(DCG_PAPERS, *oHandler.GetGroupBuffer(DCG_PAPERS)));
}

// No unit is set for these four, so the library reports them in nanoseconds, its default.
BENCHMARK(BM_PapersFromCacheCold);
BENCHMARK(BM_PapersFromCacheWarm);
BENCHMARK(BM_CupsPpdOpenAndWalkSizes);
BENCHMARK(BM_BuildPaperGroup);

}  // namespace
