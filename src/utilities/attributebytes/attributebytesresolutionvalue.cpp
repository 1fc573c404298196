// AttributeBytesResolutionValue: a resolution in two directions with its units.
#include "utilities/attributebytes/attributebytesresolutionvalue.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

AttributeBytesResolutionValue::~AttributeBytesResolutionValue() = default;

AttributeBytesValue* AttributeBytesResolutionValue::Clone() const
{
    // The caller owns the new object. The copy carries the specified flag along with the three
    // numbers.
    return new AttributeBytesResolutionValue(*this);
}

bool AttributeBytesResolutionValue::IsEqual(const AttributeBytesValue& oOther) const
{
    // The type test must stay first: it is what makes the static downcast valid.
    return oOther.GetAttributeBytesValueType() == ABVTE_RESOLUTION &&
           *this == static_cast<const AttributeBytesResolutionValue&>(oOther);
}

bool AttributeBytesResolutionValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    // Values of different types are ordered by type number, so a mixed sort groups them by type,
    // and the cast below sees only resolutions.
    if (eOther != ABVTE_RESOLUTION)
        return ABVTE_RESOLUTION < eOther;
    return *this < static_cast<const AttributeBytesResolutionValue&>(oOther);
}

CVString AttributeBytesResolutionValue::GetDumpDisplayString(bool /*bFlag*/) const
{
    return CVString::Format(u"%s: Cross-Feed Value=%ld, Feed Value=%ld, Units Value=%ld",
                            GetBaseDumpDisplayString(), m_iCrossFeedValue, m_iFeedValue,
                            m_sUnitsValue);
}

void AttributeBytesResolutionValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    // The 10 bytes are 4 for the feed, 4 for the cross-feed and 2 for the units; the size must
    // change with the fields written below.
    BYTE* pbOut =
        AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_RESOLUTION, IsSpecified(), 10);
    pbOut = AttributeBytesWire::Put(pbOut, m_iFeedValue);
    pbOut = AttributeBytesWire::Put(pbOut, m_iCrossFeedValue);
    AttributeBytesWire::Put(pbOut, m_sUnitsValue);
}

void AttributeBytesResolutionValue::WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    // Reads in the order `WriteValuePart` writes. No member changes until all three reads are
    // done, so a read that throws leaves the old resolution whole.
    const std::int32_t iFeedValue = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
    const std::int32_t iCrossFeedValue = ByteBuffer::WalkBufferToGetInt(pbCursor, dwRemaining);
    m_sUnitsValue = ByteBuffer::WalkBufferToGetShort(pbCursor, dwRemaining);
    m_iFeedValue = iFeedValue;
    m_iCrossFeedValue = iCrossFeedValue;
}
