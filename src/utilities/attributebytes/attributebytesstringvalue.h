// AttributeBytesStringValue: a text.
#pragma once

#include "utilities/attributebytes/attributebytesvalue.h"

/// A UTF-16 text of at most 32767 code units (value type ABVTE_STRING). Body
/// on the wire: the counted string. Equal as zero-terminated UTF-16; ordered
/// ordinally by unsigned code unit, a prefix first. Writing a longer text
/// throws `ExceptionInvalidArgument`.
class QDSUPPORT_API AttributeBytesStringValue final : public AttributeBytesValue
{
public:
    /// The empty text, specified.
    AttributeBytesStringValue() = default;
    explicit AttributeBytesStringValue(const CVString& sValue, bool bSpecified = true)
        : AttributeBytesValue(bSpecified), m_sValue(sValue)
    {
    }
    AttributeBytesStringValue(const AttributeBytesStringValue&) = default;
    AttributeBytesStringValue& operator=(const AttributeBytesStringValue& oOther)
    {
        if (&oOther != this)
        {
            AttributeBytesValue::operator=(oOther);
            m_sValue = oOther.m_sValue;
        }
        return *this;
    }
    ~AttributeBytesStringValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_STRING; }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    CVString GetValue() const { return m_sValue; }
    void SetValue(const CVString& sValue) { m_sValue = sValue; }

    bool operator==(const AttributeBytesStringValue& oOther) const
    {
        return AttributeBytesValue::operator==(oOther) && m_sValue.Compare(oOther.m_sValue) == 0;
    }
    bool operator<(const AttributeBytesStringValue& oOther) const
    {
        return m_sValue.Compare(oOther.m_sValue) < 0;
    }

    /// Writes the value part of a string value of `sValue`, as
    /// `WriteTypeAndValueState` of such an object would.
    static void WriteStringValuePart(AttributeBytesWriter& oWriter, const CVString& sValue,
                                     bool bSpecified);

protected:
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    CVString m_sValue;
};
