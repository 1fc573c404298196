// ContextFeatureExpansion: the more general paths under which a capability
// or a default stated once for a setting with context features may be found.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "platform/exports.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

/// Walks, lazily and once, the candidates for one path: the same leaf under
/// selections of the path's context components, each selection first as it
/// stands and then with one component at a time swapped for its "-context"
/// feature (or back). The asked path itself is never a candidate, except as
/// the last one when the walk ends on it. Belongs to one thread.
class QDENGINE_API ContextFeatureExpansion
{
public:
    class KeptWalks;

    /// Nothing is computed until the first `HasMore` or `GetNext`. With
    /// `fIncludeLeafAlone` the last candidate is the leaf without any context.
    /// With `poKept`, the walk's candidates come from there when it holds
    /// them for the path, and are kept there otherwise.
    ContextFeatureExpansion(const SettingIdWithContext& oPath, bool fIncludeLeafAlone,
                            KeptWalks* poKept = nullptr);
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
    struct KeptCandidate
    {
        SharedSettingIdWithContextPtr poPath;
        bool fPlain;    ///< `WasLastCandidateAPlainPass` after it
        bool fCounted;  ///< it counts in `GetCandidateCount`
    };
    using KeptCandidates = std::vector<KeptCandidate>;

    /// Takes the candidates from `m_poKeptWalks`, walking and keeping them
    /// there first when it holds none for the path.
    void UseKeptWalk();
    bool HasMoreWalked();
    SharedSettingIdWithContextPtr GetNextWalked();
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
    KeptWalks* m_poKeptWalks;
    std::shared_ptr<const KeptCandidates> m_poKept;  ///< served from when set
    std::size_t m_uKeptNext = 0;
};

/// The candidates of the walks made for paths, kept by their owner (a store
/// of capabilities or of defaults) for the walks it makes again. The
/// candidates of a path depend only on the path and on the vocabulary's
/// features (context parents and their "-context" features, syntaxes): they
/// are kept and served only while no dictionary of the process holds
/// entries of its own, when the compiled-in vocabulary, which never
/// changes, is in force. At most `kMaxPaths` paths are kept; the next one
/// empties the set. One thread at a time, like its owner.
class QDENGINE_API ContextFeatureExpansion::KeptWalks
{
public:
    static constexpr std::size_t kMaxPaths = 1024;

    KeptWalks() = default;
    KeptWalks(const KeptWalks&) = delete;
    KeptWalks& operator=(const KeptWalks&) = delete;

    std::size_t GetNumberOfPaths() const { return m_uPaths; }

private:
    friend class ContextFeatureExpansion;
    struct Walk
    {
        SharedSettingIdWithContextPtr poAsked;
        bool fIncludeLeafAlone;
        std::shared_ptr<const KeptCandidates> poCandidates;
    };
    /// By the asked path's checksum.
    std::unordered_map<std::uint32_t, std::vector<Walk>> m_oWalks;
    std::size_t m_uPaths = 0;
};
