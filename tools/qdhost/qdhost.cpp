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
// Exit status: 0 success; 2 usage; 3 a print-system call failed (printer,
// driver); 4 a library or one of its entries is missing; 5 a call into the
// driver failed; 6 the plug-in refused to be unloaded or its owner thread did
// not end; 7 a ticket file could not be read, or the job-ticket translator
// refused it or failed to write the ticket; 8 the two constraint-file readers
// read a file apart, or only one of them reads it; 9 neither reads it; 10 the
// printer has no default DEVMODE to make a print ticket of.
#include "qdhost/qdhost.h"

#include "environment/application.h"
#include "platform/core/eventcounters.h"
#include "platform/core/text.h"
#include "platform/identity/identity.h"
#include "platform/presenter/scriptedpresenter.h"
#include "platform/presenter/terminalpresenter.h"
#include "platform/printsystem/printsystem.h"
#include "platform/threads/currentthread.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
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
/// status.
int RunStep(const Options& oOptions, const std::vector<std::string>& vsCommand)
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
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, vpsz.data(), environ) != 0)
        return kExitModule;
    int iStatus = 0;
    if (waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus))
        return kExitCall;
    return WEXITSTATUS(iStatus);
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
        // printer of the package's GDI driver.
        {"a GDI print job of the sample document:", {"print", kSamplePrinter, "--pages", "2"}},
        {"job ticket of Velkor Sample Printer in the print stream:",
         {"ticket", "--pjl", "--pretty"}},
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

constexpr CommandEntry kaoCommands[] = {
    {"demo", "", &CommandDemo},
    {"load", "PRINTER", &CommandLoad},
    {"create", "CLSID IID", &CommandCreate},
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
     "[--fax-organisation ORG]]",
     &CommandPrint},
    {"mxdc-area", "PRINTER --devmode FILE --rect l,t,r,b", &CommandMxdcArea},
    {"settings",
     "PRINTER [--session prefs|defaults|props|devmode=FILE] [--read-only] [--keep-going] "
     "OP ... | --batch FILE (OP: get, set, unspecify, apply, supported, values, range, chars, "
     "features, finishers, model-of, oids, controller-of, color-mode-of, models, pdls, "
     "update-dcps, ...)",
     &CommandSettings},
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: qdhost [--root DIR] [--user NAME] "
                 "[--context spooler|application|isolation] [--json] [--trace FILE]\n"
                 "              [--interactive | --non-interactive | --answers FILE]\n"
                 "              [--app NAME] [--app-version V] [--dialog admin|user|explorer-app]\n"
                 "              [COMMAND], one of (demo when none is given):\n");
    for (const CommandEntry& o : kaoCommands)
        std::fprintf(stderr, "                %s%s%s\n", o.pszName, *o.pszArguments ? " " : "",
                     o.pszArguments);
    return kExitUsage;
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
        std::fputs("qdhost: --interactive, --non-interactive and --answers exclude each other\n",
                   stderr);
        return false;
    }
    if (oOptions.fNonInteractive)
        return true;  // the headless presenter: nobody is asked
    if (!oOptions.sAnswers.empty())
    {
        std::string sError;
        poPresenter = platform::ScriptedPresenter::FromFile(oOptions.sAnswers, sError);
        if (poPresenter == nullptr)
        {
            std::fprintf(stderr, "qdhost: %s\n", sError.c_str());
            return false;
        }
    }
    else
    {
        poPresenter = platform::TerminalPresenter::Open();
        if (poPresenter == nullptr && oOptions.fInteractive)
        {
            std::fputs("qdhost: --interactive needs a terminal\n", stderr);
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
    if (!oOptions.sRoot.empty())
        setenv("QD_MACHINE_ROOT", oOptions.sRoot.c_str(), 1);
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
            return false;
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
            return false;
        Application::SetHostContext(oHost);
    }
    if (!oOptions.sUser.empty())
    {
        HANDLE hToken = platform::CreateTokenHandle(
            platform::MakeLocalUserToken(platform::Utf8ToUtf16(oOptions.sUser), 1001));
        if (hToken == nullptr || !platform::ImpersonateLoggedOnUser(hToken))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options oOptions;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i)
    {
        const std::string sOption = argv[i];
        if (sOption == "--json" || sOption == "--interactive" || sOption == "--non-interactive")
        {
            (sOption == "--json"          ? oOptions.fJson
             : sOption == "--interactive" ? oOptions.fInteractive
                                          : oOptions.fNonInteractive) = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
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
            return Usage();
        *ps = argv[++i];
    }
    if (!ApplyOptions(oOptions))
        return Usage();
    const std::string sCommand = i < argc ? argv[i] : "demo";
    const std::vector<std::string> vsArguments(argv + std::min(i + 1, argc), argv + argc);
    if (!oOptions.sTrace.empty())
    {
        TheHopTrace().sFile = oOptions.sTrace;
        TheHopTrace().sCommand = sCommand;
        platform::SetHopObserver(&TraceHop);
    }
    for (const CommandEntry& o : kaoCommands)
        if (sCommand == o.pszName)
        {
            const int iExit = o.pfnCommand(oOptions, vsArguments);
            return iExit == kExitUsage ? Usage() : iExit;
        }
    return Usage();
}
