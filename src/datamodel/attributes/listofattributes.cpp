/*
 * Keeps attributes in a linear-hashing set and provides look-up, iteration, removal and comparison
 * on it. An id's checksum value picks the bucket through GetBucketIndex, and FindPlace gives the
 * sorted position inside it. Both AddAttribute overloads end in InsertElement, which may split a
 * bucket through GrowIfNeeded; bulk additions can be bracketed by PrepareForAdditions and
 * EndAdditions. The bucket table, m_uiMask and m_uCount must stay in step, because indexing,
 * growth and iteration are computed from them. Iterators are bucket and place pairs, so an
 * addition can change what they point at.
 */
#include "datamodel/attributes/listofattributes.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>

namespace
{

bool IsIgnored(const AttributeIdIgnoreList& voIgnore, const AttributeId& oId)
{
    return std::any_of(voIgnore.begin(), voIgnore.end(),
                       [&oId](const SharedAttributeIdPtr& po) { return po->IsEqual(oId); });
}

/// Ids of these kinds order and compare by their number, which is their hash.
bool IsOrderedByHash(std::int32_t iKind)
{
    return iKind == AttributeId::ATTRIBUTE_ID_FEATURE || iKind == AttributeId::ATTRIBUTE_ID_VALUE;
}

}  // namespace

ListOfAttributes::Element::Element(const SharedPtr<Attribute>& po)
    : poShared(po),
      poAttribute(po.Get()),
      uiHash(po->GetAttributeId().GetValueForChecksum()),
      iKind(po->GetAttributeId().GetAttributeIdEnum())
{
}

// One bucket with mask 1 is the smallest state: an even hash gives index 0, and an odd one gives
// 1, which is out of range and folds back to 1 - (0 + 1) = 0.
ListOfAttributes::ListOfAttributes() : ListValue(AVTE_LISTOFATTRIBUTES, true), m_vBuckets(1) {}

ListOfAttributes::ListOfAttributes(const ListOfAttributes& oOther)
    : ListValue(oOther), m_vBuckets(1)
{
    CopyFrom(oOther);
}

ListOfAttributes& ListOfAttributes::operator=(const ListOfAttributes& oOther)
{
    if (&oOther != this)
    {
        const ChangeScope oChange(*this);
        CopyFrom(oOther);
        PassObserverToElements();
    }
    return *this;
}

ListOfAttributes::~ListOfAttributes() = default;

std::unique_ptr<AttributeValue> ListOfAttributes::Clone() const
{
    return std::unique_ptr<AttributeValue>(new ListOfAttributes(*this));
}

// Copying the buckets copies shared pointers, so a value set through an element of one list shows
// in the other. The mask goes along because the buckets can only be searched with the mask they
// were filled under.
std::unique_ptr<AttributeValue> ListOfAttributes::ShallowClone() const
{
    std::unique_ptr<ListOfAttributes> poClone(new ListOfAttributes());
    poClone->StoreIsSpecified(IsSpecified());
    poClone->m_vBuckets = m_vBuckets;
    poClone->m_uiMask = m_uiMask;
    poClone->m_uCount = m_uCount;
    return poClone;
}

bool ListOfAttributes::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
        return false;
    *this = static_cast<const ListOfAttributes&>(oOther);
    return true;
}

void ListOfAttributes::ProcessTransactorChange(Transactor* poTransactor)
{
    // The base goes first, since PassObserverToElements reads the observer back through
    // GetTransactor.
    AttributeValue::ProcessTransactorChange(poTransactor);
    PassObserverToElements();
}

void ListOfAttributes::PassObserverToElements()
{
    if (m_uCount == 0)
        return;
    Transactor* poObserver = GetTransactor();
    for (const Bucket& oBucket : m_vBuckets)
        for (const Element& oElement : oBucket)
            oElement->ProcessParentTransactorChange(poObserver);
}

CVString ListOfAttributes::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(
        u"%s: ListOfAttributes: %ld elements. More info available from Dump() method.",
        AttributeValue::GetDumpDisplayString(fVerbose), m_uCount);
}

void ListOfAttributes::CopyFrom(const ListOfAttributes& oSource)
{
    // Without this test a self-copy would lose its own source in DeleteAllAttributes.
    if (&oSource == this)
        return;
    const ChangeScope oChange(*this);
    DeleteAllAttributes();
    // The copies take the source's buckets as they are: same hashes, same order.
    m_vBuckets.resize(oSource.m_vBuckets.size());
    m_uiMask = oSource.m_uiMask;
    for (std::size_t uBucket = 0; uBucket < oSource.m_vBuckets.size(); ++uBucket)
    {
        Bucket& oBucket = m_vBuckets[uBucket];
        oBucket.reserve(oSource.m_vBuckets[uBucket].size());
        for (const Element& oSourceElement : oSource.m_vBuckets[uBucket])
        {
            auto poCopy = std::make_unique<Attribute>(*oSourceElement.Get());
            SharedPtr<Attribute> poElement(poCopy.get());
            poCopy.release();  // NOLINT(bugprone-unused-return-value): the shared pointer owns it
            oBucket.push_back(Element(poElement));
            ++m_uCount;
            poElement->ProcessParentTransactorChange(GetTransactor());
        }
    }
    SetIsSpecified(oSource.IsSpecified());
}

// The hash set.

std::size_t ListOfAttributes::GetBucketIndex(std::uint32_t uiHash) const
{
    // The mask can address buckets that do not exist yet; a hash landing on one belongs to the
    // bucket it will be split from, half the range lower. With 5 buckets and mask 7, hash 12 gives
    // 4 and stays, while hash 14 gives 6 and falls back to 6 - 4 = 2.
    std::size_t uBucket = uiHash & m_uiMask;
    if (uBucket >= m_vBuckets.size())
        uBucket -= m_uiMask / 2 + 1;
    return uBucket;
}

// A binary search for the first element not less than the id, which relies on the bucket being
// sorted by this same rule. With feature ids 3 and 9 in the bucket, 5 gives place 1 and 10 gives
// 2, the bucket's size, so callers must check the place before using it.
std::size_t ListOfAttributes::FindPlace(const Bucket& oBucket, const AttributeId& oId,
                                        std::int32_t iKind, std::uint32_t uiHash)
{
    // Ids order by kind first; feature and value ids then by their signed
    // number, the others by their own order.
    const auto it =
        std::lower_bound(oBucket.begin(), oBucket.end(), &oId,
                         [iKind, uiHash](const Element& oElement, const AttributeId* poKey)
                         {
                             if (oElement.iKind != iKind)
                                 return oElement.iKind < iKind;
                             // The signed cast matters: hash 0xFFFFFFFF counts as -1 and comes
                             // before 2. EndAdditions has to merge by the same order.
                             if (IsOrderedByHash(iKind))
                                 return static_cast<std::int32_t>(oElement.uiHash) <
                                        static_cast<std::int32_t>(uiHash);
                             return oElement->GetAttributeId().LessThan(*poKey);
                         });
    return static_cast<std::size_t>(it - oBucket.begin());
}

bool ListOfAttributes::IsAt(const Bucket& oBucket, std::size_t uPlace, const AttributeId& oId,
                            std::int32_t iKind, std::uint32_t uiHash)
{
    if (uPlace >= oBucket.size())
        return false;
    const Element& oElement = oBucket[uPlace];
    if (oElement.iKind != iKind || oElement.uiHash != uiHash)
        return false;
    // FindPlace has ruled out that the element is less than `oId`, so if `oId` is not less either,
    // the two are equal. For ids ordered by hash the test above has already decided.
    return IsOrderedByHash(iKind) || !oId.LessThan(oElement->GetAttributeId());
}

void ListOfAttributes::GrowIfNeeded()
{
    // One split per addition is enough, as a new bucket makes room for two more elements. The
    // third element (3 > 2 * 1) splits bucket 0 into 0 and 1; the fifth (5 > 2 * 2) widens the
    // mask from 1 to 3 and splits bucket 0 into 0 and 2.
    if (m_uCount <= 2 * m_vBuckets.size())
        return;
    // Once all mask + 1 buckets exist, the next one needs another bit of the hash, and uSplit
    // below must be computed from the widened mask.
    if (m_vBuckets.size() == static_cast<std::size_t>(m_uiMask) + 1)
        m_uiMask = m_uiMask * 2 + 1;
    // The bucket that the new one splits off: its elements hash to either.
    const std::size_t uNew = m_vBuckets.size();
    const std::size_t uSplit = uNew - (m_uiMask / 2 + 1);
    // The table may reallocate here, so the references to the two buckets are taken only
    // afterwards.
    m_vBuckets.emplace_back();
    Bucket& oOld = m_vBuckets[uSplit];
    Bucket& oNew = m_vBuckets[uNew];
    Bucket oKept;
    oKept.reserve(oOld.size());
    // Elements are dealt out in their existing order, so both buckets stay sorted.
    for (Element& oElement : oOld)
    {
        ((oElement.uiHash & m_uiMask) == uNew ? oNew : oKept).push_back(oElement);
    }
    oOld.swap(oKept);
}

void ListOfAttributes::PrepareForAdditions(std::uint32_t uCount)
{
    // Each addition grows the set by one bucket while it holds more than two
    // elements a bucket, so n additions to an empty set leave ceil(n / 2)
    // buckets, or the buckets it has if it has more.
    const std::size_t uBuckets = (static_cast<std::size_t>(uCount) + 1) / 2;
    // Only an empty set can take its buckets at once, as there is nothing to redistribute. After
    // this early return EndAdditions has no preparation to undo.
    if (m_uCount != 0 || uBuckets <= m_vBuckets.size())
        return;
    // A list keeps at least one bucket, which leaves 0 free to mean that no preparation is open.
    // For 10 additions to a new list this stores 1, the mask goes 1, 3, 7 and the table gets 5
    // buckets.
    m_uPreparedFrom = m_vBuckets.size();
    // The mask that the splits reach for that many buckets.
    while (static_cast<std::size_t>(m_uiMask) + 1 < uBuckets)
        m_uiMask = m_uiMask * 2 + 1;
    m_vBuckets.resize(uBuckets);
    for (Bucket& oBucket : m_vBuckets)
        oBucket.reserve(2);
}

void ListOfAttributes::EndAdditions()
{
    if (m_uPreparedFrom == 0)
        return;
    // Rounding up matches the growth rule: 3 elements need 2 buckets. If 10 were announced and
    // only 3 came, the table shrinks from 5 buckets to 2, and mask 7 becomes 3 at four buckets and
    // 1 at two.
    const std::size_t uNeeded =
        std::max(m_uPreparedFrom, (static_cast<std::size_t>(m_uCount) + 1) / 2);
    m_uPreparedFrom = 0;
    // The splits undone from the last: the last bucket goes back into the
    // one it was split off, in the order of the ids, and the mask halves
    // when the bucket count falls back to the power of two it had doubled at.
    while (m_vBuckets.size() > uNeeded)
    {
        const std::size_t uLast = m_vBuckets.size() - 1;
        // The reverse of the split in GrowIfNeeded: with 5 buckets and mask 7, bucket 4 returns to
        // 4 - 4 = 0. The mask may therefore be halved only after the bucket is gone.
        Bucket& oInto = m_vBuckets[uLast - (m_uiMask / 2 + 1)];
        Bucket& oLast = m_vBuckets[uLast];
        if (!oLast.empty())
        {
            // Both runs are already sorted, so merging them at uMiddle restores the order that
            // FindPlace searches by.
            const std::size_t uMiddle = oInto.size();
            oInto.reserve(uMiddle + oLast.size());
            for (const Element& oElement : oLast)
                oInto.push_back(oElement);
            std::inplace_merge(
                oInto.begin(), oInto.begin() + static_cast<std::ptrdiff_t>(uMiddle), oInto.end(),
                [](const Element& oLeft, const Element& oRight)
                {
                    if (oLeft.iKind != oRight.iKind)
                        return oLeft.iKind < oRight.iKind;
                    if (IsOrderedByHash(oLeft.iKind))
                        return static_cast<std::int32_t>(oLeft.uiHash) <
                               static_cast<std::int32_t>(oRight.uiHash);
                    return oLeft->GetAttributeId().LessThan(oRight->GetAttributeId());
                });
        }
        m_vBuckets.pop_back();
        if (m_uiMask > 1 && m_vBuckets.size() == m_uiMask / 2 + 1)
            m_uiMask /= 2;
    }
}

// The list owns the attribute from the call on: when the id is refused as a list item or a
// duplicate, the attribute is destroyed with the parameter and the elements stay as they were.
Attribute* ListOfAttributes::InsertElement(std::unique_ptr<Attribute> poAttribute)
{
    const ChangeScope oChange(*this);
    const AttributeId& oId = poAttribute->GetAttributeId();
    if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        QD_THROW(ExceptionInappropriateAttributeId);
    const std::uint32_t uiHash = oId.GetValueForChecksum();
    const std::int32_t iKind = oId.GetAttributeIdEnum();
    Bucket& oBucket = m_vBuckets[GetBucketIndex(uiHash)];
    const std::size_t uPlace = FindPlace(oBucket, oId, iKind, uiHash);
    if (IsAt(oBucket, uPlace, oId, iKind, uiHash))
        QD_THROW(ExceptionDuplicateAttributeId);
    SharedPtr<Attribute> poElement(poAttribute.get());
    poAttribute.release();  // NOLINT(bugprone-unused-return-value): the shared pointer owns it
    oBucket.insert(oBucket.begin() + static_cast<std::ptrdiff_t>(uPlace), Element(poElement));
    ++m_uCount;
    // oBucket must not be used after this call, since a split can move the whole table; poElement
    // still refers to the attribute.
    GrowIfNeeded();
    poElement->ProcessParentTransactorChange(GetTransactor());
    return poElement.Get();
}

Attribute* ListOfAttributes::AddAttribute(const Attribute& oAttribute)
{
    // Tested here as well as in InsertElement, so that an unsuitable id is refused before the
    // attribute is copied.
    if (oAttribute.GetAttributeId().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        QD_THROW(ExceptionInappropriateAttributeId);
    return InsertElement(std::make_unique<Attribute>(oAttribute));
}

Attribute* ListOfAttributes::AddAttribute(std::unique_ptr<Attribute> poAttribute)
{
    if (poAttribute == nullptr)
        QD_THROW(ExceptionInvalidAttributeOperationParamter);
    return InsertElement(std::move(poAttribute));
}

bool ListOfAttributes::SetAttributeValue(const AttributeId& oId,
                                         std::unique_ptr<AttributeValue> poValue)
{
    const ChangeScope oChange(*this);
    Attribute* poElement = GetAttribute(oId);
    if (poElement == nullptr)
    {
        AddAttribute(std::make_unique<Attribute>(oId, std::move(poValue)));
        return false;
    }
    poElement->SetAttributeValue(std::move(poValue));
    return true;
}

// Access.

Attribute* ListOfAttributes::GetAttribute(const AttributeId& oId)
{
    return const_cast<Attribute*>(static_cast<const ListOfAttributes*>(this)->GetAttribute(oId));
}

const Attribute* ListOfAttributes::GetAttribute(const AttributeId& oId) const
{
    return GetAttribute(oId, oId.GetValueForChecksum());
}

Attribute* ListOfAttributes::GetAttribute(const AttributeId& oId, std::uint32_t uiHash)
{
    return const_cast<Attribute*>(
        static_cast<const ListOfAttributes*>(this)->GetAttribute(oId, uiHash));
}

// `uiHash` must be what GetValueForChecksum returns for `oId`: for feature and value ids the kind
// and this hash alone select the element, and the id's number is not read again.
const Attribute* ListOfAttributes::GetAttribute(const AttributeId& oId, std::uint32_t uiHash) const
{
    const std::int32_t iKind = oId.GetAttributeIdEnum();
    const Bucket& oBucket = m_vBuckets[GetBucketIndex(uiHash)];
    if (IsOrderedByHash(iKind))
    {
        // The kind and hash decide: the bucket's few elements in turn.
        for (const Element& oElement : oBucket)
            if (oElement.uiHash == uiHash && oElement.iKind == iKind)
                return oElement.Get();
        return nullptr;
    }
    // An equal hash does not settle the remaining kinds, so the ids themselves are compared.
    const std::size_t uPlace = FindPlace(oBucket, oId, iKind, uiHash);
    if (IsAt(oBucket, uPlace, oId, iKind, uiHash))
        return oBucket[uPlace].Get();
    return nullptr;
}

const Attribute* ListOfAttributes::GetFeatureAttribute(const FeatureId& oFeature) const
{
    return GetFeatureAttribute(static_cast<std::uint32_t>(oFeature.GetFeatureEnum()));
}

const Attribute* ListOfAttributes::GetFeatureAttribute(std::uint32_t uiHash) const
{
    // A feature id's hash is its number. Ids are unique in the set, so the
    // one element under a feature id of that number is the answer; the
    // bucket's few elements are compared by their kinds and hashes alone.
    const Bucket& oBucket = m_vBuckets[GetBucketIndex(uiHash)];
    // The kind has to be tested too, because a value id of the same number has the same hash and
    // lies in the same bucket.
    for (const Element& oElement : oBucket)
        if (oElement.iKind == AttributeId::ATTRIBUTE_ID_FEATURE && oElement.uiHash == uiHash)
            return oElement.Get();
    return nullptr;
}

const ListOfAttributesIterator& ListOfAttributes::CheckIterator(
    const ListValueIterator& oIterator) const
{
    if (oIterator.GetListKind() != AVTE_LISTOFATTRIBUTES)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return static_cast<const ListOfAttributesIterator&>(oIterator);
}

void ListOfAttributes::SkipEmpty(ListOfAttributesIterator& oIterator) const
{
    std::size_t uBucket = oIterator.GetBucket();
    std::size_t uPlace = oIterator.GetPlace();
    // Stops at an element, or at the bucket count with place 0, which IsValid rejects as the end.
    // With bucket sizes 0, 2, 0, 1 the start (0, 0) becomes (1, 0), and the step after (1, 1) runs
    // through (1, 2) and (2, 0) to (3, 0).
    while (uBucket < m_vBuckets.size() && uPlace >= m_vBuckets[uBucket].size())
    {
        ++uBucket;
        uPlace = 0;
    }
    oIterator.SetNode(uBucket, uPlace);
}

std::unique_ptr<ListValueIterator> ListOfAttributes::GetIterator() const
{
    auto poIterator = std::make_unique<ListOfAttributesIterator>(0, 0);
    SkipEmpty(*poIterator);
    return poIterator;
}

void ListOfAttributes::Increment(ListValueIterator& oIterator) const
{
    CheckIterator(oIterator);
    auto& oOwn = static_cast<ListOfAttributesIterator&>(oIterator);
    oOwn.SetNode(oOwn.GetBucket(), oOwn.GetPlace() + 1);
    SkipEmpty(oOwn);
}

void ListOfAttributes::AppendElements(std::vector<const Attribute*>& vpoElements) const
{
    // The pointers handed out hold no reference, so they last only as long as the attributes do.
    vpoElements.reserve(vpoElements.size() + m_uCount);
    for (const Bucket& oBucket : m_vBuckets)
        for (const Element& oElement : oBucket)
            vpoElements.push_back(oElement.Get());
}

void ListOfAttributes::VisitAttributes(AttributeVisitor pfnVisit, void* pvContext) const
{
    // The callback must not add or remove elements of this list, since both loops walk the buckets
    // in place and such a change can move them.
    for (const Bucket& oBucket : m_vBuckets)
        for (const Element& oElement : oBucket)
            pfnVisit(pvContext, *oElement.Get());
}

bool ListOfAttributes::IsValid(const ListValueIterator& oIterator) const
{
    // An iterator of another list kind throws here instead of counting as invalid. The bucket is
    // tested first, because at the end it lies past the table.
    const ListOfAttributesIterator& oOwn = CheckIterator(oIterator);
    return oOwn.GetBucket() < m_vBuckets.size() &&
           oOwn.GetPlace() < m_vBuckets[oOwn.GetBucket()].size();
}

Attribute* ListOfAttributes::GetAttribute(const ListValueIterator& oIterator)
{
    return const_cast<Attribute*>(
        static_cast<const ListOfAttributes*>(this)->GetAttribute(oIterator));
}

const Attribute* ListOfAttributes::GetAttribute(const ListValueIterator& oIterator) const
{
    if (!IsValid(oIterator))
        QD_THROW(ExceptionIteratorOutOfBounds);
    const auto& oOwn = static_cast<const ListOfAttributesIterator&>(oIterator);
    return m_vBuckets[oOwn.GetBucket()][oOwn.GetPlace()].Get();
}

Attribute* ListOfAttributes::FindAttributeByIndex(std::uint32_t uIndex)
{
    return const_cast<Attribute*>(
        static_cast<const ListOfAttributes*>(this)->FindAttributeByIndex(uIndex));
}

const Attribute* ListOfAttributes::FindAttributeByIndex(std::uint32_t uIndex) const
{
    if (uIndex >= m_uCount)
        return nullptr;
    std::uint32_t uLeft = uIndex;
    for (const Bucket& oBucket : m_vBuckets)
    {
        // uLeft is the index within the buckets still ahead: with sizes 2, 0, 1, index 2 becomes 0
        // after the first bucket, passes the empty one and picks place 0 of the third.
        if (uLeft < oBucket.size())
            return oBucket[uLeft].Get();
        uLeft -= static_cast<std::uint32_t>(oBucket.size());
    }
    return nullptr;
}

Attribute* ListOfAttributes::GetAttributeByIndex(std::uint32_t uIndex)
{
    // An index past the end throws here, where FindAttributeByIndex gives null.
    Attribute* poElement = FindAttributeByIndex(uIndex);
    if (poElement == nullptr)
        QD_THROW(ExceptionIndexOutOfBounds);
    return poElement;
}

const Attribute* ListOfAttributes::GetAttributeByIndex(std::uint32_t uIndex) const
{
    const Attribute* poElement = FindAttributeByIndex(uIndex);
    if (poElement == nullptr)
        QD_THROW(ExceptionIndexOutOfBounds);
    return poElement;
}

// Removing.

void ListOfAttributes::DeleteAttribute(const Attribute* poAttribute)
{
    if (poAttribute == nullptr)
        return;
    const AttributeId& oId = poAttribute->GetAttributeId();
    const std::uint32_t uiHash = oId.GetValueForChecksum();
    Bucket& oBucket = m_vBuckets[GetBucketIndex(uiHash)];
    const std::size_t uPlace = FindPlace(oBucket, oId, oId.GetAttributeIdEnum(), uiHash);
    // A matching id is not enough: a clone has the same id at another address, and passing it must
    // leave this list's own element in place.
    if (uPlace >= oBucket.size() || oBucket[uPlace].Get() != poAttribute)
        return;
    const ChangeScope oChange(*this);
    // The element may hold the last reference to the id looked up with.
    const SharedPtr<Attribute> poKeep = oBucket[uPlace].poShared;
    oBucket.erase(oBucket.begin() + static_cast<std::ptrdiff_t>(uPlace));
    --m_uCount;
}

void ListOfAttributes::DeleteAllAttributes()
{
    const ChangeScope oChange(*this);
    // The old elements end up in vEmpty and are destroyed when it leaves scope, by which time
    // table, mask and count already describe an empty list. One bucket must remain, because
    // look-ups index the table without checking for an empty one.
    std::vector<Bucket> vEmpty(1);
    m_vBuckets.swap(vEmpty);
    m_uiMask = 1;
    m_uCount = 0;
}

void ListOfAttributes::DeleteAttribute(ListValueIterator& oIterator)
{
    if (!IsValid(oIterator))
        return;
    auto& oOwn = static_cast<ListOfAttributesIterator&>(oIterator);
    Bucket& oBucket = m_vBuckets[oOwn.GetBucket()];
    oBucket.erase(oBucket.begin() + static_cast<std::ptrdiff_t>(oOwn.GetPlace()));
    --m_uCount;
    // After the erase the same place holds the following element, so a loop that deletes must not
    // call Increment as well. SkipEmpty moves on only when the erased element was its bucket's
    // last.
    SkipEmpty(oOwn);
}

// Comparison.

bool ListOfAttributes::IsEqualOneWay(const ListOfAttributes& oOther,
                                     const AttributeIdIgnoreList& voIgnore,
                                     const ListOfAttributes* poComparedBefore,
                                     bool fNestedFresh) const
{
    for (const Bucket& oBucket : m_vBuckets)
    {
        for (const Element& oElement : oBucket)
        {
            const AttributeId& oId = oElement->GetAttributeId();
            if (IsIgnored(voIgnore, oId))
                continue;
            // The way back passes over the ids that the way there compared.
            if (poComparedBefore != nullptr && poComparedBefore->GetAttribute(oId) != nullptr)
                continue;
            const AttributeValue* poMine = oElement->GetAttributeValuePtr();
            const Attribute* poTheirElement = oOther.GetAttribute(oId);
            const AttributeValue* poTheirs =
                poTheirElement != nullptr ? poTheirElement->GetAttributeValuePtr() : nullptr;
            // A missing attribute, a null value and an unspecified value all count as not
            // specified. A specified 2 here with no entry there is a difference; an unspecified
            // value here with no entry there is not.
            const bool fMineSpecified = poMine != nullptr && poMine->IsSpecified();
            const bool fTheirsSpecified = poTheirs != nullptr && poTheirs->IsSpecified();
            if (!fMineSpecified || !fTheirsSpecified)
            {
                if (fMineSpecified != fTheirsSpecified)
                    return false;
                continue;
            }
            // Equal kinds also mean that `poTheirs` is a list whenever `poMine` is, which the
            // casts below rely on.
            if (poMine->GetAttributeValueType() != poTheirs->GetAttributeValueType())
                return false;
            if (!poMine->IsList())
            {
                if (!poMine->IsEqual(*poTheirs))
                    return false;
                continue;
            }
            // With `fNestedFresh` the nested lists compare with an empty ignore list, and passing
            // true on keeps it so at every depth; otherwise `voIgnore` applies inside them too.
            const bool fEqual =
                fNestedFresh
                    ? static_cast<const ListValue*>(poMine)->IsEqualIgnoringIds(
                          *static_cast<const ListValue*>(poTheirs), AttributeIdIgnoreList(), true)
                    : static_cast<const ListValue*>(poMine)->IsEqualIgnoringIds(
                          *static_cast<const ListValue*>(poTheirs), voIgnore, false);
            if (!fEqual)
                return false;
        }
    }
    return true;
}

bool ListOfAttributes::IsEqualIgnoringIds(const ListValue& oOther,
                                          const AttributeIdIgnoreList& voIgnore,
                                          bool fNestedFresh) const
{
    if (oOther.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES ||
        oOther.IsSpecified() != IsSpecified())
        return false;
    // Two unspecified lists are equal whatever elements they hold.
    if (!IsSpecified())
        return true;
    const auto& oList = static_cast<const ListOfAttributes&>(oOther);
    // The way back passes `this` as the list compared before, so it looks only at ids this list
    // lacks; there one specified value that is not ignored makes the lists unequal.
    return IsEqualOneWay(oList, voIgnore, nullptr, fNestedFresh) &&
           oList.IsEqualOneWay(*this, voIgnore, this, fNestedFresh);
}
