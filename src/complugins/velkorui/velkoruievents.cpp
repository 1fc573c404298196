// Printer events and the driver upgrade: the handle each event needs, the
// per-user and low-integrity storage, the two initialisation phases that make
// a printer usable (fixed printer data, the data model's default DEVMODE and
// the capability caches) and the clean-up after a printer is deleted.
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/msdevmode/msdevmodeusingiprintcorehelper.h"
#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "environment/driverloadedcontext.h"
#include "environment/impersonationwrappers.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/identity/identity.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/configfilemanager.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace
{

// The printer data key that holds what phase 1 and the administrator defaults write. Event 5 looks
// below it for FeatureKeywordSize to decide whether the printer has been initialised.
constexpr const char16_t* kPrinterDriverData = u"PrinterDriverData";
// These codes travel in the same iEvent parameter as the print system's small event numbers, so
// one handler and one set of IsOneOf lists serve both. UpgradePrinter passes 10500 itself.
constexpr int kUpgradeEvent = 10500;
constexpr int kForceInstallEvent = 10501;
constexpr int kTerminalServerInstallEvent = 10504;
/// The private entry that marks a DEVMODE as the one the installation wrote.
constexpr WORD kInstalledDevmodeEntry = 25;
/// Factory defaults of at most this many bytes are passed over.
constexpr std::size_t kMinimumFactoryDefaults = 100;
/// The largest factory-defaults image read.
constexpr DWORD kMaximumFactoryDefaults = 16 * 1024 * 1024;
/// The print system's no-UI flag of a printer event.
constexpr DWORD kNoUiFlag = 1;

// Builds the execution context that a function holds while it runs. The result must be bound to a
// named local: an unnamed temporary would end with its own statement, and the context would be
// gone before the work it describes.
ExecutionContextLifetime Context(std::int32_t iId, const char16_t* pszFunction)
{
    return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
        iId, CVString(u"velkorui"), CVString(pszFunction), __LINE__, false, CVString()));
}

/// Logs (and, with `fForce`, shows) the exception; never throws.
void Report(const char16_t* pszFunction, bool fForce, bool fSuppress, const std::exception* po,
            const CVString& sText, int iLine) noexcept
{
    // Report is called from catch blocks and is noexcept, so an exception from the message code
    // would end the process. Swallowing it also keeps the original exception intact for callers
    // that rethrow with a plain throw. The exception pointer is null when the caller caught
    // something that is not a std::exception.
    try
    {
        VelkorException::DisplayExceptionMessage(
            fForce, fSuppress, po, CVString(u"velkorui"), iLine, CVString(pszFunction),
            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, sText, CVString());
    }
    catch (...)
    {
    }
}

// The format must take two strings, the event's name and then the printer's name. Text beyond 511
// bytes is cut off, because snprintf bounds the write and still terminates the buffer.
CVString Format(const char* pszFormat, int iEvent, const CVString& sPrinter)
{
    char ach[512];
    std::snprintf(ach, sizeof ach, pszFormat, GetPrinterEventName(iEvent),
                  sPrinter.ToUtf8().c_str());
    return CVString::FromUtf8(ach);
}

// Like Format, but the format must begin with an unsigned conversion for the event's number,
// followed by the two strings. Mixing up the two helpers would make snprintf read an integer as a
// string pointer.
CVString FormatCode(const char* pszFormat, int iEvent, const CVString& sPrinter)
{
    char ach[512];
    std::snprintf(ach, sizeof ach, pszFormat, static_cast<unsigned>(iEvent),
                  GetPrinterEventName(iEvent), sPrinter.ToUtf8().c_str());
    return CVString::FromUtf8(ach);
}

/// The model a universal driver's data model chose ("vdrv-universal-driver-
/// models"); empty when it chose none, or only the first model made at run
/// time.
CVString UniversalDriverModel(DataModelFeatureServices& rModel)
{
    const FeatureIdWithContext oPath{FeatureId(DataModelIds::FEAT_VDRV_UNIVERSAL_DRIVER_MODELS)};
    // The support test comes first, so the option is fetched only from a data model that has the
    // feature.
    if (!rModel.IsFeatureSupported(oPath, true))
        return CVString();
    // Two values stand for no choice, and both give an empty string. ApplyConnectionDefaults then
    // looks up the product by ModelName instead of PrinterModelId.
    const ValueId oValue = rModel.GetOptionFeature(oPath)->GetValue();
    if (oValue.GetValueEnum() == DataModelIds::VAL_UNSPECIFIED ||
        oValue.GetValueEnum() == DataModelIds::VAL_FIRST_DYNAMIC)
        return CVString();
    return oValue.GetDisplayString();
}

/// The core driver's default colour matching method into the DEVMODE under
/// work, when its bridge has one.
void SetDefaultIcmMethod(WorkflowObjectWithReusableDataModel& rWorkflow)
{
    // The cast gives null when there is no feature manager or when it is of another kind; the
    // DEVMODE then keeps the method it has.
    auto* poMapper = dynamic_cast<MsDevmodeValueMapper*>(rWorkflow.GetMsFeatureManager());
    if (poMapper == nullptr)
        return;
    try
    {
        // The lookup reports through fFound whether it has a default. The returned number is
        // written only when the flag is set, since the value alone does not tell a real default
        // from none.
        bool fFound = false;
        const DWORD dwMethod =
            poMapper->GetMsOptionFeatureDefaultValue(MsFeatureKey::kIcmMethod, false, fFound);
        if (fFound)
            poMapper->GetStrategy().SetMsFeatureValue(MsFeatureKey::kIcmMethod, dwMethod, false);
    }
    catch (const VelkorException&)
    {
        // A bridge without the method's table keeps the DEVMODE's.
    }
}

bool IsOneOf(int iEvent, std::initializer_list<int> oCodes)
{
    for (int i : oCodes)
        if (i == iEvent)
            return true;
    return false;
}

// Stores one DWORD as REG_DWORD data. The address passed is that of the by-value parameter, which
// lives until the call returns.
void WriteDword(HANDLE hPrinter, const char16_t* pszKey, const char16_t* pszValue, DWORD dw)
{
    Printer::SetPrinterDataExMandatoryWrapper(hPrinter, pszKey, pszValue, REG_DWORD,
                                              reinterpret_cast<const BYTE*>(&dw), sizeof dw);
}

/// The current system time as a file time (100 ns since 1601).
std::uint64_t FileTimeNow()
{
    using namespace std::chrono;
    // The system clock counts from 1970, so the seconds between 1601 and 1970 are added as 100 ns
    // ticks. For the first instant of 1970 the result is 11644473600 * 10000000 =
    // 116444736000000000.
    constexpr std::uint64_t kSecondsTo1970 = 11644473600ULL;
    const auto uTicks = static_cast<std::uint64_t>(
        duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100);
    return uTicks + kSecondsTo1970 * 10000000ULL;
}

// The full length of a DEVMODE is its public part plus the driver's private part: dmSize 220 with
// dmDriverExtra 1000 gives 1220. Null gives 0. Both numbers come from the header itself, so the
// block must really be that long.
DWORD DevmodeBytes(const DEVMODEW* po)
{
    return po == nullptr ? 0 : static_cast<DWORD>(po->dmSize) + po->dmDriverExtra;
}

/// The page-description language of the driver as product and model keys
/// name it: PostScript before PCL XL before XPS before PDF.
CVString PdlSuffix(HANDLE hPrinter)
{
    // The result is appended to product and model names, hence the leading space in each suffix.
    // The tests run in order of preference, so a driver with both 0x200 and 0x40 set gets " PS"
    // and not " PCL6".
    std::uint64_t uCaps = 0;
    try
    {
        uCaps = PrintDriver().GetDriverCapability(hPrinter, 0x807C0);
    }
    catch (const VelkorException&)
    {
        // A driver whose capabilities cannot be read gets the same empty suffix as one with none
        // of the four tested bits, so the lookup goes on with the bare names.
        return CVString();
    }
    if (uCaps & 0x200)
        return CVString(u" PS");
    if (uCaps & 0x40)
        return CVString(u" PCL6");
    if (uCaps & 0x400)
        return CVString(u" XPS");
    if (uCaps & 0x80000)
        return CVString(u" PDF");
    return CVString();
}

}  // namespace

// Works out the registry key name from the name alone, because a deleted printer can no longer be
// asked for it. An empty result means that no key can be named, and the caller must then delete
// nothing.
CVString VelkorUI::GetDeletedPrinterKeyName(const CVString& sPrinterName,
                                            const CVString& sComputerName)
{
    CVString sName = sPrinterName;
    // A printer of this computer may be named with the computer in front. With computer PC1 the
    // prefix is \\PC1\, six characters, so \\PC1\Laser becomes Laser, while \\SRV\Laser keeps its
    // full name. A name that is just the prefix becomes empty and is caught by the test below.
    const CVString sPrefix = CVString(u"\\\\") + sComputerName + CVString(u"\\");
    if (!sComputerName.IsEmpty() && sName.GetView().starts_with(sPrefix.GetView()))
        sName = CVString(sName.GetView().substr(sPrefix.GetView().size()));
    if (sName.IsEmpty())
        return CVString();
    // The null handle stands in for the printer, which is already gone when this is called.
    return VelkorUtilities::ConvertPrinterNameToRegistryKey(sName, nullptr);
}

HRESULT VelkorUI::UpgradePrinter(DWORD dwLevel, BYTE* pbUpgradeInfo) noexcept
{
    try
    {
        const ExecutionContextLifetime oContext = Context(31509, u"VelkorUI::UpgradePrinter");
        // Levels 0 to 2 are accepted, all read the same way: the first pointer in the record is
        // taken as the printer's name. Anything else fails before the record is touched.
        if (dwLevel > 2 || pbUpgradeInfo == nullptr)
            return E_FAIL;
        // The record's first member is the printer's name.
        const WCHAR* pszName = *reinterpret_cast<const WCHAR* const*>(pbUpgradeInfo);
        // An exception from this constructor ends the upgrade before the handler starts, and the
        // caller receives E_FAIL.
        Printer oPrinter(pszName, false);
        PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(pszName, kUpgradeEvent);
        return S_OK;
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::UpgradePrinter", false, false, &e, CVString(), __LINE__);
    }
    catch (...)
    {
        Report(u"VelkorUI::UpgradePrinter", false, false, nullptr, CVString(), __LINE__);
    }
    return E_FAIL;
}

HRESULT VelkorUI::PrinterEvent(const WCHAR* pszPrinterName, int iEvent, DWORD dwFlags,
                               LONG_PTR) noexcept
{
    // Event 3 is reported with the force flag even when the caller asked for no UI; any other
    // event is suppressed when that flag is set. With dwFlags 1, event 3 gives force true and
    // suppress false, and event 1 gives the reverse. Both are fixed from the event as received, so
    // an event 5 that the handler turns into 3 still reports as event 5.
    const bool fForce = iEvent == 3;
    const bool fSuppress = iEvent != 3 && (dwFlags & kNoUiFlag) != 0;
    try
    {
        const ExecutionContextLifetime oContext = Context(31510, u"VelkorUI::PrinterEvent");
        // S_OK means that no exception came out of the handler. It is also returned for events the
        // handler ignores and for failures that the handler or phase 2 reports and absorbs.
        PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(pszPrinterName, iEvent);
        return S_OK;
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::PrinterEvent", fForce, fSuppress, &e, CVString(), __LINE__);
    }
    catch (...)
    {
        Report(u"VelkorUI::PrinterEvent", fForce, fSuppress, nullptr, CVString(), __LINE__);
    }
    return E_FAIL;
}

// Runs one event from start to end: open the handle the event needs, prepare the storage, run the
// initialisation phases, check the print processor, clean up after a deletion and collect orphans.
// Each step picks its events by its own list, and iEvent can change from 5 to 3 on the way, so the
// later lists see the changed value.
void VelkorUI::PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(const WCHAR* pszPrinterName,
                                                                   int iEvent)
{
    const ExecutionContextLifetime oContext =
        Context(31600, u"VelkorUI::PrinterEventInitalizeDeleteAndPrinterUpgradeHandler");
    // Held until the handler returns, because both phases work on the one reusable workflow object
    // and leave it bound to this printer.
    WorkflowObjectWithReusableDataModelLock oLock(m_oReusableWorkflow);
    if (pszPrinterName == nullptr)
        return;
    const CVString sCallerName(pszPrinterName);
    const bool fVistaOrLater = OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0);
    if (Printer::IsHiddenGuidPrinter(pszPrinterName))
        return;
    if (!IsHandledPrinterEvent(iEvent))
        return;

    Printer oPrinter;
    CVString sHandleName;
    CVString sKeyName;
    try
    {
        // Events 1, 9 and 10504 ask for a normal handle. A failure to open is reported and the
        // handler goes on without one. The deletion events 2, 4, 6 and 10 match none of these
        // branches and open no handle, since their clean-up works from the name.
        if (IsOneOf(iEvent, {1, 9, kTerminalServerInstallEvent}))
        {
            try
            {
                oPrinter.CreateHandle(pszPrinterName);
            }
            catch (const ExceptionPrinterFailure& e)
            {
                Report(u"PrinterEventHandler", false, true, &e,
                       Format("An exception caught during event, %s, while attempting to open a "
                              "normal handle to %s.",
                              iEvent, sCallerName),
                       __LINE__);
            }
        }
        else if (IsOneOf(iEvent, {3, kUpgradeEvent, kForceInstallEvent}))
        {
            // These events write printer data, so full access is tried first. If that is refused,
            // a normal handle is tried, and if that fails too, the handler continues with none.
            // Each failure is reported in suppressed form.
            try
            {
                oPrinter.CreateAllAccessHandle(pszPrinterName);
            }
            catch (const ExceptionPrinterFailure& e)
            {
                Report(u"PrinterEventHandler", false, true, &e,
                       Format("An exception caught during event, %s, while attempting to open an "
                              "ALL-ACCESS handle to %s.",
                              iEvent, sCallerName),
                       __LINE__);
                try
                {
                    oPrinter.CreateHandle(pszPrinterName);
                }
                catch (const ExceptionPrinterFailure& e2)
                {
                    Report(u"PrinterEventHandler", false, true, &e2,
                           Format("An exception caught during event, %s, while falling back and "
                                  "attempting to open a normal handle to %s.",
                                  iEvent, sCallerName),
                           __LINE__);
                }
            }
        }
        else if (iEvent == 5)
        {
            try
            {
                oPrinter.CreateHandle(pszPrinterName);
                DWORD dwSize = 0;
                DWORD dwType = 0;
                DWORD cbNeeded = 0;
                // Only the presence of the value matters here; the size read is not used. Any
                // result but success means that this machine lacks the printer's data.
                if (Printer::GetPrinterDataExMandatoryWrapper(
                        oPrinter.GetPrinterHandle(), kPrinterDriverData, u"FeatureKeywordSize",
                        &dwType, reinterpret_cast<BYTE*>(&dwSize), sizeof dwSize,
                        &cbNeeded) != ERROR_SUCCESS)
                {
                    // Where the data is mirrored, its absence is no reason to initialise, and the
                    // event ends here.
                    if (Printer::IsPrinterDataMirrored(
                            Printer::GetRegPathForMirroredPrinterData(oPrinter.GetPrinterHandle())))
                        return;
                    // A client without the printer's data: initialise it.
                    iEvent = 3;
                    // Initialising writes printer data, so the normal handle is replaced by one
                    // with full access. The mirroring flag is set through that new handle. If it
                    // cannot be opened, the catch below ends the event quietly.
                    oPrinter.CreateAllAccessHandle(pszPrinterName);
                    Printer::SetFlagToEnablePrinterDriverDataMirroring(oPrinter.GetPrinterHandle(),
                                                                       true);
                }
                if (Printer::TestPrinterHandle(oPrinter.GetPrinterHandle()) == nullptr)
                    return;
            }
            catch (const ExceptionPrinterFailure&)
            {
                return;
            }
        }

        // The name is asked of the handle rather than taken from the caller. Phase 2 uses this
        // name, while phase 1, the clean-up and the messages use the caller's. Without a valid
        // handle it stays empty.
        const HANDLE hPrinter = oPrinter.GetPrinterHandle();
        if (hPrinter != nullptr && hPrinter != INVALID_HANDLE_VALUE)
        {
            oPrinter.GetPrinterName(hPrinter, sHandleName);
            sKeyName = VelkorUtilities::ConvertPrinterNameToRegistryKey(sHandleName, hPrinter);
        }
    }
    catch (const ExceptionPrinterFailure&)
    {
        // Printer failures pass on without a report here; PrinterEvent or UpgradePrinter reports
        // them. Other exceptions are first reported together with the event and the printer's
        // name.
        throw;
    }
    catch (const std::exception& e)
    {
        Report(u"PrinterEventHandler", false, true, &e,
               FormatCode("Exception thrown while preparing printer handle, etc. Event=(%u) %s, "
                          "Printer=%s",
                          iEvent, sCallerName),
               __LINE__);
        throw;
    }

    const HANDLE hPrinter = oPrinter.GetPrinterHandle();
    // A plain event 5 has nothing left to do once the product files are unpacked. An event 5 that
    // was turned into 3 above does not stop here and gets the full initialisation.
    if (iEvent == 5 && PrintDriver::HasProductCabBeenExtracted(hPrinter))
        return;

    if (IsOneOf(iEvent, {3, 5, kUpgradeEvent}) && GetDriverLoadedContext().IsSpoolerContext())
    {
        // The token is removed first so that the value is stored under the print system's own
        // account and not under that of the user it is serving. The value is written only when it
        // differs from ".default".
        RevertToPrinterSelfWrapper oAsSpooler;
        oAsSpooler.RemoveImpersonationTokenOnlyIfInSpooler();
        const User oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
        const CVString sHive =
            oUser.GetUserDataStringFromRegistry(CVString(), CVString(u"Hive"), CVString(), false);
        if (sHive != CVString(u".default"))
            oUser.StoreUserDataStringInRegistry(CVString(), CVString(u"Hive"), false,
                                                CVString(u".default"), false);
    }
    // The low-integrity folder and registry key are made before either phase runs, under the
    // spooler's own account when in the spooler. The inner scope ends the wrapper, so the phases
    // do not run inside it.
    if (IsOneOf(iEvent, {3, 5, kUpgradeEvent, kForceInstallEvent, kTerminalServerInstallEvent}))
    {
        RevertToPrinterSelfWrapper oAsSpooler;
        oAsSpooler.RemoveImpersonationTokenOnlyIfInSpooler();
        User::CreateBaseLowIntegrityFolderPathAndSetAccessControl();
        User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl();
    }
    // An exception from phase 1 leaves the handler at once, so phase 2, the print processor check
    // and the orphan collection do not run. Phase 2 reports its own standard exceptions and lets
    // the rest continue. Event 10504 gets phase 1 alone.
    if (IsOneOf(iEvent,
                {1, 3, 5, 9, kUpgradeEvent, kForceInstallEvent, kTerminalServerInstallEvent}))
        PrinterEvent_Phase1Initialization(sCallerName, oPrinter, iEvent);
    if (IsOneOf(iEvent, {1, 3, 5, 9, kUpgradeEvent, kForceInstallEvent}))
        PrinterEvent_Phase2Initialization(sHandleName, oPrinter, iEvent);
    // This also runs for an event 5 that was turned into 3. The check absorbs its own standard
    // exceptions, so a print processor that cannot be set does not fail the installation.
    if (iEvent == 3)
        CheckPrintProcessor(hPrinter, fVistaOrLater, iEvent, sCallerName);
    if (IsOneOf(iEvent, {2, 4, 6, 10}))
        CleanUpDeletedPrinter(sCallerName, iEvent);
    // Reached by each handled event that has not returned early or thrown, whether it adds or
    // removes a printer.
    ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(iEvent);
}

// The gate in front of the handler. A code missing here is dropped before any handle is opened, so
// a new event must be added to this list as well as to the lists of the steps it needs. Codes 7
// and 8, for example, are ignored.
bool VelkorUI::IsHandledPrinterEvent(int iEvent)
{
    return IsOneOf(iEvent, {1, 2, 3, 4, 5, 6, 9, 10, kUpgradeEvent, kForceInstallEvent,
                            kTerminalServerInstallEvent});
}

void VelkorUI::CheckPrintProcessor(HANDLE hPrinter, bool fVistaOrLater, int iEvent,
                                   const CVString& sPrinterName)
{
    try
    {
        // Before Vista an XPS or PDF driver prints through the system's XPS
        // print processor; otherwise a driver that asks for the package's
        // own print processor gets it, when that processor is installed.
        PrintDriver oDriver;
        Printer oPrinter;
        // The mask 0x80400 is 0x80000 plus 0x400, the bits PdlSuffix reads as PDF and XPS. From
        // Vista on this branch is skipped, so those drivers too fall through to the test for the
        // package's own processor. Either branch writes the name only when the printer does not
        // use that processor yet.
        if (!fVistaOrLater && (oDriver.GetDriverCapability(hPrinter, 0x807C0) & 0x80400) != 0)
        {
            if (!oPrinter.IsUsingMs_XpsPrintProcessor(hPrinter))
                oPrinter.SetPrintProcessorName(hPrinter, CVString(u"MS_XPS"));
        }
        else if ((oDriver.GetPrintProcessorInstalledFromHandle(hPrinter) &
                  PrintDriver::PRINT_PROCESSOR_INSTALLED) != 0 &&
                 Printer::IsPrintProcessorInstalled(CVString(Printer::s_pszVelkorPrintProcessor)) &&
                 !oPrinter.IsUsingVelkorOmbrelPrintProcessor(hPrinter))
        {
            oPrinter.SetPrintProcessorName(hPrinter, CVString(Printer::s_pszVelkorPrintProcessor));
        }
    }
    catch (const std::exception& e)
    {
        Report(u"PrinterEventHandler", false, true, &e,
               FormatCode("Exception thrown during print processor check. Event=(%u) %s, "
                          "Printer=%s",
                          iEvent, sPrinterName),
               __LINE__);
    }
}

// Removes the per-printer settings by key name, first below the current user and, for events 4 and
// 6, below the machine as well. It must not go on with an empty key name.
void VelkorUI::CleanUpDeletedPrinter(const CVString& sPrinterName, int iEvent)
{
    const CVString sKeyName = GetDeletedPrinterKeyName(sPrinterName, User::GetFullComputerName());
    if (sKeyName.IsEmpty())
    {
        // An empty name would delete every printer's data below the base key.
        Report(u"PrinterEventHandler", false, true, nullptr,
               FormatCode("No registry key name for the deleted printer. Event=(%u) %s, "
                          "Printer=%s",
                          iEvent, sPrinterName),
               __LINE__);
        return;
    }
    // The same relative path serves below both HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
    const CVString sBase = User::GetUserBasePathFromRegistry(true);
    try
    {
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        RegistryKey oBase = RegistryKey::CreateRegistryKey(oRoot, sBase, 0xF003F, false);
        oBase.DeleteKeyAndSubkeys(sKeyName);
        ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(sKeyName);
    }
    catch (const ExceptionRegistryRequest&)
    {
        // The user's data may never have been written.
    }
    // The machine-wide copy is removed without the impersonation token when in the spooler. This
    // part lies outside the try block above, so a registry failure here reaches PrinterEvent and
    // makes the event return E_FAIL.
    if (iEvent == 4 || iEvent == 6)
    {
        RevertToPrinterSelfWrapper oAsSpooler;
        oAsSpooler.RemoveImpersonationTokenOnlyIfInSpooler();
        RegistryKey oRoot(HKEY_LOCAL_MACHINE, false);
        RegistryKey oBase = RegistryKey::CreateRegistryKey(oRoot, sBase, 0xF003F, false);
        oBase.DeleteKeyAndSubkeys(sKeyName);
    }
}

// Writes the fixed printer data, unpacks the product files and records the product's values.
// Failures are reported and thrown again, because phase 2 builds on what is written here.
void VelkorUI::PrinterEvent_Phase1Initialization(const CVString& /*sPrinterName*/,
                                                 Printer& roPrinter, int iEvent)
{
    const ExecutionContextLifetime oContext =
        Context(31601, u"VelkorUI::PrinterEvent_Phase1Initialization");
    try
    {
        const HANDLE hPrinter = roPrinter.GetPrinterHandle(false);
        // Of the events that reach this phase, 3, 10500 and 10501 record installation states. The
        // connection events and event 5 leave the recorded state alone.
        const bool fStates = !IsOneOf(iEvent, {1, 5, 9, kTerminalServerInstallEvent});
        if (fStates)
            PrintDriver::SetInstallationState(hPrinter, PrintDriver::INSTALLATION_PHASE1_STARTED);
        // The installation facts are written for events 3, 10500 and 10504. Event 10501 shares the
        // state changes but not this block.
        if (IsOneOf(iEvent, {3, kUpgradeEvent, kTerminalServerInstallEvent}))
        {
            PrintDriver oDriver;
            CopyIniDefsSectionToPrinterData(
                hPrinter, CVString(u"Defs"),
                oDriver.GetDriverFiles(hPrinter, PrintDriver::FILE_INI, CVString()));
            Generate_vModelIdRegEntry(hPrinter);
            WorkflowObject::DetermineWorkflowDllType(hPrinter);
            // The clock is read once and then split, so the two halves belong to the same instant.
            // The first instant of 1970, 116444736000000000, splits into 27111902 high and
            // 3577643008 low; a reader joins them as high * 2^32 + low.
            const std::uint64_t uNow = FileTimeNow();
            WriteDword(hPrinter, kPrinterDriverData, u"txInstallTimeHi",
                       static_cast<DWORD>(uNow >> 32));
            WriteDword(hPrinter, kPrinterDriverData, u"txInstallTimeLo", static_cast<DWORD>(uNow));
            // Stored as eight bytes of binary data, because the capability word is 64 bits wide
            // and does not fit a REG_DWORD.
            const std::uint64_t uCaps = oDriver.GetBaseDriverTypeFromDriverInfo2(hPrinter);
            Printer::SetPrinterDataExMandatoryWrapper(
                hPrinter, kPrinterDriverData, u"vBaseDriverCaps", REG_BINARY,
                reinterpret_cast<const BYTE*>(&uCaps), sizeof uCaps);
            WriteDword(hPrinter, kPrinterDriverData, u"SinglePageKeepCollate", 1);
            // The major version goes in the upper 16 bits and the minor in the lower: 6.1 is
            // stored as 0x00060001 and 10.0 as 0x000A0000.
            WriteDword(hPrinter, kPrinterDriverData, u"vServerOsVersion",
                       ((OperatingSystem::s_dwMajorVersion & 0xFFFF) << 16) |
                           (OperatingSystem::s_dwMinorVersion & 0xFFFF));
            // The same XPS and PDF bits as in the print processor check decide whether rendering
            // is forced to the client. For other drivers the value is not written.
            if ((oDriver.GetDriverCapability(hPrinter, 0x807C0) & 0x80400) != 0)
                WriteDword(hPrinter, kPrinterDriverData, u"ForceClientSideRendering", 1);
        }
        // The product files are unpacked where the folders may be written:
        // in the print system's own process or by an administrator.
        if (GetDriverLoadedContext().IsSpoolerContext() || User::IsThreadRunningAsAdmin())
        {
            UnpackProductCabAndWriteProductMappings(hPrinter, iEvent);
            // Nothing else of this phase concerns event 5.
            if (iEvent == 5 && !TellFeaturesOfPrinterEvent(hPrinter, iEvent))
                return;
        }
        // The product's values are written only when the workflow could be bound to the printer
        // and has product data. Binding comes first, so the product data is that of this printer.
        if (IsOneOf(iEvent, {kUpgradeEvent, 3}) && m_oReusableWorkflow.BindToPrinter(hPrinter))
            if (ProductData* poProduct = m_oReusableWorkflow.GetProductDataObj())
                poProduct->UpdateRegistryWithProductDataValues();
        // Reached only when nothing above threw. After a failure the state stays at
        // INSTALLATION_PHASE1_STARTED.
        if (fStates)
            PrintDriver::SetInstallationState(hPrinter, PrintDriver::INSTALLATION_PHASE1_DONE);
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::PrinterEvent_Phase1Initialization", false, true, &e, CVString(),
               __LINE__);
        throw;
    }
}

// Builds the settings: administrator defaults and the default DEVMODE for events 3 and 10500,
// connection defaults for a connection. Standard exceptions are reported and not passed on, so the
// event can still succeed; the recorded installation state then shows how far the work came.
void VelkorUI::PrinterEvent_Phase2Initialization(const CVString& sPrinterName, Printer& roPrinter,
                                                 int iEvent)
{
    const ExecutionContextLifetime oContext =
        Context(31602, u"VelkorUI::PrinterEvent_Phase2Initialization");
    // An IPP printer answers only the user logged on to the machine: the
    // factory defaults and the install branch run as that user.
    struct LoggedInUserToken
    {
        // The destructor closes the token on each way out, including exceptions. The object is
        // declared outside the try block so that it outlives the thread-token wrappers that use
        // the handle. It stays null for a printer that is not an IPP printer.
        HANDLE h = nullptr;
        ~LoggedInUserToken()
        {
            if (h != nullptr)
                platform::CloseTokenHandle(h);
        }
    } oToken;
    try
    {
        const HANDLE hPrinter = roPrinter.GetPrinterHandle(false);
        if (roPrinter.IsIppPrinter(hPrinter))
            oToken.h = VProcess::GetTokenForLoggedInUser();
        WorkflowObjectWithReusableDataModel& rWorkflow = m_oReusableWorkflow;
        // The result is not looked at here; the steps that need a bound workflow test IsBound
        // themselves.
        rWorkflow.BindToPrinter(hPrinter);
        if (iEvent == 3 || iEvent == kUpgradeEvent)
        {
            // The wrapper covers only this block. InstallDefaultDevmode receives the token and
            // sets up its own wrapper, and the step for connections between them runs outside
            // both.
            const SetThreadTokenWrapper oUser(oToken.h);
            rWorkflow.SetPrinterEventFlag(1);
            // This must come before InstallDefaultDevmode, whose saved settings take up the
            // administrator defaults published here.
            WriteAdministratorDefaults(hPrinter);
        }
        if (IsOneOf(iEvent, {1, 9, kTerminalServerInstallEvent}))
            ApplyConnectionDefaults(sPrinterName, hPrinter, iEvent);
        if ((iEvent == 3 || iEvent == kUpgradeEvent) && rWorkflow.IsBound())
            InstallDefaultDevmode(sPrinterName, hPrinter, iEvent, oToken.h);
    }
    catch (const std::exception& e)
    {
        Report(u"VelkorUI::PrinterEvent_Phase2Initialization", false, true, &e,
               FormatCode("Exception thrown during Phase-2 of Initialization. Event=(%u) %s, "
                          "Printer=%s",
                          iEvent, sPrinterName),
               __LINE__);
    }
}

// Publishes the factory defaults as two printer data values, one for document and one for device
// settings. The defaults repository is asked first, and the driver's CFG file is read when that
// finds nothing. With neither source, the method returns without writing.
void VelkorUI::WriteAdministratorDefaults(HANDLE hPrinter)
{
    const ExecutionContextLifetime oContext =
        Context(31604, u"VelkorUI::PrinterEvent_Phase2Initialization");
    ByteBuffer oBuffer;
    bool fFound = false;
    // Workflow type 2 skips the repository and goes straight to the CFG file. Type 1 searches by
    // the model in the driver INI and by product. Other types pass an empty model and no product,
    // which leaves the printer's name as the one key for the search.
    if (m_oReusableWorkflow.GetWorkFlowType() != 2)
    {
        CVString sPrinterName;
        Printer(hPrinter).GetPrinterName(hPrinter, sPrinterName);
        CVString sModelKey;
        if (m_oReusableWorkflow.GetWorkFlowType() == 1)
            sModelKey = Printer(hPrinter).GetPrinterModelIdFromIniFile();
        fFound = ReadFullFeatureSetDefaults(hPrinter, sModelKey, ProductData::ModelName,
                                            m_oReusableWorkflow.GetWorkFlowType() == 1,
                                            sPrinterName, oBuffer);
    }
    if (!fFound)
    {
        PrintDriver oDriver;
        const CVString sFile = oDriver.GetDriverFiles(hPrinter, PrintDriver::FILE_CFG, CVString());
        if (sFile.IsEmpty())
            return;
        // The file is read as stored, with no change of encoding, because its bytes are parsed as
        // a settings image and not as text.
        SimpleFile oFile(sFile, kCharacterEncodingAsStored);
        if (!oFile.FileExists())
            return;
        oFile.ReadTheFile(oBuffer, kMaximumFactoryDefaults);
    }
    // Smaller images hold no settings worth publishing.
    if (oBuffer.size() <= kMinimumFactoryDefaults)
        return;
    // The image can hold several name spaces. Document and device settings are taken out and each
    // is packed again into an image of its own, so that either value can be read without the
    // other.
    const PersistentAttributes oDefaults(oBuffer, false, nullptr);
    const struct
    {
        AttributeBytesNameSpacesId oId;
        const char16_t* pszValue;
    } aoNameSpaces[] = {
        {PersistentAttributes::GetDataModelDocPropNameSpaceId(), u"AdminDocDefaults"},
        {PersistentAttributes::GetDataModelDevicePropNameSpaceId(), u"AdminDevDefaults"},
    };
    for (const auto& o : aoNameSpaces)
    {
        AttributeBytesRawList oList;
        oDefaults.GetAttributeBytesListForNameSpace(o.oId, oList);
        // A name space without settings is skipped, and no value is written for it.
        if (oList.IsEmpty())
            continue;
        AttributeBytesNameSpaces oOne;
        oOne.SetNameSpaceAttributes(o.oId, oList);
        const ByteBuffer oState = PersistentAttributes(oOne).GetPersistentAttributesState();
        if (!oState.empty())
            Printer::SetPrinterDataExMandatoryWrapper(hPrinter, kPrinterDriverData, o.pszValue,
                                                      REG_BINARY, oState.data(),
                                                      static_cast<DWORD>(oState.size()));
    }
}

// Looks for factory defaults by product, by model and by printer name, and returns whether any
// were found, with the bytes in oOut. Without fWithProduct the product and model keys both stay
// empty. The model type tells the product data how sModel is to be understood.
bool VelkorUI::ReadFullFeatureSetDefaults(HANDLE hPrinter, const CVString& sModel, int iModelType,
                                          bool fWithProduct, const CVString& sPrinterName,
                                          ByteBuffer& oOut)
{
    const CVString sSuffix = PdlSuffix(hPrinter);
    CVString sProduct;
    CVString sModelKey;
    if (fWithProduct)
    {
        if (ProductData* poProduct = m_oReusableWorkflow.GetProductDataObj())
        {
            // The product data is set up from the model before its unique id is asked for. The
            // language suffix then separates the PostScript defaults of a product from its PCL
            // ones. Without product data the product key stays empty and the model key is still
            // tried.
            poProduct->Initialize(hPrinter, sModel,
                                  static_cast<ProductData::ModelTypeEnum>(iModelType), CVString());
            poProduct->GetInfo(ProductData::InfoProductUniqueId, sProduct);
            sProduct += sSuffix;
        }
        sModelKey = sModel + sSuffix;
    }
    // The model key names a file of the defaults repository.
    sModelKey.Replace(u"/", u"_");
    return DefaultsConfigurationManager().GetFullFeatureSetDefaults(sProduct, sModelKey,
                                                                    sPrinterName, oOut);
}

// Sets up the DEVMODE of a connected printer: copy the one held for it, build the data model on
// the copy, bring in the repository's defaults, write the result back and publish it. It returns
// quietly when the workflow is not bound or the DEVMODE has no private block.
void VelkorUI::ApplyConnectionDefaults(const CVString& sPrinterName, HANDLE hPrinter, int iEvent)
{
    const ExecutionContextLifetime oContext =
        Context(31605, u"VelkorUI::PrinterEvent_Phase2Initialization");
    WorkflowObjectWithReusableDataModel& rWorkflow = m_oReusableWorkflow;
    if (!rWorkflow.IsBound())
        return;
    // The connection's DEVMODE, read within the printer record's bytes.
    const ByteBuffer oHeld = Printer::GetSystemDefaultDevmodeIfHeld(hPrinter);
    // This points into oHeld and is valid only as long as that buffer. The test below checks for
    // an empty buffer first, so the header is not read when there is none.
    const auto* poHeld = reinterpret_cast<const DEVMODEW*>(oHeld.data());
    // Only a connection whose DEVMODE carries a private block is set up.
    if (oHeld.empty() || poHeld->dmDriverExtra == 0)
        return;
    // All further work is done on the copy kept by the workflow, not on the bytes read from the
    // printer record.
    auto* poCopy = reinterpret_cast<DEVMODEW*>(rWorkflow.KeepDevmodeCopy(poHeld));
    if (poCopy == nullptr)
        return;
    const DWORD cbCopy = DevmodeBytes(poCopy);
    MSDeviceCapabilities* poCapabilities = rWorkflow.GetMSDeviceCapabilities();
    ApplicationFeatureServicesBase* poServices =
        rWorkflow.GetApplicationFeatureServices(hPrinter, poCopy, poCapabilities);
    // The order matters: the feature manager takes the services obtained just before, and the data
    // model is then instantiated with the feature manager in place.
    rWorkflow.CreateMsFeatureManagerFromDevmode(hPrinter, poCopy, cbCopy, m_poCoreHelper,
                                                poServices);
    rWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
        rWorkflow, hPrinter, 3, m_dwPublicationState, poServices, false);
    // Fetched after the call that instantiates the data model. It is null without device
    // capabilities or when the services are of another kind; the import is then skipped and
    // nothing is published.
    auto* poModel =
        poCapabilities == nullptr
            ? nullptr
            : dynamic_cast<DataModelFeatureServices*>(poCapabilities->GetFeatureServices());
    // fUpdate decides whether the model's values are written into the DEVMODE, and fFound whether
    // the result is published. Workflow type 2 leaves them true and false, so its DEVMODE is
    // updated but neither published nor stored as user defaults.
    bool fFound = false;
    bool fUpdate = true;
    const int iType = rWorkflow.GetWorkFlowType();
    if (iType != 2)
    {
        try
        {
            // Workflow type 1 names its model in the driver INI; a universal
            // driver's model is the one its data model chose, else the
            // product is left to the model name.
            const CVString sModel = iType == 1 ? Printer(hPrinter).GetPrinterModelIdFromIniFile()
                                    : poModel != nullptr ? UniversalDriverModel(*poModel)
                                                         : CVString();
            ByteBuffer oDefaults;
            // The model type must match where the name came from. A name from the INI, or an empty
            // one, is looked up as ModelName; a model chosen by a universal driver's data model is
            // looked up as PrinterModelId.
            if (ReadFullFeatureSetDefaults(hPrinter, sModel,
                                           sModel.IsEmpty() || iType == 1
                                               ? ProductData::ModelName
                                               : ProductData::PrinterModelId,
                                           true, sPrinterName, oDefaults))
            {
                fFound = true;
                if (!oDefaults.empty() && poModel != nullptr)
                    ImportConnectionDefaults(*poModel, oDefaults);
            }
            else
            {
                // With no defaults in the repository, the common XML configuration alone supplies
                // the settings, and the result still counts as found and is published. When
                // defaults are found, ImportConnectionDefaults loads that configuration itself.
                rWorkflow.LoadCommonlyUsedFeaturesFromXmlConfigFile();
                fFound = true;
            }
        }
        catch (const VelkorException& e)
        {
            // On a thread with low permissions the failure is not reported. In either case the
            // data model's values are kept out of the DEVMODE.
            if (!OperatingSystem::IsThreadWithLowPermissions())
                Report(u"VelkorUI::PrinterEvent_Phase2Initialization", false, true, &e,
                       CVString(u"Exception thrown while instantiating a DataModel and updating "
                                u"devmode."),
                       __LINE__);
            fUpdate = false;
        }
    }
    if (fUpdate)
        rWorkflow.UpdatePublicAndPrivateDevmodeWithDataModelData();
    // The capabilities may have been cached from the DEVMODE as it was before the update, so they
    // are dropped.
    if (poCapabilities != nullptr)
        poCapabilities->InvalidateCaches();
    if (!fFound || poModel == nullptr)
        return;
    PublishDevmode(sPrinterName, rWorkflow.GetVDevmode().GetPublicDevmode(), iEvent);
    WriteUserDefaults(*poModel, sPrinterName, hPrinter);
}

// Brings the document settings of a defaults image into the data model, then the common
// configuration, and validates the outcome. Device settings in the image are not read here.
void VelkorUI::ImportConnectionDefaults(DataModelFeatureServices& rModel,
                                        const ByteBuffer& oDefaults)
{
    {
        const ExecutionContextLifetime oImport =
            Context(31567, u"VelkorUI::PrinterEvent_Phase2Initialization");
        AttributeBytesRawList oList;
        PersistentAttributes(oDefaults, false, nullptr)
            .GetAttributeBytesListForNameSpace(
                PersistentAttributes::GetDataModelDocPropNameSpaceId(), oList);
        // The mass set must be closed on both ways out, so the catch block ends it before passing
        // the exception on. A new exit between the two calls has to do the same.
        rModel.BeginMassSet();
        try
        {
            // An image without document settings skips only the import; the common configuration
            // is still loaded and validated.
            if (!oList.IsEmpty())
                rModel
                    .GetAttributeBytesListTranslator(FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES,
                                                     IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
                    ->ImportSettings(oList, static_cast<SourceOfTranslatorDataEnum>(6),
                                     IMPORT_LIST_OF_VALUES_REPLACE);
            m_oReusableWorkflow.LoadCommonlyUsedFeaturesFromXmlConfigFile();
            rModel.ExecuteCapabilitiesValidationOnCurrentSettings(3);
            rModel.ClearPrevious();
        }
        catch (...)
        {
            rModel.EndMassSet();
            throw;
        }
        rModel.EndMassSet();
    }
    const ExecutionContextLifetime oValidation =
        Context(31541, u"VelkorUI::PrinterEvent_Phase2Initialization");
    // The validation is repeated once the mass set has ended, so the settings are also checked in
    // their final state outside it.
    rModel.ExecuteCapabilitiesValidationOnCurrentSettings(3);
}

// Stores the model's document settings as the user's defaults for this printer. The key name is
// formed by the same conversion as in the clean-up, so deleting the printer removes this value
// along with the key.
void VelkorUI::WriteUserDefaults(DataModelFeatureServices& rModel, const CVString& sPrinterName,
                                 HANDLE hPrinter)
{
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(
        PersistentAttributes::GetDataModelDocPropNameSpaceId(),
        rModel
            .GetAttributeBytesListTranslator(FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES,
                                             IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
            ->ExportSettings());
    const ByteBuffer oState = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
    RegistryKey oRoot(HKEY_CURRENT_USER, false);
    std::unique_ptr<RegistryKey> poKey;
    int iError = 0;
    // When the key cannot be opened, the method returns without an error and UserDefaults is not
    // written.
    if (!RegistryKey::OpenRegistryKey(
            poKey, oRoot,
            User::GetUserBasePathFromRegistry(true) +
                VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinterName, hPrinter),
            0x2001F, iError) ||
        poKey == nullptr)
        return;
    poKey->SetBytesValue(CVString(u"UserDefaults"), oState);
}

// Passes the event to the watermark and fax features. The result speaks only of the fax feature:
// it is false without a fax data source, even if the watermark folder was created. Phase 1 uses it
// to decide whether event 5 goes on.
bool VelkorUI::TellFeaturesOfPrinterEvent(HANDLE hPrinter, int iEvent)
{
    using Ds = DataSourceProviderWithDataSources;
    if (m_oReusableWorkflow.GetDataSource(Ds::DS_WATERMARK) != nullptr)
        WatermarkVerticalFeature::CreateUserDriverDataFolder(hPrinter, iEvent);
    auto* poFax =
        dynamic_cast<LanFaxVerticalFeature*>(m_oReusableWorkflow.GetDataSource(Ds::DS_LAN_FAX));
    if (poFax == nullptr)
        return false;
    poFax->OnPrinterEvent(iEvent);
    return true;
}

// Creates the default DEVMODE and publishes it. It starts from the printer's own DEVMODE when that
// passes the checks, and otherwise from the driver's default. The work then goes through the
// recorded states 2A, 2B and COMPLETED, so an interrupted installation shows the last stage it
// reached.
void VelkorUI::InstallDefaultDevmode(const CVString& sPrinterName, HANDLE hPrinter, int iEvent,
                                     HANDLE hToken)
{
    const ExecutionContextLifetime oContext =
        Context(31606, u"VelkorUI::PrinterEvent_Phase2Initialization");
    const SetThreadTokenWrapper oUser(hToken);
    WorkflowObjectWithReusableDataModel& rWorkflow = m_oReusableWorkflow;
    bool fUseDefault = true;
    std::vector<BYTE> vbDevmode;
    // The printer's DEVMODE, read within the printer record's bytes; one that
    // the core driver's helper refuses is not used.
    ByteBuffer oHeld = Printer::GetSystemDefaultDevmodeIfHeld(hPrinter);
    // The checks build on each other: the buffer must hold something before the header is read,
    // the public part must have at least 220 bytes, and the private part must be found within the
    // bytes read. The core driver's test comes last and is left out when there is no helper.
    if (auto* poHeld = reinterpret_cast<DEVMODEW*>(oHeld.data());
        !oHeld.empty() && poHeld->dmSize >= 220 &&
        VDevmode::GetOemDevmodeFromDevmode(poHeld, static_cast<DWORD>(oHeld.size())) != nullptr &&
        (m_poCoreHelper == nullptr ||
         SUCCEEDED(TestIPrintCoreHelperWithDevmode(m_poCoreHelper, poHeld,
                                                   static_cast<DWORD>(oHeld.size())))))
    {
        vbDevmode.assign(oHeld.begin(), oHeld.end());
        fUseDefault = false;
    }
    if (vbDevmode.empty())
    {
        // The driver's default, as the print system builds it.
        const LONG cb = platform::DocumentProperties(hPrinter, sPrinterName.GetString(), nullptr, 0,
                                                     nullptr, 0, 0);
        // The first call passes no buffer and returns the size needed; zero or less means failure.
        // The second call fills a buffer of that size and must return IDOK. Either failure ends
        // the method before phase 2 records any state.
        if (cb <= 0)
            return;
        vbDevmode.resize(static_cast<std::size_t>(cb));
        if (platform::DocumentProperties(
                hPrinter, sPrinterName.GetString(), reinterpret_cast<DEVMODEW*>(vbDevmode.data()),
                static_cast<DWORD>(cb), nullptr, 0, platform::DM_OUT_BUFFER) != platform::IDOK)
            return;
    }
    auto* poCopy = reinterpret_cast<DEVMODEW*>(
        rWorkflow.KeepDevmodeCopy(reinterpret_cast<DEVMODEW*>(vbDevmode.data())));
    if (poCopy == nullptr)
        return;
    const DWORD cbCopy = DevmodeBytes(poCopy);
    VDevmode& rDevmode = rWorkflow.GetVDevmode();
    // The wrapper works on the bytes of poCopy themselves, so what is set through it appears in
    // the block that is later published.
    rDevmode.AttachToDevmode(poCopy, cbCopy, true);
    rDevmode.ApplyIcmMethodAttribute();
    // The driver's default starts without settings of its own: whatever its
    // block held is not the printer's.
    if (fUseDefault)
    {
        rDevmode.SetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes, ByteBuffer());
        rDevmode.EncodePropertyBag();
    }

    MSDeviceCapabilities& rCapabilities = *rWorkflow.GetMSDeviceCapabilities();
    const auto dwType = static_cast<DWORD>(rWorkflow.GetWorkFlowType());
    // Product data the workflow already holds is handed to the capabilities; otherwise they are
    // initialised from the printer and the DEVMODE alone. The other arguments are the same in both
    // calls.
    if (ProductData* poProduct = rWorkflow.GetProductDataObj())
        rCapabilities.InitializeWithProductData(hPrinter, &rDevmode, false, false, 0, dwType, false,
                                                *poProduct);
    else
        rCapabilities.Initialize(hPrinter, &rDevmode, false, false, 0, dwType, false);
    // The caches of an earlier driver go; they are opened first, without
    // waiting for the installation to finish, so that there is something to
    // delete.
    rCapabilities.OpenCapabilityCaches(false, true);
    rCapabilities.DeleteAllCaches();
    // The saved settings take part as the spooler's: the administrator
    // defaults written above and the common configuration's enforced
    // defaults reach the default DEVMODE.
    if (rWorkflow.GetSavedSettingsMgr() == nullptr)
    {
        try
        {
            rWorkflow.SetSavedSettingsMgr(rWorkflow.CreateSavedSettingsMgr(
                u"spoolsv.exe", hPrinter, rWorkflow.GetWorkFlowType(), false));
        }
        catch (const ExceptionUserFailure&)
        {
            // The default DEVMODE is built without saved settings.
        }
    }
    // This follows the cache deletion and the saved settings, so the mode is prepared with both in
    // place. The colour matching default comes after it, as it needs the workflow's feature
    // manager.
    rWorkflow.PrepareForMode(2, hPrinter, poCopy, cbCopy, m_poCoreHelper);
    // A DEVMODE without settings takes the core driver's default colour
    // matching method.
    if (fUseDefault || !rDevmode.HasAttributes())
        SetDefaultIcmMethod(rWorkflow);

    // Marks the point where the preparation is done and the data model is about to load. If
    // loading throws, phase 2 absorbs the exception and this state remains.
    PrintDriver::SetInstallationState(hPrinter, PrintDriver::INSTALLATION_PHASE2A_DONE);
    {
        const ExecutionContextLifetime oLoading =
            Context(31607, u"VelkorUI::PrinterEvent_Phase2Initialization");
        // A new installation (event 3) passes mode 3 and an upgrade passes 2. fUseDefault tells
        // the call whether the DEVMODE began as the driver's default.
        rWorkflow.LoadSettingsInitializeDataModelAndWriteDevmode(
            rWorkflow.GetMsFeatureManager(), iEvent == 3 ? 3 : 2, fUseDefault, true);
        rCapabilities.InvalidateCaches();
    }
    PrintDriver::SetInstallationState(hPrinter, PrintDriver::INSTALLATION_PHASE2B_DONE);
    {
        const ExecutionContextLifetime oAfter =
            Context(31608, u"VelkorUI::PrinterEvent_Phase2Initialization");
        // The result is of no interest here, since the remaining steps follow whether or not there
        // is a fax feature.
        TellFeaturesOfPrinterEvent(hPrinter, iEvent);
        rWorkflow.UpdateRegistryWithDataModelData();
        rWorkflow.PrinterEventDevmodeWritten(poCopy);
        // A second wrapper over the same bytes sets the installation mark in poCopy. It has to
        // come before PublishDevmode, or the published DEVMODE would lack the mark.
        VDevmode oMarked(poCopy, cbCopy, true);
        oMarked.SetAttributeDword(kInstalledDevmodeEntry, 1);
        PublishDevmode(sPrinterName, poCopy, iEvent);
        // Capabilities found in the caches are published again, as the
        // spooler itself.
        if (rCapabilities.OpenCapabilityCaches(false, true) && rCapabilities.LoadCapsFlags() != 0 &&
            !Printer(hPrinter).IsRemotePrinterConnection(hPrinter))
        {
            RevertToPrinterSelfWrapper oSpooler;
            // Unlike the other places, this removes the token without the condition of being in
            // the spooler, as the user's token set at the top of this method may still be in
            // force.
            oSpooler.RemoveImpersonationToken();
            Printer(hPrinter).RepublishInformation(hPrinter);
        }
    }
    // Reached only when each step above has finished; an early return or an exception leaves an
    // earlier state recorded.
    PrintDriver::SetInstallationState(hPrinter, PrintDriver::INSTALLATION_COMPLETED);
}
