// The headless presenter: writes each message box to standard error and answers
// the safe default at once, so that no service context ever waits for a person.
#include "platform/core/text.h"
#include "platform/presenter/ipresenter.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace platform
{

namespace
{

class HeadlessPresenter final : public IPresenter
{
public:
    int ShowMessageBox(HWND /*hOwner*/, std::u16string_view sText, std::u16string_view sCaption,
                       UINT uiFlags) override
    {
        const int iAnswer = SafeDefaultAnswer(uiFlags);
        const std::string sLine = "[message box] " + Utf16ToUtf8(sCaption) + ": " +
                                  Utf16ToUtf8(sText) + " (flags 0x" + Hex(uiFlags) + ", answered " +
                                  std::to_string(iAnswer) + ")\n";
        std::fputs(sLine.c_str(), stderr);
        return iAnswer;
    }

    UINT TrackPopupMenu(HWND /*hOwner*/, const std::vector<MenuEntry>& /*voEntries*/, int /*iX*/,
                        int /*iY*/) override
    {
        return 0;  // nobody to choose: the menu is cancelled at once
    }

    void ShowActivity(HWND /*hWindow*/, std::u16string_view /*sTitle*/,
                      std::u16string_view /*sMessage*/, int /*iPosition*/, int /*iRange*/,
                      bool /*bVisible*/) override
    {
        // Progress is not logged: it would flood the log of a service.
    }

private:
    static std::string Hex(UINT uiValue)
    {
        char szBuffer[16];
        std::snprintf(szBuffer, sizeof szBuffer, "%08X", uiValue);
        return szBuffer;
    }
};

// Constant-initialised, so that the presenter can be reached before and after
// the other globals of the process live.
std::atomic<IPresenter*> g_poTestingPresenter{nullptr};

}  // namespace

bool IPresenter::DriveDialog(IDialogSession& oDialog)
{
    std::fputs(("[dialog] " + std::to_string(oDialog.GetTemplateId()) +
                " not shown: nobody can be asked\n")
                   .c_str(),
               stderr);
    return false;
}

bool IPresenter::CanAskUser() const
{
    return false;
}

bool IPresenter::OpenHelp(std::u16string_view /*sTarget*/)
{
    return false;
}

IPresenter& IPresenter::Default()
{
    if (IPresenter* poPresenter = g_poTestingPresenter.load(std::memory_order_acquire))
        return *poPresenter;
    // Never destroyed: boxes may still be shown from exit-time clean-up.
    static HeadlessPresenter* const s_poHeadless = new HeadlessPresenter;
    return *s_poHeadless;
}

void IPresenter::SetForTesting(IPresenter* poPresenter)
{
    g_poTestingPresenter.store(poPresenter, std::memory_order_release);
}

int SafeDefaultAnswer(UINT uiFlags)
{
    const UINT uiDefault = uiFlags & MB_DEFMASK;
    const int iDefaultIndex = uiDefault == MB_DEFBUTTON2 ? 1 : uiDefault == MB_DEFBUTTON3 ? 2 : 0;
    switch (uiFlags & MB_TYPEMASK)
    {
        case MB_OK:
            return IDOK;
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL:
        case MB_CANCELTRYCONTINUE:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        case MB_ABORTRETRYIGNORE:
        {
            static constexpr int s_aiButtons[] = {IDABORT, IDRETRY, IDIGNORE};
            return s_aiButtons[iDefaultIndex];
        }
        default:
            return 0;
    }
}

}  // namespace platform
