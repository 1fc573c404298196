// A ten-page XPS job of a printer whose job carries a text watermark,
// through the pipeline host with the driver's filter, against the same job
// through a filter of the same base that passes every part on unchanged.
#include "common/benchprinter.h"
#include "driverpackage/qdxpsfilter/pipelinehost/xpspipelinehost.h"
#include "driverpackage/qdxpsfilter/velkorxpsfilter.h"
#include "environment/impersonationwrappers.h"
#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "platform/identity/identity.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace
{

/// The base's part handlers alone: every part goes on as it came.
class PassThroughFilter final : public XpsFilterBase
{
private:
    // Private, so code outside the class can neither declare a local filter nor delete one through
    // this type; instances are made with new and handed over as interface pointers.
    ~PassThroughFilter() override = default;
};

// Built on the first call and shared by both benchmarks, so they run the same job id, ticket and
// pages. Run calls it ahead of its loop, which keeps the seeding and page building out of the
// timing.
const XpsJob& TenPageJob()
{
    static const XpsJob s_oJob = []
    {
        bench::SeedBenchRoot("xpsfilter_bench");
        // Static because the returned job carries this handle in hUserToken and is used long after
        // the lambda has ended.
        static HANDLE s_hToken =
            platform::CreateTokenHandle(platform::MakeLocalUserToken(u"printing", 1042));
        HANDLE hPrinter = nullptr;
        DWORD dwJob = 0;
        {
            // The printer is opened, the job started and its parameters committed under the user's
            // token; the closing brace ends that scope before the job description is filled in.
            SetThreadTokenWrapper oImpersonation(s_hToken);
            platform::OpenPrinter(u"Office", &hPrinter, nullptr);
            platform::StartDocPrinter(hPrinter, u"report", u"XPS_PASS", &dwJob);
            ClientJobDataReaderWriter oWriter(hPrinter, dwJob);
            oWriter.AddToParameterList(
                ClientJobParameter::kJobWatermark,
                CVString(u"<Type>0</Type><VlkWmText>Confidential</VlkWmText><FontHeight>72"
                         u"</FontHeight><FontEsc>450</FontEsc><Density>30</Density>"));
            oWriter.CommitAdditions();
        }
        XpsJob oJob;
        oJob.sPrinterName = u"Office";
        oJob.uJobId = dwJob;
        oJob.hUserToken = s_hToken;
        oJob.sUserTicket = printschematest::Ticket("", "vk");
        std::string sPage =
            "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" "
            "Height=\"1056\" xml:lang=\"en-US\">";
        // 200 horizontal lines, 4 units apart, from y = 100 to 100 + 199 * 4 = 896, so all lie
        // within the page height of 1056.
        for (int i = 0; i < 200; ++i)
            sPage += "<Path Data=\"M 96," + std::to_string(100 + i * 4) + " L 720," +
                     std::to_string(100 + i * 4) + "\" Stroke=\"#FF000000\"/>";
        sPage += "</FixedPage>";
        // The page count must match the 10 that Run expects in the result.
        for (int i = 1; i <= 10; ++i)
            oJob.vPages.push_back(
                {{"/Documents/1/Pages/" + std::to_string(i) + ".fpage", sPage}, {}, {}});
        return oJob;
    }();
    return s_oJob;
}

void Run(benchmark::State& oState, const XpsFilterMaker& fnMake)
{
    const XpsJob& oJob = TenPageJob();
    for (auto _ : oState)
    {
        XpsJobResult oResult = RunXpsFilters({fnMake}, oJob);
        if (FAILED(oResult.hr) || oResult.vPages.size() != 10)
        {
            // SkipWithError does not leave the loop by itself, hence the break.
            oState.SkipWithError("the job did not pass the pipeline");
            break;
        }
        benchmark::DoNotOptimize(oResult);
    }
}

void BM_TenPagesWithTheWatermarkFilter(benchmark::State& oState)
{
    Run(oState, [] { return static_cast<IPrintPipelineFilter*>(new VelkorXpsFilter()); });
}
BENCHMARK(BM_TenPagesWithTheWatermarkFilter)->Unit(benchmark::kMillisecond);

// The job still carries its watermark parameter here, so the two benchmarks differ in the filter
// alone.
void BM_TenPagesWithAPassThroughFilter(benchmark::State& oState)
{
    Run(oState, [] { return static_cast<IPrintPipelineFilter*>(new PassThroughFilter()); });
}
BENCHMARK(BM_TenPagesWithAPassThroughFilter)->Unit(benchmark::kMillisecond);

}  // namespace
