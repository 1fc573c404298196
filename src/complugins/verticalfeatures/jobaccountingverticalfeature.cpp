// Job accounting: the settings added to the data model and the print-time
// hook that gives an accounting job its ids.
#include "complugins/verticalfeatures/jobaccountingverticalfeature.h"

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/verticalfeatures/clientjobdataverticalfeature.h"
#include "complugins/verticalfeatures/printtimehelp.h"
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/clock/clock.h"
#include "platform/modules/moduleloader.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesreader.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/wipetext.h"

#include <algorithm>
#include <vector>

namespace
{

using namespace DataModelIds;
using printtimedialogs::AccountingDialogData;

// Plain ints, so that one name serves as a case label in `ProcessNotification`, as a path step
// through `Feature` and as an attribute id through `Id`.
constexpr int kFeatInstalledOptions = FEAT_INSTALLABLE_OPTIONS_ACTUAL_COL;
constexpr int kFeatSystem = FEAT_VDRV_DEV_JOB_ACCOUNTING_SYSTEM_SELECTION;
constexpr int kFeatPrompt = FEAT_VDRV_DEV_ACCOUNTING_PROMPT_OPTION;
constexpr int kFeatSaveIds = FEAT_VDRV_DEV_ACCOUNTING_SAVE_IDS;
constexpr int kFeatMaskUserId = FEAT_VDRV_DEV_ACCOUNTING_MASK_USER_ID;
constexpr int kFeatMaskAccountId = FEAT_VDRV_DEV_ACCOUNTING_MASK_ACCOUNT_ID;
constexpr int kFeatUserId = FEAT_VDRV_JOB_ACCOUNTING_USER_ID;
constexpr int kFeatAccountId = FEAT_VDRV_JOB_ACCOUNT_ID;
constexpr int kFeatAccountType = FEAT_VDRV_JOB_ACCOUNT_TYPE;
constexpr int kFeatFaxOut = FEAT_INSTALLABLE_FAX_OUT_ACTUAL;
constexpr int kFeatFdi = FEAT_VDRV_DEV_JOB_ACCOUNTING_FDI_OPTION_SELECTION;
constexpr int kFeatUserPasscode = FEAT_VDRV_JOB_ACCOUNTING_USER_ID_PASSCODE;
constexpr int kFeatBillingPasscode = FEAT_VDRV_JOB_BILLING_ID_PASSCODE;
constexpr int kFeatBillingId = FEAT_VDRV_JOB_BILLING_ID;
constexpr int kFeatSuspendMinutes = FEAT_VDRV_DEVICE_SUSPEND_ACCOUNTING_PROMPT;
constexpr int kFeatSuspendEnable = FEAT_VDRV_DEVICE_SUSPEND_ACCOUNTING_PROMPT_ENABLE;
constexpr int kFeatCustomPrompt = FEAT_VDRV_DEVICE_SUSPEND_ACCOUNTING_CUSTOM_PROMPT;
constexpr int kFeatCustomColor = FEAT_VDRV_DEVICE_ACCOUNTING_CUSTOM_PROMPT_FOR_COLOR;
constexpr int kFeatCustomFax = FEAT_VDRV_DEVICE_ACCOUNTING_CUSTOM_PROMPT_FOR_FAX;
constexpr int kFeatCustomColorAndFax = FEAT_VDRV_DEVICE_ACCOUNTING_CUSTOM_PROMPT_FOR_COLOR_AND_FAX;
constexpr int kFeatUserPasscodeEncryption = FEAT_VDRV_JOB_ACCOUNTING_USER_ID_PASSCODE_ENCRYPTION;
constexpr int kFeatBillingPasscodeEncryption = FEAT_VDRV_JOB_BILLING_ID_PASSCODE_ENCRYPTION;
constexpr int kFeatCustomPromptNotSupported = FEAT_VDRV_ACCT_CUSTOM_PROMPT_NOT_SUPPORTED;
constexpr int kFeatMaskBillingId = FEAT_VDRV_DEV_ACCOUNTING_MASK_BILLING_ID;
constexpr int kFeatMaskUserIdEnable = FEAT_VDRV_DEVICE_ACCOUNTING_MASK_USER_ID_ENABLE;
constexpr int kFeatMaskAccountIdEnable = FEAT_VDRV_DEVICE_ACCOUNTING_MASK_ACCOUNT_ID_ENABLE;
constexpr int kFeatMaskBillingIdEnable = FEAT_VDRV_DEVICE_ACCOUNTING_MASK_BILLING_ID_ENABLE;
constexpr int kFeatUserIdEdit = FEAT_VDRV_DEV_JOB_ACCOUNTING_USER_ID_EDIT;
constexpr int kFeatActualSystem = FEAT_INSTALLABLE_JOB_ACCOUNTING_SYSTEM_ACTUAL;
constexpr int kFeatProductFamily = FEAT_INSTALLABLE_PRODUCT_FAMILY_ACTUAL;
constexpr int kFeatConnection = FEAT_VDRV_DEVICE_CONNECTION;
constexpr int kFeatModelFamily = FEAT_VDRV_UNIVERSAL_DRIVER_MODELS;
constexpr int kFeatJobType = FEAT_VDRV_JOB_TYPE;
constexpr int kFeatColorEffects = FEAT_COLOR_EFFECTS_TYPE;
constexpr int kFeatColorMode = FEAT_VDRV_COLOR_OUTPUT_CORRECTION;
// The printer's own features. `AddAccountingCapabilities` asks for these and adds the driver's
// counterpart of those it finds, so support for 80 brings `kFeatUserId` and support for 852 brings
// `kFeatBillingId`.
constexpr int kStdAccountId = 79;
constexpr int kStdUserId = 80;
constexpr int kStdUserPasscode = 847;
constexpr int kStdUserPasscodeEncryption = 848;
constexpr int kStdBillingPasscodeEncryption = 849;
constexpr int kStdBillingId = 852;
constexpr int kStdBillingPasscode = 853;

constexpr std::int32_t kUnspecified = 5001;
constexpr std::int32_t kSystemNone = 7620;
constexpr std::int32_t kSystemStandard = 7621;
// The numeric order of the prompt values matters: `UpdateCustomPromptOption` sorts the offered
// list by number, which puts off first, then every job, then the custom prompts. 7642 and 7643 in
// between belong to another feature.
constexpr std::int32_t kPromptOff = 7640;
constexpr std::int32_t kPromptEveryJob = 7641;
constexpr std::int32_t kPromptForColor = 7644;
constexpr std::int32_t kPromptForFax = 7645;
constexpr std::int32_t kPromptForColorAndFax = 7647;
constexpr std::int32_t kSaveIdsOn = 7650;
constexpr std::int32_t kSaveIdsOff = 7651;
constexpr std::int32_t kFdiNotInstalled = 7642;
constexpr std::int32_t kFdiInstalled = 7643;
constexpr std::int32_t kJobTypeFax = 7894;
constexpr std::int32_t kMonochromeEffects = 5971;
constexpr std::int32_t kMonochromeMode = 6018;

constexpr std::int32_t kFamilyMorvane = 8431;
constexpr std::int32_t kFamilyPendrix = 8432;
constexpr std::int32_t kFamilyTullis = 8433;
constexpr std::int32_t kFamilyKestane = 8434;
constexpr std::int32_t kFamilySolgrid = 11159;
constexpr std::int32_t kSystemNetwork = 7622;
constexpr std::int32_t kFaxOutInstalled = 7921;
constexpr std::int32_t kFamilyOstrelMfp = 10648;
// The same two numbers are offered as the values of `kFeatUserIdEdit` in
// `AddAccountingCapabilities`; change them together.
constexpr std::int32_t kAllowEdit = 10095;
constexpr std::int32_t kDisallowEdit = 10096;
/// The connections over which the printer reports its accounting system.
constexpr std::int32_t kDirectConnections[] = {8201, 8202};

/// The job item that marks a device context the driver made itself.
constexpr std::int32_t kDriverMadeContextItem = 11;
/// The seed of the per-user printer cache.
constexpr DWORD kCacheSeed = 0xFFFFFFFF;

using featurepath::Feature;
using featurepath::Path;

// Builds a path of two steps, the installed options and then the feature inside them. A feature
// such as `kFeatSystem` has to be addressed this way; `Path` alone would look for it at the top
// level.
FeatureIdWithContext InstalledPath(int iFeature)
{
    FeatureIdWithContext oPath(FeatureId(Feature(kFeatInstalledOptions)));
    oPath.PushFeature(FeatureId(Feature(iFeature)));
    return oPath;
}

ValueId Value(std::int32_t i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

std::vector<ValueId> Values(std::initializer_list<std::int32_t> ai)
{
    std::vector<ValueId> vo;
    for (const std::int32_t i : ai)
        vo.push_back(Value(i));
    return vo;
}

// Attribute ids are 16 bits wide here. A number above 65535 would silently lose its upper bits and
// name another feature.
AttributeBytesFeatureId Id(int i)
{
    return AttributeBytesFeatureId(static_cast<WORD>(i));
}

// Clears the five texts of the record, passcodes included, and leaves its numbers alone.
// `ProcessJobAccounting` calls this before each return once the record exists; a new text member
// that holds an id belongs here too.
void WipeRecord(AccountingDialogData& oRecord)
{
    WipeText(oRecord.sUserId);
    WipeText(oRecord.sAccountId);
    WipeText(oRecord.sBillingId);
    WipeText(oRecord.sUserPasscode);
    WipeText(oRecord.sBillingPasscode);
}

constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;

/// The Boolean value of a path; false when not supported.
bool CurrentBoolean(FeatureServices& oServices, const FeatureIdWithContext& oPath)
{
    // Preset, so the result stays false when the feature is unsupported and `GetValue` is not
    // reached.
    bool f = false;
    if (oServices.IsFeatureSupported(oPath, true))
        oServices.GetBooleanFeature(oPath)->GetValue(f, kAccept);
    return f;
}

/// The current option of a path; 0 when the feature is not supported.
std::int32_t CurrentOption(FeatureServices& oServices, const FeatureIdWithContext& oPath)
{
    // Zero matches none of the option constants above, so callers can compare the result without
    // asking for support first.
    if (!oServices.IsFeatureSupported(oPath, true))
        return 0;
    return static_cast<std::int32_t>(oServices.GetOptionFeature(oPath)->GetValue().GetValueEnum());
}

/// The prompt option's value that a custom prompt offers.
std::int32_t PromptValueOf(int iCustomPrompt)
{
    // Ties each custom prompt switch to the one prompt value it controls. For any other feature
    // the result is 0, which `UpdateCustomPromptOption` takes as nothing to do.
    switch (iCustomPrompt)
    {
        case kFeatCustomColor:
            return kPromptForColor;
        case kFeatCustomFax:
            return kPromptForFax;
        case kFeatCustomColorAndFax:
            return kPromptForColorAndFax;
        default:
            return 0;
    }
}

// A plain function, so that the constructor can store it in `m_fnClock`. The clock has to count in
// seconds, because the suspend window it is compared with is minutes times 60.
std::int64_t ProcessClockNow()
{
    return platform::IClock::Default().Now();
}

/// The remembered text of `pszName`; empty when absent or not decipherable.
CVString RecallText(DataCache& oCache, const char16_t* pszName)
{
    ByteBuffer oBytes;
    oCache.GetCachedBytesValue(pszName, oBytes, nullptr);
    if (oBytes.empty())
        return CVString();
    try
    {
        const DataEncrypter oEncrypter;
        return DataEncrypter::DecryptString(oBytes);
    }
    catch (const VelkorException&)
    {
        // Text that can't be decrypted counts as not remembered, so `RecallAccountingIds` keeps
        // the id from the device settings and the print job goes on.
        return CVString();
    }
}

// Stores the text encrypted. An empty text is written as well, so an id the user has cleared
// replaces the older one in the cache instead of coming back with the next job.
void RememberText(DataCache& oCache, const char16_t* pszName, const CVString& sText)
{
    const DataEncrypter oEncrypter;
    oCache.SetCachedValue(pszName, DataEncrypter::EncryptString(sText));
}

}  // namespace

JobAccountingVerticalFeature::JobAccountingVerticalFeature() : m_fnClock(&ProcessClockNow) {}

// Defined here, where `ProductData` is a complete type, as the deletion of `m_poOwnProductData`
// requires.
JobAccountingVerticalFeature::~JobAccountingVerticalFeature() = default;

// Prefers the product data handed to the feature. Without it an own object is made on the first
// call and kept, so later calls return the same one. `ProcessJobAccounting` doesn't come through
// here: it tests `m_poProductData` itself and goes on without product data when that is null.
ProductData& JobAccountingVerticalFeature::Product()
{
    if (m_poProductData != nullptr)
        return *m_poProductData;
    if (m_poOwnProductData == nullptr)
        m_poOwnProductData = std::make_unique<ProductData>();
    return *m_poOwnProductData;
}

void JobAccountingVerticalFeature::SetDialogModules(HINSTANCE hModule, HINSTANCE hLanguage)
{
    m_hDialogModule = hModule;
    m_hLanguage = hLanguage;
    // A flag of its own records the call, since a null handle is also a possible argument. Once it
    // is set, `ProcessJobAccounting` uses both handles as given and doesn't look up `qdui.dll` or
    // the loader's language library.
    m_fDialogModulesSet = true;
}

// ---------------------------------------------------------------------------
// The data model

void JobAccountingVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
    // The accounting system among the installed options is the condition for the whole group. A
    // printer without it gets none of these features from here, and the later methods ask for
    // support before they touch one.
    if (oInterfaces.GetCapabilitiesIntegrator().IsFeatureSupported(InstalledPath(kFeatSystem), true,
                                                                   true))
        AddAccountingCapabilities(oInterfaces);
}

// Works in a fixed order: ask what the printer supports, declare the features, then add the
// constraints, values and defaults that refer to them. The support flags taken at the start steer
// the later steps, so a feature and its default depend on the same flag.
void JobAccountingVerticalFeature::AddAccountingCapabilities(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    const auto Supported = [&oCaps](int iFeature)
    { return oCaps.IsFeatureSupported(Path(iFeature), true, true); };
    ProductData& oProduct = Product();
    const bool fColor = oProduct.IsColorCapable();
    // Asks whether the printer knows the fax option, not whether it is set to installed. The
    // latter can change later and is checked by `UpdateCustomPromptOption`.
    const bool fFaxOut = oCaps.IsFeatureSupported(InstalledPath(kFeatFaxOut), true, true);
    const bool fUserId = Supported(kStdUserId);
    const bool fAccountId = Supported(kStdAccountId);
    const bool fBillingId = Supported(kStdBillingId);
    const bool fUserPasscode = Supported(kStdUserPasscode);
    const bool fBillingPasscode = Supported(kStdBillingPasscode);
    const bool fUserEncryption = Supported(kStdUserPasscodeEncryption);
    const bool fBillingEncryption = Supported(kStdBillingPasscodeEncryption);

    // The prompt and save-ids features come with any accounting printer; the rest is appended by
    // support. A monochrome printer without fax that supports only 80 of the standard ids gets the
    // user id, its edit and mask features and the common ones, but no account id, billing id or
    // custom colour and fax prompts.
    std::vector<int> viFeatures{kFeatPrompt, kFeatSaveIds};
    const auto AddIf = [&viFeatures](bool f, std::initializer_list<int> ai)
    {
        if (f)
            viFeatures.insert(viFeatures.end(), ai);
    };
    AddIf(fUserId, {kFeatMaskUserId, kFeatMaskUserIdEnable});
    AddIf(fBillingId, {kFeatMaskBillingId, kFeatMaskBillingIdEnable});
    AddIf(fAccountId, {kFeatMaskAccountId, kFeatMaskAccountIdEnable});
    AddIf(true, {kFeatAccountType, kFeatSuspendMinutes, kFeatSuspendEnable, kFeatCustomPrompt});
    AddIf(fColor, {kFeatCustomColor});
    AddIf(fFaxOut, {kFeatCustomFax});
    AddIf(fFaxOut && fColor, {kFeatCustomColorAndFax});
    // Added when the product allows no code 9 at all. This method gives it neither values nor a
    // default, unlike most of its neighbours.
    AddIf(!oProduct.IsAnyCode9Allowed(), {kFeatCustomPromptNotSupported});
    AddIf(fAccountId, {kFeatAccountId});
    AddIf(fUserId, {kFeatUserId, kFeatUserIdEdit});
    AddIf(fUserPasscode, {kFeatUserPasscode});
    AddIf(fUserEncryption, {kFeatUserPasscodeEncryption});
    AddIf(fBillingId, {kFeatBillingId});
    AddIf(fBillingPasscode, {kFeatBillingPasscode});
    AddIf(fBillingEncryption, {kFeatBillingPasscodeEncryption});
    FeatureIdList oFeatures;
    for (const int i : viFeatures)
        oFeatures.AddFeature(Feature(i));
    // The empty context places the features at the top level, which is why the rest of the code
    // addresses them with `Path` and not with `InstalledPath`.
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oFeatures, true);

    // A passcode-encryption feature has a value exactly while an accounting
    // system is chosen.
    IConstraintsIntegratorMkII& oConstraints = oInterfaces.GetConstraintsIntegrator();
    for (const auto& [fSupported, iFeature] :
         {std::pair{fUserEncryption, kFeatUserPasscodeEncryption},
          std::pair{fBillingEncryption, kFeatBillingPasscodeEncryption}})
    {
        if (!fSupported)
            continue;
        // Unspecified and none both mean that no system is chosen. The two constraints below test
        // against this one set, so between them they cover every system value without overlap.
        ValSet oNoSystem;
        oNoSystem.Add(static_cast<tagValueEnum>(kUnspecified));
        oNoSystem.Add(static_cast<tagValueEnum>(kSystemNone));
        const ConstrainableFeature oSystem(InstalledPath(kFeatSystem));
        const ConstrainableFeature oTarget(Feature(iFeature));
        const Condition oUnspecified(oTarget, EQUAL_TO, static_cast<tagValueEnum>(kUnspecified),
                                     ConditionOptions());
        const Condition oSpecified(oTarget, NOT_EQUAL_TO, static_cast<tagValueEnum>(kUnspecified),
                                   ConditionOptions());
        // With a system outside the set, for example 7621, the encryption feature may not be 5001.
        oConstraints.AddConstraintDefinition(
            SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                Condition(oSystem, NOT_EQUAL_TO, oNoSystem, ConditionOptions()), oSpecified,
                ConstraintMkIIOptions())));
        // The reverse case: with 7620 or 5001 as the system, the encryption feature has to be
        // 5001.
        oConstraints.AddConstraintDefinition(
            SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                Condition(oSystem, EQUAL_TO, oNoSystem, ConditionOptions()), oUnspecified,
                ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL))));
    }

    // The starting list, in ascending order. A colour printer without fax offers 7640, 7641 and
    // 7644. The custom prompt switches are not consulted yet; `UpdateCustomPromptOption` adds or
    // withdraws the last three values when settings change.
    std::vector<std::int32_t> viPrompts{kPromptOff, kPromptEveryJob};
    if (fColor)
        viPrompts.push_back(kPromptForColor);
    if (fFaxOut)
        viPrompts.push_back(kPromptForFax);
    if (fColor && fFaxOut)
        viPrompts.push_back(kPromptForColorAndFax);
    std::vector<ValueId> voPrompts;
    voPrompts.reserve(viPrompts.size());
    for (const std::int32_t i : viPrompts)
        voPrompts.push_back(Value(i));
    oCaps.AddOptionsCapability(Path(kFeatPrompt), voPrompts, false);
    // The range is in minutes. `ProcessJobAccounting` multiplies by 60, so the longest suspend
    // window is 7200 seconds.
    oCaps.AddIntegerRangeCapability(Path(kFeatSuspendMinutes), 0, 120);
    oCaps.AddOptionsCapability(Path(kFeatSaveIds), Values({kSaveIdsOff, kSaveIdsOn}), false);
    oCaps.AddOptionsCapability(Path(kFeatMaskUserId), Values({7661, 7660}), false);
    oCaps.AddOptionsCapability(Path(kFeatMaskBillingId), Values({10326, 10325}), false);
    oCaps.AddOptionsCapability(Path(kFeatMaskAccountId), Values({7671, 7670}), false);
    // These three values must stay consecutive and in this order, because `ReadSavedIds` turns
    // them into the dialog's index 0 to 2 by subtracting 7680.
    oCaps.AddOptionsCapability(Path(kFeatAccountType), Values({7680, 7681, 7682}), false);
    oCaps.AddOptionsCapability(Path(kFeatUserPasscodeEncryption), Values({8790, 8795}), false);
    oCaps.AddOptionsCapability(Path(kFeatBillingPasscodeEncryption), Values({8790, 8795}), false);
    oCaps.AddOptionsCapability(Path(kFeatUserIdEdit), Values({10095, 10096}), false);

    Settings& oDefaults =
        oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
    oDefaults.SetOptionValue(Path(kFeatPrompt), Value(kPromptEveryJob));
    oDefaults.SetOptionValue(Path(kFeatSaveIds), Value(kSaveIdsOn));
    oDefaults.SetOptionValue(Path(kFeatMaskUserId), Value(VAL_VDRV_DEV_ACCOUNTING_MASK_USER_ID_ON));
    oDefaults.SetOptionValue(Path(kFeatMaskBillingId),
                             Value(VAL_VDRV_DEV_ACCOUNTING_MASK_BILLING_ID_ON));
    oDefaults.SetOptionValue(Path(kFeatMaskAccountId),
                             Value(VAL_VDRV_DEV_ACCOUNTING_MASK_ACCOUNT_ID_ON));
    oDefaults.SetOptionValue(Path(kFeatAccountType), Value(VAL_DEFAULT_GROUP_ACCOUNT));
    // Only features declared above may get a default, so these flags have to match the ones used
    // in the `AddIf` calls. A colour printer without fax, for instance, gets a default for the
    // colour prompt and none for the fax or combined prompt.
    for (const auto& [fSupported, iFeature] :
         {std::pair{fUserId, kFeatMaskUserIdEnable},
          std::pair{fAccountId, kFeatMaskAccountIdEnable},
          std::pair{fBillingId, kFeatMaskBillingIdEnable}, std::pair{fColor, kFeatCustomColor},
          std::pair{fFaxOut, kFeatCustomFax}, std::pair{fFaxOut && fColor, kFeatCustomColorAndFax}})
    {
        if (fSupported)
            oDefaults.SetBooleanValue(Path(iFeature), false);
    }
    // With 0 minutes, or with the switch below off, the suspend window is 0 seconds long, so by
    // default an earlier job doesn't hold back the prompt.
    oDefaults.SetIntegerValue(Path(kFeatSuspendMinutes), 0);
    oDefaults.SetBooleanValue(Path(kFeatSuspendEnable), false);
    for (const auto& [fSupported, iFeature] :
         {std::pair{fUserId, kFeatUserId}, std::pair{fAccountId, kFeatAccountId},
          std::pair{fUserPasscode, kFeatUserPasscode},
          std::pair{fBillingPasscode, kFeatBillingPasscode}, std::pair{fBillingId, kFeatBillingId}})
    {
        if (fSupported)
            oDefaults.SetStringValue(Path(iFeature), CVString());
    }
    // The driver's encryption features start with the default of the printer's own, 848 or 849.
    // That default has to be in these settings already when this runs; where it isn't specified,
    // the driver's feature gets no default here.
    for (const auto& [fSupported, iFrom, iTo] :
         {std::tuple{fUserEncryption, kStdUserPasscodeEncryption, kFeatUserPasscodeEncryption},
          std::tuple{fBillingEncryption, kStdBillingPasscodeEncryption,
                     kFeatBillingPasscodeEncryption}})
    {
        ValueId oValue;
        if (fSupported && oDefaults.GetOptionValue(Path(iFrom), oValue) == SETTING_SPECIFIED)
            oDefaults.SetOptionValue(Path(iTo), oValue);
    }
    oDefaults.SetOptionValue(Path(kFeatUserIdEdit), Value(VAL_VDRV_ALLOW_EDIT));
}

// Asks for changes of any kind in the current settings. The first group is at the top level, the
// second under the installed options, and each needs its own kind of path. A new case in
// `ProcessNotification` also needs its feature registered here.
void JobAccountingVerticalFeature::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    const SettingsInstanceId oCurrent(SETTINGS_CURRENT);
    const FeatureChangeId oAny(FEAT_CHANGE_ANY);
    const std::uint32_t u = OBSERVER_PRIORITY_FEATURE_DEFAULT;
    for (const int i : {kFeatModelFamily, kFeatCustomPrompt, kFeatCustomColor, kFeatCustomFax,
                        kFeatCustomColorAndFax})
        oInterfaces.RegisterObserver(*this, oCurrent, Path(i), oAny, u);
    for (const int i : {kFeatSystem, kFeatActualSystem, kFeatFaxOut})
        oInterfaces.RegisterObserver(*this, oCurrent, InstalledPath(i), oAny, u);
}

void JobAccountingVerticalFeature::UpdateCurrentSettings(FeatureServices& oServices)
{
    // From here on notifications are acted upon; `ProcessNotification` ignores them while this
    // pointer is null. It is set before the support check, so the custom prompts work even when
    // the user id is unsupported.
    m_poFeatureServices = &oServices;
    if (!oServices.IsFeatureSupported(Path(kFeatUserId), true) ||
        !oServices.IsFeatureSupported(Path(kFeatUserIdEdit), true))
        return;
    CVString sUserId;
    oServices.GetStringFeature(Path(kFeatUserId))->GetValue(sUserId, kAccept);
    // A language library without the text has no fixed user id to match.
    const CVString sFixed = TextResourceLoader::LoadStringW(s_uiFixedUserIdTextId);
    // The user id may be edited unless it equals the fixed text. The test for an empty fixed text
    // comes first because an empty user id would otherwise match it and be locked.
    const bool fEditable = sFixed.IsEmpty() || sUserId != sFixed;
    oServices.GetOptionFeature(Path(kFeatUserIdEdit))
        ->SetValue(Value(fEditable ? kAllowEdit : kDisallowEdit), true, false);
}

void JobAccountingVerticalFeature::ProcessNotification(const INotification& oNotification,
                                                       std::uint32_t)
{
    if (m_poFeatureServices == nullptr)
        return;
    const FeatureChangesOf oChanges(oNotification);
    for (const FeatureChangeNotification* poChange : oChanges)
    {
        // A change in another settings instance must not alter the prompt values offered for the
        // current one.
        if (poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT)
            continue;
        const int iFeature =
            static_cast<int>(poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum());
        switch (iFeature)
        {
            case kFeatCustomColor:
            case kFeatCustomFax:
            case kFeatCustomColorAndFax:
                UpdateCustomPromptOption(iFeature);
                break;
            // The colour prompt doesn't depend on fax, so just the two prompts that do are worked
            // out again.
            case kFeatFaxOut:
                UpdateCustomPromptOption(kFeatCustomFax);
                UpdateCustomPromptOption(kFeatCustomColorAndFax);
                break;
            // The accounting system decides whose permission counts for the custom prompts, which
            // affects all three of them.
            case kFeatSystem:
                for (const int i : {kFeatCustomColor, kFeatCustomFax, kFeatCustomColorAndFax})
                    UpdateCustomPromptOption(i);
                break;
            // This may set `kFeatSystem`, which is observed too, so the custom prompts are brought
            // up to date through the case above and not from here.
            case kFeatActualSystem:
                CopyActualAccountingSystem();
                break;
            case kFeatCustomPrompt:
            {
                // Acts when the main switch is off. Turning it on changes nothing here, so the
                // individual prompts stay as they were until the user sets them.
                if (Product().IsAnyCode9Allowed() &&
                    m_poFeatureServices->IsFeatureSupported(Path(kFeatCustomPrompt), true) &&
                    !CurrentBoolean(*m_poFeatureServices, Path(kFeatCustomPrompt)))
                    ClearCustomPrompts();
                break;
            }
            default:  // the model family changes nothing here
                break;
        }
    }
}

// Takes the accounting system reported by the printer as the chosen one and overwrites the user's
// value. `m_poFeatureServices` must be set; `ProcessNotification` has checked it before calling.
void JobAccountingVerticalFeature::CopyActualAccountingSystem()
{
    FeatureServices& oServices = *m_poFeatureServices;
    // Where the connection feature is unsupported this is 0, which is not among the direct
    // connections, so nothing is copied.
    const std::int32_t iConnection = CurrentOption(oServices, Path(kFeatConnection));
    if (std::find(std::begin(kDirectConnections), std::end(kDirectConnections), iConnection) ==
        std::end(kDirectConnections))
        return;
    // Only the presence of the entry counts. It is trimmed first so that an entry of blanks is
    // treated like a missing one.
    CVString sSupport = Product().GetInfo(CVString(u"VBDS_SUPPORT"));
    sSupport.TrimLeft();
    sSupport.TrimRight();
    if (sSupport.IsEmpty() ||
        !oServices.IsFeatureSupported(InstalledPath(kFeatActualSystem), true) ||
        !oServices.IsFeatureSupported(InstalledPath(kFeatSystem), true))
        return;
    oServices.GetOptionFeature(InstalledPath(kFeatSystem))
        ->SetValue(oServices.GetOptionFeature(InstalledPath(kFeatActualSystem))->GetValue(), true,
                   false);
}

// Decides in two steps whether one custom prompt value is offered: first by permission, then by
// what the printer can do. It then adds the value to the prompt feature's options or takes it out,
// and leaves the other values as they are.
void JobAccountingVerticalFeature::UpdateCustomPromptOption(int iFeature)
{
    const std::int32_t iPromptValue = PromptValueOf(iFeature);
    if (m_poFeatureServices == nullptr || iPromptValue == 0 ||
        !m_poFeatureServices->IsFeatureSupported(Path(iFeature), true) ||
        !m_poFeatureServices->IsFeatureSupported(Path(kFeatPrompt), true))
        return;
    FeatureServices& oServices = *m_poFeatureServices;
    ProductData& oProduct = Product();
    // An unsupported system gives 0. That is neither standard, network nor none, so it falls under
    // the general code 9 test in the last part of the condition below.
    const std::int32_t iSystem = CurrentOption(oServices, InstalledPath(kFeatSystem));
    // Each system has its own permission, with VBDS prompting accepted for all of them except
    // none. For 7622 the VNA code or VBDS prompting is enough; for 7620 no part can be true.
    const bool fByCode =
        (iSystem == kSystemStandard &&
         (oProduct.IsVSACode9Allowed() || oProduct.IsVBDSPromptingAllowed())) ||
        (iSystem == kSystemNetwork &&
         (oProduct.IsVNACode9Allowed() || oProduct.IsVBDSPromptingAllowed())) ||
        (iSystem != kSystemStandard && iSystem != kSystemNetwork && iSystem != kSystemNone &&
         (oProduct.IsCode9Allowed() || oProduct.IsVBDSPromptingAllowed()));
    // Where the code allows custom prompts, the user's switch decides. Otherwise the switch is
    // ignored and the product data's own colour and fax permissions apply.
    bool fEnabled = false;
    if (fByCode)
        fEnabled = CurrentBoolean(oServices, Path(iFeature));
    else if (iFeature == kFeatCustomColor)
        fEnabled = oProduct.IsColorAccountingPromptAllowed();
    else if (iFeature == kFeatCustomFax)
        fEnabled = oProduct.IsFaxAccountingPromptAllowed();
    else
        fEnabled =
            oProduct.IsColorAccountingPromptAllowed() || oProduct.IsFaxAccountingPromptAllowed();

    // This step can turn the prompt off but not on. The combined prompt needs both abilities,
    // although either permission was enough above: a product that permits just the colour prompt
    // still offers 7647 if it prints colour and has fax installed.
    if (fEnabled)
    {
        const bool fColor = oProduct.IsColorCapable();
        // Being able to fax is not enough; the fax option must also be set to installed (7921) in
        // the current settings.
        const bool fFax = oProduct.IsFaxCapable() &&
                          CurrentOption(oServices, InstalledPath(kFeatFaxOut)) == kFaxOutInstalled;
        if (iFeature == kFeatCustomColor)
            fEnabled = fColor;
        else if (iFeature == kFeatCustomFax)
            fEnabled = fFax;
        else
            fEnabled = fColor && fFax;
    }

    CapabilitiesManager& oCaps = oServices.GetCapabilitiesManagerRef();
    std::vector<ValueId> voOffered;
    oCaps.GetOptions(Path(kFeatPrompt), voOffered);
    const ValueId oValue = Value(iPromptValue);
    const bool fOffered = std::find(voOffered.begin(), voOffered.end(), oValue) != voOffered.end();
    if (fEnabled)
    {
        // Leaving early keeps the value from being listed twice when a switch is set again.
        if (fOffered)
            return;
        // The prompt values keep their order: off, every job, then the
        // custom prompts as their values ascend.
        voOffered.push_back(oValue);
        // The new value was appended at the end, which can be the wrong place: adding 7644 to
        // 7640, 7641 and 7647 has to give 7640, 7641, 7644, 7647.
        std::sort(voOffered.begin(), voOffered.end(),
                  [](const ValueId& a, const ValueId& b)
                  { return a.GetValueEnum() < b.GetValueEnum(); });
        oCaps.AddOptionsCapability(Path(kFeatPrompt), voOffered, false);
        return;
    }
    const std::unique_ptr<OptionFeatureRef> poPrompt =
        oServices.GetOptionFeature(Path(kFeatPrompt));
    // The setting is moved to its default before the value is withdrawn; in the other order the
    // prompt would for a moment hold a value that is no longer offered. The default set by this
    // class is 7641, which no custom prompt removes.
    if (poPrompt->GetValue() == oValue)
        poPrompt->SetValue(poPrompt->GetDefaultValue(), true, false);
    if (fOffered)
        oCaps.RemoveOptionsCapability(Path(kFeatPrompt), {oValue});
}

// Switches off the custom prompts that exist on this printer. A monochrome printer, for example,
// has no colour prompt to clear, hence the support check. The switches are observed, so
// `UpdateCustomPromptOption` then deals with the prompt values.
void JobAccountingVerticalFeature::ClearCustomPrompts()
{
    if (m_poFeatureServices == nullptr)
        return;
    for (const int i : {kFeatCustomColor, kFeatCustomFax, kFeatCustomColorAndFax})
        if (m_poFeatureServices->IsFeatureSupported(Path(i), true))
            m_poFeatureServices->GetBooleanFeature(Path(i))->SetValue(false);
}

// ---------------------------------------------------------------------------
// The remembered values

void JobAccountingVerticalFeature::RecallAccountingIds(AccountingDialogData& oRecord) const
{
    // The printer and seed must be the same wherever this class opens the cache, since the methods
    // read each other's entries.
    DataCache oCache(m_hPrinter, kCacheSeed, true);
    for (const auto& [pszName, psText] :
         {std::pair{kLastUserId, &oRecord.sUserId}, std::pair{kLastAccountId, &oRecord.sAccountId},
          std::pair{kLastBillingId, &oRecord.sBillingId},
          std::pair{kLastUserPasscode, &oRecord.sUserPasscode},
          std::pair{kLastBillingPasscode, &oRecord.sBillingPasscode}})
    {
        CVString sRemembered = RecallText(oCache, pszName);
        // A remembered text replaces the one already in the record; an empty one leaves it. Ids
        // read from the device settings therefore remain as a fallback, which is why
        // `ReadSavedIds` has to run first.
        if (!sRemembered.IsEmpty())
        {
            // The old text is wiped before the assignment, which might otherwise release its
            // memory with the id still in it.
            WipeText(*psText);
            *psText = sRemembered;
        }
        // The local copy may be a passcode, so it is cleared as well before the next round.
        WipeText(sRemembered);
    }
    // Without this check a missing entry would be read as 0 and overwrite the account type taken
    // from the device settings.
    if (oCache.DoesCacheExist(kLastAccountType, false))
        oRecord.iAccountTypeIndex = oCache.GetCachedLongValue(kLastAccountType, 0, nullptr);
}

// The counterpart of `RecallAccountingIds`, using the same entry names. The texts are stored
// encrypted, the account type as a plain number.
void JobAccountingVerticalFeature::RememberAccountingIds(const AccountingDialogData& oRecord) const
{
    DataCache oCache(m_hPrinter, kCacheSeed, true);
    RememberText(oCache, kLastUserId, oRecord.sUserId);
    RememberText(oCache, kLastAccountId, oRecord.sAccountId);
    RememberText(oCache, kLastBillingId, oRecord.sBillingId);
    RememberText(oCache, kLastUserPasscode, oRecord.sUserPasscode);
    RememberText(oCache, kLastBillingPasscode, oRecord.sBillingPasscode);
    oCache.SetCachedValue(kLastAccountType, static_cast<LONG>(oRecord.iAccountTypeIndex), false);
}

std::int64_t JobAccountingVerticalFeature::GetAccountingTimeStamp() const
{
    DataCache oCache(m_hPrinter, kCacheSeed, true);
    ByteBuffer oBytes;
    oCache.GetCachedBytesValue(kTimeStamp, oBytes, nullptr);
    // A missing or short entry gives 0, a time so far back that no suspend window reaches it, so
    // the user is asked again.
    if (oBytes.size() < sizeof(std::int64_t))
        return 0;
    std::uint64_t uiValue = 0;
    // Puts the value together from its lowest byte up, the order in which `SetAccountingTimeStamp`
    // stores it. The bytes 44, 1 and six zeros give 44 + 256 = 300.
    for (std::size_t i = 0; i < sizeof uiValue; ++i)
        uiValue |= static_cast<std::uint64_t>(oBytes[i]) << (8 * i);
    return static_cast<std::int64_t>(uiValue);
}

// Stores the time as eight bytes, lowest first, whatever the byte order of the machine.
// `ProcessJobAccounting` also passes 0 to end a running suspend window.
void JobAccountingVerticalFeature::SetAccountingTimeStamp(std::int64_t iSeconds) const
{
    DataCache oCache(m_hPrinter, kCacheSeed, true);
    ByteBuffer oBytes;
    const auto uiValue = static_cast<std::uint64_t>(iSeconds);
    for (std::size_t i = 0; i < sizeof uiValue; ++i)
        oBytes.push_back(static_cast<BYTE>(uiValue >> (8 * i)));
    oCache.SetCachedValue(kTimeStamp, oBytes);
}

// ---------------------------------------------------------------------------
// The print-time hook

bool JobAccountingVerticalFeature::ShouldPromptForAccounting(std::int32_t iPromptOption,
                                                             const AttributeBytesReader& oJob)
{
    // Needs nothing from the job, so it is settled before the job's settings are read.
    if (iPromptOption == kPromptEveryJob)
        return true;
    if (iPromptOption == kPromptForColor || iPromptOption == kPromptForColorAndFax)
    {
        // Either setting is enough to make the job monochrome. A job counts as colour unless one
        // of the two says otherwise.
        const bool fMonochrome =
            oJob.GetOptionValueFromAttributeBytes(Id(kFeatColorEffects)) == kMonochromeEffects ||
            oJob.GetOptionValueFromAttributeBytes(Id(kFeatColorMode)) == kMonochromeMode;
        if (!fMonochrome)
            return true;
    }
    // For the combined option a colour job has already returned true, so this line decides about
    // the monochrome ones: a monochrome fax is asked about, a monochrome print is not.
    if (iPromptOption == kPromptForFax || iPromptOption == kPromptForColorAndFax)
        return oJob.GetOptionValueFromAttributeBytes(Id(kFeatJobType)) == kJobTypeFax;
    return false;
}

namespace
{

/// The saved ids of the device settings, into the dialog's record.
void ReadSavedIds(const DeviceSettingsManager& oSettings, AccountingDialogData& oRecord)
{
    oRecord.sUserId = oSettings.GetStringValueFromAttributeBytes(Id(kFeatUserId));
    oRecord.sAccountId = oSettings.GetStringValueFromAttributeBytes(Id(kFeatAccountId));
    oRecord.sBillingId = oSettings.GetStringValueFromAttributeBytes(Id(kFeatBillingId));
    oRecord.sUserPasscode = oSettings.GetStringValueFromAttributeBytes(Id(kFeatUserPasscode));
    oRecord.sBillingPasscode = oSettings.GetStringValueFromAttributeBytes(Id(kFeatBillingPasscode));
    bool fTypePresent = false;
    const std::int32_t iType =
        oSettings.GetOptionValueFromAttributeBytes(Id(kFeatAccountType), &fTypePresent);
    // The check keeps the index within 0 to 2; 7681, for example, becomes 1. For an absent or
    // foreign value the record keeps the index it was made with.
    if (fTypePresent && iType >= 7680 && iType <= 7682)
        oRecord.iAccountTypeIndex = iType - 7680;
}

/// The id lengths and the controller kind of the controller family.
void ApplyControllerLimits(AccountingDialogData& oRecord, std::int32_t iFamily,
                           std::int32_t iSystem, ProductData* poProductData,
                           const CVString& sProductCode)
{
    // `poProductData` must not be null for the first family, which looks up the product list. The
    // caller ensures this by passing 5001 as the family when it has no product data, and that
    // value ends in the default case.
    switch (iFamily)
    {
        case kFamilyMorvane:
            oRecord.iMaximumIdLength = 65;
            oRecord.iControllerKind = 0;
            // Long ids are the rule in this family; the products in the list are the exception.
            oRecord.bLongIds = !poProductData->IsProductCodeListed(
                CVString(JobAccountingVerticalFeature::s_pszShortAccountingIdProductsKey),
                sProductCode);
            break;
        case kFamilyPendrix:
            oRecord.iMaximumIdLength = 33;
            oRecord.iControllerKind = 1;
            break;
        case kFamilyTullis:
            oRecord.iMaximumIdLength = 33;
            oRecord.iControllerKind = 2;
            break;
        case kFamilyKestane:
        case kFamilySolgrid:
            oRecord.iMaximumIdLength = 33;
            oRecord.iControllerKind = 3;
            // For these two families the accounting system decides: long ids with any system but
            // the network one.
            oRecord.bLongIds = iSystem != kSystemNetwork;
            break;
        // Other families, and a missing one, keep the limits the record was made with.
        default:
            break;
    }
}

/// The accounting ids, account type and enter-at-device choice, written to
/// the job's client data.
void WriteAccountingJobData(HANDLE hPrinter, HDC hdc, DWORD dwJobId,
                            const AccountingDialogData& oRecord, bool fFdiInstalled)
{
    ClientJobDataVerticalFeature oClientData(hPrinter, hdc, dwJobId);
    for (const auto& [iId, psText] :
         {std::pair{ClientJobParameter::kAccountingUserId, &oRecord.sUserId},
          std::pair{ClientJobParameter::kAccountId, &oRecord.sAccountId},
          std::pair{ClientJobParameter::kBillingId, &oRecord.sBillingId},
          std::pair{ClientJobParameter::kUserIdPasscode, &oRecord.sUserPasscode},
          std::pair{ClientJobParameter::kBillingIdPasscode, &oRecord.sBillingPasscode}})
    {
        // Empty ids are left out of the job data instead of being written as empty texts.
        if (!psText->IsEmpty())
            oClientData.SetParameter(iId, *psText);
    }
    // A negative index stands for no account type and is not written.
    if (oRecord.iAccountTypeIndex >= 0)
        oClientData.SetParameter(ClientJobParameter::kAccountTypeIndex,
                                 static_cast<LONG>(oRecord.iAccountTypeIndex));
    // The choice is written as 1 or 0 whenever the option is installed, so a refusal is recorded
    // too. Without the option the parameter is absent.
    if (fFdiInstalled)
        oClientData.SetParameter(ClientJobParameter::kEnterAtDevice,
                                 static_cast<LONG>(oRecord.bEnterAtDevice ? 1 : 0));
    // Comes last, after all parameters have been set.
    oClientData.CommitAdditions();
}

}  // namespace

// Returns false only when the dialog does not end successfully; in every other case printing may
// go on, with or without accounting data. The settings are reduced to a system and a prompt
// option, the saved ids are loaded, the user is asked if that is due, and the result is remembered
// and written to the job. With `fMayPrompt` false the dialog is left out but the saved ids are
// still written.
bool JobAccountingVerticalFeature::ProcessJobAccounting(HDC hdc, const AttributeBytesReader& oJob,
                                                        DWORD dwJobId, bool fMayPrompt)
{
    {
        VirtualizedPDevJobDataMgr oJobData(hdc, m_hPrinter);
        // Accounting goes on only when the item can be read and is 0. If it can't be read or holds
        // another value, the job passes without accounting. The block closes the job data before
        // the work below starts.
        DWORD dwMark = 1;
        if (!oJobData.GetJobDataDword(kDriverMadeContextItem, dwMark) || dwMark != 0)
            return true;
    }

    Printer oPrinter(m_hPrinter);
    const DeviceSettingsManager oSettings(oPrinter);
    AttributeBytesIndexedList oInstalled;
    const bool fInstalled =
        oSettings.GetCollectionFromAttributeBytes(Id(kFeatInstalledOptions), oInstalled);
    bool fSystemPresent = false;
    // Without the collection of installed options `fSystemPresent` stays false, which switches
    // accounting off further down.
    std::int32_t iSystem =
        fInstalled ? oInstalled.GetOptionValue(Id(kFeatSystem), &fSystemPresent) : kUnspecified;
    bool fFdiPresent = false;
    std::int32_t iFdi =
        fInstalled ? oInstalled.GetOptionValue(Id(kFeatFdi), &fFdiPresent) : kFdiNotInstalled;
    if (!fFdiPresent)
        iFdi = kFdiNotInstalled;
    bool fPromptPresent = false;
    std::int32_t iPrompt =
        oSettings.GetOptionValueFromAttributeBytes(Id(kFeatPrompt), &fPromptPresent);
    DataCache oCache(m_hPrinter, kCacheSeed, true);
    // True until a choice has been cached, so a first dialog starts with entry at the device
    // selected. It is cleared below for systems and families without that option.
    bool fEnterAtDevice = oCache.GetCachedBoolValue(kEnterAtDevice, true, nullptr);
    const CVString sProductCode =
        m_poProductData != nullptr ? m_poProductData->GetPrinterProductUniqueId() : CVString();
    // The listed products of the MFP family send fax jobs without accounting.
    bool fFamilyPresent = false;
    // The order of the conditions matters: the product data and the collection are checked before
    // they are used, and `fFamilyPresent` is filled by the call just before it is read.
    const bool fFaxWithoutAccounting =
        m_poProductData != nullptr &&
        m_poProductData->IsProductCodeListed(CVString(s_pszFaxWithoutAccountingProductsKey),
                                             sProductCode) &&
        fInstalled &&
        oInstalled.GetOptionValue(Id(kFeatProductFamily), &fFamilyPresent) == kFamilyOstrelMfp &&
        fFamilyPresent && oJob.GetOptionValueFromAttributeBytes(Id(kFeatJobType)) == kJobTypeFax;
    // An unspecified value counts as absent.
    if (!fSystemPresent || !fPromptPresent || iSystem == kSystemNone || iSystem == kUnspecified ||
        iPrompt == kUnspecified || fFaxWithoutAccounting)
    {
        // Both values are reset together, so the rest of the method sees a single state for no
        // accounting: no prompt, no ids remembered and nothing written to the job.
        iSystem = kSystemNone;
        iPrompt = kPromptOff;
    }

    AccountingDialogData oRecord;
    // The dialog's id filters refuse a comma for the products whose
    // controllers read it as a separator.
    oRecord.sProductCode = sProductCode;
    oRecord.iAccountingSystem = iSystem;
    oRecord.iPromptOption = iPrompt;
    const std::int32_t iSaveIds = oSettings.GetOptionValueFromAttributeBytes(Id(kFeatSaveIds));
    oRecord.iSaveIdsOption = iSaveIds;
    // With any other value, such as a missing one, the ids stay empty here and are not remembered
    // at the end either.
    if (iSaveIds == kSaveIdsOn || iSaveIds == kSaveIdsOff)
    {
        ReadSavedIds(oSettings, oRecord);
        // Runs after the device settings were read, so this user's last entries take precedence
        // over them. With saving off, the device settings alone fill the dialog.
        if (iSaveIds == kSaveIdsOn)
            RecallAccountingIds(oRecord);
    }

    const std::int32_t iFamily =
        m_poProductData != nullptr ? m_poProductData->GetControllerFamily() : kUnspecified;
    const bool fKeepsFdi =
        (iFamily == kFamilyMorvane || iFamily == kFamilyKestane || iFamily == kFamilySolgrid) &&
        iSystem == kSystemStandard;
    // Entry at the device exists only for three controller families and only with the standard
    // system. Elsewhere both values are cleared, which also keeps the choice out of the cache and
    // the job data below.
    if (!fKeepsFdi)
    {
        iFdi = kFdiNotInstalled;
        fEnterAtDevice = false;
    }
    oRecord.iFdiOption = iFdi;
    oRecord.bEnterAtDevice = fEnterAtDevice;
    oRecord.iMaskUserId = oSettings.GetOptionValueFromAttributeBytes(Id(kFeatMaskUserId));
    oRecord.iMaskAccountId = oSettings.GetOptionValueFromAttributeBytes(Id(kFeatMaskAccountId));
    oRecord.iMaskBillingId = oSettings.GetOptionValueFromAttributeBytes(Id(kFeatMaskBillingId));
    ApplyControllerLimits(oRecord, iFamily, iSystem, m_poProductData, sProductCode);

    // The suspend window: inside it a user whose ids are saved is not asked
    // again.
    const bool fActive = iSystem != kSystemNone;
    // Read once, so the window test and the stored time stamp refer to the same moment.
    const std::int64_t iNow = m_fnClock();
    const std::int32_t iMinutes =
        oSettings.GetIntegerValueFromAttributeBytes(Id(kFeatSuspendMinutes));
    const bool fSuspendEnabled =
        oSettings.GetBooleanValueFromAttributeBytes(Id(kFeatSuspendEnable));
    oRecord.bSuspendPromptEnabled = fSuspendEnabled;
    const bool fShouldPrompt = iPrompt != kPromptOff && ShouldPromptForAccounting(iPrompt, oJob);
    bool fDue = true;
    if (fActive)
    {
        // Widened to 64 bits before the multiplication, so a large stored number of minutes can't
        // overflow.
        const std::int64_t iWindow = fSuspendEnabled ? static_cast<std::int64_t>(iMinutes) * 60 : 0;
        // With 10 minutes the window is 600 seconds: after a stamp of 1000, a job at 1500 falls
        // inside it and one at 1600 doesn't. Inside the window the dialog is skipped only if ids
        // are saved; otherwise there would be nothing to use in place of an answer.
        if (iNow - GetAccountingTimeStamp() < iWindow && iPrompt != kPromptOff)
            fDue = !fShouldPrompt || iSaveIds != kSaveIdsOn;
    }
    // Must follow the test above, which needs the old stamp. Each active job renews it, so the
    // window runs from the last job and not from the last dialog: with 600 seconds, jobs at 0, 500
    // and 1000 are all in one window. Without accounting the stamp is reset.
    SetAccountingTimeStamp(fActive ? iNow : 0);
    if (!fActive)
    {
        WipeRecord(oRecord);
        return true;
    }

    if (fShouldPrompt && fMayPrompt && fDue)
    {
        // Has to come before `GetInstance` below, which supplies the language library for the
        // dialog.
        TextResourceLoader::Initialize(m_hPrinter, false);
        const HINSTANCE hModule =
            m_fDialogModulesSet ? m_hDialogModule : platform::GetModuleHandle(u"qdui.dll");
        const HINSTANCE hLanguage =
            m_fDialogModulesSet ? m_hLanguage : TextResourceLoader::GetInstance();
        m_sHelpReference = printtimehelp::HelpReference(m_poFeatureServices, m_hPrinter);
        // The record goes both ways: its values fill the dialog, and what the user enters comes
        // back in it to be remembered and written to the job.
        if (!printtimedialogs::RunAccountingDialogThread(m_hPrinter, hModule, hLanguage,
                                                         m_sHelpReference, &oRecord))
        {
            // The stamp was already renewed above. Left in place, it would let the next job within
            // the window through without a prompt, although the user has not answered this one.
            SetAccountingTimeStamp(0);
            WipeRecord(oRecord);
            return false;
        }
        // Uses the time taken before the dialog opened, so the time the user spends in it counts
        // towards the window.
        SetAccountingTimeStamp(iNow);
    }
    // Remembered with saving on or off, also for a job that opened no dialog; just the recall at
    // the start depends on saving being on.
    if (iSaveIds == kSaveIdsOn || iSaveIds == kSaveIdsOff)
        RememberAccountingIds(oRecord);
    // Cached only where the option applies, so a job on a system without it doesn't overwrite the
    // user's earlier choice with false.
    if (iFdi == kFdiInstalled)
        oCache.SetCachedValue(kEnterAtDevice, oRecord.bEnterAtDevice, false);

    WriteAccountingJobData(m_hPrinter, hdc, dwJobId, oRecord, iFdi == kFdiInstalled);
    // The wipe has to wait until the job data is written, because the record was passed by
    // reference and not copied.
    WipeRecord(oRecord);
    return true;
}
