// DictionaryIndexWithUnique: an index that files each key once.
#pragma once

#include "utilities/debuggingandexceptions/sourcesitetext.h"
#include "utilities/dictionary/dictionaryerrors.h"
#include "utilities/dictionary/dictionaryindex.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

/// A hash index from a key to one entry. `Traits` hashes a key (one argument)
/// and compares two keys (two arguments). A named index class derives from it
/// and supplies the keys of an entry; the index may be the primary index of
/// its dictionary, which owns the entries.
///
/// Look-ups of an absent key raise `ExceptionUnknownKeyRequest`; filing a key
/// that is already filed raises `ExceptionDuplicateDictionaryIndexEntry` and
/// leaves the index unchanged.
template <typename Key, typename Entry, typename Traits>
class DictionaryIndexWithUnique : public DictionaryIndex<Entry>
{
public:
    DictionaryIndexWithUnique() = default;

    /// The key number `iKey` of `oEntry`; `fMore` tells whether key `iKey` + 1 exists.
    virtual Key GetKeyOfEntry(const Entry& oEntry, int iKey, bool& fMore) const = 0;
    /// The key as text for messages.
    virtual CVString GetKeyAsText(const Key& oKey) const = 0;

    // Look-ups.
    const Entry& GetEntryRef(const Key& oKey) const
    {
        const auto it = m_oMap.find(oKey);
        if (it == m_oMap.end())
            RaiseUnknownKey(u"GetEntryRef");
        return *it->second;
    }
    Entry& GetNonConstEntryRef(const Key& oKey)
    {
        const auto it = m_oMap.find(oKey);
        if (it == m_oMap.end())
            RaiseUnknownKey(u"GetNonConstEntryRef");
        return *it->second;
    }
    /// The entry filed under `oKey`, or null.
    Entry* FindEntry(const Key& oKey) const
    {
        const auto it = m_oMap.find(oKey);
        return it == m_oMap.end() ? nullptr : it->second;
    }
    bool ContainsKey(const Key& oKey) const { return m_oMap.find(oKey) != m_oMap.end(); }
    bool IsEmpty() const { return m_oMap.empty(); }

    // Filing.
    Entry* AddIndexEntry(Entry* poEntry, int iKey, bool& fMore) override
    {
        Key oKey = GetKeyOfEntry(*poEntry, iKey, fMore);
        return AddIndexEntry(poEntry, std::move(oKey));
    }
    /// Files `poEntry` under the explicitly given key.
    Entry* AddIndexEntry(Entry* poEntry, Key oKey)
    {
        const auto [it, fInserted] = m_oMap.emplace(std::move(oKey), poEntry);
        if (!fInserted)
            RaiseDuplicate(u"AddIndexEntry");
        m_vpoOrder.push_back(poEntry);
        return poEntry;
    }
    void FileEntriesInIndex(DictionaryIndex<Entry>& oOther) const override
    {
        for (Entry* poEntry : DistinctInOrder())
        {
            bool fMore = false;
            int iKey = 0;
            do
                oOther.AddIndexEntry(poEntry, iKey++, fMore);
            while (fMore);
        }
    }
    void RemoveIndexEntries(const Entry& oEntry) override
    {
        bool fMore = false;
        int iKey = 0;
        do
        {
            const Key oKey = GetKeyOfEntry(oEntry, iKey++, fMore);
            const auto it = m_oMap.find(oKey);
            if (it == m_oMap.end())
                RaiseUnknownKey(u"RemoveIndexEntries");
            Entry* poFiled = it->second;
            m_oMap.erase(it);
            ForgetOrder(poFiled);
        } while (fMore);
    }
    void RemoveFirstIndexEntries(const Entry& oEntry, int nKeys) noexcept override
    {
        bool fMore = true;
        for (int iKey = 0; nKeys < 0 ? fMore : iKey < nKeys; ++iKey)
        {
            const Key oKey = GetKeyOfEntry(oEntry, iKey, fMore);
            const auto it = m_oMap.find(oKey);
            if (it != m_oMap.end() && it->second == &oEntry)
            {
                m_oMap.erase(it);
                ForgetOrder(&oEntry);
            }
        }
    }
    void DeleteAllEntries() override
    {
        std::vector<Entry*> vpoEntries = DistinctInOrder();
        m_oMap.clear();
        m_vpoOrder.clear();
        for (Entry* poEntry : vpoEntries)
            delete poEntry;
    }
    Entry* FindEntryWithSameFirstKey(const Entry& oEntry) override
    {
        bool fMore = false;
        return FindEntry(GetKeyOfEntry(oEntry, 0, fMore));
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
    void DiagnosticWalk() const override
    {
        for (const auto& oPair : m_oMap)
            static_cast<void>(oPair);
    }
    std::vector<const Entry*> GetEntriesWithKeyOf(const Entry& oEntry, int iKey) const override
    {
        bool fMore = false;
        const Entry* poFound = FindEntry(GetKeyOfEntry(oEntry, iKey, fMore));
        return poFound == nullptr ? std::vector<const Entry*>()
                                  : std::vector<const Entry*>{poFound};
    }
    std::vector<Entry*> GetNonConstEntriesWithKeyOf(const Entry& oEntry, int iKey) override
    {
        bool fMore = false;
        Entry* poFound = FindEntry(GetKeyOfEntry(oEntry, iKey, fMore));
        return poFound == nullptr ? std::vector<Entry*>() : std::vector<Entry*>{poFound};
    }
    std::size_t GetNumberOfIndexEntries() const override { return m_oMap.size(); }

    /// Raises `ExceptionUnknownKeyRequest` naming this index and `pszOperation`.
    [[noreturn]] void RaiseUnknownKey(const char16_t* pszOperation) const
    {
        static constexpr auto s_oFile = MakeSourceFileText(__FILE__);
        DictionaryErrors::ThrowUnknownKey(s_oFile.a, __LINE__, GetFunctionName(pszOperation));
    }
    /// Raises `ExceptionDuplicateDictionaryIndexEntry` naming this index and `pszOperation`.
    [[noreturn]] void RaiseDuplicate(const char16_t* pszOperation) const
    {
        static constexpr auto s_oFile = MakeSourceFileText(__FILE__);
        DictionaryErrors::ThrowDuplicateEntry(s_oFile.a, __LINE__, GetFunctionName(pszOperation));
    }
    /// "DictionaryIndexWithUnique<key,entry,traits>::" and the operation.
    CVString GetFunctionName(const char16_t* pszOperation) const
    {
        return CVString(u"DictionaryIndexWithUnique<") + DictionaryTypeName<Key>() + u"," +
               DictionaryTypeName<Entry>() + u"," + DictionaryTypeName<Traits>() + u">::" +
               pszOperation;
    }

protected:
    std::vector<const Entry*> GetDistinctEntries() const override
    {
        const std::vector<Entry*> vpoEntries = DistinctInOrder();
        return std::vector<const Entry*>(vpoEntries.begin(), vpoEntries.end());
    }

private:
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
    /// Every entry once, in the order of its first filing.
    std::vector<Entry*> DistinctInOrder() const
    {
        std::vector<Entry*> vpoEntries;
        vpoEntries.reserve(m_vpoOrder.size());
        std::unordered_set<const Entry*> oSeen;
        for (Entry* poEntry : m_vpoOrder)
        {
            if (oSeen.insert(poEntry).second)
                vpoEntries.push_back(poEntry);
        }
        return vpoEntries;
    }
    /// Drops one filing of `poEntry` from the order (the most recent one).
    void ForgetOrder(const Entry* poEntry) noexcept
    {
        for (auto it = m_vpoOrder.rbegin(); it != m_vpoOrder.rend(); ++it)
        {
            if (*it == poEntry)
            {
                m_vpoOrder.erase(std::next(it).base());
                return;
            }
        }
    }
    std::unordered_map<Key, Entry*, Traits, Traits> m_oMap;
    std::vector<Entry*> m_vpoOrder;  ///< one element per filed key, in filing order
};
