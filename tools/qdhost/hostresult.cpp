/*
 * Turns HRESULTs and Win32 error numbers into names, meanings and exit classes by searching two
 * constant tables, and writes errors to standard error. An HRESULT that wraps a Win32 error and
 * has no row of its own goes on to the Win32 table, so one row there serves both forms. The
 * reports for usage, HRESULT and Win32 errors all end in ReportError, which also records the exit
 * status. Output mode, last status and refused operand live in globals of this file, so
 * SetJsonErrors has to run before the first report that should be JSON.
 */
#include "qdhost/hostresult.h"

#include "complugins/velkorui/velkorprintdriverapihandler.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "platform/xps/xpsinterfaces.h"
#include "qdhost/json.h"

#include <cstdio>

namespace qdhost
{
namespace
{

// One known HRESULT. The lookups take the first row with the code, so a second row for the same
// value would never be reached. The name must not be empty, because an empty name is how
// WithMeaning recognises an unknown code.
struct HResultRow
{
    HRESULT hr;
    const char* pszName;
    // Empty for S_OK and S_FALSE, whose words then end after the name, without parentheses.
    const char* pszMeaning;
    int iExit;
};

namespace R = SettingsApiResult;
using namespace platform;

// The settings API's own codes have no message texts of their own: these
// are their names in the driver's code and what the driver answers them for.
constexpr HResultRow kaoHResults[] = {
    {R::kUnknownCaller, "UnknownCaller", "the caller constant of the create call is not accepted",
     kExitInternal},
    {R::kException, "Exception", "an exception reached the settings API", kExitInternal},
    {R::kNoSession, "NoSession", "no session is open", kExitInternal},
    {R::kReadOnly, "ReadOnly", "the session is read-only", kExitRefused},
    {R::kNoDataModel, "NoDataModel", "the data model could not be loaded", kExitInternal},
    {R::kUnknownKeyword, "UnknownKeyword", "the keyword names no feature and no helper keyword",
     kExitNotFound},
    {R::kNotSupported, "NotSupported", "the feature is not supported for this printer",
     kExitRefused},
    {R::kUnknownValue, "UnknownValue", "the value word is unknown to the feature", kExitRefused},
    {R::kValueNotSupported, "ValueNotSupported",
     "the value is not among the feature's supported values", kExitRefused},
    {R::kOutOfRange, "OutOfRange", "an integer lies outside the feature's range", kExitRefused},
    {R::kCustomColorOutput, "CustomColorOutput",
     "the output-colour helper cannot set \"custom-color-output\"", kExitRefused},
    {R::kTypeMismatch, "TypeMismatch", "the feature's value type does not fit the call",
     kExitRefused},
    {R::kProtected, "Protected", "the value is protected and may not be read", kExitRefused},
    {R::kRefusedDriver, "RefusedDriver",
     "the printer's driver is of the kind the settings API does not serve", kExitRefused},
    {R::kBadIdentifier, "BadIdentifier",
     "the system object identifier is not one, or names no known printer language", kExitNotFound},
    {R::kUnknownModel, "UnknownModel",
     "no model or colour mode is known for the identifier or model", kExitNotFound},
    {R::kNotPrinterProperties, "NotPrinterProperties",
     "the call needs a printer-properties session", kExitRefused},
    {R::kUnknownController, "UnknownController", "no controller family is known", kExitNotFound},
    {R::kChangedMeanwhile, "ChangedMeanwhile",
     "the stored settings changed since the session read them, and the session's changes "
     "could not be put on top of them: nothing was written",
     kExitRefused},
    {S_OK, "S_OK", "", kExitDone},
    {S_FALSE, "S_FALSE", "", kExitDone},
    {E_NOTIMPL, "E_NOTIMPL", "the operation is not built", kExitInternal},
    {E_NOINTERFACE, "E_NOINTERFACE", "the object does not offer that interface", kExitInternal},
    {E_POINTER, "E_POINTER", "a pointer that must be given was null", kExitInternal},
    {E_ABORT, "E_ABORT", "the operation was cancelled", kExitRefused},
    {E_FAIL, "E_FAIL", "the operation failed", kExitInternal},
    {E_PENDING, "E_PENDING", "the data is not available yet", kExitInternal},
    {E_UNEXPECTED, "E_UNEXPECTED", "an unexpected failure", kExitInternal},
    {E_ACCESSDENIED, "E_ACCESSDENIED", "access is denied", kExitRefused},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "out of memory", kExitInternal},
    {E_INVALIDARG, "E_INVALIDARG", "an argument is not valid", kExitRefused},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION", "the class cannot be aggregated",
     kExitInternal},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE",
     "the library offers no class of that identifier", kExitInternal},
    // The print system's and the print-ticket provider's answers.
    {S_PT_NO_CONFLICT, "S_PT_NO_CONFLICT", "the ticket holds no conflict", kExitDone},
    {S_PT_CONFLICT_RESOLVED, "S_PT_CONFLICT_RESOLVED", "the ticket's conflicts were resolved",
     kExitDone},
    {E_PRINTTICKET_FORMAT, "E_PRINTTICKET_FORMAT", "the document is no print ticket",
     kExitBadInput},
    {RPC_E_CHANGED_MODE, "RPC_E_CHANGED_MODE",
     "the thread's object model was set up in another mode", kExitInternal},
    {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED", "the thread's object model is not set up",
     kExitInternal},
};

// One known Win32 error. Its row also decides the words and the class of the matching 0x8007xxxx
// HRESULT, unless kaoHResults lists that value itself, as it does for E_ACCESSDENIED,
// E_OUTOFMEMORY and E_INVALIDARG.
struct Win32Row
{
    // Compared in full, so an error wider than the 16 bits of a wrapped one, such as
    // ERROR_NO_SUCH_DEVINST, can have a row too.
    DWORD dw;
    const char* pszName;
    const char* pszMeaning;
    int iExit;
};

// The errors of the print system, the registry and the module loader that a
// host command can meet.
constexpr Win32Row kaoWin32[] = {
    {ERROR_SUCCESS, "ERROR_SUCCESS", "", kExitDone},
    {ERROR_FILE_NOT_FOUND, "ERROR_FILE_NOT_FOUND", "the file or value does not exist",
     kExitNotFound},
    {ERROR_ACCESS_DENIED, "ERROR_ACCESS_DENIED", "access is denied", kExitRefused},
    {ERROR_WRITE_FAULT, "ERROR_WRITE_FAULT", "the data could not be written", kExitInternal},
    {ERROR_DISK_FULL, "ERROR_DISK_FULL", "there is no space left on the disk", kExitBadInput},
    {ERROR_CANTWRITE, "ERROR_CANTWRITE", "the registry store could not be written", kExitBadInput},
    {ERROR_BADDB, "ERROR_BADDB", "the registry store is damaged or of another version",
     kExitBadInput},
    {ERROR_NOT_FOUND, "ERROR_NOT_FOUND", "the element was not found", kExitNotFound},
    {ERROR_INVALID_HANDLE, "ERROR_INVALID_HANDLE", "the handle is not valid", kExitInternal},
    {ERROR_NOT_ENOUGH_MEMORY, "ERROR_NOT_ENOUGH_MEMORY", "not enough memory", kExitInternal},
    {ERROR_INVALID_DATA, "ERROR_INVALID_DATA", "the data is not valid", kExitBadInput},
    {ERROR_READ_FAULT, "ERROR_READ_FAULT", "the data could not be read", kExitBadInput},
    {ERROR_NOT_SUPPORTED, "ERROR_NOT_SUPPORTED", "the request is not supported", kExitRefused},
    {ERROR_BAD_NETPATH, "ERROR_BAD_NETPATH", "the network path was not found", kExitNotFound},
    {ERROR_FILE_EXISTS, "ERROR_FILE_EXISTS", "it exists already", kExitRefused},
    {ERROR_INVALID_PARAMETER, "ERROR_INVALID_PARAMETER", "a parameter is not valid", kExitRefused},
    {ERROR_INSUFFICIENT_BUFFER, "ERROR_INSUFFICIENT_BUFFER", "the buffer is too small",
     kExitInternal},
    {ERROR_INVALID_NAME, "ERROR_INVALID_NAME", "the name is not valid", kExitRefused},
    {ERROR_INVALID_LEVEL, "ERROR_INVALID_LEVEL", "the information level is not offered",
     kExitRefused},
    {ERROR_MOD_NOT_FOUND, "ERROR_MOD_NOT_FOUND", "the library was not found", kExitInternal},
    {ERROR_PROC_NOT_FOUND, "ERROR_PROC_NOT_FOUND", "the library lacks the entry", kExitInternal},
    {ERROR_ALREADY_EXISTS, "ERROR_ALREADY_EXISTS", "it exists already", kExitRefused},
    {ERROR_BAD_EXE_FORMAT, "ERROR_BAD_EXE_FORMAT", "the library is not one that can be loaded",
     kExitInternal},
    {ERROR_MORE_DATA, "ERROR_MORE_DATA", "more data is available than the buffer holds",
     kExitInternal},
    {ERROR_IO_PENDING, "ERROR_IO_PENDING", "the operation is still under way", kExitInternal},
    {ERROR_INVALID_FLAGS, "ERROR_INVALID_FLAGS", "the flags are not valid", kExitRefused},
    {ERROR_UNKNOWN_PORT, "ERROR_UNKNOWN_PORT", "the port does not exist", kExitNotFound},
    {ERROR_UNKNOWN_PRINTER_DRIVER, "ERROR_UNKNOWN_PRINTER_DRIVER",
     "the printer driver is not installed", kExitNotFound},
    {ERROR_UNKNOWN_PRINTPROCESSOR, "ERROR_UNKNOWN_PRINTPROCESSOR",
     "the print processor is not installed", kExitNotFound},
    {ERROR_INVALID_PRINTER_NAME, "ERROR_INVALID_PRINTER_NAME", "there is no printer of that name",
     kExitNotFound},
    {ERROR_PRINTER_ALREADY_EXISTS, "ERROR_PRINTER_ALREADY_EXISTS",
     "a printer of that name exists already", kExitRefused},
    {ERROR_INVALID_PRINTER_COMMAND, "ERROR_INVALID_PRINTER_COMMAND",
     "the printer command is not valid", kExitRefused},
    {ERROR_INVALID_DATATYPE, "ERROR_INVALID_DATATYPE", "the data type is not supported",
     kExitRefused},
    {ERROR_INVALID_ENVIRONMENT, "ERROR_INVALID_ENVIRONMENT", "the environment is not valid",
     kExitRefused},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "ERROR_RESOURCE_TYPE_NOT_FOUND",
     "the library holds no resource of that type", kExitNotFound},
    {ERROR_INVALID_FORM_NAME, "ERROR_INVALID_FORM_NAME", "there is no form of that name",
     kExitNotFound},
    {ERROR_INVALID_PRINTER_STATE, "ERROR_INVALID_PRINTER_STATE",
     "the printer's state does not allow it", kExitRefused},
    {ERROR_PRINTER_DRIVER_IN_USE, "ERROR_PRINTER_DRIVER_IN_USE", "a printer still uses the driver",
     kExitRefused},
    {ERROR_NO_SUCH_DEVINST, "ERROR_NO_SUCH_DEVINST", "the device is not present", kExitNotFound},
};

bool g_fJsonErrors = false;
// Set by the first report; nothing in this file sets it back to false.
bool g_fErrorReported = false;
int g_iLastReportedExit = 0;

// Writes eight upper-case digits with leading zeros, so S_OK gives "0x00000000". The cast is there
// because %X takes an unsigned value while HRESULT is signed; ten characters and the terminator
// fit the 16 bytes.
std::string Hex(HRESULT hr)
{
    char ach[16];
    std::snprintf(ach, sizeof ach, "0x%08X", static_cast<unsigned>(hr));
    return ach;
}

// Joins a code already written as text with its words. A name without a meaning is added alone,
// with no empty parentheses after it.
std::string WithMeaning(std::string s, const CodeWords& o)
{
    // The name alone decides whether a code counts as known; a meaning without a name would be
    // dropped.
    if (o.sName.empty())
        return s + " (no name known)";
    s += " " + o.sName;
    if (!o.sMeaning.empty())
        s += " (" + o.sMeaning + ")";
    return s;
}

}  // namespace

// Searches the HRESULT's own table first and unwraps a Win32 error only after that. The order
// matters for 0x80070005: its row answers E_ACCESSDENIED, where unwrapping would give
// HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED).
CodeWords DescribeHResult(HRESULT hr)
{
    for (const HResultRow& o : kaoHResults)
        if (o.hr == hr)
            return {o.pszName, o.pszMeaning};
    const auto u = static_cast<std::uint32_t>(hr);
    // The upper half 0x8007 marks a failure of the Win32 facility, with the error in the lower 16
    // bits: 0x80070490 holds 0x0490, which is 1168, ERROR_NOT_FOUND.
    if ((u & 0xFFFF0000u) == 0x80070000u)
    {
        const CodeWords oWin32 = DescribeWin32(u & 0xFFFFu);
        // An error without a row still gets a name made from its number: 0x80071092 becomes
        // HRESULT_FROM_WIN32(4242) with no meaning, so it is not printed as having no name known.
        return {"HRESULT_FROM_WIN32(" +
                    (oWin32.sName.empty() ? std::to_string(u & 0xFFFFu) : oWin32.sName) + ")",
                oWin32.sMeaning};
    }
    return {};
}

// Expects the plain error number, not an HRESULT; DescribeHResult strips the upper half before it
// calls this.
CodeWords DescribeWin32(DWORD dwError)
{
    for (const Win32Row& o : kaoWin32)
        if (o.dw == dwError)
            return {o.pszName, o.pszMeaning};
    return {};
}

std::string HResultWords(HRESULT hr)
{
    return WithMeaning(Hex(hr), DescribeHResult(hr));
}

std::string Win32Words(DWORD dwError)
{
    // Written in decimal, unlike an HRESULT, which goes through Hex.
    return WithMeaning(std::to_string(dwError), DescribeWin32(dwError));
}

// Follows the same order as DescribeHResult, table first and then the wrapped error, so that the
// name and the class of a code come from the same row. A change to the order in one has to be made
// in the other.
int ExitClassOfHResult(HRESULT hr)
{
    for (const HResultRow& o : kaoHResults)
        if (o.hr == hr)
            return o.iExit;
    const auto u = static_cast<std::uint32_t>(hr);
    if ((u & 0xFFFF0000u) == 0x80070000u)
        return ExitClassOfWin32(u & 0xFFFFu);
    // A code found neither way is judged by its sign: an unlisted success such as 0x00040099 ends
    // as done, an unlisted failure such as 0x80990001 as an internal failure.
    return SUCCEEDED(hr) ? kExitDone : kExitInternal;
}

int ExitClassOfWin32(DWORD dwError)
{
    for (const Win32Row& o : kaoWin32)
        if (o.dw == dwError)
            return o.iExit;
    // A plain Win32 number has no success bit to fall back on, so one without a row, such as 4242,
    // counts as an internal failure.
    return kExitInternal;
}

// Answers string literals, so the pointer stays valid and must not be freed.
const char* ExitClassName(int iExit)
{
    switch (iExit)
    {
        case kExitDone:
            return "done";
        case kExitInternal:
            return "internal failure";
        case kExitUsage:
            return "usage";
        case kExitNotFound:
            return "not found";
        case kExitRefused:
            return "refused by the driver";
        case kExitUnreachable:
            return "device unreachable";
        case kExitBadInput:
            return "bad input file";
        default:
            return "unknown";
    }
}

void SetJsonErrors(bool fJson)
{
    g_fJsonErrors = fJson;
}

bool JsonErrors()
{
    return g_fJsonErrors;
}

// Hands the exit status back so that a command can return the call's result directly. Each call
// overwrites the recorded status, so LastReportedExit answers the latest one.
int ReportError(int iExit, const std::string& sCommand, const std::string& sMessage,
                const std::string& sCode, const std::string& sName)
{
    // Pushes out buffered normal output first, so that it comes before the error when both streams
    // go to the same place.
    std::fflush(stdout);
    g_fErrorReported = true;
    g_iLastReportedExit = iExit;
    if (g_fJsonErrors)
    {
        JsonWriter o;
        o.BeginObject().Key("error").BeginObject();
        o.Member("command", sCommand);
        // The JSON type of "code" depends on the caller: a number when the exit status stands in,
        // a string such as "0x80070005" or "1797" when a code was given.
        if (sCode.empty())
            o.Member("code", iExit);
        else
            o.Member("code", sCode);
        // Also covers a code that has no name: ReportHResultError with 0x80990001 gives the name
        // "internal failure".
        o.Member("name", sName.empty() ? std::string(ExitClassName(iExit)) : sName);
        o.Member("message", sMessage);
        o.Member("exit", iExit);
        o.Member("class", ExitClassName(iExit));
        o.EndObject().EndObject();
        // The text is passed as an argument and not as the format, so a percent sign in it prints
        // as itself.
        std::fprintf(stderr, "%s\n", o.Text().c_str());
    }
    else if (sCommand.empty())
        std::fprintf(stderr, "qdhost: %s\n", sMessage.c_str());
    else
        std::fprintf(stderr, "qdhost: %s: %s\n", sCommand.c_str(), sMessage.c_str());
    std::fflush(stderr);
    return iExit;
}

bool ErrorReported()
{
    return g_fErrorReported;
}

// Answers 0 before any report; ErrorReported tells that case from a reported status.
int LastReportedExit()
{
    return g_iLastReportedExit;
}

// Adds the code's words to the message: "open" with 0x80070005 gives "open: 0x80070005
// E_ACCESSDENIED (access is denied)" and the refused class.
int ReportHResultError(const std::string& sCommand, const std::string& sMessage, HRESULT hr)
{
    const CodeWords o = DescribeHResult(hr);
    return ReportError(ExitClassOfHResult(hr), sCommand, sMessage + ": " + HResultWords(hr),
                       Hex(hr), o.sName);
}

// The code is handed on as decimal text, so the JSON object shows it as a string and not as a
// number.
int ReportWin32Error(const std::string& sCommand, const std::string& sMessage, DWORD dwError)
{
    const CodeWords o = DescribeWin32(dwError);
    return ReportError(ExitClassOfWin32(dwError), sCommand, sMessage + ": " + Win32Words(dwError),
                       std::to_string(dwError), o.sName);
}

namespace
{
struct Refusal
{
    // Needed because an empty operand can be refused too, so empty text does not show that nothing
    // was kept.
    bool fKept = false;
    std::string sOperand;
    std::string sWhy;
};
Refusal g_oRefusal;
}  // namespace

// Prints nothing and leaves ErrorReported as it was. A later refusal replaces an earlier one.
int RefuseOperand(const std::string& sOperand, const std::string& sWhy)
{
    g_oRefusal = {true, sOperand, sWhy};
    return kExitUsage;
}

// Both strings are overwritten even when the answer is false, and are then empty. Reading does not
// clear the refusal, so a second call answers the same.
bool RefusedOperand(std::string& rsOperand, std::string& rsWhy)
{
    rsOperand = g_oRefusal.sOperand;
    rsWhy = g_oRefusal.sWhy;
    return g_oRefusal.fKept;
}

// For the command "print" the message ends in "(qdhost print --help)", without a command in
// "(qdhost --help)". No code is passed, so JSON carries the exit status as a number and the name
// "usage".
int ReportUsageError(const std::string& sCommand, const std::string& sMessage)
{
    return ReportError(
        kExitUsage, sCommand,
        sMessage + " (qdhost " + (sCommand.empty() ? "" : sCommand + " ") + "--help)");
}

}  // namespace qdhost
