// Ids to names of a context family, filled on first use.
#include "utilities/debuggingandexceptions/contextidnamemap_internal.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

ContextIdNameMap::ContextIdNameMap(const char16_t* pszLockName,
                                   std::span<const ContextIdName> aoTable)
    : m_oLock(pszLockName), m_aoTable(aoTable)
{
}

const char16_t* ContextIdNameMap::Find(std::int32_t iId)
{
    const OwnedCriticalResource oOwned(m_oLock, __FILE__, __LINE__, false);
    if (m_oMap.empty())
    {
        // Table order; an id listed twice keeps its first name.
        for (const ContextIdName& oRow : m_aoTable)
            m_oMap.emplace(oRow.iId, oRow.pszName);
    }
    const auto it = m_oMap.find(iId);
    return it == m_oMap.end() ? nullptr : it->second;
}
