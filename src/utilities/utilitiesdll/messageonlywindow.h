// A hidden window (a child of HWND_MESSAGE) through which worker threads hand
// results to the thread that owns the window: they post messages to its
// handle, and the owner's message loop runs the derived class's handler.
#pragma once

#include "platform/exports.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// The message that background device-data objects post with an event id.
inline constexpr UINT kMessageOnlyWindowEventMessage = 0x8000;

/// Base of the objects that own a message-only window. The window belongs to
/// the thread that called `CreateMessageWindow`: `HandleWindowMessage` always
/// runs there, while that thread pumps messages; other threads only post to
/// `GetWindowHandle()`. Each derived class registers a class name of its own.
/// Destroy the window (or the object) on the owning thread. The destructor
/// detaches the object before it destroys the window, so the handler of a
/// derived class that is already gone is never called. Nothing throws.
class QDSUPPORT_API MessageOnlyWindow
{
public:
    MessageOnlyWindow();
    virtual ~MessageOnlyWindow();
    MessageOnlyWindow(const MessageOnlyWindow&) = delete;
    MessageOnlyWindow& operator=(const MessageOnlyWindow&) = delete;

    /// Answers one message of the window. Messages it does not handle go to
    /// `platform::DefWindowProc` (WM_NCCREATE among them: a zero answer to it
    /// refuses the window).
    virtual LRESULT HandleWindowMessage(HWND hWindow, UINT uiMessage, WPARAM wParam,
                                        LPARAM lParam) = 0;
    virtual void Dump() const {}

    /// Registers the class `sClassName` for the support library and makes the
    /// window on the calling thread. Does nothing when a window exists. A class
    /// of that name registered with another window procedure gives no window.
    void CreateMessageWindow(const CVString& sClassName);
    bool IsMessageWindowActive() const { return m_hWindow != nullptr; }
    /// Destroys the window and unregisters its class.
    void DestroyMessageWindow();

    HWND GetWindowHandle() const { return m_hWindow; }
    const CVString& GetClassName() const { return m_sClassName; }

    /// The procedure of every class registered here: passes each message to
    /// the object kept in the window's property "mow" (set on WM_NCCREATE,
    /// removed on WM_NCDESTROY after that message was passed on).
    static LRESULT WindowProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam);

private:
    HWND m_hWindow;
    CVString m_sClassName;
};
