// OptionBaseFeatureInfo: what every single-choice option feature's state
// shares: per value, the constraints that disable, default-restrict or
// prefer it, and the per-value states the user interface shows.
#pragma once

#include "constraintengine/featureinfo.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/valueid.h"

#include <map>

/// Abstract; `OptionFeatureInfo` completes it. Used on the data model's
/// thread.
class QDENGINE_API OptionBaseFeatureInfo : public FeatureInfo
{
public:
    using ValueStateMap = std::map<ValueId, ConstraintSet, ValSet::ValueEnumLess>;

    OptionBaseFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~OptionBaseFeatureInfo() override = default;

    bool IsValueSupported(const SharedPtr<AttributeValue>& poValue) override;
    void ResetCapabilityCaches() override;
    void ApplyDisableCondition(DataModelIds::ConditionStateEnum eState,
                               const ConstraintMkII* poConstraint, const ValSet& oValues,
                               DataModelIds::tagSetIncludeOrExcludeEnum eMode) override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint, bool fFlag) override;
    bool CanComparisonBeSatisfied(DataModelIds::tagComparisonEnum eComparison,
                                  const SharedPtr<AttributeValue>& poValue,
                                  const ConditionOptions& oOptions) override;
    bool AreValuesDisabled(const ValSet& oValues,
                           DataModelIds::tagSetIncludeOrExcludeEnum eMode) override;
    /// One entry per supported value (and 5001 when the feature is not
    /// required), built on first use.
    virtual ValueStateMap& GetValueStates();
    virtual bool IsDefaultRestrictionInForce(const ConstraintMkII* poConstraint) = 0;

    bool IsAnyValSetValueSupported(const ValSet& oValues);
    bool AreAllPossibleValuesInValSet(const ValSet& oValues);
    int IsValueFixed(const ValueId& oValue);
    void UpdateRestrictedValues(DataModelIds::ConditionStateEnum eState,
                                DataModelIds::tagComparisonEnum eComparison,
                                const SharedPtr<ValSet>& poValues,
                                const ConstraintMkII* poConstraint);
    void UpdatePreferredValues(DataModelIds::ConditionStateEnum eState,
                               DataModelIds::tagComparisonEnum eComparison,
                               const SharedPtr<ValSet>& poValues,
                               const ConstraintMkII* poConstraint);
    /// Appends one state per value asked about, always (with `fPlaceholder`
    /// false a state carries no marker text), and fills the combined texts
    /// when some constraint acts on the values.
    void GetValueInterpretedStates(const std::vector<ValueId>& voValues,
                                   std::vector<InterpretedState>& voStates, bool fPlaceholder,
                                   CVString& sInfoText, CVString& sCbrText);

    const ValueStateMap& GetPreferredValues() const { return m_oPreferred; }
    const ValueStateMap& GetDefaultRestrictedValues() const { return m_oDefaultRestricted; }

protected:
    /// Replaces the value map by one holding only `oValue` (immutable features).
    void ReplaceValueStatesBy(const ValueId& oValue);
    /// Adds or removes a mark of a value; answers whether something visible changed.
    bool MarkValue(const ValueId& oValue, const ConstraintMkII* poConstraint, bool fMark,
                   bool fDefaultRestriction);

private:
    SharedPtr<ValueStateMap> m_poValueStates;
    ValueStateMap m_oPreferred;
    ValueStateMap m_oDefaultRestricted;
};
