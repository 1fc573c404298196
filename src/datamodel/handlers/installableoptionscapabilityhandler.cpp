/*
 * Narrows the model's capabilities when the settings for the installed options change. Four
 * job-level settings are observed; ProcessNotification finds out which one changed, reads its
 * current value and calls the helper that removes features or lowers a limit. IntegrateSourceData
 * supplies the capabilities to edit and UpdateCurrentSettings the values to test, and
 * notifications are ignored until both have run. The helpers do not add a removed feature back
 * when an option changes again.
 */
#include "datamodel/handlers/installableoptionscapabilityhandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"

#include <algorithm>
#include <vector>

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

FeatureIdWithContext Installed(FeatureKeyword oKeyword)
{
    return AtJob({u"installable-options-actual-col", oKeyword});
}

/// The registrations, each for changes of any kind.
struct Registration
{
    FeatureKeyword oOption;
    std::uint32_t uiPriority;
};
// Registering and unregistering both walk this table, which keeps path and priority the same in
// the two calls. A new entry also needs a branch in ProcessNotification, or its changes have no
// effect.
constexpr Registration kaoRegistrations[] = {
    {u"installable-inserter-unit-actual", OBSERVER_PRIORITY_FEATURE_SYNC},
    {u"installable-output-delivery-unit-actual", OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC},
    {u"installable-productivity-pack-actual", OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC},
    {u"installable-print-engine-actual", OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC},
};

}  // namespace

// Both pointers are borrowed and are used long after this call, whenever a notification arrives.
void InstallableOptionsCapabilityHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void InstallableOptionsCapabilityHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (const Registration& o : kaoRegistrations)
        oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, Installed(o.oOption), o.uiPriority);
}

void InstallableOptionsCapabilityHandler::UnregisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (const Registration& o : kaoRegistrations)
        oInterfaces.UnregisterObserver(*this, SETTINGS_CURRENT, Installed(o.oOption), o.uiPriority);
}

void InstallableOptionsCapabilityHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void InstallableOptionsCapabilityHandler::ProcessNotification(const INotification& oNotification,
                                                              std::uint32_t /*uiPriority*/)
{
    if (m_poFeatureServices == nullptr || m_poCapabilitiesIntegrator == nullptr)
        return;
    FeatureServices& oServices = *m_poFeatureServices;
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    // The changed path only selects the branch; the value is read from the fixed job-level path,
    // so it is the present one.
    ForEachFeatureChange(
        oNotification,
        [&](const FeatureChangeNotification&, const FeatureIdWithContext& oPath)
        {
            if (LeafIs(oPath, u"installable-output-delivery-unit-actual"))
            {
                const FeatureIdWithContext oUnit =
                    Installed(u"installable-output-delivery-unit-actual");
                const ValueId oValue = OptionValue(oServices, oUnit);
                // Two conditions have to hold: the productivity pack is a supported feature, and
                // the delivery unit is one of the two named finishers. Whether the pack is
                // installed does not matter here.
                if (oCaps.IsFeatureSupported(Installed(u"installable-productivity-pack-actual"),
                                             true, true) &&
                    (oValue.GetAsCpssString() == CVString(u"professional-mff") ||
                     oValue.GetAsCpssString() == CVString(u"professional-plus-mff")))
                    RemoveCoatingFeatures();
            }
            else if (LeafIs(oPath, u"installable-productivity-pack-actual"))
            {
                // Any value other than "installed" removes the features, an unspecified one
                // included.
                if (OptionValue(oServices, Installed(u"installable-productivity-pack-actual")) !=
                    Value(u"installable-productivity-pack-actual", u"installed"))
                    RemoveNamedMediaFeatures();
            }
            else if (LeafIs(oPath, u"installable-print-engine-actual"))
            {
                if (OptionValue(oServices, Installed(u"installable-print-engine-actual")) ==
                    Value(u"installable-print-engine-actual", u"single"))
                    LimitCustomWidth();
            }
            else if (LeafIs(oPath, u"installable-inserter-unit-actual"))
            {
                std::vector<ValueId> vo;
                // The inserter matters only if insert sheets can name post-fuser-inserter as their
                // media; otherwise the change is ignored.
                oCaps.GetOptions(AtJob({u"insert-sheet", u"media"}), vo);
                if (std::find(vo.begin(), vo.end(), Value(u"media", u"post-fuser-inserter")) !=
                    vo.end())
                    UpdateInserterMediaFeatures();
            }
        });
}

void InstallableOptionsCapabilityHandler::Remove(const FeatureIdWithContext& oPath)
{
    m_poCapabilitiesIntegrator->RemoveFeatureCapability(oPath);
}

void InstallableOptionsCapabilityHandler::RemoveCoatingFeatures()
{
    // The coated sides live in the media collection beside the coatings, so
    // each context found is a media collection.
    std::vector<FeatureIdWithContext> vo;
    // The contexts are collected before the first removal, so the loop does not depend on
    // capabilities it is changing.
    m_poCapabilitiesIntegrator->GetAllSupportedContextsForFeature(
        Feature(u"vdrv-media-sides-coated"), vo);
    for (const FeatureIdWithContext& o : vo)
        for (const FeatureKeyword oKeyword :
             Keywords{u"vdrv-media-sides-coated", u"media-front-coating", u"media-back-coating",
                      u"vdrv-media-coating"})
            Remove(Below(o, {oKeyword}));
}

// Contexts are found by their media feature, so a collection without media keeps the other five
// features. The key and the description lie one level deeper, in the media-col beside media.
void InstallableOptionsCapabilityHandler::RemoveNamedMediaFeatures()
{
    std::vector<FeatureIdWithContext> vo;
    m_poCapabilitiesIntegrator->GetAllSupportedContextsForFeature(Feature(u"media"), vo);
    for (const FeatureIdWithContext& o : vo)
    {
        Remove(Below(o, {u"media"}));
        Remove(Below(o, {u"media-col", u"media-key"}));
        Remove(Below(o, {u"media-col", u"media-description"}));
        Remove(Below(o, {u"vdrv-use-media-by-name"}));
        Remove(Below(o, {u"vdrv-media-or-media-key-name"}));
        Remove(Below(o, {u"vdrv-named-paper-list-origin"}));
    }
}

void InstallableOptionsCapabilityHandler::LimitCustomWidth()
{
    // A cap: the maximum never grows, and a width without a range stays so.
    const FeatureIdWithContext oWidth = AtJob({u"media-col", u"media-size", u"x-dimension"});
    Dimension oMin;
    Dimension oMax;
    if (!m_poCapabilitiesIntegrator->GetDimensionRange(oWidth, oMin, oMax))
        return;
    const Dimension oCap(470.0, Dimension::UNITS_MILLIMETERS);
    // Widths are compared as whole thousandths of a millimetre, 470 mm being 470000, so a
    // difference too small to alter that number does not count.
    const auto Um = [](const Dimension& o)
    { return o.GetValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS).GetIntValue(0.499999); };
    // A maximum of 330 mm gives 330000 and is left alone; one of 480 mm gives 480000 and is
    // replaced by 470 mm, with the minimum unchanged.
    if (Um(oMax) <= Um(oCap))
        return;
    m_poCapabilitiesIntegrator->AddDimensionRangeCapability(oWidth, oMin, oCap);
}

void InstallableOptionsCapabilityHandler::UpdateInserterMediaFeatures()
{
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    std::vector<FeatureIdWithContext> vo;
    oCaps.GetAllSupportedContextsForFeature(Feature(u"vdrv-use-media-by-name"), vo);
    const FeatureIdWithContext oInserter = Installed(u"installable-inserter-unit-actual");
    // The flag is only raised here, not lowered: once the inserter has been seen as installed,
    // later calls keep media even if the setting changes.
    if (oCaps.IsFeatureSupported(oInserter, true, true) &&
        OptionValue(*m_poFeatureServices, oInserter) ==
            Value(u"installable-inserter-unit-actual", u"installed"))
        m_fInserterInstalled = true;
    for (const FeatureIdWithContext& o : vo)
    {
        // This check has to come before media is removed below; otherwise vdrv-use-media-by-name
        // would go as well. A context that supports media and has no inserter loses
        // vdrv-media-or-media-key-name and media but keeps vdrv-use-media-by-name.
        if (!oCaps.IsFeatureSupported(Below(o, {u"media"}), true, true))
            Remove(Below(o, {u"vdrv-use-media-by-name"}));
        Remove(Below(o, {u"vdrv-media-or-media-key-name"}));
        if (!m_fInserterInstalled)
            Remove(Below(o, {u"media"}));
    }
}
