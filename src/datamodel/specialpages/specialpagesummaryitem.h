// SpecialPageSummaryItem: one line of the special-pages summary; and
// SelectedSpecialPageItems, the lines the user selected in that summary.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <memory>
#include <vector>

class SpecialPageItem;

class QDENGINE_API SpecialPageSummaryItem
{
public:
    /// The order of lines that start on the same page.
    enum OrderEnum : std::int32_t
    {
        ORDER_FRONT_COVER = 1,
        ORDER_EXCEPTION = 2,
        ORDER_INSERT = 3,
        ORDER_BACK_COVER = 4,
    };

    virtual ~SpecialPageSummaryItem();
    /// The first page the line applies to.
    virtual std::uint32_t GetStartingPage() const = 0;
    virtual OrderEnum GetSamePageOrderEnum() const = 0;
    virtual const SpecialPageItem& GetSpecialPageItem() const = 0;
    /// The pages text of the line; empty in the base.
    virtual CVString GetPagesControlString() const { return CVString(); }
    virtual std::unique_ptr<SpecialPageSummaryItem> CloneItem() const = 0;
    virtual bool IsEqual(const SpecialPageSummaryItem& oOther) const = 0;
    virtual bool LessThan(const SpecialPageSummaryItem& oOther) const = 0;
    virtual CVString GetDumpDisplayString(bool) const { return CVString(); }
    virtual void Dump(bool) const {}

    /// By starting page, then by the same-page order.
    bool operator<(const SpecialPageSummaryItem& oOther) const;
    /// Lines are never equal as such.
    bool operator==(const SpecialPageSummaryItem&) const { return false; }

protected:
    SpecialPageSummaryItem() = default;
    SpecialPageSummaryItem(const SpecialPageSummaryItem&) = default;
    SpecialPageSummaryItem& operator=(const SpecialPageSummaryItem&) = default;
};

/// Copies of the selected lines and a position for walking them.
class QDENGINE_API SelectedSpecialPageItems
{
public:
    SelectedSpecialPageItems() = default;
    /// Shares the copies; the position is at the start.
    SelectedSpecialPageItems(const SelectedSpecialPageItems& oOther);
    SelectedSpecialPageItems& operator=(const SelectedSpecialPageItems& oOther);
    ~SelectedSpecialPageItems() = default;

    /// Appends a copy made by the line's `CloneItem`.
    void AddSelectedItem(const SpecialPageSummaryItem& oItem);
    void Empty();
    void ResetIndex() { m_uPosition = 0; }
    bool AreAnySelected() const { return !m_vpoItems.empty(); }
    std::uint32_t GetNumberSelected() const
    {
        return static_cast<std::uint32_t>(m_vpoItems.size());
    }
    /// Null when none is selected; the position is not moved.
    const SpecialPageSummaryItem* GetFirstSelectedItem() const;
    /// The line at the position, which then moves on; null at the end.
    const SpecialPageSummaryItem* GetNextSelectedItem();
    bool HasMoreSelectedItems() const { return m_uPosition < m_vpoItems.size(); }
    /// Fewer than two, or all of the dynamic type of the first.
    bool AreItemsOfOneType() const;
    /// The pages texts of the lines in selection order, joined with ", ".
    CVString GetPagesControlString() const;

private:
    std::vector<std::shared_ptr<const SpecialPageSummaryItem>> m_vpoItems;
    std::size_t m_uPosition = 0;
};
