// CapabilitiesManager: links.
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
// Links.

namespace
{
// The job is ruled out first because `LeafFeature` casts the path's setting to a feature id
// without a check.
bool IsContextParentPath(const SettingIdWithContext& oPath)
{
    return !oPath.IsFeatJob() && LeafFeature(oPath).IsContextParentFeature();
}

// Linking and unlinking both walk this table, so they register and unregister the same changes. A
// change added here also needs its case in `ProcessNotification`, whose default skips it.
const DataModelIds::FeatureChangeEnum s_aeContextParentChanges[] = {
    DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED,
    DataModelIds::FEAT_CHANGE_REQUIRED_FEATURES_CHANGED,
    DataModelIds::FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED,
};
}  // namespace

// Makes the target follow the source: it watches the source, replaces any earlier link of the
// target, and copies once. A target thus has at most one source, while a source may feed several
// targets. If either side is a status feature, nothing is linked.
void CapabilitiesManager::LinkCapabilities(const FeatureIdWithContext& oTarget,
                                           const FeatureIdWithContext& oSource)
{
    if (IsStatus(oTarget) || IsStatus(oSource))
        return;
    const std::uint32_t uPriority = DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC;
    // A context parent is watched for changes of its three feature lists, any other source for a
    // change of its value. `UnlinkCapabilities` makes the same choice and has to stay in step.
    if (IsContextParentPath(oSource))
    {
        for (const DataModelIds::FeatureChangeEnum eChange : s_aeContextParentChanges)
            m_oFeatureServices.RegisterObserver(*this, DataModelIds::SETTINGS_CAPABILITIES, oSource,
                                                FeatureChangeId(eChange), uPriority);
    }
    else
    {
        m_oFeatureServices.RegisterObserver(
            *this, DataModelIds::SETTINGS_CAPABILITIES, oSource,
            FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), uPriority);
    }
    UnlinkCapabilities(oTarget);
    // The map is keyed by source and holds clones, so a link doesn't depend on the lifetime of the
    // caller's paths.
    m_oLinks.emplace(SharedSettingIdWithContextPtr(oSource.Clone().release()),
                     SharedSettingIdWithContextPtr(oTarget.Clone().release()));
    // Notifications report only later changes, so the present state of the source has to be copied
    // here.
    CopyLinkedCapabilities(oTarget, oSource);
}

// Ends the link but leaves the capabilities already copied to the target as they are. A target
// without a link is no error; the loop just runs out.
void CapabilitiesManager::UnlinkCapabilities(const FeatureIdWithContext& oTarget)
{
    for (auto it = m_oLinks.begin(); it != m_oLinks.end(); ++it)
    {
        if (!it->second->IsEqual(oTarget))
            continue;
        const SharedSettingIdWithContextPtr poSource = it->first;
        // Counted before the erase, so 1 means this is the source's last link. If a source feeds A
        // and B, unlinking A finds 2 and keeps the observers; unlinking B finds 1 and removes
        // them.
        if (m_oLinks.count(poSource) == 1)
        {
            const std::uint32_t uPriority = DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC;
            if (IsContextParentPath(*poSource))
            {
                for (const DataModelIds::FeatureChangeEnum eChange : s_aeContextParentChanges)
                    m_oFeatureServices.UnregisterObserver(
                        *this, DataModelIds::SETTINGS_CAPABILITIES, *poSource,
                        FeatureChangeId(eChange), uPriority);
            }
            else
            {
                m_oFeatureServices.UnregisterObserver(
                    *this, DataModelIds::SETTINGS_CAPABILITIES, *poSource,
                    FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED), uPriority);
            }
        }
        // The erase invalidates `it`, so the method must return before the loop can advance it.
        // One removal is enough, since a target has at most one link.
        m_oLinks.erase(it);
        return;
    }
}

// The map is ordered for look-ups by source, so finding a target means walking all links.
// `oSource` is written only when true is returned.
bool CapabilitiesManager::GetLinkSource(const SettingIdWithContext& oTarget,
                                        FeatureIdWithContext& oSource) const
{
    for (const auto& oLink : m_oLinks)
    {
        if (oLink.second->IsEqual(oTarget))
        {
            oSource = FeatureIdWithContext(*oLink.first);
            return true;
        }
    }
    return false;
}

// Works in two passes over a bundle: first it notes which links are touched, then it copies. A
// notification that is not a bundle is ignored.
void CapabilitiesManager::ProcessNotification(const INotification& oNotification,
                                              std::uint32_t /*uiPriority*/)
{
    const NotificationBundle* poBundle = oNotification.AsBundle();
    if (poBundle == nullptr)
        return;
    // Collect first: copying changes the store, which may stage more changes.
    std::vector<std::pair<FeatureIdWithContext, FeatureIdWithContext>> voCopies;
    NotificationBundleIterator oIterator = poBundle->GetIterator();
    while (oIterator.MoreNotifications())
    {
        const FeatureChangeNotification* poChange = oIterator.GetNext().AsFeatureChange();
        if (poChange == nullptr)
            continue;
        // The listed cases leave the switch and go on to the links; `continue` in the default
        // moves the outer loop to the next notification.
        switch (poChange->GetFeatureChangeId().GetFeatureChangeEnum())
        {
            case DataModelIds::FEAT_CHANGE_VALUE_CHANGED:
            case DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED:
            case DataModelIds::FEAT_CHANGE_REQUIRED_FEATURES_CHANGED:
            case DataModelIds::FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED:
                break;
            default:
                continue;
        }
        const SettingIdWithContext& oChanged = poChange->GetSettingIdWithContext();
        // There is no stop at the first match, because one source may have several targets. The
        // paths are stored by value, target first, so the copying pass doesn't depend on the links
        // staying unchanged.
        for (const auto& oLink : m_oLinks)
            if (oLink.first->IsEqual(oChanged))
                voCopies.emplace_back(FeatureIdWithContext(*oLink.second),
                                      FeatureIdWithContext(*oLink.first));
    }
    for (const auto& oCopy : voCopies)
        CopyLinkedCapabilities(oCopy.first, oCopy.second);
}

// Copies from one concrete source path to one or more concrete target paths. Wildcards are
// resolved against the supported contexts at the time of the call, so the same link can reach
// other paths later.
void CapabilitiesManager::CopyLinkedCapabilities(const FeatureIdWithContext& oTarget,
                                                 const FeatureIdWithContext& oSource)
{
    FeatureIdWithContext oFrom = oSource;
    if (oSource.ContainsWildcards())
    {
        std::vector<FeatureIdWithContext> voContexts;
        GetAllSupportedContextsForFeature(LeafFeature(oSource), voContexts);
        // The first supported context that matches stands for the whole wildcard source. If none
        // matches, the targets keep what they have.
        const auto it = std::find_if(voContexts.begin(), voContexts.end(),
                                     [&](const FeatureIdWithContext& oPath)
                                     { return oPath.IsEqualWithWildcards(oSource); });
        if (it == voContexts.end())
            return;
        oFrom = *it;
    }
    std::vector<FeatureIdWithContext> voTargets;
    if (oTarget.ContainsWildcards())
    {
        std::vector<FeatureIdWithContext> voContexts;
        GetAllSupportedContextsForFeature(LeafFeature(oTarget), voContexts);
        // Unlike the source, a wildcard target expands to each match. With no match the list stays
        // empty and nothing is written.
        for (const FeatureIdWithContext& oPath : voContexts)
            if (oPath.IsEqualWithWildcards(oTarget))
                voTargets.push_back(oPath);
    }
    else
    {
        voTargets.push_back(oTarget);
    }

    Settings& oStore = GetCapabilitiesStore();
    const FeatureId& oSourceFeature = LeafFeature(oFrom);
    for (const FeatureIdWithContext& oTo : voTargets)
    {
        // An expanded wildcard target can include the source path itself, which needs no copy.
        if (oTo.IsEqual(oFrom))
            continue;
        const FeatureId& oTargetFeature = LeafFeature(oTo);
        // Both leaf features must know the capability type; otherwise there is nothing to read or
        // no valid place to write.
        auto fnBoth = [&](CapabilityTypeEnum eType)
        {
            return CapabilityId::DoesCapabilityIdExist(oSourceFeature, eType) &&
                   CapabilityId::DoesCapabilityIdExist(oTargetFeature, eType);
        };
        auto fnCopy = [&](CapabilityTypeEnum eType) {
            oStore.CopyValue(CapabilityIdWithContext(oFrom, eType),
                             CapabilityIdWithContext(oTo, eType));
        };
        auto fnCopyIfBoth = [&](CapabilityTypeEnum eType)
        {
            if (fnBoth(eType))
                fnCopy(eType);
        };
        // The source's syntax alone decides which capability types are considered. A syntax not
        // listed copies nothing.
        switch (oSourceFeature.GetSyntax())
        {
            case AVTE_OPTION:
            {
                fnCopyIfBoth(DataModelIds::CAPTYPE_INT_RANGE);
                fnCopyIfBoth(DataModelIds::CAPTYPE_SUPPORTED_CHARS);
                std::vector<ValueId> voFrom;
                std::vector<ValueId> voTo;
                const CapabilityIdWithContext oFromValues(oFrom,
                                                          DataModelIds::CAPTYPE_SUPPORTED_VALUES);
                const CapabilityIdWithContext oToValues(oTo,
                                                        DataModelIds::CAPTYPE_SUPPORTED_VALUES);
                oStore.GetListOfOptionValues(oFromValues, voFrom);
                oStore.GetListOfOptionValues(oToValues, voTo);
                // An unchanged list is not written, which spares a store change that might stage
                // further notifications. The comparison heeds order, so the same values in another
                // order are written, and an empty source list empties a filled target.
                if (voFrom != voTo)
                    oStore.SetListOfOptionValues(oToValues, voFrom);
                break;
            }
            case AVTE_INTEGER:
            case AVTE_RANGEOFINTEGER:
                fnCopyIfBoth(DataModelIds::CAPTYPE_INT_RANGE);
                fnCopyIfBoth(DataModelIds::CAPTYPE_LIST_OF_RANGES);
                break;
            case AVTE_DIMENSION:
            case AVTE_RANGEOFDIMENSION:
                fnCopy(DataModelIds::CAPTYPE_DIMENSION_RANGE);
                break;
            case AVTE_STRING:
            case AVTE_BYTES:
                fnCopy(DataModelIds::CAPTYPE_INT_RANGE);
                fnCopyIfBoth(DataModelIds::CAPTYPE_SUPPORTED_CHARS);
                fnCopyIfBoth(DataModelIds::CAPTYPE_IS_SUPPORTED);
                break;
            case AVTE_BOOLEAN:
                fnCopyIfBoth(DataModelIds::CAPTYPE_IS_SUPPORTED);
                break;
            default:
                break;
        }
    }
}
