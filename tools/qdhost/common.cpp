/*
 * Gives the host's commands their shared helpers for text, the plug-in module, printers and
 * secrets. A command that needs a printer goes through OpenNamedPrinter, which reports an unknown
 * name or warns of an unfinished installation and then hands over the open handle. That warning
 * rests on the state the installation stored with the printer, read by InstallationLeftAt, where
 * an empty string means there is nothing to say. Handles and modules that are returned belong to
 * the caller. Failures come back as null, false or empty values, not as exceptions thrown here.
 */
#include "environment/printdriver.h"
#include "platform/com/unknown.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/json.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qdhost
{

std::string Text(const CVString& s)
{
    return platform::Utf16ToUtf8(s.GetView());
}

std::string Hex(HRESULT hr)
{
    // The text takes ten characters and its terminator. The cast to unsigned prints a failure code
    // by its bits: E_FAIL gives 0x80004005.
    char ach[16];
    std::snprintf(ach, sizeof ach, "0x%08X", static_cast<unsigned>(hr));
    return ach;
}

std::string HResultText(HRESULT hr)
{
    return HResultWords(hr);
}

std::string JsonString(const std::string& s)
{
    return JsonWriter::Quote(s);
}

// Gives either both entry points or nothing. On success the module stays loaded and rFailure is
// untouched; on failure rFailure names the step, its code and a detail.
std::optional<PluginEntries> LoadPlugin(PluginLoadFailure& rFailure)
{
    PluginEntries oEntries;
    oEntries.hModule = platform::LoadLibrary(u"qdui.dll");
    if (oEntries.hModule == nullptr)
    {
        rFailure = {"LoadLibrary(qdui.dll)", HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
                    platform::GetLastLoadErrorText()};
        return std::nullopt;
    }
    oEntries.fnGetClassObject = reinterpret_cast<PFN_DllGetClassObject>(
        platform::GetProcAddress(oEntries.hModule, "DllGetClassObject"));
    oEntries.fnCanUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(
        platform::GetProcAddress(oEntries.hModule, "DllCanUnloadNow"));
    if (oEntries.fnGetClassObject == nullptr || oEntries.fnCanUnloadNow == nullptr)
    {
        // When both entries are absent, the detail names DllGetClassObject.
        rFailure = {"GetProcAddress(COM entries)", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND),
                    oEntries.fnGetClassObject == nullptr ? "DllGetClassObject" : "DllCanUnloadNow"};
        // Without this a failed attempt would leave the module loaded, as its handle is lost on
        // return.
        platform::FreeLibrary(oEntries.hModule);
        return std::nullopt;
    }
    return oEntries;
}

// Returns "No" for an installation that has not begun, the stored word for one that stopped
// midway, and an empty string for a finished one. A state that cannot be read, or is not a string,
// also gives an empty string and so no warning.
std::string InstallationLeftAt(HANDLE hPrinter)
{
    char16_t ach[64] = {};
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    // The size passed leaves out the last of the 64 characters. As the array starts zeroed, the
    // text is terminated even if the stored value is not.
    const DWORD dw = platform::GetPrinterDataEx(
        hPrinter, u"PrinterDriverData", u"vInstallCompleted", &dwType, reinterpret_cast<BYTE*>(ach),
        sizeof ach - sizeof ach[0], &cbNeeded);
    // A local printer without a state is one whose installation ended
    // before its first phase wrote one (the print system had added it): the
    // driver reads it as not installed, and so is it said to be.
    if (dw == ERROR_FILE_NOT_FOUND)
        return IsPrinterConnection(hPrinter) ? std::string() : std::string("No");
    if (dw != ERROR_SUCCESS || dwType != REG_SZ)
        return std::string();
    const std::string sState = platform::Utf16ToUtf8(ach);
    // "yes" (and the last phase's word) is a finished installation.
    if (sState == "yes" || sState == "Phase2CDone")
        return std::string();
    // An empty stored value must not be returned as it is, since callers take an empty string for
    // a finished installation.
    return sState.empty() ? std::string("No") : sState;
}

bool IsPrinterConnection(HANDLE hPrinter)
{
    DWORD cbNeeded = 0;
    // This call only asks for the size, so its result is ignored; if it fails without giving one,
    // cbNeeded stays 0 and the answer is false.
    platform::GetPrinter(hPrinter, 2, nullptr, 0, &cbNeeded);
    std::vector<BYTE> vb(cbNeeded);
    if (cbNeeded == 0 ||
        platform::GetPrinter(hPrinter, 2, vb.data(), cbNeeded, &cbNeeded) != ERROR_SUCCESS)
        return false;
    const auto* po = reinterpret_cast<const platform::PRINTER_INFO_2W*>(vb.data());
    return po->pServerName != nullptr && po->pServerName[0] != 0;
}

// Expects a non-empty state from InstallationLeftAt: "No" gives "before its first phase", and any
// other word X gives "at X".
std::string InstallationPlace(const std::string& sState)
{
    return sState == "No" ? "before its first phase" : "at " + sState;
}

bool IsInstallationRunning(const std::string& sPrinter)
{
    return PrintDriver::IsInstallationRunning(platform::Utf8ToUtf16(sPrinter));
}

HANDLE OpenNamedPrinter(const std::string& sPrinter, const std::string& sCommand)
{
    const std::u16string sName = platform::Utf8ToUtf16(sPrinter);
    HANDLE hPrinter = nullptr;
    if (platform::OpenPrinter(sName.c_str(), &hPrinter, nullptr) != ERROR_SUCCESS ||
        hPrinter == nullptr)
    {
        ReportError(kExitNotFound, sCommand, "no printer \"" + TerminalLine(sPrinter) + "\"");
        return nullptr;
    }
    WarnOfIncompleteInstallation(hPrinter, sPrinter, sCommand);
    return hPrinter;
}

// Only informs and never stops the command. The line goes to stderr, which keeps it out of the
// results on stdout.
void WarnOfIncompleteInstallation(HANDLE hPrinter, const std::string& sPrinter,
                                  const std::string& sCommand)
{
    const std::string sState = InstallationLeftAt(hPrinter);
    if (sState.empty())
        return;
    // An installation that another run is making has not stopped: the
    // command goes on with what it has written so far.
    const std::string sText =
        IsInstallationRunning(sPrinter)
            ? "the printer \"" + TerminalLine(sPrinter) +
                  "\" is being installed by another run (it is " + InstallationPlace(sState) +
                  "); the command uses what that run has written so far"
            : "the installation of the printer \"" + TerminalLine(sPrinter) +
                  "\" is incomplete (it stopped " + InstallationPlace(sState) +
                  "); \"qdhost printer add\" of it again completes it";
    // With --json the line becomes one of the command's messages.
    std::fprintf(stderr, "qdhost: %s%s%s\n", sCommand.c_str(), sCommand.empty() ? "" : ": ",
                 sText.c_str());
}

std::vector<BYTE> PrinterDefaultDevmode(HANDLE hPrinter, const std::u16string& sPrinter)
{
    std::vector<BYTE> vb;
    // With mode 0 the call returns the size needed. It has to be asked for, because a driver may
    // append private data to the DEVMODEW structure.
    const LONG lSize =
        platform::DocumentProperties(hPrinter, sPrinter.c_str(), nullptr, 0, nullptr, 0, 0);
    if (lSize <= 0)
        return vb;
    vb.assign(static_cast<std::size_t>(lSize), 0);
    if (platform::DocumentProperties(
            hPrinter, sPrinter.c_str(), reinterpret_cast<DEVMODEW*>(vb.data()),
            static_cast<DWORD>(vb.size()), nullptr, 0, platform::DM_OUT_BUFFER) != platform::IDOK)
        vb.clear();
    return vb;
}

// Opens the printer just to prove that it exists, with the same error and warning as
// OpenNamedPrinter, and closes it at once.
int RequirePrinter(const std::string& sCommand, const std::string& sPrinter)
{
    HANDLE hPrinter = OpenNamedPrinter(sPrinter, sCommand);
    if (hPrinter == nullptr)
        return kExitNotFound;
    platform::ClosePrinter(hPrinter);
    return kExitDone;
}

// Takes "@-" for the first line of standard input and "@fd:N" for all that descriptor N gives up
// to its end. Anything else is refused, and rsValue changes only on success. psProblem may be
// null; it is filled only when reading a descriptor fails, so a caller needs its own words for the
// other refusals.
bool ReadSecretArgument(const std::string& sGiven, std::string& rsValue, std::string* psProblem)
{
    std::string s;
    if (sGiven == "@-")
    {
        if (!std::getline(std::cin, s))
            s.clear();
    }
    else if (sGiven.rfind("@fd:", 0) == 0)
    {
        const std::optional<long long> oll = ReadWholeNumber(sGiven.substr(4), 0, 1 << 20);
        if (!oll)
            return false;
        const int iFd = static_cast<int>(*oll);
        char ach[512];
        ssize_t n = 0;
        // Reads until the other end closes, so a writer that keeps a pipe open holds the command
        // here.
        while ((n = ::read(iFd, ach, sizeof ach)) > 0)
            s.append(ach, static_cast<std::size_t>(n));
        // A descriptor that is not open (or not open for reading) gives no
        // secret: that is said, never taken as an empty one.
        if (n < 0)
        {
            if (psProblem != nullptr)
                *psProblem = sGiven + ": descriptor " + std::to_string(iFd) + " cannot be read (" +
                             std::strerror(errno) + ")";
            return false;
        }
        // Just one line feed is dropped: "abc\n\n" leaves "abc\n".
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
    }
    else
        return false;
    rsValue = s;
    return true;
}

}  // namespace qdhost
