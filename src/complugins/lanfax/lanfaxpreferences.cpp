// The user's fax preferences, phonebook paths, the printer's directory
// settings in the data model, the fax passcode and the printer events of the
// fax feature.
#include "complugins/lanfax/lanfaxpaths_internal.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/rangecapability.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/mediahandler.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "datamodel/settings/featureservices.h"
#include "environment/driverloadedcontext.h"
#include "environment/impersonationwrappers.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "lanfax/faxdatafile/faxdatafile.h"
#include "lanfax/ldapphonebook/ldapphonebook.h"
#include "lanfax/ldapphonebook/phonebookdb.h"
#include "utilities/debuggingandexceptions/logger.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/encryption/dataencrypter.h"
#include "utilities/registry/datacache.h"
#include "utilities/registry/registrykey.h"

#include <cmath>

using namespace DataModelIds;
using namespace lanfax;

namespace
{

constexpr const char16_t* kPersonalPhonebookValue = u"VFaxPersonalPhonebook2";
constexpr const char16_t* kPasscodeValue = u"VFaxPasscode";
constexpr const char16_t* kHelpPathKey = u"Software\\Velkor\\PhoneBookAppHelpPath";

/// The families whose directory settings are not copied into the data
/// model: they have no directory look-up.
constexpr int kFamiliesWithoutDirectory[] = {8430, 8432};

CVString PreferencesKeyOf(const CVString& sPrinter, HANDLE hPrinter)
{
    return FaxDataFile::PreferencesKey(sPrinter, hPrinter);
}

/// The value name under "FaxPreferences" of a preference feature; null for
/// any other feature.
const char16_t* PreferenceValueName(int iFeature)
{
    switch (iFeature)
    {
        case kFeatFirstTime:
            return u"FirstTime";
        case kFeatAddDuplicatePrompt:
            return u"AddDupRecPrompt";
        case kFeatRemovePrompt:
            return u"RemoveRecPrompt";
        case kFeatPersistRecipients:
            return FaxDataFile::kKeepRecipientsPreference;
        case kFeatPersistNotes:
            return FaxDataFile::kKeepNotePreference;
        case kFeatPersistEmail:
            return FaxDataFile::kKeepEmailPreference;
        case kFeatSharedPhonebook:
            return u"SharedPhonebook";
        case kFeatDefaultPhonebookOptions:
            return u"DefaultPhonebookOptions";
        default:
            return nullptr;
    }
}

}  // namespace

CVString LanFaxVerticalFeature::GetPreferencesKey() const
{
    return PreferencesKeyOf(m_sPrinterName, m_hPrinter);
}

// ---------------------------------------------------------------------------
// Preferences

void LanFaxVerticalFeature::StoreFaxPreference(int iFeature, int iKind,
                                               const FeatureIdWithContext& oParent)
{
    if (!m_fCanWriteUserRegistry || m_poFeatureServices == nullptr || m_sPrinterName.IsEmpty())
        return;
    const char16_t* pszName = PreferenceValueName(iFeature);
    if (pszName == nullptr)
        return;
    FeatureIdWithContext oPath = oParent;
    if (oParent.GetFeatureId().GetFeatureEnum() ==
        FeatureIdWithContext().GetFeatureId().GetFeatureEnum())
        oPath = P({iFeature});
    else
        oPath.PushFeature(FeatureId(F(iFeature)));
    if (!IsSupported(oPath))
        return;
    try
    {
        const User oUser(u"PrinterDriver");
        const CVString sKey = GetPreferencesKey();
        if (iKind == 6)
        {
            bool f = false;
            m_poFeatureServices->GetBooleanFeature(oPath)->GetValue(
                f, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
            FaxDataFile::StorePreference(m_sPrinterName, m_hPrinter, pszName, f);
        }
        else if (iKind == 5)
        {
            CVString s;
            m_poFeatureServices->GetStringFeature(oPath)->GetValue(
                s, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
            oUser.StoreUserDataStringInRegistry(sKey, pszName, false, s, true);
        }
        else if (iKind == 2)
        {
            const ValueId o = m_poFeatureServices->GetOptionFeature(oPath)->GetValue();
            oUser.StoreUserDataStringInRegistry(sKey, pszName, false, o.GetValueName(), true);
        }
    }
    catch (const VelkorException&)
    {
        // A preference that cannot be stored stays in the current settings only.
    }
}

bool LanFaxVerticalFeature::GetFaxPreference(int iFeature, bool& fOut, bool fDefault) const
{
    fOut = fDefault;
    // The phonebook choices are texts and have readers of their own.
    const char16_t* pszName = PreferenceValueName(iFeature);
    if (pszName == nullptr || iFeature == kFeatSharedPhonebook ||
        iFeature == kFeatDefaultPhonebookOptions)
        return false;
    if (m_sPrinterName.IsEmpty())
        return false;
    try
    {
        fOut = FaxDataFile::ReadPreference(m_sPrinterName, m_hPrinter, pszName, fDefault);
        return true;
    }
    catch (const VelkorException&)
    {
        fOut = fDefault;
        return false;
    }
}

void LanFaxVerticalFeature::GetSharedPhonebookPreference(CVString& sOut) const
{
    sOut.Empty();
    if (m_sPrinterName.IsEmpty())
        return;
    try
    {
        sOut = User(u"PrinterDriver")
                   .GetUserDataStringFromRegistry(GetPreferencesKey(), u"SharedPhonebook",
                                                  CVString(), true);
    }
    catch (const VelkorException&)
    {
        sOut.Empty();
    }
}

void LanFaxVerticalFeature::GetDefaultPhonebookOptionsPreference(int& iOut) const
{
    iOut = kValueUnspecified;
    if (m_sPrinterName.IsEmpty())
        return;
    CVString sName;
    try
    {
        sName = User(u"PrinterDriver")
                    .GetUserDataStringFromRegistry(GetPreferencesKey(), u"DefaultPhonebookOptions",
                                                   CVString(), true);
    }
    catch (const VelkorException&)
    {
        return;
    }
    if (sName.IsEmpty())
        return;
    std::vector<ValueId> vo;
    const FeatureIdWithContext oPath = P({kFeatDefaultPhonebookOptions});
    if (m_poIntegrator != nullptr)
        m_poIntegrator->GetCapabilitiesIntegrator().GetOptions(oPath, vo);
    else if (m_poFeatureServices != nullptr)
        m_poFeatureServices->GetCapabilitiesManagerRef().GetOptions(oPath, vo);
    // Only a value the printer offers is taken.
    for (const ValueId& o : vo)
        if (o.GetValueName() == sName)
            iOut = static_cast<int>(o.GetValueEnum());
}

void LanFaxVerticalFeature::StorePersonalPhonebookPath()
{
    if (m_poFeatureServices == nullptr || !IsSupported(P({kFeatPersonalPhonebook})))
        return;
    CVString sPath;
    m_poFeatureServices->GetStringFeature(P({kFeatPersonalPhonebook}))
        ->GetValue(sPath, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    CVString sPrinter = m_sPrinterName;
    if (IsSupported(P({kFeatPrinterName})))
    {
        const CVString sShown = m_poFeatureServices->GetOptionFeature(P({kFeatPrinterName}))
                                    ->GetValue()
                                    .GetDisplayString();
        if (!sShown.IsEmpty())
            sPrinter = sShown;
    }
    if (sPrinter.IsEmpty())
        return;
    try
    {
        DataCache oCache(PreferencesKeyOf(sPrinter, m_hPrinter), static_cast<DWORD>(-1), true);
        oCache.SetCachedValue(kPersonalPhonebookValue, sPath, false);
    }
    catch (const VelkorException&)
    {
    }
}

// ---------------------------------------------------------------------------
// Directory settings

void LanFaxVerticalFeature::UpdateLDAPSettings(int iStatus)
{
    for (int iFamily : kFamiliesWithoutDirectory)
        if (m_oFacts.iControllerFamily == iFamily)
            return;
    if (m_poFeatureServices == nullptr)
        return;
    FeatureServices& oServices = *m_poFeatureServices;
    try
    {
        if (IsSupported(P({kFeatLdapStatus})))
            oServices.GetOptionFeature(P({kFeatLdapStatus}))
                ->SetValue(ValueId(V(iStatus)), true, false);
        if (!IsSupported(P({kFeatLdap})))
            return;
        const LDAPPhonebook oBook(m_hPrinter, m_sPrinterName, m_sPrinterPort);
        const auto SetText = [&](int iFeature, const CVString& s)
        {
            if (IsSupported(P({kFeatLdap, iFeature})))
                oServices.GetStringFeature(P({kFeatLdap, iFeature}))->SetValue(s);
        };
        const auto SetInteger = [&](int iFeature, unsigned long ul)
        {
            if (IsSupported(P({kFeatLdap, iFeature})))
                oServices.GetIntegerFeature(P({kFeatLdap, iFeature}))
                    ->SetValue(static_cast<int>(ul));
        };
        SetText(388, oBook.GetHostDisplayName());
        SetInteger(389, oBook.GetHostPort());
        SetText(390, oBook.GetBackupHostDisplayName());
        SetInteger(391, oBook.GetBackupPort());
        if (IsSupported(P({kFeatLdap, FEAT_LDAP_SERVER_TYPE})))
            oServices.GetOptionFeature(P({kFeatLdap, FEAT_LDAP_SERVER_TYPE}))
                ->SetValue(ValueId(oBook.GetLDAPServerType()), true, false);
        SetText(394, oBook.GetSearchDirectoryRoot());
        SetText(395, oBook.GetLoginNameField());
        SetText(396, oBook.GetNameField());
        SetText(397, oBook.GetEmailAddressField());
        SetText(398, oBook.GetBusinessPhoneField());
        SetText(399, oBook.GetBusinessAddressField());
        SetText(400, oBook.GetOfficeField());
        SetText(401, oBook.GetCityField());
        SetText(402, oBook.GetStateField());
        SetText(403, oBook.GetZipCodeField());
        SetText(404, oBook.GetCountryField());
        SetText(405, oBook.GetInternetFaxField());
        if (IsSupported(P({FEAT_VDRV_DEVICE_CONNECTION})) &&
            IsSupported(P({FEAT_MAX_RECIPIENTS_COL_SUPPORTED})))
        {
            const tagValueEnum eConnection =
                oServices.GetOptionFeature(P({FEAT_VDRV_DEVICE_CONNECTION}))
                    ->GetValue()
                    .GetValueEnum();
            if ((eConnection == V(VAL_DEVICE_CONNECTION_CONNECTED) ||
                 eConnection == V(VAL_DEVICE_CONNECTION_CONNECTED_WITH_DATA)) &&
                oBook.GetFaxMemory() > 32)
            {
                const auto poMax =
                    oServices.GetIntegerFeature(P({FEAT_MAX_RECIPIENTS_COL_SUPPORTED}));
                if (const auto poRange = poMax->GetRangeCapabilities())
                {
                    int iLower = 0;
                    int iUpper = 0;
                    poRange->GetRangeValues(iLower, iUpper);
                    poMax->SetValue(iUpper);
                }
            }
        }
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(
            false, false, &o, CVString(u"lanfaxverticalfeature"), __LINE__,
            CVString(u"LanFaxVerticalFeature::UpdateLDAPSettings"), nullptr, m_hOwner, CVString(),
            CVString());
    }
}

// ---------------------------------------------------------------------------
// The cover-sheet media size

bool LanFaxVerticalFeature::GetCoverSheetMediaSize(const ValueId& oValue, int& iWidth,
                                                   int& iLength) const
{
    iWidth = 0;
    iLength = 0;
    if (oValue.GetValueEnum() == V(kValueUnspecified))
        return false;
    Dimension oWidth;
    Dimension oLength;
    bool fFound = false;
    if (m_poIntegrator != nullptr && m_poIntegrator->GetMediaHandler().CanGetPageSizes())
    {
        const PageSize oSize = m_poIntegrator->GetMediaHandler().GetPageSize(oValue);
        oWidth = oSize.GetWidth();
        oLength = oSize.GetLength();
        fFound = true;
    }
    else
    {
        // Without the application's page sizes the built-in catalogue answers.
        static PageSizeDictionary s_oBuiltIn(nullptr, false);
        if (s_oBuiltIn.Exists(oValue))
        {
            const PageSizeDictionaryEntry& oEntry = s_oBuiltIn.GetPageSizeEntryRef(oValue);
            oWidth = oEntry.GetWidth();
            oLength = oEntry.GetLength();
            fFound = true;
        }
    }
    if (!fFound)
        return false;
    iWidth = static_cast<int>(
        std::lround(oWidth.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS)));
    iLength = static_cast<int>(
        std::lround(oLength.GetDoubleValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS)));
    return true;
}

void LanFaxVerticalFeature::UpdateCoverSheetMediaSize(ListOfFeaturesRef& oRoot)
{
    const FeatureIdWithContext oPath = P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetMediaSize});
    const OptionFeatureRef oSize = oRoot.GetOptionFeature(oPath);
    ValueId oValue;
    if (oRoot.GetSettingsInstanceId().GetSettingsEnum() == SETTINGS_CURRENT)
        oSize.GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    else
        oSize.GetDefaultValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    int iWidth = 0;
    int iLength = 0;
    if (!GetCoverSheetMediaSize(oValue, iWidth, iLength))
        return;
    oRoot.GetIntegerFeature(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetMediaX}))
        .SetValue(iWidth);
    oRoot.GetIntegerFeature(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetMediaY}))
        .SetValue(iLength);
}

// ---------------------------------------------------------------------------
// The passcode

void LanFaxVerticalFeature::LoadFaxPasscode()
{
    if (m_poFeatureServices == nullptr || m_sPrinterName.IsEmpty())
        return;
    FeatureServices& oServices = *m_poFeatureServices;
    CVString sPasscode;
    try
    {
        DataCache oCache(GetPreferencesKey(), static_cast<DWORD>(-1), true);
        ByteBuffer oStored;
        oCache.GetCachedBytesValue(kPasscodeValue, oStored, nullptr);
        if (!oStored.empty())
            sPasscode = DataEncrypter::DecryptString(oStored);
    }
    catch (const VelkorException&)
    {
        // Another user's or a damaged passcode is no passcode.
        sPasscode.Empty();
    }
    const FeatureIdWithContext oPassword = P({kFeatFax, kFeatPassword});
    const FeatureIdWithContext oEncryption = P({kFeatFax, kFeatPasswordEncryption});
    if (IsSupported(oPassword))
    {
        const auto poPassword = oServices.GetBytesFeature(oPassword);
        if (!sPasscode.IsEmpty())
        {
            poPassword->SetValue(DataEncrypter::EncryptStringWithVelkorSimple1(sPasscode));
            poPassword->SetIsSpecified(true, true);
            if (IsSupported(oEncryption))
                oServices.GetOptionFeature(oEncryption)
                    ->SetValue(ValueId(V(VAL_VELKOR_SIMPLE_1)), true, true);
        }
        else
        {
            poPassword->SetValue(ByteBuffer());
            poPassword->SetIsSpecified(false, true);
            if (IsSupported(oEncryption))
                oServices.GetFeature(oEncryption)->SetIsSpecified(false, true);
        }
    }
    if (IsSupported(P({kFeatPasscode})))
        oServices.GetStringFeature(P({kFeatPasscode}))->SetValue(sPasscode);
}

void LanFaxVerticalFeature::SaveFaxPasscode()
{
    if (m_poFeatureServices == nullptr || m_sPrinterName.IsEmpty() ||
        !IsSupported(P({kFeatFax, kFeatPassword})))
        return;
    FeatureServices& oServices = *m_poFeatureServices;
    CVString sPasscode;
    if (IsSupported(P({kFeatPasscode})))
        oServices.GetStringFeature(P({kFeatPasscode}))
            ->GetValue(sPasscode, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    const auto poPassword = oServices.GetBytesFeature(P({kFeatFax, kFeatPassword}));
    const FeatureIdWithContext oEncryption = P({kFeatFax, kFeatPasswordEncryption});
    if (!sPasscode.IsEmpty())
    {
        poPassword->SetValue(DataEncrypter::EncryptStringWithVelkorSimple1(sPasscode));
        poPassword->SetIsSpecified(true, true);
        if (IsSupported(oEncryption))
            oServices.GetOptionFeature(oEncryption)
                ->SetValue(ValueId(V(VAL_VELKOR_SIMPLE_1)), true, true);
    }
    else
    {
        poPassword->SetValue(ByteBuffer());
        poPassword->SetIsSpecified(false, true);
        if (IsSupported(oEncryption))
            oServices.GetFeature(oEncryption)->SetIsSpecified(false, true);
    }
    ByteBuffer oEnciphered;
    try
    {
        if (!sPasscode.IsEmpty())
            oEnciphered = DataEncrypter::EncryptString(sPasscode);
    }
    catch (const VelkorException&)
    {
        oEnciphered.clear();
    }
    try
    {
        DataCache oCache(GetPreferencesKey(), static_cast<DWORD>(-1), true);
        if (oEnciphered.empty())
            oCache.DeleteCache(kPasscodeValue, false);
        else
            oCache.SetCachedValue(kPasscodeValue, oEnciphered);
    }
    catch (const VelkorException&)
    {
    }
}

// ---------------------------------------------------------------------------
// Printer events

CVString LanFaxVerticalFeature::GetPhonebookProgramPath() const
{
    CVString sProgram;
    try
    {
        if (Printer::IsValidHandle(m_hPrinter))
            sProgram =
                PrintDriver().GetDriverFiles(m_hPrinter, PrintDriver::FILE_BOOK_EDITOR, CVString());
    }
    catch (const VelkorException&)
    {
        sProgram.Empty();
    }
    // Only an absolute path that exists is registered as an open command: a
    // bare name would be resolved by search path when a document is opened.
    const bool fAbsolute = sProgram.GetLength() > 2 && sProgram[1] == u':' && sProgram[2] == u'\\';
    if (!fAbsolute || !OperatingSystem::FileExists(sProgram))
        return CVString();
    return sProgram;
}

void LanFaxVerticalFeature::OnPrinterEvent(int iEvent)
{
    if (iEvent == 2 || iEvent == 4 || iEvent == 10)
    {
        SaveOrDiscardFaxData();
        try
        {
            RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
            RegistryKey oKey(nullptr, false);
            if (RegistryKey::OpenRegistryKey(oKey, oMachine, kHelpPathKey, 0x20006))
                oMachine.DeleteKeyAndSubkeys(kHelpPathKey);
        }
        catch (const ExceptionRegistryRequest&)
        {
        }
        return;
    }
    if (iEvent != 3 && iEvent != 5 && iEvent != 10500 && iEvent != 10501)
        return;
    try
    {
        OperatingSystem::CreateDirectoryW(CVString::Format(
            u"%s\\Velkor", User(u"PrinterDriver").GetUserApplicationDirectory().GetString()));
        SaveOrDiscardFaxData();
        const CVString sProgram = GetPhonebookProgramPath();
        if (sProgram.IsEmpty())
        {
            if (Logger::IsLoggingEnabledW(CVString(u"LanFax")))
                Logger(CVString(u"LanFax.log"), CVString(u"LanFax"), false)
                    .LogMessage(CVString(u"The phonebook program is missing: its document types "
                                         u"are not registered"));
        }
        else
        {
            RevertToPrinterSelfWrapper oSelf;
            oSelf.RemoveImpersonationTokenOnlyIfInSpooler();
            const CVString sIcon = sProgram + u",0";
            const CVString sOpen = sProgram + u" -f \"%1\"";
            for (const auto& [pszClass, pszExtension] :
                 {std::pair{u"VelkorPhoneBook.Document", u"vpb"},
                  std::pair{u"VelkorPhoneBookV2.Document", u"vpb2"}})
            {
                const FileTypeRegistration oType(pszExtension, sOpen, sOpen, pszClass, sIcon);
                oType.RegisterProgramClass();
                oType.RegisterExtension();
            }
            oSelf.RestoreImpersonationToken();
        }
        PhonebookDB oBook;
        oBook.Initialize(m_hOwner, m_sPrinterName, false);
        const CVString sDefault = GetDefaultPhonebookPath();
        if (oBook.IsReady() && !OperatingSystem::FileExists(sDefault))
            oBook.CreatePhonebook(sDefault, true);
    }
    catch (const ExceptionUserFailure&)
    {
    }
    if (m_poFeatureServices == nullptr)
        return;
    m_poFeatureServices->ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(21052))));
    // The help path is always required: its setting is read as it stands.
    CVString sHelp;
    m_poFeatureServices->GetStringFeature(P({kFeatHelpPath}))
        ->GetValue(sHelp, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    sHelp.TrimLeft();
    sHelp.TrimRight();
    if (sHelp.IsEmpty())
        return;
    try
    {
        RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
        RegistryKey oKey = RegistryKey::CreateRegistryKey(oMachine, kHelpPathKey, 0x20006, false);
        oKey.SetStringValue(u"HelpPath", sHelp);
    }
    catch (const ExceptionRegistryRequest&)
    {
    }
}
