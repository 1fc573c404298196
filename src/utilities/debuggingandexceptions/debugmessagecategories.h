// The set of categories a debug message carries: one bit per category.
#pragma once

#include "platform/exports.h"

#include <cstdint>

/// A value holding one unsigned 64-bit mask, one bit per category (the names
/// and bits are in DebugMessageCategoryHelper); combined with |, & and ~.
/// Copied by value; never throws.
class QDSUPPORT_API DebugMessageCategories final
{
public:
    /// Every bit: the set named "all".
    static constexpr std::uint64_t s_uiAll = ~std::uint64_t{0};

    constexpr DebugMessageCategories() = default;
    constexpr explicit DebugMessageCategories(std::uint64_t uiMask) : m_uiMask(uiMask) {}

    constexpr std::uint64_t GetMask() const { return m_uiMask; }
    constexpr bool IsEmpty() const { return m_uiMask == 0; }
    /// Whether the two sets share a category.
    constexpr bool Intersects(const DebugMessageCategories& o) const
    {
        return (m_uiMask & o.m_uiMask) != 0;
    }

    constexpr DebugMessageCategories operator|(const DebugMessageCategories& o) const
    {
        return DebugMessageCategories(m_uiMask | o.m_uiMask);
    }
    constexpr DebugMessageCategories operator&(const DebugMessageCategories& o) const
    {
        return DebugMessageCategories(m_uiMask & o.m_uiMask);
    }
    constexpr DebugMessageCategories operator~() const { return DebugMessageCategories(~m_uiMask); }
    DebugMessageCategories& operator|=(const DebugMessageCategories& o)
    {
        m_uiMask |= o.m_uiMask;
        return *this;
    }
    DebugMessageCategories& operator&=(const DebugMessageCategories& o)
    {
        m_uiMask &= o.m_uiMask;
        return *this;
    }
    friend constexpr bool operator==(const DebugMessageCategories&,
                                     const DebugMessageCategories&) = default;

private:
    std::uint64_t m_uiMask = 0;
};
