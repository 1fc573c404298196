// The progress window and its dialog procedure.
#include "utilities/utilitiesdll/activityindicator.h"

#include "platform/events/namedevent.h"
#include "platform/modules/moduleloader.h"
#include "platform/modules/ownmodule.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/uilanguage.h"
#include "platform/windows/windowservices.h"

#include <chrono>

namespace
{

// Runs a progress dialog on a thread of its own or on the calling thread, and lets the owner step,
// relabel and end it by messages. A start stores the texts and counts in the object, then runs the
// dialog, whose procedure finds the object through the window's user data and works on the same
// members. The window handle and the stop request are atomic, as both threads use them; the
// message text is not, so a change to it first waits for the ready event. A stop sends WM_CLOSE
// with a marker that becomes the dialog's result, then joins the thread if there is one.
constexpr int s_iProgressControl = 1228;
constexpr int s_iMessageControl = 1229;
constexpr UINT_PTR s_uiTimerId = 7;
// Lies in the range Windows leaves to applications (WM_APP, 0x8000 to 0xBFFF), so it meets no
// system message.
constexpr UINT s_uiBringToFront = 0x8314;

// The dialog templates of the support library (dialog units).
constexpr platform::DialogControl s_aWithMessage[] = {
    {s_iProgressControl, u"msctls_progress32", u"", RECT{10, 31, 192, 45}},
    {s_iMessageControl, u"Static", u"_Activity Message", RECT{10, 8, 192, 25}},
};
// The bar keeps its height of 14 units but sits 22 higher, where the message would be. A window
// started without a message has no control to show a later one.
constexpr platform::DialogControl s_aWithoutMessage[] = {
    {s_iProgressControl, u"msctls_progress32", u"", RECT{10, 9, 192, 23}},
};
// The right-to-left forms (175, 176): mirrored, the message read and aligned
// from the right.
constexpr platform::DialogControl s_aWithMessageRightToLeft[] = {
    {s_iProgressControl, u"msctls_progress32", u"", RECT{10, 31, 192, 45}},
    {s_iMessageControl, u"Static", u"_Activity Message", RECT{10, 8, 192, 25}, SS_RIGHT},
};

// 173 and 175 have a message, 175 and 176 run right to left; any other number gets the
// left-to-right form without a message. That form uses one array for both directions, since only
// the extended style differs.
platform::DialogTemplate TemplateOf(int iId)
{
    const bool bMessage = iId == 173 || iId == 175;
    const bool bRightToLeft = iId == 175 || iId == 176;
    const platform::DialogControl* paControls =
        !bMessage ? s_aWithoutMessage : (bRightToLeft ? s_aWithMessageRightToLeft : s_aWithMessage);
    // The control count must match the array chosen above: 2 with the message, 1 without.
    return platform::DialogTemplate{iId,
                                    202,
                                    bMessage ? 52 : 31,
                                    u"_Activity Title",
                                    paControls,
                                    bMessage ? 2 : 1,
                                    bRightToLeft ? (WS_EX_LAYOUTRTL | WS_EX_RTLREADING) : 0};
}

/// Sizes the dialog (option: as its owner, or the desktop) and centres it on
/// the owner along each axis where it is smaller, else puts it at the owner's
/// left or top edge.
void PlaceOnOwner(HWND hDialog, HWND hOwner, bool bOwnerSize)
{
    // The desktop stands in when there is no owner or its window is gone.
    RECT oOwner{0, 0, platform::GetSystemMetrics(platform::SM_CXSCREEN),
                platform::GetSystemMetrics(platform::SM_CYSCREEN)};
    if (hOwner != nullptr && platform::IsWindow(hOwner))
        platform::GetWindowRect(hOwner, &oOwner);
    RECT oDialog{};
    platform::GetWindowRect(hDialog, &oDialog);
    const int cxOwner = oOwner.right - oOwner.left;
    const int cyOwner = oOwner.bottom - oOwner.top;
    const int cx = bOwnerSize ? cxOwner : oDialog.right - oDialog.left;
    const int cy = bOwnerSize ? cyOwner : oDialog.bottom - oDialog.top;
    // An owner from 100 to 900 and a dialog 303 wide give 100 + (800 - 303) / 2 = 348. With the
    // owner's size the widths are equal, and the owner's left edge is taken.
    const int x = cx < cxOwner ? oOwner.left + (cxOwner - cx) / 2 : oOwner.left;
    const int y = cy < cyOwner ? oOwner.top + (cyOwner - cy) / 2 : oOwner.top;
    platform::SetWindowPos(hDialog, nullptr, x, y, cx, cy, 0);
}

HINSTANCE SupportModule()
{
    return platform::OwnModule();
}

}  // namespace

CActivityIndicator::CActivityIndicator(HWND hOwner, DWORD dwOptions)
    : m_hOwner(hOwner),
      m_dwOptions(dwOptions),
      m_uiInterval(0),
      m_iSteps(0),
      m_iStepCounter(0),
      m_hDialog(nullptr),
      m_hReady(platform::CreateEvent(false, false, u"")),
      m_hWaitCursor(
          platform::LoadCursor(nullptr, reinterpret_cast<const WCHAR*>(platform::IDC_WAIT))),
      m_bInitialized(false),
      m_bShownSeen(false),
      m_bFirstTickDone(false),
      m_bStopRequested(false)
{
}

// Delegates first, so that every member the new thread reads exists before it is started.
CActivityIndicator::CActivityIndicator(HWND hOwner, const CVString& sTitle,
                                       const CVString& sMessage, UINT uiInterval, int iSteps,
                                       DWORD dwOptions)
    : CActivityIndicator(hOwner, dwOptions)
{
    StartActivity(sTitle, sMessage, uiInterval, iSteps);
}

// The thread has to end before the event is closed, because its dialog signals that event. A
// std::thread destroyed while joinable would also terminate the program.
CActivityIndicator::~CActivityIndicator()
{
    StopActivity();
    if (m_hReady != nullptr)
        platform::CloseEvent(m_hReady);
}

// Both starts call StopActivity first, so no dialog thread reads these members while they are
// written. The stop request must be cleared: left over from the previous window, it would close
// the new one as soon as it came up.
void CActivityIndicator::Keep(const CVString& sTitle, const CVString& sMessage, UINT uiInterval,
                              int iSteps)
{
    m_sTitle = sTitle;
    m_sMessage = sMessage;
    m_uiInterval = uiInterval;
    m_iSteps = iSteps;
    m_iStepCounter = 0;
    m_bInitialized = false;
    m_bShownSeen = false;
    m_bFirstTickDone = false;
    m_bStopRequested = false;
}

INT_PTR CActivityIndicator::RunDialog(int iTemplateId, HWND hOwner)
{
    const INT_PTR iResult = platform::DialogBoxIndirectParam(
        SupportModule(), TemplateOf(iTemplateId), hOwner, &CActivityIndicator::WndProc,
        reinterpret_cast<LPARAM>(this));
    // A dialog closed other than by StopActivity must leave no stale handle for NextActivity to
    // send to.
    m_hDialog = nullptr;
    return iResult;
}

void CActivityIndicator::StartActivity(const CVString& sTitle, const CVString& sMessage,
                                       UINT uiInterval, int iSteps)
{
    StopActivity();
    Keep(sTitle, sMessage, uiInterval, iSteps);
    // The low byte is the primary language: 0x040D gives 13, so the template is 173 + 2 = 175 with
    // a message and 174 + 2 = 176 without.
    const WORD wPrimary = platform::GetUserDefaultUILanguage() & 0xFF;
    const bool bRightToLeft = wPrimary == 13 || wPrimary == 1;  // Hebrew, Arabic
    const int iTemplate = (m_sMessage.IsEmpty() ? 174 : 173) + (bRightToLeft ? 2 : 0);
    // The ready signal is the new dialog's alone.
    platform::ResetEvent(m_hReady);
    // The dialog gets no owner window, so none is disabled while it runs; m_hOwner still guides
    // its placement. The dialog's result is dropped.
    m_oThread = std::thread([this, iTemplate] { RunDialog(iTemplate, nullptr); });
}

void CActivityIndicator::WaitUntilShown()
{
    if (!m_oThread.joinable() || m_bShownSeen)
        return;
    platform::WaitForEvents(1, &m_hReady, 500);
    // Set even when the wait timed out. The event resets itself once a wait has consumed it, so
    // without this flag the next call would sit out the full 500 ms.
    m_bShownSeen = true;
}

// Blocks until the dialog ends. m_oThread stays unjoinable, which is how StopActivity tells this
// form from the threaded one. With an interval of 0 the bar moves only when NextActivity is called
// meanwhile.
INT_PTR CActivityIndicator::StartModalActivityWindow(const CVString& sTitle,
                                                     const CVString& sMessage, UINT uiInterval,
                                                     int iSteps)
{
    StopActivity();
    Keep(sTitle, sMessage, uiInterval, iSteps);
    return RunDialog(m_sMessage.IsEmpty() ? 174 : 173, m_hOwner);
}

// Goes through the tick handler, so manual and timed steps share one path. SendMessage returns
// after the dialog's thread has handled the step; without a window nothing happens.
void CActivityIndicator::NextActivity()
{
    if (const HWND hDialog = m_hDialog.load())
        platform::SendMessage(hDialog, WM_TIMER, s_uiTimerId, 0);
}

void CActivityIndicator::UpdateActivityMessage(const CVString& sMessage)
{
    // A message given before the threaded dialog is up would be read by its
    // thread while it is written, and the message it replaces never shown.
    WaitUntilShown();
    // An empty text is kept too, but leaves the old one on the screen.
    m_sMessage = sMessage;
    const HWND hDialog = m_hDialog.load();
    if (hDialog != nullptr && !sMessage.IsEmpty())
        platform::SetDlgItemText(hDialog, s_iMessageControl, m_sMessage.GetString());
}

// A thread whose dialog has already been closed is still joinable and takes the first branch:
// there is no handle to send to, and the join returns soon.
void CActivityIndicator::StopActivity()
{
    if (m_oThread.joinable())
    {
        WaitUntilShown();
        // A dialog that is not up yet ends as soon as it is.
        m_bStopRequested = true;
        // The order matters: here the request is set before the handle is read, while
        // WM_INITDIALOG stores the handle before it reads the request. Whichever thread is first,
        // one of them sees the other's value and the dialog is closed.
        if (const HWND hDialog = m_hDialog.load())
            platform::SendMessage(hDialog, WM_CLOSE, kActivityStopped, 0);
        if (m_hOwner != nullptr)
            platform::SetForegroundWindow(m_hOwner);
        // Only after the join is it certain that the thread no longer touches the members, which a
        // new start rewrites.
        m_oThread.join();
    }
    else if (const HWND hDialog = m_hDialog.load())
    {
        // A modal dialog has no thread to join; StartModalActivityWindow returns on its own thread
        // with kActivityStopped.
        platform::SendMessage(hDialog, WM_CLOSE, kActivityStopped, 0);
        if (m_hOwner != nullptr)
            platform::SetForegroundWindow(m_hOwner);
    }
    m_hDialog = nullptr;
}

INT_PTR CActivityIndicator::WndProc(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    if (uiMessage == WM_INITDIALOG)
        platform::SetWindowLongPtr(hDialog, GWLP_USERDATA, static_cast<LONG_PTR>(lParam));
    // Messages that come before WM_INITDIALOG find no object and are answered 0, as not handled.
    auto* poIndicator =
        reinterpret_cast<CActivityIndicator*>(platform::GetWindowLongPtr(hDialog, GWLP_USERDATA));
    return poIndicator == nullptr ? 0
                                  : poIndicator->WndProcHandler(hDialog, uiMessage, wParam, lParam);
}

INT_PTR CActivityIndicator::WndProcHandler(HWND hDialog, UINT uiMessage, WPARAM wParam,
                                           LPARAM /*lParam*/)
{
    switch (uiMessage)
    {
        case WM_INITDIALOG:
        {
            // Published before the window is placed and filled, so a handle from GetDialogWindow
            // does not yet mean that the dialog is ready.
            m_hDialog = hDialog;
            PlaceOnOwner(hDialog, m_hOwner, (m_dwOptions & kActivityOptionOwnerSize) != 0);
            platform::SendDlgItemMessage(hDialog, s_iProgressControl, platform::PBM_SETRANGE32, 0,
                                         m_iSteps);
            platform::SendDlgItemMessage(hDialog, s_iProgressControl, platform::PBM_SETPOS, 0, 0);
            const auto dwStyle = static_cast<DWORD>(platform::GetWindowLongPtr(hDialog, GWL_STYLE));
            platform::SetWindowLongPtr(
                hDialog, GWL_STYLE,
                static_cast<LONG_PTR>((m_dwOptions & kActivityOptionSystemMenu) != 0
                                          ? (dwStyle | WS_SYSMENU)
                                          : (dwStyle & ~WS_SYSMENU)));
            if (m_uiInterval != 0)
                platform::SetTimer(hDialog, s_uiTimerId, m_uiInterval, nullptr);
            platform::SetWindowText(hDialog, m_sTitle.GetView());
            if (!m_sMessage.IsEmpty())
                platform::SetDlgItemText(hDialog, s_iMessageControl, m_sMessage.GetString());
            // Must follow the reading of m_sMessage above: once signalled, the owner's thread may
            // overwrite it.
            platform::SetEvent(m_hReady);
            m_bInitialized = true;
            // Covers a stop whose wait ran out before the handle was there. The close is posted,
            // so it is handled after the initialisation has returned.
            if (m_bStopRequested)
                platform::PostMessage(hDialog, WM_CLOSE, kActivityStopped, 0);
            return TRUE;
        }
        case WM_WINDOWPOSCHANGING:
            // Answered as handled once initialised. The platform's windows get
            // no such message with a WINDOWPOS record (SetWindowPos moves them
            // without asking), so no SWP_NOMOVE can be added to keep the
            // window where it was placed: a move by its owner still moves it.
            return m_bInitialized ? TRUE : FALSE;
        case WM_TIMER:
        {
            // A manual step counts as the first tick too. Without a timer or a step the foreground
            // option has no effect.
            if (!m_bFirstTickDone)
            {
                m_bFirstTickDone = true;
                if ((m_dwOptions & kActivityOptionForeground) != 0)
                    platform::PostMessage(hDialog, s_uiBringToFront, 0, 0);
            }
            // With a timer each tick adds one more than the last, so the bar speeds up: 1, 3, 6,
            // 10. Without one each call adds 1.
            const int iStep = m_uiInterval == 0 ? 1 : ++m_iStepCounter;
            const auto iBefore = static_cast<int>(
                platform::SendDlgItemMessage(hDialog, s_iProgressControl, platform::PBM_DELTAPOS,
                                             static_cast<WPARAM>(iStep), 0));
            // PBM_DELTAPOS answers the position before the step, so the bar is seen full until the
            // next tick. With 10 steps and a timer the fourth tick reaches 10 and the fifth wraps.
            if (iBefore >= m_iSteps)
            {
                platform::SendDlgItemMessage(hDialog, s_iProgressControl, platform::PBM_SETPOS,
                                             static_cast<WPARAM>(m_iSteps - 1), 0);
                // Holds the dialog's thread, and a caller of NextActivity with it, for these 100
                // ms.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                platform::SendDlgItemMessage(hDialog, s_iProgressControl, platform::PBM_SETPOS, 0,
                                             0);
                m_iStepCounter = 0;
            }
            return TRUE;
        }
        case s_uiBringToFront:
            platform::SetForegroundWindow(hDialog);
            // The two flags make the zeros for place and size ignored. Nothing here takes the
            // topmost state away again.
            platform::SetWindowPos(hDialog, platform::HWND_TOPMOST, 0, 0, 0, 0,
                                   platform::SWP_NOMOVE | platform::SWP_NOSIZE);
            platform::BringWindowToTop(hDialog);
            return TRUE;
        case WM_MOUSEMOVE:
            platform::SetCursor(m_hWaitCursor);
            return 1;
        case WM_CLOSE:
            if (m_uiInterval != 0)
                platform::KillTimer(hDialog, s_uiTimerId);
            // Only the marker sent by StopActivity ends with kActivityStopped; a close from
            // elsewhere, such as the system menu, gives IDCANCEL.
            platform::EndDialog(hDialog, wParam == kActivityStopped ? kActivityStopped : IDCANCEL);
            return 1;
        default:
            return FALSE;
    }
}
