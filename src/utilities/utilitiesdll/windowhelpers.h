// Small window helpers that the user-interface code of the libraries shares:
// dialog-unit conversion, the hot key that brings a dialog to the front, a
// scoped mouse cursor, and activation contexts made from a module's manifest.
#pragma once

#include "platform/exports.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// Finds the visible top-level window of the application on whose behalf the
/// driver runs, also when it is called through the 32-bit print host
/// "splwow64.exe" (whose windows are its parent's), and tells whether a
/// window belongs to the shell "explorer.exe". Windows of other processes are
/// not in this process's window table, so a search for them finds none.
class QDSUPPORT_API VWindow
{
public:
    VWindow() = default;
    virtual ~VWindow() = default;

    /// The first visible top-level window (Z order) of the application
    /// process, other than `hSkip`; null when there is none.
    HWND GetAppVisibleTopmostHWND(HWND hSkip);
    /// The same, climbing to the last visible owner or parent of that window.
    HWND GetAppVisibleParentHWND(HWND hSkip);
    /// False for a null window; else whether the window's process runs
    /// "explorer.exe" (without regard to case).
    static bool IsCurrentAppisExplorer(HWND hWindow);

    /// The executable's file name of this process (the text after the last
    /// separator); a test may set another.
    static CVString GetProcessExecutableName();
    static void SetProcessExecutableNameForTesting(const CVString& sName);

private:
    HWND GetAppHWND(HWND hSkip, bool bClimb);
    static BOOL EnumWindProc(HWND hWindow, LPARAM lParam);

    HWND m_hSkip = nullptr;
    HWND m_hFound = nullptr;
    DWORD m_dwProcessId = 0;
    bool m_bClimb = false;
};

/// Converts between dialog units and pixels for one dialog. Keeps its scales
/// until its dialog is no longer a window; a new `initDialogConversions` then
/// takes the new dialog. Never throws.
class QDSUPPORT_API DialogConversion
{
public:
    DialogConversion() = default;
    virtual ~DialogConversion() = default;

    /// Takes `hDialog` unless the stored dialog is still a window.
    void initDialogConversions(HWND hDialog);
    RECT dialogUnitsToPixels(const RECT& oRect) const;
    SIZE dialogUnitsToPixels(const SIZE& oSize) const;
    /// Divided by the scales and truncated toward zero (0 before any dialog).
    RECT pixelsToDialogUnits(const RECT& oRect) const;
    SIZE pixelsToDialogUnits(const SIZE& oSize) const;

    double GetHorizontalScale() const { return m_dHorizontalScale; }
    double GetVerticalScale() const { return m_dVerticalScale; }

private:
    HWND m_hDialog = nullptr;
    double m_dHorizontalScale = 0.0;  ///< pixels per dialog unit
    double m_dVerticalScale = 0.0;
};

/// Brings a dialog to the foreground through a registered hot key that it
/// presses itself. The hot-key identifier is shared by the process: one
/// dialog at a time uses it.
class QDSUPPORT_API HotKeyHandler
{
public:
    HotKeyHandler() = delete;

    /// Registers Alt+Control+Shift+Windows+Down for `hWindow` and presses it;
    /// the window then receives WM_HOTKEY with the returned identifier.
    static std::uint16_t RegisterSetForegroundWindowHotKey(HWND hWindow);
    /// Unregisters the hot key, deletes its atom and brings `hWindow` to the
    /// foreground, topmost and on top.
    static void HandleSetForegroundHotKey(HWND hWindow, std::uint16_t uiId);
    /// The atom of "VLK SET FOREGROUND HOTKEY ATOM", added on first use.
    static std::uint16_t GetForegroundWindowHotKey();
};

/// Changes the calling thread's cursor for its lifetime. While no cursor is
/// shown it changes nothing and restores nothing.
class QDSUPPORT_API MouseCursor
{
public:
    MouseCursor(const WCHAR* pszCursorName, HINSTANCE hModule);
    ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

private:
    HCURSOR m_hRestore;
    bool m_bRestore;
};

/// An activation context from the manifest resource `pszResourceName` of the
/// module; INVALID_HANDLE_VALUE when the module's path cannot be read (it is
/// read again with twice the room while it fills the buffer, at most ten
/// times from 260 characters) or the context cannot be made.
QDSUPPORT_API HANDLE CreateActivationContextFromResource(HMODULE hModule,
                                                         const WCHAR* pszResourceName);
/// Makes `hContext` from resource 2 of the module unless it is valid already;
/// TRUE when it is valid afterwards.
QDSUPPORT_API BOOL CreateMyActivationContext(HMODULE hModule, HANDLE& hContext);
/// `CreateMyActivationContext`, then the handle.
QDSUPPORT_API HANDLE GetMyActivationContext(HMODULE hModule, HANDLE& hContext);
