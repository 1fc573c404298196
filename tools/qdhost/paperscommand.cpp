// "qdhost papers": the user's named papers of the sample printer, kept in the
// user's stock file from one run to the next. "papers add NAME [TYPE]" adds a
// paper (TYPE a media type keyword, "stationery" when left out) and writes the
// stock file as the end of the user interface does; "papers list" lists the
// papers the stock file holds, sorted by name.
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/namedpaper/namedpaperservices.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/settings.h"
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

constexpr auto FEAT_EFFECTIVE_COL = FEAT_VDRV_EFFECTIVE_COL;
constexpr auto FEAT_USE_MEDIA_BY_NAME = FEAT_VDRV_USE_MEDIA_BY_NAME;
constexpr auto FEAT_MEDIA_OR_KEY_NAME = FEAT_VDRV_MEDIA_OR_MEDIA_KEY_NAME;
constexpr auto FEAT_ACTIVE_LIST = FEAT_VDRV_ACTIVE_NAMED_PAPER_LIST;
constexpr auto FEAT_NEW_EDIT_COL = FEAT_VDRV_NEW_EDIT_NAMED_PAPER_COL;
constexpr auto VAL_USER_LIST = VAL_NAMED_PAPER_USER;

FeatureIdWithContext Below(FeatureIdWithContext oPath, std::initializer_list<tagFeatureEnum> le)
{
    for (tagFeatureEnum e : le)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

/// A paper name is one keyword: letters, digits, ".", "-" and "_".
bool IsPaperName(const std::string& s)
{
    if (s.empty() || s.size() > 64)
        return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

CVString Wide(const std::string& s)
{
    return CVString(std::u16string(s.begin(), s.end()));
}

void List(NamedPaperServices& oPapers, Settings& oJob, bool fJson)
{
    NamedPaperSummaryItemList oSummary;
    oSummary.PopulateFromNamedPaperServices(oPapers);
    JsonWriter oJson;
    if (fJson)
        oJson.BeginObject()
            .Member("command", "papers")
            .Member("printer", kSamplePrinter)
            .Key("papers")
            .BeginArray();
    else
        std::printf("user papers of Velkor Sample Printer (%zu)\n", oSummary.GetItemList().size());
    for (const NamedPaperItem* po : oSummary.GetItemList())
    {
        ValueId oType;
        oJob.GetOptionValue(Below(po->GetFeatureIdWithContext(), {FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                            oType);
        const std::string sName = Text(po->GetName().GetValueName());
        const std::string sType = oType.IsWildcard() ? "-" : Text(oType.GetValueName());
        if (fJson)
            oJson.BeginObject().Member("name", sName).Member("type", sType).EndObject();
        else
            std::printf("  %s (%s)\n", sName.c_str(), sType.c_str());
    }
    if (fJson)
    {
        oJson.EndArray().EndObject();
        std::printf("%s\n", oJson.Text().c_str());
    }
}

}  // namespace

int CommandPapers(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    const bool fAdd = !vsArguments.empty() && vsArguments[0] == "add" &&
                      (vsArguments.size() == 2 || vsArguments.size() == 3);
    const bool fList = vsArguments.size() == 1 && vsArguments[0] == "list";
    if (!fAdd && !fList)
        return kExitUsage;
    if (fAdd && !IsPaperName(vsArguments[1]))
        return RefuseOperand(vsArguments[1],
                             "a paper name is 1 to 64 letters, digits, '.', '-' and '_' and "
                             "holds no spaces");
    try
    {
        SampleModel oSample;
        DataModelManager& oModel = oSample.Get();
        // The sample printer names no media by name: the job offers it here,
        // as a printer with a stock library does.
        CapabilitiesManager& oCaps = oModel.GetCapabilitiesManagerRef();
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureId(FEAT_MEDIA),
                                                   true);
        oModel.NotifyObservers();
        Settings& oJob = oModel.GetCurrentSettingsRef();
        NamedPaperServices& oPapers = oModel.GetNamedPaperServices();
        // The user's list is the active one; its first use reads the stock
        // files.
        oModel.GetOptionFeature(FeatureIdWithContext(FeatureId(FEAT_ACTIVE_LIST)))
            ->SetValue(ValueId(VAL_USER_LIST));
        oModel.NotifyObservers();
        oPapers.GetNamedPaperItemList();

        if (fAdd)
        {
            const ValueId oName = oCaps.GetValueIdForStringValue(
                FeatureId(FEAT_MEDIA_KEY), Wide(vsArguments[1]), Wide(vsArguments[1]));
            const std::string sType = vsArguments.size() == 3 ? vsArguments[2] : "stationery";
            if (!ValueId::DoesValueIdExist(FeatureId(FEAT_MEDIA_TYPE), Wide(sType)))
            {
                return ReportError(kExitNotFound, "papers", "no media type \"" + sType + "\"");
            }
            const ValueId oType(FeatureId(FEAT_MEDIA_TYPE), Wide(sType));
            // The paper is defined in the edit area, as the user interface
            // does, and stored as a new user paper.
            const FeatureIdWithContext oEdit{FeatureId(FEAT_NEW_EDIT_COL)};
            oPapers.InitializeNewEditNamedPaper(nullptr);
            oJob.SetOptionValue(Below(oEdit, {FEAT_MEDIA_OR_KEY_NAME}), oName);
            oJob.SetBooleanValue(Below(oEdit, {FEAT_USE_MEDIA_BY_NAME}), false);
            oJob.SetOptionValue(Below(oEdit, {FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), oType);
            oJob.SetOptionValue(Below(oEdit, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                                oType);
            oPapers.SaveNewEditNamedPaper(nullptr);
            oModel.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_OK)));
            if (oPapers.HaveUserPapersChanged())
            {
                std::fprintf(stderr, "qdhost papers: the stock file %s could not be written\n",
                             Text(oPapers.GetUserStocksPath()).c_str());
                return kExitCall;
            }
        }
        List(oPapers, oJob, oOptions.fJson);
        return kExitSuccess;
    }
    catch (const std::exception& o)
    {
        std::fprintf(stderr, "qdhost papers: %s\n", o.what());
        return kExitCall;
    }
}

}  // namespace qdhost
