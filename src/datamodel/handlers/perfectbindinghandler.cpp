/*
 * Keeps the trim size a user picks for perfect binding in step with the trim width and height of
 * the finishing. When the capabilities change and the finished size is supported, it first adds
 * the user interface features, with their options, ranges and defaults. Later changes in the
 * current settings are sorted by their leaf feature: a changed choice, custom length or trim
 * control is copied to the finishing, and a changed finishing is copied back while the trim
 * control is unspecified. IntegrateSourceData must have run before the first kind of work and
 * UpdateCurrentSettings before the second.
 */
#include "datamodel/handlers/perfectbindinghandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "environment/operatingsystem.h"
#include "utilities/utilitiesdll/dimension.h"

#include <initializer_list>
#include <vector>

namespace
{

using namespace DataModelIds;
constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

// Builds a path from the job level down, outermost keyword first; the last one is the leaf that
// LeafIs looks at.
FeatureIdWithContext P(std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o;
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

FeatureIdWithContext FS()
{
    return P({u"finishings-col", u"perfect-binding", u"perfect-bind-finished-size-col"});
}
FeatureIdWithContext TW()
{
    return P({u"finishings-col", u"perfect-binding", u"perfect-bind-finished-size-col",
              u"perfect-bind-trim-width"});
}
FeatureIdWithContext TH()
{
    return P({u"finishings-col", u"perfect-binding", u"perfect-bind-finished-size-col",
              u"perfect-bind-trim-height"});
}
FeatureIdWithContext TC()
{
    return P({u"finishings-col", u"perfect-binding", u"perfect-bind-trim-control"});
}
FeatureIdWithContext SC()
{
    return P({u"vdrv-pb-trim-size-col", u"vdrv-pb-trim-size-custom"});
}

/// Whether `oValue` is the value of that keyword; false when the feature
/// has no such value (the vocabulary names no "top" trim control).
bool Is(const ValueId& oValue, FeatureKeyword oKeyword, const char16_t* pszKeyword)
{
    const FeatureId oFeature = F(oKeyword);
    // The existence test guards the second half: for a keyword the feature lacks, `&&` stops
    // before a ValueId is built from it.
    return ValueId::DoesValueIdExist(oFeature, CVString(pszKeyword)) &&
           oValue == ValueId(oFeature, CVString(pszKeyword));
}

// Compares the leaf alone, whatever its parents are, and is true when it matches one of the
// keywords.
bool LeafIs(const SettingIdWithContext& oPath, std::initializer_list<FeatureKeyword> aoKeywords)
{
    // The job path is answered before its setting is asked for.
    if (oPath.IsFeatJob())
        return false;
    // A path may also end in something other than a feature; the cast then gives null and the
    // answer is false.
    const auto* po = dynamic_cast<const FeatureId*>(&oPath.GetSetting());
    if (po == nullptr)
        return false;
    for (const FeatureKeyword oKeyword : aoKeywords)
        if (po->GetFeatureEnum() == F(oKeyword).GetFeatureEnum())
            return true;
    return false;
}

}  // namespace

PerfectBindingHandler::PerfectBindingHandler(ApplicationFeatureServicesBase* poApp)
    : m_poApplicationFeatureServices(poApp)
{
}

void PerfectBindingHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_poDataModelObserverInterfaces = &oInterfaces;
    // Watches support for the finished size as a whole, since the user interface features make
    // sense only where it can be set.
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, FS(),
                                 FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
}

void PerfectBindingHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void PerfectBindingHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // The finished size is watched at its collection. ProcessNotification also accepts the width
    // and height leaves, so a change reported for either of them is handled too.
    for (const FeatureIdWithContext& oPath :
         {SC(), TC(), FS(), P({u"vdrv-ui-pb-trim-width-custom"}),
          P({u"vdrv-ui-pb-trim-height-custom"})})
        oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, oPath,
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
}

void PerfectBindingHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void PerfectBindingHandler::ProcessNotification(const INotification& oNotification,
                                                std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle())
        return;
    // Every change in the bundle is handled, so one bundle can start several updates.
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        const SettingsEnum eSettings = poChange->GetSettingsInstanceId().GetSettingsEnum();
        const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
        if (eSettings == SETTINGS_CAPABILITIES &&
            poChange->GetFeatureChangeId().GetFeatureChangeEnum() == FEAT_CHANGE_SUPPORTED_CHANGED)
        {
            // The change tells that support changed, not which way, so the present state is asked
            // for. The null test also covers m_poCapabilitiesIntegrator, which IntegrateSourceData
            // sets together with this pointer.
            if (m_poSourceDataIntegratorInterfaces != nullptr &&
                m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator().IsFeatureSupported(
                    FS(), true, true))
                AddPerfectTrimSizeUIFeatureSupport();
        }
        // Current settings that change before the model handed over its
        // feature services are left alone.
        else if (eSettings == SETTINGS_CURRENT && m_poFeatureServices != nullptr)
        {
            // The two keyword lists share no feature, so one change starts at most one of the two
            // updates.
            if (LeafIs(oPath, {u"vdrv-pb-trim-size-custom", u"perfect-bind-trim-control",
                               u"vdrv-ui-pb-trim-width-custom", u"vdrv-ui-pb-trim-height-custom"}))
                UpdateTrimSIzeCPSSFeatures();
            // With a trim control set, the user's choice rules and is copied to the finishing; the
            // copy back runs only without one.
            if (LeafIs(oPath, {u"perfect-bind-finished-size-col", u"perfect-bind-trim-width",
                               u"perfect-bind-trim-height"}) &&
                m_poFeatureServices->GetOptionFeature(TC())->GetValue().GetValueEnum() ==
                    VAL_UNSPECIFIED)
                UpdateTrimSizeUIFeatures();
        }
    }
}

// Called from ProcessNotification, which has made sure that both integrator pointers are set.
void PerfectBindingHandler::AddPerfectTrimSizeUIFeatureSupport()
{
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    FeatureIdList oJob;
    for (const FeatureKeyword oKeyword : std::initializer_list<FeatureKeyword>{
             u"vdrv-pb-trim-size-col", u"vdrv-ui-pb-trim-width-custom",
             u"vdrv-ui-pb-trim-height-custom", u"vdrv-trim-size-custom-units"})
        oJob.AddFeature(F(oKeyword));
    // The empty path stands for the job level, where these features are added.
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
    const FeatureId oUnits = F(u"vdrv-trim-size-custom-units");
    const ValueId oInches(VAL_DRV_UNITS_INCHES);
    const ValueId oMillimetres(VAL_DRV_UNITS_MILLIMETERS);
    oCaps.AddOptionsCapability(FeatureIdWithContext(oUnits), {oInches, oMillimetres}, false);
    std::vector<ValueId> voSizes;
    // The choices are the media sizes offered at this moment plus the custom entry at the end.
    // UpdateTrimSIzeCPSSFeatures can therefore look up any choice but the custom one as a page
    // size.
    oCaps.GetOptions(P({u"media-col", u"vdrv-media-size-option"}), voSizes);
    voSizes.emplace_back(F(u"vdrv-pb-trim-size-custom"), CVString(u"pb-trim-custom"));
    FeatureIdList oCustom;
    oCustom.AddFeature(F(u"vdrv-pb-trim-size-custom"));
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oCustom, true);
    oCaps.AddOptionsCapability(SC(), voSizes, true);
    // The same list is added a second time, now below its collection, as SC() names the feature by
    // that longer path.
    oCaps.AddListOfFeaturesSupportedCapability(P({u"vdrv-pb-trim-size-col"}), oCustom, true);
    Dimension oWidthMin;
    Dimension oWidthMax;
    // The result is kept because the default width further down needs oWidthMax; the custom width
    // takes over the range of the real trim width.
    const bool fWidth = oCaps.GetDimensionRange(TW(), oWidthMin, oWidthMax);
    if (fWidth)
        oCaps.AddDimensionRangeCapability(P({u"vdrv-ui-pb-trim-width-custom"}), oWidthMin,
                                          oWidthMax);
    Dimension oHeightMin;
    Dimension oHeightMax;
    if (oCaps.GetDimensionRange(TH(), oHeightMin, oHeightMax))
        oCaps.AddDimensionRangeCapability(P({u"vdrv-ui-pb-trim-height-custom"}), oHeightMin,
                                          oHeightMax);
    std::unique_ptr<ListOfFeaturesRef> poDefaults =
        m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
    // Without a width range there is no largest width to default to.
    if (fWidth)
        poDefaults->GetDimensionFeature(P({u"vdrv-ui-pb-trim-width-custom"})).SetValue(oWidthMax);
    // 2794 tenths of a millimetre are 279.4 mm, or 11 inches. This default is fixed and does not
    // depend on the height range, unlike that of the width.
    poDefaults->GetDimensionFeature(P({u"vdrv-ui-pb-trim-height-custom"}))
        .SetValue(Dimension(2794.0, Dimension::UNITS_TENTHS_OF_MILLIMETERS));
    std::unique_ptr<ListOfFeaturesRef> poSupplemental =
        m_poSourceDataIntegratorInterfaces->GetSupplementalDefaultSettings();
    // The units go into the supplemental defaults, not the ones used above, and follow the
    // operating system's paper convention: inches with English sizes, otherwise millimetres.
    poSupplemental->GetOptionFeature(FeatureIdWithContext(oUnits))
        .SetValue(OperatingSystem().UseEnglishPaperSizes() ? oInches : oMillimetres, true, false);
}

// Copies the chosen trim size to the finishing's width and height, then clears what the trim
// control does not use. ProcessNotification has checked m_poFeatureServices.
void PerfectBindingHandler::UpdateTrimSIzeCPSSFeatures()
{
    FeatureServices& oServices = *m_poFeatureServices;
    const std::unique_ptr<OptionFeatureRef> poSize = oServices.GetOptionFeature(SC());
    // Without a chosen size nothing happens at all: lengths already in the finishing are not even
    // cleared.
    if (!poSize->IsSpecified())
        return;
    const std::unique_ptr<OptionFeatureRef> poControl = oServices.GetOptionFeature(TC());
    const std::unique_ptr<DimensionFeatureRef> poWidth = oServices.GetDimensionFeature(TW());
    const std::unique_ptr<DimensionFeatureRef> poHeight = oServices.GetDimensionFeature(TH());
    ValueId v(VAL_UNSPECIFIED);
    if (poSize->GetValue(v, kAccept))
    {
        // Without a trim control the copying is skipped, and the last step of this method clears
        // both lengths.
        const ValueId t = poControl->GetValue();
        if (t.GetValueEnum() != VAL_UNSPECIFIED)
        {
            if (Is(v, u"vdrv-pb-trim-size-custom", u"pb-trim-custom"))
            {
                // A custom length that holds nothing is not written.
                Dimension oLength;
                if (oServices.GetDimensionFeature(P({u"vdrv-ui-pb-trim-width-custom"}))
                        ->GetValue(oLength, kAccept))
                    poWidth->SetValue(oLength);
                if (oServices.GetDimensionFeature(P({u"vdrv-ui-pb-trim-height-custom"}))
                        ->GetValue(oLength, kAccept))
                    poHeight->SetValue(oLength);
            }
            else if (m_poApplicationFeatureServices != nullptr)
            {
                // A named size brings its own lengths: A4 gives a width of 210 mm and a height of
                // 297 mm, but with `face` the width alone is written.
                const PageSize oSize = m_poApplicationFeatureServices->GetPageSize(v);
                poWidth->SetValue(oSize.GetWidth());
                if (!Is(t, u"perfect-bind-trim-control", u"face"))
                    poHeight->SetValue(oSize.GetLength());
            }
        }
    }
    // Must follow the copying above: for a custom size with `face` the height has just been
    // written there, and is taken back here.
    if (Is(poControl->GetValue(), u"perfect-bind-trim-control", u"face"))
        poHeight->SetIsSpecified(false, false);
    const ValueId t = poControl->GetValue();
    // Here neither length applies, so both end up unspecified whatever was there before.
    if (t.GetValueEnum() == VAL_UNSPECIFIED || Is(t, u"perfect-bind-trim-control", u"top"))
    {
        poHeight->SetIsSpecified(false, false);
        poWidth->SetIsSpecified(false, false);
    }
}

// The way back: finds the choice that fits the lengths in the finishing. It needs a width and the
// application services, but can do without a height.
void PerfectBindingHandler::UpdateTrimSizeUIFeatures()
{
    FeatureServices& oServices = *m_poFeatureServices;
    const std::unique_ptr<DimensionFeatureRef> poWidth = oServices.GetDimensionFeature(TW());
    const std::unique_ptr<DimensionFeatureRef> poHeight = oServices.GetDimensionFeature(TH());
    if (!poWidth->IsSpecified() || m_poApplicationFeatureServices == nullptr)
        return;
    Dimension w;
    Dimension h;
    poWidth->GetValue(w, kAccept);
    // Without a height, h is passed on as it was constructed and the search has the width to go
    // by.
    if (poHeight->IsSpecified())
        poHeight->GetValue(h, kAccept);
    const std::vector<PageSize> voSizes =
        m_poApplicationFeatureServices->GetPageSizes(w, h, true, false);
    if (voSizes.empty())
        return;
    const std::unique_ptr<OptionFeatureRef> poSize = oServices.GetOptionFeature(SC());
    bool fMatched = false;
    // Of the sizes found, only Letter and A4 are taken over by name. The loop does not stop at a
    // match, so if both were found the later one would stay.
    for (const PageSize& o : voSizes)
    {
        const tagValueEnum e = o.GetValueId().GetValueEnum();
        if (e == VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER || e == VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4)
        {
            poSize->SetValue(o.GetValueId(), true, false);
            fMatched = true;
        }
    }
    if (fMatched)
        return;
    // Reached when sizes were found but neither Letter nor A4 was among them. The choice becomes
    // custom and the width goes to the custom field, so that the user sees the length that is set.
    poSize->SetValue(ValueId(F(u"vdrv-pb-trim-size-custom"), CVString(u"pb-trim-custom")), true,
                     false);
    oServices.GetDimensionFeature(P({u"vdrv-ui-pb-trim-width-custom"}))->SetValue(w);
    if (Is(oServices.GetOptionFeature(TC())->GetValue(), u"perfect-bind-trim-control",
           u"full-bleed"))
        oServices.GetDimensionFeature(P({u"vdrv-ui-pb-trim-height-custom"}))->SetValue(h);
}
