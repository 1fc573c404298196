/*
 * Builds the shared table of compiled-in capabilities and manages its one instance per process.
 * The constructor runs the generated tables into a dictionary that rejects repeated pairs, then
 * derives plain look-up tables that point at the dictionary's entries. The entries must therefore
 * outlive those tables' use, and they are both made and destroyed while the object's own pools are
 * in force. A mutex guards building and release, while readers of a finished vocabulary only load
 * an atomic pointer.
 */
#include "datamodel/attributes/capabilityvocabulary.h"

#include "datamodel/datamodeldll/coredllperthreadstorage.h"

#include <atomic>
#include <mutex>

namespace
{

std::mutex g_oProcessVocabularyMutex;

}  // namespace

CapabilityVocabulary::CapabilityVocabulary()
{
    // Declared before oDiscard, and so undone after it: locals are destroyed in reverse order.
    const CoreDllPerThreadStorage::PoolRedirection oRedirection(m_oPools);
    // On a failure the entries made so far go while the redirection is in force.
    struct Discard
    {
        std::unique_ptr<Dictionary<CapabilityDictionaryEntry>>& poDictionary;
        bool fKeep = false;
        ~Discard()
        {
            if (!fKeep)
                poDictionary.reset();
        }
    } oDiscard{m_poDictionary};
    m_poDictionary = std::make_unique<Dictionary<CapabilityDictionaryEntry>>();
    // This index must be in place before the first row is added, as it is what finds a repeated
    // (feature, type) pair. It is also index 0, which is walked below.
    m_poDictionary->AddIndex(std::make_unique<CapabilityEnumAndTypeIndex>());

    CapDictionary oFiller(m_poDictionary.get());
    void (*const apfnTables[])(CapDictionary&) = {
        &CapabilityDictionary::AddGeneratedEntries01, &CapabilityDictionary::AddGeneratedEntries02,
        &CapabilityDictionary::AddGeneratedEntries03, &CapabilityDictionary::AddGeneratedEntries04,
        &CapabilityDictionary::AddGeneratedEntries05, &CapabilityDictionary::AddGeneratedEntries06,
        &CapabilityDictionary::AddGeneratedEntries07, &CapabilityDictionary::AddGeneratedEntries08,
        &CapabilityDictionary::AddGeneratedEntries09, &CapabilityDictionary::AddGeneratedEntries10,
        &CapabilityDictionary::AddGeneratedEntries11, &CapabilityDictionary::AddGeneratedEntries12,
        &CapabilityDictionary::AddGeneratedEntries13, &CapabilityDictionary::AddGeneratedEntries14,
        &CapabilityDictionary::AddGeneratedEntries15, &CapabilityDictionary::AddGeneratedEntries16,
    };
    m_vnRowsPerTable.reserve(std::size(apfnTables));
    for (auto* pfnTable : apfnTables)
    {
        // The rows of a table are counted as the growth of the dictionary, which starts empty.
        const std::size_t nBefore = m_poDictionary->GetNumberOfEntries();
        pfnTable(oFiller);
        m_vnRowsPerTable.push_back(m_poDictionary->GetNumberOfEntries() - nBefore);
    }

    // The look-up tables over the finished entries; names are checked here, as
    // a name index built from all entries would check them.
    const CapabilityNameIndex oNameKeys;
    m_vpoInOrder.reserve(m_poDictionary->GetNumberOfEntries());
    m_poDictionary->GetIndex(0).ForEachEntry([&](const CapabilityDictionaryEntry& oEntry)
                                             { m_vpoInOrder.push_back(&oEntry); });
    m_oByName.reserve(m_vpoInOrder.size());
    for (const CapabilityDictionaryEntry* poEntry : m_vpoInOrder)
    {
        poEntry->PrepareForSharing();
        const auto uFeature = static_cast<std::size_t>(poEntry->GetFeatureEnum());
        if (uFeature >= m_vvpoByFeature.size())
        {
            // Both tables grow together, so the single bounds check on the feature in FindEntry
            // covers the pair table too. Pairs without a capability stay null.
            m_vvpoByFeature.resize(uFeature + 1);
            m_vpoByPair.resize((uFeature + 1) * s_uTypes, nullptr);
        }
        m_vvpoByFeature[uFeature].push_back(poEntry);
        // The subtraction is unsigned: a type below the first one wraps to a huge number and fails
        // the range test. Feature 622 with type 24005 gives 622 * 13 + 4 = 8090.
        const auto uType =
            static_cast<std::size_t>(poEntry->GetCapabilityTypeEnum()) - DataModelIds::CAPTYPE_ANY;
        if (uType < s_uTypes)
            m_vpoByPair[uFeature * s_uTypes + uType] = poEntry;
        // The key is a view of the entry's own name, not a copy, so the map is usable only as long
        // as the entry exists.
        if (!m_oByName.emplace(poEntry->GetUniqueName().GetView(), poEntry).second)
            oNameKeys.RaiseDuplicate(u"AddIndexEntry");
    }
    oDiscard.fKeep = true;
}

CapabilityVocabulary::~CapabilityVocabulary()
{
    const CoreDllPerThreadStorage::PoolRedirection oRedirection(m_oPools);
    // The names go first because the map's keys look into text held by the entries.
    m_oByName.clear();
    m_poDictionary.reset();
}

std::atomic<CapabilityVocabulary*> CapabilityVocabulary::s_poProcessVocabulary{nullptr};

const CapabilityVocabulary& CapabilityVocabulary::BuildProcessVocabulary()
{
    CapabilityVocabulary* poVocabulary = nullptr;
    const std::lock_guard<std::mutex> oLock(g_oProcessVocabularyMutex);
    // Another thread may have finished the build while this one waited for the mutex. The relaxed
    // load is enough, as the mutex already orders it after that thread's store.
    poVocabulary = CapabilityVocabulary::s_poProcessVocabulary.load(std::memory_order_relaxed);
    if (poVocabulary == nullptr)
    {
        poVocabulary = new CapabilityVocabulary();
        // The release store pairs with the acquire load in PeekProcessVocabulary, so a reader that
        // sees the pointer also sees the filled tables. If the constructor throws, the pointer
        // stays null and the next call builds again.
        CapabilityVocabulary::s_poProcessVocabulary.store(poVocabulary, std::memory_order_release);
    }
    return *poVocabulary;
}

// References and entry pointers obtained earlier dangle after this, so callers must be finished
// with them. A later Get builds a new vocabulary.
void CapabilityVocabulary::ReleaseProcessVocabulary()
{
    const std::lock_guard<std::mutex> oLock(g_oProcessVocabularyMutex);
    delete CapabilityVocabulary::s_poProcessVocabulary.exchange(nullptr);
}
