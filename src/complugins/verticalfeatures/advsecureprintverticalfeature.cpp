// Advanced secure print: the settings added to the data model and the
// print-time hook that gives a secure-print job its passcode.
#include "complugins/verticalfeatures/advsecureprintverticalfeature.h"

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/userpreferences/passcodestore.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "complugins/velkorui/printtimedialogs.h"
#include "complugins/verticalfeatures/clientjobdataverticalfeature.h"
#include "complugins/verticalfeatures/printtimehelp.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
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
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/wipetext.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace
{

using namespace DataModelIds;

// Plain ints, since the same constant goes into a feature Path, a cast to tagFeatureEnum and an
// AttributeBytesFeatureId. The first is the feature whose support is watched; the other four are
// what is added to the data model because of it.
constexpr int kFeatJobPassword = FEAT_JOB_PASSWORD;
constexpr int kFeatAdvanced = FEAT_VDRV_DEVICE_ADVANCED_SECURE_PRINT;
constexpr int kFeatExpiration = FEAT_VDRV_DEVICE_SECURE_PRINT_PASSWORD_EXPIRATION;
constexpr int kFeatPrompt = FEAT_VDRV_DEVICE_SECURE_PRINT_PASSWORD_PROMPT;
constexpr int kFeatSecureOnly = FEAT_VDRV_DEVICE_SECURE_PRINT_ONLY;

// The ends of the expiry range that need a rule of their own. The values after 8801 stand for a
// length of time and are translated by ValidityPeriod, which gives 0 for these two, so the hook
// has to test for them by name.
constexpr std::int32_t kExpireNever = 8800;
constexpr std::int32_t kExpireEvery = 8801;
constexpr std::int32_t kPromptEvery = 8820;
constexpr std::int32_t kPromptOnExpiration = 8821;
constexpr std::int32_t kSecureOnlyEnabled = 8620;
constexpr std::int32_t kSecureOnlyDisabled = 8621;

/// The job item that marks a device context the driver made itself.
constexpr std::int32_t kDriverMadeContextItem = 11;

// One hour is 3600 s times 10,000,000 units of 100 ns, which makes 36,000,000,000. The type is 64
// bits wide because even one hour overflows 32 bits.
constexpr std::uint64_t kHour = 36000000000ULL;  // FILETIME units
constexpr std::uint64_t kDay = 24 * kHour;
// The distance from 1 January 1601, where FILETIME starts, to 1 January 1970, in units of 100 ns.
constexpr std::uint64_t kFileTimeOfUnixEpoch = 116444736000000000ULL;

using featurepath::Feature;
using featurepath::Path;

// Both ends are included: Values(8820, 8821) gives two entries and Values(8800, 8814) gives
// fifteen. The order is ascending, so a list that needs another order has to be written out.
std::vector<ValueId> Values(std::int32_t iFirst, std::int32_t iLast)
{
    std::vector<ValueId> vo;
    for (std::int32_t i = iFirst; i <= iLast; ++i)
        vo.emplace_back(static_cast<tagValueEnum>(i));
    return vo;
}

ValueId Value(std::int32_t i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

// Tells whether case can matter in a passcode made of these characters: "0123456789" gives false,
// and one letter is enough for true. An empty set gives false.
bool HasLetters(const CVString& sCharacters)
{
    const std::u16string_view s = sCharacters.GetView();
    return std::any_of(s.begin(), s.end(),
                       [](char16_t ch) { return std::iswalpha(static_cast<wint_t>(ch)) != 0; });
}

// Takes the clock's count as seconds since 1970 and turns it into FILETIME units, so that it can
// be compared with the save time from the passcode store plus ValidityPeriod.
std::uint64_t ProcessClockNow()
{
    return kFileTimeOfUnixEpoch +
           static_cast<std::uint64_t>(platform::IClock::Default().Now()) * 10000000ULL;
}

}  // namespace

// The steps between the values are uneven (8805 is 4 hours, 8806 already 8), hence a table instead
// of arithmetic. A result of 0 does not mean "valid for ever": added to the save time, it makes a
// passcode expire as soon as the clock moves past that time. The caller must therefore sort out
// 8800 before it uses the result.
std::uint64_t AdvSecurePrintVerticalFeature::ValidityPeriod(std::int32_t iExpiry)
{
    switch (iExpiry)
    {
        case 8802:
            return kHour;
        case 8803:
            return 2 * kHour;
        case 8804:
            return 3 * kHour;
        case 8805:
            return 4 * kHour;
        case 8806:
            return 8 * kHour;
        case 8807:
            return kDay;
        case 8808:
            return 5 * kDay;
        case 8809:
            return 7 * kDay;
        case 8810:
            return 14 * kDay;
        case 8811:
            return 21 * kDay;
        case 8812:
            return 30 * kDay;
        case 8813:
            return 60 * kDay;
        case 8814:
            return 90 * kDay;
        default:
            return 0;
    }
}

// The clock is set here so that the hook can call it when SetClock was not used; calling an empty
// std::function throws.
AdvSecurePrintVerticalFeature::AdvSecurePrintVerticalFeature() : m_fnClock(&ProcessClockNow) {}

AdvSecurePrintVerticalFeature::~AdvSecurePrintVerticalFeature() = default;

void AdvSecurePrintVerticalFeature::SetDialogModules(HINSTANCE hModule, HINSTANCE hLanguage)
{
    // The flag records that the modules were given, so a null handle passed here is used as it is
    // and does not bring back the defaults.
    m_hDialogModule = hModule;
    m_hLanguage = hLanguage;
    m_fDialogModulesSet = true;
}

// ---------------------------------------------------------------------------
// The data model

void AdvSecurePrintVerticalFeature::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.RegisterObserver(
        *this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path(kFeatJobPassword),
        FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void AdvSecurePrintVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Kept because the capabilities are not added here but later, from ProcessNotification, which
    // does nothing while this pointer is null.
    m_poIntegrator = &oInterfaces;
}

void AdvSecurePrintVerticalFeature::UpdateCurrentSettings(FeatureServices& oServices)
{
    // The hook needs the services later, for the passcode rules and the help reference. The
    // support test below matters because the feature exists only in models where the job password
    // was supported.
    m_poFeatureServices = &oServices;
    if (oServices.IsFeatureSupported(Path(kFeatAdvanced), true))
        oServices.GetBooleanFeature(Path(kFeatAdvanced))->SetValue(false);
}

void AdvSecurePrintVerticalFeature::ProcessNotification(const INotification& oNotification,
                                                        std::uint32_t)
{
    // Another kind of notification makes the cast give null and is ignored.
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle == nullptr || m_poIntegrator == nullptr)
        return;
    for (NotificationBundleIterator it = poBundle->GetIterator(); it.MoreNotifications();)
    {
        // GetNext is what moves the loop on, so it has to be called before any of the `continue`
        // conditions is tested.
        const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (poChange == nullptr ||
            poChange->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CAPABILITIES ||
            poChange->GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_SUPPORTED_CHANGED)
            continue;
        // The notification says that support changed, not in which direction, so the present state
        // is asked for before anything is added.
        if (m_poIntegrator->GetCapabilitiesIntegrator().IsFeatureSupported(Path(kFeatJobPassword),
                                                                           true, true))
            AddAdvancedSecurePrintCapabilities();
    }
}

void AdvSecurePrintVerticalFeature::AddAdvancedSecurePrintCapabilities()
{
    ICapabilitiesIntegrator& oCaps = m_poIntegrator->GetCapabilitiesIntegrator();
    FeatureIdList oFeatures;
    for (int i : {kFeatAdvanced, kFeatPrompt, kFeatExpiration, kFeatSecureOnly})
        oFeatures.AddFeature(static_cast<tagFeatureEnum>(i));
    const FeatureIdWithContext oJob;
    oCaps.AddListOfFeaturesSupportedCapability(oJob, oFeatures, true);
    oCaps.AddListOfFeaturesRequiredCapability(oJob, oFeatures, true);
    oCaps.AddOptionsCapability(Path(kFeatPrompt), Values(kPromptEvery, kPromptOnExpiration), false);
    oCaps.AddOptionsCapability(Path(kFeatExpiration), Values(kExpireNever, 8814), false);
    // Written out because the disabled value, 8621, comes before the enabled one, 8620, which
    // Values cannot produce.
    oCaps.AddOptionsCapability(Path(kFeatSecureOnly),
                               {Value(kSecureOnlyDisabled), Value(kSecureOnlyEnabled)}, false);
    Settings& oDefaults = m_poIntegrator->GetAdvancedDefaultSettingsInterface().GetSettings(
        DEFAULT_SETTINGS_STANDARD);
    // The expiry and prompt defaults equal the fallbacks that ProcessSecurePrintJob uses when the
    // device settings lack a value. Change them together, or the data model and the hook will
    // disagree.
    oDefaults.SetBooleanValue(Path(kFeatAdvanced), false);
    oDefaults.SetOptionValue(Path(kFeatExpiration), Value(kExpireNever));
    oDefaults.SetOptionValue(Path(kFeatPrompt), Value(kPromptOnExpiration));
    oDefaults.SetOptionValue(Path(kFeatSecureOnly), Value(kSecureOnlyDisabled));
}

// ---------------------------------------------------------------------------
// The print-time hook

bool AdvSecurePrintVerticalFeature::ProcessSecurePrintJob(HDC hdc, DWORD dwJobId, bool fMayPrompt)
{
    {
        // The block ends the life of the job data object before the rest of the hook runs. Only an
        // item that was read and is 0 lets the hook go on; a failed read or a mark of 1 or 2
        // returns true at once.
        VirtualizedPDevJobDataMgr oJobData(hdc, m_hPrinter);
        DWORD dwMark = 1;
        if (!oJobData.GetJobDataDword(kDriverMadeContextItem, dwMark) || dwMark != 0)
            return true;
    }

    Printer oPrinter(m_hPrinter);
    const DeviceSettingsManager oDeviceSettings(oPrinter);
    const std::int32_t iFamily = m_poProductData != nullptr
                                     ? m_poProductData->GetControllerFamily()
                                     : UserPreferenceVerticalFeature::kUnspecifiedFamily;
    // Done before TextResourceLoader::GetInstance is asked for the language module further down.
    TextResourceLoader::Initialize(m_hPrinter, false);
    // The driver's caches filled before the dialog reads from them.
    oPrinter.EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(m_hPrinter, CVString());
    const HINSTANCE hModule =
        m_fDialogModulesSet ? m_hDialogModule : platform::GetModuleHandle(u"qdui.dll");
    const HINSTANCE hLanguage =
        m_fDialogModulesSet ? m_hLanguage : TextResourceLoader::GetInstance();

    const PasscodeRules oRules{m_poFeatureServices, m_poLibrary, m_hPrinter};
    bool fFound = false;
    printtimedialogs::SecurePrintPasscodeRecord oRecord;
    oRecord.iMinimumLength = oRules.GetMinimumPasscodeLength(PasscodeJobType::kJobPassword, fFound);
    oRecord.iMaximumLength = oRules.GetMaximumPasscodeLength(PasscodeJobType::kJobPassword, fFound);
    oRecord.sAllowedCharacters =
        oRules.GetAllowedPasscodeCharacters(PasscodeJobType::kJobPassword, fFound);
    // Any character outside 0 to 9 counts, so a set of digits with one "#" allows non-numeric
    // input, while an empty set does not.
    oRecord.bNonNumericAllowed = std::any_of(oRecord.sAllowedCharacters.GetView().begin(),
                                             oRecord.sAllowedCharacters.GetView().end(),
                                             [](char16_t ch) { return ch < u'0' || ch > u'9'; });

    // Read from the printer's device settings and not from the data model, whose current value
    // UpdateCurrentSettings turns to false.
    const bool fAdvanced =
        oDeviceSettings.GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(kFeatAdvanced));
    UserPreferenceVerticalFeature oPreferences(iFamily);
    oPreferences.SetPrinter(m_hPrinter);
    CVString sSaved = oPreferences.GetSavedPasscode(oRules, true);
    oRecord.sUserName = oPreferences.GetUserName();

    const auto SendPasscode = [&](const CVString& sPasscode)
    {
        ClientJobDataVerticalFeature oClientData(m_hPrinter, hdc, dwJobId);
        oClientData.SetParameter(ClientJobParameter::kSecurePrintPasscode, sPasscode);
        oClientData.CommitAdditions();
    };
    // False stands both for a dialog that may not be shown and for one that was cancelled; the
    // callers stop the job in either case. The record's passcode field carries the proposal in and
    // the user's answer out.
    const auto Ask = [&](const CVString& sProposal) -> bool
    {
        if (!fMayPrompt)
            return false;
        oRecord.sPasscode = sProposal;
        m_sHelpReference = printtimehelp::HelpReference(m_poFeatureServices, m_hPrinter);
        return printtimedialogs::RunSecurePrintDialogThread(m_hPrinter, hModule, hLanguage,
                                                            m_sHelpReference, oRecord);
    };

    // With nothing remembered the user is asked whatever the advanced settings say. The typed
    // passcode is sent and saved before it is wiped, since both calls read it from the record.
    if (sSaved.IsEmpty())
    {
        if (!Ask(CVString()))
            return false;
        SendPasscode(oRecord.sPasscode);
        oPreferences.SavePasscode(oRecord.sPasscode, oRules);
        WipeText(oRecord.sPasscode);
        return true;
    }
    // A passcode is remembered but the advanced setting is off: the job goes on without a
    // question, and nothing is written to its data.
    if (!fAdvanced)
    {
        WipeText(sSaved);
        return true;
    }

    oRecord.bReprompt = true;
    const std::int32_t iExpiry = oDeviceSettings.GetOptionValueFromAttributeBytes(
        AttributeBytesFeatureId(kFeatExpiration), static_cast<tagValueEnum>(kExpireNever));
    const std::int32_t iPrompt = oDeviceSettings.GetOptionValueFromAttributeBytes(
        AttributeBytesFeatureId(kFeatPrompt), static_cast<tagValueEnum>(kPromptOnExpiration));
    const bool fPromptEvery = iPrompt == kPromptEvery;
    // An expired passcode is asked for again; one that never expires or is
    // still valid is proposed, and asked for only when every job prompts.
    const bool fExpired =
        iExpiry == kExpireEvery ||
        (iExpiry != kExpireNever &&
         m_fnClock() > oPreferences.GetPasscodeTime(oRules) + ValidityPeriod(iExpiry));
    // These starting values are the expired case: ask, with an empty proposal, so that the old
    // passcode cannot be confirmed with one press.
    bool fAsk = true;
    CVString sProposal;
    if (!fExpired)
    {
        fAsk = fPromptEvery;
        sProposal = sSaved;
    }

    // The passcode is sent but not saved again, so its validity runs from the last save and not
    // from the last use.
    if (!fAsk)
    {
        SendPasscode(sSaved);
        WipeText(sSaved);
        return true;
    }
    if (!Ask(sProposal))
    {
        WipeText(sSaved);
        WipeText(sProposal);
        return false;
    }
    SendPasscode(oRecord.sPasscode);
    // A passcode that differs from the proposal only in case is another
    // passcode wherever letters are allowed: it is saved, so that the next
    // job sends what the user typed.
    const bool fDiffers = HasLetters(oRecord.sAllowedCharacters)
                              ? !(oRecord.sPasscode == sProposal)
                              : oRecord.sPasscode.CompareNoCase(sProposal.GetString()) != 0;
    // After expiry the proposal is empty, so even the old passcode typed again differs from it and
    // is saved, which gives it a new save time. A proposal accepted unchanged is not saved, and
    // its period runs on.
    if (fDiffers)
        oPreferences.SavePasscode(oRecord.sPasscode, oRules);
    WipeText(oRecord.sPasscode);
    WipeText(sSaved);
    WipeText(sProposal);
    return true;
}
