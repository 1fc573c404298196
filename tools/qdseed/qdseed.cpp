// qdseed: creates drivers, ports, printers, printer data and forms in the
// machine's print system from a fixture file.
#include "environment/productdata.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr const char* kHelp = R"(Usage: qdseed [--if-empty] FILE...

Creates what FILE describes in the print system of the machine root
(QD_MACHINE_ROOT, else the default under the user's data folder). With
--if-empty, nothing happens when the machine already has a printer.

FILE is UTF-8 text. Lines starting with ';' are comments. Sections name what
they create; the lines inside a section are registry values in the .reg forms
("Name"="text", "Name"=dword:0000002a, "Name"=hex:01,02, "Name"=hex(7):... for
multi-strings, "Name"=hex(b):... for 64-bit numbers):

  [driver "NAME"]            "Driver", "Data File", "Configuration File"
                             (required), "Help File", "Dependent Files"
                             ("a.dll;b.cab"), "Monitor", "Datatype",
                             "Manufacturer", "Provider", "OEM URL",
                             "HardwareID", "Previous Names",
                             "DriverDate"="YYYY-MM-DD",
                             "DriverVersion"="a.b.c.d". File names are those
                             of the driver directory's "3" folder.
  [port "MONITOR" "PORT"]    any text values of the port ("IPAddress",
                             "HostName", "Description", ...)
  [printer "NAME"]           "Driver" and "Port" (required), "Share Name",
                             "Comment", "Location", "Print Processor",
                             "Datatype", "Parameters", "Attributes"=dword:,
                             "ServerName" (a connection), "AdministerUsers"
                             ("alice;bob"), "Default"=dword:00000001
  [printerdata "PRINTER" "KEY"]   values of any type under the printer-data
                             key ("PrinterDriverData", nested with "\")
  [form "NAME"]              "Size"="CX,CY" in thousandths of a millimetre
  [file "PATH" "SOURCE"]     the file SOURCE (beside FILE) copied to the
                             Windows path PATH of the machine; no lines
  [productmappings "PRINTER"]  the printer's "VProductData" written from the
                             map files of its product data folder, as the
                             driver's installation writes it; no lines

Sections are applied in order (files and product mappings after the print
system's sections of the same FILE); an existing driver or printer is
replaced.
Exit status 0 on success, 1 on a fault (reported with its line), 2 on usage.
)";

/// The quoted words of a section line: `[kind "a" "b"]` gives a, b.
std::vector<std::string> QuotedWords(const std::string& sLine)
{
    std::vector<std::string> vs;
    std::size_t u = 0;
    while ((u = sLine.find('"', u)) != std::string::npos)
    {
        const std::size_t uEnd = sLine.find('"', u + 1);
        if (uEnd == std::string::npos)
            break;
        vs.push_back(sLine.substr(u + 1, uEnd - u - 1));
        u = uEnd + 1;
    }
    return vs;
}

std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

/// The sections the print system's seed does not know, taken out of the text
/// (each line left blank, so that the seed's line numbers stay right).
struct ExtraSections
{
    std::vector<std::pair<std::string, std::string>> voFiles;  ///< path, source
    std::vector<std::string> vsMappedPrinters;
};

bool TakeExtraSections(std::string& sText, ExtraSections& o, std::string& sError)
{
    std::istringstream oIn(sText);
    std::string sOut, sLine;
    int iLine = 0;
    while (std::getline(oIn, sLine))
    {
        ++iLine;
        const bool fFile = sLine.rfind("[file ", 0) == 0;
        const bool fMappings = sLine.rfind("[productmappings ", 0) == 0;
        if (fFile || fMappings)
        {
            const std::vector<std::string> vsWords = QuotedWords(sLine);
            if (vsWords.size() != (fFile ? 2u : 1u))
            {
                sError = "line " + std::to_string(iLine) + ": bad section " + sLine;
                return false;
            }
            if (fFile)
                o.voFiles.emplace_back(vsWords[0], vsWords[1]);
            else
                o.vsMappedPrinters.push_back(vsWords[0]);
            sLine.clear();
        }
        sOut += sLine + "\n";
    }
    sText = sOut;
    return true;
}

bool CopyFiles(const ExtraSections& o, const std::filesystem::path& oSeedFolder,
               std::string& sError)
{
    for (const auto& [sPath, sSource] : o.voFiles)
    {
        std::filesystem::path oTarget;
        if (platform::MapWindowsPath(Wide(sPath), oTarget) != 0)
        {
            sError = "not a path of the machine: " + sPath;
            return false;
        }
        std::error_code oError;
        std::filesystem::create_directories(oTarget.parent_path(), oError);
        std::filesystem::copy_file(oSeedFolder / sSource, oTarget,
                                   std::filesystem::copy_options::overwrite_existing, oError);
        if (oError)
        {
            sError = "cannot copy " + sSource + ": " + oError.message();
            return false;
        }
    }
    return true;
}

bool WriteProductMappings(const ExtraSections& o, std::string& sError)
{
    for (const std::string& sPrinter : o.vsMappedPrinters)
    {
        HANDLE hPrinter = nullptr;
        const std::u16string sName = Wide(sPrinter);
        if (platform::OpenPrinter(sName.c_str(), &hPrinter, nullptr) != 0)
        {
            sError = "no printer " + sPrinter;
            return false;
        }
        try
        {
            ProductData oWriter(hPrinter, CVString(), ProductData::Unspecified, CVString());
            oWriter.UpdateRegistryMappings(CVString(), true);
        }
        catch (const VelkorException&)
        {
            sError = "cannot write the product mappings of " + sPrinter;
        }
        platform::ClosePrinter(hPrinter);
        if (!sError.empty())
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool fIfEmpty = false;
    int iFirst = 1;
    for (; iFirst < argc && argv[iFirst][0] == '-'; ++iFirst)
    {
        if (std::strcmp(argv[iFirst], "--if-empty") == 0)
            fIfEmpty = true;
        else if (std::strcmp(argv[iFirst], "--help") == 0 || std::strcmp(argv[iFirst], "-h") == 0)
        {
            std::fputs(kHelp, stdout);
            return 0;
        }
        else
        {
            std::fprintf(stderr, "qdseed: unknown option %s\n%s", argv[iFirst], kHelp);
            return 2;
        }
    }
    if (iFirst >= argc)
    {
        std::fputs(kHelp, stderr);
        return 2;
    }
    if (platform::GetMachineRoot().empty())
    {
        std::fputs("qdseed: no machine root\n", stderr);
        return 1;
    }
    if (fIfEmpty && platform::HasAnyPrinter())
        return 0;
    for (int i = iFirst; i < argc; ++i)
    {
        std::ifstream oFile(argv[i], std::ios::binary);
        if (!oFile)
        {
            std::fprintf(stderr, "qdseed: cannot read %s\n", argv[i]);
            return 1;
        }
        std::ostringstream oText;
        oText << oFile.rdbuf();
        std::string sText = oText.str();
        std::string sError;
        ExtraSections oExtra;
        if (!TakeExtraSections(sText, oExtra, sError) ||
            platform::SeedPrintSystem(sText, sError) != 0 ||
            !CopyFiles(oExtra, std::filesystem::path(argv[i]).parent_path(), sError) ||
            !WriteProductMappings(oExtra, sError))
        {
            std::fprintf(stderr, "qdseed: %s: %s\n", argv[i], sError.c_str());
            return 1;
        }
    }
    return 0;
}
