/*
 * Builds the table of built-in features in one constructor run and hands a single shared instance
 * to all threads. The constructor lets the generated functions fill a dictionary, then derives
 * pointer tables by order, number and name from the finished entries. A mutex serialises building
 * and releasing the shared instance, while readers go through an atomic pointer. Entries are made
 * and destroyed under a redirection to the object's own pools. The deprecated numbers are a
 * compile-time table apart from the entries.
 */
#include "datamodel/attributes/featurevocabulary.h"

#include "datamodel/datamodeldll/coredllperthreadstorage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

namespace
{

// The deprecated features, ascending.
constexpr auto s_aeDeprecated = []
{
    std::array<std::int32_t, 170> a{};
    constexpr std::int32_t s_aiSingles[] = {
        1,   7,   10,  12,  13,  14,  17,  18,  19,  20,  22,  34,   35,   42,   49,  56,  61,  165,
        166, 167, 169, 170, 171, 194, 218, 222, 223, 224, 225, 226,  227,  228,  229, 234, 235, 258,
        261, 275, 276, 280, 287, 288, 289, 290, 296, 297, 298, 299,  300,  301,  302, 303, 304, 305,
        306, 307, 308, 309, 310, 330, 331, 338, 339, 340, 349, 355,  356,  357,  358, 359, 360, 361,
        362, 378, 385, 387, 393, 411, 426, 427, 430, 433, 453, 454,  455,  456,  465, 466, 474, 475,
        476, 479, 480, 481, 484, 491, 592, 601, 602, 603, 627, 648,  649,  669,  670, 674, 677, 678,
        679, 680, 681, 683, 684, 685, 686, 688, 689, 690, 700, 701,  702,  703,  760, 766, 768, 773,
        774, 775, 784, 796, 811, 845, 846, 850, 851, 940, 964, 1023, 1024, 1025,
    };
    std::size_t n = 0;
    for (const std::int32_t i : s_aiSingles)
        a[n++] = i;
    for (std::int32_t i = 515; i <= 526; ++i)
        a[n++] = i;
    for (std::int32_t i = 547; i <= 564; ++i)
        a[n++] = i;
    // The ranges are appended after singles that run up to 1025, so only this sort gives
    // `IsDeprecatedFeature` the ascending order its binary search needs.
    std::sort(a.begin(), a.end());
    return a;
}();
// 140 singles plus 12 and 18 from the ranges make 170. One too few would leave a zero that sorts
// to the front and fails this check; one too many would index past the array, which constant
// evaluation rejects.
static_assert(s_aeDeprecated.back() == 1025 && s_aeDeprecated.front() == 1,
              "the deprecated set has 170 numbers from 1 to 1025");

std::mutex g_oProcessVocabularyMutex;

}  // namespace

FeatureVocabulary::FeatureVocabulary()
{
    const CoreDllPerThreadStorage::PoolRedirection oRedirection(m_oPools);
    // On a failure the entries made so far go while the redirection is in force.
    struct Discard
    {
        std::unique_ptr<Dictionary<FeatureDictionaryEntry>>& poDictionary;
        bool fKeep = false;
        ~Discard()
        {
            if (!fKeep)
                poDictionary.reset();
        }
    } oDiscard{m_poDictionary};
    m_poDictionary = std::make_unique<Dictionary<FeatureDictionaryEntry>>();
    // Added before the tables run, so that a repeated number raises at the row that brings it.
    m_poDictionary->AddIndex(std::make_unique<FeatureEnumIndex>());

    FeatDictionary oFiller(m_poDictionary.get());
    void (*const apfnTables[])(FeatDictionary&) = {
        &FeatureDictionary::AddGeneratedEntries01, &FeatureDictionary::AddGeneratedEntries02,
        &FeatureDictionary::AddGeneratedEntries03, &FeatureDictionary::AddGeneratedEntries04,
        &FeatureDictionary::AddGeneratedEntries05, &FeatureDictionary::AddGeneratedEntries06,
        &FeatureDictionary::AddGeneratedEntries07, &FeatureDictionary::AddGeneratedEntries08,
        &FeatureDictionary::AddGeneratedEntries09, &FeatureDictionary::AddGeneratedEntries10,
        &FeatureDictionary::AddGeneratedEntries11, &FeatureDictionary::AddGeneratedEntries12,
        &FeatureDictionary::AddGeneratedEntries13, &FeatureDictionary::AddGeneratedEntries14,
        &FeatureDictionary::AddGeneratedEntries15,
    };
    m_vnRowsPerTable.reserve(std::size(apfnTables));
    for (auto* pfnTable : apfnTables)
    {
        const std::size_t nBefore = m_poDictionary->GetNumberOfEntries();
        pfnTable(oFiller);
        m_vnRowsPerTable.push_back(m_poDictionary->GetNumberOfEntries() - nBefore);
    }

    // The look-up tables over the finished entries. Names are checked here, as
    // a name index built from all entries would check them.
    const FeatureNameIndex oNameKeys;
    m_vpoInOrder.reserve(m_poDictionary->GetNumberOfEntries());
    m_poDictionary->GetIndex(0).ForEachEntry([&](const FeatureDictionaryEntry& oEntry)
                                             { m_vpoInOrder.push_back(&oEntry); });
    // An entry gives at most two keys, its name and its defaults name, so the map need not rehash
    // while it fills.
    m_oByName.reserve(m_vpoInOrder.size() * 2);
    for (const FeatureDictionaryEntry* poEntry : m_vpoInOrder)
    {
        poEntry->PrepareForSharing();
        const auto uNumber = static_cast<std::size_t>(poEntry->GetFeatureEnum());
        // Numbers have gaps: the slots in between stay null, and `FindEntry` returns that null for
        // them.
        if (uNumber >= m_vpoByNumber.size())
            m_vpoByNumber.resize(uNumber + 1, nullptr);
        m_vpoByNumber[uNumber] = poEntry;
        if (!m_oByName.emplace(poEntry->GetUniqueName().GetView(), poEntry).second)
            oNameKeys.RaiseDuplicate(u"AddIndexEntry");
        // Without a defaults name the accessor returns the unique name again, which would be
        // reported as a duplicate of the entry itself.
        if (poEntry->GetPolicyCodes().eDefaultNameFlag !=
                DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT &&
            !m_oByName.emplace(poEntry->GetUniqueNameForDefaults().GetView(), poEntry).second)
            oNameKeys.RaiseDuplicate(u"AddIndexEntry");
    }
    // Must stay the last step: an exception from anything above has to find the flag still false.
    oDiscard.fKeep = true;
}

FeatureVocabulary::~FeatureVocabulary()
{
    const CoreDllPerThreadStorage::PoolRedirection oRedirection(m_oPools);
    // The keys are views that own no characters, so the map is emptied before the entries go.
    m_oByName.clear();
    m_poDictionary.reset();
}

std::atomic<FeatureVocabulary*> FeatureVocabulary::s_poProcessVocabulary{nullptr};

const FeatureVocabulary& FeatureVocabulary::BuildProcessVocabulary()
{
    FeatureVocabulary* poVocabulary = nullptr;
    const std::lock_guard<std::mutex> oLock(g_oProcessVocabularyMutex);
    // Another thread may have finished building while this one waited for the lock. Relaxed order
    // is enough here, as the mutex already orders the two.
    poVocabulary = FeatureVocabulary::s_poProcessVocabulary.load(std::memory_order_relaxed);
    if (poVocabulary == nullptr)
    {
        poVocabulary = new FeatureVocabulary();
        // Pairs with the acquire load in `PeekProcessVocabulary`: a reader that sees the pointer
        // also sees the finished tables. If the constructor throws, this line is not reached and
        // the pointer stays null.
        FeatureVocabulary::s_poProcessVocabulary.store(poVocabulary, std::memory_order_release);
    }
    return *poVocabulary;
}

void FeatureVocabulary::ReleaseProcessVocabulary()
{
    const std::lock_guard<std::mutex> oLock(g_oProcessVocabularyMutex);
    // A second call finds null and deletes nothing; a later `Get` would build a new instance.
    delete FeatureVocabulary::s_poProcessVocabulary.exchange(nullptr);
}

bool FeatureVocabulary::IsDeprecatedFeature(DataModelIds::tagFeatureEnum eFeature) const
{
    return std::binary_search(s_aeDeprecated.begin(), s_aeDeprecated.end(),
                              static_cast<std::int32_t>(eFeature));
}
