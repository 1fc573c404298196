/*
 * Keeps the media type and attributes a user sets in a media-col in step with the one effective
 * media type, and answers page-size, custom-size and tray questions. IntegrateSourceData adds the
 * capabilities and defaults, and UpdateCurrentSettings then hands over the feature services and
 * settles which attributes are followed. From then on ProcessNotification gathers changed paths
 * into a set and gives media-type changes to SynchronizeMediaType, which either derives the
 * effective type from the user's attributes or spreads a changed effective type back into them.
 * Both directions write only what differs, so the exchange of notifications comes to rest.
 * Page-size and tray calls are passed on to the application services.
 */
#include "datamodel/handlers/mediahandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/capabilitiesnode.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/handlers/namedpaperimporteventhandler.h"
#include "datamodel/handlers/updatescalevaluehandler.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/settings.h"
#include "environment/operatingsystem.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace
{

using Mode = FeatureRef::UnsupportedFeatureAssertEnum;
using namespace handlerpaths;

/// "Mixed_Sizes", the size option of a job whose pages differ in size.
constexpr auto kMixedSizes = DataModelIds::VAL_MIXED_SIZES;
constexpr auto kIsoA4 = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4;
/// The product text that names mixed sizes.
constexpr std::uint64_t kMixedSizesText = 2976;

ValueId MediaType(const char16_t* pszKeyword)
{
    return Value(u"media-type", pszKeyword);
}

// Stops at the first keyword that matches; an empty list gives false.
bool IsOneOf(const ValueId& oValue, std::initializer_list<const char16_t*> apszKeywords)
{
    for (const char16_t* psz : apszKeywords)
        if (oValue == MediaType(psz))
            return true;
    return false;
}

/// The path of the wildcard feature followed by the keywords.
FeatureIdWithContext Wild(Keywords aoKeywords)
{
    return Anywhere(aoKeywords);
}

/// A length in whole hundredths of an inch, rounded half up.
int Hundredths(const Dimension& o)
{
    return o.GetValue(Dimension::UNITS_HUNDREDTHS_OF_INCHES).GetIntValue(0.499999);
}

/// A length in whole thousandths of a millimetre, rounded half up.
std::int32_t Micrometres(const Dimension& o)
{
    return o.GetValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS).GetIntValue(0.499999);
}

/// Two lengths equal in whole tenths of an inch.
bool Equivalent(const Dimension& oA, const Dimension& oB)
{
    return Dimension::IsEquivalent(oA, oB, Dimension::UNITS_TENTHS_OF_INCHES, 0, 0.499999);
}

/// The user's media attributes of the synchronisation, in reading order.
constexpr std::array<FeatureKeyword, 8> kaoAttributes = {
    u"media-type",        u"media-order-count", u"media-hole-count",    u"media-weight-metric",
    u"media-pre-printed", u"media-recycled",    u"media-front-coating", u"media-tooth"};

/// The current-settings rows, all value changes at the feature-sync priority.
const std::initializer_list<Keywords> kaoCurrentRows = {
    {u"media-col"},
    {u"media"},
    {u"media-col", u"media-key"},
    {u"vdrv-use-media-by-name"},
    {u"vdrv-media-or-media-key-name"},
    {u"vdrv-fit-force-to-page"},
    {u"media-col", u"media-size"},
    {u"media-col", u"media-size", u"x-dimension"},
    {u"media-col", u"media-size", u"y-dimension"},
    {u"media-col", u"vdrv-media-size-option"},
    {u"media-col", u"media-color"},
    {u"media-col", u"media-type"},
    {u"media-col", u"media-order-count"},
    {u"media-col", u"media-hole-count"},
    {u"media-col", u"media-weight-metric"},
    {u"media-col", u"media-pre-printed"},
    {u"media-col", u"media-recycled"},
    {u"media-col", u"media-tooth"},
    {u"media-col", u"vdrv-media-sides-coated"},
    {u"media-col", u"vdrv-media-coating"},
    {u"media-col", u"media-front-coating"},
    {u"media-col", u"media-back-coating"},
};

// The store reports a write of the value it already holds as a change; the
// synchronisation writes only what differs, so that a derivation that gives
// the same result again is the end of the exchange and not a new round.
void Unspecify(FeatureRef* po)
{
    // Null stands for an attribute that the collection does not support and is ignored, so callers
    // can pass a slot of MediaTypeRefs without checking it first.
    if (po != nullptr && po->IsSpecified())
        po->SetIsSpecified(false, false);
}

// The reference must not be null here, unlike in Unspecify; callers check the optional attributes
// before they write.
void Set(OptionFeatureRef* po, const ValueId& oValue)
{
    // The held value counts only when it could be read. An option without a readable value is
    // therefore written in any case, and the initial value is just a placeholder.
    ValueId oHeld(DataModelIds::VAL_UNSPECIFIED);
    if (po->GetValue(oHeld, kAccept) && oHeld == oValue)
        return;
    po->SetValue(oValue, true, false);
}

void Set(IntegerFeatureRef* po, int iValue)
{
    // The 0 is no real reading: without a successful GetValue it is not compared, so writing 0 to
    // an integer that holds nothing still takes place.
    int iHeld = 0;
    if (po->GetValue(iHeld, kAccept) && iHeld == iValue)
        return;
    po->SetValue(iValue);
}

bool IsSpecified(const FeatureRef* po)
{
    // Null counts as not specified, so an unsupported attribute and a cleared one look the same to
    // the callers.
    return po != nullptr && po->IsSpecified();
}

}  // namespace

// Orders by the path pointed to and not by the address. SynchronizeMediaType looks up and erases
// entries with freshly made pointers, which works only because equal paths compare as equal.
// Neither pointer may be null.
bool MediaHandler::PathLess::operator()(const std::shared_ptr<FeatureIdWithContext>& a,
                                        const std::shared_ptr<FeatureIdWithContext>& b) const
{
    return a->LessThan(*b);
}

// The services and the change manager are kept by address and must outlive the handler. The
// application services may be null; the methods that use them then return early, give a neutral
// answer or throw.
MediaHandler::MediaHandler(ProductStringLoader& /*oStrings*/, DataModelFeatureServices& oServices,
                           FeatureChangeObserverManager& oChanges,
                           ApplicationFeatureServicesBase* poApp)
    : m_poDataModelFeatureServices(&oServices),
      m_poFeatureChangeObserverManager(&oChanges),
      m_poApplicationFeatureServices(poApp)
{
    // The application services know the data model from the start; the
    // current settings and the capabilities follow with the population.
    if (m_poApplicationFeatureServices != nullptr)
        m_poApplicationFeatureServices->SetDataModelInterfaces(nullptr, nullptr, nullptr,
                                                               m_poDataModelFeatureServices);
}

void MediaHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces)
{
    using namespace DataModelIds;
    // The wildcard in front lets each keyword match in whatever collection it occurs, not only in
    // the job's own.
    for (const FeatureKeyword oKeyword :
         Keywords{u"media-col", u"media", u"vdrv-media-size-option", u"media-type"})
        oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, Wild({oKeyword}),
                                     FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                     OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, Wild({}),
                                 FeatureChangeId(FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED),
                                 OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    oInterfaces.RegisterObserver(
        *this, SETTINGS_CAPABILITIES, Wild({u"media-col", u"vdrv-media-size-option"}),
        FeatureChangeId(FEAT_CHANGE_REQUIRED_CHANGED), OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, Wild({u"media-col", u"media-type"}),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC);
    // The installed hardware is watched in the current settings instead of the capabilities, and
    // by its full path from the root instead of a wildcard.
    for (const FeatureKeyword oKeyword :
         Keywords{u"installable-output-delivery-unit-actual",
                  u"installable-productivity-pack-actual", u"installable-print-engine-actual"})
        oInterfaces.RegisterObserver(
            *this, SETTINGS_CURRENT,
            Below(FeatureIdWithContext(), {u"installable-options-actual-col", oKeyword}),
            OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void MediaHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Both pointers are stored before the early return below, because the size checks,
    // NormalizeDimensionFeatureIfOutOfRange and UpdateCurrentSettings use them later. The
    // interfaces must stay alive as long as those calls can come.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
    // The page-size features come from the application services' catalogue:
    // without them there is nothing to offer.
    if (m_poApplicationFeatureServices == nullptr)
        return;
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    // Dictionary throws without application services, so this has to stay behind the null check
    // above.
    PageSizeDictionary& oDictionary = Dictionary();
    const FeatureIdWithContext oJob;
    // Turns keywords into the list type that the capability calls take.
    const auto List = [](Keywords aoKeywords)
    {
        FeatureIdList o;
        for (const FeatureKeyword oKeyword : aoKeywords)
            o.AddFeature(Feature(oKeyword));
        return o;
    };
    // Resolves each keyword for the feature it belongs to, since one keyword can occur in several
    // features; the unit keywords below are used for two.
    const auto Values =
        [](FeatureKeyword oFeature, std::initializer_list<const char16_t*> apszKeywords)
    {
        std::vector<ValueId> vo;
        for (const char16_t* psz : apszKeywords)
            vo.push_back(Value(oFeature, psz));
        return vo;
    };

    // The user's custom sizes and mixed sizes are sizes of the job.
    std::vector<ValueId> voSizes;
    for (const PageSizeDictionaryEntry* po :
         oDictionary.GetPageSizeEntryRefs(DataModelIds::PST_VELKOR_CUSTOM))
        voSizes.push_back(po->GetValueId());
    // Added after the custom sizes and regardless of them, so the list holds at least this one
    // value even when the user has defined no size.
    voSizes.emplace_back(kMixedSizes);
    oCaps.AddOptionsCapability(AtJob({u"media-col", u"vdrv-media-size-option"}), voSizes, true);
    oCaps.ChangeAssociatedDisplayString(ValueId(kMixedSizes),
                                        TextResourceLoader::LoadStringW(kMixedSizesText));

    oCaps.AddListOfFeaturesSupportedCapability(
        oJob,
        List({u"vdrv-media-size-custom-width", u"vdrv-media-size-custom-length",
              u"vdrv-media-size-custom-units", u"vdrv-media-size-custom-name",
              u"vdrv-application-col", u"vdrv-last-ui-app-media-size-option",
              u"vdrv-honor-output-size", u"media-col", u"vdrv-anchor-point"}),
        true);
    oCaps.AddListOfFeaturesSupportedCapability(AtJob({u"media-col"}),
                                               List({u"vdrv-media-size-units"}), true);
    // The size exists in three collections: the job's media-col, the application's and the
    // effective one. The application's gets its supported features here, down to the nested
    // dimensions; the effective one gets only required features and, further down, default values.
    const FeatureIdWithContext oApplication = AtJob({u"vdrv-application-col", u"media-col"});
    const FeatureIdWithContext oEffective = AtJob({u"vdrv-effective-col", u"media-col"});
    oCaps.AddListOfFeaturesSupportedCapability(
        oApplication, List({u"media-size", u"vdrv-media-size-option", u"vdrv-media-size-units"}),
        false);
    // The two dimensions lie one level deeper, below media-size, and so need a call of their own.
    oCaps.AddListOfFeaturesSupportedCapability(Below(oApplication, {u"media-size"}),
                                               List({u"x-dimension", u"y-dimension"}), false);
    oCaps.AddListOfFeaturesSupportedCapability(AtJob({u"vdrv-application-col"}),
                                               List({u"media-col"}), true);
    oCaps.AddListOfFeaturesSupportingUserDefinedValuesCapability(
        oApplication, List({u"vdrv-media-size-option"}), false);
    oCaps.AddListOfFeaturesRequiredCapability(
        oApplication, List({u"vdrv-media-size-option", u"vdrv-media-size-units"}), false);
    oCaps.AddListOfFeaturesRequiredCapability(
        oEffective, List({u"vdrv-media-size-option", u"vdrv-media-size-units"}), true);
    oCaps.AddListOfFeaturesRequiredCapability(AtJob({u"media-col"}), List({u"vdrv-anchor-point"}),
                                              true);

    // Shared by the custom-size units and the media-size units, so that both offer the same
    // choice.
    const std::initializer_list<const char16_t*> apszUnits = {u"drv-units-inches",
                                                              u"drv-units-millimeters"};
    oCaps.AddOptionsCapability(AtJob({u"vdrv-media-size-custom-units"}),
                               Values(u"vdrv-media-size-custom-units", apszUnits), true);
    oCaps.AddOptionsCapability(AtJob({u"media-col", u"vdrv-media-size-units"}),
                               Values(u"vdrv-media-size-units", apszUnits), true);
    oCaps.AddOptionsCapability(
        AtJob({u"vdrv-anchor-point"}),
        Values(u"vdrv-anchor-point",
               {u"drv-anchor-point-top-left", u"drv-anchor-point-bottom-left",
                u"drv-anchor-point-top-right", u"drv-anchor-point-bottom-right",
                u"drv-anchor-point-center", u"drv-anchor-point-top", u"drv-anchor-point-left",
                u"drv-anchor-point-right", u"drv-anchor-point-bottom"}),
        true);
    oCaps.AddOptionsCapability(AtJob({u"vdrv-honor-output-size"}),
                               Values(u"vdrv-honor-output-size", {u"honor-last-output-size-true",
                                                                  u"honor-last-output-size-false"}),
                               true);
    oCaps.AddIntegerRangeCapability(AtJob({u"vdrv-media-size-custom-name"}), 1, 31);
    // Width and length get the same range, 1 to 1000 inches. It bounds the custom-size features of
    // the job; whether the printer can take a size is decided separately in IsCustomSizeValid.
    for (const FeatureKeyword oKeyword :
         Keywords{u"vdrv-media-size-custom-width", u"vdrv-media-size-custom-length"})
        oCaps.AddDimensionRangeCapability(AtJob({oKeyword}),
                                          Dimension(1.0, Dimension::UNITS_INCHES),
                                          Dimension(1000.0, Dimension::UNITS_INCHES));

    // The default page size of the country, at both ends of the page-size
    // chain and as the job's supplemental default.
    const PageSizeDictionaryEntry& oDefault = oDictionary.GetPageSizeEntryRef(ValueId(
        OperatingSystem().UseEnglishPaperSizes() ? PageSizeDictionary::s_eLetterValue : kIsoA4));
    // Writes the size option together with its width and length, so that a collection does not
    // start with an option that disagrees with its dimensions. The entry is captured by reference,
    // which is fine only while the lambda stays inside this method.
    const auto SetSize =
        [&oDefault](ListOfFeaturesRef& roSettings, const FeatureIdWithContext& oCollection)
    {
        roSettings.GetOptionFeature(Below(oCollection, {u"vdrv-media-size-option"}))
            .SetValue(oDefault.GetValueId(), true, false);
        roSettings.GetDimensionFeature(Below(oCollection, {u"media-size", u"x-dimension"}))
            .SetValue(oDefault.GetWidth());
        roSettings.GetDimensionFeature(Below(oCollection, {u"media-size", u"y-dimension"}))
            .SetValue(oDefault.GetLength());
    };
    const std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
    poDefaults->GetOptionFeature(AtJob({u"vdrv-honor-output-size"}))
        .SetValue(Value(u"vdrv-honor-output-size", u"honor-last-output-size-false"), true, false);
    // This value is one of the nine anchor points added as options above, so keep it among them
    // when that list changes.
    poDefaults->GetOptionFeature(AtJob({u"vdrv-anchor-point"}))
        .SetValue(Value(u"vdrv-anchor-point", u"drv-anchor-point-center"), true, false);
    // The effective and the application collection start from the same page size, so the two ends
    // agree before any setting is made.
    SetSize(*poDefaults, oEffective);
    SetSize(*poDefaults, oApplication);
    // The job's own media-col gets its size through the supplemental defaults and not through the
    // default settings used above.
    SetSize(*oInterfaces.GetSupplementalDefaultSettings(), AtJob({u"media-col"}));
}

void MediaHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    using namespace DataModelIds;
    // StopWatching in UpdateCurrentSettings takes single rows out again with the same wildcard
    // path, change id and priority. A change to any of these here must be made there too, or the
    // row stays registered.
    for (const Keywords& aoRow : kaoCurrentRows)
        oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, Wild(aoRow),
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
    // UnregisterForCurrentSettingsChanges removes exactly this registration, so path and priority
    // have to match in both places.
    oInterfaces.RegisterObserver(
        *this, SETTINGS_CURRENT,
        Below(FeatureIdWithContext(),
              {u"installable-options-actual-col", u"installable-inserter-unit-actual"}),
        OBSERVER_PRIORITY_FEATURE_SYNC);
    // The units are watched by the fixed path of the root's media-col, so a units change in a
    // nested collection does not match this row.
    oInterfaces.RegisterObserver(
        *this, SETTINGS_CURRENT,
        Below(FeatureIdWithContext(), {u"media-col", u"vdrv-media-size-units"}),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Takes back one registration only; this method leaves the value-change rows of kaoCurrentRows
// alone.
void MediaHandler::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    // The installed inserter is watched only while the model is populated.
    oInterfaces.UnregisterObserver(
        *this, DataModelIds::SETTINGS_CURRENT,
        Below(FeatureIdWithContext(),
              {u"installable-options-actual-col", u"installable-inserter-unit-actual"}),
        DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
}

void MediaHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    using namespace DataModelIds;
    // From here on ProcessNotification does its work; before, it returns at once. Only the address
    // is kept, so the services must outlive their use by this handler.
    m_poFeatureServices = &oServices;
    // Completes the call made in the constructor, which could pass only the data model. The
    // integrator interfaces come from IntegrateSourceData, which therefore has to run first.
    if (m_poApplicationFeatureServices != nullptr)
        m_poApplicationFeatureServices->SetDataModelInterfaces(
            &oServices, &m_poDataModelFeatureServices->GetCapabilitiesManagerRef(),
            m_poSourceDataIntegratorInterfaces, m_poDataModelFeatureServices);
    // The capabilities of the first collection that has a media-type decide for the whole handler
    // which attributes are followed. Without any such collection the flags keep their values and
    // no row is unregistered.
    std::vector<FeatureIdWithContext> voContexts;
    oServices.GetAllContextsForFeature(Feature(u"media-type"), voContexts);
    if (!voContexts.empty())
    {
        const std::unique_ptr<OptionFeatureRef> poType =
            oServices.GetOptionFeature(Below(voContexts.front(), {u"media-type"}));
        const std::unique_ptr<CapabilitiesNode> poNode = poType->GetCapabilities();
        // Points into the node held by poNode, which must stay alive as long as AnySupported is
        // used. When the node is no option capability this is null, and every question to
        // AnySupported is answered with false.
        const auto* poOptions = dynamic_cast<const OptionCapability*>(poNode.get());
        const auto AnySupported = [poOptions](std::initializer_list<const char16_t*> apsz)
        {
            if (poOptions == nullptr)
                return false;
            for (const char16_t* psz : apsz)
                if (poOptions->ValueIsSupported(MediaType(psz)))
                    return true;
            return false;
        };
        // Unregisters one attribute whose value cannot influence the effective type on this
        // product, so its changes no longer start a synchronisation through that row.
        const auto StopWatching = [this, &oServices](FeatureKeyword oAttribute)
        {
            oServices.UnregisterObserver(*this, SETTINGS_CURRENT, Wild({u"media-col", oAttribute}),
                                         FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                         OBSERVER_PRIORITY_FEATURE_SYNC);
        };
        // These are the types that a weight tells apart from their base type. For example,
        // stationery with a weight of 200 becomes cardstock. If the product offers none of them,
        // the weight has nothing to select and is not watched.
        if (AnySupported({u"cardstock-lightweight", u"stationery-heavyweight",
                          u"cardstock-lightweight-reloaded", u"cardstock", u"cardstock-reloaded",
                          u"cardstock-heavyweight", u"cardstock-heavyweight-reloaded",
                          u"labels-heavyweight", u"labels-extra-heavyweight", u"cardstock-glossy",
                          u"cardstock-glossy-reloaded", u"cardstock-heavyweight-glossy",
                          u"cardstock-heavyweight-glossy-reloaded"}))
            m_fWeightDependsOnMediaType = true;
        else
            StopWatching(u"media-weight-metric");
        // Three holes turn stationery into this type, so the hole count matters only where it is
        // offered.
        if (AnySupported({u"stationery-pre-punched"}))
            m_fDrilledDependsOnMediaType = true;
        else
            StopWatching(u"media-hole-count");
        // Pre-printed and recycled are followed without looking at the supported types, and their
        // rows stay registered.
        m_fPrePrintedDependsOnMediaType = true;
        m_fRecycledDependsOnMediaType = true;
        // A coarse tooth is what turns stationery into this type.
        if (AnySupported({u"stationery-rough-surface"}))
            m_fToothDependsOnMediaType = true;
        else
            StopWatching(u"media-tooth");
        // The two lightweight glossy types appear here but not in the weight list above, because
        // they are expressed by a glossy coating without a weight; see the rows with weight 0 in
        // kaoWeightRows.
        if (AnySupported({u"cardstock-lightweight-glossy", u"cardstock-lightweight-glossy-reloaded",
                          u"cardstock-glossy", u"cardstock-glossy-reloaded",
                          u"cardstock-heavyweight-glossy",
                          u"cardstock-heavyweight-glossy-reloaded"}))
            m_fCoatingDependsOnMediaType = true;
        else
            StopWatching(u"media-front-coating");
    }
    // Announces a value change of this feature although this method has not written it, so that
    // its observers run once for the new settings. It comes last, when the services and the flags
    // are in place for any call back into this handler. The shared pointer takes over the released
    // clone.
    FeatureChangeObserverManager::SendFeatureChangeNotification(
        *m_poFeatureChangeObserverManager, SETTINGS_CURRENT,
        SharedSettingIdWithContextPtr(
            FeatureIdWithContext(Feature(u"vdrv-honor-output-size")).Clone().release()),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
}

void MediaHandler::ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority)
{
    using namespace DataModelIds;
    const FeatureChangesOf oFeatureChanges(oNotification);
    // Before the current settings were updated there is nothing to keep in
    // step with, and no feature services to do it with.
    if (!oFeatureChanges.IsBundle() || m_poFeatureServices == nullptr)
        return;
    // Work at these two priorities is left alone entirely; it also does not end the first feature
    // sync, because the flag at the end of the method is not reached.
    if (uiPriority == OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT ||
        uiPriority == OBSERVER_PRIORITY_DELAYED)
        return;
    // A set, so a path reported several times in one bundle is handled once.
    ChangeSet oChanges;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        // Changes of the capabilities and other settings instances do not enter the set.
        if (poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT)
            continue;
        // A path that is no feature path gives null and is skipped. Entries of a
        // media-col-database carry the same attribute names as a real media-col and can match the
        // wildcard rows, but they describe catalogue papers and not the current choice.
        const auto* poPath = FeatureIdWithContext::FromPath(poChange->GetSettingIdWithContext());
        if (poPath == nullptr || poPath->Contains(Feature(u"media-col-database")))
            continue;
        // In the effective collection only the type, the size and the collection itself count. A
        // weight or coating below it is dropped here, because the user's attributes are read from
        // the plain media-col.
        if (poPath->Contains(Feature(u"vdrv-effective-col")) &&
            !LeafIsOneOf(*poPath, {u"media-size", u"vdrv-media-size-option", u"x-dimension",
                                   u"y-dimension", u"media-type", u"media-col"}))
            continue;
        // A changed dimension also counts as a change of the size it belongs to: media-col,
        // media-size, x-dimension adds media-col, media-size as well as the full path.
        if (LeafIsOneOf(*poPath, {u"x-dimension", u"y-dimension"}))
        {
            // The parent is a new object that lives only in this block, so the set gets its own
            // copy of the path.
            std::unique_ptr<SettingIdWithContext> poParent = poPath->GetSettingParent();
            if (const FeatureIdWithContext* po =
                    poParent != nullptr ? FeatureIdWithContext::FromPath(*poParent) : nullptr)
                oChanges.insert(std::make_shared<FeatureIdWithContext>(*po));
        }
        oChanges.insert(std::make_shared<FeatureIdWithContext>(*poPath));
    }
    // Each pass takes at least poFirst out and nothing is added inside the loop, so it ends.
    while (!oChanges.empty())
    {
        // A copy of the shared pointer and not a reference to the set's element: the path stays
        // valid after its entry has been erased, also while SynchronizeMediaType works on the set.
        const std::shared_ptr<FeatureIdWithContext> poFirst = *oChanges.begin();
        if (LeafIsOneOf(*poFirst, {u"media-size", u"vdrv-media-size-option"}))
        {
            // Size and size option of one collection are two views of the same choice and leave
            // the set together.
            for (const FeatureKeyword oKeyword : Keywords{u"media-size", u"vdrv-media-size-option"})
            {
                // A copy is altered, not the entry itself; changing a path inside the set would
                // break its ordering.
                auto poSibling = std::make_shared<FeatureIdWithContext>(*poFirst);
                poSibling->SetSettingId(Feature(oKeyword));
                oChanges.erase(poSibling);
            }
            oChanges.erase(poFirst);  // always leaves the set
        }
        else if (LeafIsOneOf(*poFirst, {u"media-type", u"media-order-count", u"media-hole-count",
                                        u"media-weight-metric", u"media-front-coating",
                                        u"media-tooth", u"media-pre-printed", u"media-recycled"}))
        {
            // Handles the whole collection at once and removes its other changed attributes from
            // the set, so a type and a weight changed together cause one synchronisation.
            SynchronizeMediaType(*poFirst, oChanges);
            // Needed even though SynchronizeMediaType erases paths itself: it can return early, or
            // oChanged may not be among the paths it builds, and the loop would then not end.
            // Erasing an absent path does nothing.
            oChanges.erase(poFirst);
        }
        else
            oChanges.erase(poFirst);
    }
    // Cleared after the first feature-sync bundle that gets this far, even if it held no media
    // change. Until then SynchronizeMediaType derives from the user's attributes whatever changed.
    if (uiPriority == OBSERVER_PRIORITY_FEATURE_SYNC)
        m_fFirstFeatureSyncPending = false;
}

/// The effective media type of one collection and the user's attributes that
/// the collection supports (null where it does not), in the order of
/// `kaoAttributes`.
struct MediaHandler::MediaTypeRefs
{
    // Fetched for each synchronisation, whatever the collection supports, whereas the slots below
    // can be null.
    std::unique_ptr<OptionFeatureRef> poE;
    // Slot numbers are indexes into kaoAttributes. The casts below are unchecked, so slots 1 and 3
    // must hold integer references and the others option references, as SynchronizeMediaType
    // creates them. Reordering one place means reordering all three.
    std::array<std::unique_ptr<FeatureRef>, 8> apoRefs;

    // Casting a null slot gives null again, so callers test the result for an unsupported
    // attribute.
    OptionFeatureRef* Type() const { return static_cast<OptionFeatureRef*>(apoRefs[0].get()); }
    IntegerFeatureRef* Order() const { return static_cast<IntegerFeatureRef*>(apoRefs[1].get()); }
    OptionFeatureRef* Holes() const { return static_cast<OptionFeatureRef*>(apoRefs[2].get()); }
    IntegerFeatureRef* Weight() const { return static_cast<IntegerFeatureRef*>(apoRefs[3].get()); }
    OptionFeatureRef* PrePrinted() const
    {
        return static_cast<OptionFeatureRef*>(apoRefs[4].get());
    }
    OptionFeatureRef* Recycled() const { return static_cast<OptionFeatureRef*>(apoRefs[5].get()); }
    OptionFeatureRef* Coating() const { return static_cast<OptionFeatureRef*>(apoRefs[6].get()); }
    OptionFeatureRef* Tooth() const { return static_cast<OptionFeatureRef*>(apoRefs[7].get()); }
};

namespace
{

/// The user's media attributes as the derivation of the effective type reads
/// them: an attribute that is absent, unspecified or not followed counts as
/// unspecified.
struct UserMediaAttributes
{
    ValueId oType;
    // Meaningful only while fWeight is true; a weight that could not be read stays 0.
    int iWeight = 0;
    bool fWeight = false;
    ValueId oHoles;
    // This and oRecycled are consulted only when the user's type is unspecified, and so play no
    // part in EffectiveOfUserType.
    ValueId oPrePrinted;
    ValueId oRecycled;
    ValueId oCoating;
    ValueId oTooth;
    // True only for a specified order count other than 0.
    bool fOrdered = false;
};

/// The effective type of the specified user's type `a.oType` with the other
/// attributes.
ValueId EffectiveOfUserType(const UserMediaAttributes& a)
{
    const ValueId& m = a.oType;
    const int w = a.iWeight;
    const bool fGlossy = a.oCoating == Value(u"media-front-coating", u"glossy");
    if (m == MediaType(u"stationery"))
    {
        // The order of the tests is a ranking: holes before tooth, tooth before weight and
        // coating. Stationery with three holes and a weight of 200 is pre-punched and not
        // cardstock.
        if (a.oHoles == Value(u"media-hole-count", u"3"))
            return MediaType(u"stationery-pre-punched");
        if (a.oTooth == Value(u"media-tooth", u"coarse"))
            return MediaType(u"stationery-rough-surface");
        // Without a weight the glossy coating alone selects a type, the lightweight glossy one.
        if (!a.fWeight)
            return MediaType(fGlossy ? u"cardstock-lightweight-glossy" : u"stationery");
        // Weights outside 90 to 300 select nothing: 89 and 301 both leave plain stationery, even
        // with a glossy coating.
        if (w < 90 || w > 300)
            return MediaType(u"stationery");
        // The bands are 90 to 104, 105 to 176, 177 to 220 and 221 to 300, upper ends included.
        // Glossy counts only in the last two: a weight of 141 gives lightweight cardstock with or
        // without it, while 200 with glossy gives cardstock-glossy.
        if (w <= 104)
            return MediaType(u"stationery-heavyweight");
        if (w <= 176)
            return MediaType(u"cardstock-lightweight");
        if (w <= 220)
            return MediaType(fGlossy ? u"cardstock-glossy" : u"cardstock");
        return MediaType(fGlossy ? u"cardstock-heavyweight-glossy" : u"cardstock-heavyweight");
    }
    if (m == MediaType(u"stationery2"))
    {
        // This base type looks at neither holes nor tooth, only at weight and coating.
        if (!a.fWeight)
            return MediaType(fGlossy ? u"cardstock-lightweight-glossy-reloaded" : u"stationery2");
        // The first band starts at 105 here, since there is no heavyweight form of this type below
        // it: a weight of 100 gives plain stationery2 but would make stationery heavyweight.
        if (w <= 104 || w > 300)
            return MediaType(u"stationery2");
        if (w <= 176)
            return MediaType(u"cardstock-lightweight-reloaded");
        if (w <= 220)
            return MediaType(fGlossy ? u"cardstock-glossy-reloaded" : u"cardstock-reloaded");
        return MediaType(fGlossy ? u"cardstock-heavyweight-glossy-reloaded"
                                 : u"cardstock-heavyweight-reloaded");
    }
    if (m == MediaType(u"labels"))
    {
        // Labels match the exact weights that kaoWeightRows writes for them and no range; a weight
        // of 220 leaves plain labels.
        if (a.fWeight && w == 219)
            return MediaType(u"labels-heavyweight");
        if (a.fWeight && w == 229)
            return MediaType(u"labels-extra-heavyweight");
        return m;
    }
    // A type generated at run time counts as ordered stock once it has an order count; without one
    // it is passed through as it is.
    if (m.IsDynamicallyGeneratedAttributeId() && a.fOrdered)
        return MediaType(u"vdrv-ordered-stock");
    // Any other type is already the effective one, and its weight, holes, coating and tooth are
    // not looked at.
    return m;
}

/// Whether the option is required and `oValue` is not among its supported
/// values: what the option's capabilities node answers, asked without
/// building the node (its states, read-only and user-definable answers).
bool RequiredButNotOffered(FeatureServices& oServices, const OptionFeatureRef& oRef,
                           const ValueId& oValue)
{
    // The capability questions are asked with the path freed of its context settings.
    const FeatureIdWithContext oPath(
        *oRef.GetFeatureIdWithContextRef().GetFeatureWithoutCpssContextSettings());
    // An option that is not required may hold any value, so the supported values are not even
    // fetched.
    if (!oServices.GetFeaturePolicies().IsRequired(oPath, true))
        return false;
    std::vector<ValueId> voValues;
    oServices.GetCapabilitiesManagerRef().GetOptions(oPath, voValues);
    // If a required option has no supported values at all, this is true for whatever value is
    // asked about.
    return std::none_of(voValues.begin(), voValues.end(),
                        [&oValue](const ValueId& o)
                        { return o.GetValueEnum() == oValue.GetValueEnum(); });
}

/// A heavier or glossy type that the user's attributes express as a base type
/// with a weight (and the glossy coating).
struct WeightRow
{
    const char16_t* pszType;
    // The user's type that is written in place of pszType; EffectiveOfUserType must lead from it
    // back to pszType.
    const char16_t* pszBase;
    int iWeight;  ///< 0: unspecify the weight
    bool fGlossy;
};

// Each weight lies in the band that EffectiveOfUserType maps to the same type, so spreading and
// deriving again changes nothing. For instance, cardstock is written as stationery with 219, and
// 177 to 220 gives cardstock again. When a band is moved, check these weights. Each type may
// appear only once.
constexpr WeightRow kaoWeightRows[] = {
    {u"stationery-heavyweight", u"stationery", 97, false},
    {u"cardstock-lightweight", u"stationery", 141, false},
    {u"cardstock", u"stationery", 219, false},
    {u"cardstock-heavyweight", u"stationery", 229, false},
    {u"cardstock-lightweight-reloaded", u"stationery2", 141, false},
    {u"cardstock-reloaded", u"stationery2", 219, false},
    {u"cardstock-heavyweight-reloaded", u"stationery2", 229, false},
    {u"cardstock-lightweight-glossy", u"stationery", 0, true},
    {u"cardstock-glossy", u"stationery", 219, true},
    {u"cardstock-heavyweight-glossy", u"stationery", 229, true},
    {u"cardstock-lightweight-glossy-reloaded", u"stationery2", 0, true},
    {u"cardstock-glossy-reloaded", u"stationery2", 219, true},
    {u"cardstock-heavyweight-glossy-reloaded", u"stationery2", 229, true},
    {u"labels-heavyweight", u"labels", 219, false},
    {u"labels-extra-heavyweight", u"labels", 229, false},
};

/// Spreads an effective media type back into the user's attributes of one
/// collection: the user's type, the attribute that expresses the rest of it,
/// and the followed attributes that no longer apply cleared.
class EffectiveTypeSpread
{
public:
    /// The weight, holes, pre-printed, recycled, coating and tooth attributes,
    /// each with whether it follows the media type.
    using Flagged = std::array<std::pair<FeatureRef*, bool>, 6>;

    // Keeps references to both arguments, so they must outlive the object.
    // SpreadEffectiveMediaType uses it as a temporary next to its local array.
    EffectiveTypeSpread(const MediaHandler::MediaTypeRefs& oRefs, const Flagged& aoFlagged)
        : m_oRefs(oRefs), m_aoFlagged(aoFlagged)
    {
    }

    void Spread(const ValueId& e) const
    {
        // The loop runs on after a match, which does no harm because the types in the table
        // differ.
        const WeightRow* poRow = nullptr;
        for (const WeightRow& o : kaoWeightRows)
            if (e == MediaType(o.pszType))
                poRow = &o;
        if (e == ValueId(DataModelIds::VAL_UNSPECIFIED))
            UnspecifyAll();
        else if (poRow != nullptr)
            SpreadWeightRow(*poRow, e);
        else if (e == MediaType(u"stationery-pre-punched") ||
                 e == MediaType(u"stationery-rough-surface"))
            SpreadSurface(e);
        else if (IsOneOf(e, {u"stationery-pre-printed", u"stationery-letterhead",
                             u"stationery-recycled"}))
            SpreadPrinting(e);
        else if (IsOneOf(e, {u"vdrv-ordered-stock", u"ordered-textured"}))
            SpreadOrdered(e);
        else if (IsOneOf(e, {u"pre-cut-tabs", u"pre-cut-tabs-textured", u"cardstock-pre-cut-tabs",
                             u"cardstock-heavyweight-pre-cut-tabs",
                             u"cardstock-extra-heavyweight-pre-cut-tabs"}))
        {
            // Tab stock stays the user's type as it is. It needs an order count, so 3 is put in
            // when none is specified, while a count that is already there is kept.
            SetType(e);
            Clear({}, false);
            if (m_oRefs.Order() != nullptr && !m_oRefs.Order()->IsSpecified())
                m_oRefs.Order()->SetValue(3);
        }
        else
        {
            // The plain types and every other value: the user's type becomes
            // the effective one; a run-time value keeps its order count.
            SetType(e);
            Clear({}, !e.IsDynamicallyGeneratedAttributeId());
        }
    }

private:
    /// Clears the followed attributes other than `apoKept`, and the order
    /// count with `fClearOrder`.
    void Clear(std::initializer_list<const FeatureRef*> apoKept, bool fClearOrder) const
    {
        // Kept attributes are recognised by their pointer. Unsupported ones are null and are
        // skipped, and one that is not followed keeps its value even if it is not in the list.
        for (const auto& [po, fFlag] : m_aoFlagged)
        {
            bool fKept = false;
            for (const FeatureRef* poKept : apoKept)
                fKept = fKept || poKept == po;
            if (po != nullptr && fFlag && !fKept)
                Unspecify(po);
        }
        if (fClearOrder)
            Unspecify(m_oRefs.Order());
    }

    // Does nothing when the collection has no media-type of its own.
    void SetType(const ValueId& o) const
    {
        if (m_oRefs.Type() != nullptr)
            Set(m_oRefs.Type(), o);
    }

    // The type and the order count are cleared regardless of the flags; the other attributes only
    // when they follow the media type.
    void UnspecifyAll() const
    {
        if (IsSpecified(m_oRefs.Type()))
            Unspecify(m_oRefs.Type());
        for (const auto& [po, fFlag] : m_aoFlagged)
            if (fFlag && IsSpecified(po))
                Unspecify(po);
        if (IsSpecified(m_oRefs.Order()))
            Unspecify(m_oRefs.Order());
    }

    void SpreadWeightRow(const WeightRow& oRow, const ValueId& e) const
    {
        IntegerFeatureRef* poW = m_oRefs.Weight();
        OptionFeatureRef* poF = m_oRefs.Coating();
        if (m_oRefs.Type() != nullptr)
        {
            // The type can be split into base type and attributes only if every attribute it needs
            // exists. Otherwise the user's type takes the effective value whole, so that nothing
            // of it is lost.
            if (poW == nullptr || (oRow.fGlossy && poF == nullptr))
                SetType(e);
            else
            {
                // For cardstock-glossy this writes stationery, the glossy coating and 219. For
                // cardstock-lightweight-glossy it writes stationery and the coating and clears the
                // weight, because any weight would lead to another type.
                SetType(MediaType(oRow.pszBase));
                if (oRow.fGlossy)
                    Set(poF, Value(u"media-front-coating", u"glossy"));
                if (oRow.iWeight == 0)
                    Unspecify(poW);
                else
                    Set(poW, oRow.iWeight);
            }
        }
        // What was just written is kept and the rest is cleared. For a row that is not glossy the
        // coating has to go: a glossy left over would turn cardstock, written as stationery with
        // 219, into cardstock-glossy at the next derivation.
        if (oRow.fGlossy)
            Clear({poW, poF}, true);
        else
            Clear({poW}, true);
    }

    /// Pre-punched or rough-surface stationery.
    void SpreadSurface(const ValueId& e) const
    {
        // The two types differ only in the attribute that carries them: the hole count for
        // pre-punched, the tooth for the rough surface.
        const bool fPunched = e == MediaType(u"stationery-pre-punched");
        OptionFeatureRef* poAttribute = fPunched ? m_oRefs.Holes() : m_oRefs.Tooth();
        if (m_oRefs.Type() != nullptr)
        {
            // Without that attribute the type cannot be split and is written whole.
            if (poAttribute == nullptr)
                SetType(e);
            else
            {
                SetType(MediaType(u"stationery"));
                Set(poAttribute,
                    fPunched ? Value(u"media-hole-count", u"3") : Value(u"media-tooth", u"coarse"));
            }
        }
        // Clearing the other attributes matters for the rough surface: holes are tested before the
        // tooth, so three holes left standing would make it pre-punched.
        Clear({poAttribute}, true);
    }

    /// Pre-printed, letterhead or recycled stationery.
    void SpreadPrinting(const ValueId& e) const
    {
        // Recycled has an attribute of its own, while pre-printed and letterhead are two values of
        // the same one.
        const bool fRecycled = e == MediaType(u"stationery-recycled");
        OptionFeatureRef* poAttribute = fRecycled ? m_oRefs.Recycled() : m_oRefs.PrePrinted();
        if (m_oRefs.Type() != nullptr)
        {
            if (poAttribute == nullptr)
                SetType(e);
            else
            {
                // The user's type must be unspecified here, because DeriveEffectiveMediaType looks
                // at pre-printed and recycled only then. With stationery left in place the
                // derivation would give plain stationery.
                Unspecify(m_oRefs.Type());
                Set(poAttribute,
                    fRecycled ? Value(u"media-recycled", u"standard")
                              : Value(u"media-pre-printed",
                                      e == MediaType(u"stationery-pre-printed") ? u"pre-printed"
                                                                                : u"letter-head"));
            }
        }
        // For recycled stationery this also clears pre-printed, which is tested first and would
        // otherwise win.
        Clear({poAttribute}, true);
    }

    void SpreadOrdered(const ValueId& e) const
    {
        OptionFeatureRef* poT = m_oRefs.Type();
        IntegerFeatureRef* poO = m_oRefs.Order();
        if (poT != nullptr && poO != nullptr)
        {
            // Stays unspecified when the user's type cannot be read, and the effective type is
            // then written below.
            ValueId oCurrentType(DataModelIds::VAL_UNSPECIFIED);
            poT->GetValue(oCurrentType, kAccept);
            // A run-time type is left standing: with its order count it already gives
            // vdrv-ordered-stock, and overwriting it would lose which stock the user picked.
            if (oCurrentType != MediaType(u"vdrv-ordered-stock") &&
                !oCurrentType.IsDynamicallyGeneratedAttributeId())
                SetType(e);
            // An order count is what marks the stock as ordered, so 5 is put in when none is
            // specified.
            if (!poO->IsSpecified())
                poO->SetValue(5);
        }
        // The order count is not cleared, since the ordered types depend on it.
        Clear({}, false);
    }

    const MediaHandler::MediaTypeRefs& m_oRefs;
    const Flagged& m_aoFlagged;
};

}  // namespace

void MediaHandler::SynchronizeMediaType(const FeatureIdWithContext& oChanged, ChangeSet& oChanges)
{
    // The collection that holds the changed attribute; its own context is taken next. Both are
    // copies, independent of the path passed in.
    const FeatureIdWithContext oCollection(*oChanged.GetContext());
    FeatureIdWithContext oContext(*oCollection.GetContext());
    if (LeafIs(oContext, u"vdrv-effective-col"))
    {
        // Of the effective collection only the type is synchronised.
        if (!LeafIs(oChanged, u"media-type"))
            return;
        // Steps out of vdrv-effective-col, so that a change on either side leads to the same outer
        // context, from which both the effective path and the user's paths are built.
        oContext = FeatureIdWithContext(*oContext.GetContext());
    }
    const FeatureIdWithContext oEffectivePath =
        Below(oContext, {u"vdrv-effective-col", u"media-col", u"media-type"});
    // Entry 0 is the effective type and entry u + 1 belongs to attribute u of kaoAttributes. The
    // references and the clean-up below count on this offset.
    std::vector<std::shared_ptr<FeatureIdWithContext>> vpoPaths{
        std::make_shared<FeatureIdWithContext>(oEffectivePath)};
    for (const FeatureKeyword oKeyword : kaoAttributes)
        vpoPaths.push_back(
            std::make_shared<FeatureIdWithContext>(Below(oContext, {u"media-col", oKeyword})));
    // Asked of the whole set and not just of oChanged, so it is also true when a user's attribute
    // came first and the effective type changed in the same bundle. It must be read before the
    // paths are erased.
    const bool fEffectiveChanged = oChanges.count(vpoPaths[0]) != 0;

    // The user's attributes that the collection supports.
    const ListOfFeaturesSettingsReference oSupported =
        m_poDataModelFeatureServices->GetCapabilitiesManagerRef().GetSupportedFeaturesReference(
            oCollection, nullptr, false, true, false);
    FeatureServices& oServices = *m_poFeatureServices;
    MediaTypeRefs oRefs;
    oRefs.poE = oServices.GetOptionFeature(oEffectivePath);
    for (std::size_t u = 0; u < kaoAttributes.size(); ++u)
    {
        // The slot stays null, which the later steps take as not supported.
        if (!oSupported.IsFeatureIdInList(Feature(kaoAttributes[u])))
            continue;
        const FeatureIdWithContext& oPath = *vpoPaths[u + 1];
        // The order count and the weight are the integers; the accessors of MediaTypeRefs cast
        // these slots accordingly.
        if (u == 1 || u == 3)
            oRefs.apoRefs[u] = oServices.GetIntegerFeature(oPath);
        else
            oRefs.apoRefs[u] = oServices.GetOptionFeature(oPath);
    }
    // A changed effective type wins over user's attributes changed in the same bundle, except
    // during the first feature sync, when the user's attributes decide.
    if (!fEffectiveChanged || m_fFirstFeatureSyncPending)
        DeriveEffectiveMediaType(oRefs);
    else
        SpreadEffectiveMediaType(oRefs);
    // All of these attributes have been dealt with together. Left in the set, each would start the
    // same synchronisation again in the loop of ProcessNotification.
    for (const std::shared_ptr<FeatureIdWithContext>& po : vpoPaths)
        oChanges.erase(po);
}

void MediaHandler::DeriveEffectiveMediaType(const MediaTypeRefs& oRefs) const
{
    const ValueId oUnspecified(DataModelIds::VAL_UNSPECIFIED);
    // Gives unspecified for an attribute that is unsupported, not followed or without a readable
    // value, so the comparisons below need no further checks.
    const auto Read = [&oUnspecified](OptionFeatureRef* po, bool fFlag)
    {
        // Only a specified value counts: an attribute that was cleared keeps
        // its old value unspecified.
        ValueId o = oUnspecified;
        if (po == nullptr || !fFlag || !po->GetValue(o, kAccept))
            return oUnspecified;
        return o;
    };
    OptionFeatureRef* poE = oRefs.poE.get();
    IntegerFeatureRef* poO = oRefs.Order();
    IntegerFeatureRef* poW = oRefs.Weight();
    UserMediaAttributes a;
    a.oType = Read(oRefs.Type(), true);
    // The weight is read last, only if it is followed and supported; the result of the read
    // becomes the flag.
    a.fWeight = m_fWeightDependsOnMediaType && poW != nullptr && poW->GetValue(a.iWeight, kAccept);
    a.oHoles = Read(oRefs.Holes(), m_fDrilledDependsOnMediaType);
    a.oPrePrinted = Read(oRefs.PrePrinted(), m_fPrePrintedDependsOnMediaType);
    a.oRecycled = Read(oRefs.Recycled(), m_fRecycledDependsOnMediaType);
    a.oCoating = Read(oRefs.Coating(), m_fCoatingDependsOnMediaType);
    a.oTooth = Read(oRefs.Tooth(), m_fToothDependsOnMediaType);
    int iOrder = 0;
    // A count of 0 is treated like no order count.
    a.fOrdered = IsSpecified(poO) && poO->GetValue(iOrder, kAccept) && iOrder != 0;
    // Without a user's type only pre-printed, letterhead and recycled can name an effective type,
    // in this ranking; weight, holes, coating and tooth are ignored. If none applies, the
    // effective type is cleared too. The order count is not touched on this path.
    if (a.oType == oUnspecified)
    {
        if (a.oPrePrinted == Value(u"media-pre-printed", u"pre-printed"))
            Set(poE, MediaType(u"stationery-pre-printed"));
        else if (a.oPrePrinted == Value(u"media-pre-printed", u"letter-head"))
            Set(poE, MediaType(u"stationery-letterhead"));
        else if (a.oRecycled == Value(u"media-recycled", u"standard"))
            Set(poE, MediaType(u"stationery-recycled"));
        else
            Unspecify(poE);
        return;
    }
    // For example, stationery with a weight of 200 and a glossy coating gives cardstock-glossy.
    ValueId r = EffectiveOfUserType(a);
    // An order count belongs only to tabs and ordered stock. Plain stationery with a count of 4
    // loses the count here. The test uses the derived type, before it may be replaced by the
    // default below.
    if (a.fOrdered && poO != nullptr &&
        !IsOneOf(r, {u"pre-cut-tabs", u"vdrv-ordered-stock", u"pre-cut-tabs-textured",
                     u"ordered-textured", u"cardstock-pre-cut-tabs",
                     u"cardstock-heavyweight-pre-cut-tabs",
                     u"cardstock-extra-heavyweight-pre-cut-tabs"}))
        Unspecify(poO);
    // A required option must hold a value it offers, so a derived type that is not offered gives
    // way to the default.
    if (RequiredButNotOffered(*m_poFeatureServices, *poE, r))
        r = poE->GetDefaultValue();
    // Unspecified is not written as a value but by clearing the specified state.
    if (r == oUnspecified)
        Unspecify(poE);
    else
        Set(poE, r);
}

void MediaHandler::SpreadEffectiveMediaType(const MediaTypeRefs& oRefs) const
{
    // An effective type that cannot be read is spread as unspecified, which clears the user's
    // type, the order count and the followed attributes.
    ValueId e(DataModelIds::VAL_UNSPECIFIED);
    if (!oRefs.poE->GetValue(e, kAccept))
        e = ValueId(DataModelIds::VAL_UNSPECIFIED);
    // The type and the order count are missing here on purpose: Spread handles them itself,
    // independently of any flag. The array is a named local because EffectiveTypeSpread only
    // refers to it.
    const EffectiveTypeSpread::Flagged aoFlagged = {
        std::pair<FeatureRef*, bool>{oRefs.Weight(), m_fWeightDependsOnMediaType},
        {oRefs.Holes(), m_fDrilledDependsOnMediaType},
        {oRefs.PrePrinted(), m_fPrePrintedDependsOnMediaType},
        {oRefs.Recycled(), m_fRecycledDependsOnMediaType},
        {oRefs.Coating(), m_fCoatingDependsOnMediaType},
        {oRefs.Tooth(), m_fToothDependsOnMediaType}};
    EffectiveTypeSpread(oRefs, aoFlagged).Spread(e);
}

// There is no page size that could stand for a missing answer, so this throws instead of returning
// a neutral value as the list and tray queries do.
PageSize MediaHandler::GetPageSize(const ValueId& oValue)
{
    if (m_poApplicationFeatureServices == nullptr)
        QD_THROW(ExceptionInvalidArgument);
    return m_poApplicationFeatureServices->GetPageSize(oValue);
}

PageSize MediaHandler::GetBestMatchPageSize(const Dimension& oWidth, const Dimension& oLength,
                                            const ValueId& oMediaType)
{
    if (m_poApplicationFeatureServices == nullptr)
        QD_THROW(ExceptionInvalidArgument);
    // Uses the longer overload with no preference for the default size and no list of candidates.
    return m_poApplicationFeatureServices->GetBestMatchPageSize(oWidth, oLength, oMediaType, false,
                                                                nullptr);
}

void MediaHandler::ResetOutputSizeToMatchApplicationSize()
{
    if (m_poFeatureServices == nullptr)
        return;
    FeatureServices& oServices = *m_poFeatureServices;
    const FeatureIdWithContext oApplication =
        AtJob({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"});
    // Read once, so the application and the effective collection end up with the same size.
    const ValueId oSize = OptionValue(oServices, oApplication);
    // Writes directly and not through Set, so the size is reported as a change even when the
    // option already holds it.
    oServices.GetOptionFeature(oApplication)->SetValue(oSize, true, false);
    oServices
        .GetOptionFeature(AtJob({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"}))
        ->SetValue(oSize, true, false);
    // Switched off after the sizes agree.
    oServices.GetOptionFeature(AtJob({u"vdrv-honor-output-size"}))
        ->SetValue(Value(u"vdrv-honor-output-size", u"honor-last-output-size-false"), true, false);
}

bool MediaHandler::DoesCustomSizeNameAlreadyExist(CVString sName)
{
    // The name is first turned into the value string of a custom size and then into its value,
    // under which the dictionary keeps the entry. IntegrateSourceData must have run before.
    const ValueId oValue = m_poCapabilitiesIntegrator->GetValueIdForStringValue(
        Feature(u"vdrv-media-size-option"), PageSizeDictionary::CreateCustomSizeValueString(sName));
    const PageSizeDictionary& oDictionary = Dictionary();
    // A name whose entry is flagged for deletion counts as free again. The entry is fetched only
    // after its existence is known.
    return oDictionary.Exists(oValue) &&
           !oDictionary.GetPageSizeEntryRef(oValue).IsFlaggedForDeletion();
}

bool MediaHandler::IsMediaSizeInRange(const ValueId& oSize)
{
    // Neither value has one width and length to measure, so both are accepted.
    if (oSize == ValueId(DataModelIds::VAL_UNSPECIFIED) || oSize == ValueId(kMixedSizes))
        return true;
    const PageSize oPage = GetPageSize(oSize);
    // Standard sizes and envelopes pass when the product lists them, without being measured. One
    // that is not listed still gets its chance in the range check below.
    if (oPage.GetType() == DataModelIds::PST_VELKOR_STANDARD ||
        oPage.GetType() == DataModelIds::PST_VELKOR_ENVELOPE)
    {
        const std::unique_ptr<CapabilitiesNode> poNode =
            m_poFeatureServices
                ->GetOptionFeature(
                    Below(FeatureIdWithContext(), {u"media-col", u"vdrv-media-size-option"}))
                ->GetCapabilities();
        const auto* poOptions = dynamic_cast<const OptionCapability*>(poNode.get());
        if (poOptions != nullptr && poOptions->ValueIsSupported(oSize))
            return true;
    }
    const SizeRange oRange = PrinterSizeRange();
    const int iW = Hundredths(oPage.GetWidth());
    const int iL = Hundredths(oPage.GetLength());
    const auto Within = [](int i, const Dimension& oMin, const Dimension& oMax)
    { return Hundredths(oMin) <= i && i <= Hundredths(oMax); };
    // A page may also be fed turned by 90 degrees. With widths of 400 to 1300 and lengths of 500
    // to 1900, a page of 1700 by 1100 fails upright and passes turned.
    return (Within(iW, oRange.oMinX, oRange.oMaxX) && Within(iL, oRange.oMinY, oRange.oMaxY)) ||
           (Within(iW, oRange.oMinY, oRange.oMaxY) && Within(iL, oRange.oMinX, oRange.oMaxX));
}

// Not a pure question: a size that passes but lies slightly outside a bound is corrected in the
// settings.
bool MediaHandler::IsCustomSizeValid(const FeatureIdWithContext& oContext)
{
    FeatureServices& oServices = *m_poFeatureServices;
    const FeatureIdWithContext oWidthPath = Below(oContext, {u"vdrv-media-size-custom-width"});
    const FeatureIdWithContext oLengthPath = Below(oContext, {u"vdrv-media-size-custom-length"});
    Dimension w;
    Dimension l;
    // A size that is not there cannot be valid, and nothing is written from it.
    if (!oServices.GetDimensionFeature(oWidthPath)->GetValue(w, kAccept) ||
        !oServices.GetDimensionFeature(oLengthPath)->GetValue(l, kAccept))
        return false;
    // Wrap covers have fixed limits of their own; every other context is measured against the
    // printer's range.
    const SizeRange oRange =
        LeafIs(oContext, u"wrap-cover-col") ? WrapCoverRange() : PrinterSizeRange();

    // A length passes a bound when it lies inside, or outside but equal to
    // it in tenths of an inch; it is then set onto the bound.
    const auto Fits = [](const Dimension& o, const Dimension& oMin, const Dimension& oMax)
    {
        // With a lower bound of 10.00 inches, a length of 9.98 passes, because both are 100
        // tenths, while 9.80 does not.
        const int i = Hundredths(o);
        return (i > Hundredths(oMin) || Equivalent(o, oMin)) &&
               (i < Hundredths(oMax) || Equivalent(o, oMax));
    };
    const auto Snap = [&oServices](const FeatureIdWithContext& oPath, const Dimension& o,
                                   const Dimension& oMin, const Dimension& oMax)
    {
        // Only a length that lies outside the bound is moved; one just inside it stays as the user
        // entered it.
        if (Equivalent(o, oMin) && o < oMin)
            oServices.GetDimensionFeature(oPath)->SetValue(oMin);
        else if (Equivalent(o, oMax) && o > oMax)
            oServices.GetDimensionFeature(oPath)->SetValue(oMax);
    };
    // Both lengths are tested before either is written, so a rejected size leaves the settings
    // alone. The upright position comes first and decides the bounds for a size that would fit
    // both ways.
    if (Fits(w, oRange.oMinX, oRange.oMaxX) && Fits(l, oRange.oMinY, oRange.oMaxY))
    {
        Snap(oWidthPath, w, oRange.oMinX, oRange.oMaxX);
        Snap(oLengthPath, l, oRange.oMinY, oRange.oMaxY);
        return true;
    }
    // In the turned position the width is held against the length's bounds and the other way
    // round. The features themselves are not exchanged.
    if (Fits(w, oRange.oMinY, oRange.oMaxY) && Fits(l, oRange.oMinX, oRange.oMaxX))
    {
        Snap(oWidthPath, w, oRange.oMinY, oRange.oMaxY);
        Snap(oLengthPath, l, oRange.oMinX, oRange.oMaxX);
        return true;
    }
    return false;
}

void MediaHandler::NormalizeDimensionFeatureIfOutOfRange(const FeatureIdWithContext& oFeature)
{
    const std::unique_ptr<DimensionFeatureRef> po =
        m_poFeatureServices->GetDimensionFeature(oFeature);
    Dimension o;
    Dimension oMin;
    Dimension oMax;
    // Without a length or a range there is nothing to bring into it.
    if (!po->GetValue(o, kAccept) ||
        !m_poCapabilitiesIntegrator->GetDimensionRange(oFeature, oMin, oMax))
        return;
    // Compared as whole thousandths of a millimetre: 50 mm with a minimum of 76.2 mm becomes
    // 76200. The maximum is applied last.
    const int i = std::min(std::max(Micrometres(o), Micrometres(oMin)), Micrometres(oMax));
    // Written even when the length was already in range, so afterwards the feature holds its
    // length in thousandths of a millimetre.
    po->SetValue(Dimension(i, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS));
}

void MediaHandler::DefaultCustomSizeUnitsChanged(const ValueId& oUnits)
{
    PageSizeDictionary& oDictionary = Dictionary();
    // Must come before the entry is read, so that the width, length and units below are those for
    // the new default units.
    oDictionary.DefaultCustomSizeUnitsChanged(oUnits);
    // A copy and not a reference, so the values written below stay the same even if a write should
    // lead to changes in the dictionary.
    const PageSizeDictionaryEntry oCustom =
        oDictionary.GetPageSizeEntryRef(ValueId(PageSizeDictionary::s_eCustomSizeValue));
    const FeatureIdWithContext oWidth = AtJob({u"vdrv-media-size-custom-width"});
    const FeatureIdWithContext oLength = AtJob({u"vdrv-media-size-custom-length"});
    const FeatureIdWithContext oUnitsPath = AtJob({u"vdrv-media-size-custom-units"});
    const std::unique_ptr<ListOfFeaturesRef> poDefaults =
        m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
    poDefaults->GetDimensionFeature(oWidth).SetValue(oCustom.GetWidth());
    poDefaults->GetDimensionFeature(oLength).SetValue(oCustom.GetLength());
    poDefaults->GetOptionFeature(oUnitsPath).SetValue(oCustom.GetDisplayUnits(), true, false);
    // Before the current settings were handed over only the defaults are updated.
    if (m_poFeatureServices == nullptr)
        return;
    m_poFeatureServices->GetDimensionFeature(oWidth)->SetValue(oCustom.GetWidth());
    m_poFeatureServices->GetDimensionFeature(oLength)->SetValue(oCustom.GetLength());
    m_poFeatureServices->GetOptionFeature(oUnitsPath)
        ->SetValue(oCustom.GetDisplayUnits(), true, false);
}

void MediaHandler::StreamlineNamedPaperImport(bool fPrinterDatabase)
{
    // The printer's papers lie directly in the job, the user's papers below vdrv-user-paper-col.
    const FeatureIdWithContext oDatabase =
        fPrinterDatabase ? AtJob({u"media-col-database"})
                         : AtJob({u"vdrv-user-paper-col", u"media-col-database"});
    NamedPaperImportEventHandler::FillDerivedFeatures(
        *m_poFeatureServices, *m_poCapabilitiesIntegrator, m_poApplicationFeatureServices,
        oDatabase, NamedPaperImportEventHandler::MediaTypeRule::OwnTypeFirst);
}

int MediaHandler::CalculateAutoScale() const
{
    return UpdateScaleValueHandler::CalculateAutoScale(*m_poFeatureServices, Dictionary(), true);
}

// Gives a reference and no ownership. It throws without application services, and so do the
// methods that call it, unless they check first as IntegrateSourceData does.
PageSizeDictionary& MediaHandler::Dictionary() const
{
    if (m_poApplicationFeatureServices == nullptr)
        QD_THROW(ExceptionInvalidArgument);
    return *m_poApplicationFeatureServices->GetPageSizeDictionary(true);
}

// Asks for the ranges anew on each call, so a changed capability takes effect at the next size
// check.
MediaHandler::SizeRange MediaHandler::PrinterSizeRange() const
{
    SizeRange o;
    m_poCapabilitiesIntegrator->GetDimensionRange(
        Below(FeatureIdWithContext(), {u"media-col", u"media-size", u"x-dimension"}), o.oMinX,
        o.oMaxX);
    m_poCapabilitiesIntegrator->GetDimensionRange(
        Below(FeatureIdWithContext(), {u"media-col", u"media-size", u"y-dimension"}), o.oMinY,
        o.oMaxY);
    return o;
}

// Widths of 257 to 330 mm and lengths of 364 to 488 mm. The lambda takes whole millimetres, so 257
// becomes 257000 thousandths.
MediaHandler::SizeRange MediaHandler::WrapCoverRange()
{
    const auto Mm = [](int i)
    { return Dimension(i * 1000, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS); };
    return SizeRange{Mm(257), Mm(330), Mm(364), Mm(488)};
}

std::vector<PageSize> MediaHandler::GetPageSizes(const Dimension& oWidth, const Dimension& oLength)
{
    if (m_poApplicationFeatureServices == nullptr)
        return {};
    // Passes true for both fFilter and fMakeIfNone of the longer overload.
    return m_poApplicationFeatureServices->GetPageSizes(oWidth, oLength, true, true);
}

std::vector<PageSize> MediaHandler::GetPageSizes(DataModelIds::PageSizeTypeEnum eType)
{
    if (m_poApplicationFeatureServices == nullptr)
        return {};
    return m_poApplicationFeatureServices->GetPageSizes(eType);
}

bool MediaHandler::AnyExist(const Dimension& oWidth, const Dimension& oLength)
{
    return m_poApplicationFeatureServices != nullptr &&
           m_poApplicationFeatureServices->AnyExist(oWidth, oLength);
}

bool MediaHandler::Exists(const ValueId& oValue)
{
    return m_poApplicationFeatureServices != nullptr &&
           m_poApplicationFeatureServices->Exists(oValue);
}

PageSize MediaHandler::AddNewMsForm(const Dimension& oWidth, const Dimension& oLength,
                                    const ValueId& oUnits, bool fUserForm, int iFormNumber,
                                    CVString& sName)
{
    if (m_poApplicationFeatureServices == nullptr)
        QD_THROW(ExceptionInvalidArgument);
    return m_poApplicationFeatureServices->AddNewMsForm(oWidth, oLength, oUnits, fUserForm,
                                                        iFormNumber, sName);
}

void MediaHandler::ClearPageSizeData()
{
    if (m_poApplicationFeatureServices != nullptr)
        m_poApplicationFeatureServices->ClearPageSizeData();
}

void MediaHandler::ClearResolutionMapping()
{
    if (m_poApplicationFeatureServices != nullptr)
        m_poApplicationFeatureServices->ClearResolutionMapping();
}

// Gives 0 when there are no application services to ask.
int MediaHandler::GetMsTrayId(const ValueId& oTray, bool fDeviceOnly)
{
    return m_poApplicationFeatureServices != nullptr
               ? m_poApplicationFeatureServices->GetMsTrayId(oTray, fDeviceOnly)
               : 0;
}

// Without application services the mapping is dropped silently.
void MediaHandler::SetMsTrayId(const ValueId& oTray, unsigned int uiMsBin, const CVString& sName)
{
    if (m_poApplicationFeatureServices != nullptr)
        m_poApplicationFeatureServices->SetMsTrayId(oTray, uiMsBin, sName);
}

std::int32_t MediaHandler::GetTrayEnum(unsigned int uiMsBin)
{
    return m_poApplicationFeatureServices != nullptr
               ? m_poApplicationFeatureServices->GetTrayEnum(uiMsBin)
               : DataModelIds::VAL_UNSPECIFIED;
}

CVString MediaHandler::GetTrayName(const ValueId& oTray, bool fDeviceOnly)
{
    return m_poApplicationFeatureServices != nullptr
               ? m_poApplicationFeatureServices->GetTrayName(oTray, fDeviceOnly)
               : CVString();
}

bool MediaHandler::IsTrayMediaType(const ValueId& oTray)
{
    return m_poApplicationFeatureServices != nullptr &&
           m_poApplicationFeatureServices->IsTrayMediaType(oTray);
}

bool MediaHandler::IsTrayMappingEnabled()
{
    return m_poApplicationFeatureServices != nullptr &&
           m_poApplicationFeatureServices->IsTrayMappingEnabled();
}

// The caller's list is left as it was when there are no application services, so it should be
// passed in empty.
void MediaHandler::GetMappedTrays(std::vector<_tag_InputBinRec>& voTrays)
{
    if (m_poApplicationFeatureServices != nullptr)
        m_poApplicationFeatureServices->GetMappedTrays(voTrays);
}

CVString MediaHandler::GetTrayName(unsigned int uiMsBin)
{
    return m_poApplicationFeatureServices->GetTrayName(uiMsBin);
}

void MediaHandler::ClearCaches()
{
    if (m_poApplicationFeatureServices != nullptr)
        m_poApplicationFeatureServices->ClearCaches();
}

void MediaHandler::ClearTrayMappings()
{
    if (m_poApplicationFeatureServices != nullptr)
        m_poApplicationFeatureServices->ClearTrayMappings(false);
}

std::vector<PageSize> MediaHandler::GetPageSizes(const Dimension& oWidth, const Dimension& oLength,
                                                 bool fFilter, bool fMakeIfNone)
{
    return m_poApplicationFeatureServices->GetPageSizes(oWidth, oLength, fFilter, fMakeIfNone);
}

std::vector<PageSize> MediaHandler::GetPageSizes(int iMsId, bool fNoForms)
{
    return m_poApplicationFeatureServices->GetPageSizes(iMsId, fNoForms);
}

std::vector<PageSize> MediaHandler::GetPageSizes(const CVString& sName)
{
    return m_poApplicationFeatureServices->GetPageSizes(sName);
}

PageSize MediaHandler::GetBestMatchPageSize(const Dimension& oWidth, const Dimension& oLength,
                                            const ValueId& oMediaType, bool fPreferDefault,
                                            std::vector<PageSize>* pvoCandidates)
{
    return m_poApplicationFeatureServices->GetBestMatchPageSize(oWidth, oLength, oMediaType,
                                                                fPreferDefault, pvoCandidates);
}

bool MediaHandler::IsTraySupported(const ValueId& oTray)
{
    return m_poApplicationFeatureServices->IsTraySupported(oTray);
}

bool MediaHandler::IsTraySupported(unsigned int uiMsBin)
{
    return m_poApplicationFeatureServices->IsTraySupported(uiMsBin);
}

ValueId MediaHandler::GetTrayValueId(unsigned int uiMsBin)
{
    return m_poApplicationFeatureServices->GetTrayValueId(uiMsBin);
}

void MediaHandler::GetDefaultMargins(Dimension& oMargin1, Dimension& oMargin2, Dimension& oMargin3,
                                     Dimension& oMargin4) const
{
    m_poApplicationFeatureServices->GetDefaultMargins(oMargin1, oMargin2, oMargin3, oMargin4);
}

void MediaHandler::SetDefaultMargins(const Dimension& oMargin1, const Dimension& oMargin2,
                                     const Dimension& oMargin3, const Dimension& oMargin4)
{
    m_poApplicationFeatureServices->SetDefaultMargins(oMargin1, oMargin2, oMargin3, oMargin4);
}

std::int32_t MediaHandler::GetTrayMediaType(const ValueId& oTray)
{
    return m_poApplicationFeatureServices != nullptr
               ? m_poApplicationFeatureServices->GetTrayMediaType(oTray)
               : DataModelIds::VAL_UNSPECIFIED;
}

CVString MediaHandler::GetMappingDriverEmulation()
{
    return m_poApplicationFeatureServices != nullptr
               ? m_poApplicationFeatureServices->GetMappingDriverEmulation()
               : CVString();
}

CVString MediaHandler::GetMappingEntriesDebug(unsigned int uiMsBin)
{
    // The fallback is a readable text and not an empty string, unlike in the neighbouring string
    // queries.
    return m_poApplicationFeatureServices != nullptr
               ? m_poApplicationFeatureServices->GetMappingEntriesDebug(uiMsBin)
               : CVString(u"No mapping debug entries");
}

// False also when there are no application services, in which case the display text is left
// untouched.
bool MediaHandler::PersistMappedTrayInformation(CVString& sDisplay)
{
    return m_poApplicationFeatureServices != nullptr &&
           m_poApplicationFeatureServices->PersistMappedTrayInformation(sDisplay);
}

bool MediaHandler::PersistMappedTrayInformation(CVString& sDisplay,
                                                std::vector<_tag_InputBinRec>& voTrays)
{
    return m_poApplicationFeatureServices != nullptr &&
           m_poApplicationFeatureServices->PersistMappedTrayInformation(sDisplay, voTrays);
}
