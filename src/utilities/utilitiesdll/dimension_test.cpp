/*
 * Exercises lengths that pair a number with a unit: comparison, conversion, changes of unit,
 * parsing and display. Comparisons work on lengths rounded to whole thousandths of a millimetre,
 * while conversions keep the fraction unless a number of decimals is asked for. The table-driven
 * tests name the failing row through SCOPED_TRACE, so a new case usually needs one more row and no
 * new code.
 */
#include "utilities/utilitiesdll/dimension.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using U = Dimension;

// Gives a std::string, so that results compare directly with plain literals and a mismatch prints
// as readable text.
std::string Utf8(const CVString& s)
{
    return s.ToUtf8();
}

// Each side is rounded to whole thousandths of a millimetre before the comparison. 1000.4 rounds
// to 1000 and equals 1 mm, 1000.5 rounds up to 1001 and does not; 25.401 mm is 25401 against 25400
// for the inch.
TEST(DimensionTest, EqualityAcrossUnitsIsToTheMicrometre)
{
    static const struct
    {
        double dA;
        Dimension::UnitsEnum eA;
        double dB;
        Dimension::UnitsEnum eB;
        bool bEqual;
    } s_aCases[] = {
        {0.1, U::UNITS_INCHES, 2540, U::UNITS_THOUSANDTHS_OF_MILLIMETERS, true},
        {1, U::UNITS_POINTS, 352.7778, U::UNITS_THOUSANDTHS_OF_MILLIMETERS, true},  // both 353
        {1, U::UNITS_POINTS, 352.4, U::UNITS_THOUSANDTHS_OF_MILLIMETERS, false},    // 353, 352
        {1, U::UNITS_INCHES, 25.4, U::UNITS_MILLIMETERS, true},
        {1, U::UNITS_INCHES, 72, U::UNITS_POINTS, true},
        {1, U::UNITS_INCHES, 96, U::UNITS_DIUS, true},
        {1, U::UNITS_INCHES, 960, U::UNITS_TENTHS_OF_DIUS, true},
        {1, U::UNITS_INCHES, 10000, U::UNITS_TEN_THOUSANDTHS_OF_INCHES, true},
        {1, U::UNITS_INCHES, 1000, U::UNITS_THOUSANDTHS_OF_INCHES, true},
        {1, U::UNITS_INCHES, 100, U::UNITS_HUNDREDTHS_OF_INCHES, true},
        {1, U::UNITS_INCHES, 10, U::UNITS_TENTHS_OF_INCHES, true},
        {1, U::UNITS_POINTS, 10, U::UNITS_TENTHS_OF_POINTS, true},
        {1, U::UNITS_POINTS, 100, U::UNITS_HUNDREDTHS_OF_POINTS, true},
        {210, U::UNITS_MILLIMETERS, 21000, U::UNITS_HUNDREDTHS_OF_MILLIMETERS, true},
        {210, U::UNITS_MILLIMETERS, 2100, U::UNITS_TENTHS_OF_MILLIMETERS, true},
        {1, U::UNITS_INCHES, 25.401, U::UNITS_MILLIMETERS, false},
        {1, U::UNITS_MILLIMETERS, 1000.4, U::UNITS_THOUSANDTHS_OF_MILLIMETERS, true},
        {1, U::UNITS_MILLIMETERS, 1000.5, U::UNITS_THOUSANDTHS_OF_MILLIMETERS, false},
        {-1, U::UNITS_INCHES, -25.4, U::UNITS_MILLIMETERS, true},
        {0, U::UNITS_INCHES, 0, U::UNITS_DIUS, true},
    };
    for (const auto& oCase : s_aCases)
    {
        // The units appear in the trace as their enum numbers.
        SCOPED_TRACE(std::to_string(oCase.dA) + " in unit " + std::to_string(oCase.eA) + " vs " +
                     std::to_string(oCase.dB) + " in unit " + std::to_string(oCase.eB));
        const Dimension oA(oCase.dA, oCase.eA);
        const Dimension oB(oCase.dB, oCase.eB);
        EXPECT_EQ(oA == oB, oCase.bEqual);
        // Swapped operands must give the same answer.
        EXPECT_EQ(oB == oA, oCase.bEqual);
        EXPECT_EQ(oA != oB, !oCase.bEqual);
        // Both can hold together only if the ordering operators round as == does. Unrounded, 1
        // point is 352.7777... and lies below 352.7778, so >= would fail on a pair that counts as
        // equal.
        EXPECT_EQ(oA <= oB && oA >= oB, oCase.bEqual);
    }
}

TEST(DimensionTest, OrdersByRoundedLength)
{
    const Dimension oInch(1, U::UNITS_INCHES);
    const Dimension oA4Width(210, U::UNITS_MILLIMETERS);
    const Dimension oLetterWidth(8.5, U::UNITS_INCHES);
    EXPECT_TRUE(oInch < oA4Width);
    EXPECT_TRUE(oA4Width < oLetterWidth);  // 210000 < 215900
    EXPECT_TRUE(oLetterWidth > oA4Width);
    // The order is strict: a length is not greater than itself.
    EXPECT_FALSE(oA4Width > oA4Width);
    // The sign counts across units: -25400 lies below 0.
    EXPECT_TRUE(Dimension(-1, U::UNITS_INCHES) < Dimension(0, U::UNITS_POINTS));
}

// Converted values are not rounded to the micrometre: 1 point is 25400 / 72 = 352.777...
// thousandths of a millimetre and keeps its fraction. A unit outside the enum, here 14 or -1,
// gives 0 whether it is the source or the target.
TEST(DimensionTest, ConvertsBetweenUnits)
{
    static const struct
    {
        double dValue;
        Dimension::UnitsEnum eFrom;
        Dimension::UnitsEnum eTo;
        double dExpected;
    } s_aCases[] = {
        {1, U::UNITS_INCHES, U::UNITS_POINTS, 72},
        {1, U::UNITS_INCHES, U::UNITS_DIUS, 96},
        {1, U::UNITS_INCHES, U::UNITS_MILLIMETERS, 25.4},
        {72, U::UNITS_POINTS, U::UNITS_HUNDREDTHS_OF_INCHES, 100},
        {21000, U::UNITS_HUNDREDTHS_OF_MILLIMETERS, U::UNITS_MILLIMETERS, 210},
        {1, U::UNITS_POINTS, U::UNITS_THOUSANDTHS_OF_MILLIMETERS, 352.77777777777777},
        {1, U::UNITS_TENTHS_OF_DIUS, U::UNITS_THOUSANDTHS_OF_MILLIMETERS, 26.458333333333332},
        {5, static_cast<Dimension::UnitsEnum>(14), U::UNITS_MILLIMETERS, 0},
        {5, U::UNITS_MILLIMETERS, static_cast<Dimension::UnitsEnum>(-1), 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.eFrom) + " to " + std::to_string(oCase.eTo));
        const Dimension oLength(oCase.dValue, oCase.eFrom);
        // The plain double and the Number result must agree. The tolerance is there because
        // factors such as 1/72 have no exact binary form.
        EXPECT_NEAR(oLength.GetDoubleValue(oCase.eTo), oCase.dExpected, 1e-9);
        EXPECT_NEAR(oLength.GetValue(oCase.eTo).GetDoubleValue(), oCase.dExpected, 1e-9);
    }
    // With two decimals 0.35277... mm becomes 0.35, and the result carries a further 0.0000001.
    // EXPECT_DOUBLE_EQ accepts a difference of only 4 units in the last place, so a plain 0.35
    // would fail.
    EXPECT_DOUBLE_EQ(
        Dimension(1, U::UNITS_POINTS).GetDoubleValue(U::UNITS_MILLIMETERS, 2, 0.499999),
        0.35 + 0.0000001);
}

TEST(DimensionTest, NewDimensionIsZeroHundredthsAndSetUnitsConverts)
{
    Dimension oLength;
    EXPECT_EQ(oLength.GetUnits(), U::UNITS_HUNDREDTHS_OF_MILLIMETERS);
    EXPECT_EQ(oLength.GetValue().GetDoubleValue(), 0.0);

    // Sets the number and leaves the unit, so this is 2100 hundredths. SetUnits then rescales the
    // number to keep the length: 2100 / 100 = 21 mm.
    oLength.SetDoubleValue(2100);
    oLength.SetUnits(U::UNITS_MILLIMETERS);
    EXPECT_EQ(oLength.GetUnits(), U::UNITS_MILLIMETERS);
    EXPECT_DOUBLE_EQ(oLength.GetValue().GetDoubleValue(), 21.0);

    oLength.SetValue(Number(3.0));  // the unit stays
    EXPECT_EQ(oLength.GetUnits(), U::UNITS_MILLIMETERS);
    // Negates the 3 mm set above; read in thousandths that is -3000.
    oLength.ReverseSign();
    EXPECT_DOUBLE_EQ(oLength.GetDoubleValue(U::UNITS_THOUSANDTHS_OF_MILLIMETERS), -3000.0);
}

// A point and a comma both act as the decimal separator: "12.5" reads as 12.5 and "-1,5" as -1.5.
TEST(DimensionTest, TextIsReadUnlocalised)
{
    const Dimension oLength(CVString(u"12.5"), U::UNITS_MILLIMETERS);
    EXPECT_DOUBLE_EQ(oLength.GetValue().GetDoubleValue(), 12.5);
    Dimension oOther;
    oOther.SetStringValue(CVString(u"-1,5"), U::UNITS_INCHES);
    EXPECT_DOUBLE_EQ(oOther.GetDoubleValue(U::UNITS_INCHES), -1.5);
    // Without a unit argument the text is read in the unit the object already has, so "4" means 4
    // inches here.
    oOther.SetStringValue(CVString(u"4"));
    EXPECT_EQ(oOther.GetUnits(), U::UNITS_INCHES);
    EXPECT_DOUBLE_EQ(oOther.GetDoubleValue(U::UNITS_INCHES), 4.0);
}

TEST(DimensionTest, DisplayTexts)
{
    // Indexed by the numeric value of the unit, so the order must follow the enum. A unit added to
    // the enum needs its text at the same position and a higher bound in the loop below.
    static const char* const s_apszUnits[] = {
        "[Inches]",
        "[10ths of Inches]",
        "[100ths of Inches]",
        "[1,000ths of Inches]",
        "[10,000ths of Inches]",
        "[MMs]",
        "[10ths of MMs]",
        "[100ths of MMs]",
        "[1,000ths of MMs]",
        "[Pts]",
        "[10ths of Pts]",
        "[100ths of Pts]",
        "[DIUs]",
        "[10ths of DIUs]",
    };
    for (int i = 0; i < 14; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Utf8(Dimension::GetDebugDisplayString(static_cast<Dimension::UnitsEnum>(i))),
                  s_apszUnits[i]);
    }
    // 14 is the first value past the last unit and gets the fixed fallback text.
    EXPECT_EQ(Utf8(Dimension::GetDebugDisplayString(static_cast<Dimension::UnitsEnum>(14))),
              "UNKNOWN!");
    EXPECT_EQ(Utf8(Dimension(21.5, U::UNITS_MILLIMETERS).GetDumpDisplayString(true)),
              "21.50 [MMs]");
    EXPECT_EQ(Utf8(Dimension(1, U::UNITS_INCHES).GetUnitsDebugDisplayString()), "[Inches]");

    const Dimension oInch(1, U::UNITS_INCHES);
    // The two calls differ only in the fourth argument, which drops trailing zeros: 25.40 becomes
    // 25.4.
    EXPECT_EQ(Utf8(oInch.GetStringValue(U::UNITS_MILLIMETERS, 2, 0.499999, false, false)), "25.40");
    EXPECT_EQ(Utf8(oInch.GetStringValue(U::UNITS_MILLIMETERS, 2, 0.499999, true, false)), "25.4");
    // Never grouped.
    EXPECT_EQ(Utf8(Dimension(1000, U::UNITS_MILLIMETERS)
                       .GetStringValue(U::UNITS_MILLIMETERS, 0, 0.499999, false, false)),
              "1000");
}

// Both lengths are converted to the given unit and compared at the given number of decimals. At 0
// decimals both are 210; at 1 decimal 210.0 stands against 210.1. Plain == sees 210000 against
// 210058 and also says no.
TEST(DimensionTest, EquivalenceInAGivenUnit)
{
    const Dimension oA(210, U::UNITS_MILLIMETERS);
    const Dimension oB(8.27, U::UNITS_INCHES);  // 210.058 mm
    EXPECT_TRUE(Dimension::IsEquivalent(oA, oB, U::UNITS_MILLIMETERS, 0, 0.499999));
    EXPECT_FALSE(Dimension::IsEquivalent(oA, oB, U::UNITS_MILLIMETERS, 1, 0.499999));
    EXPECT_FALSE(oA == oB);
}

}  // namespace
