// AttributeBytesRangeValue: a range of signed 32-bit numbers.
#pragma once

#include "utilities/attributebytes/attributebytesvalue.h"

#include <cstdint>

/// A range of numbers (value type ABVTE_RANGE), stored as given: nothing makes
/// low not exceed high. Body on the wire: i32 low, i32 high. Ordered by low,
/// then high, signed.
class QDSUPPORT_API AttributeBytesRangeValue final : public AttributeBytesValue
{
public:
    /// 0 to 0, specified.
    AttributeBytesRangeValue() = default;
    // The bounds are taken unchecked and unswapped, and the value counts as specified unless the
    // caller says otherwise.
    AttributeBytesRangeValue(std::int32_t iLow, std::int32_t iHigh, bool bSpecified = true)
        : AttributeBytesValue(bSpecified), m_iLow(iLow), m_iHigh(iHigh)
    {
    }
    AttributeBytesRangeValue(const AttributeBytesRangeValue&) = default;
    AttributeBytesRangeValue& operator=(const AttributeBytesRangeValue& oOther)
    {
        if (&oOther != this)
        {
            // The base part is assigned explicitly because a hand-written assignment operator does
            // not do it by itself.
            AttributeBytesValue::operator=(oOther);
            m_iLow = oOther.m_iLow;
            m_iHigh = oOther.m_iHigh;
        }
        return *this;
    }
    ~AttributeBytesRangeValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_RANGE; }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    // Fills both outputs whether or not the value is specified; a caller to whom that matters must
    // ask for it separately.
    void GetValue(std::int32_t& iLow, std::int32_t& iHigh) const
    {
        iLow = m_iLow;
        iHigh = m_iHigh;
    }
    // Changes only the bounds and leaves the specified state alone. SetValue(9, 3) is kept as low
    // 9, high 3.
    void SetValue(const std::int32_t& iLow, const std::int32_t& iHigh)
    {
        m_iLow = iLow;
        m_iHigh = iHigh;
    }

    // The base part must match too, not just the two bounds.
    bool operator==(const AttributeBytesRangeValue& oOther) const
    {
        return AttributeBytesValue::operator==(oOther) && m_iLow == oOther.m_iLow &&
               m_iHigh == oOther.m_iHigh;
    }
    // High decides only between equal lows: (1, 9) comes before (2, 0), and (1, 2) before (1, 9).
    // Equal pairs give false both ways, as sorting needs.
    bool operator<(const AttributeBytesRangeValue& oOther) const
    {
        if (m_iLow != oOther.m_iLow)
            return m_iLow < oOther.m_iLow;
        return m_iHigh < oOther.m_iHigh;
    }

protected:
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    // These initialisers are what the defaulted constructor relies on to give the range 0 to 0.
    std::int32_t m_iLow = 0;
    std::int32_t m_iHigh = 0;
};
