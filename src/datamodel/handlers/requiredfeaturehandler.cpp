/*
 * Reacts to bundles of feature changes in the current settings and marks the required members of
 * each specified collection among them. Registration directs the changes to ProcessNotification,
 * which picks out the collections and hands each path to RequiredFeaturesSettingsValidation. That
 * static method asks the capabilities for the required members, marks them through the settings
 * and calls itself for members that are collections. It uses no handler state, so it can also run
 * directly on other settings, with an imported list that exempts members.
 */
#include "datamodel/handlers/requiredfeaturehandler.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

// Only the addresses are kept, so the three objects must outlive the handler's use of them.
// Nothing is observed until StartEnforcingRequiredFeatures runs.
RequiredFeatureHandler::RequiredFeatureHandler(DataModelObserverInterfaces& oObservers,
                                               CapabilitiesManager& oCapabilities,
                                               Settings& oCurrentSettings)
    : m_poDataModelObserverInterfaces(&oObservers),
      m_poCapabilitiesManager(&oCapabilities),
      m_poCurrentSettings(&oCurrentSettings)
{
}

void RequiredFeatureHandler::StartEnforcingRequiredFeatures()
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_START_ENFORCING_REQUIRED_FEATURES);
    m_poDataModelObserverInterfaces->RegisterObserver(
        *this, DataModelIds::SETTINGS_CURRENT,
        FeatureIdWithContext(FeatureId(DataModelIds::FEAT_ANY)),
        FeatureChangeId(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED),
        DataModelIds::OBSERVER_PRIORITY_REQUIRED_FEATURE_ENFORCEMENT);
    // Set after the registration has returned, so an exception from it leaves the handler
    // reporting that it is not enforcing.
    m_fEnforcingRequiredFeatures = true;
}

void RequiredFeatureHandler::ProcessNotification(const INotification& oNotification,
                                                 std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    if (!oFeatureChanges.IsBundle())
        return;
    // Kept alive across the whole loop, so it spans the marking for every change of the bundle and
    // not just one collection.
    const DeferSettingsNotifications oDefer(m_poCurrentSettings->GetSettingsContext());
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        const SettingIdWithContext& oPath = poChange->GetSettingIdWithContext();
        // The job root counts as a collection: a validation that reports the
        // whole job newly specified has its required top-level members marked.
        if (dynamic_cast<const FeatureIdWithContext*>(&oPath) == nullptr)
            continue;
        SharedListOfValuesItemIdPtr poItem;
        const SettingId& oLeaf = oPath.GetSetting(poItem);
        // A path that ends in a list item takes the item's own syntax, other paths the feature's
        // unique syntax. An item that is itself a collection is therefore validated like a
        // collection feature.
        const AttributeValueEnum eSyntax =
            poItem.Get() == nullptr ? oLeaf.GetUniqueSyntax() : oLeaf.GetSyntax();
        // The registration also covers creation, so a collection can arrive here unspecified; its
        // members are then left alone. Settings and capabilities share one path here, and with no
        // import no required member is exempt.
        if (eSyntax == AVTE_LISTOFATTRIBUTES && m_poCurrentSettings->IsSettingSpecified(oPath))
            RequiredFeaturesSettingsValidation(*m_poCurrentSettings, *m_poCapabilitiesManager,
                                               oPath, oPath, true, nullptr);
    }
}

void RequiredFeatureHandler::RequiredFeaturesSettingsValidation(
    Settings& oSettings, CapabilitiesManager& oCapabilities,
    const SettingIdWithContext& oSettingsPath, const SettingIdWithContext& oCapabilitiesPath,
    bool fEnforce, const ListOfAttributes* poImported)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_REQUIRED_FEATURES_ENFORCEMENT);
    const DeferSettingsNotifications oDefer(oSettings.GetSettingsContext());
    SharedPtr<RequiredMembersOfCollection> poRequired;
    const SharedPtr<std::vector<SharedPtr<FeatureId>>> poFeatures =
        oCapabilities.GetRequiredFeaturesOfCollection(oCapabilitiesPath, poRequired);
    // No answer means nothing to mark, which is also one way the recursion ends.
    if (poFeatures.Get() == nullptr || poRequired.Get() == nullptr)
        return;
    // The kept answer leaves out the status members and holds each member's
    // syntax tests.
    for (const RequiredMembersOfCollection::Member& oMember : poRequired->voMembers)
    {
        const FeatureId& oFeature = *oMember.poFeature;
        const bool fPlainList = oMember.fPlainList;
        if (poImported != nullptr)
        {
            // A member that the import lacks, or holds unspecified, falls through and is marked.
            // One held specified is skipped together with everything below it: with `cover-front`
            // imported specified, its `media-col` is not marked here.
            const Attribute* poAttribute = poImported->GetFeatureAttribute(oFeature);
            const AttributeValue* poValue =
                poAttribute != nullptr ? poAttribute->GetAttributeValuePtr() : nullptr;
            if (poValue != nullptr && poValue->IsSpecified())
            {
                // The type test must come before GetListValue, which is meant for list values. An
                // empty plain list has no item that could be specified, so it is treated as if it
                // had not been imported.
                const bool fEmptyList = fPlainList &&
                                        poValue->GetAttributeValueType() == AVTE_LISTOFVALUES &&
                                        poValue->GetListValue().IsEmpty();
                if (!fEmptyList)
                    continue;
            }
        }
        std::unique_ptr<SettingIdWithContext> poPath =
            oSettings.GetSettingIdWithContextForChild(oSettingsPath, oFeature, true);
        if (poPath == nullptr)
            continue;
        if (fPlainList)
        {
            std::unique_ptr<SettingIdWithContext> poItemPath =
                oSettings.GetSettingIdWithContextForChild(*poPath, ListOfValuesItemId(0), true);
            if (poItemPath == nullptr)
                continue;
            // From here the path names item 0 instead of the list, so for `finishings` the mark
            // lands on its first value. The item path is built from the list path, so the
            // replacement has to come last.
            poPath = std::move(poItemPath);
        }
        // Leaves before both the mark and the recursion, so without enforcement only the top level
        // is walked and the nested calls always enforce.
        if (!fEnforce)
            continue;
        // The member is marked before its own members, so specification proceeds from the parent
        // downwards.
        oSettings.SetIsSpecified(*poPath, true);
        if (oMember.fCollection)
        {
            // The two paths descend separately by the same feature, since a caller may pass a
            // settings path that differs from the capabilities path. Without a capabilities path
            // the member stays marked but its members are not visited.
            std::unique_ptr<SettingIdWithContext> poCapabilityPath =
                oSettings.GetSettingIdWithContextForChild(oCapabilitiesPath, oFeature, true);
            // The import is not passed down, because `poImported` describes members of the outer
            // collection only. From the job this can go through `cover-front`, `media-col` and
            // `media-size` to `x-dimension`, where a member that is no collection ends the
            // descent.
            if (poCapabilityPath != nullptr)
                RequiredFeaturesSettingsValidation(oSettings, oCapabilities, *poPath,
                                                   *poCapabilityPath, fEnforce, nullptr);
        }
    }
}
