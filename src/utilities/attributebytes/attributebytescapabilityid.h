// AttributeBytesCapabilityId: one capability of a feature that has a fixed
// number.
#pragma once

#include "utilities/attributebytes/attributebytesid.h"

#include <cstdint>

/// One capability, of the kind given by the capability type, of a numbered
/// feature (identifier type ABIDE_CAPABILITY). Body on the wire: i16
/// capability type, then i32 feature id, although the constructor and the
/// fields give the feature first. Ordered by feature id, then capability
/// type, both signed.
class QDSUPPORT_API AttributeBytesCapabilityId final : public AttributeBytesId
{
public:
    /// Feature 0, type 0.
    AttributeBytesCapabilityId() = default;
    AttributeBytesCapabilityId(std::int32_t iFeatureId, std::int16_t sCapabilityType)
        : m_iFeatureId(iFeatureId), m_sCapabilityType(sCapabilityType)
    {
    }
    AttributeBytesCapabilityId(const AttributeBytesCapabilityId&) = default;
    AttributeBytesCapabilityId& operator=(const AttributeBytesCapabilityId& oOther)
    {
        if (&oOther != this)
        {
            m_iFeatureId = oOther.m_iFeatureId;
            m_sCapabilityType = oOther.m_sCapabilityType;
        }
        return *this;
    }
    ~AttributeBytesCapabilityId() override;

    AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_CAPABILITY; }
    AttributeBytesId* Clone() const override;
    bool IsEqual(const AttributeBytesId& oOther) const override;
    bool LessThan(const AttributeBytesId& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    std::int32_t GetFeatureId() const { return m_iFeatureId; }
    void SetFeatureId(const std::int32_t& iFeatureId) { m_iFeatureId = iFeatureId; }
    std::int16_t GetCapabilityTypeEnum() const { return m_sCapabilityType; }
    void SetCapabilityTypeEnum(const std::int16_t& sCapabilityType)
    {
        m_sCapabilityType = sCapabilityType;
    }

    bool operator==(const AttributeBytesCapabilityId& oOther) const
    {
        return m_iFeatureId == oOther.m_iFeatureId && m_sCapabilityType == oOther.m_sCapabilityType;
    }
    bool operator<(const AttributeBytesCapabilityId& oOther) const
    {
        if (m_iFeatureId != oOther.m_iFeatureId)
            return m_iFeatureId < oOther.m_iFeatureId;
        return m_sCapabilityType < oOther.m_sCapabilityType;
    }

protected:
    void WriteIdentifierPart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    std::int32_t m_iFeatureId = 0;
    std::int16_t m_sCapabilityType = 0;
};
