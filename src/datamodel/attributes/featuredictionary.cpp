#include "datamodel/attributes/featuredictionary.h"

#include "datamodel/attributes/featurevocabulary.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/datamodeldll/coredllperthreadstorage.h"

// ----------------------------------------------------------------------------
// Indexes

DataModelIds::tagFeatureEnum FeatureEnumIndex::GetKeyOfEntry(const FeatureDictionaryEntry& oEntry,
                                                             int /*iKey*/, bool& fMore) const
{
    fMore = false;
    return oEntry.GetFeatureEnum();
}

CVString FeatureEnumIndex::GetKeyAsText(const DataModelIds::tagFeatureEnum& eKey) const
{
    return CVString::Format(u"%ld", static_cast<std::int32_t>(eKey));
}

CVString FeatureNameIndex::GetKeyOfEntry(const FeatureDictionaryEntry& oEntry, int iKey,
                                         bool& fMore) const
{
    if (iKey == 0)
    {
        fMore =
            oEntry.GetPolicyCodes().eDefaultNameFlag != DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT;
        return oEntry.GetUniqueName();
    }
    fMore = false;
    return oEntry.GetUniqueNameForDefaults();
}

// ----------------------------------------------------------------------------
// The row recipe

void FeatDictionary::AddRow(const FeatureRow& oRow) const
{
    const auto eFeature = static_cast<DataModelIds::tagFeatureEnum>(oRow.iFeature);
    const CVString sName(oRow.pszName);

    FeatureIdList oSameValues;
    for (const std::uint16_t uSame : oRow.auSameValues)
    {
        if (uSame == 0)
            break;
        oSameValues.AddFeature(static_cast<DataModelIds::tagFeatureEnum>(uSame));
    }

    const auto* piP = oRow.aiPolicies;
    const FeaturePolicyCodes oCodes{
        static_cast<DataModelIds::CapabilitySourceEnum>(piP[0]),
        static_cast<DataModelIds::CpssDefinedFlagEnum>(piP[1]),
        static_cast<DataModelIds::RequiredPolicyEnum>(piP[2]),
        static_cast<DataModelIds::ImmutablePolicyEnum>(piP[3]),
        static_cast<DataModelIds::StatusFlagEnum>(piP[4]),
        static_cast<DataModelIds::VpifParticipationEnum>(piP[5]),
        static_cast<DataModelIds::CodeDrivenFlagEnum>(piP[6]),
        static_cast<DataModelIds::DevmodeParticipationEnum>(piP[7]),
        static_cast<DataModelIds::SavedSettingsParticipationEnum>(piP[8]),
        static_cast<DataModelIds::DefaultSettingsParticipationEnum>(piP[9]),
        static_cast<DataModelIds::DriverDefaultsParticipationEnum>(piP[10]),
        static_cast<DataModelIds::StockListParticipateEnum>(piP[11]),
        static_cast<DataModelIds::CapabilitiesValidationPolicyEnum>(piP[12]),
        static_cast<DataModelIds::StateOnlyFlagEnum>(piP[13]),
        static_cast<DataModelIds::ParentTypeEnum>(piP[14]),
        static_cast<DataModelIds::XxxDefaultFlagEnum>(piP[15]),
    };
    const auto eSyntax = static_cast<AttributeValueEnum>(oRow.iSyntax);
    const auto eMode = static_cast<DataModelIds::DataModelModeEnum>(oRow.iMode);
    const CpssSyntax oCpssSyntax(static_cast<CpssSyntax::CpssSyntaxEnum>(oRow.iCpssSyntax));

    std::unique_ptr<FeatureDictionaryEntry> poEntry;
    if (oRow.iList != 0)
    {
        // A list row describes item 0 of the list, with the feature nested in it.
        NestedAttributeId oPath(ListOfValuesItemId(0));
        oPath.SetNestedFeature(eFeature, sName);
        poEntry = std::make_unique<FeatureDictionaryEntry>(
            oPath, eSyntax, eMode, oCodes, oSameValues, oCpssSyntax, CVString(u"value"));
    }
    else
    {
        poEntry = std::make_unique<FeatureDictionaryEntry>(
            NestedAttributeId(eFeature), eSyntax, eMode, oCodes, oSameValues, oCpssSyntax, sName);
    }
    m_poDictionary->AddEntry(std::move(poEntry));
}

// ----------------------------------------------------------------------------
// The thread's dictionary

FeatureDictionary::FeatureDictionary()
    : m_oCompiled(FeatureVocabulary::Get()),
      m_poOwnEnumIndex(m_oOwn.AddIndex(std::make_unique<FeatureEnumIndex>())),
      m_poOwnNameIndex(m_oOwn.AddIndex(std::make_unique<FeatureNameIndex>()))
{
}

std::atomic<std::int32_t> FeatureDictionary::s_nDictionariesWithOwnEntries{0};
std::atomic<std::uint64_t> FeatureDictionary::s_uOwnEntriesStamp{0};

FeatureDictionary::~FeatureDictionary()
{
    if (m_fHasOwnEntries)
    {
        s_nDictionariesWithOwnEntries.fetch_sub(1, std::memory_order_relaxed);
        s_uOwnEntriesStamp.fetch_add(1, std::memory_order_relaxed);
    }
}

void FeatureDictionary::NoteOwnEntry()
{
    // Called before every change of the own entries. A thread always sees its
    // own count, so a look-up of a thread that holds entries of its own never
    // skips them; other threads may skip them safely.
    s_uOwnEntriesStamp.fetch_add(1, std::memory_order_relaxed);
    if (!m_fHasOwnEntries)
    {
        m_fHasOwnEntries = true;
        s_nDictionariesWithOwnEntries.fetch_add(1, std::memory_order_relaxed);
    }
}

const FeatureDictionaryEntry* FeatureDictionary::FindCallingThreadEntry(
    DataModelIds::tagFeatureEnum eFeature)
{
    if (s_nDictionariesWithOwnEntries.load(std::memory_order_relaxed) == 0)
    {
        if (const FeatureVocabulary* poCompiled = FeatureVocabulary::PeekProcessVocabulary())
            return poCompiled->FindEntry(eFeature);
    }
    return CoreDllPerThreadStorage::Get().GetFeatureDictionary().FindEntry(eFeature);
}

const FeatureDictionaryEntry& FeatureDictionary::GetCallingThreadEntry(
    DataModelIds::tagFeatureEnum eFeature)
{
    if (const FeatureDictionaryEntry* poEntry = FindCallingThreadEntry(eFeature))
        return *poEntry;
    return CoreDllPerThreadStorage::Get().GetFeatureDictionary().GetEntry(eFeature);
}

const FeatureDictionaryEntry* FeatureDictionary::FindCallingThreadEntry(const CVString& sName)
{
    if (s_nDictionariesWithOwnEntries.load(std::memory_order_relaxed) == 0)
    {
        if (const FeatureVocabulary* poCompiled = FeatureVocabulary::PeekProcessVocabulary())
            return poCompiled->FindEntry(sName.GetView());
    }
    return CoreDllPerThreadStorage::Get().GetFeatureDictionary().FindEntry(sName);
}

const FeatureDictionaryEntry* FeatureDictionary::FindCallingThreadEntryByName(
    std::u16string_view sName)
{
    if (s_nDictionariesWithOwnEntries.load(std::memory_order_relaxed) == 0)
    {
        if (const FeatureVocabulary* poCompiled = FeatureVocabulary::PeekProcessVocabulary())
            return poCompiled->FindEntry(sName);
    }
    return FindCallingThreadEntry(CVString(sName));
}

const FeatureDictionaryEntry& FeatureDictionary::GetCallingThreadEntry(const CVString& sName)
{
    if (const FeatureDictionaryEntry* poEntry = FindCallingThreadEntry(sName))
        return *poEntry;
    return CoreDllPerThreadStorage::Get().GetFeatureDictionary().GetEntry(sName);
}

const FeatureDictionaryEntry* FeatureDictionary::FindEntry(
    DataModelIds::tagFeatureEnum eFeature) const
{
    if (!m_poOwnEnumIndex->IsEmpty())
    {
        if (const FeatureDictionaryEntry* poOwn = m_poOwnEnumIndex->FindEntry(eFeature))
            return poOwn;
    }
    return m_oCompiled.FindEntry(eFeature);
}

const FeatureDictionaryEntry& FeatureDictionary::GetEntry(
    DataModelIds::tagFeatureEnum eFeature) const
{
    const FeatureDictionaryEntry* poEntry = FindEntry(eFeature);
    if (poEntry == nullptr)
        return m_poOwnEnumIndex->GetEntryRef(eFeature);  // raises ExceptionUnknownKeyRequest
    return *poEntry;
}

const FeatureDictionaryEntry* FeatureDictionary::FindEntry(const CVString& sName) const
{
    if (!m_poOwnNameIndex->IsEmpty())
    {
        if (const FeatureDictionaryEntry* poOwn = m_poOwnNameIndex->FindEntry(sName))
            return poOwn;
    }
    return m_oCompiled.FindEntry(sName.GetView());
}

const FeatureDictionaryEntry& FeatureDictionary::GetEntry(const CVString& sName) const
{
    const FeatureDictionaryEntry* poEntry = FindEntry(sName);
    if (poEntry == nullptr)
        return m_poOwnNameIndex->GetEntryRef(sName);  // raises ExceptionUnknownKeyRequest
    return *poEntry;
}

bool FeatureDictionary::IsDeprecatedFeature(DataModelIds::tagFeatureEnum eFeature) const
{
    return m_oCompiled.IsDeprecatedFeature(eFeature);
}

std::size_t FeatureDictionary::GetNumberOfEntries() const
{
    // Own entries that replace compiled-in ones do not add to the count.
    std::size_t nNew = 0;
    m_poOwnEnumIndex->ForEachEntry(
        [&](const FeatureDictionaryEntry& oEntry)
        {
            if (m_oCompiled.FindEntry(oEntry.GetFeatureEnum()) == nullptr)
                ++nNew;
        });
    return m_oCompiled.GetNumberOfEntries() + nNew;
}

const FeatureDictionaryEntry* FeatureDictionary::AddEntry(
    std::unique_ptr<FeatureDictionaryEntry> poEntry)
{
    // A new feature must not take a number or a name of the compiled-in
    // vocabulary; the thread's own indexes check their own entries.
    if (m_oCompiled.FindEntry(poEntry->GetFeatureEnum()) != nullptr)
        m_poOwnEnumIndex->RaiseDuplicate(u"AddIndexEntry");
    bool fMore = true;
    for (int iKey = 0; fMore; ++iKey)
    {
        if (FindEntry(m_poOwnNameIndex->GetKeyOfEntry(*poEntry, iKey, fMore)) != nullptr)
            m_poOwnNameIndex->RaiseDuplicate(u"AddIndexEntry");
    }
    NoteOwnEntry();
    return m_oOwn.AddEntry(std::move(poEntry));
}

const FeatureDictionaryEntry* FeatureDictionary::ReplaceEntry(FeatureDictionaryEntry& oNewContents)
{
    if (m_poOwnEnumIndex->FindEntry(oNewContents.GetFeatureEnum()) != nullptr)
    {
        NoteOwnEntry();
        return m_oOwn.ReplaceEntry(oNewContents);
    }
    if (m_oCompiled.FindEntry(oNewContents.GetFeatureEnum()) == nullptr)
        return &oNewContents;
    // A compiled-in entry stays as it is for the other threads: this thread
    // gets its own copy, which its look-ups find first.
    NoteOwnEntry();
    return m_oOwn.AddEntry(std::make_unique<FeatureDictionaryEntry>(oNewContents));
}
