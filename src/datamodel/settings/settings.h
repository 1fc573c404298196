// Settings: the store of the setting values of one settings instance, a tree
// of attributes under one root collection with typed access by setting path.
#pragma once

#include "constraintengine/contextset.h"
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluessettingsreference.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/attributes/sharedfeatureidsetmap.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/specialpages/pagerange.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/utctime.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class AttributeFilter;
class AttributeId;
class FeatureId;
class ListOfFeaturesSettingsReference;
class ListOfValues;
class SetOfSettingIds;
class SettingId;

/// The state a typed read answers with.
enum SettingStateEnum : std::int32_t
{
    SETTING_SPECIFIED = 1,  ///< exists, right kind, specified, and so is every collection above
    SETTING_UNSPECIFIED =
        2,               ///< exists and right kind, but it or a collection above is unspecified
    SETTING_ABSENT = 3,  ///< nothing there, or a value of another kind; outputs untouched
};

/// Orders shared values by `LessThan`.
struct AttributeValueSharedLess
{
    bool operator()(const SharedPtr<AttributeValue>& po1,
                    const SharedPtr<AttributeValue>& po2) const
    {
        return po1->LessThan(*po2);
    }
};
using SetOfSharedAttributeValues = std::set<SharedPtr<AttributeValue>, AttributeValueSharedLess>;

/// One settings instance's values. Reads never create anything and never
/// throw for a missing or mismatching value (state 3). Writes create missing
/// parents and list items on the way and report each change to the
/// context's notification manager; a write whose path cannot be made (the
/// creation switch off, a parent of another kind, a list item past the next
/// free index) throws `ExceptionFeatureNotFound` before it changes anything.
/// A value of the wrong kind for its setting, and an option value that does
/// not belong to the setting's feature, are ignored without a report.
///
/// Owned by its creator; not polymorphic; one thread at a time. References
/// into the tree (`ListOfValuesSettingsReference`,
/// `ListOfFeaturesSettingsReference`) stay valid while their setting exists.
class QDENGINE_API Settings
{
public:
    explicit Settings(const SettingsContext& oContext);
    /// Deep copy of the tree and the feature-list cache; no open scopes.
    Settings(const Settings& oOther);
    /// Imports every feature of the other store (reported like any write).
    Settings& operator=(const Settings& oOther);
    ~Settings();

    // Reading.
    bool IsSettingSpecified(const SettingIdWithContext& oId) const;
    std::uint32_t GetNumberOfListItems(const SettingIdWithContext& oId) const;
    /// A capability of the supported, required or user-definable features.
    static bool IsListOfFeaturesCapabilityId(const SettingIdWithContext& oId);
    /// The child path of every element of the list at `oId`; empty when
    /// there is no list there.
    ContextSet GetContextSetOfListItems(const SettingIdWithContext& oId) const;
    /// An owned clone of the id an option holds; null with state 3.
    std::unique_ptr<AttributeId> GetOptionAttributeId(const SettingIdWithContext& oId,
                                                      SettingStateEnum& eState) const;
    /// State 3 also when the option holds a feature.
    SettingStateEnum GetOptionValue(const SettingIdWithContext& oId, ValueId& oValue) const;
    SettingStateEnum GetIntegerValue(const SettingIdWithContext& oId, std::uint32_t& uValue) const;
    SettingStateEnum GetBooleanValue(const SettingIdWithContext& oId, bool& fValue) const;
    SettingStateEnum GetDimensionValue(const SettingIdWithContext& oId, Dimension& oValue) const;
    SettingStateEnum GetStringValue(const SettingIdWithContext& oId, CVString& sValue) const;
    SettingStateEnum GetDateTimeValue(const SettingIdWithContext& oId, UtcTime& oValue) const;
    SettingStateEnum GetRangeValue(const SettingIdWithContext& oId, std::int32_t& iLower,
                                   std::int32_t& iUpper) const;
    SettingStateEnum GetRangeOfDimensionValue(const SettingIdWithContext& oId, Dimension& oLower,
                                              Dimension& oUpper) const;
    SettingStateEnum GetResolutionValue(const SettingIdWithContext& oId, Resolution& oValue) const;
    /// A view of a list of options (or an empty list); an empty view otherwise.
    ListOfValuesSettingsReference GetListOfValuesReference(const SettingIdWithContext& oId,
                                                           SettingStateEnum& eState) const;
    SettingStateEnum GetListOfOptionValues(const SettingIdWithContext& oId,
                                           std::vector<ValueId>& voValues) const;
    ListOfFeaturesSettingsReference GetListOfFeaturesReference(const SettingIdWithContext& oId,
                                                               SettingStateEnum& eState);
    /// The vectors are cleared and filled in list order when the list is found.
    SettingStateEnum GetListOfStringValues(const SettingIdWithContext& oId,
                                           std::vector<CVString>& vsValues) const;
    SettingStateEnum GetListOfResolutionValues(const SettingIdWithContext& oId,
                                               std::vector<Resolution>& voValues) const;
    /// Each range with the smaller bound first.
    SettingStateEnum GetListOfIntegerRangesValue(const SettingIdWithContext& oId,
                                                 std::vector<RangeOfInteger>& voValues) const;
    /// The same as page ranges; a negative bound, which no page has, reads
    /// as page 0.
    SettingStateEnum GetListOfRangesValue(const SettingIdWithContext& oId,
                                          std::vector<PageRange>& voValues) const;
    /// `GetListOfOptionValues` and `GetListOfIntegerRangesValue` of a list
    /// already found, given with the state its path gives (null: none), for
    /// readers that walk the tree themselves.
    static SettingStateEnum ReadListOfOptionValues(const ListOfValues* poList,
                                                   SettingStateEnum eState,
                                                   std::vector<ValueId>& voValues);
    static SettingStateEnum ReadListOfIntegerRanges(const ListOfValues* poList,
                                                    SettingStateEnum eState,
                                                    std::vector<RangeOfInteger>& voValues);
    /// An owned copy; null when absent.
    std::unique_ptr<AttributeValue> CloneAttributeValue(const SettingIdWithContext& oId,
                                                        SettingStateEnum& eState) const;
    const ListOfAttributes& GetRootListOfAttributes() const;
    ListOfAttributes& GetRootListOfAttributes();
    /// The root attribute ("vdrv-job"); the data model hangs it below the
    /// transaction manager's root transactor so that changes are recorded.
    Attribute& GetRootAttribute() { return *m_poRoot; }
    const Attribute& GetRootAttribute() const { return *m_poRoot; }

    // Writing.
    void SetIsSpecified(const SettingIdWithContext& oId, bool fSpecified);
    void SetOptionValue(const SettingIdWithContext& oId, const AttributeId& oValue,
                        bool fSpecified = true);
    void SetIntegerValue(const SettingIdWithContext& oId, std::uint32_t uValue);
    void SetBooleanValue(const SettingIdWithContext& oId, bool fValue);
    void SetDimensionValue(const SettingIdWithContext& oId, const Dimension& oValue);
    void SetStringValue(const SettingIdWithContext& oId, const CVString& sValue);
    void SetDateTimeValue(const SettingIdWithContext& oId, const UtcTime& oValue);
    void SetRangeValue(const SettingIdWithContext& oId, std::int32_t iLower, std::int32_t iUpper);
    void SetRangeOfDimensionValue(const SettingIdWithContext& oId, const Dimension& oLower,
                                  const Dimension& oUpper);
    void SetResolutionValue(const SettingIdWithContext& oId, std::int32_t iCrossFeed,
                            std::int32_t iFeedDirection, std::int32_t iUnits);
    void SetValueFromCopy(const SettingIdWithContext& oId, const AttributeValue& oValue);
    /// The funnel of the typed setters; takes the value over (null does nothing).
    void SetValue(const SettingIdWithContext& oId, std::unique_ptr<AttributeValue> poValue);
    /// Each returns whether something changed.
    bool SetListOfOptionValues(const SettingIdWithContext& oId,
                               const std::vector<ValueId>& voValues);
    bool SetListOfResolutionValues(const SettingIdWithContext& oId,
                                   const std::vector<Resolution>& voValues);
    bool SetListOfIntegerRangeValues(const SettingIdWithContext& oId,
                                     const std::vector<RangeOfInteger>& voValues);
    /// Pages above the largest signed 32-bit integer are stored as that.
    bool SetListOfRangeValues(const SettingIdWithContext& oId,
                              const std::vector<PageRange>& voValues);
    bool AddToListOfOptionValues(const SettingIdWithContext& oId,
                                 const std::vector<ValueId>& voValues);
    bool SetListOfFeatures(const SettingIdWithContext& oId,
                           const std::vector<FeatureId>& voFeatures);
    bool AddToListOfFeatures(const SettingIdWithContext& oId,
                             const std::vector<FeatureId>& voFeatures);
    /// Whether the feature was in the list.
    bool RemoveFeatureFromListOfFeatures(const SettingIdWithContext& oId, const FeatureId& oFeature,
                                         ListOfFeaturesSettingsReference& oReference);
    /// With a value: `SetValueFromCopy`; without: empties lists and
    /// collections and makes other settings unspecified (capabilities keep
    /// their state).
    void SetOrClearValue(std::unique_ptr<AttributeValue> poValue, const SettingIdWithContext& oId);
    /// Imports every feature of `oSource` that `poFilter` takes (every
    /// feature when null) into this store; reported like any write.
    void ImportSettings(const Settings& oSource, const AttributeFilter* poFilter,
                        bool fKeepUnspecified = false);
    /// A missing source clears the target.
    void CopyValue(const SettingIdWithContext& oFrom, const SettingIdWithContext& oTo);
    void CopyCollectionValue(const SettingIdWithContext& oFrom, const SettingIdWithContext& oTo,
                             const std::vector<FeatureId>& voExcluded);
    void CopySettingValue(const SettingIdWithContext& oFrom, const SettingIdWithContext& oTo,
                          const std::vector<FeatureId>& voExcluded);
    void IntersectCollectionValue(const SettingIdWithContext& oFrom,
                                  const SettingIdWithContext& oTo);
    /// The path ends in the item to delete. The items after it move down one
    /// index, and so do the notifications staged for them.
    void DeleteListItem(const SettingIdWithContext& oItemId);
    /// Removes the given indexes, the highest first; indexes past the end
    /// and repeated ones are passed over.
    void DeleteListItems(const SettingIdWithContext& oListId,
                         const std::vector<ListOfValuesItemId>& voItems);
    void DeleteAllListItems(const SettingIdWithContext& oListId);
    /// Exchanges two items; nothing unless both are below the length.
    void MoveListItem(const SettingIdWithContext& oListId, std::uint32_t uFrom, std::uint32_t uTo);

    // Queries over the tree.
    bool AreValuesEqualExceptFor(const SettingIdWithContext& oFirst,
                                 const SettingIdWithContext& oSecond,
                                 const std::vector<FeatureId>& voExcluded) const;
    /// The child path of every element under `oParent`, descending into lists.
    void CollectSettingIdsUnder(const SettingIdWithContext& oParent, const ListValue& oList,
                                SetOfSettingIds& oSet) const;
    void GetSetOfValuesAcrossListItems(const SettingIdWithContext& oId,
                                       SetOfSharedAttributeValues& oValues) const;
    void CollectSpecifiedStatusFeatures(const SettingIdWithContext& oId,
                                        SharedFeatureIdSet& oSet) const;
    static void AddFeatureIdsOfListToSet(const ListValue& oList, SharedFeatureIdSet& oSet);
    /// The path of `oChild` under `oParent`; null when none can be made.
    std::unique_ptr<SettingIdWithContext> GetSettingIdWithContextForChild(
        const SettingIdWithContext& oParent, const AttributeId& oChild,
        bool fMapContextFeatures) const;
    /// Whether the path of feature `oChild` under `oParent` is `oParent`
    /// followed by `oChild` alone: false for the job feature, for a context
    /// feature (it may name its parent feature) and for a member of
    /// "media-col" outside it (its path goes through "media-col").
    static bool NamesFeatureChildDirectly(const SettingIdWithContext& oParent,
                                          const AttributeId& oChild);

    // Accessors.
    SettingsContext& GetSettingsContext() { return m_oContext; }
    const SettingsContext& GetSettingsContext() const { return m_oContext; }
    SharedFeatureIdSetMap& GetFeatureListCaches() { return m_oFeatureListCaches; }
    DataModelIds::SettingsEnum GetSettingsInstanceId() const
    {
        return m_oContext.GetSettingsInstance();
    }
    /// The attribute at the path (the root attribute for the job), or null;
    /// never creates anything.
    const Attribute* FindAttribute(const SettingIdWithContext& oId) const;
    /// The value at the path, or null; never creates anything.
    const AttributeValue* FindValue(const SettingIdWithContext& oId) const;
    /// The same, with the path's specified state.
    const AttributeValue* FindValue(const SettingIdWithContext& oId, bool& fPathUnspecified) const;

private:
    struct Resolved;

    /// Walks the path from the root; with `fCreate`, creates what is missing
    /// (checked first, so that a path that cannot be made changes nothing).
    /// Without `fCreate` the result may be empty.
    bool Resolve(const SettingIdWithContext& oId, bool fCreate, Resolved& oOut) const;
    bool ResolveForWrite(const SettingIdWithContext& oId, Resolved& oOut);
    /// The list-valued setting at the resolved place, made empty when missing;
    /// null when the stored value is no list or holds elements of another kind
    /// than `eElementKind`. Sets the specified flag when one is given; notes
    /// any change in `fChanged`.
    ListOfValues* ListForReplacement(const SettingId& oSetting, Resolved& oResolved,
                                     AttributeValueEnum eElementKind, const bool* pfSpecified,
                                     bool& fChanged);
    /// Resolves the path for a write (`ResolveForWrite`), creating the
    /// collections and list items above the leaf; throws
    /// `ExceptionFeatureNotFound` when it cannot.
    void CreateParentLists(const SettingIdWithContext& oId, Resolved& oOut);
    /// Whether `Resolve` with creation would succeed.
    bool CanCreate(const SettingIdWithContext& oId) const;

    /// Creates a missing collection or list at element `uIndex` of `oId`.
    Attribute* CreateParentAttribute(const SettingIdWithContext& oId, std::size_t uIndex,
                                     ListValue& oContainer, const SettingId& oSetting,
                                     bool fPathUnspecified);
    /// Appends the missing list item at element `uIndex` of `oId`.
    Attribute* CreateListItem(const SettingIdWithContext& oId, std::size_t uIndex, ListValue& oList,
                              bool fPathUnspecified);

    template <class ValueClass, AttributeValueEnum eKind>
    const ValueClass* FindTyped(const SettingIdWithContext& oId, SettingStateEnum& eState) const;

    void SetValueHelper(const SettingIdWithContext& oId, std::unique_ptr<AttributeValue> poValue,
                        const bool* pfSpecified, bool fCheckSyntax, bool fKeepUnspecified,
                        const std::vector<FeatureId>* pvoExcluded);
    bool ReplaceListOfValues(const SettingIdWithContext& oId,
                             std::vector<std::unique_ptr<AttributeValue>> vpoValues, bool fMerge,
                             const bool* pfSpecified);
    bool ReplaceListOfFeatures(const SettingIdWithContext& oId, const SharedFeatureIdSet& oFeatures,
                               bool fMerge, const bool* pfSpecified);
    /// Imports the elements of `oSource` into the stored list `oTarget` at
    /// `oId` in place of its own (adding to them with `fKeepUnspecified`);
    /// whether the setting counts as changed.
    bool ImportListValue(const SettingIdWithContext& oId, ListValue& oTarget,
                         const ListValue& oSource, bool fKeepUnspecified,
                         const std::vector<FeatureId>* pvoExcluded, bool fPathUnspecified);
    /// Copies the elements of `oSource` into the stored list `oTarget` at
    /// `oId`, merging; whether anything changed.
    bool ImportElements(const SettingIdWithContext& oId, ListValue& oTarget,
                        const ListValue& oSource, bool fKeepUnspecified,
                        const std::vector<FeatureId>* pvoExcluded);

    // Reports.
    bool ReportGateOpen(const SettingIdWithContext& oId) const;
    void ReportValueChanged(const SettingIdWithContext& oId);
    void ReportValuesChanged(const SetOfSettingIds& oSet);
    void ReportDeletedListItems(const SettingIdWithContext& oListId,
                                const std::vector<ListOfValuesItemId>& voItems,
                                std::uint32_t uOldLength);
    void ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(
        const SettingIdWithContext& oParent, const ListValue& oList, bool fNewlyCreated,
        bool fReportParent);
    void CollectSpecifiedChildren(const SettingIdWithContext& oParent, const ListValue& oList,
                                  bool fListSpecified, SetOfSettingIds& oSetA,
                                  SetOfSettingIds& oSetB) const;

    SettingsContext m_oContext;
    /// Created empty and destroyed with the store; nothing reads it yet.
    std::map<SharedSettingIdWithContextPtr, SharedPtr<AttributeValue>> m_oFeatureObjects;
    std::unique_ptr<Attribute> m_poRoot;
    SharedFeatureIdSetMap m_oFeatureListCaches;
    /// The filter of the import in progress through `ImportSettings`.
    const AttributeFilter* m_poImportFilter = nullptr;
};
