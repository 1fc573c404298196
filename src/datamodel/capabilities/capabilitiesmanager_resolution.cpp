// CapabilitiesManager: resolution through the contexts.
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
// Resolution through the contexts.

FeatureIdWithContext CapabilitiesManager::CollectionOfCapability(
    const CapabilityIdWithContext& oCapability)
{
    const std::unique_ptr<SettingIdWithContext> poParent = oCapability.GetSettingParent();
    return poParent && poParent->GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE
               ? FeatureIdWithContext(*poParent)
               : FeatureIdWithContext();
}

bool CapabilitiesManager::IsAbsentWithoutContexts(const CapabilityIdWithContext& oCapability) const
{
    // The job has no more general context (the walk of its contexts yields
    // nothing), so only the asked path could hold the capability. A path of
    // one element has nothing above its leaf: its collection is the job.
    return (oCapability.GetNumberOfElements() == 1 ||
            CollectionOfCapability(oCapability).IsFeatJob()) &&
           ReadStore().FindValue(oCapability) == nullptr;
}

int CapabilitiesManager::ResolveCapability(const SettingIdWithContext& oPath,
                                           CapabilitiesHelper& oHelper,
                                           const CapabilityIdWithContext& oCapability,
                                           bool& fFoundInContext, bool& fCopiedBack,
                                           bool fForceCopyBack) const
{
    const CapabilityTypeEnum eKind = oHelper.GetCapabilityType();
    fFoundInContext = false;
    fCopiedBack = false;
    if (eKind != DataModelIds::CAPTYPE_SUPPORTED_FEATURES && !IsFeatureSupported(oPath, true, true))
        return SETTING_ABSENT;

    Settings& oStore = ReadStore();
    const CapabilityId& oLeaf = static_cast<const CapabilityId&>(oCapability.GetCapabilityId());
    const bool fListOfFeatures = eKind == DataModelIds::CAPTYPE_REQUIRED_FEATURES ||
                                 eKind == DataModelIds::CAPTYPE_USER_DEFINABLE;

    int iState = oHelper.ReadCapability(oStore, oCapability);
    if (iState != SETTING_ABSENT)
        return iState;

    // Absent at the asked path: walk the more general contexts of its parent.
    const FeatureIdWithContext oParent = CollectionOfCapability(oCapability);
    if (oParent.IsFeatJob())
        return iState;  // the job has no more general context
    std::unique_ptr<SharedFeatureIdIndexedSets> poParentSupported;
    ContextFeatureExpansion oExpansion(oParent, true, &m_oKeptWalks);
    std::unique_ptr<CapabilityIdWithContext> poCurrent;
    while (iState == SETTING_ABSENT && oExpansion.HasMore())
    {
        const SharedSettingIdWithContextPtr poCandidate = oExpansion.GetNext();
        if (fListOfFeatures)
        {
            // Take another context's list only where its collection shares
            // a supported feature with the asked collection.
            if (!poParentSupported)
                poParentSupported = std::make_unique<SharedFeatureIdIndexedSets>(
                    *GetSupportedFeatureSets(oParent, false));
            const SharedFeatureIdIndexedSets oCandidateSupported =
                *GetSupportedFeatureSets(*poCandidate, false);
            if (!oCandidateSupported.Intersects(*poParentSupported))
                continue;
        }
        poCurrent = std::make_unique<CapabilityIdWithContext>(*poCandidate, oLeaf);
        if (eKind == DataModelIds::CAPTYPE_SUPPORTED_FEATURES)
        {
            const CapabilityId& oCandidateLeaf =
                static_cast<const CapabilityId&>(poCurrent->GetCapabilityId());
            if (poCurrent->GetNumberOfElements() == 1 &&
                oCandidateLeaf.GetFeatureEnum() == DataModelIds::FEAT_JOB)
                break;  // a collection never inherits the job root's members
        }
        iState = oHelper.ReadCapability(oStore, *poCurrent);
    }
    if (iState == SETTING_ABSENT)
        return iState;
    fFoundInContext = true;
    if (fForceCopyBack || m_fCopyBack)
    {
        oHelper.CopyCapability(oStore, *poCurrent, oCapability, oPath);
        DropOptionsCache();
        fCopiedBack = true;
    }
    return iState;
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetListOfFeaturesCapability(
    const SettingIdWithContext& oPath, CapabilityTypeEnum eType, int& iState, bool& fFoundInContext,
    bool& fCopiedBack, bool fAddStatusFeatures, bool fUseContext, bool fForceCopyBack) const
{
    iState = SETTING_ABSENT;
    fFoundInContext = false;
    fCopiedBack = false;
    Settings& oStore = ReadStore();
    std::unique_ptr<CapabilityIdWithContext> poCapability =
        MakeListOfFeaturesCapabilityId(oPath, eType);
    if (!poCapability)
        return ListOfFeaturesSettingsReference(oStore, oPath);
    ListOfFeaturesSettingsReference oList(oStore, *poCapability);
    const SettingId& oLeaf = oPath.GetSetting();
    const bool fPrintVpif = oLeaf.GetFeatureEnum() == s_eFeatPrintVpif;
    if (oLeaf.GetSyntax() != AVTE_LISTOFATTRIBUTES && !fPrintVpif)
        return oList;
    if (!fUseContext)
    {
        SettingStateEnum eState = SETTING_ABSENT;
        oList = oStore.GetListOfFeaturesReference(*poCapability, eState);
        iState = eState;
    }
    else
    {
        ListOfFeaturesCapabilitiesHelper oHelper(const_cast<CapabilitiesManager*>(this), eType,
                                                 &oList);
        iState = ResolveCapability(oPath, oHelper, *poCapability, fFoundInContext, fCopiedBack,
                                   fForceCopyBack);
        // A read: the capabilities did not change (a copy-back has dropped
        // the option answers already), so the option answers stay; the
        // support answers go when the capabilities changed since they were
        // last emptied.
        if (eType == DataModelIds::CAPTYPE_SUPPORTED_FEATURES && fFoundInContext && !fPrintVpif)
            OnInheritedSupportedListRead();
    }
    if (fAddStatusFeatures && eType == DataModelIds::CAPTYPE_SUPPORTED_FEATURES && !fPrintVpif &&
        m_poStatusFeatures != nullptr)
    {
        SharedFeatureIdSet oStatus;
        m_poStatusFeatures->GetStatusSettings().CollectSpecifiedStatusFeatures(oPath, oStatus);
        if (!oStatus.IsEmpty())
            oList.AddFeaturesAtSpecificIndex(oStatus, 1);
    }
    return oList;
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetSupportedFeaturesReference(
    const SettingIdWithContext& oCollection, int* piState, bool fAddStatusFeatures,
    bool fUseContext, bool fForceCopyBack) const
{
    int iState = SETTING_ABSENT;
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    ListOfFeaturesSettingsReference oList = GetListOfFeaturesCapability(
        oCollection, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, iState, fFoundInContext, fCopiedBack,
        fAddStatusFeatures, fUseContext, fForceCopyBack);
    if (piState != nullptr)
        *piState = iState;
    return oList;
}

bool CapabilitiesManager::IsFeatureInListOfFeaturesCapability(const SettingIdWithContext& oParent,
                                                              CapabilityTypeEnum eType,
                                                              const FeatureId& oFeature,
                                                              bool fUseContext,
                                                              bool fAbsentMeansYes) const
{
    if (eType == DataModelIds::CAPTYPE_SUPPORTED_FEATURES &&
        IsStatus(FeatureIdWithContext(oParent, oFeature)))
    {
        return m_poStatusFeatures != nullptr &&
               m_poStatusFeatures->GetStatusSettings().FindValue(
                   FeatureIdWithContext(oParent, oFeature)) != nullptr;
    }
    // Every member of a collection asks for the same list: it is kept like
    // the options, but never when a look-up copies back (it writes the
    // store) and not for a status collection (the status settings decide its
    // support without telling the capabilities). A supported list found in
    // another context is kept too: each use counts as its read again, which
    // may empty the is-supported cache, as the read would.
    ListsOfFeaturesCache* poKept = nullptr;
    if (eType == DataModelIds::CAPTYPE_SUPPORTED_FEATURES)
        poKept = &m_oSupportedFeaturesCache;
    else if (eType == DataModelIds::CAPTYPE_REQUIRED_FEATURES)
        poKept = &m_oRequiredFeaturesCache;
    if (!fUseContext || m_fCopyBack || (poKept != nullptr && IsStatus(oParent)))
        poKept = nullptr;
    if (poKept != nullptr && !poKept->empty())
    {
        auto it = poKept->find(IsSupportedCacheKey(oParent));
        if (it != poKept->end())
        {
            if (it->second.fInherited)
                OnInheritedSupportedListRead();
            return it->second.fPresent ? it->second.oFeatures.IsFeatureIdInAnySet(oFeature)
                                       : fAbsentMeansYes;
        }
    }
    // A list that no look-up can reach is absent through every context.
    if (!MayHoldListOfFeatures(oParent, eType))
    {
        if (poKept != nullptr)
            poKept->emplace(IsSupportedCacheKey::MakeStored(oParent),
                            ListOfFeaturesCacheEntry{SharedFeatureIdIndexedSets(), false});
        return fAbsentMeansYes;
    }
    int iState = SETTING_ABSENT;
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const ListOfFeaturesSettingsReference oList = GetListOfFeaturesCapability(
        oParent, eType, iState, fFoundInContext, fCopiedBack, false, fUseContext, false);
    if (poKept != nullptr)
        poKept->emplace(IsSupportedCacheKey::MakeStored(oParent),
                        ListOfFeaturesCacheEntry{
                            oList.GetAsSharedFeatureIdIndexedSets(), iState != SETTING_ABSENT,
                            eType == DataModelIds::CAPTYPE_SUPPORTED_FEATURES && fFoundInContext});
    if (iState == SETTING_ABSENT)
        return fAbsentMeansYes;
    return oList.IsFeatureIdInList(oFeature);
}
