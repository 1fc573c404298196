// AttributeBytesList: what the two attribute-bytes lists share.
#include "utilities/attributebytes/attributebyteslist.h"

#include "utilities/attributebytes/attributebytes.h"
#include "utilities/attributebytes/attributebyteslistiterator.h"

#include <memory>

AttributeBytesListIterator::~AttributeBytesListIterator() = default;

AttributeBytesList::~AttributeBytesList() = default;

void AttributeBytesList::Dump(bool /*bFlag*/) const {}

void AttributeBytesList::ImportFromOtherList(const AttributeBytesList& oOther)
{
    DeleteAllAttributeBytes();
    const std::unique_ptr<AttributeBytesListIterator> poIterator(oOther.GetIterator());
    while (oOther.IsValid(*poIterator))
    {
        const SharedPtr<AttributeBytes> poItem = oOther.GetNextAttributeBytesSharedPtr(*poIterator);
        AddAttributeBytes(poItem);
    }
}
