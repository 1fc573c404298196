// MulDiv: rounding of halves away from zero in every sign combination, the
// 64-bit product, and -1 for a zero divisor or a result beyond 32 bits.
#include "utilities/utilitiesdll/muldiv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{

struct MulDivCase
{
    std::int32_t iNumber;
    std::int32_t iNumerator;
    std::int32_t iDenominator;
    std::int32_t iExpected;
};

TEST(MulDivTest, RoundsToNearestWithHalvesAwayFromZero)
{
    constexpr std::int32_t kiMax = std::numeric_limits<std::int32_t>::max();
    const MulDivCase aCases[] = {
        {10, 3, 4, 8},      // 7.5
        {-10, 3, 4, -8},    // -7.5
        {10, -3, 4, -8},    // -7.5
        {10, 3, -4, -8},    // -7.5
        {-10, -3, -4, -8},  // -7.5
        {10, 3, 7, 4},      // 4.28
        {11, 3, 7, 5},      // 4.71
        {-11, 3, 7, -5},    // -4.71
        {1, 1, 3, 0},       // 0.33
        {1, 1, 2, 1},       // 0.5
        {-1, 1, 2, -1},     // -0.5
        {0, 5, 3, 0},
        {100, 96, 72, 133},
        // the product needs 64 bits, the result fits
        {kiMax, kiMax, kiMax, kiMax},
        {65536, 65536, 4, 1073741824},
        {std::numeric_limits<std::int32_t>::min(), 1, 1, std::numeric_limits<std::int32_t>::min()},
    };
    for (const MulDivCase& o : aCases)
        EXPECT_EQ(MulDiv(o.iNumber, o.iNumerator, o.iDenominator), o.iExpected)
            << o.iNumber << " * " << o.iNumerator << " / " << o.iDenominator;
}

TEST(MulDivTest, ZeroDivisorAndOverflowAnswerMinusOne)
{
    constexpr std::int32_t kiMax = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(MulDiv(5, 7, 0), -1);
    EXPECT_EQ(MulDiv(0, 0, 0), -1);
    EXPECT_EQ(MulDiv(kiMax, 2, 1), -1);
    EXPECT_EQ(MulDiv(kiMax, -3, 1), -1);
    EXPECT_EQ(MulDiv(std::numeric_limits<std::int32_t>::min(), -1, 1), -1);
}

}  // namespace
