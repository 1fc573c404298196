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

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

namespace qdhost
{

std::string Text(const CVString& s)
{
    return platform::Utf16ToUtf8(s.GetView());
}

std::string Hex(HRESULT hr)
{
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
        rFailure = {"GetProcAddress(COM entries)", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND),
                    oEntries.fnGetClassObject == nullptr ? "DllGetClassObject" : "DllCanUnloadNow"};
        platform::FreeLibrary(oEntries.hModule);
        return std::nullopt;
    }
    return oEntries;
}

std::string InstallationLeftAt(HANDLE hPrinter)
{
    char16_t ach[64] = {};
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    if (platform::GetPrinterDataEx(hPrinter, u"PrinterDriverData", u"vInstallCompleted", &dwType,
                                   reinterpret_cast<BYTE*>(ach), sizeof ach - sizeof ach[0],
                                   &cbNeeded) != ERROR_SUCCESS ||
        dwType != REG_SZ)
        return std::string();
    const std::string sState = platform::Utf16ToUtf8(ach);
    // "yes" (and the last phase's word) is a finished installation; a
    // printer that holds no state is one the print system set up without
    // the driver's phases.
    if (sState.empty() || sState == "yes" || sState == "Phase2CDone")
        return std::string();
    return sState;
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

void WarnOfIncompleteInstallation(HANDLE hPrinter, const std::string& sPrinter,
                                  const std::string& sCommand)
{
    const std::string sState = InstallationLeftAt(hPrinter);
    if (sState.empty())
        return;
    const std::string sText = "the installation of the printer \"" + TerminalLine(sPrinter) +
                              "\" is incomplete (it stopped at " + sState +
                              "); \"qdhost printer add\" of it again completes it";
    // With --json the line becomes one of the command's messages.
    std::fprintf(stderr, "qdhost: %s%s%s\n", sCommand.c_str(), sCommand.empty() ? "" : ": ",
                 sText.c_str());
}

std::vector<BYTE> PrinterDefaultDevmode(HANDLE hPrinter, const std::u16string& sPrinter)
{
    std::vector<BYTE> vb;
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

int RequirePrinter(const std::string& sCommand, const std::string& sPrinter)
{
    HANDLE hPrinter = OpenNamedPrinter(sPrinter, sCommand);
    if (hPrinter == nullptr)
        return kExitNotFound;
    platform::ClosePrinter(hPrinter);
    return kExitDone;
}

bool ReadSecretArgument(const std::string& sGiven, std::string& rsValue)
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
        for (ssize_t n; (n = ::read(iFd, ach, sizeof ach)) > 0;)
            s.append(ach, static_cast<std::size_t>(n));
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
    }
    else
        return false;
    rsValue = s;
    return true;
}

}  // namespace qdhost
