/*
 * Turns a (feature, type) pair into the properties of its capability, and converts capability
 * types to and from their words. Comparisons read the pair alone, while the property getters go
 * through GetCapabilityDictionaryEntry, which finds the entry and, unless caching is off, keeps a
 * pointer to it in the object. That look-up tries the process-wide compiled vocabulary first and
 * then the calling thread's dictionary. The DoesCapabilityIdExist overloads ask the same question
 * without raising, so they suit pairs or keywords that may be unknown.
 */
#include "datamodel/attributes/capabilityid.h"

#include "datamodel/attributes/capabilitydictionary.h"
#include "datamodel/attributes/capabilityvocabulary.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/datamodeldll/coredllperthreadstorage.h"

namespace
{

// One row ties a type to two texts: the enumerator's spelling for dumps and the word used in
// capability names.
struct TypeNames
{
    DataModelIds::CapabilityTypeEnum eType;
    const char16_t* pszDebugName;
    // "UNKNOWN!" here marks a type that has no word, the same text a type without a row gets.
    const char16_t* pszTypeString;
};

// Row order does not matter, but each type may appear once only, since the search stops at its
// first match.
constexpr TypeNames s_aTypeNames[] = {
    {DataModelIds::CAPTYPE_ANY, u"CAPTYPE_ANY", u"any"},
    {DataModelIds::CAPTYPE_INT_RANGE, u"CAPTYPE_INT_RANGE", u"range"},
    {DataModelIds::CAPTYPE_DIMENSION_RANGE, u"CAPTYPE_DIMENSION_RANGE", u"dimension-range"},
    {DataModelIds::CAPTYPE_SUPPORTED_FEATURES, u"CAPTYPE_SUPPORTED_FEATURES", u"features"},
    {DataModelIds::CAPTYPE_SUPPORTED_VALUES, u"CAPTYPE_SUPPORTED_VALUES", u"values"},
    {DataModelIds::CAPTYPE_SUPPORTED_CHARS, u"CAPTYPE_SUPPORTED_CHARS", u"characters"},
    {DataModelIds::CAPTYPE_REQUIRED_FEATURES, u"CAPTYPE_REQUIRED_FEATURES", u"required"},
    {DataModelIds::CAPTYPE_USER_DEFINABLE, u"CAPTYPE_USER_DEFINABLE", u"user-definable"},
    {DataModelIds::CAPTYPE_IS_SUPPORTED, u"CAPTYPE_IS_SUPPORTED", u"is-supported"},
    {DataModelIds::CAPTYPE_LIST_OF_RANGES, u"CAPTYPE_LIST_OF_RANGES", u"list-of-ranges"},
    {DataModelIds::CAPTYPE_FEATURE_STATE, u"CAPTYPE_FEATURE_STATE", u"UNKNOWN!"},
    {DataModelIds::CAPTYPE_OPTION_STATE, u"CAPTYPE_OPTION_STATE", u"UNKNOWN!"},
    {DataModelIds::CAPTYPE_UNSPECIFIED_STATE, u"CAPTYPE_UNSPECIFIED_STATE", u"UNKNOWN!"},
};

// The result points into the static table, so it stays valid and must not be freed. It is null for
// a type without a row, which both callers turn into "UNKNOWN!".
const TypeNames* FindType(DataModelIds::CapabilityTypeEnum eType)
{
    for (const TypeNames& oNames : s_aTypeNames)
    {
        if (oNames.eType == eType)
            return &oNames;
    }
    return nullptr;
}

}  // namespace

CapabilityId::CapabilityId(const CVString& sKeyword) : SettingId(ATTRIBUTE_ID_CAPABILITY)
{
    // The look-up comes first: when it raises, no object with an unset pair comes into being.
    const CapabilityDictionaryEntry& oEntry = CapabilityDictionary::GetCallingThreadEntry(sKeyword);
    // Keeping the entry now spares the getters a second look-up.
    m_poEntry = &oEntry;
    // The keyword itself holds neither number, so the pair comes from the entry:
    // "printer-uri-supported" gives feature 622 and type 24005.
    m_eFeature = oEntry.GetFeatureEnum();
    m_eType = oEntry.GetCapabilityTypeEnum();
}

// The two halves are resolved separately and the pair is not looked up, so it may turn out to have
// no entry when a getter is first called. "printer-uri" with "values" gives the same pair as the
// keyword "printer-uri-supported".
CapabilityId::CapabilityId(const CVString& sFeatureKeyword, const CVString& sTypeString)
    : SettingId(ATTRIBUTE_ID_CAPABILITY),
      m_eFeature(FeatureId(sFeatureKeyword).GetFeatureEnum()),
      m_eType(GetCapabilityTypeFromString(sTypeString))
{
}

CapabilityId& CapabilityId::operator=(const CapabilityId& oOther) noexcept
{
    if (&oOther != this)
    {
        // The cached entry must move together with the pair. The getters use a non-null pointer
        // without checking it against the pair, so an old one would answer for the former
        // capability. The no-cache flag is not copied: the target keeps its own setting.
        m_poEntry = oOther.m_poEntry;
        m_eFeature = oOther.m_eFeature;
        m_eType = oOther.m_eType;
    }
    return *this;
}

std::unique_ptr<AttributeId> CapabilityId::Clone() const
{
    return std::make_unique<CapabilityId>(*this);
}

std::unique_ptr<SettingId> CapabilityId::CloneSettingId() const
{
    return std::make_unique<CapabilityId>(*this);
}

bool CapabilityId::IsEqual(const AttributeId& oOther) const
{
    // The kind is compared first because the static_cast is valid only for another CapabilityId.
    return oOther.GetAttributeIdEnum() == ATTRIBUTE_ID_CAPABILITY &&
           *this == static_cast<const CapabilityId&>(oOther);
}

// A wildcard on either side matches, and the two halves are judged independently: (622, any)
// matches (any feature, 24005), though the two are not equal.
bool CapabilityId::IsEqualWithWildcards(const AttributeId& oOther) const
{
    if (oOther.GetAttributeIdEnum() != ATTRIBUTE_ID_CAPABILITY)
        return false;
    const auto& oCapability = static_cast<const CapabilityId&>(oOther);
    const bool fFeature = m_eFeature == DataModelIds::FEAT_ANY ||
                          oCapability.m_eFeature == DataModelIds::FEAT_ANY ||
                          m_eFeature == oCapability.m_eFeature;
    const bool fType = m_eType == DataModelIds::CAPTYPE_ANY ||
                       oCapability.m_eType == DataModelIds::CAPTYPE_ANY ||
                       m_eType == oCapability.m_eType;
    return fFeature && fType;
}

// Wildcards count only in the argument. (622, 24005) matches an argument of (622, any), but with
// the two swapped the result is false, because the wildcard type is then compared as an ordinary
// value.
bool CapabilityId::IsEqualWithWildcardsOnlyOnRight(const AttributeId& oOther) const
{
    if (oOther.GetAttributeIdEnum() != ATTRIBUTE_ID_CAPABILITY)
        return false;
    const auto& oCapability = static_cast<const CapabilityId&>(oOther);
    return (oCapability.m_eFeature == DataModelIds::FEAT_ANY ||
            oCapability.m_eFeature == m_eFeature) &&
           (oCapability.m_eType == DataModelIds::CAPTYPE_ANY || oCapability.m_eType == m_eType);
}

bool CapabilityId::LessThan(const AttributeId& oOther) const
{
    // Identifiers of different kinds are left to the base class's order; the feature and type are
    // compared only between two capabilities.
    if (oOther.GetAttributeIdEnum() != ATTRIBUTE_ID_CAPABILITY)
        return AttributeId::operator<(oOther);
    return *this < static_cast<const CapabilityId&>(oOther);
}

// The verbose form tests for an entry before asking for the unique name, because GetUniqueName
// raises when the pair has none. Such a pair is shown through its feature's own dump text instead,
// so dumping does not depend on the capability being known.
CVString CapabilityId::GetDumpDisplayString(bool fVerbose) const
{
    const auto iFeature = static_cast<std::int32_t>(m_eFeature);
    const auto iType = static_cast<std::int32_t>(m_eType);
    CVString sFeaturePart;
    if (!fVerbose)
        sFeaturePart = CVString::Format(u"%ld (0x%lx)", iFeature, iFeature);
    else if (CapabilityDictionary::FindCallingThreadEntry(m_eFeature, m_eType) != nullptr)
        sFeaturePart = CVString::Format(u"'%s' %ld (0x%lx)", GetUniqueName(), iFeature, iFeature);
    else
        sFeaturePart = FeatureId(m_eFeature).GetDumpDisplayString(true);
    return CVString::Format(u"Cap=%s & %s (%ld / 0x%lx)", sFeaturePart,
                            GetCapTypeDebugDisplayString(), iType, iType);
}

const AttributeId& CapabilityId::GetAttributeId() const
{
    return GetCapabilityDictionaryEntry().GetNestedAttributeId().GetPrimaryId();
}

AttributeValueEnum CapabilityId::GetSyntax() const
{
    return GetCapabilityDictionaryEntry().GetSyntax();
}

const NestedAttributeId& CapabilityId::GetNestedAttributeId() const
{
    return GetCapabilityDictionaryEntry().GetNestedAttributeId();
}

CVString CapabilityId::GetUniqueName() const
{
    return GetCapabilityDictionaryEntry().GetUniqueName();
}

AttributeValueEnum CapabilityId::GetUniqueSyntax() const
{
    // For a capability nested in a list item this is AVTE_LISTOFVALUES, while GetSyntax still
    // gives the entry's own value kind.
    return GetCapabilityDictionaryEntry().GetUniqueSyntax();
}

DataModelIds::CpssDefinedFlagEnum CapabilityId::GetCpssDefinedFlagEnum() const
{
    return GetCapabilityDictionaryEntry().GetCpssDefinedFlagEnum();
}

CpssSyntax CapabilityId::GetCpssSyntax() const
{
    return GetCapabilityDictionaryEntry().GetCpssSyntax();
}

FeatureId CapabilityId::GetFeatureId() const
{
    return FeatureId(m_eFeature);
}

CVString CapabilityId::GetCapTypeDebugDisplayString(DataModelIds::CapabilityTypeEnum eType)
{
    const TypeNames* poNames = FindType(eType);
    return CVString(poNames != nullptr ? poNames->pszDebugName : u"UNKNOWN!");
}

CVString CapabilityId::GetCapabilityTypeString(DataModelIds::CapabilityTypeEnum eType)
{
    const TypeNames* poNames = FindType(eType);
    return CVString(poNames != nullptr ? poNames->pszTypeString : u"UNKNOWN!");
}

DataModelIds::CapabilityTypeEnum CapabilityId::GetCapabilityTypeFromString(const CVString& sText)
{
    using namespace DataModelIds;
    // This table is separate from s_aTypeNames, so a new word has to be added to both for a type
    // to read back from its own text.
    static constexpr std::pair<const char16_t*, CapabilityTypeEnum> s_aOrder[] = {
        {u"any", CAPTYPE_ANY},
        {u"range", CAPTYPE_INT_RANGE},
        {u"is-supported", CAPTYPE_IS_SUPPORTED},
        {u"list-of-ranges", CAPTYPE_LIST_OF_RANGES},
        {u"dimension-range", CAPTYPE_DIMENSION_RANGE},
        {u"features", CAPTYPE_SUPPORTED_FEATURES},
        {u"values", CAPTYPE_SUPPORTED_VALUES},
        {u"characters", CAPTYPE_SUPPORTED_CHARS},
        {u"required", CAPTYPE_REQUIRED_FEATURES},
        {u"user-definable", CAPTYPE_USER_DEFINABLE},
    };
    for (const auto& [pszText, eType] : s_aOrder)
    {
        if (sText.GetView() == pszText)
            return eType;
    }
    // Unknown text is not reported as an error, so "UNKNOWN!", the text of the state types, also
    // ends up here.
    return CAPTYPE_SUPPORTED_FEATURES;
}

std::vector<DataModelIds::CapabilityTypeEnum> CapabilityId::GetCapabilityTypes(
    DataModelIds::tagFeatureEnum eFeature)
{
    std::vector<DataModelIds::CapabilityTypeEnum> veTypes;
    GetCapabilityDictionaryInstance().AppendCapabilityTypesOfFeature(eFeature, veTypes);
    return veTypes;
}

const CapabilityId& CapabilityId::GetConstantCapabilityId(DataModelIds::tagFeatureEnum eFeature,
                                                          DataModelIds::CapabilityTypeEnum eType)
{
    return CoreDllPerThreadStorage::GetConstantCapabilityId(eFeature, eType);
}

bool CapabilityId::DoesCapabilityIdExist(const FeatureId& oFeature,
                                         DataModelIds::CapabilityTypeEnum eType)
{
    // The Find functions return null for a missing entry, where the Get functions raise.
    return CapabilityDictionary::FindCallingThreadEntry(oFeature.GetFeatureEnum(), eType) !=
           nullptr;
}

bool CapabilityId::DoesCapabilityIdExist(const CVString& sKeyword)
{
    return CapabilityDictionary::FindCallingThreadEntry(sKeyword) != nullptr;
}

void CapabilityId::EnsureCapabilityIdsExistForFeature(const FeatureId& oFeature)
{
    GetCapabilityDictionaryInstance().EnsureCapabilityIdsExistForFeature(oFeature);
}

CapabilityDictionary& CapabilityId::GetCapabilityDictionaryInstance()
{
    return CoreDllPerThreadStorage::Get().GetCapabilityDictionary();
}

const CapabilityDictionaryEntry& CapabilityId::GetCapabilityDictionaryEntry() const
{
    // A cached entry is returned without any further check, so it must outlive this object.
    if (m_poEntry != nullptr)
        return *m_poEntry;
    // The common case first: no thread holds capabilities of its own.
    if (CapabilityDictionary::NoDictionaryHasOwnEntries())
    {
        // The vocabulary is only peeked at, so it may be null. That case, and a pair it does not
        // hold, fall through to the thread's dictionary.
        if (const CapabilityVocabulary* poCompiled = CapabilityVocabulary::PeekProcessVocabulary())
        {
            if (const CapabilityDictionaryEntry* poEntry =
                    poCompiled->FindEntry(m_eFeature, m_eType))
            {
                // Caching writes to a mutable member of a const object, which would be a data race
                // on an identifier shared by threads. DisableEntryCache turns the write off, and
                // the entry is then looked up on each call.
                if (!m_fNoCache)
                    m_poEntry = poEntry;
                return *poEntry;
            }
        }
    }
    // The slower path also covers capabilities made at run time, and it is the one that raises
    // when the pair has no entry.
    const CapabilityDictionaryEntry& oEntry =
        CapabilityDictionary::GetCallingThreadEntry(m_eFeature, m_eType);
    if (!m_fNoCache)
        m_poEntry = &oEntry;
    return oEntry;
}
