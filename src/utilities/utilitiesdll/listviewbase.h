// One report-style list-view control on a dialog: columns sized in pixels, as
// a share of the view or fitted to their header or longest text; rows and
// cells; selection, focus and check boxes; the owner told about selection
// changes and double clicks; rows sorted by the text of one column.
#pragma once

#include "platform/exports.h"
#include "platform/windows/listviewcontrol.h"
#include "platform/windows/windowtypes.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

/// Wraps one list-view control, which it owns and destroys. Belongs to the
/// dialog's thread. Operations on a control that could not be made answer
/// as the control's absence says (false, -1 or 0). Nothing throws except the
/// standard out-of-memory exception.
class QDSUPPORT_API ListViewBase
{
public:
    /// Creates the control at `oPosition` and `oSize` in dialog units of
    /// `hParent`.
    ListViewBase(HWND hParent, int iControlId, HFONT hFont, POINT oPosition, SIZE oSize,
                 bool bVisible, LONG lExtraStyle, bool bSortableHeader);
    virtual ~ListViewBase();
    ListViewBase(const ListViewBase&) = delete;
    ListViewBase& operator=(const ListViewBase&) = delete;

    /// Inserts a column: `iWidth` pixels, or with LVSCW_AUTOSIZE (-1)
    /// `uiPercent` percent of the reference width (fitted to the header when
    /// 0).
    void insertColumn(int iColumn, int iWidth, const CVString& sTitle, unsigned int uiPercent);
    /// Fits the column to the longest text of its cells.
    void setColumnWidthToDisplayLongestText(int iColumn);
    /// WM_NOTIFY of the control: true for a change of selection and for a
    /// double click on a row (which sets the double-click flag).
    bool processWindowsMessage(HWND hWindow, UINT uiMessage, WPARAM wParam, LPARAM lParam);
    /// Sorts the rows by the text of `iColumn` (its first 50 characters,
    /// brackets removed, without regard to case).
    void SortListView(int iColumn, bool bDescending);

    bool setImageList(void* hImageList, int iUnused);
    bool setItem(platform::LVITEMW& oItem);
    bool getItem(platform::LVITEMW& oItem) const;
    int insertRow(int iImage);
    int insertRowLparam(LPARAM lParam, int iImage);
    void changeRowData(int iRow, int iColumn, const CVString& sText);
    int getRowData(int iRow, int iColumn, CVString& sText, int iMaximum) const;
    int getSelection(int iStart) const;
    LPARAM getItemParamSelection(int iStart) const;
    int getItemImageIndex(int iRow) const;
    bool itemHasFocus(int iRow) const;
    void setFocusOnItem(int iRow);
    void selectItem(int iRow);
    void deselectItem(int iRow);
    void clearSelection();
    void listViewSetSelectionMark(int iRow);
    static bool getCheckState(HWND hWindow, int iRow);
    void setExtendedListViewStyle(bool bCheckBoxes);
    void deleteData(int iRow);
    void deleteAllData();
    bool listViewDeleteColumn(int iColumn);
    bool listViewGetColumnInfo(int iColumn, platform::LVCOLUMNW& oColumn) const;
    int listViewGetColumnWidth(int iColumn) const;
    int getColumnCount() const;
    int getItemCount() const;
    int getSelectedItemCount() const;
    int FindItem(LPARAM lParam) const;
    void getItemRect(int iRow, RECT& oRect, bool bIconOnly) const;
    void getCellRect(int iRow, int iColumn, RECT& oRect, bool bIconOnly) const;
    void listViewEnsureVisible(int iRow, bool bPartialAllowed);
    void listViewScroll(int iDx, int iDy);

    HWND GetWindow() const { return m_hListView; }
    int GetReferenceWidth() const { return m_iReferenceWidth; }
    int GetInsertedColumnCount() const { return m_iColumns; }
    bool WasDoubleClicked() const { return m_bDoubleClicked; }

protected:
    int addListViewItem(int iIndex, int iImage);
    int addListViewItemLparam(int iIndex, LPARAM lParam, int iImage);

private:
    /// The record of one sort, handed to the comparison.
    struct SortRecord
    {
        const ListViewBase* poList;
        int iColumn;
        bool bDescending;
    };
    static int CompareRows(LPARAM lFirst, LPARAM lSecond, LPARAM lSort);
    LRESULT Send(UINT uiMessage, WPARAM wParam, LPARAM lParam) const;
    void SetState(int iRow, UINT uiState, UINT uiMask);

    HWND m_hListView;
    int m_iReferenceWidth;
    int m_iColumns;
    bool m_bDoubleClicked;
};
