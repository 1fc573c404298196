/*
 * Builds, edits, compares and splits setting paths kept as a sequence of shared identifier
 * pointers. Edits change that sequence and mark the cached checksum, level values and wildcard
 * state as stale; the const readers recompute them on the next request. Equality and store order
 * work on the cached level values, while the prefix and conceptual comparisons walk the elements.
 * Because copies share elements, changing one level means putting a new object into its slot,
 * leaving the other paths as they were. Code that edits the sequence directly has to call
 * `Invalidate` itself, or later comparisons would use the values of the former path.
 */
#include "datamodel/attributes/settingidwithcontext.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>

namespace
{

bool IsListItem(const AttributeId& oId)
{
    return oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM;
}

// True for the two kinds that the helpers below cast to `SettingId`. The test has to come before
// such a cast, since a path also holds list items.
bool IsSetting(const AttributeId& oId)
{
    return oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE ||
           oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY;
}

// Ownership moves from the unique pointer to the shared one: after `release` the shared pointer
// alone is responsible for the object.
SharedAttributeIdPtr Share(std::unique_ptr<AttributeId> poId)
{
    return SharedAttributeIdPtr(poId.release());
}

const FeatureId& JobLevelFeature()
{
    return FeatureId::GetConstantFeatureId(DataModelIds::FEAT_JOB);
}

bool IsJobLevelFeature(const SettingId& oSetting)
{
    return oSetting.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
           oSetting.GetFeatureEnum() == DataModelIds::FEAT_JOB;
}

/// The feature a setting belongs to; whether that feature is a list of lists
/// of attributes.
bool IsListOfListsSetting(const AttributeId& oId)
{
    // The kind is tested first, so a list item answers false and is never cast.
    return IsSetting(oId) && static_cast<const SettingId&>(oId).IsListOfValuesOfListOfAttributes();
}

// A capability is judged by the feature it belongs to, because the test builds a `FeatureId` from
// the setting's feature number. A number for which no feature exists answers false before its
// parent type is asked for.
bool IsContextFeatureSetting(const AttributeId& oId)
{
    if (!IsSetting(oId))
        return false;
    const FeatureId oFeature(static_cast<const SettingId&>(oId).GetFeatureEnum());
    return FeatureId::DoesFeatureIdExist(oFeature.GetFeatureEnum()) &&
           oFeature.GetParentTypeEnum() == DataModelIds::E_CPSS_XXX_CONTEXT_PARENT;
}

/// The left-to-right matching in which an element of one side for which
/// `fnOpensRun` holds stands for any run of elements of the other side.
template <typename Sequence, typename OpensRun, typename Matches>
bool MatchWithRuns(const Sequence& voLeft, const Sequence& voRight, OpensRun fnOpensRun,
                   Matches fnMatches)
{
    // `i` walks the left side and `j` the right. `fOpen` says that a run element was passed on the
    // right and that left elements may be skipped until the next right element matches. Left A B C
    // against right * C skips A and B, matches C and succeeds. Left A C B C against * C takes the
    // first C, ends with B C unused and fails.
    std::size_t i = 0;
    std::size_t j = 0;
    bool fOpen = false;
    while (j < voRight.size())
    {
        if (fnOpensRun(voRight[j]))
        {
            // Several run elements in a row act like one, since the flag is merely set again. A
            // run may also be empty: A matches A *.
            fOpen = true;
            ++j;
            continue;
        }
        if (fOpen)
        {
            // The first match is taken; there is no backtracking.
            while (i < voLeft.size() && !fnMatches(voLeft[i], voRight[j]))
                ++i;
            if (i == voLeft.size())
                return false;
            fOpen = false;
        }
        else if (i >= voLeft.size() || !fnMatches(voLeft[i], voRight[j]))
        {
            return false;
        }
        ++i;
        ++j;
    }
    // A run still open at the end takes whatever is left over, even nothing. Otherwise the left
    // side has to be used up as well, so A B does not match A.
    return fOpen || i == voLeft.size();
}

}  // namespace

// ----------------------------------------------------------------------------
// Construction

SettingIdWithContext::SettingIdWithContext(AttributeId::AttributeIdEnum eKind)
    : m_eKind(eKind), m_eWildcardState(WILDCARD_STATE_NONE), m_iChecksumState(1), m_uiChecksum(0)
{
}

SettingIdWithContext::SettingIdWithContext(const SettingIdWithContext& oOther) = default;

SettingIdWithContext::SettingIdWithContext(SettingIdWithContext&& oOther) noexcept = default;

// The cached values travel with the elements, so a source whose checksum is already computed saves
// the target that work. `m_eKind` is left alone, which lets a path take over the contents of a
// path of another kind.
SettingIdWithContext& SettingIdWithContext::operator=(const SettingIdWithContext& oOther)
{
    if (&oOther == this)
        return *this;
    m_eWildcardState = oOther.m_eWildcardState;
    m_iChecksumState = oOther.m_iChecksumState;
    m_uiChecksum = oOther.m_uiChecksum;
    m_vuiLevelValues = oOther.m_vuiLevelValues;
    m_vpoPath = oOther.m_vpoPath;
    return *this;
}

SettingIdWithContext::~SettingIdWithContext() = default;

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::CloneWithRoom(std::size_t uMore) const
{
    std::unique_ptr<SettingIdWithContext> poCopy = CreateDefaultObject();
    // Room is reserved before the elements are pushed; reserving afterwards could cost a second
    // block. The push leaves the copy's checksum stale, so it is computed anew when first asked
    // for.
    poCopy->ReserveElements(m_vpoPath.size() + uMore);
    poCopy->PushSettingIdWithContext(*this);
    return poCopy;
}

// ----------------------------------------------------------------------------
// Checksum

void SettingIdWithContext::ComputeChecksum() const
{
    // The level values are rebuilt from nothing, since the cache may still hold those of the path
    // before its last edit.
    m_vuiLevelValues.clear();
    m_vuiLevelValues.reserve(m_vpoPath.size());
    // Unsigned arithmetic lets the sum wrap modulo 2^32 without undefined behaviour. Level values
    // 3 and 5 give 3 * 32 + 5 = 101.
    std::uint32_t uiSum = 0;
    for (const SharedAttributeIdPtr& poElement : m_vpoPath)
    {
        const std::uint32_t uiValue = poElement->GetValueForChecksum();
        uiSum = uiSum * 32u + uiValue;
        m_vuiLevelValues.push_back(uiValue);
    }
    const auto iSum = static_cast<std::int32_t>(uiSum);
    // Splitting the sum by 127773 keeps the multiplication by 16807 within 32 signed bits: the
    // remainder is at most 127772 in size, and 127772 * 16807 = 2147464004 is below 2^31 - 1. A
    // sum of 101 has quotient 0 and remainder 101, so the checksum is 1697507.
    const std::int32_t iQuotient = iSum / 127773;
    const std::int32_t iRemainder = iSum - iQuotient * 127773;
    std::int32_t iChecksum = 16807 * iRemainder - 2836 * iQuotient;
    // One addition of the modulus is enough to make a negative result positive. A sum of 127773
    // has quotient 1 and remainder 0, giving -2836 and then 2147480811.
    if (iChecksum < 0)
        iChecksum += 2147483647;
    m_uiChecksum = static_cast<std::uint32_t>(iChecksum);
    // The added 1 keeps a computed empty path (state 1) apart from a stale one (state 0).
    // `GetFirstElementKind` takes it off again.
    m_iChecksumState =
        1 + (m_vpoPath.empty() ? 0 : static_cast<std::int32_t>(m_vpoPath[0]->GetAttributeIdEnum()));
}

std::uint32_t SettingIdWithContext::GetSettingIdWithContextChecksum() const
{
    if (m_iChecksumState == 0)
        ComputeChecksum();
    return m_uiChecksum;
}

std::int32_t SettingIdWithContext::GetFirstElementKind() const
{
    if (m_iChecksumState == 0)
        ComputeChecksum();
    return m_iChecksumState - 1;
}

// The reference is to this path's own cache. After an edit it shows the former values until some
// reader triggers the next computation, which rewrites them in place.
const SettingIdWithContext::LevelValues&
SettingIdWithContext::GetSettingIdWithContextVectorChecksum() const
{
    if (m_iChecksumState == 0)
        ComputeChecksum();
    return m_vuiLevelValues;
}

bool SettingIdWithContext::ContainsWildcards() const
{
    // Only the unknown state needs a scan. Pushing a list item keeps a known answer, so this can
    // return while the checksum is still stale.
    if (m_eWildcardState != WILDCARD_STATE_UNKNOWN)
        return m_eWildcardState == WILDCARD_STATE_PRESENT;
    const bool fWildcard =
        std::any_of(m_vpoPath.begin(), m_vpoPath.end(),
                    [](const SharedAttributeIdPtr& po) { return po->ContainsWildcard(); });
    // Without wildcards, the two element-wise wildcard comparisons can fall back on `IsEqual`,
    // which needs the level values, so a stale cache is filled here.
    if (!fWildcard && m_iChecksumState == 0)
        ComputeChecksum();
    m_eWildcardState = fWildcard ? WILDCARD_STATE_PRESENT : WILDCARD_STATE_NONE;
    return fWildcard;
}

// ----------------------------------------------------------------------------
// Comparisons

bool SettingIdWithContext::IsEqual(const SettingIdWithContext& oOther) const
{
    return GetSettingIdWithContextVectorChecksum() ==
           oOther.GetSettingIdWithContextVectorChecksum();
}

bool SettingIdWithContext::LessThan(const SettingIdWithContext& oOther) const
{
    const LevelValues& vuiMine = GetSettingIdWithContextVectorChecksum();
    const LevelValues& vuiOther = oOther.GetSettingIdWithContextVectorChecksum();
    return std::lexicographical_compare(vuiMine.begin(), vuiMine.end(), vuiOther.begin(),
                                        vuiOther.end());
}

// Orders by the elements themselves, so the result may differ from `LessThan`, which sees nothing
// but their level values. In both, a path that is a proper prefix of another comes first.
bool SettingIdWithContext::ConceptuallyLessThan(const SettingIdWithContext& oOther) const
{
    return std::lexicographical_compare(
        m_vpoPath.begin(), m_vpoPath.end(), oOther.m_vpoPath.begin(), oOther.m_vpoPath.end(),
        [](const SharedAttributeIdPtr& a, const SharedAttributeIdPtr& b)
        { return a->LessThan(*b); });
}

// Drops the list items of both paths and compares what remains pairwise, so A, item 1, B equals
// both A, item 2, B and plain A, B. Unlike `IsEqual`, it demands the same path kind and asks the
// elements rather than the level values.
bool SettingIdWithContext::IsEqualIgnoringListOfValuesItemIds(
    const SettingIdWithContext& oOther) const
{
    if (m_eKind != oOther.m_eKind)
        return false;
    auto fnSettings = [](const SettingIdWithContext::Elements& vpoPath)
    {
        std::vector<const AttributeId*> vpoSettings;
        for (const SharedAttributeIdPtr& po : vpoPath)
        {
            if (!IsListItem(*po))
                vpoSettings.push_back(po.Get());
        }
        return vpoSettings;
    };
    const std::vector<const AttributeId*> vpoMine = fnSettings(m_vpoPath);
    const std::vector<const AttributeId*> vpoOther = fnSettings(oOther.m_vpoPath);
    return vpoMine.size() == vpoOther.size() &&
           std::equal(vpoMine.begin(), vpoMine.end(), vpoOther.begin(),
                      [](const AttributeId* a, const AttributeId* b) { return a->IsEqual(*b); });
}

// With no wildcard on the right this is plain equality of level values. Otherwise the elements are
// matched from left to right, and elements that are not whole wildcards still get their own
// one-sided wildcard comparison.
bool SettingIdWithContext::IsEqualWithWildcardsOnlyOnRight(const SettingIdWithContext& oRight) const
{
    if (!oRight.ContainsWildcards())
        return IsEqual(oRight);
    return MatchWithRuns(
        m_vpoPath, oRight.m_vpoPath,
        [](const SharedAttributeIdPtr& po) { return po->IsWildcard(); },
        [](const SharedAttributeIdPtr& poLeft, const SharedAttributeIdPtr& poRight)
        { return poLeft->IsEqualWithWildcardsOnlyOnRight(*poRight); });
}

// Walks both paths at once, with one flag per side for an open wildcard. Left * C against right A
// B C opens the left run, skips A and B on the right, then matches C with C and succeeds.
bool SettingIdWithContext::IsEqualWithWildcards(const SettingIdWithContext& oOther) const
{
    if (!ContainsWildcards() && !oOther.ContainsWildcards())
        return IsEqual(oOther);
    const SettingIdWithContext::Elements& voLeft = m_vpoPath;
    const SettingIdWithContext::Elements& voRight = oOther.m_vpoPath;
    std::size_t i = 0;
    std::size_t j = 0;
    bool fLeftOpen = false;   // a wildcard of the left side stands for right elements
    bool fRightOpen = false;  // a wildcard of the right side stands for left elements
    for (;;)
    {
        // Wildcards are consumed before the end of either path is tested. For A against A *, the
        // left side is already used up when the trailing wildcard is reached; leaving the loop
        // first would count that wildcard as an unmatched element.
        if (i < voLeft.size() && voLeft[i]->IsWildcard())
        {
            fLeftOpen = true;
            ++i;
            continue;
        }
        if (j < voRight.size() && voRight[j]->IsWildcard())
        {
            fRightOpen = true;
            ++j;
            continue;
        }
        if (i == voLeft.size() || j == voRight.size())
            break;
        // A match closes both runs, so later mismatches need a new wildcard to be skipped. On a
        // mismatch an open right run is served first, by skipping a left element; with no run open
        // the paths differ.
        if (voLeft[i]->IsEqualWithWildcards(*voRight[j]))
        {
            ++i;
            ++j;
            fLeftOpen = false;
            fRightOpen = false;
        }
        else if (fRightOpen)
            ++i;
        else if (fLeftOpen)
            ++j;
        else
            return false;
    }
    // Elements left over on one side match only a run still open on the other.
    const bool fLeftDone = i == voLeft.size() || fRightOpen;
    const bool fRightDone = j == voRight.size() || fLeftOpen;
    return fLeftDone && fRightDone;
}

// Needs no check for wildcards beforehand: if `FEAT_ANY` does not occur on the right, no run ever
// opens and the matching demands equal values and equal length.
bool SettingIdWithContext::IsEqualFeatureWithWildcardsOnlyOnRight(
    const SettingIdWithContext& oRight) const
{
    return MatchWithRuns(
        GetSettingIdWithContextVectorChecksum(), oRight.GetSettingIdWithContextVectorChecksum(),
        [](std::uint32_t uiValue) { return uiValue == DataModelIds::FEAT_ANY; },
        [](std::uint32_t uiLeft, std::uint32_t uiRight) { return uiLeft == uiRight; });
}

bool SettingIdWithContext::StartsWith(const SettingIdWithContext& oPrefix) const
{
    const AttributeId* poNext = nullptr;
    return StartsWith(oPrefix, poNext);
}

// `poNext` is a non-owning pointer to an element of this path and is null whenever the answer is
// false. Equal paths give true with a null `poNext`. List items in the prefix have to match
// exactly.
bool SettingIdWithContext::StartsWith(const SettingIdWithContext& oPrefix,
                                      const AttributeId*& poNext) const
{
    poNext = nullptr;
    if (oPrefix.m_vpoPath.size() > m_vpoPath.size())
        return false;
    for (std::size_t i = 0; i < oPrefix.m_vpoPath.size(); ++i)
    {
        if (!oPrefix.m_vpoPath[i]->IsEqual(*m_vpoPath[i]))
            return false;
    }
    if (oPrefix.m_vpoPath.size() < m_vpoPath.size())
        poNext = m_vpoPath[oPrefix.m_vpoPath.size()].Get();
    return true;
}

// List items on both sides are stepped over, so the prefix A, item 5, B fits the path A, item 2,
// B, C. An empty prefix, or one made of list items alone, fits every path.
bool SettingIdWithContext::StartsWithIgnoringListOfValuesItemIds(
    const SettingIdWithContext& oPrefix) const
{
    std::size_t i = 0;
    for (const SharedAttributeIdPtr& poPrefix : oPrefix.m_vpoPath)
    {
        if (IsListItem(*poPrefix))
            continue;
        while (i < m_vpoPath.size() && IsListItem(*m_vpoPath[i]))
            ++i;
        if (i == m_vpoPath.size() || !poPrefix->IsEqual(*m_vpoPath[i]))
            return false;
        ++i;
    }
    return true;
}

// ----------------------------------------------------------------------------
// Edits

void SettingIdWithContext::AppendElement(std::unique_ptr<AttributeId> poElement)
{
    // The caches are not touched here; each caller resets what its edit affects.
    m_vpoPath.push_back(Share(std::move(poElement)));
}

// The job-level feature is what an empty path stands for, so pushing it leaves the path and its
// caches unchanged.
void SettingIdWithContext::PushSetting(const SettingId& oSetting)
{
    if (IsJobLevelFeature(oSetting))
        return;
    AppendElement(oSetting.CloneSettingId());
    Invalidate();
}

// The pointer must hold a feature or capability, as it is cast to `SettingId` unchecked. List
// items go through `PushListOfValuesItemId`.
void SettingIdWithContext::PushSharedSetting(const SharedAttributeIdPtr& poSetting)
{
    if (IsJobLevelFeature(static_cast<const SettingId&>(*poSetting)))
        return;
    m_vpoPath.push_back(poSetting);
    Invalidate();
}

void SettingIdWithContext::PushListOfValuesItemId(const ListOfValuesItemId& oItem)
{
    AppendElement(oItem.Clone());
    m_iChecksumState = 0;  // a list item is never a wildcard
}

void SettingIdWithContext::PushListOfValuesItemId(const SharedListOfValuesItemIdPtr& poItem)
{
    PushListOfValuesItemId(*poItem);
}

void SettingIdWithContext::PushSettingIdWithContext(const SettingIdWithContext& oPath)
{
    // The elements are shared, as a copy of the path shares them: a path
    // never changes an element in place.
    for (const SharedAttributeIdPtr& poElement : oPath.m_vpoPath)
        m_vpoPath.push_back(poElement);
    Invalidate();
}

void SettingIdWithContext::PopElement()
{
    if (m_vpoPath.empty())
        return;
    m_vpoPath.pop_back();
    Invalidate();
}

int SettingIdWithContext::FindLeafSetting() const
{
    // Testing `i` before decrementing it lets the unsigned index reach 0 without wrapping inside
    // the body. For A, item 1, B, item 2 the result is 2; an empty path or one of list items alone
    // gives -1.
    for (std::size_t i = m_vpoPath.size(); i-- > 0;)
    {
        if (!IsListItem(*m_vpoPath[i]))
            return static_cast<int>(i);
    }
    return -1;
}

// With leaf B, the path A, item 1, B, item 3 set to C becomes A, item 1, C: items above the leaf
// stay, those after it belonged to the old setting and go.
void SettingIdWithContext::SetSettingId(const SettingId& oSetting)
{
    const int iLeaf = FindLeafSetting();
    if (iLeaf < 0)
    {
        AppendElement(oSetting.CloneSettingId());
    }
    else
    {
        m_vpoPath.erase(m_vpoPath.begin() + iLeaf + 1, m_vpoPath.end());
        m_vpoPath[static_cast<std::size_t>(iLeaf)] = Share(oSetting.CloneSettingId());
    }
    Invalidate();
}

bool SettingIdWithContext::ChangeLastListOfValuesItemId(const ListOfValuesItemId& oItem)
{
    for (std::size_t i = m_vpoPath.size(); i-- > 0;)
    {
        if (IsListItem(*m_vpoPath[i]))
        {
            // The slot gets a new object instead of the old item being altered, because other
            // copies of the path may share that item.
            m_vpoPath[i] = Share(oItem.Clone());
            Invalidate();
            return true;
        }
    }
    return false;
}

bool SettingIdWithContext::ChangeListOfValuesItemIdAt(std::size_t uPosition,
                                                      const ListOfValuesItemId& oItem)
{
    if (uPosition >= m_vpoPath.size() || !IsListItem(*m_vpoPath[uPosition]))
        return false;
    m_vpoPath[uPosition] = Share(oItem.Clone());
    Invalidate();
    return true;
}

// A path A, B, C in which A and B are list-valued becomes A, item 0, B, item 0, C, and the result
// is false because something was inserted. C is left alone even if list-valued, as the last
// element may mean the whole list.
bool SettingIdWithContext::EnsureParentListOfValuesHaveItemIds()
{
    bool fNothingInserted = true;
    for (std::size_t i = 0; i + 1 < m_vpoPath.size(); ++i)
    {
        const AttributeId& oElement = *m_vpoPath[i];
        // The order of the tests matters: the kind has to be known before the cast, and a wildcard
        // is passed over before its syntax is asked for.
        if (!IsSetting(oElement) || oElement.IsWildcard() ||
            static_cast<const SettingId&>(oElement).GetUniqueSyntax() != AVTE_LISTOFVALUES)
            continue;
        if (IsListItem(*m_vpoPath[i + 1]))
            continue;
        // The loop's next step lands on the inserted item, which is not a setting and is skipped.
        // The path's size is read afresh in each round, so the loop still reaches the shifted
        // elements.
        m_vpoPath.insert(m_vpoPath.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         Share(std::make_unique<ListOfValuesItemId>(0)));
        fNothingInserted = false;
    }
    if (!fNothingInserted)
        Invalidate();
    return fNothingInserted;
}

// Applies the same conditions as `EnsureParentListOfValuesHaveItemIds`, without editing. The two
// have to be changed together, or this answer would no longer predict whether an insertion
// happens.
bool SettingIdWithContext::HasParentListOfValuesItemIds() const
{
    for (std::size_t i = 0; i + 1 < m_vpoPath.size(); ++i)
    {
        const AttributeId& oElement = *m_vpoPath[i];
        if (IsSetting(oElement) && !oElement.IsWildcard() &&
            static_cast<const SettingId&>(oElement).GetUniqueSyntax() == AVTE_LISTOFVALUES &&
            !IsListItem(*m_vpoPath[i + 1]))
            return false;
    }
    return true;
}

void SettingIdWithContext::CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(
    const SettingIdWithContext& oOther)
{
    *this = oOther;
    EnsureParentListOfValuesHaveItemIds();
}

void SettingIdWithContext::Clear()
{
    m_vpoPath.clear();
    Invalidate();
}

// The caches are exchanged together with the elements, so each stays true for the contents it
// describes and neither path has to be invalidated. Paths of different kinds are both left
// unchanged.
bool SettingIdWithContext::SwapSidwcContents(SettingIdWithContext& oOther)
{
    if (m_eKind != oOther.m_eKind)
        return false;
    std::swap(m_eWildcardState, oOther.m_eWildcardState);
    std::swap(m_iChecksumState, oOther.m_iChecksumState);
    std::swap(m_uiChecksum, oOther.m_uiChecksum);
    m_vuiLevelValues.swap(oOther.m_vuiLevelValues);
    m_vpoPath.swap(oOther.m_vpoPath);
    return true;
}

void SettingIdWithContext::UpdateToReflectChangeToSharedSettingIdPtrType()
{
    Invalidate();
}

// ----------------------------------------------------------------------------
// Queries

const SettingId& SettingIdWithContext::GetSetting() const
{
    const int iLeaf = FindLeafSetting();
    if (iLeaf < 0)
        return JobLevelFeature();
    return static_cast<const SettingId&>(*m_vpoPath[static_cast<std::size_t>(iLeaf)]);
}

const SettingId& SettingIdWithContext::GetSetting(SharedListOfValuesItemIdPtr& poItem) const
{
    const int iLeaf = FindLeafSetting();
    poItem.Reset();
    // Without a leaf setting the search for the item starts at position 0. For A, item 4 the leaf
    // is at 0 and the item at 1 is handed out, as a copy independent of the path.
    const std::size_t uNext = iLeaf < 0 ? 0 : static_cast<std::size_t>(iLeaf) + 1;
    if (uNext < m_vpoPath.size() && IsListItem(*m_vpoPath[uNext]))
        poItem.Reset(
            new ListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*m_vpoPath[uNext])));
    if (iLeaf < 0)
        return JobLevelFeature();
    return static_cast<const SettingId&>(*m_vpoPath[static_cast<std::size_t>(iLeaf)]);
}

const AttributeId& SettingIdWithContext::GetLeafAttributeId() const
{
    if (m_vpoPath.empty())
        return JobLevelFeature();
    return *m_vpoPath.back();
}

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetSettingParent() const
{
    const int iLeaf = FindLeafSetting();
    // Covers both a missing leaf (-1) and a leaf at the top (0), neither of which has anything
    // above it.
    if (iLeaf <= 0)
        return nullptr;
    // The parent is a capability path only if this path is one and a capability remains above the
    // leaf. A capability path made of a feature and then a capability therefore has a feature path
    // as its parent. List items above the leaf are kept.
    const bool fCapability =
        m_eKind == AttributeId::ATTRIBUTE_ID_CAPABILITY &&
        std::any_of(m_vpoPath.begin(), m_vpoPath.begin() + iLeaf,
                    [](const SharedAttributeIdPtr& po)
                    { return po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY; });
    std::unique_ptr<SettingIdWithContext> poParent;
    if (fCapability)
        poParent = std::make_unique<CapabilityIdWithContext>();
    else
        poParent = std::make_unique<FeatureIdWithContext>();
    poParent->m_vpoPath.assign(m_vpoPath.begin(), m_vpoPath.begin() + iLeaf);
    poParent->Invalidate();
    return poParent;
}

std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetWithoutLeafListOfValuesItemId(
    SharedListOfValuesItemIdPtr& poItem) const
{
    std::unique_ptr<SettingIdWithContext> poCopy = Clone();
    poItem.Reset();
    if (!poCopy->m_vpoPath.empty() && IsListItem(*poCopy->m_vpoPath.back()))
    {
        // The item is copied out before `pop_back` drops the pointer through which it is reached.
        // Just one trailing item is removed, even if another precedes it.
        poItem.Reset(new ListOfValuesItemId(
            static_cast<const ListOfValuesItemId&>(*poCopy->m_vpoPath.back())));
        poCopy->m_vpoPath.pop_back();
        poCopy->Invalidate();
    }
    return poCopy;
}

// A path of one element gives an empty path, which stands for the job; null is returned only if
// there was no element to remove.
std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetCopyWithoutFirstParentSettingId()
    const
{
    if (m_vpoPath.empty())
        return nullptr;
    std::unique_ptr<SettingIdWithContext> poCopy = Clone();
    poCopy->m_vpoPath.erase(poCopy->m_vpoPath.begin());
    poCopy->Invalidate();
    return poCopy;
}

// The job-level feature is never pushed as an element by `PushSetting`, so it is answered before
// the search: every path, even an empty one, counts as lying within the job.
bool SettingIdWithContext::Contains(const AttributeId& oId) const
{
    if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
        static_cast<const FeatureId&>(oId).GetFeatureEnum() == DataModelIds::FEAT_JOB)
        return true;
    return std::any_of(m_vpoPath.begin(), m_vpoPath.end(),
                       [&](const SharedAttributeIdPtr& po) { return po->IsEqual(oId); });
}

// The feature kind is true even for an empty path or one of capabilities alone, in keeping with
// the implied job-level feature.
bool SettingIdWithContext::Contains(AttributeId::AttributeIdEnum eKind) const
{
    if (eKind == AttributeId::ATTRIBUTE_ID_FEATURE)
        return true;
    return std::any_of(m_vpoPath.begin(), m_vpoPath.end(),
                       [&](const SharedAttributeIdPtr& po)
                       { return po->GetAttributeIdEnum() == eKind; });
}

bool SettingIdWithContext::ContainsListOfValuesItemId() const
{
    return std::any_of(m_vpoPath.begin(), m_vpoPath.end(),
                       [](const SharedAttributeIdPtr& po) { return IsListItem(*po); });
}

bool SettingIdWithContext::ContainsNonZeroListOfValuesItemId() const
{
    return std::any_of(m_vpoPath.begin(), m_vpoPath.end(),
                       [](const SharedAttributeIdPtr& po) {
                           return IsListItem(*po) &&
                                  static_cast<const ListOfValuesItemId&>(*po).GetItemIndex() != 0;
                       });
}

bool SettingIdWithContext::IsListOfValuesOfListOfAttributes() const
{
    return !m_vpoPath.empty() && IsListOfListsSetting(*m_vpoPath.back());
}

// Looks at feature elements only, whereas `GetNumberOfListOfValuesOfListOfAttributes` also counts
// capabilities whose feature is a list of lists.
bool SettingIdWithContext::ContainsListOfValuesOfListOfAttributes() const
{
    return std::any_of(m_vpoPath.begin(), m_vpoPath.end(),
                       [](const SharedAttributeIdPtr& po)
                       {
                           return po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
                                  IsListOfListsSetting(*po);
                       });
}

std::uint32_t SettingIdWithContext::GetNumberOfListOfValuesOfListOfAttributes() const
{
    std::uint32_t uCount = 0;
    for (const SharedAttributeIdPtr& po : m_vpoPath)
    {
        if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
        {
            if (IsListOfListsSetting(*po))
                ++uCount;
        }
        else if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
        {
            // The capability itself is not asked; a `FeatureId` made from its feature number
            // decides.
            const FeatureId oFeature(static_cast<const SettingId&>(*po).GetFeatureEnum());
            if (oFeature.IsListOfValuesOfListOfAttributes())
                ++uCount;
        }
    }
    return uCount;
}

// For L, item 3, B, M, C, where L and M are lists of lists, index 0 gives head L, item 3 and tail
// B, M, C. Index 1 gives head L, item 3, B, M, no item and tail C. If no such list is found,
// `poItem` is emptied and the head and tail pointers stay as they were.
bool SettingIdWithContext::SplitAtListOfValuesOfListOfAttributes(
    std::uint32_t uIndex, std::unique_ptr<SettingIdWithContext>& poHead,
    std::unique_ptr<SettingIdWithContext>& poTail, SharedListOfValuesItemIdPtr& poItem) const
{
    poItem.Reset();
    std::uint32_t uSeen = 0;
    for (std::size_t i = 0; i < m_vpoPath.size(); ++i)
    {
        const AttributeId& oElement = *m_vpoPath[i];
        bool fListOfLists = false;
        if (oElement.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            fListOfLists = IsListOfListsSetting(oElement);
        else if (oElement.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
            fListOfLists = FeatureId(static_cast<const SettingId&>(oElement).GetFeatureEnum())
                               .IsListOfValuesOfListOfAttributes();
        // The count goes up only for lists of lists, since the second test is not reached for
        // other elements. The elements that qualify are those
        // `GetNumberOfListOfValuesOfListOfAttributes` counts, so valid indexes run from 0 to that
        // number minus 1.
        if (!fListOfLists || uSeen++ != uIndex)
            continue;
        std::size_t uTail = i + 1;
        poHead = CreateDefaultObject();
        poHead->m_vpoPath.assign(m_vpoPath.begin(),
                                 m_vpoPath.begin() + static_cast<std::ptrdiff_t>(uTail));
        poHead->Invalidate();
        if (uTail < m_vpoPath.size() && IsListItem(*m_vpoPath[uTail]))
        {
            poItem.Reset(
                new ListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*m_vpoPath[uTail])));
            ++uTail;
        }
        // With nothing after the list the tail is an empty path, not null. Head and tail are both
        // of this path's concrete class.
        poTail = CreateDefaultObject();
        poTail->m_vpoPath.assign(m_vpoPath.begin() + static_cast<std::ptrdiff_t>(uTail),
                                 m_vpoPath.end());
        poTail->Invalidate();
        return true;
    }
    return false;
}

bool SettingIdWithContext::ContainsCpssContextSettings() const
{
    return std::any_of(m_vpoPath.begin(), m_vpoPath.end(),
                       [](const SharedAttributeIdPtr& po) { return IsContextFeatureSetting(*po); });
}

// Elements are replaced slot by slot in the clone, so the length and the list items stay the same.
// A context feature for which no parent is found is kept.
std::unique_ptr<SettingIdWithContext> SettingIdWithContext::GetWithoutCpssContextSettings() const
{
    std::unique_ptr<SettingIdWithContext> poCopy = Clone();
    for (SharedAttributeIdPtr& poElement : poCopy->m_vpoPath)
    {
        if (!IsContextFeatureSetting(*poElement))
            continue;
        const auto& oSetting = static_cast<const SettingId&>(*poElement);
        const std::unique_ptr<FeatureId> poParent =
            FeatureId(oSetting.GetFeatureEnum())
                .TryToGetParentFeatureCorrespondingToThisContextFeature();
        if (poParent == nullptr)
            continue;
        if (oSetting.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
            poElement = Share(std::make_unique<CapabilityId>(
                poParent->GetFeatureEnum(),
                static_cast<const CapabilityId&>(oSetting).GetCapabilityTypeEnum()));
        else
            poElement = Share(std::make_unique<FeatureId>(poParent->GetFeatureEnum()));
    }
    poCopy->Invalidate();
    return poCopy;
}

SettingIdWithContextIterator SettingIdWithContext::GetIterator() const
{
    return SettingIdWithContextIterator(*this);
}

CVString SettingIdWithContext::GetDumpDisplayString(bool /*fVerbose*/) const
{
    return CVString();
}

CVString SettingIdWithContext::GetDumpDisplayStringMultiLine(bool /*fVerbose*/) const
{
    return CVString(u"Feature= FEAT_JOB");
}

// ----------------------------------------------------------------------------
// Iterator and operators

const SharedAttributeIdPtr& SettingIdWithContextIterator::GetNext()
{
    // The bound is tested before the position moves, so a failed call leaves the iterator where it
    // was.
    if (!MoreAttributeIds())
        QD_THROW(ExceptionIteratorOutOfBounds);
    // The reference is to the pointer inside the path, so editing the path while walking it can
    // invalidate it.
    return m_poPath->GetPath()[m_uPosition++];
}

bool SettingIdWithContextOperator::OperateOnPair(const SharedSettingIdWithContextPtr& /*poFirst*/,
                                                 const SharedSettingIdWithContextPtr& /*poSecond*/)
{
    return false;
}

bool SettingIdWithContextOperator::OperateOnPath(SharedSettingIdWithContextPtr& /*poPath*/)
{
    return false;
}

void SettingIdWithContextOperator::VisitPath(const SharedSettingIdWithContextPtr& /*poPath*/) const
{
}

SettingIdWithContextIndexChanger::SettingIdWithContextIndexChanger(
    const SharedSettingIdWithContextPtr& poPrefix, std::uint32_t uNewIndex)
    : m_poPrefix(poPrefix), m_uNewIndex(uNewIndex)
{
}

// With prefix A, B and new index 4, the path A, B, item 1, C becomes A, B, item 4, C. Each failure
// returns before the swap, so `poPath` then keeps its contents.
bool SettingIdWithContextIndexChanger::OperateOnPath(SharedSettingIdWithContextPtr& poPath)
{
    std::unique_ptr<SettingIdWithContext> poCopy = poPath->Clone();
    const ListOfValuesItemId oItem(m_uNewIndex);
    if (m_poPrefix.Get() != nullptr)
    {
        const AttributeId* poNext = nullptr;
        // A path equal to the prefix has no next element, and one that goes on with a setting has
        // no item to change; both are left alone.
        if (!poCopy->StartsWith(*m_poPrefix, poNext) || poNext == nullptr || !IsListItem(*poNext))
            return false;
        // The number of elements in the prefix is the position of `poNext`, already known to be a
        // list item, so the result needs no check.
        poCopy->ChangeListOfValuesItemIdAt(m_poPrefix->GetNumberOfElements(), oItem);
    }
    else if (!poCopy->ChangeLastListOfValuesItemId(oItem))
    {
        return false;
    }
    return poPath->SwapSidwcContents(*poCopy);
}
