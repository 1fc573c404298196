// A presenter for a person at a terminal ("qdhost --interactive"): message
// boxes and dialogs are written as text, their answers read line by line.
// The texts are the ones the dialog shows (the product's catalogue); an edit
// of password style is read with echo off; the end of the input cancels the
// dialog. Help opens with "xdg-open".
#pragma once

#include "platform/exports.h"
#include "platform/presenter/ipresenter.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace platform
{

class QDPLATFORM_API TerminalPresenter final : public IPresenter
{
public:
    /// Reads from `iInput` and writes to `iOutput`; the descriptors stay the
    /// caller's.
    TerminalPresenter(int iInput, int iOutput);
    ~TerminalPresenter() override;

    /// The presenter of the controlling terminal ("/dev/tty"), else of
    /// standard input and output when both are terminals; null when there is
    /// no terminal.
    static std::unique_ptr<TerminalPresenter> Open();

    int ShowMessageBox(HWND hOwner, std::u16string_view sText, std::u16string_view sCaption,
                       UINT uiFlags) override;
    UINT TrackPopupMenu(HWND hOwner, const std::vector<MenuEntry>& voEntries, int iX,
                        int iY) override;
    void ShowActivity(HWND hWindow, std::u16string_view sTitle, std::u16string_view sMessage,
                      int iPosition, int iRange, bool bVisible) override;
    bool DriveDialog(IDialogSession& oDialog) override;
    bool CanAskUser() const override { return true; }
    /// Starts "xdg-open" with the target (never through a shell).
    bool OpenHelp(std::u16string_view sTarget) override;

private:
    void Write(std::string_view sText);
    /// Writes the prompt and reads one line without its end (with echo off
    /// when `bSecret`); false at the end of the input.
    bool ReadLine(std::string_view sPrompt, std::string& sLine, bool bSecret);

    std::recursive_mutex m_oMutex;
    int m_iInput;
    int m_iOutput;
    int m_iOwnedDescriptor = -1;
};

}  // namespace platform
