#include "utilities/utilitiesdll/muldiv.h"

#include <limits>

std::int32_t MulDiv(std::int32_t iNumber, std::int32_t iNumerator, std::int32_t iDenominator)
{
    if (iDenominator == 0)
        return -1;
    const std::int64_t llProduct = static_cast<std::int64_t>(iNumber) * iNumerator;
    std::int64_t llQuotient = llProduct / iDenominator;
    const std::int64_t llRemainder = llProduct % iDenominator;
    // |remainder| * 2 >= |divisor| rounds away from zero; both fit 64 bits.
    const std::int64_t llAbsRemainder = llRemainder < 0 ? -llRemainder : llRemainder;
    const std::int64_t llAbsDivisor =
        iDenominator < 0 ? -static_cast<std::int64_t>(iDenominator) : iDenominator;
    if (llAbsRemainder * 2 >= llAbsDivisor)
        llQuotient += ((llProduct < 0) != (iDenominator < 0)) ? -1 : 1;
    if (llQuotient > std::numeric_limits<std::int32_t>::max() ||
        llQuotient < std::numeric_limits<std::int32_t>::min())
        return -1;
    return static_cast<std::int32_t>(llQuotient);
}
