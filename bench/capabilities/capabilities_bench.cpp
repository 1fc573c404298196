// The capabilities document of a printer with every capability of the
// vocabulary that the printer's document carries: its import with the full population, against
// libxml2 reading the same bytes and walking every node; and the full
// population alone, against a deep copy of the same capabilities store.
#include "common/xmlparseoptions.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/translators/capabilitiestransformer.h"
#include "datamodel/translators/vcaptranslator_testsupport.h"
#include "utilities/utilitiesdll/dimension.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <map>
#include <string>
#include <vector>

using namespace vcaptest;

namespace
{

/// A printer that supports every plain feature of the vocabulary at the job
/// level, with its ranges, up to three of its values, its supported
/// characters and its is-supported capability.
class FullPrinterSource final : public DataSource
{
public:
    // Works in two passes. The vocabulary links values to their features, so the first pass turns
    // that round into a list of values per feature; the second goes through the features and adds
    // the capabilities each one's types call for, drawing on those lists.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        std::map<tagFeatureEnum, std::vector<ValueId>> oValues;
        // Tries every number in the range and skips those that name no value. As the numbers rise,
        // each feature keeps the three lowest of its values.
        for (std::int32_t i = 5002; i < 20000; ++i)
        {
            const auto e = static_cast<tagValueEnum>(i);
            if (!ValueId::DoesValueIdExist(e))
                continue;
            const ValueId oValue(e);
            // One value can belong to several features and is then entered under each. The map's
            // operator[] makes an empty list at a feature's first value, so the size test needs no
            // separate look-up.
            for (const FeatureId& oFeature : oValue.GetAssociatedFeatures().GetFeatures())
                if (oValues[oFeature.GetFeatureEnum()].size() < 3)
                    oValues[oFeature.GetFeatureEnum()].push_back(oValue);
        }
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (std::int32_t i = 3; i < 4000; ++i)
        {
            const auto e = static_cast<tagFeatureEnum>(i);
            if (!FeatureId::DoesFeatureIdExist(e) || FeatureId::IsDeprecatedFeature(e))
                continue;
            const FeatureId oFeature(e);
            // A feature that can itself be a parent is left out, so each path below consists of a
            // single feature.
            if (oFeature.GetParentTypeEnum() != E_NOT_A_PARENT)
                continue;
            const FeatureIdWithContext oPath(oFeature);
            // Records whether the feature got at least one capability. One whose only type is
            // CAPTYPE_SUPPORTED_VALUES, but for which the first pass found no value, adds nothing
            // and so stays out of the list of supported features.
            bool fAny = false;
            for (const CapabilityTypeEnum eType : CapabilityId::GetCapabilityTypes(e))
            {
                if (eType == CAPTYPE_INT_RANGE)
                {
                    oCaps.AddIntegerRangeCapability(oPath, 1, 100);
                    fAny = true;
                }
                else if (eType == CAPTYPE_SUPPORTED_VALUES && !oValues[e].empty())
                {
                    oCaps.AddOptionsCapability(oPath, oValues[e], false);
                    fAny = true;
                }
                else if (eType == CAPTYPE_DIMENSION_RANGE)
                {
                    oCaps.AddDimensionRangeCapability(
                        oPath, Dimension(1.0, Dimension::UNITS_MILLIMETERS),
                        Dimension(500.0, Dimension::UNITS_MILLIMETERS));
                    fAny = true;
                }
                else if (eType == CAPTYPE_SUPPORTED_CHARS)
                {
                    oCaps.AddSupportedCharactersCapability(oPath, CVString(u"ABCabc0123"));
                    fAny = true;
                }
                else if (eType == CAPTYPE_IS_SUPPORTED)
                {
                    oCaps.AddIsSupportedCapability(oPath, true);
                    fAny = true;
                }
            }
            if (fAny)
                oRoot.AddFeature(oFeature);
        }
        // Has to follow the loop, which fills oRoot as it goes. The context is a default one,
        // where the calls above name a feature.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

/// The document, written once by a model of the full printer (the
/// device-capabilities channel keeps about half of the store's capabilities).
const std::string& PrinterDocument()
{
    // Built on the first call and kept until the program ends, so the benchmarks read the same
    // bytes and the reference returned stays valid. A first call ahead of a timed loop keeps the
    // export out of the measurement.
    static const std::string s_s = []
    {
        // Declared before the model that is given it, so it is destroyed after that model.
        FullPrinterSource oSource;
        Model oModel(oSource);
        return oModel.Export(EVCAP_PRINTER, false);
    }();
    return s_s;
}

// Looks at one level only and does not go down into nested lists. Indexes that yield no attribute
// are passed over, and the comparison adds 1 for a capability and 0 for any other attribute.
std::size_t CountCapabilities(const ListValue& oList)
{
    std::size_t n = 0;
    for (std::uint32_t u = 0; u < oList.GetNumberOfAttributes(); ++u)
        if (const Attribute* po = oList.GetAttributeByIndex(u))
            n += po->GetAttributeId().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY;
    return n;
}

void BM_ImportPrinterCapabilities(benchmark::State& oState)
{
    const ByteBuffer oDocument = Bytes(PrinterDocument());
    // One model serves all passes, so from the second pass on each import meets the store that the
    // one before it left. The counter after the loop therefore describes the result of the last
    // import.
    Model oModel;
    for (auto _ : oState)
        oModel.m_oModel.GetVcapTranslator(EVCAP_PRINTER)
            ->ImportFromBuffer(oDocument, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    oState.counters["capabilities"] =
        static_cast<double>(CountCapabilities(oModel.Capabilities().GetRootListOfAttributes()));
    oState.counters["bytes"] = static_cast<double>(oDocument.size());
}
BENCHMARK(BM_ImportPrinterCapabilities)->Unit(benchmark::kMicrosecond);

// Follows siblings in the loop and children by recursion, so the stack grows with the depth of the
// document and not with its length. Counts nodes plus attributes that have a value: for <a
// x="1">t</a> that is 1 for the element, 1 for x and 1 for the text, 3 in all. A null node gives
// 0.
std::size_t Walk(const xmlNode* pNode)
{
    std::size_t n = 0;
    for (const xmlNode* p = pNode; p != nullptr; p = p->next)
    {
        ++n;
        // Only an element has attributes: a short text kept inside its node
        // (XML_PARSE_COMPACT) lies where an element keeps them.
        for (const xmlAttr* pAttr = p->type == XML_ELEMENT_NODE ? p->properties : nullptr;
             pAttr != nullptr; pAttr = pAttr->next)
            n += pAttr->children != nullptr && pAttr->children->content != nullptr;
        // Reads a byte of the text, so that the walk touches the content and not just the links
        // between nodes.
        if (p->content != nullptr)
            benchmark::DoNotOptimize(p->content[0]);
        n += Walk(p->children);
    }
    return n;
}

void BM_LibXml2ReadAndWalk(benchmark::State& oState)
{
    const std::string& s = PrinterDocument();
    for (auto _ : oState)
    {
        // The bytes come from memory; the file name only labels the document. Parsing, walking and
        // freeing are all timed.
        xmlDoc* pDoc = xmlReadMemory(s.data(), static_cast<int>(s.size()), "vcap.xml", nullptr,
                                     xmlbench::kDocumentParseOptions);
        benchmark::DoNotOptimize(Walk(xmlDocGetRootElement(pDoc)));
        xmlFreeDoc(pDoc);
    }
}
BENCHMARK(BM_LibXml2ReadAndWalk)->Unit(benchmark::kMicrosecond);

/// The printer's capabilities as imported, not yet populated.
Model& UnpopulatedModel()
{
    static Model s_oModel;
    // The initialiser of this second static runs the import just once, after the model above has
    // been constructed. Both benchmarks below share that model, so neither may change it.
    static const bool s_f = [&]
    {
        s_oModel.Import(EVCAP_PRINTER, PrinterDocument(), EVCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT);
        return true;
    }();
    (void)s_f;
    return s_oModel;
}

void BM_FullyPopulateCapabilities(benchmark::State& oState)
{
    Model& oModel = UnpopulatedModel();
    for (auto _ : oState)
    {
        oState.PauseTiming();
        // Populating changes the store it works on, so each pass gets a fresh copy; otherwise the
        // second pass would start from a store already populated. The copying is not timed, but
        // the copy's destruction at the end of the pass is.
        Settings oCopy(oModel.Capabilities());
        oState.ResumeTiming();
        CapabilitiesTransformer(oModel.m_oModel.GetFeaturePolicies(), oCopy)
            .FullyPopulateCapabilities();
    }
}
BENCHMARK(BM_FullyPopulateCapabilities)->Unit(benchmark::kMicrosecond);

void BM_DeepCloneOfTheCapabilities(benchmark::State& oState)
{
    Model& oModel = UnpopulatedModel();
    // Clones the root list of the same unpopulated store that the population starts from, which
    // makes the two times comparable. The clone is a temporary, so releasing it is timed too.
    for (auto _ : oState)
        benchmark::DoNotOptimize(oModel.Capabilities().GetRootListOfAttributes().Clone());
}
BENCHMARK(BM_DeepCloneOfTheCapabilities)->Unit(benchmark::kMicrosecond);

}  // namespace
