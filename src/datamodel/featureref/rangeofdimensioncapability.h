// RangeOfDimensionCapability: the capability view of dimension and
// range-of-dimension features: the range of lengths the feature accepts.
#pragma once

#include "datamodel/featureref/capabilitiesnode.h"
#include "utilities/utilitiesdll/dimension.h"

/// The feature's dimension range; default lengths when it has none.
class QDENGINE_API RangeOfDimensionCapability final : public CapabilitiesNode
{
public:
    RangeOfDimensionCapability(const FeatureIdWithContext& oPath, const FeaturePolicies& oPolicies,
                               const CapabilitiesManager& oCapabilities,
                               const IStateInfoManager* poStateInfo);
    CapabilityEnum GetCapabilityType() const override { return CAPABILITY_RANGE_OF_DIMENSION; }

    void GetRangeValues(Dimension& oLower, Dimension& oUpper) const
    {
        oLower = m_oLower;
        oUpper = m_oUpper;
    }

private:
    Dimension m_oLower;
    Dimension m_oUpper;
};
