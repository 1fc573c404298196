// AttributeBytesBooleanValue: a flag.
#pragma once

#include "utilities/attributebytes/attributebytesvalue.h"

/// A flag (value type ABVTE_BOOLEAN). Body on the wire: one byte, written 0
/// or 1, read as true when it is not 0. False is ordered before true.
class QDSUPPORT_API AttributeBytesBooleanValue final : public AttributeBytesValue
{
public:
    /// False, specified.
    AttributeBytesBooleanValue() = default;
    explicit AttributeBytesBooleanValue(bool bValue, bool bSpecified = true)
        : AttributeBytesValue(bSpecified), m_bValue(bValue)
    {
    }
    AttributeBytesBooleanValue(const AttributeBytesBooleanValue&) = default;
    AttributeBytesBooleanValue& operator=(const AttributeBytesBooleanValue& oOther)
    {
        if (&oOther != this)
        {
            AttributeBytesValue::operator=(oOther);
            m_bValue = oOther.m_bValue;
        }
        return *this;
    }
    ~AttributeBytesBooleanValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_BOOLEAN; }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    bool GetValue() const { return m_bValue; }
    void SetValue(const bool& bValue) { m_bValue = bValue; }

    bool operator==(const AttributeBytesBooleanValue& oOther) const
    {
        return AttributeBytesValue::operator==(oOther) && m_bValue == oOther.m_bValue;
    }
    bool operator<(const AttributeBytesBooleanValue& oOther) const
    {
        return !m_bValue && oOther.m_bValue;
    }

    /// Writes the value part of a Boolean value of `bValue`, as
    /// `WriteTypeAndValueState` of such an object would.
    static void WriteBooleanValuePart(AttributeBytesWriter& oWriter, bool bValue, bool bSpecified);

protected:
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    bool m_bValue = false;
};
