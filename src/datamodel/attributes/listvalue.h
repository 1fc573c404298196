// ListValue: the interface shared by the two list kinds, lists of values and
// lists of attributes, whose elements are `Attribute`s.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/listvalueiterator.h"
#include "datamodel/attributes/settingidwithcontext.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

class Attribute;
class AttributeId;

/// The ids that a comparison of lists passes over.
using AttributeIdIgnoreList = std::vector<SharedAttributeIdPtr>;

/// A value that holds attributes. Lists are specified from creation, their
/// CPSS text is empty and they are never ordered among themselves. A list
/// hands its observer to every element, so that a whole subtree reports its
/// changes to the right transaction. Each element is shared (a shallow clone
/// of the list shares it).
///
/// Failures (all with an empty message): an index past the end in the
/// `GetAttributeByIndex` forms `ExceptionIndexOutOfBounds`; a null element
/// `ExceptionInvalidAttributeOperationParamter`; an id of the wrong kind for
/// the list `ExceptionInappropriateAttributeId`; an iterator of the other list
/// kind or a value of the wrong kind `ExceptionAttributeValueTypeMismatch`.
/// A failed add leaves the list as it was.
class QDENGINE_API ListValue : public AttributeValue
{
public:
    bool IsList() const override { return true; }
    CVString GetAsCpssString() const override { return CVString(); }
    /// Lists of the same kind are never ordered; other kinds by kind.
    bool LessThan(const AttributeValue& oOther) const override;
    /// Same kind and `IsEqualIgnoringIds` with nothing ignored.
    bool IsEqual(const AttributeValue& oOther) const override;

    virtual bool IsEmpty() const = 0;
    virtual std::uint32_t GetNumberOfAttributes() const = 0;
    /// The element at the iterator's position.
    virtual Attribute* GetAttribute(const ListValueIterator& oIterator) = 0;
    virtual const Attribute* GetAttribute(const ListValueIterator& oIterator) const = 0;
    /// The element with the id, or null.
    virtual Attribute* GetAttribute(const AttributeId& oId) = 0;
    virtual const Attribute* GetAttribute(const AttributeId& oId) const = 0;
    /// The element reached after `uIndex` steps, or null; never throws.
    virtual Attribute* FindAttributeByIndex(std::uint32_t uIndex) = 0;
    virtual const Attribute* FindAttributeByIndex(std::uint32_t uIndex) const = 0;
    /// The same; `ExceptionIndexOutOfBounds` past the end.
    virtual Attribute* GetAttributeByIndex(std::uint32_t uIndex) = 0;
    virtual const Attribute* GetAttributeByIndex(std::uint32_t uIndex) const = 0;
    /// Adds a copy of `oAttribute`; the added element.
    virtual Attribute* AddAttribute(const Attribute& oAttribute) = 0;
    /// Adds `poAttribute` itself; the added element.
    virtual Attribute* AddAttribute(std::unique_ptr<Attribute> poAttribute) = 0;
    /// Removes the element `poAttribute`; nothing when it is not an element.
    virtual void DeleteAttribute(const Attribute* poAttribute) = 0;
    virtual void DeleteAllAttributes() = 0;
    /// An iterator at the first element.
    virtual std::unique_ptr<ListValueIterator> GetIterator() const = 0;
    virtual void Increment(ListValueIterator& oIterator) const = 0;
    virtual bool IsValid(const ListValueIterator& oIterator) const = 0;
    /// Appends the elements to `vpoElements` in the iterator's order, in one
    /// pass without iterator objects, for readers of the whole list.
    virtual void AppendElements(std::vector<const Attribute*>& vpoElements) const = 0;
    /// The reader called by `VisitAttributes` with its context and an element.
    using AttributeVisitor = void (*)(void* pvContext, const Attribute& oElement);
    /// Calls `pfnVisit` for every element in the iterator's order, in one pass
    /// without an iterator object or a copy of the elements.
    virtual void VisitAttributes(AttributeVisitor pfnVisit, void* pvContext) const = 0;
    /// `VisitAttributes` with a callable taking `const Attribute&`.
    template <class Visit>
    void ForEachAttribute(Visit&& fnVisit) const
    {
        using VisitType = std::remove_reference_t<Visit>;
        VisitAttributes([](void* pvContext, const Attribute& oElement)
                        { (*static_cast<VisitType*>(pvContext))(oElement); },
                        const_cast<void*>(static_cast<const void*>(std::addressof(fnVisit))));
    }
    /// Removes the element at the iterator, which then stands at the
    /// following one; no change is reported and nothing is renumbered.
    virtual void DeleteAttribute(ListValueIterator& oIterator) = 0;
    /// Equality that passes over the ids of `voIgnore` (lists of attributes)
    /// and, for lists of values, over the order of the elements.
    virtual bool IsEqualIgnoringIds(const ListValue& oOther, const AttributeIdIgnoreList& voIgnore,
                                    bool fNestedFresh) const = 0;

    /// Whether some element's value is specified, at any depth.
    bool ContainsSpecifiedValue() const;
    /// Adds an element with a new empty list of `eKind` under a clone of `oId`
    /// and returns that list. A list item id renumbered on the way receives
    /// the new index. `ExceptionAttributeValueTypeMismatch` when `eKind` is
    /// not a list kind.
    ListValue& AddListAttribute(AttributeId& oId, AttributeValueEnum eKind);

protected:
    using AttributeValue::AttributeValue;
    ListValue(const ListValue& oOther) = default;
    /// Tells every element that its parent is the list's observer, in the
    /// iterator's order, walking the list's own storage (no iterator object
    /// is made: every list hands its observer on as it joins a tree).
    virtual void PassObserverToElements() = 0;
};
