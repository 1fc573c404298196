// StringCapability: the capability view of string and bytes features: the
// characters they accept and how many.
#pragma once

#include "datamodel/featureref/capabilitiesnode.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// The supported characters (empty when the feature has none) and the
/// minimum and maximum number of characters (0 and 1024 unless the feature
/// has an integer range).
class QDENGINE_API StringCapability final : public CapabilitiesNode
{
public:
    StringCapability(const FeatureIdWithContext& oPath, const FeaturePolicies& oPolicies,
                     const CapabilitiesManager& oCapabilities,
                     const IStateInfoManager* poStateInfo);
    CapabilityEnum GetCapabilityType() const override { return CAPABILITY_STRING; }

    CVString GetSupportedCharacters() const { return m_sSupportedCharacters; }
    std::int32_t GetMinCharacters() const { return m_iMinCharacters; }
    std::int32_t GetMaxCharacters() const { return m_iMaxCharacters; }

private:
    CVString m_sSupportedCharacters;
    std::int32_t m_iMinCharacters = 0;
    std::int32_t m_iMaxCharacters = 1024;
};
