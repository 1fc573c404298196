// Condition: the value-type facade through which code writes conditions. It
// holds one shared condition, picks the condition class from its arguments
// and joins conditions into conjunctions with operator|.
#pragma once

#include "constraintengine/iconditionmkii.h"
#include "datamodel/attributes/datamodelids.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>

class ComplexConditionOptions;
class ConditionOptions;
class ConstrainableFeature;
class CVString;
class Dimension;
class RangeOfDimension;
class RangeOfInteger;
class ValSet;
class ValueId;

/// Copies share the held condition, which lives as long as its last holder.
/// A default-constructed Condition holds none. One thread at a time.
class QDENGINE_API Condition
{
public:
    Condition() : m_poCondition() {}
    /// A feature relation: the left feature compared with the right one.
    Condition(const ConstrainableFeature& oLeft, DataModelIds::tagComparisonEnum eComparison,
              const ConstrainableFeature& oRight, const ConditionOptions& oOptions);
    /// The same with the right feature in the job context.
    Condition(const ConstrainableFeature& oLeft, DataModelIds::tagComparisonEnum eComparison,
              DataModelIds::tagFeatureEnum eRight, const ConditionOptions& oOptions);
    Condition(const ConstrainableFeature& oFeature, DataModelIds::tagComparisonEnum eComparison,
              DataModelIds::tagValueEnum eValue, const ConditionOptions& oOptions);
    Condition(const ConstrainableFeature& oFeature, DataModelIds::tagComparisonEnum eComparison,
              const ValueId& oValue, const ConditionOptions& oOptions);
    Condition(const ConstrainableFeature& oFeature, DataModelIds::tagComparisonEnum eComparison,
              const ValSet& oValues, const ConditionOptions& oOptions);
    Condition(const ConstrainableFeature& oFeature, DataModelIds::tagComparisonEnum eComparison,
              int iValue, const ConditionOptions& oOptions);
    Condition(const ConstrainableFeature& oFeature, DataModelIds::tagComparisonEnum eComparison,
              const RangeOfInteger& oValue, const ConditionOptions& oOptions);
    Condition(const ConstrainableFeature& oFeature, DataModelIds::tagComparisonEnum eComparison,
              const Dimension& oValue, const ConditionOptions& oOptions);
    Condition(const ConstrainableFeature& oFeature, DataModelIds::tagComparisonEnum eComparison,
              const RangeOfDimension& oValue, const ConditionOptions& oOptions);
    Condition(const ConstrainableFeature& oFeature, DataModelIds::tagComparisonEnum eComparison,
              const CVString& sValue, const ConditionOptions& oOptions);
    Condition(const ConstrainableFeature& oFeature, DataModelIds::tagComparisonEnum eComparison,
              bool fValue, const ConditionOptions& oOptions);
    /// The conjunction of the two.
    Condition(const Condition& oFirst, const Condition& oSecond,
              const ComplexConditionOptions& oOptions);
    /// Holds a Clone of the condition.
    explicit Condition(const IConditionMkII& oCondition);
    /// Holds the given condition itself.
    explicit Condition(const SharedPtr<IConditionMkII>& poCondition) : m_poCondition(poCondition) {}
    Condition(const Condition& oOther) = default;
    Condition& operator=(const Condition& oOther) = default;
    ~Condition() = default;

    const SharedPtr<IConditionMkII>& GetICondition() const { return m_poCondition; }
    bool IsEmpty() const { return m_poCondition.Get() == nullptr; }
    /// Requires: both hold a condition.
    bool operator==(const Condition& oOther) const
    {
        return m_poCondition->IsEqual(*oOther.m_poCondition);
    }
    /// The conjunction: an empty side yields the other; complex operands
    /// contribute their members.
    Condition operator|(const Condition& oOther) const;
    void Dump(bool /*fVerbose*/, std::uint64_t /*uiIndent*/) const {}

private:
    SharedPtr<IConditionMkII> m_poCondition;
};
