// A small owner-drawn context menu for dialogs: the caller's entries (text,
// enabled, checked, or a separator), shown at a point in dialog units or on
// the screen; the entry picked comes back. Each entry carries the standard
// accessibility record of owner-drawn menus so that screen readers read it.
#pragma once

#include "platform/exports.h"
#include "platform/windows/menus.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <array>
#include <memory>
#include <vector>

/// One entry, owned by the caller; the menu reads it while the menu exists.
class QDSUPPORT_API PopupMenuData
{
public:
    PopupMenuData(int iId, const CVString& sText, bool bSelected, bool bEnabled);
    /// A separator (the argument is not used).
    explicit PopupMenuData(bool bUnused);
    PopupMenuData(const PopupMenuData&) = default;
    PopupMenuData& operator=(const PopupMenuData&) = default;

    void setIsEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    void setIsSelected(bool bSelected) { m_bSelected = bSelected; }
    bool isSelected() const { return m_bSelected; }
    bool isEnabled() const { return m_bEnabled; }
    bool isSeparator() const { return m_bSeparator; }
    int getId() const { return m_iId; }
    const CVString& getText() const { return m_sText; }

private:
    int m_iId;  ///< -1 for a separator
    CVString m_sText;
    bool m_bEnabled;
    bool m_bSelected;
    bool m_bSeparator;
};

class PopupMenuItem;

/// The item data of an owner-drawn entry: the accessibility record, then
/// the entry it belongs to.
struct PopupMenuItemRecord
{
    platform::MSAAMENUINFO oAccessibility;
    PopupMenuItem* poItem;
};

/// One non-separator entry of the menu, owned by the `PopupMenu`.
class QDSUPPORT_API PopupMenuItem
{
public:
    PopupMenuItem(HMENU hMenu, PopupMenuData& oData, HFONT hFont, int iCommand, UINT uiFlags);
    virtual ~PopupMenuItem();
    PopupMenuItem(const PopupMenuItem&) = delete;
    PopupMenuItem& operator=(const PopupMenuItem&) = delete;

    /// Builds the accessibility record and appends the owner-drawn entry.
    bool appendMenu();
    CVString getDisplayString() const { return m_poData->getText(); }
    PopupMenuData* getMenuItemData(int iCommand) const;
    /// The width of the text and a check mark in the window's device context
    /// (measured through the graphics layer's fonts); 0 when the context, the
    /// font or the extent cannot be had.
    int getDisplayWidth(HWND hWindow) const;
    /// Draws the entry; the platform draws nothing of it (see the source).
    void drawItem(HWND hWindow, const void* poDrawItem);

    int getCommand() const { return m_iCommand; }

    /// The three strokes of the check mark in a rectangle (i = 0, 1, 2, each a
    /// polyline of three points), mirrored for right-to-left languages.
    static std::array<POINT, 3> GetCheckMarkStroke(const RECT& oItem, int i, bool bRightToLeft);

    /// The font the item is measured and drawn with.
    HFONT GetFont() const { return m_hFont; }

protected:
    int getTextSpacing() const { return 0; }

private:
    void createMenuItemStruct();

    HMENU m_hMenu;
    PopupMenuData* m_poData;  ///< not owned
    HFONT m_hFont;            ///< not owned
    int m_iCommand;
    UINT m_uiFlags;
    std::unique_ptr<PopupMenuItemRecord> m_poRecord;
};

/// The menu. Belongs to the thread of its owner window. Nothing throws
/// except the standard out-of-memory exception.
class QDSUPPORT_API PopupMenu
{
public:
    PopupMenu(HWND hOwner, HFONT hFont);
    virtual ~PopupMenu();
    PopupMenu(const PopupMenu&) = delete;
    PopupMenu& operator=(const PopupMenu&) = delete;

    /// Builds the menu: entries get the identifiers `iFirst`, `iFirst` + 1, ...
    /// in order; separators take none.
    void initialize(const std::vector<PopupMenuData*>& vpoEntries, int iFirst);
    /// Shows the menu at `oPoint` (screen coordinates, or dialog units of the
    /// owner) and returns the entry chosen, null when cancelled.
    PopupMenuData* displayMenu(POINT oPoint, bool bScreenCoordinates);
    /// The owner's WM_MEASUREITEM and WM_DRAWITEM; true when handled.
    bool measureItem(WPARAM wParam, LPARAM lParam);
    bool drawItem(WPARAM wParam, LPARAM lParam);
    PopupMenuData* getMenuItemData(int iCommand) const;
    bool containsMenuItem(int iCommand) const
    {
        return m_iFirst <= iCommand && iCommand <= m_iLast;
    }
    int getDisplayWidth(HWND hWindow, int iCommand) const;
    bool getHasPopupMenuItem() const { return m_bHasPopupMenuItem; }
    HMENU getMenuHandle() const { return m_hMenu; }

    /// The menu flags of an entry.
    static UINT FlagsOf(const PopupMenuData& oData);

protected:
    PopupMenuItem* findItem(int iCommand) const;
    void doCleanup();

private:
    HWND m_hOwner;
    HFONT m_hFont;
    HMENU m_hMenu;
    std::vector<std::unique_ptr<PopupMenuItem>> m_vpoItems;
    bool m_bHasPopupMenuItem;
    int m_iFirst;
    int m_iLast;
};
