// ListOfAttributes: a collection setting: a set of attributes keyed by their
// identifiers, with fast lookup. The root of every settings store is one.
#pragma once

#include "datamodel/attributes/inlinevector.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/pools/coredllmemory.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <memory>
#include <vector>

class FeatureId;

/// Kind 12. A hash set of attributes under feature, capability or value ids
/// (never list item ids), each id at most once. The hash of an id is its
/// checksum value; buckets grow by linear hashing (a bucket splits into two
/// as the set grows), and inside a bucket the elements lie in the order of
/// their ids. Iteration visits the buckets in turn, so its order is neither
/// that of insertion nor sorted.
///
/// Objects come from the "ListOfAttributes" pool; see `ListValue` for the
/// failures, and `ExceptionDuplicateAttributeId` for an id already present.
class QDENGINE_API ListOfAttributes final : public ListValue
{
    QD_CORE_DLL_POOLED_CLASS(ListOfAttributes, ListOfAttributes)

public:
    /// Specified and empty.
    ListOfAttributes();
    /// Flag and deep copies of the elements.
    ListOfAttributes(const ListOfAttributes& oOther);
    /// Inside one change: the flag and deep copies of the elements, which then
    /// report to this list's observer.
    ListOfAttributes& operator=(const ListOfAttributes& oOther);
    ~ListOfAttributes() override;

    std::unique_ptr<AttributeValue> Clone() const override;
    /// A copy that shares the elements.
    std::unique_ptr<AttributeValue> ShallowClone() const override;
    bool Assign(const AttributeValue& oOther) override;
    void ProcessTransactorChange(Transactor* poTransactor) override;
    /// "<base>: ListOfAttributes: <n> elements. ...".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    bool IsEmpty() const override { return m_uCount == 0; }
    std::uint32_t GetNumberOfAttributes() const override { return m_uCount; }
    Attribute* GetAttribute(const ListValueIterator& oIterator) override;
    const Attribute* GetAttribute(const ListValueIterator& oIterator) const override;
    Attribute* GetAttribute(const AttributeId& oId) override;
    const Attribute* GetAttribute(const AttributeId& oId) const override;
    /// `GetAttribute` with the id's hash (its checksum value) known, as a
    /// path keeps it: the bucket is found before the id itself is read.
    Attribute* GetAttribute(const AttributeId& oId, std::uint32_t uiHash);
    const Attribute* GetAttribute(const AttributeId& oId, std::uint32_t uiHash) const;
    /// `GetAttribute` for a feature id: the bucket its number gives, searched
    /// for an element under a feature id of that number.
    const Attribute* GetFeatureAttribute(const FeatureId& oFeature) const;
    /// `GetFeatureAttribute` for the feature id of number `uiFeature` (its
    /// hash), without a feature id at hand.
    const Attribute* GetFeatureAttribute(std::uint32_t uiFeature) const;
    /// The element reached after `uIndex` steps of iteration, or null.
    Attribute* FindAttributeByIndex(std::uint32_t uIndex) override;
    const Attribute* FindAttributeByIndex(std::uint32_t uIndex) const override;
    Attribute* GetAttributeByIndex(std::uint32_t uIndex) override;
    const Attribute* GetAttributeByIndex(std::uint32_t uIndex) const override;
    Attribute* AddAttribute(const Attribute& oAttribute) override;
    Attribute* AddAttribute(std::unique_ptr<Attribute> poAttribute) override;
    /// Removes the element with `poAttribute`'s id when it is that very object.
    void DeleteAttribute(const Attribute* poAttribute) override;
    /// Empties the set and gives it its first bucket again.
    void DeleteAllAttributes() override;
    std::unique_ptr<ListValueIterator> GetIterator() const override;
    void Increment(ListValueIterator& oIterator) const override;
    bool IsValid(const ListValueIterator& oIterator) const override;
    void AppendElements(std::vector<const Attribute*>& vpoElements) const override;
    void VisitAttributes(AttributeVisitor pfnVisit, void* pvContext) const override;
    void DeleteAttribute(ListValueIterator& oIterator) override;
    /// Both lists hold the same specified values under the same ids, ids of
    /// `voIgnore` aside; an attribute that only one list has counts when it
    /// is specified.
    bool IsEqualIgnoringIds(const ListValue& oOther, const AttributeIdIgnoreList& voIgnore,
                            bool fNestedFresh) const override;

    /// Inside one change: gives the element with `oId` the value, or adds a
    /// new element with a clone of `oId`. True when the element existed.
    bool SetAttributeValue(const AttributeId& oId, std::unique_ptr<AttributeValue> poValue);
    /// Replaces the elements by copies of `oSource`'s and takes its flag.
    void CopyFrom(const ListOfAttributes& oSource);
    /// For an empty set that up to `uCount` elements are about to be added
    /// to: gives it at once the buckets that many additions would grow it
    /// to, each with room for two elements. `EndAdditions` must follow.
    void PrepareForAdditions(std::uint32_t uCount);
    /// After `PrepareForAdditions` and no removal since: merges back the
    /// buckets the elements added did not need, so that the set holds its
    /// elements in the buckets and order it would have without the two calls.
    void EndAdditions();

private:
    void PassObserverToElements() override;
    /// An element as its bucket holds it: the shared attribute and, beside
    /// it, the attribute's address and its id's kind and hash (the id never
    /// changes while the attribute is in the set). A look-up compares the
    /// kinds and hashes where they decide (a feature id or a value id is
    /// its kind and number) and reaches the attribute in one step, without
    /// the count blocks of the attribute and its id.
    struct Element
    {
        explicit Element(const SharedPtr<Attribute>& po);
        Element(const Element&) = default;
        /// A move shares the block as a copy does (which never throws), so
        /// that buckets move when the bucket table grows.
        Element(Element&& oOther) noexcept = default;
        Element& operator=(const Element&) = default;
        Element& operator=(Element&& oOther) noexcept = default;
        Attribute* Get() const { return poAttribute; }
        Attribute* operator->() const { return poAttribute; }

        SharedPtr<Attribute> poShared;
        Attribute* poAttribute;  ///< the object of `poShared`
        std::uint32_t uiHash;    ///< the id's checksum value
        std::int32_t iKind;      ///< the id's kind
    };
    /// A bucket holds its first two elements inside itself: a look-up goes
    /// from the bucket table straight to the attribute, and a set that grows
    /// by linear hashing keeps about two elements a bucket.
    using Bucket = InlineVector<Element, 2>;

    /// The bucket of an id's hash under linear hashing.
    std::size_t GetBucketIndex(std::uint32_t uiHash) const;
    /// The place in `oBucket` where `oId` (of kind `iKind` and hash
    /// `uiHash`) is or belongs.
    static std::size_t FindPlace(const Bucket& oBucket, const AttributeId& oId, std::int32_t iKind,
                                 std::uint32_t uiHash);
    /// The element at `uPlace` (from `FindPlace`) holds `oId`.
    static bool IsAt(const Bucket& oBucket, std::size_t uPlace, const AttributeId& oId,
                     std::int32_t iKind, std::uint32_t uiHash);
    /// Splits one bucket while the set holds more than two elements a bucket.
    void GrowIfNeeded();
    /// Moves `oIterator` forward to an element, or to the end.
    void SkipEmpty(ListOfAttributesIterator& oIterator) const;
    const ListOfAttributesIterator& CheckIterator(const ListValueIterator& oIterator) const;
    /// The common add: files the element and hangs it below the list's observer.
    Attribute* InsertElement(std::unique_ptr<Attribute> poAttribute);
    /// One direction of `IsEqualIgnoringIds`.
    bool IsEqualOneWay(const ListOfAttributes& oOther, const AttributeIdIgnoreList& voIgnore,
                       const ListOfAttributes* poComparedBefore, bool fNestedFresh) const;

    std::vector<Bucket> m_vBuckets;
    std::uint32_t m_uiMask = 1;  ///< 2^(k+1) - 1 while the bucket count lies in [2^k, 2^(k+1)]
    std::uint32_t m_uCount = 0;
    /// The bucket count before `PrepareForAdditions` until `EndAdditions`,
    /// else 0.
    std::size_t m_uPreparedFrom = 0;
};
