// The "printer", "upgrade" and "driver-event" commands: a printer installed,
// told of an event, upgraded or deleted, and a driver told of an event, as
// the print system does it.
//
//   printer add NAME --driver D --port P   the printer added to the store,
//                                          then its driver's initialise
//                                          event (3) raised; prints the
//                                          printer data written, the
//                                          installation states in order and
//                                          the printer's default DEVMODE
//   printer event NAME CODE                the printer event CODE raised
//   printer delete NAME                    the delete event (4) raised, then
//                                          the printer deleted
//   upgrade NAME [--level 1|2]             the printer's driver told that it
//                                          was upgraded in place; prints what
//                                          "printer add" prints
//   driver-event DRIVER CODE               the driver event CODE (1
//                                          initialise, 2 delete) raised for
//                                          the installed driver
//   props PRINTER --document|--device [--set KEY=VALUE ...] [--ok|--cancel]
//         [--hide-device-tab] [--out FILE]
//                                          the property sheet worked without
//                                          a window: the core driver items
//                                          the plug-in hid, the calls of the
//                                          common property sheet's function
//                                          and the DEVMODE OK wrote (into
//                                          FILE with --out) or Cancel left
//
// "add" and "upgrade" run in the spooler's context, "props" in the
// application's, unless --context says otherwise.
// Exit status: 0, 2 usage, 3 the printer or the store, 5 a failed event.
#include "driverpackage/qdstep/workflowcontract.h"
#include "environment/printdriver.h"
#include "environment/user.h"
#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/identity/identity.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/inputfile.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace qdhost
{

namespace
{

/// The installation state that the driver's state text stands for.
int StateOfText(const std::string& s)
{
    static const struct
    {
        const char* pszText;
        int iState;
    } s_ao[] = {{"Phase1Started", 2}, {"Phase1Done", 4}, {"Phase2ADone", 8},
                {"Phase2BDone", 16},  {"yes", 32},       {"No", 1}};
    for (const auto& o : s_ao)
        if (s == o.pszText)
            return o.iState;
    return 0;
}

const char* TypeName(DWORD dwType)
{
    switch (dwType)
    {
        case REG_SZ:
            return "REG_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        case REG_QWORD:
            return "REG_QWORD";
        default:
            return "REG_NONE";
    }
}

/// A string value's text (each string of a multi-string separated by ';').
std::string StringOf(const std::vector<std::uint8_t>& vb)
{
    std::u16string s;
    for (std::size_t i = 0; i + 1 < vb.size(); i += 2)
        s.push_back(static_cast<char16_t>(vb[i] | (vb[i + 1] << 8)));
    while (!s.empty() && s.back() == 0)
        s.pop_back();
    for (char16_t& c : s)
        if (c == 0)
            c = u';';
    return platform::Utf16ToUtf8(s);
}

std::string ValueText(const platform::PrinterDataWrite& o)
{
    if (o.dwType == REG_SZ || o.dwType == REG_MULTI_SZ)
        return StringOf(o.vbData);
    if (o.dwType == REG_DWORD && o.vbData.size() == 4)
        return std::to_string(o.vbData[0] | (o.vbData[1] << 8) | (o.vbData[2] << 16) |
                              (static_cast<std::uint32_t>(o.vbData[3]) << 24));
    std::string s;
    char ach[4];
    for (std::uint8_t b : o.vbData)
    {
        std::snprintf(ach, sizeof ach, "%02X", b);
        s += ach;
    }
    return s;
}

std::u16string Wide(const std::string& s)
{
    return platform::Utf8ToUtf16(s);
}

/// What an installation or upgrade of the printer wrote: the printer data
/// in the order written, the installation states, the user hive and the
/// printer's default DEVMODE; the exit status.
int ReportInstallation(const Options& oOptions, const std::string& sCommand,
                       const std::string& sPrinter, const char* pszWhat, bool fEvent)
{
    const std::u16string sName = Wide(sPrinter);
    HANDLE hPrinter = nullptr;
    std::vector<std::pair<std::string, std::string>> voDevmode;
    std::string sPrintProcessor;
    if (platform::OpenPrinter(sName.c_str(), &hPrinter, nullptr) == ERROR_SUCCESS)
    {
        DWORD cbInfo2 = 0;
        platform::GetPrinter(hPrinter, 2, nullptr, 0, &cbInfo2);
        std::vector<BYTE> vbInfo2(cbInfo2);
        if (cbInfo2 != 0 &&
            platform::GetPrinter(hPrinter, 2, vbInfo2.data(), cbInfo2, &cbInfo2) == ERROR_SUCCESS)
        {
            const auto* poInfo = reinterpret_cast<const platform::PRINTER_INFO_2W*>(vbInfo2.data());
            if (poInfo->pPrintProcessor != nullptr)
                sPrintProcessor = platform::Utf16ToUtf8(poInfo->pPrintProcessor);
        }
        DWORD cbNeeded = 0;
        platform::GetPrinter(hPrinter, 8, nullptr, 0, &cbNeeded);
        std::vector<BYTE> vbInfo(cbNeeded);
        if (cbNeeded != 0 &&
            platform::GetPrinter(hPrinter, 8, vbInfo.data(), cbNeeded, &cbNeeded) == ERROR_SUCCESS)
        {
            const auto* poInfo = reinterpret_cast<const platform::PRINTER_INFO_8W*>(vbInfo.data());
            if (const DEVMODEW* po = poInfo->pDevMode)
            {
                const auto* pb = reinterpret_cast<const BYTE*>(po);
                voDevmode = DecodeDevmode(std::vector<BYTE>(
                    pb, pb + static_cast<std::size_t>(po->dmSize) + po->dmDriverExtra));
            }
        }
        platform::ClosePrinter(hPrinter);
    }

    const std::vector<platform::PrinterDataWrite> voWrites = platform::GetPrinterDataWrites(sName);
    std::vector<int> viStates;
    for (const auto& o : voWrites)
        if (o.sValue == u"vInstallCompleted")
            viStates.push_back(StateOfText(StringOf(o.vbData)));

    // The user hive the spooler's installation marked as its own.
    const std::string sHive =
        Text(User(HKEY_CURRENT_USER, CVString(u"PrinterDriver"))
                 .GetUserDataStringFromRegistry(CVString(), CVString(u"Hive"), CVString(), false));

    int iExit = fEvent ? kExitSuccess : kExitCall;
    if (oOptions.fJson)
    {
        iExit = StorageOutcome("printer", iExit);
        std::string s = "{\"command\":" + JsonString(sCommand) +
                        ",\"printer\":" + JsonString(sPrinter) +
                        ",\"event\":" + (fEvent ? "true" : "false") + ",\"printerData\":[";
        for (std::size_t i = 0; i < voWrites.size(); ++i)
            s += std::string(i == 0 ? "" : ",") +
                 "{\"key\":" + JsonString(platform::Utf16ToUtf8(voWrites[i].sKey)) +
                 ",\"value\":" + JsonString(platform::Utf16ToUtf8(voWrites[i].sValue)) +
                 ",\"type\":" + JsonString(TypeName(voWrites[i].dwType)) +
                 ",\"data\":" + JsonString(ValueText(voWrites[i])) + "}";
        s += "],\"hive\":" + JsonString(sHive) +
             ",\"printProcessor\":" + JsonString(sPrintProcessor) + ",\"states\":[";
        for (std::size_t i = 0; i < viStates.size(); ++i)
            s += (i == 0 ? "" : ",") + std::to_string(viStates[i]);
        s += "],\"devmode\":[";
        for (std::size_t i = 0; i < voDevmode.size(); ++i)
            s += std::string(i == 0 ? "" : ",") + "{\"name\":" + JsonString(voDevmode[i].first) +
                 ",\"value\":" + JsonString(voDevmode[i].second) + "}";
        s += "],\"exit\":" + std::to_string(iExit) + "}";
        std::printf("%s\n", s.c_str());
    }
    else
    {
        std::printf("%s %s: %s %s\n", sCommand.c_str(), TerminalLine(sPrinter).c_str(), pszWhat,
                    fEvent ? "succeeded" : "failed");
        std::printf("printer data written:\n");
        for (const auto& o : voWrites)
            std::printf("  %-20s %-26s %-12s %s\n", TerminalText(o.sKey).c_str(),
                        TerminalText(o.sValue).c_str(), TypeName(o.dwType),
                        TerminalLine(ValueText(o)).c_str());
        std::printf("user hive: %s\n", TerminalLine(sHive).c_str());
        std::printf("print processor: %s\n", TerminalLine(sPrintProcessor).c_str());
        std::printf("installation states:");
        for (int i : viStates)
            std::printf(" %d", i);
        std::printf("\ndefault DEVMODE:\n");
        for (const auto& o : voDevmode)
            std::printf("  %-46s %s\n", o.first.c_str(), TerminalLine(o.second).c_str());
    }
    std::fflush(stdout);
    return iExit;
}

/// The host's hook for the tests of an installation that ends part way:
/// with QDHOST_STOP_INSTALLATION set to "end:STATE" the run ends (SIGKILL,
/// as a user's kill would) just before the installation state after STATE
/// is written, so that the printer is left at STATE; "end:none" leaves it
/// added with no state at all. "pause:STATE" stops there instead, holding
/// the printer's installation lock, says "qdhost: printer: paused at STATE"
/// on standard error and goes on when standard input ends.
void StopInstallationWhereAsked()
{
    const char* psz = std::getenv("QDHOST_STOP_INSTALLATION");
    if (psz == nullptr || *psz == 0)
        return;
    const std::string sGiven(psz);
    const std::size_t iColon = sGiven.find(':');
    const std::string sHow = sGiven.substr(0, iColon);
    const std::string sState = iColon == std::string::npos ? "" : sGiven.substr(iColon + 1);
    static const char* const s_apszStates[] = {"none", "Phase1Started", "Phase1Done", "Phase2ADone",
                                               "Phase2BDone"};
    int iWrites = -1;
    for (int i = 0; i < static_cast<int>(std::size(s_apszStates)); ++i)
        if (sState == s_apszStates[i])
            iWrites = i;
    if ((sHow != "end" && sHow != "pause") || iWrites < 0)
        return;
    const bool fPause = sHow == "pause";
    // The print system calls a copy of the hook: the count is shared.
    auto piSeen = std::make_shared<int>(0);
    platform::SetPrintSystemFaultHookForTesting(
        [iWrites, fPause, sState, piSeen](const platform::PrintSystemCall& o)
        {
            if (o.eCall != platform::PrintSystemCallEnum::SetPrinterDataEx ||
                o.sName != u"vInstallCompleted" || (*piSeen)++ != iWrites)
                return DWORD{ERROR_SUCCESS};
            if (!fPause)
                ::kill(::getpid(), SIGKILL);
            std::fprintf(stderr, "qdhost: printer: paused at %s\n", sState.c_str());
            std::fflush(stderr);
            while (std::fgetc(stdin) != EOF)
            {
            }
            return DWORD{ERROR_SUCCESS};
        });
}

/// The names of the installed printer drivers, in name order.
std::vector<std::string> InstalledDrivers()
{
    DWORD cbNeeded = 0;
    DWORD cReturned = 0;
    platform::EnumPrinterDrivers(nullptr, nullptr, 1, nullptr, 0, &cbNeeded, &cReturned);
    std::vector<BYTE> vb(cbNeeded);
    std::vector<std::string> vs;
    if (cbNeeded == 0 || platform::EnumPrinterDrivers(nullptr, nullptr, 1, vb.data(), cbNeeded,
                                                      &cbNeeded, &cReturned) != ERROR_SUCCESS)
        return vs;
    const auto* po = reinterpret_cast<const platform::DRIVER_INFO_1W*>(vb.data());
    for (DWORD i = 0; i < cReturned; ++i)
        vs.push_back(po[i].pName != nullptr ? platform::Utf16ToUtf8(po[i].pName) : std::string());
    return vs;
}

/// Why AddPrinter refused, in words: an uninstalled driver with the drivers
/// that are installed, an unknown port, a name in use (`sInUse` saying by
/// what, when it is an installation that another run is making).
int ReportAddFailure(const std::string& sPrinter, const std::string& sDriver,
                     const std::string& sPort, DWORD dwError,
                     const std::string& sInUse = std::string())
{
    std::string sMessage = "AddPrinter \"" + TerminalLine(sPrinter) + "\" failed";
    if (dwError == platform::ERROR_UNKNOWN_PRINTER_DRIVER)
    {
        std::string sInstalled;
        for (const std::string& s : InstalledDrivers())
            sInstalled += (sInstalled.empty() ? "\"" : ", \"") + TerminalLine(s) + "\"";
        sMessage += ": the driver \"" + TerminalLine(sDriver) + "\" is not installed (installed: " +
                    (sInstalled.empty() ? std::string("none") : sInstalled) + ")";
    }
    else if (dwError == platform::ERROR_UNKNOWN_PORT)
        sMessage += ": there is no port \"" + TerminalLine(sPort) + "\"";
    else if (dwError == platform::ERROR_PRINTER_ALREADY_EXISTS && !sInUse.empty())
        sMessage += ": " + sInUse;
    else if (dwError == platform::ERROR_PRINTER_ALREADY_EXISTS)
        sMessage += ": a printer of that name exists already";
    return ReportWin32Error("printer", sMessage, dwError);
}

int Add(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() > 6 && vsArguments[2] == "--driver" && vsArguments[4] == "--port")
        return RefuseOperand(vsArguments[6]);
    if (vsArguments.size() != 6 || vsArguments[2] != "--driver" || vsArguments[4] != "--port")
        return ReportUsageError("printer", "expected printer add NAME --driver D --port P");
    // The print system's names: 1 to 220 characters, no comma, exclamation
    // mark or backslash (they separate a server and its printers).
    const std::u16string sGiven = Wide(vsArguments[1]);
    if (sGiven.empty() || sGiven.size() > 220 ||
        sGiven.find_first_of(u",!\\") != std::u16string::npos)
    {
        const std::string sShown =
            sGiven.size() > 40 ? TerminalLine(platform::Utf16ToUtf8(sGiven.substr(0, 40))) +
                                     "... (" + std::to_string(sGiven.size()) + " characters)"
                               : TerminalLine(vsArguments[1]);
        return ReportUsageError("printer",
                                "add \"" + sShown +
                                    "\": a printer's name has 1 to 220 characters and no ',', "
                                    "'!' or '\\'");
    }
    if (oOptions.sContext.empty())
    {
        platform::PrintExecutionData oData;
        oData.dwContext = platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE;
        platform::SetPrintExecutionData(oData);
    }
    std::u16string sName = Wide(vsArguments[1]);
    std::u16string sDriver = Wide(vsArguments[3]);
    std::u16string sPort = Wide(vsArguments[5]);
    platform::PRINTER_INFO_2W oInfo{};
    oInfo.pPrinterName = sName.data();
    oInfo.pDriverName = sDriver.data();
    oInfo.pPortName = sPort.data();
    HANDLE hPrinter = nullptr;
    // The printer is added and its installation run under its installation
    // lock, which the system gives up however this run ends: another run
    // that finds the lock held knows the installation is being made, not
    // stopped, and neither calls it stopped nor runs it again beside it.
    const PrintDriver::InstallationLock oInstalling(sName, 0);
    if (oInstalling.IsMade() && !oInstalling.IsHeld())
    {
        std::string sAt;
        if (platform::OpenPrinter(sName.c_str(), &hPrinter, nullptr) == ERROR_SUCCESS)
        {
            const std::string sLeftAt = InstallationLeftAt(hPrinter);
            platform::ClosePrinter(hPrinter);
            if (!sLeftAt.empty())
                sAt = " (it is " + InstallationPlace(sLeftAt) + ")";
        }
        return ReportAddFailure(vsArguments[1], vsArguments[3], vsArguments[5],
                                platform::ERROR_PRINTER_ALREADY_EXISTS,
                                "the printer is being installed by another run" + sAt);
    }
    StopInstallationWhereAsked();
    if (DWORD dw =
            platform::AddPrinter(nullptr, 2, reinterpret_cast<const BYTE*>(&oInfo), &hPrinter))
    {
        // A printer of that name whose installation stopped part way (a
        // run that was ended) is installed to the end: its initialise event
        // is raised again, and the driver goes on from the phase it reached.
        if (dw != platform::ERROR_PRINTER_ALREADY_EXISTS ||
            platform::OpenPrinter(sName.c_str(), &hPrinter, nullptr) != ERROR_SUCCESS)
            return ReportAddFailure(vsArguments[1], vsArguments[3], vsArguments[5], dw);
        const std::string sLeftAt = InstallationLeftAt(hPrinter);
        platform::ClosePrinter(hPrinter);
        if (sLeftAt.empty())
            return ReportAddFailure(vsArguments[1], vsArguments[3], vsArguments[5], dw);
        std::fprintf(stderr,
                     "qdhost: printer: the installation of \"%s\" stopped %s; it is completed\n",
                     TerminalLine(vsArguments[1]).c_str(), InstallationPlace(sLeftAt).c_str());
    }
    else
        platform::ClosePrinter(hPrinter);
    const bool fEvent = platform::RaisePrinterEvent(sName.c_str(), 3, 0) != FALSE;
    hPrinter = nullptr;
    if (fEvent && platform::OpenPrinter(sName.c_str(), &hPrinter, nullptr) == ERROR_SUCCESS)
    {
        const std::string sLeftAt = InstallationLeftAt(hPrinter);
        platform::ClosePrinter(hPrinter);
        if (!sLeftAt.empty())
        {
            ReportInstallation(oOptions, "printer add", vsArguments[1], "initialise event", true);
            return ReportError(kExitCall, "printer",
                               "the installation of \"" + TerminalLine(vsArguments[1]) +
                                   "\" stopped " + InstallationPlace(sLeftAt));
        }
    }
    return ReportInstallation(oOptions, "printer add", vsArguments[1], "initialise event", fEvent);
}

int Event(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() != 3)
        return ReportUsageError("printer", "expected printer event NAME CODE");
    const std::optional<long long> oll =
        ReadNumberOperand("printer", "event CODE", vsArguments[2], 0, 0x7FFFFFFF);
    if (!oll)
        return kExitUsage;
    const long lCode = static_cast<long>(*oll);
    if (const int iExit = RequirePrinter("printer", vsArguments[1]); iExit != kExitDone)
        return iExit;
    const bool f = platform::RaisePrinterEvent(Wide(vsArguments[1]).c_str(),
                                               static_cast<int>(lCode), 0) != FALSE;
    if (oOptions.fJson)
        std::printf("{\"command\":\"printer event\",\"printer\":%s,\"code\":%ld,\"result\":%s}\n",
                    JsonString(vsArguments[1]).c_str(), lCode, f ? "true" : "false");
    else
        std::printf("printer event %s %ld: %s\n", TerminalLine(vsArguments[1]).c_str(), lCode,
                    f ? "succeeded" : "failed");
    return f ? kExitSuccess : kExitCall;
}

int Delete(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() != 2)
        return vsArguments.size() > 2 ? RefuseOperand(vsArguments[2]) : kExitUsage;
    if (const int iExit = RequirePrinter("printer", vsArguments[1]); iExit != kExitDone)
        return iExit;
    const std::u16string sName = Wide(vsArguments[1]);
    const bool fEvent = platform::RaisePrinterEvent(sName.c_str(), 4, 0) != FALSE;
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    HANDLE hPrinter = nullptr;
    DWORD dw = platform::OpenPrinter(sName.c_str(), &hPrinter, &oDefaults);
    if (dw == ERROR_SUCCESS)
    {
        dw = platform::DeletePrinter(hPrinter);
        platform::ClosePrinter(hPrinter);
    }
    if (oOptions.fJson)
        std::printf("{\"command\":\"printer delete\",\"printer\":%s,\"event\":%s,\"deleted\":%s}\n",
                    JsonString(vsArguments[1]).c_str(), fEvent ? "true" : "false",
                    dw == ERROR_SUCCESS ? "true" : "false");
    else
        std::printf("printer delete %s: delete event %s, printer %s\n",
                    TerminalLine(vsArguments[1]).c_str(), fEvent ? "succeeded" : "failed",
                    dw == ERROR_SUCCESS ? "deleted" : "not deleted");
    if (dw != ERROR_SUCCESS)
        return kExitPrintSystem;
    return fEvent ? kExitSuccess : kExitCall;
}

}  // namespace

int CommandUpgrade(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    DWORD dwLevel = 1;
    if (vsArguments.size() == 3 && vsArguments[1] == "--level")
    {
        if (vsArguments[2] != "1" && vsArguments[2] != "2")
            return RefuseOperand("--level " + vsArguments[2], "the level is 1 or 2");
        dwLevel = vsArguments[2] == "1" ? 1 : 2;
    }
    else if (vsArguments.size() > 1)
        return RefuseOperand(vsArguments[1]);
    else if (vsArguments.empty())
        return kExitUsage;
    if (const int iExit = RequirePrinter("upgrade", vsArguments[0]); iExit != kExitDone)
        return iExit;
    if (oOptions.sContext.empty())
    {
        platform::PrintExecutionData oData;
        oData.dwContext = platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE;
        platform::SetPrintExecutionData(oData);
    }
    const bool fUpgraded =
        platform::UpgradePrinterDriver(Wide(vsArguments[0]).c_str(), dwLevel) != FALSE;
    return ReportInstallation(oOptions, "upgrade", vsArguments[0], "driver upgrade", fUpgraded);
}

int CommandDriverEvent(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() != 2)
        return ReportUsageError("driver-event", "expected driver-event DRIVER CODE");
    const std::optional<long long> oll =
        ReadNumberOperand("driver-event", "CODE", vsArguments[1], 0, 0xFFFFFFFF);
    if (!oll)
        return kExitUsage;
    const unsigned long ulCode = static_cast<unsigned long>(*oll);
    const std::vector<std::string> vsDrivers = InstalledDrivers();
    if (std::find(vsDrivers.begin(), vsDrivers.end(), vsArguments[0]) == vsDrivers.end())
    {
        std::string sInstalled;
        for (const std::string& s : vsDrivers)
            sInstalled += (sInstalled.empty() ? "\"" : ", \"") + TerminalLine(s) + "\"";
        return ReportError(kExitNotFound, "driver-event",
                           "no driver \"" + TerminalLine(vsArguments[0]) + "\" (installed: " +
                               (sInstalled.empty() ? std::string("none") : sInstalled) + ")");
    }
    const bool f = platform::RaiseDriverEvent(Wide(vsArguments[0]).c_str(),
                                              static_cast<DWORD>(ulCode), 0) != FALSE;
    if (oOptions.fJson)
        std::printf("{\"command\":\"driver-event\",\"driver\":%s,\"code\":%lu,\"result\":%s}\n",
                    JsonString(vsArguments[0]).c_str(), ulCode, f ? "true" : "false");
    else
        std::printf("driver-event %s %lu: %s\n", TerminalLine(vsArguments[0]).c_str(), ulCode,
                    f ? "succeeded" : "failed");
    return f ? kExitSuccess : kExitCall;
}

int CommandProps(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() < 2 || (vsArguments[1] != "--document" && vsArguments[1] != "--device"))
        return kExitUsage;
    platform::QdPropertySheetRun oRun;
    oRun.fDevice = vsArguments[1] == "--device";
    WorkflowSheetScript oScript;
    std::vector<const char*> vpszEdits;
    std::string sOut;
    for (std::size_t i = 2; i < vsArguments.size(); ++i)
    {
        if (vsArguments[i] == "--set" && i + 1 < vsArguments.size())
            vpszEdits.push_back(vsArguments[++i].c_str());
        else if (vsArguments[i] == "--ok")
            oScript.fOk = true;
        else if (vsArguments[i] == "--cancel")
            oScript.fOk = false;
        else if (vsArguments[i] == "--hide-device-tab")
            oRun.fHideDeviceTab = TRUE;
        else if (vsArguments[i] == "--out" && i + 1 < vsArguments.size())
            sOut = vsArguments[++i];
        else
            return kExitUsage;
    }
    oScript.ppszEdits = vpszEdits.data();
    oScript.cEdits = vpszEdits.size();
    oRun.lParam = reinterpret_cast<LONG_PTR>(&oScript);
    std::vector<BYTE> vbDevmode(std::size_t{64} * 1024);
    oRun.pbDevmode = vbDevmode.data();
    oRun.cbCapacity = static_cast<DWORD>(vbDevmode.size());
    if (oOptions.sContext.empty())
    {
        platform::PrintExecutionData oData;
        oData.dwContext = platform::PRINT_EXECUTION_CONTEXT_APPLICATION;
        platform::SetPrintExecutionData(oData);
    }
    HANDLE hPrinter = OpenNamedPrinter(vsArguments[0], "props");
    if (hPrinter == nullptr)
        return kExitNotFound;
    if (oRun.fDevice)
    {
        // The printer sheet writes the printer's data: as the print system's
        // dialog does, it gets a handle that administers the printer where
        // the user may, else the one for use, and is told that it may not.
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        HANDLE hAdminister = nullptr;
        if (platform::OpenPrinter(Wide(vsArguments[0]).c_str(), &hAdminister, &oDefaults) ==
            ERROR_SUCCESS)
        {
            platform::ClosePrinter(hPrinter);
            hPrinter = hAdminister;
        }
        else
            oRun.fNoPermission = TRUE;
    }
    const HRESULT hr = platform::RunPropertySheets(hPrinter, oRun);
    platform::ClosePrinter(hPrinter);
    if (FAILED(hr))
    {
        return ReportHResultError("props", "the property sheet failed", hr);
    }
    // OK writes the sheet's DEVMODE; Cancel leaves the dialog's DEVMODE.
    const bool fWritten = oScript.fOk && SUCCEEDED(oRun.hrInit);
    vbDevmode.resize(std::min<std::size_t>(oRun.cbDevmode, vbDevmode.size()));
    const int iOutExit =
        fWritten && !sOut.empty() ? WriteOutputFile("props", "--out", sOut, vbDevmode) : kExitDone;
    const auto fnHr = [](HRESULT h)
    {
        char ach[16];
        std::snprintf(ach, sizeof ach, "0x%08X", static_cast<unsigned>(h));
        return std::string(ach);
    };
    const auto fnName = [](const platform::QdPropertySheetItem& o)
    {
        return o.szName[0] != 0 ? platform::Utf16ToUtf8(o.szName)
                                : "#" + std::to_string(o.wResourceName);
    };
    // The DEVMODE the dialog ends with: the written one, or after Cancel the
    // one it was given.
    const std::vector<std::pair<std::string, std::string>> voDevmode = DecodeDevmode(vbDevmode);
    // An edit the sheet refused is the driver's refusal, as in "settings".
    int iExit = !SUCCEEDED(oRun.hrInit) || oScript.cRefused != 0 ? kExitCall : iOutExit;
    if (oOptions.fJson)
    {
        iExit = StorageOutcome("props", iExit);
        std::string s =
            "{\"command\":\"props\",\"printer\":" + JsonString(vsArguments[0]) +
            ",\"sheet\":" + (oRun.fDevice ? "\"device\"" : "\"document\"") +
            ",\"init\":" + JsonString(fnHr(oRun.hrInit)) +
            ",\"initName\":" + JsonString(DescribeHResult(oRun.hrInit).sName) +
            ",\"setResult\":" + JsonString(fnHr(oRun.hrSetResult)) +
            ",\"setResultName\":" + JsonString(DescribeHResult(oRun.hrSetResult).sName) +
            ",\"destroy\":" + JsonString(fnHr(oRun.hrDestroy)) +
            ",\"destroyName\":" + JsonString(DescribeHResult(oRun.hrDestroy).sName) +
            ",\"items\":[";
        for (DWORD i = 0; i < oRun.cItems; ++i)
            s += std::string(i == 0 ? "" : ",") +
                 "{\"name\":" + JsonString(fnName(oRun.aoItems[i])) +
                 ",\"pubId\":" + std::to_string(oRun.aoItems[i].bDmPubId) +
                 ",\"flags\":" + std::to_string(oRun.aoItems[i].dwFlags) +
                 ",\"hidden\":" + ((oRun.aoItems[i].dwFlags & 2) != 0 ? "true" : "false") + "}";
        s += "],\"calls\":[";
        for (DWORD i = 0; i < oRun.cCalls; ++i)
            s += std::string(i == 0 ? "" : ",") +
                 "{\"sheet\":" + std::to_string(oRun.aoCalls[i].uSheet) +
                 ",\"function\":" + std::to_string(oRun.aoCalls[i].uFunction) +
                 ",\"param1\":" + std::to_string(oRun.aoCalls[i].lParam1) +
                 ",\"param2\":" + std::to_string(oRun.aoCalls[i].lParam2) + "}";
        s += "],\"refused\":" + std::to_string(oScript.cRefused) +
             ",\"firstRefused\":" + JsonString(oScript.szFirstRefused) +
             ",\"written\":" + (fWritten ? "true" : "false") + ",\"devmode\":[";
        for (std::size_t i = 0; i < voDevmode.size(); ++i)
            s += std::string(i == 0 ? "" : ",") + "{\"name\":" + JsonString(voDevmode[i].first) +
                 ",\"value\":" + JsonString(voDevmode[i].second) + "}";
        s += "],\"exit\":" + std::to_string(iExit) + "}";
        std::printf("%s\n", s.c_str());
    }
    else
    {
        std::printf("props %s %s: INIT %s, SET_RESULT %s, DESTROY %s\n",
                    TerminalLine(vsArguments[0]).c_str(), oRun.fDevice ? "--device" : "--document",
                    HResultText(oRun.hrInit).c_str(), HResultText(oRun.hrSetResult).c_str(),
                    HResultText(oRun.hrDestroy).c_str());
        std::printf("core driver items:\n");
        for (DWORD i = 0; i < oRun.cItems; ++i)
            std::printf("  %-22s DMPubID %-3u flags 0x%08X%s\n", fnName(oRun.aoItems[i]).c_str(),
                        static_cast<unsigned>(oRun.aoItems[i].bDmPubId),
                        static_cast<unsigned>(oRun.aoItems[i].dwFlags),
                        (oRun.aoItems[i].dwFlags & 2) != 0 ? " hidden" : "");
        std::printf("common property sheet calls: %u\n", static_cast<unsigned>(oRun.cCalls));
        for (DWORD i = 0; i < oRun.cCalls; ++i)
            std::printf("  sheet 0x%llX function %u (0x%llX, %lld)\n",
                        static_cast<unsigned long long>(oRun.aoCalls[i].uSheet),
                        oRun.aoCalls[i].uFunction,
                        static_cast<unsigned long long>(oRun.aoCalls[i].lParam1),
                        static_cast<long long>(oRun.aoCalls[i].lParam2));
        if (oScript.cRefused != 0)
            std::printf("edits refused: %zu (the first: %s)\n", oScript.cRefused,
                        TerminalLine(oScript.szFirstRefused).c_str());
        else
            std::printf("edits refused: 0\n");
        std::printf(fWritten ? "DEVMODE written:\n" : "DEVMODE unchanged, nothing written:\n");
        for (const auto& o : voDevmode)
            std::printf("  %-46s %s\n", o.first.c_str(), TerminalLine(o.second).c_str());
    }
    std::fflush(stdout);
    return iExit;
}

int CommandPrinter(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.empty())
        return kExitUsage;
    if (vsArguments[0] == "add")
        return Add(oOptions, vsArguments);
    if (vsArguments[0] == "event")
        return Event(oOptions, vsArguments);
    if (vsArguments[0] == "delete")
        return Delete(oOptions, vsArguments);
    return kExitUsage;
}

}  // namespace qdhost
