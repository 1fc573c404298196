// The message-only window: class registration, creation and the procedure
// that forwards to the owning object.
#include "utilities/utilitiesdll/messageonlywindow.h"

#include "platform/core/lasterror.h"
#include "platform/modules/moduleloader.h"
#include "platform/modules/ownmodule.h"
#include "platform/windows/messagewindow.h"

namespace
{

constexpr const char16_t* s_pszObjectProperty = u"mow";

/// The support library's module.
HINSTANCE SupportModule()
{
    return platform::OwnModule();
}

}  // namespace

MessageOnlyWindow::MessageOnlyWindow() : m_hWindow(nullptr) {}

MessageOnlyWindow::~MessageOnlyWindow()
{
    // The derived part is gone already: the window's last messages must not
    // reach its handler, so the window forgets the object first. A derived
    // class that wants to see them destroys the window in its own destructor.
    if (m_hWindow != nullptr)
        platform::RemoveProp(m_hWindow, s_pszObjectProperty);
    DestroyMessageWindow();
}

void MessageOnlyWindow::CreateMessageWindow(const CVString& sClassName)
{
    if (m_hWindow != nullptr)
        return;
    m_sClassName = sClassName;
    WNDCLASSEXW oClass{};
    oClass.cbSize = sizeof oClass;
    oClass.lpfnWndProc = &MessageOnlyWindow::WindowProcedure;
    oClass.hInstance = SupportModule();
    oClass.lpszClassName = m_sClassName.GetString();
    if (platform::RegisterClassEx(oClass) == 0)
    {
        // A class of the name that is already there serves only when it is
        // one of these windows.
        WNDCLASSEXW oExisting{};
        if (platform::GetLastError() != static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS) ||
            !platform::GetClassInfoEx(SupportModule(), m_sClassName.GetView(), oExisting) ||
            oExisting.lpfnWndProc != &MessageOnlyWindow::WindowProcedure)
        {
            m_sClassName.Empty();
            return;
        }
    }
    m_hWindow = platform::CreateWindowEx(0, m_sClassName.GetView(), u"", 0, 0, 0, 1, 1,
                                         HWND_MESSAGE, nullptr, SupportModule(), this);
}

void MessageOnlyWindow::DestroyMessageWindow()
{
    if (m_hWindow == nullptr)
        return;
    platform::DestroyWindow(m_hWindow);
    m_hWindow = nullptr;
    platform::UnregisterClass(m_sClassName.GetView(), SupportModule());
    m_sClassName.Empty();
}

LRESULT MessageOnlyWindow::WindowProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam,
                                           LPARAM lParam)
{
    if (uiMessage == WM_NCCREATE)
    {
        const auto* poCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        platform::SetProp(hWindow, s_pszObjectProperty, poCreate->lpCreateParams);
    }
    auto* poObject =
        static_cast<MessageOnlyWindow*>(platform::GetProp(hWindow, s_pszObjectProperty));
    if (uiMessage == WM_NCDESTROY)
        platform::RemoveProp(hWindow, s_pszObjectProperty);
    if (poObject == nullptr)
        return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
    return poObject->HandleWindowMessage(hWindow, uiMessage, wParam, lParam);
}
