// OptionFeatureInfo: the state of a single-choice option feature: its
// comparison, and the choice and writing of a replacement value.
#pragma once

#include "constraintengine/optionbasefeatureinfo.h"
#include "datamodel/attributes/optionvalue.h"

/// Used on the data model's thread; reports no errors of its own.
class QDENGINE_API OptionFeatureInfo final : public OptionBaseFeatureInfo
{
public:
    /// Candidate classes.
    enum : std::int32_t
    {
        // The candidate does not meet the set test, so the search passes over it. With
        // `fWantInSet` false and the set {stacker-2}, stacker-2 fails even as the preferred
        // alternate.
        CAND_FAILS = 0,
        // The class FindReplacementValue needs to return true; the two restricted classes below
        // only leave a candidate behind in their own out parameters.
        CAND_FREE = 1,
        // The candidate meets the set test but a restriction in force disables it. While
        // `output-bin != stacker` holds, stacker tested against {stacker} gets this code.
        CAND_RESTRICTED = 2,
        // Kept apart from CAND_RESTRICTED because the search hands the two kinds back separately,
        // in `poDefaultRestricted` and `poRestricted`.
        CAND_DEFAULT_RESTRICTED = 3,
    };

    OptionFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~OptionFeatureInfo() override = default;

    std::int32_t EvaluateComparison(DataModelIds::tagComparisonEnum eComparison,
                                    const SharedPtr<AttributeValue>& poValue,
                                    const ConditionOptions& oOptions) override;
    bool AttemptToRectify(DataModelIds::ConditionStateEnum eState,
                          DataModelIds::tagComparisonEnum eComparison,
                          const SharedPtr<AttributeValue>& poValue,
                          const ConditionOptions& oOptions, const ConstraintMkII* poConstraint,
                          bool fRecordOnly, bool fForce, bool fNoteChange,
                          FeaturePriority& oBlockingPriority) override;
    void ApplyCapabilityConstraint(DataModelIds::tagComparisonEnum eComparison,
                                   const SharedPtr<AttributeValue>& poValue,
                                   const ConditionOptions& oOptions,
                                   const ConstraintMkII* poConstraint) override;
    // Needed after the setting is changed in the model directly and not through this object, since
    // the cached value may then be out of date.
    void InvalidateCachedValue() override;
    bool IsDefaultRestrictionInForce(const ConstraintMkII* poConstraint) override;
    bool IsComparisonSatisfiableForValSet(DataModelIds::tagComparisonEnum eComparison,
                                          const SharedPtr<ValSet>& poValues);

    ValueId GetCurrentValueId();
    // Takes a ValSet where AttemptToRectify takes one AttributeValue; the other arguments agree in
    // type and order, so keep the two lists in step.
    bool AttemptToRectifyToValSet(DataModelIds::ConditionStateEnum eState,
                                  DataModelIds::tagComparisonEnum eComparison,
                                  const SharedPtr<ValSet>& poValues,
                                  const ConditionOptions& oOptions,
                                  const ConstraintMkII* poConstraint, bool fRecordOnly, bool fForce,
                                  bool fNoteChange, FeaturePriority& oBlockingPriority);
    // `fWantInSet` gives the direction of the test: true asks for a member of `oValues`, false for
    // a value outside it. The set test comes out as CAND_FAILS or not; the other codes tell what
    // restrictions say about a candidate that passed.
    std::int32_t ClassifyCandidate(const ValueId& oCandidate, const ValSet& oValues,
                                   bool fWantInSet,
                                   ConditionOptions::TreatmentOfUnspecifiedInSpecialPagesEnum e);
    /// Tries the candidates in their fixed order; true when a free one was
    /// found (then in `poResult`).
    bool FindReplacementValue(const ValSet& oValues, const ConditionOptions& oOptions,
                              bool fWantInSet, SharedPtr<OptionValue>& poResult,
                              SharedPtr<OptionValue>& poRestricted,
                              SharedPtr<OptionValue>& poDefaultRestricted,
                              FeaturePriority& oRestrictedPriority);
    FeaturePriority GetDisablingPriority(const ValueId& oValue);
    FeaturePriority GetDefaultRestrictionPriority(const ValueId& oValue);
    void RestrictCapabilitiesToValue(DataModelIds::tagComparisonEnum eComparison,
                                     const SharedPtr<AttributeValue>& poValue);
    void RestrictCapabilitiesToValSet(DataModelIds::tagComparisonEnum eComparison,
                                      const SharedPtr<ValSet>& poValues);

private:
    /// Writes the value through the host and drops the cached value.
    void Apply(const OptionValue& oValue, const ConstraintMkII* poConstraint, bool fNoteChange);

    // A null pointer can be told apart from a cached VAL_UNSPECIFIED, which is a value in its own
    // right.
    SharedPtr<ValueId> m_poCurrentValueId;
};
