// What the media-size range and type condition handlers share: the
// supported media-size options a set is computed from, and the values that
// a negated comparison adds.
#pragma once

#include "constraintengine/conditionoptions.h"
#include "constraintengine/simplecondition.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"

#include <map>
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

/// The supported lists that the shared sets were last computed from. A
/// condition bound in a context whose options the capabilities answer only
/// later (the effective media collection takes its sizes from the job's once
/// the printer gives them) has no list when it registers.
class ComputedSets
{
public:
    /// Whether `oSet` is to be computed (again): the option's supported list
    /// exists, and the set was not yet computed or from another list. The
    /// list is then remembered for the set.
    bool IsDue(const ICapabilitiesIntegrator* poCaps, const SettingIdWithContext& oFeature,
               const ValSet& oSet)
    {
        std::vector<ValueId> vo;
        if (poCaps == nullptr || !poCaps->GetOptions(oFeature, vo))
            return false;
        auto it = m_mapLists.find(&oSet);
        if (it != m_mapLists.end() && it->second == vo)
            return false;
        m_mapLists[&oSet] = std::move(vo);
        return true;
    }

private:
    std::map<const ValSet*, std::vector<ValueId>> m_mapLists;
};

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
