// Creates drivers, ports, printers, printer data and forms in the print system
// from a fixture text, for tests, the seed tool and the host's sample printer.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// The seed text, UTF-8. Sections name what they create; inside a section the
/// lines are registry values in the ".reg" forms (see RegistryText):
///
///     ; a comment
///     [driver "Velkor Universal"]
///     "Driver"="qdui.dll"                 file names in the driver folder's "3"
///     "Data File"="qd.gpd"
///     "Configuration File"="qdui.dll"
///     "Dependent Files"=hex(7):...        or  "Dependent Files"="a.dll;b.cab"
///     "Manufacturer"="Velkor"   "Provider", "OEM URL", "HardwareID", "Monitor",
///                                         "Help File", "Datatype", "Previous Names"
///     "DriverDate"="2015-06-10"           a date, or hex: of the 8 FILETIME bytes
///     "DriverVersion"="5.433.8.0"         four parts, or hex(b): of 8 bytes
///
///     [port "Standard TCP/IP Port" "IP_10.1.2.3"]   monitor, then port
///     "IPAddress"="10.1.2.3"              any text values of the port
///
///     [wsddevice "urn:uuid:5b1e..."]     a device of the WSD port monitor
///     "XAddrs"="http://10.1.2.9:5357/x"   the addresses it announced
///
///     [pnpdevice "USBPRINT\\VelkorP5"]   a plug-and-play device
///     "FriendlyName"="Velkor P5"          its printer's name
///     "Driver"="Velkor Universal"         what its driver package installs
///     "Port"="USB001"
///     "Present"=dword:00000000            plugged in, not yet enumerated (default 1)
///
///     [printer "Office"]
///     "Driver"="Velkor Universal"         required
///     "Port"="IP_10.1.2.3"                required
///     "Share Name"="", "Comment", "Location", "Print Processor", "Datatype",
///     "Parameters"                        texts
///     "Attributes"=dword:00000040
///     "ServerName"="\\server"             makes a connection to a remote printer
///     "AdministerUsers"="alice;bob"       users that may administer it
///     "Default"=dword:00000001            makes it the default printer
///
///     [printerdata "Office" "PrinterDriverData"]    printer, then data key
///     "vProdUID"="ABCD"                   any values, any type
///     "VWorkflowDLL"=dword:00000001
///
///     [form "My Card"]
///     "Size"="85600,53980"                thousandths of a millimetre
///
///     [machinekey "SOFTWARE\Velkor\PrinterDriver\Configuration"]   a key of HKLM
///     "RepositoryUNCPath"="C:\\Repository"   any values, any type
///
///     [file "C:\Windows\System32\spool\DRIVERS\x64\3\qd.ini"]   where a file goes
///     "Source"="driver/qd.ini"            copied from below `sSourceFolder`
///
/// Sections are applied in order; a printer or driver that exists is replaced.
/// Answers ERROR_SUCCESS, or the first failing code with a message naming
/// the line or section in sError (what came before stays applied).
QDPLATFORM_API DWORD SeedPrintSystem(std::string_view sText, std::string& sError,
                                     std::string_view sSourceFolder = {});
/// The same with several source folders: a [file] section's "Source" is
/// taken from the first folder that holds it.
QDPLATFORM_API DWORD SeedPrintSystem(std::string_view sText, std::string& sError,
                                     const std::vector<std::string>& vsSourceFolders);

/// Whether the print system holds at least one printer.
QDPLATFORM_API bool HasAnyPrinter();

}  // namespace platform
