// qdseed: creates drivers, ports, printers, printer data and forms in the
// machine's print system from a fixture file.
#include "platform/paths/machineroot.h"
#include "platform/testing/printsystemseed.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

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

Sections are applied in order; an existing driver or printer is replaced.
Exit status 0 on success, 1 on a fault (reported with its line), 2 on usage.
)";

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
        std::string sError;
        if (platform::SeedPrintSystem(oText.str(), sError) != 0)
        {
            std::fprintf(stderr, "qdseed: %s: %s\n", argv[i], sError.c_str());
            return 1;
        }
    }
    return 0;
}
