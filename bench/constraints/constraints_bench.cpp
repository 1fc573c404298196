// The constraint engine's cycle against libcups' PPD conflict check.
//
// - Cycle/Engine/E: one option change through `OptionFeatureRef::SetValue` on
//   a data model of the vocabulary's top-level option features, supported
//   with their values, and E restrictions "A = a => B != b" drawn from a
//   fixed seed; the change alternates between two values of a constrained
//   feature, so every run is a whole cycle that evaluates its constraints.
// - Cycle/Cups/E: `ppdMarkOption` then `ppdConflicts` on a generated PPD of
//   the same options and choices with the same E `*UIConstraints`.
// - Unconstrained/Engine/E: the change of a feature that no constraint names
//   (the cycle's floor).
#include "constraintengine/condition.h"
#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/valuedictionary.h"
#include "datamodel/attributes/valuedictionaryentry.h"
#include "datamodel/datamodeldll/constraintenginemkiihost.h"
#include "datamodel/featureref/featureref_testsupport.h"
#include "datamodel/featureref/optionfeatureref.h"

#include <benchmark/benchmark.h>
#include <cups/ppd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

// The PPD API is the peer measured here, deprecated or not.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace DataModelIds;

namespace
{

struct Option
{
    tagFeatureEnum eFeature;
    std::string sKeyword;
    std::vector<ValueId> voValues;
    std::vector<std::string> vsChoices;
};

// Top-level option features with at least two values.
std::vector<Option> CollectOptions()
{
    std::vector<Option> voOptions;
    const ValueDictionary& oValues = ValueId::GetValueDictionaryInstance();
    for (int e = 3; e < 2400; ++e)
    {
        const auto eFeature = static_cast<tagFeatureEnum>(e);
        if (!FeatureId::DoesFeatureIdExist(eFeature))
            continue;
        const FeatureId oFeature(eFeature);
        if (oFeature.GetUniqueSyntax() != AVTE_OPTION)
            continue;
        const auto vpoEntries = oValues.FindValuesOfFeature(eFeature);
        if (vpoEntries.size() < 2)
            continue;
        Option o{eFeature, "O" + std::to_string(e), {}, {}};
        for (const ValueDictionaryEntry* po : vpoEntries)
        {
            o.voValues.emplace_back(po->GetValueEnum());
            o.vsChoices.push_back("v" + std::to_string(po->GetValueEnum()));
        }
        voOptions.push_back(std::move(o));
    }
    return voOptions;
}

struct Restriction
{
    std::size_t uA, uValueA, uB, uValueB;
};

std::vector<Restriction> DrawRestrictions(const std::vector<Option>& voOptions, std::size_t uCount)
{
    std::mt19937 oRandom(4711);
    // The last option stays free of constraints: the unconstrained change.
    std::uniform_int_distribution<std::size_t> oPick(0, voOptions.size() - 2);
    std::vector<Restriction> vo;
    while (vo.size() < uCount)
    {
        const std::size_t uA = oPick(oRandom), uB = oPick(oRandom);
        if (uA == uB)
            continue;
        vo.push_back({uA, oRandom() % voOptions[uA].voValues.size(), uB,
                      oRandom() % voOptions[uB].voValues.size()});
    }
    return vo;
}

class Model
{
public:
    Model(const std::vector<Option>& voOptions, const std::vector<Restriction>& voRestrictions)
        : m_poHost(new ConstraintEngineMkIIHost(m_oData, m_oData.m_oFeatureChanges)),
          m_oEngine(m_poHost.StaticCast<IConstraintEngineMkIIHost>())
    {
        FeatureIdList oList;
        for (const Option& o : voOptions)
            oList.AddFeature(o.eFeature);
        m_oData.m_oCapabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList,
                                                                     true);
        for (const Option& o : voOptions)
        {
            const FeatureIdWithContext oPath{FeatureId(o.eFeature)};
            m_oData.m_oCapabilities.AddOptionsCapability(oPath, o.voValues, false);
            m_oData.m_oCapabilities.AddRequiredFeature(FeatureIdWithContext(),
                                                       FeatureId(o.eFeature), true);
            m_oData.m_oCurrent.SetOptionValue(oPath, o.voValues[0], true);
        }
        for (const Restriction& o : voRestrictions)
            m_oEngine.AddConstraintDefinition(
                SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                    Condition(voOptions[o.uA].eFeature, EQUAL_TO,
                              voOptions[o.uA].voValues[o.uValueA], ConditionOptions()),
                    Condition(voOptions[o.uB].eFeature, NOT_EQUAL_TO,
                              voOptions[o.uB].voValues[o.uValueB], ConditionOptions()),
                    ConstraintMkIIOptions())));
        m_poHost->FillFeatureOrder(m_oEngine);
        m_oEngine.Initialize();
        m_oData.NotifyObservers();
    }
    OptionFeatureRef Ref(tagFeatureEnum e)
    {
        return OptionFeatureRef(m_oData.GetFeatureRefComponents(),
                                FeatureIdWithContext{FeatureId(e)});
    }

private:
    TestDataModel m_oData;
    SharedPtr<ConstraintEngineMkIIHost> m_poHost;
    ConstraintEngineMkII m_oEngine;
};

const std::vector<Option>& Options()
{
    static const std::vector<Option> s_voOptions = CollectOptions();
    return s_voOptions;
}

void EngineCycle(benchmark::State& oState, bool fConstrained)
{
    const std::vector<Restriction> voRestrictions =
        DrawRestrictions(Options(), static_cast<std::size_t>(oState.range(0)));
    Model oModel(Options(), voRestrictions);
    const Option& oChanged = fConstrained ? Options()[voRestrictions[0].uA] : Options().back();
    OptionFeatureRef oRef = oModel.Ref(oChanged.eFeature);
    std::size_t u = 0;
    for (auto _ : oState)
        oRef.SetValue(oChanged.voValues[++u % 2]);
}

void BM_CycleEngine(benchmark::State& oState)
{
    EngineCycle(oState, true);
}

void BM_UnconstrainedEngine(benchmark::State& oState)
{
    EngineCycle(oState, false);
}

// A PPD of the same options, choices and constraints.
std::string WritePpd(const std::vector<Option>& voOptions, const std::vector<Restriction>& vo)
{
    std::string s =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
        "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n"
        "*Manufacturer: \"Bench\"\n*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n"
        "*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n*PSVersion: \"(3010.000) 0\"\n"
        "*OpenGroup: General\n";
    for (const Option& o : voOptions)
    {
        s += "*OpenUI *" + o.sKeyword + ": PickOne\n*Default" + o.sKeyword + ": " + o.vsChoices[0] +
             "\n";
        for (const std::string& sChoice : o.vsChoices)
            s += "*" + o.sKeyword + " " + sChoice + ": \"\"\n";
        s += "*CloseUI: *" + o.sKeyword + "\n";
    }
    s += "*CloseGroup: General\n";
    for (const Restriction& r : vo)
        s += "*UIConstraints: *" + voOptions[r.uA].sKeyword + " " +
             voOptions[r.uA].vsChoices[r.uValueA] + " *" + voOptions[r.uB].sKeyword + " " +
             voOptions[r.uB].vsChoices[r.uValueB] + "\n";
    const std::string sPath = "/tmp/qd_constraints_bench_" + std::to_string(vo.size()) + ".ppd";
    std::FILE* po = std::fopen(sPath.c_str(), "w");
    std::fwrite(s.data(), 1, s.size(), po);
    std::fclose(po);
    return sPath;
}

void BM_CycleCups(benchmark::State& oState)
{
    const std::vector<Restriction> voRestrictions =
        DrawRestrictions(Options(), static_cast<std::size_t>(oState.range(0)));
    ppd_file_t* poPpd = ppdOpenFile(WritePpd(Options(), voRestrictions).c_str());
    if (!poPpd)
    {
        oState.SkipWithError("the generated PPD does not open");
        return;
    }
    ppdMarkDefaults(poPpd);
    const Option& oChanged = Options()[voRestrictions[0].uA];
    std::size_t u = 0;
    for (auto _ : oState)
    {
        ppdMarkOption(poPpd, oChanged.sKeyword.c_str(), oChanged.vsChoices[++u % 2].c_str());
        benchmark::DoNotOptimize(ppdConflicts(poPpd));
    }
    ppdClose(poPpd);
}

BENCHMARK(BM_CycleEngine)->Arg(100)->Arg(1000);
BENCHMARK(BM_CycleCups)->Arg(100)->Arg(1000);
BENCHMARK(BM_UnconstrainedEngine)->Arg(100)->Arg(1000);

}  // namespace
