// Test support for code that reads or writes a window's text: a window of
// the platform's own class with a text, optionally a child of another, that
// goes when the object goes.
#pragma once

#include "platform/windows/messagewindow.h"
#include "platform/wintypes.h"

#include <string_view>

namespace platform
{

class TextWindow
{
public:
    explicit TextWindow(std::u16string_view sText, HWND hParent = nullptr)
    {
        WNDCLASSEXW oClass{};
        oClass.cbSize = sizeof oClass;
        oClass.lpfnWndProc = &Procedure;
        oClass.hInstance = Instance();
        oClass.lpszClassName = kClassName;
        platform::RegisterClassEx(oClass);  // once: later calls find it made
        m_hWindow = platform::CreateWindowEx(0, kClassName, sText, 0, 0, 0, 100, 100, hParent,
                                             nullptr, Instance(), nullptr);
    }
    ~TextWindow() { Destroy(); }
    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;

    HWND Handle() const { return m_hWindow; }

    /// Destroys the window before the object goes; its handle stays as it
    /// was, for a test of what a destroyed window answers.
    void Destroy()
    {
        if (!m_fDestroyed && m_hWindow != nullptr)
            platform::DestroyWindow(m_hWindow);
        m_fDestroyed = true;
    }

private:
    static constexpr const char16_t* kClassName = u"QdTestTextWindow";

    static LRESULT Procedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
    {
        return platform::DefWindowProc(hWindow, uiMessage, wParam, lParam);
    }
    static HINSTANCE Instance()
    {
        static int s_iModule = 0;
        return &s_iModule;
    }

    HWND m_hWindow = nullptr;
    bool m_fDestroyed = false;
};

}  // namespace platform
