// AttributeBytesDimensionValue: a length.
#pragma once

#include "utilities/attributebytes/attributebytesvalue.h"
#include "utilities/utilitiesdll/dimension.h"

/// A length (value type ABVTE_DIMENSION). Body on the wire: i32 whole
/// thousandths of a millimetre, to the nearest, halves away from zero; read
/// back in that unit, whatever unit it was written from. Equal and ordered
/// as `Dimension` compares. Writing a length beyond the i32 range throws
/// `ExceptionInvalidArgument`.
class QDSUPPORT_API AttributeBytesDimensionValue final : public AttributeBytesValue
{
public:
    /// 0 hundredths of a millimetre, specified.
    AttributeBytesDimensionValue() = default;
    explicit AttributeBytesDimensionValue(const Dimension& oValue, bool bSpecified = true)
        : AttributeBytesValue(bSpecified), m_oValue(oValue)
    {
    }
    AttributeBytesDimensionValue(const AttributeBytesDimensionValue&) = default;
    AttributeBytesDimensionValue& operator=(const AttributeBytesDimensionValue& oOther)
    {
        if (&oOther != this)
        {
            AttributeBytesValue::operator=(oOther);
            m_oValue = oOther.m_oValue;
        }
        return *this;
    }
    ~AttributeBytesDimensionValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_DIMENSION; }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    Dimension GetValue() const { return m_oValue; }
    void SetValue(const Dimension& oValue) { m_oValue = oValue; }

    bool operator==(const AttributeBytesDimensionValue& oOther) const
    {
        return AttributeBytesValue::operator==(oOther) && m_oValue == oOther.m_oValue;
    }
    bool operator<(const AttributeBytesDimensionValue& oOther) const
    {
        return m_oValue < oOther.m_oValue;
    }

protected:
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    Dimension m_oValue;
};
