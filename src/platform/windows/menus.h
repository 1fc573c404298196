// Popup menus: a handle table of menus and their entries. A tracked menu goes
// through the platform presenter, which shows it (or, headless, cancels it at
// once) and answers the command chosen.
#pragma once

#include "platform/exports.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"

#include <cstdint>

namespace platform
{

// Entry flags of AppendMenuW.
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_SEPARATOR = 0x0800;
/// TrackPopupMenuEx: return the command instead of posting WM_COMMAND.
inline constexpr UINT TPM_RETURNCMD = 0x0100;

/// The accessibility record at the start of an owner-drawn entry's item data.
inline constexpr DWORD MSAA_MENU_SIG = 0xAA0DF00D;
struct MSAAMENUINFO
{
    DWORD dwMSAASignature;
    DWORD cchWText;
    WCHAR* pszWText;
};

QDPLATFORM_API HMENU CreatePopupMenu();
/// Appends an entry: a separator, an owner-drawn entry whose `pvItem` is its
/// item data (its text read from an accessibility record there), or a text
/// entry whose `pvItem` is a zero-terminated text. False for no menu.
QDPLATFORM_API bool AppendMenuW(HMENU hMenu, UINT uiFlags, UINT_PTR uiId, const void* pvItem);
/// The check bitmaps of an entry; there are no bitmaps here: true for an
/// entry that exists.
QDPLATFORM_API bool SetMenuItemBitmaps(HMENU hMenu, UINT uiId, UINT uiFlags, void* hUnchecked,
                                       void* hChecked);
QDPLATFORM_API bool DestroyMenu(HMENU hMenu);
/// Number of entries; -1 for no menu.
QDPLATFORM_API int GetMenuItemCount(HMENU hMenu);
/// Shows the menu through the presenter at screen point (x, y). With
/// TPM_RETURNCMD the command chosen (0 when cancelled); otherwise the command
/// is posted to `hOwner` as WM_COMMAND and the answer is non-zero when one
/// was chosen.
QDPLATFORM_API UINT TrackPopupMenuEx(HMENU hMenu, UINT uiFlags, int x, int y, HWND hOwner,
                                     const void* pvExclude);
/// Maps points from the client area of `hFrom` to that of `hTo` (null: the
/// screen). Windows have no place on a screen here: every client area starts
/// at the screen's origin, so the points stay as they are. 0 for a window
/// that does not exist.
QDPLATFORM_API int MapWindowPoints(HWND hFrom, HWND hTo, POINT* paoPoints, UINT cPoints);

}  // namespace platform
