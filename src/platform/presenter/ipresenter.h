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

    /// The presenter of this process: the one set for testing, else the
    /// headless default.
    static IPresenter& Default();

    /// Installs `poPresenter` for the whole process; nullptr restores the
    /// headless default. The caller keeps ownership and keeps it alive.
    static void SetForTesting(IPresenter* poPresenter);
};

/// The answer that nobody's choice is taken to be, by the box's button set:
/// Cancel where the box has one, else No, else its default button (MB_DEFBUTTON
/// flags; the first when none is given). 0 for an unknown button set.
QDPLATFORM_API int SafeDefaultAnswer(UINT uiFlags);

}  // namespace platform
