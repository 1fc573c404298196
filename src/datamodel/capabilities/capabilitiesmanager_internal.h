// Helpers shared by the files that make up CapabilitiesManager.
#pragma once

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/capabilities/capabilitiesmanager.h"

#include <memory>
#include <vector>

namespace capabilitiesmanager_internal
{
using DataModelIds::CapabilityTypeEnum;

/// "vdrv-print-vpif": a Boolean feature whose supported features, as a
/// pseudo collection, are the features printed into the job ticket.
inline constexpr DataModelIds::tagFeatureEnum s_eFeatPrintVpif = DataModelIds::FEAT_VDRV_PRINT_VPIF;

inline const FeatureId& LeafFeature(const SettingIdWithContext& oPath)
{
    return static_cast<const FeatureId&>(oPath.GetSetting());
}

inline FeatureIdWithContext AsFeaturePath(const SettingIdWithContext& oPath)
{
    return FeatureIdWithContext(oPath);
}

/// The collection above the leaf setting; the job root (an empty path) for
/// a top-level setting.
inline FeatureIdWithContext ParentOf(const SettingIdWithContext& oPath)
{
    std::unique_ptr<SettingIdWithContext> poParent = oPath.GetSettingParent();
    return poParent ? FeatureIdWithContext(*poParent) : FeatureIdWithContext();
}

/// Whether the leaf feature of `oPath` has a capability of `eType`; writing
/// one it does not have would name a capability without dictionary entry.
inline bool HasCapability(const SettingIdWithContext& oPath, CapabilityTypeEnum eType)
{
    return !oPath.IsFeatJob() && CapabilityId::DoesCapabilityIdExist(LeafFeature(oPath), eType);
}

/// The list's own vector, not a copy: the store's writers only read it.
inline const std::vector<FeatureId>& ToVector(const FeatureIdList& oFeatures)
{
    return oFeatures.GetFeatures();
}

/// The set of the paths collection + feature for the features of `oSet`.
inline void AddMemberPaths(const FeatureIdWithContext& oCollection, const SharedFeatureIdSet& oSet,
                           bool fOnlyMaybeRequired, SetOfSettingIds& oOut)
{
    for (const SharedAttributeIdPtr& poFeature : oSet.GetSet())
    {
        const FeatureId& oFeature = static_cast<const FeatureId&>(*poFeature);
        if (fOnlyMaybeRequired &&
            oFeature.GetRequiredPolicyEnum() != DataModelIds::E_REQUIRED_MAYBE)
            continue;
        // Built once, on the heap, sharing the set's feature id; the set takes
        // it as it is.
        auto poPath = std::make_unique<FeatureIdWithContext>(oCollection);
        poPath->PushSharedSetting(poFeature);
        if (!oOut.Contains(*poPath))
            oOut.InsertSetting(SharedSettingIdWithContextPtr(poPath.release()));
    }
}
}  // namespace capabilitiesmanager_internal
