// AttributeBytesNewFeatureId: a feature created at run time, by its unique name.
#pragma once

#include "utilities/attributebytes/attributebytesid.h"

/// A feature created at run time, named by the unique name that the data
/// model gave it (identifier type ABIDE_NEWFEATURE). Body on the wire: the
/// counted string of the name.
/// Equal names compare as zero-terminated UTF-16; ordered ordinally by
/// unsigned code unit, a prefix first.
class QDSUPPORT_API AttributeBytesNewFeatureId final : public AttributeBytesId
{
public:
    /// The empty name.
    AttributeBytesNewFeatureId() = default;
    explicit AttributeBytesNewFeatureId(const CVString& sNewFeatureId)
        : m_sNewFeatureId(sNewFeatureId)
    {
    }
    AttributeBytesNewFeatureId(const AttributeBytesNewFeatureId&) = default;
    AttributeBytesNewFeatureId& operator=(const AttributeBytesNewFeatureId& oOther)
    {
        if (&oOther != this)
            m_sNewFeatureId = oOther.m_sNewFeatureId;
        return *this;
    }
    ~AttributeBytesNewFeatureId() override;

    AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_NEWFEATURE; }
    AttributeBytesId* Clone() const override;
    bool IsEqual(const AttributeBytesId& oOther) const override;
    bool LessThan(const AttributeBytesId& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    CVString GetNewFeatureId() const { return m_sNewFeatureId; }
    void SetNewFeatureId(const CVString& sNewFeatureId) { m_sNewFeatureId = sNewFeatureId; }

    bool operator==(const AttributeBytesNewFeatureId& oOther) const
    {
        return m_sNewFeatureId.Compare(oOther.m_sNewFeatureId) == 0;
    }
    bool operator<(const AttributeBytesNewFeatureId& oOther) const
    {
        return m_sNewFeatureId.Compare(oOther.m_sNewFeatureId) < 0;
    }

protected:
    /// Throws `ExceptionInvalidArgument` for a name longer than 32767 units.
    void WriteIdentifierPart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    CVString m_sNewFeatureId;
};
