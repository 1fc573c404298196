// AttributeBytesList: the interface of the two attribute-bytes lists, the raw
// list of item bytes and the indexed list of item objects.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/sharedptr.h"

class AttributeBytes;
class AttributeBytesListIterator;

/// A list of attribute-bytes items. The raw list keeps the items' bytes in the
/// order of addition; the indexed list keeps item objects in identifier order.
/// A list and its iterators are used by one thread at a time. Walking past the
/// last item throws `ExceptionIndexOutOfBounds`; an iterator of another list
/// class throws `ExceptionAttributeValueTypeMismatch`.
class QDSUPPORT_API AttributeBytesList
{
public:
    AttributeBytesList() = default;
    virtual ~AttributeBytesList();

    virtual bool IsEmpty() const = 0;
    virtual bool LengthIsExactlyOne() const = 0;
    /// A new iterator of the list's own class on the first item; the caller
    /// owns it.
    virtual AttributeBytesListIterator* GetIterator() const = 0;
    /// Whether the iterator stands on an item of this list.
    virtual bool IsValid(const AttributeBytesListIterator& oIterator) const = 0;
    /// A copy of the item the iterator stands on; moves the iterator on.
    virtual AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& oIterator) const = 0;
    /// Adds the item: the raw list appends its bytes, the indexed list shares it.
    virtual void AddAttributeBytes(const SharedPtr<AttributeBytes>& poItem) = 0;
    /// Adds the item: the raw list appends its bytes, the indexed list a copy.
    virtual void AddAttributeBytes(const AttributeBytes& oItem) = 0;
    virtual void DeleteAllAttributeBytes() = 0;
    /// Does nothing.
    virtual void Dump(bool bFlag = false) const;

    /// Replaces this list's items with the other list's, in the other's order;
    /// into an indexed list the items are shared, into a raw list their bytes
    /// are appended. The two lists may be of different classes.
    void ImportFromOtherList(const AttributeBytesList& oOther);

protected:
    AttributeBytesList(const AttributeBytesList&) {}
    AttributeBytesList& operator=(const AttributeBytesList&) { return *this; }

    /// The item the iterator stands on; moves the iterator on.
    virtual SharedPtr<AttributeBytes> GetNextAttributeBytesSharedPtr(
        AttributeBytesListIterator& oIterator) const = 0;
};
