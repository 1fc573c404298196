/*
 * Orders the lines of the special-pages summary and keeps a selection of them that can be walked.
 * AddSelectedItem stores a clone, so the selection does not depend on the lifetime of the line
 * passed in. Copies of a selection share these const clones, while each has its own walking
 * position.
 */
#include "datamodel/specialpages/specialpagesummaryitem.h"

#include <typeinfo>

SpecialPageSummaryItem::~SpecialPageSummaryItem() = default;

bool SpecialPageSummaryItem::operator<(const SpecialPageSummaryItem& oOther) const
{
    if (GetStartingPage() != oOther.GetStartingPage())
        return GetStartingPage() < oOther.GetStartingPage();
    // On the same page the enum number decides: a front cover (1) comes before an insert (3).
    return static_cast<std::int32_t>(GetSamePageOrderEnum()) <
           static_cast<std::int32_t>(oOther.GetSamePageOrderEnum());
}

SelectedSpecialPageItems::SelectedSpecialPageItems(const SelectedSpecialPageItems& oOther)
    : m_vpoItems(oOther.m_vpoItems)
{
}

SelectedSpecialPageItems& SelectedSpecialPageItems::operator=(
    const SelectedSpecialPageItems& oOther)
{
    m_vpoItems = oOther.m_vpoItems;
    // The old position could lie past the end of the list just taken over, so walking starts
    // again.
    m_uPosition = 0;
    return *this;
}

void SelectedSpecialPageItems::AddSelectedItem(const SpecialPageSummaryItem& oItem)
{
    m_vpoItems.push_back(oItem.CloneItem());
}

void SelectedSpecialPageItems::Empty()
{
    m_vpoItems.clear();
    m_uPosition = 0;
}

const SpecialPageSummaryItem* SelectedSpecialPageItems::GetFirstSelectedItem() const
{
    return m_vpoItems.empty() ? nullptr : m_vpoItems.front().get();
}

const SpecialPageSummaryItem* SelectedSpecialPageItems::GetNextSelectedItem()
{
    if (m_uPosition >= m_vpoItems.size())
        return nullptr;
    return m_vpoItems[m_uPosition++].get();
}

bool SelectedSpecialPageItems::AreItemsOfOneType() const
{
    if (m_vpoItems.size() < 2)
        return true;
    // typeid yields the dynamic type through a reference to the object, not through the pointer to
    // it.
    const auto& oFront = *m_vpoItems.front();
    const std::type_info& oFirst = typeid(oFront);
    for (const auto& poItem : m_vpoItems)
        if (const auto& oItem = *poItem; typeid(oItem) != oFirst)
            return false;
    return true;
}

CVString SelectedSpecialPageItems::GetPagesControlString() const
{
    CVString sResult;
    for (std::size_t u = 0; u < m_vpoItems.size(); ++u)
    {
        if (u > 0)
            sResult += u", ";
        sResult += m_vpoItems[u]->GetPagesControlString();
    }
    return sResult;
}
