// What the media-size range and type condition handlers share: the
// supported media-size options a set is computed from, and the values that
// a negated comparison adds.
#pragma once

#include "constraintengine/conditionoptions.h"
#include "constraintengine/simplecondition.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"

#include <vector>

namespace mediasizeconditions
{

using DataModelIds::VAL_MIXED_SIZES;

/// The supported values of the media-size option feature, without
/// `Mixed_Sizes` and `unspecified`; none without capabilities.
inline std::vector<ValueId> SupportedSizes(const ICapabilitiesIntegrator* poCaps,
                                           const SettingIdWithContext& oFeature)
{
    std::vector<ValueId> vo;
    if (poCaps == nullptr)
        return vo;
    poCaps->GetOptions(oFeature, vo);
    std::erase_if(vo,
                  [](const ValueId& o)
                  {
                      return o.GetValueEnum() == VAL_MIXED_SIZES ||
                             o.GetValueEnum() == DataModelIds::VAL_UNSPECIFIED;
                  });
    return vo;
}

/// `unspecified` and `Mixed_Sizes` join the set of an equal comparison whose
/// options value is 0, or of an unequal one whose value is 1 (none: 1).
inline void AddNegatedValues(const MultiValueCondition& oCondition, ValSet& oSet)
{
    const SharedPtr<ConditionOptions::TreatmentOfUnspecifiedEnum> po =
        oCondition.GetConditionOptions().GetTreatmentOfUnspecified();
    const std::int32_t iValue = po.Get() != nullptr ? *po : 1;
    const DataModelIds::tagComparisonEnum e = oCondition.GetComparisonEnum();
    if ((e == DataModelIds::EQUAL_TO && iValue == 0) ||
        (e == DataModelIds::NOT_EQUAL_TO && iValue == 1))
    {
        oSet.Add(DataModelIds::VAL_UNSPECIFIED);
        oSet.Add(VAL_MIXED_SIZES);
    }
}

}  // namespace mediasizeconditions
