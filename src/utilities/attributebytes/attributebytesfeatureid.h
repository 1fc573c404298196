// AttributeBytesFeatureId: a feature of the data model by its fixed number.
#pragma once

#include "utilities/attributebytes/attributebytesid.h"

#include <cstdint>

/// A feature of the data model by its fixed number (identifier type ABIDE_FEATURE). Body on the
/// wire: the i32 number. Ordered by the number, signed.
class QDSUPPORT_API AttributeBytesFeatureId final : public AttributeBytesId
{
public:
    /// Number 0.
    AttributeBytesFeatureId() = default;
    explicit AttributeBytesFeatureId(std::int32_t iFeatureId) : m_iFeatureId(iFeatureId) {}
    AttributeBytesFeatureId(const AttributeBytesFeatureId&) = default;
    AttributeBytesFeatureId& operator=(const AttributeBytesFeatureId& oOther)
    {
        if (&oOther != this)
            m_iFeatureId = oOther.m_iFeatureId;
        return *this;
    }
    ~AttributeBytesFeatureId() override;

    AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_FEATURE; }
    AttributeBytesId* Clone() const override;
    bool IsEqual(const AttributeBytesId& oOther) const override;
    bool LessThan(const AttributeBytesId& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    std::int32_t GetFeatureId() const { return m_iFeatureId; }
    void SetFeatureId(const std::int32_t& iFeatureId) { m_iFeatureId = iFeatureId; }

    bool operator==(const AttributeBytesFeatureId& oOther) const
    {
        return m_iFeatureId == oOther.m_iFeatureId;
    }
    bool operator<(const AttributeBytesFeatureId& oOther) const
    {
        return m_iFeatureId < oOther.m_iFeatureId;
    }

protected:
    void WriteIdentifierPart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    std::int32_t m_iFeatureId = 0;
};
