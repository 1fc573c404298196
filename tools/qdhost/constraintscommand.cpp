// The developer's command "constraints check FILE": both constraint-file
// readers read the file, and the host prints the canonical line of each
// definition, the first line where the readers differ, or why they refused
// the file.
#include "constraintengine/iconditionvalsethandlers.h"
#include "constraintengine/xmlconstraintdump.h"
#include "constraintengine/xmlconstraintformat.h"
#include "constraintengine/xmlconstraintparser.h"
#include "constraintengine/xmlliteconstraintparser.h"
#include "platform/core/text.h"
#include "platform/paths/windowspath.h"
#include "qdhost/inputfile.h"
#include "qdhost/json.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qdhost
{
namespace
{

/// Both readers read the file and made the same definitions.
constexpr int kExitConstraintsAgree = kExitSuccess;
/// The readers made different definitions, or only one read the file: the
/// file is not one that both read as one.
constexpr int kExitConstraintsDiffer = kExitBadInput;
/// Neither reader read the file.
constexpr int kExitConstraintsError = kExitBadInput;

/// The name of the copies below the machine root's temporary folder.
constexpr const char16_t* kCopyPrefix = u"qdhost-constraints-";

/// Takes the registrations of media and tray conditions without computing
/// their value sets: the check shows what the file says, not what the
/// printer offers.
class InertConditionHandlers final : public IMediaSizeRangeConditionHandler,
                                     public IMediaSizeTypeConditionHandler,
                                     public ITrayMediaTypeHandler
{
public:
    void RegisterMediaSizeRangeCondition(MediaSizeRangeCondition&) override {}
    void RegisterMediaSizeTypeCondition(MediaSizeTypeCondition&) override {}
    void RegisterTrayTypeCondition(TrayTypeCondition&) override {}
};

/// The lines of one reader, or none when it refused the file.
struct ReaderResult
{
    bool fRead = false;
    std::vector<std::string> vsLines;
};

void PrintDifference(const ReaderResult& oDocument, const ReaderResult& oStreaming, bool fJson,
                     const std::string& sFile)
{
    const std::size_t uCount = std::max(oDocument.vsLines.size(), oStreaming.vsLines.size());
    for (std::size_t u = 0; u < uCount; ++u)
    {
        const std::string sDocument =
            u < oDocument.vsLines.size() ? oDocument.vsLines[u] : std::string("(none)");
        const std::string sStreaming =
            u < oStreaming.vsLines.size() ? oStreaming.vsLines[u] : std::string("(none)");
        if (sDocument == sStreaming)
            continue;
        if (fJson)
        {
            JsonWriter oJson;
            oJson.BeginObject()
                .Member("command", "constraints check")
                .Member("file", sFile)
                .Member("agree", false)
                .Key("difference")
                .BeginObject()
                .Member("definition", static_cast<long long>(u) + 1)
                .Member("document", sDocument)
                .Member("streaming", sStreaming)
                .EndObject()
                .EndObject();
            std::printf("%s\n", oJson.Text().c_str());
        }
        else
            std::printf("first difference, definition %zu:\n  document:  %s\n  streaming: %s\n",
                        u + 1, sDocument.c_str(), sStreaming.c_str());
        return;
    }
}

}  // namespace

ConstraintFileCopy::~ConstraintFileCopy()
{
    const std::u16string sCopies = platform::GetTempPath() + kCopyPrefix;
    std::filesystem::path oCopy;
    if (m_sWindowsPath.rfind(sCopies, 0) != 0 ||
        platform::MapWindowsPath(m_sWindowsPath, oCopy) != ERROR_SUCCESS)
        return;
    std::error_code oError;
    std::filesystem::remove(oCopy, oError);
}

ReaderLinesNamingFile::ReaderLinesNamingFile(std::u16string sWindowsPath, std::string sUserFile)
    : m_poKept(std::clog.rdbuf(m_oLines.rdbuf())),
      m_sWindowsPath(std::move(sWindowsPath)),
      m_sUserFile(std::move(sUserFile))
{
}

ReaderLinesNamingFile::~ReaderLinesNamingFile()
{
    std::clog.rdbuf(m_poKept);
    std::string sText = m_oLines.str();
    // The readers name what they read: the copy by its path, the bytes as
    // "buffer"; the user gave a file of their own.
    const std::string sUser = PrintableName(m_sUserFile);
    const auto fnReplace = [&](const std::string& sFrom, const std::string& sTo)
    {
        for (std::size_t u = sFrom.empty() ? std::string::npos : sText.find(sFrom);
             u != std::string::npos; u = sText.find(sFrom, u + sTo.size()))
            sText.replace(u, sFrom.size(), sTo);
    };
    fnReplace(platform::Utf16ToUtf8(m_sWindowsPath), sUser);
    fnReplace("constraint file buffer:", "constraint file " + sUser + ":");
    std::clog << sText;
}

namespace
{

/// Removes the copies that runs which no longer run left behind (a run
/// ended before it could remove its own).
void RemoveLeftCopies()
{
    std::filesystem::path oFolder;
    if (platform::MapWindowsPath(platform::GetTempPath(), oFolder) != ERROR_SUCCESS)
        return;
    const std::string sPrefix = platform::Utf16ToUtf8(kCopyPrefix);
    std::error_code oError;
    for (std::filesystem::directory_iterator it(oFolder, oError), itEnd; !oError && it != itEnd;
         it.increment(oError))
    {
        const std::string sName = it->path().filename().string();
        if (sName.rfind(sPrefix, 0) != 0 || sName.size() <= sPrefix.size() + 4 ||
            sName.compare(sName.size() - 4, 4, ".xml") != 0)
            continue;
        const std::optional<long long> ollPid = ReadWholeNumber(
            std::string_view(sName).substr(sPrefix.size(), sName.size() - sPrefix.size() - 4), 1,
            0x7FFFFFFF);
        if (ollPid && ::kill(static_cast<pid_t>(*ollPid), 0) != 0 && errno == ESRCH)
        {
            std::error_code oRemoveError;
            std::filesystem::remove(it->path(), oRemoveError);
        }
    }
}

}  // namespace

std::u16string WindowsPathForConstraintFile(const std::string& sFile)
{
    RemoveLeftCopies();
    std::error_code oError;
    const std::filesystem::path oReal = std::filesystem::absolute(sFile, oError);
    std::u16string sPath = oError ? std::u16string() : platform::ToWindowsPath(oReal);
    if (!sPath.empty())
        return sPath;
    // Outside the machine root: a copy in its temporary folder.
    sPath = platform::GetTempPath() + kCopyPrefix +
            platform::Utf8ToUtf16(std::to_string(::getpid())) + u".xml";
    std::filesystem::path oCopy;
    if (platform::MapWindowsPath(sPath, oCopy) != ERROR_SUCCESS)
        return std::u16string();
    std::filesystem::create_directories(oCopy.parent_path(), oError);
    std::filesystem::copy_file(sFile, oCopy, std::filesystem::copy_options::overwrite_existing,
                               oError);
    return oError ? std::u16string() : sPath;
}

/// "qdhost constraints check FILE".
std::string ConstraintFileProblem(const std::string& sText)
{
    // An empty file and one that does not begin as XML are said as such,
    // not as what a reader makes of them.
    const std::size_t uFirst = sText.find_first_not_of(" \t\r\n");
    if (uFirst == std::string::npos)
        return "the file is empty";
    // A byte-order mark, or a NUL among the first bytes (UTF-16 or UTF-32
    // without a mark), is text the readers decode themselves.
    const bool fMarkOrWide = sText.rfind("\xEF\xBB\xBF", 0) == 0 ||
                             sText.rfind("\xFF\xFE", 0) == 0 || sText.rfind("\xFE\xFF", 0) == 0 ||
                             sText.substr(0, 4).find('\0') != std::string::npos;
    if (sText[uFirst] != '<' && !fMarkOrWide)
        return "it is no XML document (it does not begin with '<')";
    return std::string();
}

int CommandConstraints(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() > 2 && vsArguments[0] == "check")
        return RefuseOperand(vsArguments[2]);
    if (vsArguments.size() != 2 || vsArguments[0] != "check")
        return ReportUsageError("constraints", "expected constraints check FILE");
    const std::string& sFile = vsArguments[1];
    std::string sText;
    if (const int iExit = ReadInputFile("constraints", "check", sFile, sText); iExit != kExitDone)
        return iExit;
    const ByteBuffer oBytes(sText.begin(), sText.end());
    if (const std::string sProblem = ConstraintFileProblem(sText); !sProblem.empty())
        return ReportError(kExitBadInput, "constraints",
                           "check " + PrintableName(sFile) + ": " + sProblem);
    const std::u16string sWindowsPath = WindowsPathForConstraintFile(sFile);
    const ConstraintFileCopy oCopy(sWindowsPath);

    InertConditionHandlers oHandlers;
    const XmlConstraintServices oServices{nullptr, &oHandlers, &oHandlers, &oHandlers};
    const auto Lines = [](const XmlConstraintImport& oImport)
    {
        std::vector<std::string> vsLines;
        for (const XmlConstraintImport::Entry& oEntry : oImport.GetEntries())
            vsLines.push_back(
                xmlconstraintdump::GetCanonicalLine(*oEntry.poDefinition, oEntry.fRemoval));
        return vsLines;
    };
    const auto Read = [&](bool fStreaming)
    {
        ReaderResult oResult;
        if (fStreaming)
        {
            XmlLiteConstraintParser oParser(oServices);
            oResult.fRead =
                !sWindowsPath.empty() && oParser.Open(CVString(sWindowsPath)) && oParser.Read();
            oResult.vsLines = Lines(oParser.GetImport());
        }
        else
        {
            XmlConstraintParser oParser(oServices);
            oResult.fRead = oParser.Read(oBytes);
            oResult.vsLines = Lines(oParser.GetImport());
        }
        return oResult;
    };
    ReaderResult oDocument;
    ReaderResult oStreaming;
    {
        const ReaderLinesNamingFile oLines(sWindowsPath, sFile);
        oDocument = Read(false);
        oStreaming = Read(true);
    }
    if (!oDocument.fRead && !oStreaming.fRead)
    {
        return ReportError(kExitConstraintsError, "constraints",
                           "check " + sFile + ": neither reader reads the whole file");
    }
    if (oDocument.fRead != oStreaming.fRead)
    {
        return ReportError(kExitConstraintsDiffer, "constraints",
                           "check " + sFile + ": only the " +
                               (oDocument.fRead ? "document" : "streaming") +
                               " reader reads the file");
    }
    if (oDocument.vsLines != oStreaming.vsLines)
    {
        PrintDifference(oDocument, oStreaming, oOptions.fJson, sFile);
        return ReportError(kExitConstraintsDiffer, "constraints",
                           "check " + sFile + ": the two readers read the file apart");
    }
    if (oOptions.fJson)
    {
        JsonWriter oJson;
        oJson.BeginObject()
            .Member("command", "constraints check")
            .Member("file", sFile)
            .Member("agree", true)
            .Key("definitions")
            .BeginArray();
        for (const std::string& sLine : oDocument.vsLines)
            oJson.String(sLine);
        oJson.EndArray().EndObject();
        std::printf("%s\n", oJson.Text().c_str());
        return kExitConstraintsAgree;
    }
    for (const std::string& sLine : oDocument.vsLines)
        std::printf("%s\n", sLine.c_str());
    return kExitConstraintsAgree;
}

}  // namespace qdhost
