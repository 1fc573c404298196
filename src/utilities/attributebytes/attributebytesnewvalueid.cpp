// AttributeBytesNewValueId: an option value created at run time, by its unique name.
#include "utilities/attributebytes/attributebytesnewvalueid.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesNewValueId::~AttributeBytesNewValueId() = default;

AttributeBytesId* AttributeBytesNewValueId::Clone() const
{
    return new AttributeBytesNewValueId(*this);
}

bool AttributeBytesNewValueId::IsEqual(const AttributeBytesId& oOther) const
{
    return oOther.GetAttributeBytesIdType() == ABIDE_NEWVALUE &&
           *this == static_cast<const AttributeBytesNewValueId&>(oOther);
}

bool AttributeBytesNewValueId::LessThan(const AttributeBytesId& oOther) const
{
    const AttributeBytesIdEnum eOther = oOther.GetAttributeBytesIdType();
    if (eOther != ABIDE_NEWVALUE)
        return ABIDE_NEWVALUE < eOther;
    return *this < static_cast<const AttributeBytesNewValueId&>(oOther);
}

CVString AttributeBytesNewValueId::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: %s", GetBaseDumpDisplayString(), m_sNewValueId);
}

void AttributeBytesNewValueId::WriteIdentifierPart(AttributeBytesWriter& oWriter) const
{
    oWriter.WriteU8(ABIDE_NEWVALUE);
    oWriter.WriteCountedString(m_sNewValueId);
}

void AttributeBytesNewValueId::WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    m_sNewValueId = ByteBuffer::WalkBufferToGetCountedString(pbCursor, dwRemaining);
}
