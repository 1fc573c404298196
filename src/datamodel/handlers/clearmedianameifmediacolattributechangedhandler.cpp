/*
 * Drops a paper's chosen name when one of the paper's attributes changes by itself. Work starts in
 * two stages: a support notice for the job's media type makes the handler subscribe to the
 * attributes, and later bundles of attribute changes are gathered into a set and worked off one
 * media collection at a time. The pointers stored by the three setup calls are needed by both
 * stages, and each stage returns early while one it needs is null. The clearing writes share one
 * mass set, and the size option is marked only after that has ended.
 */
#include "datamodel/handlers/clearmedianameifmediacolattributechangedhandler.h"

#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"

#include <array>

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

/// The attributes of a media collection whose change overtakes a name.
constexpr std::array<FeatureKeyword, 9> kaoWatched = {
    u"media-order-count",       u"media-color",        u"media-hole-count", u"media-weight-metric",
    u"vdrv-media-sides-coated", u"vdrv-media-coating", u"media-grain",      u"media-tooth",
    u"media-description"};

}  // namespace

void ClearMediaNameIfMediaColAttributeChangedHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // Kept because the attribute subscriptions are made later, from inside a notification, when
    // the capabilities are known.
    m_poDataModelObserverInterfaces = &oInterfaces;
    // A single capability is watched at first; its support notice is the signal to look at the
    // capabilities and subscribe to the rest.
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, AtJob({u"media-col", u"media-type"}),
                                 FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                 OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void ClearMediaNameIfMediaColAttributeChangedHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void ClearMediaNameIfMediaColAttributeChangedHandler::UpdateCurrentSettings(
    FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

// Runs on each support notice. Without support for the job's `media` it subscribes to nothing, so
// attribute changes then never reach this handler.
void ClearMediaNameIfMediaColAttributeChangedHandler::RegisterForMediaColAttributeChanges()
{
    if (m_poCapabilitiesIntegrator == nullptr || m_poDataModelObserverInterfaces == nullptr ||
        !m_poCapabilitiesIntegrator->IsFeatureSupported(AtJob({u"media"}), true, true))
        return;
    DataModelObserverInterfaces& o = *m_poDataModelObserverInterfaces;
    RegisterValueChanges(o, *this, SETTINGS_CURRENT, Anywhere({u"vdrv-media-or-media-key-name"}),
                         OBSERVER_PRIORITY_DELAYED);
    RegisterValueChanges(o, *this, SETTINGS_CURRENT,
                         Anywhere({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"}),
                         OBSERVER_PRIORITY_DELAYED);
    RegisterValueChanges(o, *this, SETTINGS_CURRENT,
                         Anywhere({u"vdrv-effective-col", u"media-col", u"media-type"}),
                         OBSERVER_PRIORITY_DELAYED);
    // The pattern carries no fixed context, so covers and inserts are watched as well as the job's
    // own collection.
    for (const FeatureKeyword oKeyword : kaoWatched)
        RegisterValueChanges(o, *this, SETTINGS_CURRENT, Anywhere({u"media-col", oKeyword}),
                             OBSERVER_PRIORITY_DELAYED);
}

void ClearMediaNameIfMediaColAttributeChangedHandler::ProcessNotification(
    const INotification& oNotification, std::uint32_t /*uiPriority*/)
{
    // A set, so a path that is reported twice in one bundle is handled once.
    PathSet oChanged;
    const FeatureIdWithContext oTrayOption =
        AtJob({u"vdrv-ui-pcl-tray-temp-col", u"vdrv-effective-col", u"media-col",
               u"vdrv-media-size-option"});
    ForEachFeatureChange(
        oNotification,
        [&](const FeatureChangeNotification& oChange, const FeatureIdWithContext& oPath)
        {
            // Support notices only extend the subscriptions. Of the value changes, those on the
            // effective collection and on the name are left out; these are also the paths written
            // below, so the handler's own writes do not start another pass.
            if (oChange.GetFeatureChangeId().GetFeatureChangeEnum() ==
                FEAT_CHANGE_SUPPORTED_CHANGED)
                RegisterForMediaColAttributeChanges();
            else if (!Contains(oPath, u"vdrv-effective-col") && !oPath.IsEqual(oTrayOption) &&
                     !Contains(oPath, u"vdrv-media-or-media-key-name"))
                oChanged.insert(oPath);
        });
    // Before the current settings were handed over there is nothing to clear.
    if (oChanged.empty() || m_poFeatureServices == nullptr)
        return;

    FeatureServices& oServices = *m_poFeatureServices;
    MassSetScope oMassSet(oServices);
    while (!oChanged.empty())
    {
        // A copy, not a reference: the element is erased from the set before the iteration ends.
        const FeatureIdWithContext oFirst = *oChanged.begin();
        const FeatureIdWithContext oContext = ContextOf(oFirst);
        // Finds the holder of the media collection. For `cover-front/media-col/media-color` the
        // context is `cover-front/media-col`, which ends in `media-col`, so one more step up gives
        // `cover-front`.
        const FeatureIdWithContext oCollection =
            LeafIs(oContext, u"media-col") ? ContextOf(oContext) : oContext;
        const FeatureIdWithContext oName = Below(oCollection, {u"vdrv-media-or-media-key-name"});
        // Lists the paths that belong to the same holder. If colour and weight of one cover change
        // in one bundle, the first iteration takes both away and the cover is handled once.
        std::vector<FeatureIdWithContext> voGroup = {
            oName,
            Below(oCollection, {u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"}),
            Below(oCollection, {u"vdrv-effective-col", u"media-col", u"media-type"}),
            Below(oCollection, {u"media"})};
        for (const FeatureKeyword oKeyword : kaoWatched)
            voGroup.push_back(Below(oCollection, {u"media-col", oKeyword}));

        // A name chosen apart from `media` is overtaken by the attribute
        // change, unless the paper is being edited as a new named paper.
        if (!oChanged.contains(oName) &&
            HeldOrDefaultValue(oServices, oName) != ValueId(VAL_UNSPECIFIED) &&
            !IsSpecified(oServices, Below(oCollection, {u"media"})) &&
            !Contains(oCollection, u"vdrv-new-edit-named-paper-col"))
            SetOption(oServices, oName, ValueId(VAL_UNSPECIFIED));

        for (const FeatureIdWithContext& o : voGroup)
            oChanged.erase(o);
        // The path taken first is erased even if it is not in the group; without this an unlisted
        // path would keep the loop running for ever.
        oChanged.erase(oFirst);
    }
    oMassSet.End();
    // After the pass, outside its mass set: the effective size option is
    // marked specified.
    SetSpecified(oServices, AtJob({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"}),
                 true);
}
