/*
 * Generates candidate paths one by one as a resumable walk: Initialize splits the asked path into
 * context components and a leaf, GetNextWalked picks a selection of components, and BuildCandidate
 * turns it into a path. The position lives in the index and pending members, so every return can
 * be resumed by the next call. For components A, B the order is A with B swapped, A swapped with
 * B, A, A swapped, B, B swapped, then possibly the leaf alone. With a store of kept walks, HasMore
 * and GetNext replay a finished walk instead.
 */
#include "datamodel/settings/contextfeatureexpansion.h"

#include "datamodel/attributes/capabilitydictionary.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/attributes/featureid.h"

#include <array>

namespace
{

const FeatureId& FeatureOf(const SettingIdWithContext& oComponent)
{
    return static_cast<const FeatureId&>(oComponent.GetSetting());
}

/// A component appended as it stands: its feature and its list item.
void AppendComponent(SettingIdWithContext& oCandidate, const SettingIdWithContext& oComponent)
{
    oCandidate.PushSettingIdWithContext(oComponent);
}

}  // namespace

ContextFeatureExpansion::ContextFeatureExpansion(const SettingIdWithContext& oPath,
                                                 bool fIncludeLeafAlone, KeptWalks* poKept)
    : m_fIncludeLeafAlone(fIncludeLeafAlone),
      m_poAsked(oPath.Clone().release()),
      m_poKeptWalks(poKept)
{
}

ContextFeatureExpansion::~ContextFeatureExpansion() = default;

void ContextFeatureExpansion::UseKeptWalk()
{
    KeptWalks& oKept = *m_poKeptWalks;
    m_poKeptWalks = nullptr;  // looked at once
    // The early return leaves m_poKept null, so this object falls back to the lazy walk.
    if (!FeatureDictionary::NoDictionaryHasOwnEntries() ||
        !CapabilityDictionary::NoDictionaryHasOwnEntries())
        return;
    const SettingIdWithContext& oAsked = *m_poAsked;
    std::vector<KeptWalks::Walk>& voWalks =
        oKept.m_oWalks[oAsked.GetSettingIdWithContextChecksum()];
    for (const KeptWalks::Walk& oWalk : voWalks)
    {
        // The checksum only finds the bucket, and different paths may share one, so flag, kind and
        // path are compared as well.
        if (oWalk.fIncludeLeafAlone == m_fIncludeLeafAlone &&
            oWalk.poAsked->GetSettingIdWithContextKind() == oAsked.GetSettingIdWithContextKind() &&
            oWalk.poAsked->IsEqual(oAsked))
        {
            m_poKept = oWalk.poCandidates;
            return;
        }
    }
    // The whole walk, as the lazy one would yield it to the end.
    ContextFeatureExpansion oWalk(oAsked, m_fIncludeLeafAlone);
    auto poCandidates = std::make_shared<KeptCandidates>();
    while (oWalk.HasMoreWalked())
    {
        const std::uint32_t uBefore = oWalk.m_uCandidates;
        SharedSettingIdWithContextPtr poPath = oWalk.GetNextWalked();
        poCandidates->push_back(
            {std::move(poPath), oWalk.m_fLastWasPlain, oWalk.m_uCandidates != uBefore});
    }
    if (oKept.m_uPaths >= KeptWalks::kMaxPaths)
    {
        oKept.m_oWalks.clear();
        oKept.m_uPaths = 0;
    }
    // The bucket is looked up afresh because the clear above would leave voWalks dangling. Walks
    // being replayed survive that clear, since they share ownership of their candidates.
    oKept.m_oWalks[oAsked.GetSettingIdWithContextChecksum()].push_back(
        {m_poAsked, m_fIncludeLeafAlone, poCandidates});
    ++oKept.m_uPaths;
    m_poKept = std::move(poCandidates);
}

void ContextFeatureExpansion::Initialize()
{
    m_fInitialized = true;
    const SettingIdWithContext& oAsked = *m_poAsked;
    SharedListOfValuesItemIdPtr poItem;
    const SettingId& oLeaf = oAsked.GetSetting(poItem);
    const bool fCapability = oLeaf.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY;

    std::unique_ptr<FeatureIdWithContext> poContext;
    // The capability test must come first: the cast to FeatureId is valid only for a leaf that is
    // not a capability.
    if (!fCapability && !oAsked.IsFeatJob() &&
        static_cast<const FeatureId&>(oLeaf).IsContextParentFeature())
    {
        // A context parent is itself the context: every candidate is a context.
        poContext = std::make_unique<FeatureIdWithContext>(oAsked);
    }
    else
    {
        std::unique_ptr<SettingIdWithContext> poParent = oAsked.GetSettingParent();
        poContext = poParent != nullptr ? std::make_unique<FeatureIdWithContext>(*poParent)
                                        : std::make_unique<FeatureIdWithContext>();
        if (oAsked.IsFeatJob())
        {
            // The job has no leaf of its own.
        }
        else if (fCapability)
        {
            auto poLeaf = std::make_unique<CapabilityIdWithContext>();
            poLeaf->PushSetting(oLeaf);
            m_poLeafPart = SharedSettingIdWithContextPtr(poLeaf.release());
        }
        else
        {
            auto poLeaf = std::make_unique<FeatureIdWithContext>(
                static_cast<const FeatureId&>(oLeaf), poItem);
            m_poLeafPart = SharedSettingIdWithContextPtr(poLeaf.release());
        }
    }

    // The context ends with the innermost context parent.
    while (!poContext->IsFeatJob() && !FeatureOf(*poContext).IsContextParentFeature())
        poContext = std::make_unique<FeatureIdWithContext>(*poContext->GetContext());

    std::vector<FeatureIdWithContext> voComponents;
    poContext->GetComponents(voComponents);
    m_vpoComponents.clear();
    for (const FeatureIdWithContext& o : voComponents)
        m_vpoComponents.emplace_back(o.Clone().release());
    m_uCandidates = 0;
    m_fDone = poContext->IsFeatJob();
    m_poContextPart = SharedSettingIdWithContextPtr(poContext.release());

    // The leaf's kind is looked up only when it matters.
    m_fEndsOnAskedPath =
        !m_fIncludeLeafAlone && (m_poLeafPart.Get() == nullptr ||
                                 m_poLeafPart->GetSetting().GetSyntax() == AVTE_LISTOFATTRIBUTES);
}

bool ContextFeatureExpansion::HasMore()
{
    if (m_poKeptWalks != nullptr)
        UseKeptWalk();
    if (m_poKept)
        return m_uKeptNext < m_poKept->size();
    return HasMoreWalked();
}

SharedSettingIdWithContextPtr ContextFeatureExpansion::GetNext()
{
    if (m_poKeptWalks != nullptr)
        UseKeptWalk();
    if (!m_poKept)
        return GetNextWalked();
    const KeptCandidate& oCandidate = (*m_poKept)[m_uKeptNext++];
    // Plain flag and count are replayed too, so both getters answer as they would after a lazy
    // walk.
    m_fLastWasPlain = oCandidate.fPlain;
    if (oCandidate.fCounted)
        ++m_uCandidates;
    return oCandidate.poPath;
}

bool ContextFeatureExpansion::HasMoreWalked()
{
    if (!m_fInitialized)
        Initialize();
    if (m_fDone)
        return false;
    if (!m_fEndsOnAskedPath || m_fAllPending || m_vpoComponents.empty())
        return true;
    // With one component left and its full selection used up, nothing but the asked path would
    // follow, so the walk stops here. With more, dropping the first component still opens a new
    // full selection.
    return m_vpoComponents.size() > 1;
}

SharedSettingIdWithContextPtr ContextFeatureExpansion::BuildCandidate(const Components& voSelected,
                                                                      bool& fPending)
{
    std::unique_ptr<SettingIdWithContext> poCandidate;
    if (m_poLeafPart.Get() != nullptr &&
        m_poLeafPart->GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
        poCandidate = std::make_unique<CapabilityIdWithContext>();
    else
        poCandidate = std::make_unique<FeatureIdWithContext>();

    // The very first selection holds all components, and its plain form is skipped, as it would
    // normally be the asked path. Later selections start with the plain form.
    if (m_fPlainPassNext && m_fFirstPlainPassDone)
    {
        m_fPlainPassNext = false;
        for (const auto& po : voSelected)
            AppendComponent(*poCandidate, *po);
        m_fLastWasPlain = true;
    }
    else
    {
        m_fFirstPlainPassDone = true;
        m_fPlainPassNext = false;
        m_fLastWasPlain = false;
        const std::size_t k = voSelected.size();
        // Variants swap from the last component to the first: with k = 3 the targets are 2, 1, 0.
        // The selection must not be empty, or this unsigned subtraction would wrap.
        const std::size_t uTarget = k - 1 - m_uVariantIndex;
        for (std::size_t j = 0; j < k; ++j)
        {
            const FeatureId& oFeature = FeatureOf(*voSelected[j]);
            std::unique_ptr<FeatureId> poReplacement;
            if (j == uTarget)
            {
                poReplacement = oFeature.TryToGetCorrespondingContextFeature();
                if (poReplacement == nullptr)
                    poReplacement =
                        oFeature.TryToGetParentFeatureCorrespondingToThisContextFeature();
            }
            else if (oFeature.IsCpssContextFeature())
            {
                // A "-context" feature off the target goes back to its parent feature where it has
                // one, so that a variant varies at the target.
                poReplacement = oFeature.TryToGetParentFeatureCorrespondingToThisContextFeature();
            }
            // A replacement is pushed as a bare feature and loses the list item; an unchanged
            // component keeps its own.
            if (poReplacement != nullptr)
                poCandidate->PushSetting(*poReplacement);
            else
                AppendComponent(*poCandidate, *voSelected[j]);
        }
        if (++m_uVariantIndex >= k)
        {
            m_uVariantIndex = 0;
            m_fPlainPassNext = true;
            fPending = false;
        }
    }
    ++m_uCandidates;
    if (m_poLeafPart.Get() != nullptr)
        poCandidate->PushSettingIdWithContext(*m_poLeafPart);
    m_fLastWasAsked = false;
    return SharedSettingIdWithContextPtr(poCandidate.release());
}

SharedSettingIdWithContextPtr ContextFeatureExpansion::GetNextWalked()
{
    if (!m_fInitialized)
        Initialize();
    // Each pass either yields a candidate or drops a component, so the walk
    // ends after at most one pass per component.
    for (;;)
    {
        const std::size_t c = m_vpoComponents.size();
        if (c == 0)
        {
            const bool fLeafAlone = !m_fDone && !m_fEndsOnAskedPath;
            m_fDone = true;
            if (fLeafAlone)
            {
                ++m_uCandidates;
                m_fLastWasAsked = false;
                m_fLastWasPlain = false;
                if (m_poLeafPart.Get() != nullptr)
                    return SharedSettingIdWithContextPtr(m_poLeafPart->Clone().release());
                return SharedSettingIdWithContextPtr(new FeatureIdWithContext());
            }
            m_fLastWasAsked = true;
            return SharedSettingIdWithContextPtr(m_poAsked->Clone().release());
        }
        const Components& w = m_vpoComponents;
        if (m_fAllPending)
            return BuildCandidate(w, m_fAllPending);

        // Level n stands for selections of c - n components, and all of them keep w[0]; those
        // without it come once it has been erased. With c = 4, level 1 gives three triples and
        // level 2 three pairs. With c = 6, sizes 5 and 2 are tried, while 4 and 3 are passed over.
        while (m_uLevel + 1 <= c)
        {
            if (m_uLevel + 2 == c)
            {
                for (; m_uPairIndex <= c - 1; ++m_uPairIndex)
                {
                    if (m_fPairPending)
                        return BuildCandidate({w[0], w[m_uPairIndex]}, m_fPairPending);
                    // A cleared flag means this pair has had its last variant; it is set again for
                    // the next pair.
                    m_fPairPending = true;
                }
                m_uPairIndex = 1;
            }
            else if (m_uLevel == 1)
            {
                for (; m_uAllButOneIndex <= c - 1; ++m_uAllButOneIndex)
                {
                    if (m_fAllButOnePending)
                    {
                        Components voSelected;
                        // Index 1 leaves out the last component and index c - 1 leaves out w[1],
                        // so w[0] always stays.
                        for (std::size_t i = 0; i < c; ++i)
                            if (i != c - m_uAllButOneIndex)
                                voSelected.push_back(w[i]);
                        return BuildCandidate(voSelected, m_fAllButOnePending);
                    }
                    m_fAllButOnePending = true;
                }
                m_uAllButOneIndex = 1;
            }
            else if (m_uLevel == 2 && c == 5)
            {
                static constexpr std::array<std::array<std::size_t, 3>, 6> s_aTriples = {{
                    {0, 1, 2},
                    {0, 1, 3},
                    {0, 2, 3},
                    {0, 1, 4},
                    {0, 2, 4},
                    {0, 3, 4},
                }};
                // This index is not rewound, because the list only shrinks and so has five
                // components at most once.
                for (; m_uTripleIndex < s_aTriples.size(); ++m_uTripleIndex)
                {
                    if (m_fTriplePending)
                    {
                        const auto& a = s_aTriples[m_uTripleIndex];
                        return BuildCandidate({w[a[0]], w[a[1]], w[a[2]]}, m_fTriplePending);
                    }
                    m_fTriplePending = true;
                }
            }
            ++m_uLevel;
        }
        // With two components the all-but-one step has already given w[0] alone, and with one the
        // full selection has.
        if (m_fFirstOnlyPending && c > 2)
            return BuildCandidate({w[0]}, m_fFirstOnlyPending);

        // The shorter list starts over at level 1 with every kind of selection pending, and its
        // full selection now gets a plain form too.
        m_vpoComponents.erase(m_vpoComponents.begin());
        m_uLevel = 1;
        m_fAllPending = true;
        m_fPairPending = true;
        m_fAllButOnePending = true;
        m_fFirstOnlyPending = true;
    }
}
