// The list view's operations, each a message to the control.
#include "utilities/utilitiesdll/listviewbase.h"

#include "platform/windows/messagewindow.h"
#include "utilities/utilitiesdll/windowhelpers.h"

#include <cwctype>
#include <vector>

using namespace platform;

namespace
{

constexpr DWORD s_dwBaseStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;

// Case-insensitive comparison as the runtime's wide comparison does it.
int CompareWithoutCase(const CVString& sFirst, const CVString& sSecond)
{
    const std::u16string_view a = sFirst.GetView();
    const std::u16string_view b = sSecond.GetView();
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    {
        const auto ca = std::towlower(static_cast<wint_t>(a[i]));
        const auto cb = std::towlower(static_cast<wint_t>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

ListViewBase::ListViewBase(HWND hParent, int iControlId, HFONT hFont, POINT oPosition, SIZE oSize,
                           bool bVisible, LONG lExtraStyle, bool bSortableHeader)
    : m_hListView(nullptr), m_iReferenceWidth(0), m_iColumns(0), m_bDoubleClicked(false)
{
    RegisterListViewClass();
    DWORD dwStyle = static_cast<DWORD>(lExtraStyle) | s_dwBaseStyle;
    if (!bSortableHeader)
        dwStyle |= LVS_NOSORTHEADER;
    if (bVisible)
        dwStyle |= WS_VISIBLE;
    DialogConversion oConversion;
    oConversion.initDialogConversions(hParent);
    const RECT oRect = oConversion.dialogUnitsToPixels(
        RECT{oPosition.x, oPosition.y, oPosition.x + oSize.cx, oPosition.y + oSize.cy});
    m_hListView = CreateWindowEx(0, WC_LISTVIEWW, u"", dwStyle, oRect.left, oRect.top,
                                 oRect.right - oRect.left, oRect.bottom - oRect.top, hParent,
                                 reinterpret_cast<HMENU>(static_cast<std::intptr_t>(iControlId)),
                                 nullptr, nullptr);
    if (m_hListView == nullptr)
        return;
    Send(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), FALSE);
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    Send(LVM_DELETEALLITEMS, 0, 0);
    m_iReferenceWidth = LoWord(static_cast<std::uintptr_t>(
        Send(LVM_APPROXIMATEVIEWRECT, 1, static_cast<LPARAM>(0xFFFFFFFF))));
}

ListViewBase::~ListViewBase()
{
    if (m_hListView != nullptr)
        DestroyWindow(m_hListView);
}

LRESULT ListViewBase::Send(UINT uiMessage, WPARAM wParam, LPARAM lParam) const
{
    return m_hListView == nullptr ? 0 : SendMessage(m_hListView, uiMessage, wParam, lParam);
}

void ListViewBase::insertColumn(int iColumn, int iWidth, const CVString& sTitle,
                                unsigned int uiPercent)
{
    std::u16string sText(sTitle.GetView());
    LVCOLUMNW oColumn{
        LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM, LVCFMT_LEFT, 1, sText.data(), 0, iColumn};
    Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(iColumn), reinterpret_cast<LPARAM>(&oColumn));
    ++m_iColumns;
    Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(iColumn),
         static_cast<LPARAM>(static_cast<WORD>(LVSCW_AUTOSIZE_USEHEADER)));
    if (m_iReferenceWidth == 0)
        m_iReferenceWidth =
            static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(iColumn), 0));
    int iFinal = iWidth;
    if (iWidth == LVSCW_AUTOSIZE)
        iFinal = uiPercent != 0
                     ? static_cast<int>(uiPercent * static_cast<unsigned>(m_iReferenceWidth) / 100)
                     : LVSCW_AUTOSIZE_USEHEADER;
    Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(iColumn),
         static_cast<LPARAM>(static_cast<WORD>(iFinal)));
}

void ListViewBase::setColumnWidthToDisplayLongestText(int iColumn)
{
    const int cRows = getItemCount();
    if (cRows <= 0)
        return;
    // Each cell's text extent in the control's own context, as it comes; no
    // margin is added.
    const HDC hdc = platform::GetDC(m_hListView);
    int iWidest = 0;
    for (int iRow = 0; iRow < cRows; ++iRow)
    {
        CVString sText;
        getRowData(iRow, iColumn, sText, 100000);
        SIZE oExtent{};
        if (platform::GetTextExtentPoint32W(hdc, sText.GetString(), sText.GetLength(), &oExtent))
            iWidest = std::max(iWidest, static_cast<int>(oExtent.cx));
    }
    platform::ReleaseDC(m_hListView, hdc);
    Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(iColumn),
         static_cast<LPARAM>(static_cast<WORD>(iWidest)));
}

bool ListViewBase::processWindowsMessage(HWND /*hWindow*/, UINT uiMessage, WPARAM /*wParam*/,
                                         LPARAM lParam)
{
    if (uiMessage != WM_NOTIFY || lParam == 0)
        return false;
    m_bDoubleClicked = false;
    const auto* poHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (poHeader->code == LVN_ITEMCHANGED)
    {
        const auto* poChange = reinterpret_cast<const NMLISTVIEW*>(lParam);
        return poChange->uChanged == LVIF_STATE &&
               ((poChange->uOldState ^ poChange->uNewState) & LVIS_SELECTED) != 0;
    }
    if (poHeader->code == NM_DBLCLK)
    {
        const auto* poClick = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (poClick->iItem >= 0)
        {
            m_bDoubleClicked = true;
            return true;
        }
    }
    return false;
}

int ListViewBase::CompareRows(LPARAM lFirst, LPARAM lSecond, LPARAM lSort)
{
    const auto* poSort = reinterpret_cast<const SortRecord*>(lSort);
    CVString sFirst, sSecond;
    poSort->poList->getRowData(poSort->poList->FindItem(lFirst), poSort->iColumn, sFirst, 50);
    poSort->poList->getRowData(poSort->poList->FindItem(lSecond), poSort->iColumn, sSecond, 50);
    for (CVString* psText : {&sFirst, &sSecond})
    {
        psText->Remove(u'[');
        psText->Remove(u']');
    }
    return poSort->bDescending ? CompareWithoutCase(sSecond, sFirst)
                               : CompareWithoutCase(sFirst, sSecond);
}

void ListViewBase::SortListView(int iColumn, bool bDescending)
{
    SortRecord oSort{this, iColumn, bDescending};
    Send(LVM_SORTITEMS, reinterpret_cast<WPARAM>(&oSort), reinterpret_cast<LPARAM>(&CompareRows));
}

bool ListViewBase::setImageList(void* hImageList, int /*iUnused*/)
{
    if (m_hListView == nullptr)
        return false;
    Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(hImageList));
    return true;
}

bool ListViewBase::setItem(LVITEMW& oItem)
{
    return Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&oItem)) == 1;
}

bool ListViewBase::getItem(LVITEMW& oItem) const
{
    return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&oItem)) == 1;
}

int ListViewBase::addListViewItem(int iIndex, int iImage)
{
    return addListViewItemLparam(iIndex, 0, iImage);
}

int ListViewBase::addListViewItemLparam(int iIndex, LPARAM lParam, int iImage)
{
    WCHAR szEmpty[1] = {0};
    LVITEMW oItem{LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE,
                  iIndex,
                  0,
                  0,
                  0,
                  szEmpty,
                  0,
                  iImage,
                  lParam};
    return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&oItem)));
}

int ListViewBase::insertRow(int iImage)
{
    const int iIndex = addListViewItem(getItemCount(), iImage);
    Send(LVM_UPDATE, static_cast<WPARAM>(iIndex), 0);
    return iIndex;
}

int ListViewBase::insertRowLparam(LPARAM lParam, int iImage)
{
    const int iIndex = addListViewItemLparam(getItemCount(), lParam, iImage);
    Send(LVM_UPDATE, static_cast<WPARAM>(iIndex), 0);
    return iIndex;
}

void ListViewBase::changeRowData(int iRow, int iColumn, const CVString& sText)
{
    std::u16string sCopy(sText.GetView());
    LVITEMW oItem{0, iRow, iColumn, 0, 0, sCopy.data(), 0, 0, 0};
    Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(iRow), reinterpret_cast<LPARAM>(&oItem));
    Send(LVM_UPDATE, static_cast<WPARAM>(iRow), 0);
}

int ListViewBase::getRowData(int iRow, int iColumn, CVString& sText, int iMaximum) const
{
    std::vector<WCHAR> vchBuffer(static_cast<std::size_t>(std::max(iMaximum, 0)) + 1, 0);
    LVITEMW oItem{LVIF_TEXT | LVIF_PARAM | LVIF_STATE,
                  iRow,
                  iColumn,
                  0,
                  0xFFFFFFFF,
                  vchBuffer.data(),
                  iMaximum + 1,
                  0,
                  0};
    const auto iAnswer = static_cast<int>(Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&oItem)));
    if (iAnswer != 0)
        sText = CVString(vchBuffer.data());
    else
        sText.Empty();
    return iAnswer;
}

int ListViewBase::getSelection(int iStart) const
{
    const int cRows = getItemCount();
    for (int i = std::max(iStart, 0); i < cRows; ++i)
    {
        if ((Send(LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED) != 0)
            return i;
    }
    return -1;
}

LPARAM ListViewBase::getItemParamSelection(int iStart) const
{
    for (int i = getSelection(iStart); i >= 0; i = getSelection(i + 1))
    {
        LVITEMW oItem{LVIF_PARAM, i, 0, 0, 0, nullptr, 0, 0, 0};
        if (getItem(oItem))
            return oItem.lParam;
    }
    return 0;
}

int ListViewBase::getItemImageIndex(int iRow) const
{
    LVITEMW oItem{LVIF_IMAGE, iRow, 0, 0, 0, nullptr, 0, 0, 0};
    return getItem(oItem) ? oItem.iImage : 0;
}

bool ListViewBase::itemHasFocus(int iRow) const
{
    return (Send(LVM_GETITEMSTATE, static_cast<WPARAM>(iRow), LVIS_FOCUSED) & LVIS_FOCUSED) != 0;
}

void ListViewBase::SetState(int iRow, UINT uiState, UINT uiMask)
{
    LVITEMW oItem{LVIF_STATE, iRow, 0, uiState, uiMask, nullptr, 0, 0, 0};
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(iRow), reinterpret_cast<LPARAM>(&oItem));
}

void ListViewBase::setFocusOnItem(int iRow)
{
    SetState(iRow, LVIS_FOCUSED, LVIS_FOCUSED);
}

void ListViewBase::selectItem(int iRow)
{
    SetState(iRow, LVIS_SELECTED, LVIS_SELECTED);
}

void ListViewBase::deselectItem(int iRow)
{
    SetState(iRow, 0, LVIS_SELECTED);
}

void ListViewBase::clearSelection()
{
    const int cRows = getItemCount();
    for (int i = 0; i < cRows; ++i)
        SetState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
}

void ListViewBase::listViewSetSelectionMark(int iRow)
{
    Send(LVM_SETSELECTIONMARK, 0, iRow);
    SetState(iRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

bool ListViewBase::getCheckState(HWND hWindow, int iRow)
{
    const auto uiState = static_cast<UINT>(
        SendMessage(hWindow, LVM_GETITEMSTATE, static_cast<WPARAM>(iRow), LVIS_STATEIMAGEMASK));
    return (uiState >> 12) == 2;
}

void ListViewBase::setExtendedListViewStyle(bool bCheckBoxes)
{
    DWORD dwStyle = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES;
    if (bCheckBoxes)
        dwStyle |= LVS_EX_CHECKBOXES;
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(dwStyle));
}

void ListViewBase::deleteData(int iRow)
{
    Send(LVM_DELETEITEM, static_cast<WPARAM>(iRow), 0);
}

void ListViewBase::deleteAllData()
{
    Send(LVM_DELETEALLITEMS, 0, 0);
}

bool ListViewBase::listViewDeleteColumn(int iColumn)
{
    if (m_hListView == nullptr || iColumn <= 0)
        return false;
    return Send(LVM_DELETECOLUMN, static_cast<WPARAM>(iColumn), 0) == 1;
}

bool ListViewBase::listViewGetColumnInfo(int iColumn, LVCOLUMNW& oColumn) const
{
    if (m_hListView == nullptr || iColumn < 0)
        return false;
    return Send(LVM_GETCOLUMNW, static_cast<WPARAM>(iColumn), reinterpret_cast<LPARAM>(&oColumn)) ==
           1;
}

int ListViewBase::listViewGetColumnWidth(int iColumn) const
{
    if (m_hListView == nullptr || iColumn < 0)
        return 0;
    return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(iColumn), 0));
}

int ListViewBase::getColumnCount() const
{
    if (m_hListView == nullptr)
        return -1;
    int cColumns = 0;
    WCHAR szTitle[256];
    while (true)
    {
        LVCOLUMNW oColumn{LVCF_TEXT, 0, 0, szTitle, 256, 0};
        if (Send(LVM_GETCOLUMNW, static_cast<WPARAM>(cColumns),
                 reinterpret_cast<LPARAM>(&oColumn)) == 0)
            return cColumns;
        ++cColumns;
    }
}

int ListViewBase::getItemCount() const
{
    return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0));
}

int ListViewBase::getSelectedItemCount() const
{
    return static_cast<int>(Send(LVM_GETSELECTEDCOUNT, 0, 0));
}

int ListViewBase::FindItem(LPARAM lParam) const
{
    if (m_hListView == nullptr)
        return -1;
    LVFINDINFOW oFind{LVFI_PARAM, nullptr, lParam};
    return static_cast<int>(
        Send(LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&oFind)));
}

void ListViewBase::getItemRect(int iRow, RECT& oRect, bool bIconOnly) const
{
    oRect.left = bIconOnly ? LVIR_ICON : LVIR_BOUNDS;
    Send(LVM_GETITEMRECT, static_cast<WPARAM>(iRow), reinterpret_cast<LPARAM>(&oRect));
}

void ListViewBase::getCellRect(int iRow, int iColumn, RECT& oRect, bool bIconOnly) const
{
    oRect.top = iColumn;
    oRect.left = bIconOnly ? LVIR_ICON : LVIR_BOUNDS;
    Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(iRow), reinterpret_cast<LPARAM>(&oRect));
}

void ListViewBase::listViewEnsureVisible(int iRow, bool bPartialAllowed)
{
    Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(iRow), bPartialAllowed ? TRUE : FALSE);
}

void ListViewBase::listViewScroll(int iDx, int iDy)
{
    Send(LVM_SCROLL, static_cast<WPARAM>(iDx), iDy);
}
