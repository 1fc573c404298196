// ContextFeatureInfo: whether a collection is specified and how many items a
// list of collections holds.
#include "constraintengine/contextfeatureinfo.h"

#include "constraintengine/iconstraintenginemkiihost.h"

using namespace DataModelIds;

ContextFeatureInfo::ContextFeatureInfo(const FeatureIdWithContext& oPath,
                                       ConstraintEngineMkII* poEngine)
    : FeatureInfo(FIK_CONTEXT, oPath, poEngine)
{
}

bool ContextFeatureInfo::IsValueSupported(const SharedPtr<AttributeValue>&)
{
    return IsFeatureSupported();
}

std::int32_t ContextFeatureInfo::EvaluateComparison(tagComparisonEnum eComparison,
                                                    const SharedPtr<AttributeValue>& poValue,
                                                    const ConditionOptions& oOptions)
{
    const std::int32_t i = EvaluateUnspecifiedComparison(eComparison, poValue, oOptions);
    return i == CMP_NOT_DECIDED ? CMP_TRUE : i;
}

bool ContextFeatureInfo::AttemptToRectify(ConditionStateEnum, tagComparisonEnum,
                                          const SharedPtr<AttributeValue>&, const ConditionOptions&,
                                          const ConstraintMkII*, bool, bool, bool, FeaturePriority&)
{
    return true;
}

void ContextFeatureInfo::ApplyCapabilityConstraint(tagComparisonEnum,
                                                   const SharedPtr<AttributeValue>&,
                                                   const ConditionOptions&, const ConstraintMkII*)
{
}

bool ContextFeatureInfo::CanComparisonBeSatisfied(tagComparisonEnum,
                                                  const SharedPtr<AttributeValue>&)
{
    return true;
}

void ContextFeatureInfo::InvalidateCachedValue()
{
    if (m_fItemsKnown)
        m_uiPreviousItems = m_uiItems;
    m_fItemsKnown = false;
    FeatureInfo::InvalidateCachedValue();
}

std::uint32_t ContextFeatureInfo::GetNumberOfListItems()
{
    if (!m_fItemsKnown)
    {
        m_uiItems = GetHost().GetNumberOfListItems(GetFeatureIdWithContext());
        m_fItemsKnown = true;
    }
    return m_uiItems;
}
