// FeatureId: the identifier of one feature of the data model, the run-time
// creation of features, and the printable names of the feature policies.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/settingid.h"
#include "datamodel/pools/coredllmemory.h"

#include <atomic>
#include <memory>
#include <vector>

class FeatureDictionary;
class FeatureIdList;
class FeatureDictionaryEntry;

/// A feature number and a lazily found pointer to the feature's entry in the
/// calling thread's feature dictionary, through which every property is read.
/// Number 1 is the wildcard feature ("any"), 2 the job-level feature; numbers
/// from 1096 up count as made at run time.
///
/// Objects belong to one thread and come from its "FeatureId" pool. The
/// property getters raise `ExceptionUnknownKeyRequest` for a number without an
/// entry in the thread's dictionary.
class QDENGINE_API FeatureId final : public SettingId
{
    QD_CORE_DLL_POOLED_CLASS(FeatureId, FeatureId)

public:
    /// The wildcard feature (1).
    FeatureId() noexcept : FeatureId(DataModelIds::FEAT_ANY) {}
    /// No look-up.
    explicit FeatureId(DataModelIds::tagFeatureEnum eFeature) noexcept
        : SettingId(ATTRIBUTE_ID_FEATURE), m_eFeature(eFeature)
    {
    }
    /// Looks the keyword up in the thread's feature dictionary (its unique
    /// name, or its name followed by "-default" where the feature has one);
    /// `ExceptionUnknownKeyRequest` when no feature has that name.
    explicit FeatureId(const CVString& sKeyword);
    /// The copy caches its entry again even when the original does not.
    FeatureId(const FeatureId& oOther) noexcept
        : SettingId(oOther), m_poEntry(oOther.m_poEntry), m_eFeature(oOther.m_eFeature)
    {
    }
    FeatureId& operator=(const FeatureId& oOther) noexcept;
    ~FeatureId() override = default;

    // AttributeId and SettingId.
    bool IsDynamicallyGeneratedAttributeId() const override
    {
        return m_eFeature >= DataModelIds::FEAT_FIRST_DYNAMIC;
    }
    bool IsWildcard() const override { return m_eFeature == DataModelIds::FEAT_ANY; }
    bool ContainsWildcard() const override { return IsWildcard(); }
    std::uint32_t GetValueForChecksum() const override
    {
        return static_cast<std::uint32_t>(m_eFeature);
    }
    CVString GetAsCpssString() const override { return GetUniqueName(); }
    std::unique_ptr<AttributeId> Clone() const override;
    bool IsEqual(const AttributeId& oOther) const override;
    bool IsEqualWithWildcards(const AttributeId& oOther) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const AttributeId& oOther) const override;
    bool LessThan(const AttributeId& oOther) const override;
    /// Verbose: "Feat='name' 12 (0xc)" ("any" for 1, "job-level" for 2);
    /// otherwise "Feat=12 (0xc)".
    CVString GetDumpDisplayString(bool fVerbose) const override;
    DataModelIds::tagFeatureEnum GetFeatureEnum() const override { return m_eFeature; }
    const AttributeId& GetAttributeId() const override;
    AttributeValueEnum GetSyntax() const override;
    const NestedAttributeId& GetNestedAttributeId() const override;
    CVString GetUniqueName() const override;
    AttributeValueEnum GetUniqueSyntax() const override;
    DataModelIds::CpssDefinedFlagEnum GetCpssDefinedFlagEnum() const override;
    CpssSyntax GetCpssSyntax() const override;
    std::unique_ptr<SettingId> CloneSettingId() const override;

    /// On the number only (signed order for `<`).
    bool operator==(const FeatureId& oOther) const { return m_eFeature == oOther.m_eFeature; }
    bool operator<(const FeatureId& oOther) const { return m_eFeature < oOther.m_eFeature; }

    // The entry's fields.
    CVString GetFeatureLeafName() const;
    CVString GetDisplayString() const;
    const FeatureIdList& GetFeaturesWithSameValues() const;
    /// The unique name followed by "-default" for a feature with a defaults
    /// name, else the unique name.
    CVString GetUniqueNameForDefaults() const;
    DataModelIds::DataModelModeEnum GetMode() const;
    DataModelIds::CapabilitySourceEnum GetCapabilitySourceEnum() const;
    DataModelIds::RequiredPolicyEnum GetRequiredPolicyEnum() const;
    DataModelIds::ImmutablePolicyEnum GetImmutablePolicyEnum() const;
    DataModelIds::StatusFlagEnum GetStatusFlagEnum() const;
    DataModelIds::VpifParticipationEnum GetVpifParticipationEnum() const;
    DataModelIds::CodeDrivenFlagEnum GetCodeDrivenFlagEnum() const;
    DataModelIds::DevmodeParticipationEnum GetDevmodeParticipationEnum() const;
    DataModelIds::SavedSettingsParticipationEnum GetSavedSettingsParticipationEnum() const;
    DataModelIds::DefaultSettingsParticipationEnum GetDefaultSettingsParticipationEnum() const;
    DataModelIds::DriverDefaultsParticipationEnum GetDriverDefaultsParticipationEnum() const;
    DataModelIds::StockListParticipateEnum GetStockListParticipateEnum() const;
    DataModelIds::CapabilitiesValidationPolicyEnum GetCapabilitiesValidationPolicyEnum() const;
    DataModelIds::StateOnlyFlagEnum GetStateOnlyFlagEnum() const;
    DataModelIds::ParentTypeEnum GetParentTypeEnum() const;
    DataModelIds::XxxDefaultFlagEnum GetDefaultNameFlagEnum() const;

    /// Option and string features accept values made at run time.
    bool AreDynamicallyGeneratedValuesAllowed() const;
    AttributeValueEnum GetDynamicallyGeneratedValueSyntax() const { return GetSyntax(); }

    // Parents and their "-context" features.
    bool IsParentFeature() const;
    bool IsContextParentFeature() const;
    bool IsCpssContextFeature() const;
    /// "-context".
    static CVString GetCpssContextFeatureSuffix();
    /// The "-context" feature of a context parent, when it exists; else empty.
    std::unique_ptr<FeatureId> TryToGetCorrespondingContextFeature() const;
    /// The parent of a context feature, when it exists; else empty.
    std::unique_ptr<FeatureId> TryToGetParentFeatureCorrespondingToThisContextFeature() const;
    CVString GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature() const;
    CVString GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature() const;

    // The thread's vocabulary.
    /// The calling thread's constant identifier of `eFeature`, valid for the
    /// life of the thread.
    static const FeatureId& GetConstantFeatureId(DataModelIds::tagFeatureEnum eFeature);
    static bool DoesFeatureIdExist(const CVString& sKeyword);
    static bool DoesFeatureIdExist(DataModelIds::tagFeatureEnum eFeature);
    static bool IsDeprecatedFeature(DataModelIds::tagFeatureEnum eFeature);
    static CVString GetCpssDisplayStringForFeatureList(const std::vector<FeatureId>& voFeatures);
    static CVString GetVectorOfFeaturesDumpDisplayString(const std::vector<FeatureId>& voFeatures);
    /// An empty string for every number.
    static CVString GetFeatureEnumDumpString(DataModelIds::tagFeatureEnum eFeature, bool fVerbose);

    /// Makes a feature in the calling thread's dictionary and returns its id.
    /// `eFeature` 1 asks for a new number (unique in the process, 2435 and
    /// up); `eCpssSyntax` ECPSS_UNDEFINED derives the syntax from `eSyntax`.
    /// A feature joins the value group of the first feature of
    /// `oFeaturesWithSameValues`. A managed or unmanaged context parent also
    /// gets its "-context" feature. Raises
    /// `ExceptionDuplicateDictionaryIndexEntry` when the keyword or the given
    /// number exists; nothing is added then.
    static FeatureId CreateNewFeature(
        const CVString& sKeyword, AttributeValueEnum eSyntax, DataModelIds::DataModelModeEnum eMode,
        DataModelIds::CapabilitySourceEnum eCapabilitySource,
        DataModelIds::CpssDefinedFlagEnum eCpssDefinedFlag,
        DataModelIds::RequiredPolicyEnum eRequired, DataModelIds::ImmutablePolicyEnum eImmutable,
        DataModelIds::StatusFlagEnum eStatus, DataModelIds::VpifParticipationEnum eVpif,
        DataModelIds::CodeDrivenFlagEnum eCodeDriven,
        DataModelIds::DevmodeParticipationEnum eDevmode,
        DataModelIds::SavedSettingsParticipationEnum eSavedSettings,
        DataModelIds::DefaultSettingsParticipationEnum eDefaultSettings,
        DataModelIds::DriverDefaultsParticipationEnum eDriverDefaults,
        DataModelIds::StockListParticipateEnum eStockList,
        DataModelIds::CapabilitiesValidationPolicyEnum eCapabilitiesValidation,
        DataModelIds::StateOnlyFlagEnum eStateOnly, DataModelIds::ParentTypeEnum eParentType,
        DataModelIds::XxxDefaultFlagEnum eDefaultNameFlag,
        const FeatureIdList& oFeaturesWithSameValues, CpssSyntax::CpssSyntaxEnum eCpssSyntax,
        DataModelIds::tagFeatureEnum eFeature, const CVString* psDisplayString);

    // Printable names of the policy values; "UNKNOWN!" for any other value.
    static CVString GetDebugDisplayStringForMode(DataModelIds::DataModelModeEnum e);
    static CVString GetDebugDisplayStringForMutability(DataModelIds::ImmutablePolicyEnum e);
    static CVString GetDebugDisplayStringForRequired(DataModelIds::RequiredPolicyEnum e);
    static CVString GetDebugDisplayStringForStatus(DataModelIds::StatusFlagEnum e);
    static CVString GetDebugDisplayStringForVpifCapable(DataModelIds::VpifParticipationEnum e);
    static CVString GetDebugDisplayStringForCodeDriven(DataModelIds::CodeDrivenFlagEnum e);
    static CVString GetDebugDisplayStringForDevModeParticipation(
        DataModelIds::DevmodeParticipationEnum e);
    static CVString GetDebugDisplayStringForSavedSettingsParticipation(
        DataModelIds::SavedSettingsParticipationEnum e);
    static CVString GetDebugDisplayStringForDefaultSettingsParticipation(
        DataModelIds::DefaultSettingsParticipationEnum e);
    static CVString GetDebugDisplayStringForKindOfFeature(DataModelIds::StateOnlyFlagEnum e);
    static CVString GetDebugDisplayStringForCapabilitySource(DataModelIds::CapabilitySourceEnum e);
    static CVString GetDebugDisplayStringForParentType(DataModelIds::ParentTypeEnum e);
    static CVString GetDebugDisplayStringForCpssDefinedFlag(DataModelIds::CpssDefinedFlagEnum e);
    static CVString GetDebugDisplayStringForDriverDefaults(
        DataModelIds::DriverDefaultsParticipationEnum e);
    static CVString GetDebugDisplayStringForStockListParticipate(
        DataModelIds::StockListParticipateEnum e);
    static CVString GetDebugDisplayStringForValidateCapabilities(
        DataModelIds::CapabilitiesValidationPolicyEnum e);
    static CVString GetDebugDisplayStringForDefaultName(DataModelIds::XxxDefaultFlagEnum e);

    /// The entry of this feature in the calling thread's dictionary, found on
    /// first use and kept.
    const FeatureDictionaryEntry& GetFeatureDictionaryEntry() const;
    /// The calling thread's feature dictionary, made on first use.
    static FeatureDictionary& GetFeatureDictionaryInstance();

    /// The next run-time feature number of the process. Every run-time
    /// feature, public or private, is numbered from one counter that starts
    /// above the compiled-in numbers, so run-time numbers never collide with
    /// compiled-in ones or with each other.
    static std::atomic<std::int32_t> m_sfeNextAvailablePrivateFeatureEnum;

    /// Stops this object from caching its entry (for identifiers that all
    /// threads share).
    void DisableEntryCache() const { m_fNoCache = true; }

private:
    static DataModelIds::tagFeatureEnum GenerateUniqueFeatureEnum(bool fPrivate);
    /// Adds `oNew` to this feature's same-values list (a replaced entry in the
    /// thread's dictionary) unless it is there already.
    void ShareValuesWithANewFeature(const FeatureId& oNew) const;

    mutable bool m_fNoCache = false;
    mutable const FeatureDictionaryEntry* m_poEntry = nullptr;  ///< not owned
    DataModelIds::tagFeatureEnum m_eFeature;
};
