// The host program: plays the print system on a machine root of its own.
//
// Its print-system commands reach the driver only through the libraries'
// exported entries, as the print system does: "load PRINTER" loads the
// printer's core driver (the driver's configuration file), which loads the
// driver's UI plug-in and drives it; "create CLSID IID" asks the plug-in's
// factory for one object; "unload-check" asks whether the plug-in may be
// unloaded and whether its owner thread runs; "libraries" loads the driver's
// libraries by their module names. "demo" (the default) runs the main job as
// far as it exists, each step as a qdhost process of its own, so that each has
// its own execution context. The developer's command "model" links the data
// model directly and lists the sample printer's model, then applies each
// "name=value" given after it through the feature references and prints what
// the constraints changed and which values they disable; "ticket" writes the
// model's job ticket to standard output as a ticket file holds it, "ticket
// --pjl" in the PJL form the print stream carries ("--pretty" indents either),
// and "ticket --import FILE" reads a ticket file into the model and lists the
// settings as "model" does; "capabilities" writes the model's capabilities
// document ("--plain" without layout).
//
// Global options, before the command: --root DIR (the machine root), --user
// NAME (the thread runs as that user), --context spooler|application|isolation,
// --json (one JSON document on standard output), --trace FILE (each call with
// its time appended to FILE, and each hop of the main roads that the driver
// passes, src/README.md); how the driver's dialogs are answered:
// --interactive (at the terminal), --non-interactive (nobody is asked: every
// dialog is cancelled and the features do not prompt), --answers FILE (from
// a file of the user's own, mode 0600); without them at the terminal when
// there is one, else nobody; --app NAME (the application the driver prints
// for, by default the process itself) and --dialog admin|user|explorer-app
// (the defaults dialog in front).
//
// Each command is a function in the file of its subject (qdhost.h declares
// them); the command table below names them, gives the usage and dispatches.
//
// Exit status, by class (exitcodes.h): 0 done; 1 internal failure (a library
// or entry missing, an exception, a plug-in that would not unload); 2 usage;
// 3 not found (printer, driver, port, a missing file, feature); 4 refused by
// the driver (range, support, constraint, protection); 5 device unreachable;
// 6 bad input file (a file that cannot be read, or not as what it should
// hold, a DEVMODE the driver refuses, an output place that cannot be written,
// a machine root that cannot be written or that another version made, and a
// write of the machine's storage that failed in any command).
// "qdhost --help" lists them, "qdhost COMMAND --help" gives one command's
// usage with an example. With --json every error is one JSON object on
// standard error.
#include "qdhost/qdhost.h"

#include "environment/application.h"
#include "platform/core/eventcounters.h"
#include "platform/core/text.h"
#include "platform/identity/identity.h"
#include "platform/paths/machineroot.h"
#include "platform/presenter/scriptedpresenter.h"
#include "platform/presenter/terminalpresenter.h"
#include "platform/printsystem/printsystem.h"
#include "platform/threads/currentthread.h"
#include "qdhost/inputfile.h"
#include "qdhost/json.h"
#include "qdhost/terminaltext.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace
{

using namespace qdhost;

/// Where the hops of the main roads are traced: the trace file and the
/// command, as the calls of the command are traced (see report.h).
struct HopTrace
{
    std::mutex oLock;
    std::string sFile;
    std::string sCommand;
    std::string sLastHop;
};

HopTrace& TheHopTrace()
{
    static HopTrace s_oTrace;
    return s_oTrace;
}

/// Appends "<ms> <pid> <command>: hop <name>" to the trace file; a hop that
/// repeats the one before it (one delivery after another) is written once.
void TraceHop(const char* pszHop)
{
    HopTrace& r = TheHopTrace();
    const std::lock_guard<std::mutex> oGuard(r.oLock);
    if (r.sLastHop == pszHop)
        return;
    r.sLastHop = pszHop;
    FILE* pFile = std::fopen(r.sFile.c_str(), "a");
    if (pFile == nullptr)
        return;
    const long long llMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    std::fprintf(pFile, "%lld %d %s: hop %s\n", llMs, static_cast<int>(getpid()),
                 r.sCommand.c_str(), pszHop);
    std::fclose(pFile);
}

/// Runs qdhost again with the same global options and `vsCommand`; its exit
/// status. With `pFile`, the step's standard output goes into it.
int RunStep(const Options& oOptions, const std::vector<std::string>& vsCommand,
            FILE* pFile = nullptr)
{
    std::vector<std::string> vsArguments{"qdhost"};
    if (!oOptions.sRoot.empty())
        vsArguments.insert(vsArguments.end(), {"--root", oOptions.sRoot});
    if (!oOptions.sUser.empty())
        vsArguments.insert(vsArguments.end(), {"--user", oOptions.sUser});
    if (!oOptions.sContext.empty())
        vsArguments.insert(vsArguments.end(), {"--context", oOptions.sContext});
    if (oOptions.fJson)
        vsArguments.emplace_back("--json");
    if (!oOptions.sTrace.empty())
        vsArguments.insert(vsArguments.end(), {"--trace", oOptions.sTrace});
    if (oOptions.fInteractive)
        vsArguments.emplace_back("--interactive");
    if (oOptions.fNonInteractive)
        vsArguments.emplace_back("--non-interactive");
    if (!oOptions.sAnswers.empty())
        vsArguments.insert(vsArguments.end(), {"--answers", oOptions.sAnswers});
    if (!oOptions.sApplication.empty())
        vsArguments.insert(vsArguments.end(), {"--app", oOptions.sApplication});
    if (!oOptions.sDialog.empty())
        vsArguments.insert(vsArguments.end(), {"--dialog", oOptions.sDialog});
    vsArguments.insert(vsArguments.end(), vsCommand.begin(), vsCommand.end());
    std::vector<char*> vpsz;
    vpsz.reserve(vsArguments.size() + 1);
    for (std::string& s : vsArguments)
        vpsz.push_back(s.data());
    vpsz.push_back(nullptr);
    std::fflush(stdout);
    posix_spawn_file_actions_t oActions;
    posix_spawn_file_actions_init(&oActions);
    if (pFile != nullptr)
        posix_spawn_file_actions_adddup2(&oActions, fileno(pFile), STDOUT_FILENO);
    pid_t pid = 0;
    const int iSpawn =
        posix_spawn(&pid, "/proc/self/exe", &oActions, nullptr, vpsz.data(), environ);
    posix_spawn_file_actions_destroy(&oActions);
    if (iSpawn != 0)
        return kExitModule;
    int iStatus = 0;
    if (waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus))
        return kExitInternal;
    return WEXITSTATUS(iStatus);
}

/// The operations that give the sample printer's settings `vsKeywords` back
/// as the user has them now: "set KEY=VALUE" for a value of the user's own,
/// "unspecify KEY" for one left at its default; empty when they cannot be
/// read, so that the demo changes nothing it could not give back.
std::vector<std::string> SettingsToGiveBack(const Options& oOptions,
                                            const std::vector<std::string>& vsKeywords)
{
    Options oText = oOptions;
    oText.fJson = false;
    std::vector<std::string> vsStep{"settings", kSamplePrinter};
    for (const std::string& s : vsKeywords)
        vsStep.insert(vsStep.end(), {"get", s});
    FILE* pFile = std::tmpfile();
    if (pFile == nullptr)
        return {};
    const int iExit = RunStep(oText, vsStep, pFile);
    std::string sOut;
    std::rewind(pFile);
    char ach[4096];
    for (std::size_t n; (n = std::fread(ach, 1, sizeof ach, pFile)) > 0;)
        sOut.append(ach, n);
    std::fclose(pFile);
    if (iExit != kExitSuccess)
        return {};
    std::vector<std::string> vsOperations;
    for (const std::string& sKeyword : vsKeywords)
    {
        // "KEY = VALUE (specified)" or "KEY = VALUE (default)".
        const std::string sStart = sKeyword + " = ";
        const std::size_t uAt = sOut.find("\n" + sStart);
        if (uAt == std::string::npos)
            return {};
        const std::size_t uValue = uAt + 1 + sStart.size();
        const std::size_t uEnd = sOut.find('\n', uValue);
        const std::string sLine = sOut.substr(uValue, uEnd - uValue);
        const std::size_t uFlag = sLine.rfind(" (");
        if (uFlag == std::string::npos)
            return {};
        if (sLine.substr(uFlag) == " (specified)")
            vsOperations.insert(vsOperations.end(),
                                {"set", sKeyword + "=" + sLine.substr(0, uFlag)});
        else
            vsOperations.insert(vsOperations.end(), {"unspecify", sKeyword});
    }
    return vsOperations;
}

int CommandDemo(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (!vsArguments.empty())
        return kExitUsage;
    // The demo installs a printer of its own and removes it at the end; one
    // left by a run that did not finish goes first.
    constexpr const char* kDemoPrinter = "Velkor Demo Printer";
    HANDLE hLeft = nullptr;
    if (platform::OpenPrinter(platform::Utf8ToUtf16(kDemoPrinter).c_str(), &hLeft, nullptr) ==
        ERROR_SUCCESS)
    {
        platform::ClosePrinter(hLeft);
        if (!oOptions.fJson)
            std::printf("removing the demo printer an earlier run left:\n");
        RunStep(oOptions, {"printer", "delete", kDemoPrinter});
    }
    // The sample printer's settings the demo changes are the user's: they
    // are read first and given back at the end, as the user had them.
    std::vector<std::string> vsGiveBackWatermark = {"settings", kSamplePrinter};
    std::vector<std::string> vsGiveBackScale = {"settings", kSamplePrinter};
    for (const auto& [pvs, pszKeyword] :
         {std::pair{&vsGiveBackWatermark, "vdrv-watermark"}, {&vsGiveBackScale, "vdrv-ms-scale"}})
    {
        const std::vector<std::string> vs = SettingsToGiveBack(oOptions, {pszKeyword});
        if (vs.empty())
            return ReportError(kExitInternal, "demo",
                               std::string("the sample printer's ") + pszKeyword +
                                   " cannot be read, so it could not be given back");
        pvs->insert(pvs->end(), vs.begin(), vs.end());
        pvs->emplace_back("apply");
    }
    // Each step with the heading printed before it, where the step prints
    // none of its own.
    const std::vector<std::pair<const char*, std::vector<std::string>>> voSteps = {
        // The main job: a printer of the package's XPS driver installed, its
        // preferences set by keyword (long-edge duplex cannot go to the
        // stacker, so the engine gives way on the duplex) with one of the
        // watermark store's presets, its DEVMODE merged twice (the second
        // from the cache) and a document printed through the document events
        // and the XPS filter pipeline.
        {nullptr,
         {"printer", "add", kDemoPrinter, "--driver", "Velkor Universal Printer Driver XPS",
          "--port", "IP_127.0.0.1"}},
        {nullptr, {"load", kDemoPrinter}},
        {"settings by keyword (long-edge duplex cannot go to the stacker), and a watermark:",
         {"settings", kDemoPrinter, "set", "copies=2", "set", "sides=two-sided-long-edge", "set",
          "output-bin=stacker", "set", "vdrv-watermark=1", "get", "sides", "get", "output-bin",
          "get", "copies", "get", "vdrv-watermark-type", "apply"}},
        {"merge the demo printer's DEVMODE twice (the second from the cache):",
         {"devmode", "merge", kDemoPrinter, "--times", "2"}},
        {"a three-page document through the XPS path:",
         {"print", kDemoPrinter, "--xps", "--pages", "3", "--title", "Velkor sample document"}},
        // The GDI road, and the job ticket in the print stream, on the sample
        // printer of the package's GDI driver: the job with the same preset,
        // whose printer macro the core driver puts on every page; the user's
        // own watermark is given back afterwards.
        {"the sample printer's watermark:",
         {"settings", kSamplePrinter, "set", "vdrv-watermark=1", "apply"}},
        {"a GDI print job of the sample document:", {"print", kSamplePrinter, "--pages", "2"}},
        {nullptr, vsGiveBackWatermark},
        {"job ticket of Velkor Sample Printer in the print stream:",
         {"ticket", "--pjl", "--pretty"}},
        // The sample printer's custom sizes and scale: dimensions it does not
        // list, within its range of sizes, become a size of its own that the
        // effective size follows; the core driver's scale, which the print
        // ticket carries as its page scaling, is given back as the user had
        // it afterwards.
        {"a custom size of the sample printer, within its range of sizes:",
         {"model", "vdrv-application-col/media-col/media-size/x-dimension=150",
          "vdrv-application-col/media-col/media-size/y-dimension=200"}},
        {"the sample printer at 75 per cent, its core driver's scale:",
         {"settings", kSamplePrinter, "set", "vdrv-ms-scale=75", "get", "vdrv-ms-scale", "range",
          "vdrv-ms-scale", "apply"}},
        {nullptr, vsGiveBackScale},
        {nullptr, {"printer", "delete", kDemoPrinter}},
    };
    int iResult = kExitSuccess;
    for (const auto& [pszHeading, vsStep] : voSteps)
    {
        if (pszHeading != nullptr && !oOptions.fJson)
            std::printf("%s\n", pszHeading);
        const int iStep = RunStep(oOptions, vsStep);
        if (iStep != kExitSuccess && iResult == kExitSuccess)
            iResult = iStep;
    }
    return iResult;
}

// ---- options ----------------------------------------------------------------

/// The commands: name, the words that may follow it, and the function.
struct CommandEntry
{
    const char* pszName;
    const char* pszArguments;
    Command pfnCommand;
};

/// A command's example for "qdhost COMMAND --help", and whether the command
/// writes its own JSON document with --json; the others' lines are gathered
/// into the document of `RunWithJson`.
struct CommandHelp
{
    const char* pszName;
    const char* pszExample;
    bool fOwnJson;
};

constexpr CommandHelp kaoHelp[] = {
    {"demo", "qdhost demo", false},
    {"load", "qdhost load \"Velkor Sample Printer\"", true},
    {"create", "qdhost create CLSID_OEMUI IPrintOemUI", true},
    {"unload-check", "qdhost unload-check", true},
    {"libraries", "qdhost libraries", true},
    {"model", "qdhost model sides=two-sided-long-edge set copies 3", true},
    {"ticket", "qdhost ticket --pjl --pretty", false},
    {"constraints", "qdhost constraints check tools/qdhost/constraintsample.xml", true},
    {"capabilities", "qdhost capabilities --plain", false},
    {"specialpages", "qdhost specialpages", true},
    {"papers", "qdhost papers add Gloss-200 labels", true},
    {"customsize", "qdhost customsize \"Velkor Sample Printer\" add Postcard 100 148 --units mm",
     true},
    {"printticket",
     "qdhost printticket \"Velkor Sample Printer\" --merge tools/qdhost/printticketdelta.xml",
     false},
    {"faxdata", "qdhost faxdata \"Velkor Sample Printer\" --show", true},
    {"status", "qdhost status \"Velkor Sample Printer\"", true},
    {"port", "qdhost port show IP_127.0.0.1", true},
    {"device", "qdhost device \"Velkor Sample Printer\" --bidi 1", true},
    {"jobs", "qdhost jobs \"Velkor Sample Printer\" cancel 3 --write-community @-", true},
    {"options", "qdhost options \"Velkor Sample Printer\"", true},
    {"devmode", "qdhost devmode merge \"Velkor Sample Printer\" --times 2", true},
    {"caps", "qdhost caps \"Velkor Sample Printer\" 6", true},
    {"job-attributes", "qdhost job-attributes \"Velkor Sample Printer\" --level 1", true},
    {"printer",
     "qdhost printer add \"My Printer\" --driver \"Velkor Universal Printer Driver XPS\" "
     "--port IP_127.0.0.1",
     true},
    {"upgrade", "qdhost upgrade \"Velkor Sample Printer\" --level 2", true},
    {"driver-event", "qdhost driver-event \"Velkor Universal Printer Driver XPS\" 1", true},
    {"props", "qdhost props \"Velkor Sample Printer\" --document --set copies=2 --ok", true},
    {"print", "qdhost print \"Velkor Sample Printer\" --pages 2 --title Report", true},
    {"mxdc-area", "qdhost mxdc-area \"Velkor Sample Printer\" --rect 0,0,215900,279400", true},
    {"settings", "qdhost settings \"Velkor Sample Printer\" set copies=2 get copies apply", true},
};

constexpr CommandEntry kaoCommands[] = {
    {"demo", "", &CommandDemo},
    {"load", "PRINTER", &CommandLoad},
    {"create",
     "CLSID IID (a {...} identifier, or CLSID_OEMUI, CLSID_OEMPTPROVIDER, IUnknown, "
     "IClassFactory, IPrintOemUI, ...)",
     &CommandCreate},
    {"unload-check", "", &CommandUnloadCheck},
    {"libraries", "", &CommandLibraries},
    {"model",
     "[--constraints FILE] [--cbr FILE [--app NAME] [--at TIME]] [name=value | set name value "
     "...]",
     &CommandModel},
    {"ticket", "[--pjl] [--pretty] | --import FILE", &CommandTicket},
    {"constraints", "check FILE", &CommandConstraints},
    {"capabilities", "[--plain]", &CommandCapabilities},
    {"specialpages", "", &CommandSpecialPages},
    {"papers", "add NAME [TYPE] | list", &CommandPapers},
    {"customsize", "PRINTER list | add NAME W H [--units mm|in] | delete NAME", &CommandCustomSize},
    {"printticket", "PRINTER [--devmode FILE] [--merge DELTA.xml] [--to-devmode FILE]",
     &CommandPrintTicket},
    {"faxdata", "PRINTER [--show] [--set FILE] [--keep recipients,note,email|none]",
     &CommandFaxData},
    {"status", "[PRINTER] [--watch]", &CommandStatus},
    {"port", "add MONITOR PORT [NAME=VALUE ...] | show PORT", &CommandPort},
    {"device", "[PRINTER] [--bidi 0|1|2]", &CommandDevice},
    {"jobs", "[PRINTER] [cancel N --write-community @-|@fd:N]", &CommandJobs},
    {"options", "[PRINTER] [--rules FILE]", &CommandOptions},
    {"devmode", "default|merge|convert PRINTER [--in FILE] [--out FILE] [--times N] | show FILE",
     &CommandDevmode},
    {"caps", "PRINTER INDEX [--devmode FILE] [--count-only]", &CommandCaps},
    {"job-attributes", "PRINTER --level N [--devmode FILE]", &CommandJobAttributes},
    {"printer", "add NAME --driver D --port P | event NAME CODE | delete NAME", &CommandPrinter},
    {"upgrade", "NAME [--level 1|2]", &CommandUpgrade},
    {"driver-event", "DRIVER CODE", &CommandDriverEvent},
    {"props",
     "PRINTER --document|--device [--set KEY=VALUE ...] [--ok|--cancel] [--hide-device-tab] "
     "[--out FILE]",
     &CommandProps},
    {"print",
     "PRINTER [--pages N] [--title T] [--datatype emf|raw] [--devmode FILE] [--app EXE "
     "--app-version V] [--out DIR] [--show-secrets] [--fax [--fax-sender NAME] "
     "[--fax-organisation ORG]] | PRINTER --xps [--pages N] [--title T] [--ticket DELTA.xml] "
     "[--show-secrets] (the XPS path and filter pipeline)",
     &CommandPrint},
    {"mxdc-area", "PRINTER [--devmode FILE] --rect l,t,r,b", &CommandMxdcArea},
    {"settings",
     "PRINTER [--session prefs|defaults|props|devmode=FILE] [--read-only] [--keep-going] "
     "OP ... | --batch FILE (OP: get KEY, set KEY=VALUE, set-int KEY=N, set-bool "
     "KEY=true|false, unspecify KEY, apply, restore-defaults, mass-begin, mass-end, supported "
     "KEY, values KEY, range KEY, chars KEY, features, finishers, version, model-of M, oids "
     "KEY, controller-of M, color-mode-of M, models KEY, pdls M, update-dcps)",
     &CommandSettings},
};

/// The exit statuses, as "qdhost --help" lists them.
void PrintExitStatuses(FILE* pFile)
{
    std::fprintf(pFile, "exit status:\n");
    for (const int iExit : {kExitDone, kExitInternal, kExitUsage, kExitNotFound, kExitRefused,
                            kExitUnreachable, kExitBadInput})
        std::fprintf(pFile, "  %d  %s\n", iExit, ExitClassName(iExit));
}

int Usage(FILE* pFile = stderr)
{
    std::fprintf(pFile,
                 "usage: qdhost [--root DIR] [--user NAME] "
                 "[--context spooler|application|isolation] [--json] [--trace FILE]\n"
                 "              [--interactive | --non-interactive | --answers FILE]\n"
                 "              [--app NAME] [--app-version V] [--dialog admin|user|explorer-app]\n"
                 "              [COMMAND], one of (demo when none is given):\n");
    for (const CommandEntry& o : kaoCommands)
        std::fprintf(pFile, "                %s%s%s\n", o.pszName, *o.pszArguments ? " " : "",
                     o.pszArguments);
    std::fprintf(pFile, "\"qdhost COMMAND --help\" shows one command's usage with an example.\n");
    PrintExitStatuses(pFile);
    return kExitUsage;
}

const CommandHelp* FindHelp(const std::string& sName)
{
    for (const CommandHelp& o : kaoHelp)
        if (sName == o.pszName)
            return &o;
    return nullptr;
}

/// "qdhost COMMAND --help": the command's usage and an example.
int CommandUsage(const CommandEntry& o)
{
    std::printf("usage: qdhost [OPTIONS] %s%s%s\n", o.pszName, *o.pszArguments ? " " : "",
                o.pszArguments);
    if (const CommandHelp* poHelp = FindHelp(o.pszName))
        std::printf("example: %s\n", poHelp->pszExample);
    return kExitDone;
}

/// A command's arguments that are not its own: one line, unless the
/// command said what was wrong already.
int CommandUsageError(const CommandEntry& o, const std::vector<std::string>& vsArguments)
{
    if (ErrorReported())
        return kExitUsage;
    const std::string sExpected =
        std::string("expected ") + o.pszName + (*o.pszArguments ? " " : "") + o.pszArguments;
    std::string sOperand;
    std::string sWhy;
    if (RefusedOperand(sOperand, sWhy))
        return ReportUsageError(
            o.pszName, "\"" + TerminalLine(sOperand) +
                           "\": " + (sWhy.empty() ? "not an operand of the command" : sWhy) + "; " +
                           sExpected);
    // The parser did not say which it refused: the operands given are named.
    std::string sGiven;
    for (const std::string& s : vsArguments)
        sGiven +=
            (sGiven.empty() ? "" : " ") +
            (s.find(' ') == std::string::npos ? TerminalLine(s) : "\"" + TerminalLine(s) + "\"");
    return ReportUsageError(
        o.pszName, (vsArguments.empty() ? std::string("the command needs operands")
                                        : "the operands " + sGiven + " are not the command's") +
                       "; " + sExpected);
}

/// One output stream redirected into a temporary file while a command runs.
class CapturedStream final
{
public:
    explicit CapturedStream(int iFd) : m_iFd(iFd)
    {
        std::fflush(iFd == STDOUT_FILENO ? stdout : stderr);
        m_pFile = std::tmpfile();
        m_iSaved = m_pFile != nullptr ? dup(iFd) : -1;
        if (m_iSaved < 0 || dup2(fileno(m_pFile), iFd) < 0)
            Restore();
    }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;
    ~CapturedStream() { Restore(); }

    bool IsCapturing() const { return m_iSaved >= 0; }

    /// Puts the stream back and answers what was written to it.
    std::string Release()
    {
        std::string s;
        if (m_iSaved < 0)
            return s;
        std::fflush(m_iFd == STDOUT_FILENO ? stdout : stderr);
        std::rewind(m_pFile);
        char ach[4096];
        for (std::size_t n; (n = std::fread(ach, 1, sizeof ach, m_pFile)) > 0;)
            s.append(ach, n);
        Restore();
        return s;
    }

private:
    void Restore()
    {
        if (m_iSaved >= 0)
        {
            std::fflush(m_iFd == STDOUT_FILENO ? stdout : stderr);
            dup2(m_iSaved, m_iFd);
            close(m_iSaved);
            m_iSaved = -1;
        }
        if (m_pFile != nullptr)
        {
            std::fclose(m_pFile);
            m_pFile = nullptr;
        }
    }

    int m_iFd;
    FILE* m_pFile = nullptr;
    int m_iSaved = -1;
};

std::vector<std::string> Lines(const std::string& sText)
{
    std::vector<std::string> vs;
    for (std::size_t uStart = 0; uStart < sText.size();)
    {
        const std::size_t uEnd = std::min(sText.find('\n', uStart), sText.size());
        vs.push_back(sText.substr(uStart, uEnd - uStart));
        uStart = uEnd + 1;
    }
    return vs;
}

/// The commands whose output is one document of another format (a ticket,
/// a capabilities document): with --json it is one string member.
bool WritesDocument(const std::string& sCommand, const std::vector<std::string>& vsArguments)
{
    if (sCommand == "capabilities" || sCommand == "printticket")
        return true;
    return sCommand == "ticket" &&
           std::find(vsArguments.begin(), vsArguments.end(), "--import") == vsArguments.end();
}

/// Whether the command writes its own JSON document with these arguments:
/// "print --xps" (the XPS path) writes lines, gathered as any other's.
bool WritesOwnJson(const CommandHelp* poHelp, const std::vector<std::string>& vsArguments)
{
    if (poHelp == nullptr || !poHelp->fOwnJson)
        return false;
    return std::string_view(poHelp->pszName) != "print" ||
           std::find(vsArguments.begin(), vsArguments.end(), "--xps") == vsArguments.end();
}

/// Runs a command with --json. Standard error is gathered: the error objects
/// pass through, any other text becomes the message of one error object when
/// the command failed, or the document's "messages" when it did not. A
/// command that writes no JSON of its own has its lines gathered into the
/// document {"command", "arguments", "lines" (or "document"), "messages",
/// "exit", "class"}.
int RunWithJson(const CommandEntry& oEntry, const Options& oOptions,
                const std::vector<std::string>& vsArguments, bool fOwnJson)
{
    std::optional<CapturedStream> ooOut;
    if (!fOwnJson)
        ooOut.emplace(STDOUT_FILENO);
    CapturedStream oErr(STDERR_FILENO);
    if ((ooOut && !ooOut->IsCapturing()) || !oErr.IsCapturing())
        return StorageOutcome(oEntry.pszName, oEntry.pfnCommand(oOptions, vsArguments));
    int iExit = kExitInternal;
    try
    {
        iExit = oEntry.pfnCommand(oOptions, vsArguments);
    }
    catch (const std::exception& o)
    {
        iExit = ReportError(kExitInternal, oEntry.pszName,
                            std::string("the command ended with an exception: ") + o.what());
    }
    catch (...)
    {
        iExit = ReportError(kExitInternal, oEntry.pszName,
                            "the command ended with an exception of an unknown kind");
    }
    // A write of the storage that failed is the outcome, said while the
    // command's standard error is still gathered.
    iExit = StorageOutcome(oEntry.pszName, iExit);
    const std::string sOut = ooOut ? ooOut->Release() : std::string();
    const std::string sErr = oErr.Release();
    std::vector<std::string> vsMessages;
    bool fErrorObject = false;
    for (const std::string& sLine : Lines(sErr))
    {
        if (sLine.rfind("{\"error\":", 0) == 0)
        {
            std::fprintf(stderr, "%s\n", sLine.c_str());
            fErrorObject = true;
        }
        else if (!sLine.empty())
            vsMessages.push_back(sLine.rfind("qdhost: ", 0) == 0 ? sLine.substr(8) : sLine);
    }
    std::string sMessages;
    for (const std::string& s : vsMessages)
        sMessages += (sMessages.empty() ? "" : "; ") + s;
    if (iExit == kExitUsage && !fErrorObject)
    {
        if (!sMessages.empty())
            ReportUsageError(oEntry.pszName, sMessages);
        else
            CommandUsageError(oEntry, vsArguments);
        return kExitUsage;
    }
    if (iExit != kExitDone && !fErrorObject)
    {
        ReportError(iExit, oEntry.pszName,
                    sMessages.empty() ? std::string("the command failed") : sMessages);
        vsMessages.clear();
    }
    if (fOwnJson)
    {
        // What the command said besides its document, as objects of their
        // own: its document has no place for them.
        for (const std::string& sMessage : vsMessages)
            std::fprintf(stderr, "%s\n",
                         JsonWriter()
                             .BeginObject()
                             .Key("message")
                             .BeginObject()
                             .Member("command", oEntry.pszName)
                             .Member("text", sMessage)
                             .EndObject()
                             .EndObject()
                             .Text()
                             .c_str());
        std::fflush(stdout);
        return iExit;
    }
    JsonWriter o;
    o.BeginObject().Member("command", oEntry.pszName).Key("arguments").BeginArray();
    for (const std::string& s : vsArguments)
        o.String(s);
    o.EndArray();
    if (WritesDocument(oEntry.pszName, vsArguments))
        o.Member("document", sOut);
    else
    {
        o.Key("lines").BeginArray();
        for (const std::string& s : Lines(sOut))
            o.String(s);
        o.EndArray();
    }
    o.Key("messages").BeginArray();
    for (const std::string& s : vsMessages)
        o.String(s);
    o.EndArray();
    o.Member("exit", iExit).Member("class", ExitClassName(iExit)).EndObject();
    std::printf("%s\n", o.Text().c_str());
    std::fflush(stdout);
    return iExit;
}

/// Runs the command; an exception that reaches here ends it as an internal
/// failure with its text, never the process.
int RunCommand(const CommandEntry& oEntry, const Options& oOptions,
               const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() == 1 && (vsArguments[0] == "--help" || vsArguments[0] == "-h"))
        return CommandUsage(oEntry);
    try
    {
        const CommandHelp* poHelp = FindHelp(oEntry.pszName);
        if (oOptions.fJson)
            return RunWithJson(oEntry, oOptions, vsArguments, WritesOwnJson(poHelp, vsArguments));
        const int iExit = oEntry.pfnCommand(oOptions, vsArguments);
        return iExit == kExitUsage ? CommandUsageError(oEntry, vsArguments)
                                   : StorageOutcome(oEntry.pszName, iExit);
    }
    catch (const std::exception& o)
    {
        return ReportError(kExitInternal, oEntry.pszName,
                           std::string("the command ended with an exception: ") + o.what());
    }
    catch (...)
    {
        return ReportError(kExitInternal, oEntry.pszName,
                           "the command ended with an exception of an unknown kind");
    }
}

/// Chooses who answers the driver's dialogs; false (with the reason on
/// standard error) when the choice cannot be had.
bool ChoosePresenter(const Options& oOptions)
{
    std::unique_ptr<platform::IPresenter> poPresenter;
    if (int(oOptions.fInteractive) + int(oOptions.fNonInteractive) +
            int(!oOptions.sAnswers.empty()) >
        1)
    {
        ReportError(kExitUsage, "",
                    "--interactive, --non-interactive and --answers exclude each other");
        return false;
    }
    if (oOptions.fNonInteractive)
        return true;  // the headless presenter: nobody is asked
    if (!oOptions.sAnswers.empty())
    {
        // A missing file is not found, as in every command; anything else
        // the reader refuses is bad input.
        std::error_code oError;
        if (!std::filesystem::exists(std::filesystem::symlink_status(oOptions.sAnswers, oError)))
        {
            ReportError(kExitNotFound, "",
                        "--answers " + PrintableName(oOptions.sAnswers) + ": no such file");
            return false;
        }
        std::string sError;
        poPresenter = platform::ScriptedPresenter::FromFile(oOptions.sAnswers, sError);
        if (poPresenter == nullptr)
        {
            ReportError(kExitBadInput, "",
                        "--answers " + PrintableName(oOptions.sAnswers) + ": " + sError);
            return false;
        }
    }
    else
    {
        poPresenter = platform::TerminalPresenter::Open();
        if (poPresenter == nullptr && oOptions.fInteractive)
        {
            ReportError(kExitUsage, "", "--interactive needs a terminal");
            return false;
        }
    }
    // Never destroyed: boxes may still be shown from exit-time clean-up.
    static platform::IPresenter* const s_poChosen = poPresenter.release();
    platform::IPresenter::SetForProcess(s_poChosen);
    return true;
}

/// Applies the options that change the process: the machine root, the
/// execution context, the user and who answers dialogs.
bool ApplyOptions(const Options& oOptions)
{
    if (!ChoosePresenter(oOptions))
        return false;
    // A root the host cannot write, or one another version made, would
    // answer every command with what it lacks ("no printer", "installed:
    // none") or with the first write that fails: it is said as itself,
    // however it was given.
    const char* pszEnvironmentRoot = std::getenv("QD_MACHINE_ROOT");
    const bool fEnvironmentRoot = pszEnvironmentRoot != nullptr && *pszEnvironmentRoot != '\0';
    const std::string sGiven = !oOptions.sRoot.empty() ? "--root "
                               : fEnvironmentRoot      ? "QD_MACHINE_ROOT="
                                                       : "";
    if (!oOptions.sRoot.empty())
        setenv("QD_MACHINE_ROOT", oOptions.sRoot.c_str(), 1);
    // The platform makes a missing root as its own (mode 0700) first.
    const std::filesystem::path oRoot = platform::GetMachineRoot();
    const std::string sRoot = !oOptions.sRoot.empty() ? oOptions.sRoot
                              : fEnvironmentRoot      ? std::string(pszEnvironmentRoot)
                                                      : oRoot.string();
    if (!sRoot.empty() && CheckMachineRoot(sGiven, sRoot) != kExitDone)
        return false;
    if (!oOptions.sContext.empty())
    {
        platform::PrintExecutionData oData;
        if (oOptions.sContext == "spooler")
            oData.dwContext = platform::PRINT_EXECUTION_CONTEXT_SPOOLER_SERVICE;
        else if (oOptions.sContext == "application")
            oData.dwContext = platform::PRINT_EXECUTION_CONTEXT_APPLICATION;
        else if (oOptions.sContext == "isolation")
            oData.dwContext = platform::PRINT_EXECUTION_CONTEXT_SPOOLER_ISOLATION_HOST;
        else
        {
            ReportUsageError("", "--context " + oOptions.sContext +
                                     ": expected spooler, application or isolation");
            return false;
        }
        platform::SetPrintExecutionData(oData);
    }
    if (!oOptions.sApplication.empty() || !oOptions.sDialog.empty() ||
        !oOptions.sAppVersion.empty())
    {
        Application::HostContext oHost;
        oHost.sApplication = CVString::FromUtf8(oOptions.sApplication);
        oHost.sVersion = CVString::FromUtf8(oOptions.sAppVersion);
        if (oOptions.sDialog == "admin")
            oHost.iDialogContext = Application::AdminDefaultsContext;
        else if (oOptions.sDialog == "user")
            oHost.iDialogContext = Application::UserDefaultsContext;
        else if (oOptions.sDialog == "explorer-app")
            oHost.iDialogContext = Application::ExplorerAppDefaultsContext;
        else if (!oOptions.sDialog.empty())
        {
            ReportUsageError(
                "", "--dialog " + oOptions.sDialog + ": expected admin, user or explorer-app");
            return false;
        }
        Application::SetHostContext(oHost);
    }
    if (!oOptions.sUser.empty())
    {
        HANDLE hToken = platform::CreateTokenHandle(
            platform::MakeLocalUserToken(platform::Utf8ToUtf16(oOptions.sUser), 1001));
        if (hToken == nullptr || !platform::ImpersonateLoggedOnUser(hToken))
        {
            ReportError(kExitInternal, "", "cannot run as the user " + oOptions.sUser);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options oOptions;
    int i = 1;
    std::string sLastOption;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i)
    {
        const std::string sOption = argv[i];
        if (sOption == "--help")
        {
            Usage(stdout);
            return kExitDone;
        }
        if (sOption == "--json" || sOption == "--interactive" || sOption == "--non-interactive")
        {
            (sOption == "--json"          ? oOptions.fJson
             : sOption == "--interactive" ? oOptions.fInteractive
                                          : oOptions.fNonInteractive) = true;
            SetJsonErrors(oOptions.fJson);
            continue;
        }
        std::string* ps = sOption == "--root"          ? &oOptions.sRoot
                          : sOption == "--user"        ? &oOptions.sUser
                          : sOption == "--context"     ? &oOptions.sContext
                          : sOption == "--trace"       ? &oOptions.sTrace
                          : sOption == "--answers"     ? &oOptions.sAnswers
                          : sOption == "--app"         ? &oOptions.sApplication
                          : sOption == "--app-version" ? &oOptions.sAppVersion
                          : sOption == "--dialog"      ? &oOptions.sDialog
                                                       : nullptr;
        if (ps == nullptr)
            return ReportUsageError("", "unknown option " + sOption);
        if (i + 1 >= argc)
            return ReportUsageError("", "the option " + sOption + " needs a value");
        *ps = argv[++i];
        sLastOption = sOption;
        // An empty root or trace file would quietly be the default root, or
        // no trace at all.
        if ((sOption == "--root" || sOption == "--trace") && ps->empty())
            return ReportUsageError("", "the option " + sOption + " needs a value, not \"\"");
    }
    // "qdhost --app-version libraries": the option took the command as its
    // value, and the demo would run in its place.
    if (i >= argc && !sLastOption.empty())
        for (const CommandEntry& o : kaoCommands)
            if (argv[i - 1] == std::string_view(o.pszName))
                return ReportUsageError("", "\"" + std::string(o.pszName) + "\" is the value of " +
                                                sLastOption + ", and no command follows: give " +
                                                sLastOption + " its value before the command");
    try
    {
        if (!ApplyOptions(oOptions))
            return ErrorReported() ? LastReportedExit()
                                   : ReportUsageError("", "the options cannot be applied");
    }
    catch (const std::exception& o)
    {
        return ReportError(kExitInternal, "",
                           std::string("the options ended with an exception: ") + o.what());
    }
    const std::string sCommand = i < argc ? argv[i] : "demo";
    const std::vector<std::string> vsArguments(argv + std::min(i + 1, argc), argv + argc);
    if (!oOptions.sTrace.empty())
    {
        // A trace that cannot be written is said before the command runs,
        // not found missing afterwards.
        FILE* pTrace = std::fopen(oOptions.sTrace.c_str(), "a");
        if (pTrace == nullptr)
            return ReportError(kExitBadInput, "",
                               "--trace " + TerminalLine(oOptions.sTrace) +
                                   ": the trace file cannot be written: " + std::strerror(errno));
        std::fclose(pTrace);
        TheHopTrace().sFile = oOptions.sTrace;
        TheHopTrace().sCommand = sCommand;
        platform::SetHopObserver(&TraceHop);
    }
    for (const CommandEntry& o : kaoCommands)
        if (sCommand == o.pszName)
            return RunCommand(o, oOptions, vsArguments);
    return ReportUsageError("", "no command \"" + sCommand + "\"");
}
