/*
 * Derives the general coating features of a media collection from its front and back coating. A
 * support notice for a media collection leads to ProcessNotification, which finds the collection's
 * context and asks the integrator which of the two coatings are supported there. Front coating
 * brings the two derived features with their values, back coating adds one more value for the
 * sides. The integrator must have been handed over before the notices arrive, or they are ignored.
 */
#include "datamodel/handlers/coatingcapabilitieshandler.h"

#include "datamodel/attributes/featureidlist.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"

#include <vector>

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

// Builds a value of the sides feature, so the keywords cannot end up under another feature.
ValueId Sides(const char16_t* psz)
{
    return Value(u"vdrv-media-sides-coated", psz);
}

}  // namespace

void CoatingCapabilitiesHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // The pattern is not tied to the job, so one registration covers the media collections of
    // covers, inserts and trays too.
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, Anywhere({u"media-col"}),
                                 FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                 OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void CoatingCapabilitiesHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void CoatingCapabilitiesHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void CoatingCapabilitiesHandler::ProcessNotification(const INotification& oNotification,
                                                     std::uint32_t /*uiPriority*/)
{
    if (m_poCapabilitiesIntegrator == nullptr)
        return;
    ForEachFeatureChange(
        oNotification,
        [this](const FeatureChangeNotification&, const FeatureIdWithContext& oPath)
        {
            // The work is done relative to whatever holds the collection, so the job and a cover
            // go through the same code.
            const FeatureIdWithContext oContext = MediaColContext(oPath);
            // Effective and application collections get no coating features from this handler.
            if (InEffectiveOrApplicationCollection(oContext))
                return;
            // The two coatings are tested separately. With front coating alone the sides offer
            // uncoated and one-sided; with both, two-sided joins them.
            if (m_poCapabilitiesIntegrator->IsFeatureSupported(
                    Below(oContext, {u"media-col", u"media-front-coating"}), true, true))
                AddCoatingSupport(oContext);
            if (m_poCapabilitiesIntegrator->IsFeatureSupported(
                    Below(oContext, {u"media-col", u"media-back-coating"}), true, true))
                m_poCapabilitiesIntegrator->AddOptionsCapability(
                    Below(oContext, {u"media-col", u"vdrv-media-sides-coated"}),
                    {Sides(u"two-sided")}, true);
        });
}

// Expects the integrator to be set and front coating to be supported in this context, both checked
// by ProcessNotification.
void CoatingCapabilitiesHandler::AddCoatingSupport(const FeatureIdWithContext& oContext)
{
    // The sides live in the media collection, beside the coating, where the
    // coating synchronisation and the installed options look for them.
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    const FeatureIdWithContext oMediaCol = Below(oContext, {u"media-col"});
    // Both members join the collection's supported list in one add: each
    // add writes the store, drops the kept answers and notifies once.
    FeatureIdList oMembers;
    oMembers.AddFeature(Feature(u"vdrv-media-sides-coated"));
    oMembers.AddFeature(Feature(u"vdrv-media-coating"));
    oCaps.AddListOfFeaturesSupportedCapability(oMediaCol, oMembers, true);
    oCaps.AddOptionsCapability(Below(oMediaCol, {u"vdrv-media-sides-coated"}),
                               {Sides(u"uncoated"), Sides(u"one-sided")}, true);
    // The general coating offers the values that front coating has at this moment. They are copied
    // once per notice, and this handler does not register for changes of the options themselves.
    // Back coating's values are not read.
    std::vector<ValueId> voFront;
    oCaps.GetOptions(Below(oMediaCol, {u"media-front-coating"}), voFront);
    oCaps.AddOptionsCapability(Below(oMediaCol, {u"vdrv-media-coating"}), voFront, true);
}
