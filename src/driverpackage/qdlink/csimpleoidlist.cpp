// The objects of one multi-object SNMP request.
#include "driverpackage/qdlink/csimpleoidlist.h"

#include <algorithm>
#include <memory>

CSimpleOIDList::CSimpleOIDList(BOOL bOwnsEntries) : m_bOwnsEntries(bOwnsEntries) {}

CSimpleOIDList::~CSimpleOIDList()
{
    RemoveAll();
}

SimpleOID* CSimpleOIDList::AddOID(const WCHAR* pszOID)
{
    if (pszOID == nullptr)
        return nullptr;
    auto poEntry = std::make_unique<SimpleOID>();
    int i = 0;
    for (; i < SimpleOID::s_cchOID - 1 && pszOID[i] != 0; ++i)
        poEntry->wszOID[i] = pszOID[i];
    poEntry->wszOID[i] = 0;
    m_vpoEntries.reserve(m_vpoEntries.size() + 1);
    m_vbOwned.reserve(m_vbOwned.size() + 1);
    m_vpoEntries.push_back(poEntry.get());
    m_vbOwned.push_back(true);
    return poEntry.release();
}

void CSimpleOIDList::AddItem(SimpleOID* poEntry)
{
    if (poEntry == nullptr)
        return;
    m_vpoEntries.reserve(m_vpoEntries.size() + 1);
    m_vbOwned.reserve(m_vbOwned.size() + 1);
    m_vpoEntries.push_back(poEntry);
    m_vbOwned.push_back(m_bOwnsEntries != FALSE);
}

SimpleOID* CSimpleOIDList::GetAt(int iIndex) const
{
    if (iIndex < 0 || iIndex >= GetSize())
        return nullptr;
    return m_vpoEntries[static_cast<std::size_t>(iIndex)];
}

void CSimpleOIDList::RemoveAll()
{
    for (std::size_t i = 0; i < m_vpoEntries.size(); ++i)
    {
        if (m_vbOwned[i])
            delete m_vpoEntries[i];
    }
    m_vpoEntries.clear();
    m_vbOwned.clear();
}
