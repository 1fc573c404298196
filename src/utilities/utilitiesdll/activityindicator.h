// A small progress window while a long operation runs: on a thread of its own
// (modeless for the caller) or as a modal dialog on the calling thread. The
// window is a dialog of the platform, which the presenter shows.
#pragma once

#include "platform/exports.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <atomic>
#include <thread>

/// Option bits; stored by callers; never renumber.
inline constexpr DWORD kActivityOptionOwnerSize = 1;   ///< the dialog takes the owner's size
inline constexpr DWORD kActivityOptionSystemMenu = 2;  ///< the dialog has a system menu
inline constexpr DWORD kActivityOptionForeground = 4;  ///< the first tick brings it to the front

/// The result of a dialog ended by `StopActivity`.
inline constexpr INT_PTR kActivityStopped = 8;

/// One progress window at a time. `StartActivity`, `UpdateActivityMessage`,
/// `NextActivity` and `StopActivity` are called from the owner's thread; the
/// threaded dialog lives on the indicator's own thread. Nothing throws except
/// the standard exceptions of starting a thread.
class QDSUPPORT_API CActivityIndicator
{
public:
    CActivityIndicator(HWND hOwner, DWORD dwOptions);
    /// As `StartActivity` at once.
    CActivityIndicator(HWND hOwner, const CVString& sTitle, const CVString& sMessage,
                       UINT uiInterval, int iSteps, DWORD dwOptions);
    virtual ~CActivityIndicator();
    CActivityIndicator(const CActivityIndicator&) = delete;
    CActivityIndicator& operator=(const CActivityIndicator&) = delete;

    /// Closes a window that is shown, then shows a new one on a thread of its
    /// own (templates 175/176 under a right-to-left user interface, else
    /// 173/174; the first pair with a message, the second without).
    void StartActivity(const CVString& sTitle, const CVString& sMessage, UINT uiInterval,
                       int iSteps);
    /// The same as a modal dialog over the owner on the calling thread
    /// (always 173/174); `kActivityStopped` when the indicator was stopped,
    /// IDCANCEL when the dialog was closed otherwise.
    INT_PTR StartModalActivityWindow(const CVString& sTitle, const CVString& sMessage,
                                     UINT uiInterval, int iSteps);
    /// One manual step (a timer message).
    void NextActivity();
    /// Keeps the text and, when it is not empty, shows it.
    void UpdateActivityMessage(const CVString& sMessage);
    /// Closes the window, if one is shown, and waits for its thread.
    void StopActivity();

    HWND GetDialogWindow() const { return m_hDialog.load(); }

    /// The dialog procedure: keeps the object on WM_INITDIALOG and passes
    /// every message to it.
    static INT_PTR WndProc(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam);

private:
    INT_PTR WndProcHandler(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam);
    INT_PTR RunDialog(int iTemplateId, HWND hOwner);
    void Keep(const CVString& sTitle, const CVString& sMessage, UINT uiInterval, int iSteps);
    /// Waits, once per threaded window and a bounded time, until its dialog
    /// is up: the dialog's thread reads the message when it comes up.
    void WaitUntilShown();

    HWND m_hOwner;
    DWORD m_dwOptions;
    CVString m_sTitle;
    CVString m_sMessage;
    UINT m_uiInterval;  ///< 0: no timer
    int m_iSteps;
    int m_iStepCounter;
    std::atomic<HWND> m_hDialog;
    std::thread m_oThread;
    HANDLE m_hReady;  ///< auto-reset: the dialog is ready
    HCURSOR m_hWaitCursor;
    bool m_bInitialized;
    bool m_bShownSeen;  ///< the owner's thread saw the threaded dialog come up
    bool m_bFirstTickDone;
    std::atomic<bool> m_bStopRequested;
};
