// ConstrainableFeature's construction, order and expansion into feature states.
#include "constraintengine/constrainablefeature.h"

#include "constraintengine/constraintenginemkii.h"
#include "constraintengine/contextsetiterator.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintenginemkiihost.h"
#include "datamodel/attributes/featureidwithcontext.h"

using namespace DataModelIds;

namespace
{

// Holds one default-constructed path, the context of a feature that was named without any. Each
// call makes a new set, so features built this way do not share one.
SharedPtr<ContextSet> JobContextSet()
{
    auto* poSet = new ContextSet();
    poSet->Add(FeatureIdWithContext());
    return SharedPtr<ContextSet>(poSet);
}

}  // namespace

// The set is empty but not null, so comparisons can dereference it. Including an empty set
// represents no path at all.
ConstrainableFeature::ConstrainableFeature()
    : m_oFeature(), m_poContexts(new ContextSet()), m_eMode(SET_INCLUDE)
{
}

ConstrainableFeature::ConstrainableFeature(tagFeatureEnum eFeature)
    : m_oFeature(eFeature), m_poContexts(JobContextSet()), m_eMode(SET_INCLUDE)
{
}

ConstrainableFeature::ConstrainableFeature(const FeatureId& oFeature)
    : m_oFeature(oFeature), m_poContexts(JobContextSet()), m_eMode(SET_INCLUDE)
{
}

ConstrainableFeature::ConstrainableFeature(const FeatureIdWithContext& oPath)
    : m_oFeature(oPath.GetSetting().GetFeatureEnum()),
      m_poContexts(new ContextSet()),
      m_eMode(SET_INCLUDE)
{
    // The path is split: its last setting became the feature above, and what leads to it becomes
    // the single context. `GetContext` is dereferenced, so it must not be null for the path given.
    m_poContexts->Add(FeatureIdWithContext(*oPath.GetContext()));
}

ConstrainableFeature::ConstrainableFeature(const FeatureId& oFeature,
                                           const FeatureIdWithContext& oContext)
    : m_oFeature(oFeature), m_poContexts(new ContextSet()), m_eMode(SET_INCLUDE)
{
    m_poContexts->Add(oContext);
}

ConstrainableFeature::ConstrainableFeature(const FeatureId& oFeature, const ContextSet& oContexts,
                                           tagSetIncludeOrExcludeEnum eMode)
    : m_oFeature(oFeature), m_poContexts(new ContextSet(oContexts)), m_eMode(eMode)
{
}

// Shares the caller's set, where the constructor above copies it, so later changes to that set
// show here too. `IsRepresented`, the iterator and the comparisons dereference the set and need it
// non-null.
ConstrainableFeature::ConstrainableFeature(const FeatureId& oFeature,
                                           const SharedPtr<ContextSet>& poContexts,
                                           tagSetIncludeOrExcludeEnum eMode)
    : m_oFeature(oFeature), m_poContexts(poContexts), m_eMode(eMode)
{
}

ConstrainableFeature& ConstrainableFeature::operator=(const ConstrainableFeature& oOther)
{
    if (this != &oOther)
    {
        m_oFeature = oOther.m_oFeature;
        m_poContexts = oOther.m_poContexts;
        m_eMode = oOther.m_eMode;
        m_poEngine = oOther.m_poEngine;
    }
    return *this;
}

ContextSetIterator ConstrainableFeature::GetContextSetIterator() const
{
    return m_poContexts->GetIterator();
}

std::uint32_t ConstrainableFeature::GetNumberOfContexts() const
{
    return m_poContexts.Get() ? m_poContexts->GetSize() : 0;
}

// Compares the contents of the sets, so separately built features can be equal. The engine is left
// out, here and in `operator<`.
bool ConstrainableFeature::operator==(const ConstrainableFeature& oOther) const
{
    if (this == &oOther)
        return true;
    return m_oFeature == oOther.m_oFeature && m_eMode == oOther.m_eMode &&
           *m_poContexts == *oOther.m_poContexts;
}

// Orders by feature, then mode, then contexts; a later key is looked at only when the earlier ones
// are equal.
bool ConstrainableFeature::operator<(const ConstrainableFeature& oOther) const
{
    if (this == &oOther)
        return false;
    if (m_oFeature.GetFeatureEnum() != oOther.m_oFeature.GetFeatureEnum())
        return m_oFeature.GetFeatureEnum() < oOther.m_oFeature.GetFeatureEnum();
    if (m_eMode != oOther.m_eMode)
        return m_eMode < oOther.m_eMode;
    return *m_poContexts < *oOther.m_poContexts;
}

bool ConstrainableFeature::IsRepresented(const FeatureIdWithContext& oPath) const
{
    if (oPath.GetSetting().GetFeatureEnum() != m_oFeature.GetFeatureEnum())
        return false;
    const bool fContained = m_poContexts->Contains(FeatureIdWithContext(*oPath.GetContext()));
    // An excluding set turns the answer round: with an empty one, the feature is represented in
    // every context.
    return m_eMode == SET_INCLUDE ? fContained : !fContained;
}

bool ConstrainableFeature::IsContextInvolved(const FeatureIdWithContext& oContext) const
{
    // Answered without looking at the set, so for an excluding feature even a listed context
    // counts as involved.
    if (m_eMode == SET_EXCLUDE)
        return true;
    for (const auto& poContext : m_poContexts->GetContexts())
        if (poContext->StartsWith(oContext))
            return true;
    return false;
}

void ConstrainableFeature::GetAllRepresentedFeatures(
    std::vector<SharedPtr<FeatureInfo>>& vpoStates) const
{
    // Without contexts or an engine the caller's vector is left as it was. Otherwise states are
    // appended to what it already holds.
    if (!m_poContexts.Get() || !m_poEngine)
        return;
    IConstraintEngineMkIIHost& oHost = m_poEngine->GetHost();
    bool fAskedContexts = false;
    std::vector<FeatureIdWithContext> voExisting;
    // The mode is not consulted: the contexts of an excluding set are expanded just like those of
    // an including one.
    for (const auto& poContext : m_poContexts->GetContexts())
    {
        FeatureIdWithContext oPath(*poContext, m_oFeature);
        SharedPtr<FeatureInfo> poState;
        if (!poContext->ContainsListOfValuesOfListOfAttributes())
        {
            oHost.GetFeatureInfo(poState, oPath, true);
            vpoStates.push_back(poState);
            continue;
        }
        // Has to come before the lookup, so that the state asked for and the comparison with the
        // items below use the same completed path.
        oPath.EnsureParentListOfValuesHaveItemIds();
        oHost.GetFeatureInfo(poState, oPath, true);
        vpoStates.push_back(poState);
        // The host is asked at most once per call, and not at all when no context contains such a
        // list.
        if (!fAskedContexts)
        {
            oHost.GetAllContextsForFeature(m_oFeature, voExisting);
            fAskedContexts = true;
        }
        // Set once the run of matching items has begun; the next mismatch ends the search. This
        // relies on the host listing the items of one path next to each other: for mismatch,
        // match, match, mismatch, two states are added and the rest is not read.
        bool fMatched = false;
        // The host answers the contexts the feature lives in; each item's
        // path is its context with the feature appended.
        for (const FeatureIdWithContext& oExistingContext : voExisting)
        {
            // Skipped before the match test, so a context without a non-zero item id neither adds
            // a state nor ends a run.
            if (!oExistingContext.ContainsNonZeroListOfValuesItemId())
                continue;
            const FeatureIdWithContext oItemPath(oExistingContext, m_oFeature);
            if (oItemPath.IsEqualIgnoringListOfValuesItemIds(oPath))
            {
                fMatched = true;
                SharedPtr<FeatureInfo> poItem;
                oHost.GetFeatureInfo(poItem, oItemPath, true);
                vpoStates.push_back(poItem);
            }
            else if (fMatched)
                break;
        }
    }
}
