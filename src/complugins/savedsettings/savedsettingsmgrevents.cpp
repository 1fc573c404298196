// The saved settings' enforced entries of the common configuration, their
// part as data source 7 of the data model, and the observer of the data
// model's changes and events that saves and restores them.
#include "complugins/savedsettings/savedsettingsmgr.h"
#include "complugins/savedsettings/savedsettingsmgr_internal.h"
#include "complugins/userpreferences/jobpasscodeattributes.h"
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/disablecondition.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/transactions/transactionref.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "environment/driverloadedcontext.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/commonconfigurationdatamanager.h"
#include "utilities/utilitiesdll/configfilemanager.h"
#include "utilities/utilitiesdll/hash32.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace savedsettingsinternal;

// ---------------------------------------------------------------------------
// Enforced entries

std::vector<ConfigurationEntry> SavedSettingsMgr::Entries()
{
    // Each call builds a new vector, so a caller may write to the data model while looping over
    // the result. While m_poEnforced is null the result is empty, and the loops over it simply do
    // nothing.
    std::vector<ConfigurationEntry> voEntries;
    if (m_poEnforced)
        m_poEnforced->GetConfigurationEntries(voEntries);
    return voEntries;
}

// Writes one entry into the default settings rather than the current ones. It does not weigh
// precedence itself: both callers, IntegrateSourceData and the default branch of
// ProcessNotification, ask EnforcedDefaultWins first, and a new caller has to do the same. Without
// an integrator or its default settings it returns silently.
void SavedSettingsMgr::ApplyEnforcedDefault(const ConfigurationEntry& oEntry)
{
    if (m_poIntegrator == nullptr)
        return;
    std::unique_ptr<ListOfFeaturesRef> poDefaults = m_poIntegrator->GetDefaultSettings();
    if (!poDefaults)
        return;
    // The handling depends on the entry's value type: 2 sets a single option, 11 replaces a list,
    // and 6 sets a boolean, but for kFeatConfigureSavedSettings alone. Any other combination
    // leaves the defaults unchanged.
    const FeatureIdWithContext oPath = EntryPath(oEntry);
    const ValueId oValue(As<tagValueEnum>(oEntry.iValue));
    if (oEntry.iValueType == 2)
    {
        std::vector<ValueId> voSupported;
        Capabilities()->GetOptions(oPath, voSupported);
        // The entry comes from configuration and may name a value that this printer does not
        // offer. Such a value matches none of the options, and the default stays as it was.
        if (std::any_of(voSupported.begin(), voSupported.end(),
                        [&](const ValueId& o)
                        { return o.GetValueEnum() == oValue.GetValueEnum(); }))
            poDefaults->GetOptionFeature(oPath).SetValue(oValue, true, false);
    }
    else if (oEntry.iValueType == 11 && m_poObserverInterfaces != nullptr)
    {
        // The list becomes the single value; the registration is lifted
        // meanwhile so that the change does not come back here.
        const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
        m_poObserverInterfaces->UnregisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT),
                                                   oPath, oChanged,
                                                   OBSERVER_PRIORITY_FEATURE_DEFAULT);
        ListOfValuesRef oList = poDefaults->GetListOfValues(oPath);
        // Emptying the list before creating the item matters: a default list of three values ends
        // up with one, whereas without this step the enforced value would join the old ones.
        oList.DeleteAllItems();
        oList.CreateOptionFeature().SetValue(oValue, true, false);
        oList.SetIsSpecified(true);
        // The arguments have to match both the call that lifted the registration and the one in
        // RegisterForIntegrateSourceDataChanges. Without this step, later changes to the list's
        // default would no longer reach ProcessNotification and the enforced value would not be
        // put back.
        m_poObserverInterfaces->RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), oPath,
                                                 oChanged, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
    else if (oEntry.iValueType == 6 && oEntry.iFeature == kFeatConfigureSavedSettings)
        poDefaults->GetBooleanFeature(oPath).SetValue(oEntry.fBooleanValue);
}

// Writes the winning entries into the current settings. fFlag is handed to the precedence decision
// as the caller flag; fOnlyFlagged skips form code 1 entries whose own fFlag is false. A result of
// true means that there were entries and feature services to work with, not that a value was
// written.
bool SavedSettingsMgr::ApplyEnforcedSettings(bool fFlag, bool fOnlyFlagged)
{
    const std::vector<ConfigurationEntry> voEntries = Entries();
    if (voEntries.empty() || m_poFeatureServices == nullptr)
        return false;
    FeatureServices& o = *m_poFeatureServices;
    // From here on, each way out has to pass through EndMassSet exactly once. That is why the
    // early return stands above this line and the handler below ends the mass set before it throws
    // again.
    o.BeginMassSet();
    try
    {
        for (const ConfigurationEntry& oEntry : voEntries)
        {
            const FeatureIdWithContext oPath = EntryPath(oEntry);
            // Entries with another form code skip the precedence decision. Among them just
            // kFeatConfigureSavedSettings has an effect, and fOnlyFlagged does not hold it back.
            if (oEntry.iFormCode != 1)
            {
                if (oEntry.iFeature == kFeatConfigureSavedSettings &&
                    o.IsFeatureSupported(oPath, true))
                    o.GetBooleanFeature(oPath)->SetValue(oEntry.fBooleanValue);
                continue;
            }
            // The inputs are built for this entry and two of them are then replaced, so both
            // assignments must come before Decide. The entry is written if the decision for the
            // current settings, eCurrent, is WIN_ENFORCED; the decision for the defaults is a
            // separate field.
            PrecedenceInputs oInputs = Inputs(&oEntry);
            oInputs.fCallerFlag = fFlag;
            oInputs.fObserver = false;
            if (Decide(oInputs).eCurrent != WIN_ENFORCED)
                continue;
            if (fOnlyFlagged && !oEntry.fFlag)
                continue;
            if (!o.IsFeatureSupported(oPath, true))
                continue;
            const ValueId oValue(As<tagValueEnum>(oEntry.iValue));
            // Of the form code 1 entries, those with value type 2 are written here, and only if
            // the printer supports the value. A list entry of type 11 passes through unchanged;
            // ApplyEnforcedDefault handles that type for the defaults.
            if (oEntry.iValueType == 2 &&
                IsSupportedValue(oValue, As<tagFeatureEnum>(oEntry.iFeature)))
                o.GetOptionFeature(oPath)->SetValue(oValue, true, false);
        }
    }
    catch (...)
    {
        o.EndMassSet();
        throw;
    }
    o.EndMassSet();
    return true;
}

// ---------------------------------------------------------------------------
// The data source

void SavedSettingsMgr::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // Kept as a plain pointer, so the interfaces have to outlive its use. ApplyEnforcedDefault
    // needs it to lift and renew the registration for list entries, and skips those entries while
    // it is null.
    m_poObserverInterfaces = &oInterfaces;
    const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
    const std::uint32_t u = OBSERVER_PRIORITY_FEATURE_DEFAULT;
    // These four registrations feed the branches of ProcessNotification: the configure switch and
    // the job type are watched in the current settings, the two finishing features in the
    // capabilities. A branch added there for another feature needs its registration here.
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT),
                                 Path(kFeatConfigureSavedSettings), oChanged, u);
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                 Path(FEAT_VDRV_UI_FINSHING_SIMPLE), oChanged, u);
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                 Path(FEAT_VDRV_UI_FINSHING_1_STAPLE), oChanged, u);
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Path(kFeatJobType),
                                 oChanged, u);
    // Created on the first call and reused afterwards. It has to be set up before the loop below,
    // because Entries() is empty until m_poEnforced exists and no default would then be watched.
    if (!m_poEnforced)
    {
        m_poEnforced = std::make_unique<CommonFeatureConfigMgr>();
        m_poEnforced->SetConfigurationManager(std::make_unique<CommonConfigurationDataManager>());
        m_poEnforced->SetPrinterName(m_sDriverName);
        m_poEnforced->SetConfigurationKey(
            VelkorUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, m_hPrinter));
        m_poEnforced->SetDataModelMode(m_iWorkflowMode);
    }
    // Watches the default of each entry that IntegrateSourceData may enforce, using the same
    // filter as that method. When something else changes such a default, ProcessNotification finds
    // the entry again and reapplies it if it still wins.
    for (const ConfigurationEntry& oEntry : Entries())
        if (oEntry.iFormCode == 1 || oEntry.iFeature == kFeatConfigureSavedSettings)
            oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT),
                                         EntryPath(oEntry), oChanged, u);
}

// Publishes this source's features, options, defaults and constraints. The order counts: the
// explorer context is settled first because the required features, the selected default and the
// constraints depend on it, and the options are added before the defaults that choose among them.
void SavedSettingsMgr::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Set before anything else because ApplyEnforcedDefault, called further down, returns at once
    // without it. Later notifications use the same pointer, so the integrator has to stay alive
    // beyond this call.
    m_poIntegrator = &oInterfaces;
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    // A printer that Citrix printing made is used by the application that
    // calls, whatever the DEVMODE names.
    ByteBuffer oCreatedHow;
    CVString sCaller;
    // The tests run left to right: the calling application is looked up only if the printer data
    // exists, and sCaller is filled before it is compared. If the caller is the process for system
    // defaults, or is already m_sApplication, the context stays as it is.
    if (ReadPrinterData(m_hPrinter, u"CitrixPrinterData", u"CreatedHow", oCreatedHow) &&
        Application::GetCallingApplicationFilename(sCaller) &&
        !Application::IsSystemDefaultsProcess(sCaller) && sCaller != m_sApplication)
        m_iExplorerContext =
            Application::GetDriverDefaultsContext(sCaller, m_fCreatedForPropertySheets);
    const FeatureIdWithContext oJob;
    FeatureIdList oRequired;
    for (tagFeatureEnum e : {kFeatApplicationName, kFeatPermissions, kFeatSettingsMode})
        oRequired.AddFeature(e);
    if (m_iExplorerContext == Application::AppDefaultsContext)
        oRequired.AddFeature(kFeatAppSavedSettingsAllowed);
    // Starting from a copy of the required list keeps every required feature supported as well.
    // The two saved settings features are added to the copy alone, so they are supported without
    // being required.
    FeatureIdList oSupported(oRequired);
    oSupported.AddFeature(kFeatSavedSettings);
    oSupported.AddFeature(kFeatSharedSavedSettings);
    FeatureIdList oUserDefined;
    oUserDefined.AddFeature(kFeatSavedSettings);
    oUserDefined.AddFeature(kFeatSharedSavedSettings);
    oCaps.AddListOfFeaturesRequiredCapability(oJob, oRequired, true);
    oCaps.AddListOfFeaturesSupportedCapability(oJob, oSupported, true);
    oCaps.AddListOfFeaturesSupportingUserDefinedValuesCapability(oJob, oUserDefined, true);

    // Seeded with the default value, which is also the selection used below when the application
    // has no stored defaults. The shared list starts empty, as it has no such entry.
    std::vector<ValueId> voPersonal = {ValueId(kValDefaultSettings)};
    BuildNamedSettingsList(oCaps, voPersonal);
    oCaps.AddOptionsCapability(JobPath(kFeatSavedSettings), voPersonal, true);
    AddBuiltInPresetConstraints(oInterfaces.GetConstraintsIntegrator(), oCaps);
    std::vector<ValueId> voShared;
    BuildSharedNamedSettingsList(oCaps, voShared);
    oCaps.AddOptionsCapability(JobPath(kFeatSharedSavedSettings), voShared, true);
    oCaps.AddOptionsCapability(JobPath(kFeatPermissions),
                               {ValueId(kValPermissionsFull), ValueId(kValPermissionsNone)}, true);
    std::vector<ValueId> voModes;
    voModes.reserve(4);
    // The options come from the same keyword function that UpdateCurrentSettings calls with
    // m_iExplorerContext. The four indexes 0 to 3 therefore yield the values from which that
    // method later picks the current mode.
    for (std::int32_t i = 0; i < 4; ++i)
        voModes.push_back(Val(kFeatSettingsMode, GetSettingsModeKeyword(i)));
    oCaps.AddOptionsCapability(JobPath(kFeatSettingsMode), voModes, true);

    std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
    if (poDefaults)
    {
        ValueId oSelected(kValDefaultSettings);
        // The value name is looked up last, after the context, the key and the application name
        // have been checked. If the key holds a value for this application, kValAppSettings
        // replaces the default selection and is added as an option before it is set.
        if (m_iExplorerContext == Application::AppDefaultsContext &&
            m_oApplicationDefaultsKey.IsKeyValid() && !m_sApplication.IsEmpty() &&
            m_oApplicationDefaultsKey.DoesValueExist(m_sApplication))
        {
            oSelected = ValueId(kValAppSettings);
            oCaps.AddOptionsCapability(JobPath(kFeatSavedSettings), {oSelected}, true);
        }
        poDefaults->GetOptionFeature(JobPath(kFeatSavedSettings)).SetValue(oSelected, true, false);
        CVString sName = m_sApplication;
        // The file name is the fallback. Outside the spooler it gives way to the application's
        // description, provided that one is found; an empty description leaves the file name in
        // place.
        if (!m_sApplication.IsEmpty() && !DriverLoadedContext().IsSpoolerContext())
        {
            const CVString sDescription =
                Application::GetCallingApplicationDescription(m_sApplication);
            if (!sDescription.IsEmpty())
                sName = sDescription;
        }
        poDefaults->GetStringFeature(JobPath(kFeatApplicationName)).SetValue(sName);
    }

    // The enforced entries are skipped in one case: workflow mode 2 while the installation is not
    // complete. An incomplete installation in mode 1 still gets them. ProcessNotification tests
    // the opposite of this condition, and the two should stay in step.
    if (m_iInstallationState == kInstallComplete || m_iWorkflowMode != 2)
    {
        // Read once before the loop, so that all entries are judged against the same active
        // defaults even though the loop itself writes defaults.
        const DefaultSettingsEnum eState =
            oInterfaces.GetAdvancedDefaultSettingsInterface().GetActiveDefaultSettings();
        for (const ConfigurationEntry& oEntry : Entries())
        {
            if (oEntry.iFormCode != 1 && oEntry.iFeature != kFeatConfigureSavedSettings)
                continue;
            if (EnforcedDefaultWins(oEntry, eState))
                ApplyEnforcedDefault(oEntry);
        }
        IConstraintsIntegratorMkII& oConstraints = oInterfaces.GetConstraintsIntegrator();
        for (const ConfigurationEntry& oEntry : Entries())
        {
            const std::int32_t iScope = oEntry.iEnforcementKind;
            // Decides by context how strong an enforcement must be to constrain the user. The
            // administrator's defaults are bound by every kind, the user's defaults by every kind
            // except ENFORCEMENT_DEFAULT, and an application by ENFORCEMENT_ENFORCED_SETTING
            // alone. An ENFORCEMENT_DEFAULT entry thus binds the administrator's dialog but leaves
            // the other two free.
            const bool fFits =
                m_iExplorerContext == Application::AdminDefaultsContext ||
                (m_iExplorerContext == Application::UserDefaultsContext &&
                 iScope != ENFORCEMENT_DEFAULT) ||
                (IsAppContext(m_iExplorerContext) && iScope == ENFORCEMENT_ENFORCED_SETTING);
            if (oEntry.iFormCode == 1 && oEntry.iValueType == 2 && fFits)
                AddEnforcedConstraints(oConstraints, oEntry);
            else if (oEntry.iFeature == kFeatConfigureSavedSettings)
                AddConstraint(oConstraints, PdlKnown(),
                              Condition(ConstrainableFeature(kFeatConfigureSavedSettings), EQUAL_TO,
                                        oEntry.fBooleanValue, ConditionOptions()),
                              Options(Options::DBE_DISABLE_NOTHING));
        }
    }
}

void SavedSettingsMgr::UpdateCurrentSettings(FeatureServices& oServices)
{
    // The current settings become reachable here. Until this pointer is set, ApplyEnforcedSettings
    // returns false and the notification branches that write current settings are skipped.
    m_poFeatureServices = &oServices;
    // Arms the one-time staple step in ProcessNotification, which clears the flag again after the
    // first feature change it handles.
    m_fCurrentSettingsInitialised = true;
    // The events handled by OnEvent and OnFeatureEvent. A new case in either switch needs its
    // event in this list as well, or this registration will not deliver it.
    for (EventEnum e :
         {EVENT_DRIVER_UI_ADD, EVENT_DRIVER_UI_MODIFY, EVENT_DRIVER_UI_REMOVE, EVENT_DRIVER_UI_LOAD,
          EVENT_SAVE_AS_APPLICATION_SETTINGS, EVENT_DRIVER_UI_MAIN_OK, EVENT_DRIVER_UI_MAIN_APPLY,
          EVENT_DRIVER_UI_DEFAULT_ALL, EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT,
          EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED, EVENT_SHARE_SAVED_SETTING,
          EVENT_UNSHARE_SAVED_SETTING})
        oServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    if (oServices.IsFeatureSupported(JobPath(kFeatPermissions), true))
        oServices.GetOptionFeature(JobPath(kFeatPermissions))
            ->SetValue(
                ValueId(m_fNamedSettingsSupported ? kValPermissionsFull : kValPermissionsNone),
                true, false);
    const ValueId oMode = Val(kFeatSettingsMode, GetSettingsModeKeyword(m_iExplorerContext));
    // A mode that resolves to 5001 is not written, and the feature then keeps its value.
    if (oMode.GetValueEnum() != 5001 &&
        oServices.IsFeatureSupported(JobPath(kFeatSettingsMode), true))
        oServices.GetOptionFeature(JobPath(kFeatSettingsMode))->SetValue(oMode, true, false);
}

// ---------------------------------------------------------------------------
// The observer

void SavedSettingsMgr::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    // Nothing is observed in workflow mode 2 until the installation is complete. This covers
    // events as well as changes, so neither saving nor restoring happens in that state.
    if (m_iInstallationState != kInstallComplete && m_iWorkflowMode == 2)
        return;
    if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
    {
        const ExecutionContextLifetime oContext = Context(kContextChanges, u"ProcessNotification");
        NotificationBundleIterator oIterator = poBundle->GetIterator();
        // Taken from the member at the start of the bundle, so it is true only for the first
        // feature change after UpdateCurrentSettings. Both flags are cleared at the end of the
        // loop body.
        bool fFirst = m_fCurrentSettingsInitialised;
        while (oIterator.MoreNotifications())
        {
            const auto* poChange =
                dynamic_cast<const FeatureChangeNotification*>(&oIterator.GetNext());
            // Skipping here also skips the clearing of the flags below, so a notification of
            // another kind does not use up the first change.
            if (poChange == nullptr)
                continue;
            const SettingsEnum eStore = poChange->GetSettingsInstanceId().GetSettingsEnum();
            const tagFeatureEnum eFeature =
                poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum();
            if (eFeature == kFeatConfigureSavedSettings && eStore == SETTINGS_CURRENT &&
                m_poFeatureServices != nullptr)
            {
                // Starts as true because false leads to deletion: if GetValue leaves the variable
                // untouched, the user's named settings are kept.
                bool fOn = true;
                m_poFeatureServices->GetBooleanFeature(Path(eFeature))
                    ->GetValue(fOn, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
                if (!fOn)
                    DeleteUserNamedSettings();
            }
            else if (eStore == SETTINGS_CAPABILITIES &&
                     (eFeature == FEAT_VDRV_UI_FINSHING_1_STAPLE ||
                      (eFeature == FEAT_VDRV_UI_FINSHING_SIMPLE &&
                       IsSupportedValue(Val(eFeature, u"vdrv-20"), eFeature))))
                m_fFinishingChanged = true;
            else if (eFeature == kFeatJobType && eStore == SETTINGS_CURRENT &&
                     IsSupportedValue(Val(kFeatJobType, u"fax"), kFeatJobType) &&
                     m_poFeatureServices != nullptr)
            {
                const FeatureIdWithContext oFax{FeatureId(FEAT_VDRV_PRIV_UI_FAX_JOB_TYPE)};
                if (m_poFeatureServices->IsFeatureSupported(oFax, true))
                    m_poFeatureServices->GetOptionFeature(oFax)->SetValue(
                        Val(FEAT_VDRV_PRIV_UI_FAX_JOB_TYPE, u"fax-on"), true, false);
            }
            else if (eStore == SETTINGS_DEFAULT && m_poIntegrator != nullptr)
            {
                const DefaultSettingsEnum eState =
                    m_poIntegrator->GetAdvancedDefaultSettingsInterface()
                        .GetActiveDefaultSettings();
                // Something changed a watched default. The first entry for that feature that still
                // wins is written back, and the loop stops there, so one change leads to at most
                // one reapplied entry.
                for (const ConfigurationEntry& oEntry : Entries())
                    if (oEntry.iFeature == eFeature &&
                        (oEntry.iFormCode == 1 || eFeature == kFeatConfigureSavedSettings) &&
                        EnforcedDefaultWins(oEntry, eState))
                    {
                        ApplyEnforcedDefault(oEntry);
                        break;
                    }
            }
            // This needs a change in the current settings, while m_fFinishingChanged is set by a
            // change in the capabilities. One notification cannot do both, so the capability
            // change must have been handled before the first current change arrives.
            if (fFirst && eStore == SETTINGS_CURRENT && m_fFinishingChanged &&
                m_poFeatureServices != nullptr)
            {
                const FeatureIdWithContext oStaple{
                    FeatureId(FEAT_VDRV_PRIV_UI_ONE_STAPLE_TWO_SIDED)};
                if (m_poFeatureServices->IsFeatureSupported(oStaple, true))
                    m_poFeatureServices->GetOptionFeature(oStaple)->SetValue(
                        Val(FEAT_VDRV_PRIV_UI_ONE_STAPLE_TWO_SIDED, u"on"), true, false);
            }
            fFirst = false;
            m_fCurrentSettingsInitialised = false;
        }
        return;
    }
    if (const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification))
    {
        // The event with a feature is also an EventNotification, so the narrower type is tested
        // inside the wider one. Such events go to OnFeatureEvent under one shared context, while
        // OnEvent opens a context of its own in each case.
        if (const auto* poFeature = dynamic_cast<const EventWithFeatureNotification*>(poEvent))
        {
            const ExecutionContextLifetime oContext =
                Context(kContextNamedSettings, u"ProcessNotification");
            OnFeatureEvent(*poEvent, poFeature->GetFeatureEnum());
        }
        else
            OnEvent(*poEvent);
    }
}

void SavedSettingsMgr::OnEvent(const EventNotification& oEvent)
{
    const EventEnum e = oEvent.GetEventId().GetEventEnum();
    const bool fAdmin = m_iExplorerContext == Application::AdminDefaultsContext;
    const bool fUser = m_iExplorerContext == Application::UserDefaultsContext;
    switch (e)
    {
        case EVENT_DRIVER_UI_MAIN_OK:
        case EVENT_DRIVER_UI_MAIN_APPLY:
        {
            const ExecutionContextLifetime oContext =
                Context(kContextMainOkOrApply, u"ProcessNotification");
            // What is stored depends on the context: administrator and user defaults have their
            // own save, and an application context stores nothing at this point.
            if (fAdmin)
                SaveAdminDefaults();
            else if (fUser)
                SaveUserDefaultsByPrinter();
            // Apply does more than OK. In the two defaults contexts the settings just saved also
            // become the active defaults, and the loaded event is sent in every context.
            if (e == EVENT_DRIVER_UI_MAIN_APPLY)
            {
                if ((fAdmin || fUser) && m_poFeatureServices != nullptr &&
                    m_poIntegrator != nullptr)
                    m_poIntegrator->GetAdvancedDefaultSettingsInterface()
                        .MakeCurrentSettingsTheActiveDefaults(FPE_DEFAULT_SETTINGS_FEATURES);
                SendSavedSettingsLoadedEvent();
            }
            break;
        }
        case EVENT_DRIVER_UI_DEFAULT_ALL:
        {
            // Every branch in one open transaction: the defaults come back
            // as one change.
            const ExecutionContextLifetime oContext =
                Context(kContextDefaultAll, u"ProcessNotification");
            std::unique_ptr<TransactionRef> poTransaction =
                m_poFeatureServices != nullptr ? m_poFeatureServices->GetOpenTransactionRef()
                                               : nullptr;
            // The user's defaults fall back to the administrator's if any are stored, otherwise to
            // the factory's. The administrator's dialog goes straight to the factory defaults,
            // even when m_oAdminDefaults holds data. All other contexts pass the request on as an
            // event.
            if (fUser && !m_oAdminDefaults.empty())
                LoadRequestedSetting(FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES, m_oAdminDefaults);
            else if (fAdmin || fUser)
                ResetToFactoryDefaults();
            else
                SendDefaultAllEvent();
            if (poTransaction)
                poTransaction->Close(true);
            break;
        }
        case EVENT_CAN_UPDATE_CURRENT_SETTINGS_AFTER_DATA_MODEL_INIT:
        {
            const ExecutionContextLifetime oContext =
                Context(kContextInitialisation, u"ProcessNotification");
            OnCanUpdateCurrentSettings();
            break;
        }
        case EVENT_CURRENT_SETTINGS_FULLY_INITIALIZED:
        {
            const ExecutionContextLifetime oContext =
                Context(kContextInitialisation, u"ProcessNotification");
            if (m_iWorkflowMode == 2)
                break;
            if (IsAppContext(m_iExplorerContext))
            {
                // Asked without an entry, so the decision is about the stored defaults in general.
                // If neither the user's nor the administrator's defaults win, the overridden
                // defaults are left alone.
                const WinnerEnum eWinner = Decide(Inputs(nullptr)).eDefaults;
                if (eWinner == WIN_USER)
                    SetDataModelOverriddenDefaultsFromByteBuffer(m_oUserDefaults);
                else if (eWinner == WIN_ADMIN)
                    SetDataModelOverriddenDefaultsFromByteBuffer(m_oAdminDefaults);
            }
            else
            {
                // The enforced values are written first, so that they are part of the current
                // settings when these become the active defaults.
                ApplyEnforcedSettings(false, false);
                if (m_poIntegrator != nullptr)
                    m_poIntegrator->GetAdvancedDefaultSettingsInterface()
                        .MakeCurrentSettingsTheActiveDefaults(FPE_DEFAULT_SETTINGS_FEATURES);
            }
            break;
        }
        default:
            break;
    }
}

// Runs once the current settings may be written: it settles the job type, stores first
// administrator defaults during installation, and otherwise loads the application defaults and the
// enforced entries in the configured order.
void SavedSettingsMgr::OnCanUpdateCurrentSettings()
{
    if (m_poFeatureServices == nullptr)
        return;
    FeatureServices& o = *m_poFeatureServices;
    if (o.IsFeatureSupported(Path(kFeatJobType), true) &&
        CurrentValue(kFeatJobType).GetValueEnum() == Val(kFeatJobType, u"none").GetValueEnum())
    {
        std::vector<ValueId> voTypes;
        if (ICapabilitiesIntegrator* poCaps = Capabilities())
            poCaps->GetOptions(Path(kFeatJobType), voTypes);
        // Replaces the job type none with the first other type offered. If the options are none, A
        // and B, then A is set; if none is the only one, nothing changes.
        for (const ValueId& oType : voTypes)
            if (oType.GetValueEnum() != Val(kFeatJobType, u"none").GetValueEnum())
            {
                o.GetOptionFeature(Path(kFeatJobType))->SetValue(oType, true, false);
                break;
            }
    }
    if (m_iInstallationState != kInstallComplete && m_iWorkflowMode == 1)
    {
        ByteBuffer oStored;
        // The enforced values are applied even if administrator defaults exist already. The save
        // follows only if there were entries and AdminDocDefaults cannot be read, so existing
        // administrator defaults are not overwritten. Swapping the two operands would skip the
        // enforcement when defaults are stored.
        if (ApplyEnforcedSettings(false, false) &&
            !ReadPrinterData(m_hPrinter, Printer::s_pszPrinterDriverData, u"AdminDocDefaults",
                             oStored))
            SaveAdminDefaults();
    }
    if (m_iInstallationState != kInstallComplete)
        return;
    // An empty application name never reaches the lookup. The result is kept in a member because
    // the enforcement at the end of this method depends on it.
    m_fApplicationDefaultsExist = m_oApplicationDefaultsKey.IsKeyValid() &&
                                  !m_sApplication.IsEmpty() &&
                                  m_oApplicationDefaultsKey.DoesValueExist(m_sApplication);
    if (m_fCreatedForPropertySheets && !m_fSuppress)
    {
        m_fApplicationDefaultsSuppressed = true;
        m_fSheetsInitialised = true;
    }
    const FeatureIdWithContext oOrder{FeatureId(FEAT_VDRV_APP_DEFAULTS_THEN_XML_PRE_CONFIG)};
    const bool fAfter =
        o.IsFeatureSupported(oOrder, true) &&
        o.GetOptionFeature(oOrder)->GetValue().GetValueEnum() ==
            Val(FEAT_VDRV_APP_DEFAULTS_THEN_XML_PRE_CONFIG, u"apply-app-defaults-after-pre-config")
                .GetValueEnum();
    // Whichever call comes second can write over the first. Here the application defaults go on
    // top of the enforced values, and all winning entries are applied beforehand.
    if (fAfter)
    {
        ApplyEnforcedSettings(true, false);
        LoadApplicationDefaults();
    }
    else
    {
        LoadApplicationDefaults();
        // The enforced values go on top. With stored application defaults in workflow mode 2,
        // fOnlyFlagged is true and just the flagged option entries may replace what was loaded; in
        // mode 1, or without such defaults, every winning entry may.
        ApplyEnforcedSettings(true, m_fApplicationDefaultsExist && m_iWorkflowMode == 2);
    }
}

void SavedSettingsMgr::OnFeatureEvent(const EventNotification& oEvent, tagFeatureEnum eFeature)
{
    const EventEnum e = oEvent.GetEventId().GetEventEnum();
    // The event's parameter is read as a null-terminated UTF-16 name. A null pointer becomes an
    // empty name, which the remove case takes to mean the current selection.
    const auto* pszName = static_cast<const char16_t*>(oEvent.GetParam());
    const CVString sName = pszName != nullptr ? CVString(pszName) : CVString();
    if (eFeature == FEAT_VDRV_PRIV_UI_SAVED_SETTINGS_STATUS)
    {
        if (m_poFeatureServices == nullptr)
            return;
        // Keeps the sharing or unsharing and the changes it makes in one transaction, closed after
        // the call. The reference may be null, in which case the call still runs.
        std::unique_ptr<TransactionRef> poTransaction =
            m_poFeatureServices->GetOpenTransactionRef();
        if (e == EVENT_SHARE_SAVED_SETTING)
            ShareNamedSetting(sName);
        else if (e == EVENT_UNSHARE_SAVED_SETTING)
            UnshareNamedSetting(sName);
        if (poTransaction)
            poTransaction->Close(true);
        return;
    }
    if (eFeature != kFeatSavedSettings && eFeature != kFeatSharedSavedSettings)
        return;
    const tagFeatureEnum eOther =
        eFeature == kFeatSavedSettings ? kFeatSharedSavedSettings : kFeatSavedSettings;
    switch (e)
    {
        case EVENT_DRIVER_UI_ADD:
            SaveNamedSetting(sName, eFeature, true);
            SendSavedSettingsLoadedEvent();
            break;
        case EVENT_DRIVER_UI_REMOVE:
        {
            // With a name, the setting is looked up in the list the event came from; without one,
            // the value currently selected there is deleted.
            const ValueId oValue =
                sName.IsEmpty() ? CurrentValue(eFeature) : ValueFor(eFeature, sName);
            DeleteNamedSetting(oValue, eFeature);
            if (m_poFeatureServices != nullptr)
                m_poFeatureServices->ProcessEvent(EventNotification(EVENT_USER_CHANGED_DATA_MODEL));
            break;
        }
        case EVENT_DRIVER_UI_MODIFY:
            RenameNamedSetting(sName, eFeature);
            break;
        case EVENT_DRIVER_UI_LOAD:
        {
            // Loading ignores the event's name and follows the current selection, which can be the
            // defaults, the application's own settings or a named setting.
            const ValueId oValue = CurrentValue(eFeature);
            if (oValue.GetValueEnum() == kValDefaultSettings)
            {
                SendDefaultAllEvent();
                if (m_poFeatureServices != nullptr &&
                    m_poFeatureServices->IsFeatureSupported(
                        Path(FEAT_VDRV_PRIV_UI_SPECIAL_PAGES_UNDO_ENABLED), true))
                    m_poFeatureServices
                        ->GetBooleanFeature(Path(FEAT_VDRV_PRIV_UI_SPECIAL_PAGES_UNDO_ENABLED))
                        ->SetValue(false);
                // Going back to the defaults can undo enforced values, so they are applied again
                // in an application context for which no defaults are stored.
                if (IsAppContext(m_iExplorerContext) && m_iStoredDefaults == STORED_NONE)
                    ApplyEnforcedSettings(true, false);
            }
            else if (oValue.GetValueEnum() == kValAppSettings)
                LoadApplicationDefaultsValue();
            else
            {
                // The selection is a value, while LoadNamedSetting needs the name, hence the map.
                // A value missing from it loads nothing, but the two steps after the branches
                // still run.
                auto it = m_oValueNames.find(oValue.GetValueEnum());
                if (it != m_oValueNames.end())
                    LoadNamedSetting(it->second, eFeature);
            }
            // The personal and the shared list are alternatives: after a load from one, the
            // selection in the other is cleared, so that both do not appear chosen at once.
            SetFeatureUnspecified(eOther);
            SendSavedSettingsLoadedEvent();
            break;
        }
        case EVENT_SAVE_AS_APPLICATION_SETTINGS:
            SaveAsApplicationDefaults();
            // Has to follow the save: a cache dropped earlier could be filled again with the state
            // from before it.
            Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
            SendSavedSettingsLoadedEvent();
            break;
        default:
            break;
    }
}
