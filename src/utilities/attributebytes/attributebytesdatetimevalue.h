// AttributeBytesDateTimeValue: a point in time.
#pragma once

#include "utilities/attributebytes/attributebytesvalue.h"
#include "utilities/utilitiesdll/utctime.h"

/// A point in time (value type ABVTE_DATETIME). Body on the wire: i64 seconds
/// since 1970-01-01 00:00 UTC. A number that the time conversion rejects
/// leaves the time that the value held before (the current time for a value
/// made by the reader). Equal and ordered as `UtcTime` compares.
class QDSUPPORT_API AttributeBytesDateTimeValue final : public AttributeBytesValue
{
public:
    /// The current time, specified.
    AttributeBytesDateTimeValue() = default;
    explicit AttributeBytesDateTimeValue(const UtcTime& oValue, bool bSpecified = true)
        : AttributeBytesValue(bSpecified), m_oValue(oValue)
    {
    }
    AttributeBytesDateTimeValue(const AttributeBytesDateTimeValue&) = default;
    AttributeBytesDateTimeValue& operator=(const AttributeBytesDateTimeValue& oOther)
    {
        if (&oOther != this)
        {
            AttributeBytesValue::operator=(oOther);
            m_oValue = oOther.m_oValue;
        }
        return *this;
    }
    ~AttributeBytesDateTimeValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_DATETIME; }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    UtcTime GetValue() const { return m_oValue; }
    void SetValue(const UtcTime& oValue) { m_oValue = oValue; }

    bool operator==(const AttributeBytesDateTimeValue& oOther) const
    {
        return AttributeBytesValue::operator==(oOther) && m_oValue == oOther.m_oValue;
    }
    bool operator<(const AttributeBytesDateTimeValue& oOther) const
    {
        return m_oValue < oOther.m_oValue;
    }

protected:
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    UtcTime m_oValue;
};
