// SupportedFeatureNotificationManager: supported-feature changes as value
// changes of the current and default settings.
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/attributes/featuredictionaryentry.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/notifications/settingsnotificationmanager.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/attributefilter.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

using namespace DataModelIds;

namespace
{

constexpr std::int32_t s_iContextSupportedFeaturesHaveChanged = 31637;
constexpr std::int32_t s_iContextNewlyCreatedOrSpecifiedManagedParents = 31639;
const FeatureChangeId s_oValueChanged{FEAT_CHANGE_VALUE_CHANGED};

/// Copies of the paths of `oPaths`, with the list item just below `oPrefix`
/// set to `uiIndex` where there is one.
SetOfSettingIds WithItemIndex(const SetOfSettingIds& oPaths, const SettingIdWithContext& oPrefix,
                              std::uint32_t uiIndex)
{
    std::vector<SharedSettingIdWithContextPtr> vpoPaths;
    oPaths.PopulateVector(vpoPaths);
    SetOfSettingIds oOut;
    for (const SharedSettingIdWithContextPtr& poPath : vpoPaths)
    {
        std::unique_ptr<SettingIdWithContext> poCopy = poPath->Clone();
        const AttributeId* poNext = nullptr;
        if (poCopy->StartsWith(oPrefix, poNext) && poNext != nullptr &&
            poNext->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            poCopy->ChangeListOfValuesItemIdAt(oPrefix.GetNumberOfElements(),
                                               ListOfValuesItemId(uiIndex));
        oOut.InsertSetting(SharedSettingIdWithContextPtr(poCopy.release()));
    }
    return oOut;
}

/// What the filter's test is told of a supported feature.
bool IsNotAParent(const FeatureId& oFeature)
{
    return !FeatureId::DoesFeatureIdExist(oFeature.GetFeatureEnum()) ||
           oFeature.GetParentTypeEnum() == E_NOT_A_PARENT;
}

/// The dictionary's entry of a feature id; null for other ids and for
/// features the dictionary does not know.
const FeatureDictionaryEntry* KnownFeatureEntry(const AttributeId& oId)
{
    if (oId.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
        return nullptr;
    return FeatureDictionary::FindCallingThreadEntry(
        static_cast<const FeatureId&>(oId).GetFeatureEnum());
}

/// The data model's capabilities manager as the integrator interface through
/// which this manager reads it. The dynamic-type check of the sanitizer is
/// left out here: the manager is reached only through its interfaces, and the
/// check would tie this file to the manager's type information.
__attribute__((no_sanitize("vptr"))) ICapabilitiesIntegrator* CapabilitiesOf(
    FeatureServices* poServices)
{
    return poServices == nullptr ? nullptr : &poServices->GetCapabilitiesManagerRef();
}

/// Tells the capabilities manager which manager hears of supported-feature changes.
__attribute__((no_sanitize("vptr"))) void LinkCapabilities(
    FeatureServices& oServices, SupportedFeatureNotificationManager* poManager)
{
    oServices.GetCapabilitiesManagerRef().SetSupportedFeatureNotificationManager(poManager);
}

/// The feature numbers a walk found in a collection, asked only whether they
/// hold a number. Numbers from 0 to 65535 (those of the compiled-in vocabulary
/// and most others) are marked in a bitmap; with any other number the list is
/// sorted once and searched.
class PresentFeatures
{
public:
    explicit PresentFeatures(std::vector<std::int32_t>& viFeatures) : m_viSorted(viFeatures)
    {
        const auto [itMin, itMax] = std::minmax_element(viFeatures.cbegin(), viFeatures.cend());
        m_fBitmap = itMin == viFeatures.cend() || (*itMin >= 0 && *itMax < s_iBitmapLimit);
        if (!m_fBitmap)
        {
            std::sort(viFeatures.begin(), viFeatures.end());
            return;
        }
        if (itMax != viFeatures.cend())
            m_vuBits.assign(static_cast<std::size_t>(*itMax) / 64 + 1, 0);
        for (const std::int32_t i : viFeatures)
            m_vuBits[static_cast<std::size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
    }

    bool Contains(std::int32_t iFeature) const
    {
        if (!m_fBitmap)
            return std::binary_search(m_viSorted.cbegin(), m_viSorted.cend(), iFeature);
        const auto uWord = static_cast<std::size_t>(iFeature) / 64;
        return iFeature >= 0 && uWord < m_vuBits.size() &&
               (m_vuBits[uWord] >> (iFeature % 64) & 1) != 0;
    }

private:
    static constexpr std::int32_t s_iBitmapLimit = 65536;
    const std::vector<std::int32_t>& m_viSorted;
    std::vector<std::uint64_t> m_vuBits;
    bool m_fBitmap = true;
};

}  // namespace

/// The walk of a settings tree that collects the supported features without
/// a setting.
class SupportedFeatureNotificationManager::Collector
{
public:
    /// With `poAudience`, the store that will report `oOut` and whose
    /// `MayLeaveOutUnheardPaths` allowed it, a missing feature whose path it
    /// could not deliver to anyone is left out, without building its path.
    Collector(const Settings& oSettings, const SupportedFeatureNotificationManager& oManager,
              SetOfSettingIds& oOut, const SettingsNotificationManager* poAudience)
        : m_oSettings(oSettings), m_oManager(oManager), m_oOut(oOut), m_poAudience(poAudience)
    {
    }

    /// The supported features of the collection at `oList` that it lacks,
    /// as paths under `oParent` (alone when the parent is the job).
    void Collect(const SettingIdWithContext& oParent, const SettingIdWithContext& oList,
                 const ListValue& oValue, bool fUnspecified)
    {
        std::vector<std::int32_t> viPresent;
        viPresent.reserve(oValue.GetNumberOfAttributes());
        Walk(oParent, oList, oValue, fUnspecified, viPresent);
        const SharedPtr<SharedFeatureIdIndexedSets> poSets =
            m_oManager.GetSupportedFeatureSets(oList);
        if (poSets.Get() == nullptr)
            return;
        const PresentFeatures oPresent(viPresent);
        std::vector<const FeatureId*> vpoSupported;
        for (std::size_t u = 0; u < poSets->GetNumSharedFeatureIdSets(); ++u)
        {
            // The set's ids are gathered first and read after, as the walk
            // reads a list's elements.
            const auto& oSet = poSets->GetSharedFeatureIdSetRef(u).GetSet();
            vpoSupported.clear();
            vpoSupported.reserve(oSet.size());
            for (const SharedAttributeIdPtr& poId : oSet)
                vpoSupported.push_back(static_cast<const FeatureId*>(poId.Get()));
            for (const FeatureId* poFeature : vpoSupported)
            {
                const FeatureId& oFeature = *poFeature;
                if (oPresent.Contains(static_cast<std::int32_t>(oFeature.GetFeatureEnum())) ||
                    !CouldBeHeard(oParent, oFeature))
                    continue;
                // The path is filed as it is made (a path the set holds
                // already is dropped), not cloned once more.
                m_oOut.InsertSetting(SharedSettingIdWithContextPtr(
                    oParent.IsFeatJob() ? new FeatureIdWithContext(oFeature)
                                        : new FeatureIdWithContext(oParent, oFeature)));
            }
        }
    }

private:
    /// Whether the path of `oFeature` under `oParent` could reach a
    /// registration of the audience; always without one. The path begins
    /// with the parent's first element (the feature itself below the job)
    /// and ends with the feature.
    bool CouldBeHeard(const SettingIdWithContext& oParent, const FeatureId& oFeature) const
    {
        if (m_poAudience == nullptr)
            return true;
        const std::uint32_t uiLast = oFeature.GetValueForChecksum();
        const std::uint32_t uiFirst =
            oParent.IsFeatJob() ? uiLast : oParent.GetSettingIdWithContextVectorChecksum().front();
        return m_poAudience->CouldPathBeHeard(s_oValueChanged, uiFirst, uiLast);
    }

    /// What the walk reads of one element of a list.
    struct Element
    {
        const AttributeId* poId;
        const AttributeValue* poValue;
        const FeatureDictionaryEntry* poEntry;  ///< null but for known features
    };

    void Walk(const SettingIdWithContext& oParent, const SettingIdWithContext& oList,
              const ListValue& oValue, bool fUnspecified, std::vector<std::int32_t>& viPresent)
    {
        // The elements are read in passes of loads that do not depend on one
        // another (ids and values, then the dictionary's entries), so that
        // the memory of many elements is fetched at once instead of one
        // element after the other; the last pass takes them in the list's
        // order, as an iterator would.
        std::vector<const Attribute*> vpoAttributes;
        oValue.AppendElements(vpoAttributes);
        std::vector<Element> voElements;
        voElements.reserve(vpoAttributes.size());
        for (const Attribute* poAttribute : vpoAttributes)
            if (poAttribute != nullptr)
                voElements.push_back(Element{&poAttribute->GetAttributeId(),
                                             poAttribute->GetAttributeValuePtr(), nullptr});
        for (Element& o : voElements)
        {
            // One look-up in the dictionary answers both whether the feature
            // is known and its parent type.
            o.poEntry = KnownFeatureEntry(*o.poId);
            if (o.poEntry != nullptr)
                __builtin_prefetch(&o.poEntry->GetPolicyCodes());
        }
        for (const Element& o : voElements)
        {
            const bool fFeature = o.poEntry != nullptr;
            if (fFeature && o.poEntry->GetPolicyCodes().eParentType == E_CPSS_XXX_CONTEXT_PARENT)
                continue;
            if (o.poValue != nullptr && o.poValue->IsList())
                WalkChild(oParent, oList, *o.poId, static_cast<const ListValue&>(*o.poValue),
                          fUnspecified, viPresent);
            if (fFeature)
                viPresent.push_back(static_cast<const FeatureId&>(*o.poId).GetFeatureEnum());
        }
    }

    void WalkChild(const SettingIdWithContext& oParent, const SettingIdWithContext& oList,
                   const AttributeId& oId, const ListValue& oChild, bool fUnspecified,
                   std::vector<std::int32_t>& viPresent)
    {
        const std::unique_ptr<SettingIdWithContext> poChildPath =
            m_oSettings.GetSettingIdWithContextForChild(oList, oId, false);
        if (poChildPath == nullptr)
            return;
        bool fChildUnspecified = fUnspecified;
        if (poChildPath->GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE)
            fChildUnspecified = fUnspecified || !oChild.IsSpecified();
        if (oChild.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        {
            const SettingId& oLeaf = poChildPath->GetSetting();
            const bool fContextParent = FeatureId::DoesFeatureIdExist(oLeaf.GetFeatureEnum()) &&
                                        FeatureId(oLeaf.GetFeatureEnum()).IsContextParentFeature();
            if (!(fContextParent && fChildUnspecified))
                Collect(fContextParent ? *poChildPath : oParent, *poChildPath, oChild,
                        fChildUnspecified);
        }
        else if (oChild.GetAttributeValueType() == AVTE_LISTOFVALUES)
        {
            Walk(oParent, *poChildPath, oChild, fChildUnspecified, viPresent);
        }
    }

    const Settings& m_oSettings;
    const SupportedFeatureNotificationManager& m_oManager;
    SetOfSettingIds& m_oOut;
    const SettingsNotificationManager* m_poAudience;
};

SupportedFeatureNotificationManager::SupportedFeatureNotificationManager(
    FeatureServices* poServices, const FeaturePolicies* poPolicies)
    : m_poServices(poServices), m_poPolicies(poPolicies)
{
}

SupportedFeatureNotificationManager::~SupportedFeatureNotificationManager() = default;

Settings* SupportedFeatureNotificationManager::FindSettings(
    const SettingsInstanceId& oInstance) const
{
    if (m_poServices == nullptr)
        return nullptr;
    if (oInstance == SETTINGS_CURRENT)
        return &m_poServices->GetCurrentSettingsRef();
    if (oInstance == SETTINGS_DEFAULT)
    {
        IDefaultSettings& oDefaults = m_poServices->GetDefaultSettingsRef();
        return &oDefaults.GetSettings(oDefaults.GetActiveDefaultSettings());
    }
    return nullptr;
}

SharedPtr<SharedFeatureIdIndexedSets> SupportedFeatureNotificationManager::GetSupportedFeatureSets(
    const SettingIdWithContext& oCollection) const
{
    const ICapabilitiesIntegrator* poCapabilities = CapabilitiesOf(m_poServices);
    if (poCapabilities == nullptr)
        return SharedPtr<SharedFeatureIdIndexedSets>();
    return poCapabilities->GetSupportedFeatureSets(oCollection, false);
}

bool SupportedFeatureNotificationManager::IsFeatureSupported(
    const SettingIdWithContext& oPath) const
{
    const ICapabilitiesIntegrator* poCapabilities = CapabilitiesOf(m_poServices);
    return poCapabilities != nullptr && poCapabilities->IsFeatureSupported(oPath, true, false);
}

void SupportedFeatureNotificationManager::RegisterForSecondPass(const SettingsInstanceId& oInstance,
                                                                bool fRegister)
{
    if (m_poServices == nullptr)
        return;
    const FeatureIdWithContext oEverySetting{FeatureId(FEAT_ANY)};
    if (fRegister)
        m_poServices->RegisterObserver(*this, oInstance, oEverySetting,
                                       FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED,
                                       OBSERVER_PRIORITY_IMPORT_SETTINGS_NOTIFY_SECOND_PASS);
    else
        m_poServices->UnregisterObserver(*this, oInstance, oEverySetting,
                                         FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED,
                                         OBSERVER_PRIORITY_IMPORT_SETTINGS_NOTIFY_SECOND_PASS);
}

bool SupportedFeatureNotificationManager::PassesEverything(const AttributeFilter& oFilter)
{
    return oFilter.IsPassAll();
}

void SupportedFeatureNotificationManager::NotifySupportedFeatures(
    const SettingsInstanceId& oInstance)
{
    Settings* poSettings = FindSettings(oInstance);
    if (poSettings == nullptr)
        return;
    const ListOfAttributes& oRoot = poSettings->GetRootListOfAttributes();
    const FeatureIdWithContext oJob;
    SettingsContext& oContext = poSettings->GetSettingsContext();
    // Most of the missing features' paths reach no registration: when the
    // store lets them be left out, they are not built.
    const SettingsNotificationManager* poAudience =
        oContext.MayLeaveOutUnheardPaths(s_oValueChanged) ? &oContext : nullptr;
    const SettingsNotificationManager::AudienceMark oMark = oContext.GetAudienceMark();
    SetOfSettingIds oMissing;
    Collector(*poSettings, *this, oMissing, poAudience)
        .Collect(oJob, oJob, oRoot, !oRoot.IsSpecified());
    if (poAudience != nullptr && !oContext.IsAudienceUnchanged(s_oValueChanged, oMark))
    {
        // The audience changed during the walk: the walk again, whole, so
        // that the paths are filed as a walk without the audience files them.
        oMissing = SetOfSettingIds();
        Collector(*poSettings, *this, oMissing, nullptr)
            .Collect(oJob, oJob, oRoot, !oRoot.IsSpecified());
    }
    // The paths were made for this report alone: the notifications take
    // them over instead of copies.
    if (!oMissing.IsEmpty() && oContext.IsGateOpen())
        oContext.ReportReleasedSettingChange(oMissing, FEAT_CHANGE_VALUE_CHANGED);
}

void SupportedFeatureNotificationManager::EnableSupportedFeatureNotifications(
    const SettingsInstanceId& oInstance)
{
    if (!m_fLinked && m_poServices != nullptr)
    {
        LinkCapabilities(*m_poServices, this);
        m_fLinked = true;
    }
    m_voRegisteredInstances.push_back(oInstance);
}

void SupportedFeatureNotificationManager::ReportAndRevoke(SettingsContext& oContext,
                                                          const SetOfSettingIds& oAdded,
                                                          const SetOfSettingIds& oRemoved)
{
    if (!oAdded.IsEmpty())
        oContext.ReportSettingChange(oAdded, FEAT_CHANGE_VALUE_CHANGED);
    if (!oRemoved.IsEmpty())
        oContext.RevokeNotificationsForSettings(oRemoved, FEAT_CHANGE_VALUE_CHANGED);
}

void SupportedFeatureNotificationManager::SupportedFeaturesHaveChanged(
    const SettingIdWithContext& oParent, const SetOfSettingIds& oAdded,
    const SetOfSettingIds& oRemoved)
{
    QD_OPEN_EXECUTION_CONTEXT(s_iContextSupportedFeaturesHaveChanged);
    for (const SettingsInstanceId& oInstance : m_voRegisteredInstances)
    {
        Settings* poSettings = FindSettings(oInstance);
        if (poSettings == nullptr)
            continue;
        SettingsContext& oContext = poSettings->GetSettingsContext();
        FeatureChangeObserverManager* poChanges = oContext.GetFeatureChangeObserverManager();
        if (oContext.GetDisableDepth() > 0 || poChanges == nullptr || !poChanges->HasObservers())
            continue;
        if (!oParent.IsFeatJob() && !poSettings->IsSettingSpecified(oParent))
            continue;
        const std::uint32_t uiLevels = oParent.GetNumberOfListOfValuesOfListOfAttributes();
        if (uiLevels == 0)
        {
            ReportAndRevoke(oContext, oAdded, oRemoved);
            continue;
        }
        SetOfSettingIds oAddedCopy;
        oAddedCopy.InsertCopyOfSettings(oAdded);
        oAddedCopy.EnsureParentListOfValuesHaveItemIds();
        SetOfSettingIds oRemovedCopy;
        oRemovedCopy.InsertCopyOfSettings(oRemoved);
        oRemovedCopy.EnsureParentListOfValuesHaveItemIds();
        ExpandPerItem(*poSettings, oParent, 0, uiLevels, oAddedCopy, oRemovedCopy);
    }
}

void SupportedFeatureNotificationManager::ExpandPerItem(
    Settings& oSettings, const SettingIdWithContext& oParent, std::uint32_t uiLevel,
    std::uint32_t uiLevels, const SetOfSettingIds& oAdded, const SetOfSettingIds& oRemoved)
{
    std::unique_ptr<SettingIdWithContext> poList;
    std::unique_ptr<SettingIdWithContext> poRest;
    SharedListOfValuesItemIdPtr poItem;
    if (!oParent.SplitAtListOfValuesOfListOfAttributes(uiLevel, poList, poRest, poItem) ||
        poList == nullptr)
        return;
    const std::uint32_t uiItems = oSettings.GetNumberOfListItems(*poList);
    for (std::uint32_t k = 0; k < uiItems; ++k)
    {
        // The parent and the paths follow item k at this level; at the first
        // level item 0 keeps the indexes the paths have.
        const bool fKeep = k == 0 && uiLevel == 0;
        const SetOfSettingIds oAddedK = fKeep ? oAdded : WithItemIndex(oAdded, *poList, k);
        const SetOfSettingIds oRemovedK = fKeep ? oRemoved : WithItemIndex(oRemoved, *poList, k);
        std::unique_ptr<SettingIdWithContext> poParentK = oParent.Clone();
        if (!fKeep)
            poParentK->ChangeListOfValuesItemIdAt(poList->GetNumberOfElements(),
                                                  ListOfValuesItemId(k));
        if (uiLevel + 1 == uiLevels)
            ReportAndRevoke(oSettings.GetSettingsContext(), oAddedK, oRemovedK);
        else
            ExpandPerItem(oSettings, *poParentK, uiLevel + 1, uiLevels, oAddedK, oRemovedK);
    }
}

void SupportedFeatureNotificationManager::BeginImport(SettingsContext& oContext,
                                                      const AttributeFilter& oFilter)
{
    if (PassesEverything(oFilter))
        return;
    m_fImporting = true;
    RegisterForSecondPass(oContext.GetSettingsInstance(), true);
}

void SupportedFeatureNotificationManager::EndImport(SettingsContext& oContext,
                                                    const AttributeFilter& oFilter)
{
    if (PassesEverything(oFilter))
        return;
    m_fImporting = false;
    RegisterForSecondPass(oContext.GetSettingsInstance(), false);
}

void SupportedFeatureNotificationManager::ProcessNotification(const INotification& oNotification,
                                                              std::uint32_t /*uiPriority*/)
{
    const NotificationBundle* poBundle = oNotification.AsBundle();
    if (poBundle == nullptr)
        return;
    std::map<SettingsEnum, SetOfSettingIds> oByInstance;
    for (const SharedNotificationPtr& poElement : poBundle->GetNotifications())
    {
        const FeatureChangeNotification* poChange = poElement->AsFeatureChange();
        if (poChange == nullptr)
            continue;
        const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
        if (oPath.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE ||
            !FeatureId::DoesFeatureIdExist(oPath.GetSetting().GetFeatureEnum()))
            continue;
        const FeatureId oFeature(oPath.GetSetting().GetFeatureEnum());
        if (oFeature.GetParentTypeEnum() != E_MANAGED_CONTEXT_PARENT ||
            (m_poPolicies != nullptr && !m_poPolicies->IsContextParent(oPath)))
            continue;
        SharedListOfValuesItemIdPtr poItem;
        std::unique_ptr<SettingIdWithContext> poParent =
            oPath.GetWithoutLeafListOfValuesItemId(poItem);
        poParent->EnsureParentListOfValuesHaveItemIds();
        oByInstance[poChange->GetSettingsInstanceId().GetSettingsEnum()].InsertSetting(
            SharedSettingIdWithContextPtr(poParent.release()));
    }
    for (const auto& oEntry : oByInstance)
        ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents(oEntry.first, oEntry.second);
}

void SupportedFeatureNotificationManager::
    ProcessNotificationsForNewlyCreatedOrSpecifiedManagedParents(
        const SettingsInstanceId& oInstance, const SetOfSettingIds& oParents)
{
    QD_OPEN_EXECUTION_CONTEXT(s_iContextNewlyCreatedOrSpecifiedManagedParents);
    Settings* poSettings = FindSettings(oInstance);
    if (poSettings == nullptr)
        return;
    SettingsContext& oContext = poSettings->GetSettingsContext();
    if (oContext.GetAttributeFilterCreator() == nullptr)
        return;
    const std::unique_ptr<AttributeFilter> poFilter =
        oContext.GetAttributeFilterCreator()->CreateAttributeFilter(
            FPE_ALL_FEATURES, oContext.GetContextFilter(), IOEFE_INCLUSIVE);
    if (poFilter == nullptr)
        return;
    std::vector<SharedSettingIdWithContextPtr> vpoParents;
    oParents.PopulateVector(vpoParents);
    SetOfSettingIds oPaths;
    for (const SharedSettingIdWithContextPtr& poParent : vpoParents)
    {
        const Attribute* poAttribute = poSettings->FindAttribute(*poParent);
        if (poAttribute == nullptr || poAttribute->GetAttributeValuePtr() == nullptr ||
            !poAttribute->GetAttributeValuePtr()->IsList())
            continue;
        const auto& oList = static_cast<const ListValue&>(*poAttribute->GetAttributeValuePtr());
        bool fList = false;
        ProcessParticipatingParentLists(*poParent, oList.IsSpecified(), oList, *poFilter, oPaths,
                                        fList);
    }
    FeatureChangeObserverManager* poChanges = oContext.GetFeatureChangeObserverManager();
    if (!oPaths.IsEmpty() && oContext.GetDisableDepth() == 0 && poChanges != nullptr &&
        poChanges->HasObservers())
        oContext.ReportSettingChange(oPaths, FEAT_CHANGE_VALUE_CHANGED);
}

void SupportedFeatureNotificationManager::ProcessParticipatingParentLists(
    const SettingIdWithContext& oParent, bool fParentSpecified, const ListValue& oParentList,
    const AttributeFilter& oFilter, SetOfSettingIds& oOut, bool& fParentIsList,
    const SettingsNotificationManager* poAudience)
{
    fParentIsList = oParentList.GetAttributeValueType() == AVTE_LISTOFVALUES;
    if (!fParentSpecified ||
        oParent.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE ||
        KnownFeatureEntry(oParent.GetSetting()) == nullptr ||
        !FeatureId(oParent.GetSetting().GetFeatureEnum()).IsContextParentFeature())
        return;
    std::unique_ptr<SettingIdWithContext> poBase = oParent.Clone();
    poBase->EnsureParentListOfValuesHaveItemIds();
    if (!IsFeatureSupported(*poBase))
        return;
    const SharedPtr<SharedFeatureIdIndexedSets> poSets = GetSupportedFeatureSets(*poBase);
    const std::unique_ptr<SettingIdWithContext> poList = poBase->Clone();

    SetOfSettingIds oWork;
    if (fParentIsList)
    {
        poBase->PushListOfValuesItemId(ListOfValuesItemId(0));
        oWork.InsertSetting(*poBase);
    }
    // The first element of each path is the base's (which the items of a
    // list keep), or the feature itself below the root.
    const SettingIdWithContext::LevelValues& vuiBase =
        poBase->GetSettingIdWithContextVectorChecksum();
    if (poSets.Get() != nullptr)
    {
        for (std::size_t u = 0; u < poSets->GetNumSharedFeatureIdSets(); ++u)
        {
            // Each path is built once, sharing the set's feature id, and
            // filed as it is (a path the set holds already is dropped).
            for (const SharedAttributeIdPtr& poId : poSets->GetSharedFeatureIdSetRef(u).GetSet())
            {
                // The path ends with the feature, also per item of a list.
                const std::uint32_t uiLast = poId->GetValueForChecksum();
                if (poAudience != nullptr &&
                    !poAudience->CouldPathBeHeard(
                        s_oValueChanged, vuiBase.empty() ? uiLast : vuiBase.front(), uiLast))
                    continue;
                auto poPath = std::make_unique<FeatureIdWithContext>(*poBase);
                poPath->PushSharedSetting(poId);
                if (PassesEverything(oFilter) ||
                    oFilter.IsIncluded(*poPath, IsNotAParent(static_cast<const FeatureId&>(*poId))))
                    oWork.InsertSetting(SharedSettingIdWithContextPtr(poPath.release()));
            }
        }
    }
    if (!fParentIsList)
    {
        oOut.InsertSettings(oWork);
        return;
    }
    for (std::uint32_t k = 0; k < oParentList.GetNumberOfAttributes(); ++k)
        oOut.InsertSettings(k == 0 ? oWork : WithItemIndex(oWork, *poList, k));
}
