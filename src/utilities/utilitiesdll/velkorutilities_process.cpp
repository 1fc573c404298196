// VelkorUtilities: process and window functions.
#include "environment/driverloadedcontext.h"
#include "environment/operatingsystem.h"
#include "platform/gdi/gdi.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/messagewindow.h"
#include "utilities/utilitiesdll/velkorutilities.h"

namespace VelkorUtilities
{

// ---------------------------------------------------------------------------
// Process and window functions

bool MayBeANonInteractiveProcess()
{
    // The spooler, its isolation host and the filter pipeline run as services,
    // with nobody at a screen; a printing application has its user only when
    // its presenter can ask somebody (a terminal or an answers file).
    return DriverLoadedContext().IsSpoolerOrFilterPipelineExeContext() ||
           !platform::IPresenter::Default().CanAskUser();
}

int NoHangDebugMessageBox(HWND hOwner, const char16_t* pszText, const char16_t* pszCaption,
                          UINT uiType)
{
    const CVString sProcess = OperatingSystem().GetNameOfModule(false);
    const char16_t* pszCaptionText = pszCaption == nullptr ? u"" : pszCaption;
    CVString sCaption;
    if (MayBeANonInteractiveProcess())
    {
        sCaption = CVString::Format(u"%s (Non-Interactive Process: %s)", pszCaptionText, sProcess);
        uiType |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
    }
    else if (platform::GetModuleHandle(u"mscoree.dll") != nullptr)
    {
        sCaption =
            CVString::Format(u"%s (Process with managed code: %s)", pszCaptionText, sProcess);
        uiType |= MB_SERVICE_NOTIFICATION | MB_SETFOREGROUND;
    }
    else
    {
        sCaption = CVString::Format(u"%s (Process: %s)", pszCaptionText, sProcess);
    }
    // There are no terminal sessions to send the message to: the box goes to
    // the presenter with the owner, as when no session is active.
    sCaption += u" (MB_SERVICE_NOTIFICATION)";
    const std::u16string_view sText(pszText == nullptr ? u"" : pszText);
    return platform::IPresenter::Default().ShowMessageBox(hOwner, sText, sCaption.GetView(),
                                                          uiType);
}

void DrawTransparentBmp(HDC hdc, HWND hWindow, HBITMAP hBitmap, HWND hTarget,
                        COLORREF crTransparent, bool fStretch)
{
    RECT oWindow{};
    RECT oClient{};
    RECT oTarget{};
    BITMAP oBitmap{};
    if (hdc == nullptr || !platform::GetWindowRect(hWindow, &oWindow) ||
        !platform::GetClientRect(hWindow, &oClient) ||
        !platform::GetWindowRect(hTarget, &oTarget) ||
        platform::GetObjectW(hBitmap, static_cast<int>(sizeof(oBitmap)), &oBitmap) == 0)
        return;
    const int x = oTarget.left - oWindow.left;
    const int y = oTarget.top - (oWindow.bottom - (oClient.bottom - oClient.top));
    const int cx = fStretch ? oTarget.right - oTarget.left : oBitmap.bmWidth;
    const int cy = fStretch ? oTarget.bottom - oTarget.top : oBitmap.bmHeight;
    HDC hMemory = platform::CreateCompatibleDC(hdc);
    if (hMemory == nullptr)
        return;
    HGDIOBJ hOld = platform::SelectObject(hMemory, hBitmap);
    platform::TransparentBlt(hdc, x, y, cx, cy, hMemory, 0, 0, oBitmap.bmWidth, oBitmap.bmHeight,
                             crTransparent);
    if (hOld != nullptr)
        platform::SelectObject(hMemory, hOld);
    platform::DeleteDC(hMemory);
}

void DrawTransparentBmp(HWND hWindow, HBITMAP hBitmap, HWND hTarget, COLORREF crTransparent,
                        bool fStretch)
{
    HDC hdc = platform::GetDC(hWindow);
    if (hdc == nullptr)
        return;
    DrawTransparentBmp(hdc, hWindow, hBitmap, hTarget, crTransparent, fStretch);
    platform::ReleaseDC(hWindow, hdc);
}

int PutStringOnClipboard(const char16_t* pszText, HWND /*hOwner*/)
{
    if (pszText == nullptr)
        return 0;
    platform::SetClipboardText(pszText);
    return 1;
}

namespace
{

bool IsEmailSpecial(char16_t ch)
{
    return std::u16string_view(u"()<>,;:\\\"[]@").find(ch) != std::u16string_view::npos;
}

bool IsPrintable(char16_t ch)
{
    return ch >= 33 && ch <= 126;
}

}  // namespace

bool IsEmailAddressValid(const char16_t* pszAddress)
{
    if (pszAddress == nullptr)
        return false;
    const std::u16string_view s(pszAddress);
    const std::size_t n = s.size();
    std::size_t i = 0;
    bool bAt = false;
    while (i < n)
    {
        const char16_t ch = s[i];
        if (ch == u'@')
        {
            bAt = true;
            break;
        }
        if (ch == u'"' && (i == 0 || s[i - 1] == u'.' || s[i - 1] == u'"'))
        {
            // A quoted run.
            ++i;
            bool bClosed = false;
            while (i < n)
            {
                if (s[i] == u'\\')
                {
                    if (i + 1 >= n || (s[i + 1] != u' ' && !IsPrintable(s[i + 1])))
                        return false;
                    i += 2;
                    continue;
                }
                if (s[i] == u'"')
                {
                    bClosed = true;
                    break;
                }
                if (!IsPrintable(s[i]))
                    return false;
                ++i;
            }
            if (!bClosed)
                return false;
            ++i;
            if (i < n && s[i] != u'@' && s[i] != u'.' && s[i] != u'"')
                return false;
            continue;
        }
        if (!IsPrintable(ch) || IsEmailSpecial(ch))
            return false;
        ++i;
    }
    if (!bAt || i == 0 || s[i - 1] == u'.')
        return false;
    const std::u16string_view sDomain = s.substr(i + 1);
    if (sDomain.empty())
        return false;
    bool bDot = false;
    for (std::size_t j = 0; j < sDomain.size(); ++j)
    {
        const char16_t ch = sDomain[j];
        if (!IsPrintable(ch) || IsEmailSpecial(ch))
            return false;
        if (ch == u'.')
        {
            if (j == 0 || sDomain[j - 1] == u'.')
                return false;
            bDot = true;
        }
    }
    return bDot;
}

bool IsEmailAddressValid(const CVString& sAddress)
{
    return IsEmailAddressValid(sAddress.GetString());
}

}  // namespace VelkorUtilities
