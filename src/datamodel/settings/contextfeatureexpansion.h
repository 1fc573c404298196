// ContextFeatureExpansion: the more general paths under which a capability
// or a default stated once for a setting with context features may be found.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "platform/exports.h"

#include <cstdint>
#include <vector>

/// Walks, lazily and once, the candidates for one path: the same leaf under
/// selections of the path's context components, each selection first as it
/// stands and then with one component at a time swapped for its "-context"
/// feature (or back). The asked path itself is never a candidate, except as
/// the last one when the walk ends on it. Belongs to one thread.
class QDENGINE_API ContextFeatureExpansion
{
public:
    /// Nothing is computed until the first `HasMore` or `GetNext`. With
    /// `fIncludeLeafAlone` the last candidate is the leaf without any context.
    ContextFeatureExpansion(const SettingIdWithContext& oPath, bool fIncludeLeafAlone);
    ContextFeatureExpansion(const ContextFeatureExpansion&) = delete;
    ContextFeatureExpansion& operator=(const ContextFeatureExpansion&) = delete;
    ~ContextFeatureExpansion();

    bool HasMore();
    /// The next candidate. Requires: `HasMore()`.
    SharedSettingIdWithContextPtr GetNext();

    std::uint32_t GetCandidateCount() const { return m_uCandidates; }
    bool WasLastCandidateAPlainPass() const { return m_fLastWasPlain; }

private:
    using Components = std::vector<SharedSettingIdWithContextPtr>;

    void Initialize();
    /// One candidate of the selection, plain or a variant; clears `fPending`
    /// after the last variant.
    SharedSettingIdWithContextPtr BuildCandidate(const Components& voSelected, bool& fPending);

    bool m_fIncludeLeafAlone;
    bool m_fEndsOnAskedPath = false;
    SharedSettingIdWithContextPtr m_poAsked;
    SharedSettingIdWithContextPtr m_poContextPart;
    SharedSettingIdWithContextPtr m_poLeafPart;  ///< may hold no path
    bool m_fInitialized = false;
    std::uint32_t m_uCandidates = 0;
    Components m_vpoComponents;
    bool m_fDone = false;
    std::uint32_t m_uLevel = 1;
    bool m_fAllPending = true;
    bool m_fPairPending = true;
    std::uint32_t m_uPairIndex = 1;
    bool m_fAllButOnePending = true;
    std::uint32_t m_uAllButOneIndex = 1;
    bool m_fFirstOnlyPending = true;
    bool m_fFirstPlainPassDone = false;
    bool m_fPlainPassNext = true;
    std::uint32_t m_uVariantIndex = 0;
    bool m_fLastWasAsked = false;
    bool m_fLastWasPlain = false;
    bool m_fTriplePending = true;
    std::uint32_t m_uTripleIndex = 0;
};
