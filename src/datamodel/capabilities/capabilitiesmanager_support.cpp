// CapabilitiesManager: support.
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
// Support.

bool CapabilitiesManager::IsFeatureSupported(const SettingIdWithContext& oPath, bool fUseCache,
                                             bool fFlag) const
{
    // Status paths are settled before either cache is looked at. Such a path counts as supported
    // when the status store holds a value for it and as unsupported when no status manager is set.
    // Testing this after the cache could return an answer that the status store has since
    // outdated.
    if (IsStatus(oPath))
        return m_poStatusFeatures != nullptr &&
               m_poStatusFeatures->GetStatusSettings().FindValue(oPath) != nullptr;
    // The call repeats itself on a path without context settings, so the cache key below is built
    // from the plain path and variants that differ only in those settings share one answer.
    if (oPath.ContainsCpssContextSettings())
        return IsFeatureSupported(*oPath.GetWithoutCpssContextSettings(), fUseCache, fFlag);
    // The entry count is tested first so that no key is built while the cache is empty.
    if (fUseCache && m_oIsSupportedCache.GetNumberOfEntries() != 0)
    {
        if (const bool* pfCached = m_oIsSupportedCache.CheckCache(IsSupportedCacheKey(oPath)))
            return *pfCached;
    }
    // The job itself is supported; every feature below it, a top-level one
    // included, is supported when its collection lists it.
    if (oPath.IsFeatJob())
        return true;
    // fFlag is handed on twice, the first time as the callee's cache switch. With fUseCache false
    // and fFlag true the answer may therefore still come from the cache one step down; both must
    // be false for the lists to be read.
    const bool fSupported =
        IsFeatureSupportedInParent(ParentOf(oPath), LeafFeature(oPath), fFlag, fFlag);
    // False answers are stored as well as true ones, so adding a feature to a supported list has
    // to deal with an earlier false entry.
    if (fUseCache)
        m_oIsSupportedCache.AddCacheEntry(IsSupportedCacheKey::MakeStored(oPath), fSupported);
    return fSupported;
}

bool CapabilitiesManager::IsFeatureSupportedInParent(const SettingIdWithContext& oParent,
                                                     const FeatureId& oFeature, bool fUseCache,
                                                     bool fFlag) const
{
    // The joined path serves the status test and the cache keys; the list look-up further down
    // works on the collection and the member separately.
    const FeatureIdWithContext oPath(oParent, oFeature);
    if (IsStatus(oPath))
        return m_poStatusFeatures != nullptr &&
               m_poStatusFeatures->GetStatusSettings().FindValue(oPath) != nullptr;
    if (oParent.ContainsCpssContextSettings())
        return IsFeatureSupportedInParent(*oParent.GetWithoutCpssContextSettings(), oFeature,
                                          fUseCache, fFlag);
    if (fUseCache && m_oIsSupportedCache.GetNumberOfEntries() != 0)
    {
        if (const bool* pfCached = m_oIsSupportedCache.CheckCache(IsSupportedCacheKey(oPath)))
            return *pfCached;
    }
    // A member needs a supported collection, and that question climbs to the job. For media-type
    // in media-col in cover-front it asks for media-col in cover-front, then for cover-front in
    // the job. A failure here returns before this method stores its own answer.
    if (!oParent.IsFeatJob() && !IsFeatureSupported(oParent, fFlag, fFlag))
        return false;
    const FeatureId* poLookedUp = &oFeature;
    std::unique_ptr<FeatureId> poContextParent;
    if (oFeature.IsWildcard())
        return false;  // the wildcard feature is never a listed member
    // A context-parent member is looked up under the feature it corresponds to, or under itself
    // when there is none. The answer is still stored under the path that was asked. The owning
    // pointer is declared outside this block because poLookedUp points into it until the look-up
    // is done.
    if (oFeature.GetParentTypeEnum() == DataModelIds::E_CPSS_XXX_CONTEXT_PARENT)
    {
        poContextParent = oFeature.TryToGetParentFeatureCorrespondingToThisContextFeature();
        if (poContextParent)
            poLookedUp = poContextParent.get();
    }
    const bool fSupported = IsFeatureInListOfFeaturesCapability(
        oParent, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, *poLookedUp, true, false);
    if (fUseCache)
        m_oIsSupportedCache.AddCacheEntry(IsSupportedCacheKey::MakeStored(oPath), fSupported);
    return fSupported;
}

SharedPtr<SharedFeatureIdIndexedSets> CapabilitiesManager::GetSupportedFeatureSets(
    const SettingIdWithContext& oCollection, bool fAddStatusFeatures) const
{
    // The status features are not wanted, so the kept sets can answer. The callee's fKeepable
    // result is ignored because this method caches nothing itself.
    if (!fAddStatusFeatures)
    {
        bool fKeepable = false;
        return SharedPtr<SharedFeatureIdIndexedSets>(
            new SharedFeatureIdIndexedSets(ReadSupportedSetsOfCollection(oCollection, fKeepable)));
    }
    // With status features included, the kept sets are not consulted here: status support changes
    // without the capabilities hearing of it, so the list is asked for again.
    std::unique_ptr<SettingIdWithContext> poPlain = oCollection.GetWithoutCpssContextSettings();
    ListOfFeaturesSettingsReference oList =
        GetSupportedFeaturesReference(*poPlain, nullptr, fAddStatusFeatures, true, false);
    return SharedPtr<SharedFeatureIdIndexedSets>(
        new SharedFeatureIdIndexedSets(oList.GetAsSharedFeatureIdIndexedSets()));
}

SharedFeatureIdIndexedSets CapabilitiesManager::ReadSupportedSetsOfCollection(
    const SettingIdWithContext& oCollection, bool& fKeepable) const
{
    // Kept never when a look-up copies back (it writes the store) and not for
    // a status collection (the status settings decide its support without
    // telling the capabilities). A list found in another context is kept
    // too: each use of the kept sets counts as its read again, which may
    // empty the is-supported cache, as the read would.
    const bool fKeep = !m_fCopyBack && !IsStatus(oCollection);
    if (fKeep && !m_oSupportedSetsCache.empty())
    {
        auto it = m_oSupportedSetsCache.find(IsSupportedCacheKey(oCollection));
        if (it != m_oSupportedSetsCache.end())
        {
            if (it->second.fReadsInheritedList)
                OnInheritedSupportedListRead();
            // This gives a hit the same fKeepable as the first read gave, since
            // fReadsInheritedList holds that read's fFoundInContext.
            fKeepable = !it->second.fReadsInheritedList;
            return it->second.oSets;
        }
    }
    const std::unique_ptr<SettingIdWithContext> poPlain =
        oCollection.GetWithoutCpssContextSettings();
    int iState = SETTING_ABSENT;
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    SharedFeatureIdIndexedSets oSets =
        GetListOfFeaturesCapability(*poPlain, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, iState,
                                    fFoundInContext, fCopiedBack, false, true, false)
            .GetAsSharedFeatureIdIndexedSets();
    // An answer made of sets found in another context would skip the read's
    // emptying of the is-supported cache: it is kept only by callers that
    // empty the cache again on each use.
    fKeepable = fKeep && !fFoundInContext;
    if (fKeep)
        m_oSupportedSetsCache.emplace(IsSupportedCacheKey::MakeStored(oCollection),
                                      SupportedSetsCacheEntry{oSets, fFoundInContext});
    return oSets;
}

SharedPtr<std::vector<DataModelIds::tagFeatureEnum>>
CapabilitiesManager::GetSortedSupportedFeatureEnums(const SettingIdWithContext& oCollection) const
{
    // Entries here came from lists found at the collection itself, so a hit needs no call to
    // OnInheritedSupportedListRead. While copy-back is on, the kept vector is passed over so that
    // the look-up still runs and can write the store.
    if (!m_oSupportedEnumsCache.empty() && !m_fCopyBack)
    {
        auto it = m_oSupportedEnumsCache.find(IsSupportedCacheKey(oCollection));
        if (it != m_oSupportedEnumsCache.end())
            return it->second;
    }
    bool fKeepable = false;
    const SharedFeatureIdIndexedSets oSets = ReadSupportedSetsOfCollection(oCollection, fKeepable);
    SharedPtr<std::vector<DataModelIds::tagFeatureEnum>> poEnums(
        new std::vector<DataModelIds::tagFeatureEnum>());
    oSets.AppendFeatureEnums(*poEnums);
    // Each set gives its numbers in order: one set needs no sort.
    if (!std::is_sorted(poEnums->begin(), poEnums->end()))
        std::sort(poEnums->begin(), poEnums->end());
    // The vector kept is the one returned, so a caller that changed it would change later answers
    // too.
    if (fKeepable)
        m_oSupportedEnumsCache.emplace(IsSupportedCacheKey::MakeStored(oCollection), poEnums);
    return poEnums;
}

SharedFeatureIdIndexedSets CapabilitiesManager::GetSupportedFeatureSets(
    const SettingIdWithContext& oSettingId)
{
    return *GetSupportedFeatureSets(oSettingId, false);
}

void CapabilitiesManager::GetSupportedRootFeatures(std::vector<FeatureId>& voFeatures) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfFeaturesSettingsReference oList = ReadStore().GetListOfFeaturesReference(
        CapabilityIdWithContext(FeatureIdWithContext(), DataModelIds::CAPTYPE_SUPPORTED_FEATURES),
        eState);
    oList.GetVectorOfFeatures(voFeatures);
    voFeatures.clear();  // the list is read and every element removed again
}

void CapabilitiesManager::GetAllSupportedContextsForFeature(
    const FeatureId& oFeature, std::vector<FeatureIdWithContext>& voPaths) const
{
    // A status feature adds no paths, and voPaths keeps whatever it held.
    if (IsStatus(FeatureIdWithContext(oFeature)))
        return;
    std::vector<FeatureIdWithContext> voAll;
    m_oFeatureServices.GetAllContextsForFeature(oFeature, voAll);
    // Supported paths are appended in the order the feature services list them; voPaths is not
    // cleared first.
    for (const FeatureIdWithContext& oPath : voAll)
        if (IsFeatureSupported(oPath, true, true))
            voPaths.push_back(oPath);
}
