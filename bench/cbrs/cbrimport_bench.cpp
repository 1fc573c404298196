// Importing a context-based-restriction document into a data model through
// its CBR service (`CbrServices::ImportCbrXmlData`, the path of the device
// thread and of `qdhost model --cbr`): a document of N restrictions (each a
// user and the sides it may not use), and one of a single restriction with
// N time slots (a day and a period each); and the report of those slots.
// The model is the small printer of the translator tests; its engine has not
// started, as when the device hands the restrictions over during population.
// Each iteration replaces what the previous one imported.
#include "datamodel/cbrs/cbrlist.h"
#include "datamodel/cbrs/cbrservices.h"
#include "datamodel/translators/vcaptranslator_testsupport.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace
{

const char* const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GetPrintContextBasedRestrictionsResponse "
    "cpss-version=\"2.06\" version=\"2.0\" xml:lang=\"en-US\">\n"
    "  <context-based-restrictions syntax=\"1setOf\">\n";
const char* const kTail =
    "  </context-based-restrictions>\n</GetPrintContextBasedRestrictionsResponse>\n";
const char* const kRestricted =
    "<restricted syntax=\"collection\"><sides-supported syntax=\"1setOf\"><value "
    "syntax=\"keyword\">two-sided-long-edge</value></sides-supported></restricted>";

/// N restrictions, one user each.
std::string Restrictions(int iCount)
{
    std::string s = kHead;
    for (int i = 0; i < iCount; ++i)
        s += "    <value syntax=\"collection\"><context syntax=\"collection\"><user-name "
             "syntax=\"name\" xml:space=\"preserve\">user" +
             std::to_string(i) + "</user-name></context>" + kRestricted + "</value>\n";
    return s + kTail;
}

/// One restriction of N time slots: a day of the week and a period each.
std::string TimeSlots(int iCount)
{
    static const char* const s_apszDays[] = {"monday", "tuesday",  "wednesday", "thursday",
                                             "friday", "saturday", "sunday"};
    std::string s = kHead;
    s += "    <value syntax=\"collection\"><context syntax=\"collection\"><user-name "
         "syntax=\"name\" xml:space=\"preserve\">alice</user-name><job-creation-times "
         "syntax=\"1setOf\">\n";
    for (int i = 0; i < iCount; ++i)
    {
        const int iStart = (i * 60) % 86000;
        s += "      <value syntax=\"collection\"><days-of-week syntax=\"1setOf\"><value "
             "syntax=\"keyword\">" +
             std::string(s_apszDays[i % 7]) +
             "</value></days-of-week><day-time-periods syntax=\"1setOf\"><value "
             "syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">" +
             std::to_string(iStart) + "</lower-bound><upper-bound syntax=\"integer\">" +
             std::to_string(iStart + 300) + "</upper-bound></value></day-time-periods></value>\n";
    }
    s += "    </job-creation-times></context>";
    s += kRestricted;
    s += "</value>\n";
    return s + kTail;
}

void Import(benchmark::State& oState, const std::string& sDocument, bool fSlots)
{
    vcaptest::SmallPrinterSource oSource;
    vcaptest::Model oModel(true);
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.m_oModel.PopulateFromSourceData(vpoSources, false);
    const ByteBuffer oDocument = vcaptest::Bytes(sDocument);
    CbrServices& oServices = oModel.m_oModel.GetCbrServices();
    for (auto _ : oState)
        oServices.ImportCbrXmlData(oDocument);
    const std::size_t uRestrictions = oServices.GetCbrList().GetSize();
    if (uRestrictions != (fSlots ? 1U : static_cast<std::size_t>(oState.range(0))))
        oState.SkipWithError("the document did not import whole");
    oState.counters["restrictions"] = static_cast<double>(uRestrictions);
}

void BM_ImportRestrictions(benchmark::State& oState)
{
    Import(oState, Restrictions(static_cast<int>(oState.range(0))), false);
}
/// The sizes measured; the sanitised debug build, whose test run only checks
/// that the program works, leaves out the largest.
void Sizes(benchmark::internal::Benchmark* poBenchmark)
{
    poBenchmark->Arg(1000)->Arg(10000);
#ifdef NDEBUG
    poBenchmark->Arg(100000);
#endif
    poBenchmark->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK(BM_ImportRestrictions)->Apply(Sizes);

void BM_ImportTimeSlots(benchmark::State& oState)
{
    Import(oState, TimeSlots(static_cast<int>(oState.range(0))), true);
}
BENCHMARK(BM_ImportTimeSlots)->Apply(Sizes);

/// The report of the imported time slots (`GetCbrReportForUi`, as
/// `qdhost model --cbr` prints it): one text of every slot's days and times.
void BM_ReportTimeSlots(benchmark::State& oState)
{
    vcaptest::SmallPrinterSource oSource;
    vcaptest::Model oModel(true);
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.m_oModel.PopulateFromSourceData(vpoSources, false);
    CbrServices& oServices = oModel.m_oModel.GetCbrServices();
    oServices.ImportCbrXmlData(vcaptest::Bytes(TimeSlots(static_cast<int>(oState.range(0)))));
    std::size_t cchReport = 0;
    for (auto _ : oState)
    {
        std::vector<std::pair<CVString, CVString>> voReport;
        oServices.GetCbrReportForUi(voReport);
        cchReport = 0;
        for (const auto& o : voReport)
            cchReport += static_cast<std::size_t>(o.second.GetLength());
        benchmark::DoNotOptimize(voReport.data());
    }
    if (cchReport == 0)
        oState.SkipWithError("the report is empty");
    oState.counters["units"] = static_cast<double>(cchReport);
}
BENCHMARK(BM_ReportTimeSlots)->Apply(Sizes);

}  // namespace
