/*
 * Keeps an ordered list of values of one kind, each wrapped in an Attribute whose item id carries
 * its number in the list. Adding checks the kind, assigns the id of the next position, takes
 * ownership and hands on the list's observer. Removal by index or pointer and sorting go through
 * RenumberFrom, which renumbers the ids after elements have moved. `m_eElementKind` is fixed by
 * the first element and outlives the elements. Comparison ignores the order unless the first value
 * is itself a list.
 */
#include "datamodel/attributes/listofvalues.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/attributevaluelesscomparison.h"
#include "datamodel/attributes/optionvalue.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace
{

// Gives 0 for an id that is no list item, which looks the same as the first item's index. Where
// that matters, the caller asks IsListItemId as well, as RenumberFrom does.
std::uint32_t GetItemIndex(const Attribute& oAttribute)
{
    const AttributeId& oId = oAttribute.GetAttributeId();
    if (oId.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        return 0;
    return static_cast<const ListOfValuesItemId&>(oId).GetItemIndex();
}

bool IsListItemId(const AttributeId& oId)
{
    return oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM;
}

/// Orders value pointers by a comparison object; a missing value first.
struct ValuePointerLess
{
    // Held by reference, so the comparison object must outlive this one and the sort that uses it.
    const AttributeValueLessComparison& oLess;
    bool operator()(const AttributeValue* poFirst, const AttributeValue* poSecond) const
    {
        // Two missing values are equivalent (false both ways) and a missing one precedes a present
        // one. Answering true for two nulls would break the strict ordering that std::sort
        // requires.
        if (poFirst == nullptr || poSecond == nullptr)
            return poFirst == nullptr && poSecond != nullptr;
        return oLess(*poFirst, *poSecond);
    }
};

/// Orders owned values by `LessThan`; also finds them by plain pointer.
struct GatheredLess
{
    using is_transparent = void;
    // These two overloads, with `is_transparent`, let the set be searched by a plain pointer;
    // otherwise a search would need a unique_ptr that wrongly claims the value.
    static const AttributeValue* Get(const std::unique_ptr<AttributeValue>& po) { return po.get(); }
    static const AttributeValue* Get(const AttributeValue* po) { return po; }
    template <typename A, typename B>
    bool operator()(const A& oFirst, const B& oSecond) const
    {
        // Dereferences both sides, so no null may enter the set or be searched for; MergeValues
        // skips nulls in both places.
        return Get(oFirst)->LessThan(*Get(oSecond));
    }
};

// Two missing values are equal, and a missing one never equals a present one.
bool AreValuesEqual(const AttributeValue* poFirst, const AttributeValue* poSecond)
{
    if (poFirst == nullptr || poSecond == nullptr)
        return poFirst == poSecond;
    return poFirst->IsEqual(*poSecond);
}

}  // namespace

ListOfValues::ListOfValues() : ListValue(AVTE_LISTOFVALUES, true) {}

ListOfValues::ListOfValues(const ListOfValues& oOther)
    : ListValue(oOther), m_eElementKind(oOther.m_eElementKind)
{
    // Copies each Attribute rather than sharing it, which makes Clone a deep copy; ShallowClone
    // goes another way.
    CopyElementsFrom(oOther);
}

ListOfValues::~ListOfValues() = default;

std::unique_ptr<AttributeValue> ListOfValues::Clone() const
{
    return std::unique_ptr<AttributeValue>(new ListOfValues(*this));
}

std::unique_ptr<AttributeValue> ListOfValues::ShallowClone() const
{
    std::unique_ptr<ListOfValues> poClone(new ListOfValues());
    poClone->StoreIsSpecified(IsSpecified());
    poClone->m_eElementKind = m_eElementKind;
    // Copies the shared pointers, so both lists hold the same Attribute objects: a value changed
    // through one list shows in the other, while an element added to one does not. The elements
    // keep the observer they had.
    poClone->m_vpoElements = m_vpoElements;
    return poClone;
}

// Returns false and changes nothing when the other value is not a ListOfValues; assigning a list
// to itself succeeds without work. Otherwise the elements, the element kind and the specified flag
// are all taken over.
bool ListOfValues::Assign(const AttributeValue& oOther)
{
    if (oOther.GetAttributeValueType() != AVTE_LISTOFVALUES)
        return false;
    if (&oOther == this)
        return true;
    const auto& oSource = static_cast<const ListOfValues&>(oOther);
    const ChangeScope oChange(*this);
    CopyElementsFrom(oSource);
    PassObserverToElements();
    return true;
}

void ListOfValues::ProcessTransactorChange(Transactor* poTransactor)
{
    // The base class goes first, because PassObserverToElements reads GetTransactor() and has to
    // find the new observer there.
    AttributeValue::ProcessTransactorChange(poTransactor);
    PassObserverToElements();
}

void ListOfValues::PassObserverToElements()
{
    Transactor* poObserver = GetTransactor();
    for (const SharedPtr<Attribute>& po : m_vpoElements)
        po->ProcessParentTransactorChange(poObserver);
}

CVString ListOfValues::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(
        u"%s: ListOfValues contains %ld elements of type %s. More info available from Dump() "
        u"method.",
        AttributeValue::GetDumpDisplayString(fVerbose), GetNumberOfAttributes(),
        GetDebugDisplayString(m_eElementKind));
}

// Access.

const ListOfValuesIterator& ListOfValues::CheckIterator(const ListValueIterator& oIterator) const
{
    // The kind is checked before the downcast: an iterator of a ListOfAttributes is another class,
    // and its position would be read from the wrong type.
    if (oIterator.GetListKind() != AVTE_LISTOFVALUES)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
    return static_cast<const ListOfValuesIterator&>(oIterator);
}

Attribute* ListOfValues::GetAttribute(const ListValueIterator& oIterator)
{
    return const_cast<Attribute*>(static_cast<const ListOfValues*>(this)->GetAttribute(oIterator));
}

const Attribute* ListOfValues::GetAttribute(const ListValueIterator& oIterator) const
{
    const std::size_t uPosition = CheckIterator(oIterator).GetPosition();
    // Covers an iterator that has run off the end as well as one made before elements were
    // deleted. Callers test with IsValid first, as the throw is not meant to end a loop.
    if (uPosition >= m_vpoElements.size())
        QD_THROW(ExceptionIteratorOutOfBounds);
    return m_vpoElements[uPosition].Get();
}

Attribute* ListOfValues::GetAttribute(const AttributeId& oId)
{
    return const_cast<Attribute*>(static_cast<const ListOfValues*>(this)->GetAttribute(oId));
}

const Attribute* ListOfValues::GetAttribute(const AttributeId& oId) const
{
    // Walks the whole list and returns the first element with this id, so the cost grows with the
    // length; with a known position, access by index is direct.
    for (const SharedPtr<Attribute>& poElement : m_vpoElements)
    {
        if (poElement->GetAttributeId().IsEqual(oId))
            return poElement.Get();
    }
    return nullptr;
}

Attribute* ListOfValues::FindAttributeByIndex(std::uint32_t uIndex)
{
    // The lenient form for callers that expect to run past the end; GetAttributeByIndex throws in
    // the same case.
    return uIndex < m_vpoElements.size() ? m_vpoElements[uIndex].Get() : nullptr;
}

const Attribute* ListOfValues::FindAttributeByIndex(std::uint32_t uIndex) const
{
    return uIndex < m_vpoElements.size() ? m_vpoElements[uIndex].Get() : nullptr;
}

Attribute* ListOfValues::GetAttributeByIndex(std::uint32_t uIndex)
{
    if (uIndex >= m_vpoElements.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    return m_vpoElements[uIndex].Get();
}

const Attribute* ListOfValues::GetAttributeByIndex(std::uint32_t uIndex) const
{
    if (uIndex >= m_vpoElements.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    return m_vpoElements[uIndex].Get();
}

AttributeValue* ListOfValues::GetAttributeValueByIndex(std::uint32_t uIndex)
{
    if (uIndex >= m_vpoElements.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    return m_vpoElements[uIndex]->GetAttributeValuePtr();
}

const AttributeValue* ListOfValues::GetAttributeValueByIndex(std::uint32_t uIndex) const
{
    if (uIndex >= m_vpoElements.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    return m_vpoElements[uIndex]->GetAttributeValuePtr();
}

std::unique_ptr<ListValueIterator> ListOfValues::GetIterator() const
{
    // An iterator is just a position, 0 even for an empty list, where IsValid then says false at
    // once. It holds no pointer into the vector, so growth of the list does not spoil it.
    return std::make_unique<ListOfValuesIterator>(0);
}

void ListOfValues::Increment(ListValueIterator& oIterator) const
{
    CheckIterator(oIterator);
    auto& oOwn = static_cast<ListOfValuesIterator&>(oIterator);
    // There is no check against the end: with 3 elements the third step gives position 3, which
    // IsValid rejects.
    oOwn.SetPosition(oOwn.GetPosition() + 1);
}

void ListOfValues::AppendElements(std::vector<const Attribute*>& vpoElements) const
{
    vpoElements.reserve(vpoElements.size() + m_vpoElements.size());
    for (const SharedPtr<Attribute>& po : m_vpoElements)
        vpoElements.push_back(po.Get());
}

void ListOfValues::VisitAttributes(AttributeVisitor pfnVisit, void* pvContext) const
{
    // The visitor must not add or remove elements of this list, as that would invalidate the loop
    // over the vector.
    for (const SharedPtr<Attribute>& po : m_vpoElements)
        pfnVisit(pvContext, *po);
}

bool ListOfValues::IsValid(const ListValueIterator& oIterator) const
{
    return CheckIterator(oIterator).GetPosition() < m_vpoElements.size();
}

// Adding.

void ListOfValues::CheckElementKind(AttributeValueEnum eKind) const
{
    // An unspecified kind accepts any value, and the first element added then fixes it. Deleting
    // all elements does not reset it: a list that held integers refuses a string even when empty.
    if (m_eElementKind != AVTE_UNSPECIFIED && m_eElementKind != eKind)
        QD_THROW(ExceptionAttributeValueTypeMismatch);
}

Attribute* ListOfValues::AppendElement(std::unique_ptr<Attribute> poAttribute)
{
    const ChangeScope oChange(*this);
    const AttributeValue* poValue = poAttribute->GetAttributeValuePtr();
    if (poValue == nullptr)
        QD_THROW(ExceptionInvalidAttributeOperationParamter);
    const AttributeValueEnum eKind = poValue->GetAttributeValueType();
    CheckElementKind(eKind);

    // The position is the size before the element goes in. An attribute arriving with item id 7 in
    // a list of three gets id 3; one that already has the right id keeps its id object.
    const auto uPosition = static_cast<std::uint32_t>(m_vpoElements.size());
    if (GetItemIndex(*poAttribute) != uPosition)
        poAttribute->SetAttributeId(std::make_unique<ListOfValuesItemId>(uPosition));
    // The unique_ptr lets go only after the shared pointer exists, so the attribute has an owner
    // at each point.
    SharedPtr<Attribute> poElement(poAttribute.get());
    poAttribute.release();  // NOLINT(bugprone-unused-return-value): the shared pointer owns it
    m_vpoElements.push_back(poElement);
    // The kind is fixed only once the element is in, so an addition that fails earlier does not
    // bind an empty list to a kind.
    if (m_eElementKind == AVTE_UNSPECIFIED)
        m_eElementKind = eKind;
    poElement->ProcessParentTransactorChangeOnNewTransaction(GetTransactor());
    return poElement.Get();
}

Attribute* ListOfValues::AddAttribute(const Attribute& oAttribute)
{
    // Only the type of the id is checked, not its number, because AppendElement replaces a number
    // that does not fit.
    if (!IsListItemId(oAttribute.GetAttributeId()))
        QD_THROW(ExceptionInappropriateAttributeId);
    return AppendElement(std::make_unique<Attribute>(oAttribute));
}

Attribute* ListOfValues::AddAttribute(std::unique_ptr<Attribute> poAttribute)
{
    if (poAttribute == nullptr)
        QD_THROW(ExceptionInvalidAttributeOperationParamter);
    if (!IsListItemId(poAttribute->GetAttributeId()))
        QD_THROW(ExceptionInappropriateAttributeId);
    return AppendElement(std::move(poAttribute));
}

Attribute* ListOfValues::AddAttributeValue(std::unique_ptr<AttributeValue> poValue)
{
    if (poValue == nullptr)
        QD_THROW(ExceptionInvalidAttributeOperationParamter);
    // The value is checked before an attribute is built around it. The id made below is already
    // that of the next position, so AppendElement leaves it alone.
    CheckElementKind(poValue->GetAttributeValueType());
    return AppendElement(std::make_unique<Attribute>(
        std::make_unique<ListOfValuesItemId>(GetNumberOfAttributes()), std::move(poValue)));
}

Attribute* ListOfValues::AppendAttributeValue(const AttributeValue& oValue)
{
    return AddAttributeValue(oValue.Clone());
}

Attribute* ListOfValues::AddAttributeValueIfAbsent(std::unique_ptr<AttributeValue> poValue)
{
    if (poValue == nullptr)
        QD_THROW(ExceptionInvalidAttributeOperationParamter);
    // Compares with each element in turn. A null result means that an equal value was there; the
    // one passed in is then destroyed with its unique_ptr, so the caller must not go on using it.
    for (const SharedPtr<Attribute>& poElement : m_vpoElements)
    {
        if (AreValuesEqual(poElement->GetAttributeValuePtr(), poValue.get()))
            return nullptr;
    }
    return AddAttributeValue(std::move(poValue));
}

void ListOfValues::AddSharedAttributeValues(std::vector<SharedPtr<AttributeValue>>& vpoValues)
{
    if (vpoValues.empty())
        return;
    const ChangeScope oChange(*this);
    // Room for all of them at once (growing by one element for each would
    // move the whole list each time); no push below can fail after a value
    // has left the caller's ownership.
    m_vpoElements.reserve(m_vpoElements.size() + vpoValues.size());
    // The values are taken one by one, not all or nothing: for 1, null, 3 the 1 is already in the
    // list when the null throws, and the 3 stays with the caller. Both checks come before the
    // release, so a refused value also stays with its owner.
    for (SharedPtr<AttributeValue>& poShared : vpoValues)
    {
        AttributeValue* poValue = poShared.Get();
        if (poValue == nullptr)
            QD_THROW(ExceptionInvalidAttributeOperationParamter);
        CheckElementKind(poValue->GetAttributeValueType());
        // The list owns the value from here on; the caller's pointer still reaches it.
        poShared.ReleaseOwnership();
        auto poAttribute = std::make_unique<Attribute>(
            std::make_unique<ListOfValuesItemId>(GetNumberOfAttributes()),
            std::unique_ptr<AttributeValue>(poValue));
        SharedPtr<Attribute> poElement(poAttribute.get());
        poAttribute.release();  // NOLINT(bugprone-unused-return-value): the shared pointer owns it
        m_vpoElements.push_back(poElement);
        if (m_eElementKind == AVTE_UNSPECIFIED)
            m_eElementKind = poValue->GetAttributeValueType();
        poElement->ProcessParentTransactorChangeOnNewTransaction(GetTransactor());
    }
}

// Adds the values that the list does not hold yet and returns whether there were any. The number
// of values decides the order: a list holding 3 that is given 5, 1, 3, 2 takes the short way and
// becomes 3, 5, 1, 2. Given 5, 1, 3, 5, 2 it gathers 1, 2, 3, 5 in sorted order, drops the 3 and
// becomes 3, 1, 2, 5 (with integers ordered by size).
bool ListOfValues::MergeValues(std::vector<SharedPtr<AttributeValue>>& vpoValues)
{
    bool fAdded = false;
    if (vpoValues.size() < 5)
    {
        for (SharedPtr<AttributeValue>& poShared : vpoValues)
        {
            AttributeValue* poValue = poShared.Get();
            if (poValue == nullptr || !poShared.OwnsObject())
                continue;
            // The list is searched afresh for each value, so a repeat within the input is found
            // too, its first occurrence having just been added. A value already present stays in
            // the caller's ownership, since the release comes only after this test.
            const bool fPresent =
                std::any_of(m_vpoElements.begin(), m_vpoElements.end(),
                            [poValue](const auto& poElement)
                            { return AreValuesEqual(poElement->GetAttributeValuePtr(), poValue); });
            if (fPresent)
                continue;
            CheckElementKind(poValue->GetAttributeValueType());
            poShared.ReleaseOwnership();
            AddAttributeValue(std::unique_ptr<AttributeValue>(poValue));
            fAdded = true;
        }
        return fAdded;
    }

    // Every value must fit the list before the list takes any of them.
    AttributeValueEnum eKind = m_eElementKind;
    // An empty list without a kind takes that of the first value present, and the others must
    // match it. A mismatch throws before any ownership has moved, so both the list and the
    // caller's values are untouched.
    for (const SharedPtr<AttributeValue>& poShared : vpoValues)
    {
        if (poShared.Get() == nullptr)
            continue;
        if (eKind == AVTE_UNSPECIFIED)
            eKind = poShared->GetAttributeValueType();
        else if (poShared->GetAttributeValueType() != eKind)
            QD_THROW(ExceptionAttributeValueTypeMismatch);
    }

    // Gather the values in order (one of each), drop those the list holds,
    // add the rest in order.
    std::set<std::unique_ptr<AttributeValue>, GatheredLess> oGathered;
    std::unordered_set<const AttributeValue*> oSeen;
    for (SharedPtr<AttributeValue>& poShared : vpoValues)
    {
        AttributeValue* poValue = poShared.Get();
        // A value reached twice (or not owned by the caller) is taken once.
        if (poValue == nullptr || !poShared.OwnsObject() || !oSeen.insert(poValue).second)
            continue;
        // From here on the set owns the value. If it already holds an equivalent one, the
        // insertion is refused and this value is destroyed.
        poShared.ReleaseOwnership();
        oGathered.insert(std::unique_ptr<AttributeValue>(poValue));
    }
    for (const SharedPtr<Attribute>& poElement : m_vpoElements)
    {
        const AttributeValue* poValue = poElement->GetAttributeValuePtr();
        if (poValue == nullptr)
            continue;
        // Present here means that neither value is less than the other, while the short way above
        // asks IsEqual. The search runs once per element of the list, not once per pair.
        const auto it = oGathered.find(poValue);
        if (it != oGathered.end())
            oGathered.erase(it);
    }
    while (!oGathered.empty())
    {
        // Elements of a set are const, so a unique_ptr cannot be moved out in place; extracting
        // the node makes its value movable. Taking the first one each time keeps the sorted order.
        auto oNode = oGathered.extract(oGathered.begin());
        AddAttributeValue(std::move(oNode.value()));
        fAdded = true;
    }
    return fAdded;
}

// Removing.

bool ListOfValues::RenumberFrom(std::size_t uPosition, std::uint32_t uFirstIndex,
                                RenumberedIds* pvoRenumbered)
{
    // Gives the elements from `uPosition` on the indexes `uFirstIndex`, `uFirstIndex` + 1 and so
    // on, and returns whether an id changed. With `pvoRenumbered`, each change is appended as a
    // pair of old and new id.
    bool fChanged = false;
    std::uint32_t uIndex = uFirstIndex;
    for (std::size_t i = uPosition; i < m_vpoElements.size(); ++i, ++uIndex)
    {
        Attribute& oElement = *m_vpoElements[i];
        const std::uint32_t uOld = GetItemIndex(oElement);
        // The second test catches an element with a foreign id at index 0, where GetItemIndex also
        // answers 0 and the numbers seem to agree.
        if (uOld != uIndex || !IsListItemId(oElement.GetAttributeId()))
        {
            if (pvoRenumbered != nullptr)
                pvoRenumbered->emplace_back(ListOfValuesItemId(uOld), ListOfValuesItemId(uIndex));
            oElement.SetAttributeId(std::make_unique<ListOfValuesItemId>(uIndex));
            fChanged = true;
        }
        // Done for elements that keep their id as well, so the whole range ends up with the list's
        // current observer.
        oElement.ProcessParentTransactorChange(GetTransactor());
    }
    return fChanged;
}

void ListOfValues::RemoveAt(std::size_t uPosition)
{
    const ChangeScope oChange(*this);
    // Read before the erase, which may destroy the attribute. With ids 0, 1, 2, 3, removing
    // position 1 gives uFirst = 1, and the elements with 2 and 3 become 1 and 2. Removing the last
    // element leaves nothing to renumber.
    const std::uint32_t uFirst = GetItemIndex(*m_vpoElements[uPosition]);
    m_vpoElements.erase(m_vpoElements.begin() + static_cast<std::ptrdiff_t>(uPosition));
    RenumberFrom(uPosition, uFirst, nullptr);
}

void ListOfValues::DeleteAttribute(const Attribute* poAttribute)
{
    // Compares addresses, not contents, so an equal attribute from elsewhere, or null, removes
    // nothing and raises no error.
    for (std::size_t i = 0; i < m_vpoElements.size(); ++i)
    {
        if (m_vpoElements[i].Get() == poAttribute)
        {
            RemoveAt(i);
            return;
        }
    }
}

void ListOfValues::DeleteAttributeByIndex(std::uint32_t uIndex)
{
    if (uIndex >= m_vpoElements.size())
        QD_THROW(ExceptionIndexOutOfBounds);
    RemoveAt(uIndex);
}

void ListOfValues::DeleteAllAttributes()
{
    const ChangeScope oChange(*this);
    m_vpoElements.clear();
}

void ListOfValues::DeleteAttribute(ListValueIterator& oIterator)
{
    // The iterator keeps its position, which now names the following element, so a loop must not
    // increment after deleting. The ids behind stay as they are until RenumberItemIds is called:
    // 0, 1, 2 without the middle one reads 0, 2 and then becomes 0, 1. A position past the end is
    // ignored.
    const std::size_t uPosition = CheckIterator(oIterator).GetPosition();
    if (uPosition < m_vpoElements.size())
        m_vpoElements.erase(m_vpoElements.begin() + static_cast<std::ptrdiff_t>(uPosition));
}

// Reordering.

void ListOfValues::SwapAttributesByIndex(std::uint32_t uFirst, std::uint32_t uSecond)
{
    // An index out of range makes the call do nothing, unlike access by index, which throws.
    if (uFirst >= m_vpoElements.size() || uSecond >= m_vpoElements.size())
        return;
    const ChangeScope oChange(*this);
    // Each element first gets the id of the place it is about to move to; then only the pointers
    // are exchanged, so Attribute pointers held elsewhere stay valid.
    m_vpoElements[uFirst]->SetAttributeId(std::make_unique<ListOfValuesItemId>(uSecond));
    m_vpoElements[uSecond]->SetAttributeId(std::make_unique<ListOfValuesItemId>(uFirst));
    std::swap(m_vpoElements[uFirst], m_vpoElements[uSecond]);
}

bool ListOfValues::SortElements(const AttributeValueLessComparison& oLess,
                                RenumberedIds& voRenumbered)
{
    const ChangeScope oChange(*this);
    const ValuePointerLess oValueLess{oLess};
    // std::sort does not keep the order of equivalent values, so they may change places and ids as
    // well.
    std::sort(m_vpoElements.begin(), m_vpoElements.end(),
              [&oValueLess](const SharedPtr<Attribute>& po1, const SharedPtr<Attribute>& po2)
              { return oValueLess(po1->GetAttributeValuePtr(), po2->GetAttributeValuePtr()); });
    // For the values 30, 10, 20 the sorted order is 10, 20, 30, and the pairs are 1 to 0, 2 to 1
    // and 0 to 2. They must be applied as one mapping: applied one after another, a reference to
    // item 1 would go to 0 and then on to 2. A list already in order can return false with no
    // pairs.
    return RenumberFrom(0, 0, &voRenumbered);
}

void ListOfValues::RenumberItemIds()
{
    RenumberFrom(0, 0, nullptr);
}

void ListOfValues::ExtractFeatureIds(FeatureIdPtrSet& oFeatures)
{
    if (m_vpoElements.empty())
        return;
    // The first element stands for the list: unless it is an option that holds a feature id, the
    // list is left untouched.
    const AttributeValue* poFirst = m_vpoElements.front()->GetAttributeValuePtr();
    if (poFirst == nullptr || poFirst->GetAttributeValueType() != AVTE_OPTION ||
        static_cast<const OptionValue*>(poFirst)->GetValue().GetAttributeIdEnum() !=
            AttributeId::ATTRIBUTE_ID_FEATURE)
        return;
    const ChangeScope oChange(*this);
    for (const SharedPtr<Attribute>& poElement : m_vpoElements)
    {
        // The local shared pointer holds the detached value while its id is read. The set receives
        // a shared pointer to the id, which can therefore outlive the value. Options that hold
        // another kind of id are passed over and go with the list.
        const SharedPtr<AttributeValue> poValue = poElement->DetachAttributeValue();
        if (poValue.Get() == nullptr || poValue->GetAttributeValueType() != AVTE_OPTION)
            continue;
        const auto* poOption = static_cast<const OptionValue*>(poValue.Get());
        if (poOption->GetValue().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            oFeatures.insert(poOption->GetValueAsSharedPtr());
    }
    DeleteAllAttributes();
}

void ListOfValues::CopyElementsFrom(const ListOfValues& oSource)
{
    // Without this test the clear below would empty the source before it is read.
    if (&oSource == this)
        return;
    const ChangeScope oChange(*this);
    m_vpoElements.clear();
    // Taken over before the elements so that an empty source passes on its kind too.
    m_eElementKind = oSource.m_eElementKind;
    m_vpoElements.reserve(oSource.m_vpoElements.size());
    // Each element is copied and numbered by its new position, so gaps in the source's ids are not
    // carried over.
    for (const SharedPtr<Attribute>& poElement : oSource.m_vpoElements)
        AddAttribute(*poElement);
    SetIsSpecified(oSource.IsSpecified());
}

// Comparison.

bool ListOfValues::IsEqualIgnoringIds(const ListValue& oOther,
                                      const AttributeIdIgnoreList& voIgnore,
                                      bool fNestedFresh) const
{
    if (oOther.GetAttributeValueType() != AVTE_LISTOFVALUES ||
        oOther.IsSpecified() != IsSpecified())
        return false;
    // Two unspecified lists are equal whatever they contain; a specified and an unspecified one
    // have been told apart above.
    if (!IsSpecified())
        return true;
    const auto& oList = static_cast<const ListOfValues&>(oOther);
    // The element kind counts even without elements: an emptied list of integers differs from a
    // list that never had a kind.
    if (oList.m_vpoElements.size() != m_vpoElements.size() ||
        oList.m_eElementKind != m_eElementKind)
        return false;
    if (m_vpoElements.empty())
        return true;

    const AttributeValue* poFirst = m_vpoElements.front()->GetAttributeValuePtr();
    // Lists within the list are compared place by place, so here the order does count. `voIgnore`
    // has no effect on this list's own item ids and is only passed down, where nested attributes
    // may be left out.
    if (poFirst != nullptr && poFirst->IsList())
    {
        for (std::size_t i = 0; i < m_vpoElements.size(); ++i)
        {
            const AttributeValue* poMine = m_vpoElements[i]->GetAttributeValuePtr();
            const AttributeValue* poTheirs = oList.m_vpoElements[i]->GetAttributeValuePtr();
            // A pair that is not two lists of the same kind falls back to plain equality, which
            // also settles missing values; equal pairs go on to the next place.
            if (poMine == nullptr || poTheirs == nullptr || !poMine->IsList() ||
                poMine->GetAttributeValueType() != poTheirs->GetAttributeValueType())
            {
                if (!AreValuesEqual(poMine, poTheirs))
                    return false;
                continue;
            }
            if (!static_cast<const ListValue*>(poMine)->IsEqualIgnoringIds(
                    *static_cast<const ListValue*>(poTheirs), voIgnore, fNestedFresh))
                return false;
        }
        return true;
    }

    // The order of the elements does not count: both sides sorted by value
    // (after which the positions, and so the ids, agree). Values that are
    // neither less nor greater than each other form runs that a sort may
    // leave in any order, so within a run each value needs an equal partner.
    std::vector<const AttributeValue*> vpoMine;
    std::vector<const AttributeValue*> vpoTheirs;
    vpoMine.reserve(m_vpoElements.size());
    vpoTheirs.reserve(m_vpoElements.size());
    for (std::size_t i = 0; i < m_vpoElements.size(); ++i)
    {
        // Only pointers are gathered and sorted, so neither list changes. One index serves both
        // sides because the sizes were found equal above.
        vpoMine.push_back(m_vpoElements[i]->GetAttributeValuePtr());
        vpoTheirs.push_back(oList.m_vpoElements[i]->GetAttributeValuePtr());
    }
    const AttributeValueLessComparison oLess;
    const ValuePointerLess oValueLess{oLess};
    std::sort(vpoMine.begin(), vpoMine.end(), oValueLess);
    std::sort(vpoTheirs.begin(), vpoTheirs.end(), oValueLess);
    std::size_t uRunStart = 0;
    while (uRunStart < vpoMine.size())
    {
        // A run covers the values equivalent to its first one: 1, 2, 2 has the runs 0 to 1 and 1
        // to 3. Against 1, 2, 3 the second run fails, since the other side's 2 is less than its 3;
        // against 1, 1 the list 1, 2 fails in the first run, as the other side's goes on.
        std::size_t uRunEnd = uRunStart + 1;
        while (uRunEnd < vpoMine.size() && !oValueLess(vpoMine[uRunStart], vpoMine[uRunEnd]))
            ++uRunEnd;
        // The other side's run must cover the same places.
        if (oValueLess(vpoMine[uRunStart], vpoTheirs[uRunStart]) ||
            oValueLess(vpoTheirs[uRunStart], vpoMine[uRunStart]) ||
            (uRunEnd < vpoTheirs.size() &&
             !oValueLess(vpoTheirs[uRunEnd - 1], vpoTheirs[uRunEnd])) ||
            oValueLess(vpoTheirs[uRunStart], vpoTheirs[uRunEnd - 1]))
            return false;
        // Marks the partners already taken, so that repeats are counted: for a, a against a, b the
        // second a finds its only equal used up and the lists differ. The pairwise search stays
        // within one run, so it is costly only when many values are equivalent.
        std::vector<bool> vfUsed(uRunEnd - uRunStart, false);
        for (std::size_t i = uRunStart; i < uRunEnd; ++i)
        {
            bool fMatched = false;
            for (std::size_t j = uRunStart; j < uRunEnd && !fMatched; ++j)
            {
                if (!vfUsed[j - uRunStart] && AreValuesEqual(vpoMine[i], vpoTheirs[j]))
                {
                    vfUsed[j - uRunStart] = true;
                    fMatched = true;
                }
            }
            if (!fMatched)
                return false;
        }
        uRunStart = uRunEnd;
    }
    return true;
}
