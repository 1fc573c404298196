// SharedFeatureIdSet: a cheap-to-copy ordered set of features.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstddef>
#include <set>
#include <vector>

class FeatureId;

/// Orders shared feature ids by their feature numbers, and finds them by number.
struct QDENGINE_API FeatureIdPtrLess
{
    using is_transparent = void;
    static DataModelIds::tagFeatureEnum GetEnum(const SharedAttributeIdPtr& poId);
    static DataModelIds::tagFeatureEnum GetEnum(DataModelIds::tagFeatureEnum eFeature)
    {
        return eFeature;
    }
    template <typename A, typename B>
    bool operator()(const A& oFirst, const B& oSecond) const
    {
        return GetEnum(oFirst) < GetEnum(oSecond);
    }
};

/// A set of shared `FeatureId`s in the order of their numbers.
using FeatureIdPtrSet = std::set<SharedAttributeIdPtr, FeatureIdPtrLess>;

/// Copies and assignments share one set; `CreateDeepCopy` makes an
/// independent one. A default-constructed object holds a new empty set.
/// Belongs to one thread (the counts are plain integers).
class QDENGINE_API SharedFeatureIdSet
{
public:
    /// A new empty set.
    SharedFeatureIdSet();
    /// A new set holding `oFeatures`' elements.
    explicit SharedFeatureIdSet(const FeatureIdPtrSet& oFeatures);
    SharedFeatureIdSet(const SharedFeatureIdSet& oOther) = default;
    /// Shares the other's set.
    SharedFeatureIdSet& operator=(const SharedFeatureIdSet& oOther) = default;
    ~SharedFeatureIdSet() = default;

    bool IsEmpty() const { return m_poSet->empty(); }
    std::size_t GetSize() const { return m_poSet->size(); }
    bool IsFeatureIdInSet(const FeatureId& oFeature) const;
    bool IsFeatureIdInSet(const SharedAttributeIdPtr& poFeature) const;
    bool IsFeatureIdInSet(DataModelIds::tagFeatureEnum eFeature) const
    {
        return m_poSet->find(eFeature) != m_poSet->end();
    }
    /// A new set of the features in both.
    SharedFeatureIdSet GetIntersection(const SharedFeatureIdSet& oOther) const;
    /// An independent set with clones of the features.
    SharedFeatureIdSet CreateDeepCopy() const;
    /// The same size and the same features in order.
    bool operator==(const SharedFeatureIdSet& oOther) const;
    bool operator!=(const SharedFeatureIdSet& oOther) const { return !(*this == oOther); }
    /// Lexicographic by feature number; a proper prefix is less.
    bool operator<(const SharedFeatureIdSet& oOther) const;

    // Changes, seen by every object that shares the set.
    /// Adds a clone of `oFeature`; nothing when its number is present.
    void InsertFeatureId(const FeatureId& oFeature);
    /// Adds `poFeature` itself, which must hold a `FeatureId`.
    void InsertFeatureId(const SharedAttributeIdPtr& poFeature);
    /// Whether the number was present.
    bool RemoveFeatureId(DataModelIds::tagFeatureEnum eFeature);

    const FeatureIdPtrSet& GetSet() const { return *m_poSet; }
    /// The features in order.
    void GetVectorOfFeatures(std::vector<FeatureId>& voFeatures) const;

private:
    SharedPtr<FeatureIdPtrSet> m_poSet;
};
