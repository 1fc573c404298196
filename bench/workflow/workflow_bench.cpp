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
#include "complugins/appfeatures/applicationfeatureservices.h"
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/featureservicesenums.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "support/testfolder.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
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

/// One merge through the library: false when it failed.
bool MergeThroughLibrary(HANDLE h, ByteBuffer& oBytes, bool fSettings)
{
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    WorkflowObjectWithReusableDataModel oWorkflow;
    if (fSettings)
        oWorkflow.SetDataSourceMaker(DataSourceProviderWithDataSources::DS_LAYOUT,
                                     [] { return std::make_unique<bench::BenchDataSource>(); });
    oWorkflow.SetFeatureManagerMaker(
        [](HANDLE, VDevmode& oDevmode, IPrintCoreHelper*, ApplicationFeatureServicesBase*)
        { return std::make_unique<PrinterFeatureManager>(oDevmode); });
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    oWorkflow.PrepareForMode(2, h, poDevmode, static_cast<DWORD>(oBytes.size()), nullptr);
    return oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(oWorkflow, h, 2, 0,
                                                                         nullptr, true);
}

void BM_MergeThroughLibrary(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    const ByteBuffer oInput = MakeStandInDevmode();
    const int iLoadsBefore = WorkflowObject::GetLibraryLoadCount();
    for (auto _ : oState)
    {
        ByteBuffer oBytes = oInput;
        if (!MergeThroughLibrary(h, oBytes, oState.range(0) != 0))
            oState.SkipWithError("the merge failed");
        benchmark::DoNotOptimize(oBytes.data());
    }
    oState.counters["loads_per_merge"] = benchmark::Counter(
        static_cast<double>(WorkflowObject::GetLibraryLoadCount() - iLoadsBefore) /
        static_cast<double>(oState.iterations()));
}

/// The DEVMODE write of the merge, as the library does it: the DEVMODE
/// feature manager's public fields, then entry 1 (the data model's settings
/// with the device-capabilities name space carried over), through the
/// provider's access to the DEVMODE.
void WriteDevmode(DataModelManager& oModel, DataSourceProviderWithDataSources& oProvider)
{
    oProvider.GetMsFeatureManager()->SetCurrentMsSettingsFromDataModel(oModel.GetFeatureServices(),
                                                                       0, true);
    IWorkflowDevmode* poAccess = *oProvider.GetDevmodeAddress();
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(
        PersistentAttributes::GetDataModelDocPropNameSpaceId(),
        oModel.ExportAttributeBytesRawList(SETTINGS_CURRENT, DEFAULT_SETTINGS_ACTIVE,
                                           FPE_DEVMODE_FEATURES, IOECONTEXT_INCLUSIVE,
                                           IOEFE_INCLUSIVE));
    if (const ByteBuffer* poOld = poAccess->GetPersistedAttributes();
        poOld != nullptr && !poOld->empty())
    {
        AttributeBytesRawList oCaps;
        PersistentAttributes(*poOld, false, nullptr)
            .GetAttributeBytesListForNameSpace(
                PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), oCaps);
        if (!oCaps.IsEmpty())
            oNameSpaces.SetNameSpaceAttributes(
                PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), oCaps);
    }
    poAccess->SetPersistedAttributes(
        PersistentAttributes(oNameSpaces).GetPersistentAttributesState());
    poAccess->WriteBack();
}

/// The same merge without the library: the product data and text resources
/// the library's bind makes, the provider's data sources prepared as the
/// merge prepares them (at its start, then again after the device
/// capabilities and the saved settings), a data model of the same mode
/// populated from the provider's list, the printer's stored settings and
/// entry 1 imported, the two initialisation events, constraint resolution
/// and the two DEVMODE writes.
void MergeDirect(HANDLE h, ByteBuffer& oBytes, bool fSettings)
{
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    // The printer's facts are kept for the preparation, then for the rest,
    // as the two steps of the merge keep them.
    std::optional<PrinterFactsScope> oFacts(std::in_place);
    ProductData oProduct;
    try
    {
        oProduct.Initialize(h, CVString(), ProductData::PrinterModelId, CVString());
    }
    catch (const VelkorException&)
    {
    }
    ProductStringLoader oStrings(oProduct);
    DataSourceProviderWithDataSources oProvider;
    if (fSettings)
        oProvider.SetDataSourceMaker(DataSourceProviderWithDataSources::DS_LAYOUT,
                                     [] { return std::make_unique<bench::BenchDataSource>(); });
    VDevmode& oDevmode = oProvider.GetVDevmode();
    oDevmode.AttachToDevmode(poDevmode, static_cast<DWORD>(oBytes.size()), true);
    ApplicationFeatureServices oServices(&oProduct, &oStrings, poDevmode, h,
                                         oProvider.GetMSDeviceCapabilities());
    oProvider.SetApplicationFeatureServicesPtr(&oServices);
    oProvider.SetMsFeatureManagerObject(std::make_unique<PrinterFeatureManager>(oDevmode));
    oProvider.PrepareDataSources(h, &oServices, oProvider.AskAdvancedPrinting(), &oProduct,
                                 nullptr);
    oFacts.emplace();
    CVString sApplication;
    oDevmode.GetAttributeString(PrivateDevmodeBlock::kApplicationName, sApplication);
    try
    {
        oProvider.CreateSavedSettingsMgr(sApplication, h, 2, false);
    }
    catch (const ExceptionUserFailure&)
    {
    }
    oProvider.InitializeDeviceCapabilities(h, 0, 2, &oProduct);
    oProvider.PrepareDataSources(h, &oServices, oProvider.AskAdvancedPrinting(), &oProduct,
                                 nullptr);

    WorkflowDataSourceList vSources;
    oProvider.GetDataSources(vSources);
    std::vector<DataSource*> vpoSources;
    for (const auto& [iId, poSource] : vSources)
        vpoSources.push_back(poSource);
    DataModelManager oModel(DM_MODE_DOC_AND_DEVICE, CVString(), oStrings, &oServices, false, false);
    oModel.PopulateFromSourceData(vpoSources, true);
    FeatureServices& oFeatures = oModel.GetFeatureServices();
    oFeatures.BeginMassSet();
    // The printer's stored device settings (none on the bench printer:
    // the read is what both sides do).
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    Printer::GetPrinterDataExMandatoryWrapper(
        h, Printer::s_pszPrinterDriverData, u"VPrinterProperties", &dwType, nullptr, 0, &cbNeeded);
    AttributeBytesRawList oList;
    PersistentAttributes(*oDevmode.GetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes),
                         false, nullptr)
        .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oList);
    oModel.ImportAttributeBytesList(
        oList, SOURCE_OF_TRANSLATOR_DATA_SETTINGS, IMPORT_LIST_OF_VALUES_REPLACE, SETTINGS_CURRENT,
        DEFAULT_SETTINGS_ACTIVE, FPE_DEVMODE_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    oProvider.GetMsFeatureManager()->SetCurrentMsPublicAndPrivateDmSettingsInDataModel(oFeatures,
                                                                                       0);
    oFeatures.EndMassSet();
    oModel.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_INITIALIZE)));
    oModel.ProcessEvent(EventNotification(EventId(EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED)));
    oFeatures.NotifyObservers();
    WriteDevmode(oModel, oProvider);
    WriteDevmode(oModel, oProvider);
}

/// Both sides first merge the same DEVMODE once: different results end the
/// benchmark, which would then compare unlike work.
void BM_MergeDirect(benchmark::State& oState)
{
    HANDLE h = BenchPrinter();
    const ByteBuffer oInput = MakeStandInDevmode();
    ByteBuffer oThroughLibrary = oInput;
    ByteBuffer oDirect = oInput;
    if (!MergeThroughLibrary(h, oThroughLibrary, oState.range(0) != 0))
        oState.SkipWithError("the merge through the library failed");
    MergeDirect(h, oDirect, oState.range(0) != 0);
    if (oThroughLibrary == oInput)
        oState.SkipWithError("the merge wrote nothing");
    if (oDirect != oThroughLibrary)
        oState.SkipWithError("the direct merge wrote another DEVMODE");
    for (auto _ : oState)
    {
        ByteBuffer oBytes = oInput;
        MergeDirect(h, oBytes, oState.range(0) != 0);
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
