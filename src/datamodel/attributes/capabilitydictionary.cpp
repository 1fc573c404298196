/*
 * Answers look-ups of capabilities by (feature, type), by name or by feature from two sources: the
 * thread's own entries and the vocabulary shared by the process. A process-wide count of
 * dictionaries with own entries lets the static look-ups bypass the thread's dictionary while that
 * count is zero. Own entries arrive through AddEntry, which checks both sources for duplicates and
 * raises the count before it stores. For a feature made at run time,
 * EnsureCapabilityIdsExistForFeature chooses the capability types from the feature's syntax, and
 * AddCapability derives name, flag and path for each.
 */
#include "datamodel/attributes/capabilitydictionary.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityvocabulary.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/datamodeldll/coredllperthreadstorage.h"

#include <algorithm>
#include <iterator>

namespace
{

using DataModelIds::CapabilityTypeEnum;
using DataModelIds::tagFeatureEnum;

// Plain integers, so that the tables below can be constexpr lists of numbers; Contains compares
// them with the enum values.
struct Pair
{
    std::int32_t iFeature;
    std::int32_t iType;
};

// For these pairs AddCapability turns the feature's CPSS-defined flag around.
constexpr Pair s_aFlagInverting[] = {
    {60, 24002}, {148, 24002}, {187, 24002}, {539, 24005}, {540, 24010},
};
// A pair listed here loses "-supported" even when the caller asks for that suffix; AddCapability
// then goes on to its later naming branches.
constexpr Pair s_aNoSupportedSuffix[] = {
    {60, 24002},
    {148, 24002},
    {187, 24002},
};
// All with type 24005.
constexpr std::int32_t s_aiActualToPossible[] = {
    262, 263, 264, 265,  266,  267,  269,  270,  271,  458,  489,  492,
    493, 494, 546, 651,  653,  756,  757,  814,  826,  928,  933,  938,
    939, 942, 981, 1001, 1007, 1012, 1016, 1017, 1022, 1051, 1069, 1092,
};

// Both halves must match: (60, 24002) is found in either table, (60, 24005) in neither. The array
// size is deduced, so a table can grow without a change here.
template <std::size_t N>
bool Contains(const Pair (&aPairs)[N], tagFeatureEnum eFeature, CapabilityTypeEnum eType)
{
    return std::any_of(std::begin(aPairs), std::end(aPairs),
                       [&](const Pair& oPair)
                       { return oPair.iFeature == eFeature && oPair.iType == eType; });
}

// Capabilities of these two types are filed as item 0 of a list, with a nested path; the others
// get a plain path.
bool IsListType(CapabilityTypeEnum eType)
{
    return eType == DataModelIds::CAPTYPE_SUPPORTED_FEATURES ||
           eType == DataModelIds::CAPTYPE_SUPPORTED_VALUES;
}

bool EndsWith(const CVString& sText, std::u16string_view sSuffix)
{
    const std::u16string_view sView = sText.GetView();
    // The size test must come first: with a text shorter than the suffix the unsigned subtraction
    // would wrap, and substr would throw for a start beyond the end.
    return sView.size() >= sSuffix.size() && sView.substr(sView.size() - sSuffix.size()) == sSuffix;
}

}  // namespace

// ----------------------------------------------------------------------------
// Indexes

CapabilityKey CapabilityEnumAndTypeIndex::GetKeyOfEntry(const CapabilityDictionaryEntry& oEntry,
                                                        int /*iKey*/, bool& fMore) const
{
    // One key per entry: clearing the flag tells the index not to ask for another.
    fMore = false;
    return CapabilityKey{oEntry.GetFeatureEnum(), oEntry.GetCapabilityTypeEnum()};
}

CVString CapabilityEnumAndTypeIndex::GetKeyAsText(const CapabilityKey& oKey) const
{
    // The precision pads each number with zeros, so feature 60 with type 24002 reads "0006024002"
    // and the last five digits are the type.
    return CVString::Format(u"%.5d%.5d", static_cast<std::int32_t>(oKey.eFeature),
                            static_cast<std::int32_t>(oKey.eType));
}

CVString CapabilityNameIndex::GetKeyOfEntry(const CapabilityDictionaryEntry& oEntry, int /*iKey*/,
                                            bool& fMore) const
{
    fMore = false;
    return oEntry.GetUniqueName();
}

DataModelIds::tagFeatureEnum CapabilityEnumIndex::GetKeyOfEntry(
    const CapabilityDictionaryEntry& oEntry, int /*iKey*/, bool& fMore) const
{
    fMore = false;
    return oEntry.GetFeatureEnum();
}

CVString CapabilityEnumIndex::GetKeyAsText(const DataModelIds::tagFeatureEnum& eKey) const
{
    return CVString::Format(u"%ld", static_cast<std::int32_t>(eKey));
}

// ----------------------------------------------------------------------------
// The row recipe

void CapDictionary::AddRow(const CapabilityRow& oRow) const
{
    const CVString sName(oRow.pszName);
    // The row's integers become enum values by plain casts, so a row must already hold valid
    // enumerator numbers.
    const CapabilityId oId(static_cast<tagFeatureEnum>(oRow.iFeature),
                           static_cast<CapabilityTypeEnum>(oRow.iType));
    const auto eSyntax = static_cast<AttributeValueEnum>(oRow.iSyntax);
    const CpssSyntax oCpssSyntax(static_cast<CpssSyntax::CpssSyntaxEnum>(oRow.iCpssSyntax));
    const auto eFlag = static_cast<DataModelIds::CpssDefinedFlagEnum>(oRow.iCpssDefinedFlag);
    if (oRow.iList != 0)
    {
        // A list row describes item 0 of the capability's list; the path
        // carries the capability and its name.
        NestedAttributeId oPath(ListOfValuesItemId(0));
        oPath.SetNestedSettingId(oId, sName);
        m_poDictionary->AddEntry(std::make_unique<CapabilityDictionaryEntry>(
            oPath, CVString(u"value"), eSyntax, oCpssSyntax, eFlag));
    }
    else
    {
        // Without a list the path is just the capability, and the entry carries the capability's
        // name itself instead of "value".
        m_poDictionary->AddEntry(std::make_unique<CapabilityDictionaryEntry>(
            NestedAttributeId(oId), sName, eSyntax, oCpssSyntax, eFlag));
    }
}

// ----------------------------------------------------------------------------
// The thread's dictionary

CapabilityDictionary::CapabilityDictionary()
    : m_oCompiled(CapabilityVocabulary::Get()),
      m_poOwnKeyIndex(m_oOwn.AddIndex(std::make_unique<CapabilityEnumAndTypeIndex>())),
      m_poOwnNameIndex(m_oOwn.AddIndex(std::make_unique<CapabilityNameIndex>())),
      m_poOwnFeatureIndex(m_oOwn.AddIndex(std::make_unique<CapabilityEnumIndex>()))
{
}

// Zero means that the compiled-in vocabulary alone can answer for every thread.
std::atomic<std::int32_t> CapabilityDictionary::s_nDictionariesWithOwnEntries{0};

CapabilityDictionary::~CapabilityDictionary()
{
    // The flag pairs this decrement with the single increment of NoteOwnEntry; a dictionary that
    // never added anything must not lower the count.
    if (m_fHasOwnEntries)
        s_nDictionariesWithOwnEntries.fetch_sub(1, std::memory_order_relaxed);
}

void CapabilityDictionary::NoteOwnEntry()
{
    // A thread always sees its own count, so a look-up of a thread that holds
    // entries of its own never skips them; other threads may skip them safely.
    if (!m_fHasOwnEntries)
    {
        // Set once and never cleared, so a second or third entry does not count the dictionary
        // again.
        m_fHasOwnEntries = true;
        s_nDictionariesWithOwnEntries.fetch_add(1, std::memory_order_relaxed);
    }
}

// Tries the shared vocabulary first, then the thread's dictionary. As soon as one thread has own
// entries, all threads take the longer way, including those that have none.
const CapabilityDictionaryEntry* CapabilityDictionary::FindCallingThreadEntry(
    tagFeatureEnum eFeature, CapabilityTypeEnum eType)
{
    if (s_nDictionariesWithOwnEntries.load(std::memory_order_relaxed) == 0)
    {
        // Null here means the vocabulary cannot be peeked at yet; control then falls through to
        // the thread's dictionary, whose constructor obtains it with Get. A non-null vocabulary
        // gives the final answer, even when that is "not found".
        if (const CapabilityVocabulary* poCompiled = CapabilityVocabulary::PeekProcessVocabulary())
            return poCompiled->FindEntry(eFeature, eType);
    }
    return CoreDllPerThreadStorage::Get().GetCapabilityDictionary().FindEntry(eFeature, eType);
}

const CapabilityDictionaryEntry& CapabilityDictionary::GetCallingThreadEntry(
    tagFeatureEnum eFeature, CapabilityTypeEnum eType)
{
    if (const CapabilityDictionaryEntry* poEntry = FindCallingThreadEntry(eFeature, eType))
        return *poEntry;
    // Reached only after a miss; the repeated look-up is there for the exception that GetEntry
    // raises.
    return CoreDllPerThreadStorage::Get().GetCapabilityDictionary().GetEntry(eFeature, eType);
}

const CapabilityDictionaryEntry* CapabilityDictionary::FindCallingThreadEntry(const CVString& sName)
{
    if (s_nDictionariesWithOwnEntries.load(std::memory_order_relaxed) == 0)
    {
        if (const CapabilityVocabulary* poCompiled = CapabilityVocabulary::PeekProcessVocabulary())
            return poCompiled->FindEntry(sName.GetView());
    }
    return CoreDllPerThreadStorage::Get().GetCapabilityDictionary().FindEntry(sName);
}

const CapabilityDictionaryEntry* CapabilityDictionary::FindCallingThreadEntryByName(
    std::u16string_view sName)
{
    if (s_nDictionariesWithOwnEntries.load(std::memory_order_relaxed) == 0)
    {
        if (const CapabilityVocabulary* poCompiled = CapabilityVocabulary::PeekProcessVocabulary())
            return poCompiled->FindEntry(sName);
    }
    // Only this path pays for building a string, as the thread's name index is keyed by CVString.
    return FindCallingThreadEntry(CVString(sName));
}

const CapabilityDictionaryEntry& CapabilityDictionary::GetCallingThreadEntry(const CVString& sName)
{
    if (const CapabilityDictionaryEntry* poEntry = FindCallingThreadEntry(sName))
        return *poEntry;
    return CoreDllPerThreadStorage::Get().GetCapabilityDictionary().GetEntry(sName);
}

// Own entries are asked first, but the order does not change the result for entries added through
// AddEntry, which refuses a pair that either source knows. Returns null when both miss.
const CapabilityDictionaryEntry* CapabilityDictionary::FindEntry(tagFeatureEnum eFeature,
                                                                 CapabilityTypeEnum eType) const
{
    // Most useful for threads that never add a capability: an empty index is skipped without
    // hashing the key.
    if (!m_poOwnKeyIndex->IsEmpty())
    {
        if (const CapabilityDictionaryEntry* poOwn =
                m_poOwnKeyIndex->FindEntry(CapabilityKey{eFeature, eType}))
            return poOwn;
    }
    return m_oCompiled.FindEntry(eFeature, eType);
}

const CapabilityDictionaryEntry& CapabilityDictionary::GetEntry(tagFeatureEnum eFeature,
                                                                CapabilityTypeEnum eType) const
{
    const CapabilityDictionaryEntry* poEntry = FindEntry(eFeature, eType);
    // The key is known to be absent, so GetEntryRef is called just for its exception, which then
    // names the key in the index's own text form.
    if (poEntry == nullptr)
        return m_poOwnKeyIndex->GetEntryRef(CapabilityKey{eFeature, eType});  // raises
    return *poEntry;
}

const CapabilityDictionaryEntry* CapabilityDictionary::FindEntry(const CVString& sName) const
{
    // Same order as the look-up by key: the thread's names, then the compiled-in ones.
    if (!m_poOwnNameIndex->IsEmpty())
    {
        if (const CapabilityDictionaryEntry* poOwn = m_poOwnNameIndex->FindEntry(sName))
            return poOwn;
    }
    return m_oCompiled.FindEntry(sName.GetView());
}

const CapabilityDictionaryEntry& CapabilityDictionary::GetEntry(const CVString& sName) const
{
    const CapabilityDictionaryEntry* poEntry = FindEntry(sName);
    if (poEntry == nullptr)
        return m_poOwnNameIndex->GetEntryRef(sName);  // raises
    return *poEntry;
}

std::vector<const CapabilityDictionaryEntry*> CapabilityDictionary::FindCapabilitiesOfFeature(
    tagFeatureEnum eFeature) const
{
    std::vector<const CapabilityDictionaryEntry*> vpoEntries;
    // Compiled-in entries come first and own ones after them; AppendCapabilityTypesOfFeature keeps
    // the same order. A null list means that the source has nothing for this feature.
    if (const auto* pvpoCompiled = m_oCompiled.FindCapabilitiesOfFeature(eFeature))
        vpoEntries = *pvpoCompiled;
    if (const auto* pvpoOwn = m_poOwnFeatureIndex->FindEntries(eFeature))
        vpoEntries.insert(vpoEntries.end(), pvpoOwn->begin(), pvpoOwn->end());
    // The vector is a copy, but its pointers still refer to entries held elsewhere; those of the
    // thread's own entries end with this dictionary.
    return vpoEntries;
}

void CapabilityDictionary::AppendCapabilityTypesOfFeature(
    tagFeatureEnum eFeature, std::vector<DataModelIds::CapabilityTypeEnum>& veTypes) const
{
    const auto* pvpoCompiled = m_oCompiled.FindCapabilitiesOfFeature(eFeature);
    const auto* pvpoOwn = m_poOwnFeatureIndex->FindEntries(eFeature);
    // Reserves for both sources at once, on top of what the caller's vector already holds;
    // existing elements stay in front.
    veTypes.reserve(veTypes.size() + (pvpoCompiled != nullptr ? pvpoCompiled->size() : 0) +
                    (pvpoOwn != nullptr ? pvpoOwn->size() : 0));
    if (pvpoCompiled != nullptr)
        for (const CapabilityDictionaryEntry* poEntry : *pvpoCompiled)
            veTypes.push_back(poEntry->GetCapabilityTypeEnum());
    if (pvpoOwn != nullptr)
        for (const CapabilityDictionaryEntry* poEntry : *pvpoOwn)
            veTypes.push_back(poEntry->GetCapabilityTypeEnum());
}

std::size_t CapabilityDictionary::GetNumberOfEntries() const
{
    // A plain sum counts nothing twice, since AddEntry rejects an entry whose pair or name is in
    // either source.
    return m_oCompiled.GetNumberOfEntries() + m_oOwn.GetNumberOfEntries();
}

// Takes ownership and returns a pointer to the stored entry. Both checks run before anything is
// changed, so a duplicate leaves the dictionary and the process-wide count as they were.
const CapabilityDictionaryEntry* CapabilityDictionary::AddEntry(
    std::unique_ptr<CapabilityDictionaryEntry> poEntry)
{
    bool fMore = false;
    // The check goes through FindEntry because the own indexes see only the thread's entries; a
    // clash with a compiled-in pair would otherwise go unnoticed.
    if (FindEntry(poEntry->GetFeatureEnum(), poEntry->GetCapabilityTypeEnum()) != nullptr)
        m_poOwnKeyIndex->RaiseDuplicate(u"AddIndexEntry");
    // The index supplies the name, so this check uses the very key under which the entry will be
    // filed. The flag is required by the signature and ignored.
    if (FindEntry(m_poOwnNameIndex->GetKeyOfEntry(*poEntry, 0, fMore)) != nullptr)
        m_poOwnNameIndex->RaiseDuplicate(u"AddIndexEntry");
    // Counted before storing: once the entry exists, this thread's static look-ups must no longer
    // take the shortcut past its dictionary.
    NoteOwnEntry();
    return m_oOwn.AddEntry(std::move(poEntry));
}

bool CapabilityDictionary::IsInFlagInvertingSet(tagFeatureEnum eFeature, CapabilityTypeEnum eType)
{
    return Contains(s_aFlagInverting, eFeature, eType);
}

bool CapabilityDictionary::IsInNoSupportedSuffixSet(tagFeatureEnum eFeature,
                                                    CapabilityTypeEnum eType)
{
    return Contains(s_aNoSupportedSuffix, eFeature, eType);
}

bool CapabilityDictionary::IsInActualToPossibleSet(tagFeatureEnum eFeature,
                                                   CapabilityTypeEnum eType)
{
    // The table holds feature numbers only, so the type is tested separately: feature 262 matches
    // with the supported-values type and with no other.
    return eType == DataModelIds::CAPTYPE_SUPPORTED_VALUES &&
           std::find(std::begin(s_aiActualToPossible), std::end(s_aiActualToPossible),
                     static_cast<std::int32_t>(eFeature)) != std::end(s_aiActualToPossible);
}

// ----------------------------------------------------------------------------
// Capabilities of features made at run time

void CapabilityDictionary::EnsureCapabilityIdsExistForFeature(const FeatureId& oFeature)
{
    using C = CpssSyntax;
    // Such a feature gets no derived capabilities, which also avoids names like
    // "x-supported-supported".
    if (EndsWith(oFeature.GetUniqueName(), u"-supported"))
        return;
    const CpssSyntax oCpss = oFeature.GetCpssSyntax();
    const C::CpssSyntaxEnum eLeaf = oCpss.GetLeafSyntax().GetSyntaxEnum();
    // Relies on the enumerators from ECPSS_INTEGER to ECPSS_COLLECTION being numbered without
    // foreign values between them.
    if (eLeaf < C::ECPSS_INTEGER || eLeaf > C::ECPSS_COLLECTION)
        return;
    const AttributeValueEnum eSyntax = oFeature.GetSyntax();
    const tagFeatureEnum eNumber = oFeature.GetFeatureEnum();
    const C::CpssSyntaxEnum eSetOf = CpssSyntax(eLeaf).Get1setOfSyntax().GetSyntaxEnum();
    const bool fCpssDefined = oFeature.GetCpssDefinedFlagEnum() == DataModelIds::E_IS_CPSS_DEFINED;
    using namespace DataModelIds;

    // The leaf CPSS syntax picks the case, and in nearly all cases the feature's value syntax must
    // fit as well; a combination that does not fit adds nothing and raises nothing.
    switch (eLeaf)
    {
        case C::ECPSS_INTEGER:
            // An integer chosen from options gets a set of ranges. Feature 928 gets a set of
            // integers instead, and as it is also in the actual-to-possible table, its name swaps
            // "-actual" for "-possible".
            if (eSyntax == AVTE_OPTION)
                AddCapability(oFeature, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION,
                              eNumber == 928 ? C::ECPSS_1SETOF_INTEGER : C::ECPSS_1SETOF_RANGE,
                              true);
            else if (eSyntax == AVTE_INTEGER)
            {
                // These three features take a list of ranges; any other integer feature takes a
                // single range.
                if (eNumber == 176 || eNumber == 179 || eNumber == 540)
                    AddCapability(oFeature, CAPTYPE_LIST_OF_RANGES, AVTE_RANGEOFINTEGER,
                                  C::ECPSS_1SETOF_RANGE, true);
                else
                    AddCapability(oFeature, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER, C::ECPSS_RANGE,
                                  true);
            }
            else if (eSyntax == AVTE_DIMENSION)
                AddCapability(oFeature, CAPTYPE_DIMENSION_RANGE, AVTE_RANGEOFDIMENSION,
                              C::ECPSS_RANGEOFDIMENSION, true);
            break;
        case C::ECPSS_KEYWORD:
        case C::ECPSS_ENUM:
        case C::ECPSS_NAME:
        case C::ECPSS_URI:
        case C::ECPSS_MIMEMEDIA:
        case C::ECPSS_TEXT:
            // Text shares these labels but has no option form here, so a text feature gets
            // capabilities only through the string branch below.
            if (eSyntax == AVTE_OPTION && eLeaf != C::ECPSS_TEXT)
            {
                AddCapability(oFeature, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION, eSetOf, true);
                // A name option "x" ends up with "x-supported", "x-characters-supported" and
                // "x-length"; a URI option gets the first and the last. Passing false keeps the
                // extra ones off the "-supported" name.
                if (eLeaf == C::ECPSS_NAME)
                    AddCapability(oFeature, CAPTYPE_SUPPORTED_CHARS, AVTE_STRING, C::ECPSS_TEXT,
                                  false);
                if (eLeaf == C::ECPSS_NAME || eLeaf == C::ECPSS_URI)
                    AddCapability(oFeature, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER, C::ECPSS_RANGE,
                                  false);
            }
            else if (eSyntax == AVTE_STRING)
            {
                // Only one capability may be called "x-supported". For a CPSS-defined string it is
                // the boolean, and the length range becomes "x-length"; otherwise there is no
                // boolean and the length range takes the name. Giving it to both would make
                // AddEntry raise a duplicate.
                if (fCpssDefined)
                    AddCapability(oFeature, CAPTYPE_IS_SUPPORTED, AVTE_BOOLEAN, C::ECPSS_BOOLEAN,
                                  true);
                AddCapability(oFeature, CAPTYPE_SUPPORTED_CHARS, AVTE_STRING, C::ECPSS_TEXT, false);
                AddCapability(oFeature, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER, C::ECPSS_RANGE,
                              !fCpssDefined);
            }
            break;
        case C::ECPSS_RANGE:
            if (eSyntax == AVTE_RANGEOFINTEGER)
                AddCapability(oFeature, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER, C::ECPSS_RANGE,
                              true);
            else if (eSyntax == AVTE_RANGEOFDIMENSION)
                AddCapability(oFeature, CAPTYPE_DIMENSION_RANGE, AVTE_RANGEOFDIMENSION,
                              C::ECPSS_RANGEOFDIMENSION, true);
            break;
        case C::ECPSS_RESOLUTION:
            if (eSyntax == AVTE_RESOLUTION)
                AddCapability(oFeature, CAPTYPE_SUPPORTED_VALUES, AVTE_RESOLUTION,
                              C::ECPSS_1SETOF_RESOLUTION, true);
            break;
        case C::ECPSS_OCTETSTRING:
            if (eSyntax == AVTE_BYTES)
            {
                // Neither capability asks for "-supported": feature "x" yields
                // "x-characters-supported" and "x-length".
                AddCapability(oFeature, CAPTYPE_SUPPORTED_CHARS, AVTE_STRING, C::ECPSS_TEXT, false);
                AddCapability(oFeature, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER, C::ECPSS_RANGE,
                              false);
            }
            break;
        case C::ECPSS_DATETIME:
            // The limits of a date-time are given as a range of integers, not of date-times.
            if (eSyntax == AVTE_DATETIME)
                AddCapability(oFeature, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER, C::ECPSS_RANGE,
                              true);
            break;
        case C::ECPSS_DIMENSION:
            if (eSyntax == AVTE_DIMENSION)
                AddCapability(oFeature, CAPTYPE_DIMENSION_RANGE, AVTE_RANGEOFDIMENSION,
                              C::ECPSS_RANGEOFDIMENSION, true);
            break;
        case C::ECPSS_RANGEOFDIMENSION:
            if (eSyntax == AVTE_RANGEOFDIMENSION)
                AddCapability(oFeature, CAPTYPE_DIMENSION_RANGE, AVTE_RANGEOFDIMENSION,
                              C::ECPSS_RANGEOFDIMENSION, true);
            break;
        case C::ECPSS_KEYWORD_OR_NAME:
            // The one case that does not look at the value syntax: all three capabilities are
            // requested for any such feature.
            AddCapability(oFeature, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION,
                          C::ECPSS_1SETOF_KEYWORD_OR_NAME, true);
            AddCapability(oFeature, CAPTYPE_SUPPORTED_CHARS, AVTE_STRING, C::ECPSS_TEXT, false);
            AddCapability(oFeature, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER, C::ECPSS_RANGE, false);
            break;
        case C::ECPSS_COLLECTION:
            if (eSyntax == AVTE_LISTOFATTRIBUTES)
            {
                const ParentTypeEnum eParent = oFeature.GetParentTypeEnum();
                // Only a collection with a parent type other than these two lists its supported
                // member features.
                if (eParent != E_CPSS_XXX_CONTEXT_PARENT && eParent != E_NOT_A_PARENT)
                    AddCapability(oFeature, CAPTYPE_SUPPORTED_FEATURES, AVTE_OPTION,
                                  C::ECPSS_1SETOF_KEYWORD, true);
            }
            break;
        default:
            break;
    }
}

// Derives the flag, then the name, then the path. The suffix argument is a request that the tables
// of special pairs can override.
void CapabilityDictionary::AddCapability(const FeatureId& oFeature, CapabilityTypeEnum eType,
                                         AttributeValueEnum eSyntax,
                                         CpssSyntax::CpssSyntaxEnum eCpssSyntax,
                                         bool fSupportedSuffix)
{
    const tagFeatureEnum eFeature = oFeature.GetFeatureEnum();
    if (eFeature == DataModelIds::FEAT_JOB)
        return;
    DataModelIds::CpssDefinedFlagEnum eFlag = oFeature.GetCpssDefinedFlagEnum();
    // Works in both directions: a CPSS-defined feature gives a capability that is not, and the
    // reverse.
    if (IsInFlagInvertingSet(eFeature, eType))
        eFlag = eFlag == DataModelIds::E_IS_CPSS_DEFINED ? DataModelIds::E_NOT_CPSS_DEFINED
                                                         : DataModelIds::E_IS_CPSS_DEFINED;

    CVString sName = oFeature.GetUniqueName();
    const bool fActualToPossible = IsInActualToPossibleSet(eFeature, eType);
    // Tested before the suffix, because the supported-values calls all ask for "-supported"; in
    // the other order "x-actual" would become "x-actual-supported" instead of "x-possible".
    if (fActualToPossible)
        sName.Replace(u"-actual", u"-possible");
    else if (fSupportedSuffix && !IsInNoSupportedSuffixSet(eFeature, eType))
        sName += u"-supported";
    else if (eType == DataModelIds::CAPTYPE_SUPPORTED_CHARS)
        sName += u"-characters-supported";
    else
    {
        const AttributeValueEnum eOwn = oFeature.GetSyntax();
        // Numeric values and their ranges are limited by "-range", everything else by "-length".
        // The feature's own syntax decides, not that of the capability, which is a range of
        // integers for a string's length too.
        const bool fRange = eOwn == AVTE_INTEGER || eOwn == AVTE_DIMENSION ||
                            eOwn == AVTE_RANGEOFINTEGER || eOwn == AVTE_RANGEOFDIMENSION;
        sName += fRange ? u"-range" : u"-length";
    }

    // A pair that exists already is skipped quietly, so deriving twice for the same feature is
    // harmless. Only the pair is tested here; a name already taken by a different pair still
    // raises in AddEntry.
    if (FindEntry(eFeature, eType) != nullptr)
        return;
    const CapabilityId oId(eFeature, eType);
    std::unique_ptr<CapabilityDictionaryEntry> poEntry;
    if (IsListType(eType))
    {
        // The same shape as a list row in CapDictionary::AddRow: the derived name goes into the
        // nested path, and the entry itself is called "value".
        NestedAttributeId oPath(ListOfValuesItemId(0));
        oPath.SetNestedSettingId(oId, sName);
        poEntry = std::make_unique<CapabilityDictionaryEntry>(oPath, CVString(u"value"), eSyntax,
                                                              CpssSyntax(eCpssSyntax), eFlag);
    }
    else
    {
        poEntry = std::make_unique<CapabilityDictionaryEntry>(
            NestedAttributeId(oId), sName, eSyntax, CpssSyntax(eCpssSyntax), eFlag);
    }
    AddEntry(std::move(poEntry));
}
