// The fax feature as a data source and observer: its registrations, the
// capabilities and defaults of the fax settings, change handling and the
// fax dialog's buttons.
#include "complugins/lanfax/lanfaxverticalfeature.h"

#include "complugins/lanfax/lanfaxpaths_internal.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/driverloadedcontext.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/presenter/ipresenter.h"
#include "renderingutilities/watermark/watermarkstore.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/datacache.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

using namespace DataModelIds;
using namespace lanfax;

namespace
{

constexpr int kTextRemoveQuestion = 2009;
constexpr int kTextRemoveCaption = 1024;
constexpr int kTextFailure1 = 1210;
constexpr int kTextFailure2 = 4178;

constexpr UINT kYesNoWarning = 0x34;
constexpr UINT kError = 0x10;
constexpr UINT kRightToLeft = 0x100000;
constexpr int kIdYes = 6;

CVString Text(int iId)
{
    return TextResourceLoader::LoadStringW(static_cast<std::uint64_t>(iId));
}

/// Whether `sId` is one of the comma-separated product ids of `sList`.
bool IsListed(const CVString& sList, const CVString& sId)
{
    if (sId.IsEmpty())
        return false;
    const std::u16string s(sList.GetView());
    std::size_t iStart = 0;
    while (iStart <= s.size())
    {
        std::size_t iEnd = s.find(u',', iStart);
        if (iEnd == std::u16string::npos)
            iEnd = s.size();
        CVString sItem(s.substr(iStart, iEnd - iStart).c_str());
        sItem.TrimLeft();
        sItem.TrimRight();
        if (sItem.CompareNoCase(sId) == 0)
            return true;
        iStart = iEnd + 1;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The object

LanFaxVerticalFeature::LanFaxVerticalFeature()
    : m_asPreferenceNames{u"AddDupRecPrompt",          u"RemoveRecPrompt",
                          u"PersistRecipients",        u"PersistCoversheetNotes",
                          u"PersistConfirmationEmail", u"FirstTime",
                          u"SharedPhonebook",          u"DefaultPhonebookOptions"},
      m_oCurrentJobType(V(kValueUnspecified)),
      m_fCanWriteUserRegistry(OperatingSystem::IsOkToWriteToHkcu())
{
}

LanFaxVerticalFeature::~LanFaxVerticalFeature() = default;

LanFaxProductFacts LanFaxVerticalFeature::ReadProductFacts(ProductData& oProduct)
{
    LanFaxProductFacts oFacts;
    oFacts.iControllerFamily = oProduct.GetControllerFamily();
    oFacts.sProductId = oProduct.GetPrinterProductUniqueId();
    CVString sColor;
    oFacts.fColor = oProduct.GetInfo(ProductData::InfoColorCapable, sColor) && sColor == u"Color";
    oFacts.fDeviceAddressBook = oProduct.SupportsDeviceAddressBook();
    CVString sVersion;
    if (oProduct.GetInfo(ProductData::InfoVcptSupport, sVersion))
    {
        sVersion.TrimLeft();
        sVersion.TrimRight();
        oFacts.fCapabilityVersion = !sVersion.IsEmpty();
        oFacts.dCapabilityVersion = std::strtod(sVersion.ToUtf8().c_str(), nullptr);
    }
    oFacts.fListA = IsListed(oProduct.GetInfo(CVString(u"LANFAXLISTA")), oFacts.sProductId);
    oFacts.fListB = IsListed(oProduct.GetInfo(CVString(u"LANFAXLISTB")), oFacts.sProductId);
    return oFacts;
}

void LanFaxVerticalFeature::InitializeForPrinter(HANDLE hPrinter, ProductData* poProduct,
                                                 bool fLayoutConstraints, bool fPrintTime)
{
    if (poProduct != nullptr)
        m_oFacts = ReadProductFacts(*poProduct);
    m_hPrinter = hPrinter;
    m_fLayoutConstraints = fLayoutConstraints;
    m_fPrintTime = fPrintTime;
    if (Printer::IsValidHandle(hPrinter))
    {
        Printer oPrinter;
        oPrinter.GetPrinterName(hPrinter, m_sPrinterName);
        oPrinter.GetPrinterPort(hPrinter, m_sPrinterPort);
        oPrinter.GetPrintDriverName(hPrinter, m_sDriverName);
        m_ullDriverCapability = PrintDriver().GetDriverCapability(hPrinter, 526272);
    }
    BuildFaxDataFilePath(m_sPrinterName);
}

CVString LanFaxVerticalFeature::GetFaxWatermarkIniPath()
{
    if (m_sFaxWatermarkIniPath.IsEmpty())
    {
        try
        {
            m_sFaxWatermarkIniPath =
                CVString::Format(u"%s\\Velkor\\VlkFaxWmV5.ini",
                                 User(u"PrinterDriver").GetUserApplicationDirectory().GetString());
        }
        catch (const ExceptionUserFailure&)
        {
            m_sFaxWatermarkIniPath.Empty();
        }
    }
    return m_sFaxWatermarkIniPath;
}

CVString LanFaxVerticalFeature::GetDefaultPhonebookPath()
{
    return CVString::Format(u"%s\\%s", User(u"PrinterDriver").GetPersonalFolder().GetString(),
                            u"default.vpb2");
}

ICapabilitiesIntegrator* LanFaxVerticalFeature::Capabilities() const
{
    return m_poIntegrator != nullptr ? &m_poIntegrator->GetCapabilitiesIntegrator() : nullptr;
}

bool LanFaxVerticalFeature::IsSupported(const FeatureIdWithContext& oPath) const
{
    return m_poFeatureServices != nullptr && m_poFeatureServices->IsFeatureSupported(oPath, true);
}

// ---------------------------------------------------------------------------
// File types

FileTypeRegistration::FileTypeRegistration(const CVString& sExtension_,
                                           const CVString& sProgramCommand_,
                                           const CVString& sExtensionCommand_,
                                           const CVString& sProgramClass_, const CVString& sIcon_)
    : sExtension(sExtension_),
      sProgramCommand(sProgramCommand_),
      sProgramClass(sProgramClass_),
      sIcon(sIcon_),
      sExtensionCommand(sExtensionCommand_)
{
}

bool FileTypeRegistration::RegisterExtension() const
{
    if (sExtension.IsEmpty())
        return true;
    try
    {
        RegistryKey oRoot(HKEY_CLASSES_ROOT, false);
        const CVString sKey = CVString(u".") + sExtension;
        if (!sProgramClass.IsEmpty())
        {
            RegistryKey oKey = RegistryKey::CreateRegistryKey(oRoot, sKey, 0x20006, false);
            oKey.SetStringValue(CVString(), sProgramClass);
        }
        if (!sExtensionCommand.IsEmpty())
        {
            const CVString sCommandKey = sKey + u"\\shell\\open\\command";
            RegistryKey oExisting(nullptr, false);
            if (!RegistryKey::OpenRegistryKey(oExisting, oRoot, sCommandKey, 131097))
            {
                RegistryKey oKey =
                    RegistryKey::CreateRegistryKey(oRoot, sCommandKey, 0x20006, false);
                oKey.SetStringValue(CVString(), sExtensionCommand);
            }
        }
        return true;
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
}

bool FileTypeRegistration::RegisterProgramClass() const
{
    if (sProgramClass.IsEmpty())
        return true;
    try
    {
        RegistryKey oRoot(HKEY_CLASSES_ROOT, false);
        RegistryKey oClass = RegistryKey::CreateRegistryKey(oRoot, sProgramClass, 0x20006, false);
        oClass.SetStringValue(CVString(), CVString());
        const auto SetOnce = [&](const char16_t* pszSub, const CVString& sValue)
        {
            const CVString sKey = sProgramClass + pszSub;
            RegistryKey oExisting(nullptr, false);
            if (RegistryKey::OpenRegistryKey(oExisting, oRoot, sKey, 131097))
                return;
            RegistryKey oKey = RegistryKey::CreateRegistryKey(oRoot, sKey, 0x20006, false);
            oKey.SetStringValue(CVString(), sValue);
        };
        SetOnce(u"\\DefaultIcon", sIcon);
        SetOnce(u"\\shell\\open\\command", sProgramCommand);
        return true;
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
}

// ---------------------------------------------------------------------------
// The data source

void LanFaxVerticalFeature::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_fFaxJobType = false;
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                 P({kFeatJobType}), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void LanFaxVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    const FeatureIdWithContext oJob;
    oCaps.AddListOfFeaturesSupportedCapability(
        oJob,
        Features({kFeatDefaultPhonebookOptions, kFeatPersonalPhonebook, kFeatSharedPhonebook}),
        true);
    if (!m_oFacts.fListA)
        oCaps.AddListOfFeaturesSupportedCapability(oJob, Features({kFeatLdapStatus}), true);
    oCaps.AddListOfFeaturesSupportedCapability(oJob, Features({kFeatPhonebookToEdit}), true);
    oCaps.AddOptionsCapability(P({kFeatPhonebookToEdit}), Values({10434, 10435, 10436}), false);
    // A job type offered before this source was integrated.
    std::vector<ValueId> voJobTypes;
    if (!m_fFaxJobType && oCaps.GetOptions(P({kFeatJobType}), voJobTypes))
        for (const ValueId& o : voJobTypes)
            if (o.GetValueEnum() == V(kValueFax))
            {
                m_fFaxJobType = true;
                SetUpFaxCapabilities();
                break;
            }
}

void LanFaxVerticalFeature::SetUpFaxCapabilities()
{
    ICapabilitiesIntegrator* poCaps = Capabilities();
    if (poCaps == nullptr)
        return;
    ICapabilitiesIntegrator& oCaps = *poCaps;
    // 1. The cover-sheet watermark's draw mode and type follow the watermark's.
    oCaps.LinkCapabilities(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetDrawMode}),
                           P({FEAT_VDRV_WATERMARK_DRAWMODE}));
    oCaps.LinkCapabilities(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetType}),
                           P({FEAT_VDRV_WATERMARK_TYPE}));
    // 2. Options.
    oCaps.AddOptionsCapability(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetMediaSize}),
                               Values({kValueLetter, kValueA4}), false);
    oCaps.AddOptionsCapability(P({kFeatFax, kFeatRecipientInfo}), Values({8360, 8361, 8362}),
                               false);
    oCaps.AddOptionsCapability(P({kFeatFax, kFeatSenderInfo}), Values({8370, 8371, 8372}), false);
    oCaps.AddOptionsCapability(P({kFeatFax, kFeatCoverSheet}), Values({8210, 8211}), false);
    oCaps.AddOptionsCapability(P({kFeatCoverSheetCol, kFeatCoverSheetDrawMode}),
                               Values({7170, 7171, 7172}), false);
    oCaps.AddOptionsCapability(P({kFeatCoverSheetCol, kFeatCoverSheetType}),
                               Values({7200, 7201, 7202}), false);
    oCaps.AddOptionsCapability(
        P({kFeatCoverSheetCol, kFeatCoverSheetMediaSize}),
        Values({6436, 6435, 6437, 6448, 6455, 6433, 6430, 6440, 6432, 6431, kValueUnspecified}),
        false);
    // 3. The cover-sheet watermark choices.
    BuildCoverSheetWatermarkList(false, true, 0);
    // 4. Supported features.
    const FeatureIdWithContext oJob;
    oCaps.AddListOfFeaturesSupportedCapability(
        oJob,
        Features({345, kFeatAddDuplicatePrompt, kFeatRemovePrompt, kFeatPersistRecipients,
                  kFeatPersistNotes, kFeatPersistEmail}),
        true);
    oCaps.AddListOfFeaturesSupportedCapability(
        oJob, Features({kFeatDisableOutputQuality, kFeatPhonebookOptions, kFeatPasscode}), true);
    oCaps.AddListOfFeaturesSupportedCapability(oJob, Features({2397, 2150, 2151}), true);
    oCaps.AddListOfFeaturesSupportedCapability(
        P({kFeatFax}),
        Features({kFeatFirstTime, kFeatRecipientInfo, kFeatSenderInfo, kFeatCoverSheet,
                  kFeatCoverSheetCol, 168}),
        true);
    oCaps.AddListOfFeaturesSupportedCapability(
        P({kFeatFax, kFeatCoverSheetCol}),
        Features({364, 366, 367, 368, 369, 370, kFeatCoverSheetWatermark, kFeatCoverSheetNotes,
                  kFeatCoverSheetMediaX, kFeatCoverSheetMediaY, kFeatCoverSheetDrawMode,
                  kFeatCoverSheetType, kFeatCoverSheetMediaSize}),
        true);
    oCaps.AddListOfFeaturesSupportedCapability(
        P({kFeatFax, kFeatRecipients}), Features({kFeatRecipientId, kFeatRecipientType}), true);
    oCaps.AddListOfFeaturesRequiredCapability(P({kFeatFax, kFeatCoverSheetCol}),
                                              Features({kFeatCoverSheetWatermark}), true);
    // 5. Phonebook, recipient type and directory status options.
    std::vector<ValueId> vo;
    const auto Add = [&vo](int iValue, bool fWanted)
    {
        if (fWanted)
            vo.emplace_back(V(iValue));
    };
    const bool fLdap = !m_oFacts.fListA;
    const bool fDevice = m_oFacts.fDeviceAddressBook;
    vo.clear();
    Add(10431, fLdap);
    Add(10432, true);
    Add(10433, true);
    Add(10643, fDevice);
    oCaps.AddOptionsCapability(P({kFeatDefaultPhonebookOptions}), vo, false);
    vo.clear();
    Add(10428, fLdap);
    Add(10429, true);
    Add(10430, true);
    Add(10644, fDevice);
    oCaps.AddOptionsCapability(P({kFeatPhonebookOptions}), vo, false);
    vo.clear();
    Add(10443, true);
    Add(10444, true);
    Add(10445, true);
    Add(10446, true);
    Add(10447, fLdap);
    Add(10645, fDevice);
    oCaps.AddOptionsCapability(P({kFeatFax, kFeatRecipients, kFeatRecipientType}), vo, false);
    if (fLdap)
        oCaps.AddOptionsCapability(P({kFeatLdapStatus}), Values({10440, 10441, 10442}), false);
    // 6. Constraints and defaults.
    AddCapabilityVersionConstraints();
    AddFamilyConstraints();
    SetFaxDefaults();
}

void LanFaxVerticalFeature::SetFaxDefaults()
{
    if (m_poIntegrator == nullptr)
        return;
    Settings& oDefaults = m_poIntegrator->GetAdvancedDefaultSettingsInterface().GetSettings(
        DEFAULT_SETTINGS_STANDARD);
    const auto Option = [&oDefaults](const FeatureIdWithContext& oPath, int iValue)
    { oDefaults.SetOptionValue(oPath, ValueId(V(iValue))); };
    const auto Bool = [&oDefaults](int iFeature, bool f)
    { oDefaults.SetBooleanValue(P({iFeature}), f); };

    oDefaults.SetStringValue(P({kFeatPasscode}), CVString());
    oDefaults.SetOptionValue(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetWatermark}),
                             m_oNoWatermark);
    Bool(kFeatDisableOutputQuality, false);
    Option(P({kFeatFax, kFeatCoverSheet}), 8210);
    Option(P({kFeatFax, kFeatRecipientInfo}), 8360);
    Option(P({kFeatFax, kFeatSenderInfo}), 8370);
    Bool(kFeatAddDuplicatePrompt, true);
    Bool(kFeatRemovePrompt, true);
    Bool(kFeatPersistRecipients, false);
    Bool(kFeatPersistNotes, false);
    Bool(kFeatPersistEmail, false);
    Option(P({kFeatDefaultPhonebookOptions}), 10432);
    Option(P({kFeatPhonebookOptions}), 10429);
    Option(P({kFeatPhonebookToEdit}), kValueUnspecified);

    // The personal phonebook the user chose for the printer, else the default one.
    CVString sPrinter = m_sPrinterName;
    ValueId oPrinterValue;
    if (oDefaults.GetOptionValue(P({kFeatPrinterName}), oPrinterValue) != 0 &&
        oPrinterValue.GetValueEnum() != V(kValueUnspecified) &&
        !oPrinterValue.GetDisplayString().IsEmpty())
        sPrinter = oPrinterValue.GetDisplayString();
    CVString sPersonal;
    try
    {
        if (!sPrinter.IsEmpty())
        {
            DataCache oCache(
                VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinter, m_hPrinter) +
                    u"\\FaxPreferences",
                static_cast<DWORD>(-1), true);
            sPersonal = oCache.GetCachedStringValue(u"VFaxPersonalPhonebook2", CVString(), nullptr);
        }
        if (sPersonal.IsEmpty())
            sPersonal = GetDefaultPhonebookPath();
    }
    catch (const VelkorException&)
    {
        sPersonal.Empty();
    }
    oDefaults.SetStringValue(P({kFeatPersonalPhonebook}), sPersonal);
    oDefaults.SetStringValue(P({kFeatSharedPhonebook}), CVString());

    // The default recipient.
    oDefaults.SetIntegerValue(RecipientPath(0, kFeatRecipientId), static_cast<std::uint32_t>(-1));
    for (int i : {379, 380, 381, 382, 383})
        oDefaults.SetStringValue(RecipientPath(0, i), CVString());
    oDefaults.SetOptionValue(RecipientPath(0, kFeatRecipientType),
                             ValueId(V(VAL_VDRV_PRIV_UI_LANFAX_RECIPIENT_PERSONAL_ENTRY)));

    // The cover sheet.
    const int iMedia = OperatingSystem().IsMetricCountry() ? kValueA4 : kValueLetter;
    Option(P({kFeatCoverSheetCol, kFeatCoverSheetMediaSize}), iMedia);
    Option(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetMediaSize}), iMedia);
    if (std::unique_ptr<ListOfFeaturesRef> poRoot = m_poIntegrator->GetDefaultSettings())
        UpdateCoverSheetMediaSize(*poRoot);
    for (int i : {366, 367, 368, 369, 370, kFeatCoverSheetNotes, 364})
        oDefaults.SetStringValue(P({kFeatFax, kFeatCoverSheetCol, i}), CVString());
    Option(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetDrawMode}), 7172);
    Option(P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetType}), 7200);

    // The directory settings.
    oDefaults.SetIntegerValue(P({kFeatLdap, FEAT_LDAP_PRIMARY_PORT}), 389);
    oDefaults.SetIntegerValue(P({kFeatLdap, FEAT_LDAP_BACKUP_PORT}), 389);
    oDefaults.SetStringValue(P({kFeatLdap, FEAT_LDAP_PRIMARY_HOST}), CVString());
    oDefaults.SetStringValue(P({kFeatLdap, FEAT_LDAP_BACKUP_HOST}), CVString());
    Option(P({kFeatLdap, FEAT_LDAP_SERVER_TYPE}), 8255);
    if (m_poIntegrator->GetCapabilitiesIntegrator().IsFeatureSupported(P({kFeatLdapStatus}), false,
                                                                       false))
        Option(P({kFeatLdap, kFeatLdapStatus}), kValueLdapDisabled);
    for (int i = 394; i <= 405; ++i)
        oDefaults.SetStringValue(P({kFeatLdap, i}), CVString());
}

void LanFaxVerticalFeature::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                   P({kFeatJobType}), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                   OBSERVER_PRIORITY_FEATURE_DEFAULT);
    if (!m_fFaxJobType)
        return;
    const SettingsInstanceId oCurrent(SETTINGS_CURRENT);
    const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
    const std::uint32_t u = OBSERVER_PRIORITY_FEATURE_SYNC;
    for (const FeatureIdWithContext& oPath :
         {P({kFeatJobType}), P({kFeatHelpPath}),
          P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetWatermark}),
          P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetMediaSize}), P({kFeatPersonalPhonebook}),
          P({kFeatSharedPhonebook}), P({kFeatDefaultPhonebookOptions}),
          P({kFeatAddDuplicatePrompt}), P({kFeatRemovePrompt}), P({kFeatPersistRecipients}),
          P({kFeatPersistNotes}), P({kFeatPersistEmail}), P({kFeatFax, kFeatFirstTime})})
        oInterfaces.RegisterObserver(*this, oCurrent, oPath, oChanged, u);
    oInterfaces.RegisterUpgradeObserver(*this, oCurrent, P({kFeatColorAdjustment}), u);
    oInterfaces.RegisterUpgradeObserver(*this, oCurrent, P({kFeatColorCorrection}), u);
}

void LanFaxVerticalFeature::UpdateCurrentSettings(FeatureServices& oServices)
{
    if (!m_fFaxJobType)
        return;
    m_poFeatureServices = &oServices;
    const auto SetBool = [&oServices](const FeatureIdWithContext& oPath, bool f)
    {
        if (oServices.IsFeatureSupported(oPath, true))
            oServices.GetBooleanFeature(oPath)->SetValue(f);
    };
    CVString sShared;
    GetSharedPhonebookPreference(sShared);
    if (oServices.IsFeatureSupported(P({kFeatSharedPhonebook}), true))
        oServices.GetStringFeature(P({kFeatSharedPhonebook}))->SetValue(sShared);
    int iOption = kValueUnspecified;
    GetDefaultPhonebookOptionsPreference(iOption);
    if (iOption != kValueUnspecified &&
        oServices.IsFeatureSupported(P({kFeatDefaultPhonebookOptions}), true))
        oServices.GetOptionFeature(P({kFeatDefaultPhonebookOptions}))
            ->SetValue(ValueId(V(iOption)), true, false);
    for (const auto& [iFeature, fDefault] :
         {std::pair{kFeatAddDuplicatePrompt, true}, std::pair{kFeatRemovePrompt, true},
          std::pair{kFeatPersistRecipients, false}, std::pair{kFeatPersistNotes, false},
          std::pair{kFeatPersistEmail, false}})
    {
        bool f = fDefault;
        GetFaxPreference(iFeature, f, fDefault);
        SetBool(P({iFeature}), f);
    }
    bool fFirst = true;
    GetFaxPreference(kFeatFirstTime, fFirst, true);
    SetBool(P({kFeatFax, kFeatFirstTime}), fFirst);
    UpdateLDAPSettings(kValueLdapDisabled);
    // 21105 with 21104: the directory status is turned off as it is turned on.
    for (int iEvent : {21156, 21120, 21007, 21011, 21009, 21002, 21003, 21150, 21151, 21023, 21104,
                       21105, 21152, 21153})
        oServices.RegisterObserver(*this, EventId(static_cast<EventEnum>(iEvent)),
                                   OBSERVER_PRIORITY_EVENT_DEFAULT);
    if (oServices.IsFeatureSupported(P({kFeatFax, kFeatPassword}), true))
        oServices.RegisterObserver(*this, EventId(static_cast<EventEnum>(21189)),
                                   OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void LanFaxVerticalFeature::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces&) {}

bool LanFaxVerticalFeature::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&)
{
    return false;
}

// ---------------------------------------------------------------------------
// The observer

void LanFaxVerticalFeature::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
    {
        NotificationBundleIterator oIterator = poBundle->GetIterator();
        while (oIterator.MoreNotifications())
        {
            const auto* poChange =
                dynamic_cast<const FeatureChangeNotification*>(&oIterator.GetNext());
            if (poChange == nullptr)
                continue;
            const SettingsEnum eInstance = poChange->GetSettingsInstanceId().GetSettingsEnum();
            const int iFeature =
                static_cast<int>(poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum());
            const FeatureChangeEnum eChange = poChange->GetFeatureChangeId().GetFeatureChangeEnum();
            if (eInstance == SETTINGS_CAPABILITIES)
            {
                if (iFeature != kFeatJobType || m_poIntegrator == nullptr)
                    continue;
                std::vector<ValueId> vo;
                Capabilities()->GetOptions(P({kFeatJobType}), vo);
                bool fFax = false;
                for (const ValueId& o : vo)
                    fFax = fFax || o.GetValueEnum() == V(kValueFax);
                const bool fWasFax = m_fFaxJobType;
                m_fFaxJobType = fFax;
                if (fFax && !fWasFax)
                    SetUpFaxCapabilities();
                continue;
            }
            if (eInstance != SETTINGS_CURRENT || m_poFeatureServices == nullptr)
                continue;
            if (eChange == FEAT_CHANGE_FEATURE_IMPORTED)
            {
                const auto Differs = [this](int i)
                {
                    if (!IsSupported(P({i})))
                        return false;
                    const auto po = m_poFeatureServices->GetOptionFeature(P({i}));
                    return po->GetValue().GetValueEnum() != po->GetDefaultValue().GetValueEnum();
                };
                m_fColorAdjustmentImported = m_fColorAdjustmentImported || Differs(673);
                m_fColorCorrectionImported = m_fColorCorrectionImported || Differs(143);
                continue;
            }
            if (eChange != FEAT_CHANGE_VALUE_CHANGED)
                continue;
            switch (iFeature)
            {
                case kFeatJobType:
                    OnJobTypeChanged(
                        m_poFeatureServices->GetOptionFeature(P({kFeatJobType}))->GetValue());
                    break;
                case kFeatFirstTime:
                    StoreFaxPreference(iFeature, 6, P({kFeatFax}));
                    break;
                case kFeatAddDuplicatePrompt:
                case kFeatRemovePrompt:
                case kFeatPersistRecipients:
                case kFeatPersistNotes:
                case kFeatPersistEmail:
                    StoreFaxPreference(iFeature, 6, FeatureIdWithContext());
                    break;
                case kFeatSharedPhonebook:
                    StoreFaxPreference(iFeature, 5, FeatureIdWithContext());
                    break;
                case kFeatDefaultPhonebookOptions:
                    StoreFaxPreference(iFeature, 2, FeatureIdWithContext());
                    break;
                case kFeatCoverSheetWatermark:
                    OnCoverSheetWatermarkChanged();
                    break;
                case kFeatCoverSheetMediaSize:
                    if (std::unique_ptr<ListOfFeaturesRef> poRoot =
                            m_poFeatureServices->GetFeatures())
                        UpdateCoverSheetMediaSize(*poRoot);
                    break;
                case kFeatHelpPath:
                    m_poFeatureServices->GetStringFeature(P({kFeatHelpPath}))
                        ->GetValue(m_sHelpPath, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
                    break;
                case kFeatPersonalPhonebook:
                    StorePersonalPhonebookPath();
                    break;
                default:
                    break;
            }
        }
        return;
    }
    const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification);
    if (poEvent == nullptr)
        return;
    if (const auto* poFeature = dynamic_cast<const EventWithFeatureNotification*>(poEvent))
    {
        if (static_cast<int>(poEvent->GetEventId().GetEventEnum()) == 21009 &&
            static_cast<int>(poFeature->GetFeatureEnum()) == kFeatCoverSheetWatermark)
            OnUiButton(5);
        return;
    }
    OnEvent(static_cast<int>(poEvent->GetEventId().GetEventEnum()), poEvent->GetParam());
}

void LanFaxVerticalFeature::OnEvent(int iEvent, void* pvParam)
{
    switch (iEvent)
    {
        case 21003:
        case 21151:
            OnUiButton(2);
            break;
        case 21150:
        case 21156:
            OnUiButton(0);
            break;
        case 21023:
            m_hOwner = static_cast<HWND>(pvParam);
            break;
        case 21104:
            UpdateLDAPSettings(kValueLdapEnabled);
            break;
        case 21105:
            UpdateLDAPSettings(kValueLdapDisabled);
            break;
        case 21120:
            DrawCoverSheetWatermarkPreview(static_cast<const LanFaxPreviewRequest*>(pvParam));
            break;
        case 21152:
        {
            const int iId = static_cast<int>(reinterpret_cast<std::intptr_t>(pvParam));
            if (iId < 1)
                break;
            SelectCoverSheetWatermark(BuildCoverSheetWatermarkList(true, true, iId));
            if (m_poFeatureServices != nullptr)
                m_poFeatureServices->ProcessEvent(
                    EventNotification(EventId(static_cast<EventEnum>(21007))));
            break;
        }
        case 21153:
        {
            const int iId = static_cast<int>(reinterpret_cast<std::intptr_t>(pvParam));
            if (iId < 1)
                break;
            const ValueId oChosen = GetSelectedCoverSheetWatermark();
            const ValueId oAgain =
                BuildCoverSheetWatermarkList(false, true, WatermarkIdOfChoice(oChosen));
            SelectCoverSheetWatermark(oAgain);
            if (m_poFeatureServices != nullptr)
                m_poFeatureServices->ProcessEvent(
                    EventNotification(EventId(static_cast<EventEnum>(21011))));
            break;
        }
        case 21189:
            SaveFaxPasscode();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// The buttons

void LanFaxVerticalFeature::OnUiButton(int iButton)
{
    try
    {
        try
        {
            if (iButton == 0)
            {
                if (m_oCurrentJobType.GetValueEnum() == V(kValueFax))
                    WriteFaxDataFile();
            }
            else if (iButton == 5)
                RemoveCoverSheetWatermark();
        }
        catch (const std::bad_alloc&)
        {
            throw std::exception();
        }
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(false, false, &o,
                                                 CVString(u"lanfaxverticalfeature"), __LINE__,
                                                 CVString(u"LanFaxVerticalFeature::OnUiButton"),
                                                 nullptr, m_hOwner, CVString(), CVString());
    }
    catch (...)
    {
        VelkorException::DisplayExceptionMessage(false, false, nullptr,
                                                 CVString(u"lanfaxverticalfeature"), __LINE__,
                                                 CVString(u"LanFaxVerticalFeature::OnUiButton"),
                                                 nullptr, m_hOwner, CVString(), CVString());
    }
}

int LanFaxVerticalFeature::DeleteFaxWatermarkEntry(const CVString& sPath, int iId)
{
    return vWmDelete(sPath.IsEmpty() ? nullptr : sPath.GetString(), iId);
}

void LanFaxVerticalFeature::RemoveCoverSheetWatermark()
{
    const UINT uiRtl = TextResourceLoader::IsRightToLeftLanguage() ? kRightToLeft : 0;
    platform::IPresenter& oPresenter = platform::IPresenter::Default();
    const CVString sQuestion = Text(kTextRemoveQuestion);
    if (oPresenter.ShowMessageBox(m_hOwner, std::u16string(sQuestion.GetView()),
                                  std::u16string(Text(kTextRemoveCaption).GetView()),
                                  kYesNoWarning | uiRtl) != kIdYes)
        return;
    const ValueId oChosen = GetSelectedCoverSheetWatermark();
    if (oChosen.GetValueEnum() == V(kValueUnspecified))
        return;
    const std::string sKeyword = oChosen.GetValueName().ToUtf8();
    const int iId = std::atoi(sKeyword.c_str());
    if (iId <= 0)
        return;
    if (DeleteFaxWatermarkEntry(GetFaxWatermarkIniPath(), iId) != 0)
    {
        BuildCoverSheetWatermarkList(false, true, 0);
        SelectCoverSheetWatermark(m_oNoWatermark);
        return;
    }
    const CVString sFailure = CVString::Format(u"%s\r%s", Text(kTextFailure1).GetString(),
                                               Text(kTextFailure2).GetString());
    oPresenter.ShowMessageBox(m_hOwner, std::u16string(sFailure.GetView()),
                              std::u16string(sQuestion.GetView()), kError | uiRtl);
}

// ---------------------------------------------------------------------------
// Job type changes

void LanFaxVerticalFeature::OnJobTypeChanged(const ValueId& oValue)
{
    std::vector<ValueId> voTypes;
    if (m_poFeatureServices == nullptr ||
        !m_poFeatureServices->GetCapabilitiesManagerRef().GetOptions(P({kFeatJobType}), voTypes))
        return;
    bool fOffersFax = false;
    for (const ValueId& o : voTypes)
        fOffersFax = fOffersFax || o.GetValueEnum() == V(kValueFax);
    if (!fOffersFax)
        return;
    m_oCurrentJobType = oValue;
    FeatureServices& oServices = *m_poFeatureServices;
    if (oValue.GetValueEnum() == V(kValueFax))
    {
        m_fLeftFaxJobType = true;
        if (ReadFaxDataFile(true, false))
        {
            if (IsSupported(P({kFeatFax})))
                oServices.GetFeature(P({kFeatFax}))->SetIsSpecified(true, true);
            ApplyFaxDataToSettings(oServices);
        }
        UpdateLDAPSettings(kValueLdapDisabled);
        if (IsSupported(P({kFeatFax, kFeatPassword})))
            LoadFaxPasscode();
        if (m_fPrintTime && !m_oFacts.fCapabilityVersion &&
            IsSupported(P({kFeatDisableOutputQuality})))
        {
            std::vector<Resolution> vo;
            oServices.GetCapabilitiesManagerRef().GetResolutions(P({FEAT_PRINTER_RESOLUTION}), vo);
            oServices.GetBooleanFeature(P({kFeatDisableOutputQuality}))->SetValue(!vo.empty());
        }
    }
    else
    {
        if (m_fLeftFaxJobType && m_oFacts.fColor)
        {
            if (IsSupported(P({kFeatColorMode})))
                oServices.GetFeature(P({kFeatColorMode}))->SetToDefaultValue();
            if (!m_fColorCorrectionImported && IsSupported(P({kFeatColorCorrection})))
                oServices.GetFeature(P({kFeatColorCorrection}))->SetToDefaultValue();
            if (!m_fColorAdjustmentImported && IsSupported(P({kFeatColorAdjustment})))
                oServices.GetFeature(P({kFeatColorAdjustment}))->SetToDefaultValue();
        }
        m_fLeftFaxJobType = false;
    }
    m_fColorAdjustmentImported = false;
    m_fColorCorrectionImported = false;
}
