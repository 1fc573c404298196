// ValueVocabulary: the compiled-in values, built once per process from the
// generated tables and shared, unchanged, by every thread's value dictionary.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/valuedictionary.h"
#include "datamodel/pools/coredllpoolset.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

/// The entries of the twenty-four generated value tables with their look-up
/// tables: by number an array index, by (feature, keyword) one hash look-up of
/// a composite key, by feature an array index. Immutable once built; any
/// thread may read it without a lock. Its entries come from pools of its own.
class QDENGINE_API ValueVocabulary
{
public:
    /// Runs the twenty-four tables in order. Raises
    /// `ExceptionDuplicateDictionaryIndexEntry` for a repeated number or
    /// (feature, keyword) pair, and `std::bad_alloc`; nothing is kept then.
    ValueVocabulary();
    ValueVocabulary(const ValueVocabulary&) = delete;
    ValueVocabulary& operator=(const ValueVocabulary&) = delete;
    ~ValueVocabulary();

    /// The process's vocabulary, built on the first call (again after a failure).
    static const ValueVocabulary& Get()
    {
        const ValueVocabulary* poVocabulary = PeekProcessVocabulary();
        return poVocabulary != nullptr ? *poVocabulary : BuildProcessVocabulary();
    }
    /// The process's vocabulary, or null while it is not built.
    static const ValueVocabulary* PeekProcessVocabulary()
    {
        return s_poProcessVocabulary.load(std::memory_order_acquire);
    }
    /// Destroys the process's vocabulary (at unload).
    static void ReleaseProcessVocabulary();

    const ValueDictionaryEntry* FindEntry(DataModelIds::tagValueEnum eValue) const
    {
        const auto u = static_cast<std::size_t>(eValue) - s_uFirstNumber;
        return u < m_vpoByNumber.size() ? m_vpoByNumber[u] : nullptr;
    }
    const ValueDictionaryEntry* FindEntry(DataModelIds::tagFeatureEnum eFeature,
                                          std::u16string_view sKeyword) const
    {
        const auto it = m_oByKey.find(KeyView{eFeature, sKeyword});
        return it == m_oByKey.end() ? nullptr : it->second;
    }
    /// The values of a feature in table order; null when it has none.
    const std::vector<const ValueDictionaryEntry*>* FindValuesOfFeature(
        DataModelIds::tagFeatureEnum eFeature) const
    {
        const auto u = static_cast<std::size_t>(eFeature);
        return u < m_vvpoByFeature.size() && !m_vvpoByFeature[u].empty() ? &m_vvpoByFeature[u]
                                                                         : nullptr;
    }

    std::size_t GetNumberOfEntries() const { return m_vpoInOrder.size(); }
    const std::vector<const ValueDictionaryEntry*>& GetEntriesInOrder() const
    {
        return m_vpoInOrder;
    }
    const std::vector<std::size_t>& GetRowsPerTable() const { return m_vnRowsPerTable; }

private:
    static const ValueVocabulary& BuildProcessVocabulary();

    static std::atomic<ValueVocabulary*> s_poProcessVocabulary;

    static constexpr std::size_t s_uFirstNumber = DataModelIds::VAL_UNSPECIFIED;

    struct KeyView
    {
        DataModelIds::tagFeatureEnum eFeature;
        std::u16string_view sKeyword;
        bool operator==(const KeyView& oOther) const
        {
            return eFeature == oOther.eFeature && sKeyword == oOther.sKeyword;
        }
    };
    struct KeyViewHash
    {
        std::size_t operator()(const KeyView& oKey) const noexcept
        {
            return ValueKeyHashTraits::Hash(oKey.eFeature, oKey.sKeyword);
        }
    };

    CoreDllPoolSet m_oPools;  ///< first member: destroyed last
    std::unique_ptr<Dictionary<ValueDictionaryEntry>> m_poDictionary;
    std::vector<const ValueDictionaryEntry*> m_vpoByNumber;  ///< from number 5001
    std::unordered_map<KeyView, const ValueDictionaryEntry*, KeyViewHash> m_oByKey;
    std::vector<std::vector<const ValueDictionaryEntry*>> m_vvpoByFeature;
    std::vector<const ValueDictionaryEntry*> m_vpoInOrder;
    std::vector<std::size_t> m_vnRowsPerTable;
};
