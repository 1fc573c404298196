// The Condition facade, the base helpers of IConditionMkII and the complex
// condition.
#include "constraintengine/condition.h"

#include "constraintengine/complexcondition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/featurerelationcondition.h"
#include "constraintengine/simplecondition.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofdimension.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/stringvalue.h"
#include "utilities/utilitiesdll/dimension.h"

using namespace DataModelIds;

namespace
{

// Takes over poValue: the raw pointer goes straight into a SharedPtr, so callers pass a freshly
// allocated value and must not delete it themselves.
SharedPtr<IConditionMkII> Single(const ConstrainableFeature& oFeature,
                                 tagComparisonEnum eComparison, AttributeValue* poValue,
                                 const ConditionOptions& oOptions)
{
    return SharedPtr<IConditionMkII>(new SingleValueCondition(
        oFeature, eComparison, SharedPtr<AttributeValue>(poValue), oOptions));
}

}  // namespace

// IConditionMkII.

// The other side is asked first: asking may hand out feature-order indexes,
// so the order of the two questions is fixed.
bool IConditionMkII::HigherNaturalPriorityThan(IConditionMkII& oOther)
{
    const FeaturePriority oTheirs = oOther.GetLowestNaturalPriority();
    const FeaturePriority oMine = GetLowestNaturalPriority();
    // The argument order is deliberate. A true answer from IsHigherThan marks its first argument
    // as the one of lower priority, which is also how FindLowestPriorityMember uses it, so theirs
    // goes first.
    return FeaturePriority::IsHigherThan(oTheirs, oMine);
}

// Works like the natural comparison, but on current priorities. For a ComplexCondition these leave
// out members that reference unsupported features, so the two comparisons can disagree.
bool IConditionMkII::HigherPriorityThan(IConditionMkII& oOther)
{
    const FeaturePriority oTheirs = oOther.GetLowestPriority();
    const FeaturePriority oMine = GetLowestPriority();
    return FeaturePriority::IsHigherThan(oTheirs, oMine);
}

Condition IConditionMkII::operator|(const Condition& oOther) const
{
    // The left operand is cloned because only a reference to it is at hand, while the right one is
    // shared through its pointer. If oOther is empty, the clone alone is the result.
    return Condition(Clone()) | oOther;
}

// Condition.

Condition::Condition(const ConstrainableFeature& oLeft, tagComparisonEnum eComparison,
                     const ConstrainableFeature& oRight, const ConditionOptions& oOptions)
    : m_poCondition(new FeatureRelationCondition(oLeft, eComparison, oRight, oOptions))
{
}

// The bare feature id is wrapped in a ConstrainableFeature, so this builds the same kind of
// relation between two features as the overload above.
Condition::Condition(const ConstrainableFeature& oLeft, tagComparisonEnum eComparison,
                     tagFeatureEnum eRight, const ConditionOptions& oOptions)
    : m_poCondition(
          new FeatureRelationCondition(oLeft, eComparison, ConstrainableFeature(eRight), oOptions))
{
}

// The enumerator becomes a ValueId inside an OptionValue, so the result has the same form as with
// the ValueId overload.
Condition::Condition(const ConstrainableFeature& oFeature, tagComparisonEnum eComparison,
                     tagValueEnum eValue, const ConditionOptions& oOptions)
    : m_poCondition(Single(oFeature, eComparison, new OptionValue(ValueId(eValue)), oOptions))
{
}

Condition::Condition(const ConstrainableFeature& oFeature, tagComparisonEnum eComparison,
                     const ValueId& oValue, const ConditionOptions& oOptions)
    : m_poCondition(Single(oFeature, eComparison, new OptionValue(oValue), oOptions))
{
}

// A set of values needs MultiValueCondition, so this overload does not go through Single.
Condition::Condition(const ConstrainableFeature& oFeature, tagComparisonEnum eComparison,
                     const ValSet& oValues, const ConditionOptions& oOptions)
    : m_poCondition(new MultiValueCondition(oFeature, eComparison, oValues, oOptions))
{
}

Condition::Condition(const ConstrainableFeature& oFeature, tagComparisonEnum eComparison,
                     int iValue, const ConditionOptions& oOptions)
    : m_poCondition(Single(oFeature, eComparison, new IntegerValue(iValue), oOptions))
{
}

// Only the two bounds are carried over into the new value object; the condition keeps no reference
// to oValue.
Condition::Condition(const ConstrainableFeature& oFeature, tagComparisonEnum eComparison,
                     const RangeOfInteger& oValue, const ConditionOptions& oOptions)
    : m_poCondition(Single(oFeature, eComparison,
                           new RangeOfIntegerValue(oValue.GetLowerBound(), oValue.GetUpperBound()),
                           oOptions))
{
}

Condition::Condition(const ConstrainableFeature& oFeature, tagComparisonEnum eComparison,
                     const Dimension& oValue, const ConditionOptions& oOptions)
    : m_poCondition(Single(oFeature, eComparison, new DimensionValue(oValue), oOptions))
{
}

Condition::Condition(const ConstrainableFeature& oFeature, tagComparisonEnum eComparison,
                     const RangeOfDimension& oValue, const ConditionOptions& oOptions)
    : m_poCondition(Single(
          oFeature, eComparison,
          new RangeOfDimensionValue(oValue.GetLowerBound(), oValue.GetUpperBound()), oOptions))
{
}

Condition::Condition(const ConstrainableFeature& oFeature, tagComparisonEnum eComparison,
                     const CVString& sValue, const ConditionOptions& oOptions)
    : m_poCondition(Single(oFeature, eComparison, new StringValue(sValue), oOptions))
{
}

Condition::Condition(const ConstrainableFeature& oFeature, tagComparisonEnum eComparison,
                     bool fValue, const ConditionOptions& oOptions)
    : m_poCondition(Single(oFeature, eComparison, new BooleanValue(fValue), oOptions))
{
}

// The operands' conditions are shared, not cloned. An empty operand arrives as a null pointer and
// Append skips it, so two empty operands give a ComplexCondition without members, which evaluates
// to CONDITION_ALWAYS_TRUE.
Condition::Condition(const Condition& oFirst, const Condition& oSecond,
                     const ComplexConditionOptions& oOptions)
    : m_poCondition(new ComplexCondition(oFirst.m_poCondition, oSecond.m_poCondition, oOptions))
{
}

// Cloning detaches the new Condition from the caller's object. For a ComplexCondition that covers
// only the outer object, since its Clone shares the members.
Condition::Condition(const IConditionMkII& oCondition) : m_poCondition(oCondition.Clone()) {}

// Despite the symbol this builds a conjunction, not an alternative. Chaining stays flat: a | b
// gives members {a, b}, and adding c gives {a, b, c}. The result has implicit options, so a choice
// set on a complex operand is lost.
Condition Condition::operator|(const Condition& oOther) const
{
    // An empty side is neutral: the other side is returned as it is, without a ComplexCondition
    // around it, and so keeps its own options.
    if (IsEmpty())
        return oOther;
    if (oOther.IsEmpty())
        return *this;
    return Condition(*this, oOther, ComplexConditionOptions());
}

// ComplexConditionOptions.

bool ComplexConditionOptions::operator==(const ComplexConditionOptions& oOther) const
{
    if (this == &oOther)
        return true;
    // Implicit equals only implicit. An explicit CHANGE_LOWEST_PRIORITY is unequal to it although
    // GetChangePreferenceEnum returns the same for both, and the difference matters because
    // Specialize replaces only an implicit choice.
    if (!m_poChange.Get() || !oOther.m_poChange.Get())
        return !m_poChange.Get() && !oOther.m_poChange.Get();
    return *m_poChange == *oOther.m_poChange;
}

CVString ComplexConditionOptions::GetDumpDisplayString(bool fVerbose) const
{
    // An implicit choice shows up only in verbose dumps, as "Complex Condition Options:
    // CHANGE_LOWEST_PRIORITY (Implicit)"; otherwise the string is empty.
    if (!m_poChange.Get() && !fVerbose)
        return CVString();
    CVString s(u"Complex Condition Options: ");
    const ChangePreferenceEnum e = GetChangePreferenceEnum();
    if (e == CHANGE_LOWEST_PRIORITY)
        s += CVString(u"CHANGE_LOWEST_PRIORITY");
    else if (e == CHANGE_ALL)
        s += CVString(u"CHANGE_ALL");
    if (!m_poChange.Get())
        s += CVString(u" (Implicit)");
    return s;
}

// ComplexCondition.

ComplexCondition::ComplexCondition(const ComplexConditionOptions& oOptions)
    : IConditionMkII(DCE_COMPLEX_CONDITION), m_oOptions(oOptions)
{
}

// Operand order becomes member order, which later decides ties in priority, the order of
// specialization and the result of IsEqual.
ComplexCondition::ComplexCondition(const SharedPtr<IConditionMkII>& poFirst,
                                   const SharedPtr<IConditionMkII>& poSecond,
                                   const ComplexConditionOptions& oOptions)
    : ComplexCondition(oOptions)
{
    Append(poFirst, false);
    Append(poSecond, false);
}

ComplexCondition::ComplexCondition(const IConditionMkII& oFirst, const IConditionMkII& oSecond,
                                   const ComplexConditionOptions& oOptions)
    : ComplexCondition(oOptions)
{
    // The clone is made here, before Append sees the operand. A complex operand's clone still
    // points to the same members, so those end up shared even through this constructor.
    Append(oFirst.Clone(), true);
    Append(oSecond.Clone(), true);
}

// Copies the pointers, not the members, so a change to a member's state through one copy is
// visible through the other.
ComplexCondition::ComplexCondition(const ComplexCondition& oOther)
    : IConditionMkII(oOther), m_vpoMembers(oOther.m_vpoMembers), m_oOptions(oOther.m_oOptions)
{
}

void ComplexCondition::Append(const SharedPtr<IConditionMkII>& poOperand, bool /*fClone*/)
{
    if (!poOperand.Get())
        return;
    // The class enum is what justifies the static_cast below. Append runs only while a new object
    // is being constructed, so the operand is a different object and growing m_vpoMembers cannot
    // disturb the loop over the operand's members.
    if (poOperand->GetDerivedClassEnum() == DCE_COMPLEX_CONDITION)
    {
        // The members of a complex operand, shared; its own options drop.
        for (const auto& poMember : static_cast<ComplexCondition&>(*poOperand).m_vpoMembers)
            m_vpoMembers.push_back(poMember);
        return;
    }
    m_vpoMembers.push_back(poOperand);
}

// One participating member is enough; a conjunction without members answers false.
bool ComplexCondition::DoesFeatureParticipate(const FeatureIdWithContext& oPath) const
{
    for (const auto& po : m_vpoMembers)
        if (po->DoesFeatureParticipate(oPath))
            return true;
    return false;
}

bool ComplexCondition::DoesContextParticipate(const FeatureIdWithContext& oContext) const
{
    for (const auto& po : m_vpoMembers)
        if (po->DoesContextParticipate(oContext))
            return true;
    return false;
}

bool ComplexCondition::IsConditionInvalidDueToUnsupportedFeatures()
{
    for (const auto& po : m_vpoMembers)
        if (po->IsConditionInvalidDueToUnsupportedFeatures())
            return true;
    return false;
}

bool ComplexCondition::DoesConditionReferenceUnsupportedFeatures() const
{
    for (const auto& po : m_vpoMembers)
        if (po->DoesConditionReferenceUnsupportedFeatures())
            return true;
    return false;
}

IConditionMkII::ConditionExecutableStateEnum ComplexCondition::GetConditionExecutableState()
{
    ConditionExecutableStateEnum eResult = CES_EXECUTABLE;
    for (const auto& po : m_vpoMembers)
    {
        // The first invalid member decides and ends the search, even after an overridden state was
        // noted. Overridden states only accumulate: values-only followed by feature-unsupported
        // gives the feature state, and a later values-only member does not replace it.
        const ConditionExecutableStateEnum e = po->GetConditionExecutableState();
        if (e == CES_INVALID_FEATURE_UNSUPPORTED || e == CES_INVALID_ONLY_UNSUPPORTED_VALUES)
            return e;
        // An unsupported feature outweighs unsupported values only.
        if (e == CES_OVERRIDDEN_FEATURE_UNSUPPORTED ||
            (e == CES_OVERRIDDEN_ONLY_UNSUPPORTED_VALUES &&
             eResult != CES_OVERRIDDEN_FEATURE_UNSUPPORTED))
            eResult = e;
    }
    return eResult;
}

bool ComplexCondition::IsConditionInvalidDueToInvolvingOnlyUnsupportedValues()
{
    for (const auto& po : m_vpoMembers)
        if (po->IsConditionInvalidDueToInvolvingOnlyUnsupportedValues())
            return true;
    return false;
}

// Every member must agree, and the first refusal ends the search. Without members the answer is
// true.
bool ComplexCondition::CanCapabilityConstraintIncludeThisCondition(
    ConstraintEngineMkII& oEngine) const
{
    for (const auto& po : m_vpoMembers)
        if (!po->CanCapabilityConstraintIncludeThisCondition(oEngine))
            return false;
    return true;
}

bool ComplexCondition::AreFeaturesApplicable() const
{
    for (const auto& po : m_vpoMembers)
        if (!po->AreFeaturesApplicable())
            return false;
    return true;
}

// Combines the members' answers: with three members, three changed give VCE_CHANGED, one or two
// give VCE_PARTLY_CHANGED and none gives VCE_NOT_CHANGED. A conjunction without members counts as
// changed.
IConditionMkII::ValueChangeEnum ComplexCondition::IsValueChanged()
{
    if (m_vpoMembers.empty())
        return VCE_CHANGED;
    std::size_t uChanged = 0;
    for (const auto& po : m_vpoMembers)
    {
        const ValueChangeEnum e = po->IsValueChanged();
        if (e == VCE_PARTLY_CHANGED)
            return VCE_PARTLY_CHANGED;
        if (e == VCE_CHANGED)
            ++uChanged;
    }
    if (uChanged == m_vpoMembers.size())
        return VCE_CHANGED;
    return uChanged ? VCE_PARTLY_CHANGED : VCE_NOT_CHANGED;
}

// Members append to the caller's vector in turn; nothing is cleared or filtered for duplicates at
// this level.
void ComplexCondition::GetParticipatingFeatureIds(std::vector<FeatureId>& voFeatures) const
{
    for (const auto& po : m_vpoMembers)
        po->GetParticipatingFeatureIds(voFeatures);
}

// Passes the engine on to every member. A member shared by two conjunctions is initialized through
// each of them that is initialized.
void ComplexCondition::Initialize(ConstraintEngineMkII* poEngine, ObserverPriorityEnum ePriority)
{
    SetConstraintEngineMkII(poEngine);
    for (const auto& po : m_vpoMembers)
        po->Initialize(poEngine, ePriority);
}

// Ranks the members' states: not applicable first, then always false, false, true by job level
// value and plain true. CONDITION_ALWAYS_TRUE needs all members to say so, hence {always true,
// true} gives CONDITION_TRUE, and no members at all gives CONDITION_ALWAYS_TRUE.
ConditionStateEnum ComplexCondition::EvaluateCondition()
{
    bool fAllAlwaysTrue = true, fFalse = false, fAlwaysFalse = false, fJobLevel = false;
    for (const auto& po : m_vpoMembers)
    {
        const ConditionStateEnum e = po->EvaluateCondition();
        // A false member does not stop the loop, because a later member that is not applicable
        // still overrides it.
        if (e == CONDITION_NOT_APPLICABLE)
            return CONDITION_NOT_APPLICABLE;
        if (e != CONDITION_ALWAYS_TRUE)
            fAllAlwaysTrue = false;
        // States outside the known range, negative or above CONDITION_NOT_APPLICABLE, count as
        // always false, so an unexpected value can never make the conjunction hold.
        if (e == CONDITION_FALSE)
            fFalse = true;
        else if (e == CONDITION_ALWAYS_FALSE || e > CONDITION_NOT_APPLICABLE || e < 0)
            fAlwaysFalse = true;
        else if (e == CONDITION_TRUE_BY_JOB_LEVEL_VALUE)
            fJobLevel = true;
    }
    if (fAllAlwaysTrue)
        return CONDITION_ALWAYS_TRUE;
    if (fAlwaysFalse)
        return CONDITION_ALWAYS_FALSE;
    if (fFalse)
        return CONDITION_FALSE;
    return fJobLevel ? CONDITION_TRUE_BY_JOB_LEVEL_VALUE : CONDITION_TRUE;
}

SharedPtr<IConditionMkII> ComplexCondition::FindLowestPriorityMember(bool fNatural,
                                                                     FeaturePriority& oChosen,
                                                                     bool fAllMembers)
{
    SharedPtr<IConditionMkII> poBest;
    oChosen = FeaturePriority();
    for (const auto& po : m_vpoMembers)
    {
        // Natural priorities are compared over all members; this filter affects only the search by
        // current priorities. If it drops every member, the result is null and oChosen stays
        // empty.
        if (!fNatural && !fAllMembers && po->DoesConditionReferenceUnsupportedFeatures())
            continue;
        const FeaturePriority o =
            fNatural ? po->GetLowestNaturalPriority() : po->GetLowestPriority();
        // The first candidate is taken without a comparison, since oChosen is still empty then.
        // After that only a strictly lower priority replaces it, which keeps the earlier member on
        // a tie.
        if (!poBest.Get() || FeaturePriority::IsHigherThan(o, oChosen))
        {
            poBest = po;
            oChosen = o;
        }
    }
    return poBest;
}

IConditionMkII::RectifyConditionResultEnum ComplexCondition::AttemptToRectifyCondition(
    ConditionStateEnum eRequest, const ConstraintMkII* poConstraint, bool fFlag,
    RectifyConditionEnum /*eHow*/, FeaturePriority& oPriority, SharedPtr<IConditionMkII>& poFailed)
{
    // Returns before oPriority and poFailed are touched, so the caller keeps its own values in
    // them. Specialize turns an implicit choice into CHANGE_ALL for conditions that are not
    // triggers, so those end here as well.
    if (m_oOptions.GetChangePreferenceEnum() == ComplexConditionOptions::CHANGE_ALL)
        return RCR_NOT_RECTIFIED;
    FeaturePriority oBestPriority;
    SharedPtr<IConditionMkII> poBest = FindLowestPriorityMember(false, oBestPriority);
    // Every member references an unsupported feature: there is no member to
    // change and none to report as failed.
    if (!poBest.Get())
        return RCR_NOT_RECTIFIED;
    // Sets the starting point: the member's attempt may update this priority, and the retries
    // below measure their failures against it.
    oPriority = oBestPriority;
    if (eRequest == CONDITION_ALWAYS_FALSE)
    {
        // Counts members whose priority does not begin with kFixedFeature. With two or more, the
        // request is relaxed to CONDITION_FALSE; with one fixed and one changeable member the
        // count stops at 1 and CONDITION_ALWAYS_FALSE stands.
        int iCounted = 0;
        for (const auto& po : m_vpoMembers)
        {
            const FeaturePriority o = po->GetLowestPriority();
            // The IsEmpty test must come first, because an empty priority has no component 0 to
            // read. An empty priority counts as changeable.
            if (o.IsEmpty() || o.GetComponents()[0] != FeaturePriority::kFixedFeature)
            {
                if (++iCounted == 2)
                {
                    eRequest = CONDITION_FALSE;
                    break;
                }
            }
        }
    }
    // Members are always asked with RCE_TRY, whatever mode the caller passed. Any result other
    // than RCR_NOT_RECTIFIED is handed straight back.
    const RectifyConditionResultEnum eResult = poBest->AttemptToRectifyCondition(
        eRequest, poConstraint, fFlag, RCE_TRY, oPriority, poFailed);
    if (eResult != RCR_NOT_RECTIFIED)
        return eResult;
    // The chosen member itself is reported, replacing anything its own attempt stored in poFailed.
    // With a single member there is nothing else to try, so this report is final.
    poFailed = poBest;
    if (m_vpoMembers.size() < 2)
        return RCR_NOT_RECTIFIED;
    // The retries search every member, those that reference unsupported
    // features too, with a search priority kept from one attempt to the next.
    FeaturePriority oLocal;
    SharedPtr<IConditionMkII> poLocalFailed;
    FeaturePriority oSearch;
    int iFailures = 0;
    // Only attempts that do not lower the reported priority count as failures. If the first retry
    // lowers it and the next five do not, six attempts are made before giving up.
    while (iFailures < 5)
    {
        SharedPtr<IConditionMkII> poMember = FindLowestPriorityMember(false, oSearch, true);
        if (!poMember.Get())
            return RCR_NOT_RECTIFIED;
        // Only RCR_RECTIFIED ends the retries with success; unlike in the first attempt, every
        // other result is handled as a failure.
        if (poMember->AttemptToRectifyCondition(eRequest, poConstraint, fFlag, RCE_TRY, oLocal,
                                                poLocalFailed) == RCR_RECTIFIED)
        {
            // Clears the priority left by the earlier failure, so a successful repair does not
            // report it.
            oPriority = FeaturePriority();
            return RCR_RECTIFIED;
        }
        // A failure at a lower priority than the one reported so far takes over the report. The
        // inner condition that failed is preferred, and the member stands in when none was named.
        if (FeaturePriority::IsHigherThan(oLocal, oPriority))
        {
            oPriority = oLocal;
            poFailed = poLocalFailed.Get() ? poLocalFailed : poMember;
        }
        else
            ++iFailures;
    }
    return RCR_NOT_RECTIFIED;
}

// Only the priority found by the search is needed, so the member it returns is ignored. Without
// members the result is an empty priority.
FeaturePriority ComplexCondition::GetLowestNaturalPriority()
{
    FeaturePriority o;
    FindLowestPriorityMember(true, o);
    return o;
}

// Also empty when every member references an unsupported feature, since this search skips such
// members.
FeaturePriority ComplexCondition::GetLowestPriority()
{
    FeaturePriority o;
    FindLowestPriorityMember(false, o);
    return o;
}

void ComplexCondition::GetRepresentedFeatures(
    std::vector<SharedRepresentedFeature>& vpoFeatures) const
{
    for (const auto& po : m_vpoMembers)
        po->GetRepresentedFeatures(vpoFeatures);
}

void ComplexCondition::Specialize(ConstraintMkII* poConstraint,
                                  const std::vector<SharedPtr<FeatureInfo>>& vpoStates,
                                  std::uint32_t& uIndex, bool fIsTrigger)
{
    // All members advance the same uIndex, so they must be visited in member order for each to
    // start in vpoStates where the one before it stopped.
    for (const auto& po : m_vpoMembers)
        po->Specialize(poConstraint, vpoStates, uIndex, fIsTrigger);
    // An explicit choice survives, and a trigger keeps its implicit one. Assigning a new options
    // object changes only this conjunction, so clones made earlier stay implicit.
    if (!fIsTrigger && !m_oOptions.GetChangePreferencePtr())
        m_oOptions = ComplexConditionOptions(ComplexConditionOptions::CHANGE_ALL);
}

// Shallow: the clone has its own member list and options, but specializing or initializing it acts
// on the same member objects as the original.
SharedPtr<IConditionMkII> ComplexCondition::Clone() const
{
    return SharedPtr<IConditionMkII>(new ComplexCondition(*this));
}

SharedPtr<IConditionMkII> ComplexCondition::CloneToPreSpecializeState() const
{
    auto* poCopy = new ComplexCondition(m_oOptions);
    // Unlike Clone, this gives the copy members of its own, each asked for its state before
    // specialization. They are pushed directly, since members are already flattened.
    for (const auto& po : m_vpoMembers)
        poCopy->m_vpoMembers.push_back(po->CloneToPreSpecializeState());
    return SharedPtr<IConditionMkII>(poCopy);
}

bool ComplexCondition::IsEqual(const IConditionMkII& oOther) const
{
    if (this == &oOther)
        return true;
    if (oOther.GetDerivedClassEnum() != DCE_COMPLEX_CONDITION)
        return false;
    const auto& oComplex = static_cast<const ComplexCondition&>(oOther);
    // Equal sizes must be established before the loop indexes both lists. Members are compared
    // position by position, so {a, b} and {b, a} are unequal unless a equals b.
    if (oComplex.m_vpoMembers.size() != m_vpoMembers.size())
        return false;
    for (std::size_t u = 0; u < m_vpoMembers.size(); ++u)
        if (!m_vpoMembers[u]->IsEqual(*oComplex.m_vpoMembers[u]))
            return false;
    return m_oOptions == oComplex.m_oOptions;
}

// Since members are shared, this also clears the cached states seen by clones and by other
// conjunctions that hold the same members.
void ComplexCondition::ClearCachedFeatureAndValueStates(const ConstraintMkII* poConstraint,
                                                        bool fFlag)
{
    for (const auto& po : m_vpoMembers)
        po->ClearCachedFeatureAndValueStates(poConstraint, fFlag);
}
