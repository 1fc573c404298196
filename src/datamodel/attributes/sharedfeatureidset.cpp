/*
 * Implements a feature set as a shared pointer to an ordered std::set of feature pointers. Lookup,
 * equality, ordering and intersection all work on feature numbers through FeatureIdPtrLess, not on
 * pointer addresses. Changes go straight into the shared set, so they reach the other handles to
 * it.
 */
#include "datamodel/attributes/sharedfeatureidset.h"

#include "datamodel/attributes/featureid.h"

#include <algorithm>
#include <iterator>

DataModelIds::tagFeatureEnum FeatureIdPtrLess::GetEnum(const SharedAttributeIdPtr& poId)
{
    // The cast is unchecked: an id of another type or a null pointer must not get into a set
    // ordered by this comparator.
    return static_cast<const FeatureId&>(*poId).GetFeatureEnum();
}

SharedFeatureIdSet::SharedFeatureIdSet() : m_poSet(new FeatureIdPtrSet()) {}

SharedFeatureIdSet::SharedFeatureIdSet(const FeatureIdPtrSet& oFeatures)
    : m_poSet(new FeatureIdPtrSet(oFeatures))
{
}

bool SharedFeatureIdSet::IsFeatureIdInSet(const FeatureId& oFeature) const
{
    return IsFeatureIdInSet(oFeature.GetFeatureEnum());
}

bool SharedFeatureIdSet::IsFeatureIdInSet(const SharedAttributeIdPtr& poFeature) const
{
    return m_poSet->find(poFeature) != m_poSet->end();
}

SharedFeatureIdSet SharedFeatureIdSet::GetIntersection(const SharedFeatureIdSet& oOther) const
{
    SharedFeatureIdSet oResult;
    std::set_intersection(
        m_poSet->begin(), m_poSet->end(), oOther.m_poSet->begin(), oOther.m_poSet->end(),
        std::inserter(*oResult.m_poSet, oResult.m_poSet->end()), FeatureIdPtrLess());
    return oResult;
}

SharedFeatureIdSet SharedFeatureIdSet::CreateDeepCopy() const
{
    SharedFeatureIdSet oCopy;
    // The source is already in order, so the end of the copy is the right hint and spares a search
    // for each insertion.
    for (const SharedAttributeIdPtr& poFeature : *m_poSet)
        oCopy.m_poSet->insert(oCopy.m_poSet->end(),
                              SharedAttributeIdPtr(poFeature->Clone().release()));
    return oCopy;
}

bool SharedFeatureIdSet::operator==(const SharedFeatureIdSet& oOther) const
{
    // std::equal gets no end for the second range here, so the sizes must match before it runs.
    if (m_poSet->size() != oOther.m_poSet->size())
        return false;
    return std::equal(m_poSet->begin(), m_poSet->end(), oOther.m_poSet->begin(),
                      [](const SharedAttributeIdPtr& po1, const SharedAttributeIdPtr& po2)
                      { return FeatureIdPtrLess::GetEnum(po1) == FeatureIdPtrLess::GetEnum(po2); });
}

bool SharedFeatureIdSet::operator<(const SharedFeatureIdSet& oOther) const
{
    return std::lexicographical_compare(m_poSet->begin(), m_poSet->end(), oOther.m_poSet->begin(),
                                        oOther.m_poSet->end(), FeatureIdPtrLess());
}

void SharedFeatureIdSet::InsertFeatureId(const FeatureId& oFeature)
{
    // Looking up the number first avoids cloning a feature that the set would then reject.
    if (!IsFeatureIdInSet(oFeature.GetFeatureEnum()))
        m_poSet->insert(SharedAttributeIdPtr(oFeature.Clone().release()));
}

void SharedFeatureIdSet::InsertFeatureId(const SharedAttributeIdPtr& poFeature)
{
    m_poSet->insert(poFeature);
}

bool SharedFeatureIdSet::RemoveFeatureId(DataModelIds::tagFeatureEnum eFeature)
{
    const auto it = m_poSet->find(eFeature);
    if (it == m_poSet->end())
        return false;
    m_poSet->erase(it);
    return true;
}

void SharedFeatureIdSet::GetVectorOfFeatures(std::vector<FeatureId>& voFeatures) const
{
    // Appends copies of the features; what the vector already holds stays in front.
    for (const SharedAttributeIdPtr& poFeature : *m_poSet)
        voFeatures.push_back(static_cast<const FeatureId&>(*poFeature));
}
