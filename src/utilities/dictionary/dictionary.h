// Dictionary: the owner of a vocabulary's entries and of the indexes that find them.
#pragma once

#include "utilities/dictionary/dictionaryerrors.h"
#include "utilities/dictionary/dictionaryindex.h"
#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/utctime.h"

#include <memory>
#include <utility>
#include <vector>

/// The entries of one vocabulary and its indexes, in the order added. The
/// first index (the primary index) owns the entries and is asked for key
/// number 0 only; every further index files each entry under all its keys.
/// Look-ups go through the indexes.
///
/// A dictionary belongs to the thread that made it. Its lock is taken by
/// `ReplaceEntry` only. Failures: a refused key raises
/// `ExceptionDuplicateDictionaryIndexEntry`, and the dictionary is then as
/// before the call.
template <typename Entry>
class Dictionary
{
public:
    Dictionary()
        : m_oResource((CVString(u"class Dictionary<class ") + DictionaryTypeName<Entry>() + u">")
                          .GetString()),
          m_uiCreatingThreadId(DictionaryErrors::GetCurrentThreadId())
    {
    }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    /// The primary index deletes the entries, then the indexes go.
    virtual ~Dictionary()
    {
        if (!m_vpoIndexes.empty())
            m_vpoIndexes.front()->DeleteAllEntries();
    }

    /// Asks the primary index for its diagnostic walk.
    virtual void Diagnose() const
    {
        if (!m_vpoIndexes.empty())
            m_vpoIndexes.front()->DiagnosticWalk();
    }

    /// Adds `poIndex` and owns it. When the dictionary has entries, they are
    /// filed in the new index first; when that raises, the new index is
    /// destroyed and not kept. Returns the index.
    template <typename Index>
    Index* AddIndex(std::unique_ptr<Index> poIndex)
    {
        if (!m_vpoIndexes.empty())
            m_vpoIndexes.front()->FileEntriesInIndex(*poIndex);
        Index* poAdded = poIndex.get();
        m_vpoIndexes.push_back(std::move(poIndex));
        return poAdded;
    }

    /// Files `poEntry` in every index and gives it to the primary index.
    /// Without any index the entry is destroyed and null returned. When an
    /// index refuses a key, every key already filed is removed again, the
    /// entry is destroyed and the exception passes on.
    Entry* AddEntry(std::unique_ptr<Entry> poEntry)
    {
        if (m_vpoIndexes.empty())
            return nullptr;
        bool fMore = false;
        Entry* poStored = m_vpoIndexes.front()->AddIndexEntry(poEntry.get(), 0, fMore);
        static_cast<void>(poEntry.release());  // the primary index owns it now
        FilingUndo oUndo(*this, poStored);
        for (std::size_t i = 1; i < m_vpoIndexes.size(); ++i)
        {
            oUndo.m_uIndex = i;
            oUndo.m_nKeys = 0;
            do
            {
                m_vpoIndexes[i]->AddIndexEntry(poStored, oUndo.m_nKeys, fMore);
                ++oUndo.m_nKeys;
            } while (fMore);
        }
        oUndo.m_fDone = true;
        return poStored;
    }

    /// Gives the stored entry with the same first key as `oNewContents` those
    /// contents and returns it; the caller keeps `oNewContents`. Without such
    /// an entry nothing is stored and `oNewContents` is returned. The keys of
    /// the new contents must equal the stored entry's: nothing is refiled.
    Entry* ReplaceEntry(Entry& oNewContents)
    {
        const OwnedCriticalResource oLock(m_oResource, u"dictionary.h", __LINE__, false);
        if (m_vpoIndexes.empty())
            return &oNewContents;
        Entry* poStored = m_vpoIndexes.front()->FindEntryWithSameFirstKey(oNewContents);
        if (poStored == nullptr)
            return &oNewContents;
        if (poStored != &oNewContents)
            *poStored = oNewContents;
        return poStored;
    }

    std::size_t GetNumberOfIndexes() const { return m_vpoIndexes.size(); }
    /// The index at `uIndex` in the order added; 0 is the primary index.
    DictionaryIndex<Entry>& GetIndex(std::size_t uIndex) { return *m_vpoIndexes[uIndex]; }
    const DictionaryIndex<Entry>& GetIndex(std::size_t uIndex) const
    {
        return *m_vpoIndexes[uIndex];
    }
    /// The number of entries (the primary index's pairs); 0 without an index.
    std::size_t GetNumberOfEntries() const
    {
        return m_vpoIndexes.empty() ? 0 : m_vpoIndexes.front()->GetNumberOfIndexEntries();
    }
    CriticalResource& GetResource() { return m_oResource; }

private:
    /// Removes a partly filed entry again unless the filing completed.
    struct FilingUndo
    {
        FilingUndo(Dictionary& oDictionary, Entry* poEntry)
            : m_oDictionary(oDictionary), m_poEntry(poEntry)
        {
        }
        FilingUndo(const FilingUndo&) = delete;
        FilingUndo& operator=(const FilingUndo&) = delete;
        ~FilingUndo()
        {
            if (m_fDone)
                return;
            auto& vpoIndexes = m_oDictionary.m_vpoIndexes;
            vpoIndexes[m_uIndex]->RemoveFirstIndexEntries(*m_poEntry, m_nKeys);
            for (std::size_t i = m_uIndex; i-- > 1;)
                vpoIndexes[i]->RemoveFirstIndexEntries(*m_poEntry, -1);
            vpoIndexes.front()->RemoveFirstIndexEntries(*m_poEntry, 1);
            delete m_poEntry;
        }
        Dictionary& m_oDictionary;
        Entry* m_poEntry;
        std::size_t m_uIndex = 1;
        int m_nKeys = 0;
        bool m_fDone = false;
    };

    std::vector<std::unique_ptr<DictionaryIndex<Entry>>> m_vpoIndexes;
    CriticalResource m_oResource;  ///< named after the dictionary's type; held by `ReplaceEntry`
    UtcTime m_oCreationTime;
    std::uint32_t m_uiCreatingThreadId;
};
