// Whether a device answers at a printer's port at all, asked before a
// command reports what the device said: without an answer the command says
// so, once, instead of reporting an empty record as the device's.
#pragma once

#include <string>

class CVString;

namespace qdhost
{

/// Reads the up-time of the device at the SNMP address of the print-system
/// port `sPort` (one request, asked once more after a time-out). kExitDone
/// when it answers; else kExitUnreachable, with one line (or error object)
/// naming the address, the port and the time waited.
int ReportIfUnreachable(const std::string& sCommand, const CVString& sPort);

}  // namespace qdhost
