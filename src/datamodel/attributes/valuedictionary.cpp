#include "datamodel/attributes/valuedictionary.h"

#include "datamodel/attributes/valuevocabulary.h"
#include "datamodel/datamodeldll/coredllperthreadstorage.h"

#include <algorithm>

// ----------------------------------------------------------------------------
// Indexes

DataModelIds::tagValueEnum ValueEnumIndex::GetKeyOfEntry(const ValueDictionaryEntry& oEntry,
                                                         int /*iKey*/, bool& fMore) const
{
    fMore = false;
    return oEntry.GetValueEnum();
}

CVString ValueEnumIndex::GetKeyAsText(const DataModelIds::tagValueEnum& eKey) const
{
    return CVString::Format(u"%ld", static_cast<std::int32_t>(eKey));
}

ValueKey ValueNameIndex::GetKeyOfEntry(const ValueDictionaryEntry& oEntry, int iKey,
                                       bool& fMore) const
{
    const FeatureIdList& oFeatures = oEntry.GetAssociatedFeatures();
    const auto uKey = static_cast<std::uint32_t>(iKey);
    fMore = uKey + 1 < oFeatures.GetNumberOfFeatures();
    return ValueKey{oFeatures.GetFeatureEnum(uKey), oEntry.GetKeyword()};
}

CVString ValueNameIndex::GetKeyAsText(const ValueKey& oKey) const
{
    return GetKeyText(oKey.eFeature, oKey.sKeyword);
}

CVString ValueNameIndex::GetKeyText(DataModelIds::tagFeatureEnum eFeature, const CVString& sKeyword)
{
    return CVString::Format(u"%.5d%s", static_cast<std::int32_t>(eFeature), sKeyword);
}

DataModelIds::tagFeatureEnum ValueFeatureEnumIndex::GetKeyOfEntry(
    const ValueDictionaryEntry& oEntry, int iKey, bool& fMore) const
{
    const FeatureIdList& oFeatures = oEntry.GetAssociatedFeatures();
    const auto uKey = static_cast<std::uint32_t>(iKey);
    fMore = uKey + 1 < oFeatures.GetNumberOfFeatures();
    return oFeatures.GetFeatureEnum(uKey);
}

CVString ValueFeatureEnumIndex::GetKeyAsText(const DataModelIds::tagFeatureEnum& eKey) const
{
    return CVString::Format(u"%ld", static_cast<std::int32_t>(eKey));
}

// ----------------------------------------------------------------------------
// The row recipe

void ValDictionary::AddRow(const ValueRow& oRow) const
{
    // The block comes from the pool before anything else of the row is made;
    // a failure after it gives the block back.
    const CVString sKeyword(oRow.pszKeyword);
    FeatureIdList oFeatures;
    for (const std::uint16_t uFeature : oRow.auFeatures)
    {
        if (uFeature == 0)
            break;
        oFeatures.AddFeature(static_cast<DataModelIds::tagFeatureEnum>(uFeature));
    }
    m_poDictionary->AddEntry(std::make_unique<ValueDictionaryEntry>(
        static_cast<DataModelIds::tagValueEnum>(oRow.iValue), oFeatures, AVTE_OPTION, sKeyword));
}

// ----------------------------------------------------------------------------
// The thread's dictionary

ValueDictionary::ValueDictionary()
    : m_oCompiled(ValueVocabulary::Get()),
      m_poOwnEnumIndex(m_oOwn.AddIndex(std::make_unique<ValueEnumIndex>())),
      m_poOwnNameIndex(m_oOwn.AddIndex(std::make_unique<ValueNameIndex>())),
      m_poOwnFeatureIndex(m_oOwn.AddIndex(std::make_unique<ValueFeatureEnumIndex>()))
{
}

std::atomic<std::int32_t> ValueDictionary::s_nDictionariesWithOwnEntries{0};

ValueDictionary::~ValueDictionary()
{
    if (m_fHasOwnEntries)
        s_nDictionariesWithOwnEntries.fetch_sub(1, std::memory_order_relaxed);
}

void ValueDictionary::NoteOwnEntry()
{
    // A thread always sees its own count, so a look-up of a thread that holds
    // entries of its own never skips them; other threads may skip them safely.
    if (!m_fHasOwnEntries)
    {
        m_fHasOwnEntries = true;
        s_nDictionariesWithOwnEntries.fetch_add(1, std::memory_order_relaxed);
    }
}

const ValueDictionaryEntry* ValueDictionary::FindCallingThreadEntry(
    DataModelIds::tagValueEnum eValue)
{
    if (s_nDictionariesWithOwnEntries.load(std::memory_order_relaxed) == 0)
    {
        if (const ValueVocabulary* poCompiled = ValueVocabulary::PeekProcessVocabulary())
            return poCompiled->FindEntry(eValue);
    }
    return CoreDllPerThreadStorage::Get().GetValueDictionary().FindEntry(eValue);
}

const ValueDictionaryEntry& ValueDictionary::GetCallingThreadEntry(
    DataModelIds::tagValueEnum eValue)
{
    if (const ValueDictionaryEntry* poEntry = FindCallingThreadEntry(eValue))
        return *poEntry;
    return CoreDllPerThreadStorage::Get().GetValueDictionary().GetEntry(eValue);
}

const ValueDictionaryEntry* ValueDictionary::FindCallingThreadEntry(
    DataModelIds::tagFeatureEnum eFeature, const CVString& sKeyword)
{
    if (s_nDictionariesWithOwnEntries.load(std::memory_order_relaxed) == 0)
    {
        if (const ValueVocabulary* poCompiled = ValueVocabulary::PeekProcessVocabulary())
            return poCompiled->FindEntry(eFeature, sKeyword.GetView());
    }
    return CoreDllPerThreadStorage::Get().GetValueDictionary().FindEntry(eFeature, sKeyword);
}

const ValueDictionaryEntry& ValueDictionary::GetCallingThreadEntry(
    DataModelIds::tagFeatureEnum eFeature, const CVString& sKeyword)
{
    if (const ValueDictionaryEntry* poEntry = FindCallingThreadEntry(eFeature, sKeyword))
        return *poEntry;
    return CoreDllPerThreadStorage::Get().GetValueDictionary().GetEntry(eFeature, sKeyword);
}

const ValueDictionaryEntry* ValueDictionary::FindEntry(DataModelIds::tagValueEnum eValue) const
{
    if (!m_poOwnEnumIndex->IsEmpty())
    {
        if (const ValueDictionaryEntry* poOwn = m_poOwnEnumIndex->FindEntry(eValue))
            return poOwn;
    }
    return m_oCompiled.FindEntry(eValue);
}

const ValueDictionaryEntry& ValueDictionary::GetEntry(DataModelIds::tagValueEnum eValue) const
{
    const ValueDictionaryEntry* poEntry = FindEntry(eValue);
    if (poEntry == nullptr)
        return m_poOwnEnumIndex->GetEntryRef(eValue);  // raises ExceptionUnknownKeyRequest
    return *poEntry;
}

const ValueDictionaryEntry* ValueDictionary::FindEntry(DataModelIds::tagFeatureEnum eFeature,
                                                       const CVString& sKeyword) const
{
    if (!m_poOwnNameIndex->IsEmpty())
    {
        if (const ValueDictionaryEntry* poOwn =
                m_poOwnNameIndex->FindEntry(ValueKey{eFeature, sKeyword}))
            return poOwn;
    }
    const ValueDictionaryEntry* poCompiled = m_oCompiled.FindEntry(eFeature, sKeyword.GetView());
    // A compiled-in value that this thread replaced is found in its own copy,
    // which carries the same keys.
    if (poCompiled != nullptr && !m_poOwnEnumIndex->IsEmpty())
    {
        if (const ValueDictionaryEntry* poOwn =
                m_poOwnEnumIndex->FindEntry(poCompiled->GetValueEnum()))
            return poOwn;
    }
    return poCompiled;
}

const ValueDictionaryEntry& ValueDictionary::GetEntry(DataModelIds::tagFeatureEnum eFeature,
                                                      const CVString& sKeyword) const
{
    const ValueDictionaryEntry* poEntry = FindEntry(eFeature, sKeyword);
    if (poEntry == nullptr)
        return m_poOwnNameIndex->GetEntryRef(ValueKey{eFeature, sKeyword});  // raises
    return *poEntry;
}

std::vector<const ValueDictionaryEntry*> ValueDictionary::GetValuesOfFeature(
    DataModelIds::tagFeatureEnum eFeature) const
{
    std::vector<const ValueDictionaryEntry*> vpoValues = FindValuesOfFeature(eFeature);
    if (vpoValues.empty())
        m_poOwnFeatureIndex->RaiseUnknownKey(u"GetNonConstEntryRefs");
    return vpoValues;
}

std::vector<const ValueDictionaryEntry*> ValueDictionary::FindValuesOfFeature(
    DataModelIds::tagFeatureEnum eFeature) const
{
    std::vector<const ValueDictionaryEntry*> vpoValues;
    const std::vector<const ValueDictionaryEntry*>* pvpoCompiled =
        m_oCompiled.FindValuesOfFeature(eFeature);
    if (pvpoCompiled != nullptr)
    {
        vpoValues.reserve(pvpoCompiled->size());
        for (const ValueDictionaryEntry* poEntry : *pvpoCompiled)
        {
            // This thread's copy of a replaced value is listed below, under
            // the features of the copy.
            if (m_poOwnEnumIndex->IsEmpty() ||
                m_poOwnEnumIndex->FindEntry(poEntry->GetValueEnum()) == nullptr)
                vpoValues.push_back(poEntry);
        }
    }
    if (const std::vector<ValueDictionaryEntry*>* pvpoOwn =
            m_poOwnFeatureIndex->FindEntries(eFeature))
        vpoValues.insert(vpoValues.end(), pvpoOwn->begin(), pvpoOwn->end());
    return vpoValues;
}

std::size_t ValueDictionary::GetNumberOfEntries() const
{
    std::size_t nNew = 0;
    m_poOwnEnumIndex->ForEachEntry(
        [&](const ValueDictionaryEntry& oEntry)
        {
            if (m_oCompiled.FindEntry(oEntry.GetValueEnum()) == nullptr)
                ++nNew;
        });
    return m_oCompiled.GetNumberOfEntries() + nNew;
}

const ValueDictionaryEntry* ValueDictionary::AddEntry(std::unique_ptr<ValueDictionaryEntry> poEntry)
{
    if (FindEntry(poEntry->GetValueEnum()) != nullptr)
        m_poOwnEnumIndex->RaiseDuplicate(u"AddIndexEntry");
    bool fMore = true;
    for (int iKey = 0; fMore; ++iKey)
    {
        const ValueKey oKey = m_poOwnNameIndex->GetKeyOfEntry(*poEntry, iKey, fMore);
        if (FindEntry(oKey.eFeature, oKey.sKeyword) != nullptr)
            m_poOwnNameIndex->RaiseDuplicate(u"AddIndexEntry");
    }
    NoteOwnEntry();
    return m_oOwn.AddEntry(std::move(poEntry));
}

const ValueDictionaryEntry* ValueDictionary::ReplaceEntry(ValueDictionaryEntry& oNewContents)
{
    if (m_poOwnEnumIndex->FindEntry(oNewContents.GetValueEnum()) != nullptr)
        return m_oOwn.ReplaceEntry(oNewContents);
    if (m_oCompiled.FindEntry(oNewContents.GetValueEnum()) == nullptr)
        return &oNewContents;
    // The compiled-in entry stays as it is for the other threads; this thread
    // gets its own copy under the same keys.
    NoteOwnEntry();
    return m_oOwn.AddEntry(std::make_unique<ValueDictionaryEntry>(oNewContents));
}

void ValueDictionary::AssociateFeature(DataModelIds::tagValueEnum eValue,
                                       DataModelIds::tagFeatureEnum eFeature)
{
    const ValueDictionaryEntry& oEntry = GetEntry(eValue);
    if (oEntry.GetAssociatedFeatures().IsFeatureInList(eFeature))
        return;
    if (FindEntry(eFeature, oEntry.GetKeyword()) != nullptr)
        m_poOwnNameIndex->RaiseDuplicate(u"AddIndexEntry");

    ValueDictionaryEntry oExtended(oEntry);
    oExtended.AddAssociatedFeature(eFeature);
    ValueDictionaryEntry* poOwn = m_poOwnEnumIndex->FindEntry(eValue);
    if (poOwn == nullptr)
    {
        // A compiled-in value: the thread's copy is filed under all its keys,
        // the new feature's among them.
        NoteOwnEntry();
        m_oOwn.AddEntry(std::make_unique<ValueDictionaryEntry>(oExtended));
        return;
    }
    // The thread's own entry: new contents, then the new feature's two keys.
    m_oOwn.ReplaceEntry(oExtended);
    m_poOwnNameIndex->AddIndexEntry(poOwn, ValueKey{eFeature, poOwn->GetKeyword()});
    m_poOwnFeatureIndex->AddIndexEntry(poOwn, eFeature);
}
