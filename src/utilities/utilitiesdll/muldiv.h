// MulDiv: scaling of whole numbers without intermediate overflow.
#pragma once

#include "platform/exports.h"

#include <cstdint>

/// `iNumber * iNumerator / iDenominator` with the product taken in 64 bits,
/// rounded to the nearest whole number, halves away from zero. -1 when the
/// divisor is 0 or the result does not fit 32 bits.
QDSUPPORT_API std::int32_t MulDiv(std::int32_t iNumber, std::int32_t iNumerator,
                                  std::int32_t iDenominator);
