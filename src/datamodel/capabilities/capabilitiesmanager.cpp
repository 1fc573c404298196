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

// Starts as a look-up key to take over the checksum, then copies the level values and clears the
// path. With a null path GetLevelValues reads the copy; a kept pointer would refer to the caller's
// path, which may be gone by the next look-up.
IsSupportedCacheKey IsSupportedCacheKey::MakeStored(const SettingIdWithContext& oPath)
{
    IsSupportedCacheKey oKey(oPath);
    oKey.vuiStored = oPath.GetSettingIdWithContextVectorChecksum();
    oKey.poPath = nullptr;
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

// Defined here because the header only forward-declares Settings, and the owning pointer needs the
// complete type to delete the store.
CapabilitiesManager::~CapabilitiesManager() = default;

// ---------------------------------------------------------------------------
// The store and small helpers.

Settings& CapabilitiesManager::GetCapabilitiesStore() const
{
    // Whoever takes the store may change it.
    DropOptionsCache();
    return ReadStore();
}

// Does not drop the kept answers, unlike GetCapabilitiesStore, so look-ups can use it without
// losing what they have cached.
Settings& CapabilitiesManager::ReadStore() const
{
    if (!m_poCapabilitiesStore)
    {
        // The store reports list changes back to this manager through a non-const interface,
        // although a const look-up may be what creates it.
        auto* poSelf = const_cast<CapabilitiesManager*>(this);
        // Null when the services object does not implement the interface; the context is then made
        // without a filter creator.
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

// The caller owns the returned copy in both cases, so it stays valid even if the edit changes the
// links.
std::unique_ptr<SettingIdWithContext> CapabilitiesManager::GetEditPath(
    const SettingIdWithContext& oPath) const
{
    FeatureIdWithContext oSource;
    if (!m_oLinks.empty() && GetLinkSource(oPath, oSource))
        return oSource.Clone();
    return oPath.Clone();
}

// Leaves the is-supported cache alone; ClearIsSupportedCache is the call that empties both.
void CapabilitiesManager::DropOptionsCache() const
{
    // Counted even when nothing is kept, because OnInheritedSupportedListRead compares this number
    // to tell whether the support answers may predate a change.
    ++m_uCapabilityChanges;
    if (!m_oOptionsCache.empty())
        m_oOptionsCache.clear();
    // The table and its count are reset together, since GetOptionsCacheSize and this test rely on
    // the count alone.
    if (m_uTopLevelOptionsCount != 0)
    {
        m_voTopLevelOptions.clear();
        m_uTopLevelOptionsCount = 0;
    }
    if (!m_oSupportedFeaturesCache.empty())
        m_oSupportedFeaturesCache.clear();
    if (!m_oRequiredFeaturesCache.empty())
        m_oRequiredFeaturesCache.clear();
    if (!m_oRequiredMembersCache.empty())
        m_oRequiredMembersCache.clear();
    if (!m_oSupportedEnumsCache.empty())
        m_oSupportedEnumsCache.clear();
    if (!m_oSupportedSetsCache.empty())
        m_oSupportedSetsCache.clear();
    m_voIntegerRangeCache.clear();
    // Assigning a fresh object also resets fRead, so the next use has to read the store again.
    if (m_oTopLevelIntegerRanges.fRead)
        m_oTopLevelIntegerRanges = TopLevelIntegerRanges();
    if (m_oListOfFeaturesHolders.fRead)
        m_oListOfFeaturesHolders = ListOfFeaturesHolders();
}

void CapabilitiesManager::ClearIsSupportedCache() const
{
    // Has to come first: it raises the change count, which ClearSupportAnswers then records. In
    // the other order the two counts would differ and the next inherited read would empty the
    // cache again for nothing.
    DropOptionsCache();
    ClearSupportAnswers();
}

void CapabilitiesManager::ClearSupportAnswers() const
{
    // Recorded even when the cache is already empty, since an empty cache holds no answer older
    // than the change.
    m_uChangesAtSupportAnswersClear = m_uCapabilityChanges;
    if (m_oIsSupportedCache.GetNumberOfEntries() != 0)
        m_oIsSupportedCache = IsSupportedCache(CVString(u"<IsSupported>"));
}

void CapabilitiesManager::OnInheritedSupportedListRead() const
{
    ++m_uInheritedSupportedReads;
    // If the cache was last emptied at change 7 and the count is now 8, this read empties it and
    // records 8. Further reads then leave it alone until the next change.
    if (m_uCapabilityChanges != m_uChangesAtSupportAnswersClear)
        ClearSupportAnswers();
}

std::unique_ptr<CapabilityIdWithContext> CapabilitiesManager::MakeListOfFeaturesCapabilityId(
    const SettingIdWithContext& oPath, CapabilityTypeEnum eType)
{
    // The supported list is addressed by the collection's path and the type alone, while the other
    // two lists go through an additional CapabilityId of FEAT_JOB. Readers and writers have to
    // share this function, or they would address different attributes.
    switch (eType)
    {
        case DataModelIds::CAPTYPE_SUPPORTED_FEATURES:
            return std::make_unique<CapabilityIdWithContext>(AsFeaturePath(oPath), eType);
        case DataModelIds::CAPTYPE_REQUIRED_FEATURES:
        case DataModelIds::CAPTYPE_USER_DEFINABLE:
            return std::make_unique<CapabilityIdWithContext>(
                AsFeaturePath(oPath), CapabilityId(DataModelIds::FEAT_JOB, eType));
        // Other types give null, so a caller that passes a type it has not checked must test the
        // result.
        default:
            return nullptr;
    }
}
