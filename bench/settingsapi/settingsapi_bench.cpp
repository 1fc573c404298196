// The supported values of "media-type", the option feature of the
// vocabulary with the most values, through the settings API's
// `GetSupportedKeywordValues` (keyword resolution, protected and support
// tests, the display strings kept in the string store and the list kept in
// the block store) against the same display strings read through the
// session's feature services directly.
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "complugins/velkorui/velkorprintdriverapioffer_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "platform/modules/moduleloader.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/printsystemseed.h"
#include "support/testfolder.h"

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
        const std::string sRoot = testfolder::FreshFolder("settingsapibench").string();
        setenv("QD_MACHINE_ROOT", sRoot.c_str(), 1);
        platform::IRegistryStore::ReopenForTesting();
        std::string sError;
        platform::SeedPrintSystem(R"([driver "Bench"]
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
)",
                                  sError);
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        return true;
    }();
    (void)s_fSeeded;
}

/// A preferences session, its data model loaded, on a printer offering every
/// media type; made for each run and released after it.
class SessionFixture : public benchmark::Fixture
{
public:
    void SetUp(const benchmark::State&) override
    {
        SeedOnce();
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

}  // namespace
