// CapabilityVocabulary: the compiled-in capabilities, built once per process
// from the generated tables and shared, unchanged, by every thread.
#pragma once

#include "datamodel/attributes/capabilitydictionary.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/pools/coredllpoolset.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

/// The entries of the sixteen generated capability tables with their look-up
/// tables: by (feature, type) an array index, by name one hash look-up, by
/// feature an array index. Immutable once built; any thread may read it
/// without a lock. Its identifiers and entries come from pools of its own.
class QDENGINE_API CapabilityVocabulary
{
public:
    /// Runs the sixteen tables in order. Raises
    /// `ExceptionDuplicateDictionaryIndexEntry` for a repeated pair or name,
    /// and `std::bad_alloc`; nothing is kept then.
    CapabilityVocabulary();
    CapabilityVocabulary(const CapabilityVocabulary&) = delete;
    CapabilityVocabulary& operator=(const CapabilityVocabulary&) = delete;
    ~CapabilityVocabulary();

    /// The process's vocabulary, built on the first call (again after a failure).
    static const CapabilityVocabulary& Get()
    {
        const CapabilityVocabulary* poVocabulary = PeekProcessVocabulary();
        return poVocabulary != nullptr ? *poVocabulary : BuildProcessVocabulary();
    }
    /// The process's vocabulary, or null while it is not built.
    static const CapabilityVocabulary* PeekProcessVocabulary()
    {
        return s_poProcessVocabulary.load(std::memory_order_acquire);
    }
    /// Destroys the process's vocabulary (at unload).
    static void ReleaseProcessVocabulary();

    const CapabilityDictionaryEntry* FindEntry(DataModelIds::tagFeatureEnum eFeature,
                                               DataModelIds::CapabilityTypeEnum eType) const
    {
        const auto uType = static_cast<std::size_t>(eType) - DataModelIds::CAPTYPE_ANY;
        const auto uFeature = static_cast<std::size_t>(eFeature);
        if (uType >= s_uTypes || uFeature >= m_vvpoByFeature.size())
            return nullptr;
        return m_vpoByPair[uFeature * s_uTypes + uType];
    }
    const CapabilityDictionaryEntry* FindEntry(std::u16string_view sName) const
    {
        const auto it = m_oByName.find(sName);
        return it == m_oByName.end() ? nullptr : it->second;
    }
    /// The capabilities of a feature in table order; null when it has none.
    const std::vector<const CapabilityDictionaryEntry*>* FindCapabilitiesOfFeature(
        DataModelIds::tagFeatureEnum eFeature) const
    {
        const auto u = static_cast<std::size_t>(eFeature);
        return u < m_vvpoByFeature.size() && !m_vvpoByFeature[u].empty() ? &m_vvpoByFeature[u]
                                                                         : nullptr;
    }

    std::size_t GetNumberOfEntries() const { return m_vpoInOrder.size(); }
    const std::vector<const CapabilityDictionaryEntry*>& GetEntriesInOrder() const
    {
        return m_vpoInOrder;
    }
    const std::vector<std::size_t>& GetRowsPerTable() const { return m_vnRowsPerTable; }

private:
    static const CapabilityVocabulary& BuildProcessVocabulary();

    static std::atomic<CapabilityVocabulary*> s_poProcessVocabulary;

    /// The capability types 24001 to 24013.
    static constexpr std::size_t s_uTypes = 13;

    CoreDllPoolSet m_oPools;  ///< first member: destroyed last
    std::unique_ptr<Dictionary<CapabilityDictionaryEntry>> m_poDictionary;
    std::vector<const CapabilityDictionaryEntry*> m_vpoByPair;  ///< feature * 13 + type - 24001
    std::unordered_map<std::u16string_view, const CapabilityDictionaryEntry*> m_oByName;
    std::vector<std::vector<const CapabilityDictionaryEntry*>> m_vvpoByFeature;
    std::vector<const CapabilityDictionaryEntry*> m_vpoInOrder;
    std::vector<std::size_t> m_vnRowsPerTable;
};
