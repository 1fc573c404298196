// qdseed: creates drivers, ports, printers, printer data and forms in the
// machine's print system from a fixture file.
#include "environment/productdata.h"
#include "platform/core/storagefailures.h"
#include "platform/core/text.h"
#include "platform/paths/machineroot.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/sqliteregistrystore.h"
#include "platform/testing/printsystemseed.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/// The exit status of a machine root whose store cannot be written or was
/// made by another version (the host's class of what cannot be written).
constexpr int kExitStorage = 6;

// Goes to standard output for --help and to standard error for a usage fault. The raw string ends
// at the first closing parenthesis directly followed by a double quote, so new help text must not
// contain that pair. Of the sections listed, [productmappings] is handled in this program; the
// rest of the text goes to platform::SeedPrintSystem.
constexpr const char* kHelp = R"(Usage: qdseed [--if-empty | --if-changed] FILE...

Creates what FILE describes in the print system of the machine root
(QD_MACHINE_ROOT, else the default under the user's data folder). With
--if-empty, nothing happens when the machine already has a printer. With
--if-changed, nothing happens when the machine was seeded last from the same
files (FILE and every file beside it, byte for byte): a root seeded from an
older sample is seeded again. A machine root whose store cannot be written, or
was made by another version of the store, is said so, exit status 6 (also a
seed whose writes find no space).

FILE is UTF-8 text. Lines starting with ';' are comments. Sections name what
they create; the lines inside a section are registry values in the .reg forms
("Name"="text", "Name"=dword:0000002a, "Name"=hex:01,02, "Name"=hex(7):... for
multi-strings, "Name"=hex(b):... for 64-bit numbers):

  [driver "NAME"]            "Driver", "Data File", "Configuration File"
                             (required), "Help File", "Dependent Files"
                             ("a.dll;b.cab"), "Monitor", "Datatype",
                             "Manufacturer", "Provider", "OEM URL",
                             "HardwareID", "Previous Names",
                             "DriverDate"="YYYY-MM-DD",
                             "DriverVersion"="a.b.c.d". File names are those
                             of the driver directory's "3" folder.
  [port "MONITOR" "PORT"]    any text values of the port ("IPAddress",
                             "HostName", "Description", ...)
  [printer "NAME"]           "Driver" and "Port" (required), "Share Name",
                             "Comment", "Location", "Print Processor",
                             "Datatype", "Parameters", "Attributes"=dword:,
                             "ServerName" (a connection), "AdministerUsers"
                             ("alice;bob"), "Default"=dword:00000001
  [printerdata "PRINTER" "KEY"]   values of any type under the printer-data
                             key ("PrinterDriverData", nested with "\")
  [form "NAME"]              "Size"="CX,CY" in thousandths of a millimetre
  [machinekey "PATH"]        values of any type under the key PATH of the
                             machine's registry (HKEY_LOCAL_MACHINE)
  [printprocessor "NAME"]    "Driver"="FILE": a print processor registered
                             with the print system (its name and file; the
                             print system runs no print processor)
  [file "WINDOWS PATH"]      "Source"="PATH": a file beside FILE (a relative
                             path, never above FILE's folder), else of the
                             sample driver package built with qdseed (its
                             cabinets), copied to that place of the machine
                             root
  [productmappings "PRINTER"]  the printer's product cabinet and DTD cabinet
                             unpacked into its product-data and DTD folders
                             and its "VProductData" written from the map files
                             of its product data folder, as the driver's
                             installation does; no lines

Sections are applied in order (the product mappings after the print
system's sections of the same FILE); an existing driver or printer is
replaced.
Exit status 0 on success, 1 on a fault (reported with its line), 2 on usage.
)";

/// FNV-1a over the bytes of each FILE's folder (its regular files in name
/// order, each name with its bytes), as sixteen hexadecimal digits.
std::string DigestOfSeedFolders(int iFirst, int argc, char** argv)
{
    std::uint64_t u = 0xcbf29ce484222325ULL;
    const auto fnAdd = [&u](const std::string& s)
    {
        // Reading the bytes as unsigned char keeps values from 0x80 up within 0 to 255. A signed
        // char would be sign-extended by the XOR, and the digest would then depend on the
        // platform's char type. The multiplication wraps modulo 2^64, which is well defined for
        // unsigned numbers.
        for (const unsigned char c : s)
            u = (u ^ c) * 0x100000001b3ULL;
    };
    // FILEs are digested in command-line order, so the same files in another order give another
    // digest. Two FILEs of one folder add that folder twice, which is harmless because the next
    // run does the same.
    for (int i = iFirst; i < argc; ++i)
    {
        // The path is made absolute first because a bare file name has an empty parent path, which
        // could not be listed.
        const std::filesystem::path oFolder =
            std::filesystem::absolute(std::filesystem::path(argv[i])).parent_path();
        std::vector<std::filesystem::path> voFiles;
        std::error_code oError;
        // With the error code, a folder that cannot be opened yields no entries instead of
        // throwing. Only the argument's text then goes into the digest.
        for (const auto& oEntry : std::filesystem::directory_iterator(oFolder, oError))
            if (oEntry.is_regular_file(oError))
                voFiles.push_back(oEntry.path());
        // Directory iteration has no specified order, so without the sort an unchanged folder
        // could give a different digest.
        std::sort(voFiles.begin(), voFiles.end());
        // The argument goes in as typed. This tells apart two seed files of one folder, and it
        // also means that another spelling of the same path counts as a change.
        fnAdd(argv[i]);
        for (const auto& oFile : voFiles)
        {
            std::ifstream oIn(oFile, std::ios::binary);
            std::ostringstream oBytes;
            oBytes << oIn.rdbuf();
            fnAdd(oFile.filename().string());
            fnAdd(oBytes.str());
        }
    }
    // Sixteen digits and the terminating null. The zero padding keeps the length fixed for small
    // values too.
    char sz[17];
    std::snprintf(sz, sizeof sz, "%016llx", static_cast<unsigned long long>(u));
    return sz;
}

/// The quoted words of a section line: `[kind "a" "b"]` gives a, b.
std::vector<std::string> QuotedWords(const std::string& sLine)
{
    std::vector<std::string> vs;
    std::size_t u = 0;
    while ((u = sLine.find('"', u)) != std::string::npos)
    {
        const std::size_t uEnd = sLine.find('"', u + 1);
        // A quote without its partner ends the search, and the words found before it are kept. An
        // empty pair of quotes counts as an empty word.
        if (uEnd == std::string::npos)
            break;
        vs.push_back(sLine.substr(u + 1, uEnd - u - 1));
        // Continues behind the closing quote, which would otherwise be taken as the opening quote
        // of the next word. For [printerdata "A" "B"] the first round gives A, and the second
        // starts at the space before "B".
        u = uEnd + 1;
    }
    return vs;
}

/// Takes the [productmappings "PRINTER"] sections, which the print system's
/// seed does not know, out of the text (each line left blank, so that the
/// seed's line numbers stay right), with the printers they name.
bool TakeProductMappingSections(std::string& sText, std::vector<std::string>& vsPrinters,
                                std::string& sError)
{
    // Works on a copy of the text: sText is replaced only when the whole input has been read, so a
    // bad section leaves it unchanged.
    std::istringstream oIn(sText);
    std::string sOut, sLine;
    int iLine = 0;
    while (std::getline(oIn, sLine))
    {
        ++iLine;
        // A prefix test: the section must start in the first column and have a space after its
        // kind. A line that differs stays in the text for the print system's seed to judge.
        if (sLine.rfind("[productmappings ", 0) == 0)
        {
            const std::vector<std::string> vsWords = QuotedWords(sLine);
            // Exactly one quoted name is accepted, so neither a missing printer name nor a second
            // one passes silently.
            if (vsWords.size() != 1)
            {
                sError = "line " + std::to_string(iLine) + ": bad section " + sLine;
                return false;
            }
            vsPrinters.push_back(vsWords[0]);
            sLine.clear();
        }
        sOut += sLine + "\n";
    }
    sText = sOut;
    return true;
}

// Needs the printers to exist already, so it runs after SeedPrintSystem. It stops at the first
// printer that fails; mappings written for earlier printers stay. An empty list succeeds without
// doing anything.
bool WriteProductMappings(const std::vector<std::string>& vsPrinters, std::string& sError)
{
    for (const std::string& sPrinter : vsPrinters)
    {
        HANDLE hPrinter = nullptr;
        const std::u16string sName = platform::Utf8ToUtf16(sPrinter);
        if (platform::OpenPrinter(sName.c_str(), &hPrinter, nullptr) != 0)
        {
            sError = "no printer " + sPrinter;
            return false;
        }
        try
        {
            ProductData oWriter(hPrinter, CVString(), ProductData::Unspecified, CVString());
            // Both cabinets are unpacked before the registry mappings are updated, because the
            // mappings are made from map files in the product data folder.
            oWriter.UnpackProductCabFile(0, CVString(), oWriter.GetPublicDCPFolderPath(false));
            oWriter.UnpackDtdCabFile(0);
            oWriter.UpdateRegistryMappings(CVString(), true);
        }
        catch (const VelkorException&)
        {
            // Records the failure without returning, so that the handle is closed below on this
            // path as well.
            sError = "cannot write the product mappings of " + sPrinter;
        }
        platform::ClosePrinter(hPrinter);
        // The text doubles as the failure flag, so callers must pass sError in empty.
        if (!sError.empty())
            return false;
    }
    return true;
}

/// Whether a write of the machine's storage failed while seeding; said
/// with the file and the reason when one did.
bool StorageFailed()
{
    // Only the first recorded failure is reported. The function prints its message on every call
    // that finds one, so main calls it just once on each way out.
    const platform::StorageWriteFailure o = platform::GetFirstStorageWriteFailure();
    if (o.dwError == ERROR_SUCCESS)
        return false;
    std::fprintf(stderr, "qdseed: the machine root could not be written: %s: %s (%lu)\n",
                 o.sWhere.c_str(),
                 o.dwError == ERROR_DISK_FULL       ? "no space left on the disk"
                 : o.dwError == ERROR_ACCESS_DENIED ? "no permission to write it"
                                                    : "the disk failed the write",
                 static_cast<unsigned long>(o.dwError));
    return true;
}

}  // namespace

// Runs in a fixed order: options, machine root, store check, the two reasons to do nothing, the
// seeding of each FILE, and last the digest. Status 2 stands for usage, kExitStorage for a store
// or digest that cannot be written or is of another version, and 1 for other faults.
int main(int argc, char** argv)
{
    bool fIfEmpty = false;
    bool fIfChanged = false;
    int iFirst = 1;
    // Options are read only in front of the first FILE. The first argument without a leading dash
    // ends the loop, and whatever follows is taken as a file name.
    for (; iFirst < argc && argv[iFirst][0] == '-'; ++iFirst)
    {
        if (std::strcmp(argv[iFirst], "--if-empty") == 0)
            fIfEmpty = true;
        else if (std::strcmp(argv[iFirst], "--if-changed") == 0)
            fIfChanged = true;
        else if (std::strcmp(argv[iFirst], "--help") == 0 || std::strcmp(argv[iFirst], "-h") == 0)
        {
            std::fputs(kHelp, stdout);
            return 0;
        }
        else
        {
            std::fprintf(stderr, "qdseed: unknown option %s\n%s", argv[iFirst], kHelp);
            return 2;
        }
    }
    if (iFirst >= argc)
    {
        std::fputs(kHelp, stderr);
        return 2;
    }
    if (platform::GetMachineRoot().empty())
    {
        std::fputs("qdseed: no machine root\n", stderr);
        return 1;
    }
    // A root this program cannot write, or one another version of the store
    // made, is said before anything: it would look empty, or unchanged.
    std::string sWhere;
    std::string sVersion;
    const LSTATUS lStore = platform::SqliteRegistryStore::CheckBeforeUse(
        platform::SqliteRegistryStore::GetDefaultFolder(), sWhere, sVersion);
    // Has its own branch because the remedy differs from a permission problem: the message names
    // the schema version found and the one this program reads.
    if (lStore == ERROR_BADDB)
    {
        std::fprintf(stderr,
                     "qdseed: the machine root %s was made by another version: its store %s is of "
                     "schema version \"%s\", and this version reads \"%s\"\n",
                     platform::GetMachineRoot().c_str(), sWhere.c_str(), sVersion.c_str(),
                     platform::SqliteRegistryStore::GetSchemaVersion());
        return kExitStorage;
    }
    if (lStore != ERROR_SUCCESS)
    {
        std::fprintf(stderr,
                     "qdseed: the machine root %s cannot be written: %s: no permission to write "
                     "it\n",
                     platform::GetMachineRoot().c_str(), sWhere.c_str());
        return kExitStorage;
    }
    // Returns before the digest is touched. When both options are given, either condition alone is
    // enough to do nothing.
    if (fIfEmpty && platform::HasAnyPrinter())
        return 0;
    const std::filesystem::path oDigestFile = platform::GetMachineRoot() / "seed-digest";
    // Computed even without --if-changed, because every complete run stores it: a plain run
    // followed by one with --if-changed and the same files does nothing. It is taken before
    // seeding, so a file edited after this point differs from the stored digest next time.
    const std::string sDigest = DigestOfSeedFolders(iFirst, argc, argv);
    if (fIfChanged)
    {
        std::ifstream oLast(oDigestFile);
        std::string sLast;
        // A missing or empty digest file makes getline fail, which counts as changed, so a new
        // root is seeded.
        if (std::getline(oLast, sLast) && sLast == sDigest)
            return 0;
    }
    // There is no rollback across files: when the second FILE fails, what the first created
    // remains. The new digest is not written then, so it cannot vouch for a partial seed.
    for (int i = iFirst; i < argc; ++i)
    {
        std::ifstream oFile(argv[i], std::ios::binary);
        if (!oFile)
        {
            std::fprintf(stderr, "qdseed: cannot read %s\n", argv[i]);
            return 1;
        }
        std::ostringstream oText;
        oText << oFile.rdbuf();
        std::string sText = oText.str();
        std::string sError;
        // A [file] section's "Source" is found beside the seed file or among
        // the package's built files; the product mappings are written once
        // the printers exist.
        const std::vector<std::string> vsFolders = {
            std::filesystem::absolute(std::filesystem::path(argv[i])).parent_path().string(),
            QDSEED_PACKAGE_DIR};
        std::vector<std::string> vsMappedPrinters;
        // The order is fixed by the short-circuit: mapping sections are taken out before the seed
        // parses the text, and written only after it succeeded. The first step that fails skips
        // the others.
        if (!TakeProductMappingSections(sText, vsMappedPrinters, sError) ||
            platform::SeedPrintSystem(sText, sError, vsFolders) != 0 ||
            !WriteProductMappings(vsMappedPrinters, sError))
        {
            std::fprintf(stderr, "qdseed: %s: %s\n", argv[i], sError.c_str());
            // A recorded storage failure takes precedence over status 1, since the fault just
            // printed may only be its consequence.
            return StorageFailed() ? kExitStorage : 1;
        }
    }
    // The digest is written last: a seed that did not reach the store is
    // never taken for one that did.
    if (StorageFailed())
        return kExitStorage;
    std::ofstream oDigest(oDigestFile);
    oDigest << sDigest << "\n";
    // Closed before the check because the stream buffers: a full disk may show only when the text
    // is flushed, and close() records that in the stream's state.
    oDigest.close();
    if (!oDigest)
    {
        std::fprintf(stderr, "qdseed: %s cannot be written: %s\n", oDigestFile.c_str(),
                     std::strerror(errno));
        return kExitStorage;
    }
    return 0;
}
