// RangeCapability: the ranges of integers a feature accepts, copied when the
// view is built.
#include "datamodel/featureref/rangecapability.h"

#include "datamodel/capabilities/capabilitiesmanager.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <cstdint>
#include <limits>

RangeCapability::RangeCapability(const FeatureIdWithContext& oPath,
                                 const FeaturePolicies& oPolicies,
                                 const CapabilitiesManager& oCapabilities,
                                 const IStateInfoManager* poStateInfo)
    : CapabilitiesNode(oPath, oPolicies, oCapabilities, poStateInfo)
{
    oCapabilities.GetListOfRanges(GetFeatureIdWithContextRef(), m_voRanges);
    if (!m_voRanges.empty())
        return;
    int iLower = std::numeric_limits<std::int32_t>::min();
    int iUpper = std::numeric_limits<std::int32_t>::max();
    oCapabilities.GetIntegerRange(GetFeatureIdWithContextRef(), iLower, iUpper);
    m_voRanges.emplace_back(iLower, iUpper);
}

RangeOfInteger RangeCapability::GetRangeValueByIndex(unsigned int uIndex) const
{
    if (uIndex >= m_voRanges.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    return m_voRanges[uIndex];
}

void RangeCapability::GetRangeValues(int& iLower, int& iUpper) const
{
    iLower = m_voRanges.front().GetLowerBound();
    iUpper = m_voRanges.front().GetUpperBound();
}

RangeOfInteger RangeCapability::GetLargestAndSmallestRangeValues() const
{
    if (m_voRanges.size() == 1)
        return m_voRanges.front();
    std::int32_t iLower = m_voRanges.front().GetLowerBound();
    std::int32_t iUpper = m_voRanges.front().GetUpperBound();
    for (const RangeOfInteger& oRange : m_voRanges)
    {
        iLower = oRange.GetLowerBound() < iLower ? oRange.GetLowerBound() : iLower;
        iUpper = oRange.GetUpperBound() > iUpper ? oRange.GetUpperBound() : iUpper;
    }
    return RangeOfInteger(iLower, iUpper);
}

void RangeCapability::GetDimensionRangeValues(Dimension& oLower, Dimension& oUpper) const
{
    oLower = Dimension(static_cast<double>(m_voRanges.front().GetLowerBound()),
                       Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    oUpper = Dimension(static_cast<double>(m_voRanges.front().GetUpperBound()),
                       Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
}

void RangeCapability::GetDimensionRangeValuesByIndex(Dimension& oLower, Dimension& oUpper,
                                                     unsigned int uIndex) const
{
    if (uIndex >= m_voRanges.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    oLower = Dimension(static_cast<double>(m_voRanges[uIndex].GetLowerBound()),
                       Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    oUpper = Dimension(static_cast<double>(m_voRanges[uIndex].GetUpperBound()),
                       Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
}
