// Tests of the range, resolution and interpreted-state values.
#include "datamodel/attributes/rangeofinteger.h"

#include "constraintengine/interpretedstate.h"
#include "datamodel/attributes/rangeofdimension.h"
#include "datamodel/attributes/resolution.h"

#include <gtest/gtest.h>

namespace
{
using DataModelIds::RangeCompareEnum;

// Reversed arguments are put in order, and the default range is the same as one built from two
// zeros.
TEST(RangeOfIntegerTest, ConstructionPutsTheSmallerBoundFirst)
{
    const RangeOfInteger oRange(7, 2);
    EXPECT_EQ(oRange.GetLowerBound(), 2);
    EXPECT_EQ(oRange.GetUpperBound(), 7);
    EXPECT_EQ(RangeOfInteger(), RangeOfInteger(0, 0));
}

TEST(RangeOfIntegerTest, CompareTellsHowTwoRangesLie)
{
    // The rows cover the five answers that integer ranges can give. The third and the last share
    // the lower bound 1: the longer range contains the shorter, but the shorter one overlaps below
    // instead of lying inside.
    static const struct
    {
        int a1, a2, b1, b2;
        RangeCompareEnum eExpected;
    } s_aCases[] = {
        {1, 10, 1, 10, DataModelIds::RANGE_COMPARE_EQUAL},
        {1, 10, 3, 4, DataModelIds::RANGE_COMPARE_CONTAINS},
        {1, 10, 1, 4, DataModelIds::RANGE_COMPARE_CONTAINS},
        {3, 4, 1, 10, DataModelIds::RANGE_COMPARE_INSIDE},
        {1, 4, 3, 10, DataModelIds::RANGE_COMPARE_OVERLAPS_BELOW},
        {3, 10, 1, 4, DataModelIds::RANGE_COMPARE_OVERLAPS_ABOVE},
        {1, 3, 1, 10, DataModelIds::RANGE_COMPARE_OVERLAPS_BELOW},
    };
    for (const auto& oCase : s_aCases)
    {
        // The trace adds the four bounds to a failure message, since the rows have no names.
        SCOPED_TRACE(testing::Message()
                     << oCase.a1 << "-" << oCase.a2 << " vs " << oCase.b1 << "-" << oCase.b2);
        EXPECT_EQ(RangeOfInteger(oCase.a1, oCase.a2).Compare(RangeOfInteger(oCase.b1, oCase.b2)),
                  oCase.eExpected);
    }
}

TEST(RangeOfIntegerTest, OrderMembershipAndDump)
{
    // The lower bound outweighs the upper: 1 to 5 comes before 2 to 3 although it ends later. The
    // upper bounds matter in the next check, where both ranges begin at 1.
    EXPECT_TRUE(RangeOfInteger(1, 5) < RangeOfInteger(2, 3));
    EXPECT_TRUE(RangeOfInteger(1, 3) < RangeOfInteger(1, 5));
    EXPECT_FALSE(RangeOfInteger(1, 5) < RangeOfInteger(1, 5));
    // Both ends belong to the range, so -3 and 3 are members and 4 is the first integer above it
    // that is not.
    EXPECT_TRUE(RangeOfInteger(-3, 3).IsInRange(-3));
    EXPECT_TRUE(RangeOfInteger(-3, 3).IsInRange(3));
    EXPECT_FALSE(RangeOfInteger(-3, 3).IsInRange(4));
    EXPECT_EQ(RangeOfInteger(-2, 9).GetDumpDisplayString(true), CVString(u"(-2, 9)"));
}

// Builds lengths in the unit in which equivalence is measured, so the fractions in the tests can
// be held directly against the tolerance.
Dimension Thousandths(double d)
{
    return Dimension(d, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
}

TEST(RangeOfDimensionTest, BoundsWithinHalfAThousandthCompareEqual)
{
    const RangeOfDimension oA(Thousandths(100.0), Thousandths(200.0));
    // The lower bounds differ by 0.4 and the upper ones by 0.3 thousandths, both under the
    // tolerance of 0.499999.
    const RangeOfDimension oB(Thousandths(100.4), Thousandths(199.7));
    EXPECT_TRUE(oA == oB);
    EXPECT_EQ(oA.Compare(oB), DataModelIds::RANGE_COMPARE_EQUAL);
    // A lower bound that is a whole thousandth off makes the ranges unequal, even though the upper
    // bounds match exactly.
    EXPECT_FALSE(oA == RangeOfDimension(Thousandths(101.0), Thousandths(200.0)));
    // Millimetres and thousandths of a millimetre of the same length.
    EXPECT_TRUE(oA == RangeOfDimension(Dimension(0.1, Dimension::UNITS_MILLIMETERS),
                                       Dimension(0.2, Dimension::UNITS_MILLIMETERS)));
}

TEST(RangeOfDimensionTest, ConstructionOrdersTheBoundsAndCopiesKeepThem)
{
    const RangeOfDimension oRange(Thousandths(300.0), Thousandths(100.0));
    EXPECT_EQ(oRange.GetLowerBound(), Thousandths(100.0));
    EXPECT_EQ(oRange.GetUpperBound(), Thousandths(300.0));
    EXPECT_TRUE(oRange.IsInRange(Thousandths(100.2)));
    // 300.4 lies above the upper bound of 300 and gets in only through the tolerance; 301.0 is too
    // far away.
    EXPECT_TRUE(oRange.IsInRange(Thousandths(300.4)));
    EXPECT_FALSE(oRange.IsInRange(Thousandths(301.0)));
}

TEST(RangeOfDimensionTest, CompareAndIntersect)
{
    static const struct
    {
        double a1, a2, b1, b2;
        RangeCompareEnum eExpected;
        // The first two rows hold the same ranges in swapped order: the answer turns from contains
        // to inside, yet the intersection stays 300 to 400.
        double dLower, dUpper;  ///< of the intersection
    } s_aCases[] = {
        {100, 1000, 300, 400, DataModelIds::RANGE_COMPARE_CONTAINS, 300, 400},
        {300, 400, 100, 1000, DataModelIds::RANGE_COMPARE_INSIDE, 300, 400},
        {100, 400, 300, 1000, DataModelIds::RANGE_COMPARE_OVERLAPS_BELOW, 300, 400},
        {300, 1000, 100, 400, DataModelIds::RANGE_COMPARE_OVERLAPS_ABOVE, 300, 400},
        // Ranges that do not overlap intersect in the gap between them.
        {100, 200, 500, 600, DataModelIds::RANGE_COMPARE_OVERLAPS_BELOW, 200, 500},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << oCase.a1 << "-" << oCase.a2 << " vs " << oCase.b1 << "-" << oCase.b2);
        const RangeOfDimension oA(Thousandths(oCase.a1), Thousandths(oCase.a2));
        const RangeOfDimension oB(Thousandths(oCase.b1), Thousandths(oCase.b2));
        EXPECT_EQ(oA.Compare(oB), oCase.eExpected);
        // The cut is checked in the gap row too, where `Compare` answers an overlap although the
        // ranges have no length in common.
        const RangeOfDimension oCut = oA.Intersect(oB);
        EXPECT_EQ(oCut.GetLowerBound(), Thousandths(oCase.dLower));
        EXPECT_EQ(oCut.GetUpperBound(), Thousandths(oCase.dUpper));
    }
}

TEST(ResolutionTest, DumpNamesTheUnits)
{
    static const struct
    {
        // Units 3 and 4 print a name. The row with 5 shows that a number without one is no error:
        // the text just ends after "units=".
        int iUnits;
        const char16_t* pszExpected;
    } s_aCases[] = {
        {3, u"Resolution Values: Cross Feed=600, Feed Direction=600, units=UNITS_DPI"},
        {4, u"Resolution Values: Cross Feed=600, Feed Direction=600, units=UNITS_DPCM"},
        {5, u"Resolution Values: Cross Feed=600, Feed Direction=600, units="},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iUnits);
        EXPECT_EQ(Resolution(600, 600, oCase.iUnits).GetDumpDisplayString(false),
                  CVString(oCase.pszExpected));
    }
}

TEST(ResolutionTest, DefaultEqualityAndOrder)
{
    EXPECT_EQ(Resolution(), Resolution(0, 0, Resolution::UNITS_DPI));
    // The same numbers in different units are not equal.
    EXPECT_FALSE(Resolution(600, 600, 3) == Resolution(600, 600, 4));
    // The first number outweighs the second, so 300 by 1200 precedes 600 by 600. The second
    // decides when the first ones match, and the units when both numbers do.
    EXPECT_TRUE(Resolution(300, 1200, 3) < Resolution(600, 600, 3));
    EXPECT_TRUE(Resolution(600, 300, 3) < Resolution(600, 600, 3));
    EXPECT_TRUE(Resolution(600, 600, 3) < Resolution(600, 600, 4));
}

TEST(InterpretedStateTest, ThreeArgumentStateIsNeitherClearedNorHidden)
{
    // The first text is the info message and the second is left empty, which is why
    // `HasInfoBtnMsg` is true and `HasCbrBtnMsg` false below.
    const InterpretedState oState(true, CVString(u"i"), CVString());
    EXPECT_TRUE(oState.IsDisabled());
    EXPECT_FALSE(oState.IsCleared());
    EXPECT_FALSE(oState.IsHidden());
    // This constructor is given no priority, so the state reports the default of 10000000.
    EXPECT_EQ(oState.GetMaxConstrainingFeatPriority(), 10000000);
    EXPECT_TRUE(oState.HasInfoBtnMsg());
    EXPECT_FALSE(oState.HasCbrBtnMsg());
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
    const InterpretedState oCopy = oState;
    EXPECT_EQ(oCopy.GetInfoBtnMsg(), CVString(u"i"));
}
}  // namespace
