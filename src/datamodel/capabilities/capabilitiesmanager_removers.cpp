// CapabilitiesManager: removers.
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
// Removers.

void CapabilitiesManager::RemoveOptionsCapability(const SettingIdWithContext& oPath,
                                                  const std::vector<ValueId>& voValues)
{
    // Status features are left alone here: the other removers make the same test before they touch
    // the store.
    if (IsStatus(oPath))
        return;
    // The list is read and written back through the same edit path, so what is rewritten is what
    // was looked up.
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    std::vector<ValueId> voPresent;
    // With no options to be had there is nothing to remove, and no list is written.
    if (!GetOptions(*poEdit, voPresent))
        return;
    const std::size_t uBefore = voPresent.size();
    // Example: present A, B, C and asked to remove B and D. B goes, D matches nothing, and A, C
    // stay in their order. The size falls from 3 to 2, which is how the change is noticed.
    std::erase_if(
        voPresent, [&](const ValueId& oValue)
        { return std::find(voValues.begin(), voValues.end(), oValue) != voValues.end(); });
    if (voPresent.size() == uBefore)
        return;
    // The whole remaining list replaces the stored one. If the last value was removed, an empty
    // list is handed to the store.
    GetCapabilitiesStore().SetListOfOptionValues(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_SUPPORTED_VALUES),
        voPresent);
    // Comes after the write, so observers that read back find the shortened list. Calls that
    // changed nothing have returned before this.
    NotifyObservers();
}

// Same steps as for options, on resolutions: read, erase the matches, and write and notify only if
// the list became shorter.
void CapabilitiesManager::RemoveResolutionsCapability(const SettingIdWithContext& oPath,
                                                      const std::vector<Resolution>& voResolutions)
{
    if (IsStatus(oPath))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    std::vector<Resolution> voPresent;
    if (!GetResolutions(*poEdit, voPresent))
        return;
    const std::size_t uBefore = voPresent.size();
    std::erase_if(voPresent,
                  [&](const Resolution& oValue) {
                      return std::find(voResolutions.begin(), voResolutions.end(), oValue) !=
                             voResolutions.end();
                  });
    if (voPresent.size() == uBefore)
        return;
    // Resolutions are kept under the same capability type as options, CAPTYPE_SUPPORTED_VALUES;
    // only the store's setter differs.
    GetCapabilitiesStore().SetListOfResolutionValues(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_SUPPORTED_VALUES),
        voPresent);
    NotifyObservers();
}

void CapabilitiesManager::RemoveListOfRangesCapability(const SettingIdWithContext& oPath,
                                                       const std::vector<RangeOfInteger>& voRanges)
{
    if (IsStatus(oPath))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    std::vector<RangeOfInteger> voPresent;
    if (!GetListOfRanges(*poEdit, voPresent))
        return;
    const std::size_t uBefore = voPresent.size();
    // Ranges are kept or dropped whole and never split or trimmed. Asked to take 1 to 5 out of a
    // list holding 1 to 10, this code never leaves 6 to 10 behind.
    std::erase_if(
        voPresent, [&](const RangeOfInteger& oValue)
        { return std::find(voRanges.begin(), voRanges.end(), oValue) != voRanges.end(); });
    if (voPresent.size() == uBefore)
        return;
    // Ranges have a capability type of their own, unlike options and resolutions.
    GetCapabilitiesStore().SetListOfIntegerRangeValues(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_LIST_OF_RANGES),
        voPresent);
    NotifyObservers();
}

// Takes a feature out of the supported list of its parent collection, then brings the is-supported
// cache into line. The job is refused, since it is not a member of any collection.
void CapabilitiesManager::RemoveFeatureCapability(const SettingIdWithContext& oPath)
{
    if (oPath.IsFeatJob() || IsStatus(oPath))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    if (const CacheEntryStatsType* poStats =
            m_oIsSupportedCache.GetEntryStatistics(IsSupportedCacheKey(*poEdit)))
    {
        (void)poStats;
        // Starts as true so that the early return needs both a cache hit and a stored answer of
        // false.
        bool fCached = true;
        if (m_oIsSupportedCache.CheckCache(IsSupportedCacheKey(*poEdit), fCached) && !fCached)
            return;  // already known to be unsupported
    }
    const FeatureIdWithContext oParent = ParentOf(*poEdit);
    int iState = SETTING_ABSENT;
    // The list is resolved through the contexts, so it may be one inherited from a more general
    // context. Status features are not mixed in, which keeps them out of the list handed to the
    // store for editing.
    ListOfFeaturesSettingsReference oList =
        GetSupportedFeaturesReference(oParent, &iState, false, true, false);
    const FeatureId& oFeature = LeafFeature(*poEdit);
    // The removal is addressed to the parent's own supported-features capability, even if the list
    // was found in another context.
    const bool fRemoved = GetCapabilitiesStore().RemoveFeatureFromListOfFeatures(
        *MakeListOfFeaturesCapabilityId(oParent, DataModelIds::CAPTYPE_SUPPORTED_FEATURES),
        oFeature, oList);
    if (!fRemoved)
        return;
    // A feature that is no parent affects only its own answer, so that one entry is set to
    // unsupported. Removing a parent can change the answers for what lies below it, so the whole
    // cache is emptied.
    if (oFeature.GetParentTypeEnum() == DataModelIds::E_NOT_A_PARENT)
        m_oIsSupportedCache.AddCacheEntry(IsSupportedCacheKey::MakeStored(*poEdit), false);
    else
        ClearIsSupportedCache();
    NotifyObservers();
}
