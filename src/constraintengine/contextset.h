// ContextSet: an ordered collection of setting contexts (paths of collection
// features), and the fifty-two ready-made sets that constraints name.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <vector>

class ContextSetIterator;

/// A value object: the contexts in the order they were added, neither sorted
/// nor free of duplicates, shared (never changed) between copies and unions.
/// A flag, set once a context with wildcards is added, makes `Contains` match
/// with wildcards. Used by one thread at a time: its contexts and count blocks
/// come from the calling thread's pools.
///
/// The named sets (`Job`, `AnyCover`, ...) are built once per thread, on the
/// first call, kept in the core library's per-thread storage and never
/// changed; a reference to one must not be used on another thread.
class QDENGINE_API ContextSet
{
public:
    // The contexts are never changed through a set, though the pointer type
    // allows it (a shared pointer holds a non-const object).
    using ContextPtr = SharedPtr<FeatureIdWithContext>;

    ContextSet() = default;
    ContextSet(const ContextSet& oOther) = default;
    ContextSet& operator=(const ContextSet& oOther);
    ~ContextSet() = default;

    /// Appends the shared context itself.
    void Add(const ContextPtr& poContext);
    /// Appends a pooled copy, list-element levels included.
    void Add(const FeatureIdWithContext& oContext);
    /// Appends the other's contexts in their order (shared; duplicates stay).
    void Add(const ContextSet& oOther);

    /// Same length and equal contexts position by position; flags ignored.
    bool operator==(const ContextSet& oOther) const;
    /// Lexicographic by `SettingIdWithContext::LessThan`; flags ignored.
    bool operator<(const ContextSet& oOther) const;
    /// This set's contexts, then the other's; the flags or-ed.
    ContextSet operator|(const ContextSet& oOther) const;

    /// Whether the context of `oContext`, its list-element levels dropped, is
    /// stored: exactly, or with wildcards when the set or `oContext` has any.
    bool Contains(const FeatureIdWithContext& oContext) const;
    /// Removes the first context exactly equal to `oContext` (list-element
    /// levels included, no wildcards); nothing when none is.
    void Erase(const FeatureIdWithContext& oContext);
    void Clear() { m_vpoContexts.clear(); }

    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_vpoContexts.size()); }
    ContextSetIterator GetIterator() const;
    bool MayHoldWildcards() const { return m_fMayHoldWildcards; }
    void Dump() const {}

    const std::vector<ContextPtr>& GetContexts() const { return m_vpoContexts; }

    // The named sets, each under the number it is cached with in the
    // per-thread storage.
    static const ContextSet& Job();                                            // 0
    static const ContextSet& FrontCover();                                     // 1
    static const ContextSet& BackCover();                                      // 2
    static const ContextSet& AnyCover();                                       // 3
    static const ContextSet& AnyInsert();                                      // 4
    static const ContextSet& AnyException();                                   // 5
    static const ContextSet& AnyUIException();                                 // 6
    static const ContextSet& JobEffectiveMediaCol();                           // 7
    static const ContextSet& FrontCoverEffectiveMediaCol();                    // 8
    static const ContextSet& BackCoverEffectiveMediaCol();                     // 9
    static const ContextSet& AnyCoverMediaCol();                               // 10
    static const ContextSet& AnyCoverEffectiveMediaCol();                      // 11
    static const ContextSet& AnyInsertMediaCol();                              // 12
    static const ContextSet& AnyInsertEffectiveMediaCol();                     // 13
    static const ContextSet& AnyExceptionEffectiveMediaCol();                  // 14
    static const ContextSet& AnyJobOrSpecialPage();                            // 15
    static const ContextSet& AnySpecialPage();                                 // 16
    static const ContextSet& AnyJobOrUISpecialPage();                          // 17
    static const ContextSet& AnyJobOrSpecialPageMediaCol();                    // 18
    static const ContextSet& AnyJobOrSpecialPageEffectiveMediaCol();           // 19
    static const ContextSet& AnyJobOrInsertOrExceptionEffectiveMediaCol();     // 20
    static const ContextSet& AnySpecialPageEffectiveMediaCol();                // 21
    static const ContextSet& AnyJobOrCoverOrException();                       // 22
    static const ContextSet& AnyJobOrCoverOrExceptionEffectiveMediaCol();      // 23
    static const ContextSet& AnyJobOrException();                              // 24
    static const ContextSet& AnyJobOrUIException();                            // 25
    static const ContextSet& AnyJobOrCover();                                  // 26
    static const ContextSet& AnyJobOrCoverMediaCol();                          // 27
    static const ContextSet& AnyJobOrCoverEffectiveMediaCol();                 // 28
    static const ContextSet& AnyEditableMediaColParent();                      // 29
    static const ContextSet& AnyEditableMediaCol();                            // 31
    static const ContextSet& AnyEditableEffectiveCol();                        // 32
    static const ContextSet& AnyEditableEffectiveMediaCol();                   // 33
    static const ContextSet& AnyEditableMediaColExceptJob();                   // 34
    static const ContextSet& AnyEditableMediaColParentExceptJob();             // 35
    static const ContextSet& AnyEditableEffectiveMediaColExceptJob();          // 36
    static const ContextSet& AnyColorAdjustmentsCol();                         // 37
    static const ContextSet& AnyAdjustCustomColorCol();                        // 38
    static const ContextSet& AnyJobSpecialPagePadPrinting();                   // 39
    static const ContextSet& AnyJobSpecialPagePadPrintingMediaCol();           // 40
    static const ContextSet& AnyJobSpecialPagePadPrintingEffectiveMediaCol();  // 41
    static const ContextSet& AnyJobOrExceptionMediaCol();                      // 42
    static const ContextSet& AnyJobOrExceptionEffectiveMediaCol();             // 43
    static const ContextSet& AnyInputTrayMediaCol();                           // 44
    static const ContextSet& AnyInputTrayEffectiveMediaCol();                  // 45
    static const ContextSet& AnyHighlightMapCustomCol();                       // 46
    static const ContextSet& AnyHighlightMapCustomUICol();                     // 47
    static const ContextSet& AnyHighlightMapSrgbCol();                         // 48
    static const ContextSet& AnyHighlightMapHsvCol();                          // 49
    static const ContextSet& AnySpecialPagePadPrintingMediaColExceptJob();     // 50
    static const ContextSet& AnyEditableMediaColParentExceptInputTraysCol();   // 51
    static const ContextSet& AnySpecialPageMediaCol();                         // 52

private:
    void NoteWildcards(const SettingIdWithContext& oContext);

    std::vector<ContextPtr> m_vpoContexts;
    bool m_fMayHoldWildcards = false;
};
