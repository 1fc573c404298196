// The start of a document: STARTDOC tags the job for the renderer, STARTDOCPOST
// names the job, writes its client job data and runs the print-time hooks of
// the vertical features in their fixed order; a hook that refuses the job has
// it deleted while the event still answers success. Also the hidden job
// names, the refusal rules and the launch of the job tracker.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/layout/layoutfeaturemanager.h"
#include "complugins/msdevmode/msdevmodebase.h"
#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "complugins/userpreferences/passcodestore.h"
#include "complugins/userpreferences/userpreferenceverticalfeature.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/documenteventfax_internal.h"
#include "complugins/velkorui/documentevents_internal.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/verticalfeatures/advsecureprintverticalfeature.h"
#include "complugins/verticalfeatures/cacverticalfeature.h"
#include "complugins/verticalfeatures/clientjobdataverticalfeature.h"
#include "complugins/verticalfeatures/jobaccountingverticalfeature.h"
#include "complugins/verticalfeatures/ldapprintverticalfeature.h"
#include "complugins/verticalfeatures/printwarningverticalfeature.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "environment/application.h"
#include "environment/devicesettingsmanager.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/printjob.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/core/eventcounters.h"
#include "platform/gdi/gdi.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/process/process.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/velkorutilities.h"
#include "utilities/utilitiesdll/wipetext.h"
#include "utilitiesstaticlib/dllmanagerthread.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace documentevents;

/// Private attributes of the job's DEVMODE.
constexpr WORD kAttrApplicationName = 2;
constexpr WORD kAttrUserName = 4;
constexpr WORD kAttrNoSavedSettings = 6;

/// Client job data parameters of the start of a document.
constexpr int kParamUserDomain = 31;
constexpr int kParamApplicationName = 33;
constexpr int kParamApplicationVersion = 34;
constexpr int kParamComputerName = 46;
constexpr int kParamJobDomain = 47;

/// Feature and value ids of the start of a document.
constexpr int kHideJobName = 822;
constexpr int kInstalledOptions = 926;
constexpr int kHoldForAuthentication = 943;
constexpr int kHoldUserId = 10221;
constexpr int kAccessAndVerification = 961;
constexpr int kSecurePrintOnly = 486;
constexpr int kSecurePrintOnlyEnabled = 8620;
constexpr int kJobType = 36;
constexpr int kJobTypeSecurePrint = 7891;
constexpr int kAdvancedSecurePrint = 645;
constexpr int kPasswordOverride = 960;
constexpr int kLdapPrint = 1029;
constexpr int kFamilyNone = 5001;

/// The device settings of the printer, read through a printer object of the
/// handle.
class DeviceSettings
{
public:
    explicit DeviceSettings(HANDLE hPrinter) : m_oPrinter(hPrinter), m_oSettings(m_oPrinter) {}
    bool Boolean(int iId) const
    {
        return m_oSettings.GetBooleanValueFromAttributeBytes(AttrId(iId));
    }
    bool Boolean(int iId, bool& rfSpecified) const
    {
        return m_oSettings.GetBooleanValueFromAttributeBytes(AttrId(iId), &rfSpecified);
    }
    int Option(int iId) const
    {
        return static_cast<int>(m_oSettings.GetOptionValueFromAttributeBytes(AttrId(iId)));
    }
    /// The option of the installed-options collection.
    int InstalledOption(int iId) const
    {
        AttributeBytesIndexedList oList;
        if (!m_oSettings.GetCollectionFromAttributeBytes(AttrId(kInstalledOptions), oList))
            return kFamilyNone;
        bool fPresent = false;
        const std::int32_t iValue = oList.GetOptionValue(AttrId(iId), &fPresent);
        return fPresent ? static_cast<int>(iValue) : kFamilyNone;
    }

private:
    Printer m_oPrinter;
    DeviceSettingsManager m_oSettings;
};

/// The name and version of the calling application as the job's client
/// data carries them.
void ApplicationNameAndVersion(CVString& rsName, CVString& rsVersion)
{
    Application::GetApplicationNameAndVersionForVpif(rsName, rsVersion);
}

/// The job's level-1 document name; empty when the job cannot be read.
CVString JobDocumentName(HANDLE hPrinter, DWORD dwJobId)
{
    PrintJob oJob;
    const auto* po =
        reinterpret_cast<const platform::JOB_INFO_1W*>(oJob.GetJobInfo(hPrinter, dwJobId, 1));
    return po != nullptr && po->pDocument != nullptr ? CVString(po->pDocument) : CVString();
}

/// Puts the saved default source (attribute 11) back into the DEVMODE.
void RestoreDefaultSource(VDevmode& roDevmode)
{
    DWORD dwSource = 0;
    DEVMODEW* po = roDevmode.GetPublicDevmode();
    if (po != nullptr && roDevmode.GetAttributeDword(kAttrDefaultSource, dwSource))
        po->dmDefaultSource = static_cast<short>(dwSource & 0xFFFF);
}

/// In a remote-application session the per-printer data the session
/// printers of an earlier session left is swept once per session: the id of
/// the session that swept last is kept in "GC_TS_Session" of the user's base
/// key. A registry that refuses is passed over.
void SweepAfterSessionChange()
{
    if (!OperatingSystem::IsIcaCitrixSession())
        return;
    constexpr const char16_t* pszSessionValue = u"GC_TS_Session";
    try
    {
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        const CVString sBase = User::GetUserBasePathFromRegistry(true);
        RegistryKey oRead(nullptr, false);
        LONG lSwept = -1;
        if (RegistryKey::OpenRegistryKey(oRead, oRoot, sBase, platform::KEY_READ))
            lSwept = oRead.GetLongValue(pszSessionValue, -1);
        const long lSession = OperatingSystem::GetTerminalServicesSessionId();
        if (lSwept == lSession)
            return;
        ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndFilesForCitrix();
        RegistryKey oWrite =
            RegistryKey::CreateRegistryKey(oRoot, sBase, platform::KEY_WRITE, false);
        oWrite.SetLongValue(pszSessionValue, static_cast<LONG>(lSession));
    }
    catch (const ExceptionRegistryRequest&)
    {
        // The sweep waits for a session whose registry answers.
    }
}

/// The core driver's advanced-printing feature, which the layout and the
/// watermark feature are set up with.
constexpr DWORD kAdvancedPrintingFeature = DataModelIds::FEAT_VDRV_MS_ADV_PRINTING_FEAT;

/// The job's feature manager, made on the holder's own copy of the job
/// DEVMODE, because the manager outlives the job data read here; a job
/// without a whole DEVMODE gets one on the printer's user default. Answers
/// the holder's copy (null without one) and whether the core driver offers
/// its advanced-printing feature.
struct JobFeatureManager
{
    DEVMODEW* poDevmode = nullptr;
    bool fAdvancedPrinting = false;
};

JobFeatureManager MakeJobFeatureManager(WorkflowObjectWithReusableDataModel& roHolder,
                                        HANDLE hPrinter, const ByteBuffer& oJobDevmode,
                                        IPrintCoreHelper* poHelper)
{
    JobFeatureManager oResult;
    DWORD cbCopy = 0;
    if (oJobDevmode.size() >= offsetof(DEVMODEW, dmFields))
    {
        const auto* po = reinterpret_cast<const DEVMODEW*>(oJobDevmode.data());
        cbCopy = static_cast<DWORD>(po->dmSize) + po->dmDriverExtra;
        if (po->dmSize != 0 && cbCopy <= oJobDevmode.size())
            oResult.poDevmode = reinterpret_cast<DEVMODEW*>(roHolder.KeepDevmodeCopy(po));
    }
    roHolder.CreateMsFeatureManagerFromDevmode(
        hPrinter, oResult.poDevmode, oResult.poDevmode != nullptr ? cbCopy : 0, poHelper, nullptr);
    if (const auto* poMapper = dynamic_cast<MsDevmodeValueMapper*>(roHolder.GetMsFeatureManager()))
        oResult.fAdvancedPrinting =
            poMapper->GetStrategy().IsMsFeatureAvailable(kAdvancedPrintingFeature);
    return oResult;
}

}  // namespace

int VelkorUI::OnStartDoc(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE hdc,
                         ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut)
{
    platform::PassHop("VelkorUI::OnStartDoc");
    PrepareHolder(roHolder, hPrinter);
    WatermarkVerticalFeature& roWatermark = EnsureWatermarkFeature(roHolder);
    roWatermark.Initialize(hPrinter, true, false);
    m_fJobRefused = false;

    auto** ppoInfo = static_cast<platform::DOCINFOW**>(pvIn);
    platform::DOCINFOW* poInfo = ppoInfo != nullptr ? *ppoInfo : nullptr;
    // A printer that hides job names shows the device no document name.
    if (poInfo != nullptr && DeviceSettings(hPrinter).Boolean(kHideJobName))
        poInfo->lpszDocName = nullptr;
    SweepAfterSessionChange();

    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    ByteBuffer oJobDevmode;
    oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oJobDevmode);
    VDevmode oDevmode;
    if (!oJobDevmode.empty() &&
        oDevmode.AttachToDevmode(reinterpret_cast<DEVMODEW*>(oJobDevmode.data()),
                                 static_cast<DWORD>(oJobDevmode.size()), true))
    {
        RestoreDefaultSource(oDevmode);
        CVString sApplication;
        if (oDevmode.GetAttributeString(kAttrApplicationName, sApplication) &&
            !oDevmode.HasAttribute(kAttrNoSavedSettings) && roHolder.IsBound())
            roHolder.CreateSavedSettingsMgr(sApplication, hPrinter, roHolder.GetWorkFlowType(),
                                            false);
    }
    if (roHolder.IsBound())
    {
        MakeJobFeatureManager(roHolder, hPrinter, oJobDevmode, m_poCoreHelper);
        SendToWorkflowLibrary(
            roHolder, WholeDocumentEvent(hPrinter, hdc, platform::DOCUMENTEVENT_STARTDOC, cbIn,
                                         pvIn, cbOut, pvOut, &oJobDevmode));
    }

    // A job printed to a file keeps its output name for the renderer.
    if (poInfo != nullptr && IsPrintToFile(hPrinter, poInfo->lpszOutput))
        oJobData.SetJobDataString(DocumentJobItem::kOutputFile, CVString(poInfo->lpszOutput));
    if (EnsureLanFaxFeature(roHolder, hPrinter) != nullptr)
        oJobData.SetJobDataDword(DocumentJobItem::kLanFaxState, DocumentJobItem::kJobRunning);
    oJobData.SetJobDataDword(DocumentJobItem::kWatermarkState, DocumentJobItem::kJobRunning);
    DllManagerThread::Instance().SetPrinting();
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnStartDocPost(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                             HANDLE hdc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut)
{
    platform::PassHop("VelkorUI::OnStartDocPost");
    const DWORD dwJobId = pvIn != nullptr ? *static_cast<const DWORD*>(pvIn) : 0;
    PrepareHolder(roHolder, hPrinter);
    EnsureWatermarkFeature(roHolder);
    LanFaxVerticalFeature* poFax = PrepareFaxAtStartDocPost(roHolder, hPrinter);
    HRESULT hrStatus = S_OK;
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    ByteBuffer oJobDevmode;
    oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oJobDevmode);

    // Drivers whose device shows the job name get the name of the job (a
    // hidden one where the printer hides names).
    const std::uint64_t ullPdl = PrintDriver().GetDriverCapability(hPrinter, kPdlMask);
    if ((ullPdl & kSharedPathBits) != 0 && dwJobId != 0)
    {
        const CVString sDocument = JobDocumentName(hPrinter, dwJobId);
        const CVString sName = MakeHiddenJobName(hPrinter, sDocument);
        RenameJobInSpooler(dwJobId, hPrinter, sName);
        oJobData.SetJobDataString(DocumentJobItem::kDeviceJobName,
                                  sName.IsEmpty() ? sDocument : sName);
    }

    VDevmode oDevmode;
    const bool fDevmode = !oJobDevmode.empty() &&
                          oDevmode.AttachToDevmode(reinterpret_cast<DEVMODEW*>(oJobDevmode.data()),
                                                   static_cast<DWORD>(oJobDevmode.size()), true);
    const CVString sPrinterName = PrinterNameOf(hPrinter);

    // The job's client job data: the application, the user and the domain.
    {
        ClientJobDataVerticalFeature oClientData(hPrinter, hdc, dwJobId);
        CVString sName;
        CVString sVersion;
        ApplicationNameAndVersion(sName, sVersion);
        CVString sTrimmed = sName;
        sTrimmed.TrimLeft();
        sTrimmed.TrimRight();
        if (!sTrimmed.IsEmpty())
        {
            oClientData.SetParameter(kParamApplicationName, sName);
            oClientData.SetParameter(kParamApplicationVersion, sVersion);
        }
        CVString sUser;
        if (User::GetCurrentUserName(sUser) && fDevmode)
            oDevmode.SetAttributeString(kAttrUserName, sUser);
        CVString sDomain;
        User::GetCurrentUsersDomain(sDomain);
        oClientData.SetParameter(kParamUserDomain, sDomain);
        oClientData.CommitAdditions();
    }
    if (fDevmode)
        RestoreDefaultSource(oDevmode);

    if (roHolder.IsBound())
    {
        DeviceSettings oDevice(hPrinter);
        const JobFeatureManager oJob =
            MakeJobFeatureManager(roHolder, hPrinter, oJobDevmode, m_poCoreHelper);
        const bool fInteractive = !VelkorUtilities::MayBeANonInteractiveProcess();
        if (IWorkflowLibraryObject* poLibrary = roHolder.GetWorkflowPtr())
            hrStatus = poLibrary->GetDocumentEventState(fInteractive, true);
        if (hrStatus == S_OK)
        {
            // A fax job, and whether its recipients are known.
            const int iFaxKind = FaxKindOf(poFax, hdc, oJobDevmode);
            // The layout, the user's preferences, the application feature
            // services of the job and the watermark feature, set up with the
            // core driver's advanced-printing answer.
            ProductData* poProduct = roHolder.GetProductDataObj();
            if (LayoutFeatureManager* poLayout = roHolder.GetLayoutFeatureManager())
                poLayout->Initialize(hPrinter, oJob.fAdvancedPrinting, poProduct);
            const int iFamily =
                poProduct != nullptr ? poProduct->GetControllerFamily() : kFamilyNone;
            UserPreferenceVerticalFeature* poPreferences =
                roHolder.CreateUserPreferenceVerticalFeature(iFamily);
            if (poPreferences != nullptr)
                poPreferences->SetPrinter(hPrinter);
            roHolder.GetApplicationFeatureServices(hPrinter, oJob.poDevmode,
                                                   roHolder.GetMSDeviceCapabilities());
            EnsureWatermarkFeature(roHolder).Initialize(hPrinter, oJob.fAdvancedPrinting, false);

            // Saved settings of the calling application, as at STARTDOC.
            CVString sApplication;
            if (fDevmode && oDevmode.GetAttributeString(kAttrApplicationName, sApplication) &&
                !oDevmode.HasAttribute(kAttrNoSavedSettings))
                roHolder.SetSavedSettingsMgr(roHolder.CreateSavedSettingsMgr(
                    sApplication, hPrinter, roHolder.GetWorkFlowType(), false));

            if (oDevice.Boolean(kLdapPrint))
            {
                LDAPPrintVerticalFeature oLdap;
                oLdap.SetPrinter(hPrinter);
                if (!oLdap.AuthenticateForJob(static_cast<HDC>(hdc), dwJobId, fInteractive))
                    hrStatus = E_FAIL;
            }
            if (hrStatus == S_OK)
            {
                WorkflowDocumentEvent oEvent =
                    WholeDocumentEvent(hPrinter, hdc, platform::DOCUMENTEVENT_STARTDOCPOST, cbIn,
                                       pvIn, cbOut, pvOut, &oJobDevmode);
                oEvent.iFaxKind = iFaxKind;
                oEvent.fInteractive = fInteractive;
                hrStatus = SendToWorkflowLibrary(roHolder, oEvent);
            }
            if (hrStatus == S_OK && iFaxKind != kNoFaxJob)
                hrStatus = CheckFaxJob(poFax, hdc, oJobDevmode, fInteractive);
            if (hrStatus == S_OK)
                RunPrintTimeHooks(roHolder, hPrinter, hdc, dwJobId, oDevmode, fDevmode, iFamily,
                                  fInteractive, oDevice.Boolean(kLdapPrint));
        }
        if (hrStatus != S_OK)
        {
            DeleteJobOnFailure(hPrinter, hdc, dwJobId);
            AbortFaxJob(poFax, oJobDevmode);
        }
    }
    SendJobIdentificationMetrics(hPrinter, hdc, roHolder, dwJobId, hrStatus);
    // The bytes read may hold the passcodes the hooks wrote.
    WipeBytes(oJobDevmode);
    return platform::DOCUMENTEVENT_SUCCESS;
}

void VelkorUI::RunPrintTimeHooks(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                                 HANDLE hdcHandle, DWORD dwJobId, VDevmode& roDevmode,
                                 bool fDevmode, int iFamily, bool fInteractive, bool fLdapPrint)
{
    platform::PassHop("VelkorUI::RunPrintTimeHooks");
    const HDC hdc = static_cast<HDC>(hdcHandle);
    ProductData* poProduct = roHolder.GetProductDataObj();
    DeviceSettings oDevice(hPrinter);

    // 1. Accounting. An accepted job gets its fax, its watermark and its
    // description; a refused one is deleted, and the hooks after this one
    // still run for it (their own refusals end the hooks).
    JobAccountingVerticalFeature oAccounting;
    oAccounting.SetPrinter(hPrinter);
    oAccounting.SetProductData(poProduct);
    if (oAccounting.ProcessJobAccounting(hdc, roDevmode, dwJobId, fInteractive))
    {
        ProcessFaxJobAtStart(roHolder, hPrinter, hdcHandle,
                             fDevmode ? roDevmode.GetPublicDevmode() : nullptr);
        if (auto* poWatermark = dynamic_cast<WatermarkVerticalFeature*>(
                roHolder.GetDataSource(DataSourceProviderWithDataSources::DS_WATERMARK)))
            poWatermark->ProcessJobWatermark(hPrinter, hdc,
                                             fDevmode ? roDevmode.GetPublicDevmode() : nullptr);
        if (fDevmode &&
            (PrintDriver().GetDriverCapability(hPrinter, kPdlMask) & kSharedPathBits) != 0)
        {
            ClientJobDataVerticalFeature oClientData(hPrinter, hdc, dwJobId);
            BuildJobDescription(oClientData, roHolder, roDevmode, PrinterNameOf(hPrinter));
            oClientData.CommitAdditions();
        }
    }
    else
        DeleteJobOnFailure(hPrinter, hdcHandle, dwJobId);

    // 2. The user's preferences of the controller family.
    UserPreferenceVerticalFeature* poPreferences = roHolder.GetUserPreferenceVerticalFeature();

    // 3. The PDF-reader warning.
    // The provider's own, which the bound printer's preparation set up.
    PrintWarningVerticalFeature& oWarning = *roHolder.GetPrintWarningVerticalFeature();
    oWarning.SetPrinter(hPrinter);
    oWarning.SetProductData(poProduct);
    CVString sApplication;
    if (fDevmode)
        roDevmode.GetAttributeString(kAttrApplicationName, sApplication);
    if (!oWarning.CheckReaderPrintSettings(hdc, sApplication, fInteractive))
    {
        DeleteJobOnFailure(hPrinter, hdcHandle, dwJobId);
        return;
    }

    // 4. and 5. The smart card, when the job is released by one.
    ClientJobDataVerticalFeature oClientData(hPrinter, hdc, dwJobId);
    const int iHoldKind = oDevice.InstalledOption(kHoldForAuthentication);
    bool fSmartCardSpecified = false;
    const bool fSmartCard = oDevice.Boolean(kAccessAndVerification, fSmartCardSpecified);
    CVString sIdentity;
    CVString sCardFqdn;
    if (fSmartCardSpecified && fSmartCard)
    {
        CACVerticalFeature& oCard = *roHolder.GetCACVerticalFeature();
        oCard.SetPrinter(hPrinter);
        oCard.SetProductData(poProduct);
        if (!oCard.CheckSmartCardReaders(hdc, dwJobId, fInteractive) ||
            !GetSmartCardIdentity(sIdentity, sCardFqdn))
        {
            DeleteJobOnFailure(hPrinter, hdcHandle, dwJobId);
            return;
        }
    }

    // 6. The identities of the user and the computer.
    oClientData.SetParameter(ClientJobParameter::kSmartCardIdentity, sIdentity);
    oClientData.SetParameter(kParamComputerName, User::GetFullComputerName());
    CVString sJobDomain = sCardFqdn;
    if (!fSmartCard)
    {
        User::GetFullyQualifyDomainName(sJobDomain);
        if (sJobDomain.IsEmpty())
            User::GetCurrentUsersDomain(sJobDomain);
    }
    oClientData.SetParameter(kParamJobDomain, sJobDomain);

    // 7. and 8. Secure print: the job carries a passcode only when secure
    // print applies to it, and the one the secure-print hook has just
    // written is never overwritten.
    const PasscodeRules oRules{nullptr, roHolder.GetWorkflowPtr(), hPrinter};
    CVString sPasscode;
    if (poPreferences != nullptr)
        sPasscode = poPreferences->GetSavedPasscode(oRules, false);
    bool fSecurePrint = false;
    if (iHoldKind != kHoldUserId)
        fSecurePrint = oDevice.Option(kSecurePrintOnly) == kSecurePrintOnlyEnabled ||
                       (fDevmode && static_cast<int>(roDevmode.GetOptionValueFromAttributeBytes(
                                        AttrId(kJobType))) == kJobTypeSecurePrint);
    bool fHookWrotePasscode = false;
    if (fSecurePrint)
    {
        const CVString sOverride =
            fDevmode ? roDevmode.GetStringValueFromAttributeBytes(AttrId(kPasswordOverride))
                     : CVString();
        const bool fAsk =
            (sPasscode.IsEmpty() && sOverride.IsEmpty()) || oDevice.Boolean(kAdvancedSecurePrint);
        if (fAsk)
        {
            AdvSecurePrintVerticalFeature oSecurePrint;
            oSecurePrint.SetPrinter(hPrinter);
            oSecurePrint.SetProductData(poProduct);
            oSecurePrint.SetWorkflowLibrary(roHolder.GetWorkflowPtr());
            if (!oSecurePrint.ProcessSecurePrintJob(hdc, dwJobId, fInteractive))
            {
                oClientData.CommitAdditions();
                DeleteJobOnFailure(hPrinter, hdcHandle, dwJobId);
                return;
            }
            fHookWrotePasscode = true;
        }
        if (!fHookWrotePasscode && !sPasscode.IsEmpty())
            oClientData.SetParameter(ClientJobParameter::kSecurePrintPasscode, sPasscode);
    }
    oClientData.CommitAdditions();
    WipeText(sPasscode);

    // The renderer's copy of the job's DEVMODE gets the remembered passcodes
    // of its job type; the end of the job takes them out again.
    if (fDevmode && !m_fJobRefused &&
        UserPreferenceVerticalFeature::WriteJobPasscodesToJobDevmode(
            roDevmode, poPreferences != nullptr ? poPreferences->GetControllerFamily() : iFamily,
            oRules, fSecurePrint))
    {
        ByteBuffer oBytes;
        oBytes.setWithLpbyte(reinterpret_cast<const BYTE*>(roDevmode.GetPublicDevmode()),
                             roDevmode.GetPublicDevmodeSize());
        VirtualizedPDevJobDataMgr(hdcHandle, hPrinter).SendJobDataBlock(oBytes);
        WipeBytes(oBytes);
    }

    // 9. The job tracker.
    LaunchJobTracker(roHolder, hPrinter, hdcHandle, dwJobId, roDevmode, fDevmode, iFamily,
                     fInteractive, fLdapPrint);
}

void VelkorUI::DeleteJobOnFailure(HANDLE hPrinter, HANDLE hdc, DWORD dwJobId)
{
    m_fJobRefused = true;
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    PrintJob oJob;
    const auto* po =
        reinterpret_cast<const platform::JOB_INFO_1W*>(oJob.GetJobInfo(hPrinter, dwJobId, 1));
    CVString sDatatype =
        po != nullptr && po->pDatatype != nullptr ? CVString(po->pDatatype) : CVString();
    if (sDatatype.MakeUpper().Find(u"EMF") >= 0)
    {
        platform::SetJob(hPrinter, dwJobId, 0, nullptr, platform::JOB_CONTROL_DELETE);
        oJobData.SetJobDataDword(DocumentJobItem::kDeletedEmfJob, 1);
    }
    else if ((PrintDriver().GetDriverCapability(hPrinter, kPdlMask) & kSharedPathBits) != 0)
    {
        platform::SetJob(hPrinter, dwJobId, 0, nullptr, platform::JOB_CONTROL_DELETE);
    }
    else
    {
        // The job's output goes nowhere: the renderer sends it to "NUL".
        oJobData.SetJobDataDword(DocumentJobItem::kOutputToPort, 1);
        oJobData.SetJobDataString(DocumentJobItem::kOutputPort, CVString(u"NUL"));
    }
}

CVString VelkorUI::MakeHiddenJobName(HANDLE hPrinter, const CVString& sDocumentName)
{
    if (!DeviceSettings(hPrinter).Boolean(kHideJobName))
        return sDocumentName;
    const User oUser{CVString(u"PrinterDriver")};
    const CVString sSubKey(u"UserPreferenceVerticalFeature");
    const CVString sValue(u"JobIndex");
    LONG lIndex = oUser.GetUserDataLongFromRegistry(sSubKey, sValue, 1, false);
    if (lIndex >= 1000 || lIndex < 0)
        lIndex = 1;
    CVString sUser;
    User::GetCurrentUserName(sUser);
    char ach[16];
    std::snprintf(ach, sizeof ach, "%03ld", static_cast<long>(lIndex));
    oUser.StoreUserDataLongInRegistry(sSubKey, sValue, false, lIndex + 1, false);
    return sUser + CVString::FromUtf8(ach);
}

BOOL VelkorUI::RenameJobInSpooler(DWORD dwJobId, HANDLE hPrinter, const CVString& sName)
{
    if (!DeviceSettings(hPrinter).Boolean(kHideJobName))
        return TRUE;
    PrintJob oJob;
    auto* po = reinterpret_cast<platform::JOB_INFO_1W*>(oJob.GetJobInfo(hPrinter, dwJobId, 1));
    if (po == nullptr)
        return FALSE;
    const std::u16string sText(sName.GetView());
    po->pDocument = const_cast<WCHAR*>(sText.c_str());
    po->Position = platform::JOB_POSITION_UNSPECIFIED;
    return platform::SetJob(hPrinter, dwJobId, 1, reinterpret_cast<const BYTE*>(po), 0) ==
                   ERROR_SUCCESS
               ? TRUE
               : FALSE;
}
