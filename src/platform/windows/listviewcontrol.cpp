// The list-view control's data and messages.
#include "platform/windows/listviewcontrol.h"

#include "platform/windows/messagewindow.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace platform
{

namespace
{

// Keeps a list view's columns and rows in memory and answers the messages that change, read,
// measure, find and sort them. ListProcedure creates one ListData per window in WM_NCCREATE,
// stores it in the user data and frees it in WM_NCDESTROY; in between it hands each message to a
// helper or answers it in place. Columns and cells are separate vectors matched by index, so
// inserting or deleting a column must shift the cells of the rows too. Sizes and rectangles are
// computed from the fixed numbers here, not from a font.
constexpr int s_iCharWidth = 6;   ///< average character width of the dialog font
constexpr int s_iRowHeight = 17;  ///< pixels per row
constexpr int s_iHeaderPadding = 12;

struct Row
{
    // May be shorter than the column list; a missing cell reads as empty text. It may also be
    // longer, since setting a cell does not look at the columns.
    std::vector<std::u16string> vsCells;
    UINT uiState = 0;
    int iImage = 0;
    // The caller's own value; finding and sorting work on it alone and do not look at the text.
    LPARAM lParam = 0;
};

struct Column
{
    std::u16string sTitle;
    int cx = 0;
    int fmt = 0;
};

struct ListData
{
    std::vector<Column> voColumns;
    std::vector<Row> voRows;
    DWORD dwExtendedStyle = 0;
    // Width and height as given when the window was created.
    int cx = 0;
    int cy = 0;
    int iSelectionMark = -1;
};

// Null before WM_NCCREATE has stored the data and again after WM_NCDESTROY.
ListData* DataOf(HWND hWindow)
{
    return reinterpret_cast<ListData*>(GetWindowLongPtr(hWindow, GWLP_USERDATA));
}

// Copies at most cchMax - 1 characters and always terminates what it writes: "title" with cchMax 4
// gives "tit". A null buffer or a size of 0 or less leaves the output untouched.
void CopyText(const std::u16string& sText, WCHAR* pszOut, int cchMax)
{
    if (pszOut == nullptr || cchMax <= 0)
        return;
    const std::size_t cCopy =
        std::min<std::size_t>(sText.size(), static_cast<std::size_t>(cchMax - 1));
    std::copy_n(sText.begin(), cCopy, pszOut);
    pszOut[cCopy] = 0;
}

/// A column inserted at the index wParam gives (clamped); its cells in the rows that reach it.
LRESULT InsertColumn(ListData* poData, int iRow, LPARAM lParam)
{
    const auto* poColumn = reinterpret_cast<const LVCOLUMNW*>(lParam);
    if (poColumn == nullptr)
        return -1;
    // An index out of range is moved to the nearest end: with two columns, 9 becomes 2 and
    // appends, and -3 becomes 0. The index really used is the answer.
    const int iAt = std::clamp(iRow, 0, static_cast<int>(poData->voColumns.size()));
    Column oColumn;
    if ((poColumn->mask & LVCF_TEXT) != 0 && poColumn->pszText != nullptr)
        oColumn.sTitle = poColumn->pszText;
    if ((poColumn->mask & LVCF_WIDTH) != 0)
        oColumn.cx = poColumn->cx;
    oColumn.fmt = poColumn->fmt;
    poData->voColumns.insert(poData->voColumns.begin() + iAt, oColumn);
    for (Row& oCells : poData->voRows)
    {
        // Keeps the later cells under their own columns: inserting at 1 turns {a, b} into {a,
        // empty, b}. A row that ends before the new column needs nothing, as missing cells read as
        // empty.
        if (static_cast<int>(oCells.vsCells.size()) > iAt)
            oCells.vsCells.insert(oCells.vsCells.begin() + iAt, std::u16string());
    }
    return iAt;
}

/// The asked fields of a column.
LRESULT GetColumn(ListData* poData, int iRow, LPARAM lParam)
{
    auto* poColumn = reinterpret_cast<LVCOLUMNW*>(lParam);
    // Unlike an insert, reading does not clamp: a bad index answers FALSE and leaves the caller's
    // structure as it was.
    if (poColumn == nullptr || iRow < 0 || iRow >= static_cast<int>(poData->voColumns.size()))
        return FALSE;
    const Column& oColumn = poData->voColumns[static_cast<std::size_t>(iRow)];
    if ((poColumn->mask & LVCF_TEXT) != 0)
        CopyText(oColumn.sTitle, poColumn->pszText, poColumn->cchTextMax);
    if ((poColumn->mask & LVCF_WIDTH) != 0)
        poColumn->cx = oColumn.cx;
    if ((poColumn->mask & LVCF_FMT) != 0)
        poColumn->fmt = oColumn.fmt;
    if ((poColumn->mask & LVCF_SUBITEM) != 0)
        poColumn->iSubItem = iRow;
    return TRUE;
}

/// A column's width, or the width of its longest text (with the title for
/// LVSCW_AUTOSIZE_USEHEADER).
LRESULT SetColumnWidth(ListData* poData, int iRow, LPARAM lParam)
{
    if (iRow < 0 || iRow >= static_cast<int>(poData->voColumns.size()))
        return FALSE;
    Column& oColumn = poData->voColumns[static_cast<std::size_t>(iRow)];
    // The width sits in the low word and is taken as signed, so 0xFFFF becomes -1 and can match
    // the negative LVSCW_ constants.
    const auto iWidth = static_cast<short>(LoWord(static_cast<std::uintptr_t>(lParam)));
    if (iWidth == LVSCW_AUTOSIZE_USEHEADER || iWidth == LVSCW_AUTOSIZE)
    {
        // Plain LVSCW_AUTOSIZE starts from 0 and so ignores the title, which may then be wider
        // than the column.
        std::size_t cLongest = iWidth == LVSCW_AUTOSIZE_USEHEADER ? oColumn.sTitle.size() : 0;
        for (const Row& oCells : poData->voRows)
        {
            if (static_cast<std::size_t>(iRow) < oCells.vsCells.size())
                cLongest =
                    std::max(cLongest, oCells.vsCells[static_cast<std::size_t>(iRow)].size());
        }
        // Longest text times the average character width plus one padding: 4 characters give 4 * 6
        // + 12 = 36 pixels.
        oColumn.cx = static_cast<int>(cLongest) * s_iCharWidth + s_iHeaderPadding;
    }
    else
    {
        oColumn.cx = iWidth;
    }
    return TRUE;
}

/// A row inserted at its index (clamped): its first cell, image, parameter and state.
LRESULT InsertItem(ListData* poData, LPARAM lParam)
{
    const auto* poItem = reinterpret_cast<const LVITEMW*>(lParam);
    // Only whole rows are inserted. A nonzero iSubItem is refused with -1; further cells are
    // filled in later by LVM_SETITEMW or LVM_SETITEMTEXTW.
    if (poItem == nullptr || poItem->iSubItem != 0)
        return -1;
    Row oNew;
    // Without text the row starts with no cells at all, which still reads as empty text.
    if ((poItem->mask & LVIF_TEXT) != 0 && poItem->pszText != nullptr)
        oNew.vsCells.push_back(poItem->pszText);
    if ((poItem->mask & LVIF_IMAGE) != 0)
        oNew.iImage = poItem->iImage;
    if ((poItem->mask & LVIF_PARAM) != 0)
        oNew.lParam = poItem->lParam;
    if ((poItem->mask & LVIF_STATE) != 0)
        oNew.uiState = poItem->state & poItem->stateMask;
    // An index past the end appends: 99 in a list of three rows becomes 3. Callers should go on
    // with the returned index, not the one they asked for.
    const int iAt = std::clamp(poItem->iItem, 0, static_cast<int>(poData->voRows.size()));
    poData->voRows.insert(poData->voRows.begin() + iAt, oNew);
    return iAt;
}

/// A row's cell, image, parameter and state, set or read.
LRESULT SetOrGetItem(ListData* poData, UINT uiMessage, LPARAM lParam)
{
    auto* poItem = reinterpret_cast<LVITEMW*>(lParam);
    // The row must exist, but the cell index is checked only for being negative; writing may
    // extend the row, and reading past its end gives empty text.
    if (poItem == nullptr || poItem->iItem < 0 ||
        poItem->iItem >= static_cast<int>(poData->voRows.size()) || poItem->iSubItem < 0)
        return FALSE;
    Row& oCells = poData->voRows[static_cast<std::size_t>(poItem->iItem)];
    const auto iCell = static_cast<std::size_t>(poItem->iSubItem);
    if (uiMessage == LVM_SETITEMW)
    {
        if ((poItem->mask & LVIF_TEXT) != 0)
        {
            // Grows the row just far enough: setting cell 3 in a row with one cell makes four,
            // with cells 1 and 2 empty.
            if (oCells.vsCells.size() <= iCell)
                oCells.vsCells.resize(iCell + 1);
            oCells.vsCells[iCell] = poItem->pszText != nullptr ? poItem->pszText : u"";
        }
        // Image, parameter and state belong to the row, so iSubItem makes no difference to them.
        if ((poItem->mask & LVIF_IMAGE) != 0)
            oCells.iImage = poItem->iImage;
        if ((poItem->mask & LVIF_PARAM) != 0)
            oCells.lParam = poItem->lParam;
        if ((poItem->mask & LVIF_STATE) != 0)
            oCells.uiState =
                (oCells.uiState & ~poItem->stateMask) | (poItem->state & poItem->stateMask);
        return TRUE;
    }
    if ((poItem->mask & LVIF_TEXT) != 0)
        CopyText(iCell < oCells.vsCells.size() ? oCells.vsCells[iCell] : std::u16string(),
                 poItem->pszText, poItem->cchTextMax);
    if ((poItem->mask & LVIF_IMAGE) != 0)
        poItem->iImage = oCells.iImage;
    if ((poItem->mask & LVIF_PARAM) != 0)
        poItem->lParam = oCells.lParam;
    // Answers only the state bits that the caller named in stateMask.
    if ((poItem->mask & LVIF_STATE) != 0)
        poItem->state = oCells.uiState & poItem->stateMask;
    return TRUE;
}

/// The state bits of one row, or of every row for -1.
LRESULT SetItemState(ListData* poData, int iRow, bool bRowValid, LPARAM lParam)
{
    const auto* poItem = reinterpret_cast<const LVITEMW*>(lParam);
    if (poItem == nullptr)
        return FALSE;
    // One rule for both paths below: bits in stateMask take the new value, the others stay.
    const auto Apply = [&](Row& oCells) {
        oCells.uiState =
            (oCells.uiState & ~poItem->stateMask) | (poItem->state & poItem->stateMask);
    };
    // Tested before bRowValid, which is false for -1. An empty list still answers TRUE.
    if (iRow == -1)
    {
        for (Row& oCells : poData->voRows)
            Apply(oCells);
        return TRUE;
    }
    if (!bRowValid)
        return FALSE;
    Apply(poData->voRows[static_cast<std::size_t>(iRow)]);
    return TRUE;
}

/// The rectangle of a row or of one of its cells, in fixed row heights.
LRESULT GetItemRect(ListData* poData, UINT uiMessage, int iRow, bool bRowValid, LPARAM lParam)
{
    auto* poRect = reinterpret_cast<RECT*>(lParam);
    // The caller's rectangle is input too: left names the wanted part and, for LVM_GETSUBITEMRECT,
    // top names the column. Both have to be read before the answer overwrites them.
    if (!bRowValid || poRect == nullptr)
        return FALSE;
    int iLeft = 0;
    int iRight = 0;
    // Column 0 and columns that do not exist take the other branch and get the full width of the
    // row.
    if (uiMessage == LVM_GETSUBITEMRECT && poRect->top > 0 &&
        poRect->top < static_cast<LONG>(poData->voColumns.size()))
    {
        // The left edge is the sum of the widths before the column: with widths 50 and 60, column
        // 1 runs from 50 to 110.
        for (LONG i = 0; i < poRect->top; ++i)
            iLeft += poData->voColumns[static_cast<std::size_t>(i)].cx;
        iRight = iLeft + poData->voColumns[static_cast<std::size_t>(poRect->top)].cx;
    }
    else
    {
        for (const Column& oColumn : poData->voColumns)
            iRight += oColumn.cx;
    }
    // The icon part is the first 16 pixels from the left edge. Vertically, row 2 covers 2 * 17 =
    // 34 up to 51.
    if (poRect->left == LVIR_ICON)
        iRight = iLeft + 16;
    *poRect = RECT{iLeft, iRow * s_iRowHeight, iRight, (iRow + 1) * s_iRowHeight};
    return TRUE;
}

/// The rows sorted by the caller's comparison of their parameters.
LRESULT SortItems(ListData* poData, WPARAM wParam, LPARAM lParam)
{
    const auto pfnCompare = reinterpret_cast<PFNLVCOMPARE>(lParam);
    if (pfnCompare == nullptr)
        return FALSE;
    // The comparison may send messages to this control (it finds rows
    // by their parameters), so the rows are sorted as a copy.
    std::vector<Row> voSorted = poData->voRows;
    // A stable sort keeps rows that compare equal in their present order, so sorting by one column
    // and then another keeps the first order within ties. The message's wParam goes to each
    // comparison as its third argument.
    std::stable_sort(voSorted.begin(), voSorted.end(),
                     [&](const Row& a, const Row& b)
                     { return pfnCompare(a.lParam, b.lParam, static_cast<LPARAM>(wParam)) < 0; });
    // Until this point the control still shows the old order to messages sent by the comparison.
    // The comparison should only read, because the rows are replaced here as a whole.
    poData->voRows = std::move(voSorted);
    return TRUE;
}

LRESULT ListProcedure(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    // Handled before the null check below, as there is no data yet when this message comes.
    if (uiMessage == WM_NCCREATE)
    {
        const auto* poCreate = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* poData = new ListData();
        poData->cx = poCreate->cx;
        poData->cy = poCreate->cy;
        SetWindowLongPtr(hWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(poData));
        return TRUE;
    }
    ListData* poData = DataOf(hWindow);
    if (uiMessage == WM_NCDESTROY)
    {
        delete poData;
        SetWindowLongPtr(hWindow, GWLP_USERDATA, 0);
        return 0;
    }
    if (poData == nullptr)
        return DefWindowProc(hWindow, uiMessage, wParam, lParam);
    // Decoded once for all messages, but its meaning varies: for the column messages it is a
    // column index, so they check it against voColumns instead of using bRowValid.
    const auto iRow = static_cast<int>(wParam);
    const bool bRowValid = iRow >= 0 && iRow < static_cast<int>(poData->voRows.size());
    switch (uiMessage)
    {
        // These are accepted and answered TRUE without changing any data.
        case WM_SETFONT:
        case LVM_UPDATE:
        case LVM_ENSUREVISIBLE:
        case LVM_SCROLL:
            return TRUE;
        case LVM_SETIMAGELIST:
            return 0;  // no earlier list
        case LVM_SETEXTENDEDLISTVIEWSTYLE:
        {
            const DWORD dwOld = poData->dwExtendedStyle;
            // A mask of 0 means that all bits are replaced; otherwise only the masked ones change.
            // Old style 0x21 with mask 0x20 and value 0 gives 0x01.
            const auto dwMask = wParam == 0 ? 0xFFFFFFFFu : static_cast<DWORD>(wParam);
            poData->dwExtendedStyle = (dwOld & ~dwMask) | (static_cast<DWORD>(lParam) & dwMask);
            return dwOld;
        }
        case LVM_APPROXIMATEVIEWRECT:
            // Answers the size from creation, height in the upper word and width in the lower,
            // whatever row count is asked about: 200 wide and 100 high gives 6553800.
            return static_cast<LRESULT>((static_cast<unsigned>(poData->cy) << 16) |
                                        (static_cast<unsigned>(poData->cx) & 0xFFFF));
        case LVM_GETITEMCOUNT:
            return static_cast<LRESULT>(poData->voRows.size());
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(poData->voRows.begin(), poData->voRows.end(),
                                 [](const Row& o) { return (o.uiState & LVIS_SELECTED) != 0; });
        case LVM_INSERTCOLUMNW:
            return InsertColumn(poData, iRow, lParam);
        case LVM_DELETECOLUMN:
            if (iRow < 0 || iRow >= static_cast<int>(poData->voColumns.size()))
                return FALSE;
            poData->voColumns.erase(poData->voColumns.begin() + iRow);
            // Removes the matching cell from each row long enough to have one, so the later texts
            // move left together with their columns.
            for (Row& oCells : poData->voRows)
            {
                if (static_cast<int>(oCells.vsCells.size()) > iRow)
                    oCells.vsCells.erase(oCells.vsCells.begin() + iRow);
            }
            return TRUE;
        case LVM_GETCOLUMNW:
            return GetColumn(poData, iRow, lParam);
        case LVM_GETCOLUMNWIDTH:
            return iRow >= 0 && iRow < static_cast<int>(poData->voColumns.size())
                       ? poData->voColumns[static_cast<std::size_t>(iRow)].cx
                       : 0;
        case LVM_SETCOLUMNWIDTH:
            return SetColumnWidth(poData, iRow, lParam);
        case LVM_INSERTITEMW:
            return InsertItem(poData, lParam);
        case LVM_DELETEITEM:
            if (!bRowValid)
                return FALSE;
            poData->voRows.erase(poData->voRows.begin() + iRow);
            return TRUE;
        case LVM_DELETEALLITEMS:
            poData->voRows.clear();
            return TRUE;
        case LVM_SETITEMW:
        case LVM_GETITEMW:
            return SetOrGetItem(poData, uiMessage, lParam);
        case LVM_SETITEMTEXTW:
        {
            const auto* poItem = reinterpret_cast<const LVITEMW*>(lParam);
            // The row comes from wParam here; the structure supplies only the cell index and the
            // text, and its iItem and mask are not looked at.
            if (!bRowValid || poItem == nullptr || poItem->iSubItem < 0)
                return FALSE;
            Row& oCells = poData->voRows[static_cast<std::size_t>(iRow)];
            const auto iCell = static_cast<std::size_t>(poItem->iSubItem);
            if (oCells.vsCells.size() <= iCell)
                oCells.vsCells.resize(iCell + 1);
            oCells.vsCells[iCell] = poItem->pszText != nullptr ? poItem->pszText : u"";
            return TRUE;
        }
        case LVM_SETITEMSTATE:
            return SetItemState(poData, iRow, bRowValid, lParam);
        case LVM_GETITEMSTATE:
            return bRowValid ? static_cast<LRESULT>(
                                   poData->voRows[static_cast<std::size_t>(iRow)].uiState &
                                   static_cast<UINT>(lParam))
                             : 0;
        case LVM_FINDITEMW:
        {
            const auto* poFind = reinterpret_cast<const LVFINDINFOW*>(lParam);
            // Only a search by parameter is supported; other searches answer -1, the same as
            // nothing found.
            if (poFind == nullptr || (poFind->flags & LVFI_PARAM) == 0)
                return -1;
            // The search starts after the given row, so -1 begins at row 0, and passing the last
            // hit finds the next row with the same parameter.
            for (int i = iRow + 1; i < static_cast<int>(poData->voRows.size()); ++i)
            {
                if (poData->voRows[static_cast<std::size_t>(i)].lParam == poFind->lParam)
                    return i;
            }
            return -1;
        }
        case LVM_GETITEMRECT:
        case LVM_GETSUBITEMRECT:
            return GetItemRect(poData, uiMessage, iRow, bRowValid, lParam);
        case LVM_SETSELECTIONMARK:
        {
            // The mark is stored as given, without a check against the rows, and the previous one
            // is the answer; the first call therefore gets -1.
            const int iOld = poData->iSelectionMark;
            poData->iSelectionMark = static_cast<int>(lParam);
            return iOld;
        }
        case LVM_SORTITEMS:
            return SortItems(poData, wParam, lParam);
        default:
            return DefWindowProc(hWindow, uiMessage, wParam, lParam);
    }
}

}  // namespace

// Has to run before the first list view is created. Later calls, from any thread, do nothing more.
void RegisterListViewClass()
{
    static std::once_flag s_oOnce;
    std::call_once(s_oOnce,
                   []
                   {
                       WNDCLASSEXW oClass{};
                       oClass.cbSize = sizeof oClass;
                       oClass.lpfnWndProc = ListProcedure;
                       oClass.lpszClassName = WC_LISTVIEWW;
                       RegisterClassEx(oClass);  // a class of the system
                   });
}

}  // namespace platform
