// ContextFeatureInfo: the state of a collection or a list of collections, a
// context in which other features stand.
#pragma once

#include "constraintengine/featureinfo.h"

/// Answers whether the collection is specified and how many list items it
/// holds. Used on the data model's thread.
class QDENGINE_API ContextFeatureInfo final : public FeatureInfo
{
public:
    ContextFeatureInfo(const FeatureIdWithContext& oPath, ConstraintEngineMkII* poEngine);
    ~ContextFeatureInfo() override = default;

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
    void ApplyCapabilityConstraint(DataModelIds::tagComparisonEnum eComparison,
                                   const SharedPtr<AttributeValue>& poValue,
                                   const ConditionOptions& oOptions,
                                   const ConstraintMkII* poConstraint) override;
    bool CanComparisonBeSatisfied(DataModelIds::tagComparisonEnum eComparison,
                                  const SharedPtr<AttributeValue>& poValue) override;
    void InvalidateCachedValue() override;

    /// The items of the list in the current settings (cached).
    std::uint32_t GetNumberOfListItems();
    /// The count remembered from before the last change.
    std::uint32_t GetPreviousNumberOfListItems() const { return m_uiPreviousItems; }
    /// The count last read from the settings (the one before the change
    /// that is being processed), without asking them again.
    std::uint32_t GetRememberedNumberOfListItems() const
    {
        return m_fItemsKnown ? m_uiItems : m_uiPreviousItems;
    }

private:
    bool m_fItemsKnown = false;
    std::uint32_t m_uiItems = 0;
    std::uint32_t m_uiPreviousItems = 0;
};
