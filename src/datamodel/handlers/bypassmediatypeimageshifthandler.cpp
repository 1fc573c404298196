/*
 * Adds the tab media features to the capabilities once a bypass tray media type is supported, then
 * keeps a user-interface margin choice in step with the actual margin. The two registration
 * methods subscribe to one capability notice and one current-setting notice; both arrive in
 * ProcessNotification, which tells them apart by settings instance. The integrator and feature
 * services pointers stay null until the model hands them over, so each branch tests its own
 * pointer before going on. Values flow one way here: margin and units are read, the choice is
 * written.
 */
#include "datamodel/handlers/bypassmediatypeimageshifthandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "environment/operatingsystem.h"
#include "utilities/utilitiesdll/dimension.h"

#include <initializer_list>

namespace
{

using namespace DataModelIds;

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

FeatureIdWithContext P(FeatureKeyword oKeyword)
{
    FeatureIdWithContext o;
    o.PushSetting(F(oKeyword));
    return o;
}

// A choice value is identified by its feature together with its keyword, so each margin choice is
// built under the feature that offers it.
ValueId Choice(const char16_t* psz)
{
    return ValueId(F(u"vdrv-priv-ui-bypass-tab-margin"), CVString(psz));
}

// Compares only the last setting of the path, so the feature matches in whichever context it sits.
bool LeafIs(const SettingIdWithContext& oPath, FeatureKeyword oKeyword)
{
    // The job path is answered before the leaf is asked for, as it names the job itself and no
    // feature below it.
    if (oPath.IsFeatJob())
        return false;
    // A path may end in a setting that is not a feature; the cast then gives null and the answer
    // is false.
    const auto* po = dynamic_cast<const FeatureId*>(&oPath.GetSetting());
    return po != nullptr && po->GetFeatureEnum() == F(oKeyword).GetFeatureEnum();
}

}  // namespace

void BypassMediaTypeImageShiftHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // Support of the tray media type is the trigger for everything AddTabMarginSupport adds;
    // without this notice none of the tab features are offered by this handler.
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, P(u"vdrv-bypass-tray-media-type"),
                                 FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                 OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void BypassMediaTypeImageShiftHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    // Only the address is kept, so the interfaces must outlive every later capability notice.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
}

void BypassMediaTypeImageShiftHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // Only the margin is watched. The choice written in response is a different feature, so that
    // write does not call this handler again through this registration.
    oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, P(u"vdrv-tab-image-margin-shift"),
                                 FeatureChangeId(FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED),
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
}

void BypassMediaTypeImageShiftHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void BypassMediaTypeImageShiftHandler::ProcessNotification(const INotification& oNotification,
                                                           std::uint32_t /*uiPriority*/)
{
    // Changes are handled only when they come as a bundle; any other notification is dropped.
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle())
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        const SettingsEnum eSettings = poChange->GetSettingsInstanceId().GetSettingsEnum();
        const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
        if (eSettings == SETTINGS_CAPABILITIES &&
            poChange->GetFeatureChangeId().GetFeatureChangeEnum() == FEAT_CHANGE_SUPPORTED_CHANGED)
        {
            // The notice says that support changed, not in which direction, so the present state
            // is asked for and a feature that is not supported adds nothing.
            if (m_poSourceDataIntegratorInterfaces != nullptr &&
                m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator().IsFeatureSupported(
                    oPath, true, true))
                AddTabMarginSupport();
        }
        else if (eSettings == SETTINGS_CURRENT && m_poFeatureServices != nullptr &&
                 LeafIs(oPath, u"vdrv-tab-image-margin-shift"))
            UpdateMarginChoice();
    }
}

// Expects the integrator interfaces to be set, which ProcessNotification has checked. Capabilities
// are added first and the defaults for the same four features are written afterwards.
void BypassMediaTypeImageShiftHandler::AddTabMarginSupport()
{
    ICapabilitiesIntegrator& oCaps =
        m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator();
    FeatureIdList oSupported;
    for (const FeatureKeyword oKeyword : std::initializer_list<FeatureKeyword>{
             u"vdrv-tab-image-margin-shift", u"vdrv-priv-ui-bypass-tab-margin",
             u"vdrv-tab-media-order-count", u"vdrv-tab-image-shift-units"})
        oSupported.AddFeature(F(oKeyword));
    // The empty path stands for the job, so the four features become members of the job itself and
    // not of the tray.
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oSupported, true);
    // Only the order count and the units are required; the margin and its choice may be absent
    // from a job.
    FeatureIdList oRequired;
    oRequired.AddFeature(F(u"vdrv-tab-media-order-count"));
    oRequired.AddFeature(F(u"vdrv-tab-image-shift-units"));
    oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), oRequired, true);
    oCaps.AddOptionsCapability(P(u"vdrv-priv-ui-bypass-tab-margin"),
                               {Choice(u"vdrv-priv-ui-bypass-tab-margin-none"),
                                Choice(u"vdrv-priv-ui-bypass-tab-margin-inches"),
                                Choice(u"vdrv-priv-ui-bypass-tab-margin-mm"),
                                Choice(u"vdrv-priv-ui-bypass-tab-margin-custom")},
                               true);
    // The upper end is 1500 hundredths, which is 15 mm. Both presets lie inside it, since 0.5 inch
    // and 12.7 mm are the same length, 1270 hundredths.
    oCaps.AddDimensionRangeCapability(
        P(u"vdrv-tab-image-margin-shift"),
        Dimension(0.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS),
        Dimension(1500.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
    oCaps.AddIntegerRangeCapability(P(u"vdrv-tab-media-order-count"), 0, 99);
    // The units reuse the page size dictionary's values, the same ones MarginChoice compares
    // against, so an offered unit is one that it recognises.
    const ValueId oInches(PageSizeDictionaryEntry::s_eUnitsInches);
    const ValueId oMillimetres(PageSizeDictionaryEntry::s_eUnitsMillimeters);
    oCaps.AddOptionsCapability(P(u"vdrv-tab-image-shift-units"), {oInches, oMillimetres}, true);

    const std::unique_ptr<ListOfFeaturesRef> poDefaults =
        m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
    // The default margin and the default choice must agree: a margin of 0 maps to none in
    // MarginChoice, whatever the units. Changing one default means changing the other.
    poDefaults->GetDimensionFeature(P(u"vdrv-tab-image-margin-shift"))
        .SetValue(Dimension(0.0, Dimension::UNITS_HUNDREDTHS_OF_MILLIMETERS));
    poDefaults->GetOptionFeature(P(u"vdrv-priv-ui-bypass-tab-margin"))
        .SetValue(Choice(u"vdrv-priv-ui-bypass-tab-margin-none"), true, false);
    poDefaults->GetIntegerFeature(P(u"vdrv-tab-media-order-count")).SetValue(3);
    // The starting unit follows the operating system's paper size convention. Both candidates are
    // among the options added above.
    poDefaults->GetOptionFeature(P(u"vdrv-tab-image-shift-units"))
        .SetValue(OperatingSystem().UseEnglishPaperSizes() ? oInches : oMillimetres, true, false);
}

const char16_t* BypassMediaTypeImageShiftHandler::MarginChoice(const Dimension& oMargin,
                                                               const ValueId& oUnits)
{
    // The margin is scaled to tenths of the shown unit so that the presets become whole numbers:
    // 12.7 mm in millimetre units gives 127.0, and 0.5 inch in inch units gives 5.0. The
    // comparisons below are exact, with no tolerance.
    double x = 0;
    if (oUnits.GetValueEnum() == PageSizeDictionaryEntry::s_eUnitsMillimeters)
        x = oMargin.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS);
    else if (oUnits.GetValueEnum() == PageSizeDictionaryEntry::s_eUnitsInches)
        x = oMargin.GetDoubleValue(Dimension::UNITS_TENTHS_OF_INCHES);
    else
        return oMargin.GetDoubleValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS) == 0.0
                   ? u"vdrv-priv-ui-bypass-tab-margin-none"
                   : u"vdrv-priv-ui-bypass-tab-margin-custom";
    if (x == 0.0)
        return u"vdrv-priv-ui-bypass-tab-margin-none";
    if (x == 5.0)
        return u"vdrv-priv-ui-bypass-tab-margin-inches";
    if (x == 127.0)
        return u"vdrv-priv-ui-bypass-tab-margin-mm";
    // Whatever hits no preset ends here: 10 mm in millimetre units gives 100.0 and 0.25 inch in
    // inch units gives 2.5, both custom.
    return u"vdrv-priv-ui-bypass-tab-margin-custom";
}

// Expects the feature services to be set, which ProcessNotification has checked.
void BypassMediaTypeImageShiftHandler::UpdateMarginChoice()
{
    FeatureServices& oServices = *m_poFeatureServices;
    Dimension d;
    oServices.GetDimensionFeature(P(u"vdrv-tab-image-margin-shift"))
        ->GetValue(d, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    // The units are read afresh at each margin change, because the same length can lead to a
    // different choice under other units.
    const ValueId u = oServices.GetOptionFeature(P(u"vdrv-tab-image-shift-units"))->GetValue();
    oServices.GetOptionFeature(P(u"vdrv-priv-ui-bypass-tab-margin"))
        ->SetValue(Choice(MarginChoice(d, u)), true, false);
}
