// ListOfFeaturesCapability: the capability view of a collection: which member
// features are supported and which take part in the job ticket.
#pragma once

#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/featureref/capabilitiesnode.h"

/// A deep copy of the collection's supported member sets, taken when built,
/// and the members loaded from, saved in and printed in the job ticket
/// (empty while "vdrv-print-vpif" is not supported).
class QDENGINE_API ListOfFeaturesCapability final : public CapabilitiesNode
{
public:
    ListOfFeaturesCapability(const FeatureIdWithContext& oPath, const FeaturePolicies& oPolicies,
                             const CapabilitiesManager& oCapabilities,
                             const IStateInfoManager* poStateInfo);
    CapabilityEnum GetCapabilityType() const override { return CAPABILITY_LIST_OF_FEATURES; }

    /// The member is in any of the supported sets.
    bool IsSupported(const FeatureId& oFeature) const;
    /// The total size of the supported sets.
    unsigned int GetNumberOfFeatures() const;
    /// Counting set by set, each in its order; `ExceptionIndexOutOfBounds`
    /// for an index not below `GetNumberOfFeatures`.
    const FeatureId& GetFeatureId(unsigned int uIndex) const;
    bool IsLoadedFromVpif(const FeatureId& oFeature) const;
    bool IsSavedInVpif(const FeatureId& oFeature) const;
    bool IsPrintedInVpif(const FeatureId& oFeature) const;

private:
    SharedFeatureIdIndexedSets m_oSupportedFeatures;
    SharedFeatureIdSet m_oLoadedFromVpif;
    SharedFeatureIdSet m_oSavedInVpif;
    SharedFeatureIdSet m_oPrintedInVpif;
};
