// AttributeBytesFeatureId: a feature of the data model by its fixed number.
#include "utilities/attributebytes/attributebytesfeatureid.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

// Identifies a feature by a signed 32-bit number and gives it a byte form, an order and a dump
// text. Other identifier types are told apart by type number before the cast, and
// WalkBufferToSetIdentifier reads just the number, since the base class's reader has already
// consumed the type byte.
AttributeBytesFeatureId::~AttributeBytesFeatureId() = default;

AttributeBytesId* AttributeBytesFeatureId::Clone() const
{
    return new AttributeBytesFeatureId(*this);
}

bool AttributeBytesFeatureId::IsEqual(const AttributeBytesId& oOther) const
{
    return oOther.GetAttributeBytesIdType() == ABIDE_FEATURE &&
           *this == static_cast<const AttributeBytesFeatureId&>(oOther);
}

bool AttributeBytesFeatureId::LessThan(const AttributeBytesId& oOther) const
{
    const AttributeBytesIdEnum eOther = oOther.GetAttributeBytesIdType();
    if (eOther != ABIDE_FEATURE)
        return ABIDE_FEATURE < eOther;
    return *this < static_cast<const AttributeBytesFeatureId&>(oOther);
}

CVString AttributeBytesFeatureId::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: %ld (0x%lx)", GetBaseDumpDisplayString(), m_iFeatureId,
                            m_iFeatureId);
}

void AttributeBytesFeatureId::WriteIdentifierPart(AttributeBytesWriter& oWriter) const
{
    // Five bytes hold the type byte and the i32; feature 300 gives 02 2C 01 00 00.
    BYTE* pbOut = oWriter.Reserve(5);
    *pbOut = ABIDE_FEATURE;
    AttributeBytesWire::Put(pbOut + 1, m_iFeatureId);
}

void AttributeBytesFeatureId::WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    m_iFeatureId = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
}
