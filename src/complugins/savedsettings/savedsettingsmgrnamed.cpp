// The saved settings' work on the data model's features (the constraints of
// the enforced entries and of the built-in presets, values set, added and
// removed) and the named settings: personal and shared, built-in presets,
// saved, loaded, renamed, shared and deleted.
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
// Feature helpers

void SavedSettingsMgr::AddEnforcedConstraints(IConstraintsIntegratorMkII& oConstraints,
                                              const ConfigurationEntry& oEntry)
{
    // The feature number picks the form of the constraint. Features 46, 215 and 52 have branches
    // of their own that return early; other entries fall through to the single equality at the
    // end. An entry for feature 706, for instance, passes the three tests and ends up as its
    // target path held equal to its value.
    const auto eFeature = As<tagFeatureEnum>(oEntry.iFeature);
    const ValueId oValue(As<tagValueEnum>(oEntry.iValue));
    const ConstrainableFeature oTarget(EntryPath(oEntry));
    if (oEntry.iFeature == 46)
    {
        // A one-sided entry adds two constraints: one on the pre-config feature, with plain
        // options, and one that holds the target to the entry's value. The early return keeps the
        // two-sided rule below from being added as well, which would contradict it.
        if (oValue.GetValueEnum() == VAL_SIDES_ONE_SIDED)
        {
            AddConstraint(oConstraints, PdlKnown(),
                          Condition(ConstrainableFeature(FEAT_VDRV_UI_XML_PRE_CONFIG_ONE_SIDED),
                                    EQUAL_TO, true, ConditionOptions()),
                          Options());
            AddConstraint(oConstraints, PdlKnown(),
                          Condition(oTarget, EQUAL_TO, oValue, ConditionOptions()),
                          DefaultRestriction());
            return;
        }
        // Any other value for feature 46 is not held to exactly what the entry says: the target
        // may be either of 5421 and 5422. An entry of 5422 therefore still leaves 5421 open to the
        // user, and only values outside the pair are ruled out.
        AddConstraint(oConstraints, PdlKnown(),
                      Condition(oTarget, EQUAL_TO, ValSet(5421, 5422), ConditionOptions()),
                      DefaultRestriction());
        // A disable condition needs its feature in the model.
        for (int iFeature : {46, 2288})
            if (IsModelFeature(As<tagFeatureEnum>(iFeature)))
                AddConstraint(
                    oConstraints, PdlKnown(),
                    Condition(DisableCondition(ConstrainableFeature(As<tagFeatureEnum>(iFeature)),
                                               SET_INCLUDE, ValSet())),
                    DisableControls());
        return;
    }
    if (oEntry.iFeature == 215)
    {
        // The target is held to the entry's value, and features 216 and 412 are held to false with
        // it. Those are the two booleans that the recipe for preset 3632 turns on, so that recipe
        // runs against an enforced entry for 215.
        AddConstraint(oConstraints, PdlKnown(),
                      Condition(oTarget, EQUAL_TO, oValue, ConditionOptions()),
                      DefaultRestriction());
        for (int iFeature : {216, 412})
            AddConstraint(oConstraints, PdlKnown(),
                          Condition(ConstrainableFeature(As<tagFeatureEnum>(iFeature)), EQUAL_TO,
                                    false, ConditionOptions()),
                          DefaultRestriction());
        return;
    }
    if (oEntry.iFeature == 52)
    {
        // Feature 52 gets no equality. The entry's value is what becomes disabled, and the other
        // values stay free. When the model lacks the feature or does not offer that value, the
        // entry adds nothing at all.
        if (IsModelFeature(eFeature) && IsSupportedValue(oValue, eFeature))
            AddConstraint(oConstraints, PdlKnown(),
                          Condition(DisableCondition(oTarget, SET_INCLUDE,
                                                     ValSet(std::vector<ValueId>{oValue}))),
                          DisableControls());
        return;
    }
    AddConstraint(oConstraints, PdlKnown(),
                  Condition(oTarget, EQUAL_TO, oValue, ConditionOptions()), DefaultRestriction());
}

void SavedSettingsMgr::AddBuiltInPresetConstraints(IConstraintsIntegratorMkII& oConstraints,
                                                   ICapabilitiesIntegrator& oCaps)
{
    // PresetValue pairs kPresets and m_vsPresetNames by position, so both must have the same
    // length. BuildNamedSettingsList fills the names; until it has run the vector is empty and no
    // preset constraint is added.
    if (m_vsPresetNames.size() != std::size(kPresets))
        return;
    // Goes from a preset's resource number to its value in the personal list, by way of the
    // localized name at the same index. The result is -1 when the number is not in kPresets or its
    // name could not be loaded, and users of the result have to allow for that.
    auto PresetValue = [&](std::int32_t iId) -> std::int32_t
    {
        for (std::size_t i = 0; i < std::size(kPresets); ++i)
            if (kPresets[i] == iId && !m_vsPresetNames[i].IsEmpty())
                return ValueFor(kFeatSavedSettings, m_vsPresetNames[i]).GetValueEnum();
        return -1;
    };
    const std::int32_t iToner = PresetValue(1337);
    const std::int32_t aiHardware[] = {PresetValue(4649), PresetValue(3632), PresetValue(4650)};
    // The hardware features are addressed through their collection: the path starts at the
    // installable options and the unit is pushed onto it. The same path later serves both for the
    // support test and as the constraint's left side.
    FeatureIdWithContext oDuplex{FeatureId(FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL)};
    oDuplex.PushFeature(FeatureId(FEAT_INSTALLABLE_DUPLEX_UNIT_ACTUAL));
    FeatureIdWithContext oCorvel{FeatureId(FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL)};
    oCorvel.PushFeature(FeatureId(FEAT_INSTALLABLE_CORVEL_MODULE_ACTUAL));
    std::vector<ValueId> voSupported;
    oCaps.GetOptions(Path(kFeatSavedSettings), voSupported);
    auto NotThisPreset = [&](std::int32_t iValue)
    {
        return Condition(ConstrainableFeature(kFeatSavedSettings), NOT_EQUAL_TO,
                         As<tagValueEnum>(iValue), ConditionOptions());
    };
    // Constraints are added just for presets that the list really offers. A preset the user has
    // deleted is not among the supported values and so does not trigger its own pass through this
    // loop.
    for (const ValueId& oValue : voSupported)
    {
        const std::int32_t iValue = oValue.GetValueEnum();
        // Toner saving cannot be switched on later by a change of installed hardware, so this rule
        // is unconditional: without the feature in the model, the preset is excluded outright. The
        // hardware rules below depend on a current value instead.
        if (iValue == iToner && !oCaps.IsFeatureSupported(Path(FEAT_TONER_SAVER), true, true))
            AddConstraint(oConstraints, PdlKnown(), NotThisPreset(iToner),
                          Options(Options::CRE_PREVENT_CAPABILITY_REMOVAL));
        if (std::find(std::begin(aiHardware), std::end(aiHardware), iValue) == std::end(aiHardware))
            continue;
        // Added once for each of the three met in the list.
        for (const auto& [oPath, pszAbsent] :
             {std::pair{oDuplex, u"not-installed"}, std::pair{oCorvel, u"n"}})
        {
            // A device whose model has no such installable option gets no rule for it. The duplex
            // unit and the module are judged separately, so one can be constrained while the other
            // is skipped.
            if (!oCaps.IsFeatureSupported(oPath, true, true))
                continue;
            const ValueId oAbsent =
                Val(As<tagFeatureEnum>(oPath.GetSetting().GetFeatureEnum()), pszAbsent);
            // The absent string did not give a usable value for this feature. A constraint on 5001
            // would tie the presets to the wrong state, so the option is passed over, as SetOption
            // does in RunPresetRecipe.
            if (oAbsent.GetValueEnum() == 5001)
                continue;
            // Here the first condition is a real one instead of PdlKnown: when the option has its
            // absent value, the preset may not be chosen. With the duplex unit set to
            // not-installed, all three hardware presets that have a name are ruled out; a preset
            // with -1 has no value to exclude and is skipped.
            for (std::int32_t iPreset : aiHardware)
                if (iPreset >= 0)
                    AddConstraint(oConstraints,
                                  Condition(ConstrainableFeature(oPath), EQUAL_TO, oAbsent,
                                            ConditionOptions()),
                                  NotThisPreset(iPreset),
                                  Options(Options::CRE_PREVENT_CAPABILITY_REMOVAL));
        }
    }
}

void SavedSettingsMgr::SetOptionValue(const ValueId& oValue, tagFeatureEnum eFeature)
{
    if (m_poFeatureServices == nullptr)
        return;
    // The personal and the shared list act as one choice split over two features. Selecting in one
    // clears the other, so that at most one of them names the current set. Other features pass
    // through without this step.
    m_poFeatureServices->GetOptionFeature(Path(eFeature))->SetValue(oValue, true, false);
    if (eFeature == kFeatSavedSettings)
        SetFeatureUnspecified(kFeatSharedSavedSettings);
    else if (eFeature == kFeatSharedSavedSettings)
        SetFeatureUnspecified(kFeatSavedSettings);
}

void SavedSettingsMgr::SetFeatureUnspecified(tagFeatureEnum eFeature)
{
    if (m_poFeatureServices == nullptr)
        return;
    // A printer may offer just one of the two lists, so support is asked for first and a missing
    // feature is quietly left alone. SetOptionValue relies on this when it clears the opposite
    // list.
    if (m_poFeatureServices->IsFeatureSupported(Path(eFeature), true))
        m_poFeatureServices->GetOptionFeature(Path(eFeature))->SetIsSpecified(false);
}

void SavedSettingsMgr::AddSupportedValue(const ValueId& oValue, tagFeatureEnum eFeature)
{
    if (ICapabilitiesIntegrator* poCaps = Capabilities())
        poCaps->AddOptionsCapability(Path(eFeature), {oValue}, true);
}

void SavedSettingsMgr::RemoveSupportedValue(const ValueId& oValue, tagFeatureEnum eFeature)
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    if (poCaps == nullptr)
        return;
    // There is no call here that takes out a single value, so the whole list is read, the value
    // erased, and the remainder handed back. The final false makes the remainder stand as the
    // list, whereas AddSupportedValue passes one value with true to extend it.
    std::vector<ValueId> voValues;
    poCaps->GetOptions(Path(eFeature), voValues);
    auto it =
        std::find_if(voValues.begin(), voValues.end(),
                     [&](const ValueId& o) { return o.GetValueEnum() == oValue.GetValueEnum(); });
    // A value that is not offered leaves the capability untouched, so callers may remove without
    // testing first.
    if (it == voValues.end())
        return;
    voValues.erase(it);
    poCaps->AddOptionsCapability(Path(eFeature), voValues, false);
}

bool SavedSettingsMgr::IsModelFeature(tagFeatureEnum eFeature) const
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    // Asks the capabilities, not the feature services, so it can answer while constraints are
    // still being built. Without a capabilities integrator the answer is false, and the
    // constraints that depend on it are left out.
    return poCaps != nullptr && poCaps->IsFeatureSupported(Path(eFeature), true, true);
}

bool SavedSettingsMgr::IsSupportedValue(const ValueId& oValue, tagFeatureEnum eFeature) const
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    if (poCaps == nullptr)
        return false;
    std::vector<ValueId> voValues;
    poCaps->GetOptions(Path(eFeature), voValues);
    return std::any_of(voValues.begin(), voValues.end(),
                       [&](const ValueId& o) { return o.GetValueEnum() == oValue.GetValueEnum(); });
}

ValueId SavedSettingsMgr::CurrentValue(tagFeatureEnum eFeature) const
{
    // An unavailable feature reads as unspecified instead of failing. The sharing code can then
    // compare selections without first asking whether the printer has both lists.
    if (m_poFeatureServices == nullptr ||
        !m_poFeatureServices->IsFeatureSupported(Path(eFeature), true))
        return ValueId(VAL_UNSPECIFIED);
    return m_poFeatureServices->GetOptionFeature(Path(eFeature))->GetValue();
}

ValueId SavedSettingsMgr::ValueFor(tagFeatureEnum eList, const CVString& sName)
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    // The name serves as both strings of the lookup, because a user's setting has no separate
    // keyword. Without a capabilities integrator the static lookup stands in, so a value is
    // obtained either way.
    const ValueId oValue = poCaps != nullptr
                               ? poCaps->GetValueIdForStringValue(FeatureId(eList), sName, sName)
                               : ValueId::GetValueIdForStringValue(FeatureId(eList), sName, sName);
    // Deleting and renaming start from a value but need the name under which the data is stored,
    // so the pair is recorded whenever a value is made. Code that gets a value for a named setting
    // by another route would leave them without that name.
    MappedName(oValue) = sName;
    return oValue;
}

// ---------------------------------------------------------------------------
// Named settings

bool SavedSettingsMgr::ReadShared(const CVString& sName, ByteBuffer& oBytes) const
{
    const CVString sKey = SharedKey();
    // Success means that bytes were read, not that the setting is live: a deleted shared setting
    // still reads back as its four-byte marker. Callers that care have to pass the result to
    // IsDeletedMarker.
    return ReadPrinterData(m_hPrinter, sKey.GetString(), sName, oBytes);
}

bool SavedSettingsMgr::WriteShared(const CVString& sName, const ByteBuffer& oBytes)
{
    const CVString sKey = SharedKey();
    const DWORD dw = WritePrinterData(m_hPrinter, sKey.GetString(), sName, oBytes);
    if (dw != ERROR_SUCCESS)
    {
        Log(CVString(u"A shared setting was not stored: ") + sName);
        return false;
    }
    return true;
}

bool SavedSettingsMgr::IsDeletedMarker(const ByteBuffer& oBytes) const
{
    // The length counts as much as the content. Four zero bytes mean deleted, while an empty
    // buffer or five zero bytes do not. DeleteNamedSetting and UnshareNamedSetting write the
    // marker as ByteBuffer(4, 0).
    return oBytes.size() == 4 && oBytes[0] == 0 && oBytes[1] == 0 && oBytes[2] == 0 &&
           oBytes[3] == 0;
}

std::vector<CVString> SavedSettingsMgr::GetStoredNames(tagFeatureEnum eList) const
{
    std::vector<CVString> vsNames;
    if (eList == kFeatSavedSettings)
    {
        // Built-in presets that have not been used yet are included, since they exist as names
        // with empty data. With no valid key the list is simply empty.
        if (m_oNamedSettingsKey.IsKeyValid())
            m_oNamedSettingsKey.EnumValueNames(vsNames);
        return vsNames;
    }
    std::vector<CVString> vsAll;
    Printer oPrinter;
    const CVString sKey = SharedKey();
    oPrinter
        .Ombrel_cannot_use_EnumPrinterDataEx_use_EnumPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            m_hPrinter, sKey.GetString(), vsAll);
    for (const CVString& sName : vsAll)
    {
        // A name alone does not show whether a shared setting is live, because deletion leaves the
        // name behind with the marker as its data. So each entry is read, and those that are
        // unreadable or marked are dropped.
        ByteBuffer oBytes;
        if (ReadShared(sName, oBytes) && !IsDeletedMarker(oBytes))
            vsNames.push_back(sName);
    }
    return vsNames;
}

void SavedSettingsMgr::CreateBuiltInNamedSettings()
{
    if (!m_oNamedSettingsKey.IsKeyValid() || !m_fCreatedForPropertySheets)
        return;
    std::unique_ptr<RegistryKey> poMarker;
    int iError = 0;
    // The marker subkey records that the presets were once created for this user. Its presence,
    // not that of the presets, is tested, so a preset the user deletes does not come back in the
    // next session.
    if (RegistryKey::OpenRegistryKey(poMarker, m_oNamedSettingsKey, kMarker, 0x2001F, iError))
        return;
    if (!m_fMayWriteCurrentUser)
        return;
    // Without the language library every name is empty and nothing is
    // stored: the marker then waits for a session that can store them.
    bool fStored = false;
    for (const CVString& sName : m_vsPresetNames)
    {
        if (sName.IsEmpty())
            continue;
        // The preset is stored as a name with no data; LoadNamedSetting takes the empty data as
        // the sign to run the recipe on first use. A failed write returns before the marker is
        // created, so a later session tries again.
        if (!WritePersonal(m_oNamedSettingsKey, sName, ByteBuffer()))
            return;
        fStored = true;
    }
    if (fStored)
        RegistryKey::CreateRegistryKey(m_oNamedSettingsKey, kMarker, 0x2001F, iError, false);
}

void SavedSettingsMgr::BuildNamedSettingsList(ICapabilitiesIntegrator&,
                                              std::vector<ValueId>& voValues)
{
    // The names are rebuilt in the order of kPresets, and an empty string is kept in its place
    // when a text is missing. Dropping it would shift later names, and PresetIndex would then lead
    // to the wrong recipe.
    m_vsPresetNames.clear();
    TextResourceLoader::Initialize(m_hPrinter, false);
    for (std::int32_t iId : kPresets)
        m_vsPresetNames.push_back(TextResourceLoader::LoadStringW(static_cast<std::uint64_t>(iId)));
    // This needs the names loaded above and has to come before the stored names are read, so that
    // newly created presets already appear in the list of this same session.
    CreateBuiltInNamedSettings();
    for (const CVString& sName : GetStoredNames(kFeatSavedSettings))
        voValues.push_back(ValueFor(kFeatSavedSettings, sName));
}

void SavedSettingsMgr::BuildSharedNamedSettingsList(ICapabilitiesIntegrator&,
                                                    std::vector<ValueId>& voValues)
{
    for (const CVString& sName : GetStoredNames(kFeatSharedSavedSettings))
        voValues.push_back(ValueFor(kFeatSharedSavedSettings, sName));
}

std::int32_t SavedSettingsMgr::PresetIndex(const CVString& sName) const
{
    // The index found here is also valid for kPresets. Names that failed to load are skipped, so
    // an empty name does not match one of them; -1 marks a setting the user made.
    for (std::size_t i = 0; i < m_vsPresetNames.size(); ++i)
        if (!m_vsPresetNames[i].IsEmpty() && m_vsPresetNames[i] == sName)
            return static_cast<std::int32_t>(i);
    return -1;
}

bool SavedSettingsMgr::SaveNamedSetting(const CVString& sName, tagFeatureEnum eList, bool fSelect)
{
    const ExecutionContextLifetime oContext = Context(31586, u"SaveNamedSetting");
    if (sName.IsEmpty())
        return false;
    ByteBuffer oBytes;
    // What gets saved is the state of the model at this moment, not something passed in. A caller
    // that wants particular settings stored has to apply them first, as the preset recipes do. A
    // failed export leaves the stored data as it was.
    if (!ExportSettingsToBuffer(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, oBytes))
        return false;
    bool fStored = false;
    // The right to write for the current user is required for shared settings too, although those
    // go to the printer's data. Without it both lists report failure.
    if (m_fMayWriteCurrentUser)
        fStored = eList == kFeatSavedSettings ? WritePersonal(m_oNamedSettingsKey, sName, oBytes)
                                              : WriteShared(sName, oBytes);
    if (!fStored)
        return false;
    const ValueId oValue = ValueFor(eList, sName);
    // Saving over an existing name keeps its value in the list, so it is added just once. Storage
    // comes before this step, which means a failed write does not leave a list entry without data.
    if (!IsSupportedValue(oValue, eList))
        AddSupportedValue(oValue, eList);
    if (fSelect)
        SetOptionValue(oValue, eList);
    return true;
}

void SavedSettingsMgr::ResetToFactoryDefaults()
{
    if (m_poFeatureServices == nullptr || m_poIntegrator == nullptr)
        return;
    // The transaction is held open around the event so that the many changes a reset causes belong
    // together. It may be null, for which reason the close at the end is conditional.
    std::unique_ptr<TransactionRef> poTransaction = m_poFeatureServices->GetOpenTransactionRef();
    IDefaultSettings& oDefaults = m_poIntegrator->GetAdvancedDefaultSettingsInterface();
    const DefaultSettingsEnum eKept = oDefaults.GetActiveDefaultSettings();
    // The event resets to whichever default set is active, so the standard set is made active just
    // for its duration and the earlier choice is put back afterwards. Sending the event outside
    // this pair would reset to another set.
    oDefaults.SetActiveDefaultSettings(DEFAULT_SETTINGS_STANDARD);
    SendDefaultAllEvent();
    oDefaults.SetActiveDefaultSettings(eKept);
    if (poTransaction)
        poTransaction->Close(true);
}

void SavedSettingsMgr::RunPresetRecipe(std::size_t uPreset)
{
    if (m_poFeatureServices == nullptr || uPreset >= std::size(kPresets))
        return;
    // Each recipe starts from factory defaults and lists just its differences. The outcome thus
    // does not depend on what the user had set before, and the current settings are overwritten as
    // a side effect that callers must expect.
    ResetToFactoryDefaults();
    FeatureServices& o = *m_poFeatureServices;
    // A step that the printer cannot carry out is skipped and the rest of the recipe goes on. That
    // happens when the feature is unsupported, unless fTest is false, or when the string gives
    // value 5001.
    auto SetOption = [&](int iFeature, const char16_t* pszValue, bool fTest = true)
    {
        const auto e = As<tagFeatureEnum>(iFeature);
        if (fTest && !o.IsFeatureSupported(Path(e), true))
            return;
        const ValueId oValue = Val(e, pszValue);
        if (oValue.GetValueEnum() != 5001)
            o.GetOptionFeature(Path(e))->SetValue(oValue, true, false);
    };
    auto SetBoolean = [&](int iFeature)
    {
        const auto e = As<tagFeatureEnum>(iFeature);
        if (o.IsFeatureSupported(Path(e), true))
            o.GetBooleanFeature(Path(e))->SetValue(true);
    };
    // On a printer without feature 46, preset 4650 still sets 215 to 2-up and merely loses its
    // two-sided part. A preset that reaches the default case amounts to the factory defaults
    // alone.
    switch (kPresets[uPreset])
    {
        case kEcoPreset:
            SetOption(46, u"two-sided-long-edge");
            SetOption(706, u"none");
            break;
        case 4649:
            SetOption(46, u"two-sided-long-edge");
            SetOption(1013, u"vdrv-20");
            SetOption(314, u"vdrv-20");
            SetOption(317, u"vdrv-20");
            break;
        case 1337:
            SetOption(150, u"standard");
            break;
        case 4650:
            SetOption(46, u"two-sided-long-edge");
            SetOption(215, u"2-up");
            break;
        case 3632:
            SetBoolean(216);
            SetOption(410, u"vdrv-booklet-layout");
            SetBoolean(412);
            break;
        case kWatermarkPreset:
            if (o.IsFeatureSupported(Path(FEAT_VDRV_WATERMARK), true))
                SetOption(1091, u"draft-on");
            break;
        case 4652:
            // Support for feature 36 is deliberately not asked for in this preset and the next;
            // just the value itself is checked before it is set.
            SetOption(36, u"fax", false);
            break;
        case 4653:
            SetOption(36, u"normal-print", false);
            break;
        default:
            break;
    }
}

void SavedSettingsMgr::MaterializeBuiltInNamedSetting(const CVString& sName)
{
    const std::int32_t i = PresetIndex(sName);
    if (i < 0)
        return;
    RunPresetRecipe(static_cast<std::size_t>(i));
    // Index 0 gets its recipe run but is not stored here; LoadNamedSetting and ShareNamedSetting
    // run and save that preset themselves. The others are saved without being selected, so the
    // list's current choice stays as it is.
    if (m_fMayWriteCurrentUser && i > 0)
        SaveNamedSetting(sName, kFeatSavedSettings, false);
}

bool SavedSettingsMgr::LoadNamedSetting(const CVString& sName, tagFeatureEnum eList)
{
    const ExecutionContextLifetime oContext = Context(31588, u"LoadNamedSetting");
    ByteBuffer oBytes;
    if (eList == kFeatSavedSettings)
    {
        // A missing value and an empty one mean different things here, so the registry read is
        // given a recognizable default. Getting it back means that the setting does not exist,
        // while empty data means a preset that has not been filled yet.
        const ByteBuffer oNotFound{CVString(kNotFound)};
        const auto Read = [&]
        {
            return m_oNamedSettingsKey.IsKeyValid()
                       ? m_oNamedSettingsKey.GetBytesValue(sName, oNotFound)
                       : oNotFound;
        };
        oBytes = Read();
        if (oBytes == oNotFound)
            return false;
        if (oBytes.empty())
        {
            const std::int32_t i = PresetIndex(sName);
            if (i == 0)
            {
                RunPresetRecipe(0);
                // The recipe has already put the settings in force, so the load counts as done
                // even when they cannot be stored. In that case the data stays empty and the
                // recipe runs again next time.
                if (m_fMayWriteCurrentUser)
                    SaveNamedSetting(sName, kFeatSavedSettings, false);
                return true;
            }
            // A built-in preset gets its settings on first use. The
            // watermark preset's are read back and loaded as a stored set
            // (its recipe sets only the saved watermark setting, which the
            // load carries into the watermark); the others stand as their
            // recipe left the current settings.
            MaterializeBuiltInNamedSetting(sName);
            // A user's own name with empty data gives index -1: nothing was materialized and the
            // result is false. For a built-in preset other than the watermark one the index is 0
            // or more, and the result is true without reading the data back.
            if (i < 0 || kPresets[static_cast<std::size_t>(i)] != kWatermarkPreset)
                return i >= 0;
            oBytes = Read();
            if (oBytes == oNotFound)
                return false;
        }
    }
    else if (!ReadShared(sName, oBytes))
        return false;
    // Both lists meet here, with the same feature group that SaveNamedSetting exports. Changing
    // the group in one place alone would make saved and loaded sets disagree.
    return LoadRequestedSetting(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, oBytes);
}

void SavedSettingsMgr::DeleteApplicationCacheEntry()
{
    if (m_sApplication.IsEmpty())
        return;
    try
    {
        DataCache oCache(m_hPrinter, 0, false);
        // The entry is keyed by the application's name, so settings remembered for this
        // application are not served again after the named settings change. An exception ends
        // here, and the delete, rename or share that called goes on.
        if (oCache.DoesCacheExist(m_sApplication.GetString(), false))
            oCache.DeleteCache(m_sApplication.GetString(), false);
    }
    catch (const VelkorException&)
    {
        // A printer without a cache has nothing to forget.
    }
}

void SavedSettingsMgr::DeleteNamedSetting(const ValueId& oValue, tagFeatureEnum eList)
{
    RemoveSupportedValue(oValue, eList);
    if (oValue.GetValueEnum() == kValAppSettings)
    {
        // The application's own settings appear in the personal list but are stored elsewhere,
        // under the application's name in the defaults key. They therefore need no lookup in the
        // name map.
        if (m_oApplicationDefaultsKey.IsKeyValid() && !m_sApplication.IsEmpty())
            m_oApplicationDefaultsKey.DeleteValue(m_sApplication);
    }
    else
    {
        auto it = m_oValueNames.find(oValue.GetValueEnum());
        const CVString sName = it != m_oValueNames.end() ? it->second : CVString();
        if (!sName.IsEmpty())
        {
            if (eList == kFeatSavedSettings)
            {
                if (m_oNamedSettingsKey.IsKeyValid())
                    m_oNamedSettingsKey.DeleteValue(sName);
                // The same name can have the same value in both lists. If a set called Draft is
                // personal and shared, deleting the personal one must keep the map entry, or a
                // later delete of the shared one would find no name to mark.
                if (!IsSupportedValue(oValue, kFeatSharedSavedSettings))
                    m_oValueNames.erase(it);
            }
            else
            {
                // A shared setting is overwritten with the deleted marker and its name stays in
                // the printer's data. GetStoredNames and UnshareNamedSetting recognize the marker
                // and treat the setting as gone.
                WriteShared(sName, ByteBuffer(4, 0));
                if (!IsSupportedValue(oValue, kFeatSavedSettings))
                    m_oValueNames.erase(it);
            }
        }
    }
    // The selection goes back to the default settings whichever value was deleted, and
    // SetOptionValue clears the shared list along with it.
    SetOptionValue(ValueId(kValDefaultSettings), kFeatSavedSettings);
    DeleteApplicationCacheEntry();
}

void SavedSettingsMgr::RenameNamedSetting(const CVString& sNewName, tagFeatureEnum eList)
{
    const ValueId oOld = CurrentValue(eList);
    // The setting to rename is the one currently selected in the list. With no usable selection,
    // an empty new name or an unchanged one, the call ends before storage is touched.
    if (oOld.GetValueEnum() == 5001 || sNewName.IsEmpty() || oOld.GetDisplayString() == sNewName)
        return;
    auto it = m_oValueNames.find(oOld.GetValueEnum());
    const bool fMapped = it != m_oValueNames.end() && !it->second.IsEmpty();
    const CVString sOldName = fMapped ? it->second : CVString();
    if (fMapped)
    {
        bool fRenamed = false;
        if (eList == kFeatSavedSettings)
            fRenamed = m_oNamedSettingsKey.IsKeyValid() &&
                       m_oNamedSettingsKey.RenameValue(sOldName, sNewName);
        else
        {
            ByteBuffer oBytes;
            const CVString sKey = SharedKey();
            // Printer data is renamed by copying and then deleting. The chain stops at the first
            // failure, so the old entry is deleted only once its bytes are stored under the new
            // name.
            fRenamed = ReadShared(sOldName, oBytes) && WriteShared(sNewName, oBytes) &&
                       Printer::DeletePrinterDataExMandatoryWrapper(
                           m_hPrinter, sKey.GetString(), sOldName.GetString()) == ERROR_SUCCESS;
        }
        if (!fRenamed)
        {
            Log(CVString(u"A named setting was not renamed: ") + sOldName);
            return;
        }
    }
    const ValueId oNew = ValueFor(eList, sNewName);
    // The new value is offered and selected before the old one is withdrawn. In the opposite order
    // the selection would for a moment point to a value that the list no longer has.
    AddSupportedValue(oNew, eList);
    SetOptionValue(oNew, eList);
    RemoveSupportedValue(oOld, eList);
    m_oValueNames.erase(oOld.GetValueEnum());
    DeleteApplicationCacheEntry();
}

bool SavedSettingsMgr::ShareNamedSetting(const CVString& sName)
{
    if (!m_oNamedSettingsKey.IsKeyValid())
        return false;
    ByteBuffer oBytes = m_oNamedSettingsKey.GetBytesValue(sName, ByteBuffer());
    if (oBytes.empty())
    {
        // The eco preset is filled first without disturbing the current
        // settings.
        ByteBuffer oCurrent;
        // The recipe overwrites the current settings, so they are exported to memory before it
        // runs and loaded again once the preset has been saved. The bytes to share are then read a
        // second time.
        ExportSettingsToBuffer(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, oCurrent);
        RunPresetRecipe(0);
        if (!m_vsPresetNames.empty() && !m_vsPresetNames[0].IsEmpty())
            SaveNamedSetting(m_vsPresetNames[0], kFeatSavedSettings, false);
        LoadRequestedSetting(FPE_SAVED_SETTINGS_DOCUMENT_FEATURES, oCurrent);
        oBytes = m_oNamedSettingsKey.GetBytesValue(sName, ByteBuffer());
    }
    // Both selections are read before the lists are changed, because the removals below can alter
    // them and the decision at the end needs the original state.
    const ValueId oSelectedPersonal = CurrentValue(kFeatSavedSettings);
    const ValueId oSelectedShared = CurrentValue(kFeatSharedSavedSettings);
    bool fReplacedSelected = false;
    const CVString sKey = SharedKey();
    for (const CVString& sShared : GetStoredNames(kFeatSharedSavedSettings))
    {
        // Names that differ just in case count as the same setting. Sharing DRAFT removes an
        // existing shared Draft, and the new entry takes the spelling of sName.
        if (sShared.CompareNoCase(sName.GetString()) != 0)
            continue;
        const ValueId oValue = ValueFor(kFeatSharedSavedSettings, sShared);
        fReplacedSelected =
            fReplacedSelected || oValue.GetValueEnum() == oSelectedShared.GetValueEnum();
        RemoveSupportedValue(oValue, kFeatSharedSavedSettings);
        Printer::DeletePrinterDataExMandatoryWrapper(m_hPrinter, sKey.GetString(),
                                                     sShared.GetString());
    }
    DeleteApplicationCacheEntry();
    // Just the copy in oBytes is stripped before it goes to the printer's data; the user's
    // personal set stays as stored.
    JobPasscodeAttributes::RemoveFromPersistentState(oBytes);  // a set stored before the rule
    if (!WriteShared(sName, oBytes))
        return false;
    const ValueId oShared = ValueFor(kFeatSharedSavedSettings, sName);
    AddSupportedValue(oShared, kFeatSharedSavedSettings);
    // The selection follows the set if the user had the personal one selected, or if the shared
    // one just replaced was selected. Otherwise the shared list gains an entry and the current
    // settings are not touched. The personal entry remains in either case.
    if (oShared.GetValueEnum() == oSelectedPersonal.GetValueEnum() || fReplacedSelected)
    {
        SetOptionValue(oShared, kFeatSharedSavedSettings);
        LoadNamedSetting(sName, kFeatSharedSavedSettings);
        SetFeatureUnspecified(kFeatSavedSettings);
        SendSavedSettingsLoadedEvent();
    }
    return true;
}

bool SavedSettingsMgr::UnshareNamedSetting(const CVString& sName)
{
    ByteBuffer oBytes;
    // Only a live shared setting can be turned back into a personal one. Its bytes are kept in
    // oBytes, since the shared entry is overwritten with the marker before the personal one is
    // written.
    if (!ReadShared(sName, oBytes) || IsDeletedMarker(oBytes))
        return false;
    const ValueId oSelectedShared = CurrentValue(kFeatSharedSavedSettings);
    const ValueId oSelectedPersonal = CurrentValue(kFeatSavedSettings);
    const ValueId oShared = ValueFor(kFeatSharedSavedSettings, sName);
    RemoveSupportedValue(oShared, kFeatSharedSavedSettings);
    if (!WriteShared(sName, ByteBuffer(4, 0)))
        return false;
    bool fReplacedSelected = false;
    for (const CVString& sPersonal : GetStoredNames(kFeatSavedSettings))
    {
        // Personal settings of the same name, ignoring case, give way to the shared one. If both
        // lists hold a Draft with different contents, the personal list ends up with the shared
        // contents.
        if (sPersonal.CompareNoCase(sName.GetString()) != 0)
            continue;
        const ValueId oValue = ValueFor(kFeatSavedSettings, sPersonal);
        fReplacedSelected =
            fReplacedSelected || oValue.GetValueEnum() == oSelectedPersonal.GetValueEnum();
        RemoveSupportedValue(oValue, kFeatSavedSettings);
        m_oNamedSettingsKey.DeleteValue(sPersonal);
    }
    if (!WritePersonal(m_oNamedSettingsKey, sName, oBytes))
        return false;
    const ValueId oPersonal = ValueFor(kFeatSavedSettings, sName);
    AddSupportedValue(oPersonal, kFeatSavedSettings);
    // This mirrors ShareNamedSetting with the lists exchanged. Clearing the shared selection after
    // the load leaves the personal list as the one that names the current set, and the event goes
    // out when that is settled.
    if (oPersonal.GetValueEnum() == oSelectedShared.GetValueEnum() || fReplacedSelected)
    {
        SetOptionValue(oPersonal, kFeatSavedSettings);
        LoadNamedSetting(sName, kFeatSavedSettings);
        SetFeatureUnspecified(kFeatSharedSavedSettings);
        SendSavedSettingsLoadedEvent();
    }
    DeleteApplicationCacheEntry();
    return true;
}

void SavedSettingsMgr::DeleteUserNamedSettings()
{
    // The loop works on a list of names taken beforehand, so deleting entries does not disturb it.
    // Built-in presets have an index and are kept; ValueFor also records the name that
    // DeleteNamedSetting needs.
    for (const CVString& sName : GetStoredNames(kFeatSavedSettings))
        if (PresetIndex(sName) < 0)
            DeleteNamedSetting(ValueFor(kFeatSavedSettings, sName), kFeatSavedSettings);
    // The application's settings are not among the stored names, so the loop cannot reach them and
    // they are deleted by value when the list offers them.
    if (IsSupportedValue(ValueId(kValAppSettings), kFeatSavedSettings))
        DeleteNamedSetting(ValueId(kValAppSettings), kFeatSavedSettings);
}
