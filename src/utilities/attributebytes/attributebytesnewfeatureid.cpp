// AttributeBytesNewFeatureId: a feature created at run time, by its unique name.
#include "utilities/attributebytes/attributebytesnewfeatureid.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesNewFeatureId::~AttributeBytesNewFeatureId() = default;

AttributeBytesId* AttributeBytesNewFeatureId::Clone() const
{
    return new AttributeBytesNewFeatureId(*this);
}

bool AttributeBytesNewFeatureId::IsEqual(const AttributeBytesId& oOther) const
{
    return oOther.GetAttributeBytesIdType() == ABIDE_NEWFEATURE &&
           *this == static_cast<const AttributeBytesNewFeatureId&>(oOther);
}

bool AttributeBytesNewFeatureId::LessThan(const AttributeBytesId& oOther) const
{
    const AttributeBytesIdEnum eOther = oOther.GetAttributeBytesIdType();
    if (eOther != ABIDE_NEWFEATURE)
        return ABIDE_NEWFEATURE < eOther;
    return *this < static_cast<const AttributeBytesNewFeatureId&>(oOther);
}

CVString AttributeBytesNewFeatureId::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: %s", GetBaseDumpDisplayString(), m_sNewFeatureId);
}

void AttributeBytesNewFeatureId::WriteIdentifierPart(AttributeBytesWriter& oWriter) const
{
    oWriter.WriteU8(ABIDE_NEWFEATURE);
    oWriter.WriteCountedString(m_sNewFeatureId);
}

void AttributeBytesNewFeatureId::WalkBufferToSetIdentifier(const BYTE*& pbCursor,
                                                           DWORD& dwRemaining)
{
    m_sNewFeatureId = ByteBuffer::WalkBufferToGetCountedString(pbCursor, dwRemaining);
}
