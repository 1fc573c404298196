// CapabilitiesManager: features and values made at run time.
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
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

// ---------------------------------------------------------------------------
// Features and values made at run time.

FeatureId CapabilitiesManager::CreateDeviceFeature(const CVString& sName,
                                                   AttributeValueEnum eSyntax,
                                                   CpssSyntax oCpssSyntax,
                                                   DataModelIds::DataModelModeEnum eMode,
                                                   bool fAddToRoot)
{
    // Dropped on each call, before it is known whether a feature will be made.
    DropOptionsCache();
    FeatureId oFeature;
    // A feature already known by this name is returned as it is: the syntax and mode passed in are
    // then ignored, so a caller cannot use this to change an existing feature.
    if (FeatureId::DoesFeatureIdExist(sName))
    {
        oFeature = FeatureId(sName);
    }
    else
    {
        // The policies are fixed for device features: they are saved and loaded with the devmode,
        // the saved settings and the default settings, and exported to and imported from the VPIF.
        // Only name, syntax and mode come from the caller. FEAT_ANY is passed because the feature
        // has no enum of its own to ask for.
        oFeature = FeatureId::CreateNewFeature(
            sName, eSyntax, eMode, DataModelIds::E_CAPSOURCE_DEVICE,
            DataModelIds::E_NOT_CPSS_DEFINED, DataModelIds::E_REQUIRED_MAYBE,
            DataModelIds::E_IMMUTABLE_NEVER, DataModelIds::E_NOT_STATUS,
            DataModelIds::E_VPIF_PRINT_EXPORT_AND_IMPORT, DataModelIds::E_NOT_CODE_DRIVEN,
            DataModelIds::E_DEVMODE_SAVE_AND_LOAD, DataModelIds::E_SAVED_SETTINGS_SAVE_AND_LOAD,
            DataModelIds::E_DEFAULT_SETTINGS_SAVE_AND_LOAD,
            DataModelIds::E_DRIVER_DEFAULTS_FULL_PARTICIPATION,
            DataModelIds::E_STOCK_LIST_NO_PARTICIPATION,
            DataModelIds::E_CAPABILITIES_FULLY_VALIDATED, DataModelIds::E_NOT_STATE_ONLY,
            DataModelIds::E_NOT_A_PARENT, DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT,
            FeatureIdList(), oCpssSyntax.GetSyntaxEnum(), DataModelIds::FEAT_ANY, nullptr);
        // Needed only for a new feature, and done before the feature can enter the root's
        // supported list below.
        CapabilityId::EnsureCapabilityIdsExistForFeature(oFeature);
    }
    // The default path is the job, so the feature becomes supported at the root. This also happens
    // for a feature that existed before the call.
    if (fAddToRoot)
        AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oFeature, true);
    return oFeature;
}

namespace
{
// Shared by the single and the batch creators. It looks by name first, then by enum, and creates
// only if both fail. The name wins: if it belongs to feature A and the enum to feature B, A is
// returned.
FeatureId GetOrCreateIntegerStateFeature(const CVString& sName,
                                         DataModelIds::tagFeatureEnum eFeature,
                                         DataModelIds::DataModelModeEnum eMode)
{
    if (FeatureId::DoesFeatureIdExist(sName))
        return FeatureId(sName);
    // FEAT_ANY means that no particular enum is asked for, so it must not be looked up. A feature
    // found by its enum can carry a name other than sName.
    if (eFeature != DataModelIds::FEAT_ANY && FeatureId::DoesFeatureIdExist(eFeature))
        return FeatureId(eFeature);
    // State features are integers that are always immutable and marked as state only. They take no
    // part in the VPIF, devmode, saved settings, default settings, driver defaults or stock list,
    // in contrast to the device features above.
    return FeatureId::CreateNewFeature(
        sName, AVTE_INTEGER, eMode, DataModelIds::E_CAPSOURCE_OTHER,
        DataModelIds::E_NOT_CPSS_DEFINED, DataModelIds::E_REQUIRED_MAYBE,
        DataModelIds::E_IMMUTABLE_ALWAYS, DataModelIds::E_NOT_STATUS,
        DataModelIds::E_VPIF_NO_PARTICIPATION, DataModelIds::E_NOT_CODE_DRIVEN,
        DataModelIds::E_DEVMODE_NO_PARTICIPATION, DataModelIds::E_SAVED_SETTINGS_NO_PARTICIPATION,
        DataModelIds::E_DEFAULT_SETTINGS_NO_PARTICIPATION,
        DataModelIds::E_DRIVER_DEFAULTS_NO_PARTICIPATION,
        DataModelIds::E_STOCK_LIST_NO_PARTICIPATION, DataModelIds::E_CAPABILITIES_NOT_VALIDATED,
        DataModelIds::E_IS_STATE_ONLY, DataModelIds::E_NOT_A_PARENT,
        DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), CpssSyntax::ECPSS_INTEGER,
        eFeature, nullptr);
}
}  // namespace

// The batch form collects all features first and adds them to the root with one call. Three
// requests thus lead to one change of the root's supported list instead of three.
void CapabilitiesManager::CreateIntegerStateFeatures(
    const std::vector<IntegerStateFeatureRequest>& voFeatures,
    DataModelIds::DataModelModeEnum eMode, bool fAddToRoot)
{
    DropOptionsCache();
    FeatureIdList oMade;
    // Each request is a pair of name and enum. Features that existed already are collected too, so
    // they are also added to the root.
    for (const IntegerStateFeatureRequest& oRequest : voFeatures)
        oMade.AddFeature(GetOrCreateIntegerStateFeature(oRequest.first, oRequest.second, eMode));
    // An empty request list, or fAddToRoot false, leaves the root's list untouched.
    if (fAddToRoot && !oMade.IsEmpty())
        AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oMade, true);
}

FeatureId CapabilitiesManager::CreateIntegerStateFeature(const CVString& sName,
                                                         DataModelIds::tagFeatureEnum eFeature,
                                                         DataModelIds::DataModelModeEnum eMode,
                                                         bool fAddToRoot)
{
    DropOptionsCache();
    const FeatureId oFeature = GetOrCreateIntegerStateFeature(sName, eFeature, eMode);
    // The single feature is wrapped in a list of one so that it takes the same route as the batch.
    if (fAddToRoot)
        AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureIdList(oFeature), true);
    return oFeature;
}

// The general creator, where the caller chooses most policies. It has no option to add to the
// root: a caller that wants the feature supported must put it into a collection's list itself.
FeatureId CapabilitiesManager::CreateFeature(
    const CVString& sName, DataModelIds::tagFeatureEnum eFeature, AttributeValueEnum eSyntax,
    DataModelIds::DataModelModeEnum eMode, DataModelIds::RequiredPolicyEnum eRequired,
    DataModelIds::ImmutablePolicyEnum eImmutable, DataModelIds::CodeDrivenFlagEnum eCodeDriven,
    DataModelIds::DevmodeParticipationEnum eDevmode,
    DataModelIds::SavedSettingsParticipationEnum eSavedSettings,
    DataModelIds::DefaultSettingsParticipationEnum eDefaultSettings,
    DataModelIds::DriverDefaultsParticipationEnum eDriverDefaults,
    DataModelIds::StockListParticipateEnum eStockList,
    DataModelIds::CapabilitiesValidationPolicyEnum eCapabilitiesValidation,
    DataModelIds::ParentTypeEnum eParentType, DataModelIds::XxxDefaultFlagEnum eDefaultName,
    const FeatureIdList& oFeaturesWithSameValues, CpssSyntax oCpssSyntax,
    const CVString* psSecondName)
{
    DropOptionsCache();
    // Same order of look-up as for the state features, name before enum. On a hit all the policy
    // arguments are ignored and the existing feature keeps its own.
    if (FeatureId::DoesFeatureIdExist(sName))
        return FeatureId(sName);
    if (eFeature != DataModelIds::FEAT_ANY && FeatureId::DoesFeatureIdExist(eFeature))
        return FeatureId(eFeature);
    // What the caller cannot choose: the source is CAPSOURCE_OTHER, the feature is neither a
    // status nor a state-only feature, and it stays out of the VPIF.
    const FeatureId oFeature = FeatureId::CreateNewFeature(
        sName, eSyntax, eMode, DataModelIds::E_CAPSOURCE_OTHER, DataModelIds::E_NOT_CPSS_DEFINED,
        eRequired, eImmutable, DataModelIds::E_NOT_STATUS, DataModelIds::E_VPIF_NO_PARTICIPATION,
        eCodeDriven, eDevmode, eSavedSettings, eDefaultSettings, eDriverDefaults, eStockList,
        eCapabilitiesValidation, DataModelIds::E_NOT_STATE_ONLY, eParentType, eDefaultName,
        oFeaturesWithSameValues, oCpssSyntax.GetSyntaxEnum(), eFeature, psSecondName);
    CapabilityId::EnsureCapabilityIdsExistForFeature(oFeature);
    return oFeature;
}

// Finds a value by name, then by enum, and creates it only when neither is known.
ValueId CapabilitiesManager::GetOrCreateValue(const FeatureId& oFeature, const CVString& sName,
                                              DataModelIds::tagValueEnum eValue,
                                              const CVString* psDisplayName)
{
    // The name is looked up within oFeature, so the same name under another feature does not
    // match.
    if (ValueId::DoesValueIdExist(oFeature, sName))
        return ValueId(oFeature, sName);
    // The enum is looked up without the feature, so a hit here does not depend on oFeature.
    // VAL_UNSPECIFIED means that the caller has no enum, and skips this step.
    if (eValue != DataModelIds::VAL_UNSPECIFIED && ValueId::DoesValueIdExist(eValue))
        return ValueId(eValue);
    // The display name matters only for a new value; one that was found above keeps its text. A
    // null pointer selects the creation without a separate display name.
    if (psDisplayName != nullptr)
        return ValueId::CreateNewValue(oFeature, sName, *psDisplayName, eValue);
    return ValueId::CreateNewValue(oFeature, sName, eValue);
}

ValueId CapabilitiesManager::GetValueIdForStringValue(const FeatureId& oFeature,
                                                      const CVString& sName,
                                                      const CVString& sDisplayName)
{
    // The feature is rebuilt from its enum before it is passed on, so the look-up uses the feature
    // that the enum names and not the object the caller handed in.
    return ValueId::GetValueIdForStringValue(FeatureId(oFeature.GetFeatureEnum()), sName,
                                             sDisplayName);
}

ValueId CapabilitiesManager::GetValueIdForStringValue(const FeatureId& oFeature,
                                                      const CVString& sName)
{
    return ValueId::GetValueIdForStringValue(FeatureId(oFeature.GetFeatureEnum()), sName);
}

// Changes the text through a const reference, so the constness of oValue does not mean that its
// display string stays the same.
void CapabilitiesManager::ChangeAssociatedDisplayString(const ValueId& oValue,
                                                        const CVString& sDisplay)
{
    oValue.ChangeAssociatedDisplayString(sDisplay);
}
