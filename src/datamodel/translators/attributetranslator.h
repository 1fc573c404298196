// The translator framework: the common import algorithm of every translator
// that moves settings into a settings store (preparation of the destination,
// import of values and lists under a list action, unspecifying of managed
// context parents that the source did not mention, and the report of every
// change), and the per-import state that collects those changes.
#pragma once

#include "datamodel/attributes/attributevalueenum.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/settingsnotificationmanager.h"
#include "datamodel/settings/featureservicesenums.h"
#include "datamodel/translators/attributefilter.h"
#include "platform/exports.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class Attribute;
class AttributeId;
class AttributeValue;
class ListValue;
class Settings;
class SettingsContext;
class TranslatorUpgradeServices;

/// The list actions of an import (stored by callers; never renumber).
inline constexpr ImportListOfValuesActionEnum E_ACTION_REPLACE = IMPORT_LIST_OF_VALUES_REPLACE;
inline constexpr auto E_ACTION_ADD = static_cast<ImportListOfValuesActionEnum>(2);
inline constexpr auto E_ACTION_MERGE = static_cast<ImportListOfValuesActionEnum>(3);
/// Where imported data comes from.
inline constexpr SourceOfTranslatorDataEnum E_INTERNAL_DATA_CURRENT_VERSION =
    SOURCE_OF_TRANSLATOR_DATA_SETTINGS;
inline constexpr auto E_EXTERNAL_DATA_MAY_BE_OLD_VERSION =
    static_cast<SourceOfTranslatorDataEnum>(6);

class AttributeTranslator;
class ImportState;
class SingleSettingsImportState;

/// The base of every translator and transformer.
class QDENGINE_API AttributeTransformer
{
public:
    AttributeTransformer() = default;
    AttributeTransformer(const AttributeTransformer&) = delete;
    AttributeTransformer& operator=(const AttributeTransformer&) = delete;
    virtual ~AttributeTransformer() = default;

    /// Reports what an import collected in `oState` (a `SingleSettingsImportState`;
    /// any other state is ignored): date-time values get the imported
    /// time-zone offset, then the value-changed set is reported as
    /// `FEAT_CHANGE_VALUE_CHANGED` and the parent-specified set as
    /// `FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED`.
    virtual void ReportImportChanges(ImportState& oState);

    /// Whether the store's context records a change of `oPath`: its
    /// observers hear changes now, or, while notification is disabled, the
    /// path is a list of values in a list of collections and the context
    /// reports those.
    static bool ContextRecordsChange(const Settings& oSettings, const SettingIdWithContext& oPath);

    /// While the store's observers hear changes (or lists of collections
    /// are reported while disabled): `oChanged` as FEAT_CHANGE_VALUE_CHANGED,
    /// then `oParentSpecified` as FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED.
    static void ReportSettingsAffectedByOperation(Settings& oSettings,
                                                  const SetOfSettingIds& oChanged,
                                                  const SetOfSettingIds& oParentSpecified);
    /// Revokes every staged notification of the settings.
    static void RevokeNotificationsForDeletedSettings(Settings& oSettings,
                                                      const SetOfSettingIds& oDeleted);

protected:
    /// Whether `oList` at `oPath` is a list of features whose changes the
    /// store's list-of-features notifier hears; the first time an import
    /// meets it, the features it holds are kept as those before the import.
    static bool PrepareToImportListOfFeatures(SingleSettingsImportState& oState,
                                              const SettingIdWithContext& oPath,
                                              const ListValue& oList);
    /// The features imported into the list at `oPath` become its imported
    /// set; the store's feature-list cache of the path is built anew from
    /// what `oList` holds.
    static void DoPostProcessingForImportOfListOfFeatures(SingleSettingsImportState& oState,
                                                          const SettingIdWithContext& oPath,
                                                          const ListValue& oList);
    /// Value changes, parent changes, then (with a list-of-features
    /// notifier) supported, required and user-definable changes, then the
    /// upgrade notifications of the imported settings.
    static void ReportAllSettingsAffectedByImportOperation(SingleSettingsImportState& oState);
    /// One of the list-of-features change sets, while observers hear changes.
    static void ReportSpecificChangeType(Settings& oSettings,
                                         DataModelIds::FeatureChangeEnum eChange,
                                         const SetOfSettingIds& oSet);
};

/// The state of one import; destroyed when the import ends.
class QDENGINE_API ImportState
{
public:
    virtual ~ImportState() = default;
    virtual void Dump() const = 0;
};

/// The state of an import into one settings store: the cloned filter, the
/// change sets, the managed context parents still to be unspecified and the
/// date-time bookkeeping. Used by one thread.
class QDENGINE_API SingleSettingsImportState final : public ImportState
{
public:
    /// A whole-store import: the context is the empty path.
    SingleSettingsImportState(std::unique_ptr<AttributeFilter> poFilter,
                              AttributeTransformer* poTranslator, Settings& oSettings,
                              ListValue& oRootList);
    /// An import below `oContext` into `oDestination`.
    SingleSettingsImportState(std::unique_ptr<AttributeFilter> poFilter,
                              AttributeTransformer* poTranslator, Settings& oSettings,
                              ListValue& oRootList, const SettingIdWithContext& oContext,
                              bool fDestinationCountsAsUnspecified, ListValue& oDestination);
    SingleSettingsImportState(const SingleSettingsImportState&) = delete;
    SingleSettingsImportState& operator=(const SingleSettingsImportState&) = delete;
    ~SingleSettingsImportState() override;

    void Dump() const override {}

    /// The six change sets by change type, in the order 22003, 22006, 22014,
    /// 22007, 22008, 22009.
    std::vector<std::pair<DataModelIds::FeatureChangeEnum, SetOfSettingIds*>>
    GetFeatureChangeSets();

    AttributeFilter& GetFilter() { return *m_poFilter; }
    Settings& GetSettings() { return m_oSettings; }
    ListValue& GetDestinationList() { return m_oDestination; }
    const SettingIdWithContext& GetContext() const { return *m_poContext; }
    bool DestinationCountsAsUnspecified() const { return m_fDestinationCountsAsUnspecified; }
    /// Files `oPath` as imported (`m_oImported`) when its feature-imported
    /// notification could reach an upgrade observer of the store; the set
    /// feeds only those notifications, so a path nobody could hear is left out.
    void RecordImported(const SettingIdWithContext& oPath);

    SetOfSettingIds m_oValueChanged;              ///< FEAT_CHANGE_VALUE_CHANGED
    SetOfSettingIds m_oImported;                  ///< FEAT_CHANGE_FEATURE_IMPORTED
    SetOfSettingIds m_oParentSpecified;           ///< FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED
    SetOfSettingIds m_oSupportedChanged;          ///< FEAT_CHANGE_SUPPORTED_CHANGED
    SetOfSettingIds m_oRequiredChanged;           ///< FEAT_CHANGE_REQUIRED_CHANGED
    SetOfSettingIds m_oUserDefinableChanged;      ///< FEAT_CHANGE_USER_DEFINABLE_CHANGED
    SetOfSettingIds m_oUnspecifiedByPreparation;  ///< specified flags the preparation cleared

    /// The paths of the managed context parents that the source has not
    /// mentioned yet (ordered as the store orders paths).
    struct PathLess
    {
        bool operator()(const std::unique_ptr<SettingIdWithContext>& po1,
                        const std::unique_ptr<SettingIdWithContext>& po2) const
        {
            return po1->LessThan(*po2);
        }
    };
    std::set<std::unique_ptr<SettingIdWithContext>, PathLess> m_oParentsToUnspecify;
    /// Lists of features by path -> their features when the import first met them.
    std::map<std::unique_ptr<SettingIdWithContext>, SharedFeatureIdSet, PathLess>
        m_oOriginalFeatureLists;
    /// Lists of features by path -> the features imported into them.
    std::map<std::unique_ptr<SettingIdWithContext>, SharedFeatureIdSet, PathLess>
        m_oNewFeatureLists;
    /// The features imported into the list of features being imported.
    SharedFeatureIdSet m_oCurrentListFeatures;

    /// The collection that a walk of the import is filling from empty, from a
    /// collection of the source: it holds only what that walk added, each
    /// member under an id that the walk meets once, so a member the walk
    /// adds is never there already. Null outside such a walk.
    const ListValue* m_poFilledFromEmpty = nullptr;

    Attribute* m_poTimeZone = nullptr;       ///< the imported "time-zone-offset"; not owned
    std::vector<Attribute*> m_vpoDateTimes;  ///< date-time attributes imported; not owned

    /// The translator whose `FinishImport` left the supported-feature paths
    /// that nobody could hear out of `m_oValueChanged`, and the store's
    /// audience then; null when nothing was left out.
    AttributeTranslator* m_poSupportedReportTrimmedBy = nullptr;
    SettingsNotificationManager::AudienceMark m_oSupportedReportAudience;
    /// The value changes of top-level features that nobody could hear, left
    /// out of `m_oValueChanged` (each path's one element, the feature), and
    /// the store's audience before the first; their paths go into the set
    /// after all when that audience changed before the send.
    std::vector<SharedAttributeIdPtr> m_vpoUnheardValueChanges;
    SettingsNotificationManager::AudienceMark m_oUnheardValueChangesAudience;

private:
    std::unique_ptr<AttributeFilter> m_poFilter;
    AttributeTransformer* m_poTranslator;  ///< may be null
    Settings& m_oSettings;
    ListValue& m_oRootList;
    std::unique_ptr<SettingIdWithContext> m_poContext;
    bool m_fDestinationCountsAsUnspecified;
    ListValue& m_oDestination;
    /// The store's upgrade services when they take upgrade observers.
    TranslatorUpgradeServices* m_poUpgrade;
};

/// A translator that imports into a settings store through its own filter,
/// which it owns and clones into every import state.
class QDENGINE_API AttributeTranslator : public AttributeTransformer
{
public:
    explicit AttributeTranslator(std::unique_ptr<AttributeFilter> poFilter);
    ~AttributeTranslator() override;

    /// When the import brought a time-zone offset (an integer), every
    /// date-time value it collected takes that offset as its original one;
    /// a value that changes becomes specified. Runs first when an import
    /// reports its changes, so that observers see the final values.
    static void AssignTimeZoneOffsetToImportedDateTimeAttributes(SingleSettingsImportState& oState);

    virtual std::unique_ptr<ImportState> CreateImportState(
        std::unique_ptr<AttributeFilter> poFilter) = 0;
    /// The setting path of child `oChild` of the list at `oParent`; null
    /// when there is none, which skips the child.
    virtual std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(
        const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool f2) = 0;
    /// Prepares the state's destination list (a `SingleSettingsImportState`
    /// only): unspecifies what the filter lets in, empties lists of values
    /// that are to be replaced and resets managed context parents.
    virtual void PrepareDestinationForImport(SourceOfTranslatorDataEnum eSource,
                                             ImportListOfValuesActionEnum eAction,
                                             ImportState& oState);

    /// The enumerator's name; "UNKNOWN!" for any other number.
    static CVString GetDebugDisplayString(ImportListOfValuesActionEnum eAction);
    static CVString GetDebugDisplayString(SourceOfTranslatorDataEnum eSource);

    const AttributeFilter& GetFilter() const { return *m_poFilter; }

    /// Before the state's value changes are sent: when `FinishImport` left
    /// supported-feature paths out and the store's audience is no longer the
    /// same, adds the paths that may now be heard (all of them when paths
    /// may no longer be left out).
    void CompleteSupportedFeatureReport(SingleSettingsImportState& oState);

protected:
    /// Whether the store's context records a change of `oPath`.
    static bool ContextRecords(const Settings& oSettings, const SettingIdWithContext& oPath);

    void PrepareAttributeListForImport(AttributeFilter& oFilter, SourceOfTranslatorDataEnum eSource,
                                       ImportListOfValuesActionEnum eAction,
                                       SingleSettingsImportState& oState,
                                       const SettingIdWithContext& oPath, ListValue& oList,
                                       bool fParentWasReset, bool fUnspecifyPass);
    void PrepareAttributeInstanceForImport(AttributeFilter& oFilter,
                                           SourceOfTranslatorDataEnum eSource,
                                           ImportListOfValuesActionEnum eAction,
                                           SingleSettingsImportState& oState,
                                           const SettingIdWithContext& oParentPath,
                                           Attribute& oAttribute, bool fParentWasReset,
                                           bool fUnspecifyPass);
    void PrepareToReplaceListOfValues(SingleSettingsImportState& oState,
                                      const SettingIdWithContext& oPath, ListValue& oList);
    /// Brings the list's specified flag to the imported one.
    void ProcessListValueSpecifiedState(SingleSettingsImportState& oState,
                                        const SettingIdWithContext& oPath, ListValue& oList,
                                        bool fImportedSpecified, bool fParentWasUnspecified,
                                        bool fParentIsUnspecified, bool& fWasUnspecified,
                                        bool& fIsUnspecified);
    /// The child list of id `oId` in `oParent` (found = true; not owned) or,
    /// when `fMayCreate`, a new empty list of kind `eKind` owned by the caller.
    ListValue* GetOrCreateChildAttributeList(ListValue& oParent, std::uint32_t uParentElements,
                                             const AttributeId& oId, AttributeValueEnum eKind,
                                             ImportListOfValuesActionEnum eAction,
                                             bool fSourceHasOneItem, bool& fFound,
                                             std::unique_ptr<ListValue>& poCreated,
                                             bool fMayCreate);
    /// Imports one value that is not a list; true when it was added to a list
    /// of values.
    bool ImportNewAttribute(ImportListOfValuesActionEnum eAction, SingleSettingsImportState& oState,
                            const SettingIdWithContext& oParentPath, ListValue& oParent,
                            const SettingIdWithContext& oChildPath, bool fParentWasUnspecified,
                            bool fParentIsUnspecified, std::unique_ptr<AttributeId> poId,
                            std::unique_ptr<AttributeValue> poValue);
    /// The same for a child path that the caller gives up: a recorded change
    /// files the path object itself instead of a copy.
    bool ImportNewAttribute(ImportListOfValuesActionEnum eAction, SingleSettingsImportState& oState,
                            const SettingIdWithContext& oParentPath, ListValue& oParent,
                            std::unique_ptr<SettingIdWithContext> poChildPath,
                            bool fParentWasUnspecified, bool fParentIsUnspecified,
                            std::unique_ptr<AttributeId> poId,
                            std::unique_ptr<AttributeValue> poValue);
    void UnspecifyTheseParents(SourceOfTranslatorDataEnum eSource,
                               ImportListOfValuesActionEnum eAction,
                               SingleSettingsImportState& oState);
    void CollectTimeZoneRelatedAttributes(SingleSettingsImportState& oState,
                                          const SettingIdWithContext& oPath,
                                          Attribute* poAttribute);
    /// Both forms of `ImportNewAttribute`; `ppoOwnedChildPath`, when not
    /// null, holds `oChildPath` itself, which a recorded change may take.
    bool ImportNewAttributeAt(ImportListOfValuesActionEnum eAction,
                              SingleSettingsImportState& oState,
                              const SettingIdWithContext& oParentPath, ListValue& oParent,
                              const SettingIdWithContext& oChildPath,
                              std::unique_ptr<SettingIdWithContext>* ppoOwnedChildPath,
                              bool fParentWasUnspecified, bool fParentIsUnspecified,
                              std::unique_ptr<AttributeId> poId,
                              std::unique_ptr<AttributeValue> poValue);
    /// With a supported-feature notification manager on the store, its
    /// notifications for the imported lists; without, what preparation
    /// unspecified joins the value-changed set.
    /// The supported-feature paths that the store could deliver to nobody
    /// are left out when its `MayLeaveOutUnheardPaths` allows it; the
    /// state's report adds them after all when the audience changed before
    /// it (`CompleteSupportedFeatureReport`).
    void FinishImport(SingleSettingsImportState& oState);
    /// Hands every list below the state's destination that the filter lets
    /// in to the store's supported-feature notification manager; with
    /// `poAudience`, paths that it could not deliver are left out.
    void UseSupportedFeatureNotificationManagerToAddNotifications(
        AttributeFilter& oFilter, SingleSettingsImportState& oState,
        const SettingsNotificationManager* poAudience = nullptr);
    void ProcessParticipatingParentListsWithSupportedFeatureNotificationManager(
        AttributeFilter& oFilter, SingleSettingsImportState& oState,
        const SettingIdWithContext& oPath, const ListValue& oList, bool fParentUnspecified,
        bool fSkip, const SettingsNotificationManager* poAudience);

    std::unique_ptr<AttributeFilter> m_poFilter;
};
