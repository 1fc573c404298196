// DictionaryIndex: one way of finding the entries of a dictionary, filing every
// entry under one or more keys of one kind.
#pragma once

#include <cstddef>
#include <vector>

/// The abstract index over entries of type `Entry`. A dictionary holds one or
/// more; the first one added (the primary index) owns the entries, the others
/// only point at them. An index belongs to its dictionary's thread.
template <typename Entry>
class DictionaryIndex
{
public:
    DictionaryIndex() = default;
    DictionaryIndex(const DictionaryIndex&) = delete;
    DictionaryIndex& operator=(const DictionaryIndex&) = delete;
    /// Never deletes entries; the dictionary asks the primary index to do so.
    virtual ~DictionaryIndex() = default;

    /// The stored entry whose key number 0 equals that of `oEntry`, or null.
    virtual Entry* FindEntryWithSameFirstKey(const Entry& oEntry) = 0;
    /// Files `poEntry` under its key number `iKey`; sets `fMore` to whether the
    /// entry has a key number `iKey` + 1. Returns the entry as stored. On a
    /// failure the index is unchanged.
    virtual Entry* AddIndexEntry(Entry* poEntry, int iKey, bool& fMore) = 0;
    /// Files every entry of this index in `oOther`, under all its key numbers,
    /// in this index's order (which stays stable while `oOther` is filled).
    virtual void FileEntriesInIndex(DictionaryIndex& oOther) const = 0;
    /// Removes every key of `oEntry`; a key that is not filed raises
    /// `ExceptionUnknownKeyRequest` (keys removed before it stay removed).
    virtual void RemoveIndexEntries(const Entry& oEntry) = 0;
    /// Removes the key numbers 0 .. `nKeys` - 1 of `oEntry` (all its key
    /// numbers when `nKeys` is negative) where they are filed for that very
    /// entry; keys filed for other entries are kept.
    virtual void RemoveFirstIndexEntries(const Entry& oEntry, int nKeys) noexcept = 0;
    /// Deletes every entry of the index (only the owning, primary index).
    virtual void DeleteAllEntries() = 0;
    /// Whether the two entries have the same keys, in the same order.
    virtual bool HaveSameKeys(const Entry& oFirst, const Entry& oSecond) const = 0;
    /// Walks the entries for diagnostics; writes nothing.
    virtual void DiagnosticWalk() const = 0;
    /// The entries filed under the key number `iKey` of `oEntry`.
    virtual std::vector<const Entry*> GetEntriesWithKeyOf(const Entry& oEntry, int iKey) const = 0;
    virtual std::vector<Entry*> GetNonConstEntriesWithKeyOf(const Entry& oEntry, int iKey) = 0;

    /// The number of (key, entry) pairs filed.
    virtual std::size_t GetNumberOfIndexEntries() const = 0;
    /// Calls `fnVisit` once for every distinct entry of the index.
    template <typename Visit>
    void ForEachEntry(Visit&& fnVisit) const
    {
        for (const Entry* poEntry : GetDistinctEntries())
            fnVisit(*poEntry);
    }

protected:
    /// Every entry once, in the index's order.
    virtual std::vector<const Entry*> GetDistinctEntries() const = 0;
};
