// The files named on the command line, read by one reader for every
// command: a missing file is "not found" (3), anything else that cannot be
// read whole as a file (a directory, a file whose reading fails, one larger
// than the host reads) is "bad input" (6), and so is a file that is not what
// the command takes (a DEVMODE file that holds no DEVMODE of this driver).
// Each failure is one message that names the file and says what is wrong.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

namespace qdhost
{

/// What reading a file came to: the exit class (kExitDone when it was read)
/// and, on failure, the reason in words ("no such file", "it is a
/// directory", "it cannot be read: Input/output error").
struct InputRead
{
    int iExit = 0;
    std::string sReason;
    explicit operator bool() const { return iExit == 0; }
};

/// The whole of `sFile` into `rsBytes`, reporting nothing.
InputRead LoadInputFile(const std::string& sFile, std::string& rsBytes);

/// The whole of `sFile` into `rsBytes` (or `rvb`); on failure one error,
/// "FILE: REASON" under the command's name (with `sWhat`, "--in FILE:
/// REASON"), and the exit class answered.
int ReadInputFile(const std::string& sCommand, const std::string& sWhat, const std::string& sFile,
                  std::string& rsBytes);
int ReadInputFile(const std::string& sCommand, const std::string& sWhat, const std::string& sFile,
                  std::vector<BYTE>& rvb);

/// Why `vb` is no DEVMODE of this driver: shorter than the fields that give
/// its sizes, a version of the record that does not exist, a device name
/// without its end; empty when it is one (its sizes are the driver's to
/// judge: a DEVMODE that claims more than it holds is the driver's to
/// refuse).
std::string DevmodeProblem(const std::vector<BYTE>& vb);

/// `ReadInputFile` of a DEVMODE file, and `DevmodeProblem` of what it holds
/// reported as bad input (6).
int ReadDevmodeFile(const std::string& sCommand, const std::string& sWhat, const std::string& sFile,
                    std::vector<BYTE>& rvb);

/// "--in FILE", "--session devmode=FILE" or "FILE": the file as the
/// command line gave it, shown as `PrintableName` shows a file.
std::string Subject(const std::string& sWhat, const std::string& sFile);

/// The folder a command writes its output into, made when it is missing;
/// kExitDone when it is a folder the command may write, else one error (a
/// file of that name, a folder that cannot be made or written) as bad input
/// (6), the class of every output place that cannot be written.
int PrepareOutputFolder(const std::string& sCommand, const std::string& sWhat,
                        const std::string& sFolder);

/// The machine root `sRoot`, as the user gave it (`sGiven`: "--root ",
/// "QD_MACHINE_ROOT=" or empty for the default root), checked before any
/// command uses it, the same way whichever road gave it: kExitDone, or one
/// error as bad input (6) for a root that cannot be made or written, whose
/// store may not be written (no permission), or whose store another
/// version made.
int CheckMachineRoot(const std::string& sGiven, const std::string& sRoot);

/// The command's exit status `iExit`, unless a write of the machine's
/// storage failed while it ran (no space, no permission): then the failure
/// is reported, with the file and the reason, as bad input (6), whatever
/// the command said of its work (a refusal, a thing not found, a failure
/// that followed from it). A usage error and bad input stay what they are.
/// Reported once: a command whose JSON document carries its exit status
/// asks before it writes the document, so that the two agree.
int StorageOutcome(const std::string& sCommand, int iExit);
/// Whether a write of the machine's storage failed in this run: a command
/// says nothing is done (a size "saved", a port's values) when it is, and
/// leaves the failure to `StorageOutcome`.
bool StorageWriteFailed();

/// Writes `vb` as the whole of `sFile`; kExitDone, or one error as bad
/// input (6) that says why the file cannot be written.
int WriteOutputFile(const std::string& sCommand, const std::string& sWhat, const std::string& sFile,
                    const std::vector<BYTE>& vb);

/// Why `sText` is no XML document whose root element is `pszRoot` (any
/// root when null): "line 3: Opening and ending tag mismatch: ..." in the
/// words of the XML parser, or "its root element is <x>, not <y>"; empty
/// when it is one. Nothing outside the text is read and no entity is
/// expanded.
std::string XmlDocumentProblem(const std::string& sText, const char* pszRoot);

/// `XmlDocumentProblem` of a file's text reported as bad input (6), naming
/// the file; kExitDone when there is none.
int CheckXmlDocument(const std::string& sCommand, const std::string& sWhat,
                     const std::string& sFile, const std::string& sText, const char* pszRoot);

/// A file's name as a message may show it: the bytes that are not UTF-8
/// and the control characters escaped, so that the terminal and a JSON
/// document get text.
std::string PrintableName(const std::string& sFile);

}  // namespace qdhost
