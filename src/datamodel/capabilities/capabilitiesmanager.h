// CapabilitiesManager: what the printer and the driver allow for every setting
// path of the data model, kept as attributes of a private capabilities store
// and resolved through the context of the asked path.
#pragma once

#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/listofvaluessettingsreference.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/settings/capabilitieshelper.h"
#include "datamodel/settings/contextfeatureexpansion.h"
#include "datamodel/settings/ilistoffeaturesnotifier.h"
#include "utilities/utilitiesdll/genericcache.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class AttributeBytesListTranslator;
class AttributeFilter;
class CapabilitiesHelper;
class CapabilityIdWithContext;
class EventObserverManager;
class FeatureChangeObserverManager;
class FeatureServices;
class IStateInfoManager;
class IStatusFeatureManager;
class MediaHandler;
class SetOfSettingIds;
class Settings;
class SettingsNotificationManager;
class SupportedFeatureNotificationManager;

/// The key of the is-supported cache and the other kept answers: the level
/// values of a path, copied into the entry, or (for look-ups) read from the
/// caller's path, compared by value. An entry keeps no path of its own.
struct IsSupportedCacheKey
{
    /// The asked path, for a look-up; null in a stored key.
    const SettingIdWithContext* poPath;
    /// A stored key's copy of the path's level values, which are all that
    /// paths are compared by (`SettingIdWithContext::IsEqual`).
    SettingIdWithContext::LevelValues vuiStored;
    std::uint32_t uiChecksum;

    explicit IsSupportedCacheKey(const SettingIdWithContext& oPath)
        : poPath(&oPath), uiChecksum(oPath.GetSettingIdWithContextChecksum())
    {
    }
    /// Keeps the path's level values and checksum, not the path.
    static IsSupportedCacheKey MakeStored(const SettingIdWithContext& oPath);
    const SettingIdWithContext::LevelValues& GetLevelValues() const
    {
        return poPath != nullptr ? poPath->GetSettingIdWithContextVectorChecksum() : vuiStored;
    }
    bool operator==(const IsSupportedCacheKey& oOther) const
    {
        return uiChecksum == oOther.uiChecksum && GetLevelValues() == oOther.GetLevelValues();
    }
};
struct IsSupportedCacheKeyHash
{
    std::size_t operator()(const IsSupportedCacheKey& oKey) const { return oKey.uiChecksum; }
};
using IsSupportedCache =
    GenericCache<IsSupportedCacheKey, bool,
                 std::unordered_map<IsSupportedCacheKey, std::pair<bool, CacheEntryStatsType>,
                                    IsSupportedCacheKeyHash>>;

/// One answer of `CapabilitiesManager::GetOptionsReference`: the view of the
/// supported values (into the capabilities store) and whether they were found.
struct OptionsCacheEntry
{
    ListOfValuesSettingsReference oValues;
    bool fFound;
};

/// One answer of `CapabilitiesManager::GetOptionsReference` for a path of
/// one element, as a slot of the manager's open-addressed table: the
/// element's checksum value (the key), whether the values were found, the
/// view's list and flag, and the list's value ids, 64 bytes in all.
struct TopLevelOptionsEntry
{
    std::uint32_t uiKey;
    bool fUsed;
    bool fFound;
    bool fFlag;
    std::uint8_t uCount;         ///< the value ids in `aeValues`
    const ListOfValues* poList;  ///< into the capabilities store; null: an empty view
    DataModelIds::tagValueEnum aeValues[ListOfValuesSettingsReference::MAX_CARRIED_VALUES];
};
static_assert(sizeof(TopLevelOptionsEntry) == 64, "a kept top-level answer fills one cache line");

/// One answer of `CapabilitiesManager::GetIntegerRange` for a top-level
/// feature; the bounds hold only when it was found.
struct IntegerRangeCacheEntry
{
    DataModelIds::tagFeatureEnum eFeature;
    bool fFound;
    int iMin;
    int iMax;
};

/// The top-level features whose integer range the capabilities store holds
/// at their own path, sorted, as read from the store's root at one time.
struct TopLevelIntegerRanges
{
    bool fRead = false;
    /// A wildcard capability id at the root: no feature is known to lack one.
    bool fWildcard = false;
    std::vector<DataModelIds::tagFeatureEnum> veFeatures;
};

/// A collection's supported-features or required-features list as
/// `CapabilitiesManager::IsFeatureInListOfFeaturesCapability` reads it: its
/// features and whether the list is present at all.
struct ListOfFeaturesCacheEntry
{
    SharedFeatureIdIndexedSets oFeatures;
    bool fPresent;
    /// A supported list found in another context: each use of the kept
    /// entry counts as that read again.
    bool fInherited = false;
};

/// The required members of one collection as the manager keeps them: the
/// answer of `CapabilitiesManager::GetRequiredFeaturesOfCollection` and, for
/// each of its features that is not a status feature, in the answer's order,
/// what marking the member reads of its dictionary entry. A feature's status
/// flag and syntaxes never change once it is made, so they are read once for
/// as long as the answer is kept.
struct RequiredMembersOfCollection
{
    struct Member
    {
        const FeatureId* poFeature;  ///< held by `poFeatures`
        /// Unique syntax list of values, syntax not list of attributes.
        bool fPlainList;
        /// Unique syntax not list of values, syntax list of attributes.
        bool fCollection;
    };
    SharedPtr<std::vector<SharedPtr<FeatureId>>> poFeatures;
    std::vector<Member> voMembers;  ///< status features left out
    /// Whether making the answer read a supported list found in another
    /// context: each use of the kept answer counts as that read again.
    bool fReadsInheritedList = false;
};

/// Where the capabilities store holds the lists of features that a
/// collection inherits through its contexts (required, user-definable), as
/// read from the whole store at one time: the feature of each collection
/// that holds such a list, sorted, "vdrv-job" for the job's own list.
struct ListOfFeaturesHolders
{
    bool fRead = false;
    std::vector<DataModelIds::tagFeatureEnum> veRequired;
    std::vector<DataModelIds::tagFeatureEnum> veUserDefinable;
};

/// The capabilities of one data model. Every capability is an attribute of a
/// private store of instance 23004, addressed by the feature's path with the
/// leaf replaced by a `CapabilityId` of the capability's type; the
/// required-features and user-definable lists of a collection sit below the
/// collection, under a `CapabilityId` of "vdrv-job" of that type. A
/// capability looked up for a path in context falls back to the same
/// capability under fewer or other context features. Status features have no
/// capabilities of their own; their support and values come from the status
/// manager of the data model. The job itself is always supported and
/// required; every other feature, a top-level one included, is supported
/// when the supported-features list of its collection (the job's for a
/// top-level feature) holds it and the collection is supported. Capability
/// types that a feature's dictionary entry does not have are neither written
/// nor read.
///
/// The supported values of every path asked, the integer range of every
/// top-level feature asked (and which top-level features have one), the
/// collections that hold required and user-definable lists, and the
/// supported-features and
/// required-features lists, the required members and the sorted supported
/// feature numbers of every collection asked, are resolved once (the support walk and the context
/// fallback) and kept until the capabilities change: every change the manager makes or is told of
/// (its adders, removers, links and copies, run-time features, the store's list-of-features
/// notifications, a copy-back, support changes), and every hand-out of the
/// store through `GetCapabilitiesStore`, drops them. A caller that keeps the
/// store from that call and writes it later must take it again first.
///
/// Owned by the data model and used on its thread; the store is made on
/// first use. Throws nothing of its own: unsupported features, status
/// features and missing capabilities answer absent (false, empty).
class QDENGINE_API CapabilitiesManager final : public ICapabilitiesIntegrator,
                                               public FeaturePolicies,
                                               public IListOfFeaturesNotifier,
                                               public IObserver,
                                               public ISupportedFeatureSetsProvider
{
public:
    CapabilitiesManager(FeatureServices& oFeatureServices, DataModelIds::DataModelModeEnum eMode,
                        bool fReadOnlyModel, FeatureChangeObserverManager& oFeatureChangeManager,
                        EventObserverManager& oEventManager);
    CapabilitiesManager(const CapabilitiesManager&) = delete;
    CapabilitiesManager& operator=(const CapabilitiesManager&) = delete;
    ~CapabilitiesManager() override;

    // ICapabilitiesIntegrator: reading.
    SharedPtr<SharedFeatureIdIndexedSets> GetSupportedFeatureSets(
        const SettingIdWithContext& oCollection, bool fAddStatusFeatures) const override;
    ListOfFeaturesSettingsReference GetListOfFeaturesSupportingUserDefinedValuesCapability(
        const SettingIdWithContext& oCollection) const override;
    bool GetIntegerRange(const SettingIdWithContext& oPath, int& iMin, int& iMax) const override;
    bool GetDimensionRange(const SettingIdWithContext& oPath, Dimension& oMin,
                           Dimension& oMax) const override;
    void GetPageSizes(const SettingIdWithContext& oPath,
                      std::vector<PageSize>& voPageSizes) const override;
    bool GetResolutions(const SettingIdWithContext& oPath,
                        std::vector<Resolution>& voResolutions) const override;
    bool GetListOfRanges(const SettingIdWithContext& oPath,
                         std::vector<RangeOfInteger>& voRanges) const override;
    bool GetOptions(const SettingIdWithContext& oPath,
                    std::vector<ValueId>& voValues) const override;
    ListOfValuesSettingsReference GetOptionsReference(const SettingIdWithContext& oPath,
                                                      bool* pfFound) const override;
    CVString GetSupportedCharacters(const SettingIdWithContext& oPath,
                                    bool* pfFound) const override;
    bool GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(
        const SettingIdWithContext& oPath, bool* pfFound) const override;
    /// Always empty (the list of "vdrv-job" is read and every element removed).
    void GetSupportedRootFeatures(std::vector<FeatureId>& voFeatures) const override;
    void GetAllSupportedContextsForFeature(
        const FeatureId& oFeature, std::vector<FeatureIdWithContext>& voPaths) const override;
    bool IsRequired(const SettingIdWithContext& oPath) const override;
    bool IsUserDefinableInParent(const SettingIdWithContext& oParent, const FeatureId& oFeature,
                                 bool fFlag) const override;
    bool IsUserDefinable(const SettingIdWithContext& oPath, bool fFlag) const override;

    // ICapabilitiesIntegrator: adding.
    void AddListOfFeaturesSupportedCapability(const SettingIdWithContext& oCollection,
                                              const FeatureId& oFeature, bool fMerge) override;
    bool AddListOfFeaturesSupportedCapability(const SettingIdWithContext& oCollection,
                                              const FeatureIdList& oFeatures, bool fMerge) override;
    void AddListOfFeaturesRequiredCapability(const SettingIdWithContext& oCollection,
                                             const FeatureId& oFeature, bool fMerge) override;
    void AddListOfFeaturesRequiredCapability(const SettingIdWithContext& oCollection,
                                             const FeatureIdList& oFeatures, bool fMerge) override;
    void AddListOfFeaturesSupportingUserDefinedValuesCapability(
        const SettingIdWithContext& oCollection, const FeatureId& oFeature, bool fMerge) override;
    void AddListOfFeaturesSupportingUserDefinedValuesCapability(
        const SettingIdWithContext& oCollection, const FeatureIdList& oFeatures,
        bool fMerge) override;
    void AddIntegerRangeCapability(const SettingIdWithContext& oPath, int iMin, int iMax) override;
    void AddDimensionRangeCapability(const SettingIdWithContext& oPath, const Dimension& oMin,
                                     const Dimension& oMax) override;
    void AddResolutionsCapability(const SettingIdWithContext& oPath,
                                  const std::vector<Resolution>& voResolutions,
                                  bool fMerge) override;
    void AddListOfRangesCapability(const SettingIdWithContext& oPath,
                                   const std::vector<RangeOfInteger>& voRanges,
                                   bool fMerge) override;
    void AddOptionsCapability(const SettingIdWithContext& oPath,
                              const std::vector<ValueId>& voValues, bool fMerge) override;
    void AddSupportedCharactersCapability(const SettingIdWithContext& oPath,
                                          const CVString& sCharacters) override;
    void AddIsSupportedCapability(const SettingIdWithContext& oPath, bool fSupported) override;

    // ICapabilitiesIntegrator: removing.
    void RemoveOptionsCapability(const SettingIdWithContext& oPath,
                                 const std::vector<ValueId>& voValues) override;
    void RemoveResolutionsCapability(const SettingIdWithContext& oPath,
                                     const std::vector<Resolution>& voResolutions) override;
    void RemoveListOfRangesCapability(const SettingIdWithContext& oPath,
                                      const std::vector<RangeOfInteger>& voRanges) override;
    void RemoveFeatureCapability(const SettingIdWithContext& oPath) override;

    // ICapabilitiesIntegrator: links and copies.
    void LinkCapabilities(const FeatureIdWithContext& oTarget,
                          const FeatureIdWithContext& oSource) override;
    void UnlinkCapabilities(const FeatureIdWithContext& oTarget) override;
    bool GetLinkSource(const SettingIdWithContext& oTarget,
                       FeatureIdWithContext& oSource) const override;
    void CopyListOfAttributesCapabilities(const SettingIdWithContext& oFrom,
                                          const SettingIdWithContext& oTo) override;
    void CopyOptionCapabilities(const SettingIdWithContext& oFrom,
                                const SettingIdWithContext& oTo) override;
    void CopyRangeOfIntegerCapabilities(const SettingIdWithContext& oFrom,
                                        const SettingIdWithContext& oTo) override;
    void CopyRangeOfDimensionCapabilities(const SettingIdWithContext& oFrom,
                                          const SettingIdWithContext& oTo) override;
    void CopySupportedCharactersCapabilities(const SettingIdWithContext& oFrom,
                                             const SettingIdWithContext& oTo) override;
    void CopyIsSupportedCapabilities(const SettingIdWithContext& oFrom,
                                     const SettingIdWithContext& oTo) override;

    // ICapabilitiesIntegrator: run-time features and values.
    FeatureId CreateDeviceFeature(const CVString& sName, AttributeValueEnum eSyntax,
                                  CpssSyntax oCpssSyntax, DataModelIds::DataModelModeEnum eMode,
                                  bool fAddToRoot) override;
    void CreateIntegerStateFeatures(const std::vector<IntegerStateFeatureRequest>& voFeatures,
                                    DataModelIds::DataModelModeEnum eMode,
                                    bool fAddToRoot) override;
    FeatureId CreateIntegerStateFeature(const CVString& sName,
                                        DataModelIds::tagFeatureEnum eFeature,
                                        DataModelIds::DataModelModeEnum eMode,
                                        bool fAddToRoot) override;
    FeatureId CreateFeature(const CVString& sName, DataModelIds::tagFeatureEnum eFeature,
                            AttributeValueEnum eSyntax, DataModelIds::DataModelModeEnum eMode,
                            DataModelIds::RequiredPolicyEnum eRequired,
                            DataModelIds::ImmutablePolicyEnum eImmutable,
                            DataModelIds::CodeDrivenFlagEnum eCodeDriven,
                            DataModelIds::DevmodeParticipationEnum eDevmode,
                            DataModelIds::SavedSettingsParticipationEnum eSavedSettings,
                            DataModelIds::DefaultSettingsParticipationEnum eDefaultSettings,
                            DataModelIds::DriverDefaultsParticipationEnum eDriverDefaults,
                            DataModelIds::StockListParticipateEnum eStockList,
                            DataModelIds::CapabilitiesValidationPolicyEnum eCapabilitiesValidation,
                            DataModelIds::ParentTypeEnum eParentType,
                            DataModelIds::XxxDefaultFlagEnum eDefaultName,
                            const FeatureIdList& oFeaturesWithSameValues, CpssSyntax oCpssSyntax,
                            const CVString* psSecondName) override;
    ValueId GetOrCreateValue(const FeatureId& oFeature, const CVString& sName,
                             DataModelIds::tagValueEnum eValue,
                             const CVString* psDisplayName) override;
    ValueId GetValueIdForStringValue(const FeatureId& oFeature, const CVString& sName,
                                     const CVString& sDisplayName) override;
    ValueId GetValueIdForStringValue(const FeatureId& oFeature, const CVString& sName) override;
    void ChangeAssociatedDisplayString(const ValueId& oValue, const CVString& sDisplay) override;
    ListOfFeaturesSettingsReference GetListOfFeaturesRequiredCapability(
        const SettingIdWithContext& oCollection) const override;
    bool IsFeatureSupportedInParent(const SettingIdWithContext& oParent, const FeatureId& oFeature,
                                    bool fUseCache, bool fFlag) const override;
    bool IsFeatureSupported(const SettingIdWithContext& oPath, bool fUseCache,
                            bool fFlag) const override;

    // FeaturePolicies: the questions that consider capabilities.
    bool IsRequired(const SettingIdWithContext& oPath, bool fFlag) const override;
    bool IsReadOnly(const SettingIdWithContext& oPath, bool fFlag) const override;
    bool IsExportVpifCapable(const SettingIdWithContext& oPath) const override;
    bool IsImportVpifCapable(const SettingIdWithContext& oPath) const override;
    /// Whether the feature is printed into the job ticket: its policy allows
    /// it and the supported features of its context extended by
    /// "vdrv-print-vpif" list it (absent counts as listed).
    bool IsPrintedVpifCapable(const SettingIdWithContext& oPath) const override;

    // IListOfFeaturesNotifier: called by the capabilities store.
    void ListOfFeaturesChanged(const SettingIdWithContext& oPath, const SharedFeatureIdSet& oAdded,
                               const SharedFeatureIdSet& oRemoved, bool fFlag) override;
    void AddImportedListOfFeaturesChanges(
        const SettingIdWithContext& oPath, const SharedFeatureIdSet& oImported,
        const SharedFeatureIdSet& oRemoved,
        const std::vector<std::pair<DataModelIds::FeatureChangeEnum, SetOfSettingIds*>>& voSets)
        override;
    /// Drops the support and option answers (`ClearIsSupportedCache`).
    void Reset() override { ClearIsSupportedCache(); }

    // ISupportedFeatureSetsProvider: for the copy-back of required and
    // user-definable lists.
    SharedFeatureIdIndexedSets GetSupportedFeatureSets(
        const SettingIdWithContext& oSettingId) override;

    // IObserver: linked sources changed.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The change sets of one list-of-features change, by change kind.
    using ChangeMap = std::map<DataModelIds::FeatureChangeEnum, SharedPtr<SetOfSettingIds>>;

    // The list-of-features notifications.
    /// Support may have changed: drops the is-supported and options caches.
    void ClearIsSupportedCache() const;
    /// Fills `oChanges` with the paths that the change of the list at
    /// `oCapability` affects; tells the supported-feature notification manager
    /// when `fFlag` is false. With `poReportTo`, a kind whose report through
    /// it could reach no observer now is left out: its entry is null and
    /// its paths are not built.
    void OnListOfFeaturesChanged(const SettingIdWithContext& oCapability,
                                 const SharedFeatureIdSet& oAdded,
                                 const SharedFeatureIdSet& oRemoved, ChangeMap& oChanges,
                                 bool fFlag,
                                 const SettingsNotificationManager* poReportTo = nullptr);
    /// `OnListOfFeaturesChanged` into a fresh map, every pair of which is
    /// reported to the store's notification manager.
    void ReportListOfFeaturesChanges(const SettingIdWithContext& oCapability,
                                     const SharedFeatureIdSet& oAdded,
                                     const SharedFeatureIdSet& oRemoved, bool fFlag);

    // Operations of the manager's own.
    /// The supported-features list (24004) of a collection.
    ListOfFeaturesSettingsReference GetSupportedFeaturesReference(
        const SettingIdWithContext& oCollection, int* piState, bool fAddStatusFeatures,
        bool fUseContext, bool fForceCopyBack) const;
    /// The features the collection requires: policy 21 always, 22 never,
    /// otherwise when its required-features list holds them. The answer is
    /// kept until the capabilities change and shared with later callers:
    /// read it, never change it.
    SharedPtr<std::vector<SharedPtr<FeatureId>>> GetRequiredFeaturesOfCollection(
        const SettingIdWithContext& oCollection) const;
    /// The same answer, with the kept marking facts of its members through
    /// `poMembers` (the required-feature handler reads both at once).
    SharedPtr<std::vector<SharedPtr<FeatureId>>> GetRequiredFeaturesOfCollection(
        const SettingIdWithContext& oCollection,
        SharedPtr<RequiredMembersOfCollection>& poMembers) const;
    /// That answer with each non-status member's marking facts; kept and
    /// shared with it.
    SharedPtr<RequiredMembersOfCollection> GetRequiredMembersOfCollection(
        const SettingIdWithContext& oCollection) const;
    /// The feature numbers of the collection's supported sets (those of
    /// `GetSupportedFeatureSets(oCollection, false)`), sorted, a feature of two
    /// sets twice. Kept and shared like `GetRequiredFeaturesOfCollection`.
    SharedPtr<std::vector<DataModelIds::tagFeatureEnum>> GetSortedSupportedFeatureEnums(
        const SettingIdWithContext& oCollection) const;
    /// The common look-up of the three lists of features (24004, 24007, 24008).
    ListOfFeaturesSettingsReference GetListOfFeaturesCapability(
        const SettingIdWithContext& oPath, DataModelIds::CapabilityTypeEnum eType, int& iState,
        bool& fFoundInContext, bool& fCopiedBack, bool fAddStatusFeatures, bool fUseContext,
        bool fForceCopyBack) const;
    bool IsFeatureInListOfFeaturesCapability(const SettingIdWithContext& oParent,
                                             DataModelIds::CapabilityTypeEnum eType,
                                             const FeatureId& oFeature, bool fUseContext,
                                             bool fAbsentMeansYes) const;
    /// The capability path of a list of features; null for other types.
    static std::unique_ptr<CapabilityIdWithContext> MakeListOfFeaturesCapabilityId(
        const SettingIdWithContext& oPath, DataModelIds::CapabilityTypeEnum eType);
    /// The collection whose contexts a look-up of `oCapability` walks when
    /// the capability is absent at its own path; the job when it has none.
    static FeatureIdWithContext CollectionOfCapability(const CapabilityIdWithContext& oCapability);
    /// Whether a look-up of the value capability `oCapability` answers
    /// absent whatever the feature's support: nothing is stored at its path
    /// and its collection, the job, has no more general context to look in.
    /// The support test that a resolution starts with is then not needed.
    bool IsAbsentWithoutContexts(const CapabilityIdWithContext& oCapability) const;
    /// Finds the capability at `oCapability` or, when it is absent there, in
    /// the more general contexts of `oPath`: 1 specified, 2 unspecified, 3 absent.
    int ResolveCapability(const SettingIdWithContext& oPath, CapabilitiesHelper& oHelper,
                          const CapabilityIdWithContext& oCapability, bool& fFoundInContext,
                          bool& fCopiedBack, bool fForceCopyBack) const;
    /// Copies the capabilities of `oSource` to `oTarget` (or to every
    /// supported context that a wildcarded target stands for).
    void CopyLinkedCapabilities(const FeatureIdWithContext& oTarget,
                                const FeatureIdWithContext& oSource);
    /// The store, for a caller that may change it: the cached option
    /// answers are dropped.
    Settings& GetCapabilitiesStore() const;
    /// Every look-up stores a capability found in a context back under the asked path.
    void SetCopyBack(bool fCopyBack)
    {
        DropOptionsCache();
        m_fCopyBack = fCopyBack;
    }
    bool IsCopyBack() const { return m_fCopyBack; }
    void SetSupportedFeatureNotificationManager(SupportedFeatureNotificationManager* po)
    {
        m_poSupportedFeatureNotificationManager = po;
    }
    /// A new attribute-bytes translator over the capabilities store.
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
        std::unique_ptr<AttributeFilter> poFilter);

    // The names under which the constraint engine asks.
    bool IsFeatureRequired(const SettingIdWithContext& oPath, bool fFlag) const
    {
        return IsRequired(oPath, fFlag);
    }
    bool SupportsUserDefinedValues(const SettingIdWithContext& oPath, bool fFlag) const
    {
        return IsUserDefinable(oPath, fFlag);
    }
    /// The capabilities leave the feature one value, or it is a status,
    /// code-driven or immutable feature, or one of another mode.
    bool IsFeatureValueFixed(const SettingIdWithContext& oPath, bool fFlag) const;
    void GetSupportedValues(ListOfValuesSettingsReference& oValues,
                            const SettingIdWithContext& oPath, bool* pfFound) const
    {
        oValues = GetOptionsReference(oPath, pfFound);
    }
    void AddRequiredFeature(const SettingIdWithContext& oCollection, const FeatureId& oFeature,
                            bool fMerge)
    {
        AddListOfFeaturesRequiredCapability(oCollection, oFeature, fMerge);
    }

    // The parts of the data model the manager asks; each may stay null.
    /// Where `GetPageSizes` takes the page size of each option (not owned).
    void SetMediaHandler(MediaHandler* po) { m_poMediaHandler = po; }
    /// The observed values of status features; without one, status features
    /// are unsupported and have no values.
    void SetStatusFeatureManager(IStatusFeatureManager* po)
    {
        DropOptionsCache();
        m_poStatusFeatures = po;
    }
    IStatusFeatureManager* GetStatusFeatureManager() const { return m_poStatusFeatures; }
    /// The record that the settings validator's status exemption reads: the
    /// flag says whether status features are live (a status feature manager
    /// is set, which population does once the current settings exist), the
    /// set number which default set the data model's integration writes
    /// (the standard set until the integration ends, then the active set).
    bool AreStatusFeaturesLive() const { return m_poStatusFeatures != nullptr; }
    std::int32_t GetCurrentDefaultSet() const { return m_iCurrentDefaultSet; }
    void SetCurrentDefaultSet(std::int32_t iSet) { m_iCurrentDefaultSet = iSet; }
    /// The constraint engine's state-info manager, handed to the capability
    /// views; without one the views show everything enabled.
    void SetStateInfoManager(const IStateInfoManager* po) { m_poStateInfo = po; }
    const IStateInfoManager* GetStateInfoManagerPtr() const { return m_poStateInfo; }

    /// The number of entries in the is-supported cache.
    std::size_t GetIsSupportedCacheSize() const { return m_oIsSupportedCache.GetNumberOfEntries(); }
    /// The number of cached answers of `GetOptionsReference`.
    std::size_t GetOptionsCacheSize() const
    {
        return m_oOptionsCache.size() + m_uTopLevelOptionsCount;
    }
    /// The number of kept answers of `GetRequiredFeaturesOfCollection` and
    /// `GetSortedSupportedFeatureEnums`.
    std::size_t GetCollectionAnswersCacheSize() const
    {
        return m_oRequiredMembersCache.size() + m_oSupportedEnumsCache.size();
    }
    /// The number of kept integer ranges of top-level features.
    std::size_t GetIntegerRangeCacheSize() const { return m_voIntegerRangeCache.size(); }
    /// The number of kept supported-features and required-features lists.
    std::size_t GetListsOfFeaturesCacheSize() const
    {
        return m_oSupportedFeaturesCache.size() + m_oRequiredFeaturesCache.size();
    }

private:
    /// The collection's supported sets as `GetSupportedFeatureSets(oCollection,
    /// false)` reads them, kept until the capabilities change (never when a
    /// look-up copies back, nor for a status collection); `fKeepable` tells
    /// whether an answer made of them may be kept without counting each use
    /// as a read of a list found in another context (false when the sets
    /// were found in another context, whose read may empty the is-supported
    /// cache, kept or not).
    SharedFeatureIdIndexedSets ReadSupportedSetsOfCollection(
        const SettingIdWithContext& oCollection, bool& fKeepable) const;
    /// Whether the capabilities leave a required feature one choice.
    bool HasOneChoice(const SettingIdWithContext& oPath, bool fFlag) const;
    /// The id to edit: the link source when `oPath` is the target of a link.
    std::unique_ptr<SettingIdWithContext> GetEditPath(const SettingIdWithContext& oPath) const;
    bool IsStatus(const SettingIdWithContext& oPath) const;
    /// Whether the store may hold an integer range at the top-level path of
    /// `eFeature`; false only when it holds none there.
    bool MayHoldTopLevelIntegerRange(DataModelIds::tagFeatureEnum eFeature) const;
    void NotifyObservers() const;
    /// The store for reading; whoever writes through it drops the options cache.
    Settings& ReadStore() const;
    /// Forgets every cached answer of `GetOptionsReference` and every kept
    /// list of features.
    void DropOptionsCache() const;
    /// Empties the is-supported cache only.
    void ClearSupportAnswers() const;
    /// A supported list found in another context was read (or a kept answer
    /// made of one was used): the is-supported cache is emptied when the
    /// capabilities may have changed since it was last emptied, so that no
    /// answer made before such a change outlives the read.
    void OnInheritedSupportedListRead() const;
    /// The kept answer of `GetOptionsReference` for the one-element path
    /// whose element has the checksum value `uiKey`, or null.
    const TopLevelOptionsEntry* FindTopLevelOptions(std::uint32_t uiKey) const;
    /// Keeps `oValues` as the answer for that path when the view shows a list
    /// of the store (or none) of at most `MAX_CARRIED_VALUES` value ids; null
    /// when it does not fit.
    const TopLevelOptionsEntry* KeepTopLevelOptions(std::uint32_t uiKey,
                                                    const ListOfValuesSettingsReference& oValues,
                                                    bool fFound) const;
    /// The required list of a collection through its contexts (its sets, and
    /// whether it is present), kept as the membership questions of
    /// `IsFeatureInListOfFeaturesCapability` keep it, so that one resolution
    /// serves them and the required members; `oUnkept` holds an answer that
    /// is not kept.
    const ListOfFeaturesCacheEntry& RequiredListOfCollection(
        const SettingIdWithContext& oCollection, ListOfFeaturesCacheEntry& oUnkept) const;
    /// Whether a look-up of the list of `eType` (required or user-definable)
    /// for `oCollection`, at its own path or in any of its contexts, may find
    /// one; false only when the store holds none that the look-up could
    /// reach. Every candidate of the context walk ends in the collection's
    /// own feature unless that feature is a context parent, whose walk ends
    /// on the job. True for every other type, and while look-ups copy back.
    bool MayHoldListOfFeatures(const SettingIdWithContext& oCollection,
                               DataModelIds::CapabilityTypeEnum eType) const;

    FeatureServices& m_oFeatureServices;
    FeatureChangeObserverManager& m_oFeatureChangeManager;
    EventObserverManager& m_oEventManager;
    mutable std::unique_ptr<Settings> m_poCapabilitiesStore;  ///< made on first use
    bool m_fReadOnlyModel;
    /// Source path -> target path, several targets per source.
    std::multimap<SharedSettingIdWithContextPtr, SharedSettingIdWithContextPtr> m_oLinks;
    SupportedFeatureNotificationManager* m_poSupportedFeatureNotificationManager = nullptr;
    mutable IsSupportedCache m_oIsSupportedCache{CVString(u"<IsSupported>")};
    /// The answers of `GetOptionsReference` by asked path (see the class).
    mutable std::unordered_map<IsSupportedCacheKey, OptionsCacheEntry, IsSupportedCacheKeyHash>
        m_oOptionsCache;
    /// The answers of `GetOptionsReference` for paths of one element (the
    /// top-level features) that fit a slot, open-addressed by the element's
    /// checksum value with linear probing: one cache line an answer, so that
    /// the check of every option stays in the cache as the printer grows.
    /// Empty, or a power of two in size and at most three quarters full.
    mutable std::vector<TopLevelOptionsEntry> m_voTopLevelOptions;
    mutable std::size_t m_uTopLevelOptionsCount = 0;
    /// The supported-features and required-features lists by collection
    /// (see the class).
    using ListsOfFeaturesCache =
        std::unordered_map<IsSupportedCacheKey, ListOfFeaturesCacheEntry, IsSupportedCacheKeyHash>;
    mutable ListsOfFeaturesCache m_oSupportedFeaturesCache;
    mutable ListsOfFeaturesCache m_oRequiredFeaturesCache;
    /// The answers of `GetRequiredFeaturesOfCollection` by collection (see the class).
    mutable std::unordered_map<IsSupportedCacheKey, SharedPtr<RequiredMembersOfCollection>,
                               IsSupportedCacheKeyHash>
        m_oRequiredMembersCache;
    /// The supported sets of a collection as `ReadSupportedSetsOfCollection`
    /// reads them, and whether they were found in another context.
    struct SupportedSetsCacheEntry
    {
        SharedFeatureIdIndexedSets oSets;
        bool fReadsInheritedList;
    };
    mutable std::unordered_map<IsSupportedCacheKey, SupportedSetsCacheEntry,
                               IsSupportedCacheKeyHash>
        m_oSupportedSetsCache;
    /// Counts the reads of supported lists found in another context, so that
    /// a kept answer knows whether making it read one.
    mutable std::uint64_t m_uInheritedSupportedReads = 0;
    /// Counts `DropOptionsCache`: every change of the capabilities the
    /// manager makes or is told of, and every hand-out of the store.
    mutable std::uint64_t m_uCapabilityChanges = 0;
    /// `m_uCapabilityChanges` when the is-supported cache was last emptied.
    mutable std::uint64_t m_uChangesAtSupportAnswersClear = 0;
    /// The answers of `GetSortedSupportedFeatureEnums` by collection.
    mutable std::unordered_map<IsSupportedCacheKey,
                               SharedPtr<std::vector<DataModelIds::tagFeatureEnum>>,
                               IsSupportedCacheKeyHash>
        m_oSupportedEnumsCache;
    /// The answers of `GetIntegerRange` for top-level features, sorted by
    /// feature number (see the class): the current settings' validation
    /// reads what the defaults' found.
    mutable std::vector<IntegerRangeCacheEntry> m_voIntegerRangeCache;
    /// Read once until the capabilities change (see the class), so that a
    /// top-level feature with no range of its own is answered without a
    /// look-up in the store.
    mutable TopLevelIntegerRanges m_oTopLevelIntegerRanges;
    /// Read once until the capabilities change (see the class), so that a
    /// collection that no list of its kind can reach is answered without
    /// walking its contexts.
    mutable ListOfFeaturesHolders m_oListOfFeaturesHolders;
    /// The candidates of the context walks made, which depend on the paths
    /// and the vocabulary only (never dropped with the kept answers).
    mutable ContextFeatureExpansion::KeptWalks m_oKeptWalks;
    IsSupportedCache m_oIsReadOnlyCache{CVString(u"<IsReadOnly>")};  ///< never consulted
    IsSupportedCache m_oRequiredFeatureListCache{
        CVString(u"<RequiredFeatureList>")};  ///< never consulted
    bool m_fCopyBack = false;
    MediaHandler* m_poMediaHandler = nullptr;
    IStatusFeatureManager* m_poStatusFeatures = nullptr;
    const IStateInfoManager* m_poStateInfo = nullptr;
    std::int32_t m_iCurrentDefaultSet = 1;  ///< `DEFAULT_SETTINGS_STANDARD`
};
