// FeaturePriority's construction and lexicographic comparison.
#include "constraintengine/featurepriority.h"

FeaturePriority::FeaturePriority(bool fFixed, const std::vector<std::int32_t>& viComponents)
{
    m_viComponents.reserve(viComponents.size() + 3);
    m_viComponents.push_back(fFixed ? kFixedFeature : kNormalFeature);
    m_viComponents.push_back(kNoUserChange);
    m_viComponents.push_back(kNoEarlyChange);
    m_viComponents.insert(m_viComponents.end(), viComponents.begin(), viComponents.end());
}

bool FeaturePriority::IsHigherThan(const FeaturePriority& oLeft, const FeaturePriority& oRight)
{
    const std::vector<std::int32_t>& viLeft = oLeft.m_viComponents;
    const std::vector<std::int32_t>& viRight = oRight.m_viComponents;
    if (viLeft.empty() || viRight.empty())
        return false;
    const std::size_t uShared = viLeft.size() < viRight.size() ? viLeft.size() : viRight.size();
    for (std::size_t i = 0; i < uShared; ++i)
    {
        if (viLeft[i] != viRight[i])
            return viLeft[i] > viRight[i];
    }
    // One is a prefix of the other: the longer is higher.
    return viLeft.size() > viRight.size();
}

void FeaturePriority::SetComponent(std::size_t uIndex, std::int32_t iValue)
{
    if (uIndex < m_viComponents.size())
        m_viComponents[uIndex] = iValue;
}
