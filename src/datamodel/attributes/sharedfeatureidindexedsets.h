// SharedFeatureIdIndexedSets: a cheap-to-copy vector of feature sets.
#pragma once

#include "datamodel/attributes/sharedfeatureidset.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstddef>
#include <vector>

/// Feature sets addressed by index. A default-constructed object holds no
/// vector until the first write; copies share the vector. Belongs to one thread.
class QDENGINE_API SharedFeatureIdIndexedSets
{
public:
    /// No vector.
    SharedFeatureIdIndexedSets() = default;
    /// A vector of the one set (shared).
    explicit SharedFeatureIdIndexedSets(const SharedFeatureIdSet& oSet);
    SharedFeatureIdIndexedSets(const SharedFeatureIdIndexedSets& oOther) = default;
    SharedFeatureIdIndexedSets& operator=(const SharedFeatureIdIndexedSets& oOther) = default;
    ~SharedFeatureIdIndexedSets() = default;

    /// True without a vector.
    bool AreAllEmpty() const;
    std::size_t GetNumSharedFeatureIdSets() const;
    /// The sum of the sets' sizes.
    std::size_t GetTotalSize() const;
    bool IsFeatureIdInAnySet(const FeatureId& oFeature) const;
    /// Appends the feature numbers of every set, set by set in index order
    /// (a feature of two sets twice).
    void AppendFeatureEnums(std::vector<DataModelIds::tagFeatureEnum>& veFeatures) const;
    /// The set at `uIndex`; makes the vector on first use.
    /// Requires: `uIndex` below `GetNumSharedFeatureIdSets`.
    SharedFeatureIdSet& GetSharedFeatureIdSetRef(std::size_t uIndex);
    /// Stores `oSet` at `uIndex`, appending empty sets up to it first.
    void SetSharedFeatureIdSet(const SharedFeatureIdSet& oSet, std::size_t uIndex);
    /// The features in some set of each, as one set; empty when either has no vector.
    SharedFeatureIdSet GetIntersection(const SharedFeatureIdIndexedSets& oOther) const;
    /// Whether a feature is in a set of both (what `GetIntersection` would
    /// answer non-empty), without building either union.
    bool Intersects(const SharedFeatureIdIndexedSets& oOther) const;
    /// An independent copy (deep copies of the sets).
    SharedFeatureIdIndexedSets CreateDeepCopy() const;

private:
    /// Every feature of every set, once.
    FeatureIdPtrSet GetUnion() const;
    std::vector<SharedFeatureIdSet>& GetVector();

    SharedPtr<std::vector<SharedFeatureIdSet>> m_poSets;
};
