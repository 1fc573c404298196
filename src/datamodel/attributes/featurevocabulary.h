// FeatureVocabulary: the compiled-in features, built once per process from the
// generated tables and shared, unchanged, by every thread's feature dictionary.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/pools/coredllpoolset.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

/// The entries of the fifteen generated feature tables with their look-up
/// tables: by number an array index, by name one hash look-up. Immutable once
/// built, so any thread may read it without a lock. Its identifiers and
/// entries come from pools of its own, so it does not depend on the thread
/// that built it.
class QDENGINE_API FeatureVocabulary
{
public:
    /// Runs the fifteen tables in order, then fills the deprecated set.
    /// Raises `ExceptionDuplicateDictionaryIndexEntry` for a repeated number,
    /// name or defaults name, and `std::bad_alloc`; nothing is kept then.
    FeatureVocabulary();
    FeatureVocabulary(const FeatureVocabulary&) = delete;
    FeatureVocabulary& operator=(const FeatureVocabulary&) = delete;
    ~FeatureVocabulary();

    /// The process's vocabulary, built on the first call. When building
    /// fails, the exception passes to the caller and the next call tries again.
    static const FeatureVocabulary& Get()
    {
        const FeatureVocabulary* poVocabulary = PeekProcessVocabulary();
        return poVocabulary != nullptr ? *poVocabulary : BuildProcessVocabulary();
    }
    /// The process's vocabulary, or null while it is not built.
    static const FeatureVocabulary* PeekProcessVocabulary()
    {
        return s_poProcessVocabulary.load(std::memory_order_acquire);
    }
    /// Destroys the process's vocabulary (at unload, after every thread's
    /// dictionaries are gone).
    static void ReleaseProcessVocabulary();

    const FeatureDictionaryEntry* FindEntry(DataModelIds::tagFeatureEnum eFeature) const
    {
        const auto u = static_cast<std::size_t>(eFeature);
        return u < m_vpoByNumber.size() ? m_vpoByNumber[u] : nullptr;
    }
    /// By unique name or defaults name.
    const FeatureDictionaryEntry* FindEntry(std::u16string_view sName) const
    {
        const auto it = m_oByName.find(sName);
        return it == m_oByName.end() ? nullptr : it->second;
    }
    bool IsDeprecatedFeature(DataModelIds::tagFeatureEnum eFeature) const;

    std::size_t GetNumberOfEntries() const { return m_vpoInOrder.size(); }
    /// The entries in the order the tables added them.
    const std::vector<const FeatureDictionaryEntry*>& GetEntriesInOrder() const
    {
        return m_vpoInOrder;
    }
    /// How many rows each table added, tables 1 to 15.
    const std::vector<std::size_t>& GetRowsPerTable() const { return m_vnRowsPerTable; }

private:
    static const FeatureVocabulary& BuildProcessVocabulary();

    static std::atomic<FeatureVocabulary*> s_poProcessVocabulary;

    CoreDllPoolSet m_oPools;  ///< first member: destroyed last
    /// Owns the entries; made and destroyed while the allocations of the
    /// calling thread go to `m_oPools`.
    std::unique_ptr<Dictionary<FeatureDictionaryEntry>> m_poDictionary;
    std::vector<const FeatureDictionaryEntry*> m_vpoByNumber;
    std::unordered_map<std::u16string_view, const FeatureDictionaryEntry*> m_oByName;
    std::vector<const FeatureDictionaryEntry*> m_vpoInOrder;
    std::vector<std::size_t> m_vnRowsPerTable;
};
