// The first use of the named-paper catalogue on a printer whose stock file
// holds 500 papers (the file imported into the current settings and the
// sorted paper list built), against libxml2 reading the same bytes and
// walking every node.
#include "common/benchroot.h"
#include "common/xmlparseoptions.h"
#include "datamodel/namedpaper/namedpaperservices_testsupport.h"
#include "datamodel/settings/settingscontext.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace namedpapertest;

namespace
{

constexpr std::uint32_t kPapers = 500;

/// The printer stock file of 500 papers, as the printer's model writes it,
/// in a machine root of its own.
const std::string& StockFile()
{
    static const std::string s_sDocument = []
    {
        bench::UseOwnMachineRootUnlessSet();
        PaperPrinterSource oSource;
        vcaptest::Model oModel(oSource);
        oModel.m_oModel.GetNamedPaperServices();
        for (std::uint32_t u = 0; u < kPapers; ++u)
        {
            const std::string sName = "paper-" + std::to_string(kPapers - u);
            const ValueId oName = ValueId::GetValueIdForStringValue(
                FeatureId(FEAT_MEDIA_KEY), CVString(std::u16string(sName.begin(), sName.end())));
            const FeatureIdWithContext oPaper = Paper(false, u);
            oModel.Current().SetOptionValue(Below(oPaper, {FEAT_MEDIA_COL, FEAT_MEDIA_KEY}), oName);
            oModel.Current().SetOptionValue(
                Below(oPaper, {FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                ValueId(u % 2 == 0 ? VAL_TYPE_STATIONERY : VAL_TYPE_LABELS));
            oModel.Current().SetIntegerValue(
                Below(oPaper, {FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}), 60 + u % 200);
        }
        return oModel.Export(EVCAP_PRINTER_STOCKS, false);
    }();
    return s_sDocument;
}

constexpr const char16_t* kAddress = u"10.0.0.5";

void BM_FirstUseImportsThePrinterStockFile(benchmark::State& oState)
{
    const std::string& sDocument = StockFile();
    std::filesystem::create_directories(StockFolder());
    std::ofstream(StockFolder() / "VlkPrinterStocks_10_0_0_5.vcp", std::ios::binary) << sDocument;
    PaperPrinterSource oSource;
    std::size_t uPapers = 0;
    for (auto _ : oState)
    {
        oState.PauseTiming();
        {
            vcaptest::Model oModel(oSource);
            oModel.Current().SetStringValue(Path({FEAT_DEVICE_ADDRESS}), CVString(kAddress));
            NamedPaperServices& oPapers = oModel.m_oModel.GetNamedPaperServices();
            oState.ResumeTiming();
            uPapers = oPapers.GetNamedPaperItemList()->GetSize();
            oState.PauseTiming();
        }
        oState.ResumeTiming();
    }
    if (uPapers != kPapers)
        oState.SkipWithError("the stock file was not imported whole");
    oState.counters["papers"] = static_cast<double>(uPapers);
}
BENCHMARK(BM_FirstUseImportsThePrinterStockFile)->Unit(benchmark::kMillisecond);

/// The share of the first use that is the capabilities-document import: the
/// same file through the printer stocks translator alone, with the current
/// settings' notifications off as the catalogue has them.
void BM_TheStockFileImportAlone(benchmark::State& oState)
{
    const std::string& sDocument = StockFile();
    std::filesystem::create_directories(StockFolder());
    const std::filesystem::path oFile = StockFolder() / "VlkPrinterStocks_10_0_0_5.vcp";
    std::ofstream(oFile, std::ios::binary) << sDocument;
    const std::u16string sPath =
        platform::GetRoamingAppDataDirectory() + u"\\Velkor\\VlkPrinterStocks_10_0_0_5.vcp";
    PaperPrinterSource oSource;
    for (auto _ : oState)
    {
        oState.PauseTiming();
        {
            vcaptest::Model oModel(oSource);
            oModel.m_oModel.GetNamedPaperServices();
            OwnedVcapTranslator poTranslator =
                oModel.m_oModel.GetVcapTranslator(EVCAP_PRINTER_STOCKS);
            const std::unique_ptr<DisableSettingsNotifications> poOff =
                oModel.m_oModel.GetDisableSettingsNotificationsAutoPtr(SETTINGS_CURRENT);
            oState.ResumeTiming();
            poTranslator->ImportFile(CVString(std::u16string_view(sPath)),
                                     E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
            oState.PauseTiming();
        }
        oState.ResumeTiming();
    }
}
BENCHMARK(BM_TheStockFileImportAlone)->Unit(benchmark::kMillisecond);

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
            ++n;
        n += Walk(p->children);
    }
    return n;
}

void BM_LibXml2ReadAndWalk(benchmark::State& oState)
{
    const std::string& sDocument = StockFile();
    for (auto _ : oState)
    {
        xmlDoc* pDoc = xmlReadMemory(sDocument.data(), static_cast<int>(sDocument.size()),
                                     "stocks.vcp", nullptr, xmlbench::kDocumentParseOptions);
        benchmark::DoNotOptimize(Walk(xmlDocGetRootElement(pDoc)));
        xmlFreeDoc(pDoc);
    }
    oState.counters["bytes"] = static_cast<double>(sDocument.size());
}
BENCHMARK(BM_LibXml2ReadAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace
