// CVStringHashTraits: hashing and equality of CVString keys for the dictionaries.
#pragma once

#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <string_view>

/// Case-sensitive: two keys are equal when their units are equal over the
/// whole length; equal keys hash alike.
struct CVStringHashTraits
{
    std::size_t operator()(const CVString& sKey) const noexcept
    {
        return std::hash<std::u16string_view>()(sKey.GetView());
    }
    bool operator()(const CVString& sFirst, const CVString& sSecond) const noexcept
    {
        return sFirst.GetView() == sSecond.GetView();
    }
};
