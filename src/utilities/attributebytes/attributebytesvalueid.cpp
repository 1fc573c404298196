// AttributeBytesValueId: an option value of the data model by its fixed number.
#include "utilities/attributebytes/attributebytesvalueid.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesValueId::~AttributeBytesValueId() = default;

AttributeBytesId* AttributeBytesValueId::Clone() const
{
    return new AttributeBytesValueId(*this);
}

bool AttributeBytesValueId::IsEqual(const AttributeBytesId& oOther) const
{
    return oOther.GetAttributeBytesIdType() == ABIDE_VALUE &&
           *this == static_cast<const AttributeBytesValueId&>(oOther);
}

bool AttributeBytesValueId::LessThan(const AttributeBytesId& oOther) const
{
    const AttributeBytesIdEnum eOther = oOther.GetAttributeBytesIdType();
    if (eOther != ABIDE_VALUE)
        return ABIDE_VALUE < eOther;
    return *this < static_cast<const AttributeBytesValueId&>(oOther);
}

CVString AttributeBytesValueId::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: %ld (0x%lx)", GetBaseDumpDisplayString(), m_iValueId, m_iValueId);
}

void AttributeBytesValueId::WriteIdentifierPart(AttributeBytesWriter& oWriter) const
{
    BYTE* pbOut = oWriter.Reserve(5);
    *pbOut = ABIDE_VALUE;
    AttributeBytesWire::Put(pbOut + 1, m_iValueId);
}

void AttributeBytesValueId::WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    m_iValueId = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
}
