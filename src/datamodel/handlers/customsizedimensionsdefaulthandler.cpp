/*
 * Keeps the default custom size in step with the units chosen for the job's custom sizes. The
 * model first hands over its integrator interfaces and current settings, which are kept as
 * pointers; a change of the units then makes the page-size dictionary renew its default custom
 * entry. Width, length and units of that entry are copied to the default settings and then to the
 * current ones. Notifications that arrive before the pointers are set have no effect.
 */
#include "datamodel/handlers/customsizedimensionsdefaulthandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesizedictionary.h"

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

// The one path used for registering, for the check and for reading, so the handler reads the same
// feature that it observes.
FeatureIdWithContext Units()
{
    return AtJob({u"media-col", u"vdrv-media-size-units"});
}

}  // namespace

CustomSizeDimensionsDefaultHandler::CustomSizeDimensionsDefaultHandler(
    ApplicationFeatureServicesBase* poApp)
    : m_poApplicationFeatureServices(poApp)
{
}

void CustomSizeDimensionsDefaultHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    // Kept beyond this call, because the default settings are fetched from it at each change of
    // units.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void CustomSizeDimensionsDefaultHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    RegisterValueChanges(oInterfaces, *this, SETTINGS_CURRENT, Units(),
                         OBSERVER_PRIORITY_FEATURE_SYNC);
}

void CustomSizeDimensionsDefaultHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void CustomSizeDimensionsDefaultHandler::ProcessNotification(const INotification& oNotification,
                                                             std::uint32_t /*uiPriority*/)
{
    if (m_poFeatureServices == nullptr || m_poApplicationFeatureServices == nullptr ||
        m_poSourceDataIntegratorInterfaces == nullptr)
        return;
    // One run per notification; each gives the same result.
    ForEachFeatureChange(oNotification,
                         [this](const FeatureChangeNotification&, const FeatureIdWithContext&)
                         {
                             // Units that become unspecified leave the last defaults as they are.
                             if (IsSpecified(*m_poFeatureServices, Units()))
                                 UpdateCustomSizeDefaults(GetMediaSizeUnits());
                         });
}

ValueId CustomSizeDimensionsDefaultHandler::GetMediaSizeUnits()
{
    return OptionValue(*m_poFeatureServices, Units());
}

void CustomSizeDimensionsDefaultHandler::UpdateCustomSizeDefaults(const ValueId& oUnits)
{
    PageSizeDictionary& oDictionary = *m_poApplicationFeatureServices->GetPageSizeDictionary(true);
    // Must come before the entry is fetched, since this call renews the entry for the new units.
    // The entry is then copied, so the values written below do not depend on the dictionary any
    // more.
    oDictionary.DefaultCustomSizeUnitsChanged(oUnits);
    const PageSizeDictionaryEntry oEntry =
        oDictionary.GetPageSizeEntryRef(ValueId(PageSizeDictionary::s_eCustomSizeValue));

    const FeatureIdWithContext oWidth = AtJob({u"vdrv-media-size-custom-width"});
    const FeatureIdWithContext oLength = AtJob({u"vdrv-media-size-custom-length"});
    const FeatureIdWithContext oCustomUnits = AtJob({u"vdrv-media-size-custom-units"});
    std::unique_ptr<ListOfFeaturesRef> poDefaults =
        m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
    // The defaults are written before the current settings, so an observer of the current values
    // already finds matching defaults.
    poDefaults->GetDimensionFeature(oWidth).SetValue(oEntry.GetWidth());
    poDefaults->GetDimensionFeature(oLength).SetValue(oEntry.GetLength());
    poDefaults->GetOptionFeature(oCustomUnits).SetValue(oEntry.GetDisplayUnits(), true, false);

    FeatureServices& oServices = *m_poFeatureServices;
    // The same three values again, now as current settings; a custom width, length or units set
    // there earlier is overwritten.
    SetDimension(oServices, oWidth, oEntry.GetWidth());
    SetDimension(oServices, oLength, oEntry.GetLength());
    SetOption(oServices, oCustomUnits, oEntry.GetDisplayUnits());
}
