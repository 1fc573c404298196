// ResolutionCapability: the capability view of resolution features: the
// resolutions the printer lists.
#pragma once

#include "datamodel/attributes/resolution.h"
#include "datamodel/featureref/capabilitiesnode.h"

#include <vector>

/// The supported resolutions in order; empty when the printer lists none.
class QDENGINE_API ResolutionCapability final : public CapabilitiesNode
{
public:
    ResolutionCapability(const FeatureIdWithContext& oPath, const FeaturePolicies& oPolicies,
                         const CapabilitiesManager& oCapabilities,
                         const IStateInfoManager* poStateInfo);
    CapabilityEnum GetCapabilityType() const override { return CAPABILITY_RESOLUTION; }

    unsigned int GetNumberOfValues() const
    {
        return static_cast<unsigned int>(m_voResolutions.size());
    }
    /// `ExceptionIndexOutOfBounds` for an index not below the count.
    Resolution GetResolutionByIndex(unsigned int uIndex) const;
    /// Replaces the vector's content by a copy of the list.
    void GetResolutions(std::vector<Resolution>& voResolutions) const
    {
        voResolutions = m_voResolutions;
    }

private:
    std::vector<Resolution> m_voResolutions;
};
