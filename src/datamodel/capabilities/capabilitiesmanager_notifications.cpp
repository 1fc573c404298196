// CapabilitiesManager: list-of-features notifications.
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/capabilitiesmanager_internal.h"
#include "datamodel/capabilities/istatusfeaturemanager.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/settings/contextfeatureexpansion.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "datamodel/translators/attributefilter.h"

#include <algorithm>

using namespace capabilitiesmanager_internal;

// ---------------------------------------------------------------------------
// List-of-features notifications.

void CapabilitiesManager::OnListOfFeaturesChanged(const SettingIdWithContext& oCapability,
                                                  const SharedFeatureIdSet& oAdded,
                                                  const SharedFeatureIdSet& oRemoved,
                                                  ChangeMap& oChanges, bool fFlag,
                                                  const SettingsNotificationManager* poReportTo)
{
    // With nothing added or removed, oChanges keeps whatever keys it had, possibly none, so
    // callers must not count on finding a kind in the map.
    if (oAdded.IsEmpty() && oRemoved.IsEmpty())
        return;
    // The cast of the leaf to CapabilityId just below relies on this test of the kind.
    if (oCapability.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_CAPABILITY)
        return;
    const CapabilityId& oLeaf = static_cast<const CapabilityId&>(oCapability.GetSetting());
    if (oLeaf.GetFeatureEnum() == s_eFeatPrintVpif)
        return;
    DataModelIds::FeatureChangeEnum eChange;
    // Picks the change kind that belongs to the list which changed. Any other capability type
    // returns before the map or the notification manager is touched.
    switch (oLeaf.GetCapabilityTypeEnum())
    {
        case DataModelIds::CAPTYPE_SUPPORTED_FEATURES:
            eChange = DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED;
            break;
        case DataModelIds::CAPTYPE_REQUIRED_FEATURES:
            eChange = DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED;
            break;
        case DataModelIds::CAPTYPE_USER_DEFINABLE:
            eChange = DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED;
            break;
        default:
            return;
    }
    // All four kinds get an entry, even those this call leaves empty. The VALUE_CHANGED set is not
    // filled in this method. A key that is already there keeps its set, so one map can gather the
    // paths of several calls.
    for (const DataModelIds::FeatureChangeEnum eKey :
         {DataModelIds::FEAT_CHANGE_VALUE_CHANGED, DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED,
          DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED,
          DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED})
    {
        if (oChanges.find(eKey) == oChanges.end())
            oChanges.emplace(eKey, SharedPtr<SetOfSettingIds>(new SetOfSettingIds()));
    }
    // The collection whose list changed. A collection's own list, held in
    // the collection itself, has a parent path that already ends in the
    // collection: that path is the collection.
    const std::unique_ptr<SettingIdWithContext> poParent = oCapability.GetSettingParent();
    // Stands in for the parent when the capability path has none, which is how the list of the job
    // itself arrives. It is a named local because oParent only refers to it.
    const FeatureIdWithContext oRoot;
    const SettingIdWithContext& oParent =
        poParent ? *poParent : static_cast<const SettingIdWithContext&>(oRoot);
    // Example: a parent path ending in feature F with a capability leaf of F is F's own list, so
    // the parent path is the collection. If the leaf belongs to G, the list is that of G under F.
    // The attribute kind is tested before the cast to FeatureId.
    const bool fOwnList =
        !oParent.IsFeatJob() &&
        oParent.GetSetting().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
        static_cast<const FeatureId&>(oParent.GetSetting()).GetFeatureEnum() ==
            oLeaf.GetFeatureEnum();
    // When the parent does not yet end in the collection, parent and leaf are joined into one
    // capability path, and the feature path of that is the collection.
    const FeatureIdWithContext oCollection =
        fOwnList ? FeatureIdWithContext(oParent)
                 : FeatureIdWithContext(
                       *CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(
                            oParent, oLeaf)
                            .GetFeatureIdWithContext());
    const bool fRequired = eChange == DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED;
    // A kind that no observer could hear is left out: its entry is null.
    const auto fnBuilt = [poReportTo, &oChanges](DataModelIds::FeatureChangeEnum eKind)
    {
        // Without a context to ask, each kind counts as wanted and no entry is set to null here.
        // Callers that pass no poReportTo depend on that.
        if (poReportTo == nullptr || poReportTo->CouldReportReachAnObserver(eKind))
            return true;
        oChanges[eKind] = SharedPtr<SetOfSettingIds>();
        return false;
    };
    // Added and removed members share one set: observers learn which paths changed, not in which
    // direction.
    if (fnBuilt(eChange))
    {
        SetOfSettingIds& oSet = *oChanges[eChange];
        AddMemberPaths(oCollection, oAdded, fRequired, oSet);
        AddMemberPaths(oCollection, oRemoved, fRequired, oSet);
    }
    // A feature that becomes supported is also reported as changed in its required and
    // user-definable state; a removed one is not. Example: the supported list gains A and loses B.
    // The supported set then holds the paths of A and B, the other two sets only those of A.
    if (eChange == DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED)
    {
        for (const DataModelIds::FeatureChangeEnum eKind :
             {DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED,
              DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED})
            if (fnBuilt(eKind))
                AddMemberPaths(oCollection, oAdded, false, *oChanges[eKind]);
    }
    // A caller passes fFlag as true to keep the notification manager out, as the late rebuild in
    // ReportListOfFeaturesChanges does so that one change is not told twice.
    if (!fFlag && m_poSupportedFeatureNotificationManager != nullptr)
    {
        // The manager reads the paths only for the instances registered with
        // it; before the first registration (early in population) they would
        // be built for nothing.
        SetOfSettingIds oAddedPaths;
        SetOfSettingIds oRemovedPaths;
        if (!m_poSupportedFeatureNotificationManager->GetRegisteredInstances().empty())
        {
            AddMemberPaths(oCollection, oAdded, false, oAddedPaths);
            AddMemberPaths(oCollection, oRemoved, false, oRemovedPaths);
        }
        // Called even when no instance is registered; both path sets are then empty and only the
        // collection carries information.
        m_poSupportedFeatureNotificationManager->SupportedFeaturesHaveChanged(
            oCollection, oAddedPaths, oRemovedPaths);
    }
}

// Works in two steps: OnListOfFeaturesChanged gathers the paths by kind and tells the
// supported-feature notification manager, then each kind that has paths is sent through the
// settings context. The manager is therefore told before the observers.
void CapabilitiesManager::ReportListOfFeaturesChanges(const SettingIdWithContext& oCapability,
                                                      const SharedFeatureIdSet& oAdded,
                                                      const SharedFeatureIdSet& oRemoved,
                                                      bool fFlag)
{
    ChangeMap oChanges;
    SettingsContext& oContext = GetCapabilitiesStore().GetSettingsContext();
    // The paths of a kind that no registration can hear are not built: the
    // report would send them to nobody and forget them.
    OnListOfFeaturesChanged(oCapability, oAdded, oRemoved, oChanges, fFlag, &oContext);
    // The change sets are this report's own: their paths go as they are.
    for (auto& oEntry : oChanges)
    {
        if (oEntry.second.Get() == nullptr)
        {
            // Left out, but the sends before it may have brought an observer
            // that hears it now: built then, as it would have been at first.
            if (!oContext.CouldReportReachAnObserver(FeatureChangeId(oEntry.first)))
                continue;
            // The rebuild runs without a filter, so it fills the sets of the other kinds too, but
            // only the one for this entry is taken. Passing true for fFlag keeps the notification
            // manager from hearing the same change again.
            ChangeMap oLate;
            OnListOfFeaturesChanged(oCapability, oAdded, oRemoved, oLate, true);
            oEntry.second = oLate[oEntry.first];
            if (oEntry.second.Get() == nullptr)
                continue;
        }
        // Kinds that were created but got no paths, such as VALUE_CHANGED, are not reported.
        if (!oEntry.second->IsEmpty())
            oContext.ReportReleasedSettingChange(*oEntry.second, FeatureChangeId(oEntry.first));
    }
}

void CapabilitiesManager::ListOfFeaturesChanged(const SettingIdWithContext& oPath,
                                                const SharedFeatureIdSet& oAdded,
                                                const SharedFeatureIdSet& oRemoved, bool fFlag)
{
    ReportListOfFeaturesChanges(oPath, oAdded, oRemoved, fFlag);
}

// Collects the changes of an imported list into sets owned by the caller instead of reporting them
// to the observers. The caller has to send those sets itself.
void CapabilitiesManager::AddImportedListOfFeaturesChanges(
    const SettingIdWithContext& oPath, const SharedFeatureIdSet& oImported,
    const SharedFeatureIdSet& oRemoved,
    const std::vector<std::pair<DataModelIds::FeatureChangeEnum, SetOfSettingIds*>>& voSets)
{
    ChangeMap oChanges;
    // No context is passed, so no kind is left out as null and the sets can be dereferenced below.
    // With fFlag false, the supported-feature notification manager is told at once, during this
    // call.
    OnListOfFeaturesChanged(oPath, oImported, oRemoved, oChanges, false);
    for (const auto& [eChange, poSet] : voSets)
    {
        // A kind is missing when OnListOfFeaturesChanged returned early, for example because both
        // lists were empty. A null target set is skipped. Paths are inserted beside those the
        // caller's set already holds, so several imports can share a set.
        const auto it = oChanges.find(eChange);
        if (it != oChanges.end() && poSet != nullptr)
            poSet->InsertSettings(*it->second);
    }
}
