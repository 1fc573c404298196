// AttributeBytesIndexedListIterator: a position in an indexed list, and the
// map that an indexed list keeps its items in.
#pragma once

#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebytesid.h"
#include "utilities/attributebytes/attributebyteslistiterator.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <map>

/// The key of an indexed list's entry: a pointer to the identifier inside the
/// entry's own item, which it does not own.
using AttributeBytesIdKey = SharedPtr<AttributeBytesId, AttributeBytesIdCompare>;

/// Orders keys by the identifiers' `LessThan` (AttributeBytesIdCompare), and
/// compares keys with identifiers directly, so that a lookup makes no key.
struct AttributeBytesIndexedListKeyLess
{
    using is_transparent = void;

    bool operator()(const AttributeBytesIdKey& o1, const AttributeBytesIdKey& o2) const
    {
        return o1->LessThan(*o2);
    }
    bool operator()(const AttributeBytesIdKey& o1, const AttributeBytesId& o2) const
    {
        return o1->LessThan(o2);
    }
    bool operator()(const AttributeBytesId& o1, const AttributeBytesIdKey& o2) const
    {
        return o1.LessThan(*o2);
    }
};

/// The map of an indexed list: unique keys, each sharing its item.
using AttributeBytesIndexedListMap =
    std::map<AttributeBytesIdKey, SharedPtr<AttributeBytes>, AttributeBytesIndexedListKeyLess>;

/// A position in an indexed list's map. It stands on an item while the
/// position is not the map's end, and stays usable while its entry is in the
/// map.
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
