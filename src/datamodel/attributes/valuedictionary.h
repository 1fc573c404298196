// ValueDictionary: a thread's view of the value vocabulary: the compiled-in
// values shared by the process, and the values the thread made or changed.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/valuedictionaryentry.h"
#include "utilities/dictionary/dictionary.h"
#include "utilities/dictionary/dictionaryindexwithduplicate.h"
#include "utilities/dictionary/dictionaryindexwithunique.h"
#include "utilities/dictionary/enumhashtraits.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class ValueVocabulary;

/// The key of a value under one of its features: the feature and the keyword.
struct ValueKey
{
    DataModelIds::tagFeatureEnum eFeature;
    CVString sKeyword;
};

/// Hashes and compares (feature, keyword) keys; keywords compare case-sensitively.
struct ValueKeyHashTraits
{
    static std::size_t Hash(DataModelIds::tagFeatureEnum eFeature, std::u16string_view sKeyword)
    {
        return std::hash<std::u16string_view>()(sKeyword) ^
               (static_cast<std::size_t>(static_cast<std::uint32_t>(eFeature)) *
                0x9E3779B97F4A7C15ull);
    }
    std::size_t operator()(const ValueKey& oKey) const noexcept
    {
        return Hash(oKey.eFeature, oKey.sKeyword.GetView());
    }
    bool operator()(const ValueKey& oFirst, const ValueKey& oSecond) const noexcept
    {
        return oFirst.eFeature == oSecond.eFeature &&
               oFirst.sKeyword.GetView() == oSecond.sKeyword.GetView();
    }
};

/// Files a value under its number; the primary index.
class QDENGINE_API ValueEnumIndex final
    : public DictionaryIndexWithUnique<DataModelIds::tagValueEnum, ValueDictionaryEntry,
                                       EnumHashTraits<DataModelIds::tagValueEnum>>
{
public:
    DataModelIds::tagValueEnum GetKeyOfEntry(const ValueDictionaryEntry& oEntry, int iKey,
                                             bool& fMore) const override;
    CVString GetKeyAsText(const DataModelIds::tagValueEnum& eKey) const override;
};

/// Files a value under (feature, keyword) once for each of its features.
class QDENGINE_API ValueNameIndex final
    : public DictionaryIndexWithUnique<ValueKey, ValueDictionaryEntry, ValueKeyHashTraits>
{
public:
    ValueKey GetKeyOfEntry(const ValueDictionaryEntry& oEntry, int iKey,
                           bool& fMore) const override;
    /// The feature as at least five digits with leading zeros, then the
    /// keyword: "00012a4".
    CVString GetKeyAsText(const ValueKey& oKey) const override;
    static CVString GetKeyText(DataModelIds::tagFeatureEnum eFeature, const CVString& sKeyword);
};

/// Files a value under each of its features; any number of values a feature.
class QDENGINE_API ValueFeatureEnumIndex final
    : public DictionaryIndexWithDuplicate<DataModelIds::tagFeatureEnum, ValueDictionaryEntry,
                                          EnumHashTraits<DataModelIds::tagFeatureEnum>>
{
public:
    DataModelIds::tagFeatureEnum GetKeyOfEntry(const ValueDictionaryEntry& oEntry, int iKey,
                                               bool& fMore) const override;
    CVString GetKeyAsText(const DataModelIds::tagFeatureEnum& eKey) const override;
};

/// One compiled-in value row, as the row files give it.
struct ValueRow
{
    std::int32_t iValue;
    const char16_t* pszKeyword;
    std::uint16_t auFeatures[20];  ///< 0 ends the list
};

/// The adder object handed to the generated value tables.
class QDENGINE_API ValDictionary
{
public:
    explicit ValDictionary(Dictionary<ValueDictionaryEntry>* poDictionary)
        : m_poDictionary(poDictionary)
    {
    }
    ValDictionary(const ValDictionary&) = delete;
    ValDictionary& operator=(const ValDictionary&) = delete;
    virtual ~ValDictionary() = default;

    /// Builds the row's pooled entry and adds it; raises what
    /// `Dictionary::AddEntry` raises.
    void AddRow(const ValueRow& oRow) const;

private:
    Dictionary<ValueDictionaryEntry>* m_poDictionary;
};

/// The calling thread's value dictionary: the thread's own entries first, then
/// the compiled-in vocabulary of the process, built once and shared. A value
/// keyword is unique only within a feature: values are found by number, by
/// (feature, keyword), and listed per feature. What a thread adds or replaces
/// exists in that thread only.
class QDENGINE_API ValueDictionary
{
public:
    ValueDictionary();
    ValueDictionary(const ValueDictionary&) = delete;
    ValueDictionary& operator=(const ValueDictionary&) = delete;
    virtual ~ValueDictionary();
    /// Does nothing.
    virtual void Dump() const {}

    // Look-ups; the `Get` forms raise `ExceptionUnknownKeyRequest`.
    const ValueDictionaryEntry* FindEntry(DataModelIds::tagValueEnum eValue) const;
    const ValueDictionaryEntry& GetEntry(DataModelIds::tagValueEnum eValue) const;
    const ValueDictionaryEntry* FindEntry(DataModelIds::tagFeatureEnum eFeature,
                                          const CVString& sKeyword) const;
    const ValueDictionaryEntry& GetEntry(DataModelIds::tagFeatureEnum eFeature,
                                         const CVString& sKeyword) const;
    /// The values of a feature; `ExceptionUnknownKeyRequest` when it has none.
    std::vector<const ValueDictionaryEntry*> GetValuesOfFeature(
        DataModelIds::tagFeatureEnum eFeature) const;
    /// The same, empty when the feature has none.
    std::vector<const ValueDictionaryEntry*> FindValuesOfFeature(
        DataModelIds::tagFeatureEnum eFeature) const;
    /// Compiled-in entries and the thread's new ones.
    std::size_t GetNumberOfEntries() const;

    // Changes, in this thread only.
    /// Adds a value made at run time; `ExceptionDuplicateDictionaryIndexEntry`
    /// when its number or one of its (feature, keyword) keys is known already.
    const ValueDictionaryEntry* AddEntry(std::unique_ptr<ValueDictionaryEntry> poEntry);
    /// Gives the value with the number of `oNewContents` those contents and
    /// returns the entry now in force (nothing is refiled); without such a
    /// value returns `&oNewContents`.
    const ValueDictionaryEntry* ReplaceEntry(ValueDictionaryEntry& oNewContents);
    /// Adds `eFeature` to the value's features and files the value under
    /// (`eFeature`, keyword) and under `eFeature`. Nothing when the value has
    /// the feature already; `ExceptionDuplicateDictionaryIndexEntry` when the
    /// feature has another value of that keyword.
    void AssociateFeature(DataModelIds::tagValueEnum eValue, DataModelIds::tagFeatureEnum eFeature);

    const ValueVocabulary& GetCompiledVocabulary() const { return m_oCompiled; }

    // The indexes of the thread's own entries: by number (the primary index,
    // which owns them), by (feature, keyword) once for each feature, and by
    // feature. They exist from the dictionary's construction and file every
    // entry the thread adds; the compiled-in entries are indexed by
    // `GetCompiledVocabulary`.
    ValueEnumIndex& GetValueEnumIndex() const { return *m_poOwnEnumIndex; }
    ValueNameIndex& GetValueNameIndex() const { return *m_poOwnNameIndex; }
    ValueFeatureEnumIndex& GetValueFeatureEnumIndex() const { return *m_poOwnFeatureIndex; }

    /// Whether no dictionary of the process holds entries of its own, so that
    /// every thread may read the compiled-in vocabulary directly.
    static bool NoDictionaryHasOwnEntries()
    {
        return s_nDictionariesWithOwnEntries.load(std::memory_order_relaxed) == 0;
    }

    // Look-ups of the calling thread. While no thread of the process holds
    // entries of its own, they read the compiled-in vocabulary directly,
    // without the thread's block; the `Get` forms raise
    // `ExceptionUnknownKeyRequest`.
    static const ValueDictionaryEntry* FindCallingThreadEntry(DataModelIds::tagValueEnum eValue);
    static const ValueDictionaryEntry& GetCallingThreadEntry(DataModelIds::tagValueEnum eValue);
    static const ValueDictionaryEntry* FindCallingThreadEntry(DataModelIds::tagFeatureEnum eFeature,
                                                              const CVString& sKeyword);
    static const ValueDictionaryEntry& GetCallingThreadEntry(DataModelIds::tagFeatureEnum eFeature,
                                                             const CVString& sKeyword);

    // The generated tables, run in this order by the compiled-in vocabulary.
    static void AddGeneratedEntries01(ValDictionary& oFiller);
    static void AddGeneratedEntries02(ValDictionary& oFiller);
    static void AddGeneratedEntries03(ValDictionary& oFiller);
    static void AddGeneratedEntries04(ValDictionary& oFiller);
    static void AddGeneratedEntries05(ValDictionary& oFiller);
    static void AddGeneratedEntries06(ValDictionary& oFiller);
    static void AddGeneratedEntries07(ValDictionary& oFiller);
    static void AddGeneratedEntries08(ValDictionary& oFiller);
    static void AddGeneratedEntries09(ValDictionary& oFiller);
    static void AddGeneratedEntries10(ValDictionary& oFiller);
    static void AddGeneratedEntries11(ValDictionary& oFiller);
    static void AddGeneratedEntries12(ValDictionary& oFiller);
    static void AddGeneratedEntries13(ValDictionary& oFiller);
    static void AddGeneratedEntries14(ValDictionary& oFiller);
    static void AddGeneratedEntries15(ValDictionary& oFiller);
    static void AddGeneratedEntries16(ValDictionary& oFiller);
    static void AddGeneratedEntries17(ValDictionary& oFiller);
    static void AddGeneratedEntries18(ValDictionary& oFiller);
    static void AddGeneratedEntries19(ValDictionary& oFiller);
    static void AddGeneratedEntries20(ValDictionary& oFiller);
    static void AddGeneratedEntries21(ValDictionary& oFiller);
    static void AddGeneratedEntries22(ValDictionary& oFiller);
    static void AddGeneratedEntries23(ValDictionary& oFiller);
    static void AddGeneratedEntries24(ValDictionary& oFiller);

private:
    /// Counts this dictionary among those with entries of their own (once).
    void NoteOwnEntry();

    /// Dictionaries of the process that hold entries of their own.
    static std::atomic<std::int32_t> s_nDictionariesWithOwnEntries;
    const ValueVocabulary& m_oCompiled;
    Dictionary<ValueDictionaryEntry> m_oOwn;     ///< the thread's own entries
    ValueEnumIndex* m_poOwnEnumIndex;            ///< owned by `m_oOwn`
    ValueNameIndex* m_poOwnNameIndex;            ///< owned by `m_oOwn`
    ValueFeatureEnumIndex* m_poOwnFeatureIndex;  ///< owned by `m_oOwn`
    bool m_fHasOwnEntries = false;
};
