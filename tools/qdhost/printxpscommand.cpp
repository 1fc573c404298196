// "qdhost print PRINTER --xps": an XPS print job of a printer as the print
// system runs one through its XPS filter pipeline.
//
//   print PRINTER --xps [--ticket FILE] [--pages N] [--title T] [--out DIR]
//                       [--show-secrets]
//
// The job is made in the store; its document events go to the printer's
// core driver on the XPS path in the system's order (1 with the job's
// identifier and name, 7 with the job's ticket, 2, 8, 3 at the first page, 9
// and 4 for each page, then 5 and 13; 6 when the job went away), the ticket
// made by the print-ticket services from the printer's merged DEVMODE, with
// FILE merged over it when given. The pages then pass the filters of the
// driver's filter configuration, and what the last one hands on is written
// as an XPS package into DIR (made the owner's alone; the print system's
// spool folder without it). Shows the job's state, its client job data
// (secrets by their length), the watermark the filter put on the first page,
// the effective job ticket with its DEVMODE decoded, and the package.
#include "driverpackage/qdxpsfilter/pipelinehost/xpspipelinehost.h"
#include "environment/printdriver.h"
#include "platform/com/commemory.h"
#include "platform/core/text.h"
#include "platform/identity/identity.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/printsystem/printticketservices.h"
#include "qdhost/inputfile.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qdhost
{
namespace
{

/// The context the XPS path's events carry in place of a device context.
void* const kXpsContext = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));

/// The driver types that print through the XPS pipeline.
constexpr std::uint64_t kXpsPipelineTypes = 0x0C;

struct XpsArguments
{
    std::string sPrinter;
    std::string sTicketFile;
    int cPages = 1;
    std::string sTitle = "Velkor sample document";
    std::string sOut;
    bool fShowSecrets = false;
};

bool Parse(const std::vector<std::string>& vs, XpsArguments& o)
{
    if (vs.empty())
        return false;
    o.sPrinter = vs[0];
    for (std::size_t i = 1; i < vs.size(); ++i)
    {
        const std::string& s = vs[i];
        const bool fValue = i + 1 < vs.size();
        if (s == "--xps")
            continue;
        if (s == "--show-secrets")
            o.fShowSecrets = true;
        else if (!fValue)
            // A missing value is a usage error, as an unknown option is.
            // NOLINTNEXTLINE(bugprone-branch-clone)
            return false;
        else if (s == "--pages")
        {
            const std::optional<long long> oll =
                ReadNumberOperand("print", "--pages", vs[++i], 1, 999);
            if (!oll)
                return false;
            o.cPages = static_cast<int>(*oll);
        }
        else if (s == "--title")
            o.sTitle = vs[++i];
        else if (s == "--ticket")
            o.sTicketFile = vs[++i];
        else if (s == "--out")
            o.sOut = vs[++i];
        else
            return false;
    }
    return true;
}

/// The sample page: a title bar and the page's number as rectangles, so
/// that the page needs no font of its own.
std::string PageMarkup(int iPage)
{
    std::string s =
        "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"816\" "
        "Height=\"1056\" xml:lang=\"en-US\"><Path Data=\"M 96,96 L 720,96 720,132 96,132 Z\" "
        "Fill=\"#FF404040\"/>";
    for (int i = 0; i < iPage; ++i)
    {
        const int x = 96 + i * 24;
        s += "<Path Data=\"M " + std::to_string(x) + ",960 L " + std::to_string(x + 12) + ",960 " +
             std::to_string(x + 12) + ",984 " + std::to_string(x) + ",984 Z\" Fill=\"#FF808080\"/>";
    }
    return s + "</FixedPage>";
}

/// One named property of an event's collection.
platform::PrintNamedProperty Property(const char16_t* pszName)
{
    platform::PrintNamedProperty o{};
    o.propertyName = const_cast<WCHAR*>(reinterpret_cast<const WCHAR*>(pszName));
    return o;
}

int Send(HANDLE hPrinter, int iEvent, platform::PrintPropertiesCollection* po)
{
    return platform::SendDocumentEvent(hPrinter, kXpsContext, iEvent,
                                       po != nullptr ? sizeof *po : 0, po, 0, nullptr);
}

bool JobExists(HANDLE hPrinter, DWORD dwJob)
{
    DWORD cbNeeded = 0;
    platform::GetJob(hPrinter, dwJob, 1, nullptr, 0, &cbNeeded);
    return cbNeeded != 0;
}

/// The printer's merged DEVMODE as a job ticket, with the ticket file merged
/// over it; empty (and a message) when the services refuse.
std::string JobTicket(const std::u16string& sPrinter, HANDLE hPrinter,
                      const std::string& sTicketFile, const std::string& sDelta)
{
    const LONG lSize =
        platform::DocumentProperties(hPrinter, sPrinter.c_str(), nullptr, 0, nullptr, 0, 0);
    if (lSize <= 0)
    {
        std::fprintf(stderr, "qdhost: the printer's DEVMODE cannot be had\n");
        return {};
    }
    std::vector<BYTE> vbDevmode(static_cast<std::size_t>(lSize));
    if (platform::DocumentProperties(
            hPrinter, sPrinter.c_str(), reinterpret_cast<DEVMODEW*>(vbDevmode.data()),
            static_cast<DWORD>(vbDevmode.size()), nullptr, 0, platform::DM_OUT_BUFFER) < 0)
    {
        std::fprintf(stderr, "qdhost: the printer's DEVMODE cannot be had\n");
        return {};
    }
    platform::HPTPROVIDER hProvider = nullptr;
    HRESULT hr = platform::PTOpenProvider(sPrinter.c_str(), 1, &hProvider);
    std::string sTicket;
    if (SUCCEEDED(hr))
    {
        BYTE* pbTicket = nullptr;
        DWORD cbTicket = 0;
        hr = platform::PTConvertDevModeToPrintTicket(
            hProvider, static_cast<ULONG>(vbDevmode.size()),
            reinterpret_cast<const DEVMODEW*>(vbDevmode.data()), platform::kTicketScopeJob,
            &pbTicket, &cbTicket);
        if (SUCCEEDED(hr))
        {
            sTicket.assign(reinterpret_cast<const char*>(pbTicket), cbTicket);
            platform::PTReleaseMemory(pbTicket);
        }
        if (SUCCEEDED(hr) && !sTicketFile.empty())
        {
            BYTE* pbResult = nullptr;
            DWORD cbResult = 0;
            BSTR bstrError = nullptr;
            hr = sDelta.empty() ? E_INVALIDARG
                                : platform::PTMergeAndValidatePrintTicket(
                                      hProvider, reinterpret_cast<const BYTE*>(sTicket.data()),
                                      static_cast<DWORD>(sTicket.size()),
                                      reinterpret_cast<const BYTE*>(sDelta.data()),
                                      static_cast<DWORD>(sDelta.size()), platform::kTicketScopeJob,
                                      &pbResult, &cbResult, &bstrError);
            if (SUCCEEDED(hr))
            {
                sTicket.assign(reinterpret_cast<const char*>(pbResult), cbResult);
                platform::PTReleaseMemory(pbResult);
            }
            else
                std::fprintf(stderr, "qdhost: the ticket %s does not merge\n", sTicketFile.c_str());
            if (bstrError != nullptr)
                platform::SysFreeString(bstrError);
        }
        platform::PTCloseProvider(hProvider);
    }
    if (FAILED(hr))
    {
        std::fprintf(stderr, "qdhost: the print-ticket services failed: %s\n",
                     HResultText(hr).c_str());
        return {};
    }
    return sTicket;
}

/// The DEVMODE of the job ticket, as the print-ticket services read it.
std::vector<BYTE> DevmodeOf(const std::u16string& sPrinter, const std::string& sTicket)
{
    std::vector<BYTE> vb;
    platform::HPTPROVIDER hProvider = nullptr;
    if (FAILED(platform::PTOpenProvider(sPrinter.c_str(), 1, &hProvider)))
        return vb;
    ULONG cbDevmode = 0;
    DEVMODEW* poDevmode = nullptr;
    BSTR bstrError = nullptr;
    if (SUCCEEDED(platform::PTConvertPrintTicketToDevMode(
            hProvider, reinterpret_cast<const BYTE*>(sTicket.data()),
            static_cast<DWORD>(sTicket.size()), platform::kUserDefaultDevmode,
            platform::kTicketScopeJob, &cbDevmode, &poDevmode, &bstrError)) &&
        poDevmode != nullptr)
    {
        const auto* pb = reinterpret_cast<const BYTE*>(poDevmode);
        vb.assign(pb, pb + cbDevmode);
        platform::PTReleaseMemory(poDevmode);
    }
    if (bstrError != nullptr)
        platform::SysFreeString(bstrError);
    platform::PTCloseProvider(hProvider);
    return vb;
}

/// The filter configuration among the driver's dependent files: in the
/// driver's folder, or beside the driver's modules.
std::filesystem::path FilterConfiguration(HANDLE hPrinter)
{
    DWORD cbNeeded = 0;
    platform::GetPrinterDriver(hPrinter, nullptr, 3, nullptr, 0, &cbNeeded);
    std::vector<BYTE> vb(cbNeeded + 2);
    if (cbNeeded == 0 ||
        platform::GetPrinterDriver(hPrinter, nullptr, 3, vb.data(), cbNeeded, &cbNeeded) != 0)
        return {};
    const auto* po = reinterpret_cast<const platform::DRIVER_INFO_3W*>(vb.data());
    for (const WCHAR* p = po->pDependentFiles; p != nullptr && *p != 0;
         p += std::char_traits<char16_t>::length(p) + 1)
    {
        const std::u16string sFile = p;
        const std::size_t iSlash = sFile.find_last_of(u"\\/");
        const std::u16string sName =
            iSlash == std::u16string::npos ? sFile : sFile.substr(iSlash + 1);
        if (sName != u"qdpipelineconfig.xml")
            continue;
        std::filesystem::path oReal;
        std::error_code oError;
        if (platform::MapWindowsPath(sFile, oReal) == ERROR_SUCCESS &&
            std::filesystem::is_regular_file(oReal, oError))
            return oReal;
        return platform::GetLibraryFolder() / platform::Utf16ToUtf8(sName);
    }
    return {};
}

/// The output folder, made the owner's alone; false when it is a link or
/// not a folder.
bool MakeOutputFolder(const std::filesystem::path& oFolder)
{
    std::error_code oError;
    const auto oStatus = std::filesystem::symlink_status(oFolder, oError);
    if (std::filesystem::is_symlink(oStatus))
        return false;
    if (!std::filesystem::exists(oStatus))
    {
        std::filesystem::create_directories(
            oFolder.parent_path().empty() ? "." : oFolder.parent_path(), oError);
        if (::mkdir(oFolder.c_str(), 0700) != 0)
            return false;
    }
    else if (!std::filesystem::is_directory(oStatus))
        return false;
    return ::chmod(oFolder.c_str(), 0700) == 0;
}

/// The ticket as shown: the DEVMODE snapshot's value (decoded below it) by
/// its length.
std::string ShownTicket(const std::string& sTicket)
{
    const std::size_t iName = sTicket.find("PageDevmodeSnapshot\"");
    const std::size_t iValue =
        iName == std::string::npos ? iName : sTicket.find('>', sTicket.find("<psf:Value", iName));
    const std::size_t iEnd = iValue == std::string::npos ? iValue : sTicket.find('<', iValue);
    if (iEnd == std::string::npos)
        return sTicket;
    return sTicket.substr(0, iValue + 1) + "<" + std::to_string(iEnd - iValue - 1) +
           " characters>" + sTicket.substr(iEnd);
}

/// The watermark canvas the filter added to the page; empty without one.
std::string WatermarkOf(const std::string& sMarkup)
{
    const std::size_t iStart = sMarkup.find("<Canvas Opacity=");
    if (iStart == std::string::npos)
        return {};
    const std::size_t iEnd = sMarkup.find("</Canvas>", iStart);
    return iEnd == std::string::npos ? std::string() : sMarkup.substr(iStart, iEnd + 9 - iStart);
}

}  // namespace

namespace
{

/// The document events of the job: the sequence with its ticket, the
/// document, then each page while the job is there; answers whether the job
/// was cancelled (a hook at the document's start may delete it).
bool SendDocumentEvents(HANDLE hPrinter, DWORD dwJob, const std::u16string& sTitle,
                        const std::string& sTicket, int cPages)
{
    // The job's properties go with the sequence and with its ticket.
    platform::PrintNamedProperty aoJob[3] = {Property(u"JobIdentifier"), Property(u"JobName"),
                                             Property(u"PrintTicket")};
    aoJob[0].propertyValue.ePropertyType = platform::kPropertyTypeInt32;
    aoJob[0].propertyValue.value.propertyInt32 = static_cast<LONG>(dwJob);
    aoJob[1].propertyValue.ePropertyType = platform::kPropertyTypeString;
    aoJob[1].propertyValue.value.propertyString = const_cast<WCHAR*>(sTitle.c_str());
    aoJob[2].propertyValue.ePropertyType = platform::kPropertyTypeBuffer;
    aoJob[2].propertyValue.value.propertyBlob.cbBuf = static_cast<DWORD>(sTicket.size());
    aoJob[2].propertyValue.value.propertyBlob.pBuf = const_cast<char*>(sTicket.data());
    platform::PrintPropertiesCollection oProperties{2, aoJob};
    platform::PrintPropertiesCollection oTicket{3, aoJob};
    Send(hPrinter, platform::DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRE, &oProperties);
    Send(hPrinter, platform::DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE, &oTicket);
    Send(hPrinter, 2, nullptr);
    Send(hPrinter, platform::DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPRE, nullptr);
    bool fCancelled = false;
    for (int i = 1; i <= cPages && !fCancelled; ++i)
    {
        if (i == 1)
            Send(hPrinter, platform::DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE, nullptr);
        // A hook of the start of the document may have deleted the job.
        fCancelled = !JobExists(hPrinter, dwJob);
        if (fCancelled)
            break;
        Send(hPrinter, platform::DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPRE, nullptr);
        Send(hPrinter, 4, nullptr);
    }
    if (fCancelled)
        Send(hPrinter, platform::DOCUMENTEVENT_XPS_CANCELJOB, nullptr);
    else
    {
        Send(hPrinter, 5, nullptr);
        Send(hPrinter, 13, nullptr);
    }
    return fCancelled;
}

/// The filter pipeline run over the job, and its package written to the
/// output folder; the job ends, or is deleted when either fails. Answers the
/// exit code.
int RunPipelineAndWrite(HANDLE hPrinter, DWORD dwJob, const std::u16string& sPrinter,
                        const std::string& sTicket, const XpsArguments& o,
                        const std::vector<XpsFilterEntry>& vFilters, XpsJobResult& oResult,
                        std::filesystem::path& oPackage)
{
    int iExit = kExitSuccess;
    std::string sError;
    XpsJob oJob;
    oJob.sPrinterName = sPrinter;
    oJob.uJobId = dwJob;
    oJob.sUserTicket = sTicket;
    oJob.sJobTicket = sTicket;
    // The filters act as the job's user, the one who submitted it here:
    // the watermark's description is answered only to the job's owner.
    HANDLE hUserToken = nullptr;
    if (!platform::OpenThreadToken(0, TRUE, &hUserToken))
        platform::OpenProcessToken(0, &hUserToken);
    oJob.hUserToken = hUserToken;
    for (int i = 1; i <= o.cPages; ++i)
        oJob.vPages.push_back(
            {{"/Documents/1/Pages/" + std::to_string(i) + ".fpage", PageMarkup(i)}, {}, {}});
    oResult = RunXpsFilterPipeline(vFilters, oJob);
    if (hUserToken != nullptr)
        platform::CloseTokenHandle(hUserToken);
    if (FAILED(oResult.hr))
    {
        std::fprintf(stderr, "qdhost: the filter pipeline failed: %s\n",
                     HResultText(oResult.hr).c_str());
        iExit = kExitCall;
    }
    else
    {
        char achFile[32];
        std::snprintf(achFile, sizeof achFile, "%05u.xps", static_cast<unsigned>(dwJob));
        std::filesystem::path oFolder = o.sOut;
        if (o.sOut.empty())
            platform::MapWindowsPath(platform::GetSystemDirectory() + u"\\spool\\PRINTERS",
                                     oFolder);
        if (!MakeOutputFolder(oFolder))
        {
            std::fprintf(stderr, "qdhost: %s is no folder of the user's own\n",
                         oFolder.string().c_str());
            iExit = kExitCall;
        }
        else if (!WriteXpsPackage(oResult, oFolder / achFile, sError))
        {
            std::fprintf(stderr, "qdhost: %s\n", sError.c_str());
            iExit = kExitCall;
        }
        else
            oPackage = oFolder / achFile;
    }
    if (iExit == kExitSuccess)
        platform::EndDocPrinter(hPrinter, dwJob, static_cast<DWORD>(o.cPages));
    else
        platform::SetJob(hPrinter, dwJob, 0, nullptr, platform::JOB_CONTROL_DELETE);
    return iExit;
}

/// The watermark, the job ticket and its DEVMODE, and the output.
void PrintXpsReport(const std::u16string& sPrinter, const XpsJobResult& oResult,
                    const std::filesystem::path& oPackage)
{
    if (!oResult.vPages.empty())
    {
        const std::string sWatermark = WatermarkOf(oResult.vPages[0].oMarkup.sBytes);
        std::printf("watermark on page 1: %s\n", sWatermark.empty() ? "none" : sWatermark.c_str());
        std::printf("job ticket:\n%s\n", ShownTicket(oResult.sJobTicket).c_str());
        std::printf("job ticket's DEVMODE:\n");
        for (const auto& [sName, sValue] : DecodeDevmode(DevmodeOf(sPrinter, oResult.sJobTicket)))
            std::printf("  %s = %s\n", sName.c_str(), sValue.c_str());
    }
    std::error_code oError;
    if (!oPackage.empty())
        std::printf("output: %s, %llu bytes, %zu pages\n", oPackage.string().c_str(),
                    static_cast<unsigned long long>(std::filesystem::file_size(oPackage, oError)),
                    oResult.vPages.size());
    else
        std::printf("output: none\n");
}

}  // namespace

int CommandPrintXps(const Options&, const std::vector<std::string>& vsArguments)
{
    XpsArguments o;
    if (!Parse(vsArguments, o))
        return kExitUsage;
    // The ticket file is read before anything is printed.
    std::string sDelta;
    if (!o.sTicketFile.empty())
        if (const int iRead = ReadInputFile("print", "--ticket", o.sTicketFile, sDelta);
            iRead != kExitDone)
            return iRead;
    const std::u16string sPrinter = platform::Utf8ToUtf16(o.sPrinter);
    HANDLE hPrinter = OpenNamedPrinter(o.sPrinter, "print");
    if (hPrinter == nullptr)
        return kExitPrintSystem;
    int iExit = kExitSuccess;
    try
    {
        if ((PrintDriver().GetDriverCapability(hPrinter, PrintDriver::s_ullDriverTypeMask) &
             kXpsPipelineTypes) == 0)
        {
            std::fprintf(stderr,
                         "qdhost: the driver of \"%s\" does not print through the XPS "
                         "pipeline\n",
                         TerminalLine(o.sPrinter).c_str());
            platform::ClosePrinter(hPrinter);
            return kExitCall;
        }
    }
    catch (const std::exception&)
    {
        std::fprintf(stderr, "qdhost: the driver of \"%s\" cannot be read\n",
                     TerminalLine(o.sPrinter).c_str());
        platform::ClosePrinter(hPrinter);
        return kExitPrintSystem;
    }
    std::vector<XpsFilterEntry> vFilters;
    std::string sError;
    const std::filesystem::path oConfiguration = FilterConfiguration(hPrinter);
    if (oConfiguration.empty() || !ReadXpsFilterConfiguration(oConfiguration, vFilters, sError))
    {
        std::fprintf(stderr, "qdhost: the driver's filter configuration: %s\n",
                     oConfiguration.empty() ? "not among its files" : sError.c_str());
        platform::ClosePrinter(hPrinter);
        return kExitModule;
    }
    const std::string sTicket = JobTicket(sPrinter, hPrinter, o.sTicketFile, sDelta);
    if (sTicket.empty())
    {
        platform::ClosePrinter(hPrinter);
        return kExitTicket;
    }

    const std::u16string sTitle = platform::Utf8ToUtf16(o.sTitle);
    DWORD dwJob = 0;
    if (platform::StartDocPrinter(hPrinter, sTitle.c_str(), u"XPS_PASS", &dwJob) != ERROR_SUCCESS)
    {
        std::fprintf(stderr, "qdhost: the job could not be made\n");
        platform::ClosePrinter(hPrinter);
        return kExitCall;
    }
    const bool fCancelled = SendDocumentEvents(hPrinter, dwJob, sTitle, sTicket, o.cPages);

    if (!fCancelled)
        PrintClientJobData(hPrinter, dwJob, o.fShowSecrets);
    std::filesystem::path oPackage;
    XpsJobResult oResult;
    if (!fCancelled)
        iExit =
            RunPipelineAndWrite(hPrinter, dwJob, sPrinter, sTicket, o, vFilters, oResult, oPackage);
    PrintJobState(hPrinter, dwJob, sTitle);
    PrintXpsReport(sPrinter, oResult, oPackage);
    platform::ClosePrinter(hPrinter);
    return iExit;
}

}  // namespace qdhost
