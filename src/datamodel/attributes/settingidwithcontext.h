// SettingIdWithContext: the path of identifiers from the top of the settings
// tree down to one setting, with the checksum that orders and hashes paths.
#pragma once

#include "datamodel/attributes/attributeid.h"
#include "datamodel/attributes/inlinevector.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/settingid.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <memory>
#include <vector>

class SettingIdWithContext;
class SettingIdWithContextIterator;

/// Compare policy of `SharedPtr`s of identifiers: `IsEqual` and `LessThan` of
/// the identifiers pointed to.
struct AttributeIdCompare
{
    static bool IsEqual(const AttributeId& oFirst, const AttributeId& oSecond)
    {
        return oFirst.IsEqual(oSecond);
    }
    static bool IsLess(const AttributeId& oFirst, const AttributeId& oSecond)
    {
        return oFirst.LessThan(oSecond);
    }
};

using SharedAttributeIdPtr = SharedPtr<AttributeId, AttributeIdCompare>;
using SharedListOfValuesItemIdPtr = SharedPtr<ListOfValuesItemId, SharedPtrCompare>;

/// A path of features and capabilities, with list items between them where a
/// level is a list and one of its elements is meant; top level first. The
/// empty path stands for the job as a whole. Copies are shallow: they share
/// the element objects. A path and its elements belong to one thread.
///
/// The checksum (and the level values it is made of) is computed on demand
/// and kept until the path changes; equality and the store's order compare
/// level values, so paths of different kinds with equal levels are equal.
class QDENGINE_API SettingIdWithContext
{
public:
    /// Whether the path contains a wildcard element.
    enum WildcardStateEnum : std::int32_t
    {
        WILDCARD_STATE_UNKNOWN = 1,
        WILDCARD_STATE_NONE = 2,
        WILDCARD_STATE_PRESENT = 3,
    };

    virtual ~SettingIdWithContext();
    /// A sole-owner copy of the concrete class.
    virtual std::unique_ptr<SettingIdWithContext> Clone() const = 0;
    /// `Clone` with room for `uMore` further elements, which the copy takes
    /// without a new block; the elements are shared.
    std::unique_ptr<SettingIdWithContext> CloneWithRoom(std::size_t uMore) const;
    /// Does nothing.
    virtual void Dump() const {}

    /// 1 for a feature path, 2 for a capability path.
    AttributeId::AttributeIdEnum GetSettingIdWithContextKind() const { return m_eKind; }
    std::size_t GetNumberOfElements() const { return m_vpoPath.size(); }
    /// The elements; a path of up to six levels (a collection's member in a
    /// list item's collection: "insert-sheet", its item, "media-col",
    /// "media-size", "x-dimension") keeps them inside itself.
    using Elements = InlineVector<SharedAttributeIdPtr, 6>;
    /// The level values of the checksum, kept inside the path like the
    /// elements.
    using LevelValues = InlineVector<std::uint32_t, 6>;
    const Elements& GetPath() const { return m_vpoPath; }
    const AttributeId& GetElement(std::size_t u) const { return *m_vpoPath[u]; }

    // Checksum.
    /// sum = sum * 32 + value over the elements (modulo 2^32), then one step of
    /// the minimal-standard generator (16807, modulus 2^31 - 1) on that sum.
    std::uint32_t GetSettingIdWithContextChecksum() const;
    /// One `GetValueForChecksum` value per element.
    const LevelValues& GetSettingIdWithContextVectorChecksum() const;
    /// The kind of the first element as the checksum's computation read it
    /// (0 for the empty path), so that a reader of the level values need not
    /// reach the element.
    std::int32_t GetFirstElementKind() const;
    bool ContainsWildcards() const;

    // Comparisons.
    bool IsEqual(const SettingIdWithContext& oOther) const;
    /// Lexicographic order of the level values; the store's order.
    bool LessThan(const SettingIdWithContext& oOther) const;
    /// Lexicographic order of the elements by `AttributeId::LessThan`.
    bool ConceptuallyLessThan(const SettingIdWithContext& oOther) const;
    bool IsEqualIgnoringListOfValuesItemIds(const SettingIdWithContext& oOther) const;
    /// A wildcard element of `oRight` stands for any run of elements here.
    bool IsEqualWithWildcardsOnlyOnRight(const SettingIdWithContext& oRight) const;
    /// Wildcard elements on either side stand for runs of the other side.
    bool IsEqualWithWildcards(const SettingIdWithContext& oOther) const;
    /// The matching of `IsEqualWithWildcardsOnlyOnRight` on the level values.
    bool IsEqualFeatureWithWildcardsOnlyOnRight(const SettingIdWithContext& oRight) const;
    bool StartsWith(const SettingIdWithContext& oPrefix) const;
    /// Also gives the first element after the prefix (null when none).
    bool StartsWith(const SettingIdWithContext& oPrefix, const AttributeId*& poNext) const;
    bool StartsWithIgnoringListOfValuesItemIds(const SettingIdWithContext& oPrefix) const;

    // Edits; each invalidates the checksum.
    /// Appends a copy; the job-level feature is not appended.
    void PushSetting(const SettingId& oSetting);
    /// `PushSetting` of a setting id held in a shared pointer, which the path
    /// shares instead of copying (a path never changes its elements in
    /// place; copies of a path share them too).
    void PushSharedSetting(const SharedAttributeIdPtr& poSetting);
    void PushListOfValuesItemId(const ListOfValuesItemId& oItem);
    void PushListOfValuesItemId(const SharedListOfValuesItemIdPtr& poItem);
    /// Makes room for `uElements` elements, so that a path built to a known
    /// length takes one block at most.
    void ReserveElements(std::size_t uElements) { m_vpoPath.reserve(uElements); }
    /// Appends every element of `oPath`, shared like `PushSharedSetting`.
    void PushSettingIdWithContext(const SettingIdWithContext& oPath);
    /// Removes the last element; nothing for an empty path.
    void PopElement();
    /// Replaces the leaf setting and drops the list items after it; an empty
    /// path gets the setting appended.
    void SetSettingId(const SettingId& oSetting);
    /// False when the path has no list item.
    bool ChangeLastListOfValuesItemId(const ListOfValuesItemId& oItem);
    /// Replaces the list item at `uPosition`; false when no list item is there.
    bool ChangeListOfValuesItemIdAt(std::size_t uPosition, const ListOfValuesItemId& oItem);
    /// Inserts item 0 after every list-valued setting (other than the last
    /// element and the wildcard feature) not followed by a list item; true
    /// when nothing had to be inserted.
    bool EnsureParentListOfValuesHaveItemIds();
    /// Whether every parent list of values is followed by an item id, so that
    /// `EnsureParentListOfValuesHaveItemIds` would change nothing.
    bool HasParentListOfValuesItemIds() const;
    void CopyFromAndEnsureParentListOfValuesHaveItemIdsOfZero(const SettingIdWithContext& oOther);
    void Clear();
    /// Exchanges the contents of two paths of the same kind; false for different kinds.
    bool SwapSidwcContents(SettingIdWithContext& oOther);
    /// After an element was changed in place: forget the checksum and wildcard state.
    void UpdateToReflectChangeToSharedSettingIdPtrType();

    // Queries.
    bool IsFeatJob() const { return m_vpoPath.empty(); }
    /// The last element that is not a list item; the job-level feature when none.
    const SettingId& GetSetting() const;
    /// The same; `poItem` receives the list item right after the leaf (empty when none).
    const SettingId& GetSetting(SharedListOfValuesItemIdPtr& poItem) const;
    /// The last element; the job-level feature for an empty path.
    const AttributeId& GetLeafAttributeId() const;
    /// The elements above the leaf setting; null when there are none.
    std::unique_ptr<SettingIdWithContext> GetSettingParent() const;
    /// A copy without a trailing list item, which goes to `poItem` (emptied when none).
    std::unique_ptr<SettingIdWithContext> GetWithoutLeafListOfValuesItemId(
        SharedListOfValuesItemIdPtr& poItem) const;
    /// A copy without its first element; null for an empty path.
    std::unique_ptr<SettingIdWithContext> GetCopyWithoutFirstParentSettingId() const;
    /// True for the job-level feature, else when an element equals `oId`.
    bool Contains(const AttributeId& oId) const;
    /// True for kind 1, else when an element has the kind.
    bool Contains(AttributeId::AttributeIdEnum eKind) const;
    bool ContainsListOfValuesItemId() const;
    bool ContainsNonZeroListOfValuesItemId() const;
    bool IsListOfValuesOfListOfAttributes() const;
    bool ContainsListOfValuesOfListOfAttributes() const;
    std::uint32_t GetNumberOfListOfValuesOfListOfAttributes() const;
    /// Splits after the `uIndex`-th (from 0) list of lists of attributes into
    /// the elements up to it, the list item after it (empty when none) and
    /// the rest; false when the path has no such list at that index.
    bool SplitAtListOfValuesOfListOfAttributes(std::uint32_t uIndex,
                                               std::unique_ptr<SettingIdWithContext>& poHead,
                                               std::unique_ptr<SettingIdWithContext>& poTail,
                                               SharedListOfValuesItemIdPtr& poItem) const;
    bool ContainsCpssContextSettings() const;
    /// A copy with each context feature replaced by its parent (a capability
    /// keeps its type), where the parent exists.
    std::unique_ptr<SettingIdWithContext> GetWithoutCpssContextSettings() const;
    SettingIdWithContextIterator GetIterator() const;
    /// The empty string.
    CVString GetDumpDisplayString(bool fVerbose) const;
    /// "Feature= FEAT_JOB".
    CVString GetDumpDisplayStringMultiLine(bool fVerbose) const;

protected:
    /// An empty path (no wildcard, checksum 0).
    explicit SettingIdWithContext(AttributeId::AttributeIdEnum eKind);
    SettingIdWithContext(const SettingIdWithContext& oOther);
    /// Takes the other's elements and level values (a path made to be
    /// handed on, as a factory's result is).
    SettingIdWithContext(SettingIdWithContext&& oOther) noexcept;
    /// Copies the contents; the kind stays this object's.
    SettingIdWithContext& operator=(const SettingIdWithContext& oOther);
    /// A new default object of the concrete class.
    virtual std::unique_ptr<SettingIdWithContext> CreateDefaultObject() const = 0;

    void Invalidate()
    {
        m_eWildcardState = WILDCARD_STATE_UNKNOWN;
        m_iChecksumState = 0;
    }
    void AppendElement(std::unique_ptr<AttributeId> poElement);
    /// The position of the leaf setting, or -1.
    int FindLeafSetting() const;

private:
    void ComputeChecksum() const;

    AttributeId::AttributeIdEnum m_eKind;
    mutable WildcardStateEnum m_eWildcardState;
    /// 0 while the checksum is to be computed; once computed, 1 plus the
    /// kind of the first element (1 alone for the empty path).
    mutable std::int32_t m_iChecksumState;
    mutable std::uint32_t m_uiChecksum;
    mutable LevelValues m_vuiLevelValues;
    Elements m_vpoPath;
};

/// `SharedPtr` compare policy of paths by `IsEqual` and `LessThan` (the store's order).
struct SettingIdWithContextCompare
{
    static bool IsEqual(const SettingIdWithContext& a, const SettingIdWithContext& b)
    {
        return a.IsEqual(b);
    }
    static bool IsLess(const SettingIdWithContext& a, const SettingIdWithContext& b)
    {
        return a.LessThan(b);
    }
};

/// `SharedPtr` compare policy of paths by `IsEqual` and `ConceptuallyLessThan`.
struct SettingIdWithContextConceptualCompare
{
    static bool IsEqual(const SettingIdWithContext& a, const SettingIdWithContext& b)
    {
        return a.IsEqual(b);
    }
    static bool IsLess(const SettingIdWithContext& a, const SettingIdWithContext& b)
    {
        return a.ConceptuallyLessThan(b);
    }
};

/// Orders path pointers by `ConceptuallyLessThan`.
struct SettingIdWithContextConceptualLessThanComparator
{
    bool operator()(const SettingIdWithContext* poFirst, const SettingIdWithContext* poSecond) const
    {
        return poFirst->ConceptuallyLessThan(*poSecond);
    }
};

using SharedSettingIdWithContextPtr = SharedPtr<SettingIdWithContext, SettingIdWithContextCompare>;

/// Walks the elements of a path, which must outlive it.
class QDENGINE_API SettingIdWithContextIterator
{
public:
    explicit SettingIdWithContextIterator(const SettingIdWithContext& oPath) : m_poPath(&oPath) {}
    virtual ~SettingIdWithContextIterator() = default;
    /// Does nothing.
    virtual void Dump() const {}

    bool MoreAttributeIds() const { return m_uPosition < m_poPath->GetNumberOfElements(); }
    /// The element at the position, then the position advances; past the end
    /// raises `ExceptionIteratorOutOfBounds`.
    const SharedAttributeIdPtr& GetNext();

private:
    const SettingIdWithContext* m_poPath;
    std::size_t m_uPosition = 0;
};

/// An operation run over sets of paths; the defaults do nothing.
class QDENGINE_API SettingIdWithContextOperator
{
public:
    virtual ~SettingIdWithContextOperator() = default;
    /// An operation on two paths; the default answers false.
    virtual bool OperateOnPair(const SharedSettingIdWithContextPtr& poFirst,
                               const SharedSettingIdWithContextPtr& poSecond);
    /// May change the path; answers whether it did (the default: false).
    virtual bool OperateOnPath(SharedSettingIdWithContextPtr& poPath);
    /// Looks at a path; the default does nothing.
    virtual void VisitPath(const SharedSettingIdWithContextPtr& poPath) const;
};

/// Sets the list item after a prefix (or, without a prefix, the path's last
/// list item) to a new index.
class QDENGINE_API SettingIdWithContextIndexChanger final : public SettingIdWithContextOperator
{
public:
    /// `poPrefix` may hold no path.
    SettingIdWithContextIndexChanger(const SharedSettingIdWithContextPtr& poPrefix,
                                     std::uint32_t uNewIndex);
    /// The change is made on a copy that then takes the path's place.
    bool OperateOnPath(SharedSettingIdWithContextPtr& poPath) override;

private:
    SharedSettingIdWithContextPtr m_poPrefix;
    std::uint32_t m_uNewIndex;
};
