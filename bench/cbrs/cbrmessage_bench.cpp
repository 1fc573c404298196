// The message of a restricted value (`CbrServices::GenerateMessage`), as the
// option-state query of `qdhost model --cbr FILE sides=two-sided-long-edge`
// asks for it: a document of N restrictions, one user each, all of
// two-sided-long-edge, imported into the translator tests' small printer
// before its engine starts; the query asks the state of both two-sided
// values, and the message gathers every instance that restricts alike. Its
// peer is the first form of the message (a scan of the list against the
// message for every instance of the message), which the service followed
// before its index, on the same requests; where both run, their messages are
// compared first.
#include "constraintengine/interpretedstate.h"
#include "constraintengine/istateinfomanager.h"
#include "datamodel/cbrs/cbrlist.h"
#include "datamodel/cbrs/cbrmessage_testsupport.h"
#include "datamodel/cbrs/cbrservices.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/translators/vcaptranslator_testsupport.h"
#include "environment/application.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

/// N restrictions of two-sided-long-edge, one user each.
std::string Restrictions(int iCount)
{
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GetPrintContextBasedRestrictionsResponse "
        "cpss-version=\"2.06\" version=\"2.0\" xml:lang=\"en-US\">\n"
        "  <context-based-restrictions syntax=\"1setOf\">\n";
    for (int i = 0; i < iCount; ++i)
        s += "    <value syntax=\"collection\"><context syntax=\"collection\"><user-name "
             "syntax=\"name\" xml:space=\"preserve\">user" +
             std::to_string(i) +
             "</user-name></context><restricted syntax=\"collection\"><sides-supported "
             "syntax=\"1setOf\"><value syntax=\"keyword\">two-sided-long-edge</value>"
             "</sides-supported></restricted></value>\n";
    return s + "  </context-based-restrictions>\n</GetPrintContextBasedRestrictionsResponse>\n";
}

/// The small printer with the restrictions imported and its engine started,
/// sides one-sided.
class RestrictedModel
{
public:
    explicit RestrictedModel(int iCount)
    {
        TextResourceLoader::SetTextSourceForThisThread(
            [](std::uint64_t uiId) { return CVString::Format(u"[%I64u]", uiId); });
        Application::HostContext oHost;
        oHost.sApplication = u"qdhost.exe";
        Application::SetHostContext(oHost);
        std::vector<DataSource*> vpo{&m_oSource};
        m_oModel.m_oModel.PopulateFromSourceData(vpo, true);
        const std::string sDocument = Restrictions(iCount);
        ByteBuffer oDocument;
        oDocument.setWithLpbyte(reinterpret_cast<const BYTE*>(sDocument.data()),
                                static_cast<DWORD>(sDocument.size()));
        m_oModel.m_oModel.ImportCBRs(oDocument);
        m_oModel.m_oModel.FinishDeferredPopulation();
        m_oModel.m_oModel.GetOptionFeature(FeatureIdWithContext(FeatureId(FEAT_SIDES)))
            ->SetValue(ValueId(VAL_SIDES_ONE_SIDED));
    }
    ~RestrictedModel()
    {
        Application::ClearHostContext();
        TextResourceLoader::SetTextSourceForThisThread(nullptr);
    }
    RestrictedModel(const RestrictedModel&) = delete;
    RestrictedModel& operator=(const RestrictedModel&) = delete;

    CbrServices& Services() { return m_oModel.m_oModel.GetCbrServices(); }

    /// The query's message for the two-sided values; empty when the long
    /// edge is not disabled.
    CVString Query()
    {
        const IStateInfoManager* poStates = m_oModel.m_oModel.GetStateInfoManagerPtr();
        std::vector<InterpretedState> voStates;
        CVString sInfo;
        CVString sCbr;
        poStates->GetOptionInterpretedStates(
            FeatureIdWithContext(FeatureId(FEAT_SIDES)),
            {ValueId(VAL_TWO_SIDED_LONG_EDGE), ValueId(VAL_TWO_SIDED_SHORT_EDGE)}, voStates, false,
            sInfo, sCbr);
        if (voStates.empty() || !voStates[0].IsDisabled())
            return CVString();
        return sCbr;
    }

    /// The message of the first instance by the first form.
    CVString MessageByScan()
    {
        const CbrList& oCurrent = Services().GetCbrList();
        CbrList oMessage;
        oMessage.Add(*oCurrent.GetCbrInstance(0));
        const FeatureId oFirst = oMessage.GetCbrInstance(0)->GetFirstRestrictedFeature();
        cbrstest::AddInstancesRestrictingAlikeByScan(
            oCurrent, oMessage,
            [this](const FeatureId& o)
            { return m_oModel.m_oStrings.GetStringForFeature(o.GetFeatureEnum()); });
        return Services().GetCbrDescriptionForSingleFeature(oFirst, oMessage, true);
    }

    /// The message of the first instance by the service.
    CVString Message()
    {
        const SharedPtr<CbrInstance>& po = Services().GetCbrList().GetCbrInstance(0);
        return Services().GenerateMessage({po.StaticCast<IConstraintMsgRequest>()});
    }

private:
    vcaptest::SmallPrinterSource m_oSource;
    vcaptest::Model m_oModel{true};
};

void BM_OptionStateQuery(benchmark::State& oState)
{
    RestrictedModel oModel(static_cast<int>(oState.range(0)));
    if (oModel.Query().IsEmpty())
    {
        oState.SkipWithError("two-sided-long-edge is not disabled with a message");
        return;
    }
    for (auto _ : oState)
        benchmark::DoNotOptimize(oModel.Query());
    oState.counters["restrictions"] = static_cast<double>(oModel.Services().GetCbrList().GetSize());
}

void BM_MessageByIndex(benchmark::State& oState)
{
    RestrictedModel oModel(static_cast<int>(oState.range(0)));
    if (oState.range(0) <= 250 && oModel.Message() != oModel.MessageByScan())
    {
        oState.SkipWithError("the message differs from the first form's");
        return;
    }
    for (auto _ : oState)
        benchmark::DoNotOptimize(oModel.Message());
}

void BM_MessageByScan(benchmark::State& oState)
{
    RestrictedModel oModel(static_cast<int>(oState.range(0)));
    for (auto _ : oState)
        benchmark::DoNotOptimize(oModel.MessageByScan());
}

/// The sizes measured; the sanitised debug build, whose test run only checks
/// that the program works, leaves out the largest of each.
void QuerySizes(benchmark::internal::Benchmark* poBenchmark)
{
    poBenchmark->Arg(100);
#ifdef NDEBUG
    poBenchmark->Arg(1000)->Arg(10000);
#endif
    poBenchmark->Unit(benchmark::kMillisecond);
}

void IndexSizes(benchmark::internal::Benchmark* poBenchmark)
{
    poBenchmark->Arg(25)->Arg(250);
#ifdef NDEBUG
    poBenchmark->Arg(2500)->Arg(25000);
#endif
    poBenchmark->Unit(benchmark::kMillisecond);
}

void ScanSizes(benchmark::internal::Benchmark* poBenchmark)
{
    poBenchmark->Arg(25);
#ifdef NDEBUG
    poBenchmark->Arg(250);
#endif
    poBenchmark->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_OptionStateQuery)->Apply(QuerySizes);
BENCHMARK(BM_MessageByIndex)->Apply(IndexSizes);
BENCHMARK(BM_MessageByScan)->Apply(ScanSizes);
