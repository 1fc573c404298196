/*
 * Implements an identifier that consists of a feature number and a cached pointer to the feature's
 * dictionary entry. Comparisons use the number alone, while names, syntax and policies are read
 * through GetFeatureDictionaryEntry, which looks the entry up in the calling thread's vocabulary
 * when no pointer is cached. CreateNewFeature adds an entry to the thread's dictionary, enters the
 * new feature in the lists of the features it shares values with, and may call itself once more
 * for a companion context feature. The look-ups between a feature and its context feature are
 * remembered per thread, and hold until the dictionaries' stamp moves on.
 */
#include "datamodel/attributes/featureid.h"

#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/coredllperthreadstorage.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{

// One row of the tables that the GetDebugDisplayString functions search: an enum value as a plain
// number, and its printable name.
struct EnumName
{
    std::int32_t iValue;
    const char16_t* pszName;
};

// Searches the rows in order and returns the first match; a value without a row gives "UNKNOWN!"
// instead of an error. With the mode table, 2 gives "DM_MODE_DEVICE" and 4 gives "UNKNOWN!".
template <std::size_t N>
CVString NameOf(const EnumName (&aNames)[N], std::int32_t iValue)
{
    for (const EnumName& oName : aNames)
    {
        if (oName.iValue == iValue)
            return CVString(oName.pszName);
    }
    return CVString(u"UNKNOWN!");
}

const FeatureDictionaryEntry& EntryOf(const FeatureId& oFeature)
{
    return oFeature.GetFeatureDictionaryEntry();
}

// Eight characters. The code below both appends this text and cuts names by its length, so both
// directions follow when it changes.
constexpr std::u16string_view s_sContextSuffix = u"-context";

/// What the name look-ups of a feature's context feature, or of a context
/// feature's plain one, found for each feature number: 0 not asked yet, -1
/// none, otherwise the number found plus one. The answers hold while no
/// dictionary's own entries change (the compiled-in vocabulary's names and
/// numbers never do): the table is emptied when the dictionaries' stamp has
/// moved on since it was filled, so it also serves a thread that holds
/// run-time features (a printer's device features) once they are made. One
/// table for each thread, as the dictionaries are.
class CorrespondingFeatures
{
public:
    /// True, with `iFound` set as the table holds it, when the answer for
    /// `eFeature` is kept.
    bool Find(DataModelIds::tagFeatureEnum eFeature, std::int32_t& iFound)
    {
        // The number is the index. A negative number would turn into a huge index and fail the
        // size test, so it counts as not kept.
        const auto u = static_cast<std::size_t>(eFeature);
        if (u >= m_viFound.size() || m_viFound[u] == 0)
            return false;
        // The stamp covers the whole table, so one outdated answer means that all are outdated. It
        // is compared after the slot test, which spares reading the shared counter when nothing is
        // kept for the feature.
        if (m_uStamp != FeatureDictionary::GetOwnEntriesStamp())
        {
            // m_uStamp keeps its old value here; the next Keep sees the difference and sets it.
            m_viFound.clear();
            return false;
        }
        iFound = m_viFound[u];
        return true;
    }

    /// Keeps what the look-up found for `eFeature` (null: none), made while
    /// the dictionaries' stamp read `uStamp` (read before the look-up).
    void Keep(DataModelIds::tagFeatureEnum eFeature, const FeatureId* poFound, std::uint64_t uStamp)
    {
        const auto u = static_cast<std::size_t>(eFeature);
        // Nothing is kept for numbers from 65536 up, which bounds the table's size, nor when an
        // entry was added or replaced while the look-up ran, as the answer may then be outdated
        // already.
        if (u >= kuMaxKept || uStamp != FeatureDictionary::GetOwnEntriesStamp())
            return;
        // Answers found under another stamp have to go before the new stamp is recorded, or Find
        // would take them for current ones.
        if (m_uStamp != uStamp)
        {
            m_viFound.clear();
            m_uStamp = uStamp;
        }
        if (u >= m_viFound.size())
            m_viFound.resize(u + 1, 0);
        // The plus one keeps feature number 0 apart from an empty slot: number 41 is stored as 42,
        // number 0 as 1, and a failed look-up as -1.
        m_viFound[u] =
            poFound == nullptr ? -1 : static_cast<std::int32_t>(poFound->GetFeatureEnum()) + 1;
    }

    // Turns a kept value back into a result the caller owns: 42 gives a new id for feature 41, and
    // -1 gives null. It expects a value that Find delivered, which is not 0, since 0 would be
    // taken for feature number -1.
    static std::unique_ptr<FeatureId> Answer(std::int32_t iFound)
    {
        if (iFound < 0)
            return nullptr;
        return std::make_unique<FeatureId>(static_cast<DataModelIds::tagFeatureEnum>(iFound - 1));
    }

private:
    /// The compiled-in features' numbers stay well below this.
    static constexpr std::size_t kuMaxKept = 1u << 16;
    // Indexed by feature number and grown on demand; the slots in between are filled with 0, not
    // asked yet.
    std::vector<std::int32_t> m_viFound;
    /// The dictionaries' stamp that the kept answers were found under.
    std::uint64_t m_uStamp = 0;
};

// One table for each direction: from a feature to its context feature, and from a context feature
// back to its plain one. Being thread_local, they need no lock, and no thread sees answers that
// come from another thread's run-time features.
thread_local CorrespondingFeatures t_oContextFeatures;
thread_local CorrespondingFeatures t_oPlainFeatures;

}  // namespace

// Shared by all threads of the process, hence atomic: two threads creating features at the same
// moment draw different numbers although their dictionaries are separate.
std::atomic<std::int32_t> FeatureId::m_sfeNextAvailablePrivateFeatureEnum{
    DataModelIds::FEAT_FIRST_PRIVATE_DYNAMIC};

// Accepts a unique name or a defaults name; both lead to the same entry and so to the same number.
// An unknown name raises ExceptionUnknownKeyRequest, so callers that are not sure ask
// DoesFeatureIdExist first. The entry found is cached at once, which saves the first property read
// a look-up by number.
FeatureId::FeatureId(const CVString& sKeyword) : SettingId(ATTRIBUTE_ID_FEATURE)
{
    const FeatureDictionaryEntry& oEntry = FeatureDictionary::GetCallingThreadEntry(sKeyword);
    m_poEntry = &oEntry;
    m_eFeature = oEntry.GetFeatureEnum();
}

// Number and entry pointer are taken together, since a pointer left over from the old number would
// make the getters describe the wrong feature. m_fNoCache is not assigned: the target keeps its
// own setting.
FeatureId& FeatureId::operator=(const FeatureId& oOther) noexcept
{
    if (&oOther != this)
    {
        m_poEntry = oOther.m_poEntry;
        m_eFeature = oOther.m_eFeature;
    }
    return *this;
}

// ----------------------------------------------------------------------------
// AttributeId and SettingId

std::unique_ptr<AttributeId> FeatureId::Clone() const
{
    return std::make_unique<FeatureId>(*this);
}

std::unique_ptr<SettingId> FeatureId::CloneSettingId() const
{
    return std::make_unique<FeatureId>(*this);
}

bool FeatureId::IsEqual(const AttributeId& oOther) const
{
    // The kind has to be tested first: the cast is valid only for a feature id, and && skips it
    // for other kinds. Entries are not compared, so ids with the same number are equal even if
    // they cached different entries.
    return oOther.GetAttributeIdEnum() == ATTRIBUTE_ID_FEATURE &&
           static_cast<const FeatureId&>(oOther).m_eFeature == m_eFeature;
}

bool FeatureId::IsEqualWithWildcards(const AttributeId& oOther) const
{
    if (oOther.GetAttributeIdEnum() != ATTRIBUTE_ID_FEATURE)
        return false;
    const DataModelIds::tagFeatureEnum eOther = static_cast<const FeatureId&>(oOther).m_eFeature;
    // FEAT_ANY on either side matches every feature id, but not an id of another kind, which was
    // turned away above.
    return eOther == DataModelIds::FEAT_ANY || eOther == m_eFeature ||
           m_eFeature == DataModelIds::FEAT_ANY;
}

bool FeatureId::IsEqualWithWildcardsOnlyOnRight(const AttributeId& oOther) const
{
    if (oOther.GetAttributeIdEnum() != ATTRIBUTE_ID_FEATURE)
        return false;
    const DataModelIds::tagFeatureEnum eOther = static_cast<const FeatureId&>(oOther).m_eFeature;
    // Here FEAT_ANY counts as a wildcard in oOther alone. If this id is FEAT_ANY and oOther a
    // particular feature, the answer is false, where IsEqualWithWildcards says true; swapping the
    // two operands can therefore change the result.
    return eOther == DataModelIds::FEAT_ANY || eOther == m_eFeature;
}

bool FeatureId::LessThan(const AttributeId& oOther) const
{
    // Ids of different kinds are ordered by the base class; the number decides only between two
    // features, for which the cast below is valid.
    if (oOther.GetAttributeIdEnum() != ATTRIBUTE_ID_FEATURE)
        return AttributeId::operator<(oOther);
    return m_eFeature < static_cast<const FeatureId&>(oOther).m_eFeature;
}

CVString FeatureId::GetDumpDisplayString(bool fVerbose) const
{
    const auto iFeature = static_cast<std::int32_t>(m_eFeature);
    // The short form needs no dictionary entry, so it also works for a number the thread does not
    // know: 18 gives "Feat=18 (0x12)".
    if (!fVerbose)
        return CVString::Format(u"Feat=%ld (0x%lx)", iFeature, iFeature);
    CVString sName;
    // FEAT_ANY and FEAT_JOB get fixed texts, so they are printed without asking the dictionary,
    // which raises an exception for a number it does not hold.
    if (m_eFeature == DataModelIds::FEAT_ANY)
        sName = u"any";
    else if (m_eFeature == DataModelIds::FEAT_JOB)
        sName = u"job-level";
    else
        sName = GetUniqueName();
    return CVString::Format(u"Feat='%s' %ld (0x%lx)", sName, iFeature, iFeature);
}

const AttributeId& FeatureId::GetAttributeId() const
{
    return EntryOf(*this).GetNestedAttributeId().GetPrimaryId();
}

// The value kind stored in the entry itself. For a list feature, GetUniqueSyntax answers
// AVTE_LISTOFVALUES instead.
AttributeValueEnum FeatureId::GetSyntax() const
{
    return EntryOf(*this).GetSyntax();
}

const NestedAttributeId& FeatureId::GetNestedAttributeId() const
{
    return EntryOf(*this).GetNestedAttributeId();
}

CVString FeatureId::GetUniqueName() const
{
    return EntryOf(*this).GetUniqueName();
}

AttributeValueEnum FeatureId::GetUniqueSyntax() const
{
    return EntryOf(*this).GetUniqueSyntax();
}

DataModelIds::CpssDefinedFlagEnum FeatureId::GetCpssDefinedFlagEnum() const
{
    return EntryOf(*this).GetPolicyCodes().eCpssDefinedFlag;
}

CpssSyntax FeatureId::GetCpssSyntax() const
{
    return EntryOf(*this).GetCpssSyntax();
}

// ----------------------------------------------------------------------------
// Entry fields

CVString FeatureId::GetFeatureLeafName() const
{
    return EntryOf(*this).GetLeafName();
}

CVString FeatureId::GetDisplayString() const
{
    return EntryOf(*this).GetDisplayString();
}

// The reference points into the dictionary entry, not into this id; code that goes on to replace
// entries should work on a copy, as CreateNewFeature and ShareValuesWithANewFeature do.
const FeatureIdList& FeatureId::GetFeaturesWithSameValues() const
{
    return EntryOf(*this).GetFeaturesWithSameValues();
}

CVString FeatureId::GetUniqueNameForDefaults() const
{
    return EntryOf(*this).GetUniqueNameForDefaults();
}

DataModelIds::DataModelModeEnum FeatureId::GetMode() const
{
    return EntryOf(*this).GetMode();
}

// Generates one getter for each policy, all with the same body. A new policy takes a field in
// FeaturePolicyCodes, a line below and a declaration in the class; eCpssDefinedFlag has its getter
// written out above.
#define QD_FEATURE_POLICY_GETTER(Type, Getter, field) \
    DataModelIds::Type FeatureId::Getter() const      \
    {                                                 \
        return EntryOf(*this).GetPolicyCodes().field; \
    }
QD_FEATURE_POLICY_GETTER(CapabilitySourceEnum, GetCapabilitySourceEnum, eCapabilitySource)
QD_FEATURE_POLICY_GETTER(RequiredPolicyEnum, GetRequiredPolicyEnum, eRequired)
QD_FEATURE_POLICY_GETTER(ImmutablePolicyEnum, GetImmutablePolicyEnum, eImmutable)
QD_FEATURE_POLICY_GETTER(StatusFlagEnum, GetStatusFlagEnum, eStatus)
QD_FEATURE_POLICY_GETTER(VpifParticipationEnum, GetVpifParticipationEnum, eVpif)
QD_FEATURE_POLICY_GETTER(CodeDrivenFlagEnum, GetCodeDrivenFlagEnum, eCodeDriven)
QD_FEATURE_POLICY_GETTER(DevmodeParticipationEnum, GetDevmodeParticipationEnum, eDevmode)
QD_FEATURE_POLICY_GETTER(SavedSettingsParticipationEnum, GetSavedSettingsParticipationEnum,
                         eSavedSettings)
QD_FEATURE_POLICY_GETTER(DefaultSettingsParticipationEnum, GetDefaultSettingsParticipationEnum,
                         eDefaultSettings)
QD_FEATURE_POLICY_GETTER(DriverDefaultsParticipationEnum, GetDriverDefaultsParticipationEnum,
                         eDriverDefaults)
QD_FEATURE_POLICY_GETTER(StockListParticipateEnum, GetStockListParticipateEnum, eStockList)
QD_FEATURE_POLICY_GETTER(CapabilitiesValidationPolicyEnum, GetCapabilitiesValidationPolicyEnum,
                         eCapabilitiesValidation)
QD_FEATURE_POLICY_GETTER(StateOnlyFlagEnum, GetStateOnlyFlagEnum, eStateOnly)
QD_FEATURE_POLICY_GETTER(ParentTypeEnum, GetParentTypeEnum, eParentType)
QD_FEATURE_POLICY_GETTER(XxxDefaultFlagEnum, GetDefaultNameFlagEnum, eDefaultNameFlag)
#undef QD_FEATURE_POLICY_GETTER

bool FeatureId::AreDynamicallyGeneratedValuesAllowed() const
{
    // GetSyntax, not GetUniqueSyntax, is asked on purpose of the item kind: a list feature whose
    // items are options qualifies, although its unique syntax is AVTE_LISTOFVALUES.
    const AttributeValueEnum eSyntax = GetSyntax();
    return eSyntax == AVTE_OPTION || eSyntax == AVTE_STRING;
}

// ----------------------------------------------------------------------------
// Parents and context features

bool FeatureId::IsParentFeature() const
{
    // Tests for the one value that means no parent, so the context features themselves,
    // E_CPSS_XXX_CONTEXT_PARENT, count as parents too.
    return GetParentTypeEnum() != DataModelIds::E_NOT_A_PARENT;
}

bool FeatureId::IsContextParentFeature() const
{
    // Names the accepted kinds one by one. For the four parent types listed in
    // GetDebugDisplayStringForParentType the answer equals that of IsParentFeature; a new parent
    // type would count there but not here until it is added.
    const DataModelIds::ParentTypeEnum e = GetParentTypeEnum();
    return e == DataModelIds::E_UNMANAGED_CONTEXT_PARENT ||
           e == DataModelIds::E_MANAGED_CONTEXT_PARENT ||
           e == DataModelIds::E_CPSS_XXX_CONTEXT_PARENT;
}

bool FeatureId::IsCpssContextFeature() const
{
    return GetParentTypeEnum() == DataModelIds::E_CPSS_XXX_CONTEXT_PARENT;
}

CVString FeatureId::GetCpssContextFeatureSuffix()
{
    return CVString(s_sContextSuffix);
}

// Finds the feature whose name is this one's unique name plus the suffix, and returns a new id for
// it, or null when there is none. The table is asked first; otherwise two look-ups by name are
// made and their outcome is kept.
std::unique_ptr<FeatureId> FeatureId::TryToGetCorrespondingContextFeature() const
{
    const DataModelIds::ParentTypeEnum e = GetParentTypeEnum();
    // A feature that is no parent has no context feature, and a context feature is not given a
    // further one; neither takes a slot in the table.
    if (e == DataModelIds::E_NOT_A_PARENT || e == DataModelIds::E_CPSS_XXX_CONTEXT_PARENT)
        return nullptr;
    std::int32_t iFound = 0;
    if (t_oContextFeatures.Find(m_eFeature, iFound))
        return CorrespondingFeatures::Answer(iFound);
    // Has to be read before the look-up. If the own entries of any dictionary change in between,
    // Keep sees a newer stamp and drops the answer; a stamp read afterwards would mark an outdated
    // answer as current.
    const std::uint64_t uStamp = FeatureDictionary::GetOwnEntriesStamp();
    // For example "media" becomes "media-context".
    const CVString sContext = GetUniqueName() + GetCpssContextFeatureSuffix();
    std::unique_ptr<FeatureId> poContext;
    // The existence test comes first because the constructor raises an exception for an unknown
    // name, while a missing context feature is an ordinary outcome here.
    if (DoesFeatureIdExist(sContext))
        poContext = std::make_unique<FeatureId>(sContext);
    // A null result is kept as well, as -1, so a missing context feature is not searched for again
    // on each call.
    t_oContextFeatures.Keep(m_eFeature, poContext.get(), uStamp);
    return poContext;
}

// The way back: answers null unless this is a context feature, and otherwise looks for the feature
// named like it without the suffix. The steps and the use of the stamp match
// TryToGetCorrespondingContextFeature, with the other table.
std::unique_ptr<FeatureId> FeatureId::TryToGetParentFeatureCorrespondingToThisContextFeature() const
{
    if (GetParentTypeEnum() != DataModelIds::E_CPSS_XXX_CONTEXT_PARENT)
        return nullptr;
    std::int32_t iFound = 0;
    if (t_oPlainFeatures.Find(m_eFeature, iFound))
        return CorrespondingFeatures::Answer(iFound);
    const std::uint64_t uStamp = FeatureDictionary::GetOwnEntriesStamp();
    const CVString sUnique = GetUniqueName();
    // Cuts the last eight characters: "media-context" has 13, so the first 5, "media", remain.
    // This relies on the unique name of an E_CPSS_XXX_CONTEXT_PARENT feature ending in the suffix,
    // as the names do that CreateNewFeature makes for its companions.
    const CVString sParent =
        sUnique.Left(sUnique.GetLength() - static_cast<int>(s_sContextSuffix.size()));
    std::unique_ptr<FeatureId> poParent;
    if (DoesFeatureIdExist(sParent))
        poParent = std::make_unique<FeatureId>(sParent);
    t_oPlainFeatures.Keep(m_eFeature, poParent.get(), uStamp);
    return poParent;
}

CVString FeatureId::GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature() const
{
    CVString sUnique = GetUniqueName();
    // A feature that is not a context feature gets its own name back. Unlike the look-up above,
    // this works on the text alone and does not tell whether a feature of the resulting name
    // exists.
    if (GetParentTypeEnum() != DataModelIds::E_CPSS_XXX_CONTEXT_PARENT)
        return sUnique;
    return sUnique.Left(sUnique.GetLength() - static_cast<int>(s_sContextSuffix.size()));
}

CVString FeatureId::GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature() const
{
    const DataModelIds::ParentTypeEnum e = GetParentTypeEnum();
    // The same two kinds that TryToGetCorrespondingContextFeature turns away get their own name
    // back unchanged, so a result without the suffix added is no error. CreateNewFeature takes the
    // name of the companion feature from here.
    if (e == DataModelIds::E_NOT_A_PARENT || e == DataModelIds::E_CPSS_XXX_CONTEXT_PARENT)
        return GetUniqueName();
    return GetUniqueName() + GetCpssContextFeatureSuffix();
}

// ----------------------------------------------------------------------------
// The thread's vocabulary

const FeatureId& FeatureId::GetConstantFeatureId(DataModelIds::tagFeatureEnum eFeature)
{
    return CoreDllPerThreadStorage::GetConstantFeatureId(eFeature);
}

bool FeatureId::DoesFeatureIdExist(const CVString& sKeyword)
{
    // Uses the Find form, which answers null for an unknown name where the Get form would raise. A
    // defaults name counts as existing too.
    return FeatureDictionary::FindCallingThreadEntry(sKeyword) != nullptr;
}

bool FeatureId::DoesFeatureIdExist(DataModelIds::tagFeatureEnum eFeature)
{
    return FeatureDictionary::FindCallingThreadEntry(eFeature) != nullptr;
}

bool FeatureId::IsDeprecatedFeature(DataModelIds::tagFeatureEnum eFeature)
{
    return GetFeatureDictionaryInstance().IsDeprecatedFeature(eFeature);
}

CVString FeatureId::GetCpssDisplayStringForFeatureList(const std::vector<FeatureId>& voFeatures)
{
    CVString sText;
    for (std::size_t i = 0; i < voFeatures.size(); ++i)
    {
        // The separator goes before each item but the first, so an empty vector gives an empty
        // string and there is no trailing comma.
        if (i != 0)
            sText += u", ";
        sText += voFeatures[i].GetAsCpssString();
    }
    return sText;
}

CVString FeatureId::GetVectorOfFeaturesDumpDisplayString(const std::vector<FeatureId>& voFeatures)
{
    CVString sText;
    for (std::size_t i = 0; i < voFeatures.size(); ++i)
    {
        if (i != 0)
            sText += u", ";
        // The short form needs no dictionary, so a list with unknown numbers can be printed as
        // well: features 18 and 19 give "Feat=18 (0x12), Feat=19 (0x13)".
        sText += voFeatures[i].GetDumpDisplayString(false);
    }
    return sText;
}

CVString FeatureId::GetFeatureEnumDumpString(DataModelIds::tagFeatureEnum /*eFeature*/,
                                             bool /*fVerbose*/)
{
    return CVString();
}

// The way to the entry for all property getters. An unknown number raises
// ExceptionUnknownKeyRequest, and then nothing is cached.
const FeatureDictionaryEntry& FeatureId::GetFeatureDictionaryEntry() const
{
    // A cached pointer is used without asking the dictionary again, which is why
    // ShareValuesWithANewFeature clears it after replacing the entry.
    if (m_poEntry != nullptr)
        return *m_poEntry;
    const FeatureDictionaryEntry& oEntry = FeatureDictionary::GetCallingThreadEntry(m_eFeature);
    // Ids held by an entry that several threads read must not write m_poEntry: the write would be
    // a data race, and the pointer could lead to an entry that belongs to one thread. Such an id
    // looks its entry up on every call.
    if (!m_fNoCache)
        m_poEntry = &oEntry;
    return oEntry;
}

// Gives the calling thread's dictionary for changes as well as look-ups. Code that just reads uses
// the static FeatureDictionary functions, which can do without the thread's own dictionary.
FeatureDictionary& FeatureId::GetFeatureDictionaryInstance()
{
    return CoreDllPerThreadStorage::Get().GetFeatureDictionary();
}

// ----------------------------------------------------------------------------
// Features made at run time

DataModelIds::tagFeatureEnum FeatureId::GenerateUniqueFeatureEnum(bool /*fPrivate*/)
{
    // One counter for every request: it starts above every compiled-in number,
    // so a run-time number never equals a compiled-in one nor another run-time one.
    return static_cast<DataModelIds::tagFeatureEnum>(
        m_sfeNextAvailablePrivateFeatureEnum.fetch_add(1));
}

namespace
{

// Picks the CPSS syntax for a feature whose creator passed ECPSS_UNDEFINED. Most kinds have a
// counterpart of their own, such as AVTE_STRING with ECPSS_TEXT; AVTE_OPTION and any kind without
// a case become ECPSS_KEYWORD.
CpssSyntax::CpssSyntaxEnum DeriveCpssSyntax(AttributeValueEnum eSyntax)
{
    switch (eSyntax)
    {
        case AVTE_OPTION:
            return CpssSyntax::ECPSS_KEYWORD;
        case AVTE_INTEGER:
            return CpssSyntax::ECPSS_INTEGER;
        case AVTE_DIMENSION:
            return CpssSyntax::ECPSS_DIMENSION;
        case AVTE_STRING:
            return CpssSyntax::ECPSS_TEXT;
        case AVTE_BOOLEAN:
            return CpssSyntax::ECPSS_BOOLEAN;
        case AVTE_RANGEOFINTEGER:
            return CpssSyntax::ECPSS_RANGE;
        case AVTE_RANGEOFDIMENSION:
            return CpssSyntax::ECPSS_RANGEOFDIMENSION;
        case AVTE_RESOLUTION:
            return CpssSyntax::ECPSS_RESOLUTION;
        case AVTE_LISTOFVALUES:
            return CpssSyntax::ECPSS_1SETOF;
        case AVTE_LISTOFATTRIBUTES:
            return CpssSyntax::ECPSS_COLLECTION;
        case AVTE_BYTES:
            return CpssSyntax::ECPSS_OCTETSTRING;
        case AVTE_DATETIME:
            return CpssSyntax::ECPSS_DATETIME;
        default:
            return CpssSyntax::ECPSS_KEYWORD;
    }
}

}  // namespace

// Makes a feature known to the calling thread and returns its id. The order matters: duplicates
// are refused first, then the entry is built and added, and only then are other features linked to
// it, because those steps look the new number up. FEAT_ANY as eFeature asks for a generated
// number, and a null psDisplayString leaves the keyword as the display string.
FeatureId FeatureId::CreateNewFeature(
    const CVString& sKeyword, AttributeValueEnum eSyntax, DataModelIds::DataModelModeEnum eMode,
    DataModelIds::CapabilitySourceEnum eCapabilitySource,
    DataModelIds::CpssDefinedFlagEnum eCpssDefinedFlag, DataModelIds::RequiredPolicyEnum eRequired,
    DataModelIds::ImmutablePolicyEnum eImmutable, DataModelIds::StatusFlagEnum eStatus,
    DataModelIds::VpifParticipationEnum eVpif, DataModelIds::CodeDrivenFlagEnum eCodeDriven,
    DataModelIds::DevmodeParticipationEnum eDevmode,
    DataModelIds::SavedSettingsParticipationEnum eSavedSettings,
    DataModelIds::DefaultSettingsParticipationEnum eDefaultSettings,
    DataModelIds::DriverDefaultsParticipationEnum eDriverDefaults,
    DataModelIds::StockListParticipateEnum eStockList,
    DataModelIds::CapabilitiesValidationPolicyEnum eCapabilitiesValidation,
    DataModelIds::StateOnlyFlagEnum eStateOnly, DataModelIds::ParentTypeEnum eParentType,
    DataModelIds::XxxDefaultFlagEnum eDefaultNameFlag, const FeatureIdList& oFeaturesWithSameValues,
    CpssSyntax::CpssSyntaxEnum eCpssSyntax, DataModelIds::tagFeatureEnum eFeature,
    const CVString* psDisplayString)
{
    FeatureDictionary& oDictionary = GetFeatureDictionaryInstance();
    // The name index also files defaults names, so a keyword equal to another feature's defaults
    // name is refused as well. The test precedes the drawing of a number, so a refused keyword
    // uses none up.
    if (oDictionary.FindEntry(sKeyword) != nullptr)
        QD_THROW(ExceptionDuplicateDictionaryIndexEntry);
    // A generated number needs no duplicate test; a number chosen by the caller does.
    if (eFeature == DataModelIds::FEAT_ANY)
        eFeature = GenerateUniqueFeatureEnum(false);
    else if (oDictionary.FindEntry(eFeature) != nullptr)
        QD_THROW(ExceptionDuplicateDictionaryIndexEntry);
    if (eCpssSyntax == CpssSyntax::ECPSS_UNDEFINED)
        eCpssSyntax = DeriveCpssSyntax(eSyntax);

    // A feature that shares values joins the group of the list's first feature.
    FeatureIdList oSameValues;
    if (!oFeaturesWithSameValues.IsEmpty())
    {
        // Only the first feature of the caller's list counts: others become members if they belong
        // to that feature's group already.
        const FeatureId oFirst = oFeaturesWithSameValues.GetFeature(0);
        // A new id made from the number looks the entry up afresh, whereas oFirst may carry a
        // pointer cached before the entry was replaced.
        oSameValues = FeatureId(oFirst.GetFeatureEnum()).GetFeaturesWithSameValues();
        // The entry's list names the features that share with the first one, so the first itself
        // has to be added to complete the group: if 18 lists 19, the new feature gets both 18 and
        // 19.
        oSameValues.AddFeature(oFirst);
    }

    // Filled by position, in the order in which FeaturePolicyCodes declares its fields. Each field
    // has an enum type of its own, so two exchanged values do not compile.
    const FeaturePolicyCodes oCodes{eCapabilitySource,
                                    eCpssDefinedFlag,
                                    eRequired,
                                    eImmutable,
                                    eStatus,
                                    eVpif,
                                    eCodeDriven,
                                    eDevmode,
                                    eSavedSettings,
                                    eDefaultSettings,
                                    eDriverDefaults,
                                    eStockList,
                                    eCapabilitiesValidation,
                                    eStateOnly,
                                    eParentType,
                                    eDefaultNameFlag};
    auto poEntry = std::make_unique<FeatureDictionaryEntry>(NestedAttributeId(eFeature), eSyntax,
                                                            eMode, oCodes, oSameValues,
                                                            CpssSyntax(eCpssSyntax), sKeyword);
    if (psDisplayString != nullptr)
        poEntry->SetDisplayString(*psDisplayString);
    // Ownership passes to the dictionary and poEntry is empty from here on. The ids used below
    // find the new feature only because this has happened.
    oDictionary.AddEntry(std::move(poEntry));

    const FeatureId oNew(eFeature);
    if (!oSameValues.IsEmpty())
    {
        // Sharing is recorded on both sides: the new entry already lists the members, and now each
        // member's entry gets the new feature. The loop runs over the local list, which stays as
        // it is while entries are replaced.
        for (const FeatureId& oMember : oSameValues.GetFeatures())
            FeatureId(oMember.GetFeatureEnum()).ShareValuesWithANewFeature(oNew);
        // The first member stands for the group here; the test for an empty list above guarantees
        // that there is one.
        ValueId::ShareValuesBetweenTheseFeatures(oSameValues.GetFeature(0), oNew);
    }

    // A managed or unmanaged context parent needs a context feature beside it. One that exists
    // already is left alone, so creating the parent does not fail on a duplicate name.
    if ((eParentType == DataModelIds::E_UNMANAGED_CONTEXT_PARENT ||
         eParentType == DataModelIds::E_MANAGED_CONTEXT_PARENT) &&
        !DoesFeatureIdExist(oNew.GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature()))
    {
        // Find gives a position, so the text may stand anywhere in the keyword, not just at its
        // start. A feature "vdrv-tray" gets a companion "vdrv-tray-context" marked
        // E_NOT_CPSS_DEFINED.
        const bool fPrivate = sKeyword.Find(u"vdrv-") >= 0;
        // Goes one level deep: the companion has the parent type E_CPSS_XXX_CONTEXT_PARENT, which
        // the condition above does not accept, and its empty list skips the sharing. Mode and
        // capability source come from the parent. The default settings policy depends on the
        // parent's final number: 1999 gives E_DEFAULT_SETTINGS_SAVE_AND_LOAD, 2000 gives
        // E_DEFAULT_SETTINGS_NO_PARTICIPATION.
        CreateNewFeature(
            oNew.GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature(),
            AVTE_LISTOFATTRIBUTES, eMode, eCapabilitySource,
            fPrivate ? DataModelIds::E_NOT_CPSS_DEFINED : DataModelIds::E_IS_CPSS_DEFINED,
            DataModelIds::E_REQUIRED_NEVER, DataModelIds::E_IMMUTABLE_MAYBE,
            DataModelIds::E_NOT_STATUS, DataModelIds::E_VPIF_NO_PARTICIPATION,
            DataModelIds::E_NOT_CODE_DRIVEN, DataModelIds::E_DEVMODE_NO_PARTICIPATION,
            DataModelIds::E_SAVED_SETTINGS_NO_PARTICIPATION,
            eFeature < 2000 ? DataModelIds::E_DEFAULT_SETTINGS_SAVE_AND_LOAD
                            : DataModelIds::E_DEFAULT_SETTINGS_NO_PARTICIPATION,
            DataModelIds::E_DRIVER_DEFAULTS_NO_PARTICIPATION,
            DataModelIds::E_STOCK_LIST_NO_PARTICIPATION,
            DataModelIds::E_CAPABILITIES_ONLY_CHILDREN_VALIDATED, DataModelIds::E_NOT_STATE_ONLY,
            DataModelIds::E_CPSS_XXX_CONTEXT_PARENT, DataModelIds::E_DOES_NOT_HAVE_XXX_DEFAULT,
            FeatureIdList(), CpssSyntax::ECPSS_COLLECTION,
            GenerateUniqueFeatureEnum(eFeature >= 2000), nullptr);
    }
    return oNew;
}

// Adds oNew to this feature's list, in the calling thread's dictionary. It is const because the id
// keeps its number; what changes is the entry behind it and the cached pointer.
void FeatureId::ShareValuesWithANewFeature(const FeatureId& oNew) const
{
    const FeatureDictionaryEntry& oEntry = GetFeatureDictionaryEntry();
    // A feature listed already needs no second entry. Leaving here also spares a replacement,
    // which would move the stamp and void the kept context look-ups of every thread.
    if (oEntry.GetFeaturesWithSameValues().IsFeatureInList(oNew))
        return;
    // The change is made on a copy, since the entry found may be a compiled-in one that all
    // threads read.
    FeatureDictionaryEntry oReplacement(oEntry);
    FeatureIdList oList = oEntry.GetFeaturesWithSameValues();
    oList.AddFeature(oNew);
    oReplacement.SetFeaturesWithSameValues(oList);
    // Past this call oEntry is not used any more, as another entry may now be in force for the
    // number.
    GetFeatureDictionaryInstance().ReplaceEntry(oReplacement);
    m_poEntry = nullptr;  // this id reads the replaced entry from now on
}

// ----------------------------------------------------------------------------
// Printable names of the policies

CVString FeatureId::GetDebugDisplayStringForMode(DataModelIds::DataModelModeEnum e)
{
    // The numbers are written out, so a value added to the enum prints as "UNKNOWN!" until it gets
    // a row; this holds for all the tables below. Their number ranges do not overlap, so a value
    // cast from another policy's enum shows up as "UNKNOWN!" too, not as a wrong name.
    static constexpr EnumName s_a[] = {
        {1, u"DM_MODE_DOCUMENT"}, {2, u"DM_MODE_DEVICE"}, {3, u"DM_MODE_DOC_AND_DEVICE"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForMutability(DataModelIds::ImmutablePolicyEnum e)
{
    static constexpr EnumName s_a[] = {
        {11, u"E_IMMUTABLE_NEVER"}, {12, u"E_IMMUTABLE_ALWAYS"}, {13, u"E_IMMUTABLE_MAYBE"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForRequired(DataModelIds::RequiredPolicyEnum e)
{
    static constexpr EnumName s_a[] = {
        {21, u"E_REQUIRED_ALWAYS"}, {22, u"E_REQUIRED_NEVER"}, {23, u"E_REQUIRED_MAYBE"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForStatus(DataModelIds::StatusFlagEnum e)
{
    static constexpr EnumName s_a[] = {{31, u"E_IS_STATUS"}, {32, u"E_NOT_STATUS"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForVpifCapable(DataModelIds::VpifParticipationEnum e)
{
    // Combinations have rows of their own and the numbers are no bit flags: 42, 43 and 44 joined
    // by OR give 47, which is the row without printing, while all three together are 48.
    static constexpr EnumName s_a[] = {{41, u"E_VPIF_NO_PARTICIPATION"},
                                       {42, u"E_VPIF_PRINT_ONLY"},
                                       {43, u"E_VPIF_EXPORT_ONLY"},
                                       {44, u"E_VPIF_IMPORT_ONLY"},
                                       {45, u"E_VPIF_PRINT_AND_EXPORT_ONLY"},
                                       {46, u"E_VPIF_PRINT_AND_IMPORT_ONLY"},
                                       {47, u"E_VPIF_EXPORT_AND_IMPORT_ONLY"},
                                       {48, u"E_VPIF_PRINT_EXPORT_AND_IMPORT"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForCodeDriven(DataModelIds::CodeDrivenFlagEnum e)
{
    static constexpr EnumName s_a[] = {{51, u"E_IS_CODE_DRIVEN"}, {52, u"E_NOT_CODE_DRIVEN"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForDevModeParticipation(
    DataModelIds::DevmodeParticipationEnum e)
{
    static constexpr EnumName s_a[] = {{61, u"E_DEVMODE_SAVE_AND_LOAD"},
                                       {62, u"E_DEVMODE_NO_PARTICIPATION"},
                                       {63, u"E_DEVMODE_SAVE_ONLY"},
                                       {64, u"E_DEVMODE_LOAD_ONLY"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForSavedSettingsParticipation(
    DataModelIds::SavedSettingsParticipationEnum e)
{
    // The same four choices as for the devmode, each 20 higher: save only is 63 there and 83 here.
    static constexpr EnumName s_a[] = {{81, u"E_SAVED_SETTINGS_SAVE_AND_LOAD"},
                                       {82, u"E_SAVED_SETTINGS_NO_PARTICIPATION"},
                                       {83, u"E_SAVED_SETTINGS_SAVE_ONLY"},
                                       {84, u"E_SAVED_SETTINGS_LOAD_ONLY"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForDefaultSettingsParticipation(
    DataModelIds::DefaultSettingsParticipationEnum e)
{
    // Again the four choices, 30 above the devmode numbers. Companion context features made by
    // CreateNewFeature get 91 or 92, depending on the parent's number.
    static constexpr EnumName s_a[] = {{91, u"E_DEFAULT_SETTINGS_SAVE_AND_LOAD"},
                                       {92, u"E_DEFAULT_SETTINGS_NO_PARTICIPATION"},
                                       {93, u"E_DEFAULT_SETTINGS_SAVE_ONLY"},
                                       {94, u"E_DEFAULT_SETTINGS_LOAD_ONLY"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForKindOfFeature(DataModelIds::StateOnlyFlagEnum e)
{
    // Here the negative value comes first, 101, whereas in the status table the positive one does,
    // 31.
    static constexpr EnumName s_a[] = {{101, u"E_NOT_STATE_ONLY"}, {102, u"E_IS_STATE_ONLY"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForCapabilitySource(DataModelIds::CapabilitySourceEnum e)
{
    static constexpr EnumName s_a[] = {{110, u"E_CAPSOURCE_DEVICE"}, {111, u"E_CAPSOURCE_OTHER"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForParentType(DataModelIds::ParentTypeEnum e)
{
    // The last row, 134, marks the context features themselves; 132 and 133 are the parents for
    // which CreateNewFeature makes one.
    static constexpr EnumName s_a[] = {{131, u"E_NOT_A_PARENT"},
                                       {132, u"E_UNMANAGED_CONTEXT_PARENT"},
                                       {133, u"E_MANAGED_CONTEXT_PARENT"},
                                       {134, u"E_CPSS_XXX_CONTEXT_PARENT"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForCpssDefinedFlag(DataModelIds::CpssDefinedFlagEnum e)
{
    static constexpr EnumName s_a[] = {{161, u"E_IS_CPSS_DEFINED"}, {162, u"E_NOT_CPSS_DEFINED"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForDriverDefaults(
    DataModelIds::DriverDefaultsParticipationEnum e)
{
    static constexpr EnumName s_a[] = {{171, u"E_DRIVER_DEFAULTS_FULL_PARTICIPATION"},
                                       {172, u"E_DRIVER_DEFAULTS_NO_PARTICIPATION"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForStockListParticipate(
    DataModelIds::StockListParticipateEnum e)
{
    static constexpr EnumName s_a[] = {
        {181, u"E_STOCK_LIST_NO_PARTICIPATION"}, {182, u"E_STOCK_LIST_USER_ONLY"},
        {183, u"E_STOCK_LIST_PRINTER_ONLY"},     {184, u"E_STOCK_LIST_ANY"},
        {185, u"E_STOCK_LIST_ANY_IF_PARENT"},    {186, u"E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForValidateCapabilities(
    DataModelIds::CapabilitiesValidationPolicyEnum e)
{
    // CreateNewFeature gives its companion context features 194, the row that limits validation to
    // the children.
    static constexpr EnumName s_a[] = {{191, u"E_CAPABILITIES_NOT_VALIDATED"},
                                       {192, u"E_CAPABILITIES_FULLY_VALIDATED"},
                                       {193, u"E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL"},
                                       {194, u"E_CAPABILITIES_ONLY_CHILDREN_VALIDATED"},
                                       {195, u"E_CAPABILITIES_ALL_BUT_VALUE_VALIDATED"}};
    return NameOf(s_a, e);
}

CVString FeatureId::GetDebugDisplayStringForDefaultName(DataModelIds::XxxDefaultFlagEnum e)
{
    // GetUniqueNameForDefaults tests for 221 alone, so any other value, not just 222, leads to a
    // name ending in "-default".
    static constexpr EnumName s_a[] = {{221, u"E_DOES_NOT_HAVE_XXX_DEFAULT"},
                                       {222, u"E_HAS_XXX_DEFAULT"}};
    return NameOf(s_a, e);
}
