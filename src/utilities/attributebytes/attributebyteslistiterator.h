// AttributeBytesListIterator: the base of the attribute-bytes lists' iterators.
#pragma once

#include "platform/exports.h"

/// A position in an attribute-bytes list. Each list class has its own
/// iterator class derived from this one and accepts only that class.
class QDSUPPORT_API AttributeBytesListIterator
{
public:
    AttributeBytesListIterator() = default;
    virtual ~AttributeBytesListIterator();

protected:
    AttributeBytesListIterator(const AttributeBytesListIterator&) = default;
    AttributeBytesListIterator& operator=(const AttributeBytesListIterator&) = default;
};
