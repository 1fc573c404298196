// AttributeBytesIntegerValue: a signed 32-bit number.
#pragma once

#include "utilities/attributebytes/attributebytesvalue.h"

#include <cstdint>

/// A signed 32-bit number (value type ABVTE_INTEGER). Body on the wire: i32.
/// Ordered signed.
class QDSUPPORT_API AttributeBytesIntegerValue final : public AttributeBytesValue
{
public:
    /// 0, specified.
    AttributeBytesIntegerValue() = default;
    explicit AttributeBytesIntegerValue(std::int32_t iValue, bool bSpecified = true)
        : AttributeBytesValue(bSpecified), m_iValue(iValue)
    {
    }
    AttributeBytesIntegerValue(const AttributeBytesIntegerValue&) = default;
    AttributeBytesIntegerValue& operator=(const AttributeBytesIntegerValue& oOther)
    {
        if (&oOther != this)
        {
            AttributeBytesValue::operator=(oOther);
            m_iValue = oOther.m_iValue;
        }
        return *this;
    }
    ~AttributeBytesIntegerValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_INTEGER; }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    std::int32_t GetValue() const { return m_iValue; }
    void SetValue(const std::int32_t& iValue) { m_iValue = iValue; }

    bool operator==(const AttributeBytesIntegerValue& oOther) const
    {
        return AttributeBytesValue::operator==(oOther) && m_iValue == oOther.m_iValue;
    }
    bool operator<(const AttributeBytesIntegerValue& oOther) const
    {
        return m_iValue < oOther.m_iValue;
    }

    /// Writes the value part of an integer value of `iValue`, as
    /// `WriteTypeAndValueState` of such an object would.
    static void WriteIntegerValuePart(AttributeBytesWriter& oWriter, std::int32_t iValue,
                                      bool bSpecified);

protected:
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    std::int32_t m_iValue = 0;
};
