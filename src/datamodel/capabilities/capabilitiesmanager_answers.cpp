// CapabilitiesManager: required, read-only, user-definable and the job-ticket answers.
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/listvalue.h"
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
// Required, read-only, user-definable and the job-ticket answers.

bool CapabilitiesManager::IsRequired(const SettingIdWithContext& oPath) const
{
    return IsRequired(oPath, true);
}

bool CapabilitiesManager::IsRequired(const SettingIdWithContext& oPath, bool /*fFlag*/) const
{
    if (oPath.IsFeatJob() || oPath.GetSetting().GetFeatureEnum() == DataModelIds::FEAT_JOB)
        return true;
    if (oPath.GetSetting().IsWildcard())
        return false;
    const FeatureId& oFeature = LeafFeature(oPath);
    switch (oFeature.GetRequiredPolicyEnum())
    {
        case DataModelIds::E_REQUIRED_ALWAYS:
            return true;
        case DataModelIds::E_REQUIRED_NEVER:
            return false;
        default:
            break;
    }
    // A top-level feature's collection is the job, whose list says.
    return IsFeatureInListOfFeaturesCapability(
        ParentOf(oPath), DataModelIds::CAPTYPE_REQUIRED_FEATURES, oFeature, true, false);
}

bool CapabilitiesManager::IsReadOnly(const SettingIdWithContext& oPath, bool fFlag) const
{
    if (m_fReadOnlyModel || IsStatus(oPath))
        return true;
    // The wildcard feature has no policies: it is neither document-only nor
    // device-only, so the document and the device mode make it read-only,
    // and nothing else does (it is never code-driven, immutable or
    // required). The job path answers by the same rules as any feature.
    if (oPath.GetSetting().IsWildcard())
        return GetMode() == DataModelIds::DM_MODE_DOCUMENT ||
               GetMode() == DataModelIds::DM_MODE_DEVICE;
    if (IsNonDocumentFeatureInDocumentMode(oPath) || IsNonDeviceFeatureInDeviceMode(oPath))
        return true;
    if (IsCodeDriven(LeafFeature(oPath)) || IsImmutable(oPath))
        return true;
    if (!IsRequired(oPath, fFlag))
        return false;
    return HasOneChoice(oPath, fFlag);
}

bool CapabilitiesManager::HasOneChoice(const SettingIdWithContext& oPath, bool fFlag) const
{
    switch (oPath.GetSetting().GetSyntax())
    {
        case AVTE_OPTION:
        {
            std::vector<ValueId> voValues;
            GetOptions(oPath, voValues);
            return voValues.size() == 1 && !IsUserDefinable(oPath, fFlag);
        }
        case AVTE_INTEGER:
        case AVTE_RANGEOFINTEGER:
        {
            int iMin = 0;
            int iMax = 0;
            return GetIntegerRange(oPath, iMin, iMax) && iMin == iMax;
        }
        case AVTE_DIMENSION:
        case AVTE_RANGEOFDIMENSION:
        {
            Dimension oMin;
            Dimension oMax;
            return GetDimensionRange(oPath, oMin, oMax) && oMin == oMax;
        }
        default:
            return false;
    }
}

bool CapabilitiesManager::IsFeatureValueFixed(const SettingIdWithContext& oPath, bool fFlag) const
{
    if (IsStatus(oPath))
        return true;
    if (oPath.IsFeatJob())
        return false;
    if (IsNonDocumentFeatureInDocumentMode(oPath) || IsNonDeviceFeatureInDeviceMode(oPath))
        return true;
    if (IsCodeDriven(LeafFeature(oPath)) || IsImmutable(oPath))
        return true;
    return HasOneChoice(oPath, fFlag);
}

std::unique_ptr<AttributeBytesListTranslator>
CapabilitiesManager::GetAttributeBytesListTranslatorForCapabilities(
    std::unique_ptr<AttributeFilter> poFilter)
{
    return m_oFeatureServices.CreateAttributeBytesListTranslator(std::move(poFilter),
                                                                 GetCapabilitiesStore());
}

bool CapabilitiesManager::IsUserDefinable(const SettingIdWithContext& oPath, bool fFlag) const
{
    if (IsStatus(oPath) || oPath.IsFeatJob())
        return false;
    return IsUserDefinableInParent(ParentOf(oPath), LeafFeature(oPath), fFlag);
}

bool CapabilitiesManager::IsUserDefinableInParent(const SettingIdWithContext& oParent,
                                                  const FeatureId& oFeature, bool /*fFlag*/) const
{
    if (IsStatus(FeatureIdWithContext(oParent, oFeature)))
        return false;
    return IsFeatureInListOfFeaturesCapability(oParent, DataModelIds::CAPTYPE_USER_DEFINABLE,
                                               oFeature, true, false);
}

bool CapabilitiesManager::IsExportVpifCapable(const SettingIdWithContext& oPath) const
{
    switch (LeafFeature(oPath).GetVpifParticipationEnum())
    {
        case DataModelIds::E_VPIF_EXPORT_ONLY:
        case DataModelIds::E_VPIF_PRINT_AND_EXPORT_ONLY:
        case DataModelIds::E_VPIF_EXPORT_AND_IMPORT_ONLY:
        case DataModelIds::E_VPIF_PRINT_EXPORT_AND_IMPORT:
            return true;
        default:
            return false;
    }
}

bool CapabilitiesManager::IsImportVpifCapable(const SettingIdWithContext& oPath) const
{
    switch (LeafFeature(oPath).GetVpifParticipationEnum())
    {
        case DataModelIds::E_VPIF_IMPORT_ONLY:
        case DataModelIds::E_VPIF_PRINT_AND_IMPORT_ONLY:
        case DataModelIds::E_VPIF_EXPORT_AND_IMPORT_ONLY:
        case DataModelIds::E_VPIF_PRINT_EXPORT_AND_IMPORT:
            return true;
        default:
            return false;
    }
}

bool CapabilitiesManager::IsPrintedVpifCapable(const SettingIdWithContext& oPath) const
{
    if (!IsPrintedVpifCapable_ThisDoesNotConsiderCapabilities(oPath))
        return false;
    FeatureIdWithContext oPseudoCollection = ParentOf(oPath);
    oPseudoCollection.PushFeature(FeatureId(s_eFeatPrintVpif));
    return IsFeatureInListOfFeaturesCapability(oPseudoCollection,
                                               DataModelIds::CAPTYPE_SUPPORTED_FEATURES,
                                               LeafFeature(oPath), false, true);
}

SharedPtr<std::vector<SharedPtr<FeatureId>>> CapabilitiesManager::GetRequiredFeaturesOfCollection(
    const SettingIdWithContext& oCollection) const
{
    return GetRequiredMembersOfCollection(oCollection)->poFeatures;
}

SharedPtr<std::vector<SharedPtr<FeatureId>>> CapabilitiesManager::GetRequiredFeaturesOfCollection(
    const SettingIdWithContext& oCollection,
    SharedPtr<RequiredMembersOfCollection>& poMembers) const
{
    poMembers = GetRequiredMembersOfCollection(oCollection);
    return poMembers->poFeatures;
}

namespace
{

/// Adds to `oHolders` the collections below `oList` that hold a required or
/// user-definable list; `eHolder` is the feature of the collection that
/// `oList` belongs to (list items belong to their list's feature), or the
/// wildcard where it is no feature. Capabilities are leaves of the store:
/// only the features' own values are walked into.
void CollectListOfFeaturesHolders(const ListValue& oList, DataModelIds::tagFeatureEnum eHolder,
                                  ListOfFeaturesHolders& oHolders)
{
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        if (poElement == nullptr)
            continue;
        const AttributeId& oId = poElement->GetAttributeId();
        switch (oId.GetAttributeIdEnum())
        {
            case AttributeId::ATTRIBUTE_ID_CAPABILITY:
            {
                // An empty list counts: the look-ups would find it.
                const auto eType = static_cast<const CapabilityId&>(oId).GetCapabilityTypeEnum();
                if (eType == DataModelIds::CAPTYPE_REQUIRED_FEATURES)
                    oHolders.veRequired.push_back(eHolder);
                else if (eType == DataModelIds::CAPTYPE_USER_DEFINABLE)
                    oHolders.veUserDefinable.push_back(eHolder);
                continue;
            }
            default:
                break;
        }
        const AttributeValue* poValue = poElement->GetAttributeValuePtr();
        if (poValue == nullptr || !poValue->IsList())
            continue;
        DataModelIds::tagFeatureEnum eChildHolder = DataModelIds::FEAT_ANY;
        if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            eChildHolder = static_cast<const FeatureId&>(oId).GetFeatureEnum();
        else if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            eChildHolder = eHolder;
        CollectListOfFeaturesHolders(static_cast<const ListValue&>(*poValue), eChildHolder,
                                     oHolders);
    }
}

void SortAndUnique(std::vector<DataModelIds::tagFeatureEnum>& ve)
{
    std::sort(ve.begin(), ve.end());
    ve.erase(std::unique(ve.begin(), ve.end()), ve.end());
}

}  // namespace

bool CapabilitiesManager::MayHoldListOfFeatures(const SettingIdWithContext& oCollection,
                                                CapabilityTypeEnum eType) const
{
    // A look-up that copies back writes the store on its walk: it walks.
    if (m_fCopyBack || (eType != DataModelIds::CAPTYPE_REQUIRED_FEATURES &&
                        eType != DataModelIds::CAPTYPE_USER_DEFINABLE))
        return true;
    if (!m_oListOfFeaturesHolders.fRead)
    {
        ListOfFeaturesHolders oHolders;
        CollectListOfFeaturesHolders(ReadStore().GetRootListOfAttributes(), DataModelIds::FEAT_JOB,
                                     oHolders);
        SortAndUnique(oHolders.veRequired);
        SortAndUnique(oHolders.veUserDefinable);
        oHolders.fRead = true;
        m_oListOfFeaturesHolders = std::move(oHolders);
    }
    const std::vector<DataModelIds::tagFeatureEnum>& veHolders =
        eType == DataModelIds::CAPTYPE_REQUIRED_FEATURES ? m_oListOfFeaturesHolders.veRequired
                                                         : m_oListOfFeaturesHolders.veUserDefinable;
    if (veHolders.empty())
        return false;
    if (std::binary_search(veHolders.begin(), veHolders.end(), DataModelIds::FEAT_ANY))
        return true;  // a list held where no feature names the collection
    if (oCollection.IsFeatJob())
        return std::binary_search(veHolders.begin(), veHolders.end(), DataModelIds::FEAT_JOB);
    const SettingId& oLeaf = oCollection.GetSetting();
    if (oLeaf.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return true;
    const FeatureId& oFeature = static_cast<const FeatureId&>(oLeaf);
    if (oFeature.IsWildcard())
        return true;
    if (!oFeature.IsContextParentFeature())
        return std::binary_search(veHolders.begin(), veHolders.end(), oFeature.GetFeatureEnum());
    // The walk of a context parent's contexts yields other collections, the
    // job last. Where only the job holds a list, the walk takes it only when
    // the job shares a supported member with the collection.
    if (veHolders.size() != 1 || veHolders.front() != DataModelIds::FEAT_JOB)
        return true;
    bool fKeepable = false;
    const SharedFeatureIdIndexedSets oJobSupported =
        ReadSupportedSetsOfCollection(FeatureIdWithContext(), fKeepable);
    return oJobSupported.Intersects(ReadSupportedSetsOfCollection(oCollection, fKeepable));
}

const ListOfFeaturesCacheEntry& CapabilitiesManager::RequiredListOfCollection(
    const SettingIdWithContext& oCollection, ListOfFeaturesCacheEntry& oUnkept) const
{
    // Kept where `IsFeatureInListOfFeaturesCapability` keeps it: never when
    // a look-up copies back (it writes the store) and not for a status
    // collection.
    const bool fKeep = !m_fCopyBack && !IsStatus(oCollection);
    if (fKeep && !m_oRequiredFeaturesCache.empty())
    {
        auto it = m_oRequiredFeaturesCache.find(IsSupportedCacheKey(oCollection));
        if (it != m_oRequiredFeaturesCache.end())
            return it->second;
    }
    // Where no required list can be reached, the resolution through the
    // contexts would find none.
    ListOfFeaturesCacheEntry oEntry{SharedFeatureIdIndexedSets(), false};
    if (MayHoldListOfFeatures(oCollection, DataModelIds::CAPTYPE_REQUIRED_FEATURES))
    {
        int iState = SETTING_ABSENT;
        bool fFoundInContext = false;
        bool fCopiedBack = false;
        const ListOfFeaturesSettingsReference oList =
            GetListOfFeaturesCapability(oCollection, DataModelIds::CAPTYPE_REQUIRED_FEATURES,
                                        iState, fFoundInContext, fCopiedBack, false, true, false);
        oEntry = ListOfFeaturesCacheEntry{oList.GetAsSharedFeatureIdIndexedSets(),
                                          iState != SETTING_ABSENT};
    }
    if (!fKeep)
    {
        oUnkept = std::move(oEntry);
        return oUnkept;
    }
    return m_oRequiredFeaturesCache
        .emplace(IsSupportedCacheKey::MakeStored(oCollection), std::move(oEntry))
        .first->second;
}

SharedPtr<RequiredMembersOfCollection> CapabilitiesManager::GetRequiredMembersOfCollection(
    const SettingIdWithContext& oCollection) const
{
    // Each validation asks it of every specified collection: the answer is
    // kept like the lists of features it is made of (see
    // `ReadSupportedSetsOfCollection` for when it is not).
    if (!m_oRequiredMembersCache.empty() && !m_fCopyBack)
    {
        auto it = m_oRequiredMembersCache.find(IsSupportedCacheKey(oCollection));
        if (it != m_oRequiredMembersCache.end())
        {
            if (it->second->fReadsInheritedList)
                OnInheritedSupportedListRead();
            return it->second;
        }
    }
    const std::uint64_t uInheritedReadsBefore = m_uInheritedSupportedReads;
    SharedPtr<RequiredMembersOfCollection> poResult(new RequiredMembersOfCollection{
        SharedPtr<std::vector<SharedPtr<FeatureId>>>(new std::vector<SharedPtr<FeatureId>>()), {}});
    std::vector<SharedPtr<FeatureId>>& vpoFeatures = *poResult->poFeatures;
    bool fKeepable = false;
    SharedFeatureIdIndexedSets oSupported = ReadSupportedSetsOfCollection(oCollection, fKeepable);
    ListOfFeaturesCacheEntry oUnkept{SharedFeatureIdIndexedSets(), false};
    const SharedFeatureIdIndexedSets& oRequired =
        RequiredListOfCollection(oCollection, oUnkept).oFeatures;
    std::size_t uMembers = 0;
    for (std::size_t uSet = 0; uSet < oSupported.GetNumSharedFeatureIdSets(); ++uSet)
        uMembers += oSupported.GetSharedFeatureIdSetRef(uSet).GetSet().size();
    vpoFeatures.reserve(uMembers);
    for (std::size_t uSet = 0; uSet < oSupported.GetNumSharedFeatureIdSets(); ++uSet)
    {
        for (const SharedAttributeIdPtr& poMember :
             oSupported.GetSharedFeatureIdSetRef(uSet).GetSet())
        {
            const FeatureId& oMember = static_cast<const FeatureId&>(*poMember);
            const DataModelIds::RequiredPolicyEnum ePolicy = oMember.GetRequiredPolicyEnum();
            if (ePolicy == DataModelIds::E_REQUIRED_NEVER)
                continue;
            // The answer holds the sets' own ids: they are never changed in a
            // set, and the answer is only read.
            if (ePolicy == DataModelIds::E_REQUIRED_ALWAYS ||
                oRequired.IsFeatureIdInAnySet(oMember))
                vpoFeatures.push_back(poMember.StaticCast<FeatureId>());
        }
    }
    // The status test reads the calling thread's entry of the number, as the
    // status test of a member's own path does.
    poResult->voMembers.reserve(vpoFeatures.size());
    for (const SharedPtr<FeatureId>& poFeature : vpoFeatures)
    {
        const FeatureId& oFeature = *poFeature;
        if (FeatureId(oFeature.GetFeatureEnum()).GetStatusFlagEnum() == DataModelIds::E_IS_STATUS)
            continue;
        const AttributeValueEnum eUniqueSyntax = oFeature.GetUniqueSyntax();
        const AttributeValueEnum eSyntax = oFeature.GetSyntax();
        poResult->voMembers.push_back(
            {&oFeature, eUniqueSyntax == AVTE_LISTOFVALUES && eSyntax != AVTE_LISTOFATTRIBUTES,
             eUniqueSyntax != AVTE_LISTOFVALUES && eSyntax == AVTE_LISTOFATTRIBUTES});
    }
    // Kept also where making it read a list found in another context (which
    // may empty the is-supported cache): each use then counts as that read.
    poResult->fReadsInheritedList = m_uInheritedSupportedReads != uInheritedReadsBefore;
    if (!m_fCopyBack && !IsStatus(oCollection))
        m_oRequiredMembersCache.emplace(IsSupportedCacheKey::MakeStored(oCollection), poResult);
    return poResult;
}
