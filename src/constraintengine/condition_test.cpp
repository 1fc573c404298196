// Tests of the Condition facade, its conjunction, the comparison tables and
// the complex condition's evaluation.
#include "constraintengine/condition.h"

#include "constraintengine/complexcondition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/featurerelationcondition.h"
#include "constraintengine/simplecondition.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofdimension.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "utilities/utilitiesdll/dimension.h"

#include <gtest/gtest.h>

namespace
{
using namespace DataModelIds;

// Overload choice is what is under test: a bool must not land in the int constructor, nor a
// feature enumerator in the value one. The class enum shows which condition class was built, and
// the value kind shows which attribute value it wraps.
TEST(ConditionTest, EachArgumentKindBuildsItsClassAndValueKind)
{
    const ConditionOptions oOptions;
    const ConstrainableFeature oFeature(FEAT_SIDES);
    struct Case
    {
        const char* pszName;
        Condition oCondition;
        IConditionMkII::DerivedClassEnum eClass;
        // The multi-value and feature-relation rows carry this marker as well, which keeps them
        // away from the cast to SingleValueCondition in the loop.
        AttributeValueEnum eValueKind;  // AVTE_UNSPECIFIED when no single value
    };
    // FEAT_COPIES converts implicitly to a ConstrainableFeature on the left side. On the right
    // side the enumerator picks the constructor for a feature in the job context, and an explicit
    // ConstrainableFeature picks the other one; both must give a feature relation.
    const Case aoCases[] = {
        {"value enum", Condition(oFeature, EQUAL_TO, VAL_SIDES_ONE_SIDED, oOptions),
         IConditionMkII::DCE_SIMPLE_CONDITION, AVTE_OPTION},
        {"value id", Condition(oFeature, EQUAL_TO, ValueId(VAL_SIDES_ONE_SIDED), oOptions),
         IConditionMkII::DCE_SIMPLE_CONDITION, AVTE_OPTION},
        {"value set", Condition(oFeature, EQUAL_TO, ValSet(5420, 5421), oOptions),
         IConditionMkII::DCE_MULTI_VALUE_CONDITION, AVTE_UNSPECIFIED},
        {"integer", Condition(FEAT_COPIES, EQUAL_TO, 5, oOptions),
         IConditionMkII::DCE_SIMPLE_CONDITION, AVTE_INTEGER},
        {"integer range", Condition(FEAT_COPIES, EQUAL_TO, RangeOfInteger(1, 5), oOptions),
         IConditionMkII::DCE_SIMPLE_CONDITION, AVTE_RANGEOFINTEGER},
        {"dimension", Condition(FEAT_COPIES, EQUAL_TO, Dimension(), oOptions),
         IConditionMkII::DCE_SIMPLE_CONDITION, AVTE_DIMENSION},
        {"dimension range",
         Condition(FEAT_COPIES, EQUAL_TO, RangeOfDimension(Dimension(), Dimension()), oOptions),
         IConditionMkII::DCE_SIMPLE_CONDITION, AVTE_RANGEOFDIMENSION},
        {"string", Condition(FEAT_COPIES, EQUAL_TO, CVString(u"x"), oOptions),
         IConditionMkII::DCE_SIMPLE_CONDITION, AVTE_STRING},
        {"boolean", Condition(FEAT_COPIES, EQUAL_TO, true, oOptions),
         IConditionMkII::DCE_SIMPLE_CONDITION, AVTE_BOOLEAN},
        {"feature", Condition(oFeature, EQUAL_TO, FEAT_COPIES, oOptions),
         IConditionMkII::DCE_FEATURE_RELATION_CONDITION, AVTE_UNSPECIFIED},
        {"constrainable feature",
         Condition(oFeature, EQUAL_TO, ConstrainableFeature(FEAT_COPIES), oOptions),
         IConditionMkII::DCE_FEATURE_RELATION_CONDITION, AVTE_UNSPECIFIED},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        const IConditionMkII& oHeld = *oCase.oCondition.GetICondition();
        EXPECT_EQ(oHeld.GetDerivedClassEnum(), oCase.eClass);
        // GetValue is reached through a static_cast, so it is asked only in rows that expect a
        // single value.
        if (oCase.eValueKind != AVTE_UNSPECIFIED)
        {
            EXPECT_EQ(
                static_cast<const SingleValueCondition&>(oHeld).GetValue()->GetAttributeValueType(),
                oCase.eValueKind);
        }
    }
    // The kind alone does not tell whether the value is set, so the integer 5 is also checked to
    // count as specified.
    const Condition oInteger(FEAT_COPIES, EQUAL_TO, 5, oOptions);
    EXPECT_TRUE(static_cast<const SingleValueCondition&>(*oInteger.GetICondition())
                    .GetValue()
                    ->IsSpecified());
}

// Members are compared by address, because the conjunction must share the operands' condition
// objects and not clone them.
TEST(ConditionTest, ConjunctionFlattensAndAnEmptySideYieldsTheOther)
{
    const ConditionOptions oOptions;
    const Condition oA(FEAT_SIDES, EQUAL_TO, VAL_SIDES_ONE_SIDED, oOptions);
    const Condition oB(FEAT_SIDES, NOT_EQUAL_TO, VAL_TWO_SIDED_LONG_EDGE, oOptions);
    const Condition oC(FEAT_COPIES, EQUAL_TO, 2, oOptions);
    const Condition oEmpty;
    // With one empty side no complex condition is made: the result holds the very object of the
    // other side.
    EXPECT_EQ((oEmpty | oA).GetICondition().Get(), oA.GetICondition().Get());
    EXPECT_EQ((oA | oEmpty).GetICondition().Get(), oA.GetICondition().Get());
    EXPECT_TRUE((oEmpty | oEmpty).IsEmpty());

    // The operator groups from the left, so oA | oB first gives a complex condition of two
    // members, and joining oC must give three members in a row, not a pair nested beside oC.
    const Condition oAll = oA | oB | oC;
    // This is an ASSERT because the static_cast below is valid only for a complex condition.
    ASSERT_EQ(oAll.GetICondition()->GetDerivedClassEnum(), IConditionMkII::DCE_COMPLEX_CONDITION);
    const auto& voMembers =
        static_cast<const ComplexCondition&>(*oAll.GetICondition()).GetConditions();
    ASSERT_EQ(voMembers.size(), 3u);
    EXPECT_EQ(voMembers[0].Get(), oA.GetICondition().Get());
    EXPECT_EQ(voMembers[1].Get(), oB.GetICondition().Get());
    EXPECT_EQ(voMembers[2].Get(), oC.GetICondition().Get());
    // Equality looks at what the conditions test, not at their objects.
    EXPECT_TRUE(oA == Condition(FEAT_SIDES, EQUAL_TO, VAL_SIDES_ONE_SIDED, oOptions));
    EXPECT_FALSE(oA == oB);
}

// An inverse is the exact negation, so strict and inclusive comparisons swap: not (x < 5) is x >=
// 5, and not (x <= 5) is x > 5. The two functions agree on the first four rows and part on the
// last, where SimpleCondition answers NOT_EQUAL_TO and FeatureInfo hands back its input.
TEST(ConditionTest, TheTwoInverseComparisonTablesDifferOutsideTheTable)
{
    struct Case
    {
        // The expected inverse from SimpleCondition is eCondition, and the one from FeatureInfo is
        // eState.
        tagComparisonEnum eIn, eCondition, eState;
    };
    const Case aoCases[] = {
        {EQUAL_TO, NOT_EQUAL_TO, NOT_EQUAL_TO},
        {LESS_THAN, GREATER_THAN_OR_EQUAL_TO, GREATER_THAN_OR_EQUAL_TO},
        {LESS_THAN_OR_EQUAL_TO, GREATER_THAN, GREATER_THAN},
        {CONTAINS, DOES_NOT_CONTAIN, DOES_NOT_CONTAIN},
        {tagComparisonEnum(27011), NOT_EQUAL_TO, tagComparisonEnum(27011)},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.eIn);
        EXPECT_EQ(SimpleCondition::GetInverseComparisonEnum(o.eIn), o.eCondition);
        EXPECT_EQ(FeatureInfo::GetInverseComparisonEnum(o.eIn), o.eState);
    }
    EXPECT_EQ(SimpleCondition::GetDebugDisplayStringForComparisonEnum(GREATER_THAN),
              CVString(u"GREATER_THAN"));
    // A comparison without a cached name gives a fixed marker text, so a dump can still be written
    // for it.
    EXPECT_EQ(SimpleCondition::GetDebugDisplayStringForComparisonEnum(tagComparisonEnum(27011)),
              CVString(u"[not cached]!"));
}

/// A member with a fixed evaluation, for the conjunction table.
class FixedCondition final : public SimpleCondition
{
public:
    // The feature and the comparison only satisfy the base constructor; they play no part in the
    // result, since EvaluateCondition is overridden to return the given state.
    explicit FixedCondition(ConditionStateEnum e)
        : SimpleCondition(ConstrainableFeature(FEAT_SIDES), EQUAL_TO, ConditionOptions(),
                          DCE_SIMPLE_CONDITION),
          m_e(e)
    {
    }
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
    ConditionStateEnum EvaluateCondition() override { return m_e; }
    RectifyConditionResultEnum AttemptToRectifyCondition(ConditionStateEnum, const ConstraintMkII*,
                                                         bool, RectifyConditionEnum,
                                                         FeaturePriority&,
                                                         SharedPtr<IConditionMkII>&) override
    {
        return RCR_RECTIFIED;
    }
    SharedPtr<IConditionMkII> Clone() const override
    {
        // The clone is built anew from the state alone, so nothing set later on the base, such as
        // an override, is carried over.
        return SharedPtr<IConditionMkII>(new FixedCondition(m_e));
    }
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override { return Clone(); }

private:
    ConditionStateEnum m_e;
};

// The rows fix which state wins. Not applicable beats both false and always true, always false
// beats false, and false beats true. Among true states the job-level one wins over the other two,
// and always true survives only when every member has it.
TEST(ComplexConditionTest, ConjunctionTable)
{
    struct Case
    {
        std::vector<ConditionStateEnum> veMembers;
        ConditionStateEnum eResult;
    };
    const Case aoCases[] = {
        {{CONDITION_TRUE, CONDITION_ALWAYS_TRUE, CONDITION_TRUE_BY_JOB_LEVEL_VALUE},
         CONDITION_TRUE_BY_JOB_LEVEL_VALUE},
        {{CONDITION_ALWAYS_TRUE, CONDITION_ALWAYS_TRUE}, CONDITION_ALWAYS_TRUE},
        {{CONDITION_FALSE, CONDITION_ALWAYS_FALSE}, CONDITION_ALWAYS_FALSE},
        {{CONDITION_FALSE, CONDITION_TRUE}, CONDITION_FALSE},
        {{CONDITION_TRUE, CONDITION_TRUE}, CONDITION_TRUE},
        {{CONDITION_FALSE, CONDITION_NOT_APPLICABLE}, CONDITION_NOT_APPLICABLE},
        {{CONDITION_NOT_APPLICABLE, CONDITION_ALWAYS_TRUE}, CONDITION_NOT_APPLICABLE},
        {{}, CONDITION_ALWAYS_TRUE},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(::testing::PrintToString(o.veMembers));
        // Starting from an empty Condition, the first join yields the member itself and the second
        // one makes the complex condition, so a row needs two members or more to reach the
        // conjunction.
        Condition oAll;
        for (const ConditionStateEnum e : o.veMembers)
            oAll = oAll | Condition(SharedPtr<IConditionMkII>(new FixedCondition(e)));
        // The row without members leaves oAll holding nothing, which cannot be dereferenced. The
        // complex condition is therefore built directly from two null pointers, and a conjunction
        // of nothing must be always true.
        if (o.veMembers.size() < 2)
        {
            const SharedPtr<IConditionMkII> poNone;
            ComplexCondition oEmpty(poNone, poNone, ComplexConditionOptions{});
            EXPECT_EQ(oEmpty.EvaluateCondition(), o.eResult);
            continue;
        }
        EXPECT_EQ(oAll.GetICondition()->EvaluateCondition(), o.eResult);
    }
}

// Options nobody chose are left out of a short dump and marked as implicit in a verbose one.
// Options passed explicitly, here CHANGE_ALL, show up even in the short dump.
TEST(ComplexConditionTest, ImplicitOptionsDumpOnlyWhenVerbose)
{
    EXPECT_EQ(ComplexConditionOptions().GetDumpDisplayString(false), CVString());
    EXPECT_EQ(ComplexConditionOptions().GetDumpDisplayString(true),
              CVString(u"Complex Condition Options: CHANGE_LOWEST_PRIORITY (Implicit)"));
    EXPECT_EQ(
        ComplexConditionOptions(ComplexConditionOptions::CHANGE_ALL).GetDumpDisplayString(false),
        CVString(u"Complex Condition Options: CHANGE_ALL"));
}

// Putting the unspecified value into the set lets one set test cover both parts. Equal to {5420,
// unspecified} holds for either, and not equal to {5420, unspecified} holds only when the value is
// set and differs from 5420.
TEST(MultiValueConditionTest, TheTreatmentOfUnspecifiedAddsTheUnspecifiedValue)
{
    const MultiValueCondition oOr(ConstrainableFeature(FEAT_SIDES), EQUAL_TO, ValSet(5420),
                                  ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED));
    EXPECT_TRUE(oOr.GetValSet()->Contains(VAL_UNSPECIFIED));
    const MultiValueCondition oAnd(
        ConstrainableFeature(FEAT_SIDES), NOT_EQUAL_TO, ValSet(5420),
        ConditionOptions(ConditionOptions::AND_VALUE_IS_NOT_UNSPECIFIED));
    EXPECT_TRUE(oAnd.GetValSet()->Contains(VAL_UNSPECIFIED));
    // With default options the set stays as the caller gave it.
    const MultiValueCondition oUnset(ConstrainableFeature(FEAT_SIDES), EQUAL_TO, ValSet(5420),
                                     ConditionOptions());
    EXPECT_FALSE(oUnset.GetValSet()->Contains(VAL_UNSPECIFIED));
    // The integer feature copies is no option feature: nothing is added.
    const MultiValueCondition oInteger(ConstrainableFeature(FEAT_COPIES), EQUAL_TO, ValSet(5420),
                                       ConditionOptions(ConditionOptions::OR_VALUE_IS_UNSPECIFIED));
    EXPECT_FALSE(oInteger.GetValSet()->Contains(VAL_UNSPECIFIED));
}

TEST(ConditionTest, CopiesThroughTheBaseHaveNoEngineAndNoOverride)
{
    SingleValueCondition oSource(
        ConstrainableFeature(FEAT_SIDES), EQUAL_TO,
        SharedPtr<AttributeValue>(new OptionValue(ValueId(VAL_UNSPECIFIED))), ConditionOptions());
    // The override is set on the source so that the check on the clone can tell a dropped override
    // from a copied one.
    oSource.SetConditionEvaluationOverrideEnum(IConditionMkII::CEO_EVALUATE_AS_TRUE);
    const SharedPtr<IConditionMkII> poClone = oSource.Clone();
    EXPECT_EQ(poClone->GetConditionEvaluationOverrideEnum(), IConditionMkII::CEO_NO_OVERRIDE);
    EXPECT_EQ(poClone->GetConstraintEngineMkII(), nullptr);
    // Equality holds although the source has an override and the clone has none, so the override
    // is no part of what IsEqual compares.
    EXPECT_TRUE(poClone->IsEqual(oSource));
    // A pre-specialised clone owns a copy of the value.
    const SharedPtr<IConditionMkII> poFresh = oSource.CloneToPreSpecializeState();
    // The addresses differ while IsEqual still holds, so values are compared by content and not by
    // object.
    EXPECT_NE(static_cast<SingleValueCondition&>(*poFresh).GetValue().Get(),
              oSource.GetValue().Get());
    EXPECT_TRUE(poFresh->IsEqual(oSource));
}

/// A member with a fixed priority that may reference an unsupported feature
/// and answers rectification as told, counting the requests.
class PriorityMember final : public SimpleCondition
{
public:
    // In this test a larger order number stands for a lower priority: 9 ranks below 5. The single
    // number is the whole priority, and the flag ahead of it is false in both members.
    PriorityMember(std::int32_t iOrder, bool fUnsupported, RectifyConditionResultEnum eAnswer)
        : SimpleCondition(ConstrainableFeature(FEAT_SIDES), EQUAL_TO, ConditionOptions(),
                          DCE_SIMPLE_CONDITION),
          m_oPriority(false, {iOrder}),
          m_fUnsupported(fUnsupported),
          m_eAnswer(eAnswer)
    {
    }
    bool DoesConditionReferenceUnsupportedFeatures() const override { return m_fUnsupported; }
    bool IsConditionInvalidDueToInvolvingOnlyUnsupportedValues() override { return false; }
    ConditionStateEnum EvaluateCondition() override { return CONDITION_FALSE; }
    // The current and the natural priority are the same here, so the choice of member does not
    // depend on which of the two is asked for.
    FeaturePriority GetLowestPriority() override { return m_oPriority; }
    FeaturePriority GetLowestNaturalPriority() override { return m_oPriority; }
    RectifyConditionResultEnum AttemptToRectifyCondition(ConditionStateEnum, const ConstraintMkII*,
                                                         bool, RectifyConditionEnum,
                                                         FeaturePriority&,
                                                         SharedPtr<IConditionMkII>&) override
    {
        // Each request is counted whatever the answer, so failed attempts show up too.
        ++m_iAsked;
        return m_eAnswer;
    }
    SharedPtr<IConditionMkII> Clone() const override
    {
        // The copy constructor also takes over the count reached so far, but from then on the
        // clone counts for itself; requests made to a clone would not show in the original.
        return SharedPtr<IConditionMkII>(new PriorityMember(*this));
    }
    SharedPtr<IConditionMkII> CloneToPreSpecializeState() const override { return Clone(); }
    int Asked() const { return m_iAsked; }

private:
    FeaturePriority m_oPriority;
    bool m_fUnsupported;
    RectifyConditionResultEnum m_eAnswer;
    int m_iAsked = 0;
};

TEST(ComplexConditionTest, TheRetryAlsoAsksAMemberOnAnUnsupportedFeature)
{
    // The first try changes the lowest-priority member on supported features
    // only; when it fails, the retries search every member, so the member on
    // an unsupported feature, of still lower priority, is asked and rectifies.
    auto* poSupported = new PriorityMember(5, false, IConditionMkII::RCR_NOT_RECTIFIED);
    auto* poUnsupported = new PriorityMember(9, true, IConditionMkII::RCR_RECTIFIED);
    // The shared pointers own the members, while the raw pointers serve only to read the counts
    // afterwards and stay valid as long as poA and poB do.
    const SharedPtr<IConditionMkII> poA(poSupported);
    const SharedPtr<IConditionMkII> poB(poUnsupported);
    ComplexCondition oBoth(
        poA, poB, ComplexConditionOptions(ComplexConditionOptions::CHANGE_LOWEST_PRIORITY));
    FeaturePriority oPriority;
    SharedPtr<IConditionMkII> poFailed;
    // Both members evaluate to false and the conjunction is asked to become true. Member 5 is
    // tried first, being the only one on supported features, and answers not rectified; the retry
    // then picks member 9, which succeeds.
    EXPECT_EQ(oBoth.AttemptToRectifyCondition(CONDITION_TRUE, nullptr, false,
                                              IConditionMkII::RCE_TRY, oPriority, poFailed),
              IConditionMkII::RCR_RECTIFIED);
    // One request each shows that the retry went straight to the lower-priority member and did not
    // ask the failed one again.
    EXPECT_EQ(poSupported->Asked(), 1);
    EXPECT_EQ(poUnsupported->Asked(), 1);
    // No priority is reported back on success; the out parameter stays as empty as it went in.
    EXPECT_TRUE(oPriority.IsEmpty());
}

}  // namespace
