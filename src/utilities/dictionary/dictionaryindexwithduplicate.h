// DictionaryIndexWithDuplicate: an index that files any number of entries under one key.
#pragma once

#include "utilities/debuggingandexceptions/sourcesitetext.h"
#include "utilities/dictionary/dictionaryerrors.h"
#include "utilities/dictionary/dictionaryindex.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/// A hash index from a key to the entries filed under it, in filing order.
/// Filing never fails on a repeated key. Such an index is never the primary
/// index: it neither owns entries nor files its entries in another index.
template <typename Key, typename Entry, typename Traits>
class DictionaryIndexWithDuplicate : public DictionaryIndex<Entry>
{
public:
    DictionaryIndexWithDuplicate() = default;

    /// The key number `iKey` of `oEntry`; `fMore` tells whether key `iKey` + 1 exists.
    virtual Key GetKeyOfEntry(const Entry& oEntry, int iKey, bool& fMore) const = 0;
    /// The key as text for messages.
    virtual CVString GetKeyAsText(const Key& oKey) const = 0;

    /// The entries filed under `oKey`, in filing order; raises
    /// `ExceptionUnknownKeyRequest` when there is none.
    std::vector<Entry*> GetNonConstEntryRefs(const Key& oKey) const
    {
        const auto it = m_oMap.find(oKey);
        if (it == m_oMap.end() || it->second.empty())
            RaiseUnknownKey(u"GetNonConstEntryRefs");
        return it->second;
    }
    /// The entries filed under `oKey`, or null when there is none.
    const std::vector<Entry*>* FindEntries(const Key& oKey) const
    {
        const auto it = m_oMap.find(oKey);
        return it == m_oMap.end() || it->second.empty() ? nullptr : &it->second;
    }
    bool ContainsKey(const Key& oKey) const { return FindEntries(oKey) != nullptr; }

    Entry* AddIndexEntry(Entry* poEntry, int iKey, bool& fMore) override
    {
        Key oKey = GetKeyOfEntry(*poEntry, iKey, fMore);
        return AddIndexEntry(poEntry, std::move(oKey));
    }
    /// Files `poEntry` under the explicitly given key.
    Entry* AddIndexEntry(Entry* poEntry, Key oKey)
    {
        m_oMap[std::move(oKey)].push_back(poEntry);
        ++m_nPairs;
        return poEntry;
    }
    void FileEntriesInIndex(DictionaryIndex<Entry>& /*oOther*/) const override {}
    void RemoveIndexEntries(const Entry& oEntry) override
    {
        bool fMore = false;
        int iKey = 0;
        do
        {
            const Key oKey = GetKeyOfEntry(oEntry, iKey++, fMore);
            const auto it = m_oMap.find(oKey);
            if (it == m_oMap.end() || !RemovePairs(it, &oEntry))
                RaiseUnknownKey(u"RemoveIndexEntries");
        } while (fMore);
    }
    void RemoveFirstIndexEntries(const Entry& oEntry, int nKeys) noexcept override
    {
        bool fMore = true;
        for (int iKey = 0; nKeys < 0 ? fMore : iKey < nKeys; ++iKey)
        {
            const Key oKey = GetKeyOfEntry(oEntry, iKey, fMore);
            const auto it = m_oMap.find(oKey);
            if (it != m_oMap.end())
                RemovePairs(it, &oEntry);
        }
    }
    void DeleteAllEntries() override {}
    Entry* FindEntryWithSameFirstKey(const Entry& oEntry) override
    {
        bool fMore = false;
        const std::vector<Entry*>* pvpoEntries = FindEntries(GetKeyOfEntry(oEntry, 0, fMore));
        return pvpoEntries == nullptr ? nullptr : pvpoEntries->front();
    }
    bool HaveSameKeys(const Entry& oFirst, const Entry& oSecond) const override
    {
        const std::vector<Key> voFirst = GetAllKeys(oFirst);
        const std::vector<Key> voSecond = GetAllKeys(oSecond);
        if (voFirst.size() != voSecond.size())
            return false;
        const Traits oTraits;
        for (std::size_t i = 0; i < voFirst.size(); ++i)
        {
            if (!oTraits(voFirst[i], voSecond[i]))
                return false;
        }
        return true;
    }
    void DiagnosticWalk() const override {}
    std::vector<const Entry*> GetEntriesWithKeyOf(const Entry& oEntry, int iKey) const override
    {
        bool fMore = false;
        const std::vector<Entry*>* pvpoEntries = FindEntries(GetKeyOfEntry(oEntry, iKey, fMore));
        if (pvpoEntries == nullptr)
            return {};
        return std::vector<const Entry*>(pvpoEntries->begin(), pvpoEntries->end());
    }
    std::vector<Entry*> GetNonConstEntriesWithKeyOf(const Entry& oEntry, int iKey) override
    {
        bool fMore = false;
        const std::vector<Entry*>* pvpoEntries = FindEntries(GetKeyOfEntry(oEntry, iKey, fMore));
        return pvpoEntries == nullptr ? std::vector<Entry*>() : *pvpoEntries;
    }
    std::size_t GetNumberOfIndexEntries() const override { return m_nPairs; }

    /// Raises `ExceptionUnknownKeyRequest` naming this index and `pszOperation`.
    [[noreturn]] void RaiseUnknownKey(const char16_t* pszOperation) const
    {
        static constexpr auto s_oFile = MakeSourceFileText(__FILE__);
        DictionaryErrors::ThrowUnknownKey(s_oFile.a, __LINE__, GetFunctionName(pszOperation));
    }
    /// "DictionaryIndexWithDuplicate<key,entry,traits>::" and the operation.
    CVString GetFunctionName(const char16_t* pszOperation) const
    {
        return CVString(u"DictionaryIndexWithDuplicate<") + DictionaryTypeName<Key>() + u"," +
               DictionaryTypeName<Entry>() + u"," + DictionaryTypeName<Traits>() + u">::" +
               pszOperation;
    }

protected:
    std::vector<const Entry*> GetDistinctEntries() const override
    {
        std::vector<const Entry*> vpoEntries;
        std::unordered_set<const Entry*> oSeen;
        for (const auto& [oKey, vpoFiled] : m_oMap)
        {
            for (const Entry* poEntry : vpoFiled)
            {
                if (oSeen.insert(poEntry).second)
                    vpoEntries.push_back(poEntry);
            }
        }
        return vpoEntries;
    }

private:
    using Map = std::unordered_map<Key, std::vector<Entry*>, Traits, Traits>;

    /// Removes the pairs of `poEntry` under the key at `it`; false when there were none.
    bool RemovePairs(typename Map::iterator it, const Entry* poEntry) noexcept
    {
        std::vector<Entry*>& vpoFiled = it->second;
        const auto itNewEnd = std::remove(vpoFiled.begin(), vpoFiled.end(), poEntry);
        const auto nRemoved = static_cast<std::size_t>(vpoFiled.end() - itNewEnd);
        vpoFiled.erase(itNewEnd, vpoFiled.end());
        m_nPairs -= nRemoved;
        if (vpoFiled.empty())
            m_oMap.erase(it);
        return nRemoved > 0;
    }
    std::vector<Key> GetAllKeys(const Entry& oEntry) const
    {
        std::vector<Key> voKeys;
        bool fMore = false;
        int iKey = 0;
        do
            voKeys.push_back(GetKeyOfEntry(oEntry, iKey++, fMore));
        while (fMore);
        return voKeys;
    }
    Map m_oMap;
    std::size_t m_nPairs = 0;
};
