// FeatureDictionary: a thread's view of the feature vocabulary: the compiled-in
// features shared by the process, and the features the thread made or changed.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featuredictionaryentry.h"
#include "utilities/dictionary/cvstringhashtraits.h"
#include "utilities/dictionary/dictionary.h"
#include "utilities/dictionary/dictionaryindexwithunique.h"
#include "utilities/dictionary/enumhashtraits.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

class FeatureVocabulary;

/// Files a feature entry under its feature number; the primary index.
class QDENGINE_API FeatureEnumIndex final
    : public DictionaryIndexWithUnique<DataModelIds::tagFeatureEnum, FeatureDictionaryEntry,
                                       EnumHashTraits<DataModelIds::tagFeatureEnum>>
{
public:
    DataModelIds::tagFeatureEnum GetKeyOfEntry(const FeatureDictionaryEntry& oEntry, int iKey,
                                               bool& fMore) const override;
    CVString GetKeyAsText(const DataModelIds::tagFeatureEnum& eKey) const override;
};

/// Files a feature entry under its unique name (key 0) and, for a feature
/// with a defaults name, under that name too (key 1).
class QDENGINE_API FeatureNameIndex final
    : public DictionaryIndexWithUnique<CVString, FeatureDictionaryEntry, CVStringHashTraits>
{
public:
    CVString GetKeyOfEntry(const FeatureDictionaryEntry& oEntry, int iKey,
                           bool& fMore) const override;
    CVString GetKeyAsText(const CVString& sKey) const override { return sKey; }
};

/// One compiled-in feature row, as the row files give it.
struct FeatureRow
{
    const char16_t* pszName;
    std::int32_t iFeature;
    std::int32_t iList;  ///< 1: the entry describes item 0 of a list feature
    std::int32_t iSyntax;
    std::int32_t iCpssSyntax;
    std::int32_t iMode;
    std::int32_t aiPolicies[16];
    std::uint16_t auSameValues[18];  ///< the features sharing its values; 0 ends the list
};

/// The adder object handed to the generated feature tables: it builds one
/// entry per row and adds it to the dictionary it points to (not owned).
class QDENGINE_API FeatDictionary
{
public:
    explicit FeatDictionary(Dictionary<FeatureDictionaryEntry>* poDictionary)
        : m_poDictionary(poDictionary)
    {
    }
    FeatDictionary(const FeatDictionary&) = delete;
    FeatDictionary& operator=(const FeatDictionary&) = delete;
    virtual ~FeatDictionary() = default;

    /// Builds the row's entry and adds it; raises what `Dictionary::AddEntry`
    /// raises (`ExceptionDuplicateDictionaryIndexEntry` for a number already filed).
    void AddRow(const FeatureRow& oRow) const;

private:
    Dictionary<FeatureDictionaryEntry>* m_poDictionary;
};

/// The calling thread's feature dictionary. Look-ups find the thread's own
/// entries first (features it made, entries it replaced), then the compiled-in
/// vocabulary of the process, which is built once and shared. What a thread
/// adds or replaces exists in that thread only and dies with it; the
/// compiled-in entries never change.
///
/// Unknown numbers and names raise `ExceptionUnknownKeyRequest` from the
/// `Get...` forms; the `Find...` forms answer null.
class QDENGINE_API FeatureDictionary
{
public:
    /// Builds the compiled-in vocabulary of the process on the first call in
    /// the process; a thread's own part starts empty.
    FeatureDictionary();
    FeatureDictionary(const FeatureDictionary&) = delete;
    FeatureDictionary& operator=(const FeatureDictionary&) = delete;
    virtual ~FeatureDictionary();
    /// Does nothing.
    virtual void Dump() const {}

    // Look-ups.
    const FeatureDictionaryEntry* FindEntry(DataModelIds::tagFeatureEnum eFeature) const;
    const FeatureDictionaryEntry& GetEntry(DataModelIds::tagFeatureEnum eFeature) const;
    /// By unique name, or by defaults name for a feature with one.
    const FeatureDictionaryEntry* FindEntry(const CVString& sName) const;
    const FeatureDictionaryEntry& GetEntry(const CVString& sName) const;
    bool IsDeprecatedFeature(DataModelIds::tagFeatureEnum eFeature) const;
    /// Compiled-in entries and the thread's new ones.
    std::size_t GetNumberOfEntries() const;
    /// The entries this thread made or replaced.
    std::size_t GetNumberOfOwnEntries() const { return m_oOwn.GetNumberOfEntries(); }

    // Changes, in this thread only.
    /// Adds a feature made at run time; `ExceptionDuplicateDictionaryIndexEntry`
    /// when its number, name or defaults name is known already (the entry is
    /// then destroyed).
    const FeatureDictionaryEntry* AddEntry(std::unique_ptr<FeatureDictionaryEntry> poEntry);
    /// Gives the feature with the number of `oNewContents` those contents (the
    /// names must stay the same) and returns the entry now in force; without
    /// such a feature returns `&oNewContents` and stores nothing.
    const FeatureDictionaryEntry* ReplaceEntry(FeatureDictionaryEntry& oNewContents);

    const FeatureVocabulary& GetCompiledVocabulary() const { return m_oCompiled; }

    /// Whether no dictionary of the process holds entries of its own, so that
    /// every thread may read the compiled-in vocabulary directly.
    static bool NoDictionaryHasOwnEntries()
    {
        return s_nDictionariesWithOwnEntries.load(std::memory_order_relaxed) == 0;
    }
    /// A count that moves on with every change of any dictionary's own
    /// entries (an entry added or replaced, a dictionary with entries of its
    /// own destroyed). What a thread derived from its look-ups (names to
    /// numbers) still holds while the count it read then is unchanged: a
    /// thread always sees its own changes, and another thread's entries are
    /// never among its look-ups.
    static std::uint64_t GetOwnEntriesStamp()
    {
        return s_uOwnEntriesStamp.load(std::memory_order_relaxed);
    }

    // Look-ups of the calling thread. While no thread of the process holds
    // entries of its own, they read the compiled-in vocabulary directly,
    // without the thread's block; the `Get` forms raise
    // `ExceptionUnknownKeyRequest`.
    static const FeatureDictionaryEntry* FindCallingThreadEntry(
        DataModelIds::tagFeatureEnum eFeature);
    static const FeatureDictionaryEntry& GetCallingThreadEntry(
        DataModelIds::tagFeatureEnum eFeature);
    static const FeatureDictionaryEntry* FindCallingThreadEntry(const CVString& sName);
    /// The same look-up of a name given as a view, which makes no string while
    /// the compiled-in vocabulary answers.
    static const FeatureDictionaryEntry* FindCallingThreadEntryByName(std::u16string_view sName);
    static const FeatureDictionaryEntry& GetCallingThreadEntry(const CVString& sName);

    // The generated tables, run in this order by the compiled-in vocabulary.
    static void AddGeneratedEntries01(FeatDictionary& oFiller);
    static void AddGeneratedEntries02(FeatDictionary& oFiller);
    static void AddGeneratedEntries03(FeatDictionary& oFiller);
    static void AddGeneratedEntries04(FeatDictionary& oFiller);
    static void AddGeneratedEntries05(FeatDictionary& oFiller);
    static void AddGeneratedEntries06(FeatDictionary& oFiller);
    static void AddGeneratedEntries07(FeatDictionary& oFiller);
    static void AddGeneratedEntries08(FeatDictionary& oFiller);
    static void AddGeneratedEntries09(FeatDictionary& oFiller);
    static void AddGeneratedEntries10(FeatDictionary& oFiller);
    static void AddGeneratedEntries11(FeatDictionary& oFiller);
    static void AddGeneratedEntries12(FeatDictionary& oFiller);
    static void AddGeneratedEntries13(FeatDictionary& oFiller);
    static void AddGeneratedEntries14(FeatDictionary& oFiller);
    static void AddGeneratedEntries15(FeatDictionary& oFiller);

private:
    /// Counts this dictionary among those with entries of their own (once).
    void NoteOwnEntry();

    /// Dictionaries of the process that hold entries of their own.
    static std::atomic<std::int32_t> s_nDictionariesWithOwnEntries;
    /// See `GetOwnEntriesStamp`.
    static std::atomic<std::uint64_t> s_uOwnEntriesStamp;
    const FeatureVocabulary& m_oCompiled;
    Dictionary<FeatureDictionaryEntry> m_oOwn;  ///< the thread's own entries
    FeatureEnumIndex* m_poOwnEnumIndex;         ///< owned by `m_oOwn`
    FeatureNameIndex* m_poOwnNameIndex;         ///< owned by `m_oOwn`
    bool m_fHasOwnEntries = false;
};
