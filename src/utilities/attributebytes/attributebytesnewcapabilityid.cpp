// AttributeBytesNewCapabilityId: one capability of a feature created at run
// time.
#include "utilities/attributebytes/attributebytesnewcapabilityid.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesNewCapabilityId::~AttributeBytesNewCapabilityId() = default;

AttributeBytesId* AttributeBytesNewCapabilityId::Clone() const
{
    return new AttributeBytesNewCapabilityId(*this);
}

bool AttributeBytesNewCapabilityId::IsEqual(const AttributeBytesId& oOther) const
{
    return oOther.GetAttributeBytesIdType() == ABIDE_NEWCAPABILITY &&
           *this == static_cast<const AttributeBytesNewCapabilityId&>(oOther);
}

bool AttributeBytesNewCapabilityId::LessThan(const AttributeBytesId& oOther) const
{
    const AttributeBytesIdEnum eOther = oOther.GetAttributeBytesIdType();
    if (eOther != ABIDE_NEWCAPABILITY)
        return ABIDE_NEWCAPABILITY < eOther;
    return *this < static_cast<const AttributeBytesNewCapabilityId&>(oOther);
}

CVString AttributeBytesNewCapabilityId::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: feature %s, type %d (0x%x)", GetBaseDumpDisplayString(),
                            m_sNewFeatureId, m_sCapabilityType, m_sCapabilityType);
}

void AttributeBytesNewCapabilityId::WriteIdentifierPart(AttributeBytesWriter& oWriter) const
{
    AttributeBytesWire::CheckCountedStringLength(m_sNewFeatureId);
    BYTE* pbOut = oWriter.Reserve(3);
    *pbOut = ABIDE_NEWCAPABILITY;
    AttributeBytesWire::Put(pbOut + 1, m_sCapabilityType);
    oWriter.WriteCountedString(m_sNewFeatureId);
}

void AttributeBytesNewCapabilityId::WalkBufferToSetIdentifier(const BYTE*& pbCursor,
                                                              DWORD& dwRemaining)
{
    const std::int16_t sCapabilityType = ByteBuffer::WalkBufferToGetShort(pbCursor, dwRemaining);
    m_sNewFeatureId = ByteBuffer::WalkBufferToGetCountedString(pbCursor, dwRemaining);
    m_sCapabilityType = sCapabilityType;
}
