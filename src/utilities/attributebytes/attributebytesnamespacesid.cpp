// AttributeBytesNameSpacesId: a name space of persistent attributes by its number.
#include "utilities/attributebytes/attributebytesnamespacesid.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesNameSpacesId::~AttributeBytesNameSpacesId() = default;

AttributeBytesId* AttributeBytesNameSpacesId::Clone() const
{
    return new AttributeBytesNameSpacesId(*this);
}

bool AttributeBytesNameSpacesId::IsEqual(const AttributeBytesId& oOther) const
{
    return oOther.GetAttributeBytesIdType() == ABIDE_NAMESPACE &&
           *this == static_cast<const AttributeBytesNameSpacesId&>(oOther);
}

bool AttributeBytesNameSpacesId::LessThan(const AttributeBytesId& oOther) const
{
    const AttributeBytesIdEnum eOther = oOther.GetAttributeBytesIdType();
    if (eOther != ABIDE_NAMESPACE)
        return ABIDE_NAMESPACE < eOther;
    return *this < static_cast<const AttributeBytesNameSpacesId&>(oOther);
}

CVString AttributeBytesNameSpacesId::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: %ld", GetBaseDumpDisplayString(), m_iNameSpaceId);
}

void AttributeBytesNameSpacesId::WriteIdentifierPart(AttributeBytesWriter& oWriter) const
{
    BYTE* pbOut = oWriter.Reserve(5);
    *pbOut = ABIDE_NAMESPACE;
    AttributeBytesWire::Put(pbOut + 1, m_iNameSpaceId);
}

void AttributeBytesNameSpacesId::WalkBufferToSetIdentifier(const BYTE*& pbCursor,
                                                           DWORD& dwRemaining)
{
    m_iNameSpaceId = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
}
