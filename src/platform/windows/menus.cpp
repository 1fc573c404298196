// The menu table and tracking through the presenter.
#include "platform/windows/menus.h"

#include "platform/core/lasterror.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/messagewindow.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

namespace
{

// One appended entry, kept as the caller gave it. The raw flags stay here, and TrackPopupMenuEx
// derives separator, enabled and checked from them at each call.
struct MenuItem
{
    UINT uiFlags;
    UINT_PTR uiId;
    std::u16string sText;
};

struct MenuState
{
    std::mutex mtx;
    // Keyed by the handle's numeric value. A handle points at no memory, so one that was destroyed
    // or made up ends as a failed lookup.
    std::map<std::uintptr_t, std::vector<MenuItem>> mapMenus;
    std::uintptr_t uiNext = 0x5E0010;  ///< menu handles are never reused
};

MenuState& GetMenuState()
{
    static MenuState* const s_poState = new MenuState();  // lives through exit
    return *s_poState;
}

}  // namespace

HMENU CreatePopupMenu()
{
    MenuState& oState = GetMenuState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    // Stepped before use, so the first handle is 0x5E0014 and the next 0x5E0018.
    oState.uiNext += 4;
    oState.mapMenus.emplace(oState.uiNext, std::vector<MenuItem>());
    return reinterpret_cast<HMENU>(oState.uiNext);
}

bool AppendMenuW(HMENU hMenu, UINT uiFlags, UINT_PTR uiId, const void* pvItem)
{
    std::u16string sText;
    if ((uiFlags & MF_OWNERDRAW) != 0 && pvItem != nullptr)
    {
        const auto* poRecord = static_cast<const MSAAMENUINFO*>(pvItem);
        // Item data without the signature leaves the text empty, but the entry is still appended.
        // The record carries the length, so its text needs no terminator; pvItem must be large
        // enough to be read as a record.
        if (poRecord->dwMSAASignature == MSAA_MENU_SIG && poRecord->pszWText != nullptr)
            sText.assign(poRecord->pszWText, poRecord->cchWText);
    }
    else if ((uiFlags & MF_SEPARATOR) == 0 && pvItem != nullptr)
    {
        sText = static_cast<const WCHAR*>(pvItem);
    }
    MenuState& oState = GetMenuState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const auto it = oState.mapMenus.find(reinterpret_cast<std::uintptr_t>(hMenu));
    if (it == oState.mapMenus.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    it->second.push_back(MenuItem{uiFlags, uiId, std::move(sText)});
    return true;
}

bool SetMenuItemBitmaps(HMENU hMenu, UINT uiId, UINT /*uiFlags*/, void* /*hUnchecked*/,
                        void* /*hChecked*/)
{
    MenuState& oState = GetMenuState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const auto it = oState.mapMenus.find(reinterpret_cast<std::uintptr_t>(hMenu));
    if (it == oState.mapMenus.end())
        return false;
    for (const MenuItem& oItem : it->second)
    {
        // Separators are passed over, so an id that matches just a separator does not count as an
        // existing entry.
        if (oItem.uiId == uiId && (oItem.uiFlags & MF_SEPARATOR) == 0)
            return true;
    }
    return false;
}

bool DestroyMenu(HMENU hMenu)
{
    MenuState& oState = GetMenuState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    return oState.mapMenus.erase(reinterpret_cast<std::uintptr_t>(hMenu)) != 0;
}

int GetMenuItemCount(HMENU hMenu)
{
    MenuState& oState = GetMenuState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const auto it = oState.mapMenus.find(reinterpret_cast<std::uintptr_t>(hMenu));
    return it == oState.mapMenus.end() ? -1 : static_cast<int>(it->second.size());
}

UINT TrackPopupMenuEx(HMENU hMenu, UINT uiFlags, int x, int y, HWND hOwner,
                      const void* /*pvExclude*/)
{
    // The entries are copied inside the block below so that the lock is free while the presenter
    // runs. The menu may then be changed or destroyed meanwhile without touching this list.
    std::vector<IPresenter::MenuEntry> voEntries;
    {
        MenuState& oState = GetMenuState();
        std::lock_guard<std::mutex> oLock(oState.mtx);
        const auto it = oState.mapMenus.find(reinterpret_cast<std::uintptr_t>(hMenu));
        if (it == oState.mapMenus.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        for (const MenuItem& oItem : it->second)
        {
            const bool bSeparator = (oItem.uiFlags & MF_SEPARATOR) != 0;
            voEntries.push_back(
                IPresenter::MenuEntry{bSeparator ? 0u : static_cast<UINT>(oItem.uiId), oItem.sText,
                                      (oItem.uiFlags & (MF_GRAYED | MF_DISABLED)) == 0,
                                      (oItem.uiFlags & MF_CHECKED) != 0, bSeparator});
        }
    }
    UINT uiChosen = IPresenter::Default().TrackPopupMenu(hOwner, voEntries, x, y);
    // Only an enabled entry of this menu can be chosen.
    bool bValid = false;
    // The answer is checked against the copied entries. With 101 enabled and 102 grayed, an answer
    // of 102 becomes 0, the same as a cancelled menu. If two entries share a command, one enabled
    // entry is enough.
    for (const IPresenter::MenuEntry& oEntry : voEntries)
        bValid = bValid || (uiChosen != 0 && oEntry.uiCommand == uiChosen && oEntry.bEnabled);
    if (!bValid)
        uiChosen = 0;
    if ((uiFlags & TPM_RETURNCMD) != 0)
        return uiChosen;
    // The owner test matters because PostMessage with a null window posts to the calling thread's
    // queue. Without an owner the command is dropped, yet the answer is still 1.
    if (uiChosen != 0 && hOwner != nullptr)
        PostMessage(hOwner, WM_COMMAND, uiChosen, 0);
    return uiChosen != 0 ? 1 : 0;
}

int MapWindowPoints(HWND hFrom, HWND hTo, POINT* /*paoPoints*/, UINT /*cPoints*/)
{
    // Null stands for the screen and passes; a non-null handle must name an existing window.
    if ((hFrom != nullptr && !IsWindow(hFrom)) || (hTo != nullptr && !IsWindow(hTo)))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return 1;  // no offset between client areas and the screen
}

}  // namespace platform
