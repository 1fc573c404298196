// The codes the host prints, in words: the settings API's own result codes,
// the COM codes and the Win32 errors of the print system, each with its name
// and what it means, and the exit class each one ends the host with. Errors
// go out through one function, as a line of text or, with --json, as one
// JSON object on standard error.
#pragma once

#include "platform/com/unknown.h"
#include "platform/wintypes.h"
#include "qdhost/exitcodes.h"

#include <string>

namespace qdhost
{

/// A code's name and what it means; both empty for a code the host does not
/// know.
struct CodeWords
{
    std::string sName;
    std::string sMeaning;
};

/// The HRESULT's name and meaning: the settings API's codes (facility 0x58),
/// the COM codes and the Win32 errors wrapped in an HRESULT.
CodeWords DescribeHResult(HRESULT hr);
/// The Win32 error's name and meaning.
CodeWords DescribeWin32(DWORD dwError);

/// "0x8058000C OutOfRange (an integer lies outside the feature's range)";
/// a success code by its name alone ("0x00000000 S_OK"); a code the host
/// does not know as "0x... (no name known)".
std::string HResultWords(HRESULT hr);
/// "1797 ERROR_UNKNOWN_PRINTER_DRIVER (the printer driver is not installed)".
std::string Win32Words(DWORD dwError);

/// The exit class a failure with this code ends the command with.
int ExitClassOfHResult(HRESULT hr);
int ExitClassOfWin32(DWORD dwError);

/// Whether errors go out as JSON objects (set once, from --json).
void SetJsonErrors(bool fJson);
bool JsonErrors();

/// Reports one error on standard error and answers `iExit`: as the line
/// "qdhost: COMMAND: MESSAGE", or with --json as the object
/// {"error":{"command","code","name","message","exit","class"}}. `sCode`
/// and `sName` are the underlying code and its name; without them the exit
/// status and its class stand in.
int ReportError(int iExit, const std::string& sCommand, const std::string& sMessage,
                const std::string& sCode = std::string(), const std::string& sName = std::string());
/// `ReportError` of a failed call that answered `hr`, the class from the code.
int ReportHResultError(const std::string& sCommand, const std::string& sMessage, HRESULT hr);
/// `ReportError` of a print-system call that failed with `dwError`.
int ReportWin32Error(const std::string& sCommand, const std::string& sMessage, DWORD dwError);
/// Whether an error was reported since the process began, and the exit
/// status it was reported with.
bool ErrorReported();
int LastReportedExit();

/// A wrong operand: one line naming it and the form expected, with a pointer
/// to "qdhost COMMAND --help"; answers kExitUsage.
int ReportUsageError(const std::string& sCommand, const std::string& sMessage);

/// Keeps the operand a command's parser refused and why ("not a whole
/// number", "paper names hold no spaces"; empty: it is not one of the
/// command's), for the one line the host says when the command answers
/// kExitUsage; answers kExitUsage.
int RefuseOperand(const std::string& sOperand, const std::string& sWhy = std::string());
/// The operand kept by `RefuseOperand` and why; false when none was.
bool RefusedOperand(std::string& rsOperand, std::string& rsWhy);

}  // namespace qdhost
