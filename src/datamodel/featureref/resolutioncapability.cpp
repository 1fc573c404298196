// ResolutionCapability: the resolutions a printer lists for a feature, copied
// when the view is built.
#include "datamodel/featureref/resolutioncapability.h"

#include "datamodel/capabilities/capabilitiesmanager.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

ResolutionCapability::ResolutionCapability(const FeatureIdWithContext& oPath,
                                           const FeaturePolicies& oPolicies,
                                           const CapabilitiesManager& oCapabilities,
                                           const IStateInfoManager* poStateInfo)
    : CapabilitiesNode(oPath, oPolicies, oCapabilities, poStateInfo)
{
    // The query needs the path held by the base class, so it belongs in the body, after the base
    // constructor has run. Later reads use this copy and do not ask the manager again.
    oCapabilities.GetResolutions(GetFeatureIdWithContextRef(), m_voResolutions);
}

Resolution ResolutionCapability::GetResolutionByIndex(unsigned int uIndex) const
{
    // With three resolutions, 0 to 2 pass and 3 throws; with an empty list even 0 throws.
    if (uIndex >= m_voResolutions.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    return m_voResolutions[uIndex];
}
