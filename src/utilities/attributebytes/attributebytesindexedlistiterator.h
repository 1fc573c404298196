// AttributeBytesIndexedListIterator: a position in an indexed list, and the
// map that an indexed list keeps its items in.
#pragma once

#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesid.h"
#include "utilities/attributebytes/attributebyteslistiterator.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <utility>
#include <vector>

/// The key of an indexed list's entry: a pointer to the identifier inside the
/// entry's own item, which the entry keeps alive (items never change in
/// place). A plain pointer: a counted one cost a count block per entry and a
/// second hop in every comparison.
using AttributeBytesIdKey = const AttributeBytesId*;

/// The entries of an indexed list: unique keys, each sharing its item, kept
/// sorted by the identifiers' `LessThan` in one block. A list holds
/// a few hundred settings at most and is mostly read: a tree node per entry
/// cost 64 bytes of heap and a hop per step, an entry here is 16 bytes.
using AttributeBytesIndexedListMap =
    std::vector<std::pair<AttributeBytesIdKey, SharedPtr<AttributeBytes>>>;

/// A position in an indexed list's entries. It stands on an item while the
/// position is not the end, and stays usable while the list is not changed.
class QDSUPPORT_API AttributeBytesIndexedListIterator : public AttributeBytesListIterator
{
public:
    AttributeBytesIndexedListIterator(const AttributeBytesIndexedListIterator&) = default;
    AttributeBytesIndexedListIterator& operator=(const AttributeBytesIndexedListIterator&) =
        default;
    ~AttributeBytesIndexedListIterator() override;

protected:
    explicit AttributeBytesIndexedListIterator(AttributeBytesIndexedListMap::const_iterator it)
        : m_itPosition(it)
    {
    }

private:
    friend class AttributeBytesIndexedList;

    AttributeBytesIndexedListMap::const_iterator m_itPosition;
};
