/*
 * Keeps four settings of a media collection in step: which sides are coated, the overall coating,
 * and the coatings of front and back. IntegrateSourceData and UpdateCurrentSettings store the
 * pointers that ProcessNotification works through, so both come before a change can be handled.
 * RegisterForCurrentSettingsChanges precedes UpdateCurrentSettings, which may drop one of its
 * registrations. ProcessNotification gathers the changed paths, groups them by collection and lets
 * the highest-ranking change in each group rewrite the other settings.
 */
#include "datamodel/handlers/mediacoatingchangedsettingshandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/capabilitiesnode.h"
#include "datamodel/featureref/optioncapability.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"

#include <vector>

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

// ProcessNotification swaps the last step of a changed path between these four keywords to reach
// the other three settings.
constexpr Keywords kaoCoating = {u"vdrv-media-sides-coated", u"vdrv-media-coating",
                                 u"media-front-coating", u"media-back-coating"};

ValueId Sides(const char16_t* psz)
{
    return Value(u"vdrv-media-sides-coated", psz);
}

ValueId Coating(const char16_t* psz)
{
    return Value(u"media-front-coating", psz);
}

}  // namespace

void MediaCoatingChangedSettingsHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void MediaCoatingChangedSettingsHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (const FeatureKeyword oKeyword : kaoCoating)
        RegisterValueChanges(oInterfaces, *this, SETTINGS_CURRENT,
                             Anywhere({u"media-col", oKeyword}), OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Keeps all four registrations when the first media-type context offers one of the glossy card
// stocks below. Only that first context is looked at; with no context at all the registrations
// stay too.
void MediaCoatingChangedSettingsHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
    std::vector<FeatureIdWithContext> voContexts;
    oServices.GetAllContextsForFeature(Feature(u"media-type"), voContexts);
    if (voContexts.empty())
        return;
    const std::unique_ptr<CapabilitiesNode> poNode =
        oServices.GetOptionFeature(Below(voContexts.front(), {u"media-type"}))->GetCapabilities();
    const auto* poOptions = dynamic_cast<const OptionCapability*>(poNode.get());
    if (poOptions != nullptr)
        for (const char16_t* psz :
             {u"cardstock-lightweight-glossy", u"cardstock-lightweight-glossy-reloaded",
              u"cardstock-glossy", u"cardstock-glossy-reloaded", u"cardstock-heavyweight-glossy",
              u"cardstock-heavyweight-glossy-reloaded"})
            if (poOptions->ValueIsSupported(Value(u"media-type", psz)))
                return;
    // No glossy media type: the front coating alone is not watched.
    oServices.UnregisterObserver(
        *this, SETTINGS_CURRENT, Anywhere({u"media-col", u"media-front-coating"}),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void MediaCoatingChangedSettingsHandler::ProcessNotification(const INotification& oNotification,
                                                             std::uint32_t /*uiPriority*/)
{
    // Before the current settings were handed over there is nothing to set.
    if (m_poFeatureServices == nullptr)
        return;
    // The leaf, the cheaper test, comes first: most changes are of other
    // features.
    PathSet oChanged;
    // Paths inside media-col-database or vdrv-effective-col are skipped, so only settings outside
    // those two collections start a synchronization. The set holds a path once even if it is
    // reported twice.
    ForEachFeatureChange(
        oNotification,
        [&oChanged](const FeatureChangeNotification&, const FeatureIdWithContext& oPath)
        {
            if (LeafIsOneOf(oPath, kaoCoating) && !Contains(oPath, u"media-col-database") &&
                !Contains(oPath, u"vdrv-effective-col"))
                oChanged.insert(oPath);
        });
    if (oChanged.empty())
        return;

    FeatureServices& oServices = *m_poFeatureServices;
    MassSetScope oMassSet(oServices);
    while (!oChanged.empty())
    {
        // This path stands for its whole collection: whichever of the four it names, swapping the
        // leaf gives all four paths, so their changes are handled in one pass.
        const FeatureIdWithContext oFirst = *oChanged.begin();
        const FeatureIdWithContext oSides = WithLeaf(oFirst, u"vdrv-media-sides-coated");
        const FeatureIdWithContext oCoat = WithLeaf(oFirst, u"vdrv-media-coating");
        const FeatureIdWithContext oFront = WithLeaf(oFirst, u"media-front-coating");
        const FeatureIdWithContext oBack = WithLeaf(oFirst, u"media-back-coating");
        bool fSides = oChanged.contains(oSides);
        bool fCoat = oChanged.contains(oCoat);
        bool fFront = oChanged.contains(oFront);
        bool fBack = oChanged.contains(oBack);
        ValueId oCoating = HeldOrDefaultValue(oServices, oCoat);

        // Coating a side needs a coating to put there. With all four features supported and
        // options listed, an unspecified coating becomes glossy, so a change to two-sided gives
        // glossy on front and back.
        if (oCoating == ValueId(VAL_UNSPECIFIED))
        {
            const bool fAllSupported = oServices.IsFeatureSupported(oSides, true) &&
                                       oServices.IsFeatureSupported(oCoat, true) &&
                                       oServices.IsFeatureSupported(oFront, true) &&
                                       oServices.IsFeatureSupported(oBack, true);
            // If one of the four is unsupported, the flags are cleared: nothing is written for
            // this collection, but its paths are still erased below.
            if (fAllSupported)
            {
                std::vector<ValueId> vo;
                m_poCapabilitiesIntegrator->GetOptions(AtJob({u"media-col", u"vdrv-media-coating"}),
                                                       vo);
                if (!vo.empty())
                {
                    oCoating = Coating(u"glossy");
                    SetOption(oServices, oCoat, oCoating);
                }
            }
            else
                fSides = fCoat = fFront = fBack = false;
        }

        const ValueId oSidesValue = HeldOrDefaultValue(oServices, oSides);
        // The branches rank the changes: changed sides win over a changed coating, and that over a
        // changed front or back. If one-sided and a back coating arrive together, the back coating
        // becomes none.
        if (fSides)
        {
            if (oSidesValue == ValueId(VAL_UNSPECIFIED))
            {
                SetSpecified(oServices, oFront, false);
                SetSpecified(oServices, oBack, false);
            }
            else if (oSidesValue == Sides(u"uncoated"))
            {
                SetOption(oServices, oFront, Coating(u"none"));
                SetOption(oServices, oBack, Coating(u"none"));
            }
            else if (oSidesValue == Sides(u"one-sided"))
            {
                SetOption(oServices, oFront, oCoating);
                SetOption(oServices, oBack, Coating(u"none"));
            }
            else if (oSidesValue == Sides(u"two-sided"))
            {
                SetOption(oServices, oFront, oCoating);
                SetOption(oServices, oBack, oCoating);
            }
        }
        else if (fCoat)
        {
            // With uncoated or unspecified sides neither side is written, so a changed coating
            // alone does not coat the media.
            if (oSidesValue == Sides(u"one-sided") || oSidesValue == Sides(u"two-sided"))
                SetOption(oServices, oFront, oCoating);
            if (oSidesValue == Sides(u"two-sided"))
                SetOption(oServices, oBack, oCoating);
        }
        else if (fFront || fBack)
        {
            // Works the other way, from the front to the sides: glossy in front with none on the
            // back gives one-sided, another back value two-sided, and the front's value becomes
            // the overall coating.
            const ValueId oFrontValue = HeldOrDefaultValue(oServices, oFront);
            if (oFrontValue == ValueId(VAL_UNSPECIFIED))
                SetSpecified(oServices, oSides, false);
            else if (oFrontValue == Coating(u"none"))
                SetOption(oServices, oSides, Sides(u"uncoated"));
            else
            {
                SetOption(oServices, oSides,
                          HeldOrDefaultValue(oServices, oBack) == Coating(u"none")
                              ? Sides(u"one-sided")
                              : Sides(u"two-sided"));
                SetOption(oServices, oCoat, oFrontValue);
            }
        }
        // Includes the path the pass began with, so the set shrinks each time and the loop ends.
        for (const FeatureIdWithContext& o : {oSides, oCoat, oFront, oBack})
            oChanged.erase(o);
    }
    oMassSet.End();
}
