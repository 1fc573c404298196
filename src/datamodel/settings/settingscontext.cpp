/*
 * Holds a store's collaborators as plain pointers and its switches as flags, creates initial
 * values for settings and passes changed status features on to the list-of-features notifier. The
 * gate queries keep no state of their own: they translate the depth counters and the flag of the
 * SettingsNotificationManager base. The two scope classes at the end drive the same base through
 * its Begin and End calls, so IsDeferring and IsNotificationDisabled follow the lifetime of the
 * scope objects.
 */
#include "datamodel/settings/settingscontext.h"

#include "datamodel/attributes/attributevaluefactory.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/settingid.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/attributes/supportedfeaturefunctions.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/idefaultvaluesprovider.h"
#include "datamodel/settings/ilistoffeaturesnotifier.h"

using namespace DataModelIds;

// The observer managers are handed to the base and also kept as members, because
// HasFeatureChangeObservers asks the member directly. The creation switch, the inactive flags and
// the supported-feature manager are not parameters; they start from their in-class defaults.
SettingsContext::SettingsContext(
    DataModelIds::SettingsEnum eInstance, FeatureChangeObserverManager* poFeatureChanges,
    EventObserverManager* poEvents, IAttributeFilterCreator* poFilterCreator,
    IListOfFeaturesNotifier* poListOfFeaturesNotifier,
    IDefaultValuesProvider* poDefaultValuesProvider, const FeaturePolicies* poFeaturePolicies,
    UpgradeServices* poUpgradeServices, bool fStoreFlag,
    IncludeOrExcludeContextsEnum eContextFilter, DefaultSettingsEnum eDefaultSet)
    : SettingsNotificationManager(SettingsInstanceId(eInstance), poFeatureChanges, poEvents),
      m_eInstance(eInstance),
      m_poUpgradeServices(poUpgradeServices),
      m_poFilterCreator(poFilterCreator),
      m_poListOfFeaturesNotifier(poListOfFeaturesNotifier),
      m_poDefaultValuesProvider(poDefaultValuesProvider),
      m_poFeaturePolicies(poFeaturePolicies),
      m_poFeatureChanges(poFeatureChanges),
      m_poEvents(poEvents),
      m_fStoreFlag(fStoreFlag),
      m_eContextFilter(eContextFilter),
      m_eDefaultSet(eDefaultSet)
{
}

// The base copies its records and starts the copy with no open scope.
SettingsContext::SettingsContext(const SettingsContext& oOther)
    : SettingsNotificationManager(oOther),
      IStatusFeatureHook(oOther),
      m_eInstance(oOther.m_eInstance),
      m_fCreationSwitch(oOther.m_fCreationSwitch),
      m_poUpgradeServices(oOther.m_poUpgradeServices),
      m_poFilterCreator(oOther.m_poFilterCreator),
      m_poListOfFeaturesNotifier(oOther.m_poListOfFeaturesNotifier),
      m_poDefaultValuesProvider(oOther.m_poDefaultValuesProvider),
      m_poFeaturePolicies(oOther.m_poFeaturePolicies),
      m_poFeatureChanges(oOther.m_poFeatureChanges),
      m_poEvents(oOther.m_poEvents),
      m_fInactive(oOther.m_fInactive),
      m_fNeverActivated(oOther.m_fNeverActivated),
      m_fStoreFlag(oOther.m_fStoreFlag),
      m_eContextFilter(oOther.m_eContextFilter),
      m_eDefaultSet(oOther.m_eDefaultSet),
      m_poSupportedFeatures(oOther.m_poSupportedFeatures)
{
    // The copied hook would be the original context.
    if (oOther.GetStatusFeatureHook() == &oOther)
        SetStatusFeatureHook(this);
}

void SettingsContext::NotifySupportedFeaturesByParentList(const SettingsInstanceId& /*oInstance*/,
                                                          const SetOfSettingIds& oChanged)
{
    // With no notifier there is nobody to tell, so the grouping by parent is skipped as well.
    if (m_poListOfFeaturesNotifier == nullptr)
        return;
    // Shared by every callback and captured by reference, so it has to stay alive until the
    // grouping call below has returned. That call needs the `::` because this member hides the
    // free function of the same name.
    const SharedFeatureIdSet oNoneRemoved;
    ::NotifySupportedFeaturesByParentList(
        oChanged,
        [this, &oNoneRemoved](const SettingIdWithContext& oParent, const FeatureId& oFeature)
        {
            // A new set for each callback, so two changed features under one parent give two
            // reports of one feature each, not a growing set.
            SharedFeatureIdSet oAdded;
            oAdded.InsertFeatureId(oFeature);
            m_poListOfFeaturesNotifier->ListOfFeaturesChanged(
                CapabilityIdWithContext(FeatureIdWithContext(oParent), CAPTYPE_SUPPORTED_FEATURES),
                oAdded, oNoneRemoved, true);
        });
}

SettingsContext::~SettingsContext() = default;

std::unique_ptr<AttributeValue> SettingsContext::CreateInitialAttributeValue(
    const SettingIdWithContext& oPath, const SettingId& oSetting, const ListOfValuesItemId* poItem,
    bool fOnlyIfUsable) const
{
    // The kind is tested before the path is converted to a FeatureIdWithContext below; paths of
    // another kind skip the provider.
    if (m_poDefaultValuesProvider != nullptr &&
        oPath.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE)
    {
        std::unique_ptr<AttributeValue> poValue =
            m_poDefaultValuesProvider->GetFeatureDefaultAttributeValue(FeatureIdWithContext(oPath));
        // Null from the provider, like a refused list, is no error: control falls through to the
        // factory.
        if (poValue != nullptr)
        {
            // An unspecified list would only stand in for a missing default.
            if (!(fOnlyIfUsable && poValue->IsList() && !poValue->IsSpecified()))
                return poValue;
        }
    }
    // Tells the list itself from one of its elements. For a finishings setting without an item the
    // factory gets AVTE_LISTOFVALUES; with item 0 it gets GetSyntax(), the element's syntax, which
    // is an option.
    const bool fWholeList = oSetting.GetUniqueSyntax() == AVTE_LISTOFVALUES && poItem == nullptr;
    std::unique_ptr<AttributeValue> poValue = AttributeValueFactory::CreateAttributeValue(
        fWholeList ? AVTE_LISTOFVALUES : oSetting.GetSyntax());
    if (!poValue->IsList())
        poValue->SetIsSpecified(false);
    return poValue;
}

bool SettingsContext::HasFeatureChangeObservers() const
{
    // A missing manager counts as having no observers, so callers need no null test of their own.
    return m_poFeatureChanges != nullptr && m_poFeatureChanges->HasObservers();
}

bool SettingsContext::IsNotificationDisabled() const
{
    // A depth and not a flag: with two nested scopes, ending the inner one leaves 1 and reports
    // stay disabled.
    return GetDisableDepth() > 0;
}

bool SettingsContext::ReportsCollectionItemsWhileDisabled() const
{
    // Returns the flag whether or not a scope is open; it has a meaning only together with
    // IsNotificationDisabled().
    return GetSendWhileDisabled();
}

bool SettingsContext::IsDeferring() const
{
    return GetDeferDepth() > 0;
}

// ----------------------------------------------------------------------------
// Scopes

DeferSettingsNotifications::DeferSettingsNotifications(SettingsNotificationManager& oManager)
    : m_poManager(&oManager)
{
    // The manager is kept by address and used again in the destructor, so it must outlive this
    // scope.
    m_poManager->BeginDeferral();
}

DeferSettingsNotifications::~DeferSettingsNotifications()
{
    // Gives back each level still held, one EndDeferral per level; with the initial count of 1
    // that is a single call, matching the one BeginDeferral.
    while (m_iLevels > 0)
    {
        m_poManager->EndDeferral();
        --m_iLevels;
    }
}

DisableSettingsNotifications::DisableSettingsNotifications(SettingsNotificationManager& oManager)
    : m_poManager(&oManager)
{
    m_poManager->BeginDisable();
}

DisableSettingsNotifications::~DisableSettingsNotifications()
{
    // Balances the constructor's BeginDisable in the same way, so nested scopes on one manager can
    // end without enabling reports too early.
    while (m_iLevels > 0)
    {
        m_poManager->EndDisable();
        --m_iLevels;
    }
}
