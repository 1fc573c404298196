// The settings API against its peers:
//   - the supported values of "media-type", the option feature of the
//     vocabulary with the most values, through `GetSupportedKeywordValues`
//     (keyword resolution, protected and support tests, the display strings
//     kept in the string store and the list kept in the block store) against
//     the same display strings read through the session's feature services;
//   - one keyword read and one keyword write ("media-type") through
//     `GetStringOrKeywordValue` and `SetStringOrKeywordValue` against the
//     same read and write through the feature services;
//   - a preferences session opened and its data model loaded (the workflow
//     library, the core driver's helper through its print-ticket provider,
//     the DEVMODE bridge) against a full DEVMODE merge miss through
//     DocumentProperties, the stand-in core driver and the workflow library.
#include "common/benchprinter.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "complugins/velkorui/velkorprintdriverapioffer_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "environment/printer.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

constexpr int kMediaType = 175;

/// Every value of the vocabulary that belongs to "media-type".
std::vector<int> MediaTypes()
{
    std::vector<int> vi;
    const FeatureId oFeature(static_cast<tagFeatureEnum>(kMediaType));
    for (int i = 5002; i < 20000; ++i)
        if (ValueId::DoesValueIdExist(static_cast<tagValueEnum>(i)) &&
            ValueId(static_cast<tagValueEnum>(i)).IsAssociatedWithThisFeature(oFeature))
            vi.push_back(i);
    return vi;
}

/// Seeds the printer "Bench" once, in a machine root of its own.
void SeedOnce()
{
    static const bool s_fSeeded = []
    {
        bench::SeedBenchRoot("settingsapibench", R"([driver "Bench"]
"Driver"="qdrender.dll"
"Data File"="x.gpd"
"Configuration File"="unidrvui.dll"
"Dependent Files"="qdui.dll;qdstepa.dll"
[port "Local Port" "BENCH:"]
[printer "Bench"]
"Driver"="Bench"
"Port"="BENCH:"
[printerdata "Bench" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000001
"vInstallCompleted"="yes"
)");
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        return true;
    }();
    (void)s_fSeeded;
}

/// Programs of the driver package open sessions in their own process.
void SetApplicationContext()
{
    platform::PrintExecutionData o;
    o.dwContext = platform::PRINT_EXECUTION_CONTEXT_APPLICATION;
    platform::SetPrintExecutionData(o);
}

/// A preferences session, its data model loaded, on a printer offering every
/// media type; made for each run and released after it.
class SessionFixture : public benchmark::Fixture
{
public:
    void SetUp(const benchmark::State&) override
    {
        SeedOnce();
        SetApplicationContext();
        settingsapitest::PrinterOffer oOffer;
        oOffer.voOptions.push_back({u"media-type", MediaTypes(), 0});
        void* pvFactory = nullptr;
        OemDllGetClassObject(CLSID_VelkorPrintDriverApi, IID_IClassFactory, &pvFactory);
        auto* poFactory = static_cast<IClassFactory*>(pvFactory);
        void* pv = nullptr;
        poFactory->CreateInstance(nullptr, IID_IVelkorDriverSettingsHelper, &pv);
        poFactory->Release();
        m_po = dynamic_cast<VelkorPrintDriverApiHandler*>(
            static_cast<IVelkorDriverSettingsHelper*>(pv));
        m_po->GetWorkflowObject().SetFeatureManagerMaker(
            [oOffer](HANDLE, VDevmode&, IPrintCoreHelper*, ApplicationFeatureServicesBase*)
            {
                return std::unique_ptr<IWorkflowFeatureManager>(
                    std::make_unique<settingsapitest::OfferFeatureManager>(oOffer));
            });
        m_po->CreatePrintingPreferencesSessionObject(VelkorPrintDriverApiHandler::kNormalCallerA,
                                                     u"Bench");
        m_po->GetFeatureServices(m_poServices);
    }
    void TearDown(const benchmark::State&) override
    {
        m_poServices = nullptr;
        m_po->Release();
        m_po = nullptr;
    }

protected:
    VelkorPrintDriverApiHandler* m_po = nullptr;
    FeatureServices* m_poServices = nullptr;
};

BENCHMARK_F(SessionFixture, SettingsApiMediaTypeValues)(benchmark::State& oState)
{
    DWORD dwCount = 0;
    for (auto _ : oState)
    {
        const WCHAR* const* ppsz = nullptr;
        m_po->GetSupportedKeywordValues(u"media-type", &ppsz, &dwCount);
        benchmark::DoNotOptimize(ppsz);
    }
    oState.counters["values"] = static_cast<double>(dwCount);
}

BENCHMARK_F(SessionFixture, FeatureServicesMediaTypeValues)(benchmark::State& oState)
{
    const FeatureIdWithContext oPath(FeatureId(static_cast<tagFeatureEnum>(kMediaType)));
    std::size_t uCount = 0;
    for (auto _ : oState)
    {
        std::unique_ptr<const OptionCapability> po =
            m_poServices->GetOptionFeature(oPath)->GetOptionCapabilities();
        std::vector<CVString> vs;
        for (int i = 0; i < po->GetNumberOfValues(); ++i)
            vs.push_back(
                po->GetOptionWithState(static_cast<unsigned int>(i)).GetOptionDisplayString());
        uCount = vs.size();
        benchmark::DoNotOptimize(vs.data());
    }
    oState.counters["values"] = static_cast<double>(uCount);
}

/// Two media types, written in turn so that every write changes the value.
std::vector<CVString> TwoMediaTypeWords()
{
    const std::vector<int> vi = MediaTypes();
    return {ValueId(static_cast<tagValueEnum>(vi.at(0))).GetAsCpssString(),
            ValueId(static_cast<tagValueEnum>(vi.at(1))).GetAsCpssString()};
}

BENCHMARK_F(SessionFixture, SettingsApiGetKeyword)(benchmark::State& oState)
{
    for (auto _ : oState)
    {
        const WCHAR* psz = nullptr;
        BYTE bSpecified = 0;
        m_po->GetStringOrKeywordValue(u"media-type", &psz, &bSpecified);
        benchmark::DoNotOptimize(psz);
    }
}

BENCHMARK_F(SessionFixture, FeatureServicesGetKeyword)(benchmark::State& oState)
{
    const FeatureIdWithContext oPath(FeatureId(static_cast<tagFeatureEnum>(kMediaType)));
    for (auto _ : oState)
    {
        ValueId oValue;
        m_poServices->GetOptionFeature(oPath)->GetValue(oValue,
                                                        FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        CVString s = oValue.GetAsCpssString();
        benchmark::DoNotOptimize(s.GetString());
    }
}

BENCHMARK_F(SessionFixture, SettingsApiSetKeyword)(benchmark::State& oState)
{
    const std::vector<CVString> vsWords = TwoMediaTypeWords();
    std::size_t i = 0;
    for (auto _ : oState)
        benchmark::DoNotOptimize(
            m_po->SetStringOrKeywordValue(u"media-type", vsWords[i++ % 2].GetString()));
}

BENCHMARK_F(SessionFixture, FeatureServicesSetKeyword)(benchmark::State& oState)
{
    const std::vector<CVString> vsWords = TwoMediaTypeWords();
    const FeatureId oFeature(static_cast<tagFeatureEnum>(kMediaType));
    const FeatureIdWithContext oPath(oFeature);
    std::size_t i = 0;
    for (auto _ : oState)
    {
        std::unique_ptr<OptionFeatureRef> poFeature = m_poServices->GetOptionFeature(oPath);
        const ValueId oValue = ValueId::GetValueIdForStringValue(oFeature, vsWords[i++ % 2]);
        std::unique_ptr<const OptionCapability> poCapability = poFeature->GetOptionCapabilities();
        if (poCapability && poCapability->ValueIsSupported(oValue))
            poFeature->SetValue(oValue, true, false);
    }
}

/// A preferences session opened and its data model loaded through the
/// workflow library, then released.
void BM_SettingsApiOpenSessionAndLoad(benchmark::State& oState)
{
    SeedOnce();
    SetApplicationContext();
    for (auto _ : oState)
    {
        void* pvFactory = nullptr;
        OemDllGetClassObject(CLSID_VelkorPrintDriverApi, IID_IClassFactory, &pvFactory);
        auto* poFactory = static_cast<IClassFactory*>(pvFactory);
        void* pv = nullptr;
        poFactory->CreateInstance(nullptr, IID_IVelkorDriverSettingsHelper, &pv);
        poFactory->Release();
        auto* po = dynamic_cast<VelkorPrintDriverApiHandler*>(
            static_cast<IVelkorDriverSettingsHelper*>(pv));
        po->CreatePrintingPreferencesSessionObject(VelkorPrintDriverApiHandler::kNormalCallerA,
                                                   u"Bench");
        FeatureServices* poServices = nullptr;
        benchmark::DoNotOptimize(po->GetFeatureServices(poServices));
        po->Release();
    }
}

/// The printer's default DEVMODE merged with every cache made stale first,
/// so that the data model is built through the workflow library.
void BM_FullMergeMissThroughDocumentProperties(benchmark::State& oState)
{
    SeedOnce();
    SetApplicationContext();
    HANDLE h = nullptr;
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    platform::OpenPrinter(u"Bench", &h, &oDefaults);
    const LONG l = platform::DocumentProperties(h, nullptr, nullptr, 0, nullptr, 0, 0);
    std::vector<BYTE> vbIn(static_cast<std::size_t>(l > 0 ? l : 0));
    platform::DocumentProperties(h, nullptr, reinterpret_cast<DEVMODEW*>(vbIn.data()),
                                 static_cast<DWORD>(vbIn.size()), nullptr, 0,
                                 platform::DM_OUT_BUFFER);
    std::vector<BYTE> vbOut(vbIn.size());
    for (auto _ : oState)
    {
        oState.PauseTiming();
        Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(h);
        oState.ResumeTiming();
        benchmark::DoNotOptimize(platform::DocumentProperties(
            h, nullptr, reinterpret_cast<DEVMODEW*>(vbOut.data()), static_cast<DWORD>(vbOut.size()),
            reinterpret_cast<DEVMODEW*>(vbIn.data()), static_cast<DWORD>(vbIn.size()),
            platform::DM_IN_BUFFER | platform::DM_OUT_BUFFER));
    }
    platform::ClosePrinter(h);
}

BENCHMARK(BM_SettingsApiOpenSessionAndLoad)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FullMergeMissThroughDocumentProperties)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
