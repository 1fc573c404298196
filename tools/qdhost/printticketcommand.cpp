// The "printticket" command: the print ticket of a printer's DEVMODE as the
// driver package's ticket provider makes it. The provider is reached only as
// the print system reaches it: qdui.dll loaded by module name, its class
// factory for CLSID_OEMPTPROVIDER asked for IPrintOemPrintTicketProvider, the
// opened printer bound to it.
//
//   printticket PRINTER                 the ticket of the printer's default
//                                       DEVMODE (the user's, else the
//                                       printer's, from the print system)
//   ... --devmode FILE                  the ticket of the DEVMODE in FILE
//   ... --merge DELTA.xml               the delta converted over the DEVMODE;
//                                       the ticket of the resulting DEVMODE,
//                                       written into the delta
//   ... --to-devmode FILE               the resulting DEVMODE's bytes to FILE
//
// The ticket's bytes go to standard output as the provider made them; every
// other word goes to standard error. Exit status as qdhost's, and
// kExitNoDevmode (10) when the printer has no default DEVMODE.
#include "environment/printer.h"
#include "platform/com/commemory.h"
#include "platform/com/unknown.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "qdcoredrv/coredriver.h"
#include "qdhost/qdhost.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace qdhost
{
namespace
{

/// The printer has no default DEVMODE in the print system.
constexpr int kExitNoDevmode = 10;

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

bool ReadFileBytes(const std::string& sFile, std::vector<BYTE>& rvb)
{
    std::ifstream oIn(sFile, std::ios::binary);
    if (!oIn)
        return false;
    rvb.assign(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
    return !oIn.bad();
}

bool WriteFileBytes(const std::string& sFile, const BYTE* pb, std::size_t cb)
{
    std::ofstream oOut(sFile, std::ios::binary | std::ios::trunc);
    oOut.write(reinterpret_cast<const char*>(pb), static_cast<std::streamsize>(cb));
    oOut.close();
    return !oOut.fail();
}

int Fail(const char* pszCall, HRESULT hr, int iExit)
{
    std::fprintf(stderr, "qdhost: printticket: %s: %s\n", pszCall, HResultText(hr).c_str());
    return iExit;
}

/// Frees what BindPrinter handed out.
void FreeNamespaces(BSTR* pbstr, int cNamespaces)
{
    if (pbstr == nullptr)
        return;
    for (int i = 0; i < cNamespaces; ++i)
        platform::SysFreeString(pbstr[i]);
    platform::CoTaskMemFree(pbstr);
}

/// The conversions on the bound provider; the exit status.
int Convert(IPrintOemPrintTicketProvider& oProvider, const PrintTicketArguments& oArguments,
            std::vector<BYTE> vbDevmode)
{
    std::vector<BYTE> vbDelta;
    if (!oArguments.sDeltaFile.empty())
    {
        // An empty file is no ticket either.
        if (!ReadFileBytes(oArguments.sDeltaFile, vbDelta) || vbDelta.empty())
        {
            std::fprintf(stderr, "qdhost: printticket: cannot read a ticket from %s\n",
                         oArguments.sDeltaFile.c_str());
            return kExitTicket;
        }
        ULONG cbOut = 0;
        DEVMODEW* poOut = nullptr;
        const HRESULT hr = oProvider.ConvertPrintTicketToDevMode(
            vbDelta.data(), static_cast<DWORD>(vbDelta.size()),
            static_cast<ULONG>(vbDevmode.size()),
            reinterpret_cast<const DEVMODEW*>(vbDevmode.data()), &cbOut, &poOut);
        if (FAILED(hr))
            return Fail("ConvertPrintTicketToDevMode", hr,
                        hr == E_PRINTTICKET_FORMAT ? kExitTicket : kExitCall);
        const auto* pb = reinterpret_cast<const BYTE*>(poOut);
        vbDevmode.assign(pb, pb + cbOut);
        platform::CoTaskMemFree(poOut);
    }
    BYTE* pbTicket = nullptr;
    DWORD cbTicket = 0;
    const HRESULT hr = oProvider.ConvertDevModeToPrintTicket(
        static_cast<ULONG>(vbDevmode.size()), reinterpret_cast<const DEVMODEW*>(vbDevmode.data()),
        vbDelta.empty() ? nullptr : vbDelta.data(), static_cast<DWORD>(vbDelta.size()), &pbTicket,
        &cbTicket);
    if (FAILED(hr))
        return Fail("ConvertDevModeToPrintTicket", hr, kExitCall);
    const bool fWritten = std::fwrite(pbTicket, 1, cbTicket, stdout) == cbTicket;
    std::fflush(stdout);
    platform::CoTaskMemFree(pbTicket);
    if (!fWritten)
        return Fail("standard output", HRESULT_FROM_WIN32(ERROR_WRITE_FAULT), kExitCall);
    if (!oArguments.sToDevmodeFile.empty() &&
        !WriteFileBytes(oArguments.sToDevmodeFile, vbDevmode.data(), vbDevmode.size()))
    {
        std::fprintf(stderr, "qdhost: printticket: cannot write %s\n",
                     oArguments.sToDevmodeFile.c_str());
        return kExitTicket;
    }
    return kExitSuccess;
}

/// The provider from the plug-in's factory, bound to the printer, then the
/// conversions; everything released in turn. The exit status.
int WithProvider(PFN_DllGetClassObject fnGet, HANDLE hPrinter,
                 const PrintTicketArguments& oArguments, const std::vector<BYTE>& vbDevmode)
{
    void* pvFactory = nullptr;
    HRESULT hr = fnGet(CLSID_OEMPTPROVIDER, IID_IClassFactory, &pvFactory);
    if (FAILED(hr) || pvFactory == nullptr)
        return Fail("DllGetClassObject(CLSID_OEMPTPROVIDER)", FAILED(hr) ? hr : E_POINTER,
                    kExitCall);
    auto* poFactory = static_cast<IClassFactory*>(pvFactory);
    void* pvProvider = nullptr;
    hr = poFactory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, &pvProvider);
    poFactory->Release();
    if (FAILED(hr) || pvProvider == nullptr)
        return Fail("CreateInstance(IPrintOemPrintTicketProvider)", FAILED(hr) ? hr : E_POINTER,
                    kExitCall);
    auto* poProvider = static_cast<IPrintOemPrintTicketProvider*>(pvProvider);
    int cNamespaces = 0;
    BSTR* pbstrNamespaces = nullptr;
    hr = poProvider->BindPrinter(hPrinter, 1, nullptr, &cNamespaces, &pbstrNamespaces);
    FreeNamespaces(pbstrNamespaces, cNamespaces);
    const int iExit = FAILED(hr) ? Fail("BindPrinter", hr, kExitCall)
                                 : Convert(*poProvider, oArguments, vbDevmode);
    poProvider->Release();
    return iExit;
}

int PrintTicket(const PrintTicketArguments& oArguments)
{
    std::vector<BYTE> vbDevmode;
    if (!oArguments.sDevmodeFile.empty() && !ReadFileBytes(oArguments.sDevmodeFile, vbDevmode))
    {
        std::fprintf(stderr, "qdhost: printticket: cannot read %s\n",
                     oArguments.sDevmodeFile.c_str());
        return kExitTicket;
    }
    const std::u16string sPrinter = platform::Utf8ToUtf16(oArguments.sPrinter);
    HANDLE hPrinter = nullptr;
    const DWORD dwError = platform::OpenPrinter(sPrinter.c_str(), &hPrinter, nullptr);
    if (dwError != ERROR_SUCCESS)
        return Fail("OpenPrinter", HRESULT_FROM_WIN32(static_cast<LSTATUS>(dwError)),
                    kExitPrintSystem);
    if (oArguments.sDevmodeFile.empty())
    {
        try
        {
            const ByteBuffer oDefault = Printer::GetRawUserDefaultDevmode(hPrinter);
            vbDevmode.assign(oDefault.data(), oDefault.data() + oDefault.size());
        }
        catch (const VelkorException&)
        {
            vbDevmode.clear();
        }
        if (vbDevmode.empty())
        {
            platform::ClosePrinter(hPrinter);
            std::fprintf(stderr, "qdhost: printticket: %s has no default DEVMODE\n",
                         oArguments.sPrinter.c_str());
            return kExitNoDevmode;
        }
    }
    PluginLoadFailure oFailure;
    const std::optional<PluginEntries> oPlugin = LoadPlugin(oFailure);
    if (!oPlugin)
    {
        platform::ClosePrinter(hPrinter);
        std::fprintf(stderr, "qdhost: printticket: %s: %s\n", oFailure.pszCall,
                     oFailure.sDetail.c_str());
        return kExitModule;
    }
    const int iExit = WithProvider(oPlugin->fnGetClassObject, hPrinter, oArguments, vbDevmode);
    platform::ClosePrinter(hPrinter);
    // The plug-in is unloaded only when it says no object of it lives.
    const HRESULT hrUnload = oPlugin->fnCanUnloadNow();
    if (hrUnload != S_OK)
        return iExit == kExitSuccess ? Fail("DllCanUnloadNow", QD_E_UNLOAD_REFUSED, kExitUnload)
                                     : iExit;
    platform::FreeLibrary(oPlugin->hModule);
    return iExit;
}

}  // namespace

int CommandPrintTicket(const Options&, const std::vector<std::string>& vsArguments)
{
    const std::optional<PrintTicketArguments> oArguments = ParseArguments(vsArguments);
    return oArguments ? PrintTicket(*oArguments) : kExitUsage;
}

}  // namespace qdhost
