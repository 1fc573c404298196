// ValueBaseFeatureInfo and SimpleValueBaseFeatureInfo: what the states of the
// typed value features (numbers, lengths, texts, flags, bytes and times)
// share: the values that restrictions, default restrictions and preferences
// ask of the feature, and the choice and writing of a replacement value.
#pragma once

#include "constraintengine/featureinfo.h"
#include "datamodel/attributes/attributevalueenum.h"

#include <cstdint>
#include <map>
#include <vector>

/// Abstract; the concrete kinds supply the comparisons, the candidate test
/// and the search for a value. Used on the data model's thread; reports no
/// errors of its own, exceptions of the data model pass through.
class QDENGINE_API ValueBaseFeatureInfo : public FeatureInfo
{
public:
    /// Answers of the typed search.
    enum : std::int32_t
    {
        SEARCH_NONE = 0,
        SEARCH_FOUND = 1,
        SEARCH_MEETS_CONDITION_ONLY = 2,
        SEARCH_DEFAULT_RESTRICTED = 3,
    };

    /// What a condition asks of the feature: its comparison and its value,
    /// shared with the condition.
    struct ConstrainedValue
    {
        DataModelIds::tagComparisonEnum eComparison;
        SharedPtr<AttributeValue> poValue;
    };
    using ConstrainedValueMap =
        std::map<const ConstraintMkII*, ConstrainedValue, ConstraintNumberLess>;

    /// The best blocked candidates seen during one rectification.
    struct Alternatives
    {
        SharedPtr<AttributeValue> poRestricted;
        FeaturePriority oRestrictedPriority;
        SharedPtr<AttributeValue> poDefaultRestricted;
        FeaturePriority oDefaultRestrictedPriority;
    };

    ValueBaseFeatureInfo(FeatureInfoKindEnum eKind, const FeatureIdWithContext& oPath,
                         ConstraintEngineMkII* poEngine);
    ~ValueBaseFeatureInfo() override;

    void ResetCapabilityCaches() override;
    bool AttemptToRectify(DataModelIds::ConditionStateEnum eState,
                          DataModelIds::tagComparisonEnum eComparison,
                          const SharedPtr<AttributeValue>& poValue,
                          const ConditionOptions& oOptions, const ConstraintMkII* poConstraint,
                          bool fRecordOnly, bool fForce, bool fNoteChange,
                          FeaturePriority& oBlockingPriority) override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                          bool fOnlyIfTriggerReleased) override;

    /// Whether the candidate meets the condition and what disables it
    /// (CAND_...).
    virtual std::int32_t CheckCandidate(const SharedPtr<AttributeValue>& poCandidate,
                                        const SharedPtr<AttributeValue>& poValue,
                                        DataModelIds::tagComparisonEnum eComparison,
                                        std::int32_t iTreatment) = 0;
    /// The lowest trigger priority of the entries of `oMap` that disable the
    /// value; empty when none does.
    virtual FeaturePriority GetBlockingPriority(const SharedPtr<AttributeValue>& poValue,
                                                const ConstrainedValueMap& oMap) = 0;
    FeaturePriority GetRestrictionPriority(const SharedPtr<AttributeValue>& poValue);
    FeaturePriority GetDefaultRestrictionPriority(const SharedPtr<AttributeValue>& poValue);
    /// Makes the value fit to be written (a range becomes its lower bound).
    virtual void NormalizeValue(SharedPtr<AttributeValue>& poValue);
    /// The typed search for a value meeting the condition and every
    /// restriction in force (SEARCH_...).
    virtual std::int32_t TryFallbackValues(const SharedPtr<AttributeValue>& poValue,
                                           DataModelIds::tagComparisonEnum eComparison,
                                           const ConditionOptions& oOptions,
                                           SharedPtr<AttributeValue>& poFound,
                                           bool fWithDefaultRestrictions) = 0;
    virtual bool IsCurrentValueOtherwisePreferred(const ConstraintMkII* poConstraint) = 0;
    virtual bool IsBlockedByDefaultRestriction(const SharedPtr<AttributeValue>& poValue) = 0;
    virtual AttributeValueEnum GetValueKind() const = 0;
    /// Offers what the typed search found, when it found no free value, as an
    /// alternative.
    virtual void RecordFallbackCandidate(std::int32_t iCode,
                                         const SharedPtr<AttributeValue>& poValue,
                                         DataModelIds::tagComparisonEnum eComparison,
                                         const ConditionOptions& oOptions,
                                         const SharedPtr<AttributeValue>& poFound,
                                         Alternatives& oAlternatives) = 0;
    virtual void RecordUnspecifiedPreviousValue() = 0;
    /// The result of a rectification shares ownership of its candidate, so
    /// candidates made on the spot live as long as the result.
    SharedPtr<AttributeValue> AdoptCandidate(const SharedPtr<AttributeValue>& poCandidate) const
    {
        return poCandidate;
    }

    /// True when the candidate was free (then in `poResult`); otherwise a
    /// blocked candidate may replace the kept alternative of its class.
    bool TryCandidate(const SharedPtr<AttributeValue>& poCandidate,
                      const SharedPtr<AttributeValue>& poValue,
                      DataModelIds::tagComparisonEnum eComparison, std::int32_t iTreatment,
                      SharedPtr<AttributeValue>& poResult, Alternatives& oAlternatives);
    /// Offers a blocked candidate of class `iClass` as an alternative; a tie
    /// keeps the earlier one.
    void OfferAlternative(std::int32_t iClass, const SharedPtr<AttributeValue>& poCandidate,
                          Alternatives& oAlternatives);
    void RecordRestriction(DataModelIds::ConditionStateEnum eState,
                           DataModelIds::tagComparisonEnum eComparison,
                           const SharedPtr<AttributeValue>& poValue,
                           const ConditionOptions& oOptions, const ConstraintMkII* poConstraint,
                           ConstrainedValueMap& oMap);

    const ConstrainedValueMap& GetRestrictedValues() const { return m_mapRestrictedValues; }
    const ConstrainedValueMap& GetDefaultRestrictedValues() const
    {
        return m_mapDefaultRestrictedValues;
    }
    const ConstrainedValueMap& GetPreferredValues() const { return m_mapPreferredValues; }

    /// An empty value, a value marked unspecified, or the unspecified option.
    static bool IsUnspecifiedValue(const AttributeValue* poValue);
    /// An empty value or an option value (conditions name the unspecified
    /// state of a value feature by the option 5001).
    static bool IsEmptyOrOption(const AttributeValue* poValue);
    /// The unspecified option value (5001).
    static SharedPtr<AttributeValue> MakeUnspecifiedOption();
    /// 0 becomes 1, anything else 0.
    static std::int32_t InvertTreatment(std::int32_t iTreatment);

protected:
    /// The capability steps on the unspecified option: withdraw the feature
    /// or make it required.
    void ApplyUnspecifiedCapability(DataModelIds::tagComparisonEnum eComparison);
    /// The start that every value kind's capability constraint shares: false
    /// when the constraint keeps capabilities or names no value, or names an
    /// option (the unspecified option takes the capability steps here); true
    /// when the kind's own step follows for the value.
    bool StartCapabilityConstraint(DataModelIds::tagComparisonEnum eComparison,
                                   const SharedPtr<AttributeValue>& poValue,
                                   const ConstraintMkII* poConstraint);
    /// The fallback rule of the ranged kinds (numbers and lengths): a search
    /// that met only the condition is repeated without default restrictions.
    void RecordRangeFallbackCandidate(std::int32_t iCode, const SharedPtr<AttributeValue>& poValue,
                                      DataModelIds::tagComparisonEnum eComparison,
                                      const ConditionOptions& oOptions,
                                      Alternatives& oAlternatives);
    /// The mapping of a restriction level to a candidate class.
    static std::int32_t ClassFromLevel(std::int32_t iLevel);
    /// The class of an unspecified candidate that meets the condition.
    std::int32_t ClassifyUnspecifiedCandidate();
    /// The job-level current value replaces an unspecified candidate when the
    /// treatment of unspecified is 0.
    SharedPtr<AttributeValue> SubstituteJobLevelCandidate(
        const SharedPtr<AttributeValue>& poCandidate, std::int32_t iTreatment);
    /// Whether the job-level value stands in for this feature's own.
    bool UsesJobLevelValue(const ConditionOptions& oOptions);
    /// The answer for a comparison that held or failed.
    std::int32_t ComparisonAnswer(bool fHolds, bool fJobLevel, bool fFixed) const;

    ConstrainedValueMap m_mapRestrictedValues;
    ConstrainedValueMap m_mapDefaultRestrictedValues;
    ConstrainedValueMap m_mapPreferredValues;

private:
    /// Writes the result through the host and records the previous value.
    void Apply(SharedPtr<AttributeValue> poResult, const ConstraintMkII* poConstraint,
               bool fNoteChange);
    /// Writes the value (or makes the feature unspecified) without the
    /// previous-value bookkeeping.
    void WriteValue(const AttributeValue* poValue, const ConstraintMkII* poConstraint);
    void ReleaseAndRollBack(DataModelIds::tagComparisonEnum eComparison,
                            const SharedPtr<AttributeValue>& poValue,
                            const ConditionOptions& oOptions, const ConstraintMkII* poConstraint,
                            std::int32_t iTreatment, bool fNoteChange);
    void RecordPreference(DataModelIds::ConditionStateEnum eState,
                          DataModelIds::tagComparisonEnum eComparison,
                          const SharedPtr<AttributeValue>& poValue, std::int32_t iTreatment,
                          const ConstraintMkII* poConstraint);
};

/// The base of the kinds whose values have no order and no supported range
/// (texts, flags, bytes, times).
class QDENGINE_API SimpleValueBaseFeatureInfo : public ValueBaseFeatureInfo
{
public:
    SimpleValueBaseFeatureInfo(FeatureInfoKindEnum eKind, const FeatureIdWithContext& oPath,
                               ConstraintEngineMkII* poEngine);
    ~SimpleValueBaseFeatureInfo() override;

    bool IsValueSupported(const SharedPtr<AttributeValue>& poValue) override;
    void ApplyCapabilityConstraint(DataModelIds::tagComparisonEnum eComparison,
                                   const SharedPtr<AttributeValue>& poValue,
                                   const ConditionOptions& oOptions,
                                   const ConstraintMkII* poConstraint) override;
    bool CanComparisonBeSatisfied(DataModelIds::tagComparisonEnum eComparison,
                                  const SharedPtr<AttributeValue>& poValue,
                                  const ConditionOptions& oOptions) override;
    void RecordFallbackCandidate(std::int32_t iCode, const SharedPtr<AttributeValue>& poValue,
                                 DataModelIds::tagComparisonEnum eComparison,
                                 const ConditionOptions& oOptions,
                                 const SharedPtr<AttributeValue>& poFound,
                                 Alternatives& oAlternatives) override;

    // The kinds compare by equality only; these bodies serve all of them
    // through the three hooks below.
    std::int32_t EvaluateComparison(DataModelIds::tagComparisonEnum eComparison,
                                    const SharedPtr<AttributeValue>& poValue,
                                    const ConditionOptions& oOptions) override;
    std::int32_t CheckCandidate(const SharedPtr<AttributeValue>& poCandidate,
                                const SharedPtr<AttributeValue>& poValue,
                                DataModelIds::tagComparisonEnum eComparison,
                                std::int32_t iTreatment) override;
    FeaturePriority GetBlockingPriority(const SharedPtr<AttributeValue>& poValue,
                                        const ConstrainedValueMap& oMap) override;
    bool IsCurrentValueOtherwisePreferred(const ConstraintMkII* poConstraint) override;
    bool IsBlockedByDefaultRestriction(const SharedPtr<AttributeValue>& poValue) override;
    /// 0 free, 1 disabled by a restriction, 2 only by default restrictions.
    std::int32_t GetRestrictionLevel(const AttributeValue& oValue);

protected:
    /// Equality of two values of the kind.
    virtual bool AreEqualValues(const AttributeValue& oA, const AttributeValue& oB) = 0;
    /// Equality as a preference judges it (texts ignore case).
    virtual bool ArePreferenceEqual(const AttributeValue& oA, const AttributeValue& oB)
    {
        return AreEqualValues(oA, oB);
    }
    /// The current value as a value of the kind (its empty form when the
    /// feature has none); cached by the kind.
    virtual SharedPtr<AttributeValue> GetCurrentKindValue() = 0;
    /// A condition's value as a value of the kind (an empty value gives the
    /// empty form); empty when it cannot be one.
    virtual SharedPtr<AttributeValue> ReadConditionValue(const SharedPtr<AttributeValue>& poValue);
    /// The empty form of the kind, specified.
    virtual SharedPtr<AttributeValue> MakeEmptyKindValue() const = 0;
    /// Whether the entry rules out the value.
    bool IsDisabledByEntry(const AttributeValue& oValue, const ConstrainedValue& oEntry);
    bool IsDisabledByMap(const AttributeValue& oValue, const ConstrainedValueMap& oMap);
    /// The unspecified candidate then the given ones, through TryCandidate;
    /// the answer of the search.
    std::int32_t TryCandidates(const std::vector<SharedPtr<AttributeValue>>& vpoCandidates,
                               const SharedPtr<AttributeValue>& poValue,
                               DataModelIds::tagComparisonEnum eComparison,
                               const ConditionOptions& oOptions,
                               SharedPtr<AttributeValue>& poFound);
    /// The kind's values held by the default-restriction entries, in map order.
    std::vector<SharedPtr<AttributeValue>> GetDefaultRestrictionValues() const;
};
