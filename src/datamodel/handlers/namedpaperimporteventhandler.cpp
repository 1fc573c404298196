/*
 * Answers a paper import event by walking the imported paper database in the current settings and
 * writing derived values beside what the import brought. The registration and integration calls
 * leave behind the pointers that ProcessNotification needs, and it turns the event into a database
 * path. FillDerivedFeatures then does the work from its arguments alone, being static, so another
 * caller can run it on a database of its choice with the other media type rule. For each paper it
 * reads the imported features first and then writes page size, media type, weight option and
 * coating summaries.
 */
#include "datamodel/handlers/namedpaperimporteventhandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/handlers/mediacoatingsummary.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/settings.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <initializer_list>

namespace
{

using namespace DataModelIds;
constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;
constexpr auto VAL_RECYCLED_STANDARD = VAL_MEDIA_RECYCLED_STANDARD;
constexpr auto VAL_RECYCLED_NONE = VAL_MEDIA_RECYCLED_NONE;
// Resource id of the format that wraps the weight keyword; where it loads as empty text, the bare
// keyword is used instead.
constexpr std::uint64_t s_uiWeightOptionFormat = 1687;

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

// Works on a copy, so one item path can be the base of several deeper ones. Keywords are pushed
// from the outermost to the leaf: media-size, then x-dimension.
FeatureIdWithContext Below(const FeatureIdWithContext& oContext,
                           std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o(oContext);
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

}  // namespace

NamedPaperImportEventHandler::NamedPaperImportEventHandler(ApplicationFeatureServicesBase* poApp)
    : m_poApplicationFeatureServices(poApp)
{
}

void NamedPaperImportEventHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (EventEnum e : {EVENT_PRINTER_PAPER_IMPORT, EVENT_USER_PAPER_IMPORT})
        oInterfaces.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void NamedPaperImportEventHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void NamedPaperImportEventHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void NamedPaperImportEventHandler::ProcessNotification(const INotification& oNotification,
                                                       std::uint32_t /*uiPriority*/)
{
    // The cast gives null for a notification that is not an event, which is then ignored.
    const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification);
    if (poEvent == nullptr || m_poFeatureServices == nullptr ||
        m_poCapabilitiesIntegrator == nullptr)
        return;
    const EventEnum e = poEvent->GetEventId().GetEventEnum();
    // The path is built from the outside in, so the user collection must be pushed before the
    // database. The printer's database has no such parent. Another event returns before a setting
    // is touched.
    FeatureIdWithContext oDatabase;
    if (e == EVENT_USER_PAPER_IMPORT)
        oDatabase.PushSetting(F(u"vdrv-user-paper-col"));
    else if (e != EVENT_PRINTER_PAPER_IMPORT)
        return;
    oDatabase.PushSetting(F(u"media-col-database"));
    FillDerivedFeatures(*m_poFeatureServices, *m_poCapabilitiesIntegrator,
                        m_poApplicationFeatureServices, oDatabase, MediaTypeRule::PaperKindFirst);
}

void NamedPaperImportEventHandler::FillDerivedFeatures(FeatureServices& oServices,
                                                       ICapabilitiesIntegrator& oCaps,
                                                       ApplicationFeatureServicesBase* poApp,
                                                       const FeatureIdWithContext& oDatabase,
                                                       MediaTypeRule eRule)
{
    const bool fPaperKindFirst = eRule == MediaTypeRule::PaperKindFirst;
    // The count is taken once, as the loop writes into entries but adds none. An empty database
    // gives 0 and nothing is written.
    const std::uint32_t n = oServices.GetCurrentSettingsRef().GetNumberOfListItems(oDatabase);
    const CVString sWeightFormat = TextResourceLoader::LoadStringW(s_uiWeightOptionFormat);
    // The success flag is dropped here, so the rules below work on the value alone and compare it
    // with VAL_UNSPECIFIED.
    const auto Read = [&oServices](const FeatureIdWithContext& o)
    {
        ValueId v;
        oServices.GetOptionFeature(o)->GetValue(v, kAccept);
        return v;
    };
    // Also used to write VAL_UNSPECIFIED, so that a derived value from an earlier import does not
    // outlive the data it came from.
    const auto Set = [&oServices](const FeatureIdWithContext& o, const ValueId& v)
    { oServices.GetOptionFeature(o)->SetValue(v, true, false); };

    for (std::uint32_t i = 0; i < n; ++i)
    {
        FeatureIdWithContext oItem(oDatabase);
        oItem.PushListOfValuesItemId(ListOfValuesItemId(i));
        const FeatureIdWithContext oCol = Below(oItem, {u"media-col"});
        // The effective collection lies beside the imported one: the effective media type is
        // written there and the paper's own type in oCol survives.
        const FeatureIdWithContext oEffective = Below(oItem, {u"vdrv-effective-col", u"media-col"});

        Dimension x;
        Dimension y;
        // Only the width decides whether a size match is tried; the result of reading the length
        // is not kept.
        const bool fWidth =
            oServices.GetDimensionFeature(Below(oCol, {u"media-size", u"x-dimension"}))
                ->GetValue(x, kAccept);
        oServices.GetDimensionFeature(Below(oCol, {u"media-size", u"y-dimension"}))
            ->GetValue(y, kAccept);
        const ValueId mt = Read(Below(oCol, {u"media-type"}));
        const ValueId pp = Read(Below(oCol, {u"media-pre-printed"}));
        const ValueId rc = Read(Below(oCol, {u"media-recycled"}));
        // rc keeps the imported value after this write. That does no harm to the kind test below,
        // where `none` names no kind.
        if (fPaperKindFirst && rc.GetValueEnum() == VAL_RECYCLED_NONE)
            Set(Below(oCol, {u"media-recycled"}), ValueId(VAL_UNSPECIFIED));

        std::int32_t w = 0;
        // The flag tells a paper without a weight from one whose weight is 0, since w starts at 0
        // either way.
        const bool fWeight = oServices.GetIntegerFeature(Below(oCol, {u"media-weight-metric"}))
                                 ->GetValue(w, kAccept);
        const ValueId fc = Read(Below(oCol, {u"media-front-coating"}));
        const ValueId bc = Read(Below(oCol, {u"media-back-coating"}));

        // The match uses the paper's own type mt, not the effective type, which is worked out
        // further down.
        const ValueId s = fWidth && poApp != nullptr
                              ? poApp->GetBestMatchPageSize(x, y, mt, false, nullptr).GetValueId()
                              : ValueId(VAL_UNSPECIFIED);
        Set(Below(oEffective, {u"vdrv-media-size-option"}), s);

        const FeatureId oMediaType = F(u"media-type");
        // Pre-printed is tested first, so a paper that is both pre-printed and recycled counts as
        // pre-printed. Another pre-printed value, such as `letter-head`, names no kind.
        ValueId oByKind(VAL_UNSPECIFIED);
        if (pp == ValueId(F(u"media-pre-printed"), CVString(u"pre-printed")))
            oByKind = ValueId(oMediaType, CVString(u"stationery-pre-printed"));
        else if (rc.GetValueEnum() == VAL_RECYCLED_STANDARD)
            oByKind = ValueId(oMediaType, CVString(u"stationery-recycled"));
        // For type `stationery` on pre-printed paper, PaperKindFirst gives
        // `stationery-pre-printed` and OwnTypeFirst keeps `stationery`. For type `bond` with no
        // kind, both give `bond`.
        ValueId oEffectiveType = mt;
        if (fPaperKindFirst ? oByKind != ValueId(VAL_UNSPECIFIED) : mt == ValueId(VAL_UNSPECIFIED))
            oEffectiveType = oByKind;
        Set(Below(oEffective, {u"media-type"}), oEffectiveType);

        ValueId oWeightOption(VAL_UNSPECIFIED);
        if (fWeight)
        {
            // The keyword is the weight as text: 80 gives "80", so papers of equal weight ask for
            // the same option.
            const CVString sKeyword = Number(w).GetStringValue(0, 0.499999, false, false, true);
            oWeightOption = oCaps.GetValueIdForStringValue(
                F(u"vdrv-media-weight-option"), sKeyword,
                sWeightFormat.IsEmpty() ? sKeyword
                                        : CVString::Format(sWeightFormat.GetString(), sKeyword));
        }
        Set(Below(oCol, {u"vdrv-media-weight-option"}), oWeightOption);

        // The front goes first in both calls and the order matters: glossy front with uncoated
        // back shows `glossy`, while the reverse shows `none`.
        Set(Below(oCol, {u"vdrv-media-sides-coated"}), mediacoating::SidesCoated(fc, bc));
        Set(Below(oCol, {u"vdrv-media-coating"}), mediacoating::Coating(fc, bc));
    }
}
