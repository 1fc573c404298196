#include "datamodel/handlers/effectivecapabilitieshandler.h"

#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"

using namespace handlerpaths;
using namespace DataModelIds;

void EffectiveCapabilitiesHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (const FeatureKeyword oKeyword :
         Keywords{u"media-col", u"vdrv-media-size-option", u"media-type"})
        oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, Anywhere({oKeyword}),
                                     FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                     OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void EffectiveCapabilitiesHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void EffectiveCapabilitiesHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void EffectiveCapabilitiesHandler::ProcessNotification(const INotification& oNotification,
                                                       std::uint32_t /*uiPriority*/)
{
    if (m_poCapabilitiesIntegrator == nullptr)
        return;
    ForEachFeatureChange(oNotification,
                         [this](const FeatureChangeNotification&, const FeatureIdWithContext& oPath)
                         {
                             const FeatureIdWithContext oContext = MediaColContext(oPath);
                             if (InEffectiveOrApplicationCollection(oContext))
                                 return;
                             const FeatureIdWithContext oMediaCol = Below(oContext, {u"media-col"});
                             if (m_poCapabilitiesIntegrator->IsFeatureSupported(
                                     Below(oMediaCol, {u"media-size"}), true, true) ||
                                 m_poCapabilitiesIntegrator->IsFeatureSupported(
                                     Below(oMediaCol, {u"media-type"}), true, true))
                                 UpdateEffectiveCollection(oContext, oMediaCol);
                         });
}

void EffectiveCapabilitiesHandler::UpdateEffectiveCollection(const FeatureIdWithContext& oContext,
                                                             const FeatureIdWithContext& oMediaCol)
{
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    const FeatureIdWithContext oEffective = Below(oContext, {u"vdrv-effective-col"});
    const FeatureIdWithContext oEffectiveMediaCol = Below(oEffective, {u"media-col"});
    const FeatureIdWithContext oEffectiveSize = Below(oEffectiveMediaCol, {u"media-size"});
    if (!oCaps.IsFeatureSupported(oEffective, true, true))
        oCaps.AddListOfFeaturesSupportedCapability(oContext, Feature(u"vdrv-effective-col"), true);
    if (!oCaps.IsFeatureSupported(oEffectiveMediaCol, true, true))
        oCaps.AddListOfFeaturesSupportedCapability(oEffective, Feature(u"media-col"), true);

    // Each member is tested before it is added, so repeated notifications
    // add nothing twice.
    const auto Has = [](const SharedPtr<SharedFeatureIdIndexedSets>& po, FeatureKeyword oKeyword)
    { return po.Get() != nullptr && po->IsFeatureIdInAnySet(Feature(oKeyword)); };
    const SharedPtr<SharedFeatureIdIndexedSets> poOwn =
        oCaps.GetSupportedFeatureSets(oMediaCol, false);
    const SharedPtr<SharedFeatureIdIndexedSets> poEffective =
        oCaps.GetSupportedFeatureSets(oEffectiveMediaCol, false);
    FeatureIdList oMembers;
    if (Has(poOwn, u"media-size"))
        for (const FeatureKeyword oKeyword :
             Keywords{u"media-size", u"vdrv-media-size-option", u"vdrv-media-size-units"})
            if (!Has(poEffective, oKeyword))
                oMembers.AddFeature(Feature(oKeyword));
    if (Has(poOwn, u"media-type") && !Has(poEffective, u"media-type"))
        oMembers.AddFeature(Feature(u"media-type"));
    if (!oMembers.IsEmpty())
        oCaps.AddListOfFeaturesSupportedCapability(oEffectiveMediaCol, oMembers, true);

    const SharedPtr<SharedFeatureIdIndexedSets> poSize =
        oCaps.GetSupportedFeatureSets(oEffectiveSize, false);
    FeatureIdList oDimensions;
    for (const FeatureKeyword oKeyword : Keywords{u"x-dimension", u"y-dimension"})
        if (!Has(poSize, oKeyword))
            oDimensions.AddFeature(Feature(oKeyword));
    if (!oDimensions.IsEmpty())
        oCaps.AddListOfFeaturesSupportedCapability(oEffectiveSize, oDimensions, true);
}
