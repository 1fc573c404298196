// MultiOptionFeatureInfo: the state of a feature whose value is a set of
// option values: the set comparisons, the choice and writing of a
// replacement set, and the records of the restrictions and preferences in
// force.
#pragma once

#include "constraintengine/featureinfo.h"
#include "constraintengine/valset.h"

#include <map>

/// Used on the data model's thread; reports no errors of its own (a list
/// element holding a feature makes the set's construction throw).
class QDENGINE_API MultiOptionFeatureInfo final : public FeatureInfo
{
public:
    /// What a condition asks of the set: its comparison and its set, shared
    /// with the condition.
    struct ValSetRecord
    {
        DataModelIds::tagComparisonEnum eComparison;
        SharedPtr<ValSet> poValues;
    };
    using RecordMap = std::map<const ConstraintMkII*, ValSetRecord, ConstraintNumberLess>;
    /// The best blocked candidates seen during one rectification.
    struct Alternatives
    {
        SharedPtr<ValSet> poRestricted;
        FeaturePriority oRestrictedPriority;
        SharedPtr<ValSet> poDefaultRestricted;
        FeaturePriority oDefaultRestrictedPriority;
    };

    MultiOptionFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~MultiOptionFeatureInfo() override;

    bool IsValueSupported(const SharedPtr<AttributeValue>& poValue) override;
    void ResetCapabilityCaches() override;
    /// The single-value form: compares with the set of the value's enum.
    std::int32_t EvaluateComparison(DataModelIds::tagComparisonEnum eComparison,
                                    const SharedPtr<AttributeValue>& poValue,
                                    const ConditionOptions& oOptions) override;
    std::int32_t EvaluateComparison(DataModelIds::tagComparisonEnum eComparison,
                                    const SharedPtr<ValSet>& poValues,
                                    const ConditionOptions& oOptions);
    /// The single-value form: only CONTAINS and DOES_NOT_CONTAIN rectify.
    bool AttemptToRectify(DataModelIds::ConditionStateEnum eState,
                          DataModelIds::tagComparisonEnum eComparison,
                          const SharedPtr<AttributeValue>& poValue,
                          const ConditionOptions& oOptions, const ConstraintMkII* poConstraint,
                          bool fKeepValue, bool fMustRectify, bool fTransient,
                          FeaturePriority& oBlockingPriority) override;
    bool AttemptToRectify(DataModelIds::ConditionStateEnum eState,
                          DataModelIds::tagComparisonEnum eComparison,
                          const SharedPtr<ValSet>& poValues, const ConditionOptions& oOptions,
                          const ConstraintMkII* poConstraint, bool fKeepValue, bool fMustRectify,
                          bool fTransient, FeaturePriority& oBlockingPriority);
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint, bool fFlag) override;
    /// Capability constraints of single-value conditions do nothing here.
    void ApplyCapabilityConstraint(DataModelIds::tagComparisonEnum eComparison,
                                   const SharedPtr<AttributeValue>& poValue,
                                   const ConditionOptions& oOptions,
                                   const ConstraintMkII* poConstraint) override;
    bool CanComparisonBeSatisfied(DataModelIds::tagComparisonEnum eComparison,
                                  const SharedPtr<AttributeValue>& poValue,
                                  const ConditionOptions& oOptions) override;
    void InvalidateCachedValue() override;

    void ApplyCapabilityRemoval(DataModelIds::tagComparisonEnum eComparison,
                                const SharedPtr<ValSet>& poValues, const ConditionOptions& oOptions,
                                const ConstraintMkII* poConstraint);
    bool AreAllValSetValuesSupported(const ValSet& oValues);
    const ValSet& GetCurrentValSet();
    const ValSet& GetSupportedValSet();

    static bool IsUnspecifiedSet(const ValSet& oValues);
    static bool SatisfiesComparison(const ValSet& oValues,
                                    DataModelIds::tagComparisonEnum eComparison,
                                    const ValSet& oRecord);
    static bool ViolatesRecords(const ValSet& oValues, const RecordMap& oMap);
    /// 0 free, 1 violates a restriction, 2 only default restrictions.
    std::int32_t GetBlockingKind(const ValSet& oValues) const;
    static FeaturePriority GetBlockingPriority(const ValSet& oValues, const RecordMap& oMap);
    std::int32_t CheckCandidate(const ValSet& oCandidate, const ValSet& oValues,
                                DataModelIds::tagComparisonEnum eComparison,
                                std::int32_t iTreatment);
    /// True when the candidate was free (then in `poResult`).
    bool TryCandidate(const ValSet& oCandidate, const ValSet& oValues,
                      DataModelIds::tagComparisonEnum eComparison, std::int32_t iTreatment,
                      SharedPtr<ValSet>& poResult, Alternatives& oAlternatives);
    bool IsCurrentValueOtherwisePreferred(const ConstraintMkII* poConstraint,
                                          const ValSet& oValues);
    /// 1 with the first free set of the default restrictions in `poFound`;
    /// else 3, 2 or 0 by the alternatives kept.
    std::int32_t TryRecordedDefaultRestrictionValues(const ValSet& oValues,
                                                     DataModelIds::tagComparisonEnum eComparison,
                                                     const ConditionOptions& oOptions,
                                                     SharedPtr<ValSet>& poFound);
    void RecordRestriction(DataModelIds::ConditionStateEnum eState,
                           DataModelIds::tagComparisonEnum eComparison,
                           const SharedPtr<ValSet>& poValues, const ConditionOptions& oOptions,
                           const ConstraintMkII* poConstraint, RecordMap& oMap);

    const RecordMap& GetRestrictionRecords() const { return m_oRestrictionRecords; }
    const RecordMap& GetDefaultRestrictionRecords() const { return m_oDefaultRestrictionRecords; }
    const RecordMap& GetPreferenceRecords() const { return m_oPreferenceRecords; }

private:
    /// The set a value stands for: an option its enum, a list its options;
    /// empty for no value.
    static SharedPtr<ValSet> ValSetOf(const AttributeValue* poValue);
    void RecordPreference(DataModelIds::ConditionStateEnum eState,
                          DataModelIds::tagComparisonEnum eComparison,
                          const SharedPtr<ValSet>& poValues, std::int32_t iTreatment,
                          const ConstraintMkII* poConstraint);
    /// Writes the set (or makes the feature unspecified).
    void WriteValSet(const ValSet& oValues);
    void Apply(const ValSet& oValues, const ConstraintMkII* poConstraint, bool fTransient);
    void Release(DataModelIds::tagComparisonEnum eComparison, const SharedPtr<ValSet>& poValues,
                 const ConditionOptions& oOptions, const ConstraintMkII* poConstraint,
                 bool fTransient);

    SharedPtr<ValSet> m_poCurrentValSet;
    SharedPtr<ValSet> m_poSupportedValSet;
    RecordMap m_oRestrictionRecords;
    RecordMap m_oDefaultRestrictionRecords;
    RecordMap m_oPreferenceRecords;
};
