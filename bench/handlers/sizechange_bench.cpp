// One change of the job's page size through the handlers and the constraint
// engine: `OptionFeatureRef::SetValue` on the job's size option, alternating
// iso-a4 and na-letter with auto-scale, delivered until the model is still.
// The job, effective and application collections, two covers, four page
// overrides and insert sheets with a media collection each make 10 or 50
// collections; they offer the built-in sizes and five custom ones. The
// fit-to-new-size constraints are in the model (page layout and booklets are
// supported), with 50 more from a constraint file that keep media types of
// the job's collection away from its sizes, named by keyword, by a size range,
// by a size type or by the kind of the job's input tray.
// And a refresh of the job's supported sizes. Against
// libcups marking the PageSize of a PPD of the same sizes and
// resolving its UIConstraints.
#include "common/benchppd.h"
#include "common/benchroot.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/observermanager/notificationstagingarea.h"
#include "datamodel/observermanager/observermanager.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/productdata.h"
#include "support/testfolder.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <cups/ppd.h>

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The PPD API is the peer measured here, deprecated or not.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

using namespace DataModelIds;
using handlerpaths::AtJob;
using handlerpaths::Below;
using handlerpaths::Feature;
using handlerpaths::Value;

namespace
{

/// The page sizes every collection offers.
const std::vector<const char16_t*>& Sizes()
{
    static const std::vector<const char16_t*> s_vpsz = {
        u"na-letter", u"ledger", u"na-legal", u"invoice",     u"executive", u"iso-a3",
        u"iso-a4",    u"iso-a5", u"jis-b4",   u"jis-b5",      u"folio",     u"iso-b4",
        u"iso-a6",    u"jis-b6", u"iso-b5",   u"sra3",        u"na-5x7",    u"iso-b6",
        u"na-8x10",   u"na-4x6", u"na-12x18", u"iso-a4-wide", u"na-8x13",   u"na-9x14",
        u"iso-b3",    u"sra4",   u"na-5.5x7", u"na-3.5x5.5",  u"na-8x10.5", u"Mixed_Sizes",
    };
    return s_vpsz;
}

/// The media types of the job's collection; the constraints keep all but the
/// first away from some sizes.
const std::vector<const char16_t*>& MediaTypes()
{
    static const std::vector<const char16_t*> s_vpsz = {u"stationery", u"cardstock", u"labels",
                                                        u"transparency", u"envelope"};
    return s_vpsz;
}

/// The names of the five custom sizes and their widths and lengths in
/// millimetres.
struct CustomSize
{
    const char16_t* pszName;
    double dWidth;
    double dLength;
};
const std::vector<CustomSize>& CustomSizes()
{
    static const std::vector<CustomSize> s_vo = {{u"Bench Card", 90, 140},
                                                 {u"Bench Flyer", 150, 210},
                                                 {u"Bench Poster", 300, 450},
                                                 {u"Bench Banner", 210, 600},
                                                 {u"Bench Square", 200, 200}};
    return s_vo;
}

/// The condition of restriction `u`, in turn: the size by keyword, the size
/// within a range of widths and lengths, the size of a kind, the job's input
/// tray of a kind.
std::string Condition(std::size_t u)
{
    const std::string sSize =
        "<attribute attribute-name=\"vdrv-media-size-option\"><context>"
        "media-col</context></attribute><operation test-value=\"equal-to\">";
    switch (u % 4)
    {
        case 0:
            return sSize + "<value syntax=\"keyword\">" +
                   CVString(Sizes()[u % (Sizes().size() - 1)]).ToUtf8() + "</value></operation>";
        case 1:
        {
            // Widths from 100 mm, lengths from 200 mm, each range 60 mm wide.
            const int iWidth = 10000 + static_cast<int>(u % 7) * 3000;
            const int iLength = 20000 + static_cast<int>(u % 5) * 4000;
            return sSize + "<value syntax=\"media-size-range\"><x-dimension><lower-bound>" +
                   std::to_string(iWidth) + "</lower-bound><upper-bound>" +
                   std::to_string(iWidth + 6000) +
                   "</upper-bound></x-dimension><y-dimension><lower-bound>" +
                   std::to_string(iLength) + "</lower-bound><upper-bound>" +
                   std::to_string(iLength + 6000) +
                   "</upper-bound></y-dimension></value></operation>";
        }
        case 2:
            return sSize + "<value syntax=\"page-size-type\">" +
                   (u % 8 == 2 ? "page-size-type-any-custom" : "page-size-type-velkor-envelope") +
                   "</value></operation>";
        default:
            return "<attribute attribute-name=\"input-tray\"><context>media-col</context>"
                   "</attribute><operation test-value=\"equal-to\"><value syntax=\"tray-type\">" +
                   std::string(u % 8 == 3 ? "tray-type-media-type" : "tray-type-tray") +
                   "</value></operation>";
    }
}

/// 50 restrictions on the job's collection, each keeping one media type
/// other than the current one away from the sizes or trays of its condition.
std::string ConstraintDocument()
{
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<inter-attribute-relationships version=\"1.0\">\n";
    for (std::size_t u = 0; u < 50; ++u)
        s += "<inter-attribute-relationship relationship-type=\"restriction\" id=\"c" +
             std::to_string(u) + "\"><if>" + Condition(u) +
             "</if><then><attribute attribute-name=\"media-type\"><context>"
             "media-col</context></attribute><operation test-value=\"not-equal-to\">"
             "<value syntax=\"keyword\">" +
             CVString(MediaTypes()[1 + u % 4]).ToUtf8() +
             "</value></operation></then></inter-attribute-relationship>\n";
    return s + "</inter-attribute-relationships>\n";
}

/// The media collection of item `u` of a list of collections.
FeatureIdWithContext ItemCol(std::uint32_t u, FeatureKeyword oList = u"insert-sheet")
{
    FeatureIdWithContext o(Feature(oList));
    o.PushListOfValuesItemId(ListOfValuesItemId(u));
    o.PushSetting(Feature(u"media-col"));
    return o;
}

/// The collections beside the job's, effective and application ones and the
/// insert sheets: two covers and four page overrides.
constexpr std::uint32_t c_uCovers = 2;
constexpr std::uint32_t c_uPageOverrides = 4;
constexpr std::uint32_t c_uFixedCollections = 3 + c_uCovers + c_uPageOverrides;

FeatureIdList List(std::initializer_list<FeatureKeyword> aoFeatures)
{
    FeatureIdList o;
    for (const FeatureKeyword oFeature : aoFeatures)
        o.AddFeature(Feature(oFeature));
    return o;
}

/// The job, effective and application collections, two covers, four page
/// overrides and `uItems` insert sheets, each offering the sizes and the
/// custom ones; the job's input trays; auto-scale; page layout and booklets.
class SizeBenchSource final : public InertDataSource
{
public:
    explicit SizeBenchSource(std::uint32_t uItems) : m_uItems(uItems) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        oCaps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            List({u"media-col", u"vdrv-effective-col", u"vdrv-application-col", u"insert-sheet",
                  u"cover-front", u"cover-back", u"page-overrides", u"vdrv-fit-force-to-page",
                  u"vdrv-scaling-fit-to", u"vdrv-honor-output-size",
                  u"vdrv-last-ui-app-media-size-option", u"vdrv-page-layout", u"vdrv-booklet",
                  u"vdrv-page-layout-outlines", u"vdrv-anchor-point", u"vdrv-job-type"}),
            true);
        for (const FeatureKeyword oCol : std::initializer_list<FeatureKeyword>{
                 u"vdrv-effective-col", u"vdrv-application-col", u"cover-front", u"cover-back",
                 u"insert-sheet", u"page-overrides"})
            oCaps.AddListOfFeaturesSupportedCapability(AtJob({oCol}), Feature(u"media-col"), true);
        std::vector<ValueId> voSizes = SizeValues();
        for (const FeatureIdWithContext& oCol :
             {AtJob({u"media-col"}), AtJob({u"vdrv-effective-col", u"media-col"}),
              AtJob({u"vdrv-application-col", u"media-col"}), AtJob({u"cover-front", u"media-col"}),
              AtJob({u"cover-back", u"media-col"}), ItemCol(0), ItemCol(0, u"page-overrides")})
        {
            oCaps.AddListOfFeaturesSupportedCapability(
                oCol,
                List({u"media-size", u"vdrv-media-size-option", u"vdrv-media-size-units",
                      u"media-type"}),
                true);
            oCaps.AddListOfFeaturesSupportedCapability(
                Below(oCol, {u"media-size"}), List({u"x-dimension", u"y-dimension"}), true);
            oCaps.AddOptionsCapability(Below(oCol, {u"vdrv-media-size-option"}), voSizes, false);
        }
        std::vector<ValueId> voTypes;
        for (const char16_t* psz : MediaTypes())
            voTypes.push_back(Value(u"media-type", psz));
        oCaps.AddOptionsCapability(AtJob({u"media-col", u"media-type"}), voTypes, false);
        oCaps.AddListOfFeaturesSupportedCapability(AtJob({u"media-col"}), Feature(u"input-tray"),
                                                   true);
        oCaps.AddOptionsCapability(AtJob({u"media-col", u"input-tray"}), TrayValues(), false);
        oCaps.AddOptionsCapability(AtJob({u"vdrv-last-ui-app-media-size-option"}), voSizes, false);
        std::vector<ValueId> voFit;
        for (const char16_t* psz : {u"no-scale", u"auto-scale", u"manual-scale"})
            voFit.push_back(Value(u"vdrv-fit-force-to-page", psz));
        oCaps.AddOptionsCapability(AtJob({u"vdrv-fit-force-to-page"}), voFit, false);
        std::vector<ValueId> voHonor;
        for (const char16_t* psz :
             {u"honor-last-output-size-true", u"honor-last-output-size-false"})
            voHonor.push_back(Value(u"vdrv-honor-output-size", psz));
        oCaps.AddOptionsCapability(AtJob({u"vdrv-honor-output-size"}), voHonor, false);

        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(AtJob({u"media-col", u"media-type"}), voTypes.front());
        oDefaults.SetOptionValue(AtJob({u"vdrv-fit-force-to-page"}),
                                 Value(u"vdrv-fit-force-to-page", u"auto-scale"));
        const ValueId oLetter = Value(u"vdrv-media-size-option", u"na-letter");
        for (const FeatureIdWithContext& oCol :
             {AtJob({u"media-col"}), AtJob({u"vdrv-effective-col", u"media-col"}),
              AtJob({u"vdrv-application-col", u"media-col"})})
            oDefaults.SetOptionValue(Below(oCol, {u"vdrv-media-size-option"}), oLetter);
        for (const FeatureKeyword oCover :
             std::initializer_list<FeatureKeyword>{u"cover-front", u"cover-back"})
            oDefaults.SetOptionValue(AtJob({oCover, u"media-col", u"vdrv-media-size-option"}),
                                     oLetter);
        for (std::uint32_t u = 0; u < c_uPageOverrides; ++u)
            oDefaults.SetOptionValue(
                Below(ItemCol(u, u"page-overrides"), {u"vdrv-media-size-option"}), oLetter);
        for (std::uint32_t u = 0; u < m_uItems; ++u)
            oDefaults.SetOptionValue(Below(ItemCol(u), {u"vdrv-media-size-option"}), oLetter);
    }
    /// The built-in sizes, then the custom ones.
    static std::vector<ValueId> SizeValues()
    {
        std::vector<ValueId> vo;
        for (const char16_t* psz : Sizes())
            vo.push_back(Value(u"vdrv-media-size-option", psz));
        for (const CustomSize& o : CustomSizes())
            vo.push_back(ValueId::GetValueIdForStringValue(
                Feature(u"vdrv-media-size-option"),
                PageSizeDictionary::CreateCustomSizeValueString(o.pszName)));
        return vo;
    }
    static std::vector<ValueId> TrayValues()
    {
        return {Value(u"input-tray", u"tray-1"), Value(u"input-tray", u"tray-2"),
                Value(u"input-tray", u"tray-3")};
    }

private:
    std::uint32_t m_uItems;
};

struct Environment
{
    ProductData oProduct;
    ProductStringLoader oStrings{oProduct};
};

Environment& Env()
{
    static Environment s_o;
    return s_o;
}

/// The application services: the built-in sizes and the custom ones; the
/// first tray stands for labels, the others for no media type.
std::unique_ptr<TestApplicationFeatureServices> App()
{
    auto po = std::make_unique<TestApplicationFeatureServices>(
        &Env().oProduct, std::vector<TestTray>{{1, Value(u"input-tray", u"tray-1").GetValueEnum(),
                                                CVString(u"Labels tray"),
                                                Value(u"media-type", u"labels").GetValueEnum()},
                                               {2, Value(u"input-tray", u"tray-2").GetValueEnum(),
                                                CVString(u"Tray 2"), VAL_UNSPECIFIED},
                                               {3, Value(u"input-tray", u"tray-3").GetValueEnum(),
                                                CVString(u"Tray 3"), VAL_UNSPECIFIED}});
    for (const CustomSize& o : CustomSizes())
        po->GetPageSizeDictionary(true)->AddCustomSize(
            o.pszName, Dimension(o.dWidth, Dimension::UNITS_MILLIMETERS),
            Dimension(o.dLength, Dimension::UNITS_MILLIMETERS),
            PageSizeDictionaryEntry::s_eUnitsMillimeters, 0);
    return po;
}

/// The bench model with `uCollections` media collections, its constraint
/// file read before the engine starts.
std::unique_ptr<DataModelManager> Model(std::uint32_t uCollections,
                                        TestApplicationFeatureServices& oApp)
{
    auto po = std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(), Env().oStrings,
                                                 &oApp, false, true);
    SizeBenchSource oSource(uCollections - c_uFixedCollections);
    std::vector<DataSource*> vpo{&oSource};
    po->PopulateFromSourceData(vpo, true);
    const std::string sConstraints = ConstraintDocument();
    po->ImportXmlConstraints(ByteBuffer(sConstraints.begin(), sConstraints.end()));
    po->FinishDeferredPopulation();
    return po;
}

/// The counts of the notification machinery, taken before and after a loop.
struct MachineryCounts
{
    std::uint64_t uiHandlerCalls = NotificationStagingArea::GetDeliveryCount();
    std::uint64_t uiBundles = NotificationStagingArea::GetBundleCount();
    std::uint64_t uiStaged = NotificationStagingArea::GetStagedNotificationCount();
    std::uint64_t uiComparisons = ObserverManager::GetWildcardComparisonCount();
    std::uint64_t uiDrops = NotificationStagingArea::GetLoopGuardDropCount();

    /// Per iteration: observers served, bundles begun, notifications staged,
    /// wildcard comparisons; and the loop guard's drops in all.
    void Report(benchmark::State& oState) const
    {
        const MachineryCounts oNow;
        const auto PerIteration = [](std::uint64_t ui)
        { return benchmark::Counter(static_cast<double>(ui), benchmark::Counter::kAvgIterations); };
        oState.counters["handler_calls"] = PerIteration(oNow.uiHandlerCalls - uiHandlerCalls);
        oState.counters["bundles"] = PerIteration(oNow.uiBundles - uiBundles);
        oState.counters["staged"] = PerIteration(oNow.uiStaged - uiStaged);
        oState.counters["wildcard_comparisons"] = PerIteration(oNow.uiComparisons - uiComparisons);
        oState.counters["loop_guard_drops"] = static_cast<double>(oNow.uiDrops - uiDrops);
    }
};

/// Argument: the media collections (job, effective, application and insert
/// sheets).
void BM_JobSizeChange(benchmark::State& oState)
{
    const auto uCollections = static_cast<std::uint32_t>(oState.range(0));
    const std::unique_ptr<TestApplicationFeatureServices> poApp = App();
    std::unique_ptr<DataModelManager> poModel = Model(uCollections, *poApp);
    DataModelManager& oModel = *poModel;
    const std::uint32_t uItems = uCollections - c_uFixedCollections;
    if (oModel.GetCurrentSettingsRef().GetNumberOfListItems(AtJob({u"insert-sheet"})) != uItems ||
        oModel.GetCurrentSettingsRef().GetNumberOfListItems(AtJob({u"page-overrides"})) !=
            c_uPageOverrides)
    {
        oState.SkipWithError("the insert sheets or page overrides were not made");
        return;
    }
    const std::unique_ptr<OptionFeatureRef> poJobSize =
        oModel.GetOptionFeature(AtJob({u"media-col", u"vdrv-media-size-option"}));
    const std::unique_ptr<OptionFeatureRef> poEffectiveSize = oModel.GetOptionFeature(
        AtJob({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"}));
    const ValueId oA4 = Value(u"vdrv-media-size-option", u"iso-a4");
    const ValueId oLetter = Value(u"vdrv-media-size-option", u"na-letter");
    poJobSize->SetValue(oA4, true, false);
    oModel.NotifyObservers();
    if (poEffectiveSize->GetValue() != oA4)
    {
        oState.SkipWithError("the effective size did not follow the job's");
        return;
    }
    const MachineryCounts oBefore;
    bool fA4 = true;
    for (auto _ : oState)
    {
        fA4 = !fA4;
        poJobSize->SetValue(fA4 ? oA4 : oLetter, true, false);
        oModel.NotifyObservers();
    }
    oBefore.Report(oState);
    int iScale = 0;
    oModel.GetIntegerFeature(AtJob({u"vdrv-scaling-fit-to"}))
        ->GetValue(iScale, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    oState.counters["scale"] = iScale;
    // How many insert sheets take the job's size (they start at Letter).
    poJobSize->SetValue(oA4, true, false);
    oModel.NotifyObservers();
    int iFollowing = 0;
    for (std::uint32_t u = 0; u < uItems; ++u)
    {
        ValueId oItem(VAL_UNSPECIFIED);
        oModel.GetOptionFeature(Below(ItemCol(u), {u"vdrv-media-size-option"}))
            ->GetValue(oItem, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        iFollowing += oItem == poJobSize->GetValue() ? 1 : 0;
    }
    oState.counters["items_with_the_job_size"] = iFollowing;
}
BENCHMARK(BM_JobSizeChange)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

/// A capability refresh: the job's collection offers the sizes without
/// iso-a5, then all of them again, and what follows is delivered. Argument:
/// the media collections.
void BM_SupportedSizesRefresh(benchmark::State& oState)
{
    const std::unique_ptr<TestApplicationFeatureServices> poApp = App();
    std::unique_ptr<DataModelManager> poModel =
        Model(static_cast<std::uint32_t>(oState.range(0)), *poApp);
    const std::vector<ValueId> voAll = SizeBenchSource::SizeValues();
    const ValueId oA5 = Value(u"vdrv-media-size-option", u"iso-a5");
    std::vector<ValueId> voFewer;
    for (const ValueId& o : voAll)
        if (o != oA5)
            voFewer.push_back(o);
    const FeatureIdWithContext oPath = AtJob({u"media-col", u"vdrv-media-size-option"});
    const MachineryCounts oBefore;
    bool fFewer = false;
    for (auto _ : oState)
    {
        fFewer = !fFewer;
        poModel->GetCapabilitiesManagerRef().AddOptionsCapability(oPath, fFewer ? voFewer : voAll,
                                                                  false);
        poModel->NotifyObservers();
    }
    oBefore.Report(oState);
}
BENCHMARK(BM_SupportedSizesRefresh)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

/// A PPD of the same sizes, a media type and an input slot, and 50
/// UIConstraints between sizes and them.
const std::string& PpdPath()
{
    static const std::string s_sPath = []
    {
        bench::UseOwnMachineRootUnlessSet();
        const std::string sPath =
            (testfolder::FreshFolder("sizechangebenchppd") / "bench.ppd").string();
        std::vector<bench::PpdSize> voSizes;
        for (std::size_t u = 0; u + 1 < Sizes().size(); ++u)
            voSizes.push_back({CVString(Sizes()[u]).ToUtf8(), 200 + static_cast<int>(u) * 10,
                               400 + static_cast<int>(u) * 10});
        const std::vector<bench::PpdOption> voOptions = {
            {"MediaType", {"Plain", "Heavy", "Labels", "Transparency", "Envelope"}},
            {"InputSlot", {"Tray1", "Tray2", "Tray3", "Manual"}},
        };
        std::vector<bench::PpdConstraint> voConstraints;
        for (std::size_t u = 0; voConstraints.size() < 50; ++u)
        {
            const bench::PpdSize& oSize = voSizes[u % voSizes.size()];
            if (u % 2 == 0)
                voConstraints.push_back(
                    {"PageSize", oSize.sName, "MediaType", voOptions[0].vsChoices[1 + u % 4]});
            else
                voConstraints.push_back(
                    {"PageSize", oSize.sName, "InputSlot", voOptions[1].vsChoices[1 + u % 3]});
        }
        std::ofstream o(sPath);
        bench::WritePpd(o, voSizes, voOptions, voConstraints);
        return sPath;
    }();
    return s_sPath;
}

void BM_CupsMarkPageSizeAndResolve(benchmark::State& oState)
{
    ppd_file_t* po = ppdOpenFile(PpdPath().c_str());
    if (po == nullptr)
    {
        oState.SkipWithError("the PPD did not open");
        return;
    }
    ppdMarkDefaults(po);
    bool fA4 = true;
    for (auto _ : oState)
    {
        fA4 = !fA4;
        const char* pszChoice = fA4 ? "iso-a4" : "na-letter";
        ppdMarkOption(po, "PageSize", pszChoice);
        int iOptions = 0;
        cups_option_t* poOptions = nullptr;
        benchmark::DoNotOptimize(
            cupsResolveConflicts(po, "PageSize", pszChoice, &iOptions, &poOptions));
        cupsFreeOptions(iOptions, poOptions);
    }
    oState.counters["constraints"] = po->num_consts;
    ppdClose(po);
}
BENCHMARK(BM_CupsMarkPageSizeAndResolve)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
