// Fuzz target of the factory-defaults file step of the printer's
// initialisation (VelkorUI::WriteAdministratorDefaults, through the print
// system's printer event): the input is the driver's factory-defaults file
// (the ".cfg" among its dependent files), read when the defaults repository
// holds nothing for the printer, whose document and device defaults become
// the printer's administrator defaults. Whatever the file holds, the event
// ends, and the defaults it stores read back as saved settings.
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"
#include "printsystemfuzz.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// The sample's driver with a factory-defaults file among its dependent files.
constexpr const char* kDriverWithDefaults = R"(
[driver "Velkor Universal Printer Driver"]
"Driver"="pscript5.dll"
"Data File"="qdsupport.dll"
"Configuration File"="ps5ui.dll"
"Dependent Files"="qdui.dll;qdsupport.dll;qdengine.dll;qdticket.dll;qdrender.dll;qdstepa.dll;qdschema.dll;qdxpsfilter.dll;qdpipelineconfig.xml;qdsample.ini;qdfactory.cfg"
"Manufacturer"="Velkor"
"Provider"="Velkor"
"DriverDate"="2015-06-10"
"DriverVersion"="5.433.8.0"
)";

std::filesystem::path DefaultsFile()
{
    std::filesystem::path o;
    printsystemfuzz::Check(
        platform::MapWindowsPath(u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\qdfactory.cfg",
                                 o) == ERROR_SUCCESS);
    return o;
}

/// The stored defaults, when there are any, read as saved settings.
void CheckStored(HANDLE hPrinter, const char16_t* pszValue)
{
    DWORD dwType = 0;
    DWORD cb = 0;
    platform::GetPrinterDataEx(hPrinter, u"PrinterDriverData", pszValue, &dwType, nullptr, 0, &cb);
    if (cb == 0)
        return;
    std::vector<BYTE> vb(cb);
    if (platform::GetPrinterDataEx(hPrinter, u"PrinterDriverData", pszValue, &dwType, vb.data(), cb,
                                   &cb) != ERROR_SUCCESS)
        return;
    try
    {
        const PersistentAttributes oStored(ByteBuffer(vb.begin(), vb.begin() + cb), false, nullptr);
        (void)oStored;
    }
    catch (const VelkorException&)
    {
        printsystemfuzz::Check(false);  // the event stored what it cannot read back
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    printsystemfuzz::EnsurePrintSystem();
    static const bool s_fSeeded = []
    {
        std::string sError;
        return platform::SeedPrintSystem(kDriverWithDefaults, sError) == ERROR_SUCCESS;
    }();
    printsystemfuzz::Check(s_fSeeded);
    HANDLE hPrinter = printsystemfuzz::Printer(0);
    for (const char16_t* psz : {u"AdminDocDefaults", u"AdminDevDefaults"})
        platform::DeletePrinterDataEx(hPrinter, u"PrinterDriverData", psz);
    std::ofstream(DefaultsFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pbData), static_cast<std::streamsize>(nSize));
    printsystemfuzz::SetContext(true);
    platform::RaisePrinterEvent(printsystemfuzz::kaPrinters[0], 3, 0);  // initialise
    printsystemfuzz::SetContext(false);
    CheckStored(hPrinter, u"AdminDocDefaults");
    CheckStored(hPrinter, u"AdminDevDefaults");
    return 0;
}
