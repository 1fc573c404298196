// The device interface: identification, the start of the device-data
// objects, the queries of the device, and the stock library's tool. The
// data-source phases and notifications are in deviceinterfacephases.cpp, the
// integration of source data in deviceinterfaceintegration.cpp.
#include "deviceinterface/deviceinterface.h"

#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/translators/vcaptranslator.h"
#include "deviceinterface/dcpupdatehandler.h"
#include "deviceinterface/deviceinterface_internal.h"
#include "deviceinterface/devicelink.h"
#include "deviceinterface/devicestatussnmp.h"
#include "deviceinterface/devicestatusvbds.h"
#include "deviceinterface/vbdsattributes.h"
#include "environment/printdriver.h"
#include "environment/user.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "platform/process/process.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>

using namespace DataModelIds;
using namespace deviceinterfaceinternal;

namespace
{

/// Whether the device is one of the maker's; false when the network library
/// cannot be loaded.
bool IsVelkorDevice(const CVString& sSysObjectID)
{
    // Any standard exception becomes a plain no, so the constructor that asks here carries on
    // without a pack instead of failing.
    try
    {
        return DeviceLink::IsVelkorDevice(sSysObjectID);
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// Milliseconds of a clock that does not jump when the system time is set. Cut to 32 bits, the
// value wraps after about 49.7 days, so only unsigned differences of two readings mean anything.
DWORD TickCount()
{
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
}

std::mutex& CodesLock()
{
    // A local static is built on first use, and that is thread-safe, so callers do not depend on
    // the order in which global objects are initialised.
    static std::mutex s_oLock;
    return s_oLock;
}

DeviceInterface::ProductCodes& Codes()
{
    static DeviceInterface::ProductCodes s_oCodes;
    return s_oCodes;
}

std::atomic<DWORD>& StockToolTimeout()
{
    // Atomic because one thread may change the limit while another is about to wait for the tool.
    static std::atomic<DWORD> s_dw{DeviceInterface::s_dwStockToolTimeout};
    return s_dw;
}

/// The host path of a Windows path; empty when it has none.
std::u16string HostPath(const CVString& sWindowsPath)
{
    std::filesystem::path oPath;
    if (platform::MapWindowsPath(std::u16string_view(sWindowsPath), oPath) != ERROR_SUCCESS)
        return std::u16string();
    return oPath.u16string();
}
}  // namespace

const DeviceInterface::ProductCodes& DeviceInterface::GetProductCodes()
{
    std::lock_guard<std::mutex> oGuard(CodesLock());
    return Codes();
}

void DeviceInterface::SetProductCodes(const ProductCodes& oCodes)
{
    std::lock_guard<std::mutex> oGuard(CodesLock());
    Codes() = oCodes;
}

// Starts from a copy of the process-wide lists and appends the codes the product data name, so the
// result belongs to the caller and the shared lists stay as they were. A value "AB1, CD2" adds
// "AB1" and "CD2"; duplicates are kept.
DeviceInterface::ProductCodes DeviceInterface::GetProductCodes(ProductData* poProductData)
{
    ProductCodes oCodes;
    {
        // The inner block frees the lock before the product data are searched.
        std::lock_guard<std::mutex> oGuard(CodesLock());
        oCodes = Codes();
    }
    if (poProductData == nullptr)
        return oCodes;
    // Entry i here receives the codes of key i in `s_apszProductCodeKeys`, so both orders must
    // agree. The assertion below compares only the counts and would not notice two swapped
    // entries.
    std::vector<CVString>* const apvsLists[] = {
        &oCodes.vsUniversal,         &oCodes.vsFallback,
        &oCodes.vsTrueGray,          &oCodes.vsBannerSheetException,
        &oCodes.vsQualityA,          &oCodes.vsQualityB,
        &oCodes.vsSavedSettings,     &oCodes.vsWithoutDeviceStatus,
        &oCodes.vsMainTrayDelivery,  &oCodes.vsWithoutColorAlignment,
        &oCodes.vsWithoutJobList,    &oCodes.vsWithoutColorCapabilities,
        &oCodes.vsWithoutUpdateFlag,
    };
    static_assert(std::size(apvsLists) == std::size(s_apszProductCodeKeys));
    for (std::size_t i = 0; i < std::size(apvsLists); ++i)
        for (CVString sCode :
             poProductData->GetInfo(CVString(s_apszProductCodeKeys[i])).Tokenize(u','))
        {
            sCode.TrimLeft();
            sCode.TrimRight();
            // An empty code must stay out of the lists: it could match the empty code that
            // `ProductCode` gives when there are no product data.
            if (!sCode.IsEmpty())
                apvsLists[i]->push_back(sCode);
        }
    return oCodes;
}

// Identification comes first, because its object ID decides the rest. Only a device that is
// identified and has product data gets its status object and `StartObjects`; all other cases end
// in the reduced start at the bottom. The member objects take `m_sCommunityName` rather than the
// parameter, which has been moved from, so that member must be declared before them.
DeviceInterface::DeviceInterface(const CVString& sPrinterName, const CVString& sPortName,
                                 HANDLE hPrinter, _BidiFlag eBidiFlag,
                                 std::uint64_t ullStatusOptions, ProductData* poProductData,
                                 ByteBuffer*, CVString sCommunityName, CVString sSecondCommunity,
                                 bool)
    : m_sPortName(sPortName),
      m_sCommunityName(std::move(sCommunityName)),
      m_eBidiFlag(eBidiFlag),
      m_ullStatusOptions(ullStatusOptions),
      m_hPrinter(hPrinter),
      m_oAutoConfig(m_sCommunityName),
      m_oAutoConfigVBDS(VBDSAttributes::CurrentLanguage(hPrinter)),
      m_oDeviceCapabilitiesVBDS(VBDSAttributes::CurrentLanguage(hPrinter)),
      m_oJobStatus(m_sCommunityName, std::move(sSecondCommunity)),
      m_oDetection(m_sCommunityName),
      m_poProductData(poProductData),
      m_dwConstructionTime(TickCount()),
      m_oLock(s_pszLockName)
{
    // Set ahead of `StartObjects`, which may start this object in periodic mode.
    m_oR27ColorPin.SetRefreshRate(s_lColorPinRefreshRate);
    QD_OPEN_EXECUTION_CONTEXT(ECIE_DEVICE_INTERFACE_CTOR, u"DeviceInterface::DeviceInterface");
    m_sPrinterName = sPrinterName;
    bool bInstallationIncomplete = false;
    if (Printer::IsValidHandle(m_hPrinter))
    {
        // A driver that cannot answer leaves the mask at 0; an exception leaving the constructor
        // would mean no device interface at all.
        try
        {
            m_ullDriverPdl = PrintDriver().GetDriverCapability(m_hPrinter, kPdlMask);
        }
        catch (const VelkorException&)
        {
            m_ullDriverPdl = 0;
        }
        bInstallationIncomplete =
            PrintDriver::GetInstallationStateFromHandle(m_hPrinter) < kInstallationComplete;
    }

    // Without two-way communication or a port the device is not contacted, and the detection state
    // keeps its initial value.
    if (m_eBidiFlag != BIDI_NONE && !m_sPortName.IsEmpty())
    {
        m_oDetection.Initialize(TERMINATION_MODE_BACKGROUND_CACHE, m_sPortName, m_poProductData,
                                false);
        if (m_oDetection.IsIdentified())
        {
            m_sModelName = m_oDetection.GetModelName();
            // A local object finds out whether product data exist for the detected ID; the
            // caller's object is initialised again only after that is settled.
            ProductData oDetected;
            m_iDetectionState = oDetected.Initialize(m_hPrinter, m_oDetection.GetSysObjectID(),
                                                     ProductData::SysObjectIdOnly, CVString())
                                    ? s_iIdentified
                                    : s_iIdentifiedWithoutProductData;
            if (m_iDetectionState == s_iIdentifiedWithoutProductData)
            {
                // A printer of the universal driver may lack the product data
                // of a device of the maker: a compatibility pack may bring it.
                ProductData oInstalled;
                oInstalled.Initialize(m_hPrinter, CVString(), ProductData::PrinterModelId,
                                      CVString());
                // The order of the conditions matters: the list lookup comes first, then the
                // question to the network library, and the check that may install a pack runs
                // last, for a universal-driver printer with one of the maker's devices.
                if (IsOneOf(oInstalled.GetPrinterProductUniqueId(),
                            GetProductCodes(&oInstalled).vsUniversal) &&
                    IsVelkorDevice(m_oDetection.GetSysObjectID()) &&
                    DCPUpdateHandler(m_oDetection.GetSysObjectID(), oDetected, nullptr)
                        .CheckForAndInstallDCPUpdates(false, nullptr))
                {
                    // An installed pack is not enough by itself: the state rises only if the same
                    // lookup now finds product data for this device.
                    if (oDetected.Initialize(m_hPrinter, m_oDetection.GetSysObjectID(),
                                             ProductData::SysObjectIdOnly, CVString()))
                        m_iDetectionState = s_iIdentified;
                    oDetected.Initialize(m_hPrinter, m_oDetection.GetSysObjectID(),
                                         ProductData::SysObjectId, CVString());
                }
            }
            // Not an else branch, since the block above may just have raised the state.
            if (m_iDetectionState == s_iIdentified)
            {
                // Placed before the initialisation further down, so that one reads the product
                // data after any pack has been installed. The result is not needed here, as the
                // start goes on either way.
                if (m_poProductData != nullptr)
                    DCPUpdateHandler(m_oDetection.GetSysObjectID(), *m_poProductData, nullptr)
                        .CheckForAndInstallDCPUpdates(false, nullptr);
                const CVString sCode = ProductCode();
                // For a listed product `m_poDeviceStatus` stays null, so every use of it needs a
                // null check, as in `StartObjects` and `SetRefreshInterval`.
                if (!IsOneOf(sCode, GetProductCodes(m_poProductData).vsWithoutDeviceStatus))
                {
                    // Any non-blank value selects the status service, even "0". Without product
                    // data the choice falls to SNMP.
                    const bool bService =
                        m_poProductData != nullptr &&
                        !m_poProductData->GetInfo(CVString(u"VBDS_SUPPORT")).IsBlank();
                    if (bService)
                        m_poDeviceStatus = std::make_unique<DeviceStatusVBDS>(
                            m_hPrinter, m_ullStatusOptions, bInstallationIncomplete);
                    else
                        m_poDeviceStatus = std::make_unique<DeviceStatusSNMP>(
                            m_hPrinter, m_oDetection.GetSysObjectID(), m_sCommunityName,
                            m_ullStatusOptions);
                    // The object is created with the interval known now; later changes reach it
                    // through `SetRefreshInterval`.
                    m_poDeviceStatus->SetRefreshRate(m_lRefreshInterval);
                }
                // Has to precede `StartObjects`, which hands this same pointer to each object it
                // starts.
                if (m_poProductData != nullptr)
                    m_poProductData->Initialize(m_hPrinter, m_oDetection.GetSysObjectID(),
                                                ProductData::SysObjectId, CVString());
                StartObjects(bInstallationIncomplete);
            }
        }
    }
    // Also reached when detection was skipped, and when a device was identified but no product
    // data could be found for it.
    if (m_iDetectionState != s_iIdentified)
    {
        if (m_poProductData != nullptr)
            DCPUpdateHandler(CVString(), *m_poProductData, nullptr)
                .CheckForAndInstallDCPUpdates(false, nullptr);
        m_oDevCap.Initialize(TERMINATION_MODE_ONCE_WHEN_STALE, CVString(), m_poProductData, false);
        // For this one model name the automatic configuration still gets the port, although the
        // device was not identified; otherwise it gets an empty port, as `m_oDevCap` does.
        const bool bModelM = m_poProductData != nullptr &&
                             m_poProductData->GetModelName() == CVString(u"vdrv-upd-family_m");
        m_oAutoConfig.Initialize(TERMINATION_MODE_ONCE_WHEN_STALE,
                                 bModelM ? m_sPortName : CVString(), m_poProductData, false);
    }
}

DeviceInterface::~DeviceInterface()
{
    // The device-status object goes first; every member then stops its own
    // threads as it goes.
    m_poDeviceStatus.reset();
}

// The flag sets how much is started. `BIDI_FULL` starts everything, with periodic refresh for the
// status, job and colour-pin objects. `BIDI_REDUCED` leaves out status and jobs, takes the
// restrictions from the cache only and runs the others in a mode that ends after one pass. Any
// other flag starts just `m_oDevCap`.
void DeviceInterface::StartObjects(bool bInstallationIncomplete)
{
    const bool bFull = m_eBidiFlag == BIDI_FULL;
    m_oDevCap.Initialize(TERMINATION_MODE_BACKGROUND_CACHE, m_sPortName, m_poProductData, false);
    if (!bFull && m_eBidiFlag != BIDI_REDUCED)
        return;
    const _TerminationMode eOnce =
        bFull ? TERMINATION_MODE_BACKGROUND_CACHE : TERMINATION_MODE_ONCE_WHEN_STALE;
    // An unfinished installation matters to the two service-based objects below, and only in full
    // mode; reduced mode passes false.
    const bool bIncomplete = bFull && bInstallationIncomplete;
    m_oAutoConfigVBDS.Initialize(eOnce, m_sPortName, m_poProductData, bIncomplete);
    m_oDeviceCapabilitiesVBDS.Initialize(eOnce, m_sPortName, m_poProductData, bIncomplete);
    m_oAutoConfig.Initialize(eOnce, m_sPortName, m_poProductData, false);
    m_oRestrictions.Initialize(bFull ? TERMINATION_MODE_ONCE : TERMINATION_MODE_CACHE_ONLY,
                               m_sPortName, m_poProductData, false);
    m_oR27CustomType.Initialize(bFull ? TERMINATION_MODE_ONCE : TERMINATION_MODE_ONCE_WHEN_STALE,
                                m_sPortName, m_poProductData, false);
    m_oR27ColorPin.Initialize(bFull ? TERMINATION_MODE_PERIODIC : TERMINATION_MODE_ONCE_WHEN_STALE,
                              m_sPortName, m_poProductData, false);
    if (!bFull)
        return;
    // Null for the products that the constructor gave no status object.
    if (m_poDeviceStatus)
        m_poDeviceStatus->Initialize(TERMINATION_MODE_PERIODIC, m_sPortName, m_poProductData,
                                     false);
    // Bit 0 of the options switches job tracking on: 5 (binary 101) starts it, 4 (binary 100) does
    // not.
    if (m_ullStatusOptions & 1)
        m_oJobStatus.Initialize(TERMINATION_MODE_PERIODIC, m_sPortName, m_poProductData, false);
}

CVString DeviceInterface::ProductCode()
{
    return m_poProductData != nullptr ? m_poProductData->GetPrinterProductUniqueId() : CVString();
}

// --- queries ---------------------------------------------------------------------

const CVString& DeviceInterface::GetPort()
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    return m_sPortName;
}

const CVString& DeviceInterface::GetName()
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    return m_sPrinterName;
}

const CVString& DeviceInterface::GetModelName()
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    return m_sModelName;
}

bool DeviceInterface::IsValid()
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    return m_iDetectionState == s_iIdentified;
}

// Returns the previous status interval, so a caller can put it back later; the previous job
// interval is not reported. The new value is stored even when there is no status object.
LONG DeviceInterface::SetRefreshInterval(LONG lStatusInterval, LONG lJobInterval)
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    const LONG lPrevious = m_lRefreshInterval;
    m_lRefreshInterval = lStatusInterval;
    if (m_poDeviceStatus)
        m_poDeviceStatus->SetRefreshRate(lStatusInterval);
    m_oJobStatus.SetRefreshRate(lJobInterval);
    return lPrevious;
}

void DeviceInterface::ForcedRefreshDeviceStatus()
{
    if (!m_poDeviceStatus)
        return;
    m_poDeviceStatus->UpdateImmediately();
    // The jobs are asked for only after the device has answered the status query, which spares a
    // second attempt at a device that is silent.
    if (m_poDeviceStatus->IsAnswered())
        m_oJobStatus.UpdateImmediately();
}

bool DeviceInterface::DoesPrinterTrackJobs()
{
    // The state is tested first because `StartObjects` runs for identified devices only; otherwise
    // the job object was never initialised.
    return m_iDetectionState == s_iIdentified && m_oJobStatus.DoesPrinterTrackJobs();
}

LONG DeviceInterface::DeleteActivePrintJob(LONG lJob)
{
    // -1 here means that no request was sent; after this point the result is the one from
    // `TerminateJob`.
    if (m_iDetectionState != s_iIdentified)
        return -1;
    const LONG lResult = m_oJobStatus.TerminateJob(lJob);
    // Refreshed whatever the result, so the job data are renewed at once instead of at the next
    // interval.
    m_oJobStatus.UpdateImmediately();
    return lResult;
}

bool DeviceInterface::FindCompletedQuorinJob(JobStatus::_CompletedJob& oJob)
{
    return m_iDetectionState == s_iIdentified && m_oJobStatus.FindQuorinCompletedJob(oJob);
}

void DeviceInterface::UpdateDataModelWithAutoConfigInfo()
{
    m_oAutoConfig.UpdateDataModel(m_poObservers, m_poFeatureServices, m_poCapabilities);
}

bool DeviceInterface::IsColorDevice(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Starts as false, so a printer for which the feature yields no value counts as one without
    // colour.
    bool bColor = false;
    oInterfaces.GetDefaultSettings()
        ->GetBooleanFeature(F(u"color-supported"))
        .GetDefaultValue(bColor, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    return bColor;
}

// Accepts an IP address, or a text made up only of characters that host names use.
// "printer-1.example" passes; "-o" fails on its first character, and "a b" or "a/b" on the
// character in the middle.
bool DeviceInterface::IsAcceptableDeviceAddress(const CVString& sAddress)
{
    if (sAddress.IsEmpty())
        return false;
    if (DeviceLink::ValidateIPFormat(sAddress, 2, false))
        return true;
    // A leading hyphen could be read as an option on a command line, and 253 characters is the
    // longest a DNS name can be in text form. The empty text has been dealt with above, so the
    // first character exists.
    if (sAddress[0] == u'-' || sAddress.GetLength() > 253)
        return false;
    // The ranges are spelled out for ASCII, so the result does not depend on a locale. Colon,
    // slash and space are missing, so a name cannot add a port or a path to the URL built from it.
    for (char16_t ch : sAddress.GetView())
        if (!((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
              (ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u'-'))
            return false;
    return true;
}

void DeviceInterface::SetStockToolTimeoutForTesting(DWORD dwMilliseconds)
{
    // 0 brings the default back. The limit is shared by all device interfaces of the process.
    StockToolTimeout() = dwMilliseconds == 0 ? s_dwStockToolTimeout : dwMilliseconds;
}

// Lets the Java tool write into the user's application folder and moves the file to the target
// only after the tool has ended in time and left a file with content. Success is judged by that
// file, not by the tool's exit code.
bool DeviceInterface::GetStockLibraryDataFromDevice(const CVString& sTargetFile)
{
    // Comes before any check, so that an early return does not leave an older file at the target.
    platform::DeleteFile(std::u16string_view(sTargetFile));
    if (m_poFeatureServices == nullptr)
        return false;
    // Stays empty if the feature has no value, and the address check below turns that away.
    CVString sAddress;
    m_poFeatureServices->GetStringFeature(P({u"vdrv-device-bidi-ip-address"}))
        ->GetValue(sAddress, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    // The address reaches the tool's command line: nothing else than an
    // address may pass.
    if (!IsAcceptableDeviceAddress(sAddress))
        return false;

    const User oUser(CVString(u"PrinterDriver"));
    const CVString sOutput =
        CVString::Format(u"%s\\%s", oUser.GetUserApplicationDirectory(), s_pszStockLibraryFile);
    // Java runs as a host process and needs host paths, while the file functions used here take
    // the Windows form, so both forms of the output path are kept.
    const std::u16string sHostOutput = HostPath(sOutput);
    const std::u16string sHostModules = HostPath(VelkorUtilities::getModulePath());
    if (sHostOutput.empty() || sHostModules.empty())
        return false;
    // A file left by an earlier run is never taken for this one's.
    platform::DeleteFile(std::u16string_view(sOutput));
    // Built with the host's separators: for a module folder "/m" it begins
    // ".:/m/qdJStock.jar:/m/qdJQuery.jar".
    std::u16string sClassPath = u".";
    for (const char16_t* psz :
         {u"qdJStock.jar", u"qdJQuery.jar", u"qdJOper.jar", u"qdJRecords.jar", u"qdJTool.jar"})
        sClassPath += u":" + sHostModules + u"/" + psz;
    // Each argument is an element of its own, so a path with spaces needs no quoting here. The
    // tool is given the host form of the output path.
    const std::vector<std::u16string> vsArguments = {
        u"-cp",
        sClassPath,
        u"com.velkor.stocklibrary.StockLibraryQuery",
        u"999",
        std::u16string(u"http://") + sAddress.GetString(),
        u"-l",
        u"0",
        u"-o",
        u"2",
        sHostOutput,
    };
    std::u16string sJava = u"java";
    // A Java below `JAVA_HOME` is preferred if it is really there; if not, the bare name stays.
    // The `error_code` overload makes a folder that cannot be examined count as absent instead of
    // throwing.
    if (const char* pszHome = std::getenv("JAVA_HOME"); pszHome != nullptr && *pszHome != 0)
    {
        const std::filesystem::path oJava = std::filesystem::path(pszHome) / "bin" / "java";
        std::error_code oError;
        if (std::filesystem::exists(oJava, oError))
            sJava = oJava.u16string();
    }
    platform::PROCESS_INFORMATION oProcess{};
    // Any failure to start is reported as the event for a missing Java, and there are no handles
    // to close yet on this path.
    if (!platform::CreateHostProcess(sJava, vsArguments, oProcess))
    {
        if (m_poFeatureServices != nullptr)
            m_poFeatureServices->ProcessEvent(
                EventNotification(EventId(EVENT_JAVA_VIRTUAL_MACHINE_NOT_INSTALLED)));
        return false;
    }
    // Only a finished process counts as ended; a failed wait is handled like one that ran out of
    // time.
    bool bEnded = platform::WaitForProcess(oProcess.hProcess, StockToolTimeout()) == WAIT_OBJECT_0;
    if (!bEnded)
    {
        // A tool that overran may still be writing: it is stopped and its
        // file is not used.
        platform::TerminateProcess(oProcess.hProcess, 1);
        // Termination does not complete at once, so this second wait makes sure the tool no longer
        // writes when its file is deleted below.
        platform::WaitForProcess(oProcess.hProcess, INFINITE);
    }
    // Closed for both outcomes, and not before the last wait, which still needs the process
    // handle.
    platform::CloseProcessHandle(oProcess.hThread);
    platform::CloseProcessHandle(oProcess.hProcess);
    std::error_code oError;
    const std::filesystem::path oOutput(sHostOutput);
    // A tool that was stopped, a missing file and an empty file are all failures, and whatever was
    // written is removed. `bEnded` is tested first, so the file of a stopped tool is not even
    // looked at.
    if (!bEnded || !std::filesystem::is_regular_file(oOutput, oError) ||
        std::filesystem::file_size(oOutput, oError) == 0)
    {
        platform::DeleteFile(std::u16string_view(sOutput));
        return false;
    }
    // A move that fails also gives false, so true means that the target holds the new file.
    return platform::MoveFileReplacing(std::u16string_view(sOutput),
                                       std::u16string_view(sTargetFile)) == ERROR_SUCCESS;
}
