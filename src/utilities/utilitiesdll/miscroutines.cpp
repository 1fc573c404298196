// MiscRoutines: folder copies and deletions, versions, processes, restart.
#include "utilities/utilitiesdll/miscroutines.h"

#include "environment/operatingsystem.h"
#include "platform/files/file.h"
#include "platform/files/filecopy.h"
#include "platform/files/fileoperations.h"
#include "platform/files/linkoperations.h"
#include "platform/files/pendingfileoperations.h"
#include "platform/gdi/gdi.h"
#include "platform/paths/filenamepattern.h"
#include "platform/paths/windowspath.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/messagewindow.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Buffers of the platform's path size hold this many characters and the terminator.
constexpr int s_cchMaxPath = 259;

void RemoveOneTrailingSeparator(CVString& sPath)
{
    const int iLength = sPath.GetLength();
    if (iLength > 0 && (sPath[iLength - 1] == u'\\' || sPath[iLength - 1] == u'/'))
        sPath = sPath.Left(iLength - 1);
}

bool Exists(const CVString& sPath)
{
    DWORD dwAttributes = 0;
    return !sPath.IsEmpty() &&
           platform::GetFileAttributes(sPath.GetView(), dwAttributes) == ERROR_SUCCESS;
}

bool IsFolder(const CVString& sPath)
{
    DWORD dwAttributes = 0;
    return platform::GetFileAttributes(sPath.GetView(), dwAttributes) == ERROR_SUCCESS &&
           (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsLink(const CVString& sPath)
{
    bool fIsLink = false;
    return platform::IsSymbolicLink(sPath.GetView(), fIsLink) == ERROR_SUCCESS && fIsLink;
}

// A part of a version text as the runtime's text-to-int conversion reads it:
// leading white space, an optional sign, digits up to the first other
// character; 0 when there are none; clamped to the 32-bit range.
std::int32_t ReadDecimal(const CVString& sPart)
{
    const std::u16string_view s = sPart.GetView();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r')))
        ++i;
    bool fNegative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        fNegative = s[i++] == u'-';
    std::int64_t iValue = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
    {
        iValue = iValue * 10 + (s[i] - u'0');
        if (iValue > static_cast<std::int64_t>(INT_MAX) + 1)
            iValue = static_cast<std::int64_t>(INT_MAX) + 1;
    }
    if (fNegative)
        iValue = -iValue;
    if (iValue > INT_MAX)
        return INT_MAX;
    if (iValue < INT_MIN)
        return INT_MIN;
    return static_cast<std::int32_t>(iValue);
}

// The comparison of VCopyFile's newer rules: 1 the source is newer (or the
// destination is missing), 2 the destination is newer, 3 the same, 0 unknown.
int CompareSourceWithDestination(const CVString& sSource, const CVString& sDestination)
{
    if (!Exists(sDestination))
        return 1;
    OperatingSystem oSystem;
    std::uint64_t uiSource = 0;
    std::uint64_t uiDestination = 0;
    const bool fSourceVersion = oSystem.GetFileVersion(sSource, uiSource);
    const bool fDestinationVersion = oSystem.GetFileVersion(sDestination, uiDestination);
    if (fSourceVersion)
    {
        if (!fDestinationVersion || uiSource > uiDestination)
            return 1;
        return uiSource < uiDestination ? 2 : 3;
    }
    if (fDestinationVersion)
        return 2;
    std::uint64_t uiSourceTime = 0;
    std::uint64_t uiDestinationTime = 0;
    const bool fSourceTime =
        platform::GetFileLastWriteTime(sSource.GetView(), uiSourceTime) == ERROR_SUCCESS;
    const bool fDestinationTime =
        platform::GetFileLastWriteTime(sDestination.GetView(), uiDestinationTime) == ERROR_SUCCESS;
    if (fSourceTime && fDestinationTime)
    {
        if (uiSourceTime > uiDestinationTime)
            return 1;
        return uiSourceTime < uiDestinationTime ? 2 : 3;
    }
    if (fSourceTime)
        return 1;
    return fDestinationTime ? 2 : 0;
}

bool CopyOneFile(const CVString& sSource, const CVString& sDestination, bool fFailIfExists)
{
    return platform::CopyFile(sSource.GetView(), sDestination.GetView(), fFailIfExists) ==
           ERROR_SUCCESS;
}

// Removes what stands at the destination: a folder with its contents, or a
// file (a link, either way, as a link).
void RemoveDestination(const CVString& sDestination, bool fIsFolder)
{
    // A link is removed before anything could change what it points to.
    if (IsLink(sDestination))
    {
        OperatingSystem::DeleteDirectoryUsingShell(sDestination);
        return;
    }
    platform::SetFileAttributes(sDestination.GetView(), FILE_ATTRIBUTE_NORMAL);
    if (fIsFolder)
        OperatingSystem::DeleteDirectoryUsingShell(sDestination);
    else
        platform::DeleteFile(sDestination.GetView());
}

// Merges the source folder's contents into the destination, created when missing.
void CopyFolderContents(const CVString& sSource, const CVString& sDestination)
{
    if (!Exists(sDestination))
        OperatingSystem::CreateDirectoryW(sDestination);
    OperatingSystem::CopyDirectoryUsingShell(sSource, sDestination);
}

// The file-system folder of a CSIDL number; empty for virtual folders and
// numbers without a folder.
std::u16string SpecialFolder(int iFolderId)
{
    std::u16string sProfile = platform::GetUserProfileDirectory();
    std::u16string sRoaming = platform::GetRoamingAppDataDirectory();
    std::u16string sLocal = platform::GetLocalAppDataDirectory();
    std::u16string sCommon = platform::GetProgramDataDirectory();
    std::u16string sWindows = platform::GetWindowsDirectory();
    const std::u16string sPublic = u"C:\\Users\\Public";
    std::u16string sStartMenu = sRoaming + u"\\Microsoft\\Windows\\Start Menu";
    std::u16string sCommonStartMenu = sCommon + u"\\Microsoft\\Windows\\Start Menu";
    switch (iFolderId)
    {
        case 0x0000:  // desktop
        case 0x0010:  // desktop folder
            return sProfile + u"\\Desktop";
        case 0x0002:  // programs
            return sStartMenu + u"\\Programs";
        case 0x0005:  // documents
            return sProfile + u"\\Documents";
        case 0x0006:  // favourites
            return sProfile + u"\\Favorites";
        case 0x0007:  // start-up
            return sStartMenu + u"\\Programs\\Startup";
        case 0x0008:  // recent
            return sRoaming + u"\\Microsoft\\Windows\\Recent";
        case 0x0009:  // send to
            return sRoaming + u"\\Microsoft\\Windows\\SendTo";
        case 0x000B:  // start menu
            return sStartMenu;
        case 0x000D:  // music
            return sProfile + u"\\Music";
        case 0x000E:  // videos
            return sProfile + u"\\Videos";
        case 0x0013:  // network shortcuts
            return sRoaming + u"\\Microsoft\\Windows\\Network Shortcuts";
        case 0x0014:  // fonts
            return sWindows + u"\\Fonts";
        case 0x0015:  // templates
            return sRoaming + u"\\Microsoft\\Windows\\Templates";
        case 0x0016:  // all users' start menu
            return sCommonStartMenu;
        case 0x0017:  // all users' programs
            return sCommonStartMenu + u"\\Programs";
        case 0x0018:  // all users' start-up
            return sCommonStartMenu + u"\\Programs\\Startup";
        case 0x0019:  // all users' desktop
            return sPublic + u"\\Desktop";
        case 0x001A:  // application data
            return sRoaming;
        case 0x001B:  // printer shortcuts
            return sRoaming + u"\\Microsoft\\Windows\\Printer Shortcuts";
        case 0x001C:  // local application data
            return sLocal;
        case 0x001F:  // all users' favourites
            return sProfile + u"\\Favorites";
        case 0x0020:  // internet cache
            return sLocal + u"\\Microsoft\\Windows\\INetCache";
        case 0x0021:  // cookies
            return sLocal + u"\\Microsoft\\Windows\\INetCookies";
        case 0x0022:  // history
            return sLocal + u"\\Microsoft\\Windows\\History";
        case 0x0023:  // all users' application data
            return sCommon;
        case 0x0024:  // Windows
            return sWindows;
        case 0x0025:  // system
            return platform::GetSystemDirectory();
        case 0x0026:  // program files
            return u"C:\\Program Files";
        case 0x0027:  // pictures
            return sProfile + u"\\Pictures";
        case 0x0028:  // profile
            return sProfile;
        case 0x0029:  // 32-bit system
            return sWindows + u"\\SysWOW64";
        case 0x002A:  // 32-bit program files
            return u"C:\\Program Files (x86)";
        case 0x002B:  // common files
            return u"C:\\Program Files\\Common Files";
        case 0x002C:  // 32-bit common files
            return u"C:\\Program Files (x86)\\Common Files";
        case 0x002D:  // all users' templates
            return sCommon + u"\\Microsoft\\Windows\\Templates";
        case 0x002E:  // all users' documents
            return sPublic + u"\\Documents";
        case 0x002F:  // all users' administrative tools
            return sCommonStartMenu + u"\\Programs\\Administrative Tools";
        case 0x0030:  // administrative tools
            return sStartMenu + u"\\Programs\\Administrative Tools";
        case 0x0035:  // all users' music
            return sPublic + u"\\Music";
        case 0x0036:  // all users' pictures
            return sPublic + u"\\Pictures";
        case 0x0037:  // all users' videos
            return sPublic + u"\\Videos";
        case 0x0038:  // resources
            return sWindows + u"\\Resources";
        case 0x003B:  // CD burning area
            return sLocal + u"\\Microsoft\\Windows\\Burn\\Burn";
        default:  // the virtual folders (printers, control panel, ...) and unknown numbers
            return {};
    }
}

}  // namespace

// ---- files and folders ---------------------------------------------------------------

bool MiscRoutines::DoesThisFileExist(CVString sPath)
{
    if (sPath.GetLength() > s_cchMaxPath)
        sPath = sPath.Left(s_cchMaxPath);
    platform::File oFile;
    return !sPath.IsEmpty() &&
           platform::File::Open(sPath.GetView(), platform::GENERIC_READ, platform::OPEN_EXISTING,
                                oFile) == ERROR_SUCCESS;
}

bool MiscRoutines::DoesThisFileOrFolderExist(const CVString& sPath)
{
    return Exists(sPath);
}

bool MiscRoutines::DeleteDir(CVString sPath, bool fRecurse, bool fScheduleOnFailure,
                             bool fKeepFolder)
{
    RemoveOneTrailingSeparator(sPath);
    if (!DoesThisFileOrFolderExist(sPath))
        return false;
    // Nothing outside the machine root is touched, and no link is followed:
    // a link named as the folder goes as a link.
    if (IsLink(sPath))
    {
        const CVString sParent =
            sPath.Left(sPath.ReverseFind(u'\\') < 0 ? 0 : sPath.ReverseFind(u'\\'));
        if (fKeepFolder || !platform::IsInsideMachineRoot(sParent.GetView()))
            return false;
        return platform::DeleteSymbolicLink(sPath.GetView()) == ERROR_SUCCESS;
    }
    if (!platform::IsInsideMachineRoot(sPath.GetView()))
        return false;

    bool fOk = true;
    std::vector<platform::DirectoryEntry> voEntries;
    if (platform::ListDirectory(sPath.GetView(), voEntries) != ERROR_SUCCESS)
        voEntries.clear();
    for (const platform::DirectoryEntry& oEntry : voEntries)
    {
        if (oEntry.sName == u"." || oEntry.sName == u"..")
            continue;
        const CVString sEntry = CVString::Format(
            u"%s\\%s", sPath.GetString(), CVString(std::u16string_view(oEntry.sName)).GetString());
        const bool fIsFolder = (oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (IsLink(sEntry))
        {
            // A link to a folder counts as a subfolder; either kind goes as a link.
            if (fIsFolder && !fRecurse)
                continue;
            if (platform::DeleteSymbolicLink(sEntry.GetView()) != ERROR_SUCCESS)
                fOk = false;
            continue;
        }
        if (fIsFolder)
        {
            if (fRecurse)
                DeleteDir(sEntry, fRecurse, fScheduleOnFailure, false);
            continue;
        }
        if (platform::SetFileAttributes(sEntry.GetView(), FILE_ATTRIBUTE_NORMAL) != ERROR_SUCCESS ||
            platform::DeleteFile(sEntry.GetView()) != ERROR_SUCCESS)
        {
            fOk = false;
            if (fScheduleOnFailure && DoesThisFileOrFolderExist(sEntry))
                platform::DeleteFileAtRestart(sEntry.GetView());
        }
    }
    if (fKeepFolder)
        return fOk;
    platform::RemoveDirectory(sPath.GetView());
    if (fOk)
    {
        for (int iWait = 0; iWait < 5 && DoesThisFileOrFolderExist(sPath); ++iWait)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !DoesThisFileOrFolderExist(sPath);
}

bool MiscRoutines::VCopyFileDir(CVString sSource, CVString sDestination, const CVString& sPattern,
                                bool fCreateDestination, bool fClearDestinationFirst,
                                OverwriteFilesEnum eMode, bool fUnused)
{
    RemoveOneTrailingSeparator(sSource);
    RemoveOneTrailingSeparator(sDestination);
    if (sSource.Compare(u".") == 0 || sSource.Compare(u"..") == 0)
        return false;
    // The source is listed by its own path; it must be a folder.
    if (!IsFolder(sSource))
        return false;
    if (fClearDestinationFirst)
        DeleteDir(sDestination, false, false, true);
    if (fCreateDestination && !DoesThisFileOrFolderExist(sDestination))
        OperatingSystem::CreateDirectoryW(sDestination);
    if (!DoesThisFileOrFolderExist(sDestination))
        return false;

    std::vector<platform::DirectoryEntry> voEntries;
    if (platform::ListDirectory(sSource.GetView(), voEntries) != ERROR_SUCCESS)
        return true;
    for (const platform::DirectoryEntry& oEntry : voEntries)
    {
        if (oEntry.sName == u"." || oEntry.sName == u".." ||
            !platform::MatchesFileNamePattern(oEntry.sName, sPattern.GetView()))
            continue;
        const CVString sName(std::u16string_view(oEntry.sName));
        const CVString s = sSource + u"\\" + sName;
        const CVString d = sDestination + u"\\" + sName;
        if ((oEntry.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        {
            if (fCreateDestination && !DoesThisFileOrFolderExist(d))
                OperatingSystem::CreateDirectoryW(d);
            VCopyFile(s, d, eMode, fUnused, true);
        }
        else
            VCopyFile(s, d, eMode, fUnused, false);
    }
    return true;
}

bool MiscRoutines::VCopyFile(const CVString& sSource, const CVString& sDestination,
                             OverwriteFilesEnum eMode, bool /*fUnused*/, bool fIsFolder)
{
    if (sSource.IsBlank() || sDestination.IsBlank() || !DoesThisFileOrFolderExist(sSource))
        return false;
    switch (eMode)
    {
        case OverwriteAlways:
            if (DoesThisFileOrFolderExist(sDestination))
                RemoveDestination(sDestination, fIsFolder);
            if (!fIsFolder)
                return CopyOneFile(sSource, sDestination, false);
            CopyFolderContents(sSource, sDestination);
            return false;
        case OverwriteNever:
            return !fIsFolder && CopyOneFile(sSource, sDestination, true);
        case OverwriteIfNewer:
        case OverwriteIfNewerOrSame:
        {
            const int iComparison = CompareSourceWithDestination(sSource, sDestination);
            const bool fCopy =
                iComparison == 1 || (iComparison == 3 && eMode == OverwriteIfNewerOrSame);
            if (!fIsFolder)
            {
                if (!fCopy)
                    return false;
                if (DoesThisFileOrFolderExist(sDestination))
                    RemoveDestination(sDestination, false);
                return CopyOneFile(sSource, sDestination, false);
            }
            if (fCopy && DoesThisFileOrFolderExist(sDestination))
                RemoveDestination(sDestination, true);
            CopyFolderContents(sSource, sDestination);
            return false;
        }
        default:
            return false;
    }
}

bool MiscRoutines::IsFileValidExe(const CVString& sPath)
{
    return platform::GetExecutableType(sPath.GetView()) != 0;
}

bool MiscRoutines::GetCSIDLPath(CVString& sPath, int iFolderId)
{
    // The flag bits of a CSIDL number: "create the folder" is honoured, the
    // others do not change the folder.
    constexpr int s_iFlagMask = 0xFF00;
    constexpr int s_iFlagCreate = 0x8000;
    if (iFolderId < 0)
        return false;
    const std::u16string sFolder = SpecialFolder(iFolderId & ~s_iFlagMask);
    if (sFolder.empty() || sFolder.size() > static_cast<std::size_t>(s_cchMaxPath))
        return false;
    const CVString sFound(std::u16string_view{sFolder});
    if ((iFolderId & s_iFlagCreate) != 0 && !OperatingSystem::CreateDirectoryW(sFound))
        return false;
    sPath = sFound;
    return true;
}

// ---- versions -----------------------------------------------------------------------

bool MiscRoutines::GetULLVersionFromStringVersion(const CVString& sText, std::uint64_t& uiVersion)
{
    uiVersion = 0;
    if (sText.IsBlank())
        return false;
    const std::vector<CVString> vsParts = sText.Tokenize(u'.');
    if (vsParts.size() > 4)
        return false;
    std::uint64_t auiParts[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < vsParts.size(); ++i)
        auiParts[i] =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(ReadDecimal(vsParts[i])));
    uiVersion = ((auiParts[0] * 65536 + auiParts[1]) * 65536 + auiParts[2]) * 65536 + auiParts[3];
    return true;
}

MiscRoutines::VersionEnum MiscRoutines::CompareFileVersionStrings(const CVString& sFirst,
                                                                  const CVString& sSecond)
{
    std::uint64_t uiFirst = 0;
    std::uint64_t uiSecond = 0;
    if (sFirst.IsBlank() || sSecond.IsBlank() || !GetULLVersionFromStringVersion(sFirst, uiFirst) ||
        !GetULLVersionFromStringVersion(sSecond, uiSecond))
        return VersionInvalid;
    if (uiFirst > uiSecond)
        return FirstIsNewer;
    return uiFirst < uiSecond ? SecondIsNewer : VersionsEqual;
}

// ---- processes ------------------------------------------------------------------------

namespace
{

// The first process of that executable name (lowest id); with `fOwnOnly`
// only among the calling user's processes.
bool FindProcess(const CVString& sName, DWORD& dwProcessId, bool fOwnOnly)
{
    std::vector<platform::ProcessEntry> voProcesses;
    if (sName.IsEmpty() || platform::ListProcesses(voProcesses) != ERROR_SUCCESS)
        return false;
    for (const platform::ProcessEntry& oProcess : voProcesses)
    {
        if ((fOwnOnly && !oProcess.fOfCallingUser) ||
            CVString(std::u16string_view(oProcess.sExeFile)).CompareNoCase(sName.GetString()) != 0)
            continue;
        dwProcessId = oProcess.dwProcessId;
        return true;
    }
    return false;
}

}  // namespace

bool MiscRoutines::VlkFindProcess(const CVString& sName, unsigned long* pulProcessId)
{
    DWORD dwProcessId = 0;
    if (!FindProcess(sName, dwProcessId, false))
        return false;
    if (pulProcessId != nullptr)
        *pulProcessId = dwProcessId;
    return true;
}

int MiscRoutines::KillOnePass(const CVString& sName, DWORD dwProcessId, unsigned long ulTimeout,
                              bool fImmediately, int iResult)
{
    SetTokenPrivs(u"SeDebugPrivilege");
    HANDLE hProcess =
        platform::OpenProcess(platform::PROCESS_TERMINATE | platform::SYNCHRONIZE, dwProcessId);
    if (hProcess == nullptr)
        return iResult;
    // The handle pins the process: make sure it is still the named program.
    std::u16string sExeFile;
    if (!platform::GetProcessExeFile(hProcess, sExeFile) ||
        CVString(std::u16string_view(sExeFile)).CompareNoCase(sName.GetString()) != 0)
    {
        platform::CloseProcessHandle(hProcess);
        return iResult;
    }
    if (fImmediately)
        iResult = platform::TerminateProcess(hProcess, 0) ? 2 : 0;
    else
    {
        // Windows of the process get WM_CLOSE; the process itself the close request.
        platform::EnumWindows(&MiscRoutines::TerminateAppEnum, static_cast<LPARAM>(dwProcessId));
        platform::RequestProcessClose(hProcess);
        if (platform::WaitForProcess(hProcess, static_cast<DWORD>(ulTimeout)) == WAIT_OBJECT_0)
            iResult = 1;
        else
            iResult = platform::TerminateProcess(hProcess, 0) ? 2 : 0;
    }
    platform::CloseProcessHandle(hProcess);
    return iResult;
}

int MiscRoutines::VlkKillProcess(const CVString& sName, unsigned long ulTimeout, bool fImmediately,
                                 bool fAllInstances)
{
    int iResult = 0;
    DWORD dwProcessId = 0;
    if (!FindProcess(sName, dwProcessId, true))
        return 0;
    for (int iPass = 1;; ++iPass)
    {
        iResult = KillOnePass(sName, dwProcessId, ulTimeout, fImmediately, iResult);
        if (!fAllInstances || iPass >= s_iMaxKillPasses || !FindProcess(sName, dwProcessId, true))
            break;
    }
    return iResult;
}

BOOL MiscRoutines::TerminateAppEnum(HWND hWindow, LPARAM lParam)
{
    DWORD dwProcessId = 0;
    platform::GetWindowThreadProcessId(hWindow, &dwProcessId);
    if (dwProcessId == static_cast<DWORD>(lParam))
        platform::PostMessage(hWindow, WM_CLOSE, 0, 0);
    return TRUE;
}

void MiscRoutines::SetTokenPrivs(const CVString& sPrivilege)
{
    platform::EnablePrivilege(sPrivilege.GetView());
}

bool MiscRoutines::LaunchBinary(CVString sApplication, CVString sCommandLine, WaitTypeEnum eWait,
                                HANDLE* phProcess, platform::STARTUPINFOW* poStartup)
{
    // The texts go into writable buffers of the platform's path size.
    if (sApplication.GetLength() > s_cchMaxPath)
        sApplication = sApplication.Left(s_cchMaxPath);
    if (sCommandLine.GetLength() > s_cchMaxPath)
        sCommandLine = sCommandLine.Left(s_cchMaxPath);
    platform::STARTUPINFOW oEmpty{};
    oEmpty.cb = sizeof(platform::STARTUPINFOW);
    platform::PROCESS_INFORMATION oInformation{};
    if (!platform::CreateProcess(sApplication.IsBlank() ? nullptr : sApplication.GetString(),
                                 sCommandLine.IsBlank() ? nullptr : sCommandLine.GetString(), true,
                                 0, poStartup != nullptr ? poStartup : &oEmpty, oInformation))
        return false;
    if (eWait == WaitUntilInputIdle)
        platform::WaitForInputIdle(oInformation.hProcess, INFINITE);
    else if (eWait == WaitUntilMainThreadEnds)
        platform::WaitForProcess(oInformation.hThread, INFINITE);
    platform::CloseProcessHandle(oInformation.hThread);
    if (phProcess != nullptr)
        *phProcess = oInformation.hProcess;
    else
        platform::CloseProcessHandle(oInformation.hProcess);
    return true;
}

void MiscRoutines::VlkRebootDlg(CVString sMessage, CVString sCaption)
{
    SetTokenPrivs(u"SeShutdownPrivilege");
    if (sMessage.IsEmpty())
        sMessage = TextResourceLoader::LoadStringW(s_uiRestartMessageId);
    if (sCaption.IsEmpty())
        sCaption = TextResourceLoader::LoadStringW(s_uiRestartCaptionId);
    UINT uiFlags = MB_YESNO;
    if (TextResourceLoader::IsRightToLeftLanguage())
        uiFlags |= MB_RTLREADING;
    if (platform::IPresenter::Default().ShowMessageBox(nullptr, sMessage.GetView(),
                                                       sCaption.GetView(), uiFlags) == IDYES)
        platform::ExitWindowsEx(platform::EWX_REBOOT, 0);
}

bool MiscRoutines::FormatStringToFitControlSize(HWND hOwner, HWND hControl, CVString& sText,
                                                CVString& sTipText, bool fSetControlText,
                                                bool fFillToolInfo, TOOLINFOW* poToolInfo,
                                                bool fStripMnemonics)
{
    // The text in a buffer with room for the ellipsis, fitted into the
    // control's rectangle in the control's context.
    const int cchText = sText.GetLength();
    std::vector<WCHAR> vszFitted(static_cast<std::size_t>(cchText) + 5, u'\0');
    std::copy(sText.GetString(), sText.GetString() + cchText, vszFitted.begin());
    RECT oRect{};
    platform::GetWindowRect(hControl, &oRect);
    oRect = RECT{0, 0, oRect.right - oRect.left, oRect.bottom - oRect.top};
    HDC hdc = platform::GetDC(hControl);
    platform::DrawTextW(hdc, vszFitted.data(), cchText, &oRect,
                        platform::DT_SINGLELINE | platform::DT_END_ELLIPSIS |
                            platform::DT_MODIFYSTRING | platform::DT_CALCRECT);
    platform::ReleaseDC(hControl, hdc);
    const CVString sFitted(std::u16string_view(vszFitted.data()));
    if (sFitted == sText)
    {
        if (fSetControlText)
            platform::SetWindowText(hControl, sText.GetView());
        return false;
    }
    if (fSetControlText)
        platform::SetWindowText(hControl, sFitted.GetView());
    if (fFillToolInfo && poToolInfo != nullptr)
    {
        if (fStripMnemonics)
        {
            CVString sStripped;
            for (int i = 0; i < sText.GetLength(); ++i)
            {
                if (sText[i] == u'&')
                {
                    if (i + 1 < sText.GetLength() && sText[i + 1] == u'&')
                        sStripped += u"&";
                    else
                        continue;
                    ++i;
                    continue;
                }
                sStripped += CVString(std::u16string_view(&sText.GetString()[i], 1));
            }
            sText = sStripped;
        }
        sTipText = sText;
        *poToolInfo = TOOLINFOW{};
        poToolInfo->cbSize = TTTOOLINFOW_V2_SIZE;
        poToolInfo->uFlags = TTF_IDISHWND | TTF_CENTERTIP | TTF_SUBCLASS;
        poToolInfo->hwnd = hOwner;
        poToolInfo->uId = reinterpret_cast<UINT_PTR>(hControl);
        poToolInfo->lpszText = const_cast<WCHAR*>(sTipText.GetString());
    }
    sText = sFitted;
    return true;
}
