// What the host program's commands share: the exit status, the global
// options, the text helpers and the sample printer's data model.
//
// Each command is one function of the form `Command`; qdhost.cpp lists them
// in its command table, which also gives the usage line and dispatches.
#pragma once

#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "environment/productdata.h"
#include "platform/com/unknown.h"
#include "platform/wintypes.h"
#include "qdhost/exitcodes.h"
#include "qdhost/hostresult.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

class CVString;
class IVelkorDriverSettingsHelper;

namespace qdhost
{
class JsonWriter;
}

namespace qdhost
{

// The commands' outcomes by the exit class each belongs to (exitcodes.h).
constexpr int kExitSuccess = kExitDone;
/// A print-system call found no printer, driver or port of the name given.
constexpr int kExitPrintSystem = kExitNotFound;
/// A library or one of its entries is missing.
constexpr int kExitModule = kExitInternal;
/// A call into the driver failed.
constexpr int kExitCall = kExitRefused;
/// The plug-in refused to be unloaded, or its owner thread did not end.
constexpr int kExitUnload = kExitInternal;
/// A ticket file could not be read, or the translator refused it.
constexpr int kExitTicket = kExitBadInput;

constexpr const char* kSamplePrinter = "Velkor Sample Printer";

/// The global options, given before the command.
struct Options
{
    std::string sRoot;
    std::string sUser;
    std::string sContext;
    bool fJson = false;
    std::string sTrace;
    bool fInteractive = false;     ///< --interactive: ask at the terminal
    bool fNonInteractive = false;  ///< --non-interactive: nobody is asked
    std::string sAnswers;          ///< --answers FILE: dialogs answered from FILE
    /// The calling application and the defaults dialog in front (admin,
    /// user, explorer-app), as the driver's saved settings see them.
    std::string sApplication;
    std::string sDialog;
    std::string sAppVersion;  ///< --app-version V: the calling application's version
};

/// One command: its arguments are the words after its name. Answers the exit
/// status; kExitUsage when the arguments are not the command's.
using Command = int (*)(const Options& oOptions, const std::vector<std::string>& vsArguments);

std::string Text(const CVString& s);
std::string Hex(HRESULT hr);
/// The code with its name and meaning, as `HResultWords` gives them.
std::string HResultText(HRESULT hr);
/// `s` as a JSON string, quotes included.
std::string JsonString(const std::string& s);
/// A secret given as "@-" (a line of standard input) or "@fd:N" (the contents
/// of descriptor N, one trailing line end dropped); false for anything else,
/// so that no secret is ever taken from the command line. False too for a
/// descriptor that cannot be read, with the reason in `*psProblem` when given.
bool ReadSecretArgument(const std::string& sGiven, std::string& rsValue,
                        std::string* psProblem = nullptr);
/// The print system's handle of the printer named `sPrinter` (UTF-8); null,
/// with "no printer" said on standard error under the command's name, when
/// there is none. A printer whose installation did not complete is opened,
/// with a warning that says so.
HANDLE OpenNamedPrinter(const std::string& sPrinter, const std::string& sCommand = std::string());
/// The printer's default DEVMODE as DocumentProperties gives it (DM_OUT_BUFFER
/// without an input); empty when the driver gives none.
std::vector<BYTE> PrinterDefaultDevmode(HANDLE hPrinter, const std::u16string& sPrinter);
/// kExitDone when the printer exists (warning as `OpenNamedPrinter` does of
/// an incomplete installation); else kExitNotFound, with "no printer".
int RequirePrinter(const std::string& sCommand, const std::string& sPrinter);
/// The installation state a printer's installation stopped at
/// ("Phase1Started", "Phase1Done", "Phase2ADone", ...; "No" for a local
/// printer that holds no state, whose installation ended before its first
/// phase); empty for a printer whose installation completed.
std::string InstallationLeftAt(HANDLE hPrinter);
/// Where an installation left at `sState` is, in words: "at Phase1Done",
/// "before its first phase".
std::string InstallationPlace(const std::string& sState);
/// Whether another run holds the printer's installation lock (it is adding
/// the printer or running its driver's installation phases).
bool IsInstallationRunning(const std::string& sPrinter);
/// Whether the printer is a connection to a printer of another machine.
bool IsPrinterConnection(HANDLE hPrinter);
/// One warning on standard error (a JSON object with --json) when the
/// printer's installation did not complete.
void WarnOfIncompleteInstallation(HANDLE hPrinter, const std::string& sPrinter,
                                  const std::string& sCommand);

/// The plug-in module loaded with its two COM entries.
struct PluginEntries
{
    HMODULE hModule = nullptr;
    PFN_DllGetClassObject fnGetClassObject = nullptr;
    PFN_DllCanUnloadNow fnCanUnloadNow = nullptr;
};

/// Why the plug-in could not be used: the call that failed, its code and
/// what it said.
struct PluginLoadFailure
{
    const char* pszCall = "";
    HRESULT hr = S_OK;
    std::string sDetail;
};

/// Loads the plug-in ("qdui.dll") and finds both entries; on failure nothing
/// stays loaded and `rFailure` tells why.
std::optional<PluginEntries> LoadPlugin(PluginLoadFailure& rFailure);

/// The plug-in's settings-API object, made through its class factory; null,
/// with `rhr` the failing call's code, when it cannot be made.
IVelkorDriverSettingsHelper* CreateSettingsHelper(const PluginEntries& oEntries, HRESULT& rhr);

/// The sample printer's data model, populated from the files the printer is
/// seeded with alone: its capabilities document and its constraints.
class SampleModel
{
public:
    /// With a constraint file (a path of this machine), the file is imported
    /// before the constraint engine starts.
    /// With a restrictions document (a path of this machine), it is imported
    /// the same way, and the restriction features take part.
    /// With `fHandlers`, the model's own sources and handlers take part, over
    /// application services of the page-size catalogue: a change runs through
    /// the size chain and the other handlers as in a printer's model.
    explicit SampleModel(const std::string& sConstraintsFile = std::string(),
                         const std::string& sCbrFile = std::string(), bool fHandlers = false);
    SampleModel(const SampleModel&) = delete;
    SampleModel& operator=(const SampleModel&) = delete;
    ~SampleModel();

    DataModelManager& Get() { return *m_poModel; }
    /// False when a constraint file was given and not read.
    bool ConstraintsRead() const { return m_fConstraintsRead; }

private:
    ProductData m_oProduct;
    ProductStringLoader m_oStrings;
    /// The page sizes of the built-in catalogue and the user's custom sizes,
    /// for the model's handlers; no print system behind them.
    std::unique_ptr<ApplicationFeatureServicesBase> m_poApp;
    std::unique_ptr<DataSource> m_poSource;
    std::unique_ptr<DataModelManager> m_poModel;
    bool m_fConstraintsRead = true;
};

/// Prints the heading, then each current setting with its value and what
/// the capabilities support.
void PrintSettings(DataModelManager& oModel, const std::string& sHeading);

// The commands, each in the file of its subject.
int CommandModel(const Options& oOptions, const std::vector<std::string>& vsArguments);
/// The calling application and the present moment of "--app" and "--at"
/// (none: the clock's own); false, with one line that says why, for a
/// moment that is not a real one.
bool SetCbrContext(const std::string& sApplication, const std::optional<std::string>& osAt);
/// The moment of "--at": "YYYY-MM-DDTHH:MM[:SS]" on the local clock, or
/// seconds since 1970; nullopt for anything else (no day 30 of February, no
/// minute 60, no trailing text, no empty text).
std::optional<std::int64_t> ReadMoment(const std::string& sAt);
/// Imports a restrictions document into the model; false when unreadable.
bool ImportCbrFile(DataModelManager& oModel, const std::string& sFile);
/// The restriction instances, the definitions added and the report.
void PrintCbrs(DataModelManager& oModel);
/// The same as one JSON object: {"instances": [{"index", "inForce",
/// "restrictions": [{"feature", "restricted", "values"}]}],
/// "definitionsAdded", "report": [{"name", "description"}]}.
void WriteCbrs(JsonWriter& oJson, DataModelManager& oModel);
int CommandTicket(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandCapabilities(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandLoad(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandCreate(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandUnloadCheck(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandLibraries(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandConstraints(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandPrintTicket(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandPrint(const Options& oOptions, const std::vector<std::string>& vsArguments);
/// "print PRINTER --xps": the job through the XPS path and filter pipeline.
int CommandPrintXps(const Options& oOptions, const std::vector<std::string>& vsArguments);
/// The job's state line, and its client job data with the secrets redacted.
void PrintJobState(HANDLE hPrinter, DWORD dwJobId, const std::u16string& sTitle);
void PrintClientJobData(HANDLE hPrinter, DWORD dwJobId, bool fShowSecrets);
/// A fax escape of a print job decoded, as the lines "qdhost print" shows
/// (the first names the escape and its size); false for another escape.
bool DescribeFaxEscape(int iCode, const std::vector<BYTE>& vb, std::vector<std::string>& rvsLines);
/// Makes the DEVMODE's job a LAN fax job with a cover sheet showing the
/// recipients, the sender and the organisation, through a settings-API
/// session on the DEVMODE of the printer `sPrinter`; the failing call's code
/// when the driver does not take the settings.
HRESULT MakeFaxJobDevmode(std::vector<BYTE>& vbDevmode, const std::string& sPrinter,
                          const std::string& sSender, const std::string& sOrganisation);
int CommandFaxData(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandStatus(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandPort(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandDevice(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandJobs(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandOptions(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandDevmode(const Options& oOptions, const std::vector<std::string>& vsArguments);
/// A DEVMODE's public fields, private entries and settings as name and value.
std::vector<std::pair<std::string, std::string>> DecodeDevmode(const std::vector<BYTE>& vb);
/// Puts a DEVMODE file's bytes (`vb`, from `sWhat` `sFile`) to the printer's
/// driver as a merge into its own, before a command uses them: a DEVMODE the
/// driver refuses whole (cut short, without its fields) is bad input (6),
/// reported with the driver's reason; what the driver leaves out of it (a
/// private block of another driver, one whose check sum does not match) is
/// said on standard error, and kExitDone lets the command go on with it.
int CheckDevmodeWithDriver(const std::string& sCommand, const std::string& sWhat,
                           const std::string& sFile, const std::string& sPrinter,
                           const std::vector<BYTE>& vb);
int CommandPrinter(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandUpgrade(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandDriverEvent(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandProps(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandCaps(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandSettings(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandJobAttributes(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandMxdcArea(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandSpecialPages(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandPapers(const Options& oOptions, const std::vector<std::string>& vsArguments);
int CommandCustomSize(const Options& oOptions, const std::vector<std::string>& vsArguments);

/// The Windows form of a constraint file's path: its own below the machine
/// root, else that of a copy in the root's temporary folder; empty when
/// neither can be had. The copies that ended runs left are removed first.
std::u16string WindowsPathForConstraintFile(const std::string& sFile);
/// Why a constraint file's text can be no constraint file before any reader
/// takes it ("the file is empty", "it is no XML document ..."); empty when
/// the readers are to say.
std::string ConstraintFileProblem(const std::string& sText);

/// Removes the copy that `WindowsPathForConstraintFile` made, when it made
/// one, as its scope ends; a file of the machine root given by its own path
/// is left alone.
class ConstraintFileCopy final
{
public:
    explicit ConstraintFileCopy(std::u16string sWindowsPath)
        : m_sWindowsPath(std::move(sWindowsPath))
    {
    }
    ConstraintFileCopy(const ConstraintFileCopy&) = delete;
    ConstraintFileCopy& operator=(const ConstraintFileCopy&) = delete;
    ~ConstraintFileCopy();

private:
    std::u16string m_sWindowsPath;
};

/// Holds what the constraint readers write to the log while its scope
/// lasts, then writes it with the copy's path (and the readers' "buffer")
/// named as the user's file.
class ReaderLinesNamingFile final
{
public:
    ReaderLinesNamingFile(std::u16string sWindowsPath, std::string sUserFile);
    ReaderLinesNamingFile(const ReaderLinesNamingFile&) = delete;
    ReaderLinesNamingFile& operator=(const ReaderLinesNamingFile&) = delete;
    ~ReaderLinesNamingFile();

private:
    std::ostringstream m_oLines;
    std::streambuf* m_poKept;
    std::u16string m_sWindowsPath;
    std::string m_sUserFile;
};

}  // namespace qdhost
