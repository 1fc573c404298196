// AttributeBytesValueId: an option value of the data model by its fixed number.
#pragma once

#include "utilities/attributebytes/attributebytesid.h"

#include <cstdint>

/// An option value of the data model by its fixed number (identifier type ABIDE_VALUE). Body on the
/// wire: the i32 number. Ordered by the number, signed.
class QDSUPPORT_API AttributeBytesValueId final : public AttributeBytesId
{
public:
    /// Number 0.
    AttributeBytesValueId() = default;
    explicit AttributeBytesValueId(std::int32_t iValueId) : m_iValueId(iValueId) {}
    AttributeBytesValueId(const AttributeBytesValueId&) = default;
    AttributeBytesValueId& operator=(const AttributeBytesValueId& oOther)
    {
        if (&oOther != this)
            m_iValueId = oOther.m_iValueId;
        return *this;
    }
    ~AttributeBytesValueId() override;

    AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_VALUE; }
    AttributeBytesId* Clone() const override;
    bool IsEqual(const AttributeBytesId& oOther) const override;
    bool LessThan(const AttributeBytesId& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    std::int32_t GetValueId() const { return m_iValueId; }
    void SetValueId(const std::int32_t& iValueId) { m_iValueId = iValueId; }

    bool operator==(const AttributeBytesValueId& oOther) const
    {
        return m_iValueId == oOther.m_iValueId;
    }
    bool operator<(const AttributeBytesValueId& oOther) const
    {
        return m_iValueId < oOther.m_iValueId;
    }

protected:
    void WriteIdentifierPart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    std::int32_t m_iValueId = 0;
};
