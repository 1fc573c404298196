// AttributeBytesListOfValuesItemId: an element of a list of values by its index.
#include "utilities/attributebytes/attributebyteslistofvaluesitemid.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesListOfValuesItemId::~AttributeBytesListOfValuesItemId() = default;

AttributeBytesId* AttributeBytesListOfValuesItemId::Clone() const
{
    return new AttributeBytesListOfValuesItemId(*this);
}

bool AttributeBytesListOfValuesItemId::IsEqual(const AttributeBytesId& oOther) const
{
    return oOther.GetAttributeBytesIdType() == ABIDE_LISTOFVALUESITEM &&
           *this == static_cast<const AttributeBytesListOfValuesItemId&>(oOther);
}

bool AttributeBytesListOfValuesItemId::LessThan(const AttributeBytesId& oOther) const
{
    const AttributeBytesIdEnum eOther = oOther.GetAttributeBytesIdType();
    if (eOther != ABIDE_LISTOFVALUESITEM)
        return ABIDE_LISTOFVALUESITEM < eOther;
    return *this < static_cast<const AttributeBytesListOfValuesItemId&>(oOther);
}

CVString AttributeBytesListOfValuesItemId::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: index %ld", GetBaseDumpDisplayString(), m_iIndexValue);
}

void AttributeBytesListOfValuesItemId::WriteIdentifierPart(AttributeBytesWriter& oWriter) const
{
    BYTE* pbOut = oWriter.Reserve(5);
    *pbOut = ABIDE_LISTOFVALUESITEM;
    AttributeBytesWire::Put(pbOut + 1, m_iIndexValue);
}

void AttributeBytesListOfValuesItemId::WalkBufferToSetIdentifier(const BYTE*& pbCursor,
                                                                 DWORD& dwRemaining)
{
    m_iIndexValue = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
}
