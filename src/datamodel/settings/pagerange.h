// PageRange: the plain record that the settings store hands out for each
// element of a list-of-ranges setting.
#pragma once

#include <cstdint>

/// A closed range of integers; the store hands ranges out with the smaller
/// bound first.
struct PageRange
{
    std::int32_t iLower = 0;
    std::int32_t iUpper = 0;

    bool operator==(const PageRange& oOther) const = default;
};
