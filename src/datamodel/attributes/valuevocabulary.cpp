/*
 * Builds the set of compiled-in values and keeps the one instance that the process shares. The
 * constructor runs the generated table functions into a single dictionary, then walks the finished
 * entries once to fill look-up tables that hold plain pointers into that dictionary. Construction
 * and destruction both redirect pool allocation to the object's own pools. Creating and deleting
 * the shared instance happen under one mutex, while readers that find the pointer set take no
 * lock.
 */
#include "datamodel/attributes/valuevocabulary.h"

#include "datamodel/datamodeldll/coredllperthreadstorage.h"

#include <atomic>
#include <mutex>

namespace
{

std::mutex g_oProcessVocabularyMutex;

}  // namespace

ValueVocabulary::ValueVocabulary()
{
    // Declared before oDiscard because locals are destroyed in reverse order: the guard has to run
    // while this object still exists.
    const CoreDllPerThreadStorage::PoolRedirection oRedirection(m_oPools);
    // On a failure the entries made so far go while the redirection is in force.
    struct Discard
    {
        // A reference to the member, so the guard sees the dictionary that is assigned after the
        // guard is made.
        std::unique_ptr<Dictionary<ValueDictionaryEntry>>& poDictionary;
        bool fKeep = false;
        ~Discard()
        {
            if (!fKeep)
                poDictionary.reset();
        }
    } oDiscard{m_poDictionary};
    m_poDictionary = std::make_unique<Dictionary<ValueDictionaryEntry>>();
    // Added before any row, so it is index 0 below and a repeated number raises while the tables
    // run.
    m_poDictionary->AddIndex(std::make_unique<ValueEnumIndex>());

    ValDictionary oFiller(m_poDictionary.get());
    void (*const apfnTables[])(ValDictionary&) = {
        &ValueDictionary::AddGeneratedEntries01, &ValueDictionary::AddGeneratedEntries02,
        &ValueDictionary::AddGeneratedEntries03, &ValueDictionary::AddGeneratedEntries04,
        &ValueDictionary::AddGeneratedEntries05, &ValueDictionary::AddGeneratedEntries06,
        &ValueDictionary::AddGeneratedEntries07, &ValueDictionary::AddGeneratedEntries08,
        &ValueDictionary::AddGeneratedEntries09, &ValueDictionary::AddGeneratedEntries10,
        &ValueDictionary::AddGeneratedEntries11, &ValueDictionary::AddGeneratedEntries12,
        &ValueDictionary::AddGeneratedEntries13, &ValueDictionary::AddGeneratedEntries14,
        &ValueDictionary::AddGeneratedEntries15, &ValueDictionary::AddGeneratedEntries16,
        &ValueDictionary::AddGeneratedEntries17, &ValueDictionary::AddGeneratedEntries18,
        &ValueDictionary::AddGeneratedEntries19, &ValueDictionary::AddGeneratedEntries20,
        &ValueDictionary::AddGeneratedEntries21, &ValueDictionary::AddGeneratedEntries22,
        &ValueDictionary::AddGeneratedEntries23, &ValueDictionary::AddGeneratedEntries24,
    };
    m_vnRowsPerTable.reserve(std::size(apfnTables));
    for (auto* pfnTable : apfnTables)
    {
        // A table that takes the dictionary from 92 to 183 entries is recorded as 91 rows.
        const std::size_t nBefore = m_poDictionary->GetNumberOfEntries();
        pfnTable(oFiller);
        m_vnRowsPerTable.push_back(m_poDictionary->GetNumberOfEntries() - nBefore);
    }

    // The look-up tables over the finished entries; the keys are checked
    // here, as a key index built from all entries would check them.
    const ValueNameIndex oKeys;
    m_vpoInOrder.reserve(m_poDictionary->GetNumberOfEntries());
    m_poDictionary->GetIndex(0).ForEachEntry([&](const ValueDictionaryEntry& oEntry)
                                             { m_vpoInOrder.push_back(&oEntry); });
    // An entry adds one key for each of its features, hence the extra half: 2938 entries reserve
    // room for 4407 keys.
    m_oByKey.reserve(m_vpoInOrder.size() + m_vpoInOrder.size() / 2);
    for (const ValueDictionaryEntry* poEntry : m_vpoInOrder)
    {
        poEntry->PrepareForSharing();
        // Number 5001 takes slot 0 and 7070 takes slot 2069. Numbers without a row leave a null
        // slot, which FindEntry returns as it is.
        const auto uNumber = static_cast<std::size_t>(poEntry->GetValueEnum()) - s_uFirstNumber;
        if (uNumber >= m_vpoByNumber.size())
            m_vpoByNumber.resize(uNumber + 1, nullptr);
        m_vpoByNumber[uNumber] = poEntry;
        for (const FeatureId& oFeature : poEntry->GetAssociatedFeatures().GetFeatures())
        {
            const DataModelIds::tagFeatureEnum eFeature = oFeature.GetFeatureEnum();
            // The key holds a view of the keyword, not a copy, so the entry's text has to outlive
            // the map.
            if (!m_oByKey.emplace(KeyView{eFeature, poEntry->GetKeyword().GetView()}, poEntry)
                     .second)
                oKeys.RaiseDuplicate(u"AddIndexEntry");
            const auto uFeature = static_cast<std::size_t>(eFeature);
            if (uFeature >= m_vvpoByFeature.size())
                m_vvpoByFeature.resize(uFeature + 1);
            m_vvpoByFeature[uFeature].push_back(poEntry);
        }
    }
    oDiscard.fKeep = true;
}

ValueVocabulary::~ValueVocabulary()
{
    // The entries are released here by hand because member destruction starts only after this
    // body, when the redirection has ended. The map goes first, since its keys view text of the
    // entries.
    const CoreDllPerThreadStorage::PoolRedirection oRedirection(m_oPools);
    m_oByKey.clear();
    m_poDictionary.reset();
}

std::atomic<ValueVocabulary*> ValueVocabulary::s_poProcessVocabulary{nullptr};

const ValueVocabulary& ValueVocabulary::BuildProcessVocabulary()
{
    ValueVocabulary* poVocabulary = nullptr;
    const std::lock_guard<std::mutex> oLock(g_oProcessVocabularyMutex);
    // Another thread may have built the vocabulary between the unlocked check in Get and this
    // lock, so the pointer is read again. The mutex already orders this load.
    poVocabulary = ValueVocabulary::s_poProcessVocabulary.load(std::memory_order_relaxed);
    if (poVocabulary == nullptr)
    {
        poVocabulary = new ValueVocabulary();
        // Pairs with the acquire load in PeekProcessVocabulary, so a thread that sees the pointer
        // also sees the finished tables.
        ValueVocabulary::s_poProcessVocabulary.store(poVocabulary, std::memory_order_release);
    }
    return *poVocabulary;
}

// References obtained from Get dangle after this call, so no thread may still be using them. The
// exchange leaves null behind: a second call deletes nothing, and a later Get builds a new
// vocabulary.
void ValueVocabulary::ReleaseProcessVocabulary()
{
    const std::lock_guard<std::mutex> oLock(g_oProcessVocabularyMutex);
    delete ValueVocabulary::s_poProcessVocabulary.exchange(nullptr);
}
