#include "datamodel/pagesizes/pagesize.h"

#include "datamodel/pagesizes/pagesizedictionary.h"

bool PageSize::operator==(const PageSize& oOther) const
{
    if (m_poEntry == oOther.m_poEntry)
        return true;
    if (m_poEntry == nullptr || oOther.m_poEntry == nullptr)
        return false;
    return m_poEntry->GetValueId().GetValueEnum() == oOther.m_poEntry->GetValueId().GetValueEnum();
}

bool PageSize::operator<(const PageSize& oOther) const
{
    if (m_poEntry == nullptr)
        return oOther.m_poEntry != nullptr;
    if (oOther.m_poEntry == nullptr)
        return false;
    return m_poEntry->GetValueId().GetValueEnum() < oOther.m_poEntry->GetValueId().GetValueEnum();
}

CVString PageSize::GetDisplayString() const
{
    if (!m_poEntry->GetOverrideDisplayString().IsEmpty())
        return m_poEntry->GetOverrideDisplayString();
    if (!m_poEntry->GetMsFormName().IsEmpty())
        return m_poEntry->GetMsFormName();
    return m_poEntry->GetDefaultDisplayString();
}

void PageSize::GetMargins(Dimension& oMargin1, Dimension& oMargin2, Dimension& oMargin3,
                          Dimension& oMargin4) const
{
    Dimension aoOwn[4];
    m_poEntry->GetMargins(aoOwn[0], aoOwn[1], aoOwn[2], aoOwn[3]);
    Dimension aoDefault[4];
    m_poDictionary->GetDefaultMargins(aoDefault[0], aoDefault[1], aoDefault[2], aoDefault[3]);
    const Dimension& oUnset = m_poDictionary->GetInitialMarginValue();
    Dimension* apoOut[4] = {&oMargin1, &oMargin2, &oMargin3, &oMargin4};
    for (int i = 0; i < 4; ++i)
        *apoOut[i] = aoOwn[i] == oUnset ? aoDefault[i] : aoOwn[i];
}

void PageSize::SetDimensions(const Dimension& oWidth, const Dimension& oLength)
{
    m_poDictionary->SetDimensions(*m_poEntry, oWidth, oLength);
}

void PageSize::SetDisplayUnits(const ValueId& oUnits)
{
    m_poDictionary->SetDisplayUnits(*m_poEntry, oUnits);
}

void PageSize::SetOverrideDisplayString(const CVString& sText)
{
    m_poDictionary->SetOverrideDisplayString(*m_poEntry, sText);
}

void PageSize::SetMsId(int iMsId)
{
    m_poDictionary->SetMsId(*m_poEntry, iMsId);
}

void PageSize::SetMsFormName(const CVString& sName)
{
    m_poDictionary->SetMsFormName(*m_poEntry, sName);
}

void PageSize::SetMargins(const Dimension& oMargin1, const Dimension& oMargin2,
                          const Dimension& oMargin3, const Dimension& oMargin4)
{
    m_poDictionary->SetMargins(*m_poEntry, oMargin1, oMargin2, oMargin3, oMargin4);
}

void PageSize::SetType(DataModelIds::PageSizeTypeEnum eType)
{
    m_poDictionary->SetPageSizeType(*m_poEntry, eType);
}

CVString PageSize::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"PageSize: %s",
                            m_poEntry->GetValueId().GetDumpDisplayString(fVerbose));
}
