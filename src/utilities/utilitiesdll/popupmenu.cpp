// Owner-drawn popup menus over the platform's menus.
#include "utilities/utilitiesdll/popupmenu.h"

#include "platform/windows/messagewindow.h"
#include "platform/windows/windowservices.h"
#include "utilities/utilitiesdll/windowhelpers.h"

PopupMenuData::PopupMenuData(int iId, const CVString& sText, bool bSelected, bool bEnabled)
    : m_iId(iId), m_sText(sText), m_bEnabled(bEnabled), m_bSelected(bSelected), m_bSeparator(false)
{
}

PopupMenuData::PopupMenuData(bool /*bUnused*/)
    : m_iId(-1), m_bEnabled(false), m_bSelected(false), m_bSeparator(true)
{
}

PopupMenuItem::PopupMenuItem(HMENU hMenu, PopupMenuData& oData, HFONT hFont, int iCommand,
                             UINT uiFlags)
    : m_hMenu(hMenu), m_poData(&oData), m_hFont(hFont), m_iCommand(iCommand), m_uiFlags(uiFlags)
{
}

PopupMenuItem::~PopupMenuItem() = default;

void PopupMenuItem::createMenuItemStruct()
{
    m_poRecord = std::make_unique<PopupMenuItemRecord>();
    m_poRecord->oAccessibility.dwMSAASignature = platform::MSAA_MENU_SIG;
    m_poRecord->oAccessibility.cchWText = static_cast<DWORD>(m_poData->getText().GetLength());
    // The text stays the entry's; the menu only reads it while it exists.
    m_poRecord->oAccessibility.pszWText = const_cast<WCHAR*>(m_poData->getText().GetString());
    m_poRecord->poItem = this;
}

bool PopupMenuItem::appendMenu()
{
    createMenuItemStruct();
    const bool bAppended =
        platform::AppendMenuW(m_hMenu, m_uiFlags | platform::MF_OWNERDRAW,
                              static_cast<UINT_PTR>(m_iCommand), m_poRecord.get());
    platform::SetMenuItemBitmaps(m_hMenu, static_cast<UINT>(m_iCommand), 0, nullptr, nullptr);
    return bAppended;
}

PopupMenuData* PopupMenuItem::getMenuItemData(int iCommand) const
{
    return iCommand == m_iCommand ? m_poData : nullptr;
}

int PopupMenuItem::getDisplayWidth(HWND hWindow) const
{
    HDC hdc = platform::GetDC(hWindow);
    if (hdc == nullptr)
        return 0;
    int iWidth = 0;
    HGDIOBJ hPrevious = m_hFont != nullptr ? platform::SelectObject(hdc, m_hFont) : nullptr;
    const CVString sText = getDisplayString();
    SIZE oSize{};
    if ((m_hFont == nullptr || hPrevious != nullptr) &&
        platform::GetTextExtentPoint32W(hdc, sText.GetString(), sText.GetLength(), &oSize))
        iWidth = oSize.cx + platform::GetSystemMetrics(platform::SM_CXMENUCHECK);
    if (hPrevious != nullptr)
        platform::SelectObject(hdc, hPrevious);
    platform::ReleaseDC(hWindow, hdc);
    return iWidth;
}

void PopupMenuItem::drawItem(HWND /*hWindow*/, const void* /*poDrawItem*/)
{
    // Nothing is drawn: the platform's device contexts write text only as
    // TextOutW does, without the opaque background of ExtTextOutW under it,
    // and have no pens, polylines or system colours for the entry's colours
    // and its check mark.
}

std::array<POINT, 3> PopupMenuItem::GetCheckMarkStroke(const RECT& oItem, int i, bool bRightToLeft)
{
    const LONG y = oItem.top + (oItem.bottom - oItem.top) / 2 - 1 + i;
    const LONG x = oItem.left;
    if (bRightToLeft)
        return {POINT{x + 1, y - 2}, POINT{x + 5, y + 2}, POINT{x + 9, y}};
    return {POINT{x + 3, y}, POINT{x + 5, y + 2}, POINT{x + 10, y - 3}};
}

PopupMenu::PopupMenu(HWND hOwner, HFONT hFont)
    : m_hOwner(hOwner),
      m_hFont(hFont),
      m_hMenu(nullptr),
      m_bHasPopupMenuItem(false),
      m_iFirst(100000),
      m_iLast(-1)
{
}

PopupMenu::~PopupMenu()
{
    doCleanup();
}

UINT PopupMenu::FlagsOf(const PopupMenuData& oData)
{
    UINT uiFlags =
        oData.isEnabled() ? platform::MF_ENABLED : (platform::MF_GRAYED | platform::MF_DISABLED);
    if (oData.isSelected())
        uiFlags |= platform::MF_CHECKED;
    return uiFlags;
}

void PopupMenu::initialize(const std::vector<PopupMenuData*>& vpoEntries, int iFirst)
{
    m_iFirst = iFirst;
    if (m_hMenu != nullptr)
        doCleanup();
    m_hMenu = platform::CreatePopupMenu();
    if (m_hMenu == nullptr)
        return;
    int iId = iFirst;
    for (PopupMenuData* poEntry : vpoEntries)
    {
        if (poEntry == nullptr)
            continue;
        if (poEntry->isSeparator())
        {
            platform::AppendMenuW(m_hMenu, platform::MF_SEPARATOR, 0, nullptr);
            continue;
        }
        auto poItem =
            std::make_unique<PopupMenuItem>(m_hMenu, *poEntry, m_hFont, iId, FlagsOf(*poEntry));
        poItem->appendMenu();
        m_vpoItems.push_back(std::move(poItem));
        ++iId;
    }
    m_iLast = iId - 1;
}

PopupMenuData* PopupMenu::displayMenu(POINT oPoint, bool bScreenCoordinates)
{
    if (m_hMenu == nullptr)
        return nullptr;
    if (!bScreenCoordinates)
    {
        DialogConversion oConversion;
        oConversion.initDialogConversions(m_hOwner);
        const RECT oPixels =
            oConversion.dialogUnitsToPixels(RECT{oPoint.x, oPoint.y, oPoint.x + 10, oPoint.y + 10});
        POINT oCorner{oPixels.left, oPixels.top};
        platform::MapWindowPoints(m_hOwner, nullptr, &oCorner, 1);
        oPoint = oCorner;
    }
    const UINT uiCommand = platform::TrackPopupMenuEx(m_hMenu, platform::TPM_RETURNCMD, oPoint.x,
                                                      oPoint.y, m_hOwner, nullptr);
    return getMenuItemData(static_cast<int>(uiCommand));
}

bool PopupMenu::measureItem(WPARAM wParam, LPARAM lParam)
{
    // The MEASUREITEMSTRUCT fields: CtlType, CtlID, itemID, itemWidth, itemHeight.
    struct MeasureItem
    {
        UINT CtlType;
        UINT CtlID;
        UINT itemID;
        UINT itemWidth;
        UINT itemHeight;
        ULONG_PTR itemData;
    };
    if (wParam != 0 || lParam == 0)
        return false;
    auto* poMeasure = reinterpret_cast<MeasureItem*>(lParam);
    const int iCommand = static_cast<int>(poMeasure->itemID);
    if (!containsMenuItem(iCommand))
        return false;
    poMeasure->itemWidth = static_cast<UINT>(getDisplayWidth(m_hOwner, iCommand));
    HDC hdc = platform::GetDC(m_hOwner);
    if (hdc == nullptr)
        return true;  // no device context of the owner: the width alone
    PopupMenuItem* poItem = findItem(iCommand);
    HGDIOBJ hPrevious = poItem != nullptr && poItem->GetFont() != nullptr
                            ? platform::SelectObject(hdc, poItem->GetFont())
                            : nullptr;
    SIZE oSize{};
    if (platform::GetTextExtentPoint32W(hdc, u"O", 1, &oSize))
        poMeasure->itemHeight = static_cast<UINT>(oSize.cy + 1);
    if (hPrevious != nullptr)
        platform::SelectObject(hdc, hPrevious);
    platform::ReleaseDC(m_hOwner, hdc);
    return true;
}

bool PopupMenu::drawItem(WPARAM wParam, LPARAM lParam)
{
    // The DRAWITEMSTRUCT up to its item data.
    struct DrawItem
    {
        UINT CtlType;
        UINT CtlID;
        UINT itemID;
        UINT itemAction;
        UINT itemState;
        HWND hwndItem;
        void* hDC;
        RECT rcItem;
        ULONG_PTR itemData;
    };
    if (wParam != 0 || lParam == 0)
        return false;
    const auto* poDraw = reinterpret_cast<const DrawItem*>(lParam);
    const auto* poRecord = reinterpret_cast<const PopupMenuItemRecord*>(poDraw->itemData);
    if (poRecord != nullptr &&
        poRecord->oAccessibility.dwMSAASignature == platform::MSAA_MENU_SIG &&
        poRecord->poItem != nullptr)
        poRecord->poItem->drawItem(m_hOwner, poDraw);
    return true;
}

PopupMenuData* PopupMenu::getMenuItemData(int iCommand) const
{
    const PopupMenuItem* poItem = findItem(iCommand);
    return poItem == nullptr ? nullptr : poItem->getMenuItemData(iCommand);
}

int PopupMenu::getDisplayWidth(HWND hWindow, int iCommand) const
{
    const PopupMenuItem* poItem = findItem(iCommand);
    return poItem == nullptr ? 0 : poItem->getDisplayWidth(hWindow);
}

PopupMenuItem* PopupMenu::findItem(int iCommand) const
{
    for (const auto& poItem : m_vpoItems)
    {
        if (poItem->getCommand() == iCommand)
            return poItem.get();
    }
    return nullptr;
}

void PopupMenu::doCleanup()
{
    if (m_hMenu != nullptr)
        platform::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    m_vpoItems.clear();
}
