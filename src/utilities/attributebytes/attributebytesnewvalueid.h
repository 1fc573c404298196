// AttributeBytesNewValueId: an option value created at run time, by its unique name.
#pragma once

#include "utilities/attributebytes/attributebytesid.h"

/// An option value created at run time, named by the unique name that the
/// data model gave it (identifier type ABIDE_NEWVALUE). Body on the wire: the
/// counted string of the name.
/// Equal names compare as zero-terminated UTF-16; ordered ordinally by
/// unsigned code unit, a prefix first.
class QDSUPPORT_API AttributeBytesNewValueId final : public AttributeBytesId
{
public:
    /// The empty name.
    AttributeBytesNewValueId() = default;
    explicit AttributeBytesNewValueId(const CVString& sNewValueId) : m_sNewValueId(sNewValueId) {}
    AttributeBytesNewValueId(const AttributeBytesNewValueId&) = default;
    AttributeBytesNewValueId& operator=(const AttributeBytesNewValueId& oOther)
    {
        if (&oOther != this)
            m_sNewValueId = oOther.m_sNewValueId;
        return *this;
    }
    ~AttributeBytesNewValueId() override;

    AttributeBytesIdEnum GetAttributeBytesIdType() const override { return ABIDE_NEWVALUE; }
    AttributeBytesId* Clone() const override;
    bool IsEqual(const AttributeBytesId& oOther) const override;
    bool LessThan(const AttributeBytesId& oOther) const override;
    CVString GetDumpDisplayString(bool bFlag = false) const override;

    CVString GetNewValueId() const { return m_sNewValueId; }
    void SetNewValueId(const CVString& sNewValueId) { m_sNewValueId = sNewValueId; }

    bool operator==(const AttributeBytesNewValueId& oOther) const
    {
        return m_sNewValueId.Compare(oOther.m_sNewValueId) == 0;
    }
    bool operator<(const AttributeBytesNewValueId& oOther) const
    {
        return m_sNewValueId.Compare(oOther.m_sNewValueId) < 0;
    }

protected:
    /// Throws `ExceptionInvalidArgument` for a name longer than 32767 units.
    void WriteIdentifierPart(AttributeBytesWriter& oWriter) const override;
    void WalkBufferToSetIdentifier(const BYTE*& pbCursor, DWORD& dwRemaining) override;

private:
    CVString m_sNewValueId;
};
