// AttributeBytesDataBlobValue: a block of bytes.
#pragma once

#include "utilities/attributebytes/attributebytesvalue.h"

/// A block of bytes (value type ABVTE_DATABLOB). Body on the wire: u32 count,
/// then the bytes; a count larger than the bytes that remain is refused when
/// read. Equal when the bytes are; ordered lexicographically by unsigned
/// byte, a prefix first. Blocks may hold secrets, so the dump text gives only
/// the length.
class QDSUPPORT_API AttributeBytesDataBlobValue final : public AttributeBytesValue
{
public:
    /// No bytes, specified.
    AttributeBytesDataBlobValue() = default;
    explicit AttributeBytesDataBlobValue(const ByteBuffer& oValue, bool bSpecified = true)
        : AttributeBytesValue(bSpecified), m_oValue(oValue)
    {
    }
    AttributeBytesDataBlobValue(const AttributeBytesDataBlobValue&) = default;
    AttributeBytesDataBlobValue& operator=(const AttributeBytesDataBlobValue& oOther)
    {
        if (&oOther != this)
        {
            AttributeBytesValue::operator=(oOther);
            m_oValue = oOther.m_oValue;
        }
        return *this;
    }
    ~AttributeBytesDataBlobValue() override;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return ABVTE_DATABLOB; }
    AttributeBytesValue* Clone() const override;
    bool IsEqual(const AttributeBytesValue& oOther) const override;
    bool LessThan(const AttributeBytesValue& oOther) const override;
    /// "<base>: Value=<n> bytes", whatever the length.
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    /// Replaces the content of `oValue` with the bytes.
    void GetValue(ByteBuffer& oValue) const { oValue = m_oValue; }
    void SetValue(const ByteBuffer& oValue) { m_oValue = oValue; }

    bool operator==(const AttributeBytesDataBlobValue& oOther) const
    {
        return AttributeBytesValue::operator==(oOther) && m_oValue == oOther.m_oValue;
    }
    bool operator<(const AttributeBytesDataBlobValue& oOther) const
    {
        return m_oValue < oOther.m_oValue;  // lexicographic on unsigned bytes
    }

protected:
    /// Throws `ExceptionInvalidArgument` for more bytes than a u32 counts.
    void WriteValuePart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetValue(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    ByteBuffer m_oValue;
};
