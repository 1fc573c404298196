// CapabilitiesManager: the capabilities store, the context resolution of
// capabilities, the support, required, read-only and user-definable answers,
// links between capabilities and the features made at run time.
#include "datamodel/capabilities/capabilitiesmanager.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/capabilities/ipagesizeprovider.h"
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

namespace
{
using DataModelIds::CapabilityTypeEnum;

/// "vdrv-print-vpif": a Boolean feature whose supported features, as a
/// pseudo collection, are the features printed into the job ticket.
constexpr DataModelIds::tagFeatureEnum s_eFeatPrintVpif = DataModelIds::tagFeatureEnum(286);

const FeatureId& LeafFeature(const SettingIdWithContext& oPath)
{
    return static_cast<const FeatureId&>(oPath.GetSetting());
}

FeatureIdWithContext AsFeaturePath(const SettingIdWithContext& oPath)
{
    return FeatureIdWithContext(oPath);
}

/// The collection above the leaf setting; the job root (an empty path) for
/// a top-level setting.
FeatureIdWithContext ParentOf(const SettingIdWithContext& oPath)
{
    std::unique_ptr<SettingIdWithContext> poParent = oPath.GetSettingParent();
    return poParent ? FeatureIdWithContext(*poParent) : FeatureIdWithContext();
}

/// Whether the leaf feature of `oPath` has a capability of `eType`; writing
/// one it does not have would name a capability without dictionary entry.
bool HasCapability(const SettingIdWithContext& oPath, CapabilityTypeEnum eType)
{
    return !oPath.IsFeatJob() && CapabilityId::DoesCapabilityIdExist(LeafFeature(oPath), eType);
}

std::vector<FeatureId> ToVector(const FeatureIdList& oFeatures)
{
    return oFeatures.GetFeatures();
}

std::vector<PageRange> ToPageRanges(const std::vector<RangeOfInteger>& voRanges)
{
    std::vector<PageRange> voResult;
    voResult.reserve(voRanges.size());
    for (const RangeOfInteger& oRange : voRanges)
        voResult.push_back(PageRange{oRange.GetLowerBound(), oRange.GetUpperBound()});
    return voResult;
}

/// The set of the paths collection + feature for the features of `oSet`.
void AddMemberPaths(const FeatureIdWithContext& oCollection, const SharedFeatureIdSet& oSet,
                    bool fOnlyMaybeRequired, SetOfSettingIds& oOut)
{
    for (const SharedAttributeIdPtr& poFeature : oSet.GetSet())
    {
        const FeatureId& oFeature = static_cast<const FeatureId&>(*poFeature);
        if (fOnlyMaybeRequired &&
            oFeature.GetRequiredPolicyEnum() != DataModelIds::E_REQUIRED_MAYBE)
            continue;
        oOut.InsertSetting(FeatureIdWithContext(oCollection, oFeature));
    }
}
}  // namespace

IsSupportedCacheKey IsSupportedCacheKey::MakeStored(const SettingIdWithContext& oPath)
{
    IsSupportedCacheKey oKey(oPath);
    oKey.poOwned = SharedSettingIdWithContextPtr(oPath.Clone().release());
    oKey.poPath = oKey.poOwned.Get();
    return oKey;
}

CapabilitiesManager::CapabilitiesManager(FeatureServices& oFeatureServices,
                                         DataModelIds::DataModelModeEnum eMode, bool fReadOnlyModel,
                                         FeatureChangeObserverManager& oFeatureChangeManager,
                                         EventObserverManager& oEventManager)
    : FeaturePolicies(eMode),
      m_oFeatureServices(oFeatureServices),
      m_oFeatureChangeManager(oFeatureChangeManager),
      m_oEventManager(oEventManager),
      m_fReadOnlyModel(fReadOnlyModel)
{
}

CapabilitiesManager::~CapabilitiesManager() = default;

// ---------------------------------------------------------------------------
// The store and small helpers.

Settings& CapabilitiesManager::GetCapabilitiesStore() const
{
    // Whoever takes the store may change it.
    DropOptionsCache();
    return ReadStore();
}

Settings& CapabilitiesManager::ReadStore() const
{
    if (!m_poCapabilitiesStore)
    {
        auto* poSelf = const_cast<CapabilitiesManager*>(this);
        auto* poFilterCreator = dynamic_cast<IAttributeFilterCreator*>(&m_oFeatureServices);
        const SettingsContext oContext(DataModelIds::SETTINGS_CAPABILITIES,
                                       &m_oFeatureChangeManager, &m_oEventManager, poFilterCreator,
                                       poSelf, nullptr, nullptr, nullptr, false,
                                       IOECONTEXT_INCLUSIVE, DEFAULT_SETTINGS_ACTIVE);
        m_poCapabilitiesStore = std::make_unique<Settings>(oContext);
    }
    return *m_poCapabilitiesStore;
}

bool CapabilitiesManager::IsStatus(const SettingIdWithContext& oPath) const
{
    if (oPath.IsFeatJob() ||
        oPath.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return false;
    if (oPath.GetSetting().IsWildcard())
        return false;  // the wildcard feature has no policies
    return IsStatusFeature(oPath);
}

void CapabilitiesManager::NotifyObservers() const
{
    m_oFeatureServices.NotifyObservers();
}

std::unique_ptr<SettingIdWithContext> CapabilitiesManager::GetEditPath(
    const SettingIdWithContext& oPath) const
{
    FeatureIdWithContext oSource;
    if (!m_oLinks.empty() && GetLinkSource(oPath, oSource))
        return oSource.Clone();
    return oPath.Clone();
}

void CapabilitiesManager::DropOptionsCache() const
{
    if (!m_oOptionsCache.empty())
        m_oOptionsCache.clear();
}

void CapabilitiesManager::ClearIsSupportedCache() const
{
    DropOptionsCache();
    ClearSupportAnswers();
}

void CapabilitiesManager::ClearSupportAnswers() const
{
    if (m_oIsSupportedCache.GetNumberOfEntries() != 0)
        m_oIsSupportedCache = IsSupportedCache(CVString(u"<IsSupported>"));
}

std::unique_ptr<CapabilityIdWithContext> CapabilitiesManager::MakeListOfFeaturesCapabilityId(
    const SettingIdWithContext& oPath, CapabilityTypeEnum eType)
{
    switch (eType)
    {
        case DataModelIds::CAPTYPE_SUPPORTED_FEATURES:
            return std::make_unique<CapabilityIdWithContext>(AsFeaturePath(oPath), eType);
        case DataModelIds::CAPTYPE_REQUIRED_FEATURES:
        case DataModelIds::CAPTYPE_USER_DEFINABLE:
            return std::make_unique<CapabilityIdWithContext>(
                AsFeaturePath(oPath), CapabilityId(DataModelIds::FEAT_JOB, eType));
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Resolution through the contexts.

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
    std::unique_ptr<SettingIdWithContext> poParent = oCapability.GetSettingParent();
    const FeatureIdWithContext oParent =
        poParent && poParent->GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE
            ? FeatureIdWithContext(*poParent)
            : FeatureIdWithContext();
    std::unique_ptr<SharedFeatureIdIndexedSets> poParentSupported;
    ContextFeatureExpansion oExpansion(oParent, true);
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
            if (oCandidateSupported.GetIntersection(*poParentSupported).IsEmpty())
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
        // the option answers already), so the option answers stay.
        if (eType == DataModelIds::CAPTYPE_SUPPORTED_FEATURES && fFoundInContext && !fPrintVpif)
            ClearSupportAnswers();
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
    int iState = SETTING_ABSENT;
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const ListOfFeaturesSettingsReference oList = GetListOfFeaturesCapability(
        oParent, eType, iState, fFoundInContext, fCopiedBack, false, fUseContext, false);
    if (iState == SETTING_ABSENT)
        return fAbsentMeansYes;
    return oList.IsFeatureIdInList(oFeature);
}

// ---------------------------------------------------------------------------
// Support.

bool CapabilitiesManager::IsFeatureSupported(const SettingIdWithContext& oPath, bool fUseCache,
                                             bool fFlag) const
{
    if (IsStatus(oPath))
        return m_poStatusFeatures != nullptr &&
               m_poStatusFeatures->GetStatusSettings().FindValue(oPath) != nullptr;
    if (oPath.ContainsCpssContextSettings())
        return IsFeatureSupported(*oPath.GetWithoutCpssContextSettings(), fUseCache, fFlag);
    if (fUseCache && m_oIsSupportedCache.GetNumberOfEntries() != 0)
    {
        if (const bool* pfCached = m_oIsSupportedCache.CheckCache(IsSupportedCacheKey(oPath)))
            return *pfCached;
    }
    // The job itself is supported; every feature below it, a top-level one
    // included, is supported when its collection lists it.
    if (oPath.IsFeatJob())
        return true;
    const bool fSupported =
        IsFeatureSupportedInParent(ParentOf(oPath), LeafFeature(oPath), fFlag, fFlag);
    if (fUseCache)
        m_oIsSupportedCache.AddCacheEntry(IsSupportedCacheKey::MakeStored(oPath), fSupported);
    return fSupported;
}

bool CapabilitiesManager::IsFeatureSupportedInParent(const SettingIdWithContext& oParent,
                                                     const FeatureId& oFeature, bool fUseCache,
                                                     bool fFlag) const
{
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
    if (!oParent.IsFeatJob() && !IsFeatureSupported(oParent, fFlag, fFlag))
        return false;
    const FeatureId* poLookedUp = &oFeature;
    std::unique_ptr<FeatureId> poContextParent;
    if (oFeature.IsWildcard())
        return false;  // the wildcard feature is never a listed member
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
    std::unique_ptr<SettingIdWithContext> poPlain = oCollection.GetWithoutCpssContextSettings();
    ListOfFeaturesSettingsReference oList =
        GetSupportedFeaturesReference(*poPlain, nullptr, fAddStatusFeatures, true, false);
    return SharedPtr<SharedFeatureIdIndexedSets>(
        new SharedFeatureIdIndexedSets(oList.GetAsSharedFeatureIdIndexedSets()));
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
    if (IsStatus(FeatureIdWithContext(oFeature)))
        return;
    std::vector<FeatureIdWithContext> voAll;
    m_oFeatureServices.GetAllContextsForFeature(oFeature, voAll);
    for (const FeatureIdWithContext& oPath : voAll)
        if (IsFeatureSupported(oPath, true, true))
            voPaths.push_back(oPath);
}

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
    if (oPath.IsFeatJob() || oPath.GetSetting().IsWildcard())
        return false;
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
    SharedPtr<std::vector<SharedPtr<FeatureId>>> poResult(new std::vector<SharedPtr<FeatureId>>());
    SharedFeatureIdIndexedSets oSupported = *GetSupportedFeatureSets(oCollection, false);
    const ListOfFeaturesSettingsReference oRequired =
        GetListOfFeaturesRequiredCapability(oCollection);
    for (std::size_t uSet = 0; uSet < oSupported.GetNumSharedFeatureIdSets(); ++uSet)
    {
        for (const SharedAttributeIdPtr& poMember :
             oSupported.GetSharedFeatureIdSetRef(uSet).GetSet())
        {
            const FeatureId& oMember = static_cast<const FeatureId&>(*poMember);
            const DataModelIds::RequiredPolicyEnum ePolicy = oMember.GetRequiredPolicyEnum();
            if (ePolicy == DataModelIds::E_REQUIRED_NEVER)
                continue;
            if (ePolicy == DataModelIds::E_REQUIRED_ALWAYS || oRequired.IsFeatureIdInList(oMember))
                poResult->push_back(SharedPtr<FeatureId>(new FeatureId(oMember)));
        }
    }
    return poResult;
}

// ---------------------------------------------------------------------------
// Typed getters.

ListOfFeaturesSettingsReference
CapabilitiesManager::GetListOfFeaturesSupportingUserDefinedValuesCapability(
    const SettingIdWithContext& oCollection) const
{
    int iState = SETTING_ABSENT;
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    return GetListOfFeaturesCapability(oCollection, DataModelIds::CAPTYPE_USER_DEFINABLE, iState,
                                       fFoundInContext, fCopiedBack, false, true, false);
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetListOfFeaturesRequiredCapability(
    const SettingIdWithContext& oCollection) const
{
    int iState = SETTING_ABSENT;
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    return GetListOfFeaturesCapability(oCollection, DataModelIds::CAPTYPE_REQUIRED_FEATURES, iState,
                                       fFoundInContext, fCopiedBack, false, true, false);
}

bool CapabilitiesManager::GetIntegerRange(const SettingIdWithContext& oPath, int& iMin,
                                          int& iMax) const
{
    if (IsStatus(oPath))
        return m_poStatusFeatures != nullptr &&
               m_poStatusFeatures->GetObservedRange(oPath, iMin, iMax);
    if (!CapabilityId::DoesCapabilityIdExist(LeafFeature(oPath), DataModelIds::CAPTYPE_INT_RANGE))
        return false;
    RangeValuesCapabilitiesHelper oHelper(&iMin, &iMax);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_INT_RANGE);
    return ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false) !=
           SETTING_ABSENT;
}

bool CapabilitiesManager::GetDimensionRange(const SettingIdWithContext& oPath, Dimension& oMin,
                                            Dimension& oMax) const
{
    if (IsStatus(oPath) || !CapabilityId::DoesCapabilityIdExist(
                               LeafFeature(oPath), DataModelIds::CAPTYPE_DIMENSION_RANGE))
        return false;
    RangeOfDimensionValuesCapabilitiesHelper oHelper(&oMin, &oMax);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_DIMENSION_RANGE);
    return ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false) !=
           SETTING_ABSENT;
}

void CapabilitiesManager::GetPageSizes(const SettingIdWithContext& oPath,
                                       std::vector<PageSize>& voPageSizes) const
{
    voPageSizes.clear();
    std::vector<ValueId> voValues;
    GetOptions(oPath, voValues);
    if (m_poPageSizes == nullptr)
        return;
    for (const ValueId& oValue : voValues)
        if (oValue.GetValueEnum() != DataModelIds::VAL_UNSPECIFIED)
            voPageSizes.push_back(m_poPageSizes->GetPageSize(oValue));
}

bool CapabilitiesManager::GetResolutions(const SettingIdWithContext& oPath,
                                         std::vector<Resolution>& voResolutions) const
{
    voResolutions.clear();
    if (IsStatus(oPath) || !CapabilityId::DoesCapabilityIdExist(
                               LeafFeature(oPath), DataModelIds::CAPTYPE_SUPPORTED_VALUES))
        return false;
    ResolutionValuesCapabilitiesHelper oHelper(&voResolutions);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_SUPPORTED_VALUES);
    return ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false) !=
           SETTING_ABSENT;
}

bool CapabilitiesManager::GetListOfRanges(const SettingIdWithContext& oPath,
                                          std::vector<RangeOfInteger>& voRanges) const
{
    voRanges.clear();
    if (IsStatus(oPath) || !CapabilityId::DoesCapabilityIdExist(
                               LeafFeature(oPath), DataModelIds::CAPTYPE_LIST_OF_RANGES))
        return false;
    std::vector<PageRange> voPageRanges;
    RangeOfIntegerValuesCapabilitiesHelper oHelper(&voPageRanges);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_LIST_OF_RANGES);
    const int iState =
        ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false);
    for (const PageRange& oRange : voPageRanges)
        voRanges.emplace_back(oRange.iLower, oRange.iUpper);
    return iState != SETTING_ABSENT;
}

ListOfValuesSettingsReference CapabilitiesManager::GetOptionsReference(
    const SettingIdWithContext& oPath, bool* pfFound) const
{
    // A path is kept only once it passed the status and capability-type
    // tests below, whose answers change only with a run-time feature (which
    // drops what was kept). A look-up that copies back writes the store: it
    // is never kept.
    const bool fCache = !m_fCopyBack;
    if (fCache && !m_oOptionsCache.empty())
    {
        auto it = m_oOptionsCache.find(IsSupportedCacheKey(oPath));
        if (it != m_oOptionsCache.end())
        {
            if (pfFound != nullptr)
                *pfFound = it->second.fFound;
            return it->second.oValues;
        }
    }
    if (pfFound != nullptr)
        *pfFound = false;
    if (IsStatus(oPath))
    {
        if (m_poStatusFeatures == nullptr)
            return ListOfValuesSettingsReference();
        return m_poStatusFeatures->GetObservedOptions(oPath, pfFound);
    }
    ListOfValuesSettingsReference oValues;
    if (!CapabilityId::DoesCapabilityIdExist(LeafFeature(oPath),
                                             DataModelIds::CAPTYPE_SUPPORTED_VALUES))
        return oValues;
    ListOfValuesCapabilitiesHelper oHelper(&oValues);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_SUPPORTED_VALUES);
    const int iState =
        ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false);
    if (pfFound != nullptr)
        *pfFound = iState != SETTING_ABSENT;
    if (fCache)
        m_oOptionsCache.emplace(IsSupportedCacheKey::MakeStored(oPath),
                                OptionsCacheEntry{oValues, iState != SETTING_ABSENT});
    return oValues;
}

bool CapabilitiesManager::GetOptions(const SettingIdWithContext& oPath,
                                     std::vector<ValueId>& voValues) const
{
    voValues.clear();
    bool fFound = false;
    GetOptionsReference(oPath, &fFound).GetVectorOfValues(voValues);
    return fFound;
}

CVString CapabilitiesManager::GetSupportedCharacters(const SettingIdWithContext& oPath,
                                                     bool* pfFound) const
{
    if (pfFound != nullptr)
        *pfFound = false;
    CVString sCharacters;
    if (IsStatus(oPath) || !CapabilityId::DoesCapabilityIdExist(
                               LeafFeature(oPath), DataModelIds::CAPTYPE_SUPPORTED_CHARS))
        return sCharacters;
    CharactersCapabilitiesHelper oHelper(&sCharacters);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_SUPPORTED_CHARS);
    const int iState =
        ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false);
    if (pfFound != nullptr)
        *pfFound = iState != SETTING_ABSENT;
    return sCharacters;
}

bool CapabilitiesManager::GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(
    const SettingIdWithContext& oPath, bool* pfFound) const
{
    if (pfFound != nullptr)
        *pfFound = false;
    bool fValue = false;
    if (IsStatus(oPath) || !CapabilityId::DoesCapabilityIdExist(LeafFeature(oPath),
                                                                DataModelIds::CAPTYPE_IS_SUPPORTED))
        return fValue;
    IsSupportedCapabilitiesHelper oHelper(&fValue);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_IS_SUPPORTED);
    const int iState =
        ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false);
    if (pfFound != nullptr)
        *pfFound = iState != SETTING_ABSENT;
    return fValue;
}

// ---------------------------------------------------------------------------
// Adders.

void CapabilitiesManager::AddListOfFeaturesSupportedCapability(
    const SettingIdWithContext& oCollection, const FeatureId& oFeature, bool fMerge)
{
    AddListOfFeaturesSupportedCapability(oCollection, FeatureIdList(oFeature), fMerge);
    NotifyObservers();
}

bool CapabilitiesManager::AddListOfFeaturesSupportedCapability(
    const SettingIdWithContext& oCollection, const FeatureIdList& oFeatures, bool fMerge)
{
    if (oFeatures.IsEmpty() || IsStatus(oCollection))
        return false;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oCollection);
    const std::unique_ptr<CapabilityIdWithContext> poCapability =
        MakeListOfFeaturesCapabilityId(*poEdit, DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
    Settings& oStore = GetCapabilitiesStore();
    bool fCopiedBack = false;
    if (fMerge)
    {
        // An inherited list is first stored under the collection, then extended.
        int iState = SETTING_ABSENT;
        bool fFoundInContext = false;
        GetListOfFeaturesCapability(*poEdit, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, iState,
                                    fFoundInContext, fCopiedBack, false, true, true);
    }
    const bool fChanged = fMerge ? oStore.AddToListOfFeatures(*poCapability, ToVector(oFeatures))
                                 : oStore.SetListOfFeatures(*poCapability, ToVector(oFeatures));
    const bool fResult = fChanged || fCopiedBack;
    if (fResult)
        ClearIsSupportedCache();
    NotifyObservers();
    return fResult;
}

void CapabilitiesManager::AddListOfFeaturesRequiredCapability(
    const SettingIdWithContext& oCollection, const FeatureId& oFeature, bool fMerge)
{
    AddListOfFeaturesRequiredCapability(oCollection, FeatureIdList(oFeature), fMerge);
}

void CapabilitiesManager::AddListOfFeaturesRequiredCapability(
    const SettingIdWithContext& oCollection, const FeatureIdList& oFeatures, bool fMerge)
{
    if (IsStatus(oCollection))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oCollection);
    const std::unique_ptr<CapabilityIdWithContext> poCapability =
        MakeListOfFeaturesCapabilityId(*poEdit, DataModelIds::CAPTYPE_REQUIRED_FEATURES);
    Settings& oStore = GetCapabilitiesStore();
    bool fCopiedBack = false;
    if (fMerge)
    {
        int iState = SETTING_ABSENT;
        bool fFoundInContext = false;
        GetListOfFeaturesCapability(*poEdit, DataModelIds::CAPTYPE_REQUIRED_FEATURES, iState,
                                    fFoundInContext, fCopiedBack, false, true, false);
    }
    const bool fChanged = fMerge ? oStore.AddToListOfFeatures(*poCapability, ToVector(oFeatures))
                                 : oStore.SetListOfFeatures(*poCapability, ToVector(oFeatures));
    if (fChanged)
        NotifyObservers();
}

void CapabilitiesManager::AddListOfFeaturesSupportingUserDefinedValuesCapability(
    const SettingIdWithContext& oCollection, const FeatureId& oFeature, bool fMerge)
{
    AddListOfFeaturesSupportingUserDefinedValuesCapability(oCollection, FeatureIdList(oFeature),
                                                           fMerge);
}

void CapabilitiesManager::AddListOfFeaturesSupportingUserDefinedValuesCapability(
    const SettingIdWithContext& oCollection, const FeatureIdList& oFeatures, bool fMerge)
{
    if (IsStatus(oCollection))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oCollection);
    const std::unique_ptr<CapabilityIdWithContext> poCapability =
        MakeListOfFeaturesCapabilityId(*poEdit, DataModelIds::CAPTYPE_USER_DEFINABLE);
    Settings& oStore = GetCapabilitiesStore();
    if (fMerge)
    {
        int iState = SETTING_ABSENT;
        bool fFoundInContext = false;
        bool fCopiedBack = false;
        GetListOfFeaturesCapability(*poEdit, DataModelIds::CAPTYPE_USER_DEFINABLE, iState,
                                    fFoundInContext, fCopiedBack, false, true, false);
        oStore.AddToListOfFeatures(*poCapability, ToVector(oFeatures));
    }
    else
    {
        oStore.SetListOfFeatures(*poCapability, ToVector(oFeatures));
    }
    NotifyObservers();
}

void CapabilitiesManager::AddIntegerRangeCapability(const SettingIdWithContext& oPath, int iMin,
                                                    int iMax)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_INT_RANGE))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    GetCapabilitiesStore().SetRangeValue(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_INT_RANGE), iMin,
        iMax);
    NotifyObservers();
}

void CapabilitiesManager::AddDimensionRangeCapability(const SettingIdWithContext& oPath,
                                                      const Dimension& oMin, const Dimension& oMax)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_DIMENSION_RANGE))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    GetCapabilitiesStore().SetRangeOfDimensionValue(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_DIMENSION_RANGE),
        oMin, oMax);
    NotifyObservers();
}

void CapabilitiesManager::AddResolutionsCapability(const SettingIdWithContext& oPath,
                                                   const std::vector<Resolution>& voResolutions,
                                                   bool fMerge)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_SUPPORTED_VALUES))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    const CapabilityIdWithContext oCapability(AsFeaturePath(*poEdit),
                                              DataModelIds::CAPTYPE_SUPPORTED_VALUES);
    std::vector<Resolution> voNew;
    if (fMerge)
        GetResolutions(*poEdit, voNew);
    for (const Resolution& oResolution : voResolutions)
        if (!fMerge || std::find(voNew.begin(), voNew.end(), oResolution) == voNew.end())
            voNew.push_back(oResolution);
    GetCapabilitiesStore().SetListOfResolutionValues(oCapability, voNew);
    NotifyObservers();
}

void CapabilitiesManager::AddListOfRangesCapability(const SettingIdWithContext& oPath,
                                                    const std::vector<RangeOfInteger>& voRanges,
                                                    bool fMerge)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_LIST_OF_RANGES))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    const CapabilityIdWithContext oCapability(AsFeaturePath(*poEdit),
                                              DataModelIds::CAPTYPE_LIST_OF_RANGES);
    std::vector<RangeOfInteger> voNew;
    if (fMerge)
        GetListOfRanges(*poEdit, voNew);
    for (const RangeOfInteger& oRange : voRanges)
        if (!fMerge || std::find(voNew.begin(), voNew.end(), oRange) == voNew.end())
            voNew.push_back(oRange);
    GetCapabilitiesStore().SetListOfRangeValues(oCapability, ToPageRanges(voNew));
    NotifyObservers();
}

void CapabilitiesManager::AddOptionsCapability(const SettingIdWithContext& oPath,
                                               const std::vector<ValueId>& voValues, bool fMerge)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_SUPPORTED_VALUES))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    const CapabilityIdWithContext oCapability(AsFeaturePath(*poEdit),
                                              DataModelIds::CAPTYPE_SUPPORTED_VALUES);
    if (fMerge)
        GetCapabilitiesStore().AddToListOfOptionValues(oCapability, voValues);
    else
        GetCapabilitiesStore().SetListOfOptionValues(oCapability, voValues);
    NotifyObservers();
}

void CapabilitiesManager::AddSupportedCharactersCapability(const SettingIdWithContext& oPath,
                                                           const CVString& sCharacters)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_SUPPORTED_CHARS))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    GetCapabilitiesStore().SetStringValue(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_SUPPORTED_CHARS),
        sCharacters);
    NotifyObservers();
}

void CapabilitiesManager::AddIsSupportedCapability(const SettingIdWithContext& oPath,
                                                   bool fSupported)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_IS_SUPPORTED))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    GetCapabilitiesStore().SetBooleanValue(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_IS_SUPPORTED),
        fSupported);
    NotifyObservers();
}

// ---------------------------------------------------------------------------
// Removers.

void CapabilitiesManager::RemoveOptionsCapability(const SettingIdWithContext& oPath,
                                                  const std::vector<ValueId>& voValues)
{
    if (IsStatus(oPath))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    std::vector<ValueId> voPresent;
    if (!GetOptions(*poEdit, voPresent))
        return;
    const std::size_t uBefore = voPresent.size();
    std::erase_if(
        voPresent, [&](const ValueId& oValue)
        { return std::find(voValues.begin(), voValues.end(), oValue) != voValues.end(); });
    if (voPresent.size() == uBefore)
        return;
    GetCapabilitiesStore().SetListOfOptionValues(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_SUPPORTED_VALUES),
        voPresent);
    NotifyObservers();
}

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
    std::erase_if(
        voPresent, [&](const RangeOfInteger& oValue)
        { return std::find(voRanges.begin(), voRanges.end(), oValue) != voRanges.end(); });
    if (voPresent.size() == uBefore)
        return;
    GetCapabilitiesStore().SetListOfRangeValues(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_LIST_OF_RANGES),
        ToPageRanges(voPresent));
    NotifyObservers();
}

void CapabilitiesManager::RemoveFeatureCapability(const SettingIdWithContext& oPath)
{
    if (oPath.IsFeatJob() || IsStatus(oPath))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    if (const CacheEntryStatsType* poStats =
            m_oIsSupportedCache.GetEntryStatistics(IsSupportedCacheKey(*poEdit)))
    {
        (void)poStats;
        bool fCached = true;
        if (m_oIsSupportedCache.CheckCache(IsSupportedCacheKey(*poEdit), fCached) && !fCached)
            return;  // already known to be unsupported
    }
    const FeatureIdWithContext oParent = ParentOf(*poEdit);
    int iState = SETTING_ABSENT;
    ListOfFeaturesSettingsReference oList =
        GetSupportedFeaturesReference(oParent, &iState, false, true, false);
    const FeatureId& oFeature = LeafFeature(*poEdit);
    const bool fRemoved = GetCapabilitiesStore().RemoveFeatureFromListOfFeatures(
        *MakeListOfFeaturesCapabilityId(oParent, DataModelIds::CAPTYPE_SUPPORTED_FEATURES),
        oFeature, oList);
    if (!fRemoved)
        return;
    if (oFeature.GetParentTypeEnum() == DataModelIds::E_NOT_A_PARENT)
        m_oIsSupportedCache.AddCacheEntry(IsSupportedCacheKey::MakeStored(*poEdit), false);
    else
        ClearIsSupportedCache();
    NotifyObservers();
}

// ---------------------------------------------------------------------------
// Links.

namespace
{
bool IsContextParentPath(const SettingIdWithContext& oPath)
{
    return !oPath.IsFeatJob() && LeafFeature(oPath).IsContextParentFeature();
}

const DataModelIds::FeatureChangeEnum s_aeContextParentChanges[] = {
    DataModelIds::FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED,
    DataModelIds::FEAT_CHANGE_REQUIRED_FEATURES_CHANGED,
    DataModelIds::FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED,
};
}  // namespace

void CapabilitiesManager::LinkCapabilities(const FeatureIdWithContext& oTarget,
                                           const FeatureIdWithContext& oSource)
{
    if (IsStatus(oTarget) || IsStatus(oSource))
        return;
    const std::uint32_t uPriority = DataModelIds::OBSERVER_PRIORITY_VALUES_SUPPORTED_SYNC;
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
    m_oLinks.emplace(SharedSettingIdWithContextPtr(oSource.Clone().release()),
                     SharedSettingIdWithContextPtr(oTarget.Clone().release()));
    CopyLinkedCapabilities(oTarget, oSource);
}

void CapabilitiesManager::UnlinkCapabilities(const FeatureIdWithContext& oTarget)
{
    for (auto it = m_oLinks.begin(); it != m_oLinks.end(); ++it)
    {
        if (!it->second->IsEqual(oTarget))
            continue;
        const SharedSettingIdWithContextPtr poSource = it->first;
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
        m_oLinks.erase(it);
        return;
    }
}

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

void CapabilitiesManager::ProcessNotification(const INotification& oNotification,
                                              std::uint32_t /*uiPriority*/)
{
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle == nullptr)
        return;
    // Collect first: copying changes the store, which may stage more changes.
    std::vector<std::pair<FeatureIdWithContext, FeatureIdWithContext>> voCopies;
    NotificationBundleIterator oIterator = poBundle->GetIterator();
    while (oIterator.MoreNotifications())
    {
        const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&oIterator.GetNext());
        if (poChange == nullptr)
            continue;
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
        for (const auto& oLink : m_oLinks)
            if (oLink.first->IsEqual(oChanged))
                voCopies.emplace_back(FeatureIdWithContext(*oLink.second),
                                      FeatureIdWithContext(*oLink.first));
    }
    for (const auto& oCopy : voCopies)
        CopyLinkedCapabilities(oCopy.first, oCopy.second);
}

void CapabilitiesManager::CopyLinkedCapabilities(const FeatureIdWithContext& oTarget,
                                                 const FeatureIdWithContext& oSource)
{
    FeatureIdWithContext oFrom = oSource;
    if (oSource.ContainsWildcards())
    {
        std::vector<FeatureIdWithContext> voContexts;
        GetAllSupportedContextsForFeature(LeafFeature(oSource), voContexts);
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
        if (oTo.IsEqual(oFrom))
            continue;
        const FeatureId& oTargetFeature = LeafFeature(oTo);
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

// ---------------------------------------------------------------------------
// Copiers.

void CapabilitiesManager::CopyListOfAttributesCapabilities(const SettingIdWithContext& oFrom,
                                                           const SettingIdWithContext& oTo)
{
    if (IsStatus(oFrom) || IsStatus(oTo))
        return;
    if (oFrom.GetSetting().GetSyntax() != AVTE_LISTOFATTRIBUTES ||
        oTo.GetSetting().GetSyntax() != AVTE_LISTOFATTRIBUTES)
        return;
    Settings& oStore = GetCapabilitiesStore();
    oStore.CopyValue(
        *MakeListOfFeaturesCapabilityId(oFrom, DataModelIds::CAPTYPE_SUPPORTED_FEATURES),
        *MakeListOfFeaturesCapabilityId(oTo, DataModelIds::CAPTYPE_SUPPORTED_FEATURES));
    oStore.CopyValue(oFrom, oTo);
    ClearIsSupportedCache();
}

namespace
{
void CopyOneCapability(Settings& oStore, const SettingIdWithContext& oFrom,
                       const SettingIdWithContext& oTo, CapabilityTypeEnum eType)
{
    oStore.CopyValue(CapabilityIdWithContext(FeatureIdWithContext(oFrom), eType),
                     CapabilityIdWithContext(FeatureIdWithContext(oTo), eType));
}
}  // namespace

void CapabilitiesManager::CopyOptionCapabilities(const SettingIdWithContext& oFrom,
                                                 const SettingIdWithContext& oTo)
{
    if (!IsStatus(oFrom) && !IsStatus(oTo))
        CopyOneCapability(GetCapabilitiesStore(), oFrom, oTo,
                          DataModelIds::CAPTYPE_SUPPORTED_VALUES);
}

void CapabilitiesManager::CopyRangeOfIntegerCapabilities(const SettingIdWithContext& oFrom,
                                                         const SettingIdWithContext& oTo)
{
    if (!IsStatus(oFrom) && !IsStatus(oTo))
        CopyOneCapability(GetCapabilitiesStore(), oFrom, oTo, DataModelIds::CAPTYPE_INT_RANGE);
}

void CapabilitiesManager::CopyRangeOfDimensionCapabilities(const SettingIdWithContext& oFrom,
                                                           const SettingIdWithContext& oTo)
{
    if (!IsStatus(oFrom) && !IsStatus(oTo))
        CopyOneCapability(GetCapabilitiesStore(), oFrom, oTo,
                          DataModelIds::CAPTYPE_DIMENSION_RANGE);
}

void CapabilitiesManager::CopySupportedCharactersCapabilities(const SettingIdWithContext& oFrom,
                                                              const SettingIdWithContext& oTo)
{
    if (!IsStatus(oFrom) && !IsStatus(oTo))
        CopyOneCapability(GetCapabilitiesStore(), oFrom, oTo,
                          DataModelIds::CAPTYPE_SUPPORTED_CHARS);
}

void CapabilitiesManager::CopyIsSupportedCapabilities(const SettingIdWithContext& oFrom,
                                                      const SettingIdWithContext& oTo)
{
    if (!IsStatus(oFrom) && !IsStatus(oTo))
        CopyOneCapability(GetCapabilitiesStore(), oFrom, oTo, DataModelIds::CAPTYPE_IS_SUPPORTED);
}

// ---------------------------------------------------------------------------
// Features and values made at run time.

FeatureId CapabilitiesManager::CreateDeviceFeature(const CVString& sName,
                                                   AttributeValueEnum eSyntax,
                                                   CpssSyntax oCpssSyntax,
                                                   DataModelIds::DataModelModeEnum eMode,
                                                   bool fAddToRoot)
{
    DropOptionsCache();
    FeatureId oFeature;
    if (FeatureId::DoesFeatureIdExist(sName))
    {
        oFeature = FeatureId(sName);
    }
    else
    {
        oFeature = FeatureId::CreateNewFeature(
            sName, eSyntax, eMode, DataModelIds::E_CAPSOURCE_DEVICE,
            DataModelIds::E_NOT_CPSS_DEFINED, DataModelIds::E_REQUIRED_MAYBE,
            DataModelIds::E_IMMUTABLE_NEVER, DataModelIds::E_NOT_STATUS,
            DataModelIds::E_VPIF_PRINT_EXPORT_AND_IMPORT, DataModelIds::E_NOT_CODE_DRIVEN,
            DataModelIds::E_DEVMODE_SAVE_AND_LOAD, DataModelIds::E_SAVED_SETTINGS_SAVE_AND_LOAD,
            DataModelIds::E_DEFAULT_SETTINGS_SAVE_AND_LOAD,
            DataModelIds::E_DRIVER_DEFAULTS_FULL_PARTICIPATION,
            DataModelIds::E_STOCK_LIST_NO_PARTICIPATION,
            DataModelIds::E_CAPABILITIES_FULLY_VALIDATED, DataModelIds::E_NOT_STATE_ONLY,
            DataModelIds::E_NOT_A_PARENT, DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT,
            FeatureIdList(), oCpssSyntax.GetSyntaxEnum(), DataModelIds::FEAT_ANY, nullptr);
        CapabilityId::EnsureCapabilityIdsExistForFeature(oFeature);
    }
    if (fAddToRoot)
        AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oFeature, true);
    return oFeature;
}

namespace
{
FeatureId GetOrCreateIntegerStateFeature(const CVString& sName,
                                         DataModelIds::tagFeatureEnum eFeature,
                                         DataModelIds::DataModelModeEnum eMode)
{
    if (FeatureId::DoesFeatureIdExist(sName))
        return FeatureId(sName);
    if (eFeature != DataModelIds::FEAT_ANY && FeatureId::DoesFeatureIdExist(eFeature))
        return FeatureId(eFeature);
    return FeatureId::CreateNewFeature(
        sName, AVTE_INTEGER, eMode, DataModelIds::E_CAPSOURCE_OTHER,
        DataModelIds::E_NOT_CPSS_DEFINED, DataModelIds::E_REQUIRED_MAYBE,
        DataModelIds::E_IMMUTABLE_ALWAYS, DataModelIds::E_NOT_STATUS,
        DataModelIds::E_VPIF_NO_PARTICIPATION, DataModelIds::E_NOT_CODE_DRIVEN,
        DataModelIds::E_DEVMODE_NO_PARTICIPATION, DataModelIds::E_SAVED_SETTINGS_NO_PARTICIPATION,
        DataModelIds::E_DEFAULT_SETTINGS_NO_PARTICIPATION,
        DataModelIds::E_DRIVER_DEFAULTS_NO_PARTICIPATION,
        DataModelIds::E_STOCK_LIST_NO_PARTICIPATION, DataModelIds::E_CAPABILITIES_NOT_VALIDATED,
        DataModelIds::E_IS_STATE_ONLY, DataModelIds::E_NOT_A_PARENT,
        DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), CpssSyntax::ECPSS_INTEGER,
        eFeature, nullptr);
}
}  // namespace

void CapabilitiesManager::CreateIntegerStateFeatures(
    const std::vector<IntegerStateFeatureRequest>& voFeatures,
    DataModelIds::DataModelModeEnum eMode, bool fAddToRoot)
{
    DropOptionsCache();
    FeatureIdList oMade;
    for (const IntegerStateFeatureRequest& oRequest : voFeatures)
        oMade.AddFeature(GetOrCreateIntegerStateFeature(oRequest.first, oRequest.second, eMode));
    if (fAddToRoot && !oMade.IsEmpty())
        AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oMade, true);
}

FeatureId CapabilitiesManager::CreateIntegerStateFeature(const CVString& sName,
                                                         DataModelIds::tagFeatureEnum eFeature,
                                                         DataModelIds::DataModelModeEnum eMode,
                                                         bool fAddToRoot)
{
    DropOptionsCache();
    const FeatureId oFeature = GetOrCreateIntegerStateFeature(sName, eFeature, eMode);
    if (fAddToRoot)
        AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureIdList(oFeature), true);
    return oFeature;
}

FeatureId CapabilitiesManager::CreateFeature(
    const CVString& sName, DataModelIds::tagFeatureEnum eFeature, AttributeValueEnum eSyntax,
    DataModelIds::DataModelModeEnum eMode, DataModelIds::RequiredPolicyEnum eRequired,
    DataModelIds::ImmutablePolicyEnum eImmutable, DataModelIds::CodeDrivenFlagEnum eCodeDriven,
    DataModelIds::DevmodeParticipationEnum eDevmode,
    DataModelIds::SavedSettingsParticipationEnum eSavedSettings,
    DataModelIds::DefaultSettingsParticipationEnum eDefaultSettings,
    DataModelIds::DriverDefaultsParticipationEnum eDriverDefaults,
    DataModelIds::StockListParticipateEnum eStockList,
    DataModelIds::CapabilitiesValidationPolicyEnum eCapabilitiesValidation,
    DataModelIds::ParentTypeEnum eParentType, DataModelIds::XxxDefaultFlagEnum eDefaultName,
    const FeatureIdList& oFeaturesWithSameValues, CpssSyntax oCpssSyntax,
    const CVString* psSecondName)
{
    DropOptionsCache();
    if (FeatureId::DoesFeatureIdExist(sName))
        return FeatureId(sName);
    if (eFeature != DataModelIds::FEAT_ANY && FeatureId::DoesFeatureIdExist(eFeature))
        return FeatureId(eFeature);
    const FeatureId oFeature = FeatureId::CreateNewFeature(
        sName, eSyntax, eMode, DataModelIds::E_CAPSOURCE_OTHER, DataModelIds::E_NOT_CPSS_DEFINED,
        eRequired, eImmutable, DataModelIds::E_NOT_STATUS, DataModelIds::E_VPIF_NO_PARTICIPATION,
        eCodeDriven, eDevmode, eSavedSettings, eDefaultSettings, eDriverDefaults, eStockList,
        eCapabilitiesValidation, DataModelIds::E_NOT_STATE_ONLY, eParentType, eDefaultName,
        oFeaturesWithSameValues, oCpssSyntax.GetSyntaxEnum(), eFeature, psSecondName);
    CapabilityId::EnsureCapabilityIdsExistForFeature(oFeature);
    return oFeature;
}

ValueId CapabilitiesManager::GetOrCreateValue(const FeatureId& oFeature, const CVString& sName,
                                              DataModelIds::tagValueEnum eValue,
                                              const CVString* psDisplayName)
{
    if (ValueId::DoesValueIdExist(oFeature, sName))
        return ValueId(oFeature, sName);
    if (eValue != DataModelIds::VAL_UNSPECIFIED && ValueId::DoesValueIdExist(eValue))
        return ValueId(eValue);
    if (psDisplayName != nullptr)
        return ValueId::CreateNewValue(oFeature, sName, *psDisplayName, eValue);
    return ValueId::CreateNewValue(oFeature, sName, eValue);
}

ValueId CapabilitiesManager::GetValueIdForStringValue(const FeatureId& oFeature,
                                                      const CVString& sName,
                                                      const CVString& sDisplayName)
{
    return ValueId::GetValueIdForStringValue(FeatureId(oFeature.GetFeatureEnum()), sName,
                                             sDisplayName);
}

ValueId CapabilitiesManager::GetValueIdForStringValue(const FeatureId& oFeature,
                                                      const CVString& sName)
{
    return ValueId::GetValueIdForStringValue(FeatureId(oFeature.GetFeatureEnum()), sName);
}

void CapabilitiesManager::ChangeAssociatedDisplayString(const ValueId& oValue,
                                                        const CVString& sDisplay)
{
    oValue.ChangeAssociatedDisplayString(sDisplay);
}

// ---------------------------------------------------------------------------
// List-of-features notifications.

void CapabilitiesManager::OnListOfFeaturesChanged(const SettingIdWithContext& oCapability,
                                                  const SharedFeatureIdSet& oAdded,
                                                  const SharedFeatureIdSet& oRemoved,
                                                  ChangeMap& oChanges, bool fFlag)
{
    if (oAdded.IsEmpty() && oRemoved.IsEmpty())
        return;
    if (oCapability.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_CAPABILITY)
        return;
    const CapabilityId& oLeaf = static_cast<const CapabilityId&>(oCapability.GetSetting());
    if (oLeaf.GetFeatureEnum() == s_eFeatPrintVpif)
        return;
    DataModelIds::FeatureChangeEnum eChange;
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
    for (const DataModelIds::FeatureChangeEnum eKey :
         {DataModelIds::FEAT_CHANGE_VALUE_CHANGED, DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED,
          DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED,
          DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED})
    {
        if (oChanges.find(eKey) == oChanges.end())
            oChanges.emplace(eKey, SharedPtr<SetOfSettingIds>(new SetOfSettingIds()));
    }
    // The collection whose list changed.
    const std::unique_ptr<SettingIdWithContext> poParent = oCapability.GetSettingParent();
    const FeatureIdWithContext oRoot;
    const CapabilityIdWithContext oCapabilityPath =
        CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(
            poParent ? *poParent : static_cast<const SettingIdWithContext&>(oRoot), oLeaf);
    const FeatureIdWithContext oCollection(*oCapabilityPath.GetFeatureIdWithContext());
    const bool fRequired = eChange == DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED;
    SetOfSettingIds& oSet = *oChanges[eChange];
    AddMemberPaths(oCollection, oAdded, fRequired, oSet);
    AddMemberPaths(oCollection, oRemoved, fRequired, oSet);
    if (eChange == DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED)
    {
        AddMemberPaths(oCollection, oAdded, false,
                       *oChanges[DataModelIds::FEAT_CHANGE_REQUIRED_CHANGED]);
        AddMemberPaths(oCollection, oAdded, false,
                       *oChanges[DataModelIds::FEAT_CHANGE_USER_DEFINABLE_CHANGED]);
    }
    if (!fFlag && m_poSupportedFeatureNotificationManager != nullptr)
    {
        SetOfSettingIds oAddedPaths;
        SetOfSettingIds oRemovedPaths;
        AddMemberPaths(oCollection, oAdded, false, oAddedPaths);
        AddMemberPaths(oCollection, oRemoved, false, oRemovedPaths);
        m_poSupportedFeatureNotificationManager->SupportedFeaturesHaveChanged(
            oCollection, oAddedPaths, oRemovedPaths);
    }
}

void CapabilitiesManager::ReportListOfFeaturesChanges(const SettingIdWithContext& oCapability,
                                                      const SharedFeatureIdSet& oAdded,
                                                      const SharedFeatureIdSet& oRemoved,
                                                      bool fFlag)
{
    ChangeMap oChanges;
    OnListOfFeaturesChanged(oCapability, oAdded, oRemoved, oChanges, fFlag);
    SettingsContext& oContext = GetCapabilitiesStore().GetSettingsContext();
    for (const auto& oEntry : oChanges)
        if (!oEntry.second->IsEmpty())
            oContext.ReportSettingChange(*oEntry.second, FeatureChangeId(oEntry.first));
}

void CapabilitiesManager::ListOfFeaturesChanged(const SettingIdWithContext& oPath,
                                                const SharedFeatureIdSet& oAdded,
                                                const SharedFeatureIdSet& oRemoved, bool fFlag)
{
    ReportListOfFeaturesChanges(oPath, oAdded, oRemoved, fFlag);
}

void CapabilitiesManager::AddImportedListOfFeaturesChanges(
    const SettingIdWithContext& oPath, const SharedFeatureIdSet& oImported,
    const SharedFeatureIdSet& oRemoved,
    const std::vector<std::pair<DataModelIds::FeatureChangeEnum, SetOfSettingIds*>>& voSets)
{
    ChangeMap oChanges;
    OnListOfFeaturesChanged(oPath, oImported, oRemoved, oChanges, false);
    for (const auto& [eChange, poSet] : voSets)
    {
        const auto it = oChanges.find(eChange);
        if (it != oChanges.end() && poSet != nullptr)
            poSet->InsertSettings(*it->second);
    }
}
