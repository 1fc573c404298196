// The settings store's typed access against a hand walk of the same tree: the
// store's price for resolving a path, checking kinds and states and keeping
// its reports; the context-feature expansion's first candidate against a
// whole walk; and the options check of a printer's worth of option features
// against libcups' PPD conflict check (libcups2-dev) on a generated PPD of the
// same size.
#include "common/benchdatamodel.h"
#include "constraintengine/condition.h"
#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/datamodeldll/constraintenginemkiihost.h"
#include "datamodel/settings/contextfeatureexpansion.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"

#include <benchmark/benchmark.h>
#include <cups/ppd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// The PPD functions are the peer: deprecated since CUPS 1.6, they are still
// the ones that evaluate a PPD's constraints.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{

FeatureId F(std::int32_t i)
{
    return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(i));
}

constexpr std::int32_t COPIES = 43;
constexpr std::int32_t COVER_FRONT = 197;
constexpr std::int32_t INSERT_SHEET = 200;
constexpr std::int32_t MEDIA_COL = 210;

/// A current-settings store without observers, holding copies at the top,
/// under cover-front, and under item 2 of insert-sheet, among a hundred
/// other top-level integers.
struct Store
{
    Settings oSettings{SettingsContext(DataModelIds::SETTINGS_CURRENT, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, true,
                                       IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE)};
    FeatureIdWithContext oTop{F(COPIES)};
    FeatureIdWithContext oNested;

    Store()
    {
        int nOthers = 0;
        for (std::int32_t i = 3; i < 1096 && nOthers < 100; ++i)
        {
            const auto e = static_cast<DataModelIds::tagFeatureEnum>(i);
            if (i == COPIES || !FeatureId::DoesFeatureIdExist(e) ||
                FeatureId(e).GetUniqueSyntax() != AVTE_INTEGER)
                continue;
            oSettings.SetIntegerValue(FeatureIdWithContext(FeatureId(e)), 1);
            ++nOthers;
        }
        oSettings.SetIntegerValue(oTop, 7);
        for (std::uint32_t u = 0; u < 3; ++u)
        {
            FeatureIdWithContext oPath(F(INSERT_SHEET), ListOfValuesItemId(u));
            oPath.PushFeature(F(COVER_FRONT));
            oPath.PushFeature(F(COPIES));
            oSettings.SetIntegerValue(oPath, u);
            if (u == 2)
                oNested = oPath;
        }
    }
};

/// The hand walk: attribute by attribute, item by position.
const IntegerValue* WalkNested(const ListOfAttributes& oRoot)
{
    static const FeatureId s_oInsertSheet = F(INSERT_SHEET);
    static const FeatureId s_oCoverFront = F(COVER_FRONT);
    static const FeatureId s_oCopies = F(COPIES);
    const Attribute* poList = oRoot.GetAttribute(s_oInsertSheet);
    const auto& oList = static_cast<const ListOfValues&>(*poList->GetAttributeValuePtr());
    const Attribute* poItem = oList.FindAttributeByIndex(2);
    const auto& oItem = static_cast<const ListOfAttributes&>(*poItem->GetAttributeValuePtr());
    const Attribute* poCover = oItem.GetAttribute(s_oCoverFront);
    const auto& oCover = static_cast<const ListOfAttributes&>(*poCover->GetAttributeValuePtr());
    return static_cast<const IntegerValue*>(oCover.GetAttribute(s_oCopies)->GetAttributeValuePtr());
}

void BM_ReadTop_Settings(benchmark::State& oState)
{
    Store oStore;
    std::uint32_t u = 0;
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(oStore.oSettings.GetIntegerValue(oStore.oTop, u));
        benchmark::DoNotOptimize(u);
    }
}
BENCHMARK(BM_ReadTop_Settings);

void BM_ReadTop_HandWalk(benchmark::State& oState)
{
    Store oStore;
    const FeatureId oCopies = F(COPIES);
    for (auto _ : oState)
    {
        const Attribute* po = oStore.oSettings.GetRootListOfAttributes().GetAttribute(oCopies);
        const AttributeValue* poValue = po->GetAttributeValuePtr();
        benchmark::DoNotOptimize(poValue->IsSpecified());
        benchmark::DoNotOptimize(static_cast<const IntegerValue*>(poValue)->GetValue());
    }
}
BENCHMARK(BM_ReadTop_HandWalk);

void BM_ReadNested_Settings(benchmark::State& oState)
{
    Store oStore;
    std::uint32_t u = 0;
    for (auto _ : oState)
    {
        benchmark::DoNotOptimize(oStore.oSettings.GetIntegerValue(oStore.oNested, u));
        benchmark::DoNotOptimize(u);
    }
}
BENCHMARK(BM_ReadNested_Settings);

void BM_ReadNested_HandWalk(benchmark::State& oState)
{
    Store oStore;
    for (auto _ : oState)
        benchmark::DoNotOptimize(
            WalkNested(oStore.oSettings.GetRootListOfAttributes())->GetValue());
}
BENCHMARK(BM_ReadNested_HandWalk);

// Writes that change the value each time: a new value object replaces the old.
void BM_WriteNested_Settings(benchmark::State& oState)
{
    Store oStore;
    std::uint32_t u = 0;
    for (auto _ : oState)
        oStore.oSettings.SetIntegerValue(oStore.oNested, ++u);
}
BENCHMARK(BM_WriteNested_Settings);

void BM_WriteNested_HandWalk(benchmark::State& oState)
{
    Store oStore;
    static const FeatureId s_oCopies = F(COPIES);
    std::int32_t i = 0;
    for (auto _ : oState)
    {
        const IntegerValue* poValue = WalkNested(oStore.oSettings.GetRootListOfAttributes());
        // The attribute that holds the value: its container's element.
        auto* poAttribute = static_cast<Attribute*>(poValue->GetTransactor());
        poAttribute->SetAttributeValue(std::make_unique<IntegerValue>(++i));
    }
}
BENCHMARK(BM_WriteNested_HandWalk);

// A write of the value already there: found equal, nothing changes.
void BM_WriteNestedUnchanged_Settings(benchmark::State& oState)
{
    Store oStore;
    for (auto _ : oState)
        oStore.oSettings.SetIntegerValue(oStore.oNested, 2);
}
BENCHMARK(BM_WriteNestedUnchanged_Settings);

void BM_Expansion_FirstCandidate(benchmark::State& oState)
{
    FeatureIdWithContext oPath(F(INSERT_SHEET), ListOfValuesItemId(0));
    oPath.PushFeature(F(COVER_FRONT));
    oPath.PushFeature(F(MEDIA_COL));
    oPath.PushFeature(F(COPIES));
    for (auto _ : oState)
    {
        ContextFeatureExpansion oExpansion(oPath, true);
        benchmark::DoNotOptimize(oExpansion.GetNext());
    }
}
BENCHMARK(BM_Expansion_FirstCandidate);

void BM_Expansion_WholeWalk(benchmark::State& oState)
{
    FeatureIdWithContext oPath(F(INSERT_SHEET), ListOfValuesItemId(0));
    oPath.PushFeature(F(COVER_FRONT));
    oPath.PushFeature(F(MEDIA_COL));
    oPath.PushFeature(F(COPIES));
    for (auto _ : oState)
    {
        ContextFeatureExpansion oExpansion(oPath, true);
        while (oExpansion.HasMore())
            benchmark::DoNotOptimize(oExpansion.GetNext());
    }
}
BENCHMARK(BM_Expansion_WholeWalk);

// ---------------------------------------------------------------------------
// The options check against libcups' PPD conflict check
//
// Both sides get the same printer, generated alike: n option features
// ("PickOne" options of the PPD), the i-th with 2 + i % 5 choices, the first
// of which is the current one, and 3.5 n constraints, each "feature a at
// choice x excludes feature b at choice y" (a PPD's *UIConstraints). The PPD
// side marks the defaults and asks `ppdConflicts`, which walks every
// constraint against the marked choices. Our side keeps in the capabilities
// store the choices each feature is left with once the constraints are
// applied to the current choices (what the constraint engine leaves there),
// and checks every current choice against its feature's supported values
// (`GetOptionsReference`, the engine's most frequent question): it evaluates
// no constraint, so it is not the PPD's work. The like-for-like check is
// OptionsCheck/Engine: the same constraints as engine restrictions "a = x =>
// b != y" over every value supported, each trigger and target evaluated
// against the current choices, as `ppdConflicts` walks them; both sides count
// the same conflicts.

/// The generated printer: choices per feature and the constraints.
struct GeneratedPrinter
{
    struct Constraint
    {
        int iFeatureA, iChoiceA, iFeatureB, iChoiceB;
    };
    std::vector<int> viChoices;
    std::vector<Constraint> voConstraints;

    explicit GeneratedPrinter(int nFeatures)
    {
        for (int i = 0; i < nFeatures; ++i)
            viChoices.push_back(2 + i % 5);
        std::uint32_t uiSeed = 12345;
        auto fnNext = [&](int iBound)
        {
            uiSeed = uiSeed * 1103515245u + 12345u;
            return static_cast<int>((uiSeed >> 8) % static_cast<std::uint32_t>(iBound));
        };
        const int nConstraints = nFeatures * 7 / 2;
        while (static_cast<int>(voConstraints.size()) < nConstraints)
        {
            const int a = fnNext(nFeatures);
            const int b = fnNext(nFeatures);
            if (a == b)
                continue;
            voConstraints.push_back(
                {a, fnNext(viChoices[a]), b, fnNext(viChoices[static_cast<std::size_t>(b)])});
        }
    }

    /// The PPD text of the printer.
    std::string Ppd() const
    {
        std::string s =
            "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
            "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
            "*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n"
            "*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n"
            "*PSVersion: \"(3010.000) 0\"\n";
        for (std::size_t i = 0; i < viChoices.size(); ++i)
        {
            const std::string sName = "Opt" + std::to_string(i);
            s += "*OpenUI *" + sName + ": PickOne\n*OrderDependency: 10 AnySetup *" + sName +
                 "\n*Default" + sName + ": C0\n";
            for (int c = 0; c < viChoices[i]; ++c)
                s += "*" + sName + " C" + std::to_string(c) + ": \"\"\n";
            s += "*CloseUI: *" + sName + "\n";
        }
        for (const Constraint& o : voConstraints)
            s += "*UIConstraints: *Opt" + std::to_string(o.iFeatureA) + " C" +
                 std::to_string(o.iChoiceA) + " *Opt" + std::to_string(o.iFeatureB) + " C" +
                 std::to_string(o.iChoiceB) + "\n";
        return s;
    }
};

/// The PPD of a generated printer, opened from a temporary file, defaults marked.
class GeneratedPpd
{
public:
    explicit GeneratedPpd(const GeneratedPrinter& oPrinter)
    {
        char szPath[] = "/tmp/qdbenchppdXXXXXX";
        const int iFile = mkstemp(szPath);
        if (iFile < 0)
            std::abort();
        const std::string sText = oPrinter.Ppd();
        if (write(iFile, sText.data(), sText.size()) != static_cast<ssize_t>(sText.size()))
            std::abort();
        close(iFile);
        m_poPpd = ppdOpenFile(szPath);
        unlink(szPath);
        if (m_poPpd == nullptr)
            std::abort();
        ppdMarkDefaults(m_poPpd);
    }
    GeneratedPpd(const GeneratedPpd&) = delete;
    GeneratedPpd& operator=(const GeneratedPpd&) = delete;
    ~GeneratedPpd() { ppdClose(m_poPpd); }
    ppd_file_t* Get() const { return m_poPpd; }

private:
    ppd_file_t* m_poPpd;
};

/// The same printer as run-time option features of a data model: every
/// feature supported at the top level, its current choice the first, its
/// supported values those the constraints leave under the current choices.
struct GeneratedModel
{
    bench::BenchDataModel oModel;
    std::vector<FeatureIdWithContext> voPaths;
    std::vector<std::vector<ValueId>> vvoValues;

    /// With `fConstraintsApplied` false every value stays supported: the
    /// constraints are left to an engine.
    explicit GeneratedModel(const GeneratedPrinter& oPrinter, bool fConstraintsApplied = true)
    {
        CapabilitiesManager& oCapabilities = oModel.m_oCapabilities;
        const int nFeatures = static_cast<int>(oPrinter.viChoices.size());
        FeatureIdList oAll;
        for (int i = 0; i < nFeatures; ++i)
        {
            const FeatureId oFeature = oCapabilities.CreateDeviceFeature(
                CVString(("bench-option-" + std::to_string(i)).c_str()), AVTE_OPTION,
                CpssSyntax(CpssSyntax::ECPSS_KEYWORD), DataModelIds::DM_MODE_DOCUMENT, false);
            oAll.AddFeature(oFeature);
            voPaths.emplace_back(oFeature);
            vvoValues.emplace_back();
            for (int c = 0; c < oPrinter.viChoices[static_cast<std::size_t>(i)]; ++c)
                vvoValues.back().push_back(oCapabilities.GetOrCreateValue(
                    oFeature, CVString(("c" + std::to_string(c)).c_str()),
                    DataModelIds::VAL_UNSPECIFIED, nullptr));
        }
        oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oAll, false);
        std::vector<std::vector<bool>> vvfExcluded(static_cast<std::size_t>(nFeatures));
        for (int i = 0; i < nFeatures; ++i)
            vvfExcluded[static_cast<std::size_t>(i)].assign(
                static_cast<std::size_t>(oPrinter.viChoices[static_cast<std::size_t>(i)]), false);
        for (const GeneratedPrinter::Constraint& o : oPrinter.voConstraints)
            if (fConstraintsApplied && o.iChoiceA == 0)
                vvfExcluded[static_cast<std::size_t>(o.iFeatureB)]
                           [static_cast<std::size_t>(o.iChoiceB)] = true;
        for (std::size_t i = 0; i < voPaths.size(); ++i)
        {
            std::vector<ValueId> voSupported;
            for (std::size_t c = 0; c < vvoValues[i].size(); ++c)
                if (!vvfExcluded[i][c])
                    voSupported.push_back(vvoValues[i][c]);
            oCapabilities.AddOptionsCapability(voPaths[i], voSupported, false);
            oModel.m_oCurrent.SetOptionValue(voPaths[i], vvoValues[i][0], true);
        }
    }

    /// The number of current choices that their feature does not support
    /// (kept out of line, so that a profile can take it alone).
    [[gnu::noinline]] int CheckEveryOption() const
    {
        int nConflicts = 0;
        for (const FeatureIdWithContext& oPath : voPaths)
        {
            ValueId oValue;
            oModel.m_oCurrent.GetOptionValue(oPath, oValue);
            bool fFound = false;
            if (!oModel.m_oCapabilities.GetOptionsReference(oPath, &fFound).IsValueIdInList(oValue))
                ++nConflicts;
        }
        return nConflicts;
    }
};

/// `range(0)` option features: every current choice checked.
void BM_OptionsCheck_CapabilitiesStore(benchmark::State& oState)
{
    const GeneratedPrinter oPrinter(static_cast<int>(oState.range(0)));
    GeneratedModel oGenerated(oPrinter);
    int nConflicts = 0;
    for (auto _ : oState)
        benchmark::DoNotOptimize(nConflicts = oGenerated.CheckEveryOption());
    oState.counters["conflicts"] = nConflicts;
    oState.SetItemsProcessed(oState.iterations() * oState.range(0));
}
BENCHMARK(BM_OptionsCheck_CapabilitiesStore)->Arg(30)->Arg(300)->Arg(400)->Arg(3000);

/// The generated printer with its constraints in the constraint engine.
struct GeneratedEngine
{
    GeneratedModel oGenerated;
    SharedPtr<ConstraintEngineMkIIHost> poHost;
    ConstraintEngineMkII oEngine;

    explicit GeneratedEngine(const GeneratedPrinter& oPrinter)
        : oGenerated(oPrinter, false),
          poHost(
              new ConstraintEngineMkIIHost(oGenerated.oModel, oGenerated.oModel.m_oFeatureChanges)),
          oEngine(poHost.StaticCast<IConstraintEngineMkIIHost>())
    {
        for (const GeneratedPrinter::Constraint& o : oPrinter.voConstraints)
        {
            const auto a = static_cast<std::size_t>(o.iFeatureA);
            const auto b = static_cast<std::size_t>(o.iFeatureB);
            oEngine.AddConstraintDefinition(
                SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                    Condition(FeatureId(oGenerated.voPaths[a].GetSetting().GetFeatureEnum()),
                              DataModelIds::EQUAL_TO,
                              oGenerated.vvoValues[a][static_cast<std::size_t>(o.iChoiceA)],
                              ConditionOptions()),
                    Condition(FeatureId(oGenerated.voPaths[b].GetSetting().GetFeatureEnum()),
                              DataModelIds::NOT_EQUAL_TO,
                              oGenerated.vvoValues[b][static_cast<std::size_t>(o.iChoiceB)],
                              ConditionOptions()),
                    ConstraintMkIIOptions())));
        }
        poHost->FillFeatureOrder(oEngine);
        oEngine.Initialize();
    }

    /// The constraints whose trigger holds and whose target does not.
    int CheckEveryConstraint() const
    {
        int nConflicts = 0;
        for (const SharedPtr<ConstraintMkII>& poConstraint : oEngine.GetConstraints())
        {
            const DataModelIds::ConditionStateEnum eTrigger =
                poConstraint->GetTrigger().EvaluateCondition();
            if ((eTrigger == DataModelIds::CONDITION_TRUE ||
                 eTrigger == DataModelIds::CONDITION_ALWAYS_TRUE) &&
                poConstraint->GetTarget().EvaluateCondition() == DataModelIds::CONDITION_FALSE)
                ++nConflicts;
        }
        return nConflicts;
    }
};

/// `range(0)` option features: every constraint evaluated.
void CheckEveryConstraintOf(benchmark::State& oState)
{
    const GeneratedPrinter oPrinter(static_cast<int>(oState.range(0)));
    const GeneratedEngine oGenerated(oPrinter);
    int nConflicts = 0;
    for (auto _ : oState)
        benchmark::DoNotOptimize(nConflicts = oGenerated.CheckEveryConstraint());
    oState.counters["conflicts"] = nConflicts;
    oState.counters["constraints"] =
        static_cast<double>(oGenerated.oEngine.GetConstraints().size());
    oState.SetItemsProcessed(oState.iterations() * oState.range(0));
}

void BM_OptionsCheck_Engine(benchmark::State& oState)
{
    CheckEveryConstraintOf(oState);
}
BENCHMARK(BM_OptionsCheck_Engine)->Arg(400);

/// The same check after a model of `range(1)` features was built and
/// destroyed in the same thread, as the printing process builds the models
/// of many printers: what the larger model leaves behind must not slow the
/// check.
void BM_OptionsCheck_EngineAfterLargerModel(benchmark::State& oState)
{
    {
        const GeneratedPrinter oLarger(static_cast<int>(oState.range(1)));
        const GeneratedEngine oGone(oLarger);
    }
    CheckEveryConstraintOf(oState);
}
BENCHMARK(BM_OptionsCheck_EngineAfterLargerModel)->Args({400, 3000});

void BM_OptionsCheck_PpdConflicts(benchmark::State& oState)
{
    const GeneratedPrinter oPrinter(static_cast<int>(oState.range(0)));
    const GeneratedPpd oPpd(oPrinter);
    int nConflicts = 0;
    for (auto _ : oState)
        benchmark::DoNotOptimize(nConflicts = ppdConflicts(oPpd.Get()));
    oState.counters["conflicts"] = nConflicts;
    oState.SetItemsProcessed(oState.iterations() * oState.range(0));
}
BENCHMARK(BM_OptionsCheck_PpdConflicts)->Arg(400);

/// One option set to another choice and checked against its supported
/// values; the features in turn, their choices alternating between the
/// first two (the cost per operation as the store grows).
void BM_SetAndCheck_CapabilitiesStore(benchmark::State& oState)
{
    const GeneratedPrinter oPrinter(static_cast<int>(oState.range(0)));
    GeneratedModel oGenerated(oPrinter);
    std::size_t u = 0;
    int nRejected = 0;
    for (auto _ : oState)
    {
        const std::size_t i = u % oGenerated.voPaths.size();
        const ValueId& oValue = oGenerated.vvoValues[i][(u / oGenerated.voPaths.size() + 1) % 2];
        oGenerated.oModel.m_oCurrent.SetOptionValue(oGenerated.voPaths[i], oValue, true);
        bool fFound = false;
        if (!oGenerated.oModel.m_oCapabilities.GetOptionsReference(oGenerated.voPaths[i], &fFound)
                 .IsValueIdInList(oValue))
            ++nRejected;
        ++u;
    }
    benchmark::DoNotOptimize(nRejected);
}
BENCHMARK(BM_SetAndCheck_CapabilitiesStore)->Arg(30)->Arg(300)->Arg(3000);

/// Every option set to its other choice (alternating between the first two)
/// and each checked, against `cupsMarkOptions` of the same choices in one
/// call, which marks them and then checks every constraint once.
void BM_SetAndCheckAll_CapabilitiesStore(benchmark::State& oState)
{
    const GeneratedPrinter oPrinter(static_cast<int>(oState.range(0)));
    GeneratedModel oGenerated(oPrinter);
    std::size_t uRound = 0;
    int nRejected = 0;
    for (auto _ : oState)
    {
        const std::size_t uChoice = ++uRound % 2;
        for (std::size_t i = 0; i < oGenerated.voPaths.size(); ++i)
        {
            const ValueId& oValue = oGenerated.vvoValues[i][uChoice];
            oGenerated.oModel.m_oCurrent.SetOptionValue(oGenerated.voPaths[i], oValue, true);
            bool fFound = false;
            if (!oGenerated.oModel.m_oCapabilities
                     .GetOptionsReference(oGenerated.voPaths[i], &fFound)
                     .IsValueIdInList(oValue))
                ++nRejected;
        }
    }
    benchmark::DoNotOptimize(nRejected);
    oState.SetItemsProcessed(oState.iterations() * oState.range(0));
}
BENCHMARK(BM_SetAndCheckAll_CapabilitiesStore)->Arg(400);

void BM_SetAndCheckAll_CupsMarkOptions(benchmark::State& oState)
{
    const GeneratedPrinter oPrinter(static_cast<int>(oState.range(0)));
    const GeneratedPpd oPpd(oPrinter);
    std::vector<std::string> vsNames;
    for (std::size_t i = 0; i < oPrinter.viChoices.size(); ++i)
        vsNames.push_back("Opt" + std::to_string(i));
    std::vector<cups_option_t> voOptions(vsNames.size());
    std::size_t uRound = 0;
    int nConflicts = 0;
    for (auto _ : oState)
    {
        char* pszChoice = const_cast<char*>(++uRound % 2 == 0 ? "C0" : "C1");
        for (std::size_t i = 0; i < vsNames.size(); ++i)
            voOptions[i] = cups_option_t{const_cast<char*>(vsNames[i].c_str()), pszChoice};
        nConflicts +=
            cupsMarkOptions(oPpd.Get(), static_cast<int>(voOptions.size()), voOptions.data());
    }
    benchmark::DoNotOptimize(nConflicts);
    oState.SetItemsProcessed(oState.iterations() * oState.range(0));
}
BENCHMARK(BM_SetAndCheckAll_CupsMarkOptions)->Arg(400);

}  // namespace
