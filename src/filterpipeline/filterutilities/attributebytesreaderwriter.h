// The abstract reader and writer of settings held as attribute-bytes lists,
// the base of the print ticket's settings access.
#pragma once

#include "platform/exports.h"
#include "utilities/attributebytes/attributebytesreader.h"

/// An `AttributeBytesReader` whose derived class can also write its list
/// back. Adds no state.
class QDTICKET_API AttributeBytesReaderWriter : public AttributeBytesReader
{
public:
    ~AttributeBytesReaderWriter() override;

protected:
    AttributeBytesReaderWriter() = default;
    AttributeBytesReaderWriter(const AttributeBytesReaderWriter& oOther) = default;
    AttributeBytesReaderWriter& operator=(const AttributeBytesReaderWriter& oOther) = default;
};
