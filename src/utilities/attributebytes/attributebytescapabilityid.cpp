// AttributeBytesCapabilityId: one capability of a numbered feature.
#include "utilities/attributebytes/attributebytescapabilityid.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesCapabilityId::~AttributeBytesCapabilityId() = default;

AttributeBytesId* AttributeBytesCapabilityId::Clone() const
{
    return new AttributeBytesCapabilityId(*this);
}

bool AttributeBytesCapabilityId::IsEqual(const AttributeBytesId& oOther) const
{
    return oOther.GetAttributeBytesIdType() == ABIDE_CAPABILITY &&
           *this == static_cast<const AttributeBytesCapabilityId&>(oOther);
}

bool AttributeBytesCapabilityId::LessThan(const AttributeBytesId& oOther) const
{
    const AttributeBytesIdEnum eOther = oOther.GetAttributeBytesIdType();
    if (eOther != ABIDE_CAPABILITY)
        return ABIDE_CAPABILITY < eOther;
    return *this < static_cast<const AttributeBytesCapabilityId&>(oOther);
}

CVString AttributeBytesCapabilityId::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: feature %ld (0x%x), type %d (0x%x)", GetBaseDumpDisplayString(),
                            m_iFeatureId, m_iFeatureId, m_sCapabilityType, m_sCapabilityType);
}

void AttributeBytesCapabilityId::WriteIdentifierPart(AttributeBytesWriter& oWriter) const
{
    BYTE* pbOut = oWriter.Reserve(7);
    *pbOut = ABIDE_CAPABILITY;
    pbOut = AttributeBytesWire::Put(pbOut + 1, m_sCapabilityType);
    AttributeBytesWire::Put(pbOut, m_iFeatureId);
}

void AttributeBytesCapabilityId::WalkBufferToSetIdentifier(const BYTE*& pbCursor,
                                                           DWORD& dwRemaining)
{
    const std::int16_t sCapabilityType = ByteBuffer::WalkBufferToGetShort(pbCursor, dwRemaining);
    m_iFeatureId = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
    m_sCapabilityType = sCapabilityType;
}
