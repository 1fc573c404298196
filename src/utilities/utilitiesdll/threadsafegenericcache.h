// ThreadSafeGenericCache: a GenericCache shared by threads under a lock.
#pragma once

#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/genericcache.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/staticlibcriticalresource.h"

#include <map>

/// A `GenericCache` whose every lookup and addition holds the given lock from
/// start to end. The lock is not owned and must outlive the cache. Lookups
/// copy the value out, since a pointer into the cache would outlive the lock.
template <class Key, class Value, class Map = std::map<Key, std::pair<Value, CacheEntryStatsType>>>
class ThreadSafeGenericCache
{
public:
    ThreadSafeGenericCache(StaticLibCriticalResource* poLock, const CVString& sName)
        : m_poLock(poLock), m_oCache(sName)
    {
    }

    bool CheckCache(const Key& oKey, Value& oValue)
    {
        OwnedCriticalResource oLock(*m_poLock, __FILE__, __LINE__, false);
        return m_oCache.CheckCache(oKey, oValue);
    }
    void AddCacheEntry(const Key& oKey, const Value& oValue)
    {
        OwnedCriticalResource oLock(*m_poLock, __FILE__, __LINE__, false);
        m_oCache.AddCacheEntry(oKey, oValue);
    }
    std::size_t GetNumberOfEntries() const
    {
        OwnedCriticalResource oLock(*m_poLock, __FILE__, __LINE__, false);
        return m_oCache.GetNumberOfEntries();
    }

private:
    StaticLibCriticalResource* m_poLock;
    GenericCache<Key, Value, Map> m_oCache;
};
