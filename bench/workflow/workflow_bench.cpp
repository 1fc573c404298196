// A full DEVMODE merge miss through the loaded workflow library (bind,
// population, the entry-1 import, constraint resolution, the DEVMODE write
// and the release) against the same population, import and write done
// directly through DataModelManager in this program, in the same data-model
// mode (a workflow type 2 printer builds the document and device model). The counter
// "loads_per_merge" counts the library loads of each merge. The argument is
// 0 for the small printer alone, 300 when a further data source supports
// about 300 settings of the vocabulary with their defaults.
#include "../common/benchsettings.h"
#include "common/benchprinter.h"
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/featureservicesenums.h"
#include "environment/productdata.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "support/testfolder.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace workflowmergetest;

constexpr const char* kFixture = R"([driver "Bench Flow"]
"Driver"="qdui.dll"
"Data File"="flow.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll;qdstepb.dll"
[port "Local Port" "BENCH:"]
[printer "Bench"]
"Driver"="Bench Flow"
"Port"="BENCH:"
[printerdata "Bench" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000002
)";

/// The bench printer in a machine root of its own, opened once.
HANDLE BenchPrinter()
{
    static HANDLE s_hPrinter = []
    {
        bench::SeedBenchRoot("workflowbench", kFixture);
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        HANDLE h = nullptr;
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        platform::OpenPrinter(u"Bench", &h, &oDefaults);
        return h;
    }();
    return s_hPrinter;
}

void BM_MergeThroughLibrary(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    const ByteBuffer oInput = MakeStandInDevmode();
    const int iLoadsBefore = WorkflowObject::GetLibraryLoadCount();
    for (auto _ : oState)
    {
        ByteBuffer oBytes = oInput;
        auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
        WorkflowObjectWithReusableDataModel oWorkflow;
        if (oState.range(0) != 0)
            oWorkflow.SetDataSourceMaker(DataSourceProviderWithDataSources::DS_LAYOUT,
                                         [] { return std::make_unique<bench::BenchDataSource>(); });
        oWorkflow.SetFeatureManagerMaker(
            [](HANDLE, VDevmode& oDevmode, IPrintCoreHelper*, ApplicationFeatureServicesBase*)
            { return std::make_unique<PrinterFeatureManager>(oDevmode); });
        WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
        oWorkflow.PrepareForMode(2, h, poDevmode, static_cast<DWORD>(oBytes.size()), nullptr);
        if (!oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(oWorkflow, h, 2, 0,
                                                                           nullptr, true))
            oState.SkipWithError("the merge failed");
        benchmark::DoNotOptimize(oBytes.data());
    }
    oState.counters["loads_per_merge"] = benchmark::Counter(
        static_cast<double>(WorkflowObject::GetLibraryLoadCount() - iLoadsBefore) /
        static_cast<double>(oState.iterations()));
}

void BM_MergeDirect(benchmark::State& oState)
{
    BenchPrinter();
    const ByteBuffer oInput = MakeStandInDevmode();
    ProductData oProduct;
    ProductStringLoader oStrings(oProduct);
    for (auto _ : oState)
    {
        ByteBuffer oBytes = oInput;
        VDevmode oDevmode(reinterpret_cast<DEVMODEW*>(oBytes.data()),
                          static_cast<DWORD>(oBytes.size()), true);
        PrinterFeatureManager oManager(oDevmode);
        DataModelManager oModel(DM_MODE_DOC_AND_DEVICE, CVString(), oStrings, nullptr, false,
                                false);
        bench::BenchDataSource oSettings;
        std::vector<DataSource*> vpoSources{&oManager};
        if (oState.range(0) != 0)
            vpoSources.push_back(&oSettings);
        oModel.PopulateFromSourceData(vpoSources, true);
        FeatureServices& oFeatures = oModel.GetFeatureServices();
        oFeatures.BeginMassSet();
        AttributeBytesRawList oList;
        PersistentAttributes(*oDevmode.GetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes),
                             false, nullptr)
            .GetAttributeBytesListForNameSpace(
                PersistentAttributes::GetDataModelDocPropNameSpaceId(), oList);
        oModel.ImportAttributeBytesList(oList, SOURCE_OF_TRANSLATOR_DATA_SETTINGS,
                                        IMPORT_LIST_OF_VALUES_REPLACE, SETTINGS_CURRENT,
                                        DEFAULT_SETTINGS_ACTIVE, FPE_DEVMODE_FEATURES,
                                        IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        oManager.SetCurrentMsPublicAndPrivateDmSettingsInDataModel(oFeatures, 0);
        oFeatures.EndMassSet();
        oModel.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_INITIALIZE)));
        oModel.ProcessEvent(EventNotification(EventId(EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED)));
        oFeatures.NotifyObservers();
        oManager.SetCurrentMsSettingsFromDataModel(oFeatures, 0, true);
        AttributeBytesNameSpaces oNameSpaces;
        oNameSpaces.SetNameSpaceAttributes(
            PersistentAttributes::GetDataModelDocPropNameSpaceId(),
            oModel.ExportAttributeBytesRawList(SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE,
                                               FPE_DEVMODE_FEATURES, IOECONTEXT_INCLUSIVE,
                                               IOEFE_INCLUSIVE));
        oDevmode.SetAttributeBytes(
            PrivateDevmodeBlock::kPersistedAttributes,
            PersistentAttributes(oNameSpaces).GetPersistentAttributesState());
        oDevmode.EncodePropertyBag();
        benchmark::DoNotOptimize(oBytes.data());
    }
}

/// The bind alone: the text resources prepared for the printer, the library
/// loaded by path and its object bound (product data for the printer), then
/// released and unloaded.
void BM_BindAndRelease(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    for (auto _ : oState)
    {
        WorkflowObject oWorkflow(h);
        benchmark::DoNotOptimize(oWorkflow.IsBound());
    }
}

BENCHMARK(BM_MergeThroughLibrary)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeDirect)->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindAndRelease)->Unit(benchmark::kMillisecond);

}  // namespace
