// The common import algorithm of the translators.
#include "datamodel/translators/attributetranslator.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/listvalueiterator.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/sharedfeatureidsetmap.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"
#include "datamodel/settings/ilistoffeaturesnotifier.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"

#include <algorithm>
#include <optional>

using namespace DataModelIds;

namespace
{

// Made once because the import asks about this kind of change for the values it records, besides
// using it for the report at the end.
const FeatureChangeId s_oValueChangedId(FEAT_CHANGE_VALUE_CHANGED);

/// Every attribute of a list, in list order (taken first, so that the
/// caller may change the attributes while it walks them).
std::vector<Attribute*> AttributesOf(ListValue& oList)
{
    // The pointers are borrowed: the list goes on owning the attributes, so the vector is good
    // only until one of them is deleted.
    std::vector<Attribute*> vpo;
    const std::unique_ptr<ListValueIterator> poIt = oList.GetIterator();
    for (; oList.IsValid(*poIt); oList.Increment(*poIt))
        vpo.push_back(oList.GetAttribute(*poIt));
    return vpo;
}

// Tells the path of a list item from the path of a feature. An item can itself be a collection,
// but it is no context parent, so the preparation leaves items out of those steps. The job root is
// answered before any leaf is asked for.
bool EndsInListItem(const SettingIdWithContext& oPath)
{
    return !oPath.IsFeatJob() &&
           oPath.GetLeafAttributeId().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM;
}

// True only for the top-level time-zone-offset; a feature of that name inside a collection has a
// longer path and does not count.
bool IsTimeZoneOffsetPath(const SettingIdWithContext& oPath)
{
    if (oPath.GetNumberOfElements() != 1)
        return false;
    // Looked up once: the feature is a row of the compiled-in vocabulary.
    static const std::optional<FeatureIdWithContext> s_oTimeZoneOffset =
        []() -> std::optional<FeatureIdWithContext>
    {
        // The name is checked before an id is made from it. If the feature does not exist, the
        // empty result is kept too, and the function answers false from then on.
        const CVString sName(u"time-zone-offset");
        if (!FeatureId::DoesFeatureIdExist(sName))
            return std::nullopt;
        return FeatureIdWithContext(FeatureId(sName));
    }();
    if (!s_oTimeZoneOffset)
        return false;
    static const DataModelIds::tagFeatureEnum s_eTimeZoneOffset =
        s_oTimeZoneOffset->GetSetting().GetFeatureEnum();
    // The path's one element is its feature: a cheap test of its number
    // first, read from the element itself.
    const AttributeId& oElement = oPath.GetElement(0);
    // The kind of the id has to be tested first, because the cast is valid only for a feature id.
    // The full comparison comes last and runs only when the number already matches.
    return oElement.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
           static_cast<const FeatureId&>(oElement).GetFeatureEnum() == s_eTimeZoneOffset &&
           oPath.IsEqual(*s_oTimeZoneOffset);
}

}  // namespace

// ---- AttributeTransformer

void AttributeTransformer::ReportImportChanges(ImportState& oState)
{
    // Other kinds of import state carry none of the sets used here, so there is nothing to report
    // for them.
    auto* poState = dynamic_cast<SingleSettingsImportState*>(&oState);
    if (poState == nullptr)
        return;
    // This comes before the report because it still changes date values; observers told earlier
    // would read the times without the imported offset.
    AttributeTranslator::AssignTimeZoneOffsetToImportedDateTimeAttributes(*poState);
    ReportAllSettingsAffectedByImportOperation(*poState);
}

// Reports value changes first and newly specified parents second, each only if its set has
// entries. Disabled notifications stop both, unless the context reports collection items even
// then; in that case the sets hold just what ContextRecordsChange let in, as far as this code
// fills them.
void AttributeTransformer::ReportSettingsAffectedByOperation(
    Settings& oSettings, const SetOfSettingIds& oChanged, const SetOfSettingIds& oParentSpecified)
{
    SettingsContext& oContext = oSettings.GetSettingsContext();
    if (!oContext.HasFeatureChangeObservers() ||
        (oContext.IsNotificationDisabled() && !oContext.ReportsCollectionItemsWhileDisabled()))
        return;
    if (!oChanged.IsEmpty())
        oContext.ReportSettingChange(oChanged, s_oValueChangedId);
    if (!oParentSpecified.IsEmpty())
        oContext.ReportSettingChange(oParentSpecified,
                                     FeatureChangeId(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
}

// The gate is stricter than the one above: when notifications are disabled nothing goes out, with
// no exception for collection items.
void AttributeTransformer::ReportSpecificChangeType(Settings& oSettings, FeatureChangeEnum eChange,
                                                    const SetOfSettingIds& oSet)
{
    SettingsContext& oContext = oSettings.GetSettingsContext();
    if (oSet.IsEmpty() || oContext.IsNotificationDisabled() ||
        !oContext.HasFeatureChangeObservers())
        return;
    oContext.ReportSettingChange(oSet, FeatureChangeId(eChange));
}

void AttributeTransformer::RevokeNotificationsForDeletedSettings(Settings& oSettings,
                                                                 const SetOfSettingIds& oDeleted)
{
    // FEAT_CHANGE_ANY makes this cover registrations for every kind of change to the deleted
    // settings. An empty set makes no call.
    if (!oDeleted.IsEmpty())
        oSettings.GetSettingsContext().RevokeNotificationsForSettings(
            oDeleted, FeatureChangeId(FEAT_CHANGE_ANY));
}

// Keeps the features a list named before the import touches it, so that the removed ones can be
// worked out at the end. Returns true only for a list of values at a list-of-features capability
// path while a notifier is set; only such lists are followed.
bool AttributeTransformer::PrepareToImportListOfFeatures(SingleSettingsImportState& oState,
                                                         const SettingIdWithContext& oPath,
                                                         const ListValue& oList)
{
    Settings& oSettings = oState.GetSettings();
    if (oList.GetAttributeValueType() != AVTE_LISTOFVALUES ||
        oSettings.GetSettingsContext().GetListOfFeaturesNotifier() == nullptr ||
        !Settings::IsListOfFeaturesCapabilityId(oPath))
        return false;
    // Only the first call for a path takes the picture. A later one in the same import would find
    // the list already emptied or partly filled and lose the old contents.
    if (oState.m_oOriginalFeatureLists.find(oPath.Clone()) == oState.m_oOriginalFeatureLists.end())
    {
        // Built from the list without caching it: a list that the import
        // has just created would otherwise leave an empty entry behind.
        oState.m_oOriginalFeatureLists.emplace(
            oPath.Clone(),
            SharedFeatureIdSetMap::BuildSetFromList(static_cast<const ListOfValues&>(oList)));
    }
    return true;
}

// To be called when one list has been imported: moves the features that ImportNewAttributeAt
// collected for it into the state under the path of the list.
void AttributeTransformer::DoPostProcessingForImportOfListOfFeatures(
    SingleSettingsImportState& oState, const SettingIdWithContext& oPath, const ListValue& oList)
{
    // If no feature was collected, no entry is made, and the report then works with an empty set
    // of imported features for this path.
    if (!oState.m_oCurrentListFeatures.IsEmpty())
    {
        oState.m_oNewFeatureLists[oPath.Clone()] = oState.m_oCurrentListFeatures;
        // Built from what the list holds now: a merge keeps the features it
        // held before, which a set of the imported ones alone would lose.
        if (oList.GetAttributeValueType() == AVTE_LISTOFVALUES)
            oState.GetSettings().GetFeatureListCaches().ReplaceFeatureIdSet(
                oPath, static_cast<const ListOfValues&>(oList));
    }
    // The collecting set is shared by all lists of the import, so it has to start empty for the
    // next one.
    oState.m_oCurrentListFeatures = SharedFeatureIdSet();
}

// The order matters: the notifier first adds its changes to the sets of the state, then the sets
// are completed with paths held back earlier, and only then are they handed to the observers.
// Upgrade observers come last.
void AttributeTransformer::ReportAllSettingsAffectedByImportOperation(
    SingleSettingsImportState& oState)
{
    Settings& oSettings = oState.GetSettings();
    SettingsContext& oContext = oSettings.GetSettingsContext();
    IListOfFeaturesNotifier* poNotifier = oContext.GetListOfFeaturesNotifier();
    // These are pointers to the state's own sets, so what the notifier adds through them is part
    // of the reports further down.
    const std::vector<std::pair<FeatureChangeEnum, SetOfSettingIds*>> voSets =
        oState.GetFeatureChangeSets();
    if (poNotifier != nullptr)
    {
        for (const auto& [poPath, oBefore] : oState.m_oOriginalFeatureLists)
        {
            const auto itNew = oState.m_oNewFeatureLists.find(poPath->Clone());
            const SharedFeatureIdSet oImported =
                itNew != oState.m_oNewFeatureLists.end() ? itNew->second : SharedFeatureIdSet();
            // Read from the caches that the preparation and the post-processing kept in step with
            // the list, so it shows the list as it is after the import.
            const SharedFeatureIdSet oNow =
                oSettings.GetFeatureListCaches().FindFeatureIdSet(*poPath);
            // Before minus now: a list that named A, B and C and now names A, C and D gives B. D
            // is not looked for here.
            SharedFeatureIdSet oRemoved;
            for (const auto& poFeature : oBefore.GetSet())
                if (!oNow.IsFeatureIdInSet(poFeature))
                    oRemoved.InsertFeatureId(poFeature);
            poNotifier->AddImportedListOfFeaturesChanges(*poPath, oImported, oRemoved, voSets);
        }
    }
    // The change sets end with the import: their paths go to the
    // notifications as they are, under the gates of
    // `ReportSettingsAffectedByOperation` and `ReportSpecificChangeType`.
    if (oContext.HasFeatureChangeObservers() &&
        (!oContext.IsNotificationDisabled() || oContext.ReportsCollectionItemsWhileDisabled()))
    {
        // If the walk of the supported features left out paths nobody listened to, this is the
        // last chance to add them, as the value-changed set is given away just below.
        if (oState.m_poSupportedReportTrimmedBy != nullptr)
            oState.m_poSupportedReportTrimmedBy->CompleteSupportedFeatureReport(oState);
        // Top-level features that had no listener were put aside during the import. They join the
        // set only if the audience has changed since the first was put aside; otherwise there is
        // still nobody to tell.
        if (!oState.m_vpoUnheardValueChanges.empty() &&
            !oContext.IsAudienceUnchanged(s_oValueChangedId, oState.m_oUnheardValueChangesAudience))
            for (const SharedAttributeIdPtr& poFeature : oState.m_vpoUnheardValueChanges)
            {
                // Only the feature was kept, so its path of one element is made again here.
                auto poPath = std::make_unique<FeatureIdWithContext>();
                poPath->PushSharedSetting(poFeature);
                // The set takes shared ownership, so the unique pointer has to let go of the path
                // first.
                oState.m_oValueChanged.InsertSetting(
                    SharedSettingIdWithContextPtr(poPath.release()));
            }
        oState.m_vpoUnheardValueChanges.clear();
        oContext.ReportReleasedSettingChange(oState.m_oValueChanged, s_oValueChangedId);
        oContext.ReportReleasedSettingChange(
            oState.m_oParentSpecified, FeatureChangeId(FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED));
    }
    // The notifier received these three sets through voSets, so they are reported only when there
    // is one, and not at all while notifications are disabled.
    if (poNotifier != nullptr)
    {
        for (const auto& [eChange, poSet] :
             {std::pair{FEAT_CHANGE_SUPPORTED_CHANGED, &oState.m_oSupportedChanged},
              std::pair{FEAT_CHANGE_REQUIRED_CHANGED, &oState.m_oRequiredChanged},
              std::pair{FEAT_CHANGE_USER_DEFINABLE_CHANGED, &oState.m_oUserDefinableChanged}})
            if (!oContext.IsNotificationDisabled() && oContext.HasFeatureChangeObservers())
                oContext.ReportReleasedSettingChange(*poSet, FeatureChangeId(eChange));
    }
    // The cast yields null when the context has no upgrade services or services of another class;
    // the imported paths are then not reported.
    auto* poUpgrade = dynamic_cast<TranslatorUpgradeServices*>(oContext.GetUpgradeServices());
    if (poUpgrade != nullptr && poUpgrade->HasUpgradeObservers() && !oState.m_oImported.IsEmpty())
    {
        std::vector<SharedSettingIdWithContextPtr> vpoImported;
        oState.m_oImported.PopulateVector(vpoImported);
        // All paths are queued before the observers are called once, so that they hear of the
        // import as a whole.
        for (const SharedSettingIdWithContextPtr& po : vpoImported)
            poUpgrade->AddUpgradeNotification(oContext.GetSettingsInstanceId(), *po);
        poUpgrade->NotifyUpgradeObservers();
    }
}

// ---- SingleSettingsImportState

SingleSettingsImportState::SingleSettingsImportState(std::unique_ptr<AttributeFilter> poFilter,
                                                     AttributeTransformer* poTranslator,
                                                     Settings& oSettings, ListValue& oRootList)
    : SingleSettingsImportState(std::move(poFilter), poTranslator, oSettings, oRootList,
                                FeatureIdWithContext(), false, oRootList)
{
}

// Takes over the filter and keeps its own copy of the context path. The shorter constructor comes
// through here with an empty context and the root list as its destination.
SingleSettingsImportState::SingleSettingsImportState(std::unique_ptr<AttributeFilter> poFilter,
                                                     AttributeTransformer* poTranslator,
                                                     Settings& oSettings, ListValue& oRootList,
                                                     const SettingIdWithContext& oContext,
                                                     bool fDestinationCountsAsUnspecified,
                                                     ListValue& oDestination)
    : m_poFilter(std::move(poFilter)),
      m_poTranslator(poTranslator),
      m_oSettings(oSettings),
      m_oRootList(oRootList),
      m_poContext(oContext.Clone()),
      m_fDestinationCountsAsUnspecified(fDestinationCountsAsUnspecified),
      m_oDestination(oDestination),
      m_poUpgrade(dynamic_cast<TranslatorUpgradeServices*>(
          oSettings.GetSettingsContext().GetUpgradeServices()))
{
    // The manager's notifications surround everything the import reports.
    SettingsContext& oStore = m_oSettings.GetSettingsContext();
    // The parameter poFilter has been moved from by now, so the member is what must be read. The
    // destructor repeats this condition to close what is opened here.
    if (m_poTranslator != nullptr && m_poFilter != nullptr &&
        oStore.GetSupportedFeatureNotificationManager() != nullptr)
        oStore.GetSupportedFeatureNotificationManager()->BeginImport(oStore, *m_poFilter);
}

// Ends what the constructor began with the manager. The import therefore has to be reported before
// the state is destroyed, or the manager would see the end first.
SingleSettingsImportState::~SingleSettingsImportState()
{
    SettingsContext& oContext = m_oSettings.GetSettingsContext();
    // The same test as in the constructor: each BeginImport gets its EndImport provided the
    // manager is neither set nor removed while the import runs.
    if (m_poTranslator != nullptr && m_poFilter != nullptr &&
        oContext.GetSupportedFeatureNotificationManager() != nullptr)
        oContext.GetSupportedFeatureNotificationManager()->EndImport(oContext, *m_poFilter);
}

// Keeps a path only if an upgrade observer could hear of it. The set is therefore no full record
// of what was imported: without upgrade services it gets nothing from here, however much the
// source holds.
void SingleSettingsImportState::RecordImported(const SettingIdWithContext& oPath)
{
    // The observers asked are those registered while the import reads its
    // source; the notifications go out at its end.
    if (m_poUpgrade != nullptr &&
        m_poUpgrade->CouldImportedSettingBeHeard(
            m_oSettings.GetSettingsContext().GetSettingsInstanceId(), oPath))
        m_oImported.InsertSetting(oPath);
}

// Pairs each kind of change with the set that collects it. The pointers lead into this state, so
// they must not be kept beyond its life.
std::vector<std::pair<FeatureChangeEnum, SetOfSettingIds*>>
SingleSettingsImportState::GetFeatureChangeSets()
{
    return {{FEAT_CHANGE_VALUE_CHANGED, &m_oValueChanged},
            {FEAT_CHANGE_FEATURE_IMPORTED, &m_oImported},
            {FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED, &m_oParentSpecified},
            {FEAT_CHANGE_SUPPORTED_CHANGED, &m_oSupportedChanged},
            {FEAT_CHANGE_REQUIRED_CHANGED, &m_oRequiredChanged},
            {FEAT_CHANGE_USER_DEFINABLE_CHANGED, &m_oUserDefinableChanged}};
}

// ---- AttributeTranslator

AttributeTranslator::AttributeTranslator(std::unique_ptr<AttributeFilter> poFilter)
    : m_poFilter(std::move(poFilter))
{
    // A translator may be made without a filter, so the dump has to be skipped then.
    if (m_poFilter != nullptr)
        m_poFilter->Dump();
}

AttributeTranslator::~AttributeTranslator() = default;

CVString AttributeTranslator::GetDebugDisplayString(ImportListOfValuesActionEnum eAction)
{
    // Switching on the number lets a value outside the named actions reach the default and show as
    // UNKNOWN! rather than as an action.
    switch (static_cast<int>(eAction))
    {
        case 1:
            return CVString(u"E_ACTION_REPLACE");
        case 2:
            return CVString(u"E_ACTION_ADD");
        case 3:
            return CVString(u"E_ACTION_MERGE");
        default:
            return CVString(u"UNKNOWN!");
    }
}

CVString AttributeTranslator::GetDebugDisplayString(SourceOfTranslatorDataEnum eSource)
{
    switch (static_cast<int>(eSource))
    {
        case 5:
            return CVString(u"E_INTERNAL_DATA_CURRENT_VERSION");
        case 6:
            return CVString(u"E_EXTERNAL_DATA_MAY_BE_OLD_VERSION");
        default:
            return CVString(u"UNKNOWN!");
    }
}

bool AttributeTranslator::ContextRecords(const Settings& oSettings,
                                         const SettingIdWithContext& oPath)
{
    return ContextRecordsChange(oSettings, oPath);
}

// Decides whether a change at this path is worth collecting, matching the gates of the report.
// Without observers nothing is; with notifications disabled, only items of a list of collections
// are, and only if the context reports those even then.
bool AttributeTransformer::ContextRecordsChange(const Settings& oSettings,
                                                const SettingIdWithContext& oPath)
{
    const SettingsContext& oContext = oSettings.GetSettingsContext();
    if (!oContext.HasFeatureChangeObservers())
        return false;
    if (!oContext.IsNotificationDisabled())
        return true;
    return oContext.ReportsCollectionItemsWhileDisabled() &&
           oPath.IsListOfValuesOfListOfAttributes();
}

// Starts the preparation at the destination list of the state. It has to run before values are
// imported, since it clears marks and empties lists that the import then fills.
void AttributeTranslator::PrepareDestinationForImport(SourceOfTranslatorDataEnum eSource,
                                                      ImportListOfValuesActionEnum eAction,
                                                      ImportState& oState)
{
    auto* poState = dynamic_cast<SingleSettingsImportState*>(&oState);
    if (poState == nullptr)
        return;
    // The two flags say that no collection above has been reset yet and that this is the first
    // pass, not the one that unspecifies parents.
    PrepareAttributeListForImport(poState->GetFilter(), eSource, eAction, *poState,
                                  poState->GetContext(), poState->GetDestinationList(), false,
                                  false);
}

// Goes down the destination together with PrepareAttributeInstanceForImport: collections are
// walked, lists of values are pictured and emptied if they are to be replaced, and participating
// context parents go back to their initial value. In the unspecify pass only the marks of plain
// values are cleared, and nothing is emptied or reset.
void AttributeTranslator::PrepareAttributeListForImport(
    AttributeFilter& oFilter, SourceOfTranslatorDataEnum eSource,
    ImportListOfValuesActionEnum eAction, SingleSettingsImportState& oState,
    const SettingIdWithContext& oPath, ListValue& oList, bool fParentWasReset, bool fUnspecifyPass)
{
    bool fReset = fParentWasReset;
    if (oList.GetAttributeValueType() == AVTE_LISTOFVALUES)
    {
        if (!fUnspecifyPass)
        {
            // The picture of the old features must be taken before the next step deletes the
            // items.
            PrepareToImportListOfFeatures(oState, oPath, oList);
            if (eAction == E_ACTION_REPLACE)
                PrepareToReplaceListOfValues(oState, oPath, oList);
        }
        return;
    }
    if (oList.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES && !fUnspecifyPass &&
        !oPath.IsFeatJob() && !EndsInListItem(oPath) &&
        oFilter.IsParticipatingContextParentSetting(oPath))
    {
        // A managed context parent starts again from its initial value.
        std::unique_ptr<AttributeValue> poInitial =
            oState.GetSettings().GetSettingsContext().CreateInitialAttributeValue(
                oPath, oPath.GetSetting(), nullptr, false);
        // Without a usable initial value the collection starts empty, so that what is assigned is
        // a collection in any case.
        if (poInitial == nullptr || poInitial->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
            poInitial = std::make_unique<ListOfAttributes>();
        // The mark is saved around the assignment: the contents start again, but the collection
        // stays as specified as it was.
        const bool fSpecified = oList.IsSpecified();
        oList.Assign(*poInitial);
        oList.SetIsSpecified(fSpecified);
        // The lists of features that the old collection held went with it.
        oState.GetSettings().GetFeatureListCaches().RemoveFeatureIdSetsUnder(oPath);
        if (ContextRecords(oState.GetSettings(), oPath))
        {
            oState.m_oValueChanged.InsertSetting(oPath);
            if (fSpecified)
                oState.m_oParentSpecified.InsertSetting(oPath);
        }
        // From here on the children come from the initial value, so their marks are not cleared
        // again further down.
        fReset = true;
    }
    // Taken after the reset above, so the walk meets the new attributes and not those the
    // assignment replaced.
    for (Attribute* po : AttributesOf(oList))
        PrepareAttributeInstanceForImport(oFilter, eSource, eAction, oState, oPath, *po, fReset,
                                          fUnspecifyPass);
    SettingsContext& oContext = oState.GetSettings().GetSettingsContext();
    // Only the path is remembered. UnspecifyTheseParents looks the collection up again after the
    // import, and a set avoids doing one path twice.
    if (oList.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES && !fUnspecifyPass &&
        oContext.GetStoreFlag() && oList.IsSpecified() && !oPath.IsFeatJob() &&
        !EndsInListItem(oPath) && oFilter.IsManagedContextParentSetting(oPath))
        oState.m_oParentsToUnspecify.insert(oPath.Clone());
}

// Prepares one attribute. A plain value loses its specified mark but keeps its contents, so that
// the import can compare the incoming value with the old one; a list is emptied or walked.
void AttributeTranslator::PrepareAttributeInstanceForImport(
    AttributeFilter& oFilter, SourceOfTranslatorDataEnum eSource,
    ImportListOfValuesActionEnum eAction, SingleSettingsImportState& oState,
    const SettingIdWithContext& oParentPath, Attribute& oAttribute, bool fParentWasReset,
    bool fUnspecifyPass)
{
    AttributeValue* poValue = oAttribute.GetAttributeValuePtr();
    if (poValue == nullptr)
        return;
    const std::unique_ptr<SettingIdWithContext> poPath =
        GetUpdatedContextForAttribute(oParentPath, oAttribute.GetAttributeId(), true, false);
    // A value the filter refuses is left as it is, together with everything below it. A pass-all
    // filter is not asked.
    if (poPath == nullptr || (!oFilter.IsPassAll() &&
                              !oFilter.DoesSettingParticipateInImport(*poPath, poValue->IsList())))
        return;
    if (!poValue->IsList())
    {
        // Values that are unspecified already need no step, and those of a collection just reset
        // belong to its initial value.
        if (!fParentWasReset && poValue->IsSpecified())
        {
            poValue->SetIsSpecified(false);
            // Remembers that the value was specified. The import takes the path out again when it
            // brings the value back; what is left over was lost through the import.
            if (ContextRecords(oState.GetSettings(), *poPath))
                oState.m_oUnspecifiedByPreparation.InsertSetting(*poPath);
        }
        return;
    }
    ListValue& oList = poValue->GetListValue();
    if (oList.GetAttributeValueType() == AVTE_LISTOFVALUES)
    {
        if (!fUnspecifyPass)
        {
            PrepareToImportListOfFeatures(oState, *poPath, oList);
            if (eAction == E_ACTION_REPLACE)
                PrepareToReplaceListOfValues(oState, *poPath, oList);
        }
        return;
    }
    // In the unspecify pass a context parent inside the one being worked on is left alone, with
    // all it holds.
    if (fUnspecifyPass && oFilter.IsParticipatingContextParentSetting(*poPath))
        return;
    PrepareAttributeListForImport(oFilter, eSource, eAction, oState, *poPath, oList,
                                  fParentWasReset, fUnspecifyPass);
}

// Empties the list before the import fills it. A list that is empty already is no change and is
// left without a record.
void AttributeTranslator::PrepareToReplaceListOfValues(SingleSettingsImportState& oState,
                                                       const SettingIdWithContext& oPath,
                                                       ListValue& oList)
{
    // Counted before the deletion because the registrations on the items are revoked by number:
    // for a list of three items this passes 3, although the list holds none by then.
    const std::uint32_t n = oList.GetNumberOfAttributes();
    if (n == 0)
        return;
    oList.DeleteAllAttributes();
    Settings& oSettings = oState.GetSettings();
    // The cached set was built from the items just deleted and would still name their features.
    oSettings.GetFeatureListCaches().RemoveFeatureIdSet(oPath);
    if (ContextRecords(oSettings, oPath))
        oState.m_oValueChanged.InsertSetting(oPath);
    oSettings.GetSettingsContext().RevokeNotificationsForDeletedListItems(oPath, n);
}

// Brings the mark of an imported list in line with the source and returns, through the last two
// arguments, whether the list counted as unspecified before and whether it does now. The caller's
// children need both as the state of their parent.
void AttributeTranslator::ProcessListValueSpecifiedState(
    SingleSettingsImportState& oState, const SettingIdWithContext& oPath, ListValue& oList,
    bool fImportedSpecified, bool fParentWasUnspecified, bool fParentIsUnspecified,
    bool& fWasUnspecified, bool& fIsUnspecified)
{
    bool fOld = oList.IsSpecified();
    // A path in this set was specified until the preparation cleared it, so the old state is
    // "specified". Taking it out also keeps it from being reported as lost at the end.
    if (oState.m_oUnspecifiedByPreparation.RemoveSetting(oPath))
        fOld = true;
    // A list under an unspecified parent counts as unspecified whatever its own mark says. With a
    // specified list under a parent that was unspecified and is now specified, "was" is true and
    // "is" is false: a change, although the list's own mark stayed the same.
    fWasUnspecified = fParentWasUnspecified || !fOld;
    fIsUnspecified = fParentIsUnspecified || !fImportedSpecified;
    if (fWasUnspecified == fIsUnspecified)
        return;
    if (oList.IsSpecified() != fImportedSpecified)
        oList.SetIsSpecified(fImportedSpecified);
    if (ContextRecords(oState.GetSettings(), oPath))
    {
        oState.m_oValueChanged.InsertSetting(oPath);
        // Only the step towards specified is reported as a specified parent; the step back is a
        // value change alone.
        if (!fIsUnspecified)
            oState.m_oParentSpecified.InsertSetting(oPath);
    }
}

// Finds the list into which a child is to be imported, or makes one. With fFound set, the result
// belongs to the parent; otherwise it belongs to poCreated and is not yet part of the parent. Null
// comes back only if nothing was found and fMayCreate is false.
ListValue* AttributeTranslator::GetOrCreateChildAttributeList(
    ListValue& oParent, std::uint32_t uParentElements, const AttributeId& oId,
    AttributeValueEnum eKind, ImportListOfValuesActionEnum eAction, bool fSourceHasOneItem,
    bool& fFound, std::unique_ptr<ListValue>& poCreated, bool fMayCreate)
{
    fFound = false;
    Attribute* poFound = nullptr;
    // A collection finds its child by id. In a list of values there is no such key, so the
    // existing first item is used only when a single source item is merged and uParentElements is
    // 1; in other cases the item counts as new.
    if (oParent.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        poFound = oParent.GetAttribute(oId);
    else if (eAction == E_ACTION_MERGE && fSourceHasOneItem && uParentElements == 1 &&
             oParent.GetNumberOfAttributes() >= 1)
        poFound = oParent.GetAttributeByIndex(0);
    // An attribute that holds a plain value under this id does not count as found, so a list is
    // made for it.
    if (poFound != nullptr && poFound->GetAttributeValuePtr() != nullptr &&
        poFound->GetAttributeValuePtr()->IsList())
    {
        fFound = true;
        return &poFound->GetAttributeValuePtr()->GetListValue();
    }
    if (!fMayCreate)
        return nullptr;
    if (eKind == AVTE_LISTOFATTRIBUTES)
        poCreated = std::make_unique<ListOfAttributes>();
    else
        poCreated = std::make_unique<ListOfValues>();
    // The raw pointer is good as long as poCreated, or whoever takes it over, keeps the list.
    return poCreated.get();
}

// For a caller that keeps its path: the null pointer makes a recorded change hold a copy.
bool AttributeTranslator::ImportNewAttribute(
    ImportListOfValuesActionEnum eAction, SingleSettingsImportState& oState,
    const SettingIdWithContext& oParentPath, ListValue& oParent,
    const SettingIdWithContext& oChildPath, bool fParentWasUnspecified, bool fParentIsUnspecified,
    std::unique_ptr<AttributeId> poId, std::unique_ptr<AttributeValue> poValue)
{
    return ImportNewAttributeAt(eAction, oState, oParentPath, oParent, oChildPath, nullptr,
                                fParentWasUnspecified, fParentIsUnspecified, std::move(poId),
                                std::move(poValue));
}

bool AttributeTranslator::ImportNewAttribute(ImportListOfValuesActionEnum eAction,
                                             SingleSettingsImportState& oState,
                                             const SettingIdWithContext& oParentPath,
                                             ListValue& oParent,
                                             std::unique_ptr<SettingIdWithContext> poChildPath,
                                             bool fParentWasUnspecified, bool fParentIsUnspecified,
                                             std::unique_ptr<AttributeId> poId,
                                             std::unique_ptr<AttributeValue> poValue)
{
    // Refers to the path object, not to the pointer. It therefore stays good when the pointer
    // gives the object up to the set of changed values, which then keeps it alive.
    const SettingIdWithContext& oChildPath = *poChildPath;
    return ImportNewAttributeAt(eAction, oState, oParentPath, oParent, oChildPath, &poChildPath,
                                fParentWasUnspecified, fParentIsUnspecified, std::move(poId),
                                std::move(poValue));
}

// Puts one value into a collection or a list of values and records the change. True means that an
// item was added to a list of values; a collection gives false whether or not something changed,
// as do a refused name and a merged duplicate.
bool AttributeTranslator::ImportNewAttributeAt(
    ImportListOfValuesActionEnum eAction, SingleSettingsImportState& oState,
    const SettingIdWithContext& oParentPath, ListValue& oParent,
    const SettingIdWithContext& oChildPath,
    std::unique_ptr<SettingIdWithContext>* ppoOwnedChildPath, bool fParentWasUnspecified,
    bool fParentIsUnspecified, std::unique_ptr<AttributeId> poId,
    std::unique_ptr<AttributeValue> poValue)
{
    Settings& oSettings = oState.GetSettings();
    AttributeFilter& oFilter = oState.GetFilter();
    // The child's change goes into the value-changed set: the given path
    // object when the caller gave it up (and the set holds no equal one),
    // else a copy. Either way the set holds the same paths in the same order.
    const auto fnRecordChild = [&]
    {
        const SettingsContext& oContext = oSettings.GetSettingsContext();
        // A top-level feature nobody listens to is put aside instead of going into the set; the
        // report adds it later if listeners have appeared.
        if (oContext.IsUnheardTopLevelFeature(oChildPath, s_oValueChangedId))
        {
            // The mark is taken with the first feature put aside, so a change of the audience at
            // any later moment of the import shows up at the report.
            if (oState.m_vpoUnheardValueChanges.empty())
                oState.m_oUnheardValueChangesAudience = oContext.GetAudienceMark();
            // The path is one feature: the feature is kept, and the path
            // made again only if the report needs it after all.
            oState.m_vpoUnheardValueChanges.push_back(oChildPath.GetPath().front());
            return;
        }
        // The path may be given away only if the set has no equal one. Otherwise the insertion
        // would drop this object while oChildPath still refers to it and is used after the change
        // is recorded.
        if (ppoOwnedChildPath == nullptr || *ppoOwnedChildPath == nullptr ||
            oState.m_oValueChanged.Contains(oChildPath))
        {
            oState.m_oValueChanged.InsertSetting(oChildPath);
            return;
        }
        oState.m_oValueChanged.InsertSetting(
            SharedSettingIdWithContextPtr(ppoOwnedChildPath->release()));
    };
    if (oParent.GetAttributeValueType() == AVTE_LISTOFVALUES)
    {
        auto& oValues = static_cast<ListOfValues&>(oParent);
        const auto* poOption = dynamic_cast<const OptionValue*>(poValue.get());
        // Points into the value itself. Moving the unique pointer does not move the object it
        // owns, so this is read again below, after the list has taken the value.
        const FeatureId* poNamed =
            poOption != nullptr ? dynamic_cast<const FeatureId*>(&poOption->GetValue()) : nullptr;
        // Asked before anything is added, so a refused name leaves neither an item nor a recorded
        // change.
        if (oFilter.FiltersFeaturesNamedInLists() && poNamed != nullptr &&
            !oFilter.DoesNamedFeatureParticipateInImport(oParentPath, oChildPath, *poNamed))
            return false;
        Attribute* poAdded = nullptr;
        if (eAction == E_ACTION_MERGE)
        {
            // A merge adds only values the list lacks. A duplicate returns null and ends here,
            // with no change recorded; poId is not used on this path.
            poAdded = oValues.AddAttributeValueIfAbsent(std::move(poValue));
            if (poAdded == nullptr)
                return false;
            if (ContextRecords(oSettings, oChildPath))
                fnRecordChild();
            if (ContextRecords(oSettings, oParentPath))
                oState.m_oValueChanged.InsertSetting(oParentPath);
        }
        else
        {
            poAdded = oValues.AddAttribute(
                std::make_unique<Attribute>(std::move(poId), std::move(poValue)));
            // The count is 1 only right after the first item went in. Three items added to an
            // emptied list thus record the list once, at the first of them.
            if (oValues.GetNumberOfAttributes() == 1 && ContextRecords(oSettings, oParentPath))
                oState.m_oValueChanged.InsertSetting(oParentPath);
        }
        CollectTimeZoneRelatedAttributes(oState, oChildPath, poAdded);
        // Collected for DoPostProcessingForImportOfListOfFeatures, which stores the features of
        // the whole list when it is done.
        if (poNamed != nullptr && Settings::IsListOfFeaturesCapabilityId(oParentPath))
            oState.m_oCurrentListFeatures.InsertFeatureId(*poNamed);
        return true;
    }
    if (oParent.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
        return false;
    // In the list the state marks as filled from empty, the lookup is spared and each attribute is
    // added as new.
    Attribute* poExisting =
        &oParent == oState.m_poFilledFromEmpty ? nullptr : oParent.GetAttribute(*poId);
    // Stays true for an attribute that did not exist, since adding it is a change in itself.
    bool fChanged = true;
    if (poExisting != nullptr && poExisting->GetAttributeValuePtr() != nullptr)
    {
        // The stored value as it was before preparation cleared its flag,
        // compared in place rather than through a copy.
        const AttributeValue& oStored = *poExisting->GetAttributeValuePtr();
        // Asks and removes in one step: the source brought this value back, so FinishImport must
        // not count it as lost.
        const bool fRestored = oState.m_oUnspecifiedByPreparation.RemoveSetting(oChildPath);
        // Suppose 5 was stored as specified, the preparation cleared the mark, and the source
        // brings a specified 5. The stored value counts as specified here, the two are equal, and
        // under an unchanged parent no change is recorded.
        const bool fStoredSpecified =
            oStored.IsSpecified() || (fRestored && oStored.OkToSetToSpecified());
        const bool fEqual = oStored.IsEqualWithSpecified(*poValue, fStoredSpecified);
        // Equal values are still a change if the effective state differs, for example when the
        // parent was unspecified before and is specified now.
        fChanged = !fEqual || ((fParentWasUnspecified || !fStoredSpecified) !=
                               (fParentIsUnspecified || !poValue->IsSpecified()));
        // The value is also written when it is equal but its mark was cleared, as that brings the
        // mark back. This can free the object behind oStored, so everything needed from it is
        // worked out before.
        if (!fEqual || fRestored || oStored.IsSpecified() != poValue->IsSpecified())
            poExisting->SetAttributeValue(std::move(poValue));
    }
    else
    {
        poExisting =
            oParent.AddAttribute(std::make_unique<Attribute>(std::move(poId), std::move(poValue)));
    }
    if (fChanged)
    {
        CollectTimeZoneRelatedAttributes(oState, oChildPath, poExisting);
        if (ContextRecords(oSettings, oChildPath))
            fnRecordChild();
    }
    return false;
}

// Runs over the managed collections the preparation remembered and takes away their specified
// mark, and for participating ones the marks of the plain values they hold.
void AttributeTranslator::UnspecifyTheseParents(SourceOfTranslatorDataEnum eSource,
                                                ImportListOfValuesActionEnum eAction,
                                                SingleSettingsImportState& oState)
{
    Settings& oSettings = oState.GetSettings();
    AttributeFilter& oFilter = oState.GetFilter();
    for (const auto& poPath : oState.m_oParentsToUnspecify)
    {
        // The import may have replaced the list the prepare pass met there (a
        // source giving that path a value of another kind frees it): work on
        // what the settings hold at the path now, and only if it is a list.
        const AttributeValue* poNow = oSettings.FindValue(*poPath);
        // Besides guarding against a value that has gone, this check is what makes the cast below
        // valid.
        if (poNow == nullptr || poNow->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
            continue;
        ListValue* poList = const_cast<ListValue*>(static_cast<const ListValue*>(poNow));
        if (poList->IsSpecified() && oSettings.IsSettingSpecified(*poPath))
            poList->SetIsSpecified(false);
        // The last argument makes this the unspecify pass. In that pass no path is added to the
        // set being walked here, which would otherwise change under the loop.
        if (oFilter.IsParticipatingContextParentSetting(*poPath))
            PrepareAttributeListForImport(oFilter, eSource, eAction, oState, *poPath, *poList,
                                          false, true);
        if (ContextRecords(oSettings, *poPath))
            oState.m_oValueChanged.InsertSetting(*poPath);
    }
    // Emptied so that a second call does not unspecify the same parents again.
    oState.m_oParentsToUnspecify.clear();
}

// Gathers date-time values and the time zone offset while the import runs, because they may come
// in either order; the offset is applied when all are in. The attributes are kept by pointer and
// must live until then.
void AttributeTranslator::CollectTimeZoneRelatedAttributes(SingleSettingsImportState& oState,
                                                           const SettingIdWithContext& oPath,
                                                           Attribute* poAttribute)
{
    if (poAttribute == nullptr || poAttribute->GetAttributeValuePtr() == nullptr)
        return;
    if (poAttribute->GetAttributeValuePtr()->GetAttributeValueType() == AVTE_DATETIME)
    {
        // The same attribute can be imported more than once, and the offset is to be applied to it
        // once.
        if (std::find(oState.m_vpoDateTimes.begin(), oState.m_vpoDateTimes.end(), poAttribute) ==
            oState.m_vpoDateTimes.end())
            oState.m_vpoDateTimes.push_back(poAttribute);
    }
    else if (IsTimeZoneOffsetPath(oPath))
    {
        // If the offset comes more than once, the last one counts.
        oState.m_poTimeZone = poAttribute;
    }
}

// Gives the imported date-times the imported offset. Without an offset, or with one that is not an
// integer, they stay as they came.
void AttributeTranslator::AssignTimeZoneOffsetToImportedDateTimeAttributes(
    SingleSettingsImportState& oState)
{
    if (oState.m_poTimeZone != nullptr)
    {
        const auto* poOffset =
            dynamic_cast<const IntegerValue*>(oState.m_poTimeZone->GetAttributeValuePtr());
        if (poOffset != nullptr)
        {
            for (Attribute* po : oState.m_vpoDateTimes)
            {
                // Checked again because the attribute may have been given a value of another kind
                // since it was collected.
                auto* poValue = dynamic_cast<DateTimeValue*>(po->GetAttributeValuePtr());
                if (poValue == nullptr)
                    continue;
                // A copy is changed, so if the offset is not accepted the stored value remains
                // untouched.
                UtcTime oTime = poValue->GetDateTimeValue();
                if (!oTime.SetOriginalTimeZoneOffset(poOffset->GetValue()))
                    continue;
                // The new time and the specified mark are one change of the
                // value, so a recording transaction sees them together.
                po->BeginChange();
                poValue->Assign(DateTimeValue(oTime));
                // Set after the assignment, which puts a newly made value in place and could
                // overwrite a mark set earlier.
                poValue->SetIsSpecified(true);
                po->EndChange();
            }
        }
    }
}

// Completes the value-changed set before the report. With a manager for supported features, its
// walk over the destination adds the paths; without one, the values that lost their mark and did
// not come back are added.
void AttributeTranslator::FinishImport(SingleSettingsImportState& oState)
{
    SettingsContext& oContext = oState.GetSettings().GetSettingsContext();
    if (oContext.GetSupportedFeatureNotificationManager() != nullptr)
    {
        // Every import of a specified managed collection reports all its
        // supported features; most of those paths reach no registration.
        const SettingsNotificationManager* poAudience = nullptr;
        // The walk may then skip paths without a listener. The state remembers who did the walk
        // and the audience at that time, so this translator must still exist when the state is
        // reported.
        if (oContext.MayLeaveOutUnheardPaths(s_oValueChangedId))
        {
            poAudience = &oContext;
            oState.m_poSupportedReportTrimmedBy = this;
            oState.m_oSupportedReportAudience = oContext.GetAudienceMark();
        }
        UseSupportedFeatureNotificationManagerToAddNotifications(oState.GetFilter(), oState,
                                                                 poAudience);
        return;
    }
    // The values that preparation unspecified and the import did not bring
    // back are changes.
    oState.m_oValueChanged.InsertSettings(oState.m_oUnspecifiedByPreparation);
}

// Repeats the walk if listeners have appeared or changed since paths were left out. Called from
// the report, just before the value-changed set goes out.
void AttributeTranslator::CompleteSupportedFeatureReport(SingleSettingsImportState& oState)
{
    const FeatureChangeId oValueChanged(FEAT_CHANGE_VALUE_CHANGED);
    SettingsContext& oContext = oState.GetSettings().GetSettingsContext();
    // Nothing was left out by this translator, or those who could hear are still the same: the
    // first walk was enough.
    if (oState.m_poSupportedReportTrimmedBy != this ||
        oContext.IsAudienceUnchanged(oValueChanged, oState.m_oSupportedReportAudience))
        return;
    // Cleared before the walk, so the completion is done at most once for each trimmed report.
    oState.m_poSupportedReportTrimmedBy = nullptr;
    // The walk again, into the same set: the paths it has already are kept.
    UseSupportedFeatureNotificationManagerToAddNotifications(
        oState.GetFilter(), oState,
        oContext.MayLeaveOutUnheardPaths(oValueChanged) ? &oContext : nullptr);
}

void AttributeTranslator::UseSupportedFeatureNotificationManagerToAddNotifications(
    AttributeFilter& oFilter, SingleSettingsImportState& oState,
    const SettingsNotificationManager* poAudience)
{
    if (oState.GetSettings().GetSettingsContext().GetSupportedFeatureNotificationManager() ==
        nullptr)
        return;
    // The walk starts at the destination with the state's own view of whether it counts as
    // unspecified, and with no part skipped.
    ProcessParticipatingParentListsWithSupportedFeatureNotificationManager(
        oFilter, oState, oState.GetContext(), oState.GetDestinationList(),
        oState.DestinationCountsAsUnspecified(), false, poAudience);
}

// Presents each participating list below the path to the manager, parents before children, and
// lets it add to the value-changed set. A null poAudience means that no path is left out for want
// of a listener.
void AttributeTranslator::ProcessParticipatingParentListsWithSupportedFeatureNotificationManager(
    AttributeFilter& oFilter, SingleSettingsImportState& oState, const SettingIdWithContext& oPath,
    const ListValue& oList, bool fParentUnspecified, bool fSkip,
    const SettingsNotificationManager* poAudience)
{
    // An unspecified parent makes everything below it count as unspecified, even a list whose own
    // mark is set.
    const bool fUnspecified = fParentUnspecified || !oList.IsSpecified();
    // A refused list ends the branch: its children are not visited either.
    if (!oFilter.IsPassAll() && !oFilter.DoesSettingParticipateInImport(oPath, true))
        return;
    // The manager can set this through its reference argument. From then on the lists below are
    // still walked but no longer presented, and since the flag is handed down, this holds at all
    // deeper levels.
    bool fSkipChildren = fSkip;
    if (!fSkip)
        oState.GetSettings()
            .GetSettingsContext()
            .GetSupportedFeatureNotificationManager()
            ->ProcessParticipatingParentLists(oPath, !fUnspecified, oList, oFilter,
                                              oState.m_oValueChanged, fSkipChildren, poAudience);
    const std::unique_ptr<ListValueIterator> poIt = oList.GetIterator();
    for (; oList.IsValid(*poIt); oList.Increment(*poIt))
    {
        // Only lists are of interest to the manager, so plain and missing values are passed over.
        const Attribute* po = oList.GetAttribute(*poIt);
        if (po == nullptr || po->GetAttributeValuePtr() == nullptr ||
            !po->GetAttributeValuePtr()->IsList())
            continue;
        const std::unique_ptr<SettingIdWithContext> poChild =
            GetUpdatedContextForAttribute(oPath, po->GetAttributeId(), true, false);
        if (poChild == nullptr)
            continue;
        // The flag goes down by value: what the manager decides inside one child has no effect on
        // that child's siblings.
        ProcessParticipatingParentListsWithSupportedFeatureNotificationManager(
            oFilter, oState, *poChild, po->GetAttributeValuePtr()->GetListValue(), fUnspecified,
            fSkipChildren, poAudience);
    }
}
