/*
 * Keeps the features that go with a named medium in step with the support for the medium name
 * itself. When a collection's support for "media" changes, the handler finds the enclosing
 * collection and reads its supported features. If the name is supported, it adds the missing
 * companion features, their origin values and their defaults, in that order; if not, it removes
 * the companions again. IntegrateSourceData has to run first, since it supplies the interfaces
 * used for this and notifications are ignored until then.
 */
#include "datamodel/handlers/medianamecapabilitieshandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"

namespace
{

using namespace DataModelIds;

// Lets the code below name features by their keyword text, which converts to a FeatureKeyword at
// the call.
FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

// Works on a copy, so the caller can go on using its path for the next feature.
FeatureIdWithContext Below(const FeatureIdWithContext& oContext, FeatureKeyword oKeyword)
{
    FeatureIdWithContext o(oContext);
    o.PushSetting(F(oKeyword));
    return o;
}

// Gives null for the job, which has no last element to look at, and for a path that ends in
// something other than a feature. The pointer is borrowed from the path and must not be kept
// beyond it.
const FeatureId* LeafFeature(const SettingIdWithContext& oPath)
{
    if (oPath.IsFeatJob())
        return nullptr;
    return dynamic_cast<const FeatureId*>(&oPath.GetSetting());
}

// False, not an error, for the job or a path without a feature at its end, so callers need no test
// beforehand.
bool LeafIs(const SettingIdWithContext& oPath, FeatureKeyword oKeyword)
{
    const FeatureId* po = LeafFeature(oPath);
    return po != nullptr && po->GetFeatureEnum() == F(oKeyword).GetFeatureEnum();
}

}  // namespace

void MediaNameCapabilitiesHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // The pattern is a leading FEAT_ANY followed by "media". The companion features that this
    // handler adds or removes aren't covered by it, so its own changes don't call it back through
    // this registration.
    FeatureIdWithContext oPath{FeatureId(FEAT_ANY)};
    oPath.PushSetting(F(u"media"));
    oInterfaces.RegisterObserver(*this, SETTINGS_CAPABILITIES, oPath,
                                 FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                 OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void MediaNameCapabilitiesHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Both pointers are borrowed and set together, which is why ProcessNotification can test one
    // of them for both.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void MediaNameCapabilitiesHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

FeatureIdWithContext MediaNameCapabilitiesHandler::GetMediaColContextFromNotification(
    const FeatureChangeNotification* poNotification) const
{
    // A path that isn't made of features yields null here and leads to an empty context.
    // ProcessNotification filters such changes out first, as the empty context would otherwise be
    // taken for the job.
    const FeatureIdWithContext* poPath =
        FeatureIdWithContext::FromPath(poNotification->GetSettingIdWithContext());
    return poPath != nullptr ? GetMediaColContext(*poPath) : FeatureIdWithContext();
}

FeatureIdWithContext MediaNameCapabilitiesHandler::GetMediaColContext(
    const FeatureIdWithContext& oPath) const
{
    return handlerpaths::MediaColContext(oPath);
}

bool MediaNameCapabilitiesHandler::IsFeaturePartOfEffectiveApplicationOrFitToCollection(
    const FeatureIdWithContext& oPath) const
{
    // Looks at the last element alone: a path that ends in one of the two collections matches, one
    // that goes on to a child doesn't.
    return LeafIs(oPath, u"vdrv-effective-col") || LeafIs(oPath, u"vdrv-application-col");
}

bool MediaNameCapabilitiesHandler::IsFeatureIdAContextParent(
    const FeatureIdWithContext& oPath) const
{
    // The job has no leaf and so counts as no context parent, which keeps the removal branch of
    // ProcessNotification away from it.
    const FeatureId* poLeaf = LeafFeature(oPath);
    return poLeaf != nullptr && poLeaf->IsContextParentFeature();
}

bool MediaNameCapabilitiesHandler::IsMediaNameSupported(
    const SharedFeatureIdIndexedSets& oSets) const
{
    return oSets.IsFeatureIdInAnySet(F(u"media"));
}

bool MediaNameCapabilitiesHandler::IsMediaOrMediaKeyNameSupported(
    const SharedFeatureIdIndexedSets& oSets) const
{
    return oSets.IsFeatureIdInAnySet(F(u"vdrv-media-or-media-key-name"));
}

bool MediaNameCapabilitiesHandler::IsMediaOrMediaKeyNameOriginSupported(
    const SharedFeatureIdIndexedSets& oSets) const
{
    return oSets.IsFeatureIdInAnySet(F(u"vdrv-named-paper-list-origin"));
}

bool MediaNameCapabilitiesHandler::IsUseMediaByNameSupported(
    const SharedFeatureIdIndexedSets& oSets) const
{
    return oSets.IsFeatureIdInAnySet(F(u"vdrv-use-media-by-name"));
}

void MediaNameCapabilitiesHandler::RemoveSupportForFeatureCapabilty(
    const FeatureIdWithContext& oPath)
{
    // Uses the integrator without a test, relying on the early return in ProcessNotification.
    m_poCapabilitiesIntegrator->RemoveFeatureCapability(oPath);
}

void MediaNameCapabilitiesHandler::ProcessNotification(const INotification& oNotification,
                                                       std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle() || m_poCapabilitiesIntegrator == nullptr)
        return;
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        // One bundle can hold changes of different kinds, so an unsuitable one is skipped and the
        // rest are still handled.
        if (FeatureIdWithContext::FromPath(poChange->GetSettingIdWithContext()) == nullptr)
            continue;
        const FeatureIdWithContext oContext = GetMediaColContextFromNotification(poChange);
        if (IsFeaturePartOfEffectiveApplicationOrFitToCollection(oContext))
            continue;
        // One read of the collection's supported sets serves every test of
        // this notification: the handler adds to them only at the end.
        const SharedPtr<SharedFeatureIdIndexedSets> poSets =
            m_poCapabilitiesIntegrator->GetSupportedFeatureSets(oContext, false);
        const SharedFeatureIdIndexedSets& oSets = *poSets;
        // Support comes before the values, as the values belong to one of the features just added,
        // and the defaults come last. The shared pointer above keeps the sets alive while these
        // calls change the capabilities.
        if (IsMediaNameSupported(oSets))
        {
            AddSupportForMediaNameRelatedFeatures(oSets, oContext);
            AddSupportedValuesForMediaOrMediaKeyNameOrigin(oContext);
            AddDefaultValuesForMediaNameRelatedFeatures(oContext);
        }
        else if (IsFeatureIdAContextParent(oContext))
        {
            // Each companion is removed only where it is present, so a collection that never had
            // them causes no change.
            if (IsMediaOrMediaKeyNameSupported(oSets))
                RemoveSupportForFeatureCapabilty(Below(oContext, u"vdrv-media-or-media-key-name"));
            if (IsMediaOrMediaKeyNameOriginSupported(oSets))
                RemoveSupportForFeatureCapabilty(Below(oContext, u"vdrv-named-paper-list-origin"));
            if (IsUseMediaByNameSupported(oSets))
                RemoveSupportForFeatureCapabilty(Below(oContext, u"vdrv-use-media-by-name"));
        }
    }
}

void MediaNameCapabilitiesHandler::AddSupportForMediaNameRelatedFeatures(
    const SharedFeatureIdIndexedSets& oSets, const FeatureIdWithContext& oContext)
{
    FeatureIdList oList;
    bool fAny = false;
    // This feature has a second condition, a separate support query for "media" itself; the other
    // two are added whenever they are missing.
    if (!IsUseMediaByNameSupported(oSets) &&
        m_poCapabilitiesIntegrator->IsFeatureSupported(Below(oContext, u"media"), true, true))
    {
        oList.AddFeature(F(u"vdrv-use-media-by-name"));
        fAny = true;
    }
    if (!IsMediaOrMediaKeyNameSupported(oSets))
    {
        oList.AddFeature(F(u"vdrv-media-or-media-key-name"));
        fAny = true;
    }
    if (!IsMediaOrMediaKeyNameOriginSupported(oSets))
    {
        oList.AddFeature(F(u"vdrv-named-paper-list-origin"));
        fAny = true;
    }
    // When the three features are there already, as on a repeated notification, no empty list is
    // sent to the integrator.
    if (fAny)
        m_poCapabilitiesIntegrator->AddListOfFeaturesSupportedCapability(oContext, oList, true);
}

void MediaNameCapabilitiesHandler::AddSupportedValuesForMediaOrMediaKeyNameOrigin(
    const FeatureIdWithContext& oContext)
{
    const FeatureId oOrigin = F(u"vdrv-named-paper-list-origin");
    // Runs on each pass, also when the origin feature was there before, so the two values don't
    // depend on who added it.
    m_poCapabilitiesIntegrator->AddOptionsCapability(
        Below(oContext, u"vdrv-named-paper-list-origin"),
        {ValueId(oOrigin, CVString(u"named-paper-printer")),
         ValueId(oOrigin, CVString(u"named-paper-user"))},
        true);
}

void MediaNameCapabilitiesHandler::AddDefaultValuesForMediaNameRelatedFeatures(
    const FeatureIdWithContext& oContext)
{
    std::unique_ptr<ListOfFeaturesRef> poDefaults =
        m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
    std::unique_ptr<ListOfFeaturesRef> poSupplemental =
        m_poSourceDataIntegratorInterfaces->GetSupplementalDefaultSettings();
    // The defaults may be kept under a different path than the collection's own, so the path is
    // asked for before anything is written.
    const std::unique_ptr<FeatureIdWithContext> poSupplementalPath =
        poSupplemental->GetAppropriateFeatureForDefaults(oContext);
    poSupplemental->GetBooleanFeature(Below(*poSupplementalPath, u"vdrv-use-media-by-name"))
        .SetValue(false);
    // The back cover pad gets extra defaults: its media collection is marked as specified, while
    // the pad under "pad-printing" and then "pad-printing" itself are marked as not specified.
    if (LeafIs(oContext, u"cover-back-pad"))
    {
        const std::unique_ptr<FeatureIdWithContext> poPath =
            poDefaults->GetAppropriateFeatureForDefaults(oContext);
        poDefaults->GetFeature(Below(*poPath, u"media-col"))->SetIsSpecified(true, false);
        // This path starts at the job, not at the collection being handled.
        FeatureIdWithContext oPad(F(u"pad-printing"));
        poDefaults->GetFeature(Below(oPad, u"cover-back-pad"))->SetIsSpecified(false, false);
        poDefaults->GetFeature(oPad)->SetIsSpecified(false, false);
    }
}
