#include "utilities/utilitiesdll/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace
{

std::string Utf8(const CVString& s)
{
    return s.ToUtf8();
}

TEST(NumberTest, RoundsAwayFromZeroAboveTheRoundingFraction)
{
    static const struct
    {
        double dValue;
        unsigned uDigits;
        double dRounding;
        double dExpected;
    } s_aCases[] = {
        {2.5, 0, 0.499999, 3 + 0.0000001},
        {2.5, 0, 0.5, 2 + 0.0000001},
        {-2.5, 0, 0.499999, -(3 + 0.0000001)},
        {-2.5, 0, 0.5, -(2 + 0.0000001)},
        {0, 0, 0.5, 0.0000001},
        {2.4, 0, 0.499999, 2 + 0.0000001},
        {1.23456, 3, 0.499999, 1.235 + 0.0000001},
        {-1.23449, 3, 0.499999, -(1.234 + 0.0000001)},
        {1234.5, 2, 0.499999, 1234.5 + 0.0000001},
        {0.05, 1, 0.499999, 0.1 + 0.0000001},
        {7.2, 0, 0.1, 8 + 0.0000001},  // any fraction above 0.1 rounds up
        {7.1, 0, 0.1, 7 + 0.0000001},  // 0.1 itself does not
        // Beyond the 64-bit range the whole part is pinned.
        {1e30, 0, 0.5, 2147483646 + 0.0000001},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.dValue) + " digits " + std::to_string(oCase.uDigits));
        EXPECT_DOUBLE_EQ(Number::Round(oCase.dValue, oCase.uDigits, oCase.dRounding),
                         oCase.dExpected);
    }
}

TEST(NumberTest, IntegerValueRoundsThenTruncates)
{
    static const struct
    {
        double dValue;
        double dRounding;
        int iExpected;
    } s_aCases[] = {
        {2.5, 0.499999, 3},
        {-2.5, 0.499999, -3},
        {2.5, 0.5, 2},
        {2.49, 0.499999, 2},
        {-0.4, 0.499999, 0},
        {2147483647.0, 0.499999, 2147483647},
        // Outside the 32-bit range the processor's conversion gives INT32_MIN.
        {1e12, 0.499999, std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.dValue);
        EXPECT_EQ(Number(oCase.dValue).GetIntValue(oCase.dRounding), oCase.iExpected);
        EXPECT_EQ(Number(oCase.dValue).GetLongValue(oCase.dRounding), oCase.iExpected);
    }
}

TEST(NumberTest, ComparesWithinTheTolerance)
{
    static const struct
    {
        double dA;
        double dB;
        bool bEqual, bNotEqual, bLess, bGreater, bLessOrEqual, bGreaterOrEqual;
    } s_aCases[] = {
        {1.0, 1.0, true, false, false, false, true, true},
        {1.0, 1.0000005, true, false, false, false, true, true},
        {1.0, 1.00001, false, true, true, false, true, false},
        {1.00001, 1.0, false, true, false, true, false, true},
        // A difference of exactly the tolerance is neither equal nor unequal.
        {0.0, 0.000001, false, false, false, false, true, false},
        {0.000001, 0.0, false, false, false, false, false, true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.dA) + " vs " + std::to_string(oCase.dB));
        const Number oA(oCase.dA);
        const Number oB(oCase.dB);
        EXPECT_EQ(oA == oB, oCase.bEqual);
        EXPECT_EQ(oA != oB, oCase.bNotEqual);
        EXPECT_EQ(oA < oB, oCase.bLess);
        EXPECT_EQ(oA > oB, oCase.bGreater);
        EXPECT_EQ(oA <= oB, oCase.bLessOrEqual);
        EXPECT_EQ(oA >= oB, oCase.bGreaterOrEqual);
    }
}

TEST(NumberTest, EquivalenceComparesRoundedDecimals)
{
    EXPECT_TRUE(Number::IsEquivalent(Number(1.001), Number(1.004), 2, 0.499999));
    EXPECT_FALSE(Number::IsEquivalent(Number(1.0049), Number(1.0051), 2, 0.499999));
    EXPECT_TRUE(Number::IsEquivalent(Number(2.6), Number(3.4), 0, 0.499999));
    EXPECT_FALSE(Number::IsEquivalent(Number(2.5), Number(2.5001), 0, 0.5));
}

TEST(NumberTest, DisplayTextRoundsPadsGroupsAndTrims)
{
    static const struct
    {
        double dValue;
        unsigned uDigits;
        double dRounding;
        bool bGroup;
        bool bTrim;
        const char* pszExpected;
    } s_aCases[] = {
        {1234.5, 2, 0.499999, true, false, "1,234.50"},
        {1234.5, 2, 0.499999, true, true, "1,234.5"},
        {1234.5, 2, 0.499999, false, false, "1234.50"},
        {-1234.5, 2, 0.499999, true, false, "-1,234.50"},
        {-0.4, 1, 0.499999, false, false, "-0.4"},
        {-0.3, 0, 0.5, false, false, "-0"},
        {1.0, 2, 0.499999, false, true, "1"},
        {5.0, 3, 0.499999, false, false, "5.000"},
        {1.05, 2, 0.499999, false, false, "1.05"},
        {1234567.891, 2, 0.499999, true, false, "1,234,567.89"},
        {-1234567, 0, 0.499999, true, false, "-1,234,567"},
        {123, 0, 0.499999, true, false, "123"},
        {123456, 0, 0.499999, true, false, "123,456"},
        {0.999, 2, 0.499999, false, false, "1.00"},
        {0.05, 1, 0.499999, false, false, "0.1"},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszExpected);
        EXPECT_EQ(Utf8(Number(oCase.dValue)
                           .GetStringValue(oCase.uDigits, oCase.dRounding, oCase.bGroup,
                                           oCase.bTrim, false)),
                  oCase.pszExpected);
    }
    EXPECT_EQ(Utf8(Number(1234.5).GetDumpDisplayString(2, 0.499999)), "1234.50");
}

TEST(NumberTest, LocalisedFormsFallBackToTheNeutralTextsWithoutALanguage)
{
    // The test process has no language library, so every localised text is
    // missing and the neutral point, separator and formats apply.
    EXPECT_EQ(Utf8(Number(-1234.5).GetStringValue(2, 0.499999, true, false, true)), "-1,234.50");
    EXPECT_EQ(Utf8(Number(-0.3).GetStringValue(1, 0.499999, false, false, true)), "-0.3");
    EXPECT_DOUBLE_EQ(Number(CVString(u"12.5"), true).GetDoubleValue(), 12.5);
}

TEST(NumberTest, ParsesDecimalAndHexadecimalText)
{
    static const struct
    {
        const char16_t* pszText;
        double dExpected;
    } s_aCases[] = {
        {u"12.34", 12.34},
        {u"-1,5", -1.5},
        {u"7", 7},
        {u"1.2.3", 0.012},  // the first '.' is the point; the rest stops the integer
        {u"  42  ", 42},
        {u"\t-3.25\n", -3.25},
        {u"", 0},
        {u"abc", 0},
        {u"12abc", 12},
        {u"+8", 8},
        {u"0.5", 0.5},
        {u".5", 0.5},
        {u"3.14159", 3.14159},
        {u"0x1F", 31},
        {u"0X10", 16},
        {u"0x1.5", 0},  // hexadecimal text has no fraction
        {u"0xG", 0},
        {u"99999999999", 2147483647},  // the integer saturates at 32 bits
        {u"-99999999999", -2147483648.0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Utf8(CVString(oCase.pszText)));
        EXPECT_DOUBLE_EQ(Number(CVString(oCase.pszText), false).GetDoubleValue(), oCase.dExpected);
    }
}

TEST(NumberTest, ConvertsHexadecimalText)
{
    static const struct
    {
        const char16_t* pszText;
        std::int64_t llExpected;
    } s_aCases[] = {
        {u"0x1F", 31},   {u"-0x10", -16},
        {u"-#FF", -255}, {u"#FF", 255},
        {u"ff", 255},    {u"  0xff  ", 255},
        {u"0x#10", 16},  {u"1-0", 0},
        {u"0xG", 0},     {u"10x1", 0},
        {u"--1", 0},     {u"#0x10", 0},
        {u"0x", 0},      {u"-", 0},
        {u"", 0},        {u"FFFFFFFFFFFFFFFF", -1},  // 64 bits wrap
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Utf8(CVString(oCase.pszText)));
        EXPECT_EQ(Number::ConvertHexStringToDecimalInt64(CVString(oCase.pszText)),
                  oCase.llExpected);
    }
    EXPECT_EQ(Number::ConvertHexStringToDecimalLong(CVString(u"0x1FFFFFFFF")), -1);
    EXPECT_EQ(Number::ConvertHexStringToDecimalLong(CVString(u"0x123456789")), 0x23456789);
}

TEST(NumberTest, ColourIsRedGreenBlueFromTheLowestByte)
{
    EXPECT_EQ(Utf8(Number::ConvertColorRefToHexString(0x00563412u)), "#123456");
    EXPECT_EQ(Utf8(Number::ConvertColorRefToHexString(0x00000000u)), "#000000");
    EXPECT_EQ(Utf8(Number::ConvertColorRefToHexString(0x00ABCDEFu)), "#EFCDAB");
}

TEST(NumberTest, NewNumberIsZeroAndSignReverses)
{
    Number oNumber;
    EXPECT_EQ(oNumber.GetDoubleValue(), 0.0);
    oNumber.SetValue(2.5);
    oNumber.ReverseSign();
    EXPECT_EQ(oNumber.GetDoubleValue(), -2.5);
    EXPECT_DOUBLE_EQ(oNumber.GetValue(0, 0.499999).GetDoubleValue(), -(3 + 0.0000001));
}

}  // namespace
