// ListOfFeaturesSettingsReference: a view of a setting whose value is a list
// of features, answered from the settings store's feature-list cache.
#pragma once

#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "platform/exports.h"

#include <cstddef>
#include <memory>
#include <vector>

class FeatureId;
class ListOfValues;
class SettingIdWithContext;
class Settings;

/// Points into a store's tree (the list must outlive the view) or holds
/// feature sets given to it. The feature sets are filled on first use from
/// the store's "Feature List Caches" (built from the list on a miss). A view
/// without a list is empty. Belongs to the thread of its store.
class QDENGINE_API ListOfFeaturesSettingsReference
{
public:
    /// The list is looked up in the store.
    ListOfFeaturesSettingsReference(Settings& oSettings, const SettingIdWithContext& oPath);
    /// `poList` may be null; `fSetsGiven` says that the feature sets will be
    /// given (`AddFeaturesAtSpecificIndex`) instead of read from the cache.
    ListOfFeaturesSettingsReference(Settings& oSettings, const SettingIdWithContext& oPath,
                                    ListOfValues* poList, bool fSetsGiven);
    ListOfFeaturesSettingsReference(const ListOfFeaturesSettingsReference& oOther);
    ListOfFeaturesSettingsReference& operator=(const ListOfFeaturesSettingsReference& oOther);
    ~ListOfFeaturesSettingsReference();

    /// The features as indexed sets (one set unless sets were given).
    const SharedFeatureIdIndexedSets& GetAsSharedFeatureIdIndexedSets() const;
    bool IsEmpty() const;
    std::size_t GetSize() const;
    bool IsFeatureIdInList(const FeatureId& oFeature) const;
    bool HasAtLeastOneFeatureInCommon(const ListOfFeaturesSettingsReference& oOther) const;
    /// From the given sets, else from the list in list order.
    void GetVectorOfFeatures(std::vector<FeatureId>& voFeatures) const;
    /// Stores `oSet` at `uIndex`, merged into a set already there.
    void AddFeaturesAtSpecificIndex(const SharedFeatureIdSet& oSet, std::size_t uIndex);

    const SettingIdWithContext& GetSettingIdWithContext() const { return *m_poPath; }
    const ListOfValues* GetListOfValues() const { return m_poList; }

private:
    friend class Settings;

    /// Removes the list element holding the feature and refreshes the
    /// cached set; false when the feature is not in the list.
    bool RemoveFeatureIdFromList(const FeatureId& oFeature);

    Settings* m_poSettings;
    std::unique_ptr<SettingIdWithContext> m_poPath;
    ListOfValues* m_poList;  ///< not owned; may be null
    bool m_fSetsGiven;
    mutable SharedFeatureIdIndexedSets m_oSets;
    mutable bool m_fSetsFilled = false;
};
