// A presenter for the tests of the print-time dialogs: works each dialog from
// a script like the answers file and keeps what the dialog showed when it came
// up.
#pragma once

#include "complugins/velkorui/printtimedialogs.h"
#include "platform/modules/moduleloader.h"
#include "platform/presenter/scriptedpresenter.h"
#include "platform/windows/windowservices.h"

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace printtimedialogs::testsupport
{

using Control = platform::IDialogSession::Control;

/// Works dialogs from a script like the answers file and keeps what each
/// dialog showed when it came up, optionally after a pause.
/// Installs itself for its lifetime; `bShows` false: it cannot show dialogs.
class ObservingPresenter final : public platform::IPresenter
{
public:
    explicit ObservingPresenter(const std::string& sScript, bool bShows = true)
        : m_oScript(sScript), m_bShows(bShows)
    {
        m_oScript.SetLogging(false);
        SetForTesting(this);
    }
    ~ObservingPresenter() override { SetForTesting(nullptr); }

    int ShowMessageBox(HWND hOwner, std::u16string_view sText, std::u16string_view sCaption,
                       UINT uiFlags) override
    {
        return m_oScript.ShowMessageBox(hOwner, sText, sCaption, uiFlags);
    }
    UINT TrackPopupMenu(HWND, const std::vector<MenuEntry>&, int, int) override { return 0; }
    void ShowActivity(HWND, std::u16string_view, std::u16string_view, int, int, bool) override {}
    bool DriveDialog(platform::IDialogSession& oDialog) override
    {
        if (!m_bShows)
            return false;
        std::this_thread::sleep_for(m_oPause);
        m_mapShown[oDialog.GetTemplateId()] = oDialog.GetControls();
        HANDLE hContext = nullptr;
        platform::GetCurrentActCtx(&hContext);
        m_mapContexts[oDialog.GetTemplateId()] = hContext;
        return m_oScript.DriveDialog(oDialog);
    }
    bool CanAskUser() const override { return true; }
    bool OpenHelp(std::u16string_view sTarget) override { return m_oScript.OpenHelp(sTarget); }

    /// The activation context the thread was in while the dialog was up;
    /// null when none was or the dialog did not come up.
    HANDLE ContextOf(int iTemplate) const
    {
        const auto it = m_mapContexts.find(iTemplate);
        return it != m_mapContexts.end() ? it->second : nullptr;
    }
    const Control* Shown(int iTemplate, int iId) const
    {
        const auto it = m_mapShown.find(iTemplate);
        if (it == m_mapShown.end())
            return nullptr;
        for (const Control& oControl : it->second)
        {
            if (oControl.iId == iId)
                return &oControl;
        }
        return nullptr;
    }
    std::vector<std::u16string> BoxTexts() const
    {
        std::vector<std::u16string> vsTexts;
        for (const auto& oBox : m_oScript.GetBoxes())
            vsTexts.push_back(oBox.sText);
        return vsTexts;
    }
    std::vector<platform::ScriptedPresenter::Box> Boxes() const { return m_oScript.GetBoxes(); }
    std::vector<std::u16string> Help() const { return m_oScript.GetHelpOpened(); }
    void SetPause(std::chrono::milliseconds oPause) { m_oPause = oPause; }

private:
    platform::ScriptedPresenter m_oScript;
    bool m_bShows;
    std::chrono::milliseconds m_oPause{0};
    std::map<int, std::vector<Control>> m_mapShown;
    std::map<int, HANDLE> m_mapContexts;
};

/// The module whose resource table holds the dialog templates: the test
/// program, which exports the table as the library does.
inline HINSTANCE ProgramModule()
{
    return platform::GetModuleHandle(u"");
}

/// A text of the language library, as the dialogs load it.
inline std::u16string Text(HINSTANCE hLanguage, UINT uiId)
{
    DialogThreadParameters oBlock;
    oBlock.hLanguage = hLanguage;
    return std::u16string(LoadDialogText(oBlock, uiId).GetView());
}

}  // namespace printtimedialogs::testsupport
