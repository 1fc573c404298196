/*
 * Keeps feature sets in a vector that is created on demand and then shared between copies. Readers
 * test the pointer first and treat a missing vector as no sets, while the mutators go through
 * GetVector, which makes it. Queries over several sets either walk them one by one or merge them
 * into one ordered union first.
 */
#include "datamodel/attributes/sharedfeatureidindexedsets.h"

#include "datamodel/attributes/featureid.h"

#include <algorithm>
#include <iterator>

SharedFeatureIdIndexedSets::SharedFeatureIdIndexedSets(const SharedFeatureIdSet& oSet)
    : m_poSets(new std::vector<SharedFeatureIdSet>{oSet})
{
}

std::vector<SharedFeatureIdSet>& SharedFeatureIdIndexedSets::GetVector()
{
    // An object copied while it has no vector has nothing to share yet, so this later vector is
    // not seen by that copy.
    if (m_poSets.Get() == nullptr)
        m_poSets.Reset(new std::vector<SharedFeatureIdSet>());
    return *m_poSets;
}

bool SharedFeatureIdIndexedSets::AreAllEmpty() const
{
    if (m_poSets.Get() == nullptr)
        return true;
    return std::all_of(m_poSets->begin(), m_poSets->end(),
                       [](const SharedFeatureIdSet& oSet) { return oSet.IsEmpty(); });
}

std::size_t SharedFeatureIdIndexedSets::GetNumSharedFeatureIdSets() const
{
    return m_poSets.Get() == nullptr ? 0 : m_poSets->size();
}

std::size_t SharedFeatureIdIndexedSets::GetTotalSize() const
{
    std::size_t nTotal = 0;
    if (m_poSets.Get() != nullptr)
    {
        // Sizes are added without merging: the sets {7, 8} and {8, 9} give 4, although they hold
        // three different features.
        for (const SharedFeatureIdSet& oSet : *m_poSets)
            nTotal += oSet.GetSize();
    }
    return nTotal;
}

bool SharedFeatureIdIndexedSets::IsFeatureIdInAnySet(const FeatureId& oFeature) const
{
    if (m_poSets.Get() == nullptr)
        return false;
    return std::any_of(m_poSets->begin(), m_poSets->end(),
                       [&oFeature](const SharedFeatureIdSet& o)
                       { return o.IsFeatureIdInSet(oFeature); });
}

void SharedFeatureIdIndexedSets::AppendFeatureEnums(
    std::vector<DataModelIds::tagFeatureEnum>& veFeatures) const
{
    if (m_poSets.Get() == nullptr)
        return;
    for (const SharedFeatureIdSet& oSet : *m_poSets)
        for (const SharedAttributeIdPtr& poFeature : oSet.GetSet())
            veFeatures.push_back(FeatureIdPtrLess::GetEnum(poFeature));
}

SharedFeatureIdSet& SharedFeatureIdIndexedSets::GetSharedFeatureIdSetRef(std::size_t uIndex)
{
    // The index operator does no range check, and a vector made by this very call is empty, so the
    // slot must exist beforehand.
    return GetVector()[uIndex];
}

void SharedFeatureIdIndexedSets::SetSharedFeatureIdSet(const SharedFeatureIdSet& oSet,
                                                       std::size_t uIndex)
{
    std::vector<SharedFeatureIdSet>& voSets = GetVector();
    // With one set stored and uIndex 3, three empty sets are appended, and the last of them is
    // then overwritten.
    while (voSets.size() <= uIndex)
        voSets.emplace_back();
    voSets[uIndex] = oSet;
}

FeatureIdPtrSet SharedFeatureIdIndexedSets::GetUnion() const
{
    FeatureIdPtrSet oUnion;
    if (m_poSets.Get() != nullptr)
    {
        // Insertion compares feature numbers, so for a feature in several sets the pointer from
        // the lowest index is kept.
        for (const SharedFeatureIdSet& oSet : *m_poSets)
            oUnion.insert(oSet.GetSet().begin(), oSet.GetSet().end());
    }
    return oUnion;
}

SharedFeatureIdSet SharedFeatureIdIndexedSets::GetIntersection(
    const SharedFeatureIdIndexedSets& oOther) const
{
    if (m_poSets.Get() == nullptr || oOther.m_poSets.Get() == nullptr)
        return SharedFeatureIdSet();
    const FeatureIdPtrSet oMine = GetUnion();
    const FeatureIdPtrSet oTheirs = oOther.GetUnion();
    FeatureIdPtrSet oBoth;
    // The algorithm needs both ranges sorted by the comparator it is given, which the unions are.
    // It copies matches from the first range, so the result points to this object's features, not
    // to the other's.
    std::set_intersection(oMine.begin(), oMine.end(), oTheirs.begin(), oTheirs.end(),
                          std::inserter(oBoth, oBoth.end()), FeatureIdPtrLess());
    return SharedFeatureIdSet(oBoth);
}

bool SharedFeatureIdIndexedSets::Intersects(const SharedFeatureIdIndexedSets& oOther) const
{
    if (m_poSets.Get() == nullptr || oOther.m_poSets.Get() == nullptr)
        return false;
    for (const SharedFeatureIdSet& oMine : *m_poSets)
        for (const SharedAttributeIdPtr& poFeature : oMine.GetSet())
            for (const SharedFeatureIdSet& oTheirs : *oOther.m_poSets)
                if (oTheirs.IsFeatureIdInSet(poFeature))
                    return true;
    return false;
}

SharedFeatureIdIndexedSets SharedFeatureIdIndexedSets::CreateDeepCopy() const
{
    SharedFeatureIdIndexedSets oCopy;
    if (m_poSets.Get() == nullptr)
        return oCopy;
    // GetVector creates the copy's vector even when the source vector has no elements; a source
    // without a vector has already returned.
    std::vector<SharedFeatureIdSet>& voCopy = oCopy.GetVector();
    for (const SharedFeatureIdSet& oSet : *m_poSets)
        voCopy.push_back(oSet.CreateDeepCopy());
    return oCopy;
}
