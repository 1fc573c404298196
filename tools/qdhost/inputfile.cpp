/*
 * Reads, checks and writes the files and folders that commands are given, and turns what goes
 * wrong into an exit class and a message. LoadInputFile does the reading and reports nothing; the
 * two forms of ReadInputFile and ReadDevmodeFile are stacked on it and report what it or their own
 * check finds. The checks DevmodeProblem and XmlDocumentProblem answer a text, empty for no
 * problem, which their callers report as kExitBadInput. StorageOutcome keeps the one state that
 * outlives a call, a flag that the storage failure has been reported.
 */
#include "qdhost/inputfile.h"

#include "platform/core/storagefailures.h"
#include "platform/registry/sqliteregistrystore.h"
#include "qdhost/hostresult.h"
#include "qdhost/terminaltext.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace qdhost
{

namespace
{

/// The most a file given to a command may hold: far above any DEVMODE,
/// ticket, constraint or batch file, and a bound on what a device such as
/// /dev/zero could make the host read.
constexpr std::size_t kcbMaximum = std::size_t{256} << 20;

/// Closes a descriptor at the end of its scope.
class Descriptor final
{
public:
    // Takes over iFd, which may be the -1 of a failed open; the users of the class test Get()
    // before anything else.
    explicit Descriptor(int iFd) : m_iFd(iFd) {}
    // A copy would close the same number twice, and by the second close that number could belong
    // to another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_iFd >= 0)
            ::close(m_iFd);
    }
    int Get() const { return m_iFd; }

private:
    int m_iFd;
};

// The buffer behind strerror may be reused by a later call, so its text is copied into a string at
// once.
std::string ErrorText(int iError)
{
    return std::strerror(iError);
}

}  // namespace

// Appends the file to rsBytes in pieces of up to 64 KiB and leaves rsBytes empty on every failure,
// so that a caller never holds half a file. An empty regular file is a success with no bytes.
InputRead LoadInputFile(const std::string& sFile, std::string& rsBytes)
{
    rsBytes.clear();
    // open answers ENOENT for an empty name too; tested here, the reason says that the name is
    // empty and not "no such file".
    if (sFile.empty())
        return {kExitNotFound, "no file named (the name is empty)"};
    // Opened without waiting: a FIFO without a writer would otherwise block
    // the open for ever. Only a regular file is read (as the answers file).
    const Descriptor oFd(::open(sFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (oFd.Get() < 0)
    {
        // Kept before anything else runs, since later library calls are free to change errno.
        const int iError = errno;
        // ENOTDIR means that a part of the path before the last is no directory, as in "a.txt/b"
        // where a.txt is a file, so nothing of that name can exist.
        if (iError == ENOENT || iError == ENOTDIR)
            return {kExitNotFound, "no such file"};
        return {kExitBadInput, "it cannot be opened: " + ErrorText(iError)};
    }
    struct stat oStat
    {
    };
    // Asks about the open descriptor, not the name: what is judged is then the very file that is
    // read, even if the name is given to another meanwhile.
    if (::fstat(oFd.Get(), &oStat) != 0)
        return {kExitBadInput, "it cannot be read: " + ErrorText(errno)};
    // A directory opens for reading without an error, so it has to be told apart here.
    if (S_ISDIR(oStat.st_mode))
        return {kExitBadInput, "it is a directory, not a file"};
    if (!S_ISREG(oStat.st_mode))
        return {kExitBadInput, std::string("it is not a regular file (") +
                                   (S_ISFIFO(oStat.st_mode)   ? "a FIFO"
                                    : S_ISSOCK(oStat.st_mode) ? "a socket"
                                    : S_ISCHR(oStat.st_mode)  ? "a character device"
                                    : S_ISBLK(oStat.st_mode)  ? "a block device"
                                                              : "of another kind") +
                                   ")"};
    // The descriptor reads as any other from here on.
    const int iFlags = ::fcntl(oFd.Get(), F_GETFL);
    if (iFlags >= 0)
        ::fcntl(oFd.Get(), F_SETFL, iFlags & ~O_NONBLOCK);
    // Refuses by the stated size before a byte is read. A file of exactly 268435456 bytes (256
    // MiB) passes, one byte more does not.
    if (S_ISREG(oStat.st_mode) && static_cast<std::uintmax_t>(oStat.st_size) > kcbMaximum)
        return {kExitBadInput, "it holds more than the " + std::to_string(kcbMaximum >> 20) +
                                   " MiB the host reads"};
    char ach[65536];
    for (;;)
    {
        // A read may return less than was asked for, so only 0 counts as the end of the file, and
        // n bytes, not the whole buffer, are appended.
        const ssize_t n = ::read(oFd.Get(), ach, sizeof ach);
        if (n == 0)
            break;
        if (n < 0)
        {
            // A signal broke in before any byte was read; nothing is lost by asking again.
            if (errno == EINTR)
                continue;
            const int iError = errno;
            rsBytes.clear();
            return {kExitBadInput, "it cannot be read: " + ErrorText(iError)};
        }
        // The size is counted again because the file may grow while it is read, and some files,
        // such as those under /proc, state a size of 0. Tested before the append, so rsBytes never
        // passes the limit.
        if (rsBytes.size() + static_cast<std::size_t>(n) > kcbMaximum)
        {
            rsBytes.clear();
            return {kExitBadInput, "it holds more than the " + std::to_string(kcbMaximum >> 20) +
                                       " MiB the host reads"};
        }
        rsBytes.append(ach, static_cast<std::size_t>(n));
    }
    return {};
}

int ReadInputFile(const std::string& sCommand, const std::string& sWhat, const std::string& sFile,
                  std::string& rsBytes)
{
    const InputRead o = LoadInputFile(sFile, rsBytes);
    if (o)
        return kExitDone;
    // The class found by the load is passed on as it is, so a missing file stays kExitNotFound and
    // does not become bad input.
    return ReportError(o.iExit, sCommand, Subject(sWhat, sFile) + ": " + o.sReason);
}

int ReadInputFile(const std::string& sCommand, const std::string& sWhat, const std::string& sFile,
                  std::vector<BYTE>& rvb)
{
    std::string s;
    const int iExit = ReadInputFile(sCommand, sWhat, sFile, s);
    // Done on failure too: s is empty then, so whatever rvb held before is dropped.
    rvb.assign(s.begin(), s.end());
    return iExit;
}

std::string DevmodeProblem(const std::vector<BYTE>& vb)
{
    // dmDeviceName (64 bytes), dmSpecVersion, dmDriverVersion, dmSize and
    // dmDriverExtra: the fields that say what the record is and how large.
    constexpr std::size_t kcbHead = 72;
    // 64 bytes of name and four fields of 2 bytes make 72. This test must stay first: the reads
    // below go as far as byte 65 and check no bound of their own.
    if (vb.size() < kcbHead)
        return "it holds " + std::to_string(vb.size()) + " bytes, fewer than the " +
               std::to_string(kcbHead) + " of a DEVMODE's fields up to dmFields";
    WORD wVersion = 0;
    // Copied out byte by byte because the vector's bytes are no DEVMODEW object to point into.
    std::memcpy(&wVersion, vb.data() + offsetof(DEVMODEW, dmSpecVersion), sizeof wVersion);
    if (wVersion != 0x0300 && wVersion != 0x0320 && wVersion != 0x0400 && wVersion != 0x0401)
    {
        char ach[8];
        // "0x" and four digits, as in "0x0500", take 6 characters and the terminating null a
        // seventh; a WORD never needs more than four digits.
        std::snprintf(ach, sizeof ach, "0x%04X", static_cast<unsigned>(wVersion));
        return std::string("it is no DEVMODE: its dmSpecVersion ") + ach +
               " is none of 0x0300, 0x0320, 0x0400 and 0x0401";
    }
    bool fEnded = false;
    // A character is two bytes, and only a pair of zeros ends the name. For "A", stored as 41 00
    // 00 00, the pair at i = 0 is not zero and the pair at i = 1 ends it; the single 00 after 41
    // does not count.
    for (std::size_t i = 0; i < 32 && !fEnded; ++i)
        fEnded = vb[2 * i] == 0 && vb[2 * i + 1] == 0;
    if (!fEnded)
        return "it is no DEVMODE: its dmDeviceName does not end within its 32 characters";
    return std::string();
}

int ReadDevmodeFile(const std::string& sCommand, const std::string& sWhat, const std::string& sFile,
                    std::vector<BYTE>& rvb)
{
    const int iExit = ReadInputFile(sCommand, sWhat, sFile, rvb);
    if (iExit != kExitDone)
        return iExit;
    // rvb keeps its bytes even when they are refused, so a caller must go by the exit class and
    // not by whether rvb is empty.
    const std::string sProblem = DevmodeProblem(rvb);
    if (sProblem.empty())
        return kExitDone;
    return ReportError(kExitBadInput, sCommand, Subject(sWhat, sFile) + ": " + sProblem);
}

int PrepareOutputFolder(const std::string& sCommand, const std::string& sWhat,
                        const std::string& sFolder)
{
    std::error_code oError;
    if (sFolder.empty())
        return ReportError(kExitBadInput, sCommand, sWhat + ": the folder's name is empty");
    // The forms that take an error_code do not throw for a file system error. A path that cannot
    // be examined counts as no directory here and goes on to the creation below, which gives the
    // reason.
    if (!std::filesystem::is_directory(sFolder, oError))
    {
        if (std::filesystem::exists(sFolder, oError))
            return ReportError(kExitBadInput, sCommand,
                               Subject(sWhat, sFolder) + ": it is a file, not a folder");
        // Makes the missing parents as well: for "a/b/c" with only "a" present, both b and c are
        // made.
        std::filesystem::create_directories(sFolder, oError);
        if (oError)
            return ReportError(
                kExitBadInput, sCommand,
                Subject(sWhat, sFolder) + ": the folder cannot be made: " + oError.message());
    }
    // Asked also of a folder that was there already. Making a file in a folder needs the right to
    // search it (X_OK) as well as to write it.
    if (::access(sFolder.c_str(), W_OK | X_OK) != 0)
        return ReportError(
            kExitBadInput, sCommand,
            Subject(sWhat, sFolder) + ": the folder cannot be written: " + ErrorText(errno));
    return kExitDone;
}

int CheckMachineRoot(const std::string& sGiven, const std::string& sRoot)
{
    // Drops trailing spaces because Subject puts its own between the words and the name: "--root "
    // becomes "--root" and is shown as "--root /x", while "QD_MACHINE_ROOT=" keeps its "=" and is
    // shown with no space.
    const std::string sWhat = sGiven.empty() ? std::string("the machine root")
                                             : sGiven.substr(0, sGiven.find_last_not_of(' ') + 1);
    // Comes before the store is looked at, since the store's path lies inside this folder. The
    // command's name is empty because no command has begun.
    if (const int iExit = PrepareOutputFolder("", sWhat, sRoot); iExit != kExitDone)
        return iExit;
    std::string sWhere;
    std::string sVersion;
    const LSTATUS l = platform::SqliteRegistryStore::CheckBeforeUse(
        std::filesystem::path(sRoot) / "registry", sWhere, sVersion);
    // ERROR_BADDB alone stands for a store of another schema version, and sWhere and sVersion go
    // into its message; any other error is worded below as a missing permission.
    if (l == ERROR_BADDB)
        return ReportError(kExitBadInput, "",
                           Subject(sWhat, sRoot) +
                               ": the machine root was made by another version: its store " +
                               PrintableName(sWhere) + " is of schema version \"" +
                               TerminalLine(sVersion) + "\", and this version reads \"" +
                               platform::SqliteRegistryStore::GetSchemaVersion() + "\"",
                           std::to_string(ERROR_BADDB), DescribeWin32(ERROR_BADDB).sName);
    if (l != ERROR_SUCCESS)
        return ReportError(kExitBadInput, "",
                           Subject(sWhat, sRoot) + ": the machine root cannot be written: " +
                               PrintableName(sWhere) + ": no permission to write it",
                           std::to_string(l), DescribeWin32(static_cast<DWORD>(l)).sName);
    return kExitDone;
}

bool StorageWriteFailed()
{
    // Only looks: the flag in StorageOutcome is untouched, so asking here does not use up the one
    // report.
    return platform::GetFirstStorageWriteFailure().dwError != ERROR_SUCCESS;
}

int StorageOutcome(const std::string& sCommand, int iExit)
{
    // A usage error ran nothing; bad input is the class already.
    if (iExit == kExitUsage || iExit == kExitBadInput)
        return iExit;
    const platform::StorageWriteFailure o = platform::GetFirstStorageWriteFailure();
    if (o.dwError == ERROR_SUCCESS)
        return iExit;
    // Said once: a command's own document asks before it is written, and
    // the host again when the command has ended.
    static bool s_fReported = false;
    // Sets the flag and answers its former value in one step. The first call that meets the
    // failure goes on to report it; later ones return the same class in silence, so the status
    // does not depend on which call came first.
    if (std::exchange(s_fReported, true))
        return kExitBadInput;
    const char* pszReason = o.dwError == ERROR_DISK_FULL       ? "no space left on the disk"
                            : o.dwError == ERROR_ACCESS_DENIED ? "no permission to write it"
                                                               : "the disk failed the write";
    return ReportError(kExitBadInput, sCommand,
                       "the machine root could not be written: " + PrintableName(o.sWhere) + ": " +
                           pszReason + " (" + Win32Words(o.dwError) +
                           "); what the command wrote there is not stored",
                       std::to_string(o.dwError), DescribeWin32(o.dwError).sName);
}

int WriteOutputFile(const std::string& sCommand, const std::string& sWhat, const std::string& sFile,
                    const std::vector<BYTE>& vb)
{
    // An existing file is emptied by the open; a new one gets mode 0644 less the process's umask.
    const Descriptor oFd(
        ::open(sFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644));
    if (oFd.Get() < 0)
        return ReportError(kExitBadInput, sCommand,
                           Subject(sWhat, sFile) + ": it cannot be written: " + ErrorText(errno));
    // A write may take only part of the bytes: if 4 of 10 are taken, the next goes on at offset 4
    // with 6 left. An empty vb skips the loop and leaves an empty file.
    for (std::size_t cbDone = 0; cbDone < vb.size();)
    {
        const ssize_t n = ::write(oFd.Get(), vb.data() + cbDone, vb.size() - cbDone);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 sets no errno, and going on could loop for ever, so it ends here
        // and is worded as a full disk.
        if (n <= 0)
            return ReportError(kExitBadInput, sCommand,
                               Subject(sWhat, sFile) +
                                   ": it cannot be written: " + ErrorText(n < 0 ? errno : ENOSPC));
        cbDone += static_cast<std::size_t>(n);
    }
    return kExitDone;
}

std::string XmlDocumentProblem(const std::string& sText, const char* pszRoot)
{
    // The parser takes the length as an int; the cast below relies on this bound.
    if (sText.size() > static_cast<std::size_t>(INT_MAX))
        return "it is too large to be read as XML";
    xmlParserCtxtPtr pContext = xmlNewParserCtxt();
    if (pContext == nullptr)
        return "the XML parser cannot be started";
    // No network, no DTD loading, no entity substitution; the errors are
    // taken from the context, never printed.
    xmlDocPtr pDocument =
        xmlCtxtReadMemory(pContext, sText.data(), static_cast<int>(sText.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    std::string sProblem;
    // A namespace error, such as a prefix that is not declared, clears only nsWellFormed and can
    // still leave a document, so both flags are tested beside the pointer.
    const bool fWellFormed = pContext->wellFormed != 0 && pContext->nsWellFormed != 0;
    if (pDocument == nullptr || !fWellFormed)
    {
        // The error belongs to the context, so its text is copied before the context is freed
        // below.
        const xmlError* poError = xmlCtxtGetLastError(pContext);
        std::string sMessage = poError != nullptr && poError->message != nullptr
                                   ? std::string(poError->message)
                                   : std::string("it is not well-formed XML");
        // The parser ends its messages with a line break, which would otherwise be escaped into
        // the one-line report.
        while (!sMessage.empty() && (sMessage.back() == '\n' || sMessage.back() == ' '))
            sMessage.pop_back();
        sProblem = "line " + std::to_string(poError != nullptr ? poError->line : 0) + ": " +
                   TerminalLine(sMessage);
    }
    else if (pszRoot != nullptr)
    {
        // The name is the local one: a root <p:x> with p declared compares as "x".
        const xmlNode* poRoot = xmlDocGetRootElement(pDocument);
        const std::string sRoot =
            poRoot != nullptr ? reinterpret_cast<const char*>(poRoot->name) : std::string();
        if (sRoot != pszRoot)
            sProblem = "its root element is <" + TerminalLine(sRoot) + ">, not <" + pszRoot + ">";
    }
    // Freeing the context does not free the document, so each is freed by itself, on the failing
    // paths too.
    if (pDocument != nullptr)
        xmlFreeDoc(pDocument);
    xmlFreeParserCtxt(pContext);
    return sProblem;
}

int CheckXmlDocument(const std::string& sCommand, const std::string& sWhat,
                     const std::string& sFile, const std::string& sText, const char* pszRoot)
{
    const std::string sProblem = XmlDocumentProblem(sText, pszRoot);
    if (sProblem.empty())
        return kExitDone;
    return ReportError(kExitBadInput, sCommand, Subject(sWhat, sFile) + ": " + sProblem);
}

std::string Subject(const std::string& sWhat, const std::string& sFile)
{
    if (sWhat.empty())
        return PrintableName(sFile);
    // A label that ends in "=" is joined directly, as in "devmode=FILE"; any other gets one space,
    // as in "--in FILE".
    return sWhat + (sWhat.back() == '=' ? "" : " ") + PrintableName(sFile);
}

std::string PrintableName(const std::string& sFile)
{
    return TerminalLine(sFile);
}

}  // namespace qdhost
