// AttributeBytesRawListIterator: a position in a raw list.
#pragma once

#include "platform/wintypes.h"
#include "utilities/attributebytes/attributebyteslistiterator.h"

/// The offset of the next item's first byte in a raw list's bytes. It stands
/// on an item while the offset is less than the list's length; it stays
/// meaningful while the list is not emptied or replaced (appending does not
/// disturb it).
class QDSUPPORT_API AttributeBytesRawListIterator : public AttributeBytesListIterator
{
public:
    AttributeBytesRawListIterator(const AttributeBytesRawListIterator&) = default;
    AttributeBytesRawListIterator& operator=(const AttributeBytesRawListIterator&) = default;
    ~AttributeBytesRawListIterator() override;

    DWORD GetOffset() const { return m_dwOffset; }

protected:
    explicit AttributeBytesRawListIterator(DWORD dwOffset) : m_dwOffset(dwOffset) {}

private:
    friend class AttributeBytesRawList;

    DWORD m_dwOffset;
};
