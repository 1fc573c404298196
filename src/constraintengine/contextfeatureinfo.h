// ContextFeatureInfo: the state of a collection or a list of collections, a
// context in which other features stand. Constraints can only ask that it be
// specified or unspecified.
#pragma once

#include "constraintengine/featureinfo.h"

/// Evaluates "= unspecified" and "!= unspecified", makes the collection
/// specified or unspecified when a constraint demands it and rolls that back
/// when the constraint lets go; records which constraints forbid the
/// specified state. Used on the data model's thread.
class QDENGINE_API ContextFeatureInfo final : public FeatureInfo
{
public:
    ContextFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~ContextFeatureInfo() override = default;

    /// Only the unspecified option, and only when the feature is optional.
    bool IsValueSupported(const SharedPtr<AttributeValue>& poValue) override;
    std::int32_t EvaluateComparison(DataModelIds::tagComparisonEnum eComparison,
                                    const SharedPtr<AttributeValue>& poValue,
                                    const ConditionOptions& oOptions) override;
    bool AttemptToRectify(DataModelIds::ConditionStateEnum eState,
                          DataModelIds::tagComparisonEnum eComparison,
                          const SharedPtr<AttributeValue>& poValue,
                          const ConditionOptions& oOptions, const ConstraintMkII* poConstraint,
                          bool fRecordOnly, bool fForce, bool fNoteChange,
                          FeaturePriority& oBlockingPriority) override;
    void ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint, bool fFlag) override;
    void ApplyCapabilityConstraint(DataModelIds::tagComparisonEnum eComparison,
                                   const SharedPtr<AttributeValue>& poValue,
                                   const ConditionOptions& oOptions,
                                   const ConstraintMkII* poConstraint) override;
    bool CanComparisonBeSatisfied(DataModelIds::tagComparisonEnum eComparison,
                                  const SharedPtr<AttributeValue>& poValue,
                                  const ConditionOptions& oOptions) override;
    void InvalidateCachedValue() override;

    /// The items of the list in the current settings (cached; 0 for a single
    /// collection).
    std::uint32_t GetNumberOfListItems();
    /// The count last read from the settings, without asking them again.
    std::uint32_t GetRememberedNumberOfListItems() const
    {
        return m_fItemsKnown ? m_uiItems : m_uiPreviousItems;
    }
    void RecordRestriction(DataModelIds::ConditionStateEnum eState,
                           DataModelIds::tagComparisonEnum eComparison,
                           const ConstraintMkII* poConstraint, ConstraintSet& oSpecifiedBy);

private:
    bool m_fItemsKnown = false;
    std::uint32_t m_uiItems = 0;
    std::uint32_t m_uiPreviousItems = 0;
    ConstraintSet m_oSpecifiedByRestriction;
    ConstraintSet m_oSpecifiedByDefaultRestriction;
    ConstraintSet m_oSpecifiedPreferring;
};
