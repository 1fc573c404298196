// BooleanCapability: the capability view of Boolean and date-time features.
#pragma once

#include "datamodel/featureref/capabilitiesnode.h"

/// The base's answers only (required, read-only, state-only, interpreted states).
class QDENGINE_API BooleanCapability final : public CapabilitiesNode
{
public:
    BooleanCapability(const FeatureIdWithContext& oPath, const FeaturePolicies& oPolicies,
                      const CapabilitiesManager& oCapabilities,
                      const IStateInfoManager* poStateInfo)
        : CapabilitiesNode(oPath, oPolicies, oCapabilities, poStateInfo)
    {
    }
    CapabilityEnum GetCapabilityType() const override { return CAPABILITY_BOOLEAN; }
};
