// ConditionOptions: the per-condition choices for the awkward cases of a
// simple condition, and its preferred alternate value.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/datamodelids.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <memory>

class CVString;
class Dimension;
class ValSet;
class ValueId;

/// Built from one choice at a time and joined with `operator|` (the left
/// operand's choice wins where both made one). Every field is optional; the
/// `GetInterpreted...` getters answer the default for an unset one. A
/// condition holds its options through a `SharedPtr`, and clones of the
/// condition share them. Immutable but for `SetTreatmentOfUnspecifiedEnum`.
class QDENGINE_API ConditionOptions
{
public:
    /// Whether the condition also holds for an unspecified current value.
    enum TreatmentOfUnspecifiedEnum : std::int32_t
    {
        OR_VALUE_IS_UNSPECIFIED = 0,
        AND_VALUE_IS_NOT_UNSPECIFIED = 1,  ///< default
    };
    /// How a special page without a value of its own is tested.
    enum TreatmentOfUnspecifiedInSpecialPagesEnum : std::int32_t
    {
        USE_JOB_LEVEL_VALUE = 0,  ///< default
        USE_UNSPECIFIED = 1,
    };
    /// What an unsupported feature makes of the condition.
    enum TreatmentOfUnsupportedFeatureEnum : std::int32_t
    {
        CONDITION_INVALID_IF_FEATURE_UNSUPPORTED = 0,  ///< default
        CONDITION_TRUE_IF_FEATURE_UNSUPPORTED = 1,
        CONDITION_FALSE_IF_FEATURE_UNSUPPORTED = 2,
    };
    /// What a condition involving only unsupported values is.
    enum TreatmentIfOnlyInvolvesUnsupportedValuesEnum : std::int32_t
    {
        CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED = 0,  ///< default
        CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED = 1,
        CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED = 2,
    };
    /// Which side of a feature relation gives way.
    enum FeatureRelationBehaviorEnum : std::int32_t
    {
        FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE = 0,  ///< default
        FEATURE_RELATION_PREFER_SET_LEFT_FEATURE = 1,
        FEATURE_RELATION_ONLY_SET_LEFT_FEATURE = 2,
    };
    /// The mixed-size assertion of the media-size conditions.
    enum TreatmentOfMixedSizeValueEnum : std::int32_t
    {
        DISABLE_MIXED_SIZE_ASSERTION = 0,
        ENABLE_MIXED_SIZE_ASSERTION = 1,  ///< default
    };

    /// Every field unset.
    ConditionOptions() = default;
    // The preferred alternate value alone, specified.
    explicit ConditionOptions(DataModelIds::tagValueEnum eValue);  ///< an option value
    explicit ConditionOptions(const ValueId& oValue);              ///< an option value
    explicit ConditionOptions(const ValSet& oValues);  ///< a list, one option value per element
    explicit ConditionOptions(std::int32_t iValue);    ///< an integer value
    explicit ConditionOptions(const Dimension& oValue);
    explicit ConditionOptions(const CVString& sValue);
    explicit ConditionOptions(bool fValue);
    // One choice alone.
    ConditionOptions(TreatmentOfUnspecifiedEnum eTreatment);                    // NOLINT
    ConditionOptions(TreatmentOfUnspecifiedInSpecialPagesEnum eTreatment);      // NOLINT
    ConditionOptions(TreatmentOfUnsupportedFeatureEnum eTreatment);             // NOLINT
    ConditionOptions(TreatmentIfOnlyInvolvesUnsupportedValuesEnum eTreatment);  // NOLINT
    ConditionOptions(FeatureRelationBehaviorEnum eBehavior);                    // NOLINT
    ConditionOptions(TreatmentOfMixedSizeValueEnum eTreatment);                 // NOLINT
    /// Shares every field of the source.
    ConditionOptions(const ConditionOptions& oOther) = default;
    ConditionOptions& operator=(const ConditionOptions& oOther);
    virtual ~ConditionOptions() = default;

    /// The shared value, empty when none is set.
    virtual SharedPtr<AttributeValue> GetPreferredAlternateValue() const
    {
        return m_poPreferredAlternateValue;
    }
    /// A new object equal to this one, owned by the caller.
    virtual std::unique_ptr<ConditionOptions> Clone() const;

    // Each choice: the field (empty when unset), and its value or default.
    SharedPtr<TreatmentOfUnspecifiedEnum> GetTreatmentOfUnspecified() const
    {
        return m_poTreatmentOfUnspecified;
    }
    TreatmentOfUnspecifiedEnum GetInterpretedTreatmentOfUnspecified() const;
    SharedPtr<TreatmentOfUnspecifiedInSpecialPagesEnum> GetTreatmentOfUnspecifiedInSpecialPages()
        const
    {
        return m_poTreatmentOfUnspecifiedInSpecialPages;
    }
    TreatmentOfUnspecifiedInSpecialPagesEnum GetInterpretedTreatmentOfUnspecifiedInSpecialPages()
        const;
    SharedPtr<TreatmentOfUnsupportedFeatureEnum> GetTreatmentOfUnsupportedFeature() const
    {
        return m_poTreatmentOfUnsupportedFeature;
    }
    TreatmentOfUnsupportedFeatureEnum GetInterpretedTreatmentOfUnsupportedFeature() const;
    SharedPtr<TreatmentIfOnlyInvolvesUnsupportedValuesEnum>
    GetTreatmentIfOnlyInvolvesUnsupportedValues() const
    {
        return m_poTreatmentIfOnlyInvolvesUnsupportedValues;
    }
    TreatmentIfOnlyInvolvesUnsupportedValuesEnum
    GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues() const;
    SharedPtr<FeatureRelationBehaviorEnum> GetFeatureRelationBehavior() const
    {
        return m_poFeatureRelationBehavior;
    }
    FeatureRelationBehaviorEnum GetInterpretedFeatureRelationBehavior() const;
    SharedPtr<TreatmentOfMixedSizeValueEnum> GetTreatmentMixedSizeValueEnum() const
    {
        return m_poTreatmentOfMixedSizeValue;
    }
    TreatmentOfMixedSizeValueEnum GetInterpretedTreatmentOfMixedSizeValueEnum() const;

    /// Replaces the treatment of unspecified; seen by every condition sharing
    /// this object.
    void SetTreatmentOfUnspecifiedEnum(TreatmentOfUnspecifiedEnum eTreatment);

    /// Field by field: the left operand's choice, else the right one's.
    ConditionOptions operator|(const ConditionOptions& oOther) const;
    /// Each field unset in both or set in both with equal values.
    bool operator==(const ConditionOptions& oOther) const;
    bool operator!=(const ConditionOptions& oOther) const { return !(*this == oOther); }

    /// "Condition Options: " and the set choices, each followed by ", "; the
    /// empty string when none is set (the mixed-size choice is not shown).
    CVString GetDumpDisplayString(bool fVerbose) const;
    void Dump(bool /*fVerbose*/, std::uint64_t /*uiFlags*/) const {}

private:
    SharedPtr<AttributeValue> m_poPreferredAlternateValue;
    SharedPtr<TreatmentOfUnspecifiedEnum> m_poTreatmentOfUnspecified;
    SharedPtr<TreatmentOfUnspecifiedInSpecialPagesEnum> m_poTreatmentOfUnspecifiedInSpecialPages;
    SharedPtr<TreatmentOfUnsupportedFeatureEnum> m_poTreatmentOfUnsupportedFeature;
    SharedPtr<TreatmentIfOnlyInvolvesUnsupportedValuesEnum>
        m_poTreatmentIfOnlyInvolvesUnsupportedValues;
    SharedPtr<FeatureRelationBehaviorEnum> m_poFeatureRelationBehavior;
    SharedPtr<TreatmentOfMixedSizeValueEnum> m_poTreatmentOfMixedSizeValue;
};
