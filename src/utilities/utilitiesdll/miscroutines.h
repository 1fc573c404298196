// MiscRoutines: the file-system and process chores that are not tied to one
// feature: copying folders and files under an overwrite rule, deleting folder
// contents, existence tests, comparing dotted version texts, starting,
// finding and stopping processes, asking for a restart, special-folder paths.
#pragma once

#include "platform/exports.h"
#include "platform/process/process.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// A stateless helper: callers create one on the stack and call its members.
/// Paths are Windows-form texts. Nothing here throws; failures are answered
/// (false, 0, `VersionInvalid`) and the platform's last error says why.
///
/// Deletions never follow a symbolic link (a link is removed as a link) and
/// never touch anything whose real place lies outside the machine root.
class QDSUPPORT_API MiscRoutines
{
public:
    /// When a copy replaces what is at the destination.
    enum OverwriteFilesEnum
    {
        OverwriteAlways = 0,
        OverwriteNever = 1,
        OverwriteIfNewer = 2,  ///< by file version, else by last-write time
        OverwriteIfNewerOrSame = 3,
    };

    /// What LaunchBinary waits for; any other value: no wait.
    enum WaitTypeEnum
    {
        WaitNone = 0,
        WaitUntilInputIdle = 1,
        WaitUntilMainThreadEnds = 2,
    };

    /// The answer of CompareFileVersionStrings.
    enum VersionEnum
    {
        VersionInvalid = 0,
        FirstIsNewer = 1,
        SecondIsNewer = 2,
        VersionsEqual = 3,
    };

    /// How many times VlkKillProcess with `allInstances` looks for the name.
    static constexpr int s_iMaxKillPasses = 49;
    /// Text ids of the restart question and its caption.
    static constexpr std::uint64_t s_uiRestartMessageId = 2767;
    static constexpr std::uint64_t s_uiRestartCaptionId = 163;

    MiscRoutines() = default;
    ~MiscRoutines() = default;
    MiscRoutines(const MiscRoutines&) = default;
    MiscRoutines& operator=(const MiscRoutines&) = default;

    // ---- files and folders ---------------------------------------------------

    /// True when the path (its first 259 characters) opens as an existing
    /// file for reading; a folder counts as absent.
    bool DoesThisFileExist(CVString sPath);
    /// True when the attributes of the file or folder can be read.
    bool DoesThisFileOrFolderExist(const CVString& sPath);
    /// Deletes the files of the folder (one trailing "\" or "/" removed),
    /// with `fRecurse` also its subfolders' contents and subfolders. A file
    /// that cannot be deleted makes the answer false and, with
    /// `fScheduleOnFailure`, is listed for deletion at the next restart. With
    /// `fKeepFolder` the folder stays and the answer says whether every file
    /// went; otherwise the folder is removed (waiting up to 500 ms for it to
    /// vanish) and the answer says whether it is gone. False for a path that
    /// does not exist or lies outside the machine root. A path that is itself
    /// a link: the link is removed as a link (false with `fKeepFolder`).
    bool DeleteDir(CVString sPath, bool fRecurse, bool fScheduleOnFailure, bool fKeepFolder);
    /// Copies the entries of folder `sSource` that match `sPattern` into
    /// `sDestination`, each through VCopyFile with `eMode` (their answers
    /// are not used). With `fClearDestinationFirst` the destination's files
    /// (not its subfolders) are deleted first; with `fCreateDestination` a
    /// missing destination and missing subfolders are created. False for a
    /// source "." or "..", a source that is no folder, or a destination that
    /// does not exist; true otherwise, also when nothing matched. The process's
    /// current folder is never changed. The last argument has no effect.
    bool VCopyFileDir(CVString sSource, CVString sDestination, const CVString& sPattern,
                      bool fCreateDestination, bool fClearDestinationFirst,
                      OverwriteFilesEnum eMode, bool fUnused);
    /// Copies a file, or with `fIsFolder` a folder's contents, under the
    /// overwrite rule. A file copy answers whether it was made; a folder copy
    /// answers false (its success is not told). The fourth argument has no
    /// effect.
    bool VCopyFile(const CVString& sSource, const CVString& sDestination, OverwriteFilesEnum eMode,
                   bool fUnused, bool fIsFolder);
    /// Whether the file is a program (platform::GetExecutableType is not 0).
    bool IsFileValidExe(const CVString& sPath);
    /// The file-system path of special folder `iFolderId` (a CSIDL number,
    /// at most 259 characters) into `sPath`; false for a virtual folder or an
    /// unknown number, `sPath` then unchanged. With the flag 0x8000 (create)
    /// a missing folder is created (false when it cannot be); the other flag
    /// bits (0xFF00) are ignored.
    bool GetCSIDLPath(CVString& sPath, int iFolderId);

    // ---- versions ------------------------------------------------------------

    /// Reads "a.b.c.d" (1 to 4 decimal parts, missing ones 0) into the 64-bit
    /// version ((a * 65536 + b) * 65536 + c) * 65536 + d, without masking the
    /// parts. `uiVersion` is 0 first; false for a blank text or more than four
    /// parts.
    bool GetULLVersionFromStringVersion(const CVString& sText, std::uint64_t& uiVersion);
    /// Compares two version texts numerically; `VersionInvalid` when either is
    /// blank or unreadable.
    VersionEnum CompareFileVersionStrings(const CVString& sFirst, const CVString& sSecond);

    // ---- processes -----------------------------------------------------------

    /// The id of the first process (lowest id) whose executable's file name
    /// equals `sName` without regard to case; false when there is none.
    bool VlkFindProcess(const CVString& sName, unsigned long* pulProcessId);
    /// Ends the calling user's process named `sName`: at once with
    /// `fImmediately`, else by asking it to close and, when it has not ended
    /// within `ulTimeout` ms, terminating it. 0 nothing found, or it could not
    /// be opened or ended; 1 it ended when asked; 2 it was terminated. With
    /// `fAllInstances` the search is repeated while the name is found, for at
    /// most s_iMaxKillPasses passes; the answer is the last pass's. Processes
    /// of other users, and a process whose executable is no longer `sName`
    /// when opened, are never touched.
    int VlkKillProcess(const CVString& sName, unsigned long ulTimeout, bool fImmediately,
                       bool fAllInstances);
    /// The per-window step of the close request: posts WM_CLOSE to the window
    /// when it belongs to process `lParam`; always true (go on).
    static BOOL TerminateAppEnum(HWND hWindow, LPARAM lParam);
    /// Enables the named privilege in the process's token; failures are silent.
    void SetTokenPrivs(const CVString& sPrivilege);
    /// Starts a program: a blank application or command line counts as
    /// absent; each is cut to 259 characters. `poStartup` may be null. Waits
    /// as `eWait` says (without limit). When `phProcess` is given it receives
    /// the process handle (the caller closes it with
    /// platform::CloseProcessHandle); otherwise the handle is closed. Answers
    /// whether the process was started.
    bool LaunchBinary(CVString sApplication, CVString sCommandLine, WaitTypeEnum eWait,
                      HANDLE* phProcess, platform::STARTUPINFOW* poStartup);
    /// Asks the user (yes/no box without owner) whether to restart, with texts
    /// 2767 and 163 of the thread's language library for an empty message or
    /// caption, and on yes asks the system for a normal restart.
    void VlkRebootDlg(CVString sMessage, CVString sCaption);

    /// Fits the text into the control's rectangle, measured in the control's
    /// context, cut with "..." at its end when it is too wide. False when it
    /// fits (the control, when setControlText, shows it whole); true when cut:
    /// the control shows the cut text, and with fillToolInfo `tipText` gets
    /// the full text (its mnemonic markers removed first when stripMnemonics:
    /// "&" dropped, "&&" kept as "&") and `poToolInfo` a centred tip of the
    /// control on the owner with that text (`tipText` must outlive the tip);
    /// `text` then holds the cut text.
    bool FormatStringToFitControlSize(HWND hOwner, HWND hControl, CVString& sText,
                                      CVString& sTipText, bool fSetControlText, bool fFillToolInfo,
                                      TOOLINFOW* poToolInfo, bool fStripMnemonics);

private:
    /// One pass of VlkKillProcess on process `dwProcessId`; `iResult` is
    /// answered when the process cannot be opened or is no longer `sName`.
    int KillOnePass(const CVString& sName, DWORD dwProcessId, unsigned long ulTimeout,
                    bool fImmediately, int iResult);
};
