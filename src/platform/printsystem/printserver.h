// Connections to printers that a print server shares ("point and print").
//
// A print server is a second machine root: the server "\\<name>" is the folder
// "servers/<name>" of this machine's root (found without regard to case), with
// its own registry store and drive folders laid out as this machine's are. A
// connection "\\<server>\<share>" copies the shared printer's driver (its store
// entry and its files) and its printer data from the server into this machine,
// and records the printer as "\\<server>\<printer>" with "ServerName"
// "\\<server>"; its port name is the connection's name.
//
// The server's store is outside input: a driver file name it lists must be a
// plain file name (no "..", path separators or drive parts), so that every copy
// lands in this machine's driver folder.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <filesystem>
#include <string_view>

namespace platform
{

/// The machine root of the print server `sServer` (with or without the leading
/// "\\"). ERROR_SUCCESS; ERROR_INVALID_NAME for a name that is empty, "." or
/// "..", or holds a separator, a drive part or a character that file names may
/// not hold; ERROR_BAD_NETPATH when no such server (folder with a registry
/// store) exists. `oRoot` is left unchanged on failure.
QDPLATFORM_API DWORD GetPrintServerRoot(std::u16string_view sServer, std::filesystem::path& oRoot);

/// Connects this machine to the printer that `pName` ("\\<server>\<share>")
/// names: the share name, else the printer name, of a printer that the server
/// shares. Copies the driver and the printer data, and adds (or refreshes) the
/// connection. Returns ERROR_SUCCESS; ERROR_INVALID_PRINTER_NAME for a name of
/// another form, a missing or unshared printer; the server's errors of
/// GetPrintServerRoot; ERROR_UNKNOWN_PRINTER_DRIVER when the server lacks the
/// printer's driver; ERROR_INVALID_NAME for a driver file name that is not a
/// plain file name (nothing is copied then); the file and store codes
/// otherwise. The last error is set on failure.
QDPLATFORM_API DWORD AddPrinterConnection(const WCHAR* pName);

}  // namespace platform
