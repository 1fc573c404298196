// ValueId: the identifier of one value (an option keyword) of the data model,
// and the run-time creation and sharing of values.
#pragma once

#include "datamodel/attributes/attributeid.h"
#include "datamodel/attributes/attributevalueenum.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/pools/coredllmemory.h"

#include <atomic>
#include <memory>
#include <vector>

class FeatureId;
class FeatureIdList;
class ValueDictionary;
class ValueDictionaryEntry;

/// A value number. 5001 is the wildcard and the unset option; numbers from
/// 11166 up are values made at run time. Every property is read from the
/// calling thread's value dictionary on each call (no entry is cached), and
/// raises `ExceptionUnknownKeyRequest` for a number without an entry.
/// Objects belong to one thread and come from its "ValueId" pool.
class QDENGINE_API ValueId final : public AttributeId
{
    QD_CORE_DLL_POOLED_CLASS(ValueId, ValueId)

public:
    ValueId() noexcept : ValueId(DataModelIds::VAL_UNSPECIFIED) {}
    explicit ValueId(DataModelIds::tagValueEnum eValue) noexcept
        : AttributeId(ATTRIBUTE_ID_VALUE), m_eValue(eValue)
    {
    }
    /// The value of `sKeyword` under `oFeature`; `ExceptionUnknownKeyRequest`
    /// when the feature has no such value.
    ValueId(const FeatureId& oFeature, const CVString& sKeyword);
    ValueId(const ValueId& oOther) noexcept = default;
    ValueId& operator=(const ValueId& oOther) noexcept
    {
        m_eValue = oOther.m_eValue;
        return *this;
    }
    ~ValueId() override = default;

    bool IsDynamicallyGeneratedAttributeId() const override
    {
        return m_eValue >= DataModelIds::VAL_FIRST_DYNAMIC;
    }
    bool IsWildcard() const override { return m_eValue == DataModelIds::VAL_UNSPECIFIED; }
    bool ContainsWildcard() const override { return IsWildcard(); }
    std::uint32_t GetValueForChecksum() const override
    {
        return static_cast<std::uint32_t>(m_eValue);
    }
    /// Empty for 5001, else the keyword.
    CVString GetAsCpssString() const override;
    std::unique_ptr<AttributeId> Clone() const override;
    bool IsEqual(const AttributeId& oOther) const override;
    bool IsEqualWithWildcards(const AttributeId& oOther) const override;
    bool IsEqualWithWildcardsOnlyOnRight(const AttributeId& oOther) const override;
    bool LessThan(const AttributeId& oOther) const override;
    CVString GetDumpDisplayString(bool fVerbose) const override;

    bool operator<(const ValueId& oOther) const { return m_eValue < oOther.m_eValue; }
    bool operator==(const ValueId& oOther) const { return m_eValue == oOther.m_eValue; }
    bool operator!=(const ValueId& oOther) const { return m_eValue != oOther.m_eValue; }

    DataModelIds::tagValueEnum GetValueEnum() const { return m_eValue; }
    AttributeValueEnum GetSyntax() const;
    CVString GetValueName() const;
    CVString GetDisplayString() const;
    const FeatureIdList& GetAssociatedFeatures() const;
    bool IsAssociatedWithThisFeature(const FeatureId& oFeature) const;
    /// The value belongs to the wildcard feature and so to every feature.
    bool IsAssociatedWithAnyFeature() const;
    /// Replaces the thread's entry by one with `sDisplay` as display string.
    void ChangeAssociatedDisplayString(const CVString& sDisplay) const;

    static bool DoesValueIdExist(const FeatureId& oFeature, const CVString& sKeyword);
    static bool DoesValueIdExist(DataModelIds::tagValueEnum eValue);
    /// The value of the keyword under the feature; for an option or string
    /// feature an unknown keyword becomes a new run-time value.
    static ValueId GetValueIdForStringValue(const FeatureId& oFeature, const CVString& sKeyword);
    /// The same; an existing value also gets `sDisplay` as display string.
    static ValueId GetValueIdForStringValue(const FeatureId& oFeature, const CVString& sKeyword,
                                            const CVString& sDisplay);
    /// Makes a value of the feature (and of the features sharing its values) in
    /// the calling thread's dictionary; `eValue` 5001 asks for a new number.
    /// `ExceptionDuplicateDictionaryIndexEntry` when the keyword or the number exists.
    static ValueId CreateNewValue(const FeatureId& oFeature, const CVString& sKeyword,
                                  DataModelIds::tagValueEnum eValue);
    static ValueId CreateNewValue(const FeatureId& oFeature, const CVString& sKeyword,
                                  const CVString& sDisplay, DataModelIds::tagValueEnum eValue);
    /// Gives each feature the other's values.
    static void ShareValuesBetweenTheseFeatures(const FeatureId& oFirst, const FeatureId& oSecond);

    static CVString GetCpssDisplayStringForValueList(const std::vector<ValueId>& voValues);
    static CVString GetVectorOfValuesDumpDisplayString(const std::vector<ValueId>& voValues);
    /// An empty string for every number.
    static CVString GetValueEnumDumpString(DataModelIds::tagValueEnum eValue, bool fVerbose);

    /// The calling thread's value dictionary, made on first use.
    static ValueDictionary& GetValueDictionaryInstance();
    const ValueDictionaryEntry& GetValueDictionaryEntry() const;

    /// The next run-time value number of the process (from 11166).
    static std::atomic<std::int32_t> m_sveNextAvailableValueEnum;

private:
    static DataModelIds::tagValueEnum GenerateUniqueValueEnum();
    static ValueId CreateNewValueHelper(const FeatureId& oFeature, const CVString& sKeyword,
                                        const CVString* psDisplay,
                                        DataModelIds::tagValueEnum eValue);
    static ValueId GetValueIdForStringValueHelper(const FeatureId& oFeature,
                                                  const CVString& sKeyword,
                                                  const CVString* psDisplay);
    static void AssociateFeatureWithValues(const FeatureId& oFeature,
                                           const std::vector<DataModelIds::tagValueEnum>& veValues);

    DataModelIds::tagValueEnum m_eValue;
};
