// The trace file writer.
#include "utilities/debuggingandexceptions/logger.h"

#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/utctime.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace
{

// Appends trace text to a file below the temporary folder. Opening first closes the previous file,
// then checks the name as text, then the mapped path, and only then opens the file. Events are
// formatted into a banner and go through the same write routine as plain messages, which seeks to
// the end before each write. Closing writes a last banner, so it must happen while the file is
// still open. The loggers share no state except the replaceable time source.
constexpr const char16_t* s_pszHyphens =
    u"---------------------------------------------------------------";  // 63
// Compared with >=, so the longest full path accepted has 259 characters.
constexpr int s_cchMaxPath = 260;

// One source for the whole process, shared by all loggers; null means the system clock.
std::atomic<SYSTEMTIME (*)()> s_pfnLocalTimeSource{nullptr};

// The components of a name relative to the temporary folder, or false for a
// name that could leave it: absolute, with a drive or a stream (':'), empty
// components, "." or "..".
bool SplitRelativeName(const CVString& sName, std::vector<CVString>& vsParts)
{
    // On a false return the vector may still hold the components read before the bad one.
    vsParts.clear();
    CVString sPart;
    // Runs one step past the end, where a made-up separator completes the last component.
    // "sub\inner.txt" gives "sub" and "inner.txt"; without the extra step "inner.txt" would
    // neither be checked nor stored.
    for (int i = 0; i <= sName.GetLength(); ++i)
    {
        const char16_t ch = i < sName.GetLength() ? sName[i] : u'\\';
        if (ch == u':')
            return false;
        if (ch == u'\\' || ch == u'/')
        {
            // An empty component covers a leading separator, a doubled one and a trailing one:
            // "\a", "a\\b" and "a\" all fail here.
            if (sPart.IsEmpty() || sPart.Compare(u".") == 0 || sPart.Compare(u"..") == 0)
                return false;
            vsParts.push_back(sPart);
            sPart.Empty();
            continue;
        }
        sPart += ch;
    }
    return !vsParts.empty();
}

// Whether the real path below the temporary folder reaches through a link:
// every component from the folder down to the file is checked.
bool ReachesThroughLink(const std::filesystem::path& oFolder, const std::filesystem::path& oFile)
{
    std::error_code oError;
    std::filesystem::path oWalk = oFolder;
    // For folder /t and file /t/sub/a.txt this looks at /t/sub, then at /t/sub/a.txt.
    for (const std::filesystem::path& oPart : oFile.lexically_relative(oFolder))
    {
        oWalk /= oPart;
        // symlink_status describes the entry itself; status would follow the link and report its
        // target, so no link would be seen.
        const std::filesystem::file_status oStatus = std::filesystem::symlink_status(oWalk, oError);
        if (std::filesystem::is_symlink(oStatus))
            return true;
    }
    // A missing entry is acceptable, because a trace file that is about to be created does not
    // exist yet.
    return oError && oError != std::errc::no_such_file_or_directory;
}

}  // namespace

Logger::Logger() = default;

Logger::Logger(const CVString& sFileName, const CVString& sEventText, bool fOverwrite)
{
    OpenFile(sFileName, sEventText, fOverwrite);
}

Logger::~Logger()
{
    CloseLogFile();
}

bool Logger::IsLoggingEnabledW(const CVString& sValueName)
{
    if (sValueName.IsEmpty() || sValueName.IsBlank())
        return false;
    try
    {
        RegistryKey oCurrentUser(HKEY_CURRENT_USER, false);
        std::unique_ptr<RegistryKey> poLogging;
        int iError = 0;
        // "Logging" is joined on without a separator, so the base path has to end in one.
        if (!RegistryKey::OpenRegistryKey(poLogging, oCurrentUser,
                                          User::GetUserBasePathFromRegistry(true) + u"Logging",
                                          platform::KEY_READ, iError))
            return false;
        // The second argument is the result when the value does not exist, so tracing stays off
        // unless it is switched on.
        return poLogging->GetBooleanValue(sValueName, false);
    }
    catch (const ExceptionRegistryRequest&)
    {
        return false;
    }
}

void Logger::OpenFile(const CVString& sFileName, const CVString& sEventText, bool fOverwrite)
{
    // Comes before the checks on the new name, so even a refused name ends the previous trace.
    CloseLogFile();
    if (sFileName.IsEmpty() || sFileName.IsBlank())
        return;
    std::vector<CVString> vsParts;
    if (!SplitRelativeName(sFileName, vsParts))
        return;
    const std::u16string sFolder = platform::GetTempPath();
    const CVString sPath = CVString(std::u16string_view(sFolder)) + sFileName;
    if (sPath.GetLength() >= s_cchMaxPath)
        return;

    // Only inside the user's own temporary folder, and never through a link:
    // a link planted under the folder could point the writes anywhere.
    std::filesystem::path oRealFolder;
    std::filesystem::path oRealFile;
    // The folder and the full path are mapped separately, so the containment test below works on
    // the real paths and not on the Windows spelling.
    if (platform::MapWindowsPath(sFolder, oRealFolder) != ERROR_SUCCESS ||
        platform::MapWindowsPath(sPath.GetView(), oRealFile) != ERROR_SUCCESS)
        return;
    std::error_code oError;
    // Creates the temporary folder itself; a subfolder named in sFileName is not created by this
    // call.
    std::filesystem::create_directories(oRealFolder, oError);
    const std::filesystem::path oRelative = oRealFile.lexically_relative(oRealFolder);
    // An empty result means the two paths have no relative form; a leading ".." means the file
    // lies outside the folder.
    if (oRelative.empty() || *oRelative.begin() == "..")
        return;
    if (ReachesThroughLink(oRealFolder, oRealFile))
        return;

    // The open itself refuses a link at every step, so a link swapped in
    // after the check above cannot redirect it either.
    platform::File oFile;
    // CREATE_ALWAYS empties an existing file, while OPEN_ALWAYS keeps its data; both create a
    // missing one. Opening into a local object leaves m_oFile closed on failure.
    if (platform::File::OpenNoFollow(sPath.GetView(), platform::GENERIC_WRITE,
                                     fOverwrite ? platform::CREATE_ALWAYS : platform::OPEN_ALWAYS,
                                     oFile) != ERROR_SUCCESS)
        return;
    m_oFile = std::move(oFile);

    std::uint64_t cbSize = 0;
    // Size 0 means the file is new or was just emptied, so the event banner only separates this
    // trace from earlier content.
    if (m_oFile.GetSize(cbSize) == ERROR_SUCCESS && cbSize > 0)
        LogNewEvent(sEventText);
}

CVString Logger::FormatEventBanner(const CVString& sEventText, const SYSTEMTIME& stLocal)
{
    CVString sBanner(s_pszHyphens);
    sBanner += u"\r\n";
    // The month is padded with a blank, day, hour and minute with a zero, and the year not at all:
    // 5 March 2026, 9:07 becomes " 3/05/2026  09:07".
    sBanner += CVString::Format(u"%s logged at %2d/%02d/%d  %02d:%02d\r\n", sEventText.GetString(),
                                static_cast<int>(stLocal.wMonth), static_cast<int>(stLocal.wDay),
                                static_cast<int>(stLocal.wYear), static_cast<int>(stLocal.wHour),
                                static_cast<int>(stLocal.wMinute));
    sBanner += s_pszHyphens;
    sBanner += u"\r\n\r\n";
    return sBanner;
}

void Logger::SetLocalTimeSourceForTesting(SYSTEMTIME (*pfnLocalTime)())
{
    s_pfnLocalTimeSource.store(pfnLocalTime);
}

SYSTEMTIME Logger::GetLocalTimeNow()
{
    if (SYSTEMTIME(*pfnSource)() = s_pfnLocalTimeSource.load())
        return pfnSource();
    // The current time as UTC, converted with the current time zone.
    const auto oNow = std::chrono::system_clock::now();
    const time64 tNow =
        std::chrono::duration_cast<std::chrono::seconds>(oNow.time_since_epoch()).count();
    std::tm tmLocal{};
    SYSTEMTIME stLocal{};
    // On failure the zeroed structure is returned, and a banner made from it shows " 0/00/0
    // 00:00".
    if (!UtcTime::ThreadSafe_localtime(tNow, tmLocal))
        return stLocal;
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 become 2026 and 3.
    stLocal.wYear = static_cast<WORD>(tmLocal.tm_year + 1900);
    stLocal.wMonth = static_cast<WORD>(tmLocal.tm_mon + 1);
    stLocal.wDayOfWeek = static_cast<WORD>(tmLocal.tm_wday);
    stLocal.wDay = static_cast<WORD>(tmLocal.tm_mday);
    stLocal.wHour = static_cast<WORD>(tmLocal.tm_hour);
    stLocal.wMinute = static_cast<WORD>(tmLocal.tm_min);
    stLocal.wSecond = static_cast<WORD>(tmLocal.tm_sec);
    return stLocal;
}

void Logger::LogNewEvent(const CVString& sEventText)
{
    if (!m_oFile.IsOpen() || sEventText.IsEmpty() || sEventText.IsBlank())
        return;
    LogMessage(FormatEventBanner(sEventText, GetLocalTimeNow()));
}

void Logger::LogMessage(const CVString& sText)
{
    // NewLine relies on IsBlank not counting CR LF as blank; otherwise its text would be dropped
    // here.
    if (!m_oFile.IsOpen() || sText.IsEmpty() || sText.IsBlank())
        return;
    // To the current end, so that what others appended meanwhile is kept.
    m_oFile.Flush();
    if (m_oFile.Seek(0, platform::FILE_END, nullptr) != ERROR_SUCCESS)
        return;
    ByteBuffer oBytes;
    oBytes.appendAscii(sText);
    // The index is valid because empty text has already returned. A banner ends in a line feed and
    // so gets no extra line end.
    if (sText[sText.GetLength() - 1] != u'\n')
    {
        oBytes.appendByte('\r');
        oBytes.appendByte('\n');
    }
    DWORD cbWritten = 0;
    // Text and line end go out in a single call. The result is not examined, as write failures are
    // silent by contract.
    m_oFile.Write(oBytes.data(), static_cast<DWORD>(oBytes.size()), cbWritten);
}

void Logger::NewLine()
{
    LogMessage(u"\r\n");
}

void Logger::CloseLogFile()
{
    // Makes repeated closing harmless: after an explicit close the destructor writes no second
    // closing banner.
    if (!m_oFile.IsOpen())
        return;
    // Has to precede Close, since LogMessage discards text once the file is not open.
    LogNewEvent(u"Closing file...");
    m_oFile.Flush();
    m_oFile.Close();
}
