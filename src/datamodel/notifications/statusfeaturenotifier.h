// StatusFeatureNotifier: groups changed status features by the collection
// that holds them, for the settings store's supported-features hook.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"
#include "platform/exports.h"

class SetOfSettingIds;
class SharedFeatureIdSetMap;

/// Applied to each changed path (`VisitPath`): a feature path whose feature
/// is a status feature (`E_IS_STATUS`) adds its feature to the map's set for
/// its parent collection (the path's context without list item ids), made
/// when missing. Capability paths and other features are passed over. The
/// map is not owned.
class QDENGINE_API StatusFeatureNotifier final : public SettingIdWithContextOperator
{
public:
    explicit StatusFeatureNotifier(SharedFeatureIdSetMap& oMap) : m_poMap(&oMap) {}

    void VisitPath(const SharedSettingIdWithContextPtr& poPath) const override;
    /// Whether the path is a feature path of a status feature, the paths
    /// `VisitPath` files.
    static bool IsStatusFeaturePath(const SettingIdWithContext& oPath);
    /// Whether any path of the set is one.
    static bool HoldsStatusFeaturePath(const SetOfSettingIds& oPaths);
    /// The same as `VisitPath`; never changes the path and answers false.
    bool OperateOnPath(SharedSettingIdWithContextPtr& poPath) override;

private:
    SharedFeatureIdSetMap* m_poMap;
};
