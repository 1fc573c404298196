// StringCapability: the characters a string feature accepts and how many,
// copied when the view is built.
#include "datamodel/featureref/stringcapability.h"

#include "datamodel/capabilities/capabilitiesmanager.h"

StringCapability::StringCapability(const FeatureIdWithContext& oPath,
                                   const FeaturePolicies& oPolicies,
                                   const CapabilitiesManager& oCapabilities,
                                   const IStateInfoManager* poStateInfo)
    : CapabilitiesNode(oPath, oPolicies, oCapabilities, poStateInfo)
{
    m_sSupportedCharacters =
        oCapabilities.GetSupportedCharacters(GetFeatureIdWithContextRef(), nullptr);
    // The query works on local copies that start at 0 and 1024. The members change only when it
    // returns true, so a failed query keeps the defaults even if it has written to its arguments.
    int iMin = m_iMinCharacters;
    int iMax = m_iMaxCharacters;
    if (oCapabilities.GetIntegerRange(GetFeatureIdWithContextRef(), iMin, iMax))
    {
        // Both limits are taken over together, so a minimum from the feature is not mixed with the
        // default maximum.
        m_iMinCharacters = iMin;
        m_iMaxCharacters = iMax;
    }
}
