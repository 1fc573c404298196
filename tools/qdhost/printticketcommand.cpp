// The "printticket" command: the print ticket of a printer's DEVMODE through
// the print system's ticket services, which open the printer's driver (the
// core driver its configuration file names) and, through it, the driver
// package's print-ticket provider that the plug-in's class factory makes.
//
//   printticket PRINTER                 the ticket of the printer's default
//                                       DEVMODE (the user's, else the
//                                       printer's, as the print system keeps
//                                       them, else the one its driver builds)
//   ... --devmode FILE                  the ticket of the DEVMODE in FILE
//   ... --merge DELTA.xml               the delta merged over that ticket and
//                                       validated: the effective ticket
//   ... --to-devmode FILE               the DEVMODE of the ticket written
//                                       (the merged one with --merge) to FILE
//
// The ticket's bytes go to standard output as the services made them; every
// other word goes to standard error. Exit status as qdhost's, and
// kExitNoDevmode (not found) when the printer has no default DEVMODE.
#include "environment/printer.h"
#include "platform/com/commemory.h"
#include "platform/com/unknown.h"
#include "platform/core/text.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "platform/printsystem/printticketservices.h"
#include "qdhost/inputfile.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ios>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace qdhost
{
namespace
{

/// The printer has no default DEVMODE in the print system.
constexpr int kExitNoDevmode = kExitNotFound;

struct PrintTicketArguments
{
    std::string sPrinter;
    std::string sDevmodeFile;
    std::string sDeltaFile;
    std::string sToDevmodeFile;
};

std::optional<PrintTicketArguments> ParseArguments(const std::vector<std::string>& vsArguments)
{
    PrintTicketArguments o;
    for (std::size_t i = 0; i < vsArguments.size(); ++i)
    {
        const std::string& s = vsArguments[i];
        std::string* ps = s == "--devmode"      ? &o.sDevmodeFile
                          : s == "--merge"      ? &o.sDeltaFile
                          : s == "--to-devmode" ? &o.sToDevmodeFile
                                                : nullptr;
        if (ps != nullptr)
        {
            if (i + 1 >= vsArguments.size() || !ps->empty() || vsArguments[i + 1].empty())
                return std::nullopt;
            *ps = vsArguments[++i];
        }
        else if (s.rfind("--", 0) == 0 || !o.sPrinter.empty() || s.empty())
            return std::nullopt;
        else
            o.sPrinter = s;
    }
    if (o.sPrinter.empty())
        return std::nullopt;
    return o;
}

int Fail(const char* pszCall, HRESULT hr, int iExit)
{
    std::fprintf(stderr, "qdhost: printticket: %s: %s\n", pszCall, HResultText(hr).c_str());
    return iExit;
}

/// The exit status of a failed ticket service.
int FailService(const char* pszCall, HRESULT hr)
{
    return Fail(pszCall, hr, hr == E_PRINTTICKET_FORMAT ? kExitTicket : kExitCall);
}

/// Takes over a ticket the services answered.
std::vector<BYTE> TakeBytes(BYTE* pb, DWORD cb)
{
    std::vector<BYTE> vb(pb, pb + (pb != nullptr ? cb : 0));
    platform::PTReleaseMemory(pb);
    return vb;
}

/// The printer's default DEVMODE: the user's or the printer's as the print
/// system keeps it, else the one its driver builds; empty when neither is.
std::vector<BYTE> DefaultDevmode(const std::u16string& sPrinter)
{
    HANDLE hPrinter = nullptr;
    if (platform::OpenPrinter(sPrinter.c_str(), &hPrinter, nullptr) != ERROR_SUCCESS)
        return {};
    std::vector<BYTE> vb;
    try
    {
        const ByteBuffer oDefault = Printer::GetRawUserDefaultDevmode(hPrinter);
        vb.assign(oDefault.data(), oDefault.data() + oDefault.size());
    }
    catch (const VelkorException&)
    {
        vb.clear();
    }
    if (vb.empty())
        vb = PrinterDefaultDevmode(hPrinter, sPrinter);
    platform::ClosePrinter(hPrinter);
    return vb;
}

/// The conversions on the open provider; the exit status.
int Convert(platform::HPTPROVIDER hProvider, const PrintTicketArguments& oArguments,
            const std::vector<BYTE>& vbDevmode)
{
    BYTE* pb = nullptr;
    DWORD cb = 0;
    HRESULT hr = platform::PTConvertDevModeToPrintTicket(
        hProvider, static_cast<ULONG>(vbDevmode.size()),
        reinterpret_cast<const DEVMODEW*>(vbDevmode.data()), platform::kTicketScopeJob, &pb, &cb);
    if (FAILED(hr))
        return FailService("PTConvertDevModeToPrintTicket", hr);
    std::vector<BYTE> vbTicket = TakeBytes(pb, cb);

    if (!oArguments.sDeltaFile.empty())
    {
        std::vector<BYTE> vbDelta;
        if (const int iExit =
                ReadInputFile("printticket", "--merge", oArguments.sDeltaFile, vbDelta);
            iExit != kExitDone)
            return iExit;
        // An empty file is no ticket either.
        if (vbDelta.empty())
            return ReportError(kExitTicket, "printticket",
                               "--merge " + PrintableName(oArguments.sDeltaFile) +
                                   ": the file is empty, no ticket");
        BSTR bstrError = nullptr;
        hr = platform::PTMergeAndValidatePrintTicket(
            hProvider, vbTicket.data(), static_cast<DWORD>(vbTicket.size()), vbDelta.data(),
            static_cast<DWORD>(vbDelta.size()), platform::kTicketScopeJob, &pb, &cb, &bstrError);
        if (bstrError != nullptr)
        {
            std::fprintf(stderr, "qdhost: printticket: %s\n",
                         platform::Utf16ToUtf8(bstrError).c_str());
            platform::SysFreeString(bstrError);
        }
        if (FAILED(hr))
            return FailService(("--merge " + PrintableName(oArguments.sDeltaFile) +
                                ": PTMergeAndValidatePrintTicket")
                                   .c_str(),
                               hr);
        if (hr == S_PT_CONFLICT_RESOLVED)
            std::fprintf(stderr,
                         "qdhost: printticket: settings of the delta the driver cannot "
                         "hold gave way to the driver's\n");
        vbTicket = TakeBytes(pb, cb);
    }

    const bool fWritten =
        std::fwrite(vbTicket.data(), 1, vbTicket.size(), stdout) == vbTicket.size();
    std::fflush(stdout);
    if (!fWritten)
        return Fail("standard output", HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), kExitCall);
    if (oArguments.sToDevmodeFile.empty())
        return kExitSuccess;

    ULONG cbDevmode = 0;
    DEVMODEW* poDevmode = nullptr;
    BSTR bstrError = nullptr;
    hr = platform::PTConvertPrintTicketToDevMode(
        hProvider, vbTicket.data(), static_cast<DWORD>(vbTicket.size()),
        platform::kUserDefaultDevmode, platform::kTicketScopeJob, &cbDevmode, &poDevmode,
        &bstrError);
    platform::SysFreeString(bstrError);
    if (FAILED(hr))
        return FailService("PTConvertPrintTicketToDevMode", hr);
    const auto* pbConverted = reinterpret_cast<const BYTE*>(poDevmode);
    const std::vector<BYTE> vbConverted(pbConverted, pbConverted + cbDevmode);
    platform::PTReleaseMemory(poDevmode);
    return WriteOutputFile("printticket", "--to-devmode", oArguments.sToDevmodeFile, vbConverted);
}

int PrintTicket(const PrintTicketArguments& oArguments)
{
    std::vector<BYTE> vbDevmode;
    if (!oArguments.sDevmodeFile.empty())
        if (const int iExit =
                ReadDevmodeFile("printticket", "--devmode", oArguments.sDevmodeFile, vbDevmode);
            iExit != kExitDone)
            return iExit;
    if (const int iExit = RequirePrinter("printticket", oArguments.sPrinter); iExit != kExitDone)
        return iExit;
    if (!vbDevmode.empty())
        if (const int iExit =
                CheckDevmodeWithDriver("printticket", "--devmode", oArguments.sDevmodeFile,
                                       oArguments.sPrinter, vbDevmode);
            iExit != kExitDone)
            return iExit;
    const std::u16string sPrinter = platform::Utf8ToUtf16(oArguments.sPrinter);
    platform::HPTPROVIDER hProvider = nullptr;
    const HRESULT hr = platform::PTOpenProvider(sPrinter.c_str(), 1, &hProvider);
    if (FAILED(hr))
    {
        const bool fModule = hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) ||
                             hr == CLASS_E_CLASSNOTAVAILABLE || hr == E_NOTIMPL;
        // Another code of the print system's own (HRESULT_FROM_WIN32): the
        // printer could not be opened.
        const bool fPrinter =
            (static_cast<std::uint32_t>(hr) & 0xFFFF0000u) == 0x80070000u && !fModule;
        return Fail("PTOpenProvider", hr,
                    fModule    ? kExitModule
                    : fPrinter ? kExitPrintSystem
                               : kExitCall);
    }
    if (oArguments.sDevmodeFile.empty())
        vbDevmode = DefaultDevmode(sPrinter);
    int iExit = kExitSuccess;
    if (vbDevmode.empty())
    {
        std::fprintf(stderr, "qdhost: printticket: %s has no default DEVMODE\n",
                     TerminalLine(oArguments.sPrinter).c_str());
        iExit = kExitNoDevmode;
    }
    else
        iExit = Convert(hProvider, oArguments, vbDevmode);
    platform::PTCloseProvider(hProvider);
    return iExit;
}

}  // namespace

int CommandPrintTicket(const Options&, const std::vector<std::string>& vsArguments)
{
    const std::optional<PrintTicketArguments> oArguments = ParseArguments(vsArguments);
    return oArguments ? PrintTicket(*oArguments) : kExitUsage;
}

}  // namespace qdhost
