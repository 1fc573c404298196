// The host's exit statuses, one for each class of outcome, and their names
// as "qdhost --help" and the JSON error objects give them.
#pragma once

namespace qdhost
{

/// The command did what it was asked.
constexpr int kExitDone = 0;
/// Something failed inside the host or a library it loads: a library or
/// entry missing, a plug-in that would not unload, an exception.
constexpr int kExitInternal = 1;
/// The words of the command line are not the command's.
constexpr int kExitUsage = 2;
/// A printer, driver, port, file, feature or job that was named does not
/// exist.
constexpr int kExitNotFound = 3;
/// The driver refused the request: a value out of range or not supported,
/// a protected value, a constraint, a read-only session.
constexpr int kExitRefused = 4;
/// No device answered at the printer's address.
constexpr int kExitUnreachable = 5;
/// A file given to the command could not be read (a directory, a failing
/// read) or not as what it should hold, or the place its output goes cannot
/// be written: also the machine root (by --root or QD_MACHINE_ROOT) when it
/// cannot be written or another version made it, and any write of the
/// machine's storage that failed while the command ran.
constexpr int kExitBadInput = 6;

/// The class's name ("done", "usage", "not found", ...); "unknown" for a
/// status that is none of the above.
const char* ExitClassName(int iExit);

}  // namespace qdhost
