// The one door through which the system shows anything to a person: message
// boxes now, dialogs and progress as they are added. The default presenter is
// headless; tests install a recording one.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// A dialog that asks the user something, as a presenter sees and works it.
/// Every operation runs the dialog's own procedure on the dialog's thread, so
/// each check of the procedure runs on what is typed or pressed. Used only on
/// the dialog's thread, inside `IPresenter::DriveDialog`.
class QDPLATFORM_API IDialogSession
{
public:
    virtual ~IDialogSession() = default;

    /// One control as it is shown. The text of a password-style edit is never
    /// handed out: it is empty here.
    struct Control
    {
        int iId;
        std::u16string sClass;  ///< "Static", "Edit", "Button", "ComboBox", ...
        std::u16string sText;
        DWORD dwStyle;
        bool bEnabled;
        bool bVisible;
        bool bChecked;
        bool bPassword;
        std::vector<std::u16string> vsItems;  ///< the entries of a list
        int iSelection;                       ///< -1 without one
    };

    virtual int GetTemplateId() const = 0;
    virtual std::u16string GetCaption() const = 0;
    /// The controls in the order of the template.
    virtual std::vector<Control> GetControls() const = 0;
    /// Replaces the text of an enabled edit, one keystroke (WM_CHAR) at a
    /// time; false for no such control.
    virtual bool Type(int iId, std::u16string_view sText) = 0;
    /// Replaces the text of an enabled edit by pasting (WM_PASTE).
    virtual bool Paste(int iId, std::u16string_view sText) = 0;
    /// Chooses entry `iIndex` of an enabled list.
    virtual bool Select(int iId, int iIndex) = 0;
    /// Presses an enabled button (push button, radio button, check box).
    virtual bool Press(int iId) = 0;
    /// Closes the dialog with its close box (the procedure's Cancel path).
    virtual void Close() = 0;
    /// Whether the dialog has ended.
    virtual bool IsEnded() const = 0;
};

/// Shows messages to the user, or answers for the user where nobody can be
/// asked. Safe to call from any thread. Never throws.
class QDPLATFORM_API IPresenter
{
public:
    virtual ~IPresenter() = default;

    /// Shows a message box with `sText` and `sCaption`; `uiFlags` are the
    /// MB_... flags (buttons, icon, default button, modality). Returns the
    /// chosen button (IDOK, IDCANCEL, ...), or 0 when the box cannot be shown
    /// (an unknown button set).
    virtual int ShowMessageBox(HWND hOwner, std::u16string_view sText, std::u16string_view sCaption,
                               UINT uiFlags) = 0;

    /// One entry of a popup menu as it would be shown.
    struct MenuEntry
    {
        UINT uiCommand;  ///< 0 for a separator
        std::u16string sText;
        bool bEnabled;
        bool bChecked;
        bool bSeparator;
    };
    /// Shows a popup menu at screen point (`iX`, `iY`) for `hOwner` and
    /// returns the command chosen, 0 when the menu was cancelled.
    virtual UINT TrackPopupMenu(HWND hOwner, const std::vector<MenuEntry>& voEntries, int iX,
                                int iY) = 0;

    /// A progress window as it would be shown: its title, message and bar
    /// position within 0..`iRange`; `bVisible` false when it goes away. Never
    /// waits for anybody.
    virtual void ShowActivity(HWND hWindow, std::u16string_view sTitle,
                              std::u16string_view sMessage, int iPosition, int iRange,
                              bool bVisible) = 0;

    /// Shows a dialog that asks the user and works it through `oDialog` until
    /// it ends (a presenter with nothing more to give closes it). False when
    /// the dialog cannot be shown at all: it then ends as cancelled. The
    /// default shows nothing.
    virtual bool DriveDialog(IDialogSession& oDialog);

    /// Whether this presenter can ask a person (or a script in a person's
    /// place). The default cannot.
    virtual bool CanAskUser() const;

    /// Opens a help file or address for the user; false when it cannot. The
    /// default opens nothing.
    virtual bool OpenHelp(std::u16string_view sTarget);

    /// The presenter of this process: the one set for testing, else the
    /// headless default.
    static IPresenter& Default();

    /// Installs `poPresenter` for the whole process; nullptr restores the
    /// headless default. The caller keeps ownership and keeps it alive.
    static void SetForTesting(IPresenter* poPresenter);
    /// The same for a host that chooses how its process asks the user.
    static void SetForProcess(IPresenter* poPresenter) { SetForTesting(poPresenter); }
};

/// The answer that nobody's choice is taken to be, by the box's button set:
/// Cancel where the box has one, else No, else its default button (MB_DEFBUTTON
/// flags; the first when none is given). 0 for an unknown button set.
QDPLATFORM_API int SafeDefaultAnswer(UINT uiFlags);

}  // namespace platform
