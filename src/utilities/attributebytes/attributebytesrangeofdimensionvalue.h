// AttributeBytesRangeOfDimensionValue: a range of lengths.
#pragma once

#include "utilities/attributebytes/attributebytesvalue.h"
#include "utilities/utilitiesdll/dimension.h"

/// A range of lengths (value type ABVTE_RANGEOFDIMENSION), stored as given.
/// Body on the wire: low, then high, each as the dimension value stores a
/// length (i32 thousandths of a millimetre). Ordered by low, then, for lows
/// equal by `Dimension::operator==`, by high.
class QDSUPPORT_API AttributeBytesRangeOfDimensionValue final : public AttributeBytesValue
{
public:
    /// 0 to 0 hundredths of a millimetre, specified.
    AttributeBytesRangeOfDimensionValue() = default;
    AttributeBytesRangeOfDimensionValue(const Dimension& oLow, const Dimension& oHigh,
                                        bool bSpecified = true)
        : AttributeBytesValue(bSpecified), m_oLow(oLow), m_oHigh(oHigh)
    {
    }
    AttributeBytesRangeOfDimensionValue(const AttributeBytesRangeOfDimensionValue&) = default;
    AttributeBytesRangeOfDimensionValue& operator=(
        const AttributeBytesRangeOfDimensionValue& oOther)
    {
        if (&oOther != this)
        {
            AttributeBytesValue::operator=(oOther);
            m_oLow = oOther.m_oLow;
            m_oHigh = oOther.m_oHigh;
        }
        return *this;
    }
    ~AttributeBytesRangeOfDimensionValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override
    {
        return ABVTE_RANGEOFDIMENSION;
    }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    void GetValue(Dimension& oLow, Dimension& oHigh) const
    {
        oLow = m_oLow;
        oHigh = m_oHigh;
    }
    void SetValue(const Dimension& oLow, const Dimension& oHigh)
    {
        m_oLow = oLow;
        m_oHigh = oHigh;
    }

    bool operator==(const AttributeBytesRangeOfDimensionValue& oOther) const
    {
        return AttributeBytesValue::operator==(oOther) && m_oLow == oOther.m_oLow &&
               m_oHigh == oOther.m_oHigh;
    }
    bool operator<(const AttributeBytesRangeOfDimensionValue& oOther) const
    {
        if (!(m_oLow == oOther.m_oLow))
            return m_oLow < oOther.m_oLow;
        return m_oHigh < oOther.m_oHigh;
    }

protected:
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    Dimension m_oLow;
    Dimension m_oHigh;
};
