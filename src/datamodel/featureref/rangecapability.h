// RangeCapability: the capability view of integer and range features: the
// ranges of integers the feature accepts.
#pragma once

#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/featureref/capabilitiesnode.h"
#include "utilities/utilitiesdll/dimension.h"

#include <vector>

/// The list of ranges of the feature, or, without one, its integer range,
/// or, without that, the whole 32-bit range: never empty.
class QDENGINE_API RangeCapability final : public CapabilitiesNode
{
public:
    RangeCapability(const FeatureIdWithContext& oPath, const FeaturePolicies& oPolicies,
                    const CapabilitiesManager& oCapabilities, const IStateInfoManager* poStateInfo);
    CapabilityEnum GetCapabilityType() const override { return CAPABILITY_RANGE; }

    unsigned int GetNumberOfValues() const { return static_cast<unsigned int>(m_voRanges.size()); }
    /// `ExceptionIndexOutOfBounds` for an index not below the count.
    RangeOfInteger GetRangeValueByIndex(unsigned int uIndex) const;
    /// The bounds of the first range.
    void GetRangeValues(int& iLower, int& iUpper) const;
    /// The smallest lower bound and the largest upper bound of all ranges.
    RangeOfInteger GetLargestAndSmallestRangeValues() const;
    /// The first range's bounds in thousandths of a millimetre.
    void GetDimensionRangeValues(Dimension& oLower, Dimension& oUpper) const;
    /// `ExceptionIndexOutOfBounds` for an index not below the count.
    void GetDimensionRangeValuesByIndex(Dimension& oLower, Dimension& oUpper,
                                        unsigned int uIndex) const;

private:
    std::vector<RangeOfInteger> m_voRanges;
};
