// FeaturePriority: which feature gives way when a constraint is broken.
#pragma once

#include "platform/exports.h"

#include <cstdint>
#include <vector>

/// A sequence of small integers compared lexicographically; the higher
/// priority gives way more readily. Components: 0 for a fixed feature (1
/// otherwise), the user-change mark (3; 2 while a user's change settles), the
/// early-change mark (5; 4 while an early change is pending), then the
/// feature's order indexes, leaf first. Empty means no feature: such a
/// priority is neither higher nor lower than any other.
class QDENGINE_API FeaturePriority
{
public:
    static constexpr std::int32_t kFixedFeature = 0;
    static constexpr std::int32_t kNormalFeature = 1;
    static constexpr std::int32_t kUserChangeSettling = 2;
    static constexpr std::int32_t kNoUserChange = 3;
    static constexpr std::int32_t kEarlyChangePending = 4;
    static constexpr std::int32_t kNoEarlyChange = 5;
    /// Where the user-change and early-change marks are.
    static constexpr std::size_t kUserChangeIndex = 1;
    static constexpr std::size_t kEarlyChangeIndex = 2;

    FeaturePriority() = default;
    /// [fixed ? 0 : 1, 3, 5] followed by `viComponents`.
    FeaturePriority(bool fFixed, const std::vector<std::int32_t>& viComponents);

    static bool IsHigherThan(const FeaturePriority& oLeft, const FeaturePriority& oRight);
    static bool IsLowerThan(const FeaturePriority& oLeft, const FeaturePriority& oRight)
    {
        return IsHigherThan(oRight, oLeft);
    }

    bool IsEmpty() const { return m_viComponents.empty(); }
    const std::vector<std::int32_t>& GetComponents() const { return m_viComponents; }
    /// Sets one mark; the host uses it for the user-change and early-change marks.
    void SetComponent(std::size_t uIndex, std::int32_t iValue);

private:
    std::vector<std::int32_t> m_viComponents;
};
