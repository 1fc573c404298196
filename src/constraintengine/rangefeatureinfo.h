// RangeFeatureInfo: what the states of the features with a range of values
// (lengths, integers) share: the capability constraints that narrow the
// supported range, the test of a candidate against a condition, the
// restrictions that block a value, and the fallback candidates they record.
#pragma once

#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkii.h"
#include "constraintengine/valuebasefeatureinfo.h"

#include <cstdint>

/// The base of a range feature's state over `Derived`, whose value type is
/// `TValue`. `Derived` supplies, to this base (a friend):
///   static bool ReadCandidate(const AttributeValue* po, TValue& v): the value
///       a specified value or range stands for (a range by its lower bound);
///   static bool IsSingleValue(const AttributeValue* po): a specified value;
///   static bool IsRangeValue(const AttributeValue* po): a specified range;
///   static bool IsInRangeValue(const AttributeValue& oRange, const TValue& v);
///   static bool CompareWithValue(const TValue& v, tagComparisonEnum e,
///                                const AttributeValue& oValue);
///   bool IsSupported(const TValue& v): inside the supported range;
///   std::int32_t GetRestrictionLevel(const TValue& v);
///   void ApplyRangeCapability(tagComparisonEnum e, const AttributeValue& o).
/// Used on the data model's thread; reports no errors of its own.
template <class Derived, class TValue>
class RangeFeatureInfo : public ValueBaseFeatureInfo
{
public:
    using ValueBaseFeatureInfo::ValueBaseFeatureInfo;

    void ApplyCapabilityConstraint(DataModelIds::tagComparisonEnum eComparison,
                                   const SharedPtr<AttributeValue>& poValue,
                                   const ConditionOptions& /*oOptions*/,
                                   const ConstraintMkII* poConstraint) override
    {
        if (StartCapabilityConstraint(eComparison, poValue, poConstraint))
            Self().ApplyRangeCapability(eComparison, *poValue);
    }

    std::int32_t CheckCandidate(const SharedPtr<AttributeValue>& poCandidate,
                                const SharedPtr<AttributeValue>& poValue,
                                DataModelIds::tagComparisonEnum eComparison,
                                std::int32_t iTreatment) override
    {
        using namespace DataModelIds;
        const SharedPtr<AttributeValue> poTested =
            SubstituteJobLevelCandidate(poCandidate, iTreatment);
        const bool fConditionUnspecified = IsUnspecifiedValue(poValue.Get());
        if (!IsUnspecifiedValue(poTested.Get()))
        {
            TValue v{};
            if (!Derived::ReadCandidate(poTested.Get(), v))
                return CAND_FAILS;
            bool fPasses = false;
            if (fConditionUnspecified)
                fPasses = eComparison != EQUAL_TO;
            else if (Derived::IsRangeValue(poValue.Get()))
                fPasses = eComparison == EQUAL_TO       ? Derived::IsInRangeValue(*poValue, v)
                          : eComparison == NOT_EQUAL_TO ? !Derived::IsInRangeValue(*poValue, v)
                                                        : false;
            else if (Derived::IsSingleValue(poValue.Get()))
                fPasses = Derived::CompareWithValue(v, eComparison, *poValue);
            if (!fPasses || !Self().IsSupported(v))
                return CAND_FAILS;
            return ClassFromLevel(Self().GetRestrictionLevel(v));
        }
        const bool fConsidered = (!fConditionUnspecified && eComparison == NOT_EQUAL_TO) ||
                                 (fConditionUnspecified && eComparison == EQUAL_TO) ||
                                 iTreatment == ConditionOptions::OR_VALUE_IS_UNSPECIFIED;
        return fConsidered ? ClassifyUnspecifiedCandidate() : CAND_FAILS;
    }

    FeaturePriority GetBlockingPriority(const SharedPtr<AttributeValue>& poValue,
                                        const ConstrainedValueMap& oMap) override
    {
        using namespace DataModelIds;
        TValue v{};
        if (IsUnspecifiedValue(poValue.Get()) || !Derived::ReadCandidate(poValue.Get(), v))
            return FeaturePriority();
        ConstraintSet oDisabling;
        for (const auto& oEntry : oMap)
        {
            const AttributeValue* po = oEntry.second.poValue.Get();
            const tagComparisonEnum e = oEntry.second.eComparison;
            bool fDisables = false;
            if (Derived::IsRangeValue(po))
                fDisables = (e == EQUAL_TO && !Derived::IsInRangeValue(*po, v)) ||
                            (e == NOT_EQUAL_TO && Derived::IsInRangeValue(*po, v));
            else if (Derived::IsSingleValue(po))
                fDisables = !Derived::CompareWithValue(v, e, *po);
            else
                fDisables = e == EQUAL_TO;
            if (fDisables)
                oDisabling.insert(oEntry.first);
        }
        return GetLowestTriggerPriority(oDisabling);
    }

    bool IsBlockedByDefaultRestriction(const SharedPtr<AttributeValue>& poValue) override
    {
        TValue v{};
        return !IsUnspecifiedValue(poValue.Get()) && Derived::ReadCandidate(poValue.Get(), v) &&
               Self().GetRestrictionLevel(v) == 2;
    }

    void RecordFallbackCandidate(std::int32_t iCode, const SharedPtr<AttributeValue>& poValue,
                                 DataModelIds::tagComparisonEnum eComparison,
                                 const ConditionOptions& oOptions,
                                 const SharedPtr<AttributeValue>& /*poFound*/,
                                 Alternatives& oAlternatives) override
    {
        RecordRangeFallbackCandidate(iCode, poValue, eComparison, oOptions, oAlternatives);
    }

protected:
    /// Whether an entry of the map disables the value: a range it must be
    /// inside (or outside), a value it must compare with, or an unspecified
    /// value it must equal.
    static bool IsDisabledByMap(const TValue& v, const ConstrainedValueMap& oMap)
    {
        using namespace DataModelIds;
        for (const auto& oEntry : oMap)
        {
            const AttributeValue* po = oEntry.second.poValue.Get();
            const tagComparisonEnum e = oEntry.second.eComparison;
            if (Derived::IsRangeValue(po))
            {
                const bool fInside = Derived::IsInRangeValue(*po, v);
                if (e == EQUAL_TO ? !fInside : e == NOT_EQUAL_TO ? fInside : true)
                    return true;
            }
            else if (Derived::IsSingleValue(po))
            {
                if (!Derived::CompareWithValue(v, e, *po))
                    return true;
            }
            else if (e == EQUAL_TO)
                return true;
        }
        return false;
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};
