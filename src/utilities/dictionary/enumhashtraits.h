// EnumHashTraits: hashing and equality of enum and integer keys for the dictionaries.
#pragma once

#include <cstddef>
#include <functional>
#include <type_traits>

/// Hashes the key's numeric value; keys are equal when their values are.
template <typename Key>
struct EnumHashTraits
{
    std::size_t operator()(Key eKey) const noexcept
    {
        if constexpr (std::is_enum_v<Key>)
            return std::hash<std::underlying_type_t<Key>>()(
                static_cast<std::underlying_type_t<Key>>(eKey));
        else
            return std::hash<Key>()(eKey);
    }
    bool operator()(Key eFirst, Key eSecond) const noexcept { return eFirst == eSecond; }
};
