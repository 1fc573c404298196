// A presenter that answers dialogs from a script: the answers file of a run
// without a person ("qdhost --answers FILE"), and the tests' way to work a
// dialog. Each line of the script is one action on one dialog:
//
//   <dialog id>.<control id> type <text>     keystrokes into an edit
//   <dialog id>.<control id> paste <text>    pasted into an edit
//   <dialog id>.<control id> select <index>  an entry of a list (from 0)
//   <dialog id>.<control id> press           a button, radio button or box
//   <dialog id> close                        the close box
//
// Blank lines and lines starting with "#" are skipped. A dialog takes the
// actions of its id in order; each run of the dialog goes on where the one
// before stopped. An action that the dialog refuses leaves it open; once its
// actions run out the dialog is closed (its Cancel path). Typed values are
// never written anywhere: they may be passcodes.
#pragma once

#include "platform/exports.h"
#include "platform/presenter/ipresenter.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

class QDPLATFORM_API ScriptedPresenter final : public IPresenter
{
public:
    /// One action of the script.
    struct Action
    {
        enum class Kind
        {
            Type,
            Paste,
            Select,
            Press,
            Close
        };
        Kind eKind;
        int iControl;
        std::u16string sValue;
    };
    /// One message box as it was shown.
    struct Box
    {
        std::u16string sText;
        std::u16string sCaption;
        UINT uiFlags;
        int iAnswer;
    };

    /// The script from text (UTF-8); `sError` names the first line that cannot
    /// be read, and the presenter then holds no actions.
    explicit ScriptedPresenter(std::string_view sScript, std::string* psError = nullptr);
    ~ScriptedPresenter() override;

    /// The script of a file, read only when it is a regular file of the
    /// effective user, opened without following a link, that neither group
    /// nor others may read or write (mode 0600 or 0400): its answers may be
    /// passcodes. Null with the reason in `sError` otherwise.
    static std::unique_ptr<ScriptedPresenter> FromFile(const std::string& sPath,
                                                       std::string& sError);

    int ShowMessageBox(HWND hOwner, std::u16string_view sText, std::u16string_view sCaption,
                       UINT uiFlags) override;
    UINT TrackPopupMenu(HWND hOwner, const std::vector<MenuEntry>& voEntries, int iX,
                        int iY) override;
    void ShowActivity(HWND hWindow, std::u16string_view sTitle, std::u16string_view sMessage,
                      int iPosition, int iRange, bool bVisible) override;
    bool DriveDialog(IDialogSession& oDialog) override;
    bool CanAskUser() const override { return true; }
    bool OpenHelp(std::u16string_view sTarget) override;

    /// What was shown so far, oldest first.
    std::vector<Box> GetBoxes() const;
    std::vector<int> GetDialogs() const;
    std::vector<std::u16string> GetHelpOpened() const;
    /// Whether the box texts are written to standard error (off for tests).
    void SetLogging(bool bLog) { m_bLog = bLog; }

private:
    bool Next(int iDialog, Action& oAction);

    mutable std::mutex m_oMutex;
    std::map<int, std::deque<Action>> m_mapActions;
    std::vector<Box> m_voBoxes;
    std::vector<int> m_viDialogs;
    std::vector<std::u16string> m_vsHelp;
    bool m_bLog = true;
};

}  // namespace platform
