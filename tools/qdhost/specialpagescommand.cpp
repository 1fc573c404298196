// "qdhost specialpages": special pages on the sample printer's job through
// the special-pages facade: a front cover, pages 3-5 on another paper type
// and two inserts after page 2, then the summary in page order.
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpages.h"
#include "qdhost/json.h"
#include "qdhost/qdhost.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace qdhost
{
namespace
{

using namespace DataModelIds;

// Drives the special-pages facade on a fresh sample model and prints what it holds as text or
// JSON. The order of steps matters: the features are declared as supported and the observers
// notified before a setting touches them, and the exception's paper type is set before the
// exception is added. The summary is then filled from the facade and walked once, item by item.
// Extra arguments give the usage status, and a thrown std::exception becomes kExitCall.
constexpr auto FEAT_COVER_OPTIONS = FEAT_VDRV_COVER_OPTIONS;
constexpr auto VAL_ONE_SIDED = VAL_SIDES_ONE_SIDED;
constexpr auto VAL_TRANSPARENCY = VAL_MEDIA_TYPE_TRANSPARENCY;
constexpr std::uint32_t kMaximum = 100;

// Takes the path by value, so the caller's context stays as it was. The list runs from the
// outermost feature inwards: {FEAT_MEDIA_COL, FEAT_MEDIA_TYPE} addresses the media type inside the
// media collection.
FeatureIdWithContext Below(FeatureIdWithContext oPath, std::initializer_list<tagFeatureEnum> le)
{
    for (tagFeatureEnum e : le)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

const char* KindText(SpecialPageSummaryItem::OrderEnum e)
{
    switch (e)
    {
        case SpecialPageSummaryItem::ORDER_FRONT_COVER:
            return "front cover";
        case SpecialPageSummaryItem::ORDER_EXCEPTION:
            return "exception";
        case SpecialPageSummaryItem::ORDER_INSERT:
            return "insert after";
        case SpecialPageSummaryItem::ORDER_BACK_COVER:
            return "back cover";
    }
    // Reached for a value outside the four cases. Without a default label, a compiler that warns
    // about unhandled enumerators can point here when one is added.
    return "?";
}

}  // namespace

int CommandSpecialPages(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (!vsArguments.empty())
        return kExitUsage;
    try
    {
        SampleModel oSample;
        DataModelManager& oModel = oSample.Get();
        // The sample printer declares no special pages: the job offers them
        // here, as a printer that has them does.
        CapabilitiesManager& oCaps = oModel.GetCapabilitiesManagerRef();
        for (tagFeatureEnum e : {FEAT_COVER_FRONT, FEAT_COVER_BACK, FEAT_COVER_OPTIONS,
                                 FEAT_PAGE_OVERRIDES, FEAT_INSERT_SHEET})
            oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureId(e), true);
        oModel.NotifyObservers();

        Settings& oJob = oModel.GetCurrentSettingsRef();
        SpecialPagesServices& oPages = oModel.GetSpecialPagesServices();
        // The sides are set below the front cover's own path, not at the job's root.
        oJob.SetOptionValue(Below(FeatureIdWithContext(), {FEAT_COVER_FRONT, FEAT_SIDES}),
                            ValueId(VAL_ONE_SIDED));
        oJob.SetOptionValue(Below(FeatureIdWithContext(), {FEAT_COVER_OPTIONS}),
                            ValueId(VAL_COVER_FRONT_ONLY));
        oModel.NotifyObservers();

        // AddExceptions is given page ranges and a maximum but no paper type, so the type has to
        // be in the temporary collection before that call.
        oJob.SetOptionValue(
            Below(ExceptionList::GetTemporaryCollectionId(), {FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
            ValueId(VAL_TRANSPARENCY));
        oPages.AddExceptions({PageRange(3, 5)}, kMaximum);
        // The repeated 2 is meant: each entry is one insert, so this asks for two after page 2.
        oPages.AddInserts({2, 2}, kMaximum);

        SpecialPagesSummaryItemList oSummary;
        oSummary.PopulateFromSpecialPages(oPages, true, true, true);
        JsonWriter oJson;
        if (oOptions.fJson)
            oJson.BeginObject()
                .Member("command", "specialpages")
                .Member("printer", kSamplePrinter)
                .Key("pages")
                .BeginArray();
        else
            std::printf("special pages of Velkor Sample Printer (%u)\n", oSummary.GetSize());
        oSummary.ResetIndex();
        while (const SpecialPageSummaryItem* po = oSummary.GetNextItem())
        {
            const std::string sPages = Text(po->GetPagesControlString());
            // An item without pages prints as its kind alone in the text form, while the JSON form
            // still carries an empty "pages".
            if (oOptions.fJson)
                oJson.BeginObject()
                    .Member("kind", KindText(po->GetSamePageOrderEnum()))
                    .Member("pages", sPages)
                    .EndObject();
            else
                std::printf("  %s%s%s\n", KindText(po->GetSamePageOrderEnum()),
                            sPages.empty() ? "" : " ", sPages.c_str());
        }
        if (oOptions.fJson)
        {
            // Closes the array and object opened before the loop. The JSON is printed only here,
            // so an exception during the walk leaves no half document on standard output.
            oJson.EndArray().EndObject();
            std::printf("%s\n", oJson.Text().c_str());
        }
        return kExitSuccess;
    }
    catch (const std::exception& o)
    {
        std::fprintf(stderr, "qdhost specialpages: %s\n", o.what());
        return kExitCall;
    }
}

}  // namespace qdhost
