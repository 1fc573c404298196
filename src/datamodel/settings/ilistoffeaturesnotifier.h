// IListOfFeaturesNotifier: told of the features added to and removed from a
// list-of-features setting.
#pragma once

#include "datamodel/attributes/datamodelids.h"

#include <utility>
#include <vector>

class SetOfSettingIds;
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
    /// An import brought `oImported` into the list at `oPath` and took
    /// `oRemoved` out of it: the paths of the features concerned join the
    /// import's change sets of the same kinds (by change type).
    virtual void AddImportedListOfFeaturesChanges(
        const SettingIdWithContext& oPath, const SharedFeatureIdSet& oImported,
        const SharedFeatureIdSet& oRemoved,
        const std::vector<std::pair<DataModelIds::FeatureChangeEnum, SetOfSettingIds*>>&
            voSets) = 0;
    /// Forgets every answer drawn from the lists of features, so that the
    /// next question reads the store again: called around imports that
    /// rewrite the store wholesale. Nothing here.
    virtual void Reset() {}
};
