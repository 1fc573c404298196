// ContextSet's operations and its named sets.
#include "constraintengine/contextset.h"

#include "constraintengine/contextsetiterator.h"
#include "datamodel/datamodeldll/coredllperthreadstorage.h"

#include <algorithm>
#include <initializer_list>

// Keeps an ordered list of shared setting contexts together with a flag that decides how
// membership is tested. Additions raise the flag when a context has wildcards, and lookups read it
// to choose between exact and wildcard comparison. The second half builds ready-made sets from
// small constant tables: each accessor passes a number, a list of parents and a suffix to one
// builder, which joins parent and suffix into a context and caches the finished set for the
// calling thread. Later calls on that thread return the cached set without building anything.
ContextSet& ContextSet::operator=(const ContextSet& oOther)
{
    if (this != &oOther)
    {
        m_vpoContexts = oOther.m_vpoContexts;
        m_fMayHoldWildcards = oOther.m_fMayHoldWildcards;
    }
    return *this;
}

// Only ever raises the flag, and once it is up the context is not examined again. Erase and Clear
// leave it alone, so true means that a wildcard context was added at some time, not that one is
// still stored.
void ContextSet::NoteWildcards(const SettingIdWithContext& oContext)
{
    if (!m_fMayHoldWildcards)
        m_fMayHoldWildcards = oContext.ContainsWildcards();
}

// The pointer is dereferenced before it is stored, so it must not be null. The set then shares the
// caller's object: changing that object later would change this set and leave the flag out of
// date.
void ContextSet::Add(const ContextPtr& poContext)
{
    NoteWildcards(*poContext);
    m_vpoContexts.push_back(poContext);
}

void ContextSet::Add(const FeatureIdWithContext& oContext)
{
    NoteWildcards(oContext);
    // The copy comes from the calling thread's pool.
    ContextPtr poCopy(new FeatureIdWithContext(oContext));
    m_vpoContexts.push_back(poCopy);
}

void ContextSet::Add(const ContextSet& oOther)
{
    if (!m_fMayHoldWildcards)
        m_fMayHoldWildcards = oOther.m_fMayHoldWildcards;
    // Copied first, so that adding a set to itself doubles it.
    const std::vector<ContextPtr> vpoOther = oOther.m_vpoContexts;
    // Only pointers are copied, so both sets share the contexts. The separate vector is needed
    // because insert must not be given a range of the vector it grows. Adding {A, B} to itself
    // gives {A, B, A, B}.
    m_vpoContexts.insert(m_vpoContexts.end(), vpoOther.begin(), vpoOther.end());
}

// Order counts: {FC, BC} and {BC, FC} are unequal although they hold the same contexts. The length
// check must come first, since the loop indexes the other vector by this one's size.
bool ContextSet::operator==(const ContextSet& oOther) const
{
    if (m_vpoContexts.size() != oOther.m_vpoContexts.size())
        return false;
    for (std::size_t i = 0; i < m_vpoContexts.size(); ++i)
    {
        if (!m_vpoContexts[i]->IsEqual(*oOther.m_vpoContexts[i]))
            return false;
    }
    return true;
}

// A set that is a prefix of another sorts before it, so the empty set is less than any non-empty
// one. Otherwise the first position where the contexts differ decides.
bool ContextSet::operator<(const ContextSet& oOther) const
{
    return std::lexicographical_compare(m_vpoContexts.begin(), m_vpoContexts.end(),
                                        oOther.m_vpoContexts.begin(), oOther.m_vpoContexts.end(),
                                        [](const ContextPtr& poLeft, const ContextPtr& poRight)
                                        { return poLeft->LessThan(*poRight); });
}

ContextSet ContextSet::operator|(const ContextSet& oOther) const
{
    // Working on a copy leaves both operands untouched. Duplicates stay, so {FC, BC} | {BC} has
    // three entries.
    ContextSet oUnion(*this);
    oUnion.Add(oOther);
    return oUnion;
}

bool ContextSet::Contains(const FeatureIdWithContext& oContext) const
{
    // Asked of the full context rather than of the copy made below, which has lost its
    // list-element levels.
    const bool fAskedWithWildcards = oContext.ContainsWildcards();
    // The context without its list-element levels: one stored context covers
    // every element of a list feature.
    FeatureIdWithContext oPlain;
    oContext.GetCopyWithoutListOfValueItemIds(oPlain);
    const bool fWildcards = m_fMayHoldWildcards || fAskedWithWildcards;
    // Linear search that stops at the first match; an empty set contains nothing. Only the asked
    // context was stripped, the stored ones are compared just as they were added.
    for (const ContextPtr& poStored : m_vpoContexts)
    {
        if (fWildcards ? poStored->IsEqualWithWildcards(oPlain) : poStored->IsEqual(oPlain))
            return true;
    }
    return false;
}

void ContextSet::Erase(const FeatureIdWithContext& oContext)
{
    for (auto it = m_vpoContexts.begin(); it != m_vpoContexts.end(); ++it)
    {
        if ((*it)->IsEqual(oContext))
        {
            // Erasing invalidates the iterator, so the loop must end here. Erasing FC from {FC,
            // BC, FC} leaves {BC, FC}.
            m_vpoContexts.erase(it);
            return;
        }
    }
}

ContextSetIterator ContextSet::GetIterator() const
{
    return ContextSetIterator(*this);
}

// The named sets. Each is a list of parent contexts, every one extended by the
// same suffix; a path is written as its feature enums, outermost first.
namespace
{

// Only the first uLength entries count; the zeros behind them are padding and never read. A path
// has at most two levels, so a parent with a suffix gives at most four.
struct FeaturePath
{
    std::int32_t aiFeatures[2];
    std::uint8_t uLength;
};

// Parents.
constexpr FeaturePath J{{0, 0}, 0};  // the job level
constexpr FeaturePath FC{{DataModelIds::FEAT_COVER_FRONT, 0}, 1};
constexpr FeaturePath BC{{DataModelIds::FEAT_COVER_BACK, 0}, 1};
constexpr FeaturePath IS{{DataModelIds::FEAT_INSERT_SHEET, 0}, 1};
constexpr FeaturePath IT{{DataModelIds::FEAT_VDRV_UI_INSERT_SHEET_TEMP_COL, 0}, 1};
constexpr FeaturePath PO{{DataModelIds::FEAT_PAGE_OVERRIDES, 0}, 1};
constexpr FeaturePath PT{{DataModelIds::FEAT_VDRV_UI_PAGE_OVERRIDES_TEMP_COL, 0}, 1};
constexpr FeaturePath PS{{DataModelIds::FEAT_PCL_PAPER_SOURCE_COL, 0}, 1};
constexpr FeaturePath PC{{DataModelIds::FEAT_VDRV_UI_PCL_TRAY_TEMP_COL, 0}, 1};
constexpr FeaturePath NP{{DataModelIds::FEAT_VDRV_NEW_EDIT_NAMED_PAPER_COL, 0}, 1};
// The one parent with two levels: the back cover pad lies inside pad printing.
constexpr FeaturePath PP{{DataModelIds::FEAT_PAD_PRINTING, DataModelIds::FEAT_COVER_BACK_PAD}, 2};
constexpr FeaturePath IN{{DataModelIds::FEAT_INPUT_TRAYS_COL, 0}, 1};
constexpr FeaturePath WC{{DataModelIds::FEAT_WRAP_COVER_COL, 0}, 1};
constexpr FeaturePath SS{{DataModelIds::FEAT_SEPARATOR_SHEETS, 0}, 1};
constexpr FeaturePath CA{{DataModelIds::FEAT_VDRV_CUSTOM_CONFIG_COLOR_ADJUSTMENTS_COL, 0}, 1};

// Suffixes.
constexpr FeaturePath None{{0, 0}, 0};
constexpr FeaturePath M{{DataModelIds::FEAT_MEDIA_COL, 0}, 1};
constexpr FeaturePath E{{DataModelIds::FEAT_VDRV_EFFECTIVE_COL, 0}, 1};
// Order matters: the media collection is pushed inside the effective collection.
constexpr FeaturePath EM{{DataModelIds::FEAT_VDRV_EFFECTIVE_COL, DataModelIds::FEAT_MEDIA_COL}, 2};
constexpr FeaturePath AC{{DataModelIds::FEAT_ADJUST_CUSTOM_COLOR_COL, 0}, 1};
constexpr FeaturePath HM{{DataModelIds::FEAT_HIGHLIGHT_MAP_COLOR_CUSTOM_COL, 0}, 1};
constexpr FeaturePath HS{
    {DataModelIds::FEAT_HIGHLIGHT_MAP_COLOR_CUSTOM_COL, DataModelIds::FEAT_COLOR_SRGB_COL}, 2};
constexpr FeaturePath HH{
    {DataModelIds::FEAT_HIGHLIGHT_MAP_COLOR_CUSTOM_COL, DataModelIds::FEAT_COLOR_HSV_COL}, 2};

using Parents = std::initializer_list<FeaturePath>;

// These lists expand inside the braces of a Named call, and their order becomes the order of the
// contexts in the set. Editing one changes every set that uses it.
#define QD_SPECIAL_PAGE_PARENTS J, FC, BC, IS, IT, PO, PT
#define QD_SPECIAL_PAGE_PARENTS_EXCEPT_JOB FC, BC, IS, IT, PO, PT
#define QD_EDITABLE_PARENTS_EXCEPT_JOB FC, BC, IS, IT, PO, PT, PS, PC, NP, PP, IN, WC, SS

// Appends a path to a context. fEmpty is carried from the parent's call to the suffix's, because
// the first feature has to create the context and later ones are pushed onto it. For FC with EM,
// the cover creates it and the two collections are pushed; for J with M, the parent adds nothing
// and the media collection creates it.
void Extend(FeatureIdWithContext& oContext, const FeaturePath& oPath, bool& fEmpty)
{
    for (std::uint8_t i = 0; i < oPath.uLength; ++i)
    {
        const FeatureId oFeature(static_cast<DataModelIds::tagFeatureEnum>(oPath.aiFeatures[i]));
        if (fEmpty)
            oContext = FeatureIdWithContext(oFeature);
        else
            oContext.PushFeature(oFeature);
        fEmpty = false;
    }
}

// The number alone is the cache key; parents and suffix are read only when nothing is cached yet.
// Two accessors sharing a number would therefore both get whichever set was built first on the
// thread.
const ContextSet& Named(std::int32_t iNumber, Parents oParents, const FeaturePath& oSuffix)
{
    SharedPtr<ContextSet> poCached = CoreDllPerThreadStorage::GetCachedContextSet(iNumber);
    if (poCached.Get() != nullptr)
        return *poCached.Get();
    SharedPtr<ContextSet> poSet(new ContextSet());
    for (const FeaturePath& oParent : oParents)
    {
        FeatureIdWithContext oContext;
        bool fEmpty = true;
        Extend(oContext, oParent, fEmpty);
        Extend(oContext, oSuffix, fEmpty);
        // With J and None neither call adds a feature, so the default-constructed context is
        // added. Set 0 thus holds one context and is not empty.
        poSet->Add(oContext);
    }
    // Must happen before returning: poSet is local, and the returned reference stays valid only
    // because the cache keeps the set alive.
    CoreDllPerThreadStorage::CacheContextSet(iNumber, poSet);
    return *poSet.Get();
}

}  // namespace

// clang-format off
const ContextSet& ContextSet::Job() { return Named(0, {J}, None); }
const ContextSet& ContextSet::FrontCover() { return Named(1, {FC}, None); }
const ContextSet& ContextSet::BackCover() { return Named(2, {BC}, None); }
const ContextSet& ContextSet::AnyCover() { return Named(3, {FC, BC}, None); }
const ContextSet& ContextSet::AnyInsert() { return Named(4, {IS, IT}, None); }
const ContextSet& ContextSet::AnyException() { return Named(5, {PO, PT}, None); }
const ContextSet& ContextSet::AnyUIException() { return Named(6, {PT}, None); }
const ContextSet& ContextSet::JobEffectiveMediaCol() { return Named(7, {J}, EM); }
// One parent with a two-level suffix gives a single three-level context: front cover, effective
// collection, media collection.
const ContextSet& ContextSet::FrontCoverEffectiveMediaCol() { return Named(8, {FC}, EM); }
const ContextSet& ContextSet::BackCoverEffectiveMediaCol() { return Named(9, {BC}, EM); }
const ContextSet& ContextSet::AnyCoverMediaCol() { return Named(10, {FC, BC}, M); }
const ContextSet& ContextSet::AnyCoverEffectiveMediaCol() { return Named(11, {FC, BC}, EM); }
const ContextSet& ContextSet::AnyInsertMediaCol() { return Named(12, {IS, IT}, M); }
const ContextSet& ContextSet::AnyInsertEffectiveMediaCol() { return Named(13, {IS, IT}, EM); }
const ContextSet& ContextSet::AnyExceptionEffectiveMediaCol() { return Named(14, {PO, PT}, EM); }
const ContextSet& ContextSet::AnyJobOrSpecialPage() { return Named(15, {QD_SPECIAL_PAGE_PARENTS}, None); }
const ContextSet& ContextSet::AnySpecialPage() { return Named(16, {QD_SPECIAL_PAGE_PARENTS_EXCEPT_JOB}, None); }
// Of the insert and exception parents, only the temporary collections IT and PT are included.
const ContextSet& ContextSet::AnyJobOrUISpecialPage() { return Named(17, {J, FC, BC, IT, PT}, None); }
const ContextSet& ContextSet::AnyJobOrSpecialPageMediaCol() { return Named(18, {QD_SPECIAL_PAGE_PARENTS}, M); }
const ContextSet& ContextSet::AnyJobOrSpecialPageEffectiveMediaCol() { return Named(19, {QD_SPECIAL_PAGE_PARENTS}, EM); }
const ContextSet& ContextSet::AnyJobOrInsertOrExceptionEffectiveMediaCol() { return Named(20, {J, IS, IT, PO, PT}, EM); }
const ContextSet& ContextSet::AnySpecialPageEffectiveMediaCol() { return Named(21, {QD_SPECIAL_PAGE_PARENTS_EXCEPT_JOB}, EM); }
const ContextSet& ContextSet::AnyJobOrCoverOrException() { return Named(22, {J, FC, BC, PO, PT}, None); }
const ContextSet& ContextSet::AnyJobOrCoverOrExceptionEffectiveMediaCol() { return Named(23, {J, FC, BC, PO, PT}, EM); }
const ContextSet& ContextSet::AnyJobOrException() { return Named(24, {J, PO, PT}, None); }
const ContextSet& ContextSet::AnyJobOrUIException() { return Named(25, {J, PT}, None); }
const ContextSet& ContextSet::AnyJobOrCover() { return Named(26, {J, FC, BC}, None); }
const ContextSet& ContextSet::AnyJobOrCoverMediaCol() { return Named(27, {J, FC, BC}, M); }
const ContextSet& ContextSet::AnyJobOrCoverEffectiveMediaCol() { return Named(28, {J, FC, BC}, EM); }
const ContextSet& ContextSet::AnyEditableMediaColParent() { return Named(29, {J, QD_EDITABLE_PARENTS_EXCEPT_JOB}, None); }
// The numbering passes from 29 to 31; no set here is cached under 30.
const ContextSet& ContextSet::AnyEditableMediaCol() { return Named(31, {J, QD_EDITABLE_PARENTS_EXCEPT_JOB}, M); }
const ContextSet& ContextSet::AnyEditableEffectiveCol() { return Named(32, {J, QD_EDITABLE_PARENTS_EXCEPT_JOB}, E); }
const ContextSet& ContextSet::AnyEditableEffectiveMediaCol() { return Named(33, {J, QD_EDITABLE_PARENTS_EXCEPT_JOB}, EM); }
const ContextSet& ContextSet::AnyEditableMediaColExceptJob() { return Named(34, {QD_EDITABLE_PARENTS_EXCEPT_JOB}, M); }
const ContextSet& ContextSet::AnyEditableMediaColParentExceptJob() { return Named(35, {QD_EDITABLE_PARENTS_EXCEPT_JOB}, None); }
const ContextSet& ContextSet::AnyEditableEffectiveMediaColExceptJob() { return Named(36, {QD_EDITABLE_PARENTS_EXCEPT_JOB}, EM); }
const ContextSet& ContextSet::AnyColorAdjustmentsCol() { return Named(37, {J, CA}, None); }
// Gives two contexts: the custom colour collection at the job level, and the same collection
// inside the colour adjustments collection.
const ContextSet& ContextSet::AnyAdjustCustomColorCol() { return Named(38, {J, CA}, AC); }
const ContextSet& ContextSet::AnyJobSpecialPagePadPrinting() { return Named(39, {QD_SPECIAL_PAGE_PARENTS, PP}, None); }
const ContextSet& ContextSet::AnyJobSpecialPagePadPrintingMediaCol() { return Named(40, {QD_SPECIAL_PAGE_PARENTS, PP}, M); }
// The pad printing parent yields the longest contexts here, four levels deep.
const ContextSet& ContextSet::AnyJobSpecialPagePadPrintingEffectiveMediaCol() { return Named(41, {QD_SPECIAL_PAGE_PARENTS, PP}, EM); }
const ContextSet& ContextSet::AnyJobOrExceptionMediaCol() { return Named(42, {J, PO, PT}, M); }
const ContextSet& ContextSet::AnyJobOrExceptionEffectiveMediaCol() { return Named(43, {J, PO, PT}, EM); }
const ContextSet& ContextSet::AnyInputTrayMediaCol() { return Named(44, {IN}, M); }
const ContextSet& ContextSet::AnyInputTrayEffectiveMediaCol() { return Named(45, {IN}, EM); }
const ContextSet& ContextSet::AnyHighlightMapCustomCol() { return Named(46, {J, PO, PT}, HM); }
// Differs from set 46 by leaving out PO.
const ContextSet& ContextSet::AnyHighlightMapCustomUICol() { return Named(47, {J, PT}, HM); }
const ContextSet& ContextSet::AnyHighlightMapSrgbCol() { return Named(48, {J, PT}, HS); }
const ContextSet& ContextSet::AnyHighlightMapHsvCol() { return Named(49, {J, PT}, HH); }
const ContextSet& ContextSet::AnySpecialPagePadPrintingMediaColExceptJob() { return Named(50, {QD_SPECIAL_PAGE_PARENTS_EXCEPT_JOB, PP}, M); }
// The editable parents written out without IN. A parent added to the macro does not reach this
// list and has to be added here as well.
const ContextSet& ContextSet::AnyEditableMediaColParentExceptInputTraysCol() { return Named(51, {J, FC, BC, IS, IT, PO, PT, PS, PC, NP, PP, WC, SS}, None); }
const ContextSet& ContextSet::AnySpecialPageMediaCol() { return Named(52, {QD_SPECIAL_PAGE_PARENTS_EXCEPT_JOB}, M); }
// clang-format on
