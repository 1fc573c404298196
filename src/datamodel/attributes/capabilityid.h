// CapabilityId: the identifier of one capability of a feature, named by the
// pair (feature, capability type).
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/settingid.h"
#include "datamodel/pools/coredllmemory.h"

#include <memory>
#include <vector>

class CapabilityDictionary;
class CapabilityDictionaryEntry;
class FeatureId;

/// A feature number, a capability type and a lazily found pointer to the
/// capability's entry in the calling thread's capability dictionary. Feature 1
/// and type 24001 are the wildcards. The property getters raise
/// `ExceptionUnknownKeyRequest` for a pair without an entry. Objects belong to
/// one thread and come from its "CapabilityId" pool.
class QDENGINE_API CapabilityId final : public SettingId
{
    QD_CORE_DLL_POOLED_CLASS(CapabilityId, CapabilityId)

public:
    /// The full wildcard (feature 1, type 24001).
    CapabilityId() noexcept : CapabilityId(DataModelIds::FEAT_ANY, DataModelIds::CAPTYPE_ANY) {}
    /// No look-up.
    CapabilityId(DataModelIds::tagFeatureEnum eFeature,
                 DataModelIds::CapabilityTypeEnum eType) noexcept
        : SettingId(ATTRIBUTE_ID_CAPABILITY), m_eFeature(eFeature), m_eType(eType)
    {
    }
    /// The capability named `sKeyword`; `ExceptionUnknownKeyRequest` when none is.
    explicit CapabilityId(const CVString& sKeyword);
    /// The feature named `sFeatureKeyword` with the type named `sTypeString`
    /// ("range", "values", ...; any other text gives "features").
    CapabilityId(const CVString& sFeatureKeyword, const CVString& sTypeString);
    /// The copy caches its entry again even when the original does not.
    CapabilityId(const CapabilityId& oOther) noexcept
        : SettingId(oOther),
          m_poEntry(oOther.m_poEntry),
          m_eFeature(oOther.m_eFeature),
          m_eType(oOther.m_eType)
    {
    }
    CapabilityId& operator=(const CapabilityId& oOther) noexcept;
    ~CapabilityId() override = default;

    bool IsDynamicallyGeneratedAttributeId() const override
    {
        return m_eFeature >= DataModelIds::FEAT_FIRST_DYNAMIC;
    }
    bool IsWildcard() const override
    {
        return m_eFeature == DataModelIds::FEAT_ANY && m_eType == DataModelIds::CAPTYPE_ANY;
    }
    bool ContainsWildcard() const override
    {
        return m_eFeature == DataModelIds::FEAT_ANY || m_eType == DataModelIds::CAPTYPE_ANY;
    }
    /// The type shifted left by 16 bits plus the feature number.
    std::uint32_t GetValueForChecksum() const override
    {
        return (static_cast<std::uint32_t>(m_eType) << 16) + static_cast<std::uint32_t>(m_eFeature);
    }
    CVString GetAsCpssString() const override { return GetUniqueName(); }
    std::unique_ptr<AttributeId> Clone() const override;
    bool IsEqual(const AttributeId& oOther) const override;
    bool IsEqualWithWildcards(const AttributeId& oOther) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const AttributeId& oOther) const override;
    bool LessThan(const AttributeId& oOther) const override;
    /// "Cap=<feature part> & <type name> (<type> / 0x<type>)".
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

    bool operator==(const CapabilityId& oOther) const
    {
        return m_eFeature == oOther.m_eFeature && m_eType == oOther.m_eType;
    }
    bool operator<(const CapabilityId& oOther) const
    {
        return m_eFeature != oOther.m_eFeature ? m_eFeature < oOther.m_eFeature
                                               : m_eType < oOther.m_eType;
    }

    FeatureId GetFeatureId() const;
    DataModelIds::CapabilityTypeEnum GetCapabilityTypeEnum() const { return m_eType; }
    /// The word of capability names and documents ("range", "values", ...).
    CVString GetCapabilityTypeString() const { return GetCapabilityTypeString(m_eType); }
    CVString GetCapTypeDebugDisplayString() const { return GetCapTypeDebugDisplayString(m_eType); }
    /// "CAPTYPE_ANY" .. "CAPTYPE_UNSPECIFIED_STATE"; "UNKNOWN!" for others.
    static CVString GetCapTypeDebugDisplayString(DataModelIds::CapabilityTypeEnum eType);
    /// "any" .. "list-of-ranges"; "UNKNOWN!" for the state types and others.
    static CVString GetCapabilityTypeString(DataModelIds::CapabilityTypeEnum eType);

    /// The capability types of the feature in the thread's dictionary; empty
    /// when it has none.
    static std::vector<DataModelIds::CapabilityTypeEnum> GetCapabilityTypes(
        DataModelIds::tagFeatureEnum eFeature);
    /// The calling thread's constant identifier of the pair, valid for the
    /// life of the thread.
    static const CapabilityId& GetConstantCapabilityId(DataModelIds::tagFeatureEnum eFeature,
                                                       DataModelIds::CapabilityTypeEnum eType);
    static bool DoesCapabilityIdExist(const FeatureId& oFeature,
                                      DataModelIds::CapabilityTypeEnum eType);
    static bool DoesCapabilityIdExist(const CVString& sKeyword);
    /// Makes the capability entries of a feature made at run time from its syntax.
    static void EnsureCapabilityIdsExistForFeature(const FeatureId& oFeature);

    /// The calling thread's capability dictionary, made on first use.
    static CapabilityDictionary& GetCapabilityDictionaryInstance();
    const CapabilityDictionaryEntry& GetCapabilityDictionaryEntry() const;

    /// Stops this object from caching its entry (for identifiers that all
    /// threads share).
    void DisableEntryCache() const { m_fNoCache = true; }

    /// "any", "range", "is-supported", "list-of-ranges", "dimension-range",
    /// "features", "values", "characters", "required", "user-definable" give
    /// their types (exact comparison); any other text gives 24004.
    static DataModelIds::CapabilityTypeEnum GetCapabilityTypeFromString(const CVString& sText);

private:
    mutable bool m_fNoCache = false;
    mutable const CapabilityDictionaryEntry* m_poEntry = nullptr;  ///< not owned
    DataModelIds::tagFeatureEnum m_eFeature;
    DataModelIds::CapabilityTypeEnum m_eType;
};
