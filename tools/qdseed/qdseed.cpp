// qdseed: creates drivers, ports, printers, printer data and forms in the
// machine's print system from a fixture file.
#include "platform/paths/machineroot.h"
#include "platform/testing/printsystemseed.h"

#include <algorithm>
#include <cstdint>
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

constexpr const char* kHelp = R"(Usage: qdseed [--if-empty | --if-changed] FILE...

Creates what FILE describes in the print system of the machine root
(QD_MACHINE_ROOT, else the default under the user's data folder). With
--if-empty, nothing happens when the machine already has a printer. With
--if-changed, nothing happens when the machine was seeded last from the same
files (FILE and every file beside it, byte for byte): a root seeded from an
older sample is seeded again.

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
  [file "WINDOWS PATH"]      "Source"="PATH": a file beside FILE (a relative
                             path, never above FILE's folder) copied to that
                             place of the machine root

Sections are applied in order; an existing driver or printer is replaced.
Exit status 0 on success, 1 on a fault (reported with its line), 2 on usage.
)";

/// FNV-1a over the bytes of each FILE's folder (its regular files in name
/// order, each name with its bytes), as sixteen hexadecimal digits.
std::string DigestOfSeedFolders(int iFirst, int argc, char** argv)
{
    std::uint64_t u = 0xcbf29ce484222325ULL;
    const auto fnAdd = [&u](const std::string& s)
    {
        for (const unsigned char c : s)
            u = (u ^ c) * 0x100000001b3ULL;
    };
    for (int i = iFirst; i < argc; ++i)
    {
        const std::filesystem::path oFolder =
            std::filesystem::absolute(std::filesystem::path(argv[i])).parent_path();
        std::vector<std::filesystem::path> voFiles;
        std::error_code oError;
        for (const auto& oEntry : std::filesystem::directory_iterator(oFolder, oError))
            if (oEntry.is_regular_file(oError))
                voFiles.push_back(oEntry.path());
        std::sort(voFiles.begin(), voFiles.end());
        fnAdd(argv[i]);
        for (const auto& oFile : voFiles)
        {
            std::ifstream oIn(oFile, std::ios::binary);
            std::ostringstream oBytes;
            oBytes << oIn.rdbuf();
            fnAdd(oFile.filename().string());
            fnAdd(oBytes.str());
        }
    }
    char sz[17];
    std::snprintf(sz, sizeof sz, "%016llx", static_cast<unsigned long long>(u));
    return sz;
}

}  // namespace

int main(int argc, char** argv)
{
    bool fIfEmpty = false;
    bool fIfChanged = false;
    int iFirst = 1;
    for (; iFirst < argc && argv[iFirst][0] == '-'; ++iFirst)
    {
        if (std::strcmp(argv[iFirst], "--if-empty") == 0)
            fIfEmpty = true;
        else if (std::strcmp(argv[iFirst], "--if-changed") == 0)
            fIfChanged = true;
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
    const std::filesystem::path oDigestFile = platform::GetMachineRoot() / "seed-digest";
    const std::string sDigest = DigestOfSeedFolders(iFirst, argc, argv);
    if (fIfChanged)
    {
        std::ifstream oLast(oDigestFile);
        std::string sLast;
        if (std::getline(oLast, sLast) && sLast == sDigest)
            return 0;
    }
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
        std::string sError;
        // A [file] section's "Source" is found beside the seed file.
        const std::string sFolder =
            std::filesystem::absolute(std::filesystem::path(argv[i])).parent_path().string();
        if (platform::SeedPrintSystem(oText.str(), sError, sFolder) != 0)
        {
            std::fprintf(stderr, "qdseed: %s: %s\n", argv[i], sError.c_str());
            return 1;
        }
    }
    std::ofstream(oDigestFile) << sDigest << "\n";
    return 0;
}
