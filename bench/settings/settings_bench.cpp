// The settings store's typed access against a hand walk of the same tree: the
// store's price for resolving a path, checking kinds and states and keeping
// its reports; and the context-feature expansion's first candidate against a
// whole walk.
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/settings/contextfeatureexpansion.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"

#include <benchmark/benchmark.h>

#include <memory>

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

}  // namespace
