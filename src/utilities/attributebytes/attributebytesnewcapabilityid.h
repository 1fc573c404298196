// AttributeBytesNewCapabilityId: one capability of a feature created at run
// time.
#pragma once

#include "utilities/attributebytes/attributebytesid.h"

#include <cstdint>

/// One capability of a feature created at run time, named by the feature's
/// unique name (identifier type ABIDE_NEWCAPABILITY). Body on the wire: i16
/// capability type, then the counted string of the name, although the
/// constructor and the fields give the name first. Ordered by name
/// (ordinal, a prefix first), then capability type (signed).
class QDSUPPORT_API AttributeBytesNewCapabilityId final : public AttributeBytesId
{
public:
    /// The empty name, type 0.
    AttributeBytesNewCapabilityId() = default;
    AttributeBytesNewCapabilityId(const CVString& sNewFeatureId, std::int16_t sCapabilityType)
        : m_sNewFeatureId(sNewFeatureId), m_sCapabilityType(sCapabilityType)
    {
    }
    AttributeBytesNewCapabilityId(const AttributeBytesNewCapabilityId&) = default;
    AttributeBytesNewCapabilityId& operator=(const AttributeBytesNewCapabilityId& oOther)
    {
        if (&oOther != this)
        {
            m_sNewFeatureId = oOther.m_sNewFeatureId;
            m_sCapabilityType = oOther.m_sCapabilityType;
        }
        return *this;
    }
    ~AttributeBytesNewCapabilityId() override;

    AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_NEWCAPABILITY; }
    AttributeBytesId* Clone() const override;
    bool IsEqual(const AttributeBytesId& oOther) const override;
    bool LessThan(const AttributeBytesId& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    CVString GetNewFeatureId() const { return m_sNewFeatureId; }
    void SetNewFeatureId(const CVString& sNewFeatureId) { m_sNewFeatureId = sNewFeatureId; }
    std::int16_t GetCapabilityTypeEnum() const { return m_sCapabilityType; }
    void SetCapabilityTypeEnum(const std::int16_t& sCapabilityType)
    {
        m_sCapabilityType = sCapabilityType;
    }

    bool operator==(const AttributeBytesNewCapabilityId& oOther) const
    {
        return m_sCapabilityType == oOther.m_sCapabilityType &&
               m_sNewFeatureId.Compare(oOther.m_sNewFeatureId) == 0;
    }
    bool operator<(const AttributeBytesNewCapabilityId& oOther) const
    {
        const int iCompare = m_sNewFeatureId.Compare(oOther.m_sNewFeatureId);
        if (iCompare != 0)
            return iCompare < 0;
        return m_sCapabilityType < oOther.m_sCapabilityType;
    }

protected:
    /// Throws `ExceptionInvalidArgument` for a name longer than 32767 units.
    void WriteIdentifierPart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    CVString m_sNewFeatureId;
    std::int16_t m_sCapabilityType = 0;
};
