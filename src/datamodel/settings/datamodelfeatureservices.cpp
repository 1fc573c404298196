/*
 * Connects callers to the managers behind the settings: observers, feature references, defaults,
 * validation, translators and transactions. Most methods forward to a manager obtained from an
 * accessor of the class. Feature references are made by classifying the path with KindOf and
 * handing the chosen class the shared FeatureRefComponents bundle. SetToDefaultValues brings
 * several parts together: it opens a transaction, holds back notifications with BeginMassSet, lets
 * DefaultValueSetterForFeatureRef visit the paths, and releases the notifications with EndMassSet
 * before it closes the transaction.
 */
#include "datamodel/settings/datamodelfeatureservices.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/datetimefeatureref.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/rangefeatureref.h"
#include "datamodel/featureref/rangeofdimensionfeatureref.h"
#include "datamodel/featureref/resolutionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/featurecontexttracker.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/eventobserversubject.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/observermanager/observermanager.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/transactions/transactionmanager.h"
#include "datamodel/transactions/transactionref.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "datamodel/translators/attributefilter.h"
#include "datamodel/translators/settingsimporter.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

namespace
{

// The kinds of `FeatureRefEnum`.
enum : std::int32_t
{
    // GetFeatureRefKind returns these numbers to its callers as plain integers, so they have to
    // stay in step with the enum named above. A new kind also needs a case in both
    // GetFeatureRefKind and GetFeature; without one, its paths end up as a ListOfFeaturesRef.
    REF_LIST_OF_FEATURES = 1,
    REF_LIST_OF_VALUES = 2,
    REF_OPTION = 3,
    REF_INTEGER = 4,
    REF_DIMENSION = 5,
    REF_STRING = 6,
    REF_RESOLUTION = 7,
    REF_RANGE = 8,
    REF_RANGE_OF_DIMENSION = 9,
    REF_BOOLEAN = 10,
    REF_BYTES = 11,
    REF_DATE_TIME = 12,
};

// Hands out a shared pointer to a clone, so the receiver does not depend on the caller's path
// object. release() passes the sole ownership of the clone to the shared pointer.
SharedSettingIdWithContextPtr Share(const SettingIdWithContext& oPath)
{
    return SharedSettingIdWithContextPtr(oPath.Clone().release());
}

/// The setting's syntax, and whether the path names a whole list.
struct PathKind
{
    AttributeValueEnum eSyntax;
    bool fWholeList;
    // When this is set, the other two fields hold placeholders and say nothing about the setting,
    // so test it first.
    bool fWildcard;
};

// Classifies the last setting of the path. GetSetting also fills poItem with the list item that
// goes with it, or leaves it null if the path names none.
PathKind KindOf(const FeatureIdWithContext& oPath)
{
    SharedListOfValuesItemIdPtr poItem;
    const SettingId& oSetting = oPath.GetSetting(poItem);
    // A wildcard returns before its syntax is asked for.
    if (oSetting.IsWildcard())
        return {AVTE_UNSPECIFIED, false, true};
    const bool fItem = poItem.Get() != nullptr;
    // The two syntax calls serve different ends: GetUniqueSyntax tells whether the setting is a
    // list, GetSyntax is what the callers switch on. For a list setting named without an item
    // fWholeList is true; add item 2 to the same path and it is false, so GetSyntax decides.
    return {oSetting.GetSyntax(), !fItem && oSetting.GetUniqueSyntax() == AVTE_LISTOFVALUES, false};
}

}  // namespace

DataModelFeatureServices::DataModelFeatureServices() = default;

DataModelFeatureServices::~DataModelFeatureServices() = default;

const FeatureRefComponents& DataModelFeatureServices::GetFeatureRefComponents()
{
    // Built on the first call and then reused. The bundle keeps the addresses the accessors gave
    // at that moment, and nothing here refreshes them, so an accessor that later returned another
    // object would not be followed.
    if (m_poComponents == nullptr)
    {
        auto poComponents = std::make_unique<FeatureRefComponents>();
        poComponents->poFeatureServices = this;
        poComponents->poSettings = &GetCurrentSettingsRef();
        poComponents->poFeaturePolicies = &GetFeaturePolicies();
        poComponents->poCapabilitiesManager = &GetCapabilitiesManagerRef();
        poComponents->poDefaultSettings = &GetDefaultSettingsRef();
        // Stored only once it is complete: if an accessor throws, the member stays null and the
        // next call starts over.
        m_poComponents = std::move(poComponents);
    }
    return *m_poComponents;
}

// ----------------------------------------------------------------------------
// Observers

void DataModelFeatureServices::RegisterObserver(IObserver& oObserver, const EventId& oEvent,
                                                std::uint32_t uPriority)
{
    GetEventObserverManager().RegisterObserver(oObserver.GetObserverRef(uPriority),
                                               EventObserverSubject(oEvent));
}

void DataModelFeatureServices::RegisterObserver(IObserver& oObserver, SettingsInstanceId oInstance,
                                                const SettingIdWithContext& oPath,
                                                const FeatureChangeId& oChange,
                                                std::uint32_t uPriority)
{
    // The path goes to the manager as a clone, so the caller may change or destroy its own path
    // after the call.
    GetFeatureChangeObserverManager().RegisterFeatureChangeObserver(
        oObserver, oInstance, Share(oPath), oChange, uPriority);
}

void DataModelFeatureServices::RegisterObserver(IObserver& oObserver, SettingsInstanceId oInstance,
                                                const SettingIdWithContext& oPath,
                                                std::uint32_t uPriority)
{
    // Without a stated change, the observer is registered for this one kind. The
    // UnregisterObserver overload without a change fills in the same value, so the two short forms
    // match. A registration made with another change has to be taken back with the overload that
    // names it.
    RegisterObserver(oObserver, oInstance, oPath,
                     FeatureChangeId(DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED),
                     uPriority);
}

void DataModelFeatureServices::UnregisterObserver(IObserver& oObserver, const EventId& oEvent,
                                                  std::uint32_t uPriority)
{
    // Builds the observer reference and the subject in the same way as the registration does, so
    // pass the same event and the same priority as then.
    GetEventObserverManager().UnregisterObserver(oObserver.GetObserverRef(uPriority),
                                                 EventObserverSubject(oEvent));
}

void DataModelFeatureServices::UnregisterObserver(IObserver& oObserver,
                                                  SettingsInstanceId oInstance,
                                                  const SettingIdWithContext& oPath,
                                                  const FeatureChangeId& oChange,
                                                  std::uint32_t uPriority)
{
    // The path given here is a fresh clone, a different object from the one passed at
    // registration, so a match can rest only on what the path says and not on its address.
    GetFeatureChangeObserverManager().UnregisterFeatureChangeObserver(
        oObserver, oInstance, Share(oPath), oChange, uPriority);
}

void DataModelFeatureServices::UnregisterObserver(IObserver& oObserver,
                                                  SettingsInstanceId oInstance,
                                                  const SettingIdWithContext& oPath,
                                                  std::uint32_t uPriority)
{
    UnregisterObserver(
        oObserver, oInstance, oPath,
        FeatureChangeId(DataModelIds::FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED), uPriority);
}

void DataModelFeatureServices::RegisterUpgradeObserver(IObserver& oObserver,
                                                       const SettingsInstanceId& oInstance,
                                                       const SettingIdWithContext& oSetting,
                                                       std::uint32_t uPriority)
{
    // Upgrade observers go to the upgrade services and not to the feature change manager, so
    // UnregisterObserver does not reach them; use UnregisterUpgradeObserver. The path is passed on
    // by reference here, without a clone.
    GetUpgradeServicesRef().RegisterUpgradeObserver(oObserver, oInstance, oSetting, uPriority);
}

void DataModelFeatureServices::UnregisterUpgradeObserver(IObserver& oObserver,
                                                         const SettingsInstanceId& oInstance,
                                                         const SettingIdWithContext& oSetting,
                                                         std::uint32_t uPriority)
{
    GetUpgradeServicesRef().UnregisterUpgradeObserver(oObserver, oInstance, oSetting, uPriority);
}

void DataModelFeatureServices::RegisterForUpgradeEvent(IObserver& oObserver,
                                                       std::uint32_t uPriority)
{
    // Takes neither a path nor a settings instance, unlike RegisterUpgradeObserver, and is undone
    // by its own counterpart below.
    GetUpgradeServicesRef().RegisterForUpgradeEvent(oObserver, uPriority);
}

void DataModelFeatureServices::UnregisterForUpgradeEvent(IObserver& oObserver,
                                                         std::uint32_t uPriority)
{
    GetUpgradeServicesRef().UnregisterForUpgradeEvent(oObserver, uPriority);
}

void DataModelFeatureServices::ProcessEvent(const EventNotification& oEvent)
{
    EventObserverManager::SendEventNotification(GetEventObserverManager(), oEvent);
}

void DataModelFeatureServices::BeginMassSet()
{
    // Each call is to be paired with one EndMassSet, which takes back one level of the disabling.
    GetFeatureChangeObserverManager().DisableObserverNotification();
}

void DataModelFeatureServices::EndMassSet()
{
    FeatureChangeObserverManager& oManager = GetFeatureChangeObserverManager();
    // The depth is checked first, so that an EndMassSet without a matching BeginMassSet does not
    // enable more often than was disabled.
    if (oManager.GetNotificationDisableDepth() > 0)
        oManager.EnableObserverNotification();
    // Runs in either case, also when an outer mass set still holds notifications back. With a
    // depth of 2 on entry, one level is taken back and the manager is asked to notify while one
    // level remains.
    NotifyObservers();
}

void DataModelFeatureServices::NotifyObservers()
{
    GetFeatureChangeObserverManager().NotifyObservers();
}

// ----------------------------------------------------------------------------
// Feature references

bool DataModelFeatureServices::IsFeatureSupported(const FeatureIdWithContext& oPath, bool fFlag)
{
    // One flag fills both boolean arguments of the capabilities manager, so the two cannot be set
    // apart through this method.
    return GetCapabilitiesManagerRef().IsFeatureSupported(oPath, fFlag, fFlag);
}

std::unique_ptr<ListOfFeaturesRef> DataModelFeatureServices::GetFeatures(const FeatureId& oFeature)
{
    return std::make_unique<ListOfFeaturesRef>(GetFeatureRefComponents(),
                                               FeatureIdWithContext(oFeature));
}

std::unique_ptr<ListOfFeaturesRef> DataModelFeatureServices::GetFeatures()
{
    // An empty path ties the list to no particular collection, where the overload above starts
    // from the given feature.
    return std::make_unique<ListOfFeaturesRef>(GetFeatureRefComponents(), FeatureIdWithContext());
}

std::int32_t DataModelFeatureServices::GetFeatureRefKind(const FeatureIdWithContext& oPath)
{
    const PathKind oKind = KindOf(oPath);
    // Has to come before the switch: KindOf reports AVTE_UNSPECIFIED for a wildcard, which would
    // fall through to the default and give a list of features.
    if (oKind.fWildcard)
        return REF_OPTION;
    // Also has to precede the switch, which looks at GetSyntax alone and cannot tell a whole list
    // from one of its items.
    if (oKind.fWholeList)
        return REF_LIST_OF_VALUES;
    switch (oKind.eSyntax)
    {
        case AVTE_OPTION:
            return REF_OPTION;
        case AVTE_INTEGER:
            return REF_INTEGER;
        case AVTE_DIMENSION:
            return REF_DIMENSION;
        case AVTE_STRING:
            return REF_STRING;
        case AVTE_BOOLEAN:
            return REF_BOOLEAN;
        case AVTE_RANGEOFINTEGER:
            return REF_RANGE;
        case AVTE_RANGEOFDIMENSION:
            return REF_RANGE_OF_DIMENSION;
        case AVTE_RESOLUTION:
            return REF_RESOLUTION;
        case AVTE_LISTOFVALUES:
            return REF_LIST_OF_VALUES;
        case AVTE_BYTES:
            return REF_BYTES;
        case AVTE_DATETIME:
            return REF_DATE_TIME;
        // Collections, AVTE_LISTOFATTRIBUTES, have no case of their own and arrive here, as does a
        // syntax that is not listed above.
        default:
            return REF_LIST_OF_FEATURES;
    }
}

// Picks the class by kind and so accepts paths of differing syntax, where the typed getters below
// throw on a mismatch. For an integer setting the result is an IntegerFeatureRef behind a
// FeatureRef pointer.
std::unique_ptr<FeatureRef> DataModelFeatureServices::GetFeature(const FeatureIdWithContext& oPath)
{
    const FeatureRefComponents& o = GetFeatureRefComponents();
    switch (GetFeatureRefKind(oPath))
    {
        case REF_LIST_OF_VALUES:
            return std::make_unique<ListOfValuesRef>(o, oPath);
        case REF_OPTION:
            return std::make_unique<OptionFeatureRef>(o, oPath);
        case REF_INTEGER:
            return std::make_unique<IntegerFeatureRef>(o, oPath);
        case REF_DIMENSION:
            return std::make_unique<DimensionFeatureRef>(o, oPath);
        case REF_STRING:
            return std::make_unique<StringFeatureRef>(o, oPath);
        case REF_BOOLEAN:
            return std::make_unique<BooleanFeatureRef>(o, oPath);
        case REF_RANGE:
            return std::make_unique<RangeFeatureRef>(o, oPath);
        case REF_RANGE_OF_DIMENSION:
            return std::make_unique<RangeOfDimensionFeatureRef>(o, oPath);
        case REF_RESOLUTION:
            return std::make_unique<ResolutionFeatureRef>(o, oPath);
        case REF_BYTES:
            return std::make_unique<BytesFeatureRef>(o, oPath);
        case REF_DATE_TIME:
            return std::make_unique<DateTimeFeatureRef>(o, oPath);
        default:
            return std::make_unique<ListOfFeaturesRef>(o, oPath);
    }
}

// Each typed getter checks the setting's kind first, so that a mismatch is
// reported under the getter's own name.
#define QD_TYPED_FEATURE_GETTER(Getter, RefClass, eKind)                                          \
    std::unique_ptr<RefClass> DataModelFeatureServices::Getter(const FeatureIdWithContext& oPath) \
    {                                                                                             \
        const PathKind oKind = KindOf(oPath);                                                     \
        if (oKind.fWildcard || oKind.eSyntax != (eKind))                                          \
            QD_THROW(ExceptionFeatureIsOfADifferentType);                                         \
        return std::make_unique<RefClass>(GetFeatureRefComponents(), oPath);                      \
    }

// Each line pairs a getter with its class and the one syntax it accepts; the class and the syntax
// must agree with the choice GetFeature makes. Wildcards are refused in all of them, so
// GetOptionFeature throws for a wildcard path although GetFeature returns an OptionFeatureRef for
// it.
QD_TYPED_FEATURE_GETTER(GetListOfFeatures, ListOfFeaturesRef, AVTE_LISTOFATTRIBUTES)
QD_TYPED_FEATURE_GETTER(GetBooleanFeature, BooleanFeatureRef, AVTE_BOOLEAN)
QD_TYPED_FEATURE_GETTER(GetIntegerFeature, IntegerFeatureRef, AVTE_INTEGER)
QD_TYPED_FEATURE_GETTER(GetDimensionFeature, DimensionFeatureRef, AVTE_DIMENSION)
QD_TYPED_FEATURE_GETTER(GetOptionFeature, OptionFeatureRef, AVTE_OPTION)
QD_TYPED_FEATURE_GETTER(GetRangeFeature, RangeFeatureRef, AVTE_RANGEOFINTEGER)
QD_TYPED_FEATURE_GETTER(GetRangeOfDimensionFeature, RangeOfDimensionFeatureRef,
                        AVTE_RANGEOFDIMENSION)
QD_TYPED_FEATURE_GETTER(GetResolutionFeature, ResolutionFeatureRef, AVTE_RESOLUTION)
QD_TYPED_FEATURE_GETTER(GetBytesFeature, BytesFeatureRef, AVTE_BYTES)
QD_TYPED_FEATURE_GETTER(GetDateTimeFeature, DateTimeFeatureRef, AVTE_DATETIME)
QD_TYPED_FEATURE_GETTER(GetStringFeature, StringFeatureRef, AVTE_STRING)
#undef QD_TYPED_FEATURE_GETTER

std::unique_ptr<ListOfValuesRef> DataModelFeatureServices::GetListOfValues(
    const FeatureIdWithContext& oPath)
{
    const PathKind oKind = KindOf(oPath);
    // Written out instead of made by the macro because the test is on fWholeList and not on a
    // syntax. A path that names an item of a list is refused here. KindOf never sets fWholeList
    // for a wildcard, so either half of the condition stops one.
    if (oKind.fWildcard || !oKind.fWholeList)
        QD_THROW(ExceptionFeatureIsOfADifferentType);
    return std::make_unique<ListOfValuesRef>(GetFeatureRefComponents(), oPath);
}

std::unique_ptr<AttributeValue> DataModelFeatureServices::GetFeatureDefaultAttributeValue(
    const FeatureIdWithContext& oPath)
{
    // The reference is a temporary that lives until the end of this statement; the value is
    // returned in a pointer of its own, which the caller owns.
    return GetFeature(oPath)->GetDefaultAttributeValue();
}

// ----------------------------------------------------------------------------
// Defaults

std::unique_ptr<SettingIdWithContext> DataModelFeatureServices::GetAppropriateFeatureForDefaults(
    const FeatureIdWithContext& oPath)
{
    // Rebuilds the path component by component, putting a list setting's context feature in its
    // place where there is one. For insert-sheet item 2 followed by media-col, the first component
    // becomes insert-sheet's context feature, without the item.
    std::vector<FeatureIdWithContext> voComponents;
    oPath.GetComponents(voComponents);
    // An empty path has nothing to replace and comes back as a copy, so the caller gets an object
    // and not null.
    if (voComponents.empty())
        return oPath.Clone();
    auto poPath = std::make_unique<FeatureIdWithContext>();
    for (const FeatureIdWithContext& oComponent : voComponents)
    {
        const auto& oFeature = static_cast<const FeatureId&>(oComponent.GetSetting());
        if (oFeature.GetUniqueSyntax() == AVTE_LISTOFVALUES)
        {
            if (std::unique_ptr<FeatureId> poContext =
                    oFeature.TryToGetCorrespondingContextFeature())
            {
                // Only the context feature is pushed, so a list item the component carried is left
                // out. The continue keeps the original component from being added as well.
                poPath->PushSetting(*poContext);
                continue;
            }
        }
        // Reached for a component that is not a list, and for a list without a context feature;
        // both are kept as they are.
        poPath->PushSettingIdWithContext(oComponent);
    }
    return poPath;
}

void DataModelFeatureServices::GetAllContextsForFeature(
    const FeatureId& oFeature, std::vector<FeatureIdWithContext>& voContexts)
{
    // Cleared here, so the result replaces what the caller's vector held.
    // GetAllSupportedContextsForFeature leaves the vector to the tracker.
    voContexts.clear();
    FeatureContextTracker& oTracker = GetFeatureContextTrackerRef();
    // A wildcard names no single feature, so all concrete contexts are asked for instead of those
    // of one feature.
    if (oFeature.IsWildcard())
        oTracker.GetAllConcreteContexts(voContexts);
    else
        oTracker.GetSupportedContextsForFeature(oFeature, voContexts, true);
}

void DataModelFeatureServices::GetAllSupportedContextsForFeature(
    const FeatureId& oFeature, std::vector<FeatureIdWithContext>& voContexts)
{
    // Differs from the method above in the last argument, false instead of true, and in passing a
    // wildcard on without treating it apart.
    GetFeatureContextTrackerRef().GetSupportedContextsForFeature(oFeature, voContexts, false);
}

void DataModelFeatureServices::SetToDefaultValues(const SetOfSettingIds& oPaths,
                                                  FeaturesParticipatingInFormatEnum eChannel,
                                                  IncludeOrExcludeContextsEnum eContexts,
                                                  IncludeOrExcludeFeaturesEnum eFeatures)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_SET_TO_DEFAULT_VALUES);
    std::unique_ptr<TransactionRef> poTransaction = GetOpenTransactionRef();
    // From here until EndMassSet, observers are held back, so they are not told of a state in
    // which only some of the paths have their defaults.
    BeginMassSet();
    const std::unique_ptr<AttributeFilter> poFilter =
        CreateAttributeFilter(eChannel, eContexts, eFeatures);
    // The setter is given the bare filter pointer and does not own it, so poFilter has to stay
    // alive until ForEach has finished.
    const DefaultValueSetterForFeatureRef oSetter(*this, poFilter.get());
    oPaths.ForEach(oSetter);
    ClearPrevious();
    {
        // A second execution context is open just for the notifications, which keeps them apart
        // from the setting of the values. The braces end it before the transaction is closed.
        QD_OPEN_EXECUTION_CONTEXT(ECIE_SEND_NOTIFICATIONS_AFTER_SET_TO_DEFAULT_VALUES);
        EndMassSet();
    }
    // Closed last, so the transaction is still open while observers react to the notifications.
    poTransaction->Close(true);
}

void DefaultValueSetterForFeatureRef::VisitPath(const SharedSettingIdWithContextPtr& poPath) const
{
    const SettingIdWithContext& oPath = *poPath;
    // A set may hold paths that are not features, such as capabilities, and these have no value to
    // reset. Wildcards have to be stopped here too, since GetFeature would make an
    // OptionFeatureRef for them.
    if (oPath.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE ||
        oPath.GetSetting().IsWildcard())
        return;
    // A null filter lets every remaining path through, the same meaning it has in
    // AssignCurrentSettingsToThisSettings.
    if (m_poFilter != nullptr && !m_poFilter->IsIncluded(oPath, false))
        return;
    // GetFeature selects the class for the setting's syntax, so this one call resets integers,
    // lists and collections alike.
    m_poServices->GetFeature(FeatureIdWithContext(oPath))->SetToDefaultValue();
}

void DataModelFeatureServices::AssignCurrentSettingsToThisSettings(
    Settings& oTarget, FeaturesParticipatingInFormatEnum eChannel,
    IncludeOrExcludeContextsEnum eContexts, IncludeOrExcludeFeaturesEnum eFeatures)
{
    // Writes to oTarget and only reads the current settings. It opens no transaction and no mass
    // set, in contrast to SetToDefaultValues.
    QD_OPEN_EXECUTION_CONTEXT(ECIE_ASSIGN_CURRENT_SETTINGS_TO_OTHER_SETTINGS);
    std::unique_ptr<AttributeFilter> poFilter =
        CreateAttributeFilter(eChannel, eContexts, eFeatures);
    if (poFilter == nullptr)
    {
        // Without a filter the store takes every setting.
        oTarget.ImportSettings(GetCurrentSettingsRef(), nullptr);
        return;
    }
    // The importer takes over the filter, so poFilter is empty from here on; the null test has to
    // stay above this line.
    SettingsImporter oImporter(std::move(poFilter), oTarget);
    oImporter.ImportSettings(GetCurrentSettingsRef());
}

std::unique_ptr<ListOfFeaturesRef> DataModelFeatureServices::GetFeaturesFromSettings(
    Settings& oSettings)
{
    // Works on a copy of the bundle and exchanges only the settings. Changing the cached bundle
    // instead would send later references from GetFeature to oSettings too. Policies, capabilities
    // and defaults remain those of this object.
    FeatureRefComponents oComponents = GetFeatureRefComponents();
    oComponents.poSettings = &oSettings;
    return std::make_unique<ListOfFeaturesRef>(oComponents, FeatureIdWithContext());
}

std::unique_ptr<ListOfFeaturesRef> DataModelFeatureServices::GetFeaturesFromSettings(
    const FeatureId& oFeature, Settings& oSettings)
{
    FeatureRefComponents oComponents = GetFeatureRefComponents();
    oComponents.poSettings = &oSettings;
    return std::make_unique<ListOfFeaturesRef>(oComponents, FeatureIdWithContext(oFeature));
}

bool DataModelFeatureServices::AreConstraintsInvolvingFeatureAllowed(
    const FeatureIdWithContext& oPath)
{
    return GetFeaturePolicies().AreConstraintsInvolvingFeatureAllowed(oPath);
}

bool DataModelFeatureServices::IsFeatureStateOnly(const FeatureIdWithContext& oPath)
{
    return GetFeaturePolicies().IsStateOnlyFeature(oPath);
}

std::unique_ptr<DeferSettingsNotifications>
DataModelFeatureServices::GetDeferSettingsNotificationsAutoPtr(DataModelIds::SettingsEnum eSettings)
{
    // Other settings give null, so a caller has to allow for an empty pointer. The object for the
    // current settings belongs to the caller.
    if (eSettings != DataModelIds::SETTINGS_CURRENT)
        return nullptr;
    return std::make_unique<DeferSettingsNotifications>(
        GetCurrentSettingsRef().GetSettingsContext());
}

std::unique_ptr<DisableSettingsNotifications>
DataModelFeatureServices::GetDisableSettingsNotificationsAutoPtr(
    DataModelIds::SettingsEnum eSettings)
{
    if (eSettings != DataModelIds::SETTINGS_CURRENT)
        return nullptr;
    return std::make_unique<DisableSettingsNotifications>(
        GetCurrentSettingsRef().GetSettingsContext());
}

std::unique_ptr<AttributeBytesListTranslator>
DataModelFeatureServices::GetAttributeBytesListTranslatorForDefaultSettings(
    FeaturesParticipatingInFormatEnum eChannel, DefaultSettingsEnum eSet)
{
    // Unlike GetAttributeBytesListTranslator, this takes no choice of contexts or features: both
    // are fixed as inclusive, and the caller picks the channel and the set of defaults.
    return CreateAttributeBytesListTranslator(
        CreateAttributeFilter(eChannel, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE),
        GetDefaultSettingsRef().GetSettings(eSet));
}

void DataModelFeatureServices::ExecuteCapabilitiesValidationOnCurrentSettings(
    std::int32_t iEnforceRequired)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION);
    // The same validation as for the defaults below, run on the current settings; the execution
    // context records which of the two is under way.
    ExecuteCapabilitiesValidationOnSettings(GetCurrentSettingsRef(), 1, iEnforceRequired);
}

void DataModelFeatureServices::ExecuteCapabilitiesValidationOnDefaults(
    std::int32_t iEnforceRequired)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_ACTIVE_DEFAULTS_CAPABILITIES_VALIDATION);
    // Covers the active set alone; the other sets of defaults are not validated by this call.
    ExecuteCapabilitiesValidationOnSettings(
        GetDefaultSettingsRef().GetSettings(DEFAULT_SETTINGS_ACTIVE), 1, iEnforceRequired);
}

std::unique_ptr<AttributeBytesListTranslator>
DataModelFeatureServices::GetAttributeBytesListTranslator(std::unique_ptr<AttributeFilter> poFilter)
{
    // The overload with a channel builds its filter and ends up here, so this is the one place
    // that ties the translator to the current settings. Ownership of the filter moves on with the
    // call.
    return CreateAttributeBytesListTranslator(std::move(poFilter), GetCurrentSettingsRef());
}

std::unique_ptr<AttributeBytesListTranslator>
DataModelFeatureServices::GetAttributeBytesListTranslator(
    FeaturesParticipatingInFormatEnum eChannel, IncludeOrExcludeContextsEnum eContexts,
    IncludeOrExcludeFeaturesEnum eFeatures)
{
    return GetAttributeBytesListTranslator(CreateAttributeFilter(eChannel, eContexts, eFeatures));
}

std::unique_ptr<AttributeBytesListTranslator>
DataModelFeatureServices::GetAttributeBytesListTranslatorForDefaults(
    FeaturesParticipatingInFormatEnum eChannel)
{
    return GetAttributeBytesListTranslatorForDefaultSettings(eChannel, DEFAULT_SETTINGS_ACTIVE);
}

// ----------------------------------------------------------------------------
// Transactions

void DataModelFeatureServices::RecordTransactions()
{
    GetTransactionManager().RecordTransactions();
}

bool DataModelFeatureServices::CanUndo()
{
    return GetTransactionManager().CanUndo();
}

std::unique_ptr<TransactionRef> DataModelFeatureServices::GetOpenTransactionRef()
{
    // The flag is what separates this from GetOpenGroupTransactionRef, which passes true for a
    // group. The caller owns the reference and closes it, as SetToDefaultValues does with
    // Close(true).
    return std::make_unique<TransactionRef>(GetTransactionManager(), false);
}

std::unique_ptr<TransactionRef> DataModelFeatureServices::GetOpenGroupTransactionRef()
{
    return std::make_unique<TransactionRef>(GetTransactionManager(), true);
}

void DataModelFeatureServices::UndoLastTransaction()
{
    // Does not ask CanUndo first, so the case of nothing to undo is left to the transaction
    // manager.
    GetTransactionManager().UndoLastTransaction();
}
