// AttributeBytesNameSpacesId: a name space of persistent attributes by its number.
#pragma once

#include "utilities/attributebytes/attributebytesid.h"

#include <cstdint>

/// A name space of persistent attributes by its number (identifier type ABIDE_NAMESPACE). Body on
/// the wire: the i32 number. Ordered by the number, signed.
class QDSUPPORT_API AttributeBytesNameSpacesId final : public AttributeBytesId
{
public:
    /// Number 0.
    AttributeBytesNameSpacesId() = default;
    explicit AttributeBytesNameSpacesId(std::int32_t iNameSpaceId) : m_iNameSpaceId(iNameSpaceId) {}
    AttributeBytesNameSpacesId(const AttributeBytesNameSpacesId&) = default;
    AttributeBytesNameSpacesId& operator=(const AttributeBytesNameSpacesId& oOther)
    {
        if (&oOther != this)
            m_iNameSpaceId = oOther.m_iNameSpaceId;
        return *this;
    }
    ~AttributeBytesNameSpacesId() override;

    AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_NAMESPACE; }
    AttributeBytesId* Clone() const override;
    bool IsEqual(const AttributeBytesId& oOther) const override;
    bool LessThan(const AttributeBytesId& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    std::int32_t GetNameSpaceId() const { return m_iNameSpaceId; }
    void SetNameSpaceId(const std::int32_t& iNameSpaceId) { m_iNameSpaceId = iNameSpaceId; }

    bool operator==(const AttributeBytesNameSpacesId& oOther) const
    {
        return m_iNameSpaceId == oOther.m_iNameSpaceId;
    }
    bool operator<(const AttributeBytesNameSpacesId& oOther) const
    {
        return m_iNameSpaceId < oOther.m_iNameSpaceId;
    }

protected:
    void WriteIdentifierPart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    std::int32_t m_iNameSpaceId = 0;
};
