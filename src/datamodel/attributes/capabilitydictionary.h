// CapabilityDictionary: a thread's view of the capability vocabulary: the
// compiled-in capabilities shared by the process, and those derived on the
// thread for features made at run time.
#pragma once

#include "datamodel/attributes/capabilitydictionaryentry.h"
#include "datamodel/attributes/datamodelids.h"
#include "utilities/dictionary/cvstringhashtraits.h"
#include "utilities/dictionary/dictionary.h"
#include "utilities/dictionary/dictionaryindexwithduplicate.h"
#include "utilities/dictionary/dictionaryindexwithunique.h"
#include "utilities/dictionary/enumhashtraits.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CapabilityVocabulary;
class FeatureId;

/// The key of a capability: its feature and type.
struct CapabilityKey
{
    DataModelIds::tagFeatureEnum eFeature;
    DataModelIds::CapabilityTypeEnum eType;
};

struct CapabilityKeyHashTraits
{
    std::size_t operator()(const CapabilityKey& oKey) const noexcept
    {
        const std::uint64_t u =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(oKey.eFeature)) << 32) |
            static_cast<std::uint32_t>(oKey.eType);
        return std::hash<std::uint64_t>()(u);
    }
    bool operator()(const CapabilityKey& oFirst, const CapabilityKey& oSecond) const noexcept
    {
        return oFirst.eFeature == oSecond.eFeature && oFirst.eType == oSecond.eType;
    }
};

/// Files a capability under (feature, type); the primary index.
class QDENGINE_API CapabilityEnumAndTypeIndex final
    : public DictionaryIndexWithUnique<CapabilityKey, CapabilityDictionaryEntry,
                                       CapabilityKeyHashTraits>
{
public:
    CapabilityKey GetKeyOfEntry(const CapabilityDictionaryEntry& oEntry, int iKey,
                                bool& fMore) const override;
    /// Feature and type as five digits each with leading zeros: "0062224005".
    CVString GetKeyAsText(const CapabilityKey& oKey) const override;
};

/// Files a capability under its unique name.
class QDENGINE_API CapabilityNameIndex final
    : public DictionaryIndexWithUnique<CVString, CapabilityDictionaryEntry, CVStringHashTraits>
{
public:
    CVString GetKeyOfEntry(const CapabilityDictionaryEntry& oEntry, int iKey,
                           bool& fMore) const override;
    CVString GetKeyAsText(const CVString& sKey) const override { return sKey; }
};

/// Files a capability under its feature; any number a feature.
class QDENGINE_API CapabilityEnumIndex final
    : public DictionaryIndexWithDuplicate<DataModelIds::tagFeatureEnum, CapabilityDictionaryEntry,
                                          EnumHashTraits<DataModelIds::tagFeatureEnum>>
{
public:
    DataModelIds::tagFeatureEnum GetKeyOfEntry(const CapabilityDictionaryEntry& oEntry, int iKey,
                                               bool& fMore) const override;
    CVString GetKeyAsText(const DataModelIds::tagFeatureEnum& eKey) const override;
};

/// One compiled-in capability row, as the row files give it.
struct CapabilityRow
{
    const char16_t* pszName;
    std::int32_t iFeature;
    std::int32_t iType;
    std::int32_t iSyntax;
    std::int32_t iCpssSyntax;
    std::int32_t iCpssDefinedFlag;
    std::int32_t iList;  ///< 1: the entry describes item 0 of the capability's list
};

/// The adder object handed to the generated capability tables.
class QDENGINE_API CapDictionary
{
public:
    explicit CapDictionary(Dictionary<CapabilityDictionaryEntry>* poDictionary)
        : m_poDictionary(poDictionary)
    {
    }
    CapDictionary(const CapDictionary&) = delete;
    CapDictionary& operator=(const CapDictionary&) = delete;
    virtual ~CapDictionary() = default;

    /// Builds the row's entry and adds it; raises what `Dictionary::AddEntry` raises.
    void AddRow(const CapabilityRow& oRow) const;

private:
    Dictionary<CapabilityDictionaryEntry>* m_poDictionary;
};

/// The calling thread's capability dictionary: the thread's own entries first,
/// then the compiled-in vocabulary of the process, built once and shared.
class QDENGINE_API CapabilityDictionary
{
public:
    CapabilityDictionary();
    CapabilityDictionary(const CapabilityDictionary&) = delete;
    CapabilityDictionary& operator=(const CapabilityDictionary&) = delete;
    virtual ~CapabilityDictionary();
    /// Does nothing.
    virtual void Dump() const {}

    // Look-ups; the `Get` forms raise `ExceptionUnknownKeyRequest`.
    const CapabilityDictionaryEntry* FindEntry(DataModelIds::tagFeatureEnum eFeature,
                                               DataModelIds::CapabilityTypeEnum eType) const;
    const CapabilityDictionaryEntry& GetEntry(DataModelIds::tagFeatureEnum eFeature,
                                              DataModelIds::CapabilityTypeEnum eType) const;
    const CapabilityDictionaryEntry* FindEntry(const CVString& sName) const;
    const CapabilityDictionaryEntry& GetEntry(const CVString& sName) const;
    /// The same, empty when the feature has none.
    std::vector<const CapabilityDictionaryEntry*> FindCapabilitiesOfFeature(
        DataModelIds::tagFeatureEnum eFeature) const;
    /// Appends the types of the feature's capabilities, in the order of
    /// `FindCapabilitiesOfFeature`, without gathering the entries first.
    void AppendCapabilityTypesOfFeature(
        DataModelIds::tagFeatureEnum eFeature,
        std::vector<DataModelIds::CapabilityTypeEnum>& veTypes) const;
    std::size_t GetNumberOfEntries() const;

    /// Adds a capability made on this thread;
    /// `ExceptionDuplicateDictionaryIndexEntry` for a known pair or name.
    const CapabilityDictionaryEntry* AddEntry(std::unique_ptr<CapabilityDictionaryEntry> poEntry);

    /// Adds the capabilities that a feature's syntax calls for (nothing for a
    /// feature whose name ends in "-supported", for the job-level feature, for
    /// a capability the dictionary has already, and for syntaxes outside
    /// 401..416).
    void EnsureCapabilityIdsExistForFeature(const FeatureId& oFeature);

    /// The pairs whose derived capability carries the feature's CPSS-defined
    /// flag inverted, those named without "-supported", and those named after
    /// their "-actual" feature with "-possible".
    static bool IsInFlagInvertingSet(DataModelIds::tagFeatureEnum eFeature,
                                     DataModelIds::CapabilityTypeEnum eType);
    static bool IsInNoSupportedSuffixSet(DataModelIds::tagFeatureEnum eFeature,
                                         DataModelIds::CapabilityTypeEnum eType);
    static bool IsInActualToPossibleSet(DataModelIds::tagFeatureEnum eFeature,
                                        DataModelIds::CapabilityTypeEnum eType);

    const CapabilityVocabulary& GetCompiledVocabulary() const { return m_oCompiled; }

    // The indexes of the thread's own entries: by (feature, type) (the
    // primary index, which owns them), by unique name, and by feature. They
    // exist from the dictionary's construction and file every entry the
    // thread adds; the compiled-in entries are indexed by
    // `GetCompiledVocabulary`.
    CapabilityEnumAndTypeIndex& GetCapabilityEnumAndTypeIndex() const { return *m_poOwnKeyIndex; }
    CapabilityNameIndex& GetCapabilityNameIndex() const { return *m_poOwnNameIndex; }
    CapabilityEnumIndex& GetCapabilityEnumIndex() const { return *m_poOwnFeatureIndex; }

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
    static const CapabilityDictionaryEntry* FindCallingThreadEntry(
        DataModelIds::tagFeatureEnum eFeature, DataModelIds::CapabilityTypeEnum eType);
    static const CapabilityDictionaryEntry& GetCallingThreadEntry(
        DataModelIds::tagFeatureEnum eFeature, DataModelIds::CapabilityTypeEnum eType);
    static const CapabilityDictionaryEntry* FindCallingThreadEntry(const CVString& sName);
    /// The same look-up of a name given as a view, which makes no string while
    /// the compiled-in vocabulary answers.
    static const CapabilityDictionaryEntry* FindCallingThreadEntryByName(std::u16string_view sName);
    static const CapabilityDictionaryEntry& GetCallingThreadEntry(const CVString& sName);

    // The generated tables, run in this order by the compiled-in vocabulary.
    static void AddGeneratedEntries01(CapDictionary& oFiller);
    static void AddGeneratedEntries02(CapDictionary& oFiller);
    static void AddGeneratedEntries03(CapDictionary& oFiller);
    static void AddGeneratedEntries04(CapDictionary& oFiller);
    static void AddGeneratedEntries05(CapDictionary& oFiller);
    static void AddGeneratedEntries06(CapDictionary& oFiller);
    static void AddGeneratedEntries07(CapDictionary& oFiller);
    static void AddGeneratedEntries08(CapDictionary& oFiller);
    static void AddGeneratedEntries09(CapDictionary& oFiller);
    static void AddGeneratedEntries10(CapDictionary& oFiller);
    static void AddGeneratedEntries11(CapDictionary& oFiller);
    static void AddGeneratedEntries12(CapDictionary& oFiller);
    static void AddGeneratedEntries13(CapDictionary& oFiller);
    static void AddGeneratedEntries14(CapDictionary& oFiller);
    static void AddGeneratedEntries15(CapDictionary& oFiller);
    static void AddGeneratedEntries16(CapDictionary& oFiller);

private:
    /// Counts this dictionary among those with entries of their own (once).
    void NoteOwnEntry();

    /// Dictionaries of the process that hold entries of their own.
    static std::atomic<std::int32_t> s_nDictionariesWithOwnEntries;
    /// Of the derivation of capabilities: one capability of type `eType` for `oFeature`.
    void AddCapability(const FeatureId& oFeature, DataModelIds::CapabilityTypeEnum eType,
                       AttributeValueEnum eSyntax, CpssSyntax::CpssSyntaxEnum eCpssSyntax,
                       bool fSupportedSuffix);

    const CapabilityVocabulary& m_oCompiled;
    Dictionary<CapabilityDictionaryEntry> m_oOwn;  ///< the thread's own entries
    CapabilityEnumAndTypeIndex* m_poOwnKeyIndex;   ///< owned by `m_oOwn`
    CapabilityNameIndex* m_poOwnNameIndex;         ///< owned by `m_oOwn`
    CapabilityEnumIndex* m_poOwnFeatureIndex;      ///< owned by `m_oOwn`
    bool m_fHasOwnEntries = false;
};
