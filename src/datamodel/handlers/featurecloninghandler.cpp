/*
 * Turns a report about a size option into lasting capability links, after which later changes of
 * the master need no work here. ProcessNotification filters the reported paths and hands the
 * remaining ones to BeginCloning, which links each path and remembers it. The integrator from
 * IntegrateSourceData is needed for both steps, and notifications before that call are ignored.
 */
#include "datamodel/handlers/featurecloninghandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"

using namespace handlerpaths;
using namespace DataModelIds;

void FeatureCloningHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.RegisterObserver(
        *this, SETTINGS_CAPABILITIES, Anywhere({u"vdrv-media-size-option"}),
        FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void FeatureCloningHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void FeatureCloningHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void FeatureCloningHandler::ProcessNotification(const INotification& oNotification,
                                                std::uint32_t /*uiPriority*/)
{
    if (m_poCapabilitiesIntegrator == nullptr)
        return;
    ForEachFeatureChange(oNotification,
                         [this](const FeatureChangeNotification&, const FeatureIdWithContext& oPath)
                         {
                             // The change kind does not tell whether the option is now supported,
                             // so the integrator is asked. Leaving out the master keeps it from
                             // being linked to itself.
                             if (IsNotifiedFeatureMediaSizeOption(oPath) &&
                                 IsMediaSizeSupported(oPath) && !IsFaxFeature(oPath) &&
                                 !IsMasterFeature(oPath))
                                 BeginCloning(oPath);
                         });
}

// Fax and master paths are not filtered here, and the integrator must already be set; a direct
// caller has to see to both.
void FeatureCloningHandler::BeginCloning(const FeatureIdWithContext& oPath)
{
    if (m_setClonedFeatures.contains(oPath))
        return;
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    oCaps.LinkCapabilities(oPath, AtJob({u"media-col", u"vdrv-media-size-option"}));
    // For cover-front / media-col / vdrv-media-size-option this gives cover-front / media-col /
    // media-size, below which the two dimensions are linked one by one.
    const FeatureIdWithContext oSize = WithLeaf(oPath, u"media-size");
    oCaps.LinkCapabilities(Below(oSize, {u"x-dimension"}),
                           AtJob({u"media-col", u"media-size", u"x-dimension"}));
    oCaps.LinkCapabilities(Below(oSize, {u"y-dimension"}),
                           AtJob({u"media-col", u"media-size", u"y-dimension"}));
    // Recorded only after all three links are made: if one of them throws, the path stays
    // unrecorded and a later notification tries again.
    m_setClonedFeatures.insert(oPath);
}

bool FeatureCloningHandler::IsFaxFeature(const FeatureIdWithContext& oPath) const
{
    return Contains(oPath, u"fax-out-col");
}

bool FeatureCloningHandler::IsMediaSizeSupported(const FeatureIdWithContext& oPath) const
{
    // Needs the integrator to be set, which ProcessNotification checks beforehand.
    return m_poCapabilitiesIntegrator->IsFeatureSupported(oPath, true, true) &&
           IsNotifiedFeatureMediaSizeOption(oPath);
}

bool FeatureCloningHandler::IsNotifiedFeatureMediaSizeOption(
    const FeatureIdWithContext& oPath) const
{
    return LeafIs(oPath, u"vdrv-media-size-option");
}

bool FeatureCloningHandler::IsMasterFeature(const FeatureIdWithContext& oPath) const
{
    // The whole path is compared, since every context's size option ends in the same feature.
    return oPath.IsEqual(AtJob({u"media-col", u"vdrv-media-size-option"}));
}
