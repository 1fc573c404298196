// Dialog units, the foreground hot key, the scoped cursor and activation
// contexts.
#include "utilities/utilitiesdll/windowhelpers.h"

#include "environment/operatingsystem.h"
#include "platform/process/process.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/windowservices.h"

#include <mutex>
#include <new>
#include <vector>

void DialogConversion::initDialogConversions(HWND hDialog)
{
    if (m_hDialog != nullptr && platform::IsWindow(m_hDialog))
        return;
    m_hDialog = hDialog;
    RECT oRect{0, 0, 100000, 100000};
    if (!platform::MapDialogRect(m_hDialog, oRect))
        oRect = RECT{0, 0, 0, 0};
    m_dHorizontalScale = oRect.right / 100000.0;
    m_dVerticalScale = oRect.bottom / 100000.0;
}

RECT DialogConversion::dialogUnitsToPixels(const RECT& oRect) const
{
    RECT oPixels = oRect;
    platform::MapDialogRect(m_hDialog, oPixels);
    return oPixels;
}

SIZE DialogConversion::dialogUnitsToPixels(const SIZE& oSize) const
{
    RECT oPixels{0, 0, oSize.cx, oSize.cy};
    platform::MapDialogRect(m_hDialog, oPixels);
    return SIZE{oPixels.right, oPixels.bottom};
}

namespace
{

LONG Divide(LONG lValue, double dScale)
{
    return dScale == 0.0 ? 0 : static_cast<LONG>(lValue / dScale);  // truncated toward zero
}

}  // namespace

RECT DialogConversion::pixelsToDialogUnits(const RECT& oRect) const
{
    return RECT{Divide(oRect.left, m_dHorizontalScale), Divide(oRect.top, m_dVerticalScale),
                Divide(oRect.right, m_dHorizontalScale), Divide(oRect.bottom, m_dVerticalScale)};
}

SIZE DialogConversion::pixelsToDialogUnits(const SIZE& oSize) const
{
    return SIZE{Divide(oSize.cx, m_dHorizontalScale), Divide(oSize.cy, m_dVerticalScale)};
}

std::uint16_t HotKeyHandler::GetForegroundWindowHotKey()
{
    static const std::uint16_t s_uiHotKey =
        platform::GlobalAddAtom(u"VLK SET FOREGROUND HOTKEY ATOM");
    return s_uiHotKey;
}

std::uint16_t HotKeyHandler::RegisterSetForegroundWindowHotKey(HWND hWindow)
{
    const std::uint16_t uiId = GetForegroundWindowHotKey();
    platform::RegisterHotKey(
        hWindow, uiId,
        platform::MOD_ALT | platform::MOD_CONTROL | platform::MOD_SHIFT | platform::MOD_WIN,
        platform::VK_DOWN);
    static constexpr WORD s_awKeys[] = {platform::VK_MENU, platform::VK_CONTROL,
                                        platform::VK_LSHIFT, platform::VK_LWIN, platform::VK_DOWN};
    platform::INPUT aoPress[5]{};
    platform::INPUT aoRelease[5]{};
    for (int i = 0; i < 5; ++i)
    {
        aoPress[i].type = platform::INPUT_KEYBOARD;
        aoPress[i].ki.wVk = s_awKeys[i];
        aoRelease[i] = aoPress[i];
        aoRelease[i].ki.dwFlags = platform::KEYEVENTF_KEYUP;
    }
    platform::SendInput(5, aoPress, sizeof(platform::INPUT));
    platform::SendInput(5, aoRelease, sizeof(platform::INPUT));
    return uiId;
}

void HotKeyHandler::HandleSetForegroundHotKey(HWND hWindow, std::uint16_t uiId)
{
    platform::UnregisterHotKey(hWindow, uiId);
    platform::GlobalDeleteAtom(uiId);
    platform::SetForegroundWindow(hWindow);
    platform::SetWindowPos(hWindow, platform::HWND_TOPMOST, 0, 0, 0, 0,
                           platform::SWP_NOMOVE | platform::SWP_NOSIZE);
    platform::BringWindowToTop(hWindow);
}

MouseCursor::MouseCursor(const WCHAR* pszCursorName, HINSTANCE hModule)
    : m_hRestore(platform::GetCursor()), m_bRestore(false)
{
    if (m_hRestore == nullptr)
        return;  // no cursor shown: nothing to change or restore
    const HCURSOR hCursor = platform::LoadCursor(hModule, pszCursorName);
    if (hCursor == nullptr)
        return;
    m_hRestore = platform::SetCursor(hCursor);
    m_bRestore = true;
}

MouseCursor::~MouseCursor()
{
    if (m_bRestore && m_hRestore != nullptr)
        platform::SetCursor(m_hRestore);
}

HANDLE CreateActivationContextFromResource(HMODULE hModule, const WCHAR* pszResourceName)
{
    std::vector<WCHAR> vchPath;
    DWORD nSize = 260;
    DWORD nLength = 0;
    bool bFitted = false;
    for (int iRead = 0; iRead < 10 && !bFitted; ++iRead)
    {
        try
        {
            vchPath.assign(nSize, 0);
        }
        catch (const std::bad_alloc&)
        {
            return INVALID_HANDLE_VALUE;
        }
        nLength = platform::GetModuleFileNameToBuffer(hModule, vchPath.data(), nSize);
        if (nLength == 0)
            return INVALID_HANDLE_VALUE;
        bFitted = nLength < nSize;  // a cut name fills the buffer
        nSize *= 2;
    }
    if (!bFitted)
        return INVALID_HANDLE_VALUE;
    return platform::CreateActCtx(platform::ACTCTX_FLAG_RESOURCE_NAME_VALID,
                                  std::u16string_view(vchPath.data(), nLength), pszResourceName);
}

BOOL CreateMyActivationContext(HMODULE hModule, HANDLE& hContext)
{
    if (hContext != INVALID_HANDLE_VALUE && hContext != nullptr)
        return TRUE;
    hContext = CreateActivationContextFromResource(
        hModule, reinterpret_cast<const WCHAR*>(std::uintptr_t{2}));
    return hContext != INVALID_HANDLE_VALUE ? TRUE : FALSE;
}

HANDLE GetMyActivationContext(HMODULE hModule, HANDLE& hContext)
{
    CreateMyActivationContext(hModule, hContext);
    return hContext;
}

namespace
{

std::mutex& TestingNameLock()
{
    static std::mutex s_mtx;
    return s_mtx;
}

CVString& TestingName()
{
    static CVString* const s_psName = new CVString();
    return *s_psName;
}

}  // namespace

CVString VWindow::GetProcessExecutableName()
{
    {
        std::lock_guard<std::mutex> oLock(TestingNameLock());
        if (!TestingName().IsEmpty())
            return TestingName();
    }
    return OperatingSystem().GetNameOfModule(false);
}

void VWindow::SetProcessExecutableNameForTesting(const CVString& sName)
{
    std::lock_guard<std::mutex> oLock(TestingNameLock());
    TestingName() = sName;
}

HWND VWindow::GetAppVisibleTopmostHWND(HWND hSkip)
{
    return GetAppHWND(hSkip, false);
}

HWND VWindow::GetAppVisibleParentHWND(HWND hSkip)
{
    return GetAppHWND(hSkip, true);
}

HWND VWindow::GetAppHWND(HWND hSkip, bool bClimb)
{
    m_hSkip = hSkip;
    m_hFound = nullptr;
    m_dwProcessId = 0;
    m_bClimb = bClimb;
    DWORD dwProcess = 0;
    if (hSkip == nullptr || platform::GetWindowThreadProcessId(hSkip, &dwProcess) == 0)
        dwProcess = platform::GetCurrentProcessId();
    // Through the 32-bit print host the application is the host's parent.
    if (GetProcessExecutableName().CompareNoCase(u"splwow64.exe") == 0)
        dwProcess = platform::GetParentProcessId();
    m_dwProcessId = dwProcess;
    platform::EnumWindows(&VWindow::EnumWindProc, reinterpret_cast<LPARAM>(this));
    return m_hFound;
}

BOOL VWindow::EnumWindProc(HWND hWindow, LPARAM lParam)
{
    auto* poSearch = reinterpret_cast<VWindow*>(lParam);
    DWORD dwProcess = 0;
    platform::GetWindowThreadProcessId(hWindow, &dwProcess);
    if (!platform::IsWindowVisible(hWindow) || hWindow == poSearch->m_hSkip ||
        dwProcess != poSearch->m_dwProcessId)
        return TRUE;
    poSearch->m_hFound = hWindow;
    if (poSearch->m_bClimb)
    {
        // The last visible ancestor wins; the chain is bounded by the table.
        HWND hParent = platform::GetParent(hWindow);
        for (int i = 0; hParent != nullptr && hParent != HWND_MESSAGE && i < 1024; ++i)
        {
            if (platform::IsWindowVisible(hParent))
                poSearch->m_hFound = hParent;
            hParent = platform::GetParent(hParent);
        }
    }
    return FALSE;
}

bool VWindow::IsCurrentAppisExplorer(HWND hWindow)
{
    if (hWindow == nullptr)
        return false;
    DWORD dwProcess = 0;
    if (platform::GetWindowThreadProcessId(hWindow, &dwProcess) == 0)
        return false;  // not a window of any process known here
    return GetProcessExecutableName().CompareNoCase(u"explorer.exe") == 0;
}
