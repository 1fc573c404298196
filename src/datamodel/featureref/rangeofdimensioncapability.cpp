// RangeOfDimensionCapability: the dimension range of a feature, copied when
// the view is built.
#include "datamodel/featureref/rangeofdimensioncapability.h"

#include "datamodel/capabilities/capabilitiesmanager.h"

RangeOfDimensionCapability::RangeOfDimensionCapability(const FeatureIdWithContext& oPath,
                                                       const FeaturePolicies& oPolicies,
                                                       const CapabilitiesManager& oCapabilities,
                                                       const IStateInfoManager* poStateInfo)
    : CapabilitiesNode(oPath, oPolicies, oCapabilities, poStateInfo)
{
    oCapabilities.GetDimensionRange(GetFeatureIdWithContextRef(), m_oLower, m_oUpper);
}
