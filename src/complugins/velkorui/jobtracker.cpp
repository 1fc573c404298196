// The launch of the job tracker at the start of a document: the conditions
// under which the printer's tracker follows the job, and its arguments.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/documentevents_internal.h"
#include "complugins/velkorui/velkorui.h"
#include "environment/application.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/printjob.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/core/eventcounters.h"
#include "platform/core/text.h"
#include "platform/process/process.h"
#include "platform/windows/messagewindow.h"
#include "utilities/utilitiesdll/miscroutines.h"

#include <string>
#include <vector>

namespace
{

using namespace documentevents;

constexpr WORD kAttrDeviceAddress = 14;
constexpr WORD kAttrAddressKind = 15;
constexpr DWORD kNoAddressInDevmode = 4;

constexpr int kJobType = 36;
constexpr int kAccountingSystem = 239;
constexpr int kInstalledOptions = 926;
constexpr int kJobNotification = 1043;
constexpr int kNotificationOff = 11002;
constexpr int kNotifyForCompletedJobs = 974;
constexpr int kNotifyCompletedEnabled = 10302;
constexpr int kNotifyOtherEnabled = 10304;
constexpr int kBidiCommunication = 256;
constexpr int kBidiOff = 7751;
constexpr int kFamilyQuorin = 8430;
constexpr int kFamilyPendrix = 8432;
constexpr int kFamilyTullis = 8433;
/// The CSIDL of the user's documents folder, where the tracker starts.
constexpr int kDocumentsFolder = 5;

/// Job types that never get the tracker: secure, delayed, personal, personal
/// saved and saved jobs.
bool IsHeldJobType(int iType)
{
    return iType == 7891 || iType == 7893 || iType == 7897 || iType == 7898 || iType == 7900;
}

std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetView());
}

/// A calling program of the Acrobat family ("AcroRd32.exe", "Acrobat.exe").
bool IsAcrobatFamily()
{
    CVString sName;
    return Application::GetCallingApplicationFilename(sName) &&
           sName.Left(4).CompareNoCase(u"acro") == 0;
}

/// The window the tracker places itself by: the active window, else the
/// foreground window; for the Acrobat family the window after the active
/// window's parent, because that program prints from a window of its own
/// below its frame.
HWND TrackerWindow()
{
    const HWND hActive = platform::GetActiveWindow();
    if (hActive == nullptr || hActive == HandleFromValue<HWND>(-1))
        return platform::GetForegroundWindow();
    if (IsAcrobatFamily())
        return platform::GetNextWindow(platform::GetParent(hActive));
    return hActive;
}

}  // namespace

void VelkorUI::LaunchJobTracker(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                                HANDLE hdc, DWORD dwJobId, VDevmode& roDevmode, bool fDevmode,
                                int iFamily, bool fInteractive, bool fLdapPrint)
{
    Printer oPrinter(hPrinter);
    DeviceSettingsManager oDevice(oPrinter);
    ProductData* poProduct = roHolder.IsBound() ? roHolder.GetProductDataObj() : nullptr;

    // The device's address: the DEVMODE's, else the printer's port.
    CVString sAddress;
    bool fAddressFromDevmode = false;
    DWORD dwKind = 0;
    if (fDevmode && roDevmode.GetAttributeDword(kAttrAddressKind, dwKind) &&
        dwKind != kNoAddressInDevmode)
    {
        roDevmode.GetAttributeString(kAttrDeviceAddress, sAddress);
        fAddressFromDevmode = true;
    }
    else
        oPrinter.GetCurrentPrinterIPOrHost(hPrinter, sAddress,
                                           &oDevice.GetAttributeBytesIndexedListRef());
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    CVString sOutputFile;
    oJobData.GetJobDataString(DocumentJobItem::kOutputFile, sOutputFile);
    const User oUser{CVString(u"PrinterDriver")};
    const bool fNotify =
        oUser.GetUserDataBooleanFromRegistry(CVString(u"JobTracker"),
                                             CVString(u"NotifyOnCompletedJobs"), true, false) ||
        oUser.GetUserDataBooleanFromRegistry(CVString(u"JobTracker"),
                                             CVString(u"NotifyOnOtherJobs"), true, false);

    // The product's support of the tracker: the device's job status service
    // ("VBDS_SUPPORT"), which the device interface asks for too.
    const bool fSupported =
        poProduct != nullptr && !poProduct->GetInfo(CVString(u"VBDS_SUPPORT")).IsBlank();
    const bool fFaxTrackable = fSupported;
    AttributeBytesIndexedList oInstalled;
    int iAccounting = 0;
    if (oDevice.GetCollectionFromAttributeBytes(AttrId(kInstalledOptions), oInstalled))
        iAccounting = oInstalled.GetOptionValue(AttrId(kAccountingSystem), nullptr);
    const bool fAccountingCheck =
        !(iAccounting >= 7623 && iAccounting <= 7627 && iFamily == kFamilyTullis) || fSupported;

    // The user's notification settings decide whether the tracker is wanted.
    const int iNotification = static_cast<int>(
        fDevmode ? roDevmode.GetOptionValueFromAttributeBytes(AttrId(kJobNotification)) : 0);
    const int iNotifyCompleted = static_cast<int>(
        fDevmode ? roDevmode.GetOptionValueFromAttributeBytes(AttrId(kNotifyForCompletedJobs)) : 0);
    bool fWanted = false;
    if (iNotification == kNotificationOff)
        fWanted = false;
    else
        fWanted =
            iNotifyCompleted == kNotifyCompletedEnabled || iNotifyCompleted == kNotifyOtherEnabled;

    const int iJobType =
        fDevmode ? static_cast<int>(roDevmode.GetOptionValueFromAttributeBytes(AttrId(kJobType)))
                 : 0;
    DWORD dwDriverContext = 0;
    oJobData.GetJobDataDword(DocumentJobItem::kDriverMadeContext, dwDriverContext);
    CVString sTrackerPort;
    oJobData.GetJobDataString(DocumentJobItem::kTrackerPort, sTrackerPort);
    const bool fLaunch =
        fWanted &&
        static_cast<int>(oDevice.GetOptionValueFromAttributeBytes(AttrId(kBidiCommunication))) !=
            kBidiOff &&
        !IsHeldJobType(iJobType) && !(iJobType == 7899 && iFamily == kFamilyQuorin) &&
        iFamily != kFamilyPendrix && (iJobType != 7894 || fFaxTrackable) && fAccountingCheck &&
        !sAddress.IsEmpty() && sOutputFile.IsEmpty() && fNotify && fInteractive && !m_fJobRefused &&
        dwDriverContext == 0 && sTrackerPort.CompareNoCase(u"NUL") != 0 && !fLdapPrint;
    if (!fLaunch)
        return;

    // The arguments: the printer, the job's key (or its document name), the
    // document name (or nothing), the address when the DEVMODE gave it, and
    // the window handle followed by one quote. They travel as an argument
    // vector, so that a quote or a blank in a document name stays inside it.
    const CVString sTracker =
        PrintDriver().GetDriverFiles(hPrinter, PrintDriver::FILE_TRACKER, CVString());
    const CVString sPrinterName = PrinterNameOf(hPrinter);
    PrintJob oJob;
    const auto* poJob =
        reinterpret_cast<const platform::JOB_INFO_1W*>(oJob.GetJobInfo(hPrinter, dwJobId, 1));
    const CVString sDocument =
        poJob != nullptr && poJob->pDocument != nullptr ? CVString(poJob->pDocument) : CVString();
    CVString sUser;
    User::GetCurrentUserName(sUser);
    const CVString sKey = PrintJob::GetCorvelPrintJobIDkey(hPrinter, dwJobId, sUser);
    const CVString sAddressArgument = fAddressFromDevmode ? sAddress : CVString();
    std::vector<std::u16string> vsArguments{Text(sTracker), Text(sPrinterName)};
    if (!sKey.IsEmpty())
        vsArguments.insert(vsArguments.end(),
                           {Text(sKey), Text(sDocument), Text(sAddressArgument)});
    else
        vsArguments.insert(vsArguments.end(),
                           {Text(sDocument), std::u16string(), Text(sAddressArgument)});
    const auto uiWindow = reinterpret_cast<std::uintptr_t>(TrackerWindow());
    vsArguments.push_back(platform::Utf8ToUtf16(std::to_string(uiWindow)) + u"\"");
    CVString sDocuments;
    MiscRoutines().GetCSIDLPath(sDocuments, kDocumentsFolder);
    const std::u16string sFolder = Text(sDocuments);
    platform::PROCESS_INFORMATION oInformation{};
    if (platform::SpawnProcess(Text(sTracker), vsArguments,
                               sFolder.empty() ? nullptr : sFolder.c_str(), oInformation))
    {
        platform::CountEvent(kJobTrackerStarted);
        platform::CloseProcessHandle(oInformation.hThread);
        platform::CloseProcessHandle(oInformation.hProcess);
    }
}
