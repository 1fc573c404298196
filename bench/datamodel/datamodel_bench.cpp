// The data model against its bare parts, over about 300 settings of the
// compiled-in vocabulary (integers, flags and texts at the top level):
// - population from a data source against the same writes into bare stores
//   plus one assignment of the defaults to the current settings;
// - the export of the saved state against libcups' ippWrite of the same
//   attributes, and the read-only model made from it against ippRead;
// - the assignment of a full store against a deep copy of its root list.
#include "../common/ippmemoryio.h"
#include "common/benchsettings.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/handlers/featurehandlers.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/attributetranslator.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace DataModelIds;
using namespace bench;

namespace
{

// The product data has to be declared first, because the string loader is constructed from it.
struct Environment
{
    ProductData oProduct;
    ProductStringLoader oStrings{oProduct};
};

// Built at the first call and kept to the end of the program, so all models share one string
// loader and only the first caller pays for loading it.
Environment& Env()
{
    static Environment s_o;
    return s_o;
}

// Gives each caller a model of its own, filled from the benchmark's source. The source is a local
// object and is gone on return, so population has to take over everything the model needs.
std::unique_ptr<DataModelManager> PopulatedModel()
{
    auto po = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), Env().oStrings,
                                                 nullptr, false, false);
    BenchDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    po->PopulateFromSourceData(vpoSources, false);
    return po;
}

// A context with null for every collaborator, so a store made from it works without a model around
// it. The instance is the only thing that differs between the bare stores.
SettingsContext BareContext(SettingsEnum eInstance)
{
    return SettingsContext(eInstance, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           true, IOECONTEXT_INCLUSIVE, DEFAULT_SETTINGS_ACTIVE);
}

void BM_Population(benchmark::State& oState)
{
    for (auto _ : oState)
    {
        // The model is destroyed at the end of each pass, so the time covers construction,
        // population and destruction. The bare stores below are also created and destroyed inside
        // their loop, which keeps the two comparable.
        std::unique_ptr<DataModelManager> po = PopulatedModel();
        benchmark::DoNotOptimize(po.get());
    }
    oState.counters["settings"] = static_cast<double>(Settings300().size());
}
BENCHMARK(BM_Population)->Unit(benchmark::kMicrosecond);

void BM_BareStoresAndOneAssignment(benchmark::State& oState)
{
    const FeatureIdList oSupported = SupportedList();
    // Prepared outside the loop, since turning the settings into feature ids is not part of what a
    // store costs.
    std::vector<FeatureId> voSupported;
    for (const Setting& o : Settings300())
        voSupported.emplace_back(o.eFeature);
    for (auto _ : oState)
    {
        Settings oCapabilities(BareContext(SETTINGS_CAPABILITIES));
        oCapabilities.AddToListOfFeatures(*CapabilitiesManager::MakeListOfFeaturesCapabilityId(
                                              FeatureIdWithContext(), CAPTYPE_SUPPORTED_FEATURES),
                                          voSupported);
        Settings oDefaults(BareContext(SETTINGS_DEFAULT));
        // The values are written once, into the defaults only. The current settings receive them
        // through the assignment below, which is the cheapest way to end up with two filled
        // stores.
        WriteValues(oDefaults);
        Settings oCurrent(BareContext(SETTINGS_CURRENT));
        oCurrent = oDefaults;
        benchmark::DoNotOptimize(&oCurrent);
    }
}
BENCHMARK(BM_BareStoresAndOneAssignment)->Unit(benchmark::kMicrosecond);

/// The settings as IPP job attributes of the equivalent tags, once for each
/// of the stores the saved state holds values in (capabilities' list,
/// standard defaults, current settings).
ipp_t* MakeIpp()
{
    // The caller owns the message and has to release it with ippDelete.
    ipp_t* poIpp = ippNew();
    const std::vector<Setting>& vo = Settings300();
    // Two rounds for the two stores with values; the capabilities' list follows after the loops as
    // a single attribute. For 300 settings that makes 600 value attributes and one list. The round
    // number in the name keeps the two sets apart.
    for (int iStore = 0; iStore < 2; ++iStore)
    {
        for (std::size_t i = 0; i < vo.size(); ++i)
        {
            const std::string sName =
                "vdrv-" + std::to_string(iStore) + "-setting-" + std::to_string(vo[i].eFeature);
            switch (vo[i].eKind)
            {
                case AVTE_INTEGER:
                    // The values follow from the position: the setting at index 3 gets 21 if it is
                    // an integer, and false if it is a flag, since only even positions are true.
                    ippAddInteger(poIpp, IPP_TAG_JOB, IPP_TAG_INTEGER, sName.c_str(),
                                  static_cast<int>(i * 7));
                    break;
                case AVTE_BOOLEAN:
                    ippAddBoolean(poIpp, IPP_TAG_JOB, sName.c_str(), i % 2 == 0);
                    break;
                // Every kind other than integer and boolean is written as text. The UTF-8 string
                // is a temporary, which is enough because libcups makes its own copy during the
                // call.
                default:
                    ippAddString(poIpp, IPP_TAG_JOB, IPP_TAG_TEXT, sName.c_str(), nullptr,
                                 TextOf(i).ToUtf8().c_str());
                    break;
            }
        }
    }
    std::vector<int> viSupported;
    for (const Setting& o : vo)
        viSupported.push_back(o.eFeature);
    ippAddIntegers(poIpp, IPP_TAG_PRINTER, IPP_TAG_ENUM, "vdrv-supported",
                   static_cast<int>(viSupported.size()), viSupported.data());
    return poIpp;
}

void BM_StateExport(benchmark::State& oState)
{
    std::unique_ptr<DataModelManager> poModel = PopulatedModel();
    ByteBuffer oBytes;
    for (auto _ : oState)
    {
        // Starts every pass with an empty buffer, so the byte counter after the loop gives the
        // size of one export and not a sum over the passes.
        oBytes.clear();
        poModel->ExportDataModelState(oBytes, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                                      IOEFE_INCLUSIVE);
        benchmark::DoNotOptimize(oBytes.data());
    }
    oState.counters["bytes"] = static_cast<double>(oBytes.size());
}
BENCHMARK(BM_StateExport)->Unit(benchmark::kMicrosecond);

void BM_IppWrite(benchmark::State& oState)
{
    ipp_t* poIpp = MakeIpp();
    ippbench::MemoryBuffer oBuffer;
    // Reserved ahead so that a message of up to 32 KiB does not make the buffer grow in the timed
    // part.
    oBuffer.vBytes.reserve(32768);
    for (auto _ : oState)
    {
        ippbench::WriteIpp(poIpp, oBuffer);
        benchmark::DoNotOptimize(oBuffer.vBytes.data());
    }
    oState.counters["bytes"] = static_cast<double>(oBuffer.vBytes.size());
    ippDelete(poIpp);
}
BENCHMARK(BM_IppWrite)->Unit(benchmark::kMicrosecond);

void BM_ReadOnlyModelFromState(benchmark::State& oState)
{
    ByteBuffer oBytes;
    // The exporting model is a temporary and is gone after this statement, so the loop works from
    // the bytes alone. Writing and reading use the same feature and context arguments; keep them
    // equal when changing one.
    PopulatedModel()->ExportDataModelState(oBytes, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                                           IOEFE_INCLUSIVE);
    for (auto _ : oState)
    {
        std::unique_ptr<DataModelManager> po =
            DataModelManager::CreateReadOnlyDataModelFromStateData(
                oBytes, DM_MODE_DOCUMENT, CVString(), Env().oStrings, nullptr,
                E_INTERNAL_DATA_CURRENT_VERSION, FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE,
                IOEFE_INCLUSIVE);
        benchmark::DoNotOptimize(po.get());
    }
}
BENCHMARK(BM_ReadOnlyModelFromState)->Unit(benchmark::kMicrosecond);

void BM_IppRead(benchmark::State& oState)
{
    ipp_t* poSource = MakeIpp();
    ippbench::MemoryBuffer oBuffer;
    ippbench::WriteIpp(poSource, oBuffer);
    // Only the written bytes are needed from here on, so the source message is released before
    // timing starts.
    ippDelete(poSource);
    for (auto _ : oState)
    {
        ipp_t* poIpp = ippbench::ReadIpp(oBuffer);
        benchmark::DoNotOptimize(poIpp);
        // Releasing the message is timed on purpose of symmetry: the read-only model above is also
        // destroyed within each pass.
        ippDelete(poIpp);
    }
}
BENCHMARK(BM_IppRead)->Unit(benchmark::kMicrosecond);

void BM_Assignment(benchmark::State& oState)
{
    std::unique_ptr<DataModelManager> poModel = PopulatedModel();
    const Settings& oCurrent = poModel->GetCurrentSettingsRef();
    // Copied from the current settings first, so every timed assignment replaces the content of a
    // full store. Starting from an empty one would make the first pass differ from the others.
    Settings oTarget(oCurrent);
    for (auto _ : oState)
    {
        oTarget = oCurrent;
        benchmark::DoNotOptimize(&oTarget);
    }
}
BENCHMARK(BM_Assignment)->Unit(benchmark::kMicrosecond);

void BM_DeepCloneOfTheRootList(benchmark::State& oState)
{
    std::unique_ptr<DataModelManager> poModel = PopulatedModel();
    // A reference into the model's current settings, so the model has to stay alive through the
    // loop.
    const ListOfAttributes& oRoot = poModel->GetCurrentSettingsRef().GetRootListOfAttributes();
    for (auto _ : oState)
    {
        // Each copy is freed at the end of its pass, so the figure holds the allocation and the
        // release of the whole list. The assignment above is measured against this.
        std::unique_ptr<AttributeValue> po = oRoot.Clone();
        benchmark::DoNotOptimize(po.get());
    }
}
BENCHMARK(BM_DeepCloneOfTheRootList)->Unit(benchmark::kMicrosecond);

}  // namespace
