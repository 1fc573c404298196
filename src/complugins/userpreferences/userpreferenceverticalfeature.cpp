// The user preference feature: stored preferences into the data model and
// back, the name overrides, and the remembered passcodes at print time.
#include "complugins/userpreferences/userpreferenceverticalfeature.h"

#include "complugins/userpreferences/jobpasscodeattributes.h"
#include "complugins/vdevmode/vdevmode.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "utilities/attributebytes/attributebytesbooleanvalue.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"
#include "utilities/attributebytes/attributebyteslistvalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/wipetext.h"

#include <utility>

namespace
{

using namespace DataModelIds;

constexpr const char16_t* kKey = PasscodeStore::kKey;

// Features of the data model.
constexpr std::int32_t kJobType = 36;
constexpr std::int32_t kPsPassThrough = 50;
constexpr std::int32_t kJobName = 78;
constexpr std::int32_t kRequestingUserName = 82;
constexpr std::int32_t kJobRecipientName = 83;
constexpr std::int32_t kMedia = 162;
constexpr std::int32_t kPasswordOverride = 960;  ///< `vdrv-job-password-override`, the PIN
constexpr std::int32_t kSaveDisposition = 202;
constexpr std::int32_t kSaveInfo = 203;
constexpr std::int32_t kMediaCol = 210;
constexpr std::int32_t kUnits = 237;
constexpr std::int32_t kMediaSizeUnits = 238;
constexpr std::int32_t kControllerFamily = 285;
constexpr std::int32_t kDocNameAsJobName = 438;
constexpr std::int32_t kLoginNameAsSenderName = 439;
constexpr std::int32_t kLoginNameAsRecipientName = 440;
constexpr std::int32_t kLoginName = 441;
constexpr std::int32_t kDocName = 442;
constexpr std::int32_t kRecipientNamePreference = 471;
constexpr std::int32_t kSenderNamePreference = 472;
constexpr std::int32_t kJobNamePreference = 473;
constexpr std::int32_t kRefreshRate = 571;
constexpr std::int32_t kActiveNamedPaperList = 575;
// The columns occupy 580 to 590 without a gap and 591, the list preference, follows. The loops in
// IntegrateSourceData count through this range, so a feature number in between would be taken for
// a column Boolean.
constexpr std::int32_t kFirstNamedPaperColumn = 580;
constexpr std::int32_t kNamedPaperListPreference = 591;
constexpr std::int32_t kJobPasswordBackup = 965;
constexpr std::int32_t kNamedPaperAttributePreference = 982;
constexpr std::int32_t kNamedPaperValuePreference = 983;
constexpr std::int32_t kPclPassThrough = 1075;

// Values.
constexpr std::int32_t kUnitsSystemDefault = 7490;
constexpr std::int32_t kMillimeters = 7491;
constexpr std::int32_t kInches = 7492;
// A stored unit with this value or kUnitsSystemDefault is not applied, which leaves the unit
// chosen by country in IntegrateSourceData.
constexpr std::int32_t kUnspecified = 5001;
constexpr std::int32_t kSaveJob = 7895;
constexpr std::int32_t kPersonalSavedPrintJob = 7898;
constexpr std::int32_t kSavedPrintJob = 7900;

/// The columns of the named-paper list in the order of their bits.
constexpr std::int32_t kColumnBits[] = {580, 582, 581, 584, 583, 585, 586, 587, 588, 589, 590};

/// Job, sender and recipient: the name feature, the as-name Boolean, the
/// preference Boolean and the value names of the flag and the text.
struct NameOverride
{
    std::int32_t iName;
    std::int32_t iAsName;
    std::int32_t iPreference;
    // Holds 0 for no override, 1 for the document or login name and 2 for a text of the user's
    // own. WriteBackNameOverrides derives the number from the two Booleans: preference off gives
    // 0, preference and as-name on give 1, preference on with as-name off gives 2.
    const char16_t* pszFlag;
    const char16_t* pszText;
};
// The row index doubles as the index into m_aiNameFlags, m_asNameTexts and
// m_abEffectivePreferences, and ApplyNameOverrides uses 0, 1 and 2 directly for job, sender and
// recipient. Reordering the rows would apply one name's flag to another.
constexpr NameOverride kOverrides[3] = {
    {kJobName, kDocNameAsJobName, kJobNamePreference, u"JobNameFlag", u"JobName"},
    {kRequestingUserName, kLoginNameAsSenderName, kSenderNamePreference, u"SenderNameFlag",
     u"SenderName"},
    {kJobRecipientName, kLoginNameAsRecipientName, kRecipientNamePreference, u"RecipientNameFlag",
     u"RecipientName"},
};

FeatureId Feature(std::int32_t i)
{
    return FeatureId(static_cast<tagFeatureEnum>(i));
}

ValueId Value(std::int32_t i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

FeatureIdWithContext Path(std::int32_t i)
{
    return FeatureIdWithContext(Feature(i));
}

FeatureIdWithContext MediaSizeUnitsPath()
{
    FeatureIdWithContext oPath(Feature(kMediaCol));
    oPath.PushFeature(Feature(kMediaSizeUnits));
    return oPath;
}

// Save info is a list of values; the item id 0 selects its first entry, the one
// WriteJobPasscodeAttributes also edits at print time.
FeatureIdWithContext SaveInfoPath()
{
    FeatureIdWithContext oPath(Feature(kSaveDisposition));
    oPath.PushFeature(Feature(kSaveInfo), ListOfValuesItemId(0));
    return oPath;
}

FeatureIdWithContext SavePasswordPath()
{
    FeatureIdWithContext oPath = SaveInfoPath();
    oPath.PushFeature(Feature(PasscodeJobType::kSavePassword));
    return oPath;
}

/// The passcode's bytes in the ANSI code page.
ByteBuffer AnsiBytes(const CVString& sPasscode)
{
    ByteBuffer o;
    o.appendAscii(sPasscode);
    return o;
}

// The helpers below ask here first, so setting an unsupported feature does nothing and their
// callers need no support check of their own.
bool Supported(FeatureServices& oServices, const FeatureIdWithContext& oPath)
{
    return oServices.IsFeatureSupported(oPath, true);
}

void SetBoolean(FeatureServices& oServices, std::int32_t iFeature, bool f)
{
    if (Supported(oServices, Path(iFeature)))
        oServices.GetBooleanFeature(Path(iFeature))->SetValue(f);
}

void SetString(FeatureServices& oServices, std::int32_t iFeature, const CVString& s)
{
    if (Supported(oServices, Path(iFeature)))
        oServices.GetStringFeature(Path(iFeature))->SetValue(s);
}

void SetOption(FeatureServices& oServices, const FeatureIdWithContext& oPath, std::int32_t iValue)
{
    if (Supported(oServices, oPath))
        oServices.GetOptionFeature(oPath)->SetValue(Value(iValue), true, false);
}

bool GetBoolean(FeatureServices& oServices, std::int32_t iFeature, bool fDefault)
{
    bool f = fDefault;
    if (Supported(oServices, Path(iFeature)))
        oServices.GetBooleanFeature(Path(iFeature))
            ->GetValue(f, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    return f;
}

/// The as-name features of the registrations made in UpdateCurrentSettings.
void ChangeNameRegistrations(DataModelObserverInterfaces& oInterfaces, IObserver& oObserver,
                             bool fRegister)
{
    for (const NameOverride& o : kOverrides)
    {
        if (fRegister)
            oInterfaces.RegisterObserver(oObserver, SettingsInstanceId(SETTINGS_CURRENT),
                                         Path(o.iName), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                         OBSERVER_PRIORITY_FEATURE_DEFAULT);
        else
            oInterfaces.UnregisterObserver(
                oObserver, SettingsInstanceId(SETTINGS_CURRENT), Path(o.iName),
                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
}

/// The seven registrations of the current settings.
std::vector<FeatureIdWithContext> CurrentSettingsPaths()
{
    // One list serves registration and unregistration, which keeps the two sets equal when a path
    // is added or removed.
    return {Path(PasscodeJobType::kJobPassword),
            SavePasswordPath(),
            SaveInfoPath(),
            Path(kControllerFamily),
            Path(kJobNamePreference),
            Path(kSenderNamePreference),
            Path(kRecipientNamePreference)};
}

}  // namespace

// Reads the stored preferences into the members; the data model sees them only later, in
// UpdateCurrentSettings. With READ_USER_NAME the object ends up with the user name and the member
// defaults, and the stored preferences are not read. The family given here is provisional for a
// data source, since IntegrateSourceData replaces it when the defaults specify one.
UserPreferenceVerticalFeature::UserPreferenceVerticalFeature(std::int32_t iControllerFamily,
                                                             ReadEnum eRead)
    : m_iFamily(iControllerFamily),
      m_fPendrix(iControllerFamily == kPendrix),
      m_fMayWrite(OperatingSystem::IsOkToWriteToHkcu())
{
    m_sUserName = User::GetUserNameW();
    if (eRead == READ_USER_NAME)
        return;
    // The reads run in sequence, so a failure in the middle keeps the values already read and
    // leaves the later ones at their defaults. Construction still succeeds.
    try
    {
        const User oUser;
        // The member's present value is passed as the default, so a missing registry value changes
        // nothing.
        const auto Long = [&oUser](const char16_t* pszName, DWORD dwDefault)
        {
            return static_cast<DWORD>(oUser.GetUserDataLongFromRegistry(
                kKey, pszName, static_cast<LONG>(dwDefault), true));
        };
        m_dwUnit = Long(u"Unit", m_dwUnit);
        m_dwPaperUnit = Long(u"PaperUnit", m_dwPaperUnit);
        m_dwPsPassThrough = Long(u"PSPassThrough", m_dwPsPassThrough);
        m_dwPclPassThrough = Long(u"PCLPassThrough", m_dwPclPassThrough);
        m_dwRefreshRate = Long(u"RefreshRate", m_dwRefreshRate);
        ReadNameOverrides();
        m_dwNamedPaperColumns = Long(u"NamedPaperColumns", m_dwNamedPaperColumns);
        m_dwNamedPaperOptions = Long(u"NamedPaperOptions", m_dwNamedPaperOptions);
        m_dwNamedPaperList = Long(u"NamedPaperList", m_dwNamedPaperList);
    }
    catch (const ExceptionUserFailure&)
    {
        // The defaults stay.
    }
}

UserPreferenceVerticalFeature::~UserPreferenceVerticalFeature()
{
    // The clear passcodes held in memory are overwritten, not only dropped.
    WipeText(m_sSecurePrintPasscode);
    WipeText(m_sSavedJobPasscode);
}

// A missing flag reads as 0, no override, and a missing text as empty. The merge path calls this
// again, so a job gets the overrides stored at that moment and not those from construction.
void UserPreferenceVerticalFeature::ReadNameOverrides()
{
    const User oUser;
    for (int i = 0; i < 3; ++i)
        m_aiNameFlags[i] = oUser.GetUserDataLongFromRegistry(kKey, kOverrides[i].pszFlag, 0, true);
    for (int i = 0; i < 3; ++i)
        m_asNameTexts[i] =
            oUser.GetUserDataStringFromRegistry(kKey, kOverrides[i].pszText, CVString(), true);
}

// The store is built on first use, and oRules counts only in that call; while a store exists,
// rules passed later are not looked at. Callers that need the stored data read anew reset
// m_poStore first, as UpdateCurrentSettings and GetSavedPasscode do.
PasscodeStore& UserPreferenceVerticalFeature::Store(const PasscodeRules& oRules)
{
    if (!m_poStore)
        m_poStore = std::make_unique<PasscodeStore>(oRules);
    return *m_poStore;
}

// ---- data source -----------------------------------------------------------------

void UserPreferenceVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    Settings& oDefaults =
        oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
    ValueId oFamily;
    // An earlier source may have specified the controller family. It must be taken over before the
    // capability lists are built, since m_fPendrix decides whether the three name preferences are
    // supported, required and given a default.
    if (oDefaults.GetOptionValue(Path(kControllerFamily), oFamily) == SETTING_SPECIFIED)
    {
        m_iFamily = oFamily.GetValueEnum();
        m_fPendrix = m_iFamily == kPendrix;
    }

    // `vdrv-job` is the job as a whole: the empty path.
    const FeatureIdWithContext oJob;
    FeatureIdList oSupported;
    for (std::int32_t i : {kUnits, kPsPassThrough, kPclPassThrough, kDocNameAsJobName,
                           kLoginNameAsSenderName, kLoginNameAsRecipientName})
        oSupported.AddFeature(static_cast<tagFeatureEnum>(i));
    if (m_fPendrix)
        for (std::int32_t i : {kJobNamePreference, kSenderNamePreference, kRecipientNamePreference})
            oSupported.AddFeature(static_cast<tagFeatureEnum>(i));
    for (std::int32_t i : {kLoginName, kDocName, kRefreshRate})
        oSupported.AddFeature(static_cast<tagFeatureEnum>(i));
    for (std::int32_t i = kFirstNamedPaperColumn; i <= kNamedPaperListPreference; ++i)
        oSupported.AddFeature(static_cast<tagFeatureEnum>(i));
    oSupported.AddFeature(static_cast<tagFeatureEnum>(kNamedPaperAttributePreference));
    oSupported.AddFeature(static_cast<tagFeatureEnum>(kNamedPaperValuePreference));
    oCaps.AddListOfFeaturesSupportedCapability(oJob, oSupported, true);

    // The required list is smaller than the supported one: the pass-through options, the as-name
    // Booleans, the login and document names and the refresh rate are supported but not required.
    FeatureIdList oRequired;
    oRequired.AddFeature(static_cast<tagFeatureEnum>(kUnits));
    for (std::int32_t i = kFirstNamedPaperColumn; i <= kNamedPaperListPreference; ++i)
        oRequired.AddFeature(static_cast<tagFeatureEnum>(i));
    oRequired.AddFeature(static_cast<tagFeatureEnum>(kNamedPaperAttributePreference));
    oRequired.AddFeature(static_cast<tagFeatureEnum>(kNamedPaperValuePreference));
    if (m_fPendrix)
        for (std::int32_t i : {kJobNamePreference, kSenderNamePreference, kRecipientNamePreference})
            oRequired.AddFeature(static_cast<tagFeatureEnum>(i));
    oCaps.AddListOfFeaturesRequiredCapability(oJob, oRequired, true);

    oCaps.AddOptionsCapability(Path(kUnits), {Value(kMillimeters), Value(kInches)}, false);
    oCaps.AddOptionsCapability(Path(kNamedPaperListPreference),
                               {Value(VAL_NAMED_PAPER_PRINTER), Value(VAL_NAMED_PAPER_USER)},
                               false);
    oCaps.AddOptionsCapability(
        Path(kPsPassThrough),
        {Value(VAL_VDRV_PS_PASS_THROUGH_DISABLED), Value(VAL_VDRV_PS_PASS_THROUGH_ENABLED)}, false);
    oCaps.AddOptionsCapability(
        Path(kPclPassThrough),
        {Value(VAL_VDRV_PCL_PASS_THROUGH_DISABLED), Value(VAL_VDRV_PCL_PASS_THROUGH_ENABLED)},
        false);
    oCaps.AddIntegerRangeCapability(Path(kRefreshRate), 1, 1200);

    // Document unit and media size unit start from the same value. kUnitsSystemDefault itself is
    // not among the options offered for kUnits, so the system's choice has to be resolved to
    // millimeters or inches here.
    const ValueId oUnit(Value(OperatingSystem().IsMetricCountry() ? kMillimeters : kInches));
    oDefaults.SetOptionValue(Path(kUnits), oUnit);
    oDefaults.SetOptionValue(MediaSizeUnitsPath(), oUnit);
    oDefaults.SetOptionValue(Path(kPsPassThrough), Value(VAL_VDRV_PS_PASS_THROUGH_ENABLED));
    oDefaults.SetOptionValue(Path(kPclPassThrough), Value(VAL_VDRV_PCL_PASS_THROUGH_ENABLED));
    for (std::int32_t i : {kDocNameAsJobName, kLoginNameAsSenderName, kLoginNameAsRecipientName})
        oDefaults.SetBooleanValue(Path(i), true);
    oDefaults.SetStringValue(Path(kLoginName), m_sUserName);
    if (m_fPendrix)
        for (std::int32_t i : {kJobNamePreference, kSenderNamePreference, kRecipientNamePreference})
            oDefaults.SetBooleanValue(Path(i), false);
    // The bound is exclusive here and inclusive in the loops above, because 591 holds an option
    // and gets its default separately below.
    for (std::int32_t i = kFirstNamedPaperColumn; i < kNamedPaperListPreference; ++i)
        oDefaults.SetBooleanValue(Path(i), false);
    oDefaults.SetOptionValue(Path(kNamedPaperListPreference), Value(VAL_NAMED_PAPER_PRINTER));
    oDefaults.SetBooleanValue(Path(kNamedPaperAttributePreference), true);
    oDefaults.SetBooleanValue(Path(kNamedPaperValuePreference), true);
    oDefaults.SetIntegerValue(Path(kRefreshRate), 5);
}

void UserPreferenceVerticalFeature::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (const FeatureIdWithContext& oPath : CurrentSettingsPaths())
        oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), oPath,
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                     OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void UserPreferenceVerticalFeature::UnregisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (const FeatureIdWithContext& oPath : CurrentSettingsPaths())
        oInterfaces.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), oPath,
                                       FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                       OBSERVER_PRIORITY_FEATURE_DEFAULT);
    // The name registrations of UpdateCurrentSettings end with the others.
    if (m_fNameRegistrations)
    {
        ChangeNameRegistrations(oInterfaces, *this, false);
        m_fNameRegistrations = false;
    }
}

// Puts the passcode into the feature as ANSI bytes inside a mass set. With fKeepState, a feature
// that was unspecified before is marked unspecified again, so a remembered passcode does not pass
// for one the user typed; one that was already specified stays so.
void UserPreferenceVerticalFeature::FillJobPassword(FeatureServices& oServices,
                                                    const CVString& sPasscode, bool fKeepState)
{
    const FeatureIdWithContext oPath = Path(PasscodeJobType::kJobPassword);
    std::unique_ptr<BytesFeatureRef> poFeature = oServices.GetBytesFeature(oPath);
    const bool fWasSpecified = poFeature->IsSpecified();
    oServices.BeginMassSet();
    try
    {
        poFeature->SetValue(AnsiBytes(sPasscode));
        if (fKeepState && !fWasSpecified)
            poFeature->SetIsSpecified(false, false);
    }
    catch (...)
    {
        // The mass set must be closed on the error path too, or the data model would stay in it;
        // the exception then goes on to the caller.
        oServices.EndMassSet();
        throw;
    }
    oServices.EndMassSet();
}

// The support check sits here because mode 4 and change notifications both lead to this call.
// Unlike FillJobPassword, it does not restore the specified state after setting the value.
void UserPreferenceVerticalFeature::FillSavePassword(FeatureServices& oServices,
                                                     const CVString& sPasscode)
{
    if (Supported(oServices, SavePasswordPath()))
        oServices.GetBytesFeature(SavePasswordPath())->SetValue(AnsiBytes(sPasscode));
}

// Moves the values held since construction into the current settings, fills in the passcodes and
// registers for OK and Apply. m_poFeatures is set first and kept: the write-back works through it,
// so oServices must outlive the notifications that follow.
void UserPreferenceVerticalFeature::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatures = &oServices;
    if (m_dwUnit != kUnitsSystemDefault && m_dwUnit != kUnspecified)
        SetOption(oServices, Path(kUnits), static_cast<std::int32_t>(m_dwUnit));
    if (m_dwPaperUnit != kUnitsSystemDefault && m_dwPaperUnit != kUnspecified)
        SetOption(oServices, MediaSizeUnitsPath(), static_cast<std::int32_t>(m_dwPaperUnit));
    SetOption(oServices, Path(kPsPassThrough), static_cast<std::int32_t>(m_dwPsPassThrough));
    SetOption(oServices, Path(kPclPassThrough), static_cast<std::int32_t>(m_dwPclPassThrough));
    if (Supported(oServices, Path(kRefreshRate)))
        oServices.GetIntegerFeature(Path(kRefreshRate))
            ->SetValue(static_cast<int>(m_dwRefreshRate));
    SetString(oServices, kDocName, CVString(u"<Name of document>"));
    SetString(oServices, kLoginName, m_sUserName);

    // The passcodes: the store is read anew. They reach the data model of the
    // user interface only; every DEVMODE and saved set written from it has
    // them removed (jobpasscodeattributes.h), and the default settings never
    // get them.
    m_poStore.reset();
    const bool fJob = Supported(oServices, Path(PasscodeJobType::kJobPassword));
    const bool fSave = Supported(oServices, SavePasswordPath());
    const PasscodeRules oRules{&oServices, nullptr, m_hPrinter};
    // The mode records which passcodes the data model supports: 1 neither, 2 secure print only, 3
    // saved job only, 4 both with equal rules, 5 both with different rules. The blocks below
    // depend on these numbers.
    if (!fJob)
        m_uiPasscodeMode = fSave ? 3 : 1;
    else if (!fSave)
        m_uiPasscodeMode = 2;
    else
    {
        bool f1 = false;
        bool f2 = false;
        // Minimum length, maximum length and allowed characters must agree for one passcode to fit
        // both features. Ranges of 4 to 8 and 4 to 6 over digits differ in the maximum, for
        // example, and give mode 5.
        const bool fEqual =
            oRules.GetMinimumPasscodeLength(PasscodeJobType::kJobPassword, f1) ==
                oRules.GetMinimumPasscodeLength(PasscodeJobType::kSavePassword, f2) &&
            oRules.GetMaximumPasscodeLength(PasscodeJobType::kJobPassword, f1) ==
                oRules.GetMaximumPasscodeLength(PasscodeJobType::kSavePassword, f2) &&
            oRules.GetAllowedPasscodeCharacters(PasscodeJobType::kJobPassword, f1) ==
                oRules.GetAllowedPasscodeCharacters(PasscodeJobType::kSavePassword, f2);
        m_uiPasscodeMode = fEqual ? 4 : 5;
    }
    if (m_uiPasscodeMode == 2 || m_uiPasscodeMode == 4 || m_uiPasscodeMode == 5)
    {
        m_sSecurePrintPasscode = Store(oRules).GetJobPasscode(m_iFamily);
        FillJobPassword(oServices, m_sSecurePrintPasscode, true);
        if (m_uiPasscodeMode == 4)
        {
            // Under equal rules the secure-print passcode serves the saved job as well, so the
            // store is not asked for a second one in mode 4.
            FillSavePassword(oServices, m_sSecurePrintPasscode);
            m_sSavedJobPasscode = m_sSecurePrintPasscode;
        }
    }
    // Mode 5 reaches this block as well as the one above: each feature then gets the passcode
    // stored for its own kind.
    if (m_uiPasscodeMode == 3 || m_uiPasscodeMode == 5)
    {
        m_sSavedJobPasscode = Store(oRules).GetSavedJobPasscode(m_iFamily);
        FillSavePassword(oServices, m_sSavedJobPasscode);
    }

    if (Supported(oServices, Path(kMedia)))
    {
        // Bit i belongs to kColumnBits[i], whose order differs from the feature numbers. A stored
        // 6, binary 110, turns on 582 and 581; 5, binary 101, turns on 580 and 581.
        // WriteBackNamedPaper packs the bits with the same table.
        for (std::size_t i = 0; i < std::size(kColumnBits); ++i)
            SetBoolean(oServices, kColumnBits[i], (m_dwNamedPaperColumns >> i) & 1);
        SetBoolean(oServices, kNamedPaperAttributePreference, m_dwNamedPaperOptions & 1);
        SetBoolean(oServices, kNamedPaperValuePreference, (m_dwNamedPaperOptions >> 1) & 1);
        SetOption(oServices, Path(kNamedPaperListPreference),
                  static_cast<std::int32_t>(m_dwNamedPaperList));
        SetOption(oServices, Path(kActiveNamedPaperList),
                  static_cast<std::int32_t>(m_dwNamedPaperList));
    }
    if (m_fPendrix)
        ApplyNameOverrides(oServices);

    for (EventEnum e : {EVENT_DRIVER_UI_MAIN_OK, EVENT_DRIVER_UI_MAIN_APPLY})
        oServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    // The names are registered after ApplyNameOverrides has set them, so its writes in a first run
    // do not come back through these registrations. Should UpdateCurrentSettings run again, the
    // flag keeps them from being made twice.
    if (!m_fNameRegistrations)
    {
        ChangeNameRegistrations(oServices, *this, true);
        m_fNameRegistrations = true;
    }
}

// Turns the stored flags into the name, as-name and preference features. A recipient flag of 2,
// for example, sets the stored text, as-name off and preference on; 1 sets the user name with both
// on; 0 sets the user name with as-name on and preference off.
void UserPreferenceVerticalFeature::ApplyNameOverrides(FeatureServices& oServices)
{
    const std::int32_t iJob = m_aiNameFlags[0];
    if (iJob == 0)
    {
        SetBoolean(oServices, kDocNameAsJobName, true);
        SetBoolean(oServices, kJobNamePreference, false);
    }
    else
    {
        SetString(oServices, kJobName, m_asNameTexts[0]);
        SetBoolean(oServices, kDocNameAsJobName, iJob == 1);
        SetBoolean(oServices, kJobNamePreference, true);
    }
    // A sender flag of 2 sets no name here, so the sender text already in the settings remains.
    // Flag 1 is the one case that writes the login name.
    const std::int32_t iSender = m_aiNameFlags[1];
    if (iSender == 1)
        SetString(oServices, kRequestingUserName, m_sUserName);
    SetBoolean(oServices, kLoginNameAsSenderName, iSender != 2);
    SetBoolean(oServices, kSenderNamePreference, iSender != 0);
    const std::int32_t iRecipient = m_aiNameFlags[2];
    SetString(oServices, kJobRecipientName, iRecipient == 2 ? m_asNameTexts[2] : m_sUserName);
    SetBoolean(oServices, kLoginNameAsRecipientName, iRecipient != 2);
    SetBoolean(oServices, kRecipientNamePreference, iRecipient != 0);
    // ProcessNotification uses these values to decide whether a changed name is put back, so they
    // must match the preferences just set.
    for (int i = 0; i < 3; ++i)
        m_abEffectivePreferences[i] = m_aiNameFlags[i] == 0 ? 0 : 1;
}

// ---- observer --------------------------------------------------------------------

void UserPreferenceVerticalFeature::StoreWhenChanged(int iFeatureKind, DWORD& dwHeld,
                                                     const char16_t* pszName)
{
    // Before UpdateCurrentSettings has run there is no data model to read, and without write
    // access to the user's registry hive nothing is compared or held.
    if (m_poFeatures == nullptr || !m_fMayWrite)
        return;
    const FeatureIdWithContext oPath =
        iFeatureKind == kMediaSizeUnits ? MediaSizeUnitsPath() : Path(iFeatureKind);
    if (!Supported(*m_poFeatures, oPath))
        return;
    DWORD dwNow = 0;
    if (iFeatureKind == kRefreshRate)
    {
        int i = 0;
        m_poFeatures->GetIntegerFeature(oPath)->GetValue(i, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        dwNow = static_cast<DWORD>(i);
    }
    else
        dwNow =
            static_cast<DWORD>(m_poFeatures->GetOptionFeature(oPath)->GetValue().GetValueEnum());
    if (dwNow == dwHeld)
        return;
    // dwHeld refers to the caller's member, so the new value becomes the base for the next
    // comparison. With 7492 held and 7491 in the model, the first OK writes 7491 and a following
    // Apply returns above.
    dwHeld = dwNow;
    try
    {
        User().StoreUserDataLongInRegistry(kKey, pszName, false, static_cast<LONG>(dwNow), true);
    }
    catch (const std::exception&)
    {
    }
}

// Unlike StoreWhenChanged it writes without comparing: an OK or Apply stores columns and options
// again even when they are unchanged. It runs only where the active named-paper list is supported.
void UserPreferenceVerticalFeature::WriteBackNamedPaper()
{
    if (!m_fMayWrite || m_poFeatures == nullptr ||
        !Supported(*m_poFeatures, Path(kActiveNamedPaperList)))
        return;
    try
    {
        // With columns 580 and 582 on, for example, bits 0 and 1 are set and 3 is stored.
        DWORD dwColumns = 0;
        for (std::size_t i = 0; i < std::size(kColumnBits); ++i)
            if (GetBoolean(*m_poFeatures, kColumnBits[i], false))
                dwColumns |= 1u << i;
        // Bit 0 is the attribute preference and bit 1 the value preference, as
        // UpdateCurrentSettings reads them; both on gives 3.
        DWORD dwOptions = 0;
        if (GetBoolean(*m_poFeatures, kNamedPaperAttributePreference, false))
            dwOptions |= 1;
        if (GetBoolean(*m_poFeatures, kNamedPaperValuePreference, false))
            dwOptions |= 2;
        const User oUser;
        oUser.StoreUserDataLongInRegistry(kKey, u"NamedPaperColumns", false,
                                          static_cast<LONG>(dwColumns), true);
        oUser.StoreUserDataLongInRegistry(kKey, u"NamedPaperOptions", false,
                                          static_cast<LONG>(dwOptions), true);
        if (Supported(*m_poFeatures, Path(kNamedPaperListPreference)))
            oUser.StoreUserDataLongInRegistry(
                kKey, u"NamedPaperList", false,
                m_poFeatures->GetOptionFeature(Path(kNamedPaperListPreference))
                    ->GetValue()
                    .GetValueEnum(),
                true);
        m_dwNamedPaperColumns = dwColumns;
        m_dwNamedPaperOptions = dwOptions;
    }
    catch (const std::exception&)
    {
    }
}

void UserPreferenceVerticalFeature::WriteBackNameOverrides()
{
    if (!m_fMayWrite || m_poFeatures == nullptr)
        return;
    const User oUser;
    for (int i = 0; i < 3; ++i)
    {
        const NameOverride& o = kOverrides[i];
        if (!Supported(*m_poFeatures, Path(o.iPreference)))
            continue;
        // The try block stands inside the loop, so a failed write for one name does not stop the
        // others, and that row's held flag and text keep their old values.
        try
        {
            std::int32_t iFlag = 0;
            CVString sText;
            if (GetBoolean(*m_poFeatures, o.iPreference, false))
            {
                iFlag = GetBoolean(*m_poFeatures, o.iAsName, false) ? 1 : 2;
                // The text is read only for a name of the user's own. With flag 1 sText stays
                // empty and the empty string is stored, which replaces an earlier text.
                if (iFlag == 2 && Supported(*m_poFeatures, Path(o.iName)))
                    m_poFeatures->GetStringFeature(Path(o.iName))
                        ->GetValue(sText, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
                oUser.StoreUserDataLongInRegistry(kKey, o.pszFlag, false, iFlag, true);
                oUser.StoreUserDataStringInRegistry(kKey, o.pszText, false, sText, true);
            }
            else
            {
                // Turning the preference off stores flag 0 and deletes the text, so a later read
                // gives an empty string and not the old name.
                oUser.StoreUserDataLongInRegistry(kKey, o.pszFlag, false, 0, true);
                oUser.DeleteUserDataInRegistry(kKey, o.pszText, true);
            }
            m_aiNameFlags[i] = iFlag;
            m_asNameTexts[i] = sText;
        }
        catch (const std::exception&)
        {
        }
    }
}

// Takes two kinds of notification. OK and Apply write the settings back to the registry and the
// passcode store; a bundle of feature changes updates the family, fills in passcodes and holds the
// name overrides. Other events and types are ignored.
void UserPreferenceVerticalFeature::ProcessNotification(const INotification& oNotification,
                                                        std::uint32_t)
{
    if (const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification))
    {
        const EventEnum e = poEvent->GetEventId().GetEventEnum();
        if ((e != EVENT_DRIVER_UI_MAIN_OK && e != EVENT_DRIVER_UI_MAIN_APPLY) ||
            m_poFeatures == nullptr)
            return;
        StoreWhenChanged(kUnits, m_dwUnit, u"Unit");
        StoreWhenChanged(kMediaSizeUnits, m_dwPaperUnit, u"PaperUnit");
        StoreWhenChanged(kPsPassThrough, m_dwPsPassThrough, u"PSPassThrough");
        StoreWhenChanged(kPclPassThrough, m_dwPclPassThrough, u"PCLPassThrough");
        StoreWhenChanged(kRefreshRate, m_dwRefreshRate, u"RefreshRate");
        WriteBackNamedPaper();
        if (m_fPendrix)
            WriteBackNameOverrides();
        StoreTypedPasscodes();
        return;
    }
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle == nullptr || m_poFeatures == nullptr)
        return;
    NotificationBundleIterator oIterator = poBundle->GetIterator();
    while (oIterator.MoreNotifications())
    {
        const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&oIterator.GetNext());
        if (poChange == nullptr ||
            poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT)
            continue;
        const std::int32_t iFeature =
            poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum();
        const PasscodeRules oRules{m_poFeatures, nullptr, m_hPrinter};
        if (iFeature == kControllerFamily)
        {
            // When the family turns out to be the same, the rest of the loop body is skipped. A
            // new one changes m_iFamily, which the passcode lookups pass to the store, together
            // with m_fPendrix, which must agree with it.
            const ValueId oNow =
                m_poFeatures->GetOptionFeature(Path(kControllerFamily))->GetValue();
            if (oNow.GetValueEnum() == m_iFamily)
                continue;
            m_iFamily = oNow.GetValueEnum();
            m_fPendrix = m_iFamily == kPendrix;
        }
        else if (iFeature == PasscodeJobType::kJobPassword && !m_fSecurePrintFilled)
        {
            // The latch is set before the fill because SetValue changes the very feature that is
            // being observed; set afterwards, a nested notification could start the fill again.
            // Later changes to the feature are left alone.
            m_fSecurePrintFilled = true;
            m_sSecurePrintPasscode = Store(oRules).GetJobPasscode(m_iFamily);
            FillJobPassword(*m_poFeatures, m_sSecurePrintPasscode, true);
        }
        else if ((iFeature == kSaveInfo || iFeature == PasscodeJobType::kSavePassword) &&
                 !m_fSavedJobFilled)
        {
            m_fSavedJobFilled = true;
            m_sSavedJobPasscode = Store(oRules).GetSavedJobPasscode(m_iFamily);
            FillSavePassword(*m_poFeatures, m_sSavedJobPasscode);
        }
        if (!m_fPendrix)
            continue;
        for (int i = 0; i < 3; ++i)
        {
            const NameOverride& o = kOverrides[i];
            // A change to the preference itself is recorded as the new state; a change to the name
            // is answered by putting the override back. The else keeps the two from acting on one
            // notification.
            if (iFeature == o.iPreference)
                m_abEffectivePreferences[i] = GetBoolean(*m_poFeatures, o.iPreference, false);
            else if (iFeature == o.iName && m_abEffectivePreferences[i] != 0)
            {
                // While the preference is on, the stored override holds.
                SetString(*m_poFeatures, o.iName, m_asNameTexts[i]);
                SetBoolean(*m_poFeatures, o.iAsName, m_aiNameFlags[i] != 2);
                SetBoolean(*m_poFeatures, o.iPreference, true);
            }
        }
    }
}

void UserPreferenceVerticalFeature::StoreTypedPasscodes()
{
    // The DEVMODE that the property sheets and the settings return carries
    // no passcode: one typed there (or a program's secure-print PIN) is kept
    // in the passcode store, enciphered, and reaches a job from there at
    // print time.
    if (!m_fMayWrite || m_poFeatures == nullptr)
        return;
    const PasscodeRules oRules{m_poFeatures, nullptr, m_hPrinter};
    // Two rows share m_sSecurePrintPasscode and the same job type. The rows are handled in order,
    // so when both features hold new valid passcodes in one call, the PIN from kPasswordOverride
    // is stored last and remains.
    const struct
    {
        FeatureIdWithContext oPath;
        bool fText;  ///< a string feature; the others hold ANSI bytes
        std::int32_t iJobType;
        CVString* psHeld;
    } aoTyped[] = {
        {Path(PasscodeJobType::kJobPassword), false, PasscodeJobType::kJobPassword,
         &m_sSecurePrintPasscode},
        {Path(kPasswordOverride), true, PasscodeJobType::kJobPassword, &m_sSecurePrintPasscode},
        {SavePasswordPath(), false, PasscodeJobType::kSavePassword, &m_sSavedJobPasscode},
    };
    for (const auto& oTyped : aoTyped)
    {
        if (!Supported(*m_poFeatures, oTyped.oPath))
            continue;
        CVString sTyped;
        if (oTyped.fText)
            m_poFeatures->GetStringFeature(oTyped.oPath)
                ->GetValue(sTyped, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        else
        {
            ByteBuffer oBytes;
            m_poFeatures->GetBytesFeature(oTyped.oPath)
                ->GetValue(oBytes, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
            // The bytes are converted to text so that both kinds of feature compare with the held
            // passcode; the byte copy is wiped at once because it holds the passcode in clear.
            sTyped = oBytes.getAsStringValueFromAnsiBuffer();
            WipeBytes(oBytes);
        }
        // The passcode the model was filled with, or one the rules refuse,
        // is not stored again.
        if (!sTyped.IsEmpty() && sTyped != *oTyped.psHeld &&
            oRules.IsPasscodeValid(oTyped.iJobType, sTyped))
        {
            try
            {
                Store(oRules).StorePasscode(CVString(), DataEncrypter::EncryptString(sTyped), 0,
                                            oTyped.iJobType,
                                            oTyped.iJobType == PasscodeJobType::kJobPassword);
                // The held text is replaced only after StorePasscode returns, so a passcode that
                // could not be enciphered is tried again at the next OK or Apply.
                WipeText(*oTyped.psHeld);
                *oTyped.psHeld = sTyped;
            }
            catch (const VelkorException&)
            {
                // Not enciphered, not stored: a passcode is never kept in clear.
            }
        }
        WipeText(sTyped);
    }
}

// ---- the merge path --------------------------------------------------------------

bool UserPreferenceVerticalFeature::WriteUserPreferenceAttributes(AttributeBytesIndexedList& oList,
                                                                  IWorkflowLibraryObject*, HANDLE)
{
    // A DEVMODE of the merge path never carries a passcode.
    JobPasscodeAttributes::RemoveFrom(oList);
    // The removal above applies to all families; the name overrides below exist for one, so the
    // others return here without reading the registry.
    if (!m_fPendrix)
        return false;
    ReadNameOverrides();
    // The result tells the caller that an as-name Boolean was replaced. A name text alone does not
    // set it.
    bool fWroteBoolean = false;
    for (int i = 0; i < 3; ++i)
    {
        const NameOverride& o = kOverrides[i];
        if (m_aiNameFlags[i] == 0)
            continue;
        const AttributeBytesFeatureId oName(o.iName);
        // Only attributes already in the list are overwritten. A job without the name feature does
        // not gain one from the preferences.
        if (oList.GetAttributeBytesPtr(oName) != nullptr)
            oList.SetAttributeBytes(oName, AttributeBytesStringValue(m_asNameTexts[i], true));
        const AttributeBytesFeatureId oAsName(o.iAsName);
        if (oList.GetAttributeBytesPtr(oAsName) != nullptr)
        {
            AttributeBytesBooleanValue oValue;
            oValue.SetValue(m_aiNameFlags[i] == 1);
            oList.SetAttributeBytes(oAsName, oValue);
            fWroteBoolean = true;
        }
    }
    return fWroteBoolean;
}

// ---- the print-time path ---------------------------------------------------------

bool UserPreferenceVerticalFeature::WriteJobPasscodeAttributes(AttributeBytesIndexedList& oList,
                                                               const PasscodeRules& oRules,
                                                               bool fSecurePrint)
{
    const std::int32_t iJobType = oList.GetOptionValue(AttributeBytesFeatureId(kJobType));
    if (fSecurePrint)
    {
        // Secure print is decided by the caller's flag, not by the job type in the list. An empty
        // passcode returns false before the list is touched.
        m_sSecurePrintPasscode = Store(oRules).GetJobPasscode(m_iFamily);
        if (m_sSecurePrintPasscode.IsEmpty())
            return false;
        // The merge removed the feature from the job's settings: it is added.
        oList.SetAttributeBytes(
            AttributeBytesFeatureId(PasscodeJobType::kJobPassword),
            AttributeBytesDataBlobValue(AnsiBytes(m_sSecurePrintPasscode), true));
        oList.SetAttributeBytes(AttributeBytesFeatureId(kJobPasswordBackup),
                                AttributeBytesStringValue(m_sSecurePrintPasscode, true));
        return true;
    }
    if (iJobType != kSaveJob && iJobType != kPersonalSavedPrintJob && iJobType != kSavedPrintJob)
        return false;
    m_sSavedJobPasscode = Store(oRules).GetSavedJobPasscode(m_iFamily);
    AttributeBytesIndexedList oDisposition;
    AttributeBytesIndexedList oSaveInfo;
    AttributeBytesIndexedList oItem;
    // The password lies inside item 0 of the save info, which lies inside the save disposition.
    // The levels are read into separate lists, and if one is missing nothing has been changed yet,
    // so the function can return false with oList intact.
    if (m_sSavedJobPasscode.IsEmpty() ||
        !oList.GetCollection(AttributeBytesFeatureId(kSaveDisposition), oDisposition) ||
        !oDisposition.GetCollection(AttributeBytesFeatureId(kSaveInfo), oSaveInfo) ||
        !oSaveInfo.GetCollectionByIndex(0, oItem))
        return false;
    const AttributeBytesFeatureId oSavePassword(PasscodeJobType::kSavePassword);
    oItem.SetAttributeBytes(oSavePassword,
                            AttributeBytesDataBlobValue(AnsiBytes(m_sSavedJobPasscode), true));
    // Each level goes back into the one above it, keeping its list kind.
    const auto Rewrap = [](AttributeBytesIndexedList& oOuter, const AttributeBytesId& oId,
                           const AttributeBytesIndexedList& oInner)
    {
        const AttributeBytes* po = oOuter.GetAttributeBytesPtr(oId);
        // Declaring the value with auto and no reference makes a copy that may be changed;
        // SetValue then swaps its contents and leaves the rest as read.
        auto oValue = static_cast<const AttributeBytesListValue&>(po->GetAttributeBytesValue());
        AttributeBytesRawList oRaw;
        oRaw.ImportFromIndexedList(oInner);
        oValue.SetValue(oRaw);
        oOuter.SetAttributeBytes(oId, oValue);
    };
    // The order runs from the inside out: putting oDisposition into oList before oSaveInfo has
    // gone into it would store the old item without the password.
    Rewrap(oSaveInfo, AttributeBytesListOfValuesItemId(0), oItem);
    Rewrap(oDisposition, AttributeBytesFeatureId(kSaveInfo), oSaveInfo);
    Rewrap(oList, AttributeBytesFeatureId(kSaveDisposition), oDisposition);
    return true;
}

// Unpacks the persisted attributes of the DEVMODE, adds the passcode through a temporary feature
// object for the given family, and packs them again. The result is false when there is no passcode
// to write, when the new state is too large or when a step fails.
bool UserPreferenceVerticalFeature::WriteJobPasscodesToJobDevmode(VDevmode& oJobDevmode,
                                                                  std::int32_t iControllerFamily,
                                                                  const PasscodeRules& oRules,
                                                                  bool fSecurePrint)
{
    try
    {
        // A DEVMODE whose private block carries no document properties yet
        // gets them with the passcodes alone.
        AttributeBytesNameSpaces oNameSpaces;
        // Without persisted attributes the raw list stays empty. A secure-print passcode can still
        // be added to it, while a saved job ends with false because an empty list has no save
        // disposition to hold one.
        AttributeBytesRawList oRaw;
        if (const ByteBuffer* poState =
                oJobDevmode.GetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes))
        {
            const PersistentAttributes oOld(*poState, false, nullptr);
            oOld.GetAttributeBytesListForNameSpace(
                PersistentAttributes::GetDataModelDocPropNameSpaceId(), oRaw);
            // The other namespaces are taken over, so that setting the document property namespace
            // below does not drop them.
            oNameSpaces = oOld.GetAttributeBytesNameSpaces();
        }
        AttributeBytesIndexedList oList;
        oList.ImportFromRawList(oRaw);
        // The temporary object wipes its clear passcodes in the destructor, on the early returns
        // and on exceptions as well.
        UserPreferenceVerticalFeature oPreferences(iControllerFamily);
        if (!oPreferences.WriteJobPasscodeAttributes(oList, oRules, fSecurePrint))
            return false;
        oRaw.ImportFromIndexedList(oList);
        oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oRaw);
        const PersistentAttributes oNew(oNameSpaces);
        // The size is checked before anything is written: a state above the private block's limit
        // leaves the DEVMODE as it was.
        if (oNew.GetPersistentAttributesStateSize() > PrivateDevmodeBlock::kMaxPersistentState)
            return false;
        oJobDevmode.SetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes,
                                      oNew.GetPersistentAttributesState());
        // The attributes set above still have to be encoded into the DEVMODE's property bag; the
        // outcome of that step is the result of the whole call.
        return oJobDevmode.EncodePropertyBag();
    }
    catch (const VelkorException&)
    {
        return false;
    }
}

// ---- passcode access -------------------------------------------------------------

CVString UserPreferenceVerticalFeature::GetSavedPasscode(const PasscodeRules& oRules, bool fReload)
{
    // Dropping the store makes Store() build a new one, which picks up a passcode saved meanwhile
    // through another object. Without fReload an existing store answers.
    if (fReload)
        m_poStore.reset();
    m_sSecurePrintPasscode = Store(oRules).GetJobPasscode(m_iFamily);
    return m_sSecurePrintPasscode;
}

std::uint64_t UserPreferenceVerticalFeature::GetPasscodeTime(const PasscodeRules& oRules)
{
    return Store(oRules).GetPasscodeTime();
}

// The passcode is kept as a secure-print passcode and is not checked against the rules here,
// unlike in StoreTypedPasscodes. An empty text returns without change, so saving an empty passcode
// does not delete a stored one.
void UserPreferenceVerticalFeature::SavePasscode(const CVString& sPasscode,
                                                 const PasscodeRules& oRules)
{
    PasscodeStore& oStore = Store(oRules);
    if (sPasscode.IsEmpty())
        return;
    try
    {
        oStore.StorePasscode(CVString(), DataEncrypter::EncryptString(sPasscode), 0,
                             PasscodeJobType::kJobPassword, true);
    }
    catch (const VelkorException&)
    {
        // Not enciphered, not stored: the passcode is never kept in clear.
    }
}
