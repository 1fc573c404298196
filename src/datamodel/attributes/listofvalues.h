// ListOfValues: a list-valued setting: an ordered vector of elements whose ids
// are their positions.
#pragma once

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/pools/coredllmemory.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class AttributeValueLessComparison;

/// Kind 11. Every element is an `Attribute` under a `ListOfValuesItemId`
/// equal to its position (every operation keeps this, except the removal
/// through an iterator). All elements hold values of one kind: the element
/// kind, 1 until the first element fixes it for the list's life (emptying the
/// list does not reset it).
///
/// Objects come from the "ListOfValues" pool; see `ListValue` for the
/// failures. A failed operation leaves the list as it was, and every change
/// bracket opened is closed.
class QDENGINE_API ListOfValues final : public ListValue
{
    QD_CORE_DLL_POOLED_CLASS(ListOfValues, ListOfValues)

public:
    /// A pair of an element's old and new position, as renumbering reports it.
    using RenumberedIds = std::vector<std::pair<ListOfValuesItemId, ListOfValuesItemId>>;

    /// Specified, empty, element kind 1.
    ListOfValues();
    /// Flag, element kind and deep copies of the elements.
    ListOfValues(const ListOfValues& oOther);
    ListOfValues& operator=(const ListOfValues&) = delete;
    ~ListOfValues() override;

    std::unique_ptr<AttributeValue> Clone() const override;
    /// A copy that shares the elements.
    std::unique_ptr<AttributeValue> ShallowClone() const override;
    bool Assign(const AttributeValue& oOther) override;
    void ProcessTransactorChange(Transactor* poTransactor) override;
    /// "<base>: ListOfValues contains <n> elements of type <kind>. ...".
    CVString GetDumpDisplayString(bool fVerbose) const override;

    bool IsEmpty() const override { return m_vpoElements.empty(); }
    std::uint32_t GetNumberOfAttributes() const override
    {
        return static_cast<std::uint32_t>(m_vpoElements.size());
    }
    Attribute* GetAttribute(const ListValueIterator& oIterator) override;
    const Attribute* GetAttribute(const ListValueIterator& oIterator) const override;
    /// The first element whose id equals `oId`.
    Attribute* GetAttribute(const AttributeId& oId) override;
    const Attribute* GetAttribute(const AttributeId& oId) const override;
    Attribute* FindAttributeByIndex(std::uint32_t uIndex) override;
    const Attribute* FindAttributeByIndex(std::uint32_t uIndex) const override;
    Attribute* GetAttributeByIndex(std::uint32_t uIndex) override;
    const Attribute* GetAttributeByIndex(std::uint32_t uIndex) const override;
    /// The attribute's id must be a list item id; appended as a copy.
    Attribute* AddAttribute(const Attribute& oAttribute) override;
    Attribute* AddAttribute(std::unique_ptr<Attribute> poAttribute) override;
    /// Removes the element and renumbers those after it.
    void DeleteAttribute(const Attribute* poAttribute) override;
    void DeleteAllAttributes() override;
    std::unique_ptr<ListValueIterator> GetIterator() const override;
    void Increment(ListValueIterator& oIterator) const override;
    bool IsValid(const ListValueIterator& oIterator) const override;
    void AppendElements(std::vector<const Attribute*>& vpoElements) const override;
    void VisitAttributes(AttributeVisitor pfnVisit, void* pvContext) const override;
    void DeleteAttribute(ListValueIterator& oIterator) override;
    /// Same flag, count and element kind, and the same values in any order
    /// (lists of lists: position by position).
    bool IsEqualIgnoringIds(const ListValue& oOther, const AttributeIdIgnoreList& voIgnore,
                            bool fNestedFresh) const override;

    AttributeValueEnum GetElementKind() const { return m_eElementKind; }

    // Values.
    /// Appends `poValue` in a new element; `ExceptionInvalidAttributeOperationParamter`
    /// for null.
    Attribute* AddAttributeValue(std::unique_ptr<AttributeValue> poValue);
    /// Appends a clone of `oValue`.
    Attribute* AppendAttributeValue(const AttributeValue& oValue);
    /// Appends `poValue` unless an element holds an equal value; then the
    /// value is destroyed and null returned.
    Attribute* AddAttributeValueIfAbsent(std::unique_ptr<AttributeValue> poValue);
    /// `ExceptionIndexOutOfBounds` past the end.
    AttributeValue* GetAttributeValueByIndex(std::uint32_t uIndex);
    const AttributeValue* GetAttributeValueByIndex(std::uint32_t uIndex) const;
    /// Removes the element at `uIndex` and renumbers; `ExceptionIndexOutOfBounds`
    /// past the end.
    void DeleteAttributeByIndex(std::uint32_t uIndex);
    /// Exchanges two elements with their positions; nothing when either is
    /// past the end.
    void SwapAttributesByIndex(std::uint32_t uFirst, std::uint32_t uSecond);
    /// Sorts the elements by value and renumbers them, appending every changed
    /// position to `voRenumbered`; whether anything was renumbered.
    bool SortElements(const AttributeValueLessComparison& oLess, RenumberedIds& voRenumbered);
    /// Gives every element its position as id again.
    void RenumberItemIds();
    /// For a list of features: moves the features into `oFeatures` and
    /// empties the list. Any other list is left alone.
    void ExtractFeatureIds(FeatureIdPtrSet& oFeatures);
    /// Appends the values, which the list then owns (the caller's pointers
    /// keep pointing at them); no test for duplicates.
    void AddSharedAttributeValues(std::vector<SharedPtr<AttributeValue>>& vpoValues);
    /// Adds the values that no element holds yet (by equality for up to four
    /// values, else by order, added in order); the added values pass to the
    /// list. Whether anything was added.
    bool MergeValues(std::vector<SharedPtr<AttributeValue>>& vpoValues);
    /// Replaces the elements by copies of `oSource`'s and takes its flag.
    void CopyElementsFrom(const ListOfValues& oSource);

private:
    void PassObserverToElements() override;
    /// The common add: checks the element kind, numbers and appends the
    /// element and hangs it below the list's observer.
    Attribute* AppendElement(std::unique_ptr<Attribute> poAttribute);
    /// Fixes or tests the element kind for a value of `eKind`.
    void CheckElementKind(AttributeValueEnum eKind) const;
    /// Gives the elements from `uPosition` on the ids `uFirstIndex`, ... and
    /// hangs them below the observer again; the changed pairs go to `pvoRenumbered`.
    bool RenumberFrom(std::size_t uPosition, std::uint32_t uFirstIndex,
                      RenumberedIds* pvoRenumbered);
    void RemoveAt(std::size_t uPosition);
    const ListOfValuesIterator& CheckIterator(const ListValueIterator& oIterator) const;

    AttributeValueEnum m_eElementKind = AVTE_UNSPECIFIED;
    std::vector<SharedPtr<Attribute>> m_vpoElements;
};
