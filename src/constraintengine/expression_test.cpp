// Tests of the expression's arithmetic and solving, and of calculated
// conditions' identity.
#include "constraintengine/expression.h"

#include "constraintengine/calculatedcondition.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace DataModelIds;
using Op = Expression::OperatorEnum;

// The ends of the 32-bit range, used to push results exactly one step or far beyond it.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Compute is static and works on plain numbers, so the table needs no engine and no feature
// states.
TEST(ExpressionTest, ArithmeticTable)
{
    struct Case
    {
        Op eOperator;
        std::int32_t l, r;
        // Empty means that no 32-bit result is expected, which differs from an expected 0.
        std::optional<std::int32_t> oResult;
    };
    // Rows cover plain results, rounding on both sides of zero, and failures. In the last row, 105
    // is one past the last operator and must give 0; the cast is well defined because the
    // enumeration has a fixed underlying type.
    const Case aoCases[] = {
        {Expression::OPERATOR_ADD, 7, 2, 9},
        {Expression::OPERATOR_SUBTRACT, 7, 2, 5},
        {Expression::OPERATOR_MULTIPLY, 7, 2, 14},
        {Expression::OPERATOR_DIVIDE, 7, 2, 4},  // 3.5 rounds up
        {Expression::OPERATOR_PERCENT, 7, 2, 350},
        {Expression::OPERATOR_DIVIDE, -7, 2, -4},  // away from zero
        {Expression::OPERATOR_DIVIDE, 1, 3, 0},
        {Expression::OPERATOR_PERCENT, 1, 3, 33},
        {Expression::OPERATOR_PERCENT, 2, 3, 67},
        // No 32-bit result: a zero divisor, or a result outside 32 bits.
        {Expression::OPERATOR_DIVIDE, 7, 0, std::nullopt},
        {Expression::OPERATOR_PERCENT, 7, 0, std::nullopt},
        {Expression::OPERATOR_ADD, kMax, 1, std::nullopt},
        {Expression::OPERATOR_SUBTRACT, kMin, 1, std::nullopt},
        {Expression::OPERATOR_MULTIPLY, kMax, 2, std::nullopt},
        {Expression::OPERATOR_DIVIDE, kMin, -1, std::nullopt},
        {Expression::OPERATOR_PERCENT, kMax, 1, std::nullopt},
        {Op(105), 7, 2, 0},
    };
    for (const Case& o : aoCases)
    {
        // EXPECT_EQ lets the loop go on after a failure, so the trace is what identifies the
        // failing row.
        SCOPED_TRACE(::testing::Message() << o.eOperator << " " << o.l << " " << o.r);
        EXPECT_EQ(Expression::Compute(o.eOperator, o.l, o.r), o.oResult);
    }
}

// Checks the reverse direction: given one operand and the wanted result, Solve must find the other
// operand.
TEST(ExpressionTest, SolvingTable)
{
    struct Case
    {
        Op eOperator;
        bool fLeft;
        // k is the known operand and t the target result; fLeft says that the left operand is the
        // one sought, which makes k the right one.
        std::int32_t k, t;
        std::optional<std::int32_t> oResult;
    };
    // The subtraction rows share k and t, so they show that the side matters: 14 - 4 and 4 - (-6)
    // both give 10. The empty rows divide by zero or leave 32 bits, as when a target of kMax less
    // -1 passes the limit by one.
    const Case aoCases[] = {
        {Expression::OPERATOR_ADD, true, 4, 10, 6},
        {Expression::OPERATOR_SUBTRACT, true, 4, 10, 14},   // t + r
        {Expression::OPERATOR_SUBTRACT, false, 4, 10, -6},  // l - t
        {Expression::OPERATOR_DIVIDE, false, 9, 2, 5},      // 4.5 rounds up
        {Expression::OPERATOR_PERCENT, true, 30, 50, 15},
        {Expression::OPERATOR_PERCENT, false, 15, 50, 30},
        {Expression::OPERATOR_MULTIPLY, true, 0, 10, std::nullopt},
        {Expression::OPERATOR_DIVIDE, false, 9, 0, std::nullopt},
        {Expression::OPERATOR_PERCENT, false, 9, 0, std::nullopt},
        {Expression::OPERATOR_ADD, true, -1, kMax, std::nullopt},
        {Expression::OPERATOR_DIVIDE, true, kMax, 2, std::nullopt},
    };
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(::testing::Message()
                     << o.eOperator << " " << o.fLeft << " " << o.k << " " << o.t);
        EXPECT_EQ(Expression::Solve(o.eOperator, o.fLeft, o.k, o.t), o.oResult);
    }
}

// Nothing here is specialized, so equality rests on the descriptions, the operator and, for the
// conditions, the comparison.
TEST(ExpressionTest, IdentityByFeaturesAndOperator)
{
    const ConstrainableFeature oA(FEAT_COPIES), oB(FEAT_VDRV_COPIES_SELECTION);
    const Expression oAdd(oA, Expression::OPERATOR_ADD, oB);
    const Expression oSubtract(oA, Expression::OPERATOR_SUBTRACT, oB);
    // The copy holds newly created descriptions, so this passes only if they are compared by
    // content and not by address.
    EXPECT_TRUE(oAdd.IsEqual(*oAdd.CloneToPreSpecializeState()));
    EXPECT_FALSE(oAdd.IsEqual(oSubtract));
    const CalculatedCondition oLess(FEAT_SHEET_COLLATE, LESS_THAN, oAdd, ConditionOptions());
    // Differs from oLess in the comparison alone, so the unequal result below can come from
    // nothing else.
    const CalculatedCondition oGreater(FEAT_SHEET_COLLATE, GREATER_THAN, oAdd, ConditionOptions());
    EXPECT_TRUE(oLess.IsEqual(*oLess.CloneToPreSpecializeState()));
    EXPECT_FALSE(oLess.IsEqual(oGreater));
    // 99 lies just below the first operator and must reach the fallback text.
    EXPECT_EQ(Expression::GetDebugDisplayStringForOperatorEnum(Op(99)), CVString(u"[not cached]!"));
}

}  // namespace
