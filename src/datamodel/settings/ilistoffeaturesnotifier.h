// IListOfFeaturesNotifier: told of the features added to and removed from a
// list-of-features setting.
#pragma once

class SettingIdWithContext;
class SharedFeatureIdSet;

/// Implemented by the capabilities manager for its store.
class IListOfFeaturesNotifier
{
public:
    virtual ~IListOfFeaturesNotifier() = default;
    /// The list at `oPath` gained `oAdded` and lost `oRemoved`.
    virtual void ListOfFeaturesChanged(const SettingIdWithContext& oPath,
                                       const SharedFeatureIdSet& oAdded,
                                       const SharedFeatureIdSet& oRemoved, bool fFlag) = 0;
};
