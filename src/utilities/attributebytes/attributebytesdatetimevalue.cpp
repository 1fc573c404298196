// AttributeBytesDateTimeValue: a point in time.
#include "utilities/attributebytes/attributebytesdatetimevalue.h"

#include "utilities/attributebytes/attributebyteswire_internal.h"

// Holds a point in time as an item's value: writes it as an 8-byte count of seconds, reads it
// back, compares it with values of other types and prints it. IsEqual and LessThan check the type
// number before they cast, then hand over to the class's own operators. WriteValuePart and
// WalkBufferToSetValue must keep to the same 8-byte form.
AttributeBytesDateTimeValue::~AttributeBytesDateTimeValue() = default;

AttributeBytesValue* AttributeBytesDateTimeValue::Clone() const
{
    return new AttributeBytesDateTimeValue(*this);
}

bool AttributeBytesDateTimeValue::IsEqual(const AttributeBytesValue& oOther) const
{
    return oOther.GetAttributeBytesValueType() == ABVTE_DATETIME &&
           *this == static_cast<const AttributeBytesDateTimeValue&>(oOther);
}

bool AttributeBytesDateTimeValue::LessThan(const AttributeBytesValue& oOther) const
{
    const AttributeBytesValueEnum eOther = oOther.GetAttributeBytesValueType();
    if (eOther != ABVTE_DATETIME)
        return ABVTE_DATETIME < eOther;
    return *this < static_cast<const AttributeBytesDateTimeValue&>(oOther);
}

CVString AttributeBytesDateTimeValue::GetDumpDisplayString(bool bFlag) const
{
    return CVString::Format(u"%s: Value='%s'", GetBaseDumpDisplayString(),
                            m_oValue.GetDumpDisplayString(bFlag));
}

void AttributeBytesDateTimeValue::WriteValuePart(AttributeBytesWriter& oWriter) const
{
    AttributeBytesWire::Put(
        AttributeBytesWire::ReserveValuePart(oWriter, ABVTE_DATETIME, IsSpecified(), 8),
        m_oValue.GetAsTime64());
}

void AttributeBytesDateTimeValue::WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining)
{
    // The number is taken from the buffer before the conversion can reject it, so a rejected time
    // still counts as read.
    const time64 tTime = ByteBuffer::WalkBufferToGetTime64(pbCursor, dwRemaining);
    m_oValue.SetWithTime64(tTime);  // false: the time stays as it was
}
